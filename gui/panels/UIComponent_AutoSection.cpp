/*
 * Turns title button presses, pings and incoming MIDI changes into `custom_button_pressed` calls
 * on the synth page. Each call carries a group key and a member index. MIDI changes take a detour
 * through the async updater, because they may arrive off the message thread.
 */
#include "gui/panels/UIComponent_AutoSection.h"

#include "midi/params/Parameter.h"

namespace nep_gui
{
UIComponent_AutoSection::UIComponent_AutoSection(SynthMain_Interface& synth, const juce::String& prefix,
                                                 const juce::String& name, int section, const Options& options,
                                                 int page_count)
    : UIComponent_Section(synth, prefix, name, section, options), m_page_count(page_count)
{
}

UIComponent_AutoSection::~UIComponent_AutoSection()
{
    // A queued update must not fire into a section that is being destroyed.
    cancelPendingUpdate();
}

void UIComponent_AutoSection::populate_custom_buttons(bool relayout)
{
    juce::StringArray names{ "Auto" };
    for (int i = 1; i <= m_page_count; ++i)
        names.add(juce::String(i));
    set_custom_buttons(names, relayout, {}, true, false, -1);
    // Slot 0 is "Auto", so member index 2 lights slot 3, the button "3". It is set silently, or
    // filling the title would ask the page to switch.
    if (auto* b = m_custom_buttons[m_options.index + 1])
        b->setToggleState(true, juce::dontSendNotification);
    if (auto* b = m_custom_buttons[0])
    {
        b->setClickingTogglesState(true);
        b->setToggleState(m_auto.load(), juce::dontSendNotification);
    }
}

void UIComponent_AutoSection::set_auto(bool on)
{
    m_auto = on;
    if (auto* b = m_custom_buttons[0])
        b->setToggleState(on, juce::dontSendNotification);
}

void UIComponent_AutoSection::custom_button_pressed(int index, bool state)
{
    // Undoes the shift: "Auto" becomes -1 and "1" becomes 0.
    if (m_synth_main != nullptr)
        m_synth_main->custom_button_pressed(m_plain_prefix, index - 1, state);
}

void UIComponent_AutoSection::parameter_updated(int id, const nep_midi::Parameter& p, int value)
{
    UIComponent_Section::parameter_updated(id, p, value);
    // Any thread: several triggers before the message thread runs give one update.
    if (id == dirty_watch_id && m_auto.load() && p.is_update_from_midi() && p.name.startsWith(m_plain_prefix))
        triggerAsyncUpdate();
}

void UIComponent_AutoSection::handleAsyncUpdate()
{
    if (m_synth_main != nullptr)
        m_synth_main->custom_button_pressed(m_plain_prefix, m_options.index, false);
}

void UIComponent_AutoSection::ping_param(nep_midi::Parameter* p)
{
    if (p == nullptr)
        return;
    // The target comes from the parameter's name, not from this section, so a ping can bring up
    // another member. The page is asked to switch before the base class handles the ping.
    const auto [group, index] = panel_rules::auto_section_target(p->name);
    if (m_synth_main != nullptr)
        m_synth_main->custom_button_pressed(group, index, true);
    UIComponent_Section::ping_param(p);
}
} // namespace nep_gui
