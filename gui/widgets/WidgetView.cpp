#include "gui/widgets/WidgetView.h"

#include "midi/params/Parameters.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nep_gui
{
using nep_midi::Parameter;

namespace
{
constexpr int default_value_box_width = 32;
constexpr int value_box_height = 12;
constexpr int value_popup_ms = 2000;
} // namespace

Parameter::Control_Interface* control_interface(const Parameter& p)
{
    return dynamic_cast<Parameter::Control_Interface*>(p.control);
}

Widget_View& Widget_View::get()
{
    static Widget_View view;
    return view;
}

void Widget_View::install(nep_midi::Parameters* params)
{
    if (params != nullptr && params->get_control_view() != &get())
        params->set_control_view(&get());
}

bool Widget_View::show_value(Parameter& p, int value)
{
    auto* control = p.control;
    // The edition's hook: true when the widget's change notification must run.
    auto notify_hook = [&p](int shown) { return p.owner != nullptr && p.owner->update_ui(p, shown); };

    if (auto* slider = dynamic_cast<juce::Slider*>(control))
    {
        const bool notify = notify_hook(value) || p.ui_flag.load();
        if (!notify)
            record_shown_value(p, slider, value);
        slider->setValue(value, notify ? juce::sendNotificationSync : juce::dontSendNotification);
        if (nep_midi::Control_Type::is_slider_with_combo(p.control_type))
            slider->valueChanged();
        if (p.repaint_after_update)
            if (auto* ci = control_interface(p))
                ci->ci_repaint();
        return true;
    }

    if (auto* combo = dynamic_cast<juce::ComboBox*>(control))
    {
        const bool notify = p.ui_flag.load();
        const int index = value < combo->getNumItems() ? value : -1;
        if (!notify)
            record_shown_value(p, combo, index);
        const int id = index >= 0 ? combo->getItemId(index) : 0;
        combo->setSelectedId(id, notify ? juce::sendNotificationSync : juce::dontSendNotification);
        notify_hook(index);
        return true;
    }

    if (auto* button = dynamic_cast<juce::Button*>(control))
    {
        bool notify = true;
        if (!notify_hook(value) && !p.ui_flag.load())
        {
            record_shown_value(p, button, value);
            notify = false;
        }
        button->setToggleState(value != 0, notify ? juce::sendNotificationSync : juce::dontSendNotification);
        if (!p.extra_texts.isEmpty())
        {
            const int entry = value == 0 ? 0 : 1;
            const auto text = entry < p.extra_texts.size() ? p.extra_texts[entry] : juce::String();
            if (text != button->getButtonText())
            {
                button->setButtonText(text);
                button->repaint();
            }
        }
        return true;
    }

    if (dynamic_cast<juce::TextEditor*>(control) != nullptr)
        return true;

    if (auto* label = dynamic_cast<juce::Label*>(control))
    {
        label->setText(p.text_val.get(), p.ui_flag.load() ? juce::sendNotification : juce::dontSendNotification);
        return true;
    }

    if (auto* ci = control_interface(p))
    {
        record_shown_value(p, ci->ci_get_real_control(), value);
        ci->ci_set_value(value, false);
    }
    return false;
}

void Widget_View::record_shown_value(Parameter& p, juce::Component* c, int value)
{
    if (c == nullptr)
        return;
    if (auto* slider = dynamic_cast<juce::Slider*>(c))
    {
        if ((int) slider->getValue() != value)
            p.ui_set_val = value;
    }
    else if (auto* combo = dynamic_cast<juce::ComboBox*>(c))
    {
        if (combo->getSelectedItemIndex() != value)
            p.ui_set_val = value;
    }
    else if (auto* button = dynamic_cast<juce::Button*>(c))
    {
        if (button->getToggleState() != (value != 0))
            p.ui_set_val = value != 0 ? p.max : p.min;
    }
}

void Widget_View::show_on_xy(Parameter& p, int value)
{
    if (auto* ci = control_interface(p))
        ci->ci_update_xy(ci, value);
}

void Widget_View::repaint_if_showing(Parameter& p)
{
    if (p.control != nullptr && p.control->isVisible())
        p.control->repaint();
}

void Widget_View::repaint(Parameter& p)
{
    if (p.control != nullptr)
        p.control->repaint();
}

void Widget_View::show_dirty(Parameter& p, bool dirty)
{
    if (auto* ci = control_interface(p))
        ci->ci_set_dirty(dirty);
}

void Widget_View::apply_text_box(Parameter& p, const nep_midi::Text_Box_Options& options)
{
    const bool popup = options.show_val && !options.show_vals && !p.show_value_box;

    auto* slider = dynamic_cast<juce::Slider*>(p.control);
    if (slider == nullptr)
        if (auto* ci = control_interface(p))
            slider = dynamic_cast<juce::Slider*>(ci->ci_get_real_control());
    if (slider == nullptr || slider->getName() == "MorphBar")
        return;

    if (options.show_vals || p.show_value_box)
    {
        const auto position = p.value_box_left ? juce::Slider::TextBoxLeft
                              : options.above  ? juce::Slider::TextBoxAbove
                                               : juce::Slider::TextBoxBelow;
        slider->setTextBoxStyle(position, false, p.value_box_width == -1 ? default_value_box_width : p.value_box_width,
                                value_box_height);
        slider->setColour(juce::Slider::textBoxHighlightColourId, juce::Colours::white);
    }
    else
        slider->setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);

    slider->setPopupDisplayEnabled(popup, popup, nullptr, value_popup_ms);
    slider->resized();
}

void Widget_View::apply_fine_control(Parameter& p, bool on)
{
    if (auto* slider = dynamic_cast<juce::Slider*>(p.control))
    {
        slider->setVelocityBasedMode(on);
        if (on)
            slider->setVelocityModeParameters(10.0, 1, 0.0, true, juce::ModifierKeys::ctrlAltCommandModifiers);
    }
}

void Widget_View::apply_double_click(Parameter& p, int target)
{
    if (auto* ci = control_interface(p))
        ci->ci_set_double_click(target != -1, target);
}

void Widget_View::apply_mapping(Parameter& p, nep_app::Mapping_Interface* target, MappingMode mode, bool on)
{
    auto* ci = control_interface(p);
    if (ci == nullptr || !ci->ci_can_map())
        return;
    if (mode == MappingMode::mapping_randomise || mode == MappingMode::mapping_morph)
    {
        if (mode == MappingMode::mapping_morph && p.control->getName() == "MorphBar")
            return;
        if (!p.may_vary)
            p.control->setEnabled(!on);
        ci->ci_set_mapping_target(target, mode,
                                  mode == MappingMode::mapping_randomise ? p.may_randomise : p.may_morph);
    }
    else
        ci->ci_set_mapping_target(target, mode, false);
    p.control->repaint();
}

bool Widget_View::is_bound_to(const Parameter& p, juce::Component* c) const
{
    return c != nullptr && p.control != nullptr && (p.control == c || p.control == c->getParentComponent());
}

bool Widget_View::is_slider(const Parameter& p) const
{
    return dynamic_cast<juce::Slider*>(p.control) != nullptr;
}

std::function<bool()> Widget_View::watch(juce::Component* c) const
{
    return [safe = juce::Component::SafePointer<juce::Component>(c)] { return safe != nullptr; };
}
} // namespace nep_gui
