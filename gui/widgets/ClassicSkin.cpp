/*
 * Decides the geometry and colours of a rotary knob and leaves its shape to a concrete face.
 * `draw_rotary_slider` fills a `Rotary` record, sets the value colour on the graphics context and
 * passes the record to `draw_knob_face`. The small rules above it settle where the zero of a
 * bipolar knob lies and whether its value arc is worth showing. `draw_track_and_pointer` draws
 * from the same record.
 */
#include "gui/widgets/ClassicSkin.h"

#include "gui/widgets/LookAndFeelKeys.h"

namespace nep_gui
{
namespace
{
const juce::Colour value_disabled{ 0x80808080 };
const juce::Colour value_step_auto{ 0xffff0000 };
const juce::Colour ring_disabled{ 0x80606060 };
const juce::Colour knob_track{ 0x80505050 };
// The uint8 type makes `withAlpha` take its 0..255 overload; a float argument would be read as
// 0..1.
constexpr juce::uint8 alpha_hot = 0xff;
constexpr juce::uint8 alpha_rest = 0xe5;
constexpr juce::uint8 pointer_rest = 0x80;
// The symmetric dead band runs from 0.499 to 0.504, so a knob at 0.502 counts as centred and shows
// no arc.
constexpr float symmetric_above = 0.504f;
constexpr float symmetric_below = 0.499f;
constexpr float off_zero = 0.004f;
} // namespace

float Classic_Skin::knob_radius(int w, int h)
{
    // The halving is in whole pixels: a 41 x 50 area gives 20 - 2 = 18.
    return (float) (juce::jmin(w, h) / 2 - 2);
}

bool Classic_Skin::is_symmetric(double start, double end)
{
    // Also true when zero is not strictly inside the range, since there is then no inner zero to
    // mark. The tolerance of 1 lets -64..63 count as symmetric.
    return end <= 0 || std::abs(start + end) <= 1 || start >= 0;
}

float Classic_Skin::zero_of(double start, double end, float zero_proportion)
{
    return is_symmetric(start, end) ? 0.5f : zero_proportion;
}

bool Classic_Skin::shows_value_arc(float pos, bool symmetric, float z)
{
    if (symmetric)
        return pos > symmetric_above || pos < symmetric_below;
    return std::abs(pos - z) > off_zero;
}

bool Classic_Skin::is_bipolar(const juce::Slider& slider)
{
    return laf_keys::get_flag(slider, laf_keys::bipolar);
}

bool Classic_Skin::has_inner_ring(const juce::Slider& slider)
{
    return laf_keys::get_flag(slider, laf_keys::has_inner_ring, true);
}

bool Classic_Skin::is_hot(const juce::Slider& slider)
{
    return slider.isEnabled() && slider.isMouseOverOrDragging();
}

float Classic_Skin::zero_proportion(juce::Slider& slider)
{
    const double start = slider.getMinimum(), end = slider.getMaximum();
    // Tested first, so the slider is asked for the proportion of 0 only when 0 lies strictly
    // inside its range.
    if (is_symmetric(start, end))
        return 0.5f;
    return (float) slider.valueToProportionOfLength(0.0);
}

juce::Colour Classic_Skin::ring_colour(const juce::Slider& slider)
{
    if (!slider.isEnabled())
        return ring_disabled;
    return slider.findColour(juce::Slider::rotarySliderFillColourId)
        .withAlpha(is_hot(slider) ? alpha_hot : alpha_rest);
}

bool Classic_Skin::draw_rotary_slider(juce::Graphics& g, int x, int y, int w, int h, float pos,
                                      float start_angle, float end_angle, juce::Slider& slider)
{
    Rotary knob{ g, slider };
    knob.radius = knob_radius(w, h);
    knob.centre_x = (float) x + (float) w / 2;
    knob.centre_y = (float) y + (float) h / 2;
    knob.rx = knob.centre_x - knob.radius;
    knob.ry = knob.centre_y - knob.radius;
    knob.rw = 2 * knob.radius;
    knob.slider_pos = pos;
    knob.rotary_start = start_angle;
    knob.rotary_end = end_angle;
    knob.angle = start_angle + pos * (end_angle - start_angle);
    knob.arc_start = start_angle;
    knob.arc_end = end_angle;
    knob.bipolar = is_bipolar(slider);
    // Too small for a face, yet reported as drawn.
    if (knob.radius <= 1)
        return true;

    juce::Colour value;
    if (!slider.isEnabled())
        value = value_disabled;
    else if (laf_keys::get_flag(slider, laf_keys::step_auto))
        value = value_step_auto;
    else
        value = slider.findColour(juce::Slider::rotarySliderFillColourId)
                    .withAlpha(slider.isMouseOverOrDragging() ? alpha_hot : alpha_rest);
    knob.value = value;
    g.setColour(value);
    draw_knob_face(knob);
    return true;
}

void Classic_Skin::draw_track_and_pointer(Rotary& k)
{
    juce::Path track;
    const float half = k.radius / 2;
    track.addPieSegment(k.centre_x - half, k.centre_y - half, 2 * half, 2 * half, k.rotary_start,
                        k.rotary_end, 0.7f);
    k.g.setColour(knob_track);
    k.g.fillPath(track);

    juce::Path pointer;
    // Built around the origin pointing straight up, because JUCE measures rotary angles clockwise
    // from the top. The rotation must come before the move to the knob's centre, or the pointer
    // would swing around the component's corner.
    pointer.addTriangle(-0.1f * k.radius, 0, 0, -0.77f * k.radius, 0.1f * k.radius, 0);
    pointer.applyTransform(juce::AffineTransform::rotation(k.angle).translated(k.centre_x, k.centre_y));
    k.g.setColour(k.slider.findColour(juce::Slider::rotarySliderFillColourId)
                      .withAlpha(is_hot(k.slider) ? alpha_hot : pointer_rest));
    k.g.fillPath(pointer);
}
} // namespace nep_gui
