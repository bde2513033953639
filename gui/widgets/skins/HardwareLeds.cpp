/*
 * Works out how lit each LED of a knob ring or fader row is, places and paints the dots, and
 * paints the drum pads and picks button text colours. Ring and row both give each LED a proportion
 * from 0 to 1, ask led_intensity how lit it is for the control's value, and pass the answer to
 * draw_led. The ring shares its angle mapping with the knob pointer from KnobCap, so the two
 * agree. Nothing is kept between calls here.
 */
#include "gui/widgets/skins/HardwareLeds.h"

#include <cmath>

namespace nep_gui
{
namespace
{
namespace led_palette
{
const juce::Colour led_unlit{ 0xff2a2c2e };
const juce::Colour fader_groove{ 0xff4a4c50 };
const juce::Colour fader_cursor{ 0xffe8e8e8 };
// A solid grey, because the fader cursor is painted after the transparency layer has ended and the
// dimming does not reach it.
const juce::Colour fader_cursor_disabled{ 0xffa8a8a8 };
const juce::Colour fader_cursor_edge{ 0xff000000 };
const juce::Colour pad_base{ 0xff111214 };
const juce::Colour pad_rim_unlit{ 0xff3a3b3f };
const juce::Colour pad_highlight{ 0x0dffffff };
const juce::Colour pad_text_dark{ 0xff1a1a1a };
const juce::Colour pad_text_unlit{ 0xffd0d0d0 };
const juce::Colour button_text_off{ 0xffe8e8e8 };
const juce::Colour white{ 0xffffffff };
} // namespace led_palette

// The proportion between neighbouring ring LEDs. It has to stay 1 / (ring_led_count - 1), or the
// partly lit LED no longer matches the value.
constexpr float ring_led_step = 1.0f / 20.0f;
constexpr float centred = 0.0005f; // a control this close to its zero lights nothing

juce::Colour lighter(juce::Colour c)
{
    // Divides the distance to 255 by 1.3, so 0 becomes 58 and 255 stays 255.
    auto up = [](juce::uint8 v) { return (juce::uint8)(255 - (255 - v) / 1.3f); };
    return juce::Colour(up(c.getRed()), up(c.getGreen()), up(c.getBlue()), c.getAlpha());
}

juce::Colour darker(juce::Colour c)
{
    auto down = [](juce::uint8 v) { return (juce::uint8)(v / 1.3f); };
    return juce::Colour(down(c.getRed()), down(c.getGreen()), down(c.getBlue()), c.getAlpha());
}

/** The rim of a pad face: a glow line when lit, then its outline. */
void draw_pad_rim(juce::Graphics& g, juce::Rectangle<float> p, float corner, float b, bool lit,
                  juce::Colour colour)
{
    if (lit)
    {
        // The glow is centred b / 2 inside the edge and is 2 b wide. With b = 2 it runs from 1 px
        // outside `p` to 3 px inside; the outline drawn after it covers the part from 1 px to 3 px
        // inside.
        g.setColour(colour.withAlpha((juce::uint8) 0x4c));
        g.drawRoundedRectangle(p.reduced(b / 2.0f), corner, 2.0f * b);
    }
    g.setColour(lit ? colour : led_palette::pad_rim_unlit);
    g.drawRoundedRectangle(p.reduced(b), corner, b);
}

void draw_pad_face(juce::Graphics& g, Hardware_Model model, juce::Rectangle<float> p, float corner, float b,
                   bool lit, juce::Colour colour)
{
    // vurarazevi alone gets a filled face, a radial gradient when lit and a 10 % tint when not;
    // the other model shows the pad base inside the rim.
    if (model == Hardware_Model::vurarazevi)
    {
        const auto face = p.reduced(b / 2.0f);
        if (lit)
            g.setGradientFill(
                juce::ColourGradient(lighter(colour), p.getCentre(), darker(colour), p.getTopLeft(), true));
        else
            g.setColour(colour.withAlpha((juce::uint8) 0x1a));
        g.fillRoundedRectangle(face, corner);
    }
    draw_pad_rim(g, p, corner, b, lit, colour);
}
} // namespace

float led_intensity(float p, float z, float t, float q)
{
    const float l = std::abs(p - z);
    if (l < centred)
        return 0.0f;
    const float r = std::abs(t - z);
    // The product is 0 for an LED exactly at the zero, which belongs to neither side; the test on
    // `r` lets it light for values on both sides.
    const bool same_side = (t - z) * (p - z) > 0.0f;
    // An LED no farther from the zero than the value is full, and the next one out fades in over
    // one step. With p = 0.52, z = 0 and q = 0.05, the LED at 0.50 gives 1.4, cut to 1, the one at
    // 0.55 gives 0.4 and the one at 0.60 stays dark. `q` must not be 0.
    if (r <= 0.0001f || same_side)
        return juce::jlimit(0.0f, 1.0f, (l - r) / q + 1.0f);
    return 0.0f;
}

juce::Colour led_colour(std::optional<juce::Colour> rotary_fill, std::optional<juce::Colour> thumb,
                        std::optional<juce::Colour> accent, juce::Colour looked_up)
{
    // Only presence counts: an optional holding a fully transparent colour still wins over the
    // ones after it.
    if (rotary_fill)
        return *rotary_fill;
    if (thumb)
        return *thumb;
    if (accent)
        return *accent;
    return looked_up;
}

juce::Point<float> ring_led_centre(juce::Point<float> centre, float s, int i)
{
    const float angle = hardware_knob_angle((float) i / (float) (ring_led_count - 1));
    const float radius = 0.46f * s;
    // Angles run clockwise from 12 o'clock and y grows downwards, hence the minus before the
    // cosine. LED 10 has angle 0 and sits straight above the centre.
    return { centre.x + radius * std::sin(angle), centre.y - radius * std::cos(angle) };
}

float Led_Fader_Layout::offset(int i) const
{
    const float t = count > 1 ? (float) i / (float) (count - 1) : 0.0f;
    return t * span + diameter / 2.0f;
}

Led_Fader_Layout led_fader_layout(float thickness, float length, bool bipolar)
{
    const float d0 = juce::jlimit(1.5f, 4.0f, 0.175f * thickness);
    const float spacing = 0.35f * thickness < 3.0f ? 3.3f : std::min(0.35f * thickness, 8.0f) * 1.1f;
    const int e = std::max((int) ((length - d0) / spacing), 4);
    // `e` counts gaps, so e + 1 LEDs fit; a bipolar row with an odd `e` gives up one LED to get a
    // middle one. A bipolar fader 20 thick and 200 long has d0 = 3.5 and spacing 7.7, so e = 25
    // and it gets 25 LEDs, with LED 12 at offset 100. A unipolar one gets 26.
    const int count = bipolar && e % 2 == 1 ? e : e + 1;
    // On a short fader the dots shrink, so that together they fill at most half of the length.
    const float d = std::min(length / (2.0f * (float) count), d0);
    return { count, d, std::max(length - d, 1.0f) };
}

void draw_led(juce::Graphics& g, juce::Point<float> centre, float diameter, float intensity,
              juce::Colour colour)
{
    if (intensity > 0.0f)
    {
        const float glow = 2.4f * diameter;
        g.setColour(colour.withAlpha((juce::uint8) juce::roundToInt(255.0f * 0.25f * intensity)));
        g.fillEllipse(juce::Rectangle<float>(glow, glow).withCentre(centre));
    }
    g.setColour(led_palette::led_unlit.interpolatedWith(colour, intensity));
    g.fillEllipse(juce::Rectangle<float>(diameter, diameter).withCentre(centre));
}

void draw_led_ring(juce::Graphics& g, juce::Rectangle<int> area, const Hardware_Control& c)
{
    const auto centre = area.toFloat().getCentre();
    const float s = (float) std::min(area.getWidth(), area.getHeight());
    const float z = c.bipolar ? c.zero : 0.0f;
    for (int i = 0; i < ring_led_count; ++i)
    {
        const float t = (float) i / (float) (ring_led_count - 1);
        draw_led(g, ring_led_centre(centre, s, i), 0.045f * s, led_intensity(c.pos, z, t, ring_led_step),
                 c.led);
    }
}

void draw_hardware_knob(juce::Graphics& g, juce::Rectangle<int> area, const Hardware_Control& c,
                        Hardware_Model model, Knob_Cap_Cache& caps)
{
    // The layer fades ring and body as one picture, so overlapping shapes do not show through each
    // other. The end below must keep the same condition as this begin.
    if (!c.enabled)
        g.beginTransparencyLayer(hardware_disabled_opacity);
    draw_led_ring(g, area, c);
    const float s = (float) std::min(area.getWidth(), area.getHeight());
    draw_knob_body(g, model, area.toFloat().getCentre(), s, hardware_knob_angle(c.pos), caps);
    if (!c.enabled)
        g.endTransparencyLayer();
}

void draw_led_fader(juce::Graphics& g, juce::Rectangle<int> area, const Hardware_Control& c, bool vertical)
{
    const auto r = area.toFloat();
    const float thickness = vertical ? r.getWidth() : r.getHeight();
    const float length = vertical ? r.getHeight() : r.getWidth();
    const auto layout = led_fader_layout(thickness, length, c.bipolar);
    const float z = c.bipolar ? c.zero : 0.0f;
    const float q = 1.0f / (float) std::max(layout.count - 1, 1);

    // The LEDs sit in a groove that shows where the fader runs on any panel, also when the
    // fader is disabled (its LEDs are dimmed then, not the groove and the cursor).
    const int groove = (int) std::ceil(layout.diameter) + 2;
    const int middle = juce::roundToInt(vertical ? r.getCentreX() : r.getCentreY()) - groove / 2;
    g.setColour(led_palette::fader_groove);
    g.fillRect(vertical ? juce::Rectangle<int>(middle, area.getY(), groove, area.getHeight())
                        : juce::Rectangle<int>(area.getX(), middle, area.getWidth(), groove));
    if (!c.enabled)
        g.beginTransparencyLayer(hardware_disabled_opacity);
    for (int i = 0; i < layout.count; ++i)
    {
        const float along = layout.offset(i);
        const juce::Point<float> centre = vertical ? juce::Point<float>(r.getCentreX(), r.getBottom() - along)
                                                   : juce::Point<float>(r.getX() + along, r.getCentreY());
        const float t = layout.count > 1 ? (float) i / (float) (layout.count - 1) : 0.0f;
        draw_led(g, centre, layout.diameter, led_intensity(c.pos, z, t, q), c.led);
    }
    // A light cursor across the groove at the value, as the LEDs alone show nothing at the zero.
    const float at = c.pos * layout.span + layout.diameter / 2.0f;
    const float across = std::min(thickness, (float) groove + 6.0f);
    const auto cursor =
        vertical ? juce::Rectangle<float>(across, 2.0f).withCentre({ r.getCentreX(), r.getBottom() - at })
                 : juce::Rectangle<float>(2.0f, across).withCentre({ r.getX() + at, r.getCentreY() });
    if (!c.enabled)
        g.endTransparencyLayer();
    g.setColour(led_palette::fader_cursor_edge);
    g.fillRect(cursor.expanded(1.0f));
    g.setColour(c.enabled ? led_palette::fader_cursor : led_palette::fader_cursor_disabled);
    g.fillRect(cursor);
}

void draw_hardware_pad(juce::Graphics& g, juce::Rectangle<float> r, bool lit, bool highlighted, bool enabled,
                       juce::Colour accent, Hardware_Model model)
{
    // A button under 4 px wide or high gives an empty face, not one of negative size.
    const juce::Rectangle<float> p{ r.getX() + 2.0f, r.getY() + 2.0f, std::max(r.getWidth() - 4.0f, 0.0f),
                                    std::max(r.getHeight() - 4.0f, 0.0f) };
    const float shorter = std::min(p.getWidth(), p.getHeight());
    const float corner = 0.08f * shorter;

    if (!enabled)
        g.beginTransparencyLayer(hardware_disabled_opacity);
    g.setColour(led_palette::pad_base);
    g.fillRoundedRectangle(p, corner);
    draw_pad_face(g, model, p, corner, std::max(0.05f * shorter, 1.5f), lit, accent);
    if (highlighted)
    {
        g.setColour(led_palette::pad_highlight);
        g.fillRoundedRectangle(p, corner);
    }
    if (!enabled)
        g.endTransparencyLayer();
}

juce::Colour hardware_button_text_colour(bool on, bool is_pad, juce::Colour colour, juce::Colour accent,
                                         Hardware_Model model)
{
    // With a colour of alpha 0 the brightness test is skipped and the model decides the text
    // colour further down.
    if (on && is_pad && colour.getAlpha() != 0)
    {
        const auto mix = led_palette::pad_base.interpolatedWith(accent, colour.getFloatAlpha());
        const float rr = mix.getFloatRed(), gg = mix.getFloatGreen(), bb = mix.getFloatBlue();
        // Green weighs most and blue least: a full green accent at full alpha gives 0.83 and dark
        // text, a full blue one 0.26 and white text.
        const float brightness = std::sqrt(0.241f * rr * rr + 0.691f * gg * gg + 0.068f * bb * bb);
        return brightness > 0.55f ? led_palette::pad_text_dark : led_palette::white;
    }
    if (is_pad)
    {
        if (!on)
            return led_palette::pad_text_unlit;
        return model == Hardware_Model::vurarazevi ? led_palette::pad_text_dark : led_palette::white;
    }
    return on ? led_palette::white : led_palette::button_text_off;
}
} // namespace nep_gui
