/*
 * Builds the wave tables the LFOs share and turns a source value arriving at a slot into a
 * controller message. `set_source` puts the slot on one LFO's listener list; `lfo_updated` then
 * adds `delta` to the destination's current value and sends the result through the engine.
 * Envelope values are only stored.
 */
#include "midi/engine/VMod.h"

#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameter.h"

#include <cmath>

namespace nep_midi
{
LFO::Table LFO::m_buf_sin{};
LFO::Table LFO::m_buf_saw{};
LFO::Table LFO::m_buf_rev_saw{};
LFO::Table LFO::m_buf_tri{};
LFO::Table LFO::m_buf_square{};
std::once_flag LFO::m_create_tables;

void LFO::create_tables()
{
    constexpr int half = table_size / 2;
    for (int i = 0; i < table_size; ++i)
    {
        const auto at = (size_t) i;
        // Truncation keeps the last entry at 126 (1023 / 1024 x 127 = 126.9), so the reverse saw
        // runs from 127 down to 1.
        m_buf_saw[at] = (int) std::trunc((double) i / (double) table_size * 127.0);
        m_buf_rev_saw[at] = 127 - m_buf_saw[at];
        m_buf_tri[at] = i < half ? (int) std::trunc((double) i / (double) half * 127.0)
                                 : (int) std::trunc(127.0 - (double) (i - half) / (double) half * 127.0);
        m_buf_square[at] = i < half ? 127 : 0;
    }
}

LFO::LFO(MIDIProcessor* e, int i) : engine(e), index(i), rate(i == 0 ? 1.0f : 3.0f)
{
    std::call_once(m_create_tables, create_tables);
    // Matches the default `type`, which is saw.
    wave = &m_buf_saw;
}

const LFO::Table* LFO::table_for(int type)
{
    switch (type)
    {
    case sine:
        return &m_buf_sin;
    case saw:
        return &m_buf_saw;
    case reverse_saw:
        return &m_buf_rev_saw;
    case triangle:
        return &m_buf_tri;
    case square:
        return &m_buf_square;
    default:
        return nullptr;
    }
}

void LFO::set_type(int new_type)
{
    type = new_type;
    wave = table_for(new_type);
}

void LFO::add_listener(Listener* l)
{
    listeners.add(l); // ignores one that is there already
}

//==============================================================================================

VMod::VMod(MIDIProcessor* e, int i) : engine(e), index(i)
{
}

VMod::~VMod()
{
    // The lists hold plain pointers to this slot. The engine must still be alive here, as its
    // sources are asked for.
    leave_sources();
}

void VMod::leave_sources()
{
    if (engine == nullptr)
        return;
    // Goes through every source, not just the current one; removing a listener that is not in a
    // list does nothing.
    for (int i = 0; i < MIDIProcessor::num_vmod_sources; ++i)
    {
        if (auto* lfo = engine->get_lfo(i))
            lfo->remove_listener(this);
        if (auto* env = engine->get_env(i))
            env->remove_listener(this);
    }
}

void VMod::set_source(int, Source new_source)
{
    // Leaving first keeps the slot on one LFO at most, so a value never arrives twice.
    leave_sources();
    if (new_source.number >= 1 && new_source.number <= MIDIProcessor::num_vmod_sources && engine != nullptr)
        if (auto* lfo = engine->get_lfo(new_source.number - 1))
            lfo->add_listener(this);
    source = new_source;
}

int VMod::delta(int value, int depth)
{
    if (value < -128 || value > 127)
        return 0;
    // Example: value 64 at depth 64 gives 192 / 255 x 128.5 - 128 = -31.2, truncated to -31.
    return (int) std::trunc(((double) value + 128.0) / 255.0 * ((double) depth / 127.0 * 255.0) - 128.0);
}

void VMod::lfo_updated(int value)
{
    if (off)
        return;
    lfo_value = value;
    if (destination == nullptr || engine == nullptr)
        return;
    // The parameter itself is never written, so successive values all start from the same base and
    // do not add up.
    const int base = destination->get_current_val();
    const int midi_value = destination->get_midi_val(base + delta(value, depth), false, false);
    engine->output_control(MIDIProcessor::synth_port, engine->get_param_channel(*destination),
                           destination->index, midi_value, false, false, true, false);
}

void VMod::env_updated(int value)
{
    if (!off)
        env_value = value;
}
} // namespace nep_midi
