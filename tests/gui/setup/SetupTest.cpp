// The settings page on the whole Vurarazevi application with fake MIDI devices: choosing the
// synth's ports, the status line, alerts, what each control stores, the OSC fields, the layout
// and the touch page.
#include "gui/setup/Setup.h"
#include "gui/setup/TabletSetup.h"

#include "app/AppState.h"
#include "derid/DeridApp.h"
#include "derid/DeridMIDIProcessor.h"
#include "gui/panels/LabeledControl.h"
#include "gui/panels/UIComponent_Section.h"
#include "midi/params/Parameters.h"
#include "support/DeridAppStart.h"
#include "support/FakeMIDIDevices.h"
#include "support/HttpServer.h"
#include "support/ManualClock.h"
#include "support/MessageLoop.h"
#include "support/ScriptedDialogs.h"
#include "support/SynthEmulator.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>
#include <thread>

using nep_gui::Setup;
using tonvane_test::ScriptedDialogs;

namespace
{
// Each call returns a fresh value, so a test that changes the modes or the number of parts alters
// its own copy and no other test's.
Setup::Options derid_options()
{
    return {}; // the defaults are this edition's
}

/** A setting as the properties file on disk holds it. */
juce::String on_disk(const juce::PropertiesFile& file, const juce::String& key)
{
    // Parses the file anew on each call and does not ask the PropertiesFile object, whose values
    // in memory could already be right before anything was saved. A missing or malformed file
    // gives a null document, reported apart from a missing key.
    auto xml = juce::XmlDocument::parse(file.getFile());
    if (xml == nullptr)
        return "(unreadable)";
    // Each setting is a child element with "name" and "val" attributes. The placeholder after the
    // loop keeps a key that was never written distinct from one stored as an empty string.
    for (auto* e : xml->getChildIterator())
        if (e->getStringAttribute("name") == key)
            return e->getStringAttribute("val");
    return "(absent)";
}

/** The application started with only a keyboard attached; then the synth (its emulator behind a
    fake device named as the synth's ports) and a second synth whose output cannot be opened are
    plugged in, and the page's "Rescan" lists them. */
struct Setup_Rig : tonvane_test::Fresh_Home
{
    // Pass false when the test must build its own page, for example with other options or after
    // setting the tablet flag. `page` then stays null, so such a test must not use it.
    explicit Setup_Rig(bool build_page = true)
    {
        clock.set_auto_advance(true, 250);
        // Both halves are needed: a message on its way from the devices to the emulator, or an
        // answer on its way back, shows up in only one of them.
        clock.set_quiet_check([this] { return !synth.busy() && devices.idle(); });
        keyboard = &devices.add_device("Studio Keys");
        app = tonvane_test::start_without_processor(true);
        engine = app->get_derid_midi();

        synth_device = &devices.add_device("VURARAZEVI DR");
        broken = &devices.add_device("VURARAZEVI KB");
        // Far more failures than a test makes attempts, so in practice this output refuses every
        // open.
        broken->fail_output_opens(1000);
        auto* target = synth_device;
        // The way from synth to host: what the emulator sends is injected as input of the fake
        // device. With the responder below it closes the loop: the host's bytes reach the device,
        // the responder hands them to the emulator, and its reply comes back through here to the
        // engine's input.
        synth.set_output([target, this](const tonvane_test::SynthEmulator::Bytes& m) {
            clock.note_activity();
            target->inject(juce::MidiMessage(m.data(), (int) m.size()));
        });
        auto* emulator = &synth;
        synth_device->set_responder([emulator, this](const juce::MidiMessage& m) {
            clock.note_activity();
            emulator->receive_from_host(m.getRawData(), (size_t) m.getRawDataSize());
        });
        // A read of what was sent waits for the send thread and the synth's answers too.
        devices.set_busy_check(
            [this] { return (engine != nullptr && engine->is_sending()) || synth.busy(); });
        // The same wait in the other direction: looking at the emulator first lets everything
        // queued for the devices go out, so a count taken right after an action includes that
        // action.
        synth.set_read_wait([this] { devices.wait_until_sent(); });

        if (build_page)
        {
            // Order matters: the two port lists are filled, the layout is built, and only then
            // does Rescan pick up the devices added after the application started. triggerClick()
            // only posts the click, so the messages must be drained before a test can rely on the
            // new entries.
            page = std::make_unique<Setup>(app.get(), derid_options());
            page->setSize(1200, 300);
            page->get_midi_outputs();
            page->get_midi_inputs();
            page->setup_flex(true);
            page->rescan_button.triggerClick();
            tonvane_test::drain_messages();
        }
    }
    // The page goes first because it was given a raw pointer to the application. The device and
    // emulator callbacks are cleared next, as they read `engine`, which must not be used once the
    // application is gone. The clock keeps its quiet check until the application has shut down; it
    // has to be cleared before the members it reads, `synth` and `devices`, are destroyed.
    ~Setup_Rig()
    {
        page.reset();
        devices.set_busy_check({});
        synth.set_read_wait({});
        synth_device->set_responder({});
        app.reset();
        clock.set_quiet_check({});
    }

