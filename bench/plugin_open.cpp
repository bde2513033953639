// Opens the plug-in the build made in the test host (tests/support/PluginHost.h), as a music
// program does, with HOME in a fresh temporary folder and the synth emulator behind its MIDI
// port. Needs an X server (DISPLAY). Prints the time to make and prepare an instance (the scan
// before it not counted) and the time from asking for its editor until the editor's first paint
// shows on the screen, against the goal: together under 500 ms. Opening the editor builds the
// main window, so the second figure holds the build and first paint that bench/editor_open
// measures inside the program; its parts follow, one line each (the plug-in's build, the
// host's window around it with the plug-in's layout in it, the first paint). The two together
// are also printed as the process's own processor time. A reopened editor's time is printed
// as well.
#include "BenchSynth.h"
#include "support/PluginHost.h"
#include "support/ProgramRig.h"
#include "support/TestHome.h"
#include "support/WindowManagerAtoms.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace
{
using bench_clock = std::chrono::steady_clock;

/** The process's own time on the processor (all its threads: the plug-in works on the host's
    thread and on its own message thread), in milliseconds; other programs on a shared machine
    do not stretch it. */
double process_cpu_ms()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1.0e6;
}

double ms_since(bench_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(bench_clock::now() - start).count();
}

/** Opens the editor and runs the message loop until its top rows show what the plug-in drew;
    returns the milliseconds it took, or a negative number when it did not. */
double open_editor(tonvane_test::PluginHost& host)
{
    const auto start = bench_clock::now();
    if (!host.open_editor())
        return -1.0;
    auto* mm = juce::MessageManager::getInstance();
    while (ms_since(start) < 20000.0)
    {
        const auto bounds = host.editor_screen_bounds();
        if (bounds.getWidth() > 100 &&
            !tonvane_test::screen::uniform(tonvane_test::screen::capture(bounds.withHeight(30))))
            return ms_since(start);
        mm->runDispatchLoopUntil(1);
    }
    return -1.0;
}
} // namespace

int main()
{
    tonvane_test::TestHome home;
    int status = 0;
    tonvane_test::intern_window_manager_atoms();
    {
        juce::ScopedJuceInitialiser_GUI juce_init;
        // A user who has started the program before; the synth on its port.
        tonvane_test::Program::write_start_settings({});
        bench::Plugin_Rig rig;
        auto& host = rig.host;
        if (!rig.scan())
        {
            std::printf("plugin_open: no plug-in found in %s\n", rig.bundle.getFullPathName().toRawUTF8());
            status = 1;
        }
        else
        {
            const double cpu0 = process_cpu_ms();
            const auto start = bench_clock::now();
            const bool loaded = host.load(rig.description());
            const double instantiate_ms = ms_since(start);
            const double editor_ms = loaded ? open_editor(host) : -1.0;
            const double cpu_ms = process_cpu_ms() - cpu0;
            const auto first_open = host.last_open;
            double reopen_ms = -1.0;
            if (editor_ms >= 0.0)
            {
                // The start-up's fetch from the synth, then the editor closed and opened again.
                juce::MessageManager::getInstance()->runDispatchLoopUntil(1000);
                host.close_editor();
                reopen_ms = open_editor(host);
            }
            if (!loaded || editor_ms < 0.0)
            {
                std::printf("plugin_open: the plug-in %s\n",
                            loaded ? "showed no editor" : ("was not made: " + host.last_error).toRawUTF8());
                status = 1;
            }
            else
            {
                const auto size = host.editor_screen_bounds();
                std::printf("editor %dx%d\n", size.getWidth(), size.getHeight());
                std::printf("instantiate and prepare %.1f ms, editor built and first painted %.1f ms, "
                            "together %.1f ms (goal: under 500 ms)\n",
                            instantiate_ms, editor_ms, instantiate_ms + editor_ms);
                std::printf("editor built by the plug-in: %.1f ms\n", first_open.build_ms);
                std::printf("editor laid out in the host's window: %.1f ms\n", first_open.window_ms);
                std::printf("editor's first paint on the screen: %.1f ms\n",
                            editor_ms - first_open.build_ms - first_open.window_ms);
                std::printf("instantiate and editor on the processor (the process's own time) %.1f ms\n", cpu_ms);
                std::printf("editor closed and opened again: %.1f ms\n", reopen_ms);
                std::printf("plugin_open: instantiate %.1f ms, editor %.1f ms\n", instantiate_ms, editor_ms);
            }
        }
    }
    return status;
}
