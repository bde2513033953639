/*
 * Runs the panel's colour picker as one session held in its colour fields. Opening stores the
 * index, the start colour and two callables; each change goes to the change callable or, without
 * one, into the editable palette; deletion of the selector reports or saves the result and ends
 * the session. The call-out owns the selector, so the panel keeps a plain pointer and learns of
 * the end as a component listener.
 */
#include "gui/panels/UIComponent_Base.h"

#include "app/AppState.h"
#include "app/AudioApp_Interface.h"
#include "gui/panels/PanelRules.h"
#include "gui/widgets/CoverRepaint.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace nep_gui
{
void UIComponent_Base::show_colour_selector(juce::Colour colour, int index, juce::Rectangle<int> area,
                                            Colour_Fn on_change, Colour_Fn on_close, juce::Component*)
{
    // The fields hold a single session, so a call made while a picker is open is dropped together
    // with its callables.
    if (m_colour_selector != nullptr)
        return;
    area = panel_rules::colour_selector_area(area, nep_app::AppState::m_phone);
    m_colour_changed_fn = std::move(on_change);
    m_colour_closed_fn = std::move(on_close);
    m_colour = colour;
    m_colour_index = index;

    auto selector = std::make_unique<juce::ColourSelector>(juce::ColourSelector::showSliders |
                                                           juce::ColourSelector::showColourspace);
    selector->setCurrentColour(colour, juce::dontSendNotification);
    // The value boxes of its sliders write white: a dark ground keeps them readable.
    selector->setColour(juce::ColourSelector::backgroundColourId, juce::Colour(0xff282828));
    selector->setColour(juce::ColourSelector::labelTextColourId, juce::Colours::white);
    // Taken before the move into the call-out empties the unique_ptr.
    m_colour_selector = selector.get();
    selector->addChangeListener(this);
    selector->addComponentListener(this);
    selector->setBounds(area);

    const auto target = getScreenBounds();
    auto& box = juce::CallOutBox::launchAsynchronously(std::move(selector), target, this);
    box.setArrowSize(1.0f);
    Cover_Repaint::watch(box);
    box.setBounds(panel_rules::colour_call_out_bounds(area));
    box.setDismissalMouseClicksAreAlwaysConsumed(true);
}

void UIComponent_Base::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    auto* selector = dynamic_cast<juce::ColourSelector*>(source);
    if (selector == nullptr)
        return;
    // The picked colour is made opaque whatever alpha the selector reports.
    const auto colour = selector->getCurrentColour().withAlpha((juce::uint8) 0xFF);
    if (m_colour_changed_fn)
    {
        m_colour = colour;
        m_colour_changed_fn(m_colour_index, colour);
        return;
    }
    if (m_colour_index >= 0)
        if (auto* state = get_app_state())
        {
            auto& list = state->edit_colours().list;
            if (m_colour_index < list.size())
                list.set(m_colour_index, colour);
            else
                list.add(colour);
        }
    sendLookAndFeelChange();
}

void UIComponent_Base::componentBeingDeleted(juce::Component& component)
{
    // Only the address is compared, since the component is already being destroyed.
    if (&component != m_colour_selector)
        return;
    if (m_colour_closed_fn)
        m_colour_closed_fn(m_colour_index, m_colour);
    else if (m_colour_index >= 0)
    {
        // A call-out opened for no entry (index -1) has nothing to store.
        if (auto* state = get_app_state())
            state->set_setting(panel_rules::colour_setting_key(m_colour_index),
                               panel_rules::colour_setting_value(
                                   panel_rules::palette_entry(state->get_colours().list, m_colour_index)),
                               true);
    }
    // A null pointer lets the next picker open, and emptying the callables releases what they
    // captured.
    m_colour_selector = nullptr;
    m_colour_index = -1;
    m_colour_changed_fn = nullptr;
    m_colour_closed_fn = nullptr;
}
} // namespace nep_gui
