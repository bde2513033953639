/*
 * Stops the desktop's pointer polling timer, unless a mouse drag or a modal component is active,
 * and reports whether it stopped a running timer.
 */
#include "gui/main/IdleTimers.h"

namespace nep_gui::idle_timers
{
bool stop_pointer_poll()
{
    auto& desktop = juce::Desktop::getInstance();
    auto& poll = private_timer(desktop);
    if (!poll.isTimerRunning() || desktop.getNumDraggingMouseSources() > 0)
        return false;
    if (auto* modal = juce::ModalComponentManager::getInstanceWithoutCreating();
        modal != nullptr && modal->getNumModalComponents() > 0)
        return false;
    poll.stopTimer();
    return true;
}
} // namespace nep_gui::idle_timers
