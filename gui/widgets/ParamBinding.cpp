#include "gui/widgets/ParamBinding.h"

#include "gui/widgets/WidgetView.h"

#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameters.h"

namespace nep_gui
{
namespace
{
constexpr int binding_listener_id = 1;
} // namespace

Param_Binding::Param_Binding(nep_midi::Parameter& p, juce::Component& c, Edit_Sink on_edit)
    : param(p), control(c), sink(std::move(on_edit))
{
    Widget_View::install(param.owner);
    param.control = &control;
    param.set_value_updated_callback(this, binding_listener_id, false);
    if ((slider = dynamic_cast<juce::Slider*>(&control)) != nullptr)
        slider->addListener(this);
    else if ((combo = dynamic_cast<juce::ComboBox*>(&control)) != nullptr)
        combo->addListener(this);
    else if ((button = dynamic_cast<juce::Button*>(&control)) != nullptr)
        button->addListener(this);
}

Param_Binding::~Param_Binding()
{
    if (slider != nullptr)
        slider->removeListener(this);
    if (combo != nullptr)
        combo->removeListener(this);
    if (button != nullptr)
        button->removeListener(this);
    if (param.control == &control)
        param.control = nullptr;
    // The value callback watches this listener's token and is removed with it.
}

Param_Binding::Edit_Sink Param_Binding::send_to(nep_midi::MIDIProcessor& engine)
{
    return [&engine](nep_midi::Parameter& p, int value) {
        p.set_val(value, true);
        engine.output_cc_with_val(p, value);
    };
}

void Param_Binding::parameter_updated(int, const nep_midi::Parameter&, int value)
{
    if (param.owner != nullptr)
        param.owner->update_ui(&param, value);
}

void Param_Binding::widget_edited(int widget_value, int value)
{
    if (widget_value == param.ui_set_val.load())
    {
        param.ui_set_val = nep_midi::unset_value;
        return;
    }
    param.ui_set_val = nep_midi::unset_value;
    ++edits;
    if (sink)
        sink(param, value);
}

void Param_Binding::sliderValueChanged(juce::Slider* s)
{
    const int v = (int) s->getValue();
    widget_edited(v, v);
}

void Param_Binding::comboBoxChanged(juce::ComboBox* c)
{
    const int index = c->getSelectedItemIndex();
    if (index >= 0)
        widget_edited(index, index);
}

void Param_Binding::buttonClicked(juce::Button* b)
{
    const bool on = b->getToggleState();
    widget_edited(on ? param.max : param.min, on ? param.max : param.min);
}
} // namespace nep_gui
