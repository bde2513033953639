// Labels, section titles, combo boxes, alerts, progress bars, bubbles, tooltips and option
// buttons of the look-and-feel.
#include "gui/widgets/LookAndFeel.h"
#include "gui/widgets/CoverRepaint.h"

#include "app/AppState.h"
#include "app/AudioApp_Interface.h"
#include "gui/widgets/IdleTimers.h"
#include "gui/widgets/LookAndFeelKeys.h"
#include "gui/widgets/LookAndFeelRules.h"

namespace nep_gui
{
namespace
{
const juce::Colour dimmed_title{ 0xff808080 };
const juce::Colour alert_button{ 0xff505050 };
// The alert icons: a notice, a failure and a question, each a sign on a shape of its own colour.
const juce::Colour icon_info{ 0xff3b7dd8 };
const juce::Colour icon_warning{ 0xffe8a317 };
const juce::Colour icon_question{ 0xff2e9e6e };
const juce::Colour icon_sign_light{ 0xffffffff };
const juce::Colour icon_sign_dark{ 0xff1a1a1a };
// There are two ways of dimming: the opacity is for the whole layer in which a renderer draws a
// title, the alpha below for the text colour when the label is drawn the plain way.
constexpr float dimmed_title_opacity = 0.6f;
constexpr float dimmed_title_alpha = 0.4f;
constexpr float quarter_turn = 1.5708f;
constexpr int bubble_corner = 5;
constexpr int tooltip_font = 13;
constexpr int tooltip_width = 400;
constexpr int stripe_period_ms = 15;
// File list rows: icon column width, name and detail font heights as parts of the row height,
// the list width from which size and date are shown, and their columns as parts of the width.
constexpr int file_icon_width = 32;
constexpr float file_name_font = 0.7f;
constexpr float file_detail_font = 0.5f;
constexpr float file_detail_alpha = 0.6f;
constexpr int file_details_from_width = 450;
constexpr float file_size_column = 0.7f;
constexpr float file_date_column = 0.8f;
constexpr int file_detail_margin = 8;

laf_rules::Form current_form()
{
    // Phone is asked first and wins if both flags are set.
    if (nep_app::AppState::m_phone)
        return laf_rules::Form::phone;
    if (nep_app::AppState::m_tablet)
        return laf_rules::Form::tablet;
    return laf_rules::Form::desktop;
}

laf_rules::Combo_Input combo_input(const juce::ComboBox& box)
{
    // Drawing, font and text placement read the box through here, so they work from the same
    // numbers. A -1 for font size or box height means that the property is not set and the height
    // is derived; the arrow is there unless it is switched off.
    laf_rules::Combo_Input in;
    in.width = box.getWidth();
    in.height = box.getHeight();
    in.font_size = laf_keys::get_int(box, laf_keys::font_size, -1);
    in.multi = laf_keys::get_flag(box, laf_keys::multi_combo);
    in.has_label = laf_keys::get_flag(box, laf_keys::has_label);
    in.label_left = laf_keys::get_flag(box, laf_keys::label_left);
    in.label_w = laf_keys::get_int(box, laf_keys::label_w, 0);
    in.label_h = laf_keys::get_int(box, laf_keys::label_h, 0);
    in.label_gap = laf_keys::get_int(box, laf_keys::label_gap, 2);
    in.box_height = laf_keys::get_int(box, laf_keys::box_height, -1);
    in.arrow = laf_keys::get_flag(box, laf_keys::arrow, true);
    return in;
}

/** The section whose title `label` is, or null. */
juce::Component* titled_section(const juce::Label& label)
{
    // Both sides must agree: the parent has to be marked as a section and the label as its title,
    // so other labels inside a section are drawn as plain ones.
    auto* parent = label.getParentComponent();
    if (parent == nullptr || !laf_keys::get_flag(*parent, laf_keys::section) ||
        !laf_keys::get_flag(label, laf_keys::section_title))
        return nullptr;
    return parent;
}
} // namespace

juce::CaretComponent* TonvaneLookAndFeel::createCaretComponent(juce::Component* key_focus_owner)
{
    return new idle_timers::Caret(key_focus_owner);
}

void TonvaneLookAndFeel::drawLabel(juce::Graphics& g, juce::Label& label)
{
    auto* section = titled_section(label);
    const bool vertical = laf_keys::get_flag(label, laf_keys::vertical);
    // A title being edited or turned upright takes the plain path below, as does one whose skin
    // has no renderer or whose renderer answers false.
    if (section != nullptr && !label.isBeingEdited() && !vertical)
    {
        if (auto* renderer = current_renderer())
        {
            auto text = label.getText();
            // A leading asterisk is turned into a flag and cut from the text for the renderer. The
            // plain path reads the label's text afresh, so there the asterisk is drawn.
            const bool starred = text.startsWith("*");
            if (starred)
                text = text.substring(1);
            const bool dimmed = laf_keys::get_flag(*section, laf_keys::dimmed);
            const auto colour =
                dimmed ? dimmed_title : laf_keys::get_colour(*section, laf_keys::section_colour);
            if (dimmed)
                g.beginTransparencyLayer(dimmed_title_opacity);
            // The result is kept rather than returned at once, because a layer that was begun must
            // be ended before leaving.
            const bool drawn = renderer->draw_section_title(
                g, label.getLocalBounds().toFloat(), text, label.getFont(), label.getJustificationType(),
                colour, starred, laf_keys::get_flag(*section, laf_keys::ab_active));
            if (dimmed)
                g.endTransparencyLayer();
            if (drawn)
                return;
        }
    }

    g.fillAll(label.findColour(juce::Label::backgroundColourId));
    if (laf_keys::get_flag(label, laf_keys::frame))
    {
        juce::Path frame;
        // The half-pixel offsets put the 1-pixel stroke right on pixel rows and columns, so its
        // straight sides stay sharp.
        frame.addRoundedRectangle(5.5f, 2.5f, (float) label.getWidth() - 11, (float) label.getHeight() - 5,
                                  2.0f);
        g.strokePath(frame, juce::PathStrokeType(1.0f));
    }

    if (label.isBeingEdited())
    {
        if (label.isEnabled())
            g.setColour(label.findColour(juce::Label::outlineColourId));
    }
    else
    {
        // The factors multiply: a disabled title in a dimmed section is drawn at 0.5 x 0.4 = 0.2
        // of its colour's alpha.
        float alpha = label.isEnabled() ? 1.0f : 0.5f;
        if (section != nullptr && laf_keys::get_flag(*section, laf_keys::dimmed))
            alpha *= dimmed_title_alpha;
        const auto font = getLabelFont(label);
        g.setColour(laf_rules::with_alpha_times(label.findColour(juce::Label::textColourId), alpha));
        g.setFont(font);
        if (vertical)
        {
            // After the quarter turn a point (x, y) lands at (-y, x), so (5, -5) becomes (5, 5)
            // and the text runs downwards from there.
            g.addTransform(juce::AffineTransform::rotation(quarter_turn));
            g.drawSingleLineText(label.getText(), 5, -5);
        }
        else
        {
            auto text = label.getText();
            const auto short_text = label.getProperties()[laf_keys::short_text].toString();
            // The short text is for phones and tablets and steps in when the full text is wider
            // than the room inside the border. Rounding up makes 80.2 count as 81, too wide for
            // 80.
            if (current_form() != laf_rules::Form::desktop && short_text.isNotEmpty() &&
                (int) std::ceil(font.getStringWidthFloat(text)) >
                    label.getBorderSize().subtractedFrom(label.getLocalBounds()).getWidth())
                text = short_text;
            const auto fit = label_text_fit(label, text, font);
            g.setFont(fit.font);
            // The line count follows the fitted font: an area 30 high holds 2 lines of height 14.
            // The jmax keeps 1 line when the font is higher than the area.
            g.drawFittedText(fit.text, fit.area, label.getJustificationType(),
                             juce::jmax(1, (int) ((float) fit.area.getHeight() / fit.font.getHeight())),
                             label.getMinimumHorizontalScale());
        }
        g.setColour(laf_rules::with_alpha_times(label.findColour(juce::Label::outlineColourId), alpha));
    }
    g.drawRect(0, 0, label.getWidth(), label.getHeight());
}

TonvaneLookAndFeel::Text_Fit TonvaneLookAndFeel::label_text_fit(juce::Label& label, const juce::String& text,
                                                                 const juce::Font& font)
{
    // A text too wide for the label is drawn smaller (and on the label's border if it must),
    // so that it is cut only when it does not fit at the smallest font.
    Text_Fit fit;
    fit.text = text;
    // The area has to be settled first, as the font is then fitted to it and not to the space
    // inside the border.
    fit.area = laf_rules::fitted_text_area(label.getLocalBounds(), label.getBorderSize(), font, text);
    fit.font = laf_rules::fitted_font(font, text, fit.area);
    // A label that wraps its words takes more lines in its font before it takes a smaller one.
    if (fit.font.getHeight() < font.getHeight() && laf_keys::get_flag(label, laf_keys::wrap_words))
    {
        const auto inside = label.getBorderSize().subtractedFrom(label.getLocalBounds());
        // Say the inside is 80 x 30 and the text is 120 wide at font height 14. Shrinking alone
        // would give height 9, but if the words wrap into two lines they fit at the full 14, since
        // 30 / 14 leaves room for 2.
        const auto wrapped = laf_rules::word_wrapped(font, text, (float) inside.getWidth());
        if (laf_rules::lines_fit(font, wrapped, inside))
            return { font, inside, wrapped };
    }
    // A wrapped text that still does not fit is given up, and the unwrapped one stays in its
    // smaller font.
    return fit;
}

void TonvaneLookAndFeel::drawComboBox(juce::Graphics& g, int, int, bool, int, int, int, int,
                                      juce::ComboBox& box)
{
    // JUCE's button rectangle is ignored. The geometry shared with positionComboBoxText places
    // everything, so the text ends where the arrow's area begins.
    const auto c = laf_rules::combo_geometry(combo_input(box));
    g.setColour(box.findColour(juce::ComboBox::backgroundColourId));
    g.fillRect(c.box);
    const bool focused = box.isEnabled() && box.hasKeyboardFocus(false);
    const auto frame =
        box.findColour(focused ? juce::ComboBox::buttonColourId : juce::ComboBox::outlineColourId);
    g.setColour(frame);
    g.drawRect(c.box, focused ? 2 : 1);
    if (c.arrow_area.getWidth() <= 0 && c.arrow_area.getHeight() <= 0)
        return;
    g.drawRect(c.arrow_area, 1);
    const auto a = c.arrow_area.toFloat();
    const float x0 = a.getX(), y0 = a.getY(), w = a.getWidth(), h = a.getHeight();
    juce::Path arrows;
    // The two triangles point away from each other: in an area 16 x 24 the upper has its tip at 6
    // and its base at 10.8, the lower its base at 13.2 and its tip at 18.
    arrows.addTriangle(x0 + 0.5f * w, y0 + 0.25f * h, x0 + 0.2f * w, y0 + 0.45f * h, x0 + 0.8f * w,
                       y0 + 0.45f * h);
    arrows.addTriangle(x0 + 0.5f * w, y0 + 0.75f * h, x0 + 0.2f * w, y0 + 0.55f * h, x0 + 0.8f * w,
                       y0 + 0.55f * h);
    g.setColour(laf_rules::with_alpha_times(box.findColour(juce::ComboBox::arrowColourId),
                                            box.isEnabled() ? 1.0f : 0.3f));
    g.fillPath(arrows);
}

juce::Font TonvaneLookAndFeel::getComboBoxFont(juce::ComboBox& box)
{
    const auto in = combo_input(box);
    // Matches the top offset in combo_geometry: a caption takes height from the font when it sits
    // above the box. With label_h 14 and a gap of 2 it takes 16; one at the left takes none.
    const int above = in.multi && in.has_label && !in.label_left ? in.label_h + in.label_gap : 0;
    return juce::Font(laf_rules::combo_font_height(in.height, above, in.font_size, current_form()));
}

void TonvaneLookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    label.setBounds(laf_rules::combo_geometry(combo_input(box)).text);
    label.setFont(getComboBoxFont(box));
}