    // Port 0 is the synth's, the one with the status line; port 2 belongs to the control surface
    // selector. The index is not checked here.
    nep_midi::MIDIPort& port(int i) { return *engine->get_port(i); }
    /** Picks an item of a selector as the user does. */
    void pick(nep_gui::MultiCombo& combo, const juce::String& text)
    {
        for (int i = 0; i < combo.getNumItems(); ++i)
            if (combo.getItemText(i) == text)
            {
                // Notifies synchronously, so the page's handler has run by the time pick()
                // returns; only what it posts still needs the message loop.
                combo.setSelectedItemIndex(i, juce::sendNotificationSync);
                return;
            }
        // A non-fatal failure: the test goes on with the selection unchanged, so later
        // expectations may fail as a consequence of this one.
        ADD_FAILURE() << "no item " << text;
    }
    nep_app::AppState& state() { return *app->get_app_state(); }

    // Members are destroyed in reverse order, so this order is a rule: the clock, the global
    // state, the fake devices, the emulator and the dialogs are all there before the application
    // and outlive it.
    tonvane_test::ManualClock clock{ 1000000, false };
    tonvane_test::Global_Derid_State global; // the process-wide state, as the plug-in shell sets it
    tonvane_test::FakeMIDIDevices devices;
    tonvane_test::FakeMIDIDevices::Device* synth_device = nullptr;
    tonvane_test::FakeMIDIDevices::Device* broken = nullptr;
    tonvane_test::FakeMIDIDevices::Device* keyboard = nullptr;
    tonvane_test::SynthEmulator synth;
    ScriptedDialogs dialogs;
    std::unique_ptr<nep_tv::Derid::App> app;
    // Not owned: obtained from the application and valid only as long as `app` is.
    nep_tv::Derid::MIDIProcessor* engine = nullptr;
    std::unique_ptr<Setup> page;
};
} // namespace

TEST(SettingsPage, StatusTable)
{
    struct
    {
        int status;
        const char* text;
        // `selector` is the background of the port's combo box, `line` that of the status label.
        // The two differ on purpose: a failure colours the selector, while the line leaves its
        // neutral colour only for status 0.
        juce::uint32 selector, line;
    } cases[] = {
        { 0, "Connected", 0xff204020, 0xff204020 },
        { 1, "Failed to open MIDI input/output", 0xff000000, 0xff202020 },
        { 2, "Failed to open MIDI input/output", 0xffff0000, 0xff202020 },
        { 3, "Failed to open MIDI input/output", 0xffff0000, 0xff202020 },
        { 4, "Handshake failed", 0xff800080, 0xff202020 },
        { 5, "Failed to open MIDI input/output", 0xff0000ff, 0xff202020 },
        { 6, "Sending handshake", 0xffb8860b, 0xff202020 },
        { 7,
          "Please select synth MIDI port in Synth MIDI - Control Surface MIDI port is for a MIDI controller, e.g. "
          "a MIDI controller",
          0xff000000, 0xff202020 },
        { 9, "Unknown", 0xff000000, 0xff202020 },
        { 15, "Unknown", 0xff000000, 0xff202020 },
    };
    // The last two rows check the fallback for numbers without a text of their own. 15 is also the
    // largest status that fits beside the port in a command id, where a port takes up steps of 16.
    for (auto& c : cases)
    {
        const auto look = Setup::get_status_look(c.status);
        EXPECT_EQ(look.text, c.text) << c.status;
        EXPECT_EQ(look.selector.getARGB(), c.selector) << c.status;
        EXPECT_EQ(look.status_line.getARGB(), c.line) << c.status;
    }
}

