// Times the slot files of the edition's main set: 1,024 patches of the Vurarazevi table, each
// with every patch value set away from its default, written to "patches/Patch_N.xml" and
// read back lazily through the set. Prints milliseconds for each pass and per file.
#include "DeridSlotSet.h"
#include "derid/DeridPreset.h"
#include "midi/patches/Presets.h"
#include "support/DeridTable.h"
#include "support/TestMIDIProcessor.h"

#include <chrono>
#include <cstdio>

// Fills one slot set in memory, times writing its patches to files, then times a second set over
// the same folder fetching them. The second set is built after the write pass, so its patches
// don't come from the objects the writer filled. The name of the last patch, compared after the
// timing, decides the exit status.
int main()
{
    juce::ScopedJuceInitialiser_GUI juce_init;
    using bench_clock = std::chrono::steady_clock;

    tonvane_test::Derid_Table table;
    tonvane_test::TestMIDIProcessor midi;
    midi.set_parameters(&table.params, nullptr);

    // The unused folder name keeps the recursive delete at the end to this run's files.
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getNonexistentChildFile("slot_bench", "")
                            .getChildFile("patches");
    folder.createDirectory();

    constexpr int slots = 1024;
    const auto make_set = [&] { return make_derid_slot_set(midi, folder, slots); };

    auto writer = make_set();
    int values = 0;
    for (int i = 0; i < slots; ++i)
    {
        auto* p = writer->get(i, false, false, false);
        p->set_name("Patch " + juce::String(i), true);
        for (const auto& owned : table.params.get_params())
            if (owned != nullptr && owned->patch_value && owned->max > owned->min)
            {
                // With max above min, the value chosen always differs from the default: for a
                // range of 0 to 127, default 0 gives 127 and default 64 gives 0.
                p->set_val(owned->get_name(), owned->get_default() == owned->min ? owned->max : owned->min,
                           false);
                // Each patch gets the same parameters, so counting in the first is enough.
                if (i == 0)
                    ++values;
            }
    }

    // The clock starts after the filling, so setting values is not in the write time.
    auto start = bench_clock::now();
    for (int i = 0; i < slots; ++i)
        writer->write_slot_file(writer->get_slot_file(i), *writer->get(i, false, false, false));
    const auto write_time = bench_clock::now() - start;

    auto reader = make_set();
    start = bench_clock::now();
    for (int i = 0; i < slots; ++i)
        reader->get(i, false, true, false);
    const auto read_time = bench_clock::now() - start;

    const auto ms = [](bench_clock::duration d) {
        return (double) std::chrono::duration_cast<std::chrono::microseconds>(d).count() / 1000.0;
    };
    std::printf("slot files: %d, values per patch: %d\n", slots, values);
    std::printf("write all: %.1f ms (%.3f ms per file)\n", ms(write_time), ms(write_time) / slots);
    std::printf("read all:  %.1f ms (%.3f ms per file)\n", ms(read_time), ms(read_time) / slots);
    // The index and name are those of the last slot, so they must change along with `slots`.
    const bool same = reader->get(1023, false, false, false)->get_name() == "Patch 1023";
    std::printf("read back equal names: %s\n", same ? "yes" : "no");

    folder.getParentDirectory().deleteRecursively();
    return same ? 0 : 1;
}
