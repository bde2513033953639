#pragma once

// A small square that lights on activity (the MIDI in and out lights).
#include <juce_gui_basics/juce_gui_basics.h>

namespace nep_gui
{
/** `flash` may be called from any thread (the MIDI input thread); painting happens on the
    message thread through a posted command message and the timer. `on` is atomic. */
class Indicator : public juce::Component, private juce::Timer
{
public:
    Indicator() = default;

    /** Lights the indicator and (re)starts its off timer. */
    void flash();
    bool is_on() const { return on.load(); }

    void paint(juce::Graphics& g) override;
    void resized() override {}
    void handleCommandMessage(int) override { repaint(); }
    /** The off timer's expiry (public so tests can run it without waiting). */
    void timerCallback() override;

    int flash_ms = 150;
    juce::Colour on_colour = juce::Colours::green;
    juce::Colour off_colour = juce::Colours::darkgrey;

private:
    std::atomic<bool> on{ false };
};
} // namespace nep_gui
