#pragma once

#include "gui/main/StatusBar.h"

namespace nep_tv::Derid
{
/** The Vurarazevi status bar: its patch-information area is as wide as the synth page's first
    mutant panel less 105 pixels. Message thread only. */
class StatusBar : public nep_gui::StatusBar
{
public:
    static constexpr int info_width_reduction = 105;

    using nep_gui::StatusBar::StatusBar;

    /** The panel whose width sets the information area (the first mutant panel). */
    void set_info_reference(juce::Component* panel) { info_reference = panel; }

    void resized() override;

private:
    juce::Component::SafePointer<juce::Component> info_reference;
};
} // namespace nep_tv::Derid
