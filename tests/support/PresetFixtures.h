#pragma once

// Test helpers for the patch model: an engine with a small parameter collection, and sets of
// patches built on it.
#include "midi/patches/Presets.h"
#include "support/ParameterFixtures.h"
#include "support/TestMIDIProcessor.h"

#include <memory>

namespace tonvane_test
{
/** Parameters of image part 1, instance 0: "/osc1/wave" (0..127, default 3), "/osc1/level" (-64..63,
    default 0), "/patch/category" (0..20), "/patch/name" (name type), "/patch/text" (text type),
    "/global/tune" (patch-global: its XML names begin with "_") and "/perf/hold" (kept out of
    temporary patches). Switches "new_auto_save" and "preset_storage_use_full_xml_name" on. */
struct Preset_Fixture : Parameter_Fixture
{
    Preset_Fixture();
    ~Preset_Fixture();

    /** A patch of the fixture's engine with an image of `image_size` bytes, name field at 5 of
        17 bytes and a kept fixed region at offset 40 of 4 bytes. */
    std::unique_ptr<nep_midi::Preset> make(int index = 0, const juce::String& name = "Init",
                                           int image_size = 64);

    /** A set of `banks` x `per_bank` slots filled with defaults, with both temporary patches;
        every patch has an image of `image_size` bytes. */
    std::unique_ptr<nep_midi::Presets>
    make_set(int banks, int per_bank, const juce::String& set_name = "DeridPatches", int image_size = 64);

    TestMIDIProcessor midi;
    nep_midi::Parameter* wave = nullptr;
    nep_midi::Parameter* level = nullptr;
    nep_midi::Parameter* category = nullptr;
    nep_midi::Parameter* name = nullptr;
    nep_midi::Parameter* text = nullptr;
    nep_midi::Parameter* tune = nullptr;
    nep_midi::Parameter* hold = nullptr;
};
} // namespace tonvane_test
