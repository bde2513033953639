#pragma once

#include "support/MIDIEngineRig.h"
#include "support/ParameterFixtures.h"

#include <memory>
#include <vector>

namespace tonvane_test
{
/** A test engine wired to a parameter collection, with a fake synth on port 0 (channel slot 0
    on MIDI channel 1) and, when asked, its output opened (which makes the engine active). The
    engine goes before the collection. */
struct WiredEngine
{
    explicit WiredEngine(bool open_output = true, bool monitor_on = true);

    /** Opens the synth's output on port 0 and forgets what the opening sent. */
    void open_synth_output();

    /** A parameter on port 0, channel slot 0, registered after `setup` has filled it. */
    nep_midi::Parameter* add(const juce::String& path,
                             const std::function<void(nep_midi::Parameter&)>& setup);

    /** Turns the engine's own input handling on: start-up complete, "midi_in" on, the synth's
        input open on port 0. */
    void start_input();

    /** A device with its input (and output) open on another port. */
    FakeMIDIDevices::Device& add_port_device(int port, const juce::String& name);

    /** Binds a parameter to its controller ids on a port with a control of its own. */
    void bind(int port, nep_midi::Parameter* p, int channel = 1, bool with_lsb = false);

    /** Injects from a device's own thread and waits until it has been handled. */
    void inject(FakeMIDIDevices::Device& device, std::initializer_list<juce::uint8> bytes);

    /** Everything sent to the synth since the last `clear`, as one byte list. */
    std::vector<juce::uint8> sent() const;
    void clear() { synth->clear_sent(); }

    Parameter_Fixture fixture;
    MIDIEngineRig rig;
    FakeMIDIDevices::Device* synth = nullptr;
    TestMIDIProcessor* engine = nullptr;
    std::vector<std::unique_ptr<juce::Component>> controls;
};
} // namespace tonvane_test
