// The patch panel's button dispatch with modifier keys, the audition entry, the backup and
// extraction reports, and the browser calls of the main window that reach the panel.
#include "gui/patches/Presets_UI.h"

#include "app/AppState.h"
#include "app/UserFolders.h"
#include "derid/DeridApp.h"
#include "gui/main/MainGUI_Base.h"
#include "gui/patches/Audition.h"
#include "midi/patches/Presets.h"
#include "support/DeridAppStart.h"
#include "support/FakeMIDIDevices.h"
#include "support/FileTestSupport.h"
#include "support/MessageLoop.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

using nep_gui::Presets_UI;
using tonvane_test::drain_messages;
using tonvane_test::ScriptedDialogs;
using Kind = ScriptedDialogs::Kind;

namespace
{
/** A window that records the patch panel's calls and can answer the restore question. */
struct Tool_Window : nep_gui::MainGUI_Base
{
    using nep_gui::MainGUI_Base::MainGUI_Base;
    // Null until the rig assigns its panel, so a window used without a rig reports no panel.
    nep_gui::Presets_UI* get_patch_panel() override { return panel; }
    // Answers at once, before returning, with whatever restore_allowed holds. That is false by
    // default, so a restore stops at this question unless a test changes the flag.
    void can_restore(std::function<void(bool)> k) override
    {
        ++restore_asked;
        k(restore_allowed);
    }
    // Keeps the length and ignores the bytes. Because restored_length starts at -1, a test can
    // tell a call that never came from one with an empty dump.
    void restore_complete(const juce::uint8*, int length) override { restored_length = length; }
    // Records the arguments first and passes them to the base window only when open_audition is
    // set. Tests that just check the arguments therefore do not open a real audition window.
    void browse_for_presets(nep_midi::Presets* set, Presets_UI* p, int index, int first,
                            juce::String name) override
    {
        browsed.push_back({ set, p, index, first, name });
        if (open_audition)
            nep_gui::MainGUI_Base::browse_for_presets(set, p, index, first, name);
    }
    // Stores the name as its own string rather than keeping a reference to the patch, so later
    // edits to the sound cannot change what was recorded. The base window is not called, so
    // nothing goes on from here to the synth.
    void send_patch_image(nep_midi::Preset& patch, int category, int slot) override
    {
        sent.push_back({ patch.get_name(false, true), category, slot });
    }
    void clear_dirty(bool) override { ++dirty_cleared; }

    struct Browse
    {
        nep_midi::Presets* set;
        Presets_UI* panel;
        int index, first;
        juce::String name;
    };
    struct Sent
    {
        juce::String name;
        int category, slot;
    };
    // Not owned. The rig points it at its own panel member.
    Presets_UI* panel = nullptr;
    bool restore_allowed = false;
    bool open_audition = false;
    int restore_asked = 0;
    int restored_length = -1;
    int dirty_cleared = 0;
    std::vector<Browse> browsed;
    std::vector<Sent> sent;
};

// Members are built in declaration order, which matters here: the scripted dialogs and the
// plugged-in synth exist before the app starts, and the window and panel both take pointers from
// the app. Destruction runs the other way, so the app outlives the window and the panel. Keep this
// order when adding members.
struct Button_Rig
{
    Button_Rig()
    {
        app->get_app_state()->set_setting("show_sub_panel", false, false);
        window.setSize(1200, 700);
        window.addAndMakeVisible(panel);
        // From here on get_patch_panel answers with this panel, so calls made on the window can
        // find it.
        window.panel = &panel;
        panel.setBounds(0, 0, 300, 200);
        // Default options are the starting point for the tests; one that needs others calls
        // set_presets again on the same panel.
        panel.set_presets(nullptr, true, store(), 0, Presets_UI::Options());
    }

    nep_midi::Presets* store() { return app->get_presets(); }

    // Calls the panel's handler directly instead of simulating a mouse click. The modifier keys
    // are a process-wide static in JUCE, so they are set just for the duration of the handler and
    // then cleared; otherwise the next click or the next test would inherit them. Anything the
    // handler posts to the message loop runs after the reset.
    void click(juce::Button& b, juce::ModifierKeys::Flags mods = juce::ModifierKeys::noModifiers)
    {
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys(mods);
        panel.buttonClicked(&b);
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    }

