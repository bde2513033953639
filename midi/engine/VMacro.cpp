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
    if (!(t >= (double) std::numeric_limits<int>::min() && t <= (double) std::numeric_limits<int>::max()))
        return std::nullopt;
    return (int) t;
}

// The scaled value for p = pos / 127, in the order depth / 127, times the swing, times p, plus
// start.
std::optional<int> value_at(const VMacro::Dest& d, double p)
{
    return truncated(d.depth / 127.0 * ((double) d.end - (double) d.start) * p + d.start);
}
} // namespace

std::optional<int> VMacro::dest_value(const Dest& d, int at)
{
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

void VMacro_Set::forget_params()
{
    for (auto& m : macros)
        for (auto& d : m.dests)
            d.param = nullptr;
}
} // namespace nep_midi
