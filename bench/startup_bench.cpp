// Starts the whole application object headless, twice, with HOME in a fresh temporary folder:
// the first start has the 1,024 slot files written behind it (waited for before it ends), the
// second reads the settings back. Prints the time from process start to the end of each
// start-up, the time of each start-up itself, and the resident memory after it (VmRSS of
// /proc/self/status). No MIDI device is present.
#include "ProcStat.h"
#include "app/AudioApp_Base.h"
#include "derid/DeridAudioProcessor.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
/** Seconds since boot at which this process started (/proc/self/stat, field 22). */
double process_start_seconds()
{
    return (double) tonvane_bench::stat_field("/proc/self/stat", 22) / (double) sysconf(_SC_CLK_TCK);
}

double seconds_since_boot()
{
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return (double) ts.tv_sec + (double) ts.tv_nsec / 1e9;
}

std::string resident_memory()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return line.substr(6);
    return " unknown";
}
} // namespace

int main()
{
    const double started = process_start_seconds();

    char home_template[] = "/tmp/tonvane_startup_XXXXXX";
    if (mkdtemp(home_template) == nullptr)
        return 1;
    setenv("HOME", home_template, 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DOCUMENTS_DIR");

    juce::ScopedJuceInitialiser_GUI juce_init;
    using bench_clock = std::chrono::steady_clock;

    for (int run = 1; run <= 2; ++run)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Standalone);
        const auto t0 = bench_clock::now();
        auto processor = std::make_unique<nep_tv::Derid::AudioProcessor>();
        const auto t1 = bench_clock::now();
        const double since_process_start = seconds_since_boot() - started;

        std::printf("start %d (%s): start-up %.1f ms, process start to end of start-up %.2f s, "
                    "resident memory%s\n",
                    run, run == 1 ? "first, slot files written behind it" : "second",
                    std::chrono::duration<double, std::milli>(t1 - t0).count(), since_process_start,
                    resident_memory().c_str());
        // A program used for a while: the first start's slot files are all there when it ends.
        if (auto* app = processor->get_app())
        {
            app->wait_for_slot_files();
            if (run == 1)
                std::printf("  slot files complete %.1f ms after the start-up began\n",
                            std::chrono::duration<double, std::milli>(bench_clock::now() - t0).count());
        }
        processor.reset();
    }

    juce::File(home_template).deleteRecursively();
    return 0;
}
