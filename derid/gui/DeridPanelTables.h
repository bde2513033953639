#pragma once

// The data and the pure rules of the Vurarazevi editor panels: wave drawings and their bit
// depths, which mutant controls each mode shows, the filter and voice arrangements, the effect
// slots' per-type names, ranges, value lists and selectors, and the mixer's strips. The panels
// apply these to their controls; the tests check them without a window.
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <map>
#include <vector>

namespace nep_tv::Derid::panel_tables
{
using Named_Bounds = std::map<juce::String, juce::Rectangle<int>>;

//==============================================================================================
// Oscillators and the wave display.

constexpr int num_waves = 219;
constexpr int num_wave_samples = 127081;
/** Drawing depth by bit-reduction value 0..11; -1 is full resolution. */
constexpr std::array<int, 12> bit_depth_table{ -1, 16, 12, 10, 9, 8, 7, 6, 5, 4, 3, 2 };
/** The entry of `value`, or -1 (full resolution) outside the table. */
int bit_depth(int value);
/** `v` (-1..1) on 2^bits - 1 even steps; unchanged for bits -1 (or any bits below 1). */
float quantise(float v, int bits);

/** 220 entries: wave w runs from entry w up to, not including, entry w + 1. */
const std::vector<int>& wave_starts();
/** The 16-bit drawing samples of all waves, back to back. */
const std::vector<juce::int16>& wave_samples();
/** Wave `w`'s points, each sample / 32767; empty outside 0..218. */
std::vector<float> wave_points(int w);
/** Bounds by control name, "wave" for the single display and "scan0".."scan7" for the
    wavescan displays. `osc` is 0..2; oscillator 3 has no mode. */
Named_Bounds osc_layout(juce::Rectangle<int> body, int osc, bool wavescan, bool os2);

//==============================================================================================
// Mutants.

/** Which mode-dependent controls show; "/mode", "/depth" and "/drywet" always show. */
struct Mutant_Shown
{
    bool source1 = false, source2 = false, ratio = false, feedback = true, window = false, warps = false;
    bool operator==(const Mutant_Shown& o) const
    {
        return source1 == o.source1 && source2 == o.source2 && ratio == o.ratio && feedback == o.feedback &&
               window == o.window && warps == o.warps;
    }
};
/** Modes outside 0..7 (and the no-value marker) show feedback only. */
Mutant_Shown mutant_shown(int mode);
/** Bounds by control name ("/mode", "/source1", ...) for `mode` in the body; "/source2" takes
    "/source1"'s place. The ratio control has a place in modes 0 to 6. */
Named_Bounds mutant_layout(juce::Rectangle<int> body, int panel_width, int mode);

//==============================================================================================
// Filters.

/** The "Vowel" type value: 10, or 15 with the firmware-2 type list. */
int vowel_type(bool os2);
/** Filter 1's arrangement by control name. */
Named_Bounds filter1_layout(juce::Rectangle<int> body, bool vowel);

//==============================================================================================
// Voice.

struct Voice_Column
{
    float grow = 1.0f;
    float min_width = 0.0f;
    float right_margin = 0.0f;
    juce::StringArray names;
    bool trailing_gap = false; // an empty item of grow 1 below the controls
};
std::vector<Voice_Column> voice_columns(bool os2, bool glide);
/** Bounds by name; "/vibratesync" shares "/vibrate"'s place. */
Named_Bounds voice_layout(juce::Rectangle<int> body, bool os2, bool glide);

//==============================================================================================
// Effect slots.

/** The value-name list a generic effect control shows. */
enum class Fx_List
{
    none,
    rate,
    cutoff,
    sampling,
    crossover_lo,
    crossover_hi
};

struct Fx_Control
{
    int min = 0, max = 1024;
    Fx_List list = Fx_List::none;
    juce::String suffix;
    juce::StringArray selector; // items of the attached selector; empty: none
};

/** What a generic control named `name` is for effect type `type`. */
Fx_Control fx_control(int type, const juce::String& name);
/** Preset names of type 1..9; empty for any other type. */
juce::StringArray fx_preset_names(int type);

struct Fx_Shown
{
    bool preset = false, generic = false, sidechain = false;
};
/** Types outside 0..9 (the no-value marker among them) show as bypass. */
Fx_Shown fx_shown(int type);

/** The 129 step texts of the rate and cutoff lists. */
const juce::StringArray& rate_steps();
const juce::StringArray& cutoff_steps();
/** The full list of `list` (1025, 16, 985 or 969 entries); empty for none. */
const juce::StringArray& fx_list(Fx_List list);
/** Position p shows step p / 8: 1025 entries from 129 steps. */
juce::StringArray stepped_list(const juce::StringArray& steps);

/** The effect arrangement's index map: item n takes control map[n]. */
const std::vector<int>& fx_index_map();

//==============================================================================================
// Mixer.

/** Positions, counted from 1, of source s (1..5): level, pan, filter route. */
struct Mixer_Strip
{
    int level = 0, pan = 0, route = 0;
};
Mixer_Strip mixer_strip(int source);
/** Bounds of the 16 controls by position - 1; the solo selector (0) gets no place. */
std::vector<juce::Rectangle<int>> mixer_layout(juce::Rectangle<int> body);
} // namespace nep_tv::Derid::panel_tables