juce::AlertWindow*
TonvaneLookAndFeel::createAlertWindow(const juce::String& title, const juce::String& message,
                                      const juce::String& button1, const juce::String& button2,
                                      const juce::String& button3, juce::MessageBoxIconType, int buttons,
                                      juce::Component* associated)
{
    // The icon type asked for is dropped. A window made here therefore reports NoIcon, and
    // drawAlertBox keeps no icon column for it. Naming the base class avoids calling this override
    // again.
    auto* window = juce::LookAndFeel_V2::createAlertWindow(
        title, message, button1, button2, button3, juce::MessageBoxIconType::NoIcon, buttons, associated);
    // The base call has already added the buttons; the cast passes over other children.
    for (auto* child : window->getChildren())
        if (auto* button = dynamic_cast<juce::Button*>(child))
            button->setColour(juce::TextButton::buttonColourId, alert_button);
    Cover_Repaint::watch(*window);
    return window;
}

void TonvaneLookAndFeel::preparePopupMenuWindow(juce::Component& window)
{
    Cover_Repaint::watch(window);
}

namespace
{
void draw_alert_icon(juce::Graphics& g, juce::MessageBoxIconType type, juce::Rectangle<int> area)
{
    const auto r = area.toFloat();
    juce::Path shape;
    juce::Colour fill, sign;
    juce::String mark;
    switch (type)
    {
    case juce::MessageBoxIconType::WarningIcon:
        shape.addTriangle(r.getCentreX(), r.getY(), r.getRight(), r.getBottom(), r.getX(), r.getBottom());
        shape = shape.createPathWithRoundedCorners(r.getWidth() * 0.08f);
        fill = icon_warning;
        sign = icon_sign_dark;
        mark = "!";
        break;
    case juce::MessageBoxIconType::InfoIcon:
    case juce::MessageBoxIconType::QuestionIcon:
        shape.addEllipse(r);
        fill = type == juce::MessageBoxIconType::InfoIcon ? icon_info : icon_question;
        sign = icon_sign_light;
        mark = type == juce::MessageBoxIconType::InfoIcon ? "i" : "?";
        break;
    case juce::MessageBoxIconType::NoIcon:
        return;
    }
    g.setColour(fill);
    g.fillPath(shape);
    g.setColour(sign);
    g.setFont(juce::Font(r.getHeight() * 0.62f, juce::Font::bold));
    // The warning's sign sits in the wider lower part of its triangle.
    const auto text =
        type == juce::MessageBoxIconType::WarningIcon ? r.withTrimmedTop(r.getHeight() * 0.25f) : r;
    // In an icon 40 high the mark is centred 25 pixels from the top for a warning and 20
    // otherwise.
    g.drawText(mark, text, juce::Justification::centred, false);
}
} // namespace

