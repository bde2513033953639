// Fetches patches from the synth emulator in real time with the program's frame code, and prints
// how long that took against the wire-time floor of the link: every byte of the conversation
// crosses the cable one message after the other (each side waits for the other's answer), so
// the floor is all bytes, both ways, over the byte rate, plus the latency of every message.
//
//   SynthEmulatorLinkBench [patches at cable speed, default 4]
#include "derid/DeridSysexFrame.h"
#include "support/SynthEmulator.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {
namespace frame = nep_tv::Derid::frame;
using tonvane_test::HostCapture;
using tonvane_test::SynthEmulator;
using Bytes = SynthEmulator::Bytes;

struct Run
{
    double seconds = 0;
    SynthEmulator::Stats stats;
    int messages = 0;
    bool ok = true;
};

// One host conversation: each message waits for the synth's answer before the next goes out.
Run fetch(SynthEmulator::Link link, int patches)
{
    HostCapture host;
    SynthEmulator synth(SynthEmulator::Timebase::real_time);
    synth.set_output(host.output());
    synth.set_link(link);

    Run run;
    size_t read = 0;
    auto ask = [&](const Bytes& command) {
        synth.receive_from_host(frame::pack_msg(command));
        ++run.messages;
        if (!host.wait_for(read + 1, 60000))
            return Bytes();
        const Bytes f = host.message(read++);
        ++run.messages;
        return frame::unpack_msg(f.data() + 1, (int) f.size() - 2);
    };

    const auto start = std::chrono::steady_clock::now();
    for (int slot = 0; slot < patches && run.ok; ++slot)
    {
        ask(frame::start_transfer_request());
        frame::StreamReceiver rx;
        Bytes answer = ask(frame::fetch_patch(slot));
        for (;;)
        {
            const auto packet = frame::read_packet(answer);
            if (!packet || rx.take(*packet) == frame::StreamReceiver::Take::rejected)
            {
                run.ok = false;
                break;
            }
            if (rx.complete())
                break;
            answer = ask(frame::next_packet(packet->index, packet->count));
        }
        ask(frame::transfer_end());
        run.ok = run.ok && frame::image_from_stream(rx.bytes()) == synth.image(slot);
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.stats = synth.stats();
    return run;
}
} // namespace

int main(int argc, char** argv)
{
    const int cable_patches = argc > 1 ? std::max(1, std::atoi(argv[1])) : 4;

    const int instant_patches = 128;
    const Run instant = fetch(SynthEmulator::Link::instant(), instant_patches);
    std::printf("instant link: %d patches in %.3f s, %.3f ms a patch (%d messages)%s\n", instant_patches,
                instant.seconds, instant.seconds * 1000.0 / instant_patches, instant.messages,
                instant.ok ? "" : "  FAILED");

    const auto cable = SynthEmulator::Link::din_cable();
    const Run din = fetch(cable, cable_patches);
    const auto bytes = din.stats.bytes_to_host + din.stats.bytes_from_host;
    const double floor = (double) bytes / cable.bytes_per_second + din.messages * cable.latency_us / 1.0e6;
    std::printf("DIN cable:    %d patches in %.3f s; %lld bytes to the host, %lld from it; floor %.3f s; "
                "ratio %.4f%s\n",
                cable_patches, din.seconds, (long long) din.stats.bytes_to_host,
                (long long) din.stats.bytes_from_host, floor, din.seconds / floor, din.ok ? "" : "  FAILED");
    return instant.ok && din.ok ? 0 : 1;
}
