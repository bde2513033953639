#pragma once

// The up and down arrow keys step the combo box under the mouse to the previous or next enabled
// item, anywhere in the top-level component the listener is attached to, without the combo
// having the keyboard focus. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace nep_gui
{
class MyCombo;

class HoverArrowKeys : private juce::KeyListener
{
public:
    HoverArrowKeys() = default;
    ~HoverArrowKeys() override { attach(nullptr); }

    /** Listens to `component`'s keys (null: none) instead of the one listened to before. */
    void attach(juce::Component* component);
    juce::Component* get_attached() const { return attached.get(); }

    /** Steps `box` by `direction` (-1 or +1) past disabled items; true when the key is used,
        which it is also at either end, where the selection stays. Notifies synchronously. */
    static bool step(juce::ComboBox& box, int direction);

    /** The nearest `MyCombo` from `c` up through its parents; null when none. */
    static MyCombo* combo_at(juce::Component* c);

    /** The component under the mouse pointer (tests replace it). */
    std::function<juce::Component*()> component_under_mouse = [] {
        return juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    };

    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;

private:
    juce::WeakReference<juce::Component> attached;
};
} // namespace nep_gui
