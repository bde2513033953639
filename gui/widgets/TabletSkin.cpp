/*
 * Draws the knob as layered dashed arcs: the dim full range first, the value arc over it, a thin
 * ring on top where the slider has one, and last the track and pointer. Unipolar knobs fill from
 * the start of the travel, bipolar ones from the zero position.
 */
#include "gui/widgets/TabletSkin.h"

namespace nep_gui
{
namespace
{
const juce::Colour arc_background{ 0xff383838 };
const juce::Colour inner_colour{ 0xffe0e0e0 };
const juce::Colour inner_disabled{ 0xff808080 };
constexpr float wide = 3.0f;
constexpr float thin = 1.5f;

void dashed_arc(juce::Graphics& g, const Classic_Skin::Rotary& k, float from, float to, float width,
                float dash, juce::Colour colour)
{
    juce::Path arc;
    // The last argument starts a new sub-path; without it a line from the origin would lead into
    // the arc.
    arc.addCentredArc(k.centre_x, k.centre_y, k.radius, k.radius, 0, from, to, true);
    const float dashes[] = { dash, dash };
    juce::Path stroke;
    juce::PathStrokeType(width).createDashedStroke(stroke, arc, dashes, 2);
    g.setColour(colour);
    g.fillPath(stroke);
}
} // namespace

void Tablet_Skin::draw_knob_face(Rotary& k)
{
    const auto value = ring_colour(k.slider);
    const auto inner = k.slider.isEnabled() ? inner_colour : inner_disabled;
    const bool inner_ring = has_inner_ring(k.slider);

    if (!k.bipolar)
    {
        dashed_arc(k.g, k, k.rotary_start, k.rotary_end, wide, unipolar_dash, arc_background);
        dashed_arc(k.g, k, k.rotary_start, k.angle, wide, unipolar_dash, value);
        if (inner_ring)
            dashed_arc(k.g, k, k.rotary_start, k.angle, thin, unipolar_dash, inner);
    }
    else
    {
        // Both halves run outwards from the middle, so their dashes mirror each other; a travel of
        // 2 to 8 radians has its middle at 5.
        const float middle = k.rotary_start + (k.rotary_end - k.rotary_start) / 2;
        dashed_arc(k.g, k, middle, k.rotary_end, wide, bipolar_dash, arc_background);
        dashed_arc(k.g, k, middle, k.rotary_start, wide, bipolar_dash, arc_background);
        const double start = k.slider.getMinimum(), end = k.slider.getMaximum();
        const float z = zero_of(start, end, zero_proportion(k.slider));
        if (shows_value_arc(k.slider_pos, is_symmetric(start, end), z))
        {
            // A `z` of 0.25 starts the arc a quarter of the way from `arc_start` to `arc_end`; a
            // smaller `angle` makes it run backwards from there.
            const float from = k.arc_start + z * (k.arc_end - k.arc_start);
            dashed_arc(k.g, k, from, k.angle, wide, bipolar_dash, value);
            if (inner_ring)
                dashed_arc(k.g, k, from, k.angle, thin, bipolar_dash, inner);
        }
    }
    draw_track_and_pointer(k);
}
} // namespace nep_gui
