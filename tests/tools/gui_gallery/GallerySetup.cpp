// The settings page (as a newcomer sees it and with the synth connected) and the MIDI monitor
// with traffic in it.
#include "Gallery.h"

#include "derid/DeridApp.h"
#include "gui/setup/MIDI_Monitor.h"
#include "gui/setup/Setup.h"
#include "midi/engine/MIDIMonitorCapture.h"
#include "support/DeridAppStart.h"
#include "support/FakeMIDIDevices.h"
#include "support/MessageLoop.h"

namespace
{
void render_settings_page(tonvane_gallery::Gallery& gallery)
{
    // Declared before the app and the page, so the fake ports are destroyed after both.
    tonvane_test::FakeMIDIDevices devices;
    devices.add_pair("VURARAZEVI DR");
    devices.add_device("Studio Keys");
    // Written before the start so that the app finds it. The saved port matches neither fake
    // device, which gives the page a stored port that is absent.
    tonvane_test::write_settings({ { "midi_port_0", "Old Interface" } });
    auto app = tonvane_test::start_without_processor(true);
    if (!app->post_create(nullptr, false))
        return;
    tonvane_test::drain_messages();

    nep_gui::Setup page(app.get(), nep_gui::Setup::Options{});
    if (auto* laf = app->get_laf())
        page.setLookAndFeel(laf);
    page.setSize(1700, 320);
    page.get_midi_outputs();
    page.get_midi_inputs();
    page.show_stored_switches(false, false);
    if (auto* engine = app->get_midi_proc())
        page.midi_processor_state_changed(dynamic_cast<nep_midi::MIDIProcessor*>(engine));
    page.set_version_text(app->get_app_state()->get_app_name() + " " + app->get_app_version());
    page.set_midi_status(0, 7);
    gallery.save("settings_page", page);

    // The synchronous notification runs the combo's change handling before this call returns, so
    // the picture below already includes its effect.
    page.synth_port_combo.setSelectedItemIndex(1, juce::sendNotificationSync);
    page.set_midi_status(0, 0);
    gallery.save("settings_page_connected", page);
    // The look belongs to the app, so the page lets go of it before either is destroyed.
    page.setLookAndFeel(nullptr);
}

void render_midi_monitor(tonvane_gallery::Gallery& gallery)
{
    nep_midi::Monitor_Messages buffer;
    buffer.bytes_per_line = 16;
    auto out = [&](std::vector<juce::uint8> bytes, const juce::String& name, const juce::String& text) {
        buffer.add(nep_midi::Monitor_Message(false, bytes, text, false, name, -1, -1), true);
    };
    buffer.add(nep_midi::Monitor_Message::text_line("Initialise MIDI: No saved port"), true);
    out({ 0xb0, 0x0b, 0x40 }, "CC 64", "Expression");
    // Four controller messages make up one NRPN change: 99 and 98 carry the number's high and low
    // halves (63 * 128 + 57 = 8121), then 6 and 38 the value's (0 * 128 + 77 = 77). Their order
    // matters, as the number must be selected before its value arrives.
    out({ 0xb0, 99, 63 }, "NRPN", "Detune");
    out({ 0xb0, 98, 57 }, "", "");
    out({ 0xb0, 6, 0 }, "", "");
    out({ 0xb0, 38, 77 }, "77", "Detune 77");
    std::vector<juce::uint8> dump{ 0x00, 0x21, 0x7d };
    for (auto c : juce::String("VURARAZEVI patch dump: Glass Bells").toStdString())
        dump.push_back((juce::uint8) c);
    // The modulo keeps each byte below 128, as SysEx data requires: i = 18 gives 126, i = 19 wraps
    // to 5. The dump comes to 68 bytes, more than four full lines at 16 bytes each.
    for (int i = 0; i < 30; ++i)
        dump.push_back((juce::uint8) (i * 7 % 128));
    dump.push_back(0xf7);
    buffer.add(nep_midi::Monitor_Message(true, dump, "Patch reply", true, {}, -1, 0), true);
    out({ 0xc0, 5 }, "", "Prog Change 1 5");
    buffer.add(nep_midi::Monitor_Message::text_line("Fetch complete"), true);

    nep_gui::MIDI_Monitor monitor;
    monitor.setSize(1000, 300);
    // The monitor is given the buffer's address, so the buffer is declared first and outlives it.
    monitor.set_buffer(&buffer);
    monitor.refresh();
    monitor.get_list().selectRow(2);
    gallery.save("midi_monitor_traffic", monitor);
}

tonvane_gallery::Gallery_Case settings_case{ "settings_page", render_settings_page };
tonvane_gallery::Gallery_Case monitor_case{ "midi_monitor", render_midi_monitor };
} // namespace
