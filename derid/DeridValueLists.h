#pragma once

#include <juce_core/juce_core.h>

namespace nep_tv::Derid
{
/** The value-name lists that the rows of the synth table share. A value is the position of its
    name. Built on the first call of `get`, kept until the program ends and never changed after,
    so any thread may read them. Lists that serve a single row stand with that row instead. */
struct Value_Lists
{
    juce::StringArray sync_types;
    juce::Array<int> sync_value_map; // MIDI number of each position of sync_types
    juce::StringArray poly_types, stereo_modes, keys, scales, vib_rate_sync;
    juce::StringArray arp_modes, arp_oct_modes, arp_divisions, arp_swing, ribbon_modes;
    juce::StringArray waves; // the synth's single-cycle waves; position = wave number
    juce::StringArray mutant_modes, source1_types, source2_types, vowel_orders, filter2_types;

    static const Value_Lists& get();
};

/** The display texts of the envelope and LFO times: entry v is what value v shows. */
struct Time_Lists
{
    static constexpr int size = 129;

    juce::StringArray delay_times, attack_times, decay_times;
};

/** The LFO rate texts (two decimals, no unit) of the rate values 0..1024: the curve
    0.02 x 7500^(v/1024), except where the synth's own table differs (`lfo_rate_exceptions`). */
const juce::StringArray& lfo_rate_hz();
juce::StringArray make_lfo_rate_texts();

struct Lfo_Rate_Exception
{
    int value;
    const char* text;
};
extern const Lfo_Rate_Exception lfo_rate_exceptions[3];

/** Builds the three time lists (they are built anew for every table). */
Time_Lists make_time_lists();

/** A time in seconds as the time lists write it: cut to three significant digits (halves away
    from zero), then in the shortest general form of up to six digits, followed by " S". */
juce::String seconds_text(double seconds);
} // namespace nep_tv::Derid
