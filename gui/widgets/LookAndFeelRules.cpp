/*
 * Works out the sizes, positions, fonts and colours the look-and-feel paints with, from plain
 * values and flags, without drawing or keeping state between calls. A caller passes measurements
 * or a filled input struct and gets back a rectangle, colour or font. Some functions build on
 * others: the option and base button colours use brightness and with_alpha_times, and the text
 * functions run from widest_line through fitted_font to fitted_text_area. In several inputs -1
 * means that nothing was set and a default is derived.
 */
#include "gui/widgets/LookAndFeelRules.h"

#include <algorithm>
#include <cmath>

namespace nep_gui::laf_rules
{
namespace
{
const juce::Colour option_off_for_white{ 0xff202020 };
constexpr float option_off_factor = 0.526316f; // 1 / 1.9
constexpr int max_thumb = 7;
constexpr int button_font_default = 20;

int clamp0(int v)
{
    return juce::jmax(0, v);
}

bool is_rotary(juce::Slider::SliderStyle s)
{
    return s == juce::Slider::Rotary || s == juce::Slider::RotaryHorizontalDrag ||
           s == juce::Slider::RotaryVerticalDrag || s == juce::Slider::RotaryHorizontalVerticalDrag;
}

bool is_horizontal_linear(juce::Slider::SliderStyle s)
{
    return s == juce::Slider::LinearHorizontal || s == juce::Slider::TwoValueHorizontal ||
           s == juce::Slider::ThreeValueHorizontal;
}

bool is_vertical_linear(juce::Slider::SliderStyle s)
{
    return s == juce::Slider::LinearVertical || s == juce::Slider::TwoValueVertical ||
           s == juce::Slider::ThreeValueVertical;
}

// The height loses no more than it has, so a strip taller than the rectangle leaves height 0, with
// the top still moved by the full amount: height 10 less 18 gives 0.
void shrink_top(juce::Rectangle<int>& r, int by)
{
    const int take = juce::jmin(by, r.getHeight());
    r.setY(r.getY() + by);
    r.setHeight(r.getHeight() - take);
}
} // namespace

juce::uint8 alpha_byte(float value)
{
    if (value <= 0)
        return 0;
    if (value >= 1)
        return 255;
    return (juce::uint8) juce::roundToInt(value * 255);
}

juce::Colour with_alpha_times(juce::Colour c, float factor)
{
    return c.withAlpha((juce::uint8) juce::jlimit(0, 255, juce::roundToInt((float) c.getAlpha() * factor)));
}

juce::Colour brightened(juce::Colour c, float amount)
{
    auto up = [amount](juce::uint8 v) {
        // Works on the distance to 255, so a channel nears white without wrapping: 100 brightened
        // by 0.08 has distance 155, which becomes 143 after the division, and 255 - 143 gives 112.
        return (juce::uint8)(255 - (int) ((float) (255 - v) / (1 + amount)));
    };
    return juce::Colour(up(c.getRed()), up(c.getGreen()), up(c.getBlue()), c.getAlpha());
}

juce::Colour darkened(juce::Colour c, float amount)
{
    auto down = [amount](juce::uint8 v) { return (juce::uint8)(int) ((float) v / (1 + amount)); };
    return juce::Colour(down(c.getRed()), down(c.getGreen()), down(c.getBlue()), c.getAlpha());
}

float brightness(juce::Colour c)
{
    return (0.299f * c.getRed() + 0.587f * c.getGreen() + 0.114f * c.getBlue()) / 255.0f;
}

juce::Rectangle<int> alert_icon_bounds(juce::Rectangle<int> text_area, int text_height)
{
    constexpr int margin = 8, smallest = 16;
    // The upper limit is applied last, so a short text area wins over the smallest side. In an
    // area 100 high, text 40 high gives 40 and text 10 high gives 16; an area 12 high gives 4.
    const int side =
        juce::jlimit(0, juce::jmax(0, text_area.getHeight() - margin),
                     juce::jmax(smallest, juce::jmin(alert_icon_column - 2 * margin, text_height)));
    return { text_area.getX() + (alert_icon_column - side) / 2, text_area.getY() + margin / 2, side, side };
}

int slider_thumb_radius(int width, int height)
{
    return juce::jmin(max_thumb, height / 2, width / 2) + 2;
}

int label_reserve(int t, bool label_row, bool combo_row)
{
    if (label_row && combo_row)
        return 2 * t + 5;
    if (label_row || combo_row)
        return t + 3;
    return 0;
}

juce::Slider::SliderLayout slider_layout(juce::Slider::SliderLayout layout, const Slider_Layout_Input& in)
{
    using S = juce::Slider;
    auto& knob = layout.sliderBounds;
    auto& box = layout.textBoxBounds;
    const int r = in.thumb_radius;
    const int reserve = in.own_slider ? in.reserve : 0;

    if (in.style == S::LinearBar || in.style == S::LinearBarVertical)
        return layout;
    if (in.style == S::IncDecButtons)
    {
        knob.setX(knob.getX() - r);
        knob.setWidth(knob.getWidth() + 2 * r);
        return layout;
    }
    if (is_horizontal_linear(in.style))
    {
        // JUCE's layout has already indented a horizontal slider by the thumb radius; this gives
        // the indent back before the margins below are taken. At 200 wide and radius 9, x 9 and
        // width 182 become 0 and 200.
        knob.setX(knob.getX() - r);
        knob.setWidth(knob.getWidth() + 2 * r);
        shrink_top(knob, reserve);
        if (in.own_slider && in.combo_row)
        {
            knob.setX(knob.getX() + 3);
            knob.setWidth(clamp0(knob.getWidth() - 6));
        }
        if (in.box == S::TextBoxRight)
            knob.setWidth(clamp0(knob.getWidth() - 3));
        else if (in.box == S::TextBoxLeft)
        {
            knob.setX(knob.getX() + 3);
            knob.setWidth(clamp0(knob.getWidth() - 3));
        }
        knob.setX(knob.getX() + 8);
        knob.setWidth(clamp0(knob.getWidth() - 16));
        return layout;
    }
    if (is_vertical_linear(in.style))
    {
        if (in.own_slider)
        {
            // The bottom edge ends 3 pixels lower while the height can cover the cut: a reserve of
            // 31 moves the top by 21 and takes off 18. A reserve below 13 makes the cut negative,
            // so the height grows.
            knob.setY(knob.getY() + reserve - 10);
            knob.setHeight(clamp0(knob.getHeight() - juce::jmin(reserve - 13, knob.getHeight())));
        }
        knob = knob.reduced(1);
        return layout;
    }
    if (is_rotary(in.style))
    {
        shrink_top(knob, reserve);
        if (in.box == S::TextBoxAbove || in.box == S::TextBoxBelow)
        {
            if (in.text_box_in_knob)
            {
                // Needs the height before the box's share is added below. With 80 pixels left and
                // a reserve of 16 the box starts at 56; once a 20-pixel box has grown the knob to
                // 100, both are centred at 66.
                box.setY(knob.getHeight() / 2 + reserve);
                knob.setY(reserve);
            }
            else if (in.box == S::TextBoxAbove)
            {
                knob.setY(knob.getY() - 5);
                knob.setHeight(knob.getHeight() - juce::jmin(3, knob.getHeight()));
            }
            // JUCE's layout took the box's height off the knob, limited so that 15 pixels remain.
            // The same limit here gives back just that amount, and nothing for a slider lower than
            // 15.
            knob.setHeight(knob.getHeight() +
                           juce::jmax(0, juce::jmin(in.component_height - 15, in.text_box_height)));
        }
        knob = knob.reduced(1);
        return layout;
    }
    return layout;
}

juce::Rectangle<int> bar_rectangle(bool vertical, bool centred, int x, int y, int width, int height, int pos)
{
    // A plain vertical bar fills from pos down to 1 + height, which is the lower edge of a bar
    // whose y is 1. A centred one of height 100 fills rows 20 to 49 for pos 20.
    juce::Rectangle<int> r;
    if (vertical && centred)
    {
        const int mid = height / 2;
        if (pos < mid)
            r = { x, pos, width, mid - pos };
        else
            r = { x, mid, width, pos - (height - mid) };
    }
    else if (vertical)
        r = { x, pos, width, 1 + height - pos };
    else
        r = { x, y, pos - x, height };
    // A negative extent spans the same area the other way.
    if (r.getWidth() < 0)
        r = { r.getX() + r.getWidth(), r.getY(), -r.getWidth(), r.getHeight() };
    // Happens when pos lies past the lower end: height 100 and pos 103 give y 103 and height -2,
    // turned into y 101 and height 2.
    if (r.getHeight() < 0)
        r = { r.getX(), r.getY() + r.getHeight(), r.getWidth(), -r.getHeight() };
    return r;
}

float text_button_font_height(int button_height, int own_size)
{
    const int size = own_size != -1 ? std::abs(own_size) : button_font_default;
    return juce::jlimit(0.1f, 10000.0f, juce::jmin((float) button_height * 0.7f, (float) size));
}

Button_Text_Area button_text_area(int width, int height, float font_height, bool connected_left, int own_side,
                                  int own_vertical)
{
    Button_Text_Area t;
    t.vertical = own_vertical != -1 ? own_vertical : juce::jmin(4, juce::roundToInt((float) height * 0.3f));
    const int corner = juce::jmin(width, height) / 2;
    const int font_part = juce::roundToInt(font_height * 0.6f);
    // A 100 x 24 button with font height 16.8 has font_part 10 and corner 12, so the side is 8, or
    // 5 when joined at the left.
    t.side =
        own_side != -1 ? own_side : juce::jmin(font_part, connected_left ? 2 + corner / 4 : 2 + corner / 2);
    const int text_width = width - 2 * t.side;
    if (text_width > 0)
        t.area = { t.side, t.vertical, text_width, height - 2 * t.vertical };
    return t;
}

float toggle_font_size(int height, float property_size)
{
    if (property_size == -1)
        return juce::jmin((float) height * 0.75f, 15.0f);
    return property_size;
}

juce::Point<float> tick_box_size(int width, int height, float font_size, bool has_text, bool square)
{
    if (has_text)
        return { font_size * 1.1f, font_size * 1.1f };
    if (square)
    {
        const float side = (float) juce::jmin(width - 4, height);
        return { side, side };
    }
    return { (float) (width - 4), (float) (height - 4) };
}

Combo_Geometry combo_geometry(const Combo_Input& in)
{
    Combo_Geometry c;
    if (in.multi && in.has_label)
    {
        if (in.label_left)
            c.left = in.label_w;
        else
            c.top = in.label_h + in.label_gap;
    }
    // An own height comes first, then the font size, then what is left below the caption. The
    // first two are not limited to the component's height.
    if (in.multi && in.box_height != -1)
        c.box_height = in.box_height;
    else if (in.font_size != -1)
        c.box_height = in.font_size + (in.multi ? in.label_gap : 0);
    else
        c.box_height = clamp0(in.height - c.top);
    // A multi combo of 100 x 40 with a caption 14 high above it and a gap of 2 has top 16, box
    // height 24, arrow 16 and text 84 wide.
    c.arrow = clamp0(juce::jmin(c.box_height, 16));
    c.box = { c.left, c.top, clamp0(in.width - c.left), c.box_height };
    const bool arrow = !in.multi || in.arrow;
    if (arrow)
        c.arrow_area = { in.width - c.arrow, c.top, c.arrow, c.box_height };
    c.text = { c.left, c.top, clamp0(in.width - c.left - (arrow ? c.arrow : 0)), c.box_height };
    return c;
}

float combo_font_height(int combo_height, int label_above_offset, int font_size, Form form)
{
    const float available = (float) (combo_height - label_above_offset);
    float size = 0;
    switch (form)
    {
    case Form::desktop:
        size = juce::jmin(available * 0.85f, font_size != -1 ? (float) font_size : 16.0f);
        break;
    case Form::phone:
        size = juce::jmin(available, font_size != -1 ? (float) font_size : 15.0f);
        break;
    case Form::tablet:
        size = juce::jmin(available, font_size != -1 ? (float) font_size : 20.0f);
        break;
    }
    return juce::jlimit(0.1f, 10000.0f, size - 2);
}

Option_Colours option_button_colours(juce::Colour k)
{
    Option_Colours c;
    c.on = k;
    // Scaled like other colours, white would give a mid grey of 134. The comparison includes
    // alpha, so a translucent white is still scaled.
    if (k == juce::Colours::white)
        c.off = option_off_for_white;
    else
    {
        auto part = [](juce::uint8 v) { return (juce::uint8)(int) ((float) v * option_off_factor); };
        c.off = juce::Colour(part(k.getRed()), part(k.getGreen()), part(k.getBlue()), k.getAlpha());
    }
    // The two faces can need different text: orange 255, 165, 0 has brightness 0.68 and gets
    // black, while its off face 134, 86, 0 has about 0.36 and gets white.
    c.text_on = brightness(k) <= 0.5f ? juce::Colours::white : juce::Colours::black;
    c.text_off = brightness(c.off) <= 0.5f ? juce::Colours::white : juce::Colours::black;
    return c;
}

juce::Colour button_accent(const Button_Colour_Input& in)
{
    juce::Colour c;
    if (in.has_section && !in.in_title_row && in.palette_index != -1)
        c = in.section_colour;
    // A default Colour is fully transparent, so this catches the case where no section colour was
    // taken, and a section colour with alpha 0 too.
    if (c.getAlpha() == 0)
        c = in.app_button_colour;
    if (in.own_colour && !(in.is_pad && in.on))
        c = in.saved_colour;
    // Alert comes last and replaces the colours chosen above, at full alpha even when the button
    // is in use. The in-use case sets the alpha to 102 instead of scaling it.
    if (in.alert)
        c = juce::Colour(0xffff0000);
    else if (in.in_use && !in.on)
        c = c.withAlpha((juce::uint8) 0x66);
    return c;
}

juce::Colour button_base(juce::Colour background, bool focused, bool enabled, bool highlighted, bool down)
{
    auto base =
        with_alpha_times(background.withMultipliedSaturation(focused ? 1.3f : 0.9f), enabled ? 0.9f : 0.5f);
    if (down)
        return base.contrasting(0.2f);
    if (highlighted)
        return base.contrasting(0.1f);
    return base;
}

float widest_line(const juce::Font& font, const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines(text);
    float widest = 0.0f;
    for (auto& line : lines)
        widest = std::max(widest, font.getStringWidthFloat(line));
    return widest;
}

juce::Font fitted_font(const juce::Font& font, const juce::String& text, juce::Rectangle<int> area)
{
    const float width = widest_line(font, text);
    // A font already at or below the smallest height is handed back as it is, so it is not
    // enlarged.
    if (width <= (float) area.getWidth() || font.getHeight() <= smallest_font_height || width <= 0.0f)
        return font;
    // Widths grow with the height: the height at which the widest line just fits.
    const float height = std::floor(font.getHeight() * (float) area.getWidth() / width * 2.0f) / 2.0f;
    return font.withHeight(std::max(height, smallest_font_height));
}

juce::String word_wrapped(const juce::Font& font, const juce::String& text, float width)
{
    juce::StringArray lines, out;
    lines.addLines(text);
    for (auto& line : lines)
    {
        juce::String current;
        for (auto& word : juce::StringArray::fromTokens(line, " ", {}))
        {
            if (word.isEmpty())
                continue;
            const auto longer = current.isEmpty() ? word : current + " " + word;
            // With room for ten letters of equal width, "set the filter type" becomes "set the",
            // "filter" and "type".
            if (current.isNotEmpty() && font.getStringWidthFloat(longer) > width)
            {
                out.add(current);
                current = word;
            }
            else
                current = longer;
        }
        // Runs for a source line without words as well, so blank lines survive.
        out.add(current);
    }
    return out.joinIntoString("\n");
}

bool lines_fit(const juce::Font& font, const juce::String& text, juce::Rectangle<int> area)
{
    juce::StringArray lines;
    lines.addLines(text);
    const int room = std::max(1, (int) ((float) area.getHeight() / font.getHeight()));
    return lines.size() <= room && widest_line(font, text) <= (float) area.getWidth();
}

juce::Rectangle<int> fitted_text_area(juce::Rectangle<int> bounds, juce::BorderSize<int> border,
                                      const juce::Font& font, const juce::String& text)
{
    const auto inside = border.subtractedFrom(bounds);
    const auto fitted = fitted_font(font, text, inside);
    if (widest_line(fitted, text) <= (float) inside.getWidth())
        return inside;
    // The extra room is sideways only; top and height stay inside the border. A label 100 wide
    // with 5 at either side goes from 90 to 98.
    return { bounds.getX() + 1, inside.getY(), std::max(bounds.getWidth() - 2, 0), inside.getHeight() };
}
} // namespace nep_gui::laf_rules
