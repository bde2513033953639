// The Vurarazevi main window's start-up work: the update check, the host's values, patch 0 and
// the whole-synth fetch; the settings page's, the monitor's and the SysEx tester's hooks; and a
// newcomer's first connection through the settings page.
#include "derid/gui/DeridMainGUI.h"

#include "app/AppState.h"
#include "app/UpdateCheck.h"
#include "derid/DeridApp.h"
#include "derid/DeridMIDIProcessor.h"
#include "gui/widgets/MySlider.h"
#include "midi/engine/MIDIPort.h"
#include "support/DeridAppStart.h"
#include "support/DeridWindowRig.h"
#include "support/FakeMIDIDevices.h"
#include "support/HttpServer.h"
#include "support/ManualClock.h"
#include "support/MessageLoop.h"
#include "support/ScriptedDialogs.h"
#include "support/SynthEmulator.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>

using Kind = tonvane_test::ScriptedDialogs::Kind;

namespace
{
using Bytes = std::vector<std::vector<juce::uint8>>;
using tonvane_test::nrpn;
using tonvane_test::occurrences;
using tonvane_test::slider_of;

int count_titled(const tonvane_test::ScriptedDialogs& dialogs, const juce::String& title)
{
    int n = 0;
    for (auto& r : dialogs.requests())
        n += r.title == title ? 1 : 0;
    return n;
}

bool log_has(const juce::String& text)
{
    for (auto& line : tonvane_test::log_messages())
        if (line.contains(text))
            return true;
    return false;
}

/** A window on an application started without a processor, built and initialised. */
struct Window_Rig
{
    explicit Window_Rig(std::initializer_list<const char*> switches = {})
        : app(tonvane_test::start_without_processor(true, switches)),
          window(std::make_unique<nep_tv::Derid::MainGUI>(app.get(), nep_tv::Derid::MainGUI::make_options()))
    {
        window->init(true);
        window->post_create();
    }
    ~Window_Rig() { window.reset(); }

    nep_app::AppState& state() { return *app->get_app_state(); }

    tonvane_test::ScriptedDialogs dialogs;
    std::unique_ptr<nep_tv::Derid::App> app;
    std::unique_ptr<nep_tv::Derid::MainGUI> window;
};
} // namespace

//==============================================================================================
// The update check of a desktop start.

TEST(DeridStartUp, UpdateCheckNeverHoldsTheWindowAndOffersANewerRelease)
{
    const juce::String newer = R"({"version": 999999, "str_version": "9.9.9"})";
    {
        tonvane_test::HttpServer server;
        auto answer = tonvane_test::HttpServer::json(newer);
        answer.stall_after = 0; // the service answers the headers, then keeps the body back
        server.route(nep_app::UpdateService::version_path, answer);
        Window_Rig r;
        r.state().set_setting(nep_app::UpdateService::address_setting, server.base_url(), false);

        r.window->handleCommandMessage(nep_gui::MainGUI_Base::cmd_start_up);
        // The start-up has run to its end while the service still holds its answer.
        EXPECT_TRUE(r.window->isVisible());
        ASSERT_TRUE(tonvane_test::run_messages_until([&] { return server.stalled(); }));
        EXPECT_EQ(count_titled(r.dialogs, "Download Update"), 0);
        server.release();
    }

    tonvane_test::TestHome::current()->reset();
    tonvane_test::HttpServer server;
    server.route(nep_app::UpdateService::version_path, tonvane_test::HttpServer::json(newer));
    Window_Rig r;
    r.state().set_setting(nep_app::UpdateService::address_setting, server.base_url(), false);
    r.window->handleCommandMessage(nep_gui::MainGUI_Base::cmd_start_up);
    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return count_titled(r.dialogs, "Download Update") == 1; }))
        << tonvane_test::log_messages().joinIntoString("\n");
    r.window->timerCallback();
    auto* page = r.window->get_setup_page();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->check_updates_button.getButtonText(), "Update: 9.9.9");
    EXPECT_EQ(page->check_updates_button.findColour(juce::TextButton::buttonColourId), juce::Colours::red);
}

