// Times the patch loader thread filling the edition's main set: 1,024 slots whose slot files
// are written first (a second pass), and 1,024 slots whose files are missing and are created
// from the slots (a first start). Prints milliseconds from start to the completion call.
#include "DeridSlotSet.h"
#include "derid/DeridPreset.h"
#include "midi/files/PresetLoaderTask.h"
#include "midi/patches/Presets.h"
#include "support/DeridTable.h"
#include "support/TestMIDIProcessor.h"

#include <chrono>
#include <cstdio>

int main()
{
    juce::ScopedJuceInitialiser_GUI juce_init;
    using bench_clock = std::chrono::steady_clock;

    tonvane_test::Derid_Table table;
    tonvane_test::TestMIDIProcessor midi;
    midi.set_parameters(&table.params, nullptr);

    const auto root =
        juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("loader_bench", "");
    const auto folder = root.getChildFile("patches");
    folder.createDirectory();

    constexpr int slots = 1024;
    const auto make_set = [&] { return make_derid_slot_set(midi, folder, slots); };

    const auto run = [&](const char* label) {
        auto set = make_set();
        juce::WaitableEvent finished;
        nep_midi::PresetLoaderTask loader(set.get(), [&finished] { finished.signal(); });
        const auto start = bench_clock::now();
        loader.startThread();
        finished.wait(-1);
        const auto took = bench_clock::now() - start;
        int loaded = 0;
        for (const auto& slot : set->get_slots())
            loaded += slot->is_loaded() ? 1 : 0;
        std::printf("%s: %d of %d slots loaded in %.1f ms (%.3f ms per slot)\n", label, loaded, slots,
                    (double) std::chrono::duration_cast<std::chrono::microseconds>(took).count() / 1000.0,
                    (double) std::chrono::duration_cast<std::chrono::microseconds>(took).count() / 1000.0 /
                        slots);
    };

    run("missing files (created)");
    run("existing files (read)");
    root.deleteRecursively();
    return 0;
}
