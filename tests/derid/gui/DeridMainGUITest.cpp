// The Vurarazevi main window: its size on the desktop, its place in the application and the
// patch manager's bank commands.
#include "derid/gui/DeridMainGUI.h"

#include "app/AppState.h"
#include "derid/DeridApp.h"
#include "derid/DeridMIDIProcessor.h"
#include "gui/widgets/MySlider.h"
#include "midi/patches/Preset.h"
#include "support/DeridAppStart.h"
#include "support/DeridWindowRig.h"
#include "support/FakeMIDIDevices.h"
#include "support/MainWindowRig.h"
#include "support/MessageLoop.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

// Each case starts its own application and window, so a size reached with the sub panel closed
// cannot carry over to the open one. The height is checked twice, on the component itself and
// through get_window_size, because the two have to agree.
TEST(DeridMainWindow, DesktopSizeFollowsTheSubPanelSetting)
{
    // The open sub panel adds 180 pixels of height, 1060 against 880, and leaves the width at
    // 1700.
    const std::pair<bool, int> cases[] = { { false, 880 }, { true, 1060 } };
    for (auto& [open, height] : cases)
    {
        auto app = tonvane_test::start_without_processor(true);
        // The setting goes in before the window is built, so the size checked is the one that init
        // and post_create arrive at, not the result of a later toggle.
        app->get_app_state()->set_setting("show_sub_panel", open, false);
        nep_tv::Derid::MainGUI window(app.get(), nep_tv::Derid::MainGUI::make_options());
        window.init(true);
        window.post_create();
        EXPECT_EQ(window.getWidth(), 1700) << open;
        EXPECT_EQ(window.getHeight(), height) << open;
        EXPECT_EQ(window.get_window_size(), (std::vector<int>{ 1700, height })) << open;
    }
}

// Runs post_create twice on one application. The help page is waited for through the message loop
// because it comes from posted work, which has not necessarily run when post_create returns.
TEST(DeridMainWindow, TheApplicationBuildsOneWindowAndPostsTheStartUp)
{
    auto app = tonvane_test::start_without_processor(true);
    ASSERT_TRUE(app->post_create(nullptr, true));
    auto* window = dynamic_cast<nep_tv::Derid::MainGUI*>(app->get_main_window());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(app->get_main_gui_interface(), window);
    EXPECT_EQ(window->getName(), nep_tv::Derid::MainGUI::own_component_name);
    EXPECT_NE(app->get_laf(), nullptr);
    // Compares addresses, not colours: the window has to use the very look-and-feel object the
    // application owns, so that the colours checked next are the ones it draws with.
    EXPECT_EQ(&window->getLookAndFeel(), app->get_laf());
    EXPECT_EQ(app->get_laf()->findColour(juce::PopupMenu::highlightedBackgroundColourId).getARGB(),
              0xFF2A4FC0u);
    EXPECT_EQ(app->get_laf()->findColour(juce::Label::textColourId).getARGB(), 0xFFF0F8FFu);

    // A second run keeps the window.
    ASSERT_TRUE(app->post_create(nullptr, true));
    // The same pointer as before the second run: the window was neither replaced nor built again.
    EXPECT_EQ(app->get_main_window(), window);
    // The first start shows the help page.
    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return window->is_help_visible(); }));
}

// Drives the window's preset callbacks directly and reads the results from a test status bar and
// from the two state flags, without init or a message loop.
TEST(DeridMainWindow, AChangedPatchUpdatesNameDirtyAndNeedsSendState)
{
    auto app = tonvane_test::start_without_processor(true);
    nep_tv::Derid::MainGUI window(app.get(), nep_tv::Derid::MainGUI::make_options());
    tonvane_test::Test_Status_Bar bar(window);
    auto& params = *app->get_params();
    auto* p = params.get_param_("/voice/detune");
    ASSERT_NE(p, nullptr);
    // Part and instance are set to the parameter's own, so the edit below falls on what the engine
    // holds as current.
    params.get_engine_state().current_part.store(p->part);
    params.get_engine_state().current_instance.store(p->instance);
    // One step above the stored patch value makes the parameter differ from its patch without the
    // test knowing the default. That difference is why the dirty flag is expected to be true
    // further down, although preset_changed is given false for both of its flags.
    p->set_val(p->patch_val.load() + 1, true);
    // Raised by hand so that finding it false afterwards proves preset_changed cleared it.
    window.presets_ui_needs_send = true;

    // Calls through the interface reference reach the window's overrides by virtual dispatch, as
    // they would for a caller that knows only the listener type.
    nep_midi::Preset::Listener& listener = window;
    listener.preset_changed(-1, -1, "Loaded Lead", false, false);
    EXPECT_EQ(bar.name.getText(), "Loaded Lead");
    EXPECT_FALSE(window.presets_ui_needs_send);
    EXPECT_TRUE(window.presets_ui_dirty);

    // A rename of the patch in the editor shows, and the name parameter the bar is bound to
    // carries it; a rename in another set's category does not.
    listener.preset_renamed(app->get_presets_in_use()->get_sysex_cat(), 0, "Renamed");
    EXPECT_EQ(bar.name.getText(), "Renamed");
    EXPECT_EQ(params.get_param_("/patch/name")->text_val.get(), "Renamed");
    // An offset of 7 gives a category other than the one in use. The bar must go on showing the
    // earlier name, since slot 0 matches and only the category tells the two renames apart.
    listener.preset_renamed(app->get_presets_in_use()->get_sysex_cat() + 7, 0, "Elsewhere");
    EXPECT_EQ(bar.name.getText(), "Renamed");
}

