// Makes the plug-in the build made in the test host (tests/support/PluginHost.h), as a host does
// when a track gets it, and runs its first 100 blocks on an audio thread of their own, paced as
// a sound card paces them (256 samples at 48 kHz), while the message thread goes on as a host's
// does. Prints for each instance the time to make and prepare it and the longest of its first
// 100 blocks, in wall time and on the processor, against the buffer's duration (the goal: the
// longest within one buffer), with the machine's load. Instances come in a fresh HOME (a first
// start) and in one the plug-in has written (a later start), with the synth emulator on the
// plug-in's MIDI port. Needs an X server (DISPLAY).
// Usage: plugin_first_blocks [rounds] [bundle]: rounds per kind of start (default 5); another
// bundle to load (an earlier build's, for a figure to compare).
#include "BenchSynth.h"
#include "support/PluginHost.h"
#include "support/TestHome.h"
#include "support/WindowManagerAtoms.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
using bench_clock = std::chrono::steady_clock;
constexpr int first_blocks = 100;

double ms_since(bench_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(bench_clock::now() - start).count();
}

double thread_cpu_ms()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1.0e6;
}

std::string load_average()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five;
    in >> one >> five;
    return one + " (1 min), " + five + " (5 min) on " + std::to_string(std::thread::hardware_concurrency()) +
           " cores";
}

struct Blocks
{
    std::vector<double> wall, cpu;
};

/** The first blocks of the instance the host holds, on a thread of their own paced in real
    time; the message loop runs meanwhile. */
Blocks run_first_blocks(tonvane_test::PluginHost& host)
{
    Blocks b;
    b.wall.reserve(first_blocks);
    b.cpu.reserve(first_blocks);
    std::atomic<bool> done{ false };
    const double period_ms =
        1000.0 * tonvane_test::PluginHost::block_size / tonvane_test::PluginHost::sample_rate;
    std::thread audio([&] {
        const auto start = bench_clock::now();
        for (int i = 0; i < first_blocks; ++i)
        {
            const double cpu = thread_cpu_ms();
            b.wall.push_back(host.process_block());
            b.cpu.push_back(thread_cpu_ms() - cpu);
            std::this_thread::sleep_until(start +
                                          std::chrono::duration<double, std::milli>((i + 1) * period_ms));
        }
        done = true;
    });
    auto* mm = juce::MessageManager::getInstance();
    while (!done)
        mm->runDispatchLoopUntil(1);
    audio.join();
    return b;
}

struct Round
{
    double instantiate_ms = -1.0, longest_wall = 0.0, longest_cpu = 0.0, median_wall = 0.0;
    int longest_index = -1;
};

Round one_instance(tonvane_test::PluginHost& host, const juce::PluginDescription& description)
{
    Round r;
    const auto start = bench_clock::now();
    if (!host.load(description))
        return r;
    r.instantiate_ms = ms_since(start);
    auto blocks = run_first_blocks(host);
    const auto longest = std::max_element(blocks.wall.begin(), blocks.wall.end());
    r.longest_wall = *longest;
    r.longest_index = (int) (longest - blocks.wall.begin());
    r.longest_cpu = *std::max_element(blocks.cpu.begin(), blocks.cpu.end());
    auto sorted = blocks.wall;
    std::sort(sorted.begin(), sorted.end());
    r.median_wall = sorted[sorted.size() / 2];
    host.unload();
    return r;
}
} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const auto bundle =
        argc > 2 ? juce::File(juce::String(argv[2])) : tonvane_test::PluginHost::built_bundle();
    tonvane_test::TestHome home;
    tonvane_test::intern_window_manager_atoms();
    int status = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce_init;
        bench::Plugin_Rig rig(bundle);
        auto& host = rig.host;
        if (!rig.scan())
        {
            std::printf("plugin_first_blocks: no plug-in found in %s\n",
                        bundle.getFullPathName().toRawUTF8());
            return 1;
        }

        const double buffer_ms =
            1000.0 * tonvane_test::PluginHost::block_size / tonvane_test::PluginHost::sample_rate;
        std::printf("bundle %s\n", bundle.getFullPathName().toRawUTF8());
        std::printf("first %d blocks of %d samples at %.0f Hz (buffer %.3f ms), paced in real time\n",
                    first_blocks, tonvane_test::PluginHost::block_size, tonvane_test::PluginHost::sample_rate,
                    buffer_ms);
        std::printf("machine load before: %s\n", load_average().c_str());
        double worst = 0.0;
        for (const bool later : { false, true })
            for (int round = 0; round < rounds; ++round)
            {
                home.reset();
                if (later)
                {
                    // The plug-in has been used here before: its editor opened once, which writes
                    // its settings, log and library.
                    if (!host.load(rig.description()) || !host.open_editor())
                        return 1;
                    auto* editor = host.editor();
                    auto* mm = juce::MessageManager::getInstance();
                    const auto opened = bench_clock::now();
                    while (ms_since(opened) < 3000.0 && editor->getWidth() < 100)
                        mm->runDispatchLoopUntil(10);
                    mm->runDispatchLoopUntil(1000);
                    host.unload();
                }
                const auto r = one_instance(host, rig.description());
                if (r.instantiate_ms < 0.0)
                {
                    std::printf("plugin_first_blocks: the plug-in was not made: %s\n",
                                host.last_error.toRawUTF8());
                    status = 1;
                    continue;
                }
                worst = std::max(worst, r.longest_wall);
                std::printf("%s start %d: instantiate and prepare %.1f ms; first %d blocks: longest %.3f ms "
                            "(block %d; on the processor %.3f ms), median %.3f ms\n",
                            later ? "later" : "first", round + 1, r.instantiate_ms, first_blocks,
                            r.longest_wall, r.longest_index, r.longest_cpu, r.median_wall);
            }
        std::printf("machine load after: %s\n", load_average().c_str());
        std::printf("plugin_first_blocks: longest of the first %d blocks %.3f ms (goal: within one buffer, "
                    "%.3f ms)\n",
                    first_blocks, worst, buffer_ms);
    }
    return status;
}
