// Prints the heap bytes that the controller lookup tables and value caches of the engine's seven
// ports hold: empty, with a whole parameter set bound on the synth port, and with it bound on
// every port; the time a reset of every cached value takes; and the rate of parameter edits
// sent through the whole control output to a fake synth.
#include "app/AppState.h"
#include "support/FakeMIDIDevices.h"
#include "support/TestMIDIProcessor.h"
#include "support/WiredEngine.h"

#include <cstdio>
#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

namespace
{
// The edition's NRPN layout: the MSBs its parameter table uses, each with its 128 LSBs, a block
// of value-selected NRPNs (data MSB 0 to 24) under MSB 63, and the 128 CCs. This binds more ids
// than the table has rows, so the figures are an upper bound.
const int used_msbs[] = { 54, 57, 58, 61, 62, 63, 64, 65, 67 };
constexpr int value_selected_msb = 63;
constexpr int value_selected_count = 25;

std::vector<int> parameter_ids(const nep_midi::MIDIProcessor& engine, int channel)
{
    std::vector<int> ids;
    for (int cc = 0; cc < 128; ++cc)
        ids.push_back(engine.get_callback_id(channel, cc, -1, -1));
    for (int msb : used_msbs)
        for (int lsb = 0; lsb < 128; ++lsb)
            ids.push_back(engine.get_callback_id(channel, lsb, msb, -1));
    for (int d = 0; d < value_selected_count; ++d)
        for (int lsb = 0; lsb < 128; ++lsb)
            ids.push_back(engine.get_callback_id(channel, lsb, value_selected_msb, d));
    return ids;
}

void bind(nep_midi::MIDIPort& port, const nep_midi::MIDIProcessor& engine, nep_midi::Parameter* p,
          juce::Component* control)
{
    // Channel-free bindings (with their value caches on all 16 channels) and channel-1 bindings.
    for (int id : parameter_ids(engine, -1))
    {
        port.set_cc(id, p);
        port.set_callback(id, control);
    }
    for (int id : parameter_ids(engine, 1))
    {
        port.set_ch_cc(id, p);
        port.set_ch_callback(id, control);
    }
}

size_t total_bytes(const nep_midi::MIDIProcessor& engine)
{
    size_t bytes = 0;
    for (int i = 0; i < engine.get_num_ports(); ++i)
        bytes += engine.get_port(i)->get_table_bytes();
    return bytes;
}

// A synth output that only counts what it is sent, so that the figures are the engine's own
// (the test fake waits in every send to catch overlapping senders).
class Counting_Devices : public nep_midi::MIDIDevices
{
public:
    struct Output : nep_midi::MIDIDevices::Output
    {
        explicit Output(std::atomic<int>& c) : count(c) {}
        void send(const juce::MidiMessage&) override { ++count; }
        juce::MidiDeviceInfo get_info() const override { return { "Counter", "counter" }; }
        std::atomic<int>& count;
    };

    // Listed as a pair, as the port's device list wants; the input never opens.
    juce::Array<juce::MidiDeviceInfo> list_inputs() override { return list_outputs(); }
    juce::Array<juce::MidiDeviceInfo> list_outputs() override
    {
        juce::Array<juce::MidiDeviceInfo> list;
        list.add(juce::MidiDeviceInfo("Counter", "counter"));
        return list;
    }
    std::unique_ptr<Input> open_input(const juce::String&, InputCallback*) override { return nullptr; }
    std::unique_ptr<nep_midi::MIDIDevices::Output> open_output(const juce::String&) override
    {
        return std::make_unique<Output>(sent);
    }

    std::atomic<int> sent{ 0 };
};

// Edits of a mixed set of CC, 7-bit NRPN and 14-bit NRPN parameters, each a changed value, sent
// with the control output; prints messages and edits per second.
void control_output_rate()
{
    constexpr int edits = 100000;
    constexpr int count = 96;
    tonvane_test::WiredEngine w(false, false);
    std::vector<int> indexes;
    for (int i = 0; i < count; ++i)
    {
        auto* p = w.add("/bench/p" + juce::String(i), [i](nep_midi::Parameter& q) {
            if (i % 3 == 0)
                q.cc = i % 120;
            else
            {
                q.nrpn = 54 + i % 10;
                q.nrpn_ext = i;
                q.fourteen_bit = i % 3 == 2;
            }
            q.max = 127;
        });
        indexes.push_back(p->index);
    }

    Counting_Devices counter;
    nep_midi::MIDIDevices::set(&counter);
    w.rig.port(0).scan_devices(true, false);
    if (!w.engine->open_out(0, "Counter", false))
    {
        std::printf("control output: the counting output did not open\n");
        nep_midi::MIDIDevices::set(&w.rig.devices);
        return;
    }
    counter.sent = 0;

    const auto start = juce::Time::getHighResolutionTicks();
    for (int e = 0; e < edits; ++e)
        w.engine->output_control(0, 1, indexes[(size_t) (e % count)], (e / count) % 128, true, true, false,
                                 false);
    const double seconds =
        juce::Time::highResolutionTicksToSeconds(juce::Time::getHighResolutionTicks() - start);
    const int messages = counter.sent.load();
    std::printf("control output: %d edits, %d messages in %.3f s: %.0f messages/s, %.0f edits/s\n", edits,
                messages, seconds, messages / seconds, edits / seconds);

    w.engine->close_out(0, false);
    nep_midi::MIDIDevices::set(&w.rig.devices);
}

void print(const char* what, size_t bytes)
{
    std::printf("%-52s %10zu bytes (%.2f MB)\n", what, bytes, (double) bytes / (1024.0 * 1024.0));
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce_init;
    nep_app::AppState state("Tonvane-Derid", "Derid", "Derid");
    nep_app::AppState::m_p_instance = &state;
    {
        tonvane_test::FakeMIDIDevices devices;
        tonvane_test::TestMIDIProcessor engine(nullptr, true, 113);
        engine.init();

        std::printf("controller keys per port: %d (channel block %d)\n", engine.get_port_key_space(),
                    engine.get_channel_block());
        std::printf("ids bound per port: %zu channel-free + %zu on channel 1\n",
                    parameter_ids(engine, -1).size(), parameter_ids(engine, 1).size());
        print("seven ports, nothing bound:", total_bytes(engine));

        static char token;
        auto* parameter = reinterpret_cast<nep_midi::Parameter*>(&token);
        juce::Component control;

        bind(*engine.get_port(0), engine, parameter, &control);
        print("seven ports, parameter set bound on the synth port:", total_bytes(engine));

        for (int i = 1; i < engine.get_num_ports(); ++i)
            bind(*engine.get_port(i), engine, parameter, &control);
        print("seven ports, parameter set bound on every port:", total_bytes(engine));
        std::printf("target: under 8 MB\n");

        const auto start = juce::Time::getHighResolutionTicks();
        constexpr int rounds = 100;
        for (int r = 0; r < rounds; ++r)
            for (int i = 0; i < engine.get_num_ports(); ++i)
                engine.get_port(i)->clear_current_values();
        const double us =
            juce::Time::highResolutionTicksToSeconds(juce::Time::getHighResolutionTicks() - start) * 1.0e6 /
            rounds;
        std::printf("reset of every cached value on seven ports: %.1f us\n", us);
    }
    control_output_rate();
    nep_app::AppState::m_p_instance = nullptr;
    return 0;
}
