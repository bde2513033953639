// Values of a parameter: the setters with their range check and dirty rule, notification on
// the message thread, the updated-from-MIDI hold-off, and the conversions between internal
// values and the numbers sent and received as CC, NRPN or patch-image bytes.
#include "midi/params/Parameter.h"
#include "midi/params/Parameters.h"

#include <cmath>

namespace nep_midi
{
namespace
{
bool on_message_thread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}

int saturate(juce::int64 v)
{
    return (int) juce::jlimit<juce::int64>(INT_MIN, INT_MAX, v);
}

/** Nearest integer, ties to even, as a 32-bit number. */
int round_half_even(double x)
{
    if (!std::isfinite(x))
        return 0;
    const double r = std::nearbyint(x); // the default rounding mode rounds ties to even
    return (int) juce::jlimit<double>(INT_MIN, INT_MAX, r);
}
} // namespace

//==============================================================================
// Setters

void Parameter::set_val(int v)
{
    const bool now_dirty = v != patch_val.load();
    if (now_dirty != dirty.load() && owner != nullptr && control != nullptr && on_message_thread())
        if (auto* view = owner->get_control_view(); view != nullptr && owner->param_show_dirty())
            view->show_dirty(*this, now_dirty);
    dirty = now_dirty;
    prev_val = val.load();
    val = v;
    // Every value stored reaches its widget, whatever its source: the next refresh shows it.
    if (prev_val.load() != v)
    {
        awaiting_update = true;
        if (owner != nullptr)
            owner->request_ui_refresh();
    }
}

bool Parameter::set_val(int v, bool update_dirty, bool, bool)
{
    if (v < min || v > max || v == val.load())
        return false;
    set_val(v);
    if (update_dirty && owner != nullptr)
        owner->update_dirty_state(true, this);
    notify_value_updated();
    return true;
}

bool Parameter::set_val(double x, bool update_dirty, bool)
{
    if (!std::isfinite(x))
        return false;
    const double d = std::nearbyint(x * ((double) max - (double) min));
    if (d < 0.0 || (double) min + d > (double) max)
        return false;
    const int v = min + (int) d;
    if (v == val.load())
        return false;
    set_val(v);
    if (update_dirty && owner != nullptr)
        owner->update_dirty_state(true, this);
    notify_value_updated();
    return true;
}

bool Parameter::set_val(const juce::String& text, bool update_dirty, bool)
{
    if (!text_val.exchange_differs(text))
        return false;
    if (update_dirty && owner != nullptr)
    {
        owner->update_dirty_state(true, this);
        dirty = text != patch_text_val.get();
    }
    notify_text_updated();
    return true;
}

void Parameter::set_val_with_ui_update(int v)
{
    set_val(v, true);
    set_awaiting_update(true, false);
}

//==============================================================================
// Notification

void Parameter::notify_value_updated()
{
    if (on_message_thread())
    {
        call_value_updated_callbacks(val.load());
        if (owner != nullptr)
            owner->param_updated(this);
        return;
    }

    // One pending task per parameter is enough: it delivers the value current when it runs.
    post_once(notify_pending, alive, [this] {
        call_value_updated_callbacks(val.load());
        if (owner != nullptr)
            owner->param_updated(this);
    });
}

void Parameter::notify_text_updated()
{
    awaiting_update = true;
    if (owner != nullptr)
        owner->request_ui_refresh();
    if (on_message_thread())
    {
        call_value_updated_callbacks(-1);
        return;
    }
    post_once(text_notify_pending, alive, [this] { call_value_updated_callbacks(-1); });
}

//==============================================================================
// Updated-from-MIDI hold-off

void Parameter::set_awaiting_update(bool tell_processor, bool from_midi)
{
    awaiting_update = true;
    update_from_midi.exchange(from_midi);

    if (from_midi)
    {
        const int gen = midi_gen.increment();
        if (on_message_thread())
            rearm_hold_timer(gen);
        else
            post_hold_timer_rearm();
    }

    if (ui_flag_on_update)
        ui_flag = true;

    if (tell_processor && owner != nullptr)
        owner->request_ui_refresh();
}

