#pragma once

// Faders of the bitmap skin, drawn from the set's fader pictures stretched into the track,
// fill and thumb rectangles below. Geometry first (pure), drawing after.
#include "gui/widgets/skins/BitmapSkinAssets.h"

#include <optional>

namespace nep_gui
{
struct Bitmap_Fader
{
    double value = 0.0;
    double min = 0.0;
    double max = 1.0;
    float pos = 0.0f;     // slider position in pixels along the fader (horizontal faders)
    int thumb_radius = 8; // the look-and-feel's slider thumb radius
    bool horizontal = false;
    bool bipolar = false;
    bool enabled = true;
    bool level_scale = false; // the bound parameter asks for a level scale
};

/** Height of the vertical thumb: 40 % of the fader, kept within 10..40 pixels. */
int bitmap_thumb_height(int h);

/** The vertical track T (fader area `a`, track thickness thumb radius - 2). */
juce::Rectangle<int> bitmap_track(juce::Rectangle<int> a, const Bitmap_Fader& f);

/** Where the level scale is stretched around the vertical track T. */
juce::Rectangle<int> bitmap_level_scale_area(juce::Rectangle<int> track);

/** The vertical fill in T, or nothing for an empty range. Bipolar faders fill between the
    zero point (the middle of T when the range's ends have equal magnitude, else the point of
    the value 0) and the value. */
std::optional<juce::Rectangle<int>> bitmap_fill(juce::Rectangle<int> track, const Bitmap_Fader& f,
                                                bool level_scale_shown);

/** The vertical thumb, or nothing when the range is less than one whole unit. */
std::optional<juce::Rectangle<float>> bitmap_thumb(juce::Rectangle<int> a, const Bitmap_Fader& f);

/** The horizontal track row (x, y + h/2 - tw/2, w, tw). */
juce::Rectangle<int> bitmap_track_h(juce::Rectangle<int> a, const Bitmap_Fader& f);

/** The horizontal fill, or nothing (a unipolar thumb left of the track's first half-width). */
std::optional<juce::Rectangle<int>> bitmap_fill_h(juce::Rectangle<int> a, const Bitmap_Fader& f);

/** The horizontal thumb (size = thumb radius + 4; size wide, twice that high). */
juce::Rectangle<int> bitmap_thumb_h(juce::Rectangle<int> a, const Bitmap_Fader& f);

/** Draws track, level scale and fill; false, drawing nothing, without a slider record or back
    picture (the caller then falls back). */
bool draw_bitmap_fader_background(juce::Graphics& g, juce::Rectangle<int> area,
                                  const nep_app::Skin_Images& images, const Bitmap_Fader& fader);

/** Draws the thumb; false, drawing nothing, without a slider record or back picture. */
bool draw_bitmap_fader_thumb(juce::Graphics& g, juce::Rectangle<int> area, const nep_app::Skin_Images& images,
                             const Bitmap_Fader& fader);
} // namespace nep_gui
