#pragma once

#include "app/AppState.h"
#include "support/FakeMIDIDevices.h"
#include "support/TestMIDIProcessor.h"

namespace tonvane_test
{
/** A MIDI engine on fake devices: the process-wide application state (with the monitor on
    unless asked otherwise), the fake device set and a test engine. Add devices, then `start`.
    The devices outlive the engine. */
class MIDIEngineRig
{
public:
    explicit MIDIEngineRig(bool monitor_on = true);
    ~MIDIEngineRig();

    /** Builds the engine and runs its `init`. */
    TestMIDIProcessor& start(nep_app::AudioApp_Interface* app = nullptr);

    /** Destroys the engine (the devices stay). */
    void stop() { processor.reset(); }

    TestMIDIProcessor& engine() { return *processor; }
    nep_midi::MIDIPort& port(int index) { return *processor->get_port(index); }
    nep_app::AppState& state() { return *app_state; }

    /** The captured monitor records, in order, once what was sent has gone out. */
    std::vector<nep_midi::Monitor_Message> monitor_records() const;
    /** Their texts. */
    juce::StringArray monitor_texts() const;

    FakeMIDIDevices devices;

private:
    std::unique_ptr<nep_app::AppState> app_state;
    nep_app::AppState* previous_state = nullptr;
    std::unique_ptr<TestMIDIProcessor> processor;
};

/** Records every port notification, in order, as short texts: "opened in A B",
    "closed out A B", "failed in A B", "status 7", "channel 0 3". */
class PortEvents : public nep_midi::MIDIPort::Listener
{
public:
    void midi_port_opened(nep_midi::MIDIPort*, const juce::String& name, const juce::String& device,
                          bool input) override;
    void midi_port_closed(nep_midi::MIDIPort*, const juce::String& name, const juce::String& device,
                          bool input) override;
    void midi_port_open_failed(nep_midi::MIDIPort*, const juce::String& wanted, const juce::String& shown,
                               bool input) override;
    void midi_port_status_update(nep_midi::MIDIPort*, nep_midi::MIDIPort::MIDIStatus status) override;
    void midi_port_channel_changed(nep_midi::MIDIPort*, int part, int channel) override;

    juce::StringArray events;
};
} // namespace tonvane_test