void TonvaneLookAndFeel::drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert,
                                      const juce::Rectangle<int>& text_area, juce::TextLayout& layout)
{
    g.fillAll(alert.findColour(juce::AlertWindow::backgroundColourId));
    int icon_space = 0;
    if (alert.getAlertType() != juce::MessageBoxIconType::NoIcon)
    {
        draw_alert_icon(g, alert.getAlertType(),
                        laf_rules::alert_icon_bounds(text_area, (int) std::ceil(layout.getHeight())));
        // The text starts after the full column, not after the icon's own side, so it begins at
        // the same x whatever the icon's size.
        icon_space = laf_rules::alert_icon_column;
    }
    g.setColour(alert.findColour(juce::AlertWindow::textColourId));
    layout.draw(g, text_area.withTrimmedLeft(icon_space).toFloat());
    g.setColour(alert.findColour(juce::AlertWindow::outlineColourId));
    g.drawRect(0, 0, alert.getWidth(), alert.getHeight());
}

int TonvaneLookAndFeel::getAlertWindowButtonHeight()
{
    return nep_app::AppState::m_phone ? 24 : 32;
}

juce::Font TonvaneLookAndFeel::getAlertWindowMessageFont()
{
    return juce::Font(nep_app::AppState::m_phone ? 20.0f : 25.0f);
}