TEST(DeridMainWindow, BrowserInitAndUploadRequestsReachThePatchPanel)
{
    tonvane_test::Synth_Plugged_In synth; // an upload starts only with the synth's port open
    auto app = tonvane_test::start_without_processor(true);
    app->get_app_state()->set_setting("derid_upload_shown", true, false);
    tonvane_test::ScriptedDialogs dialogs;
    nep_tv::Derid::MainGUI window(app.get(), nep_tv::Derid::MainGUI::make_options());
    window.init(true);
    auto* store = app->get_presets();
    // Both slots get a known name, but only slot 3 is passed to the init request. Slot 4 is the
    // control: its name must survive.
    store->get(3, false, true, false)->set_name("Keep Me", false);
    store->get(4, false, true, false)->set_name("Keep Me Too", false);

    // The callback captures this flag by reference, so it has to stay in scope until the message
    // loop has delivered the completion.
    bool done = false;
    window.pb_init_preset(false, -1, { 3 }, [&done] { done = true; });
    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return done; }));
    EXPECT_EQ(store->get(3, false, true, false)->get_name(false, true), "Init Patch");
    EXPECT_EQ(store->get(4, false, true, false)->get_name(false, true), "Keep Me Too");

    // An upload of two browser slots asks first; the answer here is Cancel.
    window.pb_upload_preset(false, -1, { 3, 4 }, false, {});
    ASSERT_NE(dialogs.last(), nullptr);
    EXPECT_EQ(dialogs.last()->title, "Upload 2 Patches");
    EXPECT_TRUE(dialogs.answer_pending({ 2 }));
    tonvane_test::drain_messages();
    // The count covers the whole test: the one progress window belongs to the init, and the
    // cancelled upload must not add a second.
    EXPECT_EQ(dialogs.count(tonvane_test::ScriptedDialogs::Kind::progress), 1);
}

//==============================================================================================
// The patch manager's bank commands.

TEST(DeridBankCommands, SaveWritesTheBankAndLoadBringsItIntoAnotherBank)
{
    auto app = tonvane_test::start_without_processor(true);
    auto* store = app->get_presets();
    ASSERT_NE(store, nullptr);
    ASSERT_GE(store->get_num_banks(), 2);
    // Slots are numbered straight through the banks, so slot s of bank b is b * per_bank + s. With
    // 128 slots to a bank, slot 3 of bank 1 would be 131.
    const int per_bank = store->size() / store->get_num_banks();
    tonvane_test::ScriptedDialogs dialogs;
    const auto folder = tonvane_test::TestHome::current()->folder().getChildFile("banks");
    ASSERT_TRUE(folder.createDirectory());
    const auto file = folder.getChildFile("mine.derid");

    store->get(3, false, true, true)->set_name("Bank Round Trip", false);
    // The chooser's answer is queued before the command runs, because the command asks for a file
    // as soon as it gets going.
    dialogs.push_files({ file });
    // A true result does not mean that a file was written: a cancelled chooser returns true as
    // well, further down. The message loop is therefore drained before the file is looked for.
    ASSERT_TRUE(nep_tv::Derid::App::make_bank_save_command()(store, 0));
    tonvane_test::drain_messages();
    ASSERT_TRUE(file.existsAsFile());
    juce::ZipFile zip(file);
    EXPECT_EQ(zip.getNumEntries(), per_bank + 1); // one entry per slot and the index

    // Into bank 1: slot 3 of that bank takes the name.
    dialogs.push_files({ file });
    ASSERT_TRUE(app->make_bank_load_command()(store, 1));
    tonvane_test::drain_messages();
    EXPECT_EQ(store->get(per_bank + 3, false, true, true)->get_name(false, true), "Bank Round Trip");

    // Cancelled choosers and a missing store change nothing.
    store->get(per_bank + 3, false, true, true)->set_name("Kept", false);
    // The slot was renamed just before this. Had the load gone ahead despite the cancel, the name
    // would be back to "Bank Round Trip".
    dialogs.push_cancel_files();
    ASSERT_TRUE(app->make_bank_load_command()(store, 1));
    tonvane_test::drain_messages();
    EXPECT_EQ(store->get(per_bank + 3, false, true, true)->get_name(false, true), "Kept");
    // Without a store both commands refuse at once with false, so no chooser answer is queued for
    // them.
    EXPECT_FALSE(app->make_bank_load_command()(nullptr, 0));
    EXPECT_FALSE(nep_tv::Derid::App::make_bank_save_command()(nullptr, 0));
}

