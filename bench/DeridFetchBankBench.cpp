// Fetches one bank of 128 patches from the synth emulator through the whole engine (fake device,
// input thread, SysEx processor) and prints:
//  - at zero latency, the program's own time per patch;
//  - at 31,250 baud, the time over the wire-time floor: the bytes that cross the cable (both
//    ways) at 3,125 bytes a second, plus the pause the protocol prescribes after each patch.
//
//   DeridFetchBankBench [patches at cable speed, default 128]
#include "support/DeridSynthRig.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace
{
using tonvane_test::DeridSynthRig;
using tonvane_test::SynthEmulator;
using Bytes = SynthEmulator::Bytes;

struct Run
{
    double seconds = 0;
    SynthEmulator::Stats stats;
    int pause_ms = 0;
    bool ok = true;
};

Run fetch_bank(SynthEmulator::Link link, int patches, bool protocol_pauses)
{
    DeridSynthRig rig(SynthEmulator::Timebase::real_time);
    rig.synth->set_link(link);
    auto& sysex = rig.sysex();
    sysex.bulk_pause_ms = protocol_pauses ? 10 : 0;
    sysex.ack_pause_ms = protocol_pauses ? 10 : 0;

    std::vector<Bytes> got((size_t) patches);
    sysex.on_fetch_completed = [&got, patches](int slot, const Bytes& image, bool) {
        if (slot >= 0 && slot < patches)
            got[(size_t) slot] = image;
    };

    Run run;
    const auto before = rig.synth->stats();
    const auto start = std::chrono::steady_clock::now();
    for (int slot = 0; slot < patches && run.ok; ++slot)
        run.ok = sysex.fetch_and_wait(slot, true, 60000);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.stats = rig.synth->stats();
    run.stats.bytes_to_host -= before.bytes_to_host;
    run.stats.bytes_from_host -= before.bytes_from_host;
    run.pause_ms = sysex.bulk_pause_ms * patches;
    for (int slot = 0; slot < patches && run.ok; ++slot)
        run.ok = got[(size_t) slot] == rig.synth->image(slot);
    return run;
}
} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce_init;
    const int cable_patches = argc > 1 ? std::max(1, std::atoi(argv[1])) : 128;

    const int bank = 128;
    const Run instant = fetch_bank(SynthEmulator::Link::instant(), bank, false);
    std::printf("zero latency: %d patches in %.3f s, %.3f ms a patch (program's own cost)%s\n", bank,
                instant.seconds, instant.seconds * 1000.0 / bank, instant.ok ? "" : "  FAILED");

    const auto cable = SynthEmulator::Link::din_cable();
    const Run din = fetch_bank(cable, cable_patches, true);
    const auto bytes = din.stats.bytes_to_host + din.stats.bytes_from_host;
    const double floor = (double) bytes / cable.bytes_per_second + din.pause_ms / 1000.0;
    std::printf("31,250 baud:  %d patches in %.3f s; %lld bytes to the host, %lld from it; pauses %.3f s; "
                "floor %.3f s; ratio %.4f (target 1.05)%s\n",
                cable_patches, din.seconds, (long long) din.stats.bytes_to_host,
                (long long) din.stats.bytes_from_host, din.pause_ms / 1000.0, floor, din.seconds / floor,
                din.ok ? "" : "  FAILED");
    return instant.ok && din.ok ? 0 : 1;
}
