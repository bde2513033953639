#include "support/TestMIDIProcessor.h"

namespace tonvane_test
{
namespace
{
// Stand-ins are handed out as parameter pointers; the engine only stores and compares them.
nep_midi::Parameter* as_parameter(const void* p)
{
    return reinterpret_cast<nep_midi::Parameter*>(const_cast<void*>(p));
}
} // namespace

TestMIDIProcessor::TestMIDIProcessor(nep_app::AudioApp_Interface* a, bool nrpn_keys, int limit)
    : nep_midi::MIDIProcessor(a)
{
    nrpn = nrpn_keys;
    extension_limit = limit;
}

// The inputs have to stop in this destructor body, while the mutex and the lists that
// `dispatch_incoming` uses still exist.
TestMIDIProcessor::~TestMIDIProcessor()
{
    // No message may reach this object's dispatch once it goes.
    stop_inputs();
}

std::vector<TestMIDIProcessor::Received> TestMIDIProcessor::received() const
{
    // The copy is made under the lock, so the caller can walk it while further messages arrive.
    const std::lock_guard<std::mutex> lock(received_mutex);
    return received_messages;
}

void TestMIDIProcessor::dispatch_incoming(int port, const juce::MidiMessage& message)
{
    {
        // The lock ends with this block, before the engine's handling runs. `process_sysex` takes
        // the same non-recursive mutex, so holding it across that call would deadlock once the
        // handling reached the hook on this thread.
        const std::lock_guard<std::mutex> lock(received_mutex);
        received_messages.push_back(
            { port,
              { message.getRawData(), message.getRawData() + message.getRawDataSize() },
              std::this_thread::get_id() });
    }
    if (engine_dispatch.load())
        nep_midi::MIDIProcessor::dispatch_incoming(port, message);
}

void TestMIDIProcessor::process_sysex(int port, const juce::uint8* body, int size)
{
    const std::lock_guard<std::mutex> lock(received_mutex);
    sysex_bodies.push_back({ port, { body, body + size }, std::this_thread::get_id() });
}

std::vector<TestMIDIProcessor::Received> TestMIDIProcessor::sysex_received() const
{
    const std::lock_guard<std::mutex> lock(received_mutex);
    return sysex_bodies;
}

nep_midi::Parameter* TestMIDIProcessor::add_parameter(const juce::String& name, juce::Component* control)
{
    stand_ins.push_back(std::make_unique<StandIn>(StandIn{ name, control }));
    return as_parameter(stand_ins.back().get());
}

nep_midi::Parameter* TestMIDIProcessor::find_parameter(const juce::String& name) const
{
    for (auto& s : stand_ins)
        if (s->name == name)
            return as_parameter(s.get());
    return nullptr;
}

juce::Component* TestMIDIProcessor::get_bound_control(const nep_midi::Parameter* p) const
{
    for (auto& s : stand_ins)
        if (as_parameter(s.get()) == p)
            return s->control;
    return nullptr;
}

juce::String TestMIDIProcessor::get_parameter_name(const nep_midi::Parameter* p) const
{
    for (auto& s : stand_ins)
        if (as_parameter(s.get()) == p)
            return s->name;
    return {};
}
} // namespace tonvane_test
