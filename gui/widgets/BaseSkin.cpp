/*
 * Draws buttons, section headers and section titles from a fixed dark palette plus one accent
 * colour per call. The geometry lives in small helpers that derive sizes from the given rectangle
 * or font, and the drawing code takes its positions from them. Title drawing and the A/B area
 * share get_title_layout, so the area follows the dot wherever the title is placed. No state is
 * kept between calls; all input comes through the arguments.
 */
#include "gui/widgets/BaseSkin.h"

namespace nep_gui
{
namespace
{
// The palette of the shared bodies.
const juce::Colour body_top{ 0xff3c3d40 };
const juce::Colour body_bottom{ 0xff151618 };
const juce::Colour shadow{ 0x99000000 };
const juce::Colour hover_veil{ 0x0fffffff };
const juce::Colour edge_light{ 0x24ffffff };
const juce::Colour outline_off{ 0xff050505 };
const juce::Colour header_top{ 0xff1c1d1f };
const juce::Colour header_bottom{ 0xff111213 };
const juce::Colour header_line{ 0x0fffffff };
const juce::Colour dot_off{ 0xff6e7074 }; // light enough to be seen on every header
const juce::Colour dot_hole{ 0xff111213 };
const juce::Colour text_on{ 0xffffffff };
const juce::Colour text_off{ 0xffe8e8e8 };
constexpr juce::uint8 glow_alpha = 0x40;
constexpr juce::uint8 header_strip_alpha = 0xcc;
constexpr float disabled_opacity = 0.45f;

// Rounds to the nearest integer and clamps before the cast, so a value outside 0 to 255 cannot
// wrap round.
juce::uint8 alpha_byte(float value)
{
    return (juce::uint8) juce::jlimit(0, 255, juce::roundToInt(value));
}

void fill_circle(juce::Graphics& g, juce::Point<float> centre, float diameter)
{
    g.fillEllipse(centre.x - diameter / 2, centre.y - diameter / 2, diameter, diameter);
}
} // namespace

// Makes a colour opaque and bright enough for a dark body. A fully transparent colour counts as no
// colour and gives white. The largest channel sets the brightness, with a floor of 0.8: a maximum
// of 64 is about 0.25 and is raised to 0.8, while 230 is about 0.90 and is kept.
juce::Colour Base_Skin::accent(juce::Colour colour)
{
    if (colour.getAlpha() == 0)
        return juce::Colours::white;
    const int top = juce::jmax(colour.getRed(), colour.getGreen(), colour.getBlue());
    return colour.withAlpha((juce::uint8) 0xff).withBrightness(juce::jmax(0.8f, (float) top / 255.0f));
}

// The inset of 1.5 on each side leaves room for the shadow, which is drawn 1.5 lower and so ends
// exactly at the bottom of the rectangle. A 100 by 40 button gets a 97 by 37 body, and tiny sizes
// stop at zero.
juce::Rectangle<float> Base_Skin::body_of(juce::Rectangle<float> r)
{
    return { r.getX() + 1.5f, r.getY() + 1.5f, juce::jmax(r.getWidth() - 3, 0.0f),
             juce::jmax(r.getHeight() - 3, 0.0f) };
}

float Base_Skin::corner_of(juce::Rectangle<float> body)
{
    return 0.14f * juce::jmin(body.getWidth(), body.getHeight());
}

// A height of 40 gives 4.4; below about 27 the minimum of 3 takes over.
float Base_Skin::led_diameter(float height)
{
    return juce::jmax(0.11f * height, 3.0f);
}

// The centre sits 1.1 diameters above the lower edge of the body. For a height of 40 starting at 0
// that is 40 - 1.5 - 4.84 = 33.66, and one more when pressed, to follow the shifted body.
juce::Point<float> Base_Skin::led_centre(juce::Rectangle<float> r, bool down)
{
    const float d = led_diameter(r.getHeight());
    return { r.getX() + r.getWidth() / 2, r.getBottom() - 1.5f - 1.1f * d + (down ? 1.0f : 0.0f) };
}

// Returns false with nothing drawn for a pad, and true once the button has been painted.
bool Base_Skin::draw_button(juce::Graphics& g, juce::Rectangle<float> r, bool on, bool highlighted, bool down,
                            bool is_pad, bool enabled, bool has_led, bool trim_bottom, juce::Colour colour)
{
    if (is_pad)
        return false;
    if (trim_bottom)
        r.setHeight(r.getHeight() - juce::jmin(r.getHeight(), 2.0f));
    // The layer fades the finished button as a whole, so overlapping parts do not show through one
    // another. It has to be closed at the end, so no return may be added in between.
    if (!enabled)
        g.beginTransparencyLayer(disabled_opacity);

    // The alpha of the colour sets how strongly the lit parts show. An alpha of 128 makes lit 128
    // and the centre of the glow 0.35 * 128, about 45. A fully transparent colour gives white at
    // full strength instead of no light.
    const bool transparent = colour.getAlpha() == 0;
    const auto base = transparent ? juce::Colours::white : accent(colour);
    const float factor = transparent ? 1.0f : colour.getFloatAlpha();
    const auto lit = alpha_byte(255 * factor);

    auto body = body_of(r);
    const float c = corner_of(body);
    // The shadow is drawn before the pressed shift, so it stays in place while the body moves down
    // one pixel towards it.
    g.setColour(shadow);
    g.fillRoundedRectangle(body.translated(0, 1.5f), c);
    if (down)
        body.translate(0, 1);
    g.setGradientFill(juce::ColourGradient::vertical(body_top, body.getY(), body_bottom, body.getBottom()));
    g.fillRoundedRectangle(body, c);
    if (on)
    {
        const auto centre = body.getCentre();
        g.setGradientFill(juce::ColourGradient(base.withAlpha(alpha_byte(0.35f * lit)), centre,
                                               base.withAlpha((juce::uint8) 0),
                                               centre.translated(body.getWidth() / 2, 0), true));
        g.fillRoundedRectangle(body, c);
    }
    if (highlighted)
    {
        g.setColour(hover_veil);
        g.fillRoundedRectangle(body, c);
    }
    g.setColour(edge_light);
    // The highlight is shortened by the corner radius at both ends, so it does not run out over
    // the rounded corners.
    g.drawLine(body.getX() + c, body.getY() + 1, body.getRight() - c, body.getY() + 1, 1.0f);

    // The half-pixel inset keeps a stroke one pixel wide inside the body, since strokes are
    // centred on their path.
    const juce::Rectangle<float> outline{ body.getX() + 0.5f, body.getY() + 0.5f,
                                          juce::jmax(body.getWidth() - 1, 0.0f),
                                          juce::jmax(body.getHeight() - 1, 0.0f) };
    g.setColour(on ? base.withAlpha(lit) : outline_off);
    g.drawRoundedRectangle(outline, c, on ? 1.5f : 1.0f);

    if (on && has_led)
    {
        const float d = led_diameter(r.getHeight());
        const auto centre = led_centre(r, down);
        // The LED takes the opaque accent, not the scaled alpha, so it stays bright for a faint
        // colour.
        const auto led = accent(colour);
        g.setColour(led.withAlpha(glow_alpha));
        fill_circle(g, centre, 2.4f * d);
        g.setColour(led);
        fill_circle(g, centre, d);
    }
    if (!enabled)
        g.endTransparencyLayer();
    return true;
}

bool Base_Skin::draw_section_header(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour)
{
    g.setGradientFill(juce::ColourGradient::vertical(header_top, r.getY(), header_bottom, r.getBottom()));
    g.fillRect(r);
    g.setColour(header_line);
    g.fillRect(r.withHeight(1));
    const float h = juce::jmin(r.getHeight(), 2.0f);
    g.setColour(accent(colour).withAlpha(header_strip_alpha));
    g.fillRect(juce::Rectangle<float>(r.getX(), r.getBottom() - h, r.getWidth(), h));
    return true;
}

// Places dot and text as one block. For a font height of 15 the title font is 12 high, the dot
// takes its minimum of 4 and the gap is 4.8 + 4 = 8.8. A text 60 wide makes the block 68.8, so
// centred in a width of 200 the dot starts at 65.6 and the text at 74.4.
Base_Skin::TitleLayout Base_Skin::get_title_layout(juce::Rectangle<float> r, const juce::String& text,
                                                   const juce::Font& font,
                                                   juce::Justification justification) const
{
    TitleLayout layout;
    layout.text = text.toUpperCase();
    layout.font = font.withHeight(font.getHeight() * 0.8f).boldened().withExtraKerningFactor(0.08f);
    // The width is rounded up so that the text area is not narrower than the measured text.
    const float tw = (float) (int) std::ceil(layout.font.getStringWidthFloat(layout.text));
    const float height = layout.font.getHeight();
    const float s = juce::jmax(0.28f * height, 4.0f);
    const float gap = 0.4f * height + s;
    const float total = tw + gap;
    float x = r.getX() + r.getWidth() / 2 - total / 2;
    if (justification.testFlags(juce::Justification::left))
        x = r.getX() + 4;
    else if (justification.testFlags(juce::Justification::right))
        x = r.getRight() - 4 - total;
    layout.dot = { x, r.getY() + r.getHeight() / 2 - s / 2, s, s };
    layout.text_area = { x + gap, r.getY(), tw, r.getHeight() };
    return layout;
}

bool Base_Skin::draw_section_title(juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text,
                                   const juce::Font& font, juce::Justification justification,
                                   juce::Colour colour, bool dirty, bool ab_active)
{
    const auto a = accent(colour);
    const auto layout = get_title_layout(r, text, font, justification);
    const auto dot = layout.dot;
    const auto centre = dot.getCentre();
    // The A/B state is tested first and hides the dirty state: a ring when active, a filled dot
    // when only dirty, a grey dot otherwise.
    if (ab_active)
    {
        g.setColour(a.withAlpha(glow_alpha));
        fill_circle(g, centre, 2.4f * dot.getWidth());
        g.setColour(dot_hole);
        g.fillEllipse(dot);
        g.setColour(a);
        // Insetting by half the stroke width puts the outer edge of the ring on the edge of the
        // dot.
        g.drawEllipse(dot.getX() + 0.75f, dot.getY() + 0.75f, juce::jmax(dot.getWidth() - 1.5f, 0.0f),
                      juce::jmax(dot.getHeight() - 1.5f, 0.0f), 1.5f);
    }
    else if (dirty)
    {
        g.setColour(a.withAlpha(glow_alpha));
        fill_circle(g, centre, 2.4f * dot.getWidth());
        g.setColour(a);
        g.fillEllipse(dot);
    }
    else
    {
        g.setColour(dot_off);
        g.fillEllipse(dot);
    }
    g.setColour(a);
    g.setFont(layout.font);
    g.drawText(layout.text, layout.text_area, juce::Justification::centredLeft, false);
    return true;
}

juce::Rectangle<float> Base_Skin::get_section_ab_area(juce::Rectangle<float> r, const juce::String& text,
                                                      const juce::Font& font,
                                                      juce::Justification justification) const
{
    const auto d = get_title_layout(r, text, font, justification).dot;
    // The area is three dots wide, centred on the dot, and spans the full height of the rectangle,
    // which makes a small dot easier to hit. A dot of width 4 at 65.6 gives 61.6 to 73.6.
    return { d.getX() - d.getWidth(), d.getY() + (d.getHeight() - r.getHeight()) / 2, 3 * d.getWidth(),
             r.getHeight() };
}

// A pad gets no value, matching draw_button, which does not paint pads either.
std::optional<juce::Colour> Base_Skin::get_button_text_colour(bool on, bool is_pad, juce::Colour) const
{
    if (is_pad)
        return std::nullopt;
    return on ? text_on : text_off;
}
} // namespace nep_gui