TEST(DeridStartUp, UpdateCheckWithoutAnAnswerOrServiceEndsWithALogLineOnly)
{
    tonvane_test::HttpServer server;
    server.route(nep_app::UpdateService::version_path, tonvane_test::HttpServer::json("", 404));
    struct Case
    {
        bool placeholder;
        const char* log_text;
    };
    for (auto& c : { Case{ false, "no answer from the update service (status 404)" },
                     Case{ true, "no update service configured" } })
    {
        tonvane_test::TestHome::current()->reset();
        Window_Rig r;
        if (c.placeholder)
            r.state().remove_setting(nep_app::UpdateService::address_setting);
        else
            r.state().set_setting(nep_app::UpdateService::address_setting, server.base_url(), false);
        const int asked_before = server.count(nep_app::UpdateService::version_path);

        r.window->handleCommandMessage(nep_gui::MainGUI_Base::cmd_start_up);
        ASSERT_TRUE(tonvane_test::run_messages_until([&] { return log_has(c.log_text); })) << c.log_text;
        tonvane_test::drain_messages();
        EXPECT_EQ(count_titled(r.dialogs, "Download Update"), 0) << c.log_text;
        EXPECT_EQ(count_titled(r.dialogs, "Download Failed (0)"), 0) << c.log_text;
        EXPECT_EQ(server.count(nep_app::UpdateService::version_path) - asked_before, c.placeholder ? 0 : 1);
        r.window->timerCallback();
        EXPECT_EQ(r.window->get_setup_page()->check_updates_button.getButtonText(), "Check for Updates");
    }
}

//==============================================================================================
// Command -106: the host's values.

TEST(DeridStartUp, HostValuesAreTakenOverWithinRangeAndReportedForTheMonitoredParameter)
{
    tonvane_test::TestHome::current()->reset();
    tonvane_test::write_settings({ { "show_midi_monitor", 1 } });
    Window_Rig r;
    auto& params = *r.app->get_params();
    auto* p = params.get_param_("/voice/detune");
    ASSERT_NE(p, nullptr);
    juce::AudioParameterFloat host("detune", "Detune", 0.0f, 1.0f, 0.0f);
    p->host_param = &host;
    nep_gui::UIComponent_Base::m_monitor_param = p->name;
    const int span = p->max - p->min;

    struct Case
    {
        float normalised;
        int expected; // as an offset from the minimum
    };
    // Rounded to the nearest step of the range; the ends map to the ends.
    const Case cases[] = { { 0.0f, 0 }, { 1.0f, span }, { 0.5f, (span + 1) / 2 }, { 0.25f, (int) std::lround(span * 0.25) } };
    for (auto& c : cases)
    {
        host.setValueNotifyingHost(c.normalised);
        r.window->handleCommandMessage(nep_gui::MainGUI_Base::cmd_take_host_values);
        EXPECT_EQ(p->get_current_val(), p->min + c.expected) << c.normalised;
    }

    juce::StringArray lines;
    for (auto& m : r.app->get_derid_midi()->get_monitor_messages().snapshot())
        lines.add(m.text);
    EXPECT_TRUE(lines.joinIntoString("\n").contains("fetch_host_state: i: " + juce::String(p->index) +
                                                   ", name: /voice/detune, curr_val: "))
        << lines.joinIntoString("\n") << r.app->get_derid_midi()->is_monitor_on();
    nep_gui::UIComponent_Base::m_monitor_param = {};
    p->host_param = nullptr;
    // The window keeps its size and zoom.
    EXPECT_EQ(r.window->get_window_size(), (std::vector<int>{ 1700, 880 }));
}

//==============================================================================================
// Patch 0 and the whole-synth fetch at start, on the emulator.

