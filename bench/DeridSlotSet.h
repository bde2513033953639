#pragma once

// The edition's main set of 1,024 slots for the slot-file benchmarks.
#include "derid/DeridPreset.h"
#include "midi/patches/Presets.h"

#include <memory>

/** 1,024 "Init" patches of the edition in 8 banks, a temporary patch, slot files in `folder`. */
inline std::unique_ptr<nep_midi::Presets> make_derid_slot_set(nep_midi::MIDIProcessor& midi,
                                                              const juce::File& folder, int slots = 1024)
{
    auto set = std::make_unique<nep_midi::Presets>("DeridPatches", "Patch", "Patches", 640, 1, 5, -1);
    set->set_num(slots, 8, -1);
    set->set_temp_preset(0, new nep_tv::Derid::Preset(&midi, -1, "Temp Patch 1"));
    for (int i = 0; i < slots; ++i)
        set->add(new nep_tv::Derid::Preset(&midi, i, "Init"), true);
    set->set_slot_folder(folder);
    return set;
}