TEST(SettingsPage, ChoosingTheSynthShowsConnectedAndNoneClosesThePort)
{
    Setup_Rig r;
    ASSERT_FALSE(r.port(0).is_input_open());
    EXPECT_EQ(r.page->synth_port_combo.getText(), "[None]");
    EXPECT_TRUE(r.page->synth_port_combo.getItemText(0) == "[None]");

    r.pick(r.page->synth_port_combo, "VURARAZEVI DR");
    EXPECT_TRUE(r.synth_device->is_input_open());
    EXPECT_TRUE(r.synth_device->is_output_open());
    EXPECT_EQ(r.port(0).get_user_port(), "VURARAZEVI DR");
    // The handshake's reply arrives on the input thread; its status comes as a posted call.
    ASSERT_TRUE(tonvane_test::run_messages_until(
        [&] { return r.page->status_label.getText() == "Connected"; }));
    EXPECT_EQ(r.page->status_label.findColour(juce::Label::backgroundColourId).getARGB(), 0xff204020u);
    EXPECT_EQ(r.page->synth_port_combo.findColour(juce::ComboBox::backgroundColourId).getARGB(), 0xff204020u);
    EXPECT_EQ(r.dialogs.requests().size(), 0u);

    // Picking the same entry again reopens nothing.
    const int opens = r.synth_device->output_open_attempts();
    // Starts as true so that the false expected below can only come from the call itself. The
    // return value tells whether the port is usable, `changed` whether anything was reopened:
    // choosing the current entry gives true and false.
    bool changed = true;
    EXPECT_TRUE(r.page->select_midi(0, r.page->synth_port_combo.getSelectedItemIndex(), "VURARAZEVI DR", false,
                                    changed));
    EXPECT_FALSE(changed);
    EXPECT_EQ(r.synth_device->output_open_attempts(), opens);

    r.pick(r.page->synth_port_combo, "[None]");
    tonvane_test::drain_messages();
    EXPECT_FALSE(r.synth_device->is_input_open());
    EXPECT_FALSE(r.synth_device->is_output_open());
    EXPECT_EQ(r.port(0).get_user_port(), "[None]");
    // Taken from the status table and not spelled out again: with no port chosen the page shows
    // status 7, the request to select one.
    EXPECT_EQ(r.page->status_label.getText(), Setup::get_status_look(7).text);
    EXPECT_EQ(r.page->status_label.findColour(juce::Label::backgroundColourId).getARGB(), 0xff202020u);
    EXPECT_EQ(r.dialogs.requests().size(), 0u); // "[None]" never alerts
}

TEST(SettingsPage, AnOutputThatCannotBeOpenedIsReportedAndBothDirectionsClosed)
{
    Setup_Rig r;
    r.pick(r.page->synth_port_combo, "VURARAZEVI KB");
    tonvane_test::drain_messages();
    // One alert for the whole attempt. The input could have been opened, but a synth port is
    // usable only with both directions, so the checks below expect the input closed as well.
    ASSERT_EQ(r.dialogs.count(ScriptedDialogs::Kind::message), 1);
    auto* alert = r.dialogs.last();
    EXPECT_EQ(alert->icon, nep_app::Dialogs::Icon::warning);
    EXPECT_EQ(alert->title, "Connect Derid");
    EXPECT_EQ(alert->message, "Unable to open MIDI out: \n\nVURARAZEVI KB");
    EXPECT_FALSE(r.broken->is_input_open());
    EXPECT_FALSE(r.broken->is_output_open());
    EXPECT_EQ(r.page->status_label.getText(), "Failed to open MIDI input/output");

    // A position past the end of the list (it changed underneath) opens nothing.
    bool changed = false;
    // Index 99 matches no entry in either list, so the alert names both directions, where the
    // refused output above named only MIDI out. The name shown is the one passed in, as there is
    // no entry to read it from.
    EXPECT_FALSE(r.page->select_midi(0, 99, "Gone", false, changed));
    EXPECT_EQ(r.dialogs.last()->message, "Unable to open MIDI in & MIDI out: \n\nGone");
}

TEST(SettingsPage, StatusFromAnotherThreadArrivesAsCommandIdPortTimesSixteenPlusStatus)
{
    Setup_Rig r;
    // Notes each command id before passing it on to the real handler, so the test sees both that a
    // message came and what the page did with it.
    struct Recording_Page : Setup
    {
        using Setup::Setup;
        void handleCommandMessage(int id) override
        {
            ids.push_back(id);
            Setup::handleCommandMessage(id);
        }
        std::vector<int> ids;
    };
    // The rig's page is removed first, so that the recording page is the only one showing the
    // ports' status.
    r.page.reset();
    Recording_Page page(r.app.get(), derid_options());
    page.get_midi_outputs();
    page.get_midi_inputs();
    const auto before = page.status_label.getText();

    std::thread input([&] { r.port(2).set_status(nep_midi::MIDIPort::handshaking, true); });
    // Joining first makes the next check meaningful: the status has been set, but this thread has
    // not run its message loop since, so an id recorded by now would mean the page was called
    // directly from the other thread.
    input.join();
    EXPECT_TRUE(page.ids.empty()); // nothing touched the page off the message thread
    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return !page.ids.empty(); }));
    // Port 2 with status 6 (handshaking) gives 2 * 16 + 6 = 38. The handler splits it again: the
    // port selects the combo box to colour, the status its colour.
    EXPECT_EQ(page.ids, std::vector<int>{ 38 });
    EXPECT_EQ(page.control_port_combo.findColour(juce::ComboBox::backgroundColourId).getARGB(), 0xffb8860bu);
    EXPECT_EQ(page.status_label.getText(), before); // only port 0 has a status line

    // On the message thread the status shows at once.
    r.port(0).set_status(nep_midi::MIDIPort::handshake_failed, true);
    EXPECT_EQ(page.status_label.getText(), "Handshake failed");
    // Still the one id from before: on the message thread the page is updated by a direct call and
    // no command is posted.
    EXPECT_EQ(page.ids.size(), 1u);
}

