#pragma once

// Knobs of the bitmap skin: a film strip of 128 frames stacked vertically, one frame per
// position. Also the mapping fill that the picture skins paint under a mapped control.
#include "gui/widgets/skins/BitmapSkinAssets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace nep_gui
{
constexpr int film_strip_frames = 128;

/** Frame of `value` in min..max: int((v - min) / (max - min) * 127), frame 64 for a bipolar
    knob at exactly 0; an empty range gives frame 0 and values outside the range the end frames. */
int film_strip_frame(double value, double min, double max, bool bipolar);

/** The source rectangle of `frame` in a strip (frame height = strip height / 128). */
juce::Rectangle<int> film_strip_source(const juce::Image& strip, int frame);

/** Where a knob of drawn height `scale` x its width goes in `area`: a square of the smaller
    side centred in the area, stretched downwards by `scale`. */
juce::Rectangle<int> film_strip_knob_bounds(juce::Rectangle<int> area, float scale);

struct Film_Strip_Knob
{
    double value = 0.0;
    double min = 0.0;
    double max = 1.0;
    bool bipolar = false;
    bool enabled = true;
};

/** Draws the first knob of `images` (loading its pictures on the first call); false, drawing
    nothing, when the set has no knob or its picture is missing. */
bool draw_film_strip_knob(juce::Graphics& g, juce::Rectangle<int> area, nep_app::Skin_Images& images,
                          const Film_Strip_Knob& knob);

/** The colour filled under a control that shows a parameter mapping of kind `kind`, or nothing
    (kind 6 shows none; kinds 1, 2, 3 and 9 show dark grey while their mapping flag is off). */
std::optional<juce::Colour> mapping_fill_colour(int kind, bool flag_on, juce::Colour mapping_colour);

/** Fills the whole of `slider` with its mapping fill, when it shows a mapping that has one. */
void fill_mapping(juce::Graphics& g, juce::Slider& slider);

/** Opacity of a disabled control of the bitmap skin. */
constexpr float bitmap_disabled_opacity = 0.6f;
} // namespace nep_gui