void Parameter::post_hold_timer_rearm()
{
    // The task re-arms with the newest generation when it runs, so one pending task suffices.
    post_once(rearm_pending, alive, [this] { rearm_hold_timer(midi_gen.load()); });
}

void Parameter::rearm_hold_timer(int gen)
{
    if (!hold_timer)
        hold_timer.reset(new MyLambdaInvoker());
    hold_timer->stop();
    const int hold = owner != nullptr ? owner->hold_time : 100;
    hold_timer->start(juce::jmax(1, hold), [this, gen] {
        if (midi_gen.load() == gen)
            update_from_midi.exchange(false);
    });
}

//==============================================================================
// Conversions

bool Parameter::is_signed_type(bool sysex) const
{
    return Value_Type::is_signed(value_type, sysex);
}

int Parameter::convert_raw(int raw, bool sysex) const
{
    switch (value_type)
    {
    case Value_Type::signed_14bit:
    case Value_Type::signed_14bit_b:
        return raw < 4097 ? raw : raw - 8192;
    case Value_Type::signed_8bit:
    case Value_Type::signed_8bit_b:
        return raw >= 128 ? raw - 256 : (raw >= 65 ? raw - 128 : raw);
    case Value_Type::signed_12bit:
        if (!sysex)
            return raw < 2048 ? raw : raw - 4096;
        break;
    default:
        break;
    }

    if (midi_min != -1 && midi_max != -1)
    {
        int lo = midi_min, hi = midi_max;
        if (sysex && sysex_min != -1)
            lo = sysex_min;
        if (sysex && sysex_max != -1)
            hi = sysex_max;
        if (raw < lo || raw > hi)
            return 0;
        if (hi == lo) // a zero-width MIDI range stands for the bottom of the range
            return min;
        return round_half_even((double) ((juce::int64) raw - lo) / (double) ((juce::int64) hi - lo) *
                                   ((double) max - (double) min) +
                               (double) min);
    }

    if (use_fixed_offset)
        return saturate((juce::int64) raw - fixed_offset);

    return saturate((juce::int64) raw - get_midi_offset_for_input());
}

int Parameter::get_midi_offset_for_input() const
{
    if (offset_from_min)
        return (midi_offset == -1 || midi_offset == 0) ? -min : midi_offset;
    return midi_offset == -1 ? 0 : midi_offset;
}

int Parameter::get_val_from_midi(int raw, bool sysex, bool) const
{
    int result = convert_raw(raw, sysex);

    if (!vals.isEmpty())
    {
        const int found = index_in(vals, result);
        if (found >= 0)
            result = found;
        else if (vals.size() >= 2)
        {
            for (int i = 0; i + 1 < vals.size(); ++i)
            {
                if (vals.getUnchecked(i) <= result && result < vals.getUnchecked(i + 1))
                {
                    result = i;
                    break;
                }
            }
        }
    }

    if (min <= result && result <= max)
        return result;

    // The SysEx layer's per-parameter replacement of an out-of-range image value joins with
    // the SysEx layer.
    return clamp_to_max ? max : min;
}

bool Parameter::set_val_from_midi(int raw, bool update_dirty, bool sysex)
{
    const int v = get_val_from_midi(raw, sysex);
    if (v == val.load())
        return false;

    // The check number is the raw number in the parameter's own terms: the converted value
    // with a MIDI range or fixed offset, else the raw number less the same offset (and with
    // the same signed reading) as the conversion used.
    const bool ranged = (midi_min != -1 && midi_max != -1) || use_fixed_offset;
    const juce::int64 check = ranged ? v : convert_raw(raw, sysex);

    juce::int64 lo = min, hi = max;
    if (!vals.isEmpty())
    {
        lo = (min >= 0 && min < vals.size()) ? vals.getUnchecked(min) : 0;
        hi = vals.getLast();
        if (lo > hi)
            std::swap(lo, hi);
    }

    int stored = (lo <= check && check <= hi) ? v : 0;
    // Zero stands for an invalid raw number, but never leaves the parameter's range.
    if (stored < min || stored > max)
        stored = v;

    set_val(stored);

    if (update_dirty && owner != nullptr)
    {
        if (!owner->get_engine_state().midi_sets_dirty.load() && midi_received.load())
            patch_val = stored; // a value from MIDI that marks no edit is the patch's own
        else
            owner->update_dirty_state(true, this);
    }
    return true;
}

