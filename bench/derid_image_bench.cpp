// Prints the time to convert 1,024 Vurarazevi patches to their images and back, and the
// process's peak memory with them all in memory.
#include "midi/params/Parameter.h"
#include "support/DeridPatchRig.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <iostream>
#include <random>

#include <sys/resource.h>

int main()
{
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

    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    for (auto& patch : patches)
        patch->to_sysex(false, false);
    const auto encoded = clock::now();
    for (auto& patch : patches)
        patch->from_sysex(true, false, -1);
    const auto decoded = clock::now();

    auto ms = [](clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::cout << "patches: " << patch_count << "\n"
              << "to image:   " << ms(encoded - start) << " ms\n"
              << "from image: " << ms(decoded - encoded) << " ms\n"
              << "both:       " << ms(decoded - start) << " ms ("
              << ms(decoded - start) * 1000.0 / patch_count << " us per patch)\n";
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0)
        std::cout << "peak memory: " << usage.ru_maxrss / 1024.0 << " MB\n"; // ru_maxrss: KiB
    return 0;
}
