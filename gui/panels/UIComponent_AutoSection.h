#pragma once

// A section for one member of a group of like sections (oscillators, filters, ...). Its title
// holds "Auto" and one numbered button per member; the presses go to the synth page, which shows
// the member asked for. With "Auto" on, a change of one of its parameters from the synth asks
// the page to show this member; a ping brings the member into view too.
#include "gui/panels/UIComponent_Section.h"

#include <atomic>

namespace nep_gui
{
/** Message thread, except `parameter_updated`, which may run on any thread. */
class UIComponent_AutoSection : public UIComponent_Section, private juce::AsyncUpdater
{
public:
    UIComponent_AutoSection(SynthMain_Interface& synth, const juce::String& prefix, const juce::String& name,
                            int section, const Options& options, int page_count);
    ~UIComponent_AutoSection() override;

    /** "Auto", then "1" to the page count. */
    void populate_custom_buttons(bool relayout) override;
    void custom_button_pressed(int index, bool state) override;
    void parameter_updated(int id, const nep_midi::Parameter& p, int value) override;
    void ping_param(nep_midi::Parameter* p) override;

    /** The group's "Auto" state; the synth page sets it on every member. */
    void set_auto(bool on);
    bool get_auto() const { return m_auto.load(); }

    int m_page_count = 0;

private:
    void handleAsyncUpdate() override;

    std::atomic<bool> m_auto{ true };
};
} // namespace nep_gui
