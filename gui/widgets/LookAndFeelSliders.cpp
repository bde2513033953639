// Slider drawing and layout of the look-and-feel.
#include "gui/widgets/LookAndFeel.h"

#include "app/AppState.h"
#include "gui/widgets/LookAndFeelKeys.h"
#include "gui/widgets/LookAndFeelRules.h"
#include "gui/widgets/MyLabel.h"
#include "gui/widgets/SkinRegistry.h"

namespace nep_gui
{
namespace
{
constexpr int value_box_font = 14;
constexpr juce::uint8 bar_box_alpha = 0xb2;
const juce::Colour bar_edge_light{ 0xffe0e0e0 };
const juce::Colour bar_edge_light_disabled{ 0xffa0a0a0 };
const juce::Colour bar_edge_dark{ 0xff101010 };

bool enabled_in_chain(const juce::Component& c)
{
    return c.isEnabled(); // JUCE's isEnabled already answers false under a disabled parent
}

bool is_bar(juce::Slider::SliderStyle s)
{
    return s == juce::Slider::LinearBar || s == juce::Slider::LinearBarVertical;
}
} // namespace

nep_app::Skin_Renderer* TonvaneLookAndFeel::current_renderer()
{
    // The skin keeps ownership of the renderer and the pointer can be null, so callers test it
    // before use.
    return nep_app::AppState::m_current_skin.renderer.get();
}

nep_app::Skin_Renderer& TonvaneLookAndFeel::fallback_renderer()
{
    return get_fallback(nep_app::AppState::m_current_skin);
}

void TonvaneLookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float pos,
                                          float min_pos, float max_pos, juce::Slider::SliderStyle style,
                                          juce::Slider& slider)
{
    const bool centred = laf_keys::get_flag(slider, laf_keys::centred_bar);
    // The lambda hands back the renderer's own answer. A true result from the chain ends the
    // drawing here; a false one goes on to the code below.
    if (skin_chain(false, [&](nep_app::Skin_Renderer& r) {
            return r.draw_linear_slider(*this, g, x, y, width, height, pos, min_pos, max_pos, style, slider);
        }))
        return;
    if (!is_bar(style))
    {
        drawLinearSliderBackground(g, x, y, width, height, pos, min_pos, max_pos, style, slider);
        drawLinearSliderThumb(g, x, y, width, height, pos, min_pos, max_pos, style, slider);
        return;
    }

    const bool vertical = style == juce::Slider::LinearBarVertical;
    // Centring counts for vertical bars alone, so a horizontal bar fills from its left end even
    // when the flag is set. The cast drops the fraction of pos.
    const auto bar = laf_rules::bar_rectangle(vertical, vertical && centred, x, y, width, height, (int) pos);
    const bool enabled = enabled_in_chain(slider);
    const auto base = laf_rules::with_alpha_times(
        slider.findColour(juce::Slider::thumbColourId).withMultipliedSaturation(enabled ? 1.0f : 0.5f), 0.8f);
    // The gradient spans the bar's height rather than the filled part, so the shade at a given row
    // stays the same while the value moves.
    g.setGradientFill(juce::ColourGradient::vertical(laf_rules::brightened(base, 0.08f), 0.0f,
                                                     laf_rules::darkened(base, 0.08f), (float) height));
    g.fillRect(bar);

    // The value's edge: a light line on the empty side and a dark one on the filled side, so that
    // it shows on a dark panel and on a light bar alike, inside the bar's frame at either end so
    // that an empty or a full bar still shows where it stands.
    const auto light = enabled ? bar_edge_light : bar_edge_light_disabled;
    if (vertical && !centred)
    {
        // Two lines are drawn, so the upper one stops 2 pixels before the end: with y 1, height
        // 100 and pos 101 they land on rows 99 and 100. The inner jmax keeps the limits in order
        // when the bar is less than 2 pixels high.
        const int top = juce::jlimit(y, juce::jmax(y, y + height - 2), (int) pos - 1);
        g.setColour(light);
        g.fillRect(x, top, width, 1);
        g.setColour(bar_edge_dark);
        g.fillRect(x, top + 1, width, 1);
    }
    else if (!vertical)
    {
        // The filled side is at the left here, so dark comes first: x 1 and pos 50 put the dark
        // line on column 49, the last filled one, and the light line on 50.
        const int left = juce::jlimit(x, juce::jmax(x, x + width - 2), (int) pos - 1);
        g.setColour(bar_edge_dark);
        g.fillRect(left, y, 1, height);
        g.setColour(light);
        g.fillRect(left + 1, y, 1, height);
    }
}

void TonvaneLookAndFeel::drawLinearSliderBackground(juce::Graphics& g, int x, int y, int width, int height,
                                                    float pos, float min_pos, float max_pos,
                                                    juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Reached from drawLinearSlider for styles other than bars. The chain's answer is not needed,
    // as nothing is drawn here after it.
    skin_chain(true, [&](nep_app::Skin_Renderer& r) {
        return r.draw_linear_slider_background(*this, g, x, y, width, height, pos, min_pos, max_pos, style,
                                               slider);
    });
}

