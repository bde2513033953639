// The setters of an arpeggiator channel and of a note-repeat slot; each change is made under the
// lock through `configure`, which then sends the notes it produced and re-syncs the clock.
#include "midi/engine/ArpRepeat.h"

namespace nep_midi
{
// Changes the settings of arpeggiator channels and note-repeat slots, checking the index before
// `configure` is entered, so a bad one changes nothing. Rate, gate and swing feed the computed
// timing and are followed by `compute_timing`; the type and the boundary setting feed the play
// order and are followed by a rebuild of it. Other values are simply stored. Some changes to a
// running channel or slot are parked in a pending field instead of being applied here.
void ArpRepeat::set_type(int c, int type)
{
    if (!valid_channel(c) || type < 0 || type >= num_types)
        return;
    configure([&](Notes& out) {
        auto& ch = channels[(size_t) c];
        if (ch.active)
        {
            // A running channel keeps its present type and order; only the request is noted.
            ch.pending_type = type;
            return;
        }
        ch.type = type;
        // Copies, because the call below works on the same channel these lists belong to.
        const auto held = ch.held_notes;
        const auto held_velocities = ch.held_velocities;
        set_notes_locked(c, held, held_velocities, true, 0, out);
        // Has to follow the note update, since the order is built over the size of `ch.notes`, and
        // the restart has to follow the new order.
        set_note_seq_locked(c);
        restart_order_locked(ch);
    });
}

void ArpRepeat::set_rate(int c, int rate_index, bool deferred)
{
    if (!valid_channel(c) || rate_index < 0 || rate_index >= num_rates)
        return;
    configure([&](Notes&) {
        auto& ch = channels[(size_t) c];
        // Deferral counts only while the channel runs; an idle one takes the rate at once even
        // when `deferred` is set.
        if (deferred && ch.active)
            ch.pending_rate = rate_index;
        else
        {
            ch.rate_index = rate_index;
            compute_timing(ch);
        }
    });
}

void ArpRepeat::set_gate(int c, int percent)
{
    if (!valid_channel(c))
        return;
    configure([&](Notes&) {
        auto& ch = channels[(size_t) c];
        ch.gate_percent = percent;
        compute_timing(ch);
    });
}

void ArpRepeat::set_swing(int c, int swing)
{
    if (!valid_channel(c))
        return;
    configure([&](Notes&) {
        auto& ch = channels[(size_t) c];
        ch.swing = swing;
        compute_timing(ch);
    });
}

void ArpRepeat::set_velocity(int c, int velocity)
{
    if (valid_channel(c))
        configure([&](Notes&) { channels[(size_t) c].velocity = velocity; });
}

void ArpRepeat::set_reset(int c, int length)
{
    if (valid_channel(c))
        configure([&](Notes&) { channels[(size_t) c].reset_length = length; });
}

void ArpRepeat::set_rhythm(int c, const juce::Array<bool>& steps)
{
    if (!valid_channel(c))
        return;
    configure([&](Notes&) {
        auto& ch = channels[(size_t) c];
        // A shorter array changes only the leading steps: three entries replace steps 0 to 2 and
        // leave the others as they were. Entries past `rhythm_steps` are ignored.
        for (int k = 0; k < std::min(rhythm_steps, steps.size()); ++k)
            ch.rhythm[(size_t) k] = steps.getUnchecked(k);
    });
}

void ArpRepeat::set_include_boundary_notes(int c, bool include)
{
    if (!valid_channel(c))
        return;
    configure([&](Notes&) {
        channels[(size_t) c].include_boundary_notes = include;
        // Applies at once, even while running, and may change the order's length: `up_down` over 4
        // notes has 8 steps with the boundary notes and 6 without. Random types are drawn again.
        set_note_seq_locked(c);
    });
}

void ArpRepeat::set_rhythm_skips_notes(int c, bool skips)
{
    if (valid_channel(c))
        configure([&](Notes&) { channels[(size_t) c].rhythm_skips_notes = skips; });
}

void ArpRepeat::set_resync(int c, int ticks)
{
    if (!valid_channel(c))
        return;
    configure([&](Notes&) {
        auto& ch = channels[(size_t) c];
        // An idle channel drops the request; it is not kept for the next start.
        if (ch.active)
            ch.resync_countdown = ticks;
    });
}

void ArpRepeat::set_repeat_rate(int s, int rate_index, bool deferred)
{
    if (!valid_slot(s) || rate_index < 0 || rate_index >= num_rates)
        return;
    configure([&](Notes&) {
        auto& slot = repeat_slots[(size_t) s];
        // Same rule as for the channels: the rate waits only if the slot is running, otherwise the
        // timing is recomputed now.
        if (deferred && slot.active)
            slot.pending_rate = rate_index;
        else
        {
            slot.rate_index = rate_index;
            compute_timing(slot);
        }
    });
}

void ArpRepeat::set_repeat_gate(int s, int percent)
{
    if (!valid_slot(s))
        return;
    configure([&](Notes&) {
        auto& slot = repeat_slots[(size_t) s];
        slot.gate_percent = percent;
        compute_timing(slot);
    });
}

void ArpRepeat::set_repeat_swing(int s, int swing)
{
    if (!valid_slot(s))
        return;
    configure([&](Notes&) {
        auto& slot = repeat_slots[(size_t) s];
        slot.swing = swing;
        compute_timing(slot);
    });
}

void ArpRepeat::set_repeat_velocity(int s, int velocity)
{
    if (valid_slot(s))
        configure([&](Notes&) { repeat_slots[(size_t) s].velocity = velocity; });
}

void ArpRepeat::set_repeat_resync(int s, int ticks)
{
    if (!valid_slot(s))
        return;
    configure([&](Notes&) {
        auto& slot = repeat_slots[(size_t) s];
        // Ignored for an idle slot, as in `set_resync`.
        if (slot.active)
            slot.resync_countdown = ticks;
    });
}
} // namespace nep_midi
