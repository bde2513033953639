#include "gui/patches/HoverArrowKeys.h"

#include "gui/widgets/MyCombo.h"

namespace nep_gui
{
void HoverArrowKeys::attach(juce::Component* component)
{
    if (attached.get() == component)
        return;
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

bool HoverArrowKeys::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    const auto mods = key.getModifiers();
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;
    int direction = 0;
    if (key.getKeyCode() == juce::KeyPress::upKey)
        direction = -1;
    else if (key.getKeyCode() == juce::KeyPress::downKey)
        direction = 1;
    else
        return false;
    auto* combo = combo_at(component_under_mouse ? component_under_mouse() : nullptr);
    if (combo == nullptr)
        return false;
    for (juce::Component* c = combo; c != nullptr; c = c->getParentComponent())
        if (!c->isEnabled())
            return false;
    return step(*combo, direction);
}
} // namespace nep_gui