//==============================================================================================
// Style values and the colour table.

TEST(DeridMainWindow, StyleValuesAndColourTable)
{
    auto app = tonvane_test::start_without_processor(true);
    nep_tv::Derid::MainGUI window(app.get(), nep_tv::Derid::MainGUI::make_options());
    // The style getters are read through the base class, which shows that the window's values
    // arrive by virtual dispatch.
    const nep_gui::MainGUI_Base& base = window;
    EXPECT_EQ(base.get_global_label_font_size(), 14);
    EXPECT_EQ(base.get_global_combo_font_size(), 18);
    EXPECT_EQ(base.get_global_toggle_font_size(), -1);
    EXPECT_EQ(base.get_global_toggle_colour().getARGB(), 0xFF503716u);
    EXPECT_EQ(base.get_global_radio_colour().getARGB(), 0xFF503716u);
    EXPECT_EQ(base.get_global_radio_font_size(), -1); // the base's

    EXPECT_EQ(window.get_app(), app.get());
    // Two known colours replace the table, so the expected values do not depend on the default
    // colours.
    app->get_app_state()->edit_colours().list = { juce::Colour(0xFF112233), juce::Colour(0xFF445566) };
    const auto& table = app->get_app_state()->get_colours().list;
    // Index -1 stands for the first entry. Any other index outside the table gives fully
    // transparent black: here -2, and 2, which is one past the end.
    EXPECT_EQ(window.get_colour(-1), table[0]);
    EXPECT_EQ(window.get_colour(1), table[1]);
    EXPECT_EQ(window.get_colour(-2).getARGB(), 0u);
    EXPECT_EQ(window.get_colour(table.size()).getARGB(), 0u);

    const juce::Array<juce::Colour> three{ juce::Colours::red, juce::Colours::green, juce::Colours::blue };
    const std::pair<int, juce::uint32> cases[] = {
        { -1, 0xFFFF0000 }, { 0, 0xFFFF0000 }, { 2, 0xFF0000FF }, { 3, 0 }, { -2, 0 }, { 1000, 0 },
    };
    // The static function applies the same rule to a table passed in. With three entries, -1 and 0
    // both give red, 2 gives blue, and 3 is already out of range.
    for (auto [i, argb] : cases)
        EXPECT_EQ(nep_tv::Derid::MainGUI::colour_table_entry(three, i).getARGB(), argb) << i;
    // In an empty table even -1 has no first entry to fall back on, so the result is 0.
    EXPECT_EQ(nep_tv::Derid::MainGUI::colour_table_entry({}, -1).getARGB(), 0u);

    // A window may be built without an application; the colour lookup must then give 0 and not
    // reach for the application's state.
    nep_tv::Derid::MainGUI no_app(nullptr, nep_tv::Derid::MainGUI::make_options());
    EXPECT_EQ(no_app.get_app(), nullptr);
    EXPECT_EQ(no_app.get_colour(0).getARGB(), 0u);
}

//==============================================================================================
// The one-time notice that the synth has no edit buffer.

