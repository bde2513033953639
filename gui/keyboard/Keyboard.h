#pragma once

// The on-screen keyboard and drum-pad panel, as far as the main window builds it so far: its
// options and the per-channel states restored from the settings. Everything the panel plays
// leaves through Keyboard::Listener, which the main window implements; the panel never sends
// MIDI itself.
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace nep_gui
{
/** Message thread only. */
class Keyboard : public juce::Component
{
public:
    /** The panels' output, in this order. `channel` is a keyboard channel slot (0 to 15) for
        the note and controller operations, a drum pad's channel slot for `drum_on` and
        `drum_off` (-1: the drum MIDI channel), an arpeggiator channel 1 to 16 for the `arp_`
        operations and a drum pad's channel slot for the `repeat_` operations. Message thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void note_on(int channel, int note, int velocity) = 0;
        virtual void note_off(int channel, int note) = 0;
        virtual void drum_on(int channel, int note, int velocity) = 0;
        virtual void drum_off(int channel, int note) = 0;
        /** `drum`: on the drum channel instead of the keyboard's. */
        virtual void cc(int controller, int value, bool drum) = 0;
        /** `value` is 14 bits, 8192 the centre. */
        virtual void pitch_bend(int channel, int value) = 0;
        virtual void mod_wheel(int channel, int value) = 0;
        virtual void after_touch(int channel, int value) = 0;
        virtual void poly_after_touch(int channel, int note, int value) = 0;
        virtual void arp_tempo(int bpm) = 0;
        /** `ticks`: 1 ms ticks until a running channel takes a deferred change. */
        virtual void arp_resync(int channel, int ticks) = 0;
        virtual void arp_notes(int channel, const juce::Array<int>& notes, const juce::Array<int>& velocities,
                               int delay) = 0;
        virtual void arp_type(int channel, int type) = 0;
        /** `rate` indexes the rate table; `deferred`: a running channel takes it at its next
            resync. */
        virtual void arp_rate(int channel, int rate, bool deferred) = 0;
        virtual void arp_gate(int channel, int gate) = 0;   // percent of a step
        virtual void arp_swing(int channel, int swing) = 0; // 50: none
        virtual void arp_vel(int channel, int velocity) = 0;
        virtual void arp_steps(int channel, int steps) = 0;
        virtual void arp_include_boundary_notes(int channel, bool on) = 0;
        virtual void arp_rhythm_skips_notes(int channel, bool on) = 0;
        virtual void arp_rhythm(int channel, const juce::Array<bool>& steps) = 0;
        /** The pattern restarts after `steps` steps; 0 never. */
        virtual void arp_reset(int channel, int steps) = 0;
        /** Shifts the channel's notes by `amount` steps of `scale` (12 or -12: an octave) from
            `root` (0 to 11); answers the shifted notes. */
        virtual juce::Array<int> arp_shift(int channel, int root, int amount,
                                           const std::vector<int>& scale) = 0;
        virtual void repeat_resync(int channel, int ticks) = 0;
        /** `note` -1 stops the pad's repeat; `velocity` -1 keeps the repeat's velocity. */
        virtual void repeat_note(int channel, int note, int velocity, int delay) = 0;
        virtual void repeat_rate(int channel, int rate, bool deferred) = 0;
        virtual void repeat_gate(int channel, int gate) = 0;
        virtual void repeat_swing(int channel, int swing) = 0;
        virtual void repeat_vel(int channel, int velocity) = 0;
        virtual void stop_arp() = 0;
    };

    enum class Mode
    {
        keyboard = 1,
        drumpads = 2
    };

    struct KeyboardOptions
    {
        std::vector<int> channels; // MIDI channel of each keyboard channel
        juce::StringArray channel_names;
        std::vector<int> channel_parts;            // part each channel plays
        std::vector<juce::uint32> channel_colours; // ARGB
    };

    struct DrumpadOptions
    {
        std::vector<int> pad_parts;
        std::vector<int> pad_channels; // MIDI channel of each drum-pad channel
        juce::StringArray pad_names;
    };

    struct KeyboardChannelState
    {
        int channel = 1;
        int part = -1; // -1: no part
        juce::Colour colour;
        juce::String name;
        int octave = 0;
        int root = 0;
        int scale = 0;
        bool link_quant = false;
    };

    struct DrumpadState
    {
        juce::String name;
        int part = -1;
        int channel = 10;
        bool link_quant = false;
    };

    static constexpr const char* keyboard_name = "Keyboard";
    static constexpr const char* drumpad_name = "Drumpad";

    Keyboard(Listener* listener, Mode mode);
    ~Keyboard() override;

    Mode get_mode() const { return mode; }
    Listener* get_listener() const { return listener; }

    KeyboardOptions options;
    DrumpadOptions drumpad_options;
    std::vector<KeyboardChannelState> channel_states;
    std::vector<DrumpadState> drumpad_states;

    juce::ToggleButton link_button{ "Link" };
    juce::ToggleButton quant_button{ "Quant" };

private:
    Listener* listener;
    Mode mode;
};
} // namespace nep_gui
