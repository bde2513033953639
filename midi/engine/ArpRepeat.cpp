/*
 * Turns held notes into timed MIDI: each tick counts every channel and repeat slot down, emits the
 * notes that fall due and works out the next step. Configuring calls go through `configure`, which
 * edits the records under `lock`, then sends the collected notes and matches the ticker to
 * `running`. The tick edits the same records under the same lock, so changes that should not break
 * a phrase are parked in `pending_*` fields and applied by the tick when the order returns to
 * position 0. `number_channels` has to run before such changes can take effect, because the tick
 * finds its target through `channel_number`. Notes leave through `send` once `lock` is free.
 */
#include "midi/engine/ArpRepeat.h"

#include <algorithm>
#include <cmath>

namespace nep_midi
{
namespace
{
// Enough for every note off and note on that one tick can produce.
constexpr size_t tick_note_capacity =
    ArpRepeat::num_channels * (2 * 128 + 1) + 2 * ArpRepeat::num_repeat_slots;

// Octaves beyond this put every note above 127, where it only repeats the last one.
constexpr int max_octaves = 10;

int first_of(const juce::Array<int>& order)
{
    return order.isEmpty() ? 0 : order.getUnchecked(0);
}

// Tolerates an index past the end, which happens when a velocity list is shorter than its notes or
// an index outlives a shrunken list; such a read yields 0.
int entry_or_zero(const juce::Array<int>& a, int index)
{
    return index >= 0 && index < a.size() ? a.getUnchecked(index) : 0;
}

// C++ `%` keeps the sign of the dividend, so -1 % 12 is -1; adding `m` and reducing again gives
// 11. `m` must be positive.
int mod(int a, int m)
{
    return ((a % m) + m) % m;
}
} // namespace

// Indexed by `Type`, so the entries must stay in the order of that enum.
const juce::StringArray ArpRepeat::type_names {
    "Up",         "Down",      "Up/Down",   "Down/Up",    "Converge",  "Diverge", "Conv/Div", "Pinky Up",
    "Pinky Down", "Pinky U/D", "Thumb Up",  "Thumb Down", "Thumb U/D", "Rand 1",  "Rand 2",   "Played"
};

// The two arrays have no default values in the struct. Every rhythm step starts audible, and -1
// marks a note with no release due; a 0 there would make the first tick send a note off.
ArpRepeat::Channel::Channel()
{
    rhythm.fill(true);
    note_off_countdowns.fill(-1);
}

ArpRepeat::ArpRepeat() : self(std::make_shared<std::atomic<ArpRepeat*>>(this))
{
    // Comes to 16 * 257 + 32 = 4144 entries, reserved once here so that filling the list during a
    // tick does not have to grow it.
    tick_notes.reserve(tick_note_capacity);
    for (auto& ch : channels)
        compute_timing(ch);
    for (auto& slot : repeat_slots)
        compute_timing(slot);
}

ArpRepeat::~ArpRepeat()
{
    shut_down();
}

// Takes `output_lock`, not `lock`, so it waits for a batch being sent; once it returns, the
// previous callback is no longer in use.
void ArpRepeat::set_note_output(NoteOutput output)
{
    std::lock_guard<std::mutex> g(output_lock);
    note_output = std::move(output);
}

void ArpRepeat::set_channel_lookup(ChannelLookup lookup)
{
    std::lock_guard<std::mutex> g(output_lock);
    channel_lookup = std::move(lookup);
}

// Until this has run each record holds -1, and the tick then discards pending notes and types
// instead of applying them.
void ArpRepeat::number_channels()
{
    std::lock_guard<std::mutex> g(lock);
    for (int c = 0; c < num_channels; ++c)
        channels[(size_t) c].channel_number = c;
}

// `shut` is set first so that a later `sync_ticker` can't start the ticker again. Clearing `self`
// turns a call already posted by the tick into a no-op; both run on the message thread, so neither
// can interrupt the other.
void ArpRepeat::shut_down()
{
    {
        std::lock_guard<std::mutex> g(lock);
        shut = true;
    }
    self->store(nullptr);
    if (ticker != nullptr)
        ticker->stop();
}

// Timing --------------------------------------------------------------------------------------

void ArpRepeat::set_tempo(int new_tempo, bool)
{
    if (new_tempo < 1)
        return;
    // Only the step and gate lengths change. The `wait` already counting down is left alone, so
    // the step in progress keeps its old length and the new tempo counts from the next one.
    configure([&](Notes&) {
        tempo = new_tempo;
        for (auto& ch : channels)
            compute_timing(ch);
        for (auto& slot : repeat_slots)
            compute_timing(slot);
    });
}

// Notes ---------------------------------------------------------------------------------------

void ArpRepeat::set_notes(int channel, const juce::Array<int>& notes, const juce::Array<int>& velocities,
                          bool keep, int delay)
{
    if (!valid_channel(channel))
        return;
    configure([&](Notes& out) { set_notes_locked(channel, notes, velocities, keep, delay, out); });
}

// Installs a note list and rebuilds the order. With `keep` the list is also remembered as the held
// notes, the source for later octave changes. Velocities without notes re-apply the held notes
// with new velocities and leave the running state alone; both lists empty means stop.
void ArpRepeat::set_notes_locked(int c, const juce::Array<int>& given_notes,
                                 const juce::Array<int>& given_velocities, bool keep, int delay, Notes& out)
{
    auto& ch = channels[(size_t) c];
    delay = std::max(0, delay);
    // Copies: the arguments may be this record's own arrays.
    const juce::Array<int> notes = given_notes;
    const juce::Array<int> velocities = given_velocities;
    const bool velocity_only = notes.isEmpty() && !velocities.isEmpty();
    const juce::Array<int> source = velocity_only ? ch.held_notes : notes;

    if (keep)
    {
        // The first keys after silence start the phrase from its beginning; keys added to a held
        // chord leave the position where it is.
        if (ch.held_notes.isEmpty())
        {
            ch.position = 0;
            ch.note_index = first_of(ch.order);
            ch.long_step = true;
        }
        if (!velocity_only)
            ch.held_notes = notes;
        ch.held_velocities = velocities;
        if (ch.octaves != 0)
        {
            // `set_steps_locked` expands the held notes and calls back here with `keep` false,
            // which skips this branch and so ends the recursion.
            set_steps_locked(c, ch.octaves, true, delay, out);
            return;
        }
    }

    if (ch.type == played)
    {
        // This type keeps the given sequence, duplicates included, so notes and velocities already
        // line up.
        ch.notes = source;
        ch.velocities = velocities;
    }
    else
    {
        juce::Array<int> sorted;
        for (int n : source)
            sorted.addIfNotAlreadyThere(n);
        sorted.sort();
        ch.velocities.clearQuick();
        // Sorting breaks the pairing with the velocities, so each note looks its own up again by
        // first occurrence. Notes {64, 60, 64} with velocities {90, 70, 110} become {60, 64} with
        // {70, 90}.
        if (!velocities.isEmpty())
            for (int n : sorted)
                ch.velocities.add(entry_or_zero(velocities, source.indexOf(n)));
        ch.notes = std::move(sorted);
    }

    if (!velocity_only)
    {
        const bool given = !notes.isEmpty();
        if (given && !ch.active)
        {
            // A zero `wait` makes the first step fall on the first tick that finds the channel
            // active. With a delay, the tick's countdown activates it instead.
            ch.wait = 0;
            ch.resync_countdown = delay;
            if (delay == 0)
                ch.active = true;
        }
        if (!given)
        {
            // Read before the idle check, which may clear `running`. The releases have to go out
            // here because a stopped clock no longer counts them down; resetting each to -1
            // prevents a second note off if other channels keep the clock going.
            const bool was_running = running;
            ch.active = false;
            stop_clock_if_idle_locked();
            if (was_running)
                for (int n = 0; n < 128; ++n)
                    if (ch.note_off_countdowns[(size_t) n] != -1)
                    {
                        out.push_back({ c, n, 0 });
                        ch.note_off_countdowns[(size_t) n] = -1;
                    }
        }
        else if (running)
        {
            // The new list may be shorter than the index due next, so the phrase starts over
            // instead of reading past the end.
            if (ch.note_index >= ch.notes.size())
            {
                ch.position = 0;
                ch.note_index = first_of(ch.order);
                ch.long_step = true;
            }
        }
        else
        {
            start_clock_locked();
        }
    }

    // Runs last because the order holds indices into `notes`, which must be final by now.
    set_note_seq_locked(c);
}

void ArpRepeat::set_steps(int channel, int octaves, bool force, int delay)
{
    if (!valid_channel(channel))
        return;
    configure([&](Notes& out) { set_steps_locked(channel, octaves, force, delay, out); });
}

// Builds the held notes once per octave from 0 to `octaves`. A negative range leaves the list
// empty, which stops the channel.
void ArpRepeat::set_steps_locked(int c, int octaves, bool force, int delay, Notes& out)
{
    auto& ch = channels[(size_t) c];
    ch.octaves = octaves;
    juce::Array<int> notes, velocities;
    if (octaves >= 0)
    {
        for (int o = 0; o <= std::min(octaves, max_octaves); ++o)
            for (int i = 0; i < ch.held_notes.size(); ++i)
            {
                // A note above 127 repeats the entry added just before it: {60, 120} over one
                // extra octave gives 60, 120, 72, 72. Sorting later drops the duplicate, except
                // for the `played` type.
                int n = ch.held_notes.getUnchecked(i) + 12 * o;
                if (n > 127)
                    n = notes.isEmpty() ? 0 : notes.getLast();
                notes.add(n);
                if (!ch.held_velocities.isEmpty())
                    velocities.add(entry_or_zero(ch.held_velocities, i));
            }
    }
    if (notes.isEmpty())
        set_notes_locked(c, {}, {}, false, delay, out);
    else if (force || !running)
        set_notes_locked(c, notes, velocities, false, delay, out);
    else
    {
        // A change that is not forced waits for the order to restart. These notes already span the
        // octaves, so `keep_pending` is false: storing them as held notes would expand them again
        // next time.
        ch.pending_notes = notes;
        ch.pending_velocities = velocities;
        ch.keep_pending = false;
    }
}

juce::Array<int> ArpRepeat::shift(int channel, int root, int degrees, const std::vector<int>& scale)
{
    if (!valid_channel(channel))
        return {};
    juce::Array<int> result;
    configure([&](Notes&) {
        auto& ch = channels[(size_t) channel];
        // Starting from notes still pending lets quick successive shifts add up: two shifts of +1
        // in C major take 60 to 62 and then 64.
        const juce::Array<int> source = ch.pending_notes.isEmpty() ? ch.held_notes : ch.pending_notes;
        if (source.isEmpty())
        {
            ch.pending_notes.clearQuick();
            ch.pending_velocities = ch.velocities;
            ch.keep_pending = true;
            return;
        }
        const int m = (int) scale.size() - 1; // degrees; the last entry is the octave
        // A shift of 12 or -12 means a plain octave and needs no scale; any other needs at least
        // one degree besides the closing octave entry.
        if (degrees != 12 && degrees != -12 && m < 1)
        {
            result = source;
            return;
        }
        juce::Array<int> shifted;
        for (int x : source)
        {
            if (degrees == 12 || degrees == -12)
            {
                shifted.add(x + degrees);
                continue;
            }
            int d = -1;
            for (int k = 0; k < m && d < 0; ++k)
                if (mod(scale[(size_t) k] + root, 12) == mod(x, 12))
                    d = k;
            if (d < 0)
            {
                shifted.add(x); // not a degree of the scale: stays where it is
                continue;
            }
            // Wraps around the scale, and the mod 12 below keeps each move under an octave. With
            // {0, 2, 4, 5, 7, 9, 11, 12} and root 0, +2 takes 60 from degree 0 to 2, giving 64; -1
            // wraps to degree 6, giving 59.
            const int t = mod(d + degrees, m);
            if (degrees > 0)
                shifted.add(x + mod(scale[(size_t) t] - scale[(size_t) d], 12));
            else
                shifted.add(x - mod(scale[(size_t) d] - scale[(size_t) t], 12));
        }
        // One note out of range rejects the whole shift, so a chord is never half moved, and the
        // pending notes stay as they were.
        for (int n : shifted)
            if (n < 0 || n > 127)
            {
                result = source;
                return;
            }
        result = shifted;
        ch.pending_notes = shifted;
        ch.pending_velocities = ch.velocities;
        ch.keep_pending = true;
    });
    return result;
}

// Repeat ----------------------------------------------------------------------------------------

void ArpRepeat::set_repeat(int s, int note, int velocity, int delay)
{
    if (!valid_slot(s))
        return;
    configure([&](Notes& out) {
        auto& slot = repeat_slots[(size_t) s];
        const bool stop = note < 0;
        // A sounding repeat whose note changes or stops is released now; its gate would
        // otherwise never be counted down.
        if (slot.sounding && (stop || note != slot.sounding_note))
        {
            out.push_back({ -1, slot.sounding_note, 0 });
            slot.sounding = false;
        }
        slot.note = stop ? -1 : note;
        // A slot already repeating keeps its countdown, so a new note or velocity is heard from
        // the next repeat without disturbing the beat.
        if (!stop && !slot.active)
        {
            slot.wait = 0;
            slot.resync_countdown = std::max(0, delay);
            if (slot.resync_countdown == 0)
                slot.active = true;
        }
        if (velocity != -1)
            slot.velocity = velocity;
        if (stop)
        {
            slot.active = false;
            stop_clock_if_idle_locked();
        }
        else if (!running)
        {
            start_clock_locked();
        }
    });
}

// Clock -----------------------------------------------------------------------------------------

void ArpRepeat::start_clock_locked()
{
    running = true;
    for (auto& ch : channels)
        ch.rhythm_position = 0;
    restart = true;
}

// Any active channel or slot keeps the shared clock alive. This only clears the flag; the ticker
// itself is stopped later by `sync_ticker`.
void ArpRepeat::stop_clock_if_idle_locked()
{
    if (!running)
        return;
    for (auto& ch : channels)
        if (ch.active)
            return;
    for (auto& slot : repeat_slots)
        if (slot.active)
            return;
    running = false;
    for (auto& ch : channels)
        ch.rhythm_position = 0;
}

// The wish is read under `lock` and acted on after release: the tick needs that lock too, so a
// stop that waited for a running tick would deadlock while holding it.
void ArpRepeat::sync_ticker()
{
    bool want;
    {
        std::lock_guard<std::mutex> g(lock);
        want = running && !shut;
    }
    if (ticker == nullptr)
    {
        if (!want)
            return;
        // Taken from the clock in use when the clock first starts.
        ticker = nep_app::Clock::get().create_ticker([this] { hiResTimerCallback(); });
    }
    if (want && !ticker->is_running())
        ticker->start(1);
    else if (!want && ticker->is_running())
        ticker->stop();
}

void ArpRepeat::send(const Notes& notes)
{
    if (notes.empty())
        return;
    // Held across the callbacks so that the two threads can't interleave their batches. A callback
    // must not call anything that sends notes or replaces the output, since this mutex is not
    // recursive.
    std::lock_guard<std::mutex> g(output_lock);
    if (!note_output)
        return;
    for (auto& n : notes)
    {
        int status = repeat_status;
        if (n.part >= 0)
        {
            const int channel = channel_lookup ? channel_lookup(n.part) : -1;
            status = 0x90 + juce::jlimit(0, 15, channel);
        }
        note_output(juce::MidiMessage(status, n.note & 0x7f, juce::jlimit(0, 127, n.velocity)));
    }
}

// The tick --------------------------------------------------------------------------------------

void ArpRepeat::hiResTimerCallback()
{
    bool stopped = false;
    {
        std::lock_guard<std::mutex> g(lock);
        // A tick can still arrive between the clearing of the flag and the stopping of the ticker.
        if (!running)
            return;
        tick_notes.clear();
        // One loop serves both arrays, which relies on there being as many slots as channels.
        for (int c = 0; c < num_channels; ++c)
        {
            tick_channel_locked(c, tick_notes);
            tick_slot_locked(c, tick_notes);
        }
        restart = false;
        stopped = !running;
    }
    // Read without `lock`, which works because after construction only the tick uses this list.
    send(tick_notes);
    // A change applied by the tick stopped the clock: the ticker is stopped on the message
    // thread, since it cannot stop itself from its own tick.
    if (stopped)
        nep_app::Clock::get().call_after(0, [token = self] {
            if (auto* arp = token->load())
                arp->sync_ticker();
        });
}

// Reads the first entry of the order, so the order must be rebuilt before this is called.
void ArpRepeat::restart_order_locked(Channel& ch)
{
    ch.long_step = true;
    ch.position = 0;
    ch.note_index = first_of(ch.order);
}

void ArpRepeat::tick_channel_locked(int c, Notes& out)
{
    auto& ch = channels[(size_t) c];

    if (ch.resync_countdown > 0 && --ch.resync_countdown == 0)
    {
        // A deferred rate change lands when the resync countdown ends, and clearing `wait` makes
        // the new rate start on this very tick.
        if (ch.pending_rate != -1)
        {
            ch.rate_index = ch.pending_rate;
            compute_timing(ch);
            ch.pending_rate = -1;
            ch.wait = 0;
        }
        ch.active = true;
    }

    // Releases come before the step below, so when a pitch ends and restarts on one tick its note
    // off precedes the note on. A countdown of 0 is due now and drops to -1, meaning idle.
    for (int n = 0; n < 128; ++n)
    {
        auto& countdown = ch.note_off_countdowns[(size_t) n];
        if (countdown == -1)
            continue;
        if (countdown == 0)
            out.push_back({ c, n, 0 });
        --countdown;
    }

    if (!ch.active)
        return;
    // The step fires when `wait` is down to 1, so a `wait` of 500 puts exactly 500 ticks between
    // steps.
    if (ch.wait > 1)
    {
        --ch.wait;
        return;
    }

    ch.current_note = entry_or_zero(ch.notes, ch.note_index);
    const int velocity = ch.velocities.isEmpty() ? ch.velocity : entry_or_zero(ch.velocities, ch.note_index);
    int length = ch.step_ticks;
    // Swing lengthens one step and shortens the next by the same share, keeping the pair's total:
    // at 75, steps of 500 ticks become 625 and 375.
    if (ch.swing != 50)
    {
        float s = (float) (ch.swing - 50) / 100.0f;
        if (!ch.long_step)
            s = -s;
        length = (int) ((float) ch.step_ticks * (1.0f + s));
    }
    if (ch.rhythm[(size_t) ch.rhythm_position])
        out.push_back({ c, ch.current_note, velocity });
    ch.wait = length;
    ch.note_off_countdowns[(size_t) (ch.current_note & 0x7f)] = ch.gate_ticks;
    ch.rhythm_position = (ch.rhythm_position + 1) % rhythm_steps;
    ch.long_step = !ch.long_step;
    // Carries the fraction of a millisecond that whole ticks lose. At 130 beats per minute and one
    // step per beat, a step is 461 ticks with remainder 538; the second step reaches 1076, keeps
    // 76 and waits one tick more, so the tempo does not drift.
    ch.accumulated_remainder += ch.remainder;
    if (ch.accumulated_remainder > 1000)
    {
        ch.accumulated_remainder -= 1000;
        ++ch.wait;
    }

    // `rhythm_position` already points at the coming step. If that step is silent and notes are
    // not to be lost to rests, the order stands still: with the rhythm on, off, on, the first note
    // sounds, then a rest, then the second note.
    if (!(ch.rhythm_skips_notes && !ch.rhythm[(size_t) ch.rhythm_position]))
    {
        // Also wraps a position left beyond an order that has since become shorter.
        ch.position = ch.position + 1 >= ch.order.size() ? 0 : ch.position + 1;
        // Cuts the phrase short after this many advances: a length of 4 on a six-entry order plays
        // positions 0 to 3 and starts over. Zero turns it off.
        if (ch.reset_length != 0 && ++ch.steps_since_reset >= ch.reset_length)
        {
            ch.position = 0;
            ch.steps_since_reset = 0;
        }
    }
    ch.note_index = entry_or_zero(ch.order, ch.position);

    if (ch.position != 0)
        return;

    // The order starts again: apply the deferred changes.
    const int number = ch.channel_number;
    if (!ch.pending_notes.isEmpty())
    {
        const auto notes = ch.pending_notes;
        const auto velocities = ch.pending_velocities;
        ch.pending_notes.clearQuick();
        ch.pending_velocities.clearQuick();
        if (valid_channel(number))
            set_notes_locked(number, notes, velocities, ch.keep_pending, 0, out);
    }
    if (ch.pending_type != -1)
    {
        const int type = ch.pending_type;
        ch.pending_type = -1;
        if (valid_channel(number))
        {
            auto& target = channels[(size_t) number];
            target.type = type;
            // Re-applies the held notes because the type decides whether they are sorted or kept
            // as given; the order is then started from its first entry.
            set_notes_locked(number, target.held_notes, target.held_velocities, true, 0, out);
            set_note_seq_locked(number);
            restart_order_locked(target);
        }
    }
    // Random types get a fresh draw each time the order restarts, instead of looping one shuffle.
    if (ch.type == rand_1 || ch.type == rand_2)
        set_note_seq_locked(c);
}

void ArpRepeat::tick_slot_locked(int s, Notes& out)
{
    auto& slot = repeat_slots[(size_t) s];

    if (slot.resync_countdown > 0 && --slot.resync_countdown == 0)
    {
        if (slot.pending_rate != -1)
        {
            slot.rate_index = slot.pending_rate;
            compute_timing(slot);
            slot.pending_rate = -1;
            slot.wait = 0;
        }
        slot.active = true;
    }

    if (!slot.active)
        return;

    // Runs on the firing tick as well, so a gate of 1 tick or less releases the note in the same
    // batch that starts it.
    auto count_gate = [&] {
        if (slot.sounding && --slot.gate_left <= 0)
        {
            out.push_back({ -1, slot.sounding_note, 0 });
            slot.sounding = false;
        }
    };

    if (slot.wait > 1)
    {
        --slot.wait;
        count_gate();
        return;
    }
    out.push_back({ -1, slot.note, slot.velocity });
    slot.wait = slot.step_ticks;
    slot.gate_left = slot.gate_ticks;
    slot.sounding = true;
    // Remembered separately because `slot.note` may change before the release is due.
    slot.sounding_note = slot.note;
    slot.accumulated_remainder += slot.remainder;
    if (slot.accumulated_remainder > 1000)
    {
        slot.accumulated_remainder -= 1000;
        ++slot.wait;
    }
    count_gate();
}

// Reading ---------------------------------------------------------------------------------------

std::optional<ArpRepeat::Channel> ArpRepeat::get_channel(int c) const
{
    if (!valid_channel(c))
        return std::nullopt;
    std::lock_guard<std::mutex> g(lock);
    return channels[(size_t) c];
}

std::optional<ArpRepeat::RepeatSlot> ArpRepeat::get_repeat_slot(int s) const
{
    if (!valid_slot(s))
        return std::nullopt;
    std::lock_guard<std::mutex> g(lock);
    return repeat_slots[(size_t) s];
}

int ArpRepeat::get_tempo() const
{
    std::lock_guard<std::mutex> g(lock);
    return tempo;
}

// Reports the clock flag, not the ticker or audible notes: it is already true while a channel's
// start delay counts down.
bool ArpRepeat::is_running() const
{
    std::lock_guard<std::mutex> g(lock);
    return running;
}
} // namespace nep_midi
