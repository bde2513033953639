// Prints the time to convert 1,024 Vurarazevi patches to their images and back.
#include "derid/DeridImageConversion.h"
#include "support/DeridTable.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <iostream>
#include <random>

int main()
{
    juce::ScopedJuceInitialiser_GUI juce_init;
    tonvane_test::Derid_Table table;
    nep_tv::Derid::Image_Converter converter(table.params);
    converter.set_fixed_data();

    constexpr int patch_count = 1024;
    std::mt19937 random(1024);
    std::vector<nep_tv::Derid::Patch_Values> patches;
    patches.reserve(patch_count);
    for (int i = 0; i < patch_count; ++i)
    {
        auto patch = nep_tv::Derid::Patch_Values::defaults(table.params);
        patch.index = i;
        for (auto& [name, value] : patch.values)
            if (const auto* p = table.get(name); p != nullptr && p->max > p->min)
                value = std::uniform_int_distribution<int>(p->min, p->max)(random);
        patches.push_back(std::move(patch));
    }

    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    for (auto& patch : patches)
        converter.to_sysex(patch);
    const auto encoded = clock::now();
    for (auto& patch : patches)
        converter.from_sysex(patch);
    const auto decoded = clock::now();

    auto ms = [](clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::cout << "patches: " << patch_count << "\n"
              << "to image:   " << ms(encoded - start) << " ms\n"
              << "from image: " << ms(decoded - encoded) << " ms\n"
              << "both:       " << ms(decoded - start) << " ms ("
              << ms(decoded - start) * 1000.0 / patch_count << " us per patch)\n";
    return 0;
}
