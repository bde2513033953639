#pragma once

// The up and down arrow keys step the combo box under the mouse, anywhere in the top-level
// component it is attached to (Shift: by ten items). Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

namespace nep_gui
{
class HoverArrowKeys : private juce::KeyListener
{
public:
    HoverArrowKeys() = default;
    ~HoverArrowKeys() override { attach(nullptr); }

    /** Watches `top` (null: nothing) instead of the component watched before. */
    void attach(juce::Component* top);
    juce::Component* get_attached() const { return watched.getComponent(); }

    /** Steps `box` by `delta` items within its range; true when it moved. */
    static bool step(juce::ComboBox& box, int delta);

private:
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;

    juce::Component::SafePointer<juce::Component> watched;
};
} // namespace nep_gui