TEST(DeridMainWindow, EditBufferNoticeShowsOnceOnAFirstStart)
{
    // Slots count from 0, so the last slot is one less than the total: 1023 of 1024 with the flag
    // set, 639 of 640 without it.
    const std::pair<bool, const char*> cases[] = { { true, "1023" }, { false, "639" } };
    for (auto& [os2, slot] : cases)
    {
        SCOPED_TRACE(os2);
        tonvane_test::TestHome::current()->reset();
        auto app = tonvane_test::start_without_processor(os2);
        auto* state = app->get_app_state();
        // A void var converts to false, so the notice counts as not yet shown.
        state->set_setting(nep_tv::Derid::MainGUI::edit_buffer_setting, juce::var(), false); // a first start
        // Has to exist before post_create, so that the notice raised during start-up is recorded
        // here.
        tonvane_test::ScriptedDialogs dialogs;
        ASSERT_TRUE(app->post_create(nullptr, false));
        auto* window = app->get_main_window();
        ASSERT_NE(window, nullptr);
        tonvane_test::drain_messages();

        ASSERT_EQ(dialogs.requests().size(), 1u);
        const auto& r = dialogs.requests().front();
        EXPECT_EQ(r.kind, tonvane_test::ScriptedDialogs::Kind::message);
        EXPECT_EQ(r.title, "Edit Buffer");
        EXPECT_EQ(r.icon, nep_app::Dialogs::Icon::question); // this notice keeps the question icon
        EXPECT_TRUE(r.message.startsWith("The Vurarazevi does not contain an edit buffer"));
        EXPECT_TRUE(r.message.contains(juce::String("This is defaulted to ") + slot + " (i.e.the last slot"));
        EXPECT_TRUE(r.message.endsWith("Please refer to section 7 of the manual."));
        // The notice leaves this setting true, which is what marks it as shown for later commands.
        EXPECT_TRUE((bool) state->get_setting(nep_tv::Derid::MainGUI::edit_buffer_setting));

        // Later commands show nothing.
        for (int id : { (int) nep_gui::MainGUI_Base::cmd_refresh_patch_names, 0 })
            window->postCommandMessage(id);
        tonvane_test::drain_messages();
        EXPECT_EQ(dialogs.requests().size(), 1u);
    }
}

//==============================================================================================
// The real window on the started program, with the synth behind a fake MIDI device.

namespace
{
using Bytes = std::vector<std::vector<juce::uint8>>;
using tonvane_test::nrpn;
using tonvane_test::occurrences;
using tonvane_test::slider_of;
} // namespace

