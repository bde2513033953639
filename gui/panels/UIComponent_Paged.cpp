/*
 * Keeps a row of numbered radio buttons in step with the current page: building the row returns to
 * page 0, and a click that leaves a button on stores its index and calls set_page.
 */
#include "gui/panels/UIComponent_Paged.h"

namespace nep_gui
{
UIComponent_Paged::~UIComponent_Paged()
{
    m_page_buttons.clear();
}

void UIComponent_Paged::set_num_pages(int count, bool)
{
    m_page = 0;
    m_num_pages = count;
    m_page_buttons.clear();
    m_page_buttons.minimiseStorageOverheads();
    if (count < 2)
        return;
    for (int i = 1; i <= count; ++i)
    {
        auto* b = m_page_buttons.add(new Plain_Button(juce::String(i)));
        b->setButtonText(juce::String(i));
        b->setRadioGroupId(page_radio_group, juce::dontSendNotification);
        b->setClickingTogglesState(true);
        b->addListener(this);
        addAndMakeVisible(b);
    }
    // Switched on silently, so no set_page call follows from a rebuild.
    m_page_buttons[0]->setToggleState(true, juce::dontSendNotification);
}

void UIComponent_Paged::set_page_buttons_bounds(const juce::Rectangle<int>& area)
{
    if (m_num_pages < 2)
        return;
    juce::FlexBox box;
    for (auto* b : m_page_buttons)
        box.items.add(juce::FlexItem(*b).withFlex(1.0f));
    box.performLayout(area.toFloat());
}

void UIComponent_Paged::buttonClicked(juce::Button* button)
{
    const int index = m_page_buttons.indexOf(dynamic_cast<Plain_Button*>(button));
    // In a radio group the button going off reports a click too; its toggle state filters it out.
    if (index < 0 || !button->getToggleState())
        return;
    m_page = index;
    set_page(index);
}
} // namespace nep_gui
