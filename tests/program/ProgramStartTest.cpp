// The program starts as the standalone starts it and takes a user's mouse and keys.
#include "app/UserFolders.h"
#include "derid/DeridSysexProcessor.h"
#include "midi/files/KeptAsideNotice.h"
#include "midi/params/Parameter.h"
#include "midi/patches/Preset.h"
#include "midi/patches/Presets.h"
#include "support/ProgramRig.h"

#include <gtest/gtest.h>

namespace
{
// Looks for two neighbouring messages on MIDI channel 1: controller 0x63 carrying `msb`, directly
// followed by controller 0x62 carrying `lsb`. For 64 and 40 that is B0 63 40, then B0 62 28.
// Another message between the two hides the pair, and the data bytes that follow are not looked
// at.
bool sent_nrpn_select(const tonvane_test::Program& program, int msb, int lsb)
{
    auto sent = const_cast<tonvane_test::Program&>(program).device().sent_bytes();
    // Written as `i + 1 < size` because the size is unsigned: with nothing sent, `size - 1` would
    // wrap to a huge bound.
    for (size_t i = 0; i + 1 < sent.size(); ++i)
        if (sent[i] == std::vector<juce::uint8>{ 0xB0, 0x63, (juce::uint8) msb } &&
            sent[i + 1] == std::vector<juce::uint8>{ 0xB0, 0x62, (juce::uint8) lsb })
            return true;
    return false;
}
} // namespace

TEST(ProgramStart, ShowsTheSynthPageAndAKnobDraggedReachesTheSynth)
{
    tonvane_test::Program program;
    ASSERT_TRUE(program.window().isShowing());

    auto* knob = program.control_of("/filter1/cutoff");
    ASSERT_NE(knob, nullptr);
    ASSERT_TRUE(knob->isShowing());
    auto* cutoff = program.parameter("/filter1/cutoff");
    const int before = cutoff->get_current_val();
    // Messages sent during start-up are dropped here, so a match below can only come from the
    // drag.
    program.device().clear_sent();

    const auto centre = knob->getLocalBounds().getCentre();
    program.drag(*knob, centre, centre + juce::Point<int>(0, 40));

    EXPECT_NE(cutoff->get_current_val(), before);
    // The parameter's value is checked at once, but its message may leave later, so this check
    // waits for it.
    ASSERT_TRUE(program.wait_until([&] { return sent_nrpn_select(program, 64, 40); }));
}

TEST(ProgramStart, StartsAgainOnItsOwnFiles)
{
    tonvane_test::Program program;
    // The second start reads whatever the first one left in the settings and data folders.
    program.restart();
    EXPECT_TRUE(program.window().isShowing());
}

TEST(ProgramStart, TheTwoStartUpFetchesMeetingStillBringTheSynthsPatchAndEnd)
{
    // The identity reply and the window's start-up each ask for the synth's patch. The synth
    // holds one of its answers a moment, so the second request comes while the first is under
    // way: before its start answer, in the middle of its packets, before its end answer.
    using Synth = tonvane_test::SynthEmulator;
    struct
    {
        const char* what;
        Synth::FaultRule held;
    } cases[] = {
        { "start answer held", { Synth::Fault::delay, 0x19, -1, 50, 1 } },
        { "packet held", { Synth::Fault::delay, 0x16, 3, 50, 1 } },
        { "end answer held", { Synth::Fault::delay, 0x1B, -1, 50, 1 } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        tonvane_test::Program::Options options;
        // The rule goes in through the options because the fetches belong to start-up; added after
        // construction, it could miss them.
        options.synth_faults = { c.held };
        tonvane_test::Program program(options);
        program.settle();

        // Both requests must have ended: one left without its end would keep this count above
        // zero.
        EXPECT_EQ(program.engine().get_sysex().pending.load(), 0) << "no answer is still awaited";
        EXPECT_TRUE(program.synth().violations().empty());
        auto* store = program.engine().get_patch_store();
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->get_temp_preset(0)->get_name().trim(), "Slot 0") << "the synth's patch is in the editor";
    }
}

TEST(ProgramStart, NoticesAtStartComeOneAtATimeInFrontOfTheWindowTheLostSettingsFirst)
{
    tonvane_test::Program::Options o;
    o.real_dialogs = true;
    tonvane_test::Program program(o);
    const auto settings = nep_app::UserFolders::settings().getChildFile("Tonvane-Derid.properties");
    // Both paths are taken while the program still runs, before the callback spoils what they
    // point to.
    const juce::File storage(program.app().get_storage_root());
    program.restart([&] {
        ASSERT_TRUE(settings.replaceWithText("<PROPERTIES><VALUE name=\"skin\" val=\"1\"></PROPERTIES"));
        // A plain file where the data folder belongs: nothing can be written there.
        ASSERT_TRUE(storage.deleteRecursively());
        // The folder has to be gone first, as a file cannot be written over a directory of the
        // same path.
        ASSERT_TRUE(storage.replaceWithText("in the way"));
    });

    const juce::StringArray expected{ nep_midi::Kept_Aside_Notice::settings_title, "Cannot open for writing",
                                      nep_tv::Derid::MainGUI::edit_buffer_title };
    juce::StringArray seen;
    // The desktop keeps its windows from back to front, so a higher index is nearer the user. A
    // component that is not on the desktop gives -1, which makes an absent alert fail the
    // comparison below.
    auto on_desktop_at = [](juce::Component* c) {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (desktop.getComponent(i) == c)
                return i;
        return -1;
    };
    for (int i = 0; i < expected.size(); ++i)
    {
        ASSERT_TRUE(program.wait_until([&] { return !program.find_all<juce::AlertWindow>().empty(); })) << i;
        const auto alerts = program.find_all<juce::AlertWindow>();
        // Exactly one: a second alert open at the same moment would mean the notices do not wait
        // for each other.
        ASSERT_EQ(alerts.size(), 1u) << "notice " << i;
        // Closing an alert may delete it. The safe pointer then turns null, and the wait after the
        // click accepts either a deleted or a hidden alert.
        juce::Component::SafePointer<juce::AlertWindow> alert(alerts[0]);
        seen.add(alert->getName());
        // In front of the main window, which is on screen.
        EXPECT_TRUE(program.window().isShowing());
        EXPECT_GT(on_desktop_at(alert.getComponent()), on_desktop_at(&program.desktop_window()))
            << alert->getName();
        auto* ok = program.child_with_text(*alert, "OK");
        ASSERT_NE(ok, nullptr);
        program.click(*ok);
        ASSERT_TRUE(program.wait_until([&] { return alert == nullptr || !alert->isShowing(); }));
    }
    EXPECT_EQ(seen, expected);
    // Gives a surplus fourth notice time to appear before the last check.
    program.settle();
    EXPECT_TRUE(program.find_all<juce::AlertWindow>().empty());
}