TEST(DeridMainWindow, OpensOnTheSynthPageWhoseControlsTalkToTheSynth)
{
    tonvane_test::TestHome::current()->reset();
    tonvane_test::FakeMIDIDevices devices;
    // Added before the program starts, so the start-up finds the synth's port and the test need
    // not choose it on the settings page.
    auto& synth = devices.add_device("VURARAZEVI DR");
    auto processor = tonvane_test::start_standalone();
    auto& app = tonvane_test::app_of(*processor);
    // Reports the devices as busy while the engine is still sending, so that waiting on them does
    // not end with output outstanding.
    devices.set_busy_check([&app] { return app.get_derid_midi()->is_sending(); });
    ASSERT_TRUE(app.post_create(nullptr, false));
    auto* window = dynamic_cast<nep_tv::Derid::MainGUI*>(app.get_main_window());
    ASSERT_NE(window, nullptr);
    tonvane_test::drain_messages();
    // The help page shown on a first start is put away before the synth view is checked.
    window->show_help(false);

    // The synth view: the page fills the main view, every panel shown and bound; the status bar
    // holds the patch panel as its strip.
    auto* page = window->get_synth_page_of(-1);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(window->get_view_mode(), nep_gui::main_rules::view_synth);
    EXPECT_EQ(page->getParentComponent(), window);
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(window->getLocalBounds().contains(page->getBounds()));
    EXPECT_EQ(page->getWidth(), 1700);
    EXPECT_EQ(page->num_panels(), 30);
    EXPECT_TRUE(page->mismatched.isEmpty()) << page->mismatched.joinIntoString(", ").toStdString();
    // The list can hold null entries, and hidden panels are left out because only visible ones
    // must lie inside the page.
    for (auto* panel : page->get_panel_list())
        if (panel != nullptr && panel->isVisible())
            EXPECT_TRUE(page->getLocalBounds().contains(panel->getBounds())) << panel->getName();
    auto* bar = window->get_status_bar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->getBounds(), juce::Rectangle<int>(0, 0, 1700, 20)); // along the top on the desktop
    // The bar takes y 0 to 20, so the page has to start at 20 or lower down the window.
    EXPECT_LE(bar->getBottom(), page->getY());
    EXPECT_EQ(window->get_presets_ui()->getParentComponent(), bar);
    EXPECT_TRUE(window->get_presets_ui()->bar_mode);
    EXPECT_EQ(window->get_presets_ui()->get_presets(), app.get_presets());
    EXPECT_FALSE(window->get_presets_ui()->tablet_button.isVisible());
    EXPECT_TRUE(window->get_presets_ui()->tablet_button.getClickingTogglesState());
    EXPECT_EQ(window->get_presets_ui()->get_options().custom_bank_load_text, "Load Derid Bank");

    // A turned control sends its NRPN once to the synth port.
    auto* detune = slider_of(*page->panel(nep_tv::Derid::SynthMain::Panel::voice), "/voice/detune");
    ASSERT_NE(detune, nullptr);
    // Drops the traffic of the start-up, so the count below covers the turned control alone.
    synth.clear_sent();
    detune->setValue(40.0, juce::sendNotificationSync);
    tonvane_test::drain_messages();
    // The last argument is the slider's value; the first two stay the same for detune in both
    // directions, as the incoming 77 below shows.
    EXPECT_EQ(occurrences(synth.sent_bytes(), nrpn(63, 57, 40)), 1);

    // With the settings' "MIDI In" on, a controller from the synth moves it at the window's next
    // housekeeping tick, and is not echoed back.
    app.get_derid_midi()->set_midi_in(true);
    synth.clear_sent();
    for (const auto& m : nrpn(63, 57, 77))
        synth.inject(juce::MidiMessage(m.data(), (int) m.size()));
    // Injected messages have to be delivered before the parameter is read. The parameter then
    // holds 77 already, while the slider is checked only after the tick.
    devices.flush();
    tonvane_test::drain_messages();
    EXPECT_EQ(app.get_params()->get_param_("/voice/detune")->get_current_val(), 77);
    // Called directly, so the test does not wait for the window's own timer.
    window->timerCallback();
    EXPECT_EQ((int) detune->getValue(), 77);
    EXPECT_EQ(occurrences(synth.sent_bytes(), nrpn(63, 57, 77)), 0);
    // The check refers to the application, which is destroyed before the devices because it was
    // created after them, so it is removed here.
    devices.set_busy_check({});
}

TEST(DeridMainWindow, TheTouchFormsWrapTheSettingsPageInTheirOwnPage)
{
    // The tablet flag is static and shared by every test in the process, so its value is kept and
    // put back at the end.
    const bool previous = nep_app::AppState::m_tablet;
    for (bool tablet : { false, true })
    {
        // Set before the application and window are built. The inner block destroys both before
        // the flag changes again.
        nep_app::AppState::m_tablet = tablet;
        {
            auto app = tonvane_test::start_without_processor(true);
            nep_tv::Derid::MainGUI window(app.get(), nep_tv::Derid::MainGUI::make_options());
            auto* touch = window.get_touch_setup();
            EXPECT_EQ(touch != nullptr, tablet);
            if (touch != nullptr)
            {
                // The touch page wraps the window's one settings page and does not make a second.
                EXPECT_EQ(touch->get_setup(), window.get_setup_page());
                EXPECT_FALSE(touch->isVisible());
                EXPECT_EQ(touch->getParentComponent(), &window);
                // The edition's own help: no synth colour line, the bank lines after renaming.
                const auto lines = juce::StringArray::fromLines(touch->long_press_text.getText());
                EXPECT_EQ(lines.size(), 11);
                EXPECT_FALSE(lines.contains("Change synth colour - SYNTH button"));
                // The bank lines are checked relative to this one: if it is line n, they must
                // follow at n + 1, n + 2 and n + 3, in that order.
                const int rename = lines.indexOf("Rename patch - STORE button or patch in patches screen");
                EXPECT_EQ(lines.indexOf("Init bank - INIT ALL button in patches screen"), rename + 1);
                EXPECT_EQ(lines.indexOf("Fetch bank - FETCH ALL button in patches screen"), rename + 2);
                EXPECT_EQ(lines.indexOf("Upload bank - UPLOAD ALL button in patches screen"), rename + 3);
            }
        }
    }
    // The checks above are EXPECTs, which do not leave the test on failure, so a failed one still
    // gets here. An ASSERT would return early and leave the flag changed for later tests.
    nep_app::AppState::m_tablet = previous;
}