void TonvaneLookAndFeel::drawLinearSliderThumb(juce::Graphics& g, int x, int y, int width, int height,
                                               float pos, float min_pos, float max_pos,
                                               juce::Slider::SliderStyle style, juce::Slider& slider)
{
    skin_chain(true, [&](nep_app::Skin_Renderer& r) {
        return r.draw_linear_slider_thumb(*this, g, x, y, width, height, pos, min_pos, max_pos, style,
                                          slider);
    });
}

void TonvaneLookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float pos,
                                          float start_angle, float end_angle, juce::Slider& slider)
{
    skin_chain(true, [&](nep_app::Skin_Renderer& r) {
        return r.draw_rotary_slider(g, x, y, width, height, pos, start_angle, end_angle, slider);
    });
}

int TonvaneLookAndFeel::getSliderThumbRadius(juce::Slider& slider)
{
    // JUCE's base layout asks for this radius as well, so the indent it makes and the one
    // slider_layout takes back come from the same number.
    return laf_rules::slider_thumb_radius(slider.getWidth(), slider.getHeight());
}

juce::Slider::SliderLayout TonvaneLookAndFeel::getSliderLayout(juce::Slider& slider)
{
    laf_rules::Slider_Layout_Input in;
    in.style = slider.getSliderStyle();
    in.box = slider.getTextBoxPosition();
    in.own_slider = laf_keys::get_flag(slider, laf_keys::own_slider);
    // Must be read before the reserve, which depends on it. With a label text size of 13, a label
    // row alone reserves 16 pixels and both rows 31.
    in.combo_row = laf_keys::get_flag(slider, laf_keys::combo_row);
    in.reserve = laf_rules::label_reserve(laf_keys::get_int(slider, laf_keys::label_text_size, 0),
                                          laf_keys::get_flag(slider, laf_keys::label_row), in.combo_row);
    in.thumb_radius = getSliderThumbRadius(slider);
    auto* renderer = current_renderer();
    // With no renderer the flag stays false, and a box above or below the knob keeps the place
    // JUCE gave it.
    in.text_box_in_knob = renderer != nullptr && renderer->text_box_in_knob();
    in.component_height = slider.getHeight();
    in.text_box_height = slider.getTextBoxHeight();
    // The base class is named so that the call reaches JUCE's layout and not this override again.
    return laf_rules::slider_layout(juce::LookAndFeel_V2::getSliderLayout(slider), in);
}

juce::Label* TonvaneLookAndFeel::createSliderTextBox(juce::Slider& slider)
{
    // The slider that asked for the box takes ownership of it.
    auto* label = new MyLabel({}, nullptr);
    // JUCE makes a bar slider listen to its own value box and gives that box the parent's cursor,
    // so the forwarding and the cursor below are set up for the other styles alone.
    const bool bar = is_bar(slider.getSliderStyle());
    // The value box keeps the slider's place in view while it edits (the lift of its slider).
    if (auto* lifted = dynamic_cast<Touch_Base*>(&slider))
    {
        label->lift_parent = lifted->lift_parent;
        label->lift_container = lifted->lift_container != nullptr ? lifted->lift_container : lifted->lift_parent;
    }
    // Presses and drags on the box move the slider.
    if (!bar)
        label->forward_target = &slider;
    label->setJustificationType(juce::Justification::centred);
    label->setKeyboardType(juce::TextInputTarget::decimalKeyboard);
    label->setColour(juce::Label::textColourId, slider.findColour(juce::Slider::textBoxTextColourId));
    label->setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label->setColour(juce::Label::outlineColourId, juce::Colours::transparentBlack);
    // The label passes its explicit colours on to the editor it opens, so the TextEditor colours
    // set here take effect once editing starts, while the label itself stays transparent.
    label->setColour(juce::TextEditor::textColourId, slider.findColour(juce::Slider::textBoxTextColourId));
    // On a bar the editor lies over the fill and lets some of it show: 0xb2 is 178 of 255, about
    // 70%.
    label->setColour(juce::TextEditor::backgroundColourId,
                     slider.findColour(juce::Slider::textBoxBackgroundColourId)
                         .withAlpha(bar ? bar_box_alpha : (juce::uint8) 0xff));
    label->setColour(juce::TextEditor::outlineColourId,
                     slider.findColour(juce::Slider::textBoxOutlineColourId));
    label->setColour(juce::TextEditor::highlightColourId,
                     slider.findColour(juce::Slider::textBoxHighlightColourId));
    label->setBorderSize(juce::BorderSize<int>(1));
    label->setFont(label->getFont().withHeight((float) value_box_font).boldened());
    if (!bar)
        label->setMouseCursor(juce::MouseCursor::ParentCursor);
    return label;
}

int TonvaneLookAndFeel::getSliderPopupPlacement(juce::Slider&)
{
    return juce::BubbleComponent::above;
}
} // namespace nep_gui