juce::Font TonvaneLookAndFeel::getAlertWindowFont()
{
    return juce::Font(nep_app::AppState::m_phone ? 15.0f : 20.0f);
}

void TonvaneLookAndFeel::drawProgressBar(juce::Graphics& g, juce::ProgressBar& bar, int width, int height,
                                         double progress, const juce::String& text)
{
    const auto foreground = bar.findColour(juce::ProgressBar::foregroundColourId);
    g.fillAll(bar.findColour(juce::ProgressBar::backgroundColourId));
    g.setColour(foreground);
    // Values from 0 up to but not including 1 draw a filled part; others, a finished 1 among them,
    // draw the moving stripes.
    if (progress >= 0 && progress < 1)
    {
        // Measured inside a 1-pixel rim: a width of 202 at progress 0.25 fills 50 pixels.
        const int w = (int) juce::jlimit(0.0, (double) (width - 2), progress * (width - 2));
        g.fillRect(1, 1, w, height - 2);
    }
    else if (width > 0 && height > 0)
    {
        const int stripe = juce::jmax(1, 2 * height);
        // Time moves the pattern one pixel to the left every 15 ms. For a height of 20 the period
        // is 40 pixels, so the pattern repeats after 600 ms. Dividing first brings the unsigned
        // counter into the range of an int.
        const int position = (int) (juce::Time::getMillisecondCounter() / stripe_period_ms) % stripe;
        juce::Path stripes;
        // Starts at or left of the bar's edge and runs one period past the right end, as a stripe
        // leans to the left on its way down and its foot must still cover the last pixels.
        for (float x = (float) -position; x < (float) (width + stripe); x += (float) stripe)
            stripes.addQuadrilateral(x, 0, x + (float) stripe / 2, 0, x, (float) height,
                                     x - (float) stripe / 2, (float) height);
        juce::Image image(juce::Image::ARGB, width, height, true);
        {
            // The inner scope ends this Graphics before the image is used as a fill, so its
            // drawing is complete by then.
            juce::Graphics ig(image);
            juce::LookAndFeel_V2::drawGlassLozenge(ig, 1.0f, 1.0f, (float) (width - 2), (float) (height - 2),
                                                   foreground, 0.5f, 0.0f, true, true, true, true);
        }
        // The stripes act as windows onto the lozenge image: the fill is aligned to the bar's
        // origin, so the shading stays still while the stripes move.
        g.setTiledImageFill(image, 0, 0, 0.85f);
        g.fillPath(stripes);
    }
    if (text.isNotEmpty())
    {
        g.setColour(juce::Colours::white);
        g.setFont((float) height * 0.6f);
        g.drawText(text, 0, 0, width, height, juce::Justification::centred, false);
    }
}

