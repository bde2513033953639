#pragma once

// Drum pads for the tests and the gallery: this edition builds no drum-pad panel, so the
// window is given these options by the test, as an edition with drum pads would give them.
#include "gui/keyboard/Keyboard.h"

namespace tonvane_test
{
/** Sixteen pads on the drum channel (no channel list), notes 36 to 51, each with a name and an
    own colour. */
inline nep_gui::Keyboard::DrumpadOptions sixteen_drum_pads()
{
    static const char* const names[] = { "Kick",  "Snare", "Clap",   "Rim",   "Hat C", "Hat O",
                                         "Hat P", "Ride",  "Crash",  "Tom L", "Tom M", "Tom H",
                                         "Cow",   "Clave", "Shaker", "Perc" };
    static const juce::uint32 colours[] = { 0xffd04040, 0xffd08040, 0xffd0c040, 0xff80d040 };
    nep_gui::Keyboard::DrumpadOptions o;
    for (int i = 0; i < 16; ++i)
    {
        o.pad_notes.push_back(36 + i);
        o.pad_names.add(names[i]);
        o.group_names.add(names[i]);
        o.pad_colours.push_back(colours[i / 4]);
    }
    return o;
}
} // namespace tonvane_test
