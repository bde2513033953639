/*
 * Stops the desktop's pointer poll and an unfocused caret's blinking, through the timers JUCE
 * keeps as private bases.
 */
#include "gui/widgets/IdleTimers.h"

namespace nep_gui::idle_timers
{
bool stop_pointer_poll()
{
    auto& desktop = juce::Desktop::getInstance();
    auto& poll = private_timer(desktop);
    if (!poll.isTimerRunning() || desktop.getNumDraggingMouseSources() > 0)
        return false;
    // Asking without creating keeps this check from building the modal manager just to find it
    // empty.
    if (auto* modal = juce::ModalComponentManager::getInstanceWithoutCreating();
        modal != nullptr && modal->getNumModalComponents() > 0)
        return false;
    poll.stopTimer();
    return true;
}

Caret::Caret(juce::Component* key_focus_owner) : juce::CaretComponent(key_focus_owner), owner(key_focus_owner)
{
}

void Caret::timerCallback()
{
    // The caret is hidden before its timer stops, since no later tick would hide it.
    if (owner != nullptr && !owner->hasKeyboardFocus(false))
    {
        setVisible(false);
        private_timer<juce::CaretComponent>(*this).stopTimer();
        return;
    }
    const bool shown = owner == nullptr || !owner->isCurrentlyBlockedByAnotherModalComponent();
    setVisible(shown && !isVisible());
}
} // namespace nep_gui::idle_timers
