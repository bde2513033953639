/*
 * Lights on activity and goes dark once `flash_ms` passes without another flash.
 */
#include "gui/widgets/Indicator.h"

namespace nep_gui
{
void Indicator::flash()
{
    if (!isVisible())
        return;
    // The exchange lets only the flash that lights it post a repaint.
    if (!on.exchange(true))
        postCommandMessage(0);
    startTimer(juce::jmax(1, flash_ms));
}

void Indicator::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::white);
    g.fillAll(on.load() ? on_colour : off_colour);
}

void Indicator::timerCallback()
{
    on = false;
    repaint();
    stopTimer();
}
} // namespace nep_gui
