// Prints the time to convert 1,024 Vurarazevi patches to their images and back, and the
// process's peak memory with them all in memory.
#include "midi/params/Parameter.h"
#include "support/DeridPatchRig.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>

#include <sys/resource.h>

int main(int argc, char** argv)
{
    const int passes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    juce::ScopedJuceInitialiser_GUI juce_init;
    tonvane_test::Derid_Patch_Rig rig;

    constexpr int patch_count = 1024;
    std::mt19937 random(1024);
    std::vector<std::unique_ptr<nep_tv::Derid::Preset>> patches;
    patches.reserve(patch_count);
    for (int i = 0; i < patch_count; ++i)
    {
        auto patch = rig.make_patch(i, "Patch " + juce::String(i));
        for (auto [name, value] : patch->get_data().vals) // value: a reference into the patch
            if (const auto* p = rig.table.get(name); p != nullptr && p->max > p->min)
                value = std::uniform_int_distribution<int>(p->min, p->max)(random);
        patches.push_back(std::move(patch));
    }

    // Several passes over the same patches; the best shows the conversion without first-touch
    // page faults and other programs' noise. An argument sets the number of passes (default 5).
    using clock = std::chrono::steady_clock;
    auto ms = [](clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    double best_to = 0, best_from = 0, best_both = 0;
    for (int pass = 0; pass < passes; ++pass)
    {
        const auto start = clock::now();
        for (auto& patch : patches)
            patch->to_sysex(false, false);
        const auto encoded = clock::now();
        for (auto& patch : patches)
            patch->from_sysex(true, false, -1);
        const auto decoded = clock::now();
        const double both = ms(decoded - start);
        std::cout << "pass " << pass + 1 << ": " << both * 1000.0 / patch_count << " us per patch\n";
        if (pass == 0 || both < best_both)
        {
            best_both = both;
            best_to = ms(encoded - start);
            best_from = ms(decoded - encoded);
        }
    }
    std::cout << "patches: " << patch_count << " (best of " << passes << " passes)\n"
              << "to image:   " << best_to << " ms\n"
              << "from image: " << best_from << " ms\n"
              << "both:       " << best_both << " ms (" << best_both * 1000.0 / patch_count
              << " us per patch)\n";
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0)
        std::cout << "peak memory: " << usage.ru_maxrss / 1024.0 << " MB\n"; // ru_maxrss: KiB
    return 0;
}
