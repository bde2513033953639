#pragma once

// Mouse events made by hand for components that tests press and drag directly.
#include <juce_gui_basics/juce_gui_basics.h>

namespace tonvane_test
{
/** An event at `at` (component coordinates) with the given modifiers; left button unless the
    modifiers say otherwise. */
inline juce::MouseEvent
mouse_at(juce::Component& c, juce::Point<float> at,
         juce::ModifierKeys mods = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier))
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0, 0, 0, 0, &c,
                            &c, juce::Time(), at, juce::Time(), 1, false);
}

inline juce::ModifierKeys left_shift()
{
    return juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
}
} // namespace tonvane_test
