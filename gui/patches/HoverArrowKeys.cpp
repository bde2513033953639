#include "gui/patches/HoverArrowKeys.h"

namespace nep_gui
{
void HoverArrowKeys::attach(juce::Component* top)
{
    if (watched.getComponent() == top)
        return;
    if (auto* old = watched.getComponent())
        old->removeKeyListener(this);
    watched = top;
    if (top != nullptr)
        top->addKeyListener(this);
}

bool HoverArrowKeys::step(juce::ComboBox& box, int delta)
{
    const int count = box.getNumItems();
    if (count == 0)
        return false;
    const int index = juce::jlimit(0, count - 1, box.getSelectedItemIndex() + delta);
    if (index == box.getSelectedItemIndex())
        return false;
    box.setSelectedItemIndex(index, juce::sendNotificationAsync);
    return true;
}

bool HoverArrowKeys::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    const bool up = key.getKeyCode() == juce::KeyPress::upKey;
    const bool down = key.getKeyCode() == juce::KeyPress::downKey;
    auto* top = watched.getComponent();
    if ((!up && !down) || top == nullptr)
        return false;
    auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    juce::ComboBox* box = nullptr;
    for (auto* c = under; c != nullptr && box == nullptr; c = c->getParentComponent())
        box = dynamic_cast<juce::ComboBox*>(c);
    if (box == nullptr || !top->isParentOf(box) || !box->isEnabled())
        return false;
    const int amount = key.getModifiers().isShiftDown() ? 10 : 1;
    // Up moves towards the top of the list.
    return step(*box, up ? -amount : amount);
}
} // namespace nep_gui