TEST(SettingsPage, ShowAllMidiTellsAboutHubsOnlyWhenTurnedOn)
{
    Setup_Rig r;
    ASSERT_TRUE(r.port(0).is_use_filter());
    // The length of the filtered list, needed twice: the list must grow when the filter is off and
    // return to exactly this size when it is on again.
    const int filtered = r.page->synth_port_combo.getNumItems();

    r.page->show_all_midi_toggle.triggerClick();
    tonvane_test::drain_messages();
    ASSERT_EQ(r.dialogs.count(ScriptedDialogs::Kind::message), 1);
    EXPECT_EQ(r.dialogs.last()->title, "Show All MIDI");
    EXPECT_EQ(r.dialogs.last()->message, "This is provided for using Tonvane through MIDI hubs.\n\n"
                                         "For direct connection please leave this disabled.");
    EXPECT_FALSE(r.port(0).is_use_filter());
    EXPECT_GT(r.page->synth_port_combo.getNumItems(), filtered); // the keyboard is listed now

    r.page->show_all_midi_toggle.triggerClick();
    tonvane_test::drain_messages();
    EXPECT_EQ(r.dialogs.count(ScriptedDialogs::Kind::message), 1);
    EXPECT_TRUE(r.port(0).is_use_filter());
    EXPECT_EQ(r.page->synth_port_combo.getNumItems(), filtered);
}

TEST(SettingsPage, EverySwitchWritesItsKeyAtOnce)
{
    Setup_Rig r;
    auto& p = *r.page;
    struct
    {
        juce::ToggleButton* toggle;
        const char* key;
    } cases[] = {
        { &p.load_at_startup_toggle, "plugin_load_at_startup" },
        { &p.write_global_toggle, "plugin_writes_auto_save" },
        { &p.show_env_toggle, "show_env" },
        { &p.show_env_controls_toggle, "show_env_controls" },
        { &p.animate_lfo_toggle, "animate_lfo" },
        { &p.show_mapped_toggle, "show_macro_mod_map" },
        { &p.show_dirty_toggle, "param_show_dirty" },
        { &p.combine_macros_toggle, "combine_macros" },
        { &p.perform_toggle, "desktop_touch" },
        { &p.auto_upload_toggle, "auto_upload" },
        { &p.auto_send_toggle, "auto_send" },
        { &p.track_pc_toggle, "track_pc" },
        { &p.track_pc_refresh_toggle, "track_pc_refresh" },
        { &p.sync_editor_toggle, "sync_editor_on_upload" },
        { &p.host_midi_toggle, "use_host_midi" },
        { &p.midi_monitor_toggle, "show_midi_monitor" },
    };
    auto* file = r.state().get_properties();
    ASSERT_NE(file, nullptr);
    for (auto& c : cases)
    {
        for (bool on : { true, false })
        {
            c.toggle->setToggleState(on, juce::sendNotificationSync);
            // The default passed in is the opposite of the expected value, so a key that was never
            // stored fails the check and cannot pass by luck.
            EXPECT_EQ(r.state().get_setting_bool(c.key, !on), on) << c.key;
            // Written through to the file on disk.
            EXPECT_EQ(on_disk(*file, c.key), on ? "1" : "0") << c.key;
        }
    }
    tonvane_test::drain_messages();
    // Only the monitor switch asks for a restart.
    EXPECT_EQ(r.dialogs.count(ScriptedDialogs::Kind::message), 2);
    EXPECT_EQ(r.dialogs.last()->title, "MIDI Monitor");
    EXPECT_EQ(r.dialogs.last()->message, "Please restart the application.");
    // The loop leaves each switch off, so the engine must have followed the host MIDI switch and
    // not merely had its key saved.
    EXPECT_FALSE(r.engine->is_host_midi());
}