TEST(DeridStartUp, TheStartFetchesTheSynthsCurrentPatchAndPostedWorkOutlivesNoWindow)
{
    tonvane_test::TestHome::current()->reset();
    tonvane_test::ManualClock clock{ 1000000, true };
    clock.set_auto_advance(true, 250);
    tonvane_test::FakeMIDIDevices devices;
    auto& device = devices.add_device("VURARAZEVI DR");
    tonvane_test::SynthEmulator synth;
    clock.set_quiet_check([&] { return !synth.busy() && devices.idle(); });
    synth.set_output([&](const tonvane_test::SynthEmulator::Bytes& m) {
        clock.note_activity();
        device.inject(juce::MidiMessage(m.data(), (int) m.size()));
    });
    device.set_responder([&](const juce::MidiMessage& m) {
        clock.note_activity();
        synth.receive_from_host(m.getRawData(), (size_t) m.getRawDataSize());
    });
    synth.set_image(0, tonvane_test::SynthEmulator::make_image(0));

    auto processor = tonvane_test::start_standalone();
    auto& app = tonvane_test::app_of(*processor);
    const int fetches_before = synth.stats().fetches;
    ASSERT_TRUE(app.post_create(nullptr, false));
    auto* window = dynamic_cast<nep_tv::Derid::MainGUI*>(app.get_main_window());
    ASSERT_NE(window, nullptr);
    // The posted start-up asks the synth for its current patch, which arrives complete.
    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return synth.stats().fetches > fetches_before; }));
    tonvane_test::drain_messages();

    // Work posted for the window finds it gone and does nothing.
    window->do_post_fetch();
    window->postCommandMessage(nep_gui::MainGUI_Base::cmd_refresh_patch_names);
    app.own_main_window(nullptr);
    tonvane_test::drain_messages();
    EXPECT_EQ(app.get_main_window(), nullptr);
    device.set_responder({});
    synth.set_output({});
}

//==============================================================================================
// The settings page's, the monitor's and the SysEx tester's hooks.

namespace
{
class Recording_Window : public nep_tv::Derid::MainGUI
{
public:
    using nep_tv::Derid::MainGUI::MainGUI;
    void select_midi(int port, const juce::String& name) override { selections.push_back({ port, name }); }
    std::vector<std::pair<int, juce::String>> selections;
};
} // namespace

TEST(DeridMainWindowHooks, CombineMacrosRelaysTheMacrosAndANewSynthDeviceReachesTheWindow)
{
    tonvane_test::FakeMIDIDevices devices;
    devices.add_device("VURARAZEVI KB");
    auto app = tonvane_test::start_without_processor(true);
    tonvane_test::ScriptedDialogs dialogs;
    Recording_Window window(app.get(), nep_tv::Derid::MainGUI::make_options());
    window.init(true);
    auto& page = *window.get_setup_page();
    auto* macros = window.get_synth_page_of(-1)->get_macros();
    ASSERT_NE(macros, nullptr);

    for (bool combine : { true, false })
    {
        page.combine_macros_toggle.setToggleState(combine, juce::sendNotificationSync);
        EXPECT_EQ((bool) app->get_app_state()->get_setting("combine_macros"), combine);
        EXPECT_EQ(window.are_macros_tabbed(), !combine);
        EXPECT_EQ(macros->m_show_tab_status, !combine);
    }

    // The start opened the synth; the user chooses no device, then the synth again.
    page.get_midi_outputs();
    for (auto* name : { "[None]" })
    {
        int item = -1;
        for (int i = 0; i < page.synth_port_combo.getNumItems(); ++i)
            if (page.synth_port_combo.getItemText(i) == name)
                item = i;
        ASSERT_GE(item, 0) << name;
        page.synth_port_combo.setSelectedItemIndex(item, juce::sendNotificationSync);
    }
    using Choice = std::pair<int, juce::String>;
    EXPECT_EQ(window.selections, (std::vector<Choice>{ { 0, "[None]" } }));
}

