#pragma once

// What the on-screen keyboard and drum pads play, turned into MIDI through the engine and into
// arpeggiator and note-repeat settings. The main window owns one and passes its keyboard
// listener operations on to it.
#include "gui/keyboard/Keyboard.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

namespace nep_app
{
class AudioApp_Interface;
}

namespace nep_midi
{
class ArpRepeat;
class MIDIProcessor;
} // namespace nep_midi

namespace nep_gui
{
/** Keeps no state of its own: every operation looks the engine up afresh through the
    application, acts and returns. Notes and controllers leave on the engine's first port as
    three-byte channel messages; arpeggiator and note-repeat settings go to the engine's
    arpeggiator, whose own operations take its lock against the 1 ms timer thread.

    Arguments are checked: an arpeggiator channel outside 1..16, a rate index outside the rate
    table or a tempo below 1 changes and sends nothing. Message thread. */
class Keyboard_Output : public Keyboard::Listener
{
public:
    static constexpr int note_on_status = 0x90;
    static constexpr int poly_pressure_status = 0xa0;
    static constexpr int controller_status = 0xb0;
    static constexpr int pitch_bend_status = 0xe0;
    // The synth takes the modulation wheel and after touch as these controllers.
    static constexpr int mod_wheel_controller = 11;
    static constexpr int after_touch_controller = 80;

    explicit Keyboard_Output(nep_app::AudioApp_Interface* app);

    /** The 1-based MIDI channels of `cc`: the synth's 1 and the drums' 10 (also the drum pads'
        channel -1); an edition may answer others. */
    virtual int get_synth_midi_ch() const { return 1; }
    virtual int get_drum_midi_ch() const { return 10; }

    /** The 1-based MIDI channel of a channel slot through the synth port's channel table: the
        slot's entry, or entry 0 for a slot outside 0..15 or without an entry; 0 when entry 0 is
        empty too (sent on MIDI channel 1), -1 without a synth port. */
    int get_mapped_channel(int slot) const;

    /** The three bytes of a channel message of `kind` (0x90, 0xA0, 0xB0, 0xE0) on a 1-based
        channel (0 or below: MIDI channel 1); the data bytes keep their low seven bits. */
    static juce::MidiMessage make_message(int kind, int channel, int data1, int data2);
    /** A note velocity as sent: its low eight bits, at most 127. */
    static int velocity_byte(int velocity);

    // Keyboard::Listener
    void note_on(int channel, int note, int velocity) override;
    void note_off(int channel, int note) override;
    void drum_on(int channel, int note, int velocity) override;
    void drum_off(int channel, int note) override;
    void cc(int controller, int value, bool drum) override;
    void pitch_bend(int channel, int value) override;
    void mod_wheel(int channel, int value) override;
    void after_touch(int channel, int value) override;
    void poly_after_touch(int channel, int note, int value) override;
    void arp_tempo(int bpm) override;
    void arp_resync(int channel, int ticks) override;
    void arp_notes(int channel, const juce::Array<int>& notes, const juce::Array<int>& velocities,
                   int delay) override;
    void arp_type(int channel, int type) override;
    void arp_rate(int channel, int rate, bool deferred) override;
    void arp_gate(int channel, int gate) override;
    void arp_swing(int channel, int swing) override;
    void arp_vel(int channel, int velocity) override;
    void arp_steps(int channel, int steps) override;
    void arp_include_boundary_notes(int channel, bool on) override;
    void arp_rhythm_skips_notes(int channel, bool on) override;
    void arp_rhythm(int channel, const juce::Array<bool>& steps) override;
    void arp_reset(int channel, int steps) override;
    juce::Array<int> arp_shift(int channel, int root, int amount, const std::vector<int>& scale) override;
    void repeat_resync(int channel, int ticks) override;
    void repeat_note(int channel, int note, int velocity, int delay) override;
    void repeat_rate(int channel, int rate, bool deferred) override;
    void repeat_gate(int channel, int gate) override;
    void repeat_swing(int channel, int swing) override;
    void repeat_vel(int channel, int velocity) override;
    /** Handed to `on_stop_arp`: the window's, whose edition stops the synth's own arpeggiator. */
    void stop_arp() override
    {
        if (on_stop_arp)
            on_stop_arp();
    }
    /** Set by the window that owns this output. */
    std::function<void()> on_stop_arp;

private:
    nep_midi::MIDIProcessor* engine() const;
    /** The engine's arpeggiator, or null without an engine. */
    nep_midi::ArpRepeat* arp() const;
    /** The arpeggiator's record of a 1-based channel, -1 when outside 1..16. */
    static int arp_record(int channel);
    /** The note-repeat slot of a channel slot: the channel nibble a note of that slot carries. */
    int repeat_slot(int channel) const;

    void send_note(int channel, int note, int velocity);
    void send_controller(const juce::MidiMessage& message);

    nep_app::AudioApp_Interface* app; // not owned; outlives the main window
};
} // namespace nep_gui