TEST(SettingsPage, EngineSwitchesAndSelectorsAreSavedWithTheEnginesKeys)
{
    Setup_Rig r;
    auto& p = *r.page;
    auto* file = r.state().get_properties();
    ASSERT_NE(file, nullptr);
    auto stored = [&](const char* key) { return on_disk(*file, key); };

    // Set by hand so there is something to clear: turning MIDI thru off must also stop pattern
    // play.
    r.engine->get_settings().pattern_play = true;
    p.midi_thru_toggle.setToggleState(false, juce::sendNotificationSync);
    EXPECT_EQ(stored("midi_thru"), "0");
    EXPECT_FALSE(r.engine->get_settings().pattern_play);
    p.midi_in_toggle.setToggleState(false, juce::sendNotificationSync);
    EXPECT_EQ(stored("midi_in"), "0");
    p.midi_sets_dirty_toggle.setToggleState(true, juce::sendNotificationSync);
    EXPECT_EQ(stored("midi_sets_dirty"), "1");

    r.pick(p.double_click_combo, "Default");
    EXPECT_EQ(stored("dc_mode"), "2");
    r.pick(p.remote_mode_combo, "Target");
    EXPECT_EQ(stored("remote_mode"), "1");
    // The selector counts from 1 but the zero-based position is stored, so skin "3" is saved as 2.
    r.pick(p.skin_combo, "3");
    EXPECT_EQ(stored("skin"), "2");
    // Three forms of one channel: the user picks 5, the port works with the zero-based 4, and the
    // file holds 5 again. The stored value is cut at the first ";", so only the first part's
    // channel is compared.
    r.pick(*p.part_channel_combos[0], "5");
    EXPECT_EQ(r.port(0).get_channel(0), 4);
    EXPECT_EQ(stored("midi_chs_0").upToFirstOccurrenceOf(";", false, false), "5");
}

TEST(SettingsPage, ShowValsAndShowValExcludeEachOther)
{
    Setup_Rig r;
    auto& p = *r.page;
    p.show_val_toggle.setToggleState(true, juce::sendNotificationSync);
    EXPECT_TRUE(r.engine->is_show_val());

    // Turning one on must switch the other off in two places, the engine's flag and the button, or
    // the page would show a state the engine does not have.
    p.show_vals_toggle.setToggleState(true, juce::sendNotificationSync);
    EXPECT_TRUE(r.engine->is_show_vals());
    EXPECT_FALSE(r.engine->is_show_val());
    EXPECT_FALSE(p.show_val_toggle.getToggleState());

    p.show_val_toggle.setToggleState(true, juce::sendNotificationSync);
    EXPECT_FALSE(p.show_vals_toggle.getToggleState());
    EXPECT_FALSE(r.engine->is_show_vals());

    p.show_val_toggle.setToggleState(false, juce::sendNotificationSync);
    EXPECT_FALSE(p.show_vals_toggle.getToggleState()); // turning one off leaves the other
}

TEST(SettingsPage, OscFieldsShowStoredValuesAndRefuseWhatIsNotUsable)
{
    Setup_Rig r;
    // Stored before the second page is built, because the fields are filled from the settings
    // during construction. The input port is left unset, so its field shows the default, 6666.
    r.state().set_setting("osc_host", "10.0.0.7", false);
    r.state().set_setting("osc_out_port", 9000, false);
    nep_gui::Setup page(r.app.get(), derid_options());
    EXPECT_EQ(page.osc_host_editor.getText(), "10.0.0.7");
    EXPECT_EQ(page.osc_out_port_editor.getText(), "9000");
    EXPECT_EQ(page.osc_in_port_editor.getText(), "6666");

    struct
    {
        juce::TextEditor* field;
        const char* typed;
        const char* shown_after;
        const char* key;
        juce::var stored; // void: the key stays as it was
    } cases[] = {
        { &page.osc_out_port_editor, "abc", "9000", "osc_out_port", 9000 },
        { &page.osc_out_port_editor, "0", "9000", "osc_out_port", 9000 },
        { &page.osc_out_port_editor, "65536", "9000", "osc_out_port", 9000 },
        { &page.osc_out_port_editor, "65535", "65535", "osc_out_port", 65535 },
        { &page.osc_in_port_editor, "1", "1", "osc_in_port", 1 },
        { &page.osc_host_editor, "", "10.0.0.7", "osc_host", "10.0.0.7" },
        { &page.osc_host_editor, "192.168.1.2", "192.168.1.2", "osc_host", "192.168.1.2" },
    };
    for (auto& c : cases)
    {
        // Set without a change notification, so that the Return key handler alone is responsible
        // for storing the value.
        c.field->setText(c.typed, false);
        page.textEditorReturnKeyPressed(*c.field);
        EXPECT_EQ(c.field->getText(), c.shown_after) << c.typed;
        // Compared as text, so a port matches whether it was stored as a number or as a string.
        EXPECT_EQ(r.state().get_setting(c.key).toString(), c.stored.toString()) << c.typed;
    }

    // Leaving a field as it shows writes nothing.
    r.state().remove_setting("osc_in_port");
    page.textEditorFocusLost(page.osc_in_port_editor);
    EXPECT_FALSE(r.state().has_setting("osc_in_port"));
    // Surrounding spaces are ignored, but one stray character makes the whole entry invalid. -1 is
    // the refusal and can never be a real port.
    EXPECT_EQ(Setup::parse_osc_port(" 80 "), 80);
    EXPECT_EQ(Setup::parse_osc_port("80a"), -1);
}

