#pragma once

// The synth's patch set of a started program, as the program tests read it.
#include "midi/patches/Presets.h"
#include "support/ProgramRig.h"

namespace tonvane_test
{
/** The set of the synth's patches the program loaded. */
inline nep_midi::Presets& synth_set(Program& p)
{
    return *p.app().get_presets();
}

/** The name the program holds for `slot` of the synth's set. */
inline juce::String name_in(Program& p, int slot)
{
    return synth_set(p).get(slot, false, true, true)->get_name(false, true);
}

/** The patch frames the synth emulator has received from the program so far. */
inline int frames_from_host(Program& p)
{
    return (int) p.synth().stats().frames_from_host;
}

/** Patch images the synth emulator took into a slot: each one an upload. */
inline int uploads(Program& p)
{
    return (int) p.synth().stats().uploads;
}
} // namespace tonvane_test
