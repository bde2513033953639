/*
 * Turns keyboard and pad operations into MIDI messages and arpeggiator settings on the engine.
 * Notes, pitch bend and pressure resolve their slot through get_mapped_channel, are packed by
 * make_message and leave through send_note or send_controller. Arpeggiator calls instead treat
 * their channel as a 1-based number and turn it straight into a record index, while note-repeat
 * calls go through the channel table again, so the two groups must not be given each other's
 * channels. Without an engine the operations do nothing.
 */
#include "gui/main/Keyboard_Output.h"

#include "app/AudioApp_Interface.h"
#include "midi/engine/ArpRepeat.h"
#include "midi/engine/MIDIPort.h"
#include "midi/engine/MIDIProcessor.h"

namespace nep_gui
{
namespace
{
constexpr int num_channel_slots = 16;

bool valid_rate(int rate)
{
    return rate >= 0 && rate < nep_midi::ArpRepeat::num_rates;
}
} // namespace

Keyboard_Output::Keyboard_Output(nep_app::AudioApp_Interface* application) : app(application)
{
}

nep_midi::MIDIProcessor* Keyboard_Output::engine() const
{
    // The cast gives null for a processor of another type as well as for none, so callers need
    // only one null test.
    return app != nullptr ? dynamic_cast<nep_midi::MIDIProcessor*>(app->get_midi_proc()) : nullptr;
}

nep_midi::ArpRepeat* Keyboard_Output::arp() const
{
    auto* e = engine();
    return e != nullptr ? &e->get_arp() : nullptr;
}

// Channels and messages -------------------------------------------------------------------------

int Keyboard_Output::get_mapped_channel(int slot) const
{
    auto* e = engine();
    // The port count is tested before a port is asked for.
    auto* port =
        e != nullptr && e->get_num_ports() > 0 ? e->get_port(nep_midi::MIDIProcessor::synth_port) : nullptr;
    if (port == nullptr)
        return -1;
    // A slot outside the table is treated like an empty entry, so both fall back to entry 0. An
    // entry of 4 is returned as channel 5.
    int entry = slot >= 0 && slot < num_channel_slots ? port->get_channel(slot) : -1;
    if (entry < 0)
        entry = port->get_channel(0);
    // The table marks "none" with negative entries; an empty entry 0 gives MIDI channel 1.
    return entry < 0 ? 0 : entry + 1;
}

juce::MidiMessage Keyboard_Output::make_message(int kind, int channel, int data1, int data2)
{
    // Channel 3 with kind 0x90 gives 0x92. Channels above 16 are held at 16, and 0 or -1 leave the
    // kind unchanged, which is channel 1.
    const int status = channel > 0 ? kind | juce::jmin(channel - 1, 15) : kind;
    // Masking wraps rather than limits: 200 becomes 72. A value that should stop at 127 has to be
    // limited before it gets here.
    return juce::MidiMessage(status, data1 & 0x7f, data2 & 0x7f, 0.0);
}

int Keyboard_Output::velocity_byte(int velocity)
{
    // Limiting here matters because make_message would wrap 128 to 0, which is a release. 200
    // gives 127, and 300 keeps its low eight bits, 44.
    return juce::jmin(velocity & 0xff, 127);
}

void Keyboard_Output::send_note(int channel, int note, int velocity)
{
    if (auto* e = engine())
        e->output_note_msg(nep_midi::MIDIProcessor::synth_port,
                           make_message(note_on_status, channel, note, velocity_byte(velocity)), true);
}

void Keyboard_Output::send_controller(const juce::MidiMessage& message)
{
    if (auto* e = engine())
        e->output_cc_msg(nep_midi::MIDIProcessor::synth_port, message, true, false, {}, true);
}

// Notes -----------------------------------------------------------------------------------------

void Keyboard_Output::note_on(int channel, int note, int velocity)
{
    // The slot is looked up at each press and release, so a release follows the channel table as
    // it is at that moment.
    send_note(get_mapped_channel(channel), note, velocity);
}

void Keyboard_Output::note_off(int channel, int note)
{
    // A release is a note on with velocity 0.
    send_note(get_mapped_channel(channel), note, 0);
}

void Keyboard_Output::drum_on(int channel, int note, int velocity)
{
    // -1 selects the drum channel whether it was passed in or came back because there is no synth
    // port. A mapped 0 is kept and goes out on channel 1.
    const int mapped = channel == -1 ? -1 : get_mapped_channel(channel);
    send_note(mapped == -1 ? get_drum_midi_ch() : mapped, note, velocity);
}

void Keyboard_Output::drum_off(int channel, int note)
{
    // Going through drum_on gives the release the same channel choice as the press.
    drum_on(channel, note, 0);
}

// Controllers, pitch bend and pressure ------------------------------------------------------------

void Keyboard_Output::cc(int controller, int value, bool drum)
{
    // Uses the two fixed channels, not the channel table, as this call has no slot.
    send_controller(
        make_message(controller_status, drum ? get_drum_midi_ch() : get_synth_midi_ch(), controller, value));
}

void Keyboard_Output::pitch_bend(int channel, int value)
{
    // The 14-bit value goes low seven bits first: 8192, the centre, is sent as 0 and 64.
    send_controller(make_message(pitch_bend_status, get_mapped_channel(channel), value, value >> 7));
}

void Keyboard_Output::mod_wheel(int channel, int value)
{
    send_controller(
        make_message(controller_status, get_mapped_channel(channel), mod_wheel_controller, value));
}

void Keyboard_Output::after_touch(int channel, int value)
{
    // Goes out as a controller, unlike poly_after_touch, which uses the pressure status with the
    // note as its first data byte.
    send_controller(
        make_message(controller_status, get_mapped_channel(channel), after_touch_controller, value));
}

void Keyboard_Output::poly_after_touch(int channel, int note, int value)
{
    send_controller(make_message(poly_pressure_status, get_mapped_channel(channel), note, value));
}

// Arpeggiator -------------------------------------------------------------------------------------

int Keyboard_Output::arp_record(int channel)
{
    // Channels 1 to 16 become records 0 to 15; callers must test for -1 before using the result as
    // an index.
    return channel >= 1 && channel <= nep_midi::ArpRepeat::num_channels ? channel - 1 : -1;
}

void Keyboard_Output::arp_tempo(int bpm)
{
    if (auto* a = arp(); a != nullptr && bpm > 0)
        a->set_tempo(bpm);
}

void Keyboard_Output::arp_resync(int channel, int ticks)
{
    // The null test comes first, and a channel without a record ends the call before -1 can reach
    // the arpeggiator. The other per-channel settings follow the same pattern.
    if (auto* a = arp(); a != nullptr && arp_record(channel) >= 0)
        a->set_resync(arp_record(channel), ticks);
}

void Keyboard_Output::arp_notes(int channel, const juce::Array<int>& notes,
                                const juce::Array<int>& velocities, int delay)
{
    if (auto* a = arp(); a != nullptr && arp_record(channel) >= 0)
        a->set_notes(arp_record(channel), notes, velocities, true, delay);
}

void Keyboard_Output::arp_type(int channel, int type)
{
    if (auto* a = arp(); a != nullptr && arp_record(channel) >= 0)
        a->set_type(arp_record(channel), type);
}

void Keyboard_Output::arp_rate(int channel, int rate, bool deferred)
{
    // The rate is checked as well, before it is handed on as an index.
    if (auto* a = arp(); a != nullptr && arp_record(channel) >= 0 && valid_rate(rate))
        a->set_rate(arp_record(channel), rate, deferred);
}

void Keyboard_Output::arp_gate(int channel, int gate)
{
    if (auto* a = arp(); a != nullptr && arp_record(channel) >= 0)
        a->set_gate(arp_record(channel), gate);
}

void Keyboard_Output::arp_swing(int channel, int swing)
{
    if (auto* a = arp(); a != nullptr && arp_record(channel) >= 0)
        a->set_swing(arp_record(channel), swing);
}

void Keyboard_Output::arp_vel(int channel, int velocity)
{
    // The velocity is passed as given, without the limit of velocity_byte.
    if (auto* a = arp(); a != nullptr && arp_record(channel) >= 0)
        a->set_velocity(arp_record(channel), velocity);
}

void Keyboard_Output::arp_steps(int channel, int steps)
{
    if (auto* a = arp(); a != nullptr && arp_record(channel) >= 0)
        a->set_steps(arp_record(channel), steps, false, 0);
}

void Keyboard_Output::arp_include_boundary_notes(int channel, bool on)
{
    if (auto* a = arp(); a != nullptr && arp_record(channel) >= 0)
        a->set_include_boundary_notes(arp_record(channel), on);
}

void Keyboard_Output::arp_rhythm_skips_notes(int channel, bool on)
{
    if (auto* a = arp(); a != nullptr && arp_record(channel) >= 0)
        a->set_rhythm_skips_notes(arp_record(channel), on);
}

void Keyboard_Output::arp_rhythm(int channel, const juce::Array<bool>& steps)
{
    // An empty list is ignored, so it can't be used to clear a rhythm.
    if (auto* a = arp(); a != nullptr && arp_record(channel) >= 0 && !steps.isEmpty())
        a->set_rhythm(arp_record(channel), steps);
}

void Keyboard_Output::arp_reset(int channel, int steps)
{
    if (auto* a = arp(); a != nullptr && arp_record(channel) >= 0)
        a->set_reset(arp_record(channel), steps);
}

juce::Array<int> Keyboard_Output::arp_shift(int channel, int root, int amount, const std::vector<int>& scale)
{
    if (auto* a = arp(); a != nullptr && arp_record(channel) >= 0)
        return a->shift(arp_record(channel), root, amount, scale);
    // An empty array means that nothing was shifted here: no arpeggiator, or a channel outside its
    // records.
    return {};
}

// Note repeat -------------------------------------------------------------------------------------

int Keyboard_Output::repeat_slot(int channel) const
{
    const int n = get_mapped_channel(channel);
    // Mapped channel 10 gives slot 9. 0 and -1 give slot 0, matching make_message, which sends
    // both on channel 1, and high channels are held at the last slot.
    return n > 0 ? juce::jmin(n - 1, nep_midi::ArpRepeat::num_repeat_slots - 1) : 0;
}

void Keyboard_Output::repeat_resync(int channel, int ticks)
{
    // No channel test is needed, since repeat_slot turns any input into a usable slot.
    if (auto* a = arp())
        a->set_repeat_resync(repeat_slot(channel), ticks);
}

void Keyboard_Output::repeat_note(int channel, int note, int velocity, int delay)
{
    if (auto* a = arp())
        a->set_repeat(repeat_slot(channel), note, velocity, delay);
}

void Keyboard_Output::repeat_rate(int channel, int rate, bool deferred)
{
    // The slot is always in range, but the rate comes from the caller and still needs its check.
    if (auto* a = arp(); a != nullptr && valid_rate(rate))
        a->set_repeat_rate(repeat_slot(channel), rate, deferred);
}

void Keyboard_Output::repeat_gate(int channel, int gate)
{
    if (auto* a = arp())
        a->set_repeat_gate(repeat_slot(channel), gate);
}

void Keyboard_Output::repeat_swing(int channel, int swing)
{
    if (auto* a = arp())
        a->set_repeat_swing(repeat_slot(channel), swing);
}

void Keyboard_Output::repeat_vel(int channel, int velocity)
{
    if (auto* a = arp())
        a->set_repeat_velocity(repeat_slot(channel), velocity);
}
} // namespace nep_gui