TEST(SettingsPage, UserGuideAndUpdateCheck)
{
    Setup_Rig r;
    r.page->user_guide_button.triggerClick();
    tonvane_test::drain_messages();
    ASSERT_EQ(r.dialogs.count(ScriptedDialogs::Kind::open_url), 1);
    EXPECT_EQ(r.dialogs.last()->url.toString(false),
              "https://docs.osterlit.example/Assets/doc/Tonvane%20Derid%20User%20Guide.pdf");
    // The setting replaces only the base address; the path to the guide is still appended, and the
    // trailing slash given here is not doubled.
    r.state().set_setting(Setup::user_guide_setting, "https://guide.test/", false);
    EXPECT_EQ(r.page->get_user_guide_url().toString(false),
              "https://guide.test/Assets/doc/Tonvane%20Derid%20User%20Guide.pdf");

    // The update check answers from a local service without the message thread waiting on it.
    tonvane_test::HttpServer server;
    // Version 0 cannot be newer than the running build, so the check must end in the "latest
    // version" message.
    server.route("/default/app_version", tonvane_test::HttpServer::json("{\"version\": 0}"));
    r.state().set_setting("update_service_address", server.base_url(), false);
    r.page->check_updates_button.triggerClick();
    tonvane_test::drain_messages();
    // The answer arrives some time after the click has been handled, so draining once is not
    // enough and the loop runs until the message appears.
    ASSERT_TRUE(tonvane_test::run_messages_until(
        [&] { return r.dialogs.count(ScriptedDialogs::Kind::message) == 1; }, 10000));
    EXPECT_EQ(r.dialogs.last()->title, "Download Update");
    EXPECT_EQ(r.dialogs.last()->message, "You are running the latest version");
}

TEST(SettingsPage, TheDesktopLayoutPlacesTheEditionsRows)
{
    Setup_Rig r;
    auto& p = *r.page;
    p.show_stored_switches(false, false);
    p.setSize(1400, 260);
    p.setup_flex(true);

    // Left half: the selectors and MIDI switches; right half: display and behaviour switches.
    const int half = 1400 / 2;
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &p.synth_port_combo, &p.show_all_midi_toggle, &p.rescan_button, &p.control_port_combo,
             &p.user_guide_button, p.part_channel_combos[0], &p.midi_in_toggle, &p.midi_thru_toggle,
             &p.midi_sets_dirty_toggle, &p.status_label, &p.load_all_button, &p.save_all_button,
             &p.check_updates_button })
    {
        // An empty rectangle means the layout never placed the control. Without this check an
        // unplaced control, at 0 with no width, would pass the test against the half-way line.
        EXPECT_FALSE(c->getBounds().isEmpty()) << c->getName();
        EXPECT_LE(c->getRight(), half) << c->getName();
    }
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &p.double_click_combo, &p.skin_combo, &p.remote_mode_combo, &p.show_vals_toggle,
             &p.show_vals_above_toggle, &p.show_val_toggle, &p.show_env_toggle, &p.show_env_controls_toggle,
             &p.animate_lfo_toggle, &p.track_pc_toggle, &p.track_pc_refresh_toggle, &p.sync_editor_toggle,
             &p.perform_toggle, &p.midi_monitor_toggle })
    {
        EXPECT_FALSE(c->getBounds().isEmpty()) << c->getName();
        EXPECT_GE(c->getX(), half) << c->getName();
    }
    EXPECT_EQ(p.rescan_button.getWidth(), 100);
    EXPECT_LE(p.show_all_midi_toggle.getWidth(), 150);
    EXPECT_LE(p.part_channel_combos[0]->getWidth(), 200);
    EXPECT_EQ(p.control_port_combo.getWidth(), p.synth_port_combo.getWidth());
    EXPECT_LE(p.selector_row.items.getFirst().currentBounds.getHeight(), 40.0f);
    // The OSC fields sit on the three MIDI switches, 5 in and 10 narrower.
    EXPECT_EQ(p.osc_host_editor.getBounds(), p.midi_in_toggle.getBounds().withTrimmedLeft(5).withTrimmedRight(5));
    EXPECT_TRUE(p.host_midi_toggle.getBounds().isEmpty()); // never placed in the standalone build
    EXPECT_FALSE(p.bluetooth_button.isVisible());
    EXPECT_TRUE(p.status_label.getBounds().getWidth() > 0);
}

