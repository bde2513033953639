#pragma once

#include <juce_core/juce_core.h>

namespace nep_gui
{
/** The value text of a note: name and octave, with note 60 = "C3" (octave offset 0) and note
    0 = "C-2"; `extra_octave` shifts the octave. -1 (no note) gives the empty text. Any other
    number, also below -1, gets a name by true modulo and floored octave. */
juce::String note_text(int note, int extra_octave = 0);
} // namespace nep_gui
