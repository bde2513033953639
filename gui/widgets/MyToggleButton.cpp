/*
 * Lets a toggle button either flip as usual or, while a mapping target is set, take a left press
 * as a mapping gesture. mouseDown records in press_consumed which way it went, and mouseUp reads
 * it.
 */
#include "gui/widgets/MyToggleButton.h"

namespace nep_gui
{
MyToggleButton::MyToggleButton(const juce::String& name) : juce::ToggleButton(name)
{
    kind = kind_toggle_button;
    toggle_button = this;
    setColour(juce::ToggleButton::textColourId, juce::Colours::white); // the panels are dark
}

MyToggleButton::~MyToggleButton()
{
    unbind();
}

void MyToggleButton::paint(juce::Graphics& g)
{
    juce::ToggleButton::paint(g);
    paint_assignment_frame(g, getLocalBounds().toFloat());
}

void MyToggleButton::mouseDown(const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown() && mapping_target != nullptr)
    {
        if (mapping_mode == nep_app::Mapping_Interface::mapping_assign)
            mapping_target->control_selected(this, nep_app::Mapping_Interface::mapping_cancel, 0, 0);
        else if (param != nullptr && param->may_vary)
            toggle_mapping_selection();
        press_consumed = true;
        return;
    }
    press_consumed = false;
    juce::ToggleButton::mouseDown(e);
}

void MyToggleButton::mouseUp(const juce::MouseEvent& e)
{
    // The base class never saw this press, so its release is held back too; the flag is cleared
    // for the next one.
    if (press_consumed)
    {
        press_consumed = false;
        return;
    }
    juce::ToggleButton::mouseUp(e);
}

void MyToggleButton::ci_set_value(int value, bool notify)
{
    // Every non-zero value shows as on, so 127 and 1 look the same.
    setToggleState(value != 0, notify ? juce::sendNotificationSync : juce::dontSendNotification);
}
} // namespace nep_gui
