/*
 * Runs a test MIDI engine against process-wide state swapped in for the rig's lifetime. The
 * constructor puts its own application state in the global pointer, `start` builds the engine on
 * top of it, and the destructor undoes both in reverse. The monitor readers need a started engine,
 * since they go through `processor` unchecked. The listener methods turn port callbacks into lines
 * of text that a test can compare in order.
 */
#include "support/MIDIEngineRig.h"

namespace tonvane_test
{
MIDIEngineRig::MIDIEngineRig(bool monitor_on)
    : app_state(std::make_unique<nep_app::AppState>("Tonvane-Derid", "Derid", "Derid"))
{
    if (monitor_on)
        app_state->set_setting("show_midi_monitor", 1, false);
    previous_state = nep_app::AppState::m_p_instance;
    nep_app::AppState::m_p_instance = app_state.get();
}

MIDIEngineRig::~MIDIEngineRig()
{
    // The engine goes first, while the global pointer still names this rig's state; left to member
    // destruction, it would go after the pointer was put back.
    processor.reset();
    nep_app::AppState::m_p_instance = previous_state;
}

TestMIDIProcessor& MIDIEngineRig::start(nep_app::AudioApp_Interface* app)
{
    // On a second call the new engine is built before the old one is destroyed, and references to
    // the old one then dangle.
    processor = std::make_unique<TestMIDIProcessor>(app);
    processor->init();
    return *processor;
}

std::vector<nep_midi::Monitor_Message> MIDIEngineRig::monitor_records() const
{
    // Without this wait the snapshot could miss messages still on their way out.
    devices.wait_until_sent();
    return processor->get_monitor_messages().snapshot();
}

juce::StringArray MIDIEngineRig::monitor_texts() const
{
    juce::StringArray out;
    for (auto& m : monitor_records())
        out.add(m.text);
    return out;
}

namespace
{
juce::String side(bool input)
{
    return input ? "in" : "out";
}
} // namespace

void PortEvents::midi_port_opened(nep_midi::MIDIPort*, const juce::String& name, const juce::String& device,
                                  bool input)
{
    events.add("opened " + side(input) + " " + name + " " + device);
}

void PortEvents::midi_port_closed(nep_midi::MIDIPort*, const juce::String& name, const juce::String& device,
                                  bool input)
{
    events.add("closed " + side(input) + " " + name + " " + device);
}

void PortEvents::midi_port_open_failed(nep_midi::MIDIPort*, const juce::String& wanted,
                                       const juce::String& shown, bool input)
{
    events.add("failed " + side(input) + " " + wanted + " " + shown);
}

void PortEvents::midi_port_status_update(nep_midi::MIDIPort*, nep_midi::MIDIPort::MIDIStatus status)
{
    events.add("status " + juce::String((int) status));
}

void PortEvents::midi_port_channel_changed(nep_midi::MIDIPort*, int part, int channel)
{
    events.add("channel " + juce::String(part) + " " + juce::String(channel));
}
} // namespace tonvane_test
