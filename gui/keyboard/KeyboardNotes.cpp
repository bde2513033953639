// What a press plays: the piano keys and the pads into notes and chords, the drum pads into hits
// and note repeats, and the selectors that change what a press plays (channel, chord slots and
// their choosers, the repeat rate). Message thread.
#include "gui/keyboard/Keyboard.h"

#include "app/Clock.h"

#include <algorithm>

namespace nep_gui
{
namespace
{
using namespace keyboard_rules;

// Pads struck within this time of the first sound with its velocity.
constexpr int burst_ms = 10;

constexpr float latched_pulse = 0.8f;
constexpr float struck_pulse = 0.5f;

// Indexed by inversion number. A chord of four intervals is offered all the entries, other chords
// the first three.
constexpr const char* inversion_names[] = { "None", "I", "II", "III" };
// The chord-type chooser is this many slot heights high.
constexpr float chord_config_slots_high = 2.5f;

// Guards the per-note arrays of a channel, which are indexed by note number.
bool is_note(int note)
{
    return juce::isPositiveAndBelow(note, num_notes);
}
} // namespace

//==============================================================================================
// The piano keys and the single exits of keyboard notes.

void Keyboard::handleNoteOn(juce::MidiKeyboardState*, int, int note, float velocity)
{
    const int v = fixed_button.getToggleState() ? slider_velocity() : (int) (velocity * 127.0f);
    send_note_on(note, v);
}

void Keyboard::handleNoteOff(juce::MidiKeyboardState*, int, int note, float)
{
    send_note_off(note);
}

// Sends the note first and keeps the books afterwards. The listener hears it even without a
// channel, with -1 in its place; recording the note and adding a chord need both a channel and a
// note in range.
void Keyboard::send_note_on(int note, int velocity)
{
    auto* state = current_channel_state();
    const int ch = state != nullptr ? state->channel : -1;
    if (listener != nullptr)
        listener->note_on(ch, note, velocity);
    if (state == nullptr || !is_note(note))
        return;
    state->note_on[(size_t) note] = true;
    // No chord slot is chosen while current_chord is -1, and the key then plays just its own note.
    if (!chords_on || !juce::isPositiveAndBelow(current_chord, num_chord_slots))
        return;
    state->note_chord[(size_t) note] = current_chord;
    // The key remembers what it sent, so that its release ends the same notes even when the
    // slot changes meanwhile; a second press of a held key adds to them.
    auto& sent = state->chord_sent[(size_t) note];
    // chord_notes has to return notes from 0 to num_notes - 1, because each one is used directly
    // as an array index.
    for (int n : chord_notes(note, chords[(size_t) current_chord].notes))
    {
        state->note_on[(size_t) n] = true;
        if (listener != nullptr)
            listener->note_on(ch, n, velocity);
        // Keeps the list free of duplicates, so the release sends one note-off for each different
        // note.
        if (std::find(sent.begin(), sent.end(), n) == sent.end())
            sent.push_back(n);
    }
}

// Ends the key's own note and then the chord notes remembered in chord_sent. The chord slots are
// not consulted, since the chosen slot or its notes may have changed while the key was held.
void Keyboard::send_note_off(int note)
{
    auto* state = current_channel_state();
    const int ch = state != nullptr ? state->channel : -1;
    if (listener != nullptr)
        listener->note_off(ch, note);
    if (state == nullptr || !is_note(note))
        return;
    state->note_on[(size_t) note] = false;
    for (int n : state->chord_sent[(size_t) note])
    {
        state->note_on[(size_t) n] = false;
        if (listener != nullptr)
            listener->note_off(ch, n);
    }
    // Emptying the list makes a second release of the same key send no further chord note-offs.
    state->chord_sent[(size_t) note].clear();
    state->note_chord[(size_t) note] = -1;
}

// Silences all that the current channel has sounding. Chord notes are flagged in note_on just like
// played keys, so one pass over the flags covers both. Without a channel only the pads are reset.
void Keyboard::release_channel()
{
    if (auto* state = current_channel_state())
    {
        for (int note = 0; note < num_notes; ++note)
            if (state->note_on[(size_t) note])
            {
                if (listener != nullptr)
                    listener->note_off(state->channel, note);
                state->note_on[(size_t) note] = false;
            }
        // The remembered chord notes have been ended above; left in place, the later release of a
        // held key would send their note-offs again.
        for (auto& sent : state->chord_sent)
            sent.clear();
        state->note_chord.fill(-1);
    }
    for (auto* pad : pads)
    {
        pad->setToggleState(false, juce::dontSendNotification);
        // With no sent note, a pad that is still held down sends no note-off when it is released.
        pad->sent_note = no_note;
    }
}

//==============================================================================================
// The pads.

int Keyboard::Pad::position_value(const juce::MouseEvent& e) const
{
    // The qualified name picks the shared rule; the bare name would find this member function
    // instead.
    return keyboard_rules::position_value(e.position.y, getHeight());
}

void Keyboard::Pad::mouseDown(const juce::MouseEvent& e)
{
    MyTextButton::mouseDown(e);
    owner.pad_pressed(*this, position_value(e));
}

void Keyboard::Pad::mouseDrag(const juce::MouseEvent& e)
{
    MyTextButton::mouseDrag(e);
    owner.pad_dragged(*this, position_value(e));
}

void Keyboard::Pad::mouseUp(const juce::MouseEvent& e)
{
    MyTextButton::mouseUp(e);
    owner.pad_released(*this);
}

// Returns null for an index out of range, such as a last_pad that refers to no pad, so callers
// test the pointer and not the index. The pointer refers into drumpad_states and should not be
// kept.
Keyboard::DrumpadState* Keyboard::pad_state(int pad)
{
    return juce::isPositiveAndBelow(pad, (int) drumpad_states.size()) ? &drumpad_states[(size_t) pad]
                                                                      : nullptr;
}

// The same note can sit on several pads, and all of them light up together.
void Keyboard::light_pads(int note, bool on)
{
    for (auto* pad : pads)
        if (pad->note == note)
            pad->setToggleState(on, juce::dontSendNotification);
}

// Gives pads struck almost together one velocity, so a chord sounds even. If the first strike has
// 90 and another follows 4 ms later with 60, both play 90. The window runs from the first strike
// and is not extended by later ones.
int Keyboard::burst_velocity_for(int velocity)
{
    if (burst)
        return burst_velocity;
    burst = true;
    burst_velocity = velocity;
    const int serial = ++burst_serial;
    juce::Component::SafePointer<Keyboard> safe(this);
    // The component may be gone when the call arrives, hence the safe pointer. The serial number
    // makes a late call harmless if its burst has already ended and a newer one is running.
    nep_app::Clock::get().call_after(burst_ms, [safe, serial] {
        if (safe != nullptr && safe->burst_serial == serial)
            safe->timerCallback();
    });
    return velocity;
}

// Ends the burst; the next strike sets a new velocity.
void Keyboard::timerCallback()
{
    stopTimer();
    burst = false;
    burst_velocity = -1;
}

// Works out the velocity, then takes one of four paths: a drum hit, a change to the arpeggio,
// aftertouch on a pad already held, or a new note.
void Keyboard::pad_pressed(Pad& pad, int p)
{
    // A pad of no height has no position: it plays the slider's velocity.
    const int position = p < 0 ? slider_velocity() : position_velocity(p);
    const bool fixed = fixed_button.getToggleState();
    const int v = fixed ? slider_velocity() : position;
    if (drum_mode)
    {
        drum_pad_pressed(pad, v);
        return;
    }
    const int k = pad.note;
    if (!is_note(k))
        return; // a cell without a note plays nothing
    auto* state = current_channel_state();
    const int ch = state != nullptr ? state->channel : -1;
    const bool vel_sens = vel_sens_button.getToggleState();

    // With the arpeggiator on, a press sends no note of its own. It adds the pad to the latched
    // set or takes it out, and generate_arp works from the result. Taking out by a second press
    // matters when hold keeps pads latched; otherwise pad_released usually unlatches them first.
    if (arp_on)
    {
        auto& slider = *pad_sliders[pad.index];
        if (!pad.latched)
        {
            pad.pulse(true, pad.colour, latched_pulse);
            pad.latched = true;
            // A value of -1 marks a pad without a velocity of its own.
            pad.latched_velocity = vel_sens ? v : -1;
            slider.setValue(v, juce::dontSendNotification);
            // A pad's own slider is useful when the pad stays latched after release and its
            // velocity counts, so it needs both hold and velocity sensitivity.
            slider.setVisible(hold && vel_sens);
        }
        else
        {
            pad.pulse(false, juce::Colours::transparentBlack, latched_pulse);
            pad.latched = false;
            pad.latched_velocity = -1;
            slider.setVisible(false);
        }
        generate_arp(false, false);
        return;
    }
    // Pressing a pad that is already sounding changes its pressure instead of striking it again.
    // The value comes from the position on the pad, even when the fixed button is on.
    if (pad.latched && after_touch_mode)
    {
        if (listener != nullptr)
            listener->poly_after_touch(ch, k, position);
        return;
    }

    pad.latched = true;
    pad.latched_velocity = -1;
    // The position counts only with velocity sensitivity on and the fixed button off; otherwise
    // the slider decides. The burst rule is applied last and can replace either value.
    const int velocity = burst_velocity_for(pads_shown && vel_sens && !fixed ? position : slider_velocity());
    light_pads(k, true);
    if (state != nullptr)
        state->note_on[(size_t) k] = true;
    send_note_on(k, velocity);
    // Remembers the note actually sent, so that the release ends this one even if the pad has been
    // given another note meanwhile.
    pad.sent_note = k;
    // The aftertouch button covers the place of "Send Off" by taking over its bounds. pad_released
    // swaps them back when the last note ends.
    if (options.pad_after_touch && vel_sens)
    {
        after_touch_button.setBounds(send_off_button.getBounds());
        after_touch_button.toFront(false);
        after_touch_button.setVisible(true);
        send_off_button.setVisible(false);
    }
}

// Makes the pad the current one and, outside select mode, plays it. In select mode the press just
// picks the pad whose settings the controls show.
void Keyboard::drum_pad_pressed(Pad& pad, int velocity)
{
    auto* s = pad_state(pad.index);
    const int k = pad.note;
    if (s == nullptr || !is_note(k))
        return;
    if (juce::isPositiveAndBelow(last_pad, num_pads))
        pads[last_pad]->pulse(false, juce::Colours::transparentBlack, latched_pulse);
    // Kept before last_pad is overwritten, so that the check further down can tell whether another
    // pad was chosen.
    const int previous = last_pad;
    last_pad = pad.index;
    if (!select_mode && listener != nullptr)
    {
        // Rate index 0 means a single hit; any other index starts a note repeat. pad_released
        // makes the same distinction to end the sound.
        if (s->repeat_rate_index == 0)
            listener->drum_on(pad.channel, k, velocity);
        else
        {
            listener->repeat_note(pad.index, k, velocity, 0);
            s->repeating = true;
            update_repeat_running_state();
        }
    }
    // Striking the same pad again leaves the controls as they are; a different pad brings its own
    // settings.
    if (pad.index != previous)
        load_pad_controls(*s);
    pad.pulse(true, pad.colour, struck_pulse);
}

// Shows a drum pad's stored settings in the shared controls. The values are set without
// notification, so that loading them is not taken for a change by the user.
void Keyboard::load_pad_controls(const DrumpadState& s)
{
    velocity_slider.setValue(s.repeat_velocity, juce::dontSendNotification);
    fixed_button.setToggleState(s.fixed_velocity, juce::dontSendNotification);
    latch_button.setToggleState(s.latch, juce::dontSendNotification);
    // Without latch the rate selector keeps no selection (clearing it reports a release).
    repeat_selector.set_has_state(s.latch);
    if (s.latch)
        repeat_selector.set_selected_item_index(s.repeat_rate_index, false);
    quant_button.setToggleState(s.link_quant, juce::dontSendNotification);
}

// A negative position means that the pad has no height, so the drag gives no usable value and is
// ignored.
void Keyboard::pad_dragged(Pad& pad, int p)
{
    if (p < 0)
        return;
    const int v = position_velocity(p);
    if (drum_mode)
    {
        auto* s = pad_state(pad.index);
        // A single hit has no ongoing velocity to change, and the fixed button rules out changes
        // by position. What remains is a pad set to repeat, whose velocity follows the drag and is
        // stored for its next use.
        if (s == nullptr || s->repeat_rate_index == 0 || fixed_button.getToggleState())
            return;
        if (listener != nullptr)
            listener->repeat_vel(pad.index, v);
        s->repeat_velocity = v;
        return;
    }
    const int k = pad.note;
    if (!is_note(k))
        return;
    auto* state = current_channel_state();
    // Pressure is sent only for a note that is sounding on the current channel.
    if (after_touch_mode && state != nullptr && state->note_on[(size_t) k] && listener != nullptr)
        listener->poly_after_touch(state->channel, k, v);
    // Without hold the finger is still on the pad, so dragging adjusts its velocity in the
    // arpeggio. With hold, the pad's own slider is shown for that purpose.
    if (arp_on && !hold && vel_sens_button.getToggleState() && pad.latched)
    {
        pad.latched_velocity = v;
        generate_arp(false, false);
    }
}

// Hold and aftertouch mode keep everything going when the finger lifts, so nothing is released
// then, drums included.
void Keyboard::pad_released(Pad& pad)
{
    if (hold || after_touch_mode)
        return;
    const int k = pad.note;
    if (!is_note(k))
        return;
    if (drum_mode)
    {
        auto* s = pad_state(pad.index);
        if (s == nullptr || listener == nullptr)
            return;
        // Mirrors drum_pad_pressed: a single hit gets its note-off, and a repeat is stopped with a
        // note of -1. A latched repeat carries on after the release.
        if (s->repeat_rate_index == 0)
            listener->drum_off(pad.channel, k);
        else if (!s->latch)
        {
            s->repeating = false;
            listener->repeat_note(pad.index, -1, -1, 0);
        }
        return;
    }

    auto* state = current_channel_state();
    // Counted before this pad's note is cleared, so exactly one flag means that the last note is
    // being released.
    if (state != nullptr && std::count(state->note_on.begin(), state->note_on.end(), true) == 1)
    {
        after_touch_button.setVisible(false);
        send_off_button.setVisible(true);
    }
    light_pads(k, false);
    pad.latched = false;
    pad.latched_velocity = -1;
    if (arp_on)
    {
        pad.pulse(false, juce::Colours::transparentBlack, latched_pulse);
        pad_sliders[pad.index]->setVisible(false);
        generate_arp(false, false);
    }
    else if (pad.sent_note != no_note)
    {
        // Ends the remembered note along with the chord notes it brought, whatever note the pad
        // shows by now.
        send_note_off(pad.sent_note);
        if (state != nullptr && is_note(pad.sent_note))
            state->note_on[(size_t) pad.sent_note] = false;
        pad.sent_note = no_note;
    }
}

//==============================================================================================
// Selectors.

void Keyboard::selection_clicked(juce::Component* selector, int index, const juce::String&, int)
{
    if (index < 0)
        return; // a dismissed grid
    if (selector == &channel_selector)
        channel_chosen(index);
    else if (selector == &octave_selector)
        octave_chosen(index);
    else if (selector == &chord_selector)
        chord_slot_clicked(index);
    else if (selector == &chord_inversion)
        chord_inversion_chosen(index);
    else if (selector == &chord_config)
        chord_type_chosen(index);
    else if (selector == &repeat_selector)
        repeat_chosen(index);
}

void Keyboard::selection_released(juce::Component* selector, int index, const juce::String&)
{
    if (selector == &chord_selector)
        chord_slot_released(index);
}

// Switches channel in three steps: store the latched pads of the old channel, load the controls
// from the new one, then restore its latched pads and refill the cells.
void Keyboard::channel_chosen(int index)
{
    if (!juce::isPositiveAndBelow(index, (int) channel_states.size()))
        return;
    // Has to happen before the latches are cleared further down, or the old channel's arpeggio
    // would be lost. Choosing the current channel again stores and restores the same pads.
    if (auto* leaving = current_channel_state())
    {
        leaving->arp_sequence.clear();
        for (auto* pad : pads)
            if (pad->latched)
                leaving->arp_sequence.add(pad->index);
    }
    current_channel = index;
    const auto& c = channel_states[(size_t) index];
    // Filling the controls must not report changes, or loading a channel would look like the user
    // editing it.
    const auto quiet = juce::dontSendNotification;
    velocity_slider.setValue(c.velocity, quiet);
    root_selector.setSelectedItemIndex(clamp_root(c.root), quiet);
    scale_selector.setSelectedItemIndex(clamp_scale(c.scale), quiet);
    custom_scale.setEnabled(c.scale == scale_custom);
    if (octave_count > 0)
        octave_selector.set_selected_item_index(clamp_octave(c.octave, octave_count), true);
    fixed_button.setToggleState(c.fixed_velocity, quiet);
    arp_type_selector.setSelectedItemIndex(c.arp_type, quiet);
    arp_rate_selector.setSelectedItemIndex(c.arp_rate, quiet);
    octaves_slider.setValue(c.arp_octaves, quiet);
    gate_slider.setValue(c.arp_gate, quiet);
    swing_slider.setValue(c.arp_swing, quiet);
    hold_button.setToggleState(c.hold, quiet);
    hold = c.hold;
    quant_button.setToggleState(c.link_quant, quiet);
    // Bounded by both the number of buttons and the length of the stored rhythm.
    for (int i = 0; i < rhythm_steps.size() && i < num_rhythm_steps; ++i)
        rhythm_steps[i]->setToggleState(c.rhythm[(size_t) i], quiet);
    // All latches are cleared first, so no pad of the old channel remains. The stored sequence
    // holds pad indices alone; restored pads therefore come back with -1 and no velocity of their
    // own.
    for (auto* pad : pads)
    {
        pad->latched = false;
        pad->latched_velocity = -1;
    }
    for (int i : c.arp_sequence)
        if (juce::isPositiveAndBelow(i, num_pads))
            pads[i]->latched = true;
    populate_cells(false);
}

// Makes the slot the one that later key presses play, then opens a chooser over the panel: the
// chord type while "Conf" is on, the inversion otherwise.
void Keyboard::chord_slot_clicked(int slot)
{
    if (!juce::isPositiveAndBelow(slot, num_chord_slots))
        return;
    current_chord = slot;
    if (conf_button.getToggleState())
    {
        place_chord_config(slot);
        return;
    }
    const auto& chord = chords[(size_t) slot];
    // A chord of four intervals has one more inversion than a triad, so it gets the fourth entry
    // as well.
    juce::StringArray items(inversion_names, chord.intervals.size() == 4 ? 4 : 3);
    auto o = chord_inversion.get_options();
    chord_inversion.init(items, o);
    chord_inversion.set_selected_item_index(chord.inversion, false);
    // In the piano view the octave grid has no place: the chooser takes the hold buttons'.
    chord_inversion.setBounds(octave_selector.isVisible()
                                  ? octave_selector.getBounds()
                                  : hold_button.getBounds().getUnion(send_off_button.getBounds()));
    chord_inversion.toFront(false);
    chord_inversion.setVisible(true);
}

void Keyboard::place_chord_config(int slot)
{
    // Over the pads (the piano keys in the piano view), from the slot's height down.
    juce::Rectangle<int> span;
    if (pads_shown)
    {
        for (auto* pad : pads)
            if (pad->isVisible())
                span = span.isEmpty() ? pad->getBounds() : span.getUnion(pad->getBounds());
    }
    else
        span = piano.getBounds();
    auto* cell = chord_selector.get_cell(slot);
    // The cell lies inside the selector, so its bounds are converted to this component's
    // coordinates before they are compared with the pads.
    const auto slot_area =
        cell != nullptr ? getLocalArea(cell, cell->getLocalBounds()) : juce::Rectangle<int>();
    // A slot 40 pixels high gives a chooser 100 pixels high. With no visible pads or no cell, a
    // size comes out as zero and the chooser keeps the size it had.
    int w = span.getWidth(), h = (int) (chord_config_slots_high * (float) slot_area.getHeight());
    if (w <= 0 || h <= 0)
    {
        w = chord_config.getWidth(); // keeps the chooser's size
        h = chord_config.getHeight();
    }
    int x = span.getX(), y = slot_area.getY();
    if (auto* top = getTopLevelComponent())
    {
        // The limits are those of the window, so the test uses window coordinates. A chooser that
        // would pass the right or bottom edge moves back by its own width or height, but not below
        // 0: with x = 200 and w = 300 it moves to 0.
        const auto in_window = top->getLocalArea(this, juce::Rectangle<int>(x, y, w, h));
        if (in_window.getRight() > top->getWidth())
            x = juce::jmax(0, x - w);
        if (in_window.getBottom() > top->getHeight())
            y = juce::jmax(0, y - h);
    }
    chord_config.setBounds(x, y, w, h);
    chord_config.set_selected_item_index(chords[(size_t) slot].index, false);
    chord_config.toFront(false);
    chord_config.setVisible(true);
}

void Keyboard::chord_slot_released(int index)
{
    // With latch on, lifting the finger leaves the slot chosen. An index of -1 is let through and
    // clears the choice even then.
    if (index != -1 && latch_button.getToggleState())
        return;
    // While "Conf" is on (which turns "Latch" off) the chord-type chooser stays for its choice;
    // it goes when "Conf" does.
    if (conf_button.getToggleState())
        return;
    // Later keys play single notes again. Keys still held end their chords properly, since
    // send_note_off relies on what was sent.
    current_chord = -1;
    chord_inversion.setVisible(false);
}

void Keyboard::chord_inversion_chosen(int index)
{
    if (!juce::isPositiveAndBelow(current_chord, num_chord_slots))
        return;
    auto& chord = chords[(size_t) current_chord];
    chord.inversion = clamp_inversion(index);
    // Voiced from the untouched intervals each time, so choosing one inversion after another does
    // not add up.
    chord.notes = voice_chord(chord.intervals, chord.inversion);
    store_setting(chord_inversion_key(current_chord), chord.inversion);
}

// A new type starts in root position: the notes equal the intervals and the inversion goes back to
// 0. Both values are stored, because an old inversion might not fit the new chord.
void Keyboard::chord_type_chosen(int index)
{
    if (!juce::isPositiveAndBelow(current_chord, num_chord_slots))
        return;
    auto& chord = chords[(size_t) current_chord];
    chord.index = clamp_chord_index(index);
    chord.intervals = g_chord_intervals[(size_t) chord.index];
    chord.notes = chord.intervals;
    chord.inversion = 0;
    store_setting(chord_index_key(current_chord), chord.index);
    store_setting(chord_inversion_key(current_chord), 0);
    juce::StringArray captions;
    // The captions are set as a whole list, so all slots are named again, and the current slot is
    // then selected anew.
    for (auto& c : chords)
        captions.add(g_chord_names[c.index]);
    chord_selector.set_items(captions, false, false, {});
    chord_selector.set_selected_item_index(current_chord, false);
}

// Applies to the drum pad pressed last; without one there is nothing to set. Index 0 turns the
// repeat off, and the other entries are passed on one lower, so entry 3 becomes rate 2.
void Keyboard::repeat_chosen(int index)
{
    auto* s = pad_state(last_pad);
    if (s == nullptr)
        return;
    s->repeat_rate_index = index;
    if (listener != nullptr)
    {
        if (index == 0)
            listener->repeat_note(last_pad, -1, -1, 0);
        else
            listener->repeat_rate(last_pad, index - 1, false);
    }
    if (index == 0)
        s->repeating = false;
    update_repeat_running_state();
}
} // namespace nep_gui
