// Times the arpeggiator's 1 ms tick and prints ns per tick:
//   - with the clock running and one channel playing at the slowest rate (mostly waiting),
//   - with all 16 channels and 16 repeat slots playing at the fastest rate,
//   - the same while the message thread changes notes, so the tick waits for the lock at times.
// A tick has 1,000,000 ns; the figures show how little of it is used.
#include "midi/engine/ArpRepeat.h"
#include "support/ManualClock.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace
{
constexpr int ticks = 200000;

using bench_clock = std::chrono::steady_clock;

double ns_per_tick(nep_midi::ArpRepeat& arp)
{
    const auto t0 = bench_clock::now();
    for (int i = 0; i < ticks; ++i)
        arp.hiResTimerCallback();
    return (double) std::chrono::duration_cast<std::chrono::nanoseconds>(bench_clock::now() - t0).count() /
           ticks;
}

juce::Array<int> chord(int base)
{
    return { base, base + 4, base + 7, base + 11, base + 14 };
}
} // namespace

int main()
{
    // The ticker never runs by itself: the tick is called directly.
    tonvane_test::ManualClock clock;
    std::atomic<long> sent { 0 };

    {
        nep_midi::ArpRepeat arp;
        arp.number_channels();
        arp.set_note_output([&](const juce::MidiMessage&) { ++sent; });
        arp.set_rate(0, 0, false);
        arp.set_notes(0, { 60 }, {}, true, 0);
        std::printf("one channel at the slowest rate: %8.1f ns per tick\n", ns_per_tick(arp));
        arp.shut_down();
    }

    nep_midi::ArpRepeat arp;
    arp.number_channels();
    arp.set_note_output([&](const juce::MidiMessage&) { ++sent; });
    for (int c = 0; c < nep_midi::ArpRepeat::num_channels; ++c)
    {
        arp.set_rate(c, nep_midi::ArpRepeat::num_rates - 1, false);
        arp.set_type(c, c);
        arp.set_steps(c, 2, true, 0);
        arp.set_notes(c, chord(36 + c), {}, true, 0);
        arp.set_repeat_rate(c, nep_midi::ArpRepeat::num_rates - 1, false);
        arp.set_repeat(c, 36 + c, 100, 0);
    }
    sent = 0;
    const double busy = ns_per_tick(arp);
    std::printf("16 channels + 16 slots playing:  %8.1f ns per tick (%.2f notes per tick)\n", busy,
                (double) sent / ticks);

    std::atomic<bool> done { false };
    std::thread writer([&] {
        for (int round = 0; !done; ++round)
            arp.set_notes(round % 16, chord(30 + round % 40), {}, true, 0);
    });
    const double contended = ns_per_tick(arp);
    done = true;
    writer.join();
    std::printf("same, notes changing meanwhile:  %8.1f ns per tick\n", contended);
    arp.shut_down();
    return 0;
}
