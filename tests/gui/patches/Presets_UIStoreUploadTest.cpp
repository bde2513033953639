// A store with "auto_upload" on sends the stored patch into the same slot of the synth
// emulator behind a fake MIDI device, on the stepped clock.
#include "gui/patches/BulkPresetTask.h"
#include "gui/patches/Presets_UI.h"

#include "app/AppState.h"
#include "derid/DeridApp.h"
#include "derid/DeridMIDIProcessor.h"
#include "gui/main/MainGUI_Base.h"
#include "midi/patches/Presets.h"
#include "support/DeridAppStart.h"
#include "support/FakeMIDIDevices.h"
#include "support/ManualClock.h"
#include "support/MessageLoop.h"
#include "support/ScriptedDialogs.h"
#include "support/SynthEmulator.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>

using nep_gui::BulkPresetTask;
using nep_gui::Presets_UI;
using tonvane_test::ScriptedDialogs;
using tonvane_test::SynthEmulator;

namespace
{
struct Upload_Rig : tonvane_test::Fresh_Home
{
    Upload_Rig()
    {
        clock.set_auto_advance(true, 250);
        synth.set_output([this](const SynthEmulator::Bytes& m) {
            clock.note_activity();
            device.inject(juce::MidiMessage(m.data(), (int) m.size()));
        });
        device.set_responder([this](const juce::MidiMessage& m) {
            clock.note_activity();
            synth.receive_from_host(m.getRawData(), (size_t) m.getRawDataSize());
        });
        processor = tonvane_test::start_standalone();
        app = &tonvane_test::app_of(*processor);
        auto& sysex = app->get_derid_midi()->get_sysex();
        sysex.ack_pause_ms = 0;
        sysex.bulk_pause_ms = 0;
        sysex.select_pause_ms = 0;
        settle();
        state().set_setting(BulkPresetTask::upload_interval_setting, 0, false);
        state().set_setting("show_sub_panel", false, false);
        window = std::make_unique<nep_gui::MainGUI_Base>(app, nep_gui::MainGUI_Base::Options{}, "Test");
        window->setSize(1000, 700);
        panel = std::make_unique<Presets_UI>(app->get_presets());
        window->addAndMakeVisible(*panel);
        panel->setBounds(0, 0, 300, 200);
        panel->set_presets(nullptr, true, app->get_presets(), 0, Presets_UI::Options());
        settle();
    }

    ~Upload_Rig()
    {
        tonvane_test::run_messages_until([this] { return dialogs.running_progress() == 0; });
        panel.reset();
        window.reset();
        device.set_responder({});
        processor.reset();
    }

    void settle()
    {
        auto& sysex = app->get_derid_midi()->get_sysex();
        for (int i = 0; i < 3; ++i)
        {
            tonvane_test::drain_messages();
            tonvane_test::run_messages_until([&sysex] { return sysex.pending.load() == 0; });
        }
    }

    bool finish_tasks()
    {
        for (int round = 0; round < 3; ++round)
        {
            tonvane_test::drain_messages();
            if (!tonvane_test::run_messages_until(
                    [this] { return dialogs.running_progress() == 0 && !BulkPresetTask::is_active(); },
                    60000))
                return false;
        }
        return true;
    }

    /** Stores through the prompt into `slot`, answering Ok with `name`. */
    void store_through_prompt(int slot, const juce::String& name)
    {
        dialogs.push_texts(0, { name });
        panel->store_preset(slot, false);
    }

    nep_app::AppState& state() { return *app->get_app_state(); }

    tonvane_test::ManualClock clock{ 1000000, true };
    tonvane_test::FakeMIDIDevices devices;
    tonvane_test::FakeMIDIDevices::Device& device = devices.add_device("VURARAZEVI DR");
    SynthEmulator synth;
    ScriptedDialogs dialogs;
    std::unique_ptr<nep_tv::Derid::AudioProcessor> processor;
    nep_tv::Derid::App* app = nullptr;
    std::unique_ptr<nep_gui::MainGUI_Base> window;
    std::unique_ptr<Presets_UI> panel;
};

bool image_holds(const SynthEmulator::Bytes& image, const juce::String& text)
{
    const std::string t = text.toStdString();
    return std::search(image.begin(), image.end(), t.begin(), t.end()) != image.end();
}
} // namespace

TEST(PresetsUIStoreUpload, StoredPatchGoesIntoTheSameSynthSlot)
{
    Upload_Rig r;
    r.state().set_setting("auto_upload", true, false);
    r.panel->load_preset(5, true, false, true);
    const auto slot5_before = r.synth.image(5);

    // Stored into another slot than the current one: that slot's patch goes, into that slot.
    r.store_through_prompt(9, "Stored Nine");
    ASSERT_TRUE(r.finish_tasks());
    EXPECT_TRUE(image_holds(r.synth.image(9), "Stored Nine"));
    EXPECT_EQ(r.synth.image(5), slot5_before);
    EXPECT_TRUE(r.synth.violations().empty());
    EXPECT_EQ(r.panel->current_index, 9);
}

TEST(PresetsUIStoreUpload, NothingGoesWithoutTheSetting)
{
    Upload_Rig r;
    r.panel->load_preset(5, true, false, true);
    const auto before = r.synth.image(5);
    r.store_through_prompt(5, "Kept Local");
    ASSERT_TRUE(r.finish_tasks());
    EXPECT_EQ(r.app->get_presets()->get(5, false, true, false)->get_name(false, true), "Kept Local");
    EXPECT_EQ(r.synth.image(5), before);
    EXPECT_EQ(r.dialogs.count(ScriptedDialogs::Kind::progress), 0);
}
