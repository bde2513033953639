// Value delivery to panels: the queue that carries changes to the message thread, the refresh
// of marked parameters and the display options, all handed to the installed control view.
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameters.h"
#include "midi/params/UIListener.h"

namespace nep_midi
{
// Delivery depends on the thread that makes the change: on the message thread the listener is
// called at once, on another thread the change goes through the owner's queue. Without an owner, a
// change from another thread is dropped.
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
    // Runs synchronously, since this method belongs on the message thread, so the listener must be
    // ready to receive a value before the call returns.
    if (deliver_now)
        adaptor(get_current_val());
}

//==============================================================================
// The update queue

void Parameters::add_update(const ParameterUpdate& update)
{
    // The watches are filled in below from these two pointers, which is why callers may leave them
    // empty. Both objects must still exist during this call.
    if (update.listener == nullptr || update.parameter == nullptr)
        return;
    auto record = update;
    record.listener_watch = update.listener->get_listener_token().watch();
    record.parameter_watch = update.parameter->alive.watch();
    // Queue first, trigger second: a drain started before the record was added could miss it, and
    // nothing would then schedule another. Triggers that pile up before the callback runs are
    // merged into one.
    update_queue.add(record);
    triggerAsyncUpdate();
}

void Parameters::handleAsyncUpdate()
{
    // Taken in one swap; listeners run outside the lock and may queue further changes.
    const auto taken = update_queue.take();
    // Liveness is tested just before each delivery, not once for the whole batch, because one
    // listener may destroy another that has a later record.
    for (const auto& u : taken)
        if (u.is_live())
            u.listener->parameter_updated(u.id, *u.parameter, u.value);
}

//==============================================================================
// Widget refresh

void Parameters::request_ui_refresh()
{
    // No widget is touched here; this only raises a flag in the processor.
    if (midi_processor != nullptr)
        midi_processor->set_ui_needs_update(true);
}

// Clears both marks of each parameter it visits, even when no control exists to show them.
// Parameters with index -1 are skipped with their marks intact.
void Parameters::take_refresh_marks(bool awaiting_only, const std::function<void(Parameter&)>& show,
                                    const std::function<void(Parameter&)>& repaint)
{
    for (auto& owned : params)
    {
        auto& p = *owned;
        if (p.index == -1)
            continue;
        // Taken before the value is read: a value stored meanwhile marks the parameter again.
        const bool awaiting = p.awaiting_update.exchange(false);
        // With awaiting_only false, every visited parameter that has a control is shown, marked or
        // not.
        if (p.control != nullptr && (!awaiting_only || awaiting))
            show(p);
        // The exchange stands first so that the mark is cleared even without a control; with the
        // operands swapped it would survive until a control appears.
        if (p.repaint_pending.exchange(false) && p.control != nullptr)
            repaint(p);
    }
}

void Parameters::update_ui(bool awaiting_only)
{
    take_refresh_marks(
        awaiting_only,
        [this](Parameter& p) {
            // A compound control takes the value through its interface; its XY pad follows too.
            const int value = p.get_current_val();
            update_ui(&p, value);
            if (control_view != nullptr)
                control_view->show_on_xy(p, value);
        },
        [this](Parameter& p) {
            if (control_view != nullptr)
                control_view->repaint_if_showing(p);
        });
}

// Returns what the view reports, or false when there is no parameter, control or view.
bool Parameters::update_ui(Parameter* p, int value)
{
    if (p == nullptr)
        return false;
    // The destructor clears ui_flag on each return below, including the one without a control, and
    // only after show_value has finished.
    struct Clear_Flag
    {
        Parameter& p;
        ~Clear_Flag() { p.ui_flag = false; }
    } clear_flag{ *p };

    if (p->control == nullptr || control_view == nullptr)
        return false;
    return control_view->show_value(*p, value);
}

// Passes on the component given by the caller, which need not be p.control.
void Parameters::set_ui_set_val(Parameter& p, juce::Component* c, int value)
{
    if (c != nullptr && control_view != nullptr)
        control_view->record_shown_value(p, c, value);
}

void Parameters::repaint_control(Parameter& p)
{
    if (p.control != nullptr && control_view != nullptr)
        control_view->repaint(p);
}

//==============================================================================
// Display options

void Parameters::show_text_box(bool vals, bool val, bool above)
{
    // Stored before the loop because update_text_box reads these members, not the arguments; later
    // calls of it use them as well.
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
    if (p.control != nullptr && control_view != nullptr)
        control_view->apply_text_box(p, Text_Box_Options{ show_vals, show_val, show_vals_above });
}

void Parameters::set_fine_control(bool on, double)
{
    if (control_view == nullptr)
        return;
    // Unlike show_text_box, this does not leave out sliders with a combo.
    for (auto& owned : params)
        if (owned->control != nullptr && !owned->dc_flag)
            control_view->apply_fine_control(*owned, on);
}

int Parameters::get_doubleclick_mode() const
{
    return midi_processor != nullptr ? midi_processor->get_settings().dc_mode : 0;
}

// The target is computed now and handed over as a number. In mode 3 it is therefore the value
// current at this call, and later changes need another call to be picked up.
void Parameters::update_doubleclick()
{
    if (control_view == nullptr)
        return;
    const int mode = get_doubleclick_mode();
    for (auto& owned : params)
    {
        auto& p = *owned;
        if (p.dc_flag || p.control == nullptr)
            continue;
        // Stays -1 for modes other than 1 to 3, and the view is still told.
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
        control_view->apply_double_click(p, target);
    }
}
} // namespace nep_midi
