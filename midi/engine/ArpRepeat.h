#pragma once

#include "app/Clock.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>
#include <cmath>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace nep_midi
{
/** The note clock behind the on-screen keyboard and drum pads: a 16-channel arpeggiator that
    plays the held notes of a keyboard part in one of sixteen orders, and 16 note-repeat slots
    that re-trigger a held pad. Time is counted in ticks of 1 ms; tempo is in beats per minute,
    a rate in steps per beat.

    Threads: the configuring operations run on the message thread; the tick runs on the ticker's
    thread (the clock seam's ticker, started while anything plays). `lock` guards every channel
    and repeat record, the tempo and the running flag; the ticker is started and stopped only on
    the message thread, never while `lock` is held. Notes are collected under `lock` and passed
    to the note output after it is released, under `output_lock`, from either thread. */
class ArpRepeat
{
public:
    static constexpr int num_channels = 16;
    static constexpr int num_repeat_slots = 16;
    static constexpr int num_types = 16;
    static constexpr int num_rates = 13;
    static constexpr int rhythm_steps = 16;
    static constexpr int repeat_status = 0x99; // note on, MIDI channel 10

    /** Steps per beat of each rate index. */
    static constexpr std::array<double, num_rates> rate_table {
        0.25, 0.5, 0.75, 1, 1.5, 2, 3, 4, 6, 8, 12, 16, 24
    };

    /** The order names the keyboard shows, by type. */
    static const juce::StringArray type_names;

    enum Type
    {
        up,
        down,
        up_down,
        down_up,
        converge,
        diverge,
        conv_div,
        pinky_up,
        pinky_down,
        pinky_up_down,
        thumb_up,
        thumb_down,
        thumb_up_down,
        rand_1,
        rand_2,
        played
    };

    /** One arpeggiator channel (a keyboard part). */
    struct Channel
    {
        int channel_number = -1;
        bool active = false;
        juce::Array<int> notes, velocities;
        juce::Array<int> held_notes, held_velocities;
        juce::Array<int> pending_notes, pending_velocities;
        int type = up;
        int pending_type = -1;
        std::array<bool, rhythm_steps> rhythm;
        bool include_boundary_notes = false;
        bool rhythm_skips_notes = false;
        juce::Array<int> order; // indices into notes
        int gate_percent = 50;
        int gate_ticks = 100;
        int velocity = 100;
        int rate_index = 3;
        int swing = 50;
        int octaves = 0;
        std::array<int, 128> note_off_countdowns; // ticks until each note's note off, -1 none
        int rhythm_position = 0;
        int reset_length = 0;
        int pending_rate = -1;
        bool long_step = true;
        bool keep_pending = true;
        int step_ticks = 0;
        int current_note = 0;
        int note_index = 0;
        int position = 0;
        int steps_since_reset = 0;
        int resync_countdown = 0;
        int wait = 0;
        int remainder = 0; // microseconds, 0 to 999
        int accumulated_remainder = 0;

        Channel();
    };

    /** One note-repeat slot (a drum pad). */
    struct RepeatSlot
    {
        bool active = false;
        int note = -1;
        int gate_percent = 50;
        int gate_ticks = 100;
        int velocity = 100;
        int rate_index = 3;
        int swing = 50; // stored, not used for timing
        int pending_rate = -1;
        int step_ticks = 0;
        int resync_countdown = 0;
        int wait = 0;
        int gate_left = 0;
        int remainder = 0;
        int accumulated_remainder = 0;
        bool sounding = false;
        int sounding_note = -1; // the note a sounding repeat must release
    };

    /** Receives every note message (note on; velocity 0 for a note off). Called from the ticker's
        thread and from the message thread, never at once from both. */
    using NoteOutput = std::function<void(const juce::MidiMessage&)>;

    /** Answers the 0-based MIDI channel that the first port gives a part (negative: none). Called
        where the note output is. */
    using ChannelLookup = std::function<int(int part)>;

    /** Creates a stopped clock, with the timing of every channel and slot worked out for the
        starting tempo. The ticker comes from the clock in use when the clock first starts. */
    ArpRepeat();
    ~ArpRepeat();

    void set_note_output(NoteOutput output);
    void set_channel_lookup(ChannelLookup lookup);

    /** Numbers the channel records 0 to 15. */
    void number_channels();

    /** Stops the ticker for good; further operations change the records but nothing ticks.
        Safe to call more than once, and before destruction. Message thread. */
    void shut_down();

    // Operations of the keyboard (channel arguments are parts 0 to 15; others are ignored).

    /** A tempo below 1 is ignored. `unused` has no effect. */
    void set_tempo(int tempo, bool unused = false);
    /** Gives the channel its notes; empty notes (and velocities) stop it. */
    void set_notes(int channel, const juce::Array<int>& notes, const juce::Array<int>& velocities, bool keep,
                   int delay);
    /** Rebuilds the channel's order from its type and notes. */
    void set_note_seq(int channel);
    /** Sets the octave range and re-applies the held notes over it. */
    void set_steps(int channel, int octaves, bool force, int delay);
    /** Starts, changes (`velocity` -1 keeps it) or stops (`note` -1) the repeat of a slot. */
    void set_repeat(int slot, int note, int velocity, int delay);
    /** Shifts the pending (else held) notes by scale degrees; the result becomes the pending
        notes, applied when the order starts again. Returns the shifted notes; the source
        unchanged when a note would leave 0 to 127 or the scale is unusable. */
    juce::Array<int> shift(int channel, int root, int degrees, const std::vector<int>& scale);

    /** One tick. Runs on the ticker's thread; tests may call it directly. */
    void hiResTimerCallback();

    // Configuration writes of the keyboard.
    void set_type(int channel, int type);
    void set_rate(int channel, int rate_index, bool deferred);
    void set_gate(int channel, int percent);
    void set_swing(int channel, int swing);
    void set_velocity(int channel, int velocity);
    void set_reset(int channel, int length);
    void set_rhythm(int channel, const juce::Array<bool>& steps);
    void set_include_boundary_notes(int channel, bool include);
    void set_rhythm_skips_notes(int channel, bool skips);
    void set_resync(int channel, int ticks);

    void set_repeat_rate(int slot, int rate_index, bool deferred);
    void set_repeat_gate(int slot, int percent);
    void set_repeat_swing(int slot, int swing);
    void set_repeat_velocity(int slot, int velocity);
    void set_repeat_resync(int slot, int ticks);

    // Reading (copies taken under the lock); an index out of range gives nothing.
    std::optional<Channel> get_channel(int channel) const;
    std::optional<RepeatSlot> get_repeat_slot(int slot) const;
    int get_tempo() const;
    bool is_running() const;

    /** The order of note indices for `n` notes (random types draw from `random`). */
    static juce::Array<int> build_order(int type, int n, bool include_boundary_notes, juce::Random& random);

private:
    struct Note
    {
        int part; // channel record, or -1 for a repeat note
        int note;
        int velocity;
    };
    using Notes = std::vector<Note>;

    static bool valid_channel(int c) { return c >= 0 && c < num_channels; }
    static bool valid_slot(int s) { return s >= 0 && s < num_repeat_slots; }

    template <typename Record> void compute_timing(Record& r) const;

    // These run with `lock` held; notes to send go to `out`.
    void set_notes_locked(int c, const juce::Array<int>& notes, const juce::Array<int>& velocities, bool keep,
                          int delay, Notes& out);
    void set_note_seq_locked(int c);
    void set_steps_locked(int c, int octaves, bool force, int delay, Notes& out);
    void start_clock_locked();
    void stop_clock_if_idle_locked();
    void restart_order_locked(Channel& ch);
    void tick_channel_locked(int c, Notes& out);
    void tick_slot_locked(int s, Notes& out);

    void send(const Notes& notes);
    /** Starts or stops the ticker to match the running flag. Message thread. */
    void sync_ticker();
    /** Runs `fn` with the lock held, then sends its notes and syncs the ticker. */
    template <typename Fn> void configure(Fn&& fn);

    mutable std::mutex lock;
    std::array<Channel, num_channels> channels;
    std::array<RepeatSlot, num_repeat_slots> repeat_slots;
    int tempo = 120;
    bool running = false;
    bool restart = false;
    bool shut = false;
    juce::Random random;
    Notes tick_notes; // reused by the tick, reserved so it does not allocate

    std::mutex output_lock;
    NoteOutput note_output;
    ChannelLookup channel_lookup;

    std::unique_ptr<nep_app::Clock::Ticker> ticker; // message thread
    // Lets work posted by the tick find this object, or learn that it is gone.
    std::shared_ptr<std::atomic<ArpRepeat*>> self;

    JUCE_DECLARE_NON_COPYABLE(ArpRepeat)
};

template <typename Record> void ArpRepeat::compute_timing(Record& r) const
{
    if (r.rate_index < 0 || r.rate_index >= num_rates || tempo < 1)
        return;
    const double rate = rate_table[(size_t) r.rate_index];
    const double step_ms = 60000.0 / tempo / rate;
    r.step_ticks = (int) step_ms;
    r.gate_ticks = (int) (r.gate_percent / 100.0 * r.step_ticks);
    r.remainder = (int) std::fmod(60000000.0 / tempo / rate, 1000.0);
    r.accumulated_remainder = 0;
}

template <typename Fn> void ArpRepeat::configure(Fn&& fn)
{
    Notes out;
    {
        std::lock_guard<std::mutex> g(lock);
        fn(out);
    }
    send(out);
    sync_ticker();
}
} // namespace nep_midi