void TonvaneLookAndFeel::drawBubble(juce::Graphics& g, juce::BubbleComponent& bubble,
                                    const juce::Point<float>&, const juce::Rectangle<float>& body)
{
    juce::Path p;
    // The half-pixel inset leaves room for the outline's stroke. The arrow's base shrinks with the
    // body: 60 x 20 gives min(15, 12, 4) = 4.
    p.addBubble(body.reduced(0.5f), body.getUnion({ 0.0f, 0.0f, 1.0f, 1.0f }), { 0.0f, 0.0f },
                (float) bubble_corner, juce::jmin(15.0f, body.getWidth() * 0.2f, body.getHeight() * 0.2f));
    g.setColour(bubble.findColour(juce::BubbleComponent::backgroundColourId));
    g.fillPath(p);
    g.setColour(bubble.findColour(juce::BubbleComponent::outlineColourId));
    g.strokePath(p, juce::PathStrokeType(1.0f));
}

void TonvaneLookAndFeel::drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll(findColour(juce::TooltipWindow::backgroundColourId));
    g.setColour(findColour(juce::TooltipWindow::outlineColourId));
    g.drawRect(0, 0, width, height, 1);
    juce::AttributedString s;
    s.setJustification(juce::Justification::centred);
    s.setWordWrap(juce::AttributedString::byWord);
    s.append(text, juce::Font((float) tooltip_font, juce::Font::bold),
             findColour(juce::TooltipWindow::textColourId));
    juce::TextLayout layout;
    // Lines wrap at the fixed tooltip width and are balanced in length. The window's own size is
    // used afterwards, to place the finished layout.
    layout.createLayoutWithBalancedLineLengths(s, (float) tooltip_width);
    layout.draw(g, { (float) width, (float) height });
}

