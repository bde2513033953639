/*
 * Fills a row with buttons and combo boxes, gives them the row's look and radio group, and passes
 * presses to one listener. `add` walks the flex items it is given, makes their widgets children
 * and keeps the top-level item in `m_flex`. That same tree later serves layout and the searches in
 * `select` and `enable`. A press arrives in `buttonClicked`, which filters it before the listener
 * hears it.
 */
#include "gui/panels/Selector_Base.h"

#include "app/AppState.h"
#include "app/SkinImages.h"
#include "gui/panels/PanelRules.h"
#include "gui/widgets/LookAndFeel.h"
#include "gui/widgets/MyTextButton.h"

namespace nep_gui
{
// The base gets no app, so it comes later from the parent. Place the row in its panel before
// calling `add`, or the colours are worked out without the theme. Phone is tested before tablet;
// with neither flag the header's defaults stay.
Selector_Base::Selector_Base(juce::Colour background)
    : UIComponent_Base(nullptr, "Selector_Base"), m_background(background)
{
    if (nep_app::AppState::m_phone)
    {
        const int phone[6] = { 0, 0, 0, 3, -1, 30 };
        std::copy(std::begin(phone), std::end(phone), m_layout);
    }
    else if (nep_app::AppState::m_tablet)
    {
        const int tablet[6] = { 0, 0, 0, 5, -1, 45 };
        std::copy(std::begin(tablet), std::end(tablet), m_layout);
        m_font_size = 20;
    }
}

Selector_Base::~Selector_Base()
{
    // These are plain pointers, so the buttons in `m_buttons` must still exist when the row is
    // destroyed.
    for (auto* b : m_buttons)
        b->removeListener(this);
    m_buttons.clear();
    for (auto& b : m_text_buttons)
        if (b != nullptr)
            b->removeListener(this);
}

int Selector_Base::add(const juce::FlexItem& item, int radio_group, juce::Colour colour, int, bool add_to_row,
                       bool, Listener*)
{
    int count = 0;
    // Nested items are added without `add_to_row`, because the outer item already carries their
    // box. An item whose box holds three buttons returns 3 but puts one entry in `m_flex`.
    if (item.associatedFlexBox != nullptr)
        for (auto& nested : item.associatedFlexBox->items)
            count += add(nested, radio_group, colour, 0, false);
    if (auto* button = dynamic_cast<Plain_Button*>(item.associatedComponent))
    {
        // The button becomes a child first, since JUCE radio groups work among siblings. Joining a
        // group while on switches the others off; this is silent so that filling the row reports
        // no press.
        addAndMakeVisible(button);
        if (button->getRadioGroupId() != radio_group)
            button->setRadioGroupId(radio_group, juce::dontSendNotification);
        button->setClickingTogglesState(true);
        button->addListener(this);
        button->getProperties().set(selector_property, true);
        colour_button(*button, colour);
        if (m_font_size != -1)
            button->m_font_size = m_font_size;
        m_buttons.add(button);
        ++count;
    }
    else if (auto* text_button = dynamic_cast<MyTextButton*>(item.associatedComponent))
    {
        addAndMakeVisible(text_button);
        if (text_button->getRadioGroupId() != radio_group)
            text_button->setRadioGroupId(radio_group, juce::dontSendNotification);
        text_button->setClickingTogglesState(true);
        text_button->removeListener(this);
        text_button->addListener(this);
        text_button->getProperties().set(selector_property, true);
        text_button->selector = true;
        // A text button with the "own_colour" property keeps the colours it came with.
        if (!(bool) text_button->getProperties().getWithDefault("own_colour", false))
            apply_colours(*text_button, colours_for(colour));
        if (m_font_size != -1)
            text_button->font_size = m_font_size;
        m_text_buttons.add(text_button);
        ++count;
    }
    else if (auto* combo = dynamic_cast<juce::ComboBox*>(item.associatedComponent))
    {
        addAndMakeVisible(combo);
        ++count;
    }
    if (add_to_row)
        m_flex.items.add(item);
    return count;
}

panel_rules::Button_Colours Selector_Base::colours_for(juce::Colour colour)
{
    // The app is tested first because `get_app_state` can fall back to the shared instance even
    // without one. With no app the theme stays transparent black.
    auto* state = get_app() != nullptr ? get_app_state() : nullptr;
    const auto theme = state != nullptr ? state->get_colours().third : juce::Colours::transparentBlack;
    auto c = panel_rules::selector_button_colours(colour, state != nullptr, theme);
    // A skin with button pictures gives the text colour on them.
    if (auto* renderer = TonvaneLookAndFeel::current_renderer())
        if (auto* images = renderer->get_images();
            images != nullptr && !images->buttons.empty() && images->buttons.front().off.isValid())
            c.on_text = images->buttons.front().on_text_colour;
    return c;
}

void Selector_Base::apply_colours(juce::Button& button, const panel_rules::Button_Colours& c)
{
    button.setColour(juce::TextButton::buttonOnColourId, c.on);
    button.setColour(juce::TextButton::textColourOnId, c.on_text);
    button.setColour(juce::TextButton::buttonColourId, c.off);
    button.setColour(juce::TextButton::textColourOffId, c.off_text);
}

void Selector_Base::colour_button(Plain_Button& button, juce::Colour colour)
{
    const auto c = colours_for(colour);
    button.m_own_colour = c.on;
    apply_colours(button, c);
}

// True means a visit asked to stop, and it is passed up through every nested level. An item with a
// nested box is only descended into; its own component is not visited.
bool Selector_Base::iterate(juce::FlexBox& box, const std::function<bool(juce::Component*)>& visit)
{
    for (auto& item : box.items)
    {
        if (item.associatedFlexBox != nullptr)
        {
            if (iterate(*item.associatedFlexBox, visit))
                return true;
        }
        else if (item.associatedComponent != nullptr && visit(item.associatedComponent))
            return true;
    }
    return false;
}

// Acts on the first button whose current caption matches exactly; later ones with the same text
// are untouched. When `notify` is set, a real change runs `buttonClicked` before this returns. For
// a button in a radio group, deselecting is filtered out there.
void Selector_Base::select(const juce::String& text, bool notify, bool deselect)
{
    iterate(m_flex, [&](juce::Component* c) {
        auto* b = dynamic_cast<juce::Button*>(c);
        if (b == nullptr || b->getButtonText() != text)
            return false;
        b->setToggleState(!deselect, notify ? juce::sendNotificationSync : juce::dontSendNotification);
        return true;
    });
}

void Selector_Base::enable(const juce::String& text, bool enabled)
{
    iterate(m_flex, [&](juce::Component* c) {
        auto* b = dynamic_cast<juce::TextButton*>(c);
        if (b == nullptr || b->getButtonText() != text)
            return false;
        b->setEnabled(enabled);
        return true;
    });
}

// Matches by pointer, so repeated captions don't matter. A null `button` matches nothing, as
// `iterate` skips null components.
void Selector_Base::enable(juce::TextButton* button, bool enabled)
{
    iterate(m_flex, [&](juce::Component* c) {
        if (c != button)
            return false;
        button->setEnabled(enabled);
        return true;
    });
}

void Selector_Base::buttonClicked(juce::Button* button)
{
    // A button of a group that the group switched off was not pressed.
    if (button->getRadioGroupId() != 0 && !button->getToggleState())
        return;
    // Stored before the call, so the listener can already read it.
    m_last_button = button;
    if (m_listener != nullptr)
        m_listener->selector_pressed(button);
}

void Selector_Base::paint(juce::Graphics& g)
{
    g.fillAll(m_background);
}

void Selector_Base::resized()
{
    // An empty row has nothing to place. `add` does no layout itself, so a row filled after it was
    // sized needs another `resized`.
    if (!m_flex.items.isEmpty())
        m_flex.performLayout(getLocalBounds().toFloat());
}
} // namespace nep_gui
