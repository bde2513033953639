// The panel's control callbacks. The controls that change what the panel shows (view, root,
// scale, octave, "Vel Sens", "Chords", "Arp", the custom-scale editor) are handled here; the
// notes, chords, pads and arpeggiator values the controls send are handled with the output.
#include "gui/keyboard/Keyboard.h"

namespace nep_gui
{
namespace
{
using namespace keyboard_rules;

constexpr float pulse_strength = 0.8f;
constexpr const char* hold_text = "Hold";
constexpr const char* latch_text = "Latch";
} // namespace

void Keyboard::handleCommandMessage(int id)
{
    tempo_slider.setValue(id, juce::sendNotificationSync);
}

void Keyboard::sliderValueChanged(juce::Slider* slider)
{
    if (slider == &key_width_slider)
        piano.setKeyWidth((float) (int) slider->getValue());
}

void Keyboard::sliderDragEnded(juce::Slider*)
{
}

void Keyboard::handleNoteOn(juce::MidiKeyboardState*, int, int, float)
{
}

void Keyboard::handleNoteOff(juce::MidiKeyboardState*, int, int, float)
{
}

void Keyboard::timerCallback()
{
    stopTimer();
    burst = false;
    burst_velocity = -1;
}

void Keyboard::buttonClicked(juce::Button* button)
{
    if (button == &vel_sens_button)
        vel_sens_clicked();
    else if (button == &chords_button)
        chords_clicked();
    else if (button == &arp_button)
        arp_clicked();
}

void Keyboard::comboBoxChanged(juce::ComboBox* combo)
{
    const int i = combo->getSelectedItemIndex();
    if (combo == &view_mode_selector)
        view_mode_changed(i);
    else if (combo == &root_selector)
        root_changed(i);
    else if (combo == &scale_selector)
        scale_changed(i);
}

void Keyboard::selection_clicked(juce::Component* selector, int index, const juce::String&, int)
{
    if (selector == &octave_selector)
        octave_chosen(index);
}

void Keyboard::selection_released(juce::Component*, int, const juce::String&)
{
}

//==============================================================================================
// What the panel shows.

void Keyboard::view_mode_changed(int index)
{
    if (index < 0)
        return;
    pads_shown = index != view_standard;
    if (pads_shown)
        pad_layout = (Pad_Layout) (clamp_view_mode(index) - 1);
    store_setting(view_mode_key, index);
    populate_cells(true);
}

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

void Keyboard::chords_clicked()
{
    const bool on = chords_button.getToggleState();
    if (arp_on)
        arp_button.setToggleState(false, juce::sendNotification);
    if (!on)
        latch_button.setToggleState(false, juce::sendNotification);
    store_setting(chords_key, on);
    chords_on = on;
    resized();
}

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
        hold_button.setToggleState(false, juce::dontSendNotification);
        hold = false;
    }
    store_setting(arp_key, on);
    arp_on = on;
    resized();
}

//==============================================================================================
// The custom-scale editor.

void Keyboard::custom_scale_changed(int index)
{
    if (auto* state = current_channel_state())
        store_setting(channel_key(custom_scale_key, state->channel - 1), index);
    resized();
}

void Keyboard::custom_scale_editing(bool)
{
    resized();
}

void Keyboard::custom_scale_update(int, const std::vector<int>&)
{
    resized();
}

void Keyboard::custom_scale_removed(int)
{
    resized();
}

//==============================================================================================
// The arpeggiator's display.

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
        pad.pulse(false, juce::Colours::transparentBlack, pulse_strength);
        pad_sliders[i]->setVisible(false);
        if (hold)
        {
            pad.latched = false;
            pad.latched_velocity = -1;
        }
    }
    for (int j = 0; j < notes.size(); ++j)
        for (int i = num_pads; --i >= 0;)
        {
            auto& pad = *pads[i];
            if (pad.note != notes[j] || i % grid_columns >= visible_columns)
                continue;
            pad.pulse(true, pad.colour, pulse_strength);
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
    auto runs = [](const KeyboardChannelState& c) { return c.hold && !c.held_notes.isEmpty(); };
    bool any = false;
    for (auto& c : channel_states)
        any = any || runs(c);
    auto* state = current_channel_state();
    if (state == nullptr)
        return;
    const bool running = runs(*state);
    auto names = channel_selector.get_items();
    if (juce::isPositiveAndBelow(current_channel, names.size()))
    {
        auto name = state->name;
        names.set(current_channel, running ? "[" + name + "]" : name);
        channel_selector.set_items(names, false, false, {});
    }
    for (auto* l : arp_repeat_listeners)
        l->arp_repeat_running(current_channel, running, any);
}
} // namespace nep_gui
