/*
 * Builds the texts that the synth table shows for parameter values. A value is the position of its
 * text, so the order and length of a list matter as much as its wording. Value_Lists::get fills
 * the shared name lists once, with the wave names expanded from compact runs. make_time_lists
 * works anew on each call: time_list joins runs of evenly spaced times, add_run turns each run
 * into texts, and seconds_text rounds the computed seconds.
 */
#include "derid/DeridValueLists.h"

#include <cmath>
#include <cstdio>

namespace nep_tv::Derid
{
namespace
{
// juce::String reads a plain char pointer as ASCII, so names passed here have to keep to ASCII
// characters.
juce::StringArray list(std::initializer_list<const char*> names)
{
    juce::StringArray result;
    for (auto* n : names)
        result.add(n);
    return result;
}

// A run of wave names: the name alone, or the name followed by each number from first to last.
struct Wave_Run
{
    const char* name;
    int first = 0;
    // With the defaults, last is below first, which marks a name that stands alone without a
    // number.
    int last = -1;
};

// The synth's waves in wave-number order; the comments give the first wave number of a block.
const Wave_Run wave_runs[] = {
    { "Sine" },
    { "Triangle" },
    { "TriSaw" },
    { "Saw" },
    { "Square" },
    { "Pulse ", 1, 6 },
    { "Horizon", 1, 8 },
    // 19
    { "Stair ", 1, 4 },
    { "Ramp Up" },
    { "Ramp Dn" },
    { "Sigmoid" },
    { "Bell" },
    { "Comb ", 1, 4 },
    { "Ripple ", 1, 3 },
    // 34
    { "Spect A", 1, 7 },
    { "Spect X", 1, 7 },
    { "Klangor ", 1, 5 },
    { "Induct ", 1, 3 },
    { "Scorpio", 1, 9 },
    // 65
    { "Formnt ", 1, 8 },
    { "Glass ", 1, 6 },
    { "Reed ", 1, 6 },
    // 85
    { "Sqarbel ", 1, 2 },
    { "Buzz ", 1, 6 },
    { "Particl", 1, 3 },
    { "Vokz ", 1, 6 },
    { "Flux ", 1, 5 },
    // 107
    { "Spiral ", 1, 8 },
    { "Tronic ", 1, 6 },
    { "Interval ", 1, 6 },
    { "Organ ", 1, 4 },
    // 131
    { "Melotic", 1, 7 },
    { "Cluster", 1, 8 },
    // 146
    { "Digi ", 1, 9 },
    { "Metal ", 1, 9 },
    { "Chime ", 1, 9 },
    // 173
    { "Resyn ", 1, 4 },
    { "Vocoid ", 1, 9 },
    { "Pluck ", 1, 5 },
    { "Bowed ", 1, 5 },
    // 196
    { "Harmon ", 1, 9 },
    { "Harmon", 10, 23 },
};

// The number is joined on directly, so a space belongs to the run's name: "Pulse " with 1 to 6
// gives "Pulse 1" to "Pulse 6" at positions 5 to 10, while "Horizon" gives "Horizon1". That is
// also why Harmon has two runs: "Harmon 9" and "Harmon10" are both eight characters long. A run
// that grows or shrinks shifts the wave numbers after it.
juce::StringArray make_waves()
{
    juce::StringArray waves;
    for (const auto& run : wave_runs)
    {
        if (run.last < run.first)
            waves.add(run.name);
        else
            for (int n = run.first; n <= run.last; ++n)
                waves.add(run.name + juce::String(n));
    }
    return waves;
}

Value_Lists make_lists()
{
    Value_Lists v;
    v.sync_types =
        list({ "0",     "1/64T", "1/64", "1/32T", "1/64.", "1/32", "1/16T", "1/32.", "1/16", "1/8T",
               "1/16.", "1/8",   "1/4T", "1/8.",  "1/4",   "1/2T", "1/4.",  "1/2",   "1/1T", "1/2.",
               "1/1",   "1/1.",  "8'",   "12'",   "16'",   "24'",  "32'",   "64'" });
    // Positions lie eight MIDI numbers apart: "1/16" at position 8 maps to 64, and the last of the
    // 28 entries to 216. The loop takes its length from sync_types, so that list has to be filled
    // first.
    for (int i = 0; i < v.sync_types.size(); ++i)
        v.sync_value_map.add(8 * i);

    v.poly_types = list({ "Poly", "Mono", "Mono Lo", "Mono Hi", "Unison", "Unison Lo", "Unison Hi" });
    v.stereo_modes = list({ "Rotate", "Alter", "Random" });
    v.keys = list({ "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" });
    v.scales =
        list({ "Custom",        "Chromat",    "Major",     "Bebop Maj", "Bebop",    "Mixolydn", "Harm Maj",
               "Lydian",        "Lydian Aug", "Acoustic",  "Pent Maj",  "Locr Maj", "Promeths", "Whole Tone",
               "Melodic Minor", "Half Dim",   "Aeolian",   "Dorian",    "Harm Min", "Algerian", "Gypsy",
               "Hungarian",     "Ukrain",     "Dim Whole", "Locrian",   "Neap Maj", "Neap Min", "Phrygian",
               "Flamenco",      "Persian",    "PhyrDom",   "Enigmat",   "Tritone",  "In",       "Insen",
               "Augment",       "Blues",      "Penta Min", "Hirajosh" });
    v.vib_rate_sync = list({ "1/4", "1/8", "1/16", "1/32", "1/1T", "1/2T", "1/4T", "1/8T", "1/16T", "1/32T",
                             "1/1.", "1/2.", "1/4.", "1/8.", "1/16.", "1/32." });

    v.arp_modes = list({ "Up", "Down", "Up/Down", "Up & Down", "Order", "Random", "Chord", "Phrase" });
    v.arp_oct_modes = list({ "Up", "Down", "Up/Down", "Alt", "Alt 2" });
    v.arp_divisions = list(
        { "1/1", "1/2", "1/4", "1/8", "1/16", "1/32", "1/1T", "1/2T", "1/4T", "1/8T", "1/16T", "1/32T" });
    v.arp_swing = list({ "Off", "52%", "54%", "58%", "62%", "66%", "70%", "75%" });
    // Copies the list as it stands at this point, so arp_modes has to be filled above.
    v.ribbon_modes = v.arp_modes;

    v.waves = make_waves();
    v.mutant_modes =
        list({ "FM-Lin", "WavStack", "OSC Sync", "PW-Orig", "PW-Squeeze", "PW-Alt", "Harmonic", "PhazDiff" });
    v.source1_types = list({ "Sine", "Tri", "Osc 1", "Osc 2", "Osc 3", "Ring", "Noise", "Mutant 1",
                             "Mutant 2", "Mutant 3", "Mutant 4", "Mod In 1", "Mod In 2" });
    v.source2_types = list({ "Osc 1", "Osc 2", "Osc 3" });
    v.vowel_orders = list({ "AEIOU", "AIUEO", "AUIOE", "AOUIE", "IOUAE", "UEOAI", "IOEAU", "UIEAO" });
    v.filter2_types = list({ "LP-BP-HP", "LP-NO-BP" });
    return v;
}

// One run of a time list.
enum class Unit
{
    milliseconds,  // the integer and " ms"
    seconds,       // a computed time in seconds, see seconds_text
    whole_seconds, // the integer and ".0 S"
};

// Stands for count times: first, first + step and so on, ending one step short of first + step *
// count. The run 40, 4, 10 gives 40 to 76 ms, and the next one takes over at 80.
struct Time_Run
{
    Unit unit;
    double first;
    double step;
    int count;
};

// Runs 3 to 11, the same in all three lists.
const Time_Run common_runs[] = {
    { Unit::milliseconds, 40, 4, 10 },   { Unit::milliseconds, 80, 8, 10 },
    { Unit::milliseconds, 160, 16, 10 }, { Unit::milliseconds, 320, 32, 10 },
    { Unit::milliseconds, 640, 64, 6 },  { Unit::seconds, 1.02, 0.064, 4 },
    { Unit::seconds, 1.28, 0.128, 10 },  { Unit::seconds, 2.56, 0.256, 10 },
    { Unit::seconds, 5.12, 0.512, 10 },
};

void add_run(juce::StringArray& texts, const Time_Run& run)
{
    for (int i = 0; i < run.count; ++i)
    {
        // Worked out from the start each time instead of by repeated adding, so rounding errors do
        // not pile up along a run.
        const double x = run.first + run.step * i;
        switch (run.unit)
        {
        case Unit::milliseconds:
            texts.add(juce::String(juce::roundToInt(x)) + " ms");
            break;
        case Unit::seconds:
            texts.add(seconds_text(x));
            break;
        case Unit::whole_seconds:
            texts.add(juce::String(juce::roundToInt(x)) + ".0 S");
            break;
        }
    }
}

// The order head, common runs, tail fixes which value shows which time. The common runs hold 80
// entries, so a head and tail have to bring 49 more to reach Time_Lists::size, 129.
juce::StringArray time_list(std::initializer_list<Time_Run> head, std::initializer_list<Time_Run> tail)
{
    juce::StringArray texts;
    for (auto& run : head)
        add_run(texts, run);
    for (auto& run : common_runs)
        add_run(texts, run);
    for (auto& run : tail)
        add_run(texts, run);
    return texts;
}
} // namespace

const Value_Lists& Value_Lists::get()
{
    // A local static is built on the first call, and the language makes other threads wait until
    // that is done.
    static const Value_Lists lists = make_lists();
    return lists;
}

juce::String seconds_text(double x)
{
    // Written as a negated test so that NaN is caught too; the logarithm below needs a finite
    // number above zero.
    if (!(x > 0.0) || !std::isfinite(x))
        return "0 S";
    // Picks the power of ten that leaves three digits before the point. For 9.728 the logarithm
    // rounds up to 1, the scale is 100, and 972.8 becomes 973, so the result is 9.73.
    const double scale = std::pow(10.0, 3.0 - std::ceil(std::log10(x)));
    const double cut = std::round(x * scale) / scale;
    char text[32];
    // %g drops trailing zeros: 2.304 is cut to 2.30 and shows as "2.3 S".
    std::snprintf(text, sizeof(text), "%g", cut);
    return juce::String(text) + " S";
}

// Heads and tails differ but add up to the same length: 30 + 19 for delay and attack, 20 + 29 for
// decay. A changed count in one run needs an opposite change in another. The lists end at 34, 36
// and 60 seconds.
Time_Lists make_time_lists()
{
    Time_Lists t;
    t.delay_times = time_list({ { Unit::milliseconds, 0, 1, 20 }, { Unit::milliseconds, 20, 2, 10 } },
                              { { Unit::whole_seconds, 10, 1, 13 }, { Unit::whole_seconds, 24, 2, 6 } });
    t.attack_times = time_list({ { Unit::milliseconds, 0, 1, 20 }, { Unit::milliseconds, 20, 2, 10 } },
                               { { Unit::whole_seconds, 10, 1, 11 }, { Unit::whole_seconds, 22, 2, 8 } });
    t.decay_times = time_list({ { Unit::milliseconds, 0, 2, 20 } },
                              { { Unit::whole_seconds, 10, 1, 7 }, { Unit::whole_seconds, 18, 2, 22 } });
    return t;
}
} // namespace nep_tv::Derid