void TonvaneLookAndFeel::set_option_button_laf(nep_app::AudioApp_Interface* app, juce::TextButton* button,
                                               bool)
{
    if (button == nullptr)
        return;
    // White is used when there is no application or no state. option_button_colours then gives a
    // white on face with black text and a near-black off face with white text.
    juce::Colour k = juce::Colours::white;
    if (app != nullptr)
        if (auto* state = app->get_app_state())
            k = state->get_colours().option_button;
    const auto c = laf_rules::option_button_colours(k);
    button->setColour(juce::TextButton::buttonOnColourId, c.on);
    button->setColour(juce::TextButton::buttonColourId, c.off);
    button->setColour(juce::TextButton::textColourOnId, c.text_on);
    button->setColour(juce::TextButton::textColourOffId, c.text_off);
}

void TonvaneLookAndFeel::drawFileBrowserRow(juce::Graphics& g, int width, int height, const juce::File&,
                                            const juce::String& filename, juce::Image* icon,
                                            const juce::String& size_text, const juce::String& time_text,
                                            bool is_directory, bool selected, int,
                                            juce::DirectoryContentsDisplayComponent& list)
{
    using Ids = juce::DirectoryContentsDisplayComponent;
    auto* owner = dynamic_cast<juce::Component*>(&list);
    // The list's own colours count when it is a component; if the cast fails, the look-and-feel's
    // are used.
    const auto colour = [&](int id) { return owner != nullptr ? owner->findColour(id) : findColour(id); };
    if (selected)
        g.fillAll(colour(Ids::highlightColourId));

    const auto icon_area = juce::Rectangle<float>(2.0f, 2.0f, file_icon_width - 4.0f, (float) height - 4.0f);
    // The row's own icon comes first, then the default image for folders or documents, and nothing
    // when that is null. Small icons are not enlarged.
    if (icon != nullptr && icon->isValid())
        g.drawImageWithin(*icon, 2, 2, file_icon_width - 4, height - 4,
                          juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
    else if (auto* d = is_directory ? getDefaultFolderImage() : getDefaultDocumentFileImage())
        d->drawWithin(g, icon_area,
                      juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);

    const auto text = colour(selected ? Ids::highlightedTextColourId : Ids::textColourId);
    g.setColour(text);
    g.setFont((float) height * file_name_font);
    // Folders and rows up to 450 wide give the name all the space after the icon column.
    if (width <= file_details_from_width || is_directory)
    {
        g.drawFittedText(filename, file_icon_width, 0, width - file_icon_width, height,
                         juce::Justification::centredLeft, 1);
        return;
    }
    // At a width of 600 the size column starts at 420 and the date column at 480. The name gets
    // 388 pixels, the size 52 and the date 112, the last two being cut by the 8-pixel margin.
    const int size_x = juce::roundToInt((float) width * file_size_column);
    const int date_x = juce::roundToInt((float) width * file_date_column);
    g.drawFittedText(filename, file_icon_width, 0, size_x - file_icon_width, height,
                     juce::Justification::centredLeft, 1);
    g.setFont((float) height * file_detail_font);
    g.setColour(text.withMultipliedAlpha(file_detail_alpha));
    g.drawFittedText(size_text, size_x, 0, date_x - size_x - file_detail_margin, height,
                     juce::Justification::centredRight, 1);
    g.drawFittedText(time_text, date_x, 0, width - file_detail_margin - date_x, height,
                     juce::Justification::centredRight, 1);
}
} // namespace nep_gui
