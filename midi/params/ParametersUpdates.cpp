// Value delivery to panels: the queue that carries changes to the message thread, the widget
// refresh with its echo record, and the display options of every bound widget.
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameters.h"
#include "midi/params/UIListener.h"

namespace nep_midi
{
void Parameter::set_value_updated_callback(UIListener* listener, int id, bool deliver_now)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (listener == nullptr)
        return;
    auto adaptor = [this, listener, id](int value) {
        if (juce::MessageManager::existsAndIsCurrentThread())
            listener->parameter_updated(id, *this, value);
        else if (owner != nullptr)
            owner->add_update(ParameterUpdate{ listener, this, value, id, {}, {} });
        return true;
    };
    // Owned by the listener: the callback never runs once the listener has gone.
    add_value_updated_callback(&listener->get_listener_token(), adaptor);
    if (deliver_now)
        adaptor(get_current_val());
}

//==============================================================================
// The update queue

void Parameters::add_update(const ParameterUpdate& update)
{
    if (update.listener == nullptr || update.parameter == nullptr)
        return;
    auto record = update;
    record.listener_watch = update.listener->get_listener_token().watch();
    record.parameter_watch = update.parameter->alive.watch();
    update_queue.add(record);
    triggerAsyncUpdate();
}

void Parameters::handleAsyncUpdate()
{
    // Taken in one swap; listeners run outside the lock and may queue further changes.
    const auto taken = update_queue.take();
    for (const auto& u : taken)
        if (u.is_live())
            u.listener->parameter_updated(u.id, *u.parameter, u.value);
}

//==============================================================================
// Widget refresh

void Parameters::request_ui_refresh()
{
    if (midi_processor != nullptr)
        midi_processor->set_ui_needs_update(true);
}

void Parameters::update_ui(bool awaiting_only)
{
    for (auto& owned : params)
    {
        auto& p = *owned;
        if (p.index == -1)
            continue;
        // Taken before the value is read: a value stored meanwhile marks the parameter again.
        const bool awaiting = p.awaiting_update.exchange(false);
        if (p.control != nullptr && (!awaiting_only || awaiting))
        {
            // A compound control takes the value through its interface; its XY pad follows too.
            const int value = p.get_current_val();
            update_ui(&p, value);
            if (auto* ci = p.get_control_interface())
                ci->ci_update_xy(ci, value);
        }
        if (p.repaint_pending.exchange(false) && p.control != nullptr && p.control->isVisible())
            p.control->repaint();
    }
}

bool Parameters::update_ui(Parameter* p, int value)
{
    if (p == nullptr)
        return false;
    struct Clear_Flag
    {
        Parameter& p;
        ~Clear_Flag() { p.ui_flag = false; }
    } clear_flag{ *p };

    auto* control = p->control;
    if (control == nullptr)
        return false;

    if (auto* slider = dynamic_cast<juce::Slider*>(control))
    {
        const bool notify = update_ui(*p, value) || p->ui_flag.load();
        if (!notify)
            set_ui_set_val(*p, slider, value);
        slider->setValue(value, notify ? juce::sendNotificationSync : juce::dontSendNotification);
        if (Control_Type::is_slider_with_combo(p->control_type))
            slider->valueChanged();
        if (p->repaint_after_update)
            if (auto* ci = p->get_control_interface())
                ci->ci_repaint();
        return true;
    }

    if (auto* combo = dynamic_cast<juce::ComboBox*>(control))
    {
        const bool notify = p->ui_flag.load();
        const int index = value < combo->getNumItems() ? value : -1;
        if (!notify)
            set_ui_set_val(*p, combo, index);
        const int id = index >= 0 ? combo->getItemId(index) : 0;
        combo->setSelectedId(id, notify ? juce::sendNotificationSync : juce::dontSendNotification);
        update_ui(*p, index);
        return true;
    }

    if (auto* button = dynamic_cast<juce::Button*>(control))
    {
        bool notify = true;
        if (!update_ui(*p, value) && !p->ui_flag.load())
        {
            set_ui_set_val(*p, button, value);
            notify = false;
        }
        button->setToggleState(value != 0, notify ? juce::sendNotificationSync : juce::dontSendNotification);
        if (!p->extra_texts.isEmpty())
        {
            const int entry = value == 0 ? 0 : 1;
            const auto text = entry < p->extra_texts.size() ? p->extra_texts[entry] : juce::String();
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
        label->setText(p->text_val.get(),
                       p->ui_flag.load() ? juce::sendNotification : juce::dontSendNotification);
        return true;
    }

    if (auto* ci = p->get_control_interface())
    {
        set_ui_set_val(*p, ci->ci_get_real_control(), value);
        ci->ci_set_value(value, false);
    }
    return false;
}

void Parameters::set_ui_set_val(Parameter& p, juce::Component* c, int value)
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

//==============================================================================
// Display options

void Parameters::show_text_box(bool vals, bool val, bool above)
{
    show_vals = vals;
    show_val = val;
    show_vals_above = above;
    for (auto& owned : params)
        if (owned->control != nullptr && !owned->dc_flag &&
            !Control_Type::is_slider_with_combo(owned->control_type))
            update_text_box(*owned);
}

void Parameters::update_text_box(Parameter& p)
{
    const bool popup = show_val && !show_vals && !p.show_value_box;

    auto* slider = dynamic_cast<juce::Slider*>(p.control);
    if (slider == nullptr)
        if (auto* ci = p.get_control_interface())
            slider = dynamic_cast<juce::Slider*>(ci->ci_get_real_control());
    if (slider == nullptr || slider->getName() == "MorphBar")
        return;

    if (show_vals || p.show_value_box)
    {
        const auto position = p.value_box_left  ? juce::Slider::TextBoxLeft
                              : show_vals_above ? juce::Slider::TextBoxAbove
                                                : juce::Slider::TextBoxBelow;
        slider->setTextBoxStyle(position, false, p.value_box_width == -1 ? 32 : p.value_box_width, 12);
        slider->setColour(juce::Slider::textBoxHighlightColourId, juce::Colours::white);
    }
    else
        slider->setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);

    slider->setPopupDisplayEnabled(popup, popup, nullptr, 2000);
    slider->resized();
}

void Parameters::set_fine_control(bool on, double)
{
    for (auto& owned : params)
    {
        if (owned->control == nullptr || owned->dc_flag)
            continue;
        if (auto* slider = dynamic_cast<juce::Slider*>(owned->control))
        {
            slider->setVelocityBasedMode(on);
            if (on)
                slider->setVelocityModeParameters(10.0, 1, 0.0, true,
                                                  juce::ModifierKeys::ctrlAltCommandModifiers);
        }
    }
}

int Parameters::get_doubleclick_mode() const
{
    return midi_processor != nullptr ? midi_processor->get_settings().dc_mode : 0;
}

void Parameters::update_doubleclick()
{
    const int mode = get_doubleclick_mode();
    for (auto& owned : params)
    {
        auto& p = *owned;
        if (p.dc_flag)
            continue;
        auto* ci = p.get_control_interface();
        if (ci == nullptr)
            continue;
        int target = -1;
        if (mode == 3)
            target = p.get_current_val();
        else if (mode == 2)
            target = p.get_default();
        else if (mode == 1)
            target =
                (p.offset_from_min && p.midi_offset != -1 && p.min < p.midi_offset && p.midi_offset < p.max)
                    ? p.min + p.midi_offset
                    : 0;
        ci->ci_set_double_click(target != -1, target);
    }
}
} // namespace nep_midi
