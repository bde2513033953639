// Button drawing of the look-and-feel: arrows, skin hand-over, own two-layer shape, text, toggles.
#include "gui/widgets/LookAndFeel.h"

#include "app/AppState.h"
#include "gui/widgets/LookAndFeelKeys.h"
#include "gui/widgets/LookAndFeelRules.h"

namespace nep_gui
{
namespace
{
const juce::Colour shape_outline{ 0xff202020 };
const juce::Colour arrow_colour{ 0xffd4e4ff };
const juce::Colour tick_box_disabled{ 0xff181818 };
const juce::Colour tick_disabled{ 0xff808080 };
constexpr int arrow_size = 14;
constexpr int arrow_x = 10;
constexpr int pad_kind = 1;

/** The 14 x 14 triangles of arrow buttons: a pale blue filled triangle with a soft edge. */
const juce::Image& arrow_image(bool left)
{
    auto make = [](bool points_left) {
        juce::Image image(juce::Image::ARGB, arrow_size, arrow_size, true);
        juce::Graphics g(image);
        juce::Path p;
        if (points_left)
            p.addTriangle(2.5f, 7.0f, 11.5f, 1.5f, 11.5f, 12.5f);
        else
            p.addTriangle(11.5f, 7.0f, 2.5f, 1.5f, 2.5f, 12.5f);
        // The stroke goes under the fill, which covers its inner half, so about 0.75 px of it
        // stays visible as the soft edge.
        g.setColour(arrow_colour.withAlpha(0.35f));
        g.strokePath(p, juce::PathStrokeType(1.5f, juce::PathStrokeType::curved));
        g.setColour(arrow_colour);
        g.fillPath(p);
        return image;
    };
    // Each image is drawn once, on the first call, and then shared by every arrow button.
    static const juce::Image left_image = make(true);
    static const juce::Image right_image = make(false);
    return left ? left_image : right_image;
}

/** The nearest section panel above `c`, or null. */
juce::Component* section_of(const juce::Component& c)
{
    // The walk starts at the parent, so a component that is itself a section is not its own
    // answer.
    for (auto* p = c.getParentComponent(); p != nullptr; p = p->getParentComponent())
        if (laf_keys::get_flag(*p, laf_keys::section))
            return p;
    return nullptr;
}

juce::Component* title_label_of(const juce::Component& section)
{
    // Looks at direct children only and takes the first one flagged, so its position is in the
    // section's own coordinates.
    for (auto* child : section.getChildren())
        if (laf_keys::get_flag(*child, laf_keys::section_title))
            return child;
    return nullptr;
}

/** The button sits in its section's title strip. */
bool in_title_row(const juce::Button& b, const juce::Component* section)
{
    // Only a direct child qualifies: the button and the title must share a parent for the y
    // positions compared below to mean the same.
    if (section == nullptr || b.getParentComponent() != section)
        return false;
    if (!laf_keys::get_flag(*section, laf_keys::title_options) ||
        laf_keys::get_flag(*section, laf_keys::own_title_row))
        return false;
    const auto* title = title_label_of(*section);
    if (title == nullptr)
        return false;
    // True when the two vertical spans overlap; touching is not enough. With a title from 0 to 20,
    // a button starting at 18 is in the row and one starting at 20 is not.
    return title->getY() + title->getHeight() > b.getY() && b.getY() + b.getHeight() > title->getY();
}

juce::Colour app_button_colour()
{
    // Without an application state the answer is fully transparent.
    if (auto* state = nep_app::AppState::m_p_instance)
        return state->get_colours().button;
    return juce::Colours::transparentBlack;
}

bool is_pad(const juce::Component& b)
{
    return laf_keys::get_int(b, laf_keys::button_kind, 0) == pad_kind;
}
} // namespace

void drawButtonShape(juce::Graphics& g, const juce::Path& outline, juce::Colour base, float height, bool)
{
    // The light edge fades with the square of the brightest channel: white gets the full 0.4,
    // while 0xff202020 (32 / 255, about 0.125) gets about 0.006, so dark shapes show almost no
    // edge.
    const float bright = (float) juce::jmax(base.getRed(), base.getGreen(), base.getBlue()) / 255.0f;
    const float alpha = base.getFloatAlpha();
    g.setColour(base);
    g.fillPath(outline);
    g.setColour(juce::Colours::white.withAlpha(laf_rules::alpha_byte(0.4f * alpha * bright * bright)));
    // Moves the outline down by 1, then shrinks it vertically so that the light line falls inside
    // the dark one at both ends. At height 20 the factor is 0.92: the top goes from 0.5 to 1.38
    // and the bottom from 20.5 to 19.78.
    const auto squash = juce::AffineTransform::translation(0, 1).scaled(1.0f, (height - 1.6f) / height);
    g.strokePath(outline, juce::PathStrokeType(1.0f), squash);
    g.setColour(juce::Colours::black.withAlpha(laf_rules::alpha_byte(0.4f * alpha)));
    g.strokePath(outline, juce::PathStrokeType(1.0f));
}

void TonvaneLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                              const juce::Colour& background, bool highlighted, bool down)
{
    // Arrows are drawn before the renderer is asked, so a skin does not replace them. With both
    // flags set, the left arrow wins.
    const bool left = laf_keys::get_flag(button, laf_keys::left_arrow);
    if (left || laf_keys::get_flag(button, laf_keys::right_arrow))
    {
        const auto& image = arrow_image(left);
        g.setOpacity(button.isEnabled() ? 1.0f : 0.5f);
        // The 14 px image is drawn at 7 x 7, centred vertically: in a button 21 high it starts at
        // y = 7.
        g.drawImage(image, arrow_x, (button.getHeight() - image.getHeight() / 2) / 2, image.getWidth() / 2,
                    image.getHeight() / 2, 0, 0, image.getWidth(), image.getHeight());
        return;
    }

    // The renderer is asked directly, not through `skin_chain`: when it declines both calls, the
    // built-in shape below is drawn instead of the fallback renderer's.
    if (auto* renderer = current_renderer())
    {
        if (renderer->draw_text_button(g, button, highlighted, down))
            return;
        auto* section = section_of(button);
        const bool title_row = in_title_row(button, section);
        laf_rules::Button_Colour_Input in;
        in.has_section = section != nullptr;
        if (section != nullptr)
        {
            in.section_colour = laf_keys::get_colour(*section, laf_keys::section_colour);
            in.palette_index = laf_keys::get_int(*section, laf_keys::palette_index, -1);
        }
        in.in_title_row = title_row;
        in.app_button_colour = app_button_colour();
        in.own_colour = laf_keys::get_flag(button, laf_keys::own_colour);
        in.saved_colour = laf_keys::get_colour(button, laf_keys::saved_colour);
        in.is_pad = is_pad(button);
        in.on = button.getToggleState();
        in.alert = laf_keys::get_flag(button, laf_keys::alert);
        in.in_use = laf_keys::get_flag(button, laf_keys::in_use);
        // An alert or in-use button is drawn lit even when its toggle is off; `in.on` keeps the
        // bare toggle state for the accent rule.
        const bool on = in.on || in.in_use || in.alert;
        if (renderer->draw_button(g, button.getLocalBounds().toFloat(), on, highlighted, down, in.is_pad,
                                  button.isEnabled(), laf_keys::get_flag(button, laf_keys::page_button),
                                  title_row, laf_rules::button_accent(in)))
            return;
    }

    const auto base = laf_rules::button_base(background, button.hasKeyboardFocus(true), button.isEnabled(),
                                             highlighted, down);
    // One pixel less, with the path starting at 0.5, keeps the 1 px outline inside the button: at
    // width 80 the path runs from 0.5 to 79.5. A size of 1 or less leaves nothing to draw, and
    // `drawButtonShape` divides by the height.
    const float w = (float) button.getWidth() - 1, h = (float) button.getHeight() - 1;
    if (w <= 0 || h <= 0)
        return;
    const float corner = (float) nep_app::AppState::m_current_skin.button_corner_size;
    const bool cl = button.isConnectedOnLeft(), cr = button.isConnectedOnRight();
    const bool ct = button.isConnectedOnTop(), cb = button.isConnectedOnBottom();
    juce::Path outer, inner;
    // A corner is rounded only if neither side meeting there is connected. A button joined on its
    // left has both left corners square, so a row of joined buttons reads as one bar.
    outer.addRoundedRectangle(0.5f, 0.5f, w, h, corner, corner, !(cl || ct), !(cr || ct), !(cl || cb),
                              !(cr || cb));
    inner.addRoundedRectangle(1.5f, 1.5f, w - 2, h - 2, corner, corner, !(cl || ct), !(cr || ct), !(cl || cb),
                              !(cr || cb));
    // The dark shape goes first; the inner one, inset by 1 px on each side, covers all but a thin
    // rim of it.
    drawButtonShape(g, outer, shape_outline, h);
    drawButtonShape(g, inner, base, h - 2);
    if (laf_keys::get_flag(button, laf_keys::selector) && button.getRadioGroupId() != 0 &&
        button.getToggleState())
    {
        juce::Path ring;
        ring.addRoundedRectangle(3.5f, 3.5f, w - 6, h - 6, corner);
        // No colour is set for the ring: it uses the translucent black that `drawButtonShape` set
        // last, so a change of drawing order there changes the ring too.
        g.strokePath(ring,
                     juce::PathStrokeType(2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
}

juce::Font TonvaneLookAndFeel::getTextButtonFont(juce::TextButton& button, int button_height)
{
    return juce::Font(laf_rules::text_button_font_height(
        button_height, laf_keys::get_int(button, laf_keys::button_font_size, -1)));
}

void TonvaneLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto font = getTextButtonFont(button, button.getHeight());
    g.setFont(font);
    const bool on = button.getToggleState();
    // Later sources override earlier ones: the button's own text colour, then the skin image's,
    // then the renderer's answer.
    auto colour =
        button.findColour(on ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId);

    if (auto* renderer = current_renderer())
    {
        const bool pad = is_pad(button);
        const int kind = laf_keys::get_int(button, laf_keys::button_kind, 0);
        if (auto* images = renderer->get_images();
            images != nullptr && on && juce::isPositiveAndBelow(kind, (int) images->buttons.size()))
            if (images->buttons[(size_t) kind].off.isValid())
                colour = images->buttons[(size_t) kind].on_text_colour;
        const bool dimmed = pad && !on && laf_keys::get_flag(button, laf_keys::in_use);
        juce::Colour own;
        // A lit pad gives up its own colour; `own` then stays transparent, which the test below
        // takes as no colour.
        if (laf_keys::get_flag(button, laf_keys::own_colour) && !(pad && on))
            own = laf_keys::get_colour(button, laf_keys::saved_colour);
        // 0x66 is 102 of 255, so an in-use pad that is off keeps its colour at 40% opacity.
        if (dimmed && own.getAlpha() != 0)
            own = own.withAlpha((juce::uint8) 0x66);
        if (auto asked = renderer->get_button_text_colour(on || dimmed, pad, own))
            colour = *asked;
    }
    g.setColour(laf_rules::with_alpha_times(colour, button.isEnabled() ? 1.0f : 0.5f));

    const auto t = laf_rules::button_text_area(
        button.getWidth(), button.getHeight(), font.getHeight(), button.isConnectedOnLeft(),
        laf_keys::get_int(button, laf_keys::indent_x, -1), laf_keys::get_int(button, laf_keys::indent_y, -1));
    if (t.area.getWidth() <= 0)
        return;
    auto text = button.getButtonText();
    const auto short_text = button.getProperties()[laf_keys::short_text].toString();
    // The width is measured as one line and rounded up: 60.2 counts as 61 and does not fit an area
    // of 60, so the short text is used although two lines are allowed.
    if (short_text.isNotEmpty() && (int) std::ceil(font.getStringWidthFloat(text)) > t.area.getWidth())
        text = short_text;
    g.drawFittedText(text, t.area, juce::Justification::centred, 2);
}

void TonvaneLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted,
                                          bool down)
{
    if (button.hasKeyboardFocus(true))
    {
        g.setColour(button.findColour(juce::TextEditor::focusedOutlineColourId));
        g.drawRect(0, 0, button.getWidth(), button.getHeight());
    }
    const auto* prop = button.getProperties().getVarPointer(laf_keys::font_size);
    const float font_size =
        laf_rules::toggle_font_size(button.getHeight(), prop != nullptr ? (float) *prop : -1.0f);
    const bool has_text = button.getButtonText().isNotEmpty();
    const auto box = laf_rules::tick_box_size(button.getWidth(), button.getHeight(), font_size, has_text,
                                              laf_keys::get_flag(button, laf_keys::square, true));
    const bool enabled = button.isEnabled();
    drawTickBox(g, button, 4, ((float) button.getHeight() - box.y) * 0.5f, box.x, box.y,
                button.getToggleState(), enabled, highlighted, down);
    if (!has_text)
        return;
    g.setColour(
        button.findColour(juce::ToggleButton::textColourId).withMultipliedAlpha(enabled ? 1.0f : 0.5f));
    g.setFont(font_size);
    // The text starts 5 px after the box width and ends 2 px before the right edge: with a box of
    // 16 in a button 100 wide, it runs from 21 to 98.
    const int t = (int) box.x;
    g.drawFittedText(button.getButtonText(), t + 5, 0, button.getWidth() - t - 7, button.getHeight(),
                     juce::Justification::centredLeft, 10);
}

void TonvaneLookAndFeel::drawTickBox(juce::Graphics& g, juce::Component& c, float x, float y, float w,
                                     float h, bool ticked, bool enabled, bool, bool)
{
    // The square follows the width and is centred vertically: for w = h = 20 the side is 18 and
    // the top lies 1 px below y.
    const float side = w * 0.9f;
    const float top = y + (h - side) * 0.5f;
    bool hot = false;
    if (c.isEnabled())
        for (auto& source : juce::Desktop::getInstance().getMouseSources())
            if (source.getComponentUnderMouse() == &c && (source.isDragging() || !source.isTouch()))
                hot = true;
    g.setColour(enabled ? c.findColour(juce::TextButton::buttonColourId)
                              .withAlpha(hot ? (juce::uint8) 255 : laf_rules::alpha_byte(0.4f))
                        : tick_box_disabled);
    g.fillRect(x, top, side, side);
    if (ticked)
    {
        g.setColour(enabled ? c.findColour(juce::ToggleButton::tickColourId) : tick_disabled);
        // The tick is a smaller square inset by 2 px on each side; the floor of 0 covers boxes
        // with sides under 4.
        const float inner = juce::jmax(side - 4, 0.0f);
        g.fillRect(x + 2, top + 2, inner, inner);
    }
}
} // namespace nep_gui