TEST(SettingsPage, TheTouchPageLaysOutWithTheTabletFlagSet)
{
    // No page from the rig: it would be built before the tablet flag is set, and this test needs
    // the flag in place during construction.
    Setup_Rig r(false);
    const bool previous = nep_app::AppState::m_tablet;
    // The flag is static and shared by every test in the process, so the old value is put back at
    // the end. The inner block makes sure both pages are destroyed while it is still set.
    nep_app::AppState::m_tablet = true;
    {
        nep_gui::Setup page(r.app.get(), derid_options());
        // Declared after `page`, and therefore destroyed before it: the touch form becomes the
        // parent of a page it was given by pointer.
        nep_gui::TabletSetup touch(r.app.get(), &page, { "Default", "Osc", "Env & LFO", "FX", "Misc" }, {});
        EXPECT_EQ(touch.get_setup(), &page);
        EXPECT_EQ(page.getParentComponent(), &touch);
        EXPECT_EQ(page.midi_sets_dirty_toggle.getButtonText(), "MIDI Sets Dirty");
        page.setup_flex(true);
        touch.setSize(1000, 700);

        // Load and save on top, the channel row, then the settings page (at most 150 high).
        EXPECT_EQ(touch.load_all_button.getY(), 0);
        EXPECT_EQ(touch.load_all_button.getX(), 10);
        ASSERT_EQ(touch.part_channel_combos.size(), 1);
        EXPECT_GT(touch.part_channel_combos[0]->getY(), touch.load_all_button.getBottom());
        EXPECT_GT(page.getY(), touch.part_channel_combos[0]->getBottom());
        EXPECT_LE(page.getHeight(), 150);
        EXPECT_EQ(page.getX(), 10);
        EXPECT_TRUE(touch.long_press_text.isVisible());
        EXPECT_GT(touch.long_press_text.getY(), page.getBottom());
        EXPECT_EQ(touch.long_press_text.getText(), nep_gui::TabletSetup::default_long_press_text);

        // The page's own switches, in a wrapping column; the desktop's rows are not built.
        EXPECT_EQ((int) page.fine_control_toggle.getProperties()["font_size"], 20);
        EXPECT_FALSE(page.fine_control_toggle.getBounds().isEmpty());
        EXPECT_FALSE(page.show_env_toggle.getBounds().isEmpty());
        EXPECT_TRUE(page.synth_port_combo.getBounds().isEmpty());
        EXPECT_FALSE(page.midi_in_toggle.isVisible());
        EXPECT_FALSE(page.load_all_button.isVisible());

        // Load All through the page's touch-form path asks for a file.
        touch.load_all_button.triggerClick();
        tonvane_test::drain_messages();
        EXPECT_EQ(r.dialogs.count(ScriptedDialogs::Kind::choose_files), 1);
    }
    nep_app::AppState::m_tablet = previous;
    // A listed name gives its position and an unknown one falls back to 0. "vetch" is the
    // exception: it gives 1 although it is not in the list.
    EXPECT_EQ(nep_gui::TabletSetup::mode_index({ "A", "B" }, "vetch"), 1);
    EXPECT_EQ(nep_gui::TabletSetup::mode_index({ "A", "B" }, "other"), 0);
    EXPECT_EQ(nep_gui::TabletSetup::mode_index({ "A", "B" }, "B"), 1);
}

TEST(SettingsPage, ANewcomerPicksTheSynthAndTheSynthPageReachesIt)
{
    Setup_Rig r;
    ASSERT_FALSE(r.synth_device->is_output_open());

    // A section of the synth page, bound to the edition's voice parameters.
    nep_gui::UIComponent_Section section(r.app.get(), "/voice", "Voice", 27, {});
    section.init(nullptr, r.engine);
    auto* params = r.engine->get_parameters();
    ASSERT_NE(params, nullptr);
    ASSERT_GT(section.set_parameters(*params, "/voice"), 0);
    auto* detune = params->get_param_("/voice/detune");
    ASSERT_NE(detune, nullptr);
    nep_gui::LabelSlider* slider = nullptr;
    // Finds the slider by the parameter object it is bound to, not by its caption. The cast skips
    // section controls that are not sliders.
    for (auto* c : section.m_section_controls)
        if (auto* s = dynamic_cast<nep_gui::LabelSlider*>(c); s != nullptr && s->m_slider.param == detune)
            slider = s;
    ASSERT_NE(slider, nullptr);

    // Before a port is chosen nothing reaches the synth.
    const int before = r.synth.stats().messages_from_host;
    // The value has to differ from the current one, since setting a slider to the value it already
    // has notifies nobody and the test would prove nothing.
    slider->m_slider.setValue(detune->get_current_val() == 40 ? 41 : 40, juce::sendNotificationSync);
    EXPECT_EQ(r.synth.stats().messages_from_host, before);

    r.pick(r.page->synth_port_combo, "VURARAZEVI DR");
    // "Connected" alone is not enough: SysEx requests may still be pending, and their traffic
    // would mix with the bytes compared below. Only when none is left is the record of sent
    // messages cleared.
    ASSERT_TRUE(tonvane_test::run_messages_until(
        [&] { return r.page->status_label.getText() == "Connected" && r.engine->get_sysex().pending.load() == 0; },
        10000));
    r.synth_device->clear_sent();

    slider->m_slider.setValue(77, juce::sendNotificationSync);
    // One NRPN change on the first channel: controllers 99 and 98 carry the parameter number, 63 *
    // 128 + 57 = 8121, and controllers 6 and 38 the value, 0 * 128 + 77 = 77. The order matters,
    // as the number must be selected before the data arrives.
    const std::vector<std::vector<juce::uint8>> nrpn{ { 0xb0, 99, 63 }, { 0xb0, 98, 57 }, { 0xb0, 6, 0 }, { 0xb0, 38, 77 } };
    EXPECT_EQ(r.synth_device->sent_bytes(), nrpn);
    ASSERT_TRUE(r.synth.wait_for_messages(r.synth.stats().messages_from_host, 5000));
    EXPECT_TRUE(r.synth.violations().empty());
}

