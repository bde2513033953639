#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace nep_audio_app
{
/** One row of the colour scheme every edition's look-and-feel gets. */
struct LookAndFeel_Colour
{
    int id;
    juce::Colour colour;
};

/** The shared colour scheme, in the order it is set. */
const std::vector<LookAndFeel_Colour>& laf_colour_table();

/** Sets the shared colour scheme on `laf`. */
void set_laf_colours(juce::LookAndFeel& laf);
} // namespace nep_audio_app
