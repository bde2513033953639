/*
 * Draws a knob's face from back to front: the value arc, a thin band in the ring colour for
 * sliders that have one, then the track and pointer. Both arcs end at the knob's current angle,
 * and the bipolar setting decides where they start.
 */
#include "gui/widgets/OrigSkin.h"

namespace nep_gui
{
namespace
{
const juce::Colour arc_under_ring{ 0xff808080 };
constexpr float arc_inner = 0.7f;
constexpr float band_radius = 0.9f;
constexpr float band_inner = 1.1f; // a thin band from 0.9 to 0.99 of the radius
} // namespace

void Orig_Skin::draw_knob_face(Rotary& k)
{
    const auto value = k.value;
    const auto ring = ring_colour(k.slider);
    const bool inner_ring = has_inner_ring(k.slider);
    const double start = k.slider.getMinimum(), end = k.slider.getMaximum();
    const bool symmetric = is_symmetric(start, end);
    const float z = zero_of(start, end, zero_proportion(k.slider));
    const bool arc_shown = !k.bipolar || shows_value_arc(k.slider_pos, symmetric, z);

    if (arc_shown)
    {
        // With z = 0.25 a bipolar arc starts a quarter of the way from arc_start to arc_end.
        const float from = k.bipolar ? k.arc_start + z * (k.arc_end - k.arc_start) : k.rotary_start;
        juce::Path arc;
        arc.addPieSegment(k.rx, k.ry, k.rw, k.rw, from, k.angle, arc_inner);
        k.g.setColour(inner_ring ? arc_under_ring : value);
        k.g.fillPath(arc);
    }

    if (inner_ring)
    {
        const float span = k.rotary_end - k.rotary_start;
        bool drawn = true;
        float from = k.rotary_start;
        if (k.bipolar && symmetric)
        {
            // Only a symmetric bipolar knob hides the band together with the arc; an asymmetric
            // one keeps its band even when the arc is not shown.
            drawn = arc_shown;
            from = k.rotary_start + span / 2;
        }
        else if (k.bipolar)
            from = k.rotary_start + z * span;
        if (drawn)
        {
            const float r = band_radius * k.radius;
            juce::Path band;
            band.addPieSegment(k.centre_x - r, k.centre_y - r, 2 * r, 2 * r, from, k.angle, band_inner);
            k.g.setColour(ring);
            k.g.fillPath(band);
        }
    }
    draw_track_and_pointer(k);
}
} // namespace nep_gui
