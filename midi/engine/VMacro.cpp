/*
 * Turns a macro's position into values for its destination parameters and ties each macro to the
 * parameters that hold its settings. `link` registers callbacks: a position change goes straight
 * to `set_pos`, a start, end or depth change is written into the slot by `field_changed`, which
 * then repeats `set_pos` at the stored position, and a destination change goes through
 * `choose_dest`. The slots, `slot_links` and `linked` hold plain pointers into the parameter
 * collection, so `forget_params` has to run before that collection is rebuilt.
 */
#include "midi/engine/VMacro.h"

#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameter.h"
#include "midi/params/Parameters.h"

#include <cmath>
#include <limits>

namespace nep_midi
{
namespace
{
juce::String bracketed_name(int number)
{
    return "[V-Macro " + juce::String(number) + "]";
}

juce::String plain_name(int number)
{
    return "V-Macro " + juce::String(number);
}

std::optional<int> truncated(double value)
{
    const double t = std::trunc(value);
    // Written as a negated test so that NaN, which fails both comparisons, also gives none.
    // Converting a double outside the int range would be undefined behaviour.
    if (!(t >= (double) std::numeric_limits<int>::min() && t <= (double) std::numeric_limits<int>::max()))
        return std::nullopt;
    return (int) t;
}

// The scaled value for p = pos / 127, in the order depth / 127, times the swing, times p, plus
// start.
std::optional<int> value_at(const VMacro::Dest& d, double p)
{
    // Both ends become double before the subtraction, so a wide range cannot overflow int.
    // Example: start 100, end 0, depth 127 at position 64 gives -100 x 0.504 + 100 = 49.6,
    // truncated to 49.
    return truncated(d.depth / 127.0 * ((double) d.end - (double) d.start) * p + d.start);
}
} // namespace

std::optional<int> VMacro::dest_value(const Dest& d, int at)
{
    // Gives 0 rather than none, matching what `set_pos` drives the destinations to at such a
    // position.
    if (at < 0 || at > max_pos)
        return 0;
    return value_at(d, at / 127.0);
}

void VMacro::set_pos(int new_pos, bool send)
{
    const bool in_range = new_pos >= 0 && new_pos <= max_pos;
    const double p = new_pos / 127.0;
    for (auto& d : dests)
    {
        if (d.param == nullptr)
            continue;
        const auto value = in_range ? value_at(d, p) : std::optional<int>(0);
        // The parameter's own check refuses a value outside its range or equal to its own.
        if (!value || !d.param->set_val(*value, false))
            continue;
        // The call takes the parameter, not a value, so the new value has to be stored by
        // `set_val` first.
        if (send && midi != nullptr)
            midi->output_control(*d.param, true, true, false, false);
        d.param->set_awaiting_update(true, false);
    }
    pos = new_pos;
}

void VMacro::generate_macro_name()
{
    const Parameter* last = nullptr;
    int used = 0;
    for (const auto& d : dests)
        if (d.param != nullptr)
        {
            // With exactly one slot in use this is that slot's parameter, the only case in which
            // it is read.
            last = d.param;
            ++used;
        }
    const int number = index + 1;
    if (used == 0)
        name = bracketed_name(number);
    else if (!custom_name)
        name = used == 1 ? last->display_name : plain_name(number);
}

Parameter* VMacro::dest_param(const Parameters& params, int value)
{
    if (value < 1 || value > num_dest_candidates(params))
        return nullptr;
    return params.get_param(value - 1);
}

int VMacro::num_dest_candidates(const Parameters& params)
{
    return params.get_num_params();
}

VMacro_Set::VMacro_Set(MIDIProcessor* engine)
{
    for (int i = 0; i < VMacro::num_macros; ++i)
    {
        auto& m = macros[(size_t) i];
        m.index = i;
        m.midi = engine;
    }
}

VMacro* VMacro_Set::get(int index)
{
    return index >= 0 && index < VMacro::num_macros ? &macros[(size_t) index] : nullptr;
}

const VMacro_Set::Slot_Params& VMacro_Set::slot_params(int index, int k) const
{
    // A static empty entry, so the returned reference stays valid for bad indices too.
    static const Slot_Params none;
    if (!juce::isPositiveAndBelow(index, VMacro::num_macros) ||
        !juce::isPositiveAndBelow(k, VMacro::num_dests))
        return none;
    return slot_links[(size_t) index][(size_t) k];
}

void VMacro_Set::forget_params()
{
    links.reset();
    linked = nullptr;
    slot_links = {};
    // Back to 0, so that the next `link` applies a stored destination again instead of taking it
    // for a repeat.
    last_selection = {};
    for (auto& m : macros)
        for (auto& d : m.dests)
            d.param = nullptr;
}

void VMacro_Set::link(Parameters& params)
{
    forget_params();
    linked = &params;
    links = std::make_unique<Callback_Owner>();
    const int candidates = VMacro::num_dest_candidates(params);
    for (int i = 0; i < VMacro::num_macros; ++i)
    {
        const auto path = "/vm" + juce::String(i + 1);
        if (auto* pos = params.get_param_(path + "/pos"))
            pos->add_value_updated_callback(links.get(), [this, i](int v) {
                macros[(size_t) i].set_pos(v, send);
                return true;
            });
        for (int k = 0; k < VMacro::num_dests; ++k)
        {
            // The slot letter follows from k: for i = 0 and k = 2 the start parameter is
            // "/vm1/destc/start".
            const auto prefix = path + "/dest" + juce::String::charToString((juce::juce_wchar)('a' + k));
            auto& s = slot_links[(size_t) i][(size_t) k];
            s = { params.get_param_(prefix + "/dest"), params.get_param_(prefix + "/start"),
                  params.get_param_(prefix + "/end"), params.get_param_(prefix + "/depth") };
            if (s.dest != nullptr)
            {
                // Positions 1..N name parameters; anything above names nothing.
                s.dest->min = 0;
                s.dest->max = candidates;
                s.dest->scale = 1.0;
                s.dest->keep_range = true;
                s.dest->add_value_updated_callback(links.get(), [this, i, k](int v) {
                    choose_dest(i, k, v);
                    return true;
                });
            }
            // The numbers are the field codes `field_changed` decodes: 0 start, 1 end, anything
            // else depth.
            const std::pair<Parameter*, int> fields[] = { { s.start, 0 }, { s.end, 1 }, { s.depth, 2 } };
            for (auto [p, field] : fields)
                if (p != nullptr)
                    p->add_value_updated_callback(links.get(), [this, i, k, f = field](int v) {
                        field_changed(i, k, f, v);
                        return true;
                    });
            // Done after the slot's callbacks are in place, because `choose_dest` sets the start
            // and end parameters and their links run then.
            if (s.dest != nullptr)
                choose_dest(i, k, s.dest->get_current_val());
        }
    }
}

// The indices are not checked here; they come from the loops in `link`, which stay within the
// arrays.
void VMacro_Set::field_changed(int index, int k, int field, int value)
{
    auto& m = macros[(size_t) index];
    auto& slot = m.dests[(size_t) k];
    (field == 0 ? slot.start : field == 1 ? slot.end : slot.depth) = value;
    // The same position again: only destinations whose computed value differs from their current
    // one are changed.
    m.set_pos(m.pos, send);
}

void VMacro_Set::choose_dest(int index, int k, int sel)
{
    if (linked == nullptr || !juce::isPositiveAndBelow(index, VMacro::num_macros) ||
        !juce::isPositiveAndBelow(k, VMacro::num_dests))
        return;
    // Starts at 0, so choosing none for a slot that never had a destination returns early.
    auto& last = last_selection[(size_t) index][(size_t) k];
    if (sel == last)
        return;
    auto& m = macros[(size_t) index];
    auto& slot = m.dests[(size_t) k];
    const auto& s = slot_links[(size_t) index][(size_t) k];
    // Remembered also when it names nothing (a damaged patch), which then changes nothing.
    last = sel;
    if (sel == 0)
    {
        // Only the pointer is cleared: the former destination keeps the value the macro last gave
        // it.
        slot.param = nullptr;
        m.generate_macro_name();
        return;
    }
    auto* target = VMacro::dest_param(*linked, sel);
    if (target == nullptr)
        return;
    // Copied first, because the `set_val` calls below run `field_changed`, which overwrites the
    // slot's own start and end.
    int start = slot.start, end = slot.end, depth = slot.depth;
    // The same parameter can come back under a changed position: 5, then a number above the range,
    // then 5 again. The slot held it throughout, so its start and end survive.
    if (slot.param != target)
    {
        start = target->min;
        end = target->max;
        depth = s.depth != nullptr ? s.depth->get_current_val() : slot.depth;
    }
    // The new range must be in place before the values are set, since `set_val` refuses a value
    // outside the parameter's range.
    for (auto* p : { s.start, s.end })
        if (p != nullptr)
        {
            p->min = target->min;
            p->max = target->max;
            p->scale = 1.0;
            p->show_value_box = true;
        }
    // Each change runs its link at once, while the slot still names the previous destination.
    for (auto [p, v] : { std::pair{ s.start, start }, std::pair{ s.end, end } })
        if (p != nullptr)
            p->set_val(v, false);
    // Written whole and last, so the slot ends up with the chosen values even where a parameter is
    // missing or refused its value.
    slot = { target, start, end, depth };
    m.generate_macro_name();
}
} // namespace nep_midi