int Parameter::get_midi_val(int v, bool sysex_list, bool sysex, bool) const
{
    if (v == unset_value)
    {
        v = val.load();
        if (v == unset_value)
            return 0;
    }

    juce::int64 result;
    switch (value_type)
    {
    case Value_Type::signed_14bit:
    case Value_Type::signed_14bit_b:
        result = v < 0 ? (juce::int64) v + (sysex ? 65536 : 8192) : v;
        break;
    case Value_Type::signed_8bit:
    case Value_Type::signed_8bit_b:
        result = v < 0 ? (juce::int64) v + 256 : v;
        break;
    default:
        if (value_type == Value_Type::signed_12bit && !sysex)
            result = v < 0 ? (juce::int64) v + 4096 : v;
        else if (midi_min != -1 && midi_max != -1)
        {
            // The MIDI range is the parameter's MIDI form both ways: the input conversion reads
            // it whatever `use_vals` says, so the output must write it too, or a value sent and
            // read back (an echo, the engine's store after a send) lands elsewhere. `use_vals`
            // decides only whether the value list applies.
            int lo = midi_min, hi = midi_max;
            if (sysex && sysex_min != -1)
                lo = sysex_min;
            if (sysex && sysex_max != -1)
                hi = sysex_max;
            if (v < min || v > max)
                result = 0;
            else if (max == min) // a zero-width range stands for the bottom of the MIDI range
                result = lo;
            else
                result = round_half_even((double) ((juce::int64) v - min) / ((double) max - (double) min) *
                                             ((double) hi - (double) lo) +
                                         (double) lo);
        }
        else if (use_fixed_offset)
            result = (juce::int64) v + fixed_offset;
        else if (offset_from_min && (midi_offset == -1 || midi_offset == 0))
            result = (juce::int64) v - min;
        else
            result = (juce::int64) v + (midi_offset == -1 ? 0 : midi_offset);
        break;
    }

    if (sysex_list)
    {
        if (!sysex_vals.isEmpty())
            result = (result >= 0 && result < sysex_vals.size()) ? sysex_vals.getUnchecked((int) result) : 0;
    }
    else if (!vals.isEmpty() && use_vals)
        result = (result >= 0 && result < vals.size()) ? vals.getUnchecked((int) result) : 0;

    if (value_type == Value_Type::signed_8bit || value_type == Value_Type::signed_8bit_b ||
        value_type == Value_Type::signed_14bit || value_type == Value_Type::signed_14bit_b)
        return saturate(result);
    if (sysex && sysex_write_hook)
        return saturate(result);

    const bool engine_eight_bit = owner != nullptr && owner->get_engine_state().eight_bit.load();
    const juce::int64 limit = get_value_limit(engine_eight_bit);
    if (result < 0)
        return 0;
    return (int) juce::jmin(result, limit);
}

juce::int64 Parameter::get_value_limit(bool engine_eight_bit) const
{
    if (fourteen_bit)
        return 16383;
    const long long limit = Value_Type::limits(value_type).value;
    if (limit != Value_Type::by_flags)
        return limit;
    if (eight_bit && (nrpn == -1 || engine_eight_bit))
        return 255;
    return (juce::int64) midi_bytes * 128 + 127;
}

double Parameter::get_normalised_val(int v, int lo_pct, int hi_pct) const
{
    if (v == unset_value)
    {
        v = val.load();
        if (v == unset_value)
            return 0.0;
    }

    const double range = (double) max - (double) min;
    const double lo = lo_pct == unset_value ? (double) min : std::trunc(lo_pct / 100.0 * range + min);
    const double hi = hi_pct == unset_value ? (double) max : std::trunc(hi_pct / 100.0 * range + min);

    double r;
    if ((double) v == lo)
        r = 0.0;
    else if (hi == lo) // a zero-width span: below it or above it
        r = (double) v < lo ? -1.0 : 2.0;
    else
        r = ((double) v - lo) / (hi - lo);

    if (r >= 0.0 && r <= 1.0)
        return r;
    if (lo_pct == unset_value && hi_pct == unset_value)
        return 0.0;
    return r < 0.0 ? 0.0 : 1.0;
}
} // namespace nep_midi
