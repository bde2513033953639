// Fader track, value bar, level line and thumb of the vector skins.
#include "gui/widgets/ClassicSkin.h"

#include "gui/widgets/LookAndFeelKeys.h"

namespace nep_gui
{
namespace
{
const juce::Colour thumb_disabled{ 0x80606060 };
const juce::Colour inner_line{ 0xffe0e0e0 };
const juce::Colour inner_line_disabled{ 0xff808080 };
const juce::Colour level_confirmed{ 0xffff0000 };
const juce::Colour level_waiting{ 0xffffffff };
const juce::Colour black_track_rim{ 0xff5a5a5a };
constexpr int black_track_rim_width = 2;
const juce::Colour cap_edge{ 0xffe0e0e0 };
const juce::Colour cap_edge_disabled{ 0xffb0b0b0 };
constexpr juce::uint8 shade_alpha = 0x13;
constexpr juce::uint8 shade_alpha_disabled = 0x09;
constexpr juce::uint8 light_alpha = 0x06;
constexpr int level_top = 127;

// Stricter than `is_symmetric`: -64..64 passes but -64..63 does not. Also true for 0..0, which
// keeps a zero sum out of the divisions that follow this test.
bool equal_magnitudes(double start, double end)
{
    return std::abs(start) == std::abs(end);
}

// The first matching state wins: disabled, then pressed, then hovered. Hover is ignored for touch,
// where no pointer rests over the slider. Keyboard focus only changes the saturation, so it still
// shows through the pressed and hovered shades.
juce::Colour knob_colour(const juce::Slider& slider)
{
    if (!slider.isEnabled())
        return thumb_disabled;
    auto c = slider.findColour(juce::Slider::thumbColourId)
                 .withMultipliedSaturation(slider.hasKeyboardFocus(false) ? 1.3f : 0.9f);
    if (slider.isMouseButtonDown())
        return c.contrasting(0.2f);
    const auto& mouse = juce::Desktop::getInstance().getMainMouseSource();
    if (slider.isMouseOver() && !mouse.isTouch())
        return c.contrasting(0.1f);
    return c;
}

bool is_three_value(juce::Slider::SliderStyle s)
{
    return s == juce::Slider::ThreeValueHorizontal || s == juce::Slider::ThreeValueVertical;
}

bool is_two_value(juce::Slider::SliderStyle s)
{
    return s == juce::Slider::TwoValueHorizontal || s == juce::Slider::TwoValueVertical;
}
} // namespace

// Every style not listed here is laid out as vertical by the drawing below.
bool Classic_Skin::is_horizontal(juce::Slider::SliderStyle s)
{
    return s == juce::Slider::LinearHorizontal || s == juce::Slider::LinearBar ||
           s == juce::Slider::TwoValueHorizontal || s == juce::Slider::ThreeValueHorizontal;
}

// Values grow upwards, so the distance from the top is the share of the range above zero. For y =
// 10, h = 100 and -20..80 that is 10 + 100 * 80 / 100 = 90. Equal magnitudes take the middle,
// which also covers 0..0, where the division would have no divisor.
int Classic_Skin::fader_zero(int y, int h, double start, double end)
{
    if (equal_magnitudes(start, end))
        return y + h / 2;
    return y + (int) ((double) h * std::abs(end) / (std::abs(start) + std::abs(end)));
}

// A plain bar grows from the low end: the left edge when horizontal, the bottom when vertical. A
// bipolar bar runs between its zero and `pos`, on whichever side the value lies. The one-pixel
// shifts differ by case, so a change to one branch does not carry over to the others.
Classic_Skin::Bar_Span Classic_Skin::bar_span(bool horizontal, bool bipolar, int origin, int length,
                                              float pos, double start, double end)
{
    const bool equal = equal_magnitudes(start, end);
    Bar_Span span{};
    if (horizontal && !bipolar)
        span = { (float) origin + 1, pos + 1 };
    else if (horizontal)
    {
        // Whole-pixel middle: origin 0 and length 101 give 50. With such an odd length a bar to
        // the right ends one pixel early, so pos 80 gives 50..79.
        const float centre = (float) (origin + length / 2);
        if (pos < centre)
            span = equal ? Bar_Span{ pos + 1, centre + 1 } : Bar_Span{ pos, centre };
        else
            span = { centre, length % 2 != 0 ? pos - 1 : pos };
    }
    else if (!bipolar)
        span = { pos - 1, (float) (origin + length - 1) };
    else
    {
        // For origin 0, length 100 and -20..80 the zero is at 80 and one unit of value is 1 pixel.
        // A value at pos 30 then gives a bar from 29 to 80 - 1 + 1 = 80.
        const float zero = (float) fader_zero(origin, length, start, end);
        if (pos < zero)
        {
            // Unequal ends are never both 0, so the step's divisor is not 0 here. A range under
            // one unit would make the step longer than the fader: the bar stops at its end.
            const float step = equal ? 0.0f : (float) ((double) length / (std::abs(start) + std::abs(end)));
            span = { pos - 1, juce::jmin(zero - 1 + step, (float) (origin + length)) };
        }
        else
            span = { zero, equal && length % 2 != 0 ? pos - 1 : pos };
    }
    // The pixel corrections can cross the ends over near zero: in a horizontal bipolar bar of
    // length 101 at pos 50, the span comes out as 50..49 and is turned into 49..50. Callers
    // subtract `from` from `to` for a width, which must not be negative.
    if (span.to < span.from)
        std::swap(span.from, span.to);
    return span;
}

// Half the track thickness is added because the line starts that far below the fader. With h = 100
// and tw = 8, level 127 gives 104, which ends exactly at the fader's top, and level 64 gives 52.
int Classic_Skin::level_line_length(int h, int tw, int level)
{
    return (int) (((float) h + (float) tw / 2) * (float) level / (float) level_top);
}

juce::Colour Classic_Skin::level_line_colour(bool pending)
{
    return pending ? level_waiting : level_confirmed;
}

juce::Colour Classic_Skin::track_shade(juce::Colour track, bool enabled)
{
    // Lays a faint black over the track colour, fainter still when disabled. It is the darker end
    // of the gradient that `track_light` finishes.
    return track.overlaidWith(juce::Colours::black.withAlpha(enabled ? shade_alpha : shade_alpha_disabled));
}

juce::Colour Classic_Skin::track_light(juce::Colour track)
{
    return track.overlaidWith(juce::Colours::black.withAlpha(light_alpha));
}

bool Classic_Skin::draw_linear_slider_background(juce::Slider::LookAndFeelMethods& laf, juce::Graphics& g,
                                                 int x, int y, int w, int h, float pos, float, float,
                                                 juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // The thumb drawing derives its size from the same radius less 2; change both together or the
    // cap no longer fits the track.
    const int tw = laf.getSliderThumbRadius(slider) - 2;
    const float half = (float) tw / 2;
    const bool horizontal = is_horizontal(style);
    const auto track =
        horizontal
            ? juce::Rectangle<float>((float) x, (float) y + (float) h / 2 - half, (float) w, (float) tw)
            : juce::Rectangle<float>((float) x + (float) w / 2 - half, (float) y, (float) tw, (float) h);
    const auto colour = slider.findColour(juce::Slider::trackColourId);
    if (black_track())
    {
        g.setColour(juce::Colours::black);
        g.fillRect(track);
        // A rim, so that the track reads on a black panel too, also when the window is zoomed.
        g.setColour(black_track_rim);
        // Growing the track by the rim's width and rounding outwards keeps the rim outside the
        // track. A track edge at 10.5 moves to 8.5 and then to 8, so the rim covers 8..10.
        g.drawRect(track.expanded((float) black_track_rim_width).getSmallestIntegerContainer(),
                   black_track_rim_width);
    }
    else
    {
        const auto c1 = track_shade(colour, slider.isEnabled());
        const auto c2 = track_light(colour);
        // The gradient runs across the thickness of the track, not along its length.
        g.setGradientFill(horizontal
                              ? juce::ColourGradient::vertical(c1, track.getY(), c2, track.getBottom())
                              : juce::ColourGradient::horizontal(c1, track.getX(), c2, track.getRight()));
        g.fillRect(track);
        g.setColour(colour.contrasting(0.5f));
        g.drawRect(track, 0.5f);
    }

    if (fills_bar())
    {
        const double start = slider.getMinimum(), end = slider.getMaximum();
        // Origin and length follow the fader's axis, so the span can be used directly as x or y
        // when filling.
        const auto span =
            bar_span(horizontal, is_bipolar(slider), horizontal ? x : y, horizontal ? w : h, pos, start, end);
        // Leaves 2 pixels of track on either side of the bar. A track thinner than 4 gets a bar of
        // no thickness instead of a negative one.
        const float thick = juce::jmax(0.0f, (float) tw - 4);
        g.setColour(knob_colour(slider));
        if (horizontal)
            g.fillRect(juce::Rectangle<float>(span.from, track.getY() + 2, span.to - span.from, thick));
        else
            g.fillRect(juce::Rectangle<float>(track.getX() + 2, span.from, thick, span.to - span.from));
    }

    if (!horizontal && laf_keys::get_flag(slider, laf_keys::level_shown))
    {
        const float centre = track.getCentreX();
        // Starts half a thickness below the slider's area, which `level_line_length` allows for.
        const float bottom = (float) (y + h) + half;
        // The level comes from a component property, so it is limited to 0..127 here to keep the
        // line from running past the top of the fader.
        const int length = level_line_length(
            h, tw, juce::jlimit(0, level_top, laf_keys::get_int(slider, laf_keys::level, 0)));
        g.setColour(level_line_colour(laf_keys::get_flag(slider, laf_keys::level_pending)));
        g.drawLine(centre, bottom, centre, bottom - (float) length, 1.0f);
    }
    return true;
}

bool Classic_Skin::draw_linear_slider_thumb(juce::Slider::LookAndFeelMethods& laf, juce::Graphics& g, int x,
                                            int y, int w, int h, float pos, float min_pos, float max_pos,
                                            juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const float tw = (float) (laf.getSliderThumbRadius(slider) - 2);
    const bool enabled = slider.isEnabled();
    // A hovered or dragged cap turns half transparent; a disabled one stays at full alpha.
    const float alpha = enabled && slider.isMouseOverOrDragging() ? 0.5f : 1.0f;
    const float glass = enabled ? 0.8f : 0.3f;
    const auto colour = knob_colour(slider);

    if (style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearVertical)
    {
        if (draws_thumb())
        {
            const bool vertical = style == juce::Slider::LinearVertical;
            // The cap lies across the track: 3 tw wide when vertical, with a height of a tenth of
            // the fader but at most 4 pixels, and 2 tw tall when horizontal. A thumb radius below
            // 2 makes tw negative, hence the lower limits of 0.
            const juce::Rectangle<float> cap =
                vertical
                    ? juce::Rectangle<float>((float) x + (float) w / 2 - 1.5f * tw + 0.5f, pos - 1,
                                             juce::jmax(0.0f, 3 * tw), juce::jmin(0.1f * (float) h, 4.0f))
                    : juce::Rectangle<float>(pos - 0.25f * tw, (float) y + (float) h / 2 - tw + 0.5f,
                                             juce::jmax(0.0f, 0.5f * tw), juce::jmax(0.0f, 2 * tw));
            // The hover alpha is applied before the skin's hook, so an override of
            // `get_thumb_colour` receives it and has to keep it for the fade to show.
            g.setColour(get_thumb_colour(colour.withMultipliedAlpha(alpha)));
            g.fillRect(cap);
            // A light edge, so that a cap as dark as its track still shows where it stands.
            g.setColour((enabled ? cap_edge : cap_edge_disabled).withMultipliedAlpha(alpha));
            g.drawRect(cap, 1.0f);
            if (thumb_has_inner_line())
            {
                const float iw = vertical ? 3 * tw - 2 : 0.5f * tw - 2;
                const float ih = vertical ? 0.5f * tw - 2 : 2 * tw - 2;
                g.setColour(enabled ? inner_line : inner_line_disabled);
                g.fillRect(juce::Rectangle<float>(cap.getX() + 1, cap.getY() + 1, juce::jmax(0.0f, iw),
                                                  juce::jmax(0.0f, ih)));
            }
        }
        // Plain linear styles end here even if the skin draws no thumb, so they never reach the
        // glass shapes below.
        return true;
    }

    const bool horizontal = is_horizontal(style);
    // The sphere marks the current value. It is drawn before the pointers for the minimum and
    // maximum, which therefore lie on top where they meet.
    if (is_three_value(style))
    {
        if (horizontal)
            juce::LookAndFeel_V2::drawGlassSphere(g, pos - tw, (float) y + (float) h / 2 - tw, 2 * tw, colour,
                                                  glass);
        else
            juce::LookAndFeel_V2::drawGlassSphere(g, (float) x + (float) w / 2 - tw, pos - tw, 2 * tw, colour,
                                                  glass);
    }
    // The cast only tests the type of the look-and-feel; the drawing functions are static. Styles
    // that are neither two- nor three-valued draw nothing from here on.
    if ((is_two_value(style) || is_three_value(style)) &&
        dynamic_cast<juce::LookAndFeel_V2*>(&laf) != nullptr)
    {
        if (horizontal)
        {
            // Limits the minimum pointer's offset in a low slider: tw = 10 and h = 20 give 8. That
            // pointer sits above the middle line and the maximum pointer below it, each held back
            // from the slider's outer edge.
            const float sr = juce::jmin(tw, (float) h * 0.4f);
            juce::LookAndFeel_V2::drawGlassPointer(g, min_pos - sr,
                                                   juce::jmax(0.0f, (float) y + (float) h * 0.5f - tw * 2),
                                                   tw * 2, colour, glass, 2);
            juce::LookAndFeel_V2::drawGlassPointer(
                g, max_pos - tw, juce::jmin((float) (y + h) - tw * 2, (float) y + (float) h * 0.5f), tw * 2,
                colour, glass, 4);
        }
        else
        {
            // The same layout turned: the minimum pointer sits left of the middle line and the
            // maximum pointer right of it, and here the limited offset belongs to the maximum.
            const float sr = juce::jmin(tw, (float) w * 0.4f);
            juce::LookAndFeel_V2::drawGlassPointer(g, juce::jmax(0.0f, (float) x + (float) w * 0.5f - tw * 2),
                                                   min_pos - tw, tw * 2, colour, glass, 1);
            juce::LookAndFeel_V2::drawGlassPointer(
                g, juce::jmin((float) (x + w) - tw * 2, (float) x + (float) w * 0.5f), max_pos - sr, tw * 2,
                colour, glass, 3);
        }
    }
    return true;
}
} // namespace nep_gui
