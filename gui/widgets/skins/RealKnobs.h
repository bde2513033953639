#pragma once

// The two knob faces drawn around the embedded knob body (skins 2 and 3): the face with a thin
// value ring and an outer pointer tip, and the black ring with a coloured value arc and a light
// tick at the value. Plain drawing functions; a renderer calls them with the knob's values.
#include "gui/widgets/skins/KnobLook.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace nep_gui
{
enum class Real_Face
{
    ring_and_tip, // skin 2
    black_ring    // skin 3
};

struct Arc_Angles
{
    float start;
    float end;
};

/** The value arc's scale: 4.04697 to 8.51941 radians (256.25 degrees about the top); the ring
    face's bipolar knobs sweep 1.2 pi to 2.8 pi (288 degrees) instead. */
Arc_Angles real_angles(Real_Face face, bool bipolar);

/** The switches by which the shared fader and layout drawing differs per face. */
struct Real_Traits
{
    bool fills_bar;
    bool black_track;
    bool draws_thumb;
    bool thumb_has_inner_line;
    bool text_box_in_knob;
    bool fills_panel;
    std::optional<juce::Colour> thumb_colour; // replaces the fader's thumb colour when set
};
const Real_Traits& real_traits(Real_Face face);

/** Where a Real knob in `area` is drawn. */
struct Real_Knob_Geometry
{
    int side;     // min(w, h)
    float radius; // side / 2 - 2, halved in integers
    float centre_x, centre_y;
    float rx, ry, rw;                      // the square of the value ring
    juce::AffineTransform image_transform; // the body into the centred square inset by 7
};
Real_Knob_Geometry real_knob_geometry(juce::Rectangle<int> area, juce::Rectangle<float> image_bounds);

/** Draws a Real knob; false (drawing nothing) without a knob body, so that the caller falls
    back to its vector knob. A knob under 6 pixels draws nothing and counts as drawn. */
bool draw_real_knob(juce::Graphics& g, juce::Rectangle<int> area, const Knob_Look& knob,
                    const juce::Drawable* body, Real_Face face);

/** The black-ring face's fader mark: a light tick across `track` at `pos` (pixels along the
    fader's axis), since this face draws no thumb. */
void draw_black_ring_fader_tick(juce::Graphics& g, juce::Rectangle<float> track, float pos, bool vertical,
                                bool enabled);

/** The dark panel behind the black-ring face: a vertical gradient for sections, else flat. */
void draw_real_dark_panel(juce::Graphics& g, juce::Rectangle<int> bounds, juce::Rectangle<int> inner,
                          bool is_section);
} // namespace nep_gui
