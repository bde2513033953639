/*
 * A press arms the long-press timer before the button handles it, and the release then decides
 * between the two outcomes. A long press that has happened goes to long_press_listener; otherwise
 * the release continues as an ordinary button click.
 */
#pragma once

// An image button with a long press on the touch forms (the logo button).
#include "gui/widgets/UIControl.h"

namespace nep_gui
{
class MyImageButton : public juce::ImageButton, public Touch_Base
{
public:
    explicit MyImageButton(const juce::String& name = {}) : juce::ImageButton(name), Touch_Base(nullptr, true)
    {
    }

    void mouseDown(const juce::MouseEvent& e) override
    {
        arm_long_press();
        juce::ImageButton::mouseDown(e);
    }

    void mouseUp(const juce::MouseEvent& e) override
    {
        if (long_press_armed())
        {
            cancel_long_press();
            if (long_press_happened)
            {
                // Returning without the base mouseUp() keeps the long press from also counting as
                // a click.
                long_press_listener->long_press_released(this);
                long_press_happened = false;
                return;
            }
        }
        juce::ImageButton::mouseUp(e);
    }

    void timerCallback(int id) override { Touch_Base::timerCallback(id); }
};
} // namespace nep_gui
