// How long the message thread is held by the randomise and morph panels of the running program,
// with the synth emulator behind the fake MIDI devices:
//  - one whole-patch randomise (the panel's Rand, mode "Abs"), goal under 50 ms;
//  - one Undo (the whole patch goes out on the engine's send thread), goal under 50 ms;
//  - one morph step over the whole table between two patches of the set in use, goal under 16 ms.
// Each figure is the wall time of the call on the message thread, over `runs` calls. The
// randomise is also given as a ratio to the Undo of the same run (goal: median at most 2 x,
// longest at most 3 x), which a loaded machine moves far less than the times; the machine's
// load average is printed with them.
//
//   xvfb-run -a rand_morph_block [runs]
#include "gui/main/MainGUI_Base.h"
#include "gui/perform/MorphControls.h"
#include "gui/perform/RandControls.h"
#include "support/ProgramRig.h"
#include "support/TestHome.h"
#include "support/WindowManagerAtoms.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

struct Figures
{
    double median = 0, longest = 0;
};

Figures time_calls(int runs, const std::function<void(int)>& call, const std::function<void()>& between)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i)
    {
        const auto t0 = Clock::now();
        call(i);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        between();
    }
    std::sort(ms.begin(), ms.end());
    return { ms[ms.size() / 2], ms.back() };
}

void print(const char* what, const Figures& f, double goal)
{
    std::printf("%-28s median %7.2f ms, longest %7.2f ms (goal < %.0f ms)\n", what, f.median, f.longest,
                goal);
}
} // namespace

int main(int argc, char** argv)
{
    // As the program tests start: a fresh HOME and the window manager's atoms interned first.
    tonvane_test::TestHome home;
    tonvane_test::intern_window_manager_atoms();
    juce::ScopedJuceInitialiser_GUI gui;
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    Figures rand, undo, morph;
    {
        tonvane_test::Program program;
        program.click(program.window().sub_panel.rand_morph_button);
        program.settle();
        auto& r = *program.window().rand_controls;
        auto& m = *program.window().morph_controls;
        auto settle = [&program] { program.flush_midi(); };

        rand = time_calls(
            runs, [&r](int) { r.do_rand(-1, {}, false, true); }, settle);
        undo = time_calls(
            runs, [&r](int) { r.undo(); }, settle);
        // A drag: the bar goes up and down over its range, a step at a time.
        morph = time_calls(
            runs * 5, [&m](int i) { m.do_morph((i * 13) % 128); }, settle);
    }
    print("randomise (whole patch):", rand, 50);
    print("undo:", undo, 50);
    print("morph step (whole table):", morph, 16);
    std::printf("randomise / undo:            median %5.2f x, longest %5.2f x (goal <= 2 x, <= 3 x)\n",
                undo.median > 0 ? rand.median / undo.median : 0.0,
                undo.longest > 0 ? rand.longest / undo.longest : 0.0);
    double load[1] = { 0 };
    if (getloadavg(load, 1) == 1)
        std::printf("load average (1 min): %.1f\n", load[0]);
    return 0;
}