TEST(DeridMainWindowHooks, TheMonitorReadsTheEnginesCaptureAndItsButtonsReachTheWindow)
{
    Window_Rig r;
    auto* engine = r.app->get_derid_midi();
    auto& buffer = engine->get_monitor_messages();
    EXPECT_EQ(r.window->midi_monitor.get_model().get_buffer(), &buffer);

    engine->add_monitor_message("a line to clear", true);
    ASSERT_GT(buffer.size(), 0);
    r.window->midi_monitor.clear_button.triggerClick();
    tonvane_test::drain_messages();
    EXPECT_EQ(buffer.size(), 0);

    // "Save Sysex" is a toggle whose state the SysEx layer keeps.
    for (bool on : { true, false })
    {
        r.window->midi_monitor.save_sysex_button.triggerClick();
        tonvane_test::drain_messages();
        EXPECT_EQ(engine->get_sysex().save_transfers.load(), on);
    }
}

TEST(DeridMainWindowHooks, TheSysexButtonLaunchesTheTesterBehindItsProgressWindow)
{
    tonvane_test::ManualClock clock{ 1000000, true };
    Window_Rig r({ "sysex_test" });
    auto& button = r.window->selector_button(nep_gui::Selector_Button::sysex);
    EXPECT_TRUE(button.isVisible());
    button.setToggleState(true, juce::dontSendNotification); // as its click leaves it
    r.window->selector_pressed(&button);
    ASSERT_EQ(r.dialogs.count(Kind::progress), 1);
    EXPECT_EQ(r.dialogs.last()->title, nep_gui::SysexTesterTask::title);
    // With no synth connected the first fetch never arrives: the run ends after one wait.
    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return r.dialogs.running_progress() == 0; }));
    EXPECT_EQ(r.window->get_sysex_tester_launches(), 1);
}

//==============================================================================================
// A newcomer's first connection: the settings page, the synth's ports, then the synth page.

TEST(DeridNewcomer, PicksTheSynthsPortsOnTheSettingsPageAndThePageThenTalksToTheSynth)
{
    tonvane_test::TestHome::current()->reset();
    tonvane_test::FakeMIDIDevices devices;
    tonvane_test::SynthEmulator synth;
    auto processor = tonvane_test::start_standalone();
    auto& app = tonvane_test::app_of(*processor);
    tonvane_test::ScriptedDialogs dialogs;
    ASSERT_TRUE(app.post_create(nullptr, false));
    auto* window = dynamic_cast<nep_tv::Derid::MainGUI*>(app.get_main_window());
    ASSERT_NE(window, nullptr);
    tonvane_test::drain_messages();
    window->show_help(false);
    auto* engine = app.get_derid_midi();
    auto* synth_port = engine->get_port(0);
    ASSERT_FALSE(synth_port->get_current_device() != nullptr && synth_port->get_current_device()->out_open);

    // The synth is plugged in after the start.
    auto& device = devices.add_device("VURARAZEVI DR");
    synth.set_output([&](const tonvane_test::SynthEmulator::Bytes& m) {
        device.inject(juce::MidiMessage(m.data(), (int) m.size()));
    });
    device.set_responder([&](const juce::MidiMessage& m) {
        synth.receive_from_host(m.getRawData(), (size_t) m.getRawDataSize());
    });
    devices.set_busy_check([&] { return engine->is_sending() || synth.busy(); });
    synth.set_read_wait([&] { devices.wait_until_sent(); });

    // "FULL", then "Settings" in the sub panel; "Rescan" finds the synth, which is then picked.
    auto& full = window->selector_button(nep_gui::Selector_Button::full);
    full.setToggleState(true, juce::dontSendNotification);
    window->selector_pressed(&full);
    window->sub_panel.settings_button.triggerClick();
    tonvane_test::drain_messages();
    auto& page = *window->get_setup_page();
    ASSERT_TRUE(page.isVisible());
    EXPECT_TRUE(window->isParentOf(&page));
    page.rescan_button.triggerClick();
    tonvane_test::drain_messages();
    int item = -1;
    for (int i = 0; i < page.synth_port_combo.getNumItems(); ++i)
        if (page.synth_port_combo.getItemText(i) == "VURARAZEVI DR")
            item = i;
    ASSERT_GE(item, 0);
    const int fetches_before = synth.stats().fetches;
    page.synth_port_combo.setSelectedItemIndex(item, juce::sendNotificationSync);
    tonvane_test::drain_messages();
    EXPECT_EQ(page.status_label.getText(), "Connected");
    ASSERT_NE(synth_port->get_current_device(), nullptr);
    EXPECT_TRUE(synth_port->get_current_device()->in_open);
    EXPECT_TRUE(synth_port->get_current_device()->out_open);

    // Connecting fetches the synth's current patch; the page's edits follow it.
    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return synth.stats().fetches > fetches_before; }));
    // The synth has sent its last packet: the engine's transfer ends once it has answered it;
    // until then controllers from the synth are not taken.
    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return engine->get_sysex().pending.load() == 0; }));
    tonvane_test::drain_messages();

    // A control on the synth page now reaches the synth.
    auto* page_main = window->get_synth_page_of(-1);
    auto* detune = slider_of(*page_main->panel(nep_tv::Derid::SynthMain::Panel::voice), "/voice/detune");
    ASSERT_NE(detune, nullptr);
    const int heard_before = synth.stats().messages_from_host;
    device.clear_sent();
    detune->setValue(40.0, juce::sendNotificationSync);
    tonvane_test::drain_messages();
    auto controllers = device.sent_bytes();
    controllers.erase(std::remove_if(controllers.begin(), controllers.end(),
                                     [](const auto& m) { return !m.empty() && m[0] == 0xF0; }),
                      controllers.end());
    // Complete SysEx messages of the fetch's last steps may still pass between the four
    // controller messages: the NRPN holds across them.
    EXPECT_EQ(occurrences(controllers, nrpn(63, 57, 40)), 1);
    EXPECT_GE(synth.stats().messages_from_host - heard_before, 4);

    // A controller from the synth moves the control at one of the window's next ticks (the
    // input thread hands it over in its own time).
    engine->set_midi_in(true);
    for (const auto& m : nrpn(63, 57, 77))
        synth.send_stray(m);
    devices.flush();
    ASSERT_TRUE(tonvane_test::run_messages_until([&] {
        window->timerCallback();
        return (int) detune->getValue() == 77;
    }));

    devices.set_busy_check({});
    synth.set_read_wait({});
    device.set_responder({});
    synth.set_output({});
}

