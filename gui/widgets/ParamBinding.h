#pragma once

// The one link between a parameter and its widget.
#include "gui/widgets/WidgetView.h"
#include "midi/params/Parameter.h"
#include "midi/params/UIListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace nep_midi
{
class MIDIProcessor;
}

namespace nep_gui
{
/** Binds a widget to a parameter. It shows the parameter's values in the widget and applies the
    display options (value box, fine control, double click, mapping, dirty mark): it lists its
    control's `Bound_Widget`, through which the control view shows whatever the model asks. It
    hears the widget's slider, combo box or button and hands the user's edits on.

    Two owners use it. A widget bound on its own (`UIControl::bind`, the status bar's fields) sets
    the parameter's control pointer, registers the value callback that brings model values to the
    widget (through the collection's update path, once, on the message thread) and hands edits, in
    parameter units, to the edit sink; an edit that only echoes a value the model has just set is
    not handed on. A panel's control (`hand_edits_to`) is made the parameter's control by the MIDI
    engine's registration, and its edits go to the panel's own widget callbacks (which a panel
    may override), which read the widget and send the value.

    The destructor removes the listener (from a widget still alive), clears the control pointer
    when it is still this control (of a parameter still alive) and removes the callbacks. Created,
    used and destroyed on the message thread. */
class Param_Binding : private juce::Slider::Listener,
                      private juce::ComboBox::Listener,
                      private juce::Button::Listener
{
public:
    using Edit_Sink = std::function<void(nep_midi::Parameter&, int value)>;

    Param_Binding(nep_midi::Parameter& p, juce::Component& control, Edit_Sink on_edit);
    /** A panel's control: `widget` is the widget the user edits, `shown_as` the component the
        engine binds (a labelled control around it, or the widget itself). The parameter may be
        null (an index with none); such a binding only keeps the index. A window binds thousands
        of these as it opens, so it finds what the control is only when it is first shown. */
    Param_Binding(nep_midi::Parameter* p, int index, juce::Component& widget, juce::Component& shown_as);
    ~Param_Binding() override;

    /** Makes the panel's callback (null: none) hear the edits of the widget, which is the one
        the binding was made for. It stays the widget's listener while both live, as a panel is
        of its own children. */
    void hand_edits_to(juce::Slider& widget, juce::Slider::Listener* panel);
    void hand_edits_to(juce::ComboBox& widget, juce::ComboBox::Listener* panel);
    void hand_edits_to(juce::Button& widget, juce::Button::Listener* panel);

    /** The edit sink of a control on the synth page: the value is stored (dirty) and sent. */
    static Edit_Sink send_to(nep_midi::MIDIProcessor& engine);

    /** Reports a user edit of a widget that is not a slider, combo box or button. */
    void widget_edited(int widget_value, int value);

    nep_midi::Parameter& get_param() const { return *param; }
    nep_midi::Parameter* find_param() const { return param_alive.expired() ? nullptr : param; }
    int get_index() const { return index; }
    juce::Component& get_control() const { return *shown.control; }

    /** Edits handed to the sink so far. */
    int get_edit_count() const { return edits; }

private:
    /** Brings the model's values to a widget bound on its own. */
    struct Value_Listener : nep_midi::UIListener
    {
        explicit Value_Listener(nep_midi::Parameter& p) : param(p) {}
        void parameter_updated(int id, const nep_midi::Parameter& p, int value) override;
        nep_midi::Parameter& param;
    };

    void sliderValueChanged(juce::Slider* s) override;
    void comboBoxChanged(juce::ComboBox* c) override;
    void buttonClicked(juce::Button* b) override;
    void enter();
    void leave();

    nep_midi::Parameter* param = nullptr;
    std::weak_ptr<int> param_alive;
    int index = -1;
    // The component the parameter points at, and what it is.
    Bound_Widget shown;
    // The widget the user edits; watched when bound on its own, whose listener this is.
    juce::Component* edited_address = nullptr;
    juce::Component::SafePointer<juce::Component> edited;
    Edit_Sink sink;
    std::unique_ptr<Value_Listener> value_listener;
    bool own_control = false;
    bool listening = false;
    // The edited widget's JUCE side, found once.
    juce::Slider* slider = nullptr;
    juce::ComboBox* combo = nullptr;
    juce::Button* button = nullptr;
    int edits = 0;
};
} // namespace nep_gui