    ScriptedDialogs dialogs;
    tonvane_test::Synth_Plugged_In synth; // transfers start only with the synth's port open
    std::unique_ptr<nep_tv::Derid::App> app = tonvane_test::start_without_processor(true);
    Tool_Window window{ app.get(), {}, "Test" };
    Presets_UI panel{ app->get_presets() };
};

constexpr auto cmd = juce::ModifierKeys::commandModifier;
constexpr auto shift = juce::ModifierKeys::shiftModifier;
} // namespace

// JUCE gives the command key a flag of its own on Apple systems and makes it an alias of Ctrl
// elsewhere. The cases below that press cmd therefore press Ctrl, and this expectation would not
// hold on a Mac.
TEST(PresetsUIButtons, CommandKeyIsControlOnLinux)
{
    EXPECT_EQ(juce::ModifierKeys::commandModifier, juce::ModifierKeys::ctrlModifier);
}

TEST(PresetsUIButtons, SendSendsTheEditedSoundUnlessShiftIsHeld)
{
    Button_Rig r;
    r.panel.load_preset(3, true, false, true);
    r.panel.show_needs_send(true);
    // Renames the sound being edited, not the stored one. Slot 3 keeps its name, which the last
    // check of this test relies on.
    r.panel.set_current_name("Not Stored");
    // With Shift held nothing may go out, and the needs-send mark has to stay because the synth
    // still lacks the edit.
    r.click(r.panel.send_button, shift);
    EXPECT_TRUE(r.window.sent.empty());
    EXPECT_TRUE(r.panel.needs_send_shown);

    r.click(r.panel.send_button);
    // An ASSERT rather than an EXPECT, because the next lines index the first element.
    ASSERT_EQ(r.window.sent.size(), 1u);
    EXPECT_EQ(r.window.sent[0].category, -1); // the edit buffer
    EXPECT_EQ(r.window.sent[0].slot, -1);
    EXPECT_FALSE(r.panel.needs_send_shown);
    EXPECT_EQ(r.store()->get(3, false, true, true)->get_name(false, true), "Init P4"); // no slot changes
}

TEST(PresetsUIButtons, NextPreviousAndReload)
{
    Button_Rig r;
    r.panel.load_preset(5, true, false, true);
    r.click(r.panel.next_button);
    // Lets anything the click posted to the message loop run before the index is read.
    drain_messages();
    EXPECT_EQ(r.panel.current_index, 6);
    r.click(r.panel.prev_button);
    // Two clicks with no drain between them must both count: from 6 the panel goes to 4, not 5.
    r.click(r.panel.prev_button);
    drain_messages();
    EXPECT_EQ(r.panel.current_index, 4);

    // Reload: the store does not reload itself, so the slot is loaded into the editor again.
    r.panel.set_current_name("Edited");
    r.click(r.panel.reload_button);
    // Slot names count from one, so slot 4 holds Init P5. There is no drain before this check, so
    // the reload has to replace the edited name within the click itself.
    EXPECT_EQ(r.panel.get_current_name(), "Init P5");
    EXPECT_EQ(r.panel.current_index, 4);
}

TEST(PresetsUIButtons, BackupDoesNothingAndRestoreStopsWhenTheWindowRefuses)
{
    Button_Rig r;
    r.click(r.panel.backup_button);
    r.click(r.panel.restore_button);
    drain_messages();
    // One question for two clicks: it comes from the restore button, as backup must not ask
    // anything.
    EXPECT_EQ(r.window.restore_asked, 1);
    EXPECT_TRUE(r.dialogs.requests().empty()); // no chooser

    // The base window refuses too.
    nep_gui::MainGUI_Base plain(r.app.get(), {}, "Plain");
    // Starts as true so that the false checked below can come only from the callback, which also
    // has to run before can_restore returns.
    bool answer = true;
    plain.can_restore([&answer](bool ok) { answer = ok; });
    EXPECT_FALSE(answer);
}

