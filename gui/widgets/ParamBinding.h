#pragma once

// The one link between a parameter and its widget.
#include "midi/params/Parameter.h"
#include "midi/params/UIListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace nep_midi
{
class MIDIProcessor;
}

namespace nep_gui
{
/** Binds a widget to a parameter: sets the parameter's bound-control pointer and registers the
    value callback that brings model values to the widget (through the collection's update
    path, once, on the message thread); listens to the widget's slider, combo box or button and
    hands user edits, in parameter units, to the edit sink. An edit that only echoes a value the
    model has just set is not handed on. The destructor clears the control pointer (when it is
    still this widget) and removes the callbacks. Created, used and destroyed on the message
    thread; the parameter must outlive it. */
class Param_Binding : private nep_midi::UIListener,
                      private juce::Slider::Listener,
                      private juce::ComboBox::Listener,
                      private juce::Button::Listener
{
public:
    using Edit_Sink = std::function<void(nep_midi::Parameter&, int value)>;

    Param_Binding(nep_midi::Parameter& p, juce::Component& control, Edit_Sink on_edit);
    ~Param_Binding() override;

    /** The edit sink of a control on the synth page: the value is stored (dirty) and sent. */
    static Edit_Sink send_to(nep_midi::MIDIProcessor& engine);

    /** Reports a user edit of a widget that is not a slider, combo box or button. */
    void widget_edited(int widget_value, int value);

    nep_midi::Parameter& get_param() const { return param; }
    juce::Component& get_control() const { return control; }

    /** Edits handed to the sink so far. */
    int get_edit_count() const { return edits; }

private:
    void parameter_updated(int id, const nep_midi::Parameter& p, int value) override;
    void sliderValueChanged(juce::Slider* s) override;
    void comboBoxChanged(juce::ComboBox* c) override;
    void buttonClicked(juce::Button* b) override;

    nep_midi::Parameter& param;
    juce::Component& control;
    Edit_Sink sink;
    // The widget's JUCE side, found once so the destructor needs no casts.
    juce::Slider* slider = nullptr;
    juce::ComboBox* combo = nullptr;
    juce::Button* button = nullptr;
    int edits = 0;
};
} // namespace nep_gui
