#pragma once

// Helpers for tests of the Vurarazevi main window on the started program: what reached the
// synth and the sliders of its pages.
#include "support/DeridPanelRig.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace nep_gui
{
class MySlider;
class UIComponent_Section;
} // namespace nep_gui

namespace tonvane_test
{
/** How often `run` appears in `sent`, message by message. */
int occurrences(const std::vector<std::vector<juce::uint8>>& sent, const std::vector<std::vector<juce::uint8>>& run);

/** The slider of parameter `name` in a section (inside its label when it has one), or null. */
nep_gui::MySlider* slider_of(nep_gui::UIComponent_Section& s, const juce::String& name);
} // namespace tonvane_test
