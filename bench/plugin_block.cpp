// Runs 10,000 blocks of the plug-in the build made in the test host (tests/support/PluginHost.h)
// on an audio thread of their own, ten times faster than real time, while the synth emulator
// streams the cutoff knob's controllers, the host plays notes and a controller into the blocks
// and automates a parameter, and the editor is open. Needs an X server (DISPLAY). Prints the
// longest block's time on the processor (the thread's own time, which other programs on the
// machine do not add to), its longest wall time, the mean and the 99.9th percentile, against
// the buffer's length, with the machine's load.
#include "support/DeridTable.h"
#include "BenchSynth.h"
#include "support/PluginHost.h"
#include "support/ProgramRig.h"
#include "support/SynthEmulator.h"
#include "support/TestHome.h"
#include "support/WindowManagerAtoms.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <numeric>
#include <thread>
#include <vector>

namespace
{
using bench_clock = std::chrono::steady_clock;
constexpr int blocks = 10000;

double thread_cpu_ms()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1.0e6;
}

/** The host parameter of one of the edition's parameters, by its path. */
juce::AudioProcessorParameter* host_parameter(juce::AudioPluginInstance& plugin, const juce::String& path)
{
    tonvane_test::Derid_Table table;
    auto* row = table.get(path);
    if (row == nullptr)
        return nullptr;
    for (auto* p : plugin.getParameters())
        if (p->getName(1024) == row->display_name)
            return p;
    return nullptr;
}

/** The audio device's thread: the blocks at a tenth of their buffer's time each. */
class Audio_Thread : public juce::Thread
{
public:
    Audio_Thread(tonvane_test::PluginHost& h, juce::AudioProcessorParameter* automated)
        : juce::Thread("audio"), host(h), automated(automated)
    {
        pattern[0].addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 0);
        pattern[4].addEvent(juce::MidiMessage::controllerEvent(1, 1, 64), 10);
        pattern[8].addEvent(juce::MidiMessage::noteOff(1, 60), 20);
        cpu_ms.reserve(blocks);
        wall_ms.reserve(blocks);
    }

    void run() override
    {
        const double period_ms =
            100.0 * tonvane_test::PluginHost::block_size / tonvane_test::PluginHost::sample_rate;
        const auto start = bench_clock::now();
        for (int i = 0; i < blocks && !threadShouldExit(); ++i)
        {
            if (automated != nullptr && i % 128 == 64)
                automated->setValue((float) ((i / 128) % 1025) / 1024.0f);
            const double cpu_start = thread_cpu_ms();
            wall_ms.push_back(host.process_block(pattern[(size_t) (i % 16)]));
            cpu_ms.push_back(thread_cpu_ms() - cpu_start);
            done_blocks = i + 1;
            std::this_thread::sleep_until(start +
                                          std::chrono::duration<double, std::milli>((i + 1) * period_ms));
        }
        finished = true;
    }

    tonvane_test::PluginHost& host;
    juce::AudioProcessorParameter* automated;
    std::array<juce::MidiBuffer, 16> pattern;
    std::vector<double> cpu_ms, wall_ms;
    std::atomic<int> done_blocks{ 0 };
    std::atomic<bool> finished{ false };
};

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, (size_t) (fraction * (double) values.size()))];
}
} // namespace

int main()
{
    tonvane_test::TestHome home;
    int status = 0;
    tonvane_test::intern_window_manager_atoms();
    {
        juce::ScopedJuceInitialiser_GUI juce_init;
        tonvane_test::Program::Options options;
        options.settings = { { "midi_in", true }, { "midi_sets_dirty", false }, { "midi_thru", true } };
        tonvane_test::Program::write_start_settings(options);
        bench::Plugin_Rig rig;
        auto& host = rig.host;
        if (!rig.scan() || !host.load(rig.description()) || !host.open_editor())
        {
            std::printf("plugin_block: the plug-in in %s could not be made\n",
                        rig.bundle.getFullPathName().toRawUTF8());
            return 1;
        }
        // The start-up's fetch from the synth passes first.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(2000);

        Audio_Thread audio(host, host_parameter(*host.instance(), "/filter1/res"));
        juce::Thread::RealtimeOptions realtime;
        realtime.priority = 8;
        const bool realtime_granted = audio.startRealtimeThread(realtime);
        if (!realtime_granted)
            audio.startThread(juce::Thread::Priority::highest);

        // The synth's cutoff knob turns all the while, one value every four blocks.
        std::atomic<bool> streaming{ true };
        int streamed = 0;
        std::thread stream([&] {
            while (streaming)
            {
                const int value = streamed++ % 1025;
                const int midi = value * 8;
                for (const auto& m : std::vector<tonvane_test::SynthEmulator::Bytes>{
                         { 0xB0, 0x63, 64 },
                         { 0xB0, 0x62, 40 },
                         { 0xB0, 0x06, (uint8_t) (midi >> 7) },
                         { 0xB0, 0x26, (uint8_t) (midi & 0x7f) } })
                    rig.emulator.send_stray(m);
                const int next = audio.done_blocks + 4;
                while (streaming && audio.done_blocks < next)
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });

        auto* mm = juce::MessageManager::getInstance();
        while (!audio.finished)
            mm->runDispatchLoopUntil(5);
        streaming = false;
        stream.join();
        audio.stopThread(10000);

        double load[1] = { 0.0 };
        getloadavg(load, 1);
        const double buffer_ms =
            1000.0 * tonvane_test::PluginHost::block_size / tonvane_test::PluginHost::sample_rate;
        std::printf("%d blocks of %d samples (buffer %.3f ms)%s, %d controller values streamed, "
                    "load average %.2f on %u cores\n",
                    (int) audio.cpu_ms.size(), tonvane_test::PluginHost::block_size, buffer_ms,
                    realtime_granted ? " on a real-time thread" : "", streamed, load[0],
                    std::thread::hardware_concurrency());
        std::printf("processor time per block: longest %.3f ms, 99.9th percentile %.3f ms, mean %.4f ms\n",
                    percentile(audio.cpu_ms, 1.0), percentile(audio.cpu_ms, 0.999),
                    audio.cpu_ms.empty() ? 0.0
                                         : std::accumulate(audio.cpu_ms.begin(), audio.cpu_ms.end(), 0.0) /
                                               (double) audio.cpu_ms.size());
        std::printf("wall time per block: longest %.3f ms, 99.9th percentile %.3f ms\n",
                    percentile(audio.wall_ms, 1.0), percentile(audio.wall_ms, 0.999));
        std::printf("plugin_block: longest block on the processor %.3f ms of a %.3f ms buffer\n",
                    percentile(audio.cpu_ms, 1.0), buffer_ms);
    }
    return status;
}