TEST(PresetsUIButtons, RestoreAndExtractionReports)
{
    Button_Rig r;
    // The length is passed explicitly, giving three bytes from F0 to F7. The same 3 comes back as
    // restored_length when the restore succeeds.
    juce::MemoryBlock dump("\xF0\x01\xF7", 3);
    r.panel.restore_done(false, dump);
    ASSERT_EQ(r.dialogs.count(Kind::message), 1);
    EXPECT_EQ(r.dialogs.last()->icon, nep_app::Dialogs::Icon::warning);
    EXPECT_EQ(r.dialogs.last()->title, "Restore Backup");
    EXPECT_EQ(r.dialogs.last()->message, "Failed to complete sysex dump to Derid");
    // Still the initial -1: a failed restore is reported to the user but not handed to the window.
    EXPECT_EQ(r.window.restored_length, -1);

    r.panel.restore_done(true, dump);
    // The count stays at the one message from the failure, so success is silent and shows only in
    // the window's record.
    EXPECT_EQ(r.dialogs.count(Kind::message), 1);
    EXPECT_EQ(r.window.restored_length, 3);

    struct Case
    {
        int n;
        const char* text; // empty: no report
    };
    // Zero sounds give no message at all. The text has no singular form, so one sound reads
    // "Extracted 1 sounds".
    for (auto c : { Case{ 0, "" }, Case{ 1, "Extracted 1 sounds" }, Case{ 12, "Extracted 12 sounds" } })
    {
        r.dialogs.clear();
        r.panel.extract_sounds_done(c.n);
        if (*c.text == 0)
        {
            EXPECT_EQ(r.dialogs.count(Kind::message), 0);
            continue;
        }
        ASSERT_EQ(r.dialogs.count(Kind::message), 1);
        EXPECT_EQ(r.dialogs.last()->icon, nep_app::Dialogs::Icon::info);
        EXPECT_EQ(r.dialogs.last()->title, "Extract Sounds");
        EXPECT_EQ(r.dialogs.last()->message, c.text);
    }

    // This edition's store extracts nothing and never reports.
    r.dialogs.clear();
    // One button is pressed with Shift and the other without, and neither may open a dialog.
    r.click(r.panel.extract_sounds_button, shift);
    r.click(r.panel.extract_pattern_button);
    drain_messages();
    EXPECT_TRUE(r.dialogs.requests().empty());
}

// The combine_preset_buttons switch decides which key leads to the folder. When it is on, Cmd does
// and Shift alone makes no difference; when it is off, Shift does and Cmd makes no difference.
TEST(PresetsUIButtons, BankButtonsFollowTheModifierKeys)
{
    Button_Rig r;
    auto& st = *r.app->get_app_state();
    struct Case
    {
        bool combine;
        juce::ModifierKeys::Flags mods;
        const char* title; // the chooser's title
    };
    // With the captions of this edition only Cmd (with or without Shift) changes the action.
    const Case cases[] = {
        { true, juce::ModifierKeys::noModifiers, "Load Bank" },
        { true, cmd, "Load Folder" },
        { true, (juce::ModifierKeys::Flags)(cmd | shift), "Load Folder" },
        { true, shift, "Load Bank" },
        { false, shift, "Load Folder" },
        { false, cmd, "Load Bank" },
    };
    r.panel.load_bank_button.command_text = "Load Folder";
    for (const auto& c : cases)
    {
        // The switch changes between clicks without rebuilding the panel, so the button has to
        // read it when it is pressed.
        st.set_switch("combine_preset_buttons", c.combine);
        r.dialogs.clear();
        // The chooser is answered with a cancel, so no file is needed and nothing is loaded. Its
        // title alone shows which action was taken.
        r.dialogs.push_cancel_files();
        r.click(r.panel.load_bank_button, c.mods);
        drain_messages();
        ASSERT_EQ(r.dialogs.count(Kind::choose_files), 1) << c.title;
        EXPECT_EQ(r.dialogs.requests()[0].file_request.title, c.title) << c.combine << " " << (int) c.mods;
    }
}

TEST(PresetsUIButtons, AuditionPassesTheStoreAndItsFilter)
{
    Button_Rig r;
    // With 1024 slots in eight banks of 128, slot 130 is the third slot of bank B, whose first
    // slot is 128. The audition receives both numbers.
    r.panel.load_preset(130, true, false, true);
    r.click(r.panel.audition_button);
    drain_messages();
    ASSERT_EQ(r.window.browsed.size(), 1u);
    // This reference holds only until the next browse call, which may move the vector's elements.
    // That is why the second call is read through the vector again.
    const auto& b = r.window.browsed[0];
    EXPECT_EQ(b.set, r.store());
    EXPECT_EQ(b.panel, &r.panel);
    EXPECT_EQ(b.index, 130);
    EXPECT_EQ(b.first, 128); // the shown bank B
    EXPECT_EQ(b.name, "");

    Presets_UI::Options o;
    // This option is what gives the call a set name. With the default options above the name was
    // empty.
    o.audition_xml_files = true;
    r.panel.set_presets(nullptr, false, r.store(), 0, o);
    r.panel.show_audition();
    drain_messages();
    ASSERT_EQ(r.window.browsed.size(), 2u);
    EXPECT_EQ(r.window.browsed[1].name, "DeridPatches-Patch");
}