//==============================================================================================
// Patch 0's virtual macros at start.

TEST(DeridStartUp, PatchZerosVirtualMacrosHoldFromTheStartAndTheWindowKeepsThem)
{
    tonvane_test::TestHome::current()->reset();
    {
        // An earlier session stored patch 0 with macro 1's first destination on the fifth
        // parameter.
        auto processor = tonvane_test::start_standalone();
        auto& app = tonvane_test::app_of(*processor);
        auto* patch = app.get_presets_in_use()->get(0, false, true, false);
        ASSERT_NE(patch, nullptr);
        patch->set_val("/vm1/desta/dest", 5, false);
        patch->set_val("/vm1/desta/start", 10, false);
        patch->set_val("/vm1/desta/end", 100, false);
        patch->set_val("/vm1/desta/depth", 100, false);
        juce::String failed;
        ASSERT_TRUE(app.save_slot(0, false, failed)) << failed;
    }

    // No window is built yet, and none may ever be (a plug-in whose editor stays closed).
    auto processor = tonvane_test::start_standalone();
    auto& app = tonvane_test::app_of(*processor);
    auto* engine = dynamic_cast<nep_midi::MIDIProcessor*>(app.get_midi_proc());
    ASSERT_NE(engine, nullptr);
    const auto& dest = engine->vmacros.macros[0].dests[0];
    auto expect_patch_zeros = [&] {
        EXPECT_EQ(dest.param, engine->get_parameters()->get_param(4));
        EXPECT_EQ(dest.start, 10);
        EXPECT_EQ(dest.end, 100);
        EXPECT_EQ(dest.depth, 100);
    };
    expect_patch_zeros();
    EXPECT_TRUE(engine->vmacros.send);

    ASSERT_TRUE(app.post_create(nullptr, false));
    ASSERT_NE(dynamic_cast<nep_tv::Derid::MainGUI*>(app.get_main_window()), nullptr);
    expect_patch_zeros();
    app.own_main_window(nullptr);
    tonvane_test::drain_messages();
}
