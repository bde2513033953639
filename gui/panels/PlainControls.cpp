#include "gui/panels/PlainControls.h"

#include "gui/panels/LabeledControl.h"
#include "gui/panels/PanelRules.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace nep_gui
{
// Slider -------------------------------------------------------------------------------------------

Plain_Slider::Plain_Slider(const juce::String& name, bool bipolar) : juce::Slider(name), m_bipolar(bipolar)
{
}

void Plain_Slider::ci_set_value(int value, bool notify)
{
    setValue((double) value, notify || m_has_combo ? juce::sendNotificationSync : juce::dontSendNotification);
}

juce::String Plain_Slider::getTextFromValue(double value)
{
    const int i = (int) value - (int) getMinimum();
    if (juce::isPositiveAndBelow(i, m_value_texts.size()) && m_value_texts[i].isNotEmpty())
        return m_value_texts[i];
    return juce::Slider::getTextFromValue(value);
}

void Plain_Slider::set_has_combo(const juce::StringArray& items)
{
    m_combo = std::make_unique<juce::ComboBox>("Combo");
    m_combo->addItemList(items, 1);
    m_combo->setInterceptsMouseClicks(false, false);
    addAndMakeVisible(*m_combo);
    m_has_combo = true;
    valueChanged();
    resized();
}

void Plain_Slider::resized()
{
    juce::Slider::resized();
    if (m_combo != nullptr)
        m_combo->setBounds(getLocalBounds().removeFromBottom(juce::jmin(22, getHeight() / 3)));
}

void Plain_Slider::valueChanged()
{
    if (m_combo != nullptr)
        m_combo->setSelectedItemIndex((int) getValue() - (int) getMinimum(), juce::dontSendNotification);
}

Plain_Note_Slider::Plain_Note_Slider(const juce::String& name, int setting)
    : Plain_Slider(name, false), m_setting(setting)
{
}

juce::String Plain_Note_Slider::getTextFromValue(double value)
{
    return juce::MidiMessage::getMidiNoteName((int) value, true, true, 3);
}

// Combo --------------------------------------------------------------------------------------------

void Plain_Combo::ci_set_value(int value, bool notify)
{
    setSelectedId(getItemId(value), notify ? juce::sendNotificationSync : juce::dontSendNotification);
}

int Plain_Combo::get_label_h() const
{
    if (auto* labelled = dynamic_cast<LabeledControl*>(getParentComponent()))
        return (int) labelled->m_label_size;
    return 0;
}

// Button -------------------------------------------------------------------------------------------

void Plain_Button::ci_set_value(int value, bool notify)
{
    setToggleState(value != 0, notify ? juce::sendNotificationSync : juce::dontSendNotification);
}

void Plain_Button::set_toggle(const juce::StringArray& texts)
{
    setClickingTogglesState(true);
    m_toggle_texts = texts;
    buttonStateChanged();
}

void Plain_Button::set_on_colour(juce::Colour colour)
{
    m_own_colour = colour;
    setColour(juce::TextButton::buttonOnColourId, colour);
    setColour(juce::TextButton::textColourOnId, panel_rules::contrast_colour(colour));
}

void Plain_Button::set_colour(juce::Colour colour, float factor)
{
    const auto c = panel_rules::button_colours(colour, factor);
    m_own_colour = colour;
    setColour(juce::TextButton::buttonOnColourId, c.on);
    setColour(juce::TextButton::textColourOnId, c.on_text);
    setColour(juce::TextButton::buttonColourId, c.off);
    setColour(juce::TextButton::textColourOffId, c.off_text);
}

void Plain_Button::buttonStateChanged()
{
    juce::TextButton::buttonStateChanged();
    if (m_toggle_texts.size() >= 2)
        setButtonText(m_toggle_texts[getToggleState() ? 1 : 0]);
}

void Plain_Button::clicked()
{
    juce::TextButton::clicked();
    buttonStateChanged();
}

// Radio --------------------------------------------------------------------------------------------

Plain_Radio::Plain_Radio(const juce::String& name) : UIComponent_Base(nullptr, name)
{
    m_value_slider.setSliderStyle(juce::Slider::RotaryVerticalDrag);
    m_value_slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 80, 20);
    m_value_slider.setRange(0.0, 127.0, 1.0);
    addChildComponent(m_value_slider);
    addChildComponent(m_caption);
}

Plain_Radio::~Plain_Radio()
{
    for (int i = m_buttons.size(); --i >= 0;)
        m_buttons.remove(i);
}

void Plain_Radio::ci_set_value(int value, bool)
{
    if (juce::isPositiveAndBelow(value, m_buttons.size()))
        m_buttons[value]->setToggleState(true, juce::dontSendNotification);
}

bool Plain_Radio::control_changed(int a, int b)
{
    if (auto* panel = dynamic_cast<UIComponent_Base*>(getParentComponent()))
        return panel->control_changed(a, b);
    return false;
}

void Plain_Radio::add_button(const juce::String& text, int font_size)
{
    auto* b = m_buttons.add(new Plain_Button(text));
    b->setButtonText(text);
    b->m_font_size = font_size;
    b->setClickingTogglesState(true);
    b->setColour(juce::TextButton::buttonOnColourId, juce::Colour(0xFF808080));
    b->addListener(this);
    b->setRadioGroupId(1, juce::dontSendNotification);
    if (m_buttons.size() == 1)
        b->setToggleState(true, juce::dontSendNotification);
    addAndMakeVisible(b);
    m_value_slider.setRange(0.0, (double) m_buttons.size(), 1.0);
}

void Plain_Radio::buttonClicked(juce::Button* button)
{
    const int i = m_buttons.indexOf(dynamic_cast<Plain_Button*>(button));
    if (i < 0 || !button->getToggleState())
        return;
    m_value_slider.setValue((double) i, juce::dontSendNotification);
    if (m_index != -1)
        control_moved(m_index, i, true);
}

void Plain_Radio::resized()
{
    auto area = getLocalBounds();
    if (m_has_caption)
        m_caption.setBounds(area.removeFromTop(m_caption_height));

    juce::FlexBox outer;
    outer.flexDirection = m_vertical ? juce::FlexBox::Direction::row : juce::FlexBox::Direction::column;
    std::vector<std::unique_ptr<juce::FlexBox>> boxes;
    int k = 0;
    for (size_t r = 0; r < m_rows.size(); ++r)
    {
        boxes.push_back(std::make_unique<juce::FlexBox>());
        auto& box = *boxes.back();
        box.flexDirection = m_vertical ? juce::FlexBox::Direction::column : juce::FlexBox::Direction::row;
        for (float grow : m_rows[r])
        {
            juce::FlexItem item;
            if (k < m_buttons.size())
                item = juce::FlexItem(*m_buttons[k]);
            item.flexGrow = grow;
            item.margin = juce::FlexItem::Margin(1.0f);
            box.items.add(item);
            ++k;
        }
        outer.items.add(juce::FlexItem(box).withFlex(r < m_row_sizes.size() ? m_row_sizes[r] : 1.0f));
    }
    outer.performLayout(area.toFloat());
}
} // namespace nep_gui