TEST(PresetsUIButtons, AuditionRootsAtDocumentsUnlessASettingNamesAFolder)
{
    Button_Rig r;
    // Lets the recorded call continue to the base window, which opens the real audition component.
    r.window.open_audition = true;
    r.panel.show_audition();
    drain_messages();
    auto audition = r.window.audition;
    ASSERT_NE(audition, nullptr);
    ASSERT_NE(audition->get_browser(), nullptr);
    EXPECT_EQ(audition->get_browser()->getRoot(), nep_app::UserFolders::documents());
    EXPECT_TRUE(audition->isVisible());
    EXPECT_TRUE(audition->isCurrentlyModal());
    EXPECT_EQ(audition->title.getText(), "Audition Patches");
    // JUCE's triggerClick posts the click rather than performing it, so the queue must be drained
    // before the window's state is checked. The component itself stays alive after closing and is
    // used again below.
    audition->close_button.triggerClick();
    drain_messages();
    EXPECT_FALSE(audition->isCurrentlyModal());
    EXPECT_FALSE(audition->isVisible());

    const auto folder = tonvane_test::test_folder().getChildFile("auditions");
    folder.createDirectory();
    r.app->get_app_state()->set_setting("audition_path", folder.getFullPathName(), false);
    r.window.browse_for_presets(r.store(), &r.panel, 0, 0, "DeridPatches-Patch");
    // The browser made first stays; its filter follows the new set name.
    EXPECT_EQ(audition->get_browser()->getRoot(), nep_app::UserFolders::documents());
    // The second browse call opened the window again. Ending its modal state here keeps a modal
    // component from staying active at the end of the test.
    audition->exitModalState(0);
}

TEST(PresetsUIButtons, AuditionFilterReadsTheRootTag)
{
    nep_gui::Audition a(nullptr, 0, 1);
    const auto dir = tonvane_test::test_folder();
    // Writes a small file into the test folder, replacing earlier content, and returns it for the
    // filter checks.
    auto write = [&dir](const char* name, const char* text) {
        auto f = dir.getChildFile(name);
        f.replaceWithText(text);
        return f;
    };
    const auto ours = write("ours.xml", "<tonvane-DeridPatches-patch><Patch/></tonvane-DeridPatches-patch>");
    const auto other = write("other.xml", "<Tonvane-Other-Patch/>");
    // A file that does not parse has no root tag to compare and has to be refused like a foreign
    // one.
    const auto broken = write("broken.xml", "not xml");
    // The tag is right but the extension is not, so this file shows that the tag alone is not
    // enough.
    const auto text = write("notes.txt", "<Tonvane-DeridPatches-Patch/>");
    // The set name given here is matched against the root tag with "Tonvane-" in front of it.
    a.open(nullptr, nullptr, 0, 0, "DeridPatches-Patch", dir);
    EXPECT_TRUE(a.get_browser()->isFileSuitable(ours)); // case does not matter
    EXPECT_FALSE(a.get_browser()->isFileSuitable(other));
    EXPECT_FALSE(a.get_browser()->isFileSuitable(broken));
    EXPECT_FALSE(a.get_browser()->isFileSuitable(text));
    a.open(nullptr, nullptr, 0, 0, "", dir); // XML files not enabled: none is offered
    EXPECT_FALSE(a.get_browser()->isFileSuitable(other));
    EXPECT_FALSE(a.get_browser()->isFileSuitable(dir.getChildFile("any.syx"))); // no store: no SysEx size
}

TEST(PresetsUIButtons, BrowserSelectionAndSwapReachThePanel)
{
    Button_Rig r;
    // The selection enters through the window rather than the panel, and slot 12 must still become
    // the panel's current one.
    r.window.pb_internal_selection(12, true, false);
    drain_messages();
    EXPECT_EQ(r.panel.current_index, 12);

    // The name goes straight into the store. The sound is already in slot 20 and is still expected
    // there after the call below, so that call announces a swap and does not exchange the slots
    // itself.
    r.store()->get(20, false, true, true)->set_name("Swapped In", false);
    r.window.pb_swap_presets(3, 20);
    drain_messages();
    EXPECT_EQ(r.panel.preset_selector.getSelectedItemIndex(), 20);
    // The text is the bank letter and the number within the bank, counted from one in three
    // digits: slot 20 is A021.
    EXPECT_EQ(r.panel.preset_selector.getItemText(20), "A021: Swapped In");
}

