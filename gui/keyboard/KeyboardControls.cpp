// The panel's buttons, sliders and combo boxes: what the view shows (view, root, scale, octave,
// "Vel Sens", "Chords", "Arp"), the performance controls, and the arpeggiator and note-repeat
// values with the arpeggiator's note set and the running display. Message thread.
#include "gui/keyboard/Keyboard.h"

namespace nep_gui
{
namespace
{
using namespace keyboard_rules;

constexpr float control_pulse_strength = 0.8f;
constexpr const char* hold_text = "Hold";
constexpr const char* latch_text = "Latch";

// The middle of MIDI's 14-bit pitch-bend range. The slider is centred on 0, so 0 is sent as 8192
// and -8192 as 0.
constexpr int bend_centre = 8192;
// Shifts the modulation slider in the same way: 0 is sent as 64, -64 as 0 and 63 as 127.
constexpr int mod_centre = 64;
constexpr int octave_steps = 12;

/** The position of `c` in `list`, -1 when it is not there. */
template <typename T> int index_in(const juce::OwnedArray<T>& list, const juce::Component* c)
{
    // Compares addresses as Component pointers, so callers can pass the base-class pointer they
    // get from a JUCE callback.
    for (int i = 0; i < list.size(); ++i)
        if (static_cast<const juce::Component*>(list[i]) == c)
            return i;
    return -1;
}
} // namespace

// The command's id is itself the tempo: message 120 sets the slider to 120. The synchronous
// notification makes the slider's listeners run before this returns.
void Keyboard::handleCommandMessage(int id)
{
    tempo_slider.setValue(id, juce::sendNotificationSync);
}

// Key width, velocity and gate come first because they have an effect even without a listener.
// From the listener test on, the branches serve the engine and are skipped when there is none.
void Keyboard::sliderValueChanged(juce::Slider* slider)
{
    const int v = (int) slider->getValue();
    auto* state = current_channel_state();
    // The number -1 tells the listener that there is no current channel. The button and
    // arpeggiator handlers use the same convention.
    const int ch = state != nullptr ? state->channel : -1;
    if (slider == &key_width_slider)
        piano.setKeyWidth((float) v);
    else if (slider == &velocity_slider)
        velocity_moved(v);
    else if (slider == &gate_slider)
        gate_moved(v);
    else if (listener == nullptr)
        return;
    else if (slider == &bend_slider)
        listener->pitch_bend(ch, v + bend_centre);
    else if (slider == &mod_slider)
        listener->mod_wheel(ch, v + mod_centre);
    else if (slider == &after_touch_slider)
        listener->after_touch(ch, v);
    else if (slider == &octaves_slider)
    {
        listener->arp_steps(ch, v);
        if (state != nullptr)
            state->arp_octaves = v;
    }
    else if (const int i = index_in(pad_sliders, slider); i >= 0)
    {
        // Moving a pad's slider also latches the pad, so that generate_arp includes its velocity.
        // Only velocities are renewed, which keeps the notes from being released.
        pads[i]->latched = true;
        pads[i]->latched_velocity = v;
        generate_arp(true, false);
    }
}

// Swing and tempo are passed on here, at the end of a drag, and not on each movement as bend and
// modulation are.
void Keyboard::sliderDragEnded(juce::Slider* slider)
{
    const int v = (int) slider->getValue();
    if (slider == &bend_slider)
    {
        // With auto on, the bend springs back when let go. The notification is needed: it runs
        // sliderValueChanged, which sends the centre value 8192 to the engine. Aftertouch returns
        // to 0 in the same way, but unconditionally.
        if (auto_button.getToggleState())
            bend_slider.setValue(0, juce::sendNotificationSync);
    }
    else if (slider == &after_touch_slider)
        after_touch_slider.setValue(0, juce::sendNotificationSync);
    else if (slider == &swing_slider)
        swing_moved(v);
    else if (slider == &tempo_slider && listener != nullptr)
        listener->arp_tempo(v);
}

void Keyboard::buttonClicked(juce::Button* button)
{
    auto* state = current_channel_state();
    const int ch = state != nullptr ? state->channel : -1;
    const bool on = button->getToggleState();
    if (button == &vel_sens_button)
        vel_sens_clicked();
    else if (button == &chords_button)
        chords_clicked();
    else if (button == &arp_button)
        arp_clicked();
    else if (button == &fixed_button)
        fixed_clicked();
    else if (button == &send_off_button)
        release_channel();
    else if (button == &conf_button)
    {
        // Opening or closing the chord configuration ends the latch. The notification lets
        // latch_clicked run and put the chord selector and the inversion view in step.
        latch_button.setToggleState(false, juce::sendNotification);
        if (!on)
            chord_config.setVisible(false);
    }
    else if (button == &latch_button)
        latch_clicked();
    else if (button == &shift_up_button || button == &shift_down_button)
    {
        // The list index starts at 0 and the amount at 1: the third entry shifts by 3 or -3. With
        // nothing selected the index is -1, the amount becomes 0 and no shift is made.
        const int steps = arp_shift.getSelectedItemIndex() + 1;
        if (steps > 0)
            shift_clicked(button == &shift_up_button ? steps : -steps);
    }
    else if (button == &octave_up_button)
        shift_clicked(octave_steps);
    else if (button == &octave_down_button)
        shift_clicked(-octave_steps);
    else if (button == &link_button)
        store_setting(drum_mode ? drumpad_link_key : keyboard_link_key, on);
    else if (button == &quant_button)
        quant_clicked();
    else if (button == &boundary_button)
    {
        if (listener != nullptr)
            listener->arp_include_boundary_notes(ch, on);
    }
    else if (button == &skip_rhythm_button)
    {
        if (listener != nullptr)
            listener->arp_rhythm_skips_notes(ch, on);
    }
    else if (index_in(rhythm_steps, button) >= 0)
        rhythm_step_clicked();
}

// The view, root and scale handlers test for a negative index themselves. For the arpeggiator
// boxes the test is made here, so their handlers can rely on a real selection.
void Keyboard::comboBoxChanged(juce::ComboBox* combo)
{
    const int i = combo->getSelectedItemIndex();
    if (combo == &view_mode_selector)
        view_mode_changed(i);
    else if (combo == &root_selector)
        root_changed(i);
    else if (combo == &scale_selector)
        scale_changed(i);
    else if (i < 0)
        return;
    else if (combo == &arp_type_selector)
        arp_type_changed(i);
    else if (combo == &arp_rate_selector)
        arp_rate_changed(i);
    else if (combo == &arp_reset_selector)
        arp_reset_changed();
}

//==============================================================================================
// What the panel shows.

void Keyboard::view_mode_changed(int index)
{
    if (index < 0)
        return;
    pads_shown = index != view_standard;
    // The standard view comes before the pad layouts in the list, so the layout is one less than
    // the view index: index 2 selects layout 1. In the standard view pad_layout keeps its last
    // value.
    if (pads_shown)
        pad_layout = (Pad_Layout) (clamp_view_mode(index) - 1);
    store_setting(view_mode_key, index);
    populate_cells(true);
}

// The channel's copy and the setting are for later use. The refresh takes the root from the
// selector, so the pads follow even without a channel.
void Keyboard::root_changed(int index)
{
    if (index < 0)
        return;
    if (auto* state = current_channel_state())
    {
        state->root = index;
        store_setting(channel_key(root_key, state->channel - 1), index);
    }
    populate_cells(true);
}

void Keyboard::scale_changed(int index)
{
    if (index < 0)
        return;
    // The interval editor takes input only while the custom scale is chosen, as the other scales
    // have fixed intervals.
    custom_scale.setEnabled(index == scale_custom);
    if (auto* state = current_channel_state())
    {
        state->scale = index;
        store_setting(channel_key(scale_key, state->channel - 1), index);
    }
    populate_cells(true);
}

void Keyboard::octave_chosen(int index)
{
    auto* state = current_channel_state();
    if (state == nullptr || index < 0)
        return;
    store_setting(channel_key(octave_key, state->channel - 1), index);
    populate_cells(false);
    state->octave = index;
}

void Keyboard::vel_sens_clicked()
{
    store_setting(vel_sens_key, vel_sens_button.getToggleState());
    resized();
}

// Chords and the arpeggiator exclude each other, and each handler switches the other's button off
// with a notification so that the other handler does its own clean-up.
void Keyboard::chords_clicked()
{
    const bool on = chords_button.getToggleState();
    if (arp_on)
        arp_button.setToggleState(false, juce::sendNotification);
    // Latching belongs to chord mode here. Clearing it with a notification runs latch_clicked,
    // which also hides the inversion view.
    if (!on)
        latch_button.setToggleState(false, juce::sendNotification);
    store_setting(chords_key, on);
    chords_on = on;
    resized();
}

// The hold button changes its role with the arpeggiator: a "Latch" toggle while it is on, a plain
// "Hold" button while it is off.
void Keyboard::arp_clicked()
{
    const bool on = arp_button.getToggleState();
    if (on && chords_on)
        chords_button.setToggleState(false, juce::sendNotification);
    hold_button.base_text = on ? latch_text : hold_text;
    hold_button.setButtonText(hold_button.base_text);
    hold_button.setClickingTogglesState(on);
    if (!on)
    {
        // No notification is sent, so the hold flag has to be cleared by hand on the next line.
        hold_button.setToggleState(false, juce::dontSendNotification);
        hold = false;
    }
    store_setting(arp_key, on);
    // Set only now, because switching the chords off above runs chords_clicked in between. That
    // handler must still find arp_on false, or it would switch the arpeggiator's button off again
    // at once.
    arp_on = on;
    resized();
}

//==============================================================================================
// Performance, arpeggiator and note-repeat values.

void Keyboard::fixed_clicked()
{
    // In drum mode the option belongs to the last used pad, otherwise to the current channel.
    // Without either, the click changes nothing.
    const bool on = fixed_button.getToggleState();
    if (drum_mode)
    {
        if (auto* s = pad_state(last_pad))
            s->fixed_velocity = on;
    }
    else if (auto* state = current_channel_state())
        state->fixed_velocity = on;
}

// One button serves two purposes: latching chord slots on the keyboard, and latching the note
// repeat of the last used pad in drum mode.
void Keyboard::latch_clicked()
{
    const bool on = latch_button.getToggleState();
    if (!drum_mode)
    {
        // Without latch a slot sounds only while it is held: its release ends the chord.
        chord_selector.set_has_state(on);
        if (!on)
            chord_inversion.setVisible(false);
        return;
    }
    auto* s = pad_state(last_pad);
    if (s == nullptr)
        return;
    s->latch = on;
    repeat_selector.set_has_state(on);
    // The selector is shared by all drum pads, so switching latch on brings back the rate this pad
    // had.
    if (on)
        repeat_selector.set_selected_item_index(s->repeat_rate_index, false);
    else
    {
        if (listener != nullptr)
            listener->repeat_note(last_pad, -1, -1, 0);
        // Cleared before the update below, which reads this flag to decide whether the pad still
        // counts as running.
        s->repeating = false;
        update_repeat_running_state();
    }
}

// Moves the arpeggiator's notes by the given signed amount. The listener computes the new notes,
// so without one, or without a channel, nothing happens.
void Keyboard::shift_clicked(int amount)
{
    auto* state = current_channel_state();
    if (state == nullptr || listener == nullptr)
        return;
    // The custom editor's values matter only when the channel uses the custom scale. If they were
    // 0, 3, 7, the list handed on would be 0, 3, 7, 12, while a list already ending in 12 stays as
    // it is.
    auto scale = scale_intervals(state->scale, state->scale == scale_custom ? custom_scale.current_values()
                                                                            : std::vector<int>());
    // The engine counts the last entry as the octave; "Chromatic" and the custom scales end
    // on their last degree instead.
    if (scale.empty() || scale.back() != 12)
        scale.push_back(12);
    // The returned notes become the channel's held notes inside show_arp_pads. The velocities are
    // passed unchanged and match the new notes by position.
    const auto notes = listener->arp_shift(state->channel, state->root, amount, scale);
    show_arp_pads(notes, state->held_velocities);
}

// The setting's key depends on the mode: the pad index, which starts at 0, for drums, and the
// channel number less 1 for the keyboard.
void Keyboard::quant_clicked()
{
    const bool on = quant_button.getToggleState();
    if (drum_mode)
    {
        if (auto* s = pad_state(last_pad))
        {
            s->link_quant = on;
            store_setting(channel_key(drumpad_quant_key, last_pad), on);
        }
    }
    else if (auto* state = current_channel_state())
    {
        state->link_quant = on;
        store_setting(channel_key(keyboard_quant_key, state->channel - 1), on);
    }
}

// The whole pattern is read and sent after each click, not just the changed step, so the engine
// and the channel receive the same complete list. The channel's copy stops at num_rhythm_steps,
// its fixed length.
void Keyboard::rhythm_step_clicked()
{
    juce::Array<bool> steps;
    for (auto* step : rhythm_steps)
        steps.add(step->getToggleState());
    auto* state = current_channel_state();
    if (state != nullptr)
        for (int i = 0; i < steps.size() && i < num_rhythm_steps; ++i)
            state->rhythm[(size_t) i] = steps[i];
    if (listener != nullptr)
        listener->arp_rhythm(state != nullptr ? state->channel : -1, steps);
}

// The same slider sets the repeat velocity of the last used drum pad, the velocity of the
// channel's pads, or the arpeggiator's velocity. With pads shown and the arpeggiator on, one move
// sets both channel values and informs the engine.
void Keyboard::velocity_moved(int v)
{
    if (drum_mode)
    {
        if (auto* s = pad_state(last_pad))
        {
            s->repeat_velocity = v;
            if (listener != nullptr)
                listener->repeat_vel(last_pad, v);
        }
        return;
    }
    auto* state = current_channel_state();
    if (state == nullptr)
        return;
    if (pads_shown)
    {
        state->velocity = v;
        if (arp_on && listener != nullptr)
            listener->arp_vel(state->channel, v);
    }
    if (arp_on)
        state->arp_velocity = v;
}

// Sets the gate of the last used drum pad's repeat or of the channel's arpeggiator. The value is
// kept in the state even when no listener is there to take it.
void Keyboard::gate_moved(int v)
{
    if (drum_mode)
    {
        if (auto* s = pad_state(last_pad))
        {
            if (listener != nullptr)
                listener->repeat_gate(last_pad, v);
            s->repeat_gate = v;
        }
    }
    else if (auto* state = current_channel_state())
    {
        if (listener != nullptr)
            listener->arp_gate(state->channel, v);
        state->arp_gate = v;
    }
}

// Called when the swing slider is let go. Outside drum mode the listener is told even without a
// channel, with -1 as the number, whereas gate_moved then does nothing.
void Keyboard::swing_moved(int v)
{
    if (drum_mode)
    {
        if (auto* s = pad_state(last_pad))
        {
            if (listener != nullptr)
                listener->repeat_swing(last_pad, v);
            s->repeat_swing = v;
        }
        return;
    }
    auto* state = current_channel_state();
    if (listener != nullptr)
        listener->arp_swing(state != nullptr ? state->channel : -1, v);
    if (state != nullptr)
        state->arp_swing = v;
}

void Keyboard::arp_type_changed(int index)
{
    auto* state = current_channel_state();
    if (listener != nullptr)
        listener->arp_type(state != nullptr ? state->channel : -1, index);
    if (state != nullptr)
        state->arp_type = index;
    // The boundary option is offered only for arpeggiator types that have boundary notes, so it
    // must be renewed whenever the type changes.
    boundary_button.setEnabled(has_boundary_notes(index));
}

void Keyboard::arp_rate_changed(int index)
{
    auto* state = current_channel_state();
    if (listener != nullptr)
        listener->arp_rate(state != nullptr ? state->channel : -1, index, false);
    if (state != nullptr)
        state->arp_rate = index;
}

void Keyboard::arp_reset_changed()
{
    auto* state = current_channel_state();
    // "None" reads as 0.
    if (listener != nullptr)
        listener->arp_reset(state != nullptr ? state->channel : -1,
                            arp_reset_selector.getText().getIntValue());
}

//==============================================================================================
// The arpeggiator's note set and the running display.

void Keyboard::generate_arp(bool velocities_only, bool)
{
    // Both lists are filled in pad order, so equal positions belong together. Latched notes 60 and
    // 64 at 90 and 100 give {60, 64} and {90, 100}; with velocities_only the note list stays empty
    // and only {90, 100} is passed on.
    juce::Array<int> notes, velocities;
    for (auto* pad : pads)
        if (pad->latched && pad->note != no_note)
        {
            if (!velocities_only)
                notes.add(pad->note);
            velocities.add(pad->latched_velocity);
        }
    auto* state = current_channel_state();
    const int ch = state != nullptr ? state->channel : -1;
    // With "Vel Sens" off the engine gets an empty velocity list, although the channel still keeps
    // the real values below.
    if (listener != nullptr)
        listener->arp_notes(ch, notes, vel_sens_button.getToggleState() ? velocities : juce::Array<int>(), 0);
    if (state != nullptr)
    {
        // The note list is empty on a velocity change, so storing it would wipe the channel's held
        // notes.
        if (!velocities_only)
            state->held_notes = notes;
        state->held_velocities = velocities;
    }
    // A change of velocities alone leaves the notes sounding.
    if (notes.isEmpty() && !velocities_only)
        release_channel();
    // Comes last, because whether the channel counts as running depends on the held notes stored
    // above.
    update_arp_running_state();
}

// Makes the given notes the channel's held set and shows them on the pads. Callers may pass the
// channel's own lists, which are then simply assigned to themselves.
void Keyboard::show_arp_pads(const juce::Array<int>& notes, const juce::Array<int>& velocities)
{
    if (auto* state = current_channel_state())
    {
        state->held_notes = notes;
        state->held_velocities = velocities;
    }
    for (int i = 0; i < num_pads; ++i)
    {
        auto& pad = *pads[i];
        pad.pulse(false, juce::Colours::transparentBlack, control_pulse_strength);
        pad_sliders[i]->setVisible(false);
        // Latches are rebuilt from the notes only while hold is on. Otherwise just the pulses
        // change and each pad keeps its latch.
        if (hold)
        {
            pad.latched = false;
            pad.latched_velocity = -1;
        }
    }
    for (int j = 0; j < notes.size(); ++j)
        for (int i = num_pads; --i >= 0;)
        {
            // Pads are searched from the last to the first, and the search ends at the first
            // match. A note that appears on several pads therefore lights only the one with the
            // highest index.
            auto& pad = *pads[i];
            // The remainder is the pad's column. With 7 visible columns, a pad in column 7 is
            // passed over even if its note matches, and the search goes on to a pad that can be
            // seen.
            if (pad.note != notes[j] || i % grid_columns >= visible_columns)
                continue;
            pad.pulse(true, pad.colour, control_pulse_strength);
            if (hold)
            {
                pad.latched = true;
                pad_sliders[i]->setVisible(vel_sens_button.getToggleState());
                if (velocities.isEmpty())
                    pad.latched_velocity = -1;
                else
                {
                    pad.latched_velocity = velocities[j]; // 0 past the list's end
                    pad_sliders[i]->setValue(pad.latched_velocity, juce::dontSendNotification);
                }
            }
            break;
        }
}

void Keyboard::update_arp_running_state(bool)
{
    // A channel runs when it is held and has notes to play. Either one alone is not enough.
    auto runs = [](const KeyboardChannelState& c) { return c.hold && !c.held_notes.isEmpty(); };
    bool any = false;
    // All channels are examined, since listeners are told both about the current channel and
    // whether any channel runs at all.
    for (auto& c : channel_states)
        any = any || runs(c);
    auto* state = current_channel_state();
    if (state == nullptr)
        return;
    const bool running = runs(*state);
    // Starting from the selector's present items keeps the brackets on other running channels, as
    // only the current entry is replaced.
    auto names = channel_selector.get_items();
    if (juce::isPositiveAndBelow(current_channel, names.size()))
    {
        // The name is built afresh from the plain one, so brackets cannot pile up: "Lead" becomes
        // "[Lead]" and later "Lead" again.
        const auto name = shown_channel_names()[current_channel];
        names.set(current_channel, running ? "[" + name + "]" : name);
        channel_selector.set_items(names, false, false, {});
    }
    for (auto* l : arp_repeat_listeners)
        l->arp_repeat_running(current_channel, running, any);
}
// The drum-pad counterpart of update_arp_running_state: it reports the last used pad and whether
// any pad repeats, and marks the pad's name. Without a last used pad nobody is told.
void Keyboard::update_repeat_running_state(bool)
{
    // A rate index of 0 counts as not repeating, even when the pad is latched and its repeating
    // flag is set.
    auto runs = [](const DrumpadState& s) { return s.latch && s.repeat_rate_index != 0 && s.repeating; };
    bool any = false;
    for (auto& s : drumpad_states)
        any = any || runs(s);
    auto* s = pad_state(last_pad);
    if (s == nullptr)
        return;
    const bool running = runs(*s);
    auto& o = drumpad_options;
    // The mark is applied to the name from group_names, not to the shown one, so repeated updates
    // do not add to it. Both lists must reach this pad.
    if (last_pad < o.pad_names.size() && last_pad < o.group_names.size())
        o.pad_names.set(last_pad, running_name(o.group_names[last_pad], running));
    for (auto* l : arp_repeat_listeners)
        l->arp_repeat_running(last_pad, running, any);
    // The cells take their texts from pad_names, so they are refilled after the name has changed.
    // The arrangement stays the same, hence no relayout.
    populate_cells(false);
}
} // namespace nep_gui
