/*
 * Turns up and down arrow presses heard by the attached component into changes of the control
 * under the mouse. `keyPressed` works out direction and step, `step_control` climbs from the
 * hovered component to a slider or combo, and `step` moves a combo's selection. A true result
 * marks the key as used; a false one leaves it to other key handlers.
 */
#include "gui/patches/HoverArrowKeys.h"

#include "gui/widgets/MyCombo.h"
#include "gui/widgets/MySlider.h"

namespace nep_gui
{
void HoverArrowKeys::attach(juce::Component* component)
{
    if (attached.get() == component)
        return;
    // The weak reference is null once the old component has been deleted, and then there is no
    // listener to take off.
    if (auto* old = attached.get())
        old->removeKeyListener(this);
    attached = nullptr;
    if (component != nullptr)
    {
        attached = component;
        component->addKeyListener(this);
    }
}

MyCombo* HoverArrowKeys::combo_at(juce::Component* c)
{
    for (; c != nullptr; c = c->getParentComponent())
        if (auto* combo = dynamic_cast<MyCombo*>(c))
            return combo;
    return nullptr;
}

bool HoverArrowKeys::step(juce::ComboBox& box, int direction)
{
    const int count = box.getNumItems();
    // With nothing selected the index is -1: down starts at item 0, while up leaves the range at
    // once and changes nothing.
    for (int index = box.getSelectedItemIndex() + direction;; index += direction)
    {
        if (index < 0 || index >= count)
            return true;
        // A separator or a heading has no id and is not enabled.
        const int id = box.getItemId(index);
        if (id != 0 && box.isItemEnabled(id))
        {
            box.setSelectedId(id, juce::sendNotificationSync);
            return true;
        }
    }
}

namespace
{
MySlider* slider_at(juce::Component* c)
{
    // A slider's own children (its value box, its label) count as the slider; a combo of its
    // own is a control of its own.
    for (; c != nullptr && dynamic_cast<MyCombo*>(c) == nullptr; c = c->getParentComponent())
        if (auto* slider = dynamic_cast<MySlider*>(c))
            return slider;
    return nullptr;
}

bool enabled_up_to_top(const juce::Component* c)
{
    for (; c != nullptr; c = c->getParentComponent())
        if (!c->isEnabled())
            return false;
    return true;
}
} // namespace

bool HoverArrowKeys::step_control(juce::Component* c, int amount)
{
    if (auto* slider = slider_at(c))
    {
        if (!enabled_up_to_top(slider))
            return false;
        slider->setValue(slider->getValue() + amount, juce::sendNotificationSync);
        return true;
    }
    auto* combo = combo_at(c);
    if (combo == nullptr || !enabled_up_to_top(combo))
        return false;
    // Up means a smaller index in a combo, so the sign flips, and the size of `amount` is ignored.
    return step(*combo, amount > 0 ? -1 : 1);
}

bool HoverArrowKeys::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    const auto mods = key.getModifiers();
    if (mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;
    int up = 0;
    if (key.getKeyCode() == juce::KeyPress::upKey)
        up = 1;
    else if (key.getKeyCode() == juce::KeyPress::downKey)
        up = -1;
    else
        return false;
    // Looked up only once the key is known to be a plain or shifted arrow, so other keys cost no
    // lookup.
    auto* under = under_mouse();
    // Shift takes a slider in larger steps; a combo has none.
    if (mods.isShiftDown())
        return slider_at(under) != nullptr && step_control(under, up * large_step);
    return step_control(under, up);
}
} // namespace nep_gui
