#pragma once

// Vurarazevi patches on the edition's engine and SysEx layer, without devices: for the image
// conversion tests and benchmark.
#include "derid/DeridMIDIProcessor.h"
#include "derid/DeridPreset.h"
#include "support/DeridTable.h"

#include <memory>

namespace tonvane_test
{
/** The edition's table (with the given switches) wired into an edition engine, whose SysEx
    layer holds the registration and the fixed runs. */
struct Derid_Patch_Rig
{
    explicit Derid_Patch_Rig(bool os2 = true);
    ~Derid_Patch_Rig();

    /** A patch of slot `slot` with every value at its default and the macros named
        "Macro1" .. "Macro8". */
    std::unique_ptr<nep_tv::Derid::Preset> make_patch(int slot = 0, const juce::String& name = "Init");

    nep_tv::Derid::Sysex_Processor& sysex() { return midi->get_sysex(); }

    Derid_Table table;
    std::unique_ptr<nep_tv::Derid::MIDIProcessor> midi;
};
} // namespace tonvane_test
