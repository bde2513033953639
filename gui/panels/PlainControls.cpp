/*
 * Keeps the plain text button's caption in step with its toggle state and sets its colours. Clicks
 * and state changes both end in `buttonStateChanged`, which picks the text.
 */
#include "gui/panels/PlainControls.h"

#include "gui/panels/LabeledControl.h"
#include "gui/panels/PanelRules.h"

namespace nep_gui
{
// Button -------------------------------------------------------------------------------------------

void Plain_Button::ci_set_value(int value, bool notify)
{
    setToggleState(value != 0, notify ? juce::sendNotificationSync : juce::dontSendNotification);
}

void Plain_Button::set_toggle(const juce::StringArray& texts)
{
    setClickingTogglesState(true);
    m_toggle_texts = texts;
    // A button already in its final state gets no change callback, so the first caption is set
    // here.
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
    // With fewer than two texts the caption stays as it was. With texts "Off" and "On", an on
    // state takes index 1, "On".
    if (m_toggle_texts.size() >= 2)
        setButtonText(m_toggle_texts[getToggleState() ? 1 : 0]);
}

void Plain_Button::clicked()
{
    juce::TextButton::clicked();
    buttonStateChanged();
}

} // namespace nep_gui
