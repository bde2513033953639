#pragma once

// Timers JUCE keeps running inside its own classes while the window stands still, and the
// steps that stop them while they have nothing to do. JUCE hides those timers behind private
// bases; the C-style cast in `private_timer` is the one way to reach them (it adjusts the
// pointer as a static cast does, ignoring access). Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

namespace nep_gui::idle_timers
{
/** The timer JUCE keeps as a private base of `object`. */
template <typename T> juce::Timer& private_timer(T& object)
{
    return (juce::Timer&) object;
}

/** The desktop polls the pointer ten times a second while any global mouse listener exists,
    and every text box is one (it only wants clicks, which reach it without the poll). Stops
    the poll unless a mouse button is held or a menu or dialog is up; the next mouse event over
    a window starts it again. Returns whether it stopped it. */
bool stop_pointer_poll();

/** A text box's caret. JUCE's blinks on a timer from the first time it is placed, also while
    its box has no keyboard focus (it then only stays hidden). This one stops there; the box
    places its caret again when it gains the focus, which starts the blinking. */
class Caret : public juce::CaretComponent
{
public:
    explicit Caret(juce::Component* key_focus_owner);

private:
    void timerCallback() override;
    juce::Component* owner; // the text box, or null: always shown
};
} // namespace nep_gui::idle_timers
