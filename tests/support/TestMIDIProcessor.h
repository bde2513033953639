#pragma once

#include "midi/engine/MIDIProcessor.h"

#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace tonvane_test
{
/** A small engine for tests: records the messages the input side hands on, counts the hooks it
    is asked to run, and answers the parameter lookups from stand-in parameters. */
class TestMIDIProcessor : public nep_midi::MIDIProcessor
{
public:
    explicit TestMIDIProcessor(nep_app::AudioApp_Interface* app = nullptr, bool nrpn_keys = true,
                               int nrpn_extension_limit = 113);
    ~TestMIDIProcessor() override;

    struct Received
    {
        int port;
        std::vector<juce::uint8> bytes;
        std::thread::id thread;
    };

    /** Messages that reached the dispatch, with their port, in arrival order. Any thread. */
    std::vector<Received> received() const;

    /** A stand-in parameter: an opaque token that the engine stores and compares but never
        dereferences, with a name and the control bound to it (may be null). */
    nep_midi::Parameter* add_parameter(const juce::String& name, juce::Component* control);

    void fetch_full_synth_state(bool) override { ++fetches; }
    void process_sysex(int port, const juce::uint8* body, int size) override;
    void set_default() override { ++set_default_calls; }
    bool init_synth() override
    {
        ++init_synth_calls;
        return true;
    }

    /** SysEx bodies the dispatch handed to the SysEx hook. Any thread. */
    std::vector<Received> sysex_received() const;

    /** When set, the dispatch also runs the engine's own input handling. */
    std::atomic<bool> engine_dispatch{ false };

    std::atomic<int> fetches{ 0 };
    int set_default_calls = 0;
    int init_synth_calls = 0;
    int update_host_calls = 0;
    int doubleclick_calls = 0;

protected:
    void dispatch_incoming(int port, const juce::MidiMessage& message) override;
    nep_midi::Parameter* find_parameter(const juce::String& name) const override;
    juce::Component* get_bound_control(const nep_midi::Parameter* p) const override;
    juce::String get_parameter_name(const nep_midi::Parameter* p) const override;
    void update_host_all() override { ++update_host_calls; }
    void update_doubleclick() override { ++doubleclick_calls; }

private:
    struct StandIn
    {
        juce::String name;
        juce::Component* control;
    };

    mutable std::mutex received_mutex;
    std::vector<Received> received_messages;
    std::vector<Received> sysex_bodies;
    std::vector<std::unique_ptr<StandIn>> stand_ins;
};
} // namespace tonvane_test
