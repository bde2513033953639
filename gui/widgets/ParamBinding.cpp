/*
 * Ties a parameter to the widget that shows and edits it. A binding made with an edit sink listens
 * to the widget itself: model values go out through the owner's update_ui, and user edits come
 * back through widget_edited to the sink. A panel's binding only lists the control and adds the
 * panel as the widget's listener. The parameter's ui_set_val is what separates an echo of the
 * model from a user's edit.
 */
#include "gui/widgets/ParamBinding.h"

#include "gui/widgets/WidgetView.h"

#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameters.h"

namespace nep_gui
{
using nep_midi::Parameter;

namespace
{
constexpr int binding_listener_id = 1;
} // namespace

//==============================================================================
// Lifetime

Param_Binding::Param_Binding(Parameter& p, juce::Component& c, Edit_Sink on_edit)
    : param(&p), param_alive(p.watch_alive()), index(p.index), shown(Bound_Widget::of(&c)),
      edited_address(&c), edited(&c), sink(std::move(on_edit)),
      value_listener(std::make_unique<Value_Listener>(p)), own_control(true)
{
    Widget_View::install(param->owner);
    param->control = &c;
    param->set_value_updated_callback(value_listener.get(), binding_listener_id, false);
    enter();
    // The first kind found wins, so exactly one of the three pointers is listened to.
    if ((slider = shown.slider) != nullptr)
        slider->addListener(this);
    else if ((combo = shown.combo) != nullptr)
        combo->addListener(this);
    else if ((button = shown.button) != nullptr)
        button->addListener(this);
    listening = true;
}

Param_Binding::Param_Binding(Parameter* p, int i, juce::Component& widget, juce::Component& shown_as)
    : param(p), index(i), shown(&shown_as), edited_address(&widget)
{
    // With a null parameter param_alive stays empty, which counts as expired, so find_param
    // returns null and the destructor has no control pointer to clear.
    if (param != nullptr)
    {
        param_alive = param->watch_alive();
        Widget_View::install(param->owner);
    }
    enter();
}

Param_Binding::~Param_Binding()
{
    // The slider, combo and button pointers are raw; edited turns null when the widget is deleted,
    // so it must be tested before they are followed.
    if (listening && edited != nullptr)
    {
        if (slider != nullptr)
            slider->removeListener(this);
        if (combo != nullptr)
            combo->removeListener(this);
        if (button != nullptr)
            button->removeListener(this);
    }
    leave();
    // A parameter must not point at a control that is going. The controls may be gone already,
    // so pointers are compared, never followed.
    if (auto* p = own_control ? param : find_param())
        if (p->control == shown.control || p->control == edited_address)
            p->control = nullptr;
    // The value callback watches this listener's token and is removed with it.
}

// The panel's callbacks hear the widget themselves: a panel that also listens to its widget on its
// own is told once, in the order it always was.
void Param_Binding::hand_edits_to(juce::Slider& widget, juce::Slider::Listener* panel)
{
    jassert(&widget == edited_address);
    // JUCE keeps a listener in its list only once, so adding a panel that already listens changes
    // nothing.
    if (panel != nullptr)
        widget.addListener(panel);
}

void Param_Binding::hand_edits_to(juce::ComboBox& widget, juce::ComboBox::Listener* panel)
{
    jassert(&widget == edited_address);
    if (panel != nullptr)
        widget.addListener(panel);
}

void Param_Binding::hand_edits_to(juce::Button& widget, juce::Button::Listener* panel)
{
    jassert(&widget == edited_address);
    if (panel != nullptr)
        widget.addListener(panel);
}

void Param_Binding::enter()
{
    shown.param = param;
    Bound_Widget::list(shown);
}

void Param_Binding::leave()
{
    Bound_Widget::unlist(shown);
}

//==============================================================================
// Edits

Param_Binding::Edit_Sink Param_Binding::send_to(nep_midi::MIDIProcessor& engine)
{
    // The engine is captured by reference and must outlive every binding that holds this sink.
    return [&engine](Parameter& p, int value) {
        p.set_val(value, true);
        engine.output_cc_with_val(p, value);
    };
}

void Param_Binding::Value_Listener::parameter_updated(int, const Parameter&, int value)
{
    if (param.owner != nullptr)
        param.owner->update_ui(&param, value);
}

void Param_Binding::widget_edited(int widget_value, int value)
{
    // With ui_set_val at 64, a report of 64 is taken as the model's own value coming back and
    // stops here. The mark is cleared on both paths, so it holds back one report at most and a
    // stale mark cannot swallow a later edit.
    if (widget_value == param->ui_set_val.load())
    {
        param->ui_set_val = nep_midi::unset_value;
        return;
    }
    param->ui_set_val = nep_midi::unset_value;
    ++edits;
    if (sink)
        sink(*param, value);
}

void Param_Binding::sliderValueChanged(juce::Slider* s)
{
    const int v = (int) s->getValue();
    widget_edited(v, v);
}

void Param_Binding::comboBoxChanged(juce::ComboBox* c)
{
    const int i = c->getSelectedItemIndex();
    // The index is -1 when no item is selected, which is no value to send.
    if (i >= 0)
        widget_edited(i, i);
}

void Param_Binding::buttonClicked(juce::Button* b)
{
    const bool on = b->getToggleState();
    // A button reports the ends of the range: with min 0 and max 127, on gives 127 and off gives
    // 0.
    widget_edited(on ? param->max : param->min, on ? param->max : param->min);
}

} // namespace nep_gui