// The steps run as hide, show, show, hide on one window, and each starts from the state the
// previous one left, so they cannot be reordered or split without setting that state up again.
TEST(PresetsUIButtons, OrganiserViewRules)
{
    Button_Rig r;
    using namespace nep_gui::main_rules;
    ASSERT_EQ(r.window.get_view_mode(), view_synth);

    // Hiding while it is not shown changes nothing.
    r.window.pb_showing_organise(false);
    EXPECT_EQ(r.window.get_view_mode(), view_synth);
    EXPECT_TRUE(r.panel.isEnabled());

    // Showing fills the organiser once, switches to its page and rests the panel and selectors.
    r.window.pb_showing_organise(true);
    EXPECT_EQ(r.window.get_view_mode(), view_organiser);
    EXPECT_TRUE(r.window.organiser_shown);
    EXPECT_TRUE(r.window.organiser->is_populated());
    EXPECT_TRUE(r.window.organiser->m_organise.getToggleState());
    EXPECT_FALSE(r.panel.isEnabled());
    EXPECT_FALSE(r.window.main_selector.isEnabled());

    // Showing while already shown returns.
    r.window.pb_showing_organise(true);
    EXPECT_EQ(r.window.get_view_mode(), view_organiser);

    // Hiding goes back and enables the panel and selectors.
    r.window.pb_showing_organise(false);
    EXPECT_EQ(r.window.get_view_mode(), view_synth);
    EXPECT_TRUE(r.panel.isEnabled());
    EXPECT_TRUE(r.window.main_selector.isEnabled());
    EXPECT_FALSE(r.window.organiser_shown);
}

TEST(PresetsUIButtons, TransferButtonsAndLongPressesAskForTheirRange)
{
    Button_Rig r;
    // With this setting on, the upload cases below expect their range question to be the one and
    // only question asked.
    r.app->get_app_state()->set_setting(Presets_UI::upload_notice_setting, true, false);
    // Item 2 is bank C, the bank the long presses must name in their questions. No notification is
    // sent, so they have to take the bank from the selector itself.
    r.panel.bank_selector.setSelectedItemIndex(2, juce::dontSendNotification);
    struct Case
    {
        // A pointer to a member, so the table can name a button without an instance; the loop
        // applies it to the rig's panel.
        nep_gui::MyTextButton Presets_UI::*button;
        bool long_press;
        juce::ModifierKeys::Flags mods;
        const char* question; // the title of the first question
    };
    // The same button has two ranges: a click on fetch, initialise or upload all covers the whole
    // store, while a long press covers just the chosen bank. Upload with Cmd asks about a single
    // patch.
    const Case cases[] = {
        { &Presets_UI::fetch_all_button, false, juce::ModifierKeys::noModifiers, "Fetch All Patches" },
        { &Presets_UI::init_all_button, false, juce::ModifierKeys::noModifiers, "Initialise All Patches" },
        { &Presets_UI::upload_all_button, false, juce::ModifierKeys::noModifiers, "Upload All Patches" },
        { &Presets_UI::upload_button, false, cmd, "Upload Patch" },
        { &Presets_UI::fetch_all_button, true, juce::ModifierKeys::noModifiers, "Fetch Bank C" },
        { &Presets_UI::init_all_button, true, juce::ModifierKeys::noModifiers, "Initialise Bank C" },
        { &Presets_UI::upload_all_button, true, juce::ModifierKeys::noModifiers, "Upload Bank C" },
    };
    for (const auto& c : cases)
    {
        // Empties the record so that request 0 below belongs to this case.
        r.dialogs.clear();
        auto& b = r.panel.*c.button;
        // The return value tells that the panel has handled the long press.
        if (c.long_press)
            EXPECT_TRUE(r.panel.long_press_clicked(&b));
        else
            r.click(b, c.mods);
        drain_messages();
        ASSERT_EQ(r.dialogs.count(Kind::ask), 1) << c.question;
        EXPECT_EQ(r.dialogs.requests()[0].title, c.question);
        EXPECT_EQ(r.dialogs.requests()[0].icon, nep_app::Dialogs::Icon::question);
        // The question is still open, and Cancel is its last button: with two buttons the index is
        // 1. Answering it this way keeps a transfer from starting and leaves nothing pending for
        // the next case.
        r.dialogs.answer_pending({ (int) r.dialogs.requests()[0].buttons.size() - 1, {}, {} }); // Cancel
        drain_messages();
    }
}