TEST(SettingsPage, LoadAsksFirstSaveDoesNotAndTheModeAsksForARestart)
{
    Setup_Rig r;
    // The answer is queued before the click, because the question is asked and answered while the
    // messages are drained. Buttons count from 0, so 1 is the second one.
    r.dialogs.push_button(1); // Cancel
    r.page->load_all_button.triggerClick();
    tonvane_test::drain_messages();
    ASSERT_EQ(r.dialogs.count(ScriptedDialogs::Kind::ask), 1);
    EXPECT_EQ(r.dialogs.last()->title, "Load All");
    EXPECT_EQ(r.dialogs.last()->message,
              "Proceeding will cause all settings and presets to be overwritten. Do you wish to continue?");
    EXPECT_EQ(r.dialogs.last()->buttons, juce::StringArray({ "Ok", "Cancel" }));
    EXPECT_EQ(r.dialogs.count(ScriptedDialogs::Kind::choose_files), 0);

    // Save goes straight to the file chooser; cancelling it there ends the action without a file.
    r.dialogs.push_cancel_files();
    r.page->save_all_button.triggerClick();
    tonvane_test::drain_messages();
    EXPECT_EQ(r.dialogs.count(ScriptedDialogs::Kind::ask), 1);
    EXPECT_EQ(r.dialogs.count(ScriptedDialogs::Kind::choose_files), 1);

    // On the desktop the touch form's load and save do nothing.
    r.page->load_save_all(true, false);
    tonvane_test::drain_messages();
    EXPECT_EQ(r.dialogs.count(ScriptedDialogs::Kind::choose_files), 1);

    auto options = derid_options();
    options.modes = { "Classic", "Modern" };
    nep_gui::Setup page(r.app.get(), options);
    for (int i = 0; i < 2; ++i) // every time, also when the same mode is chosen again
    {
        page.mode_combo.setSelectedItemIndex(1, juce::dontSendNotification);
        // The handler is called directly because a combo box does not notify when the selection
        // stays the same. The second round repeats the mode and must still give a message, hence
        // two in all.
        page.comboBoxChanged(&page.mode_combo);
    }
    tonvane_test::drain_messages();
    // The mode is saved by its name, not by its position in the list.
    EXPECT_EQ(r.app->get_startup_property("startup", {}), "Modern");
    EXPECT_EQ(r.dialogs.count(ScriptedDialogs::Kind::message), 2);
    EXPECT_EQ(r.dialogs.last()->title, "Operation Mode");
    EXPECT_EQ(r.dialogs.last()->message, "Please restart.");
}

TEST(SettingsPage, PartChannelCaptions)
{
    Setup_Rig r(false);
    struct
    {
        int parts;
        juce::StringArray names;
        juce::StringArray captions;
    } cases[] = {
        { 3, {}, { "Midi Ch0", "Midi Ch1", "Midi Ch2" } },
        { 1, {}, { "Midi Ch" } },
        { 1, { "MIDI Ch" }, { "MIDI Ch" } },
    };
    for (auto& c : cases)
    {
        auto options = derid_options();
        options.num_parts = c.parts;
        options.part_names = c.names;
        nep_gui::Setup page(r.app.get(), options);
        juce::StringArray captions;
        for (auto* combo : page.part_channel_combos)
        {
            captions.add(combo->label_text);
            // One entry for each of the 16 MIDI channels, whatever the number of parts.
            EXPECT_EQ(combo->getNumItems(), 16);
            EXPECT_EQ(combo->getTooltip(), "MIDI Channel");
        }
        EXPECT_EQ(captions, c.captions);
    }
}
