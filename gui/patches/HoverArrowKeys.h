#pragma once

// The up and down arrow keys act on the control under the mouse, anywhere in the top-level
// component the listener is attached to, without the control having the keyboard focus: a combo
// box steps to the previous or next enabled item, a slider moves by one (ten with Shift).
// Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace nep_gui
{
class MyCombo;

class HoverArrowKeys : private juce::KeyListener
{
public:
    static constexpr int large_step = 10; // a slider's step with Shift held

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

    /** Steps the slider or combo at `c` or above it: a slider by `amount` (positive: up), a
        combo to the enabled item above (`amount` > 0) or below. False when there is no such
        control, or it or a parent is disabled. */
    static bool step_control(juce::Component* c, int amount);

    /** The component under the mouse pointer, as the mouse source knows it. */
    static juce::Component* pointer_component()
    {
        return juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    }

    /** The component under the mouse pointer (tests replace it); the sections' keys ask it too. */
    std::function<juce::Component*()> component_under_mouse = [] { return pointer_component(); };

    /** What `component_under_mouse` finds; null without a lookup. */
    juce::Component* under_mouse() const { return component_under_mouse ? component_under_mouse() : nullptr; }

    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;

private:
    juce::WeakReference<juce::Component> attached;
};
} // namespace nep_gui
