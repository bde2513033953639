/*
 * Turns the keyboard's settings into answers the panel can apply: pad notes, control visibility,
 * colours, captions and clamped choices. A Pad_Input goes through pad_notes, which fills the 8 by
 * 8 grid from the piano table or from a scale and blanks notes outside the MIDI range;
 * keyboard_cell then turns each note into text and colours. The functions keep no state between
 * calls, apart from name lists built on first use. Chord, scale and arpeggiator choices travel as
 * plain indices, so the tables, the name lists and the header's constants must keep the same
 * order.
 */
#include "gui/keyboard/KeyboardRules.h"

#include "gui/widgets/WidgetColours.h"

namespace nep_gui
{
// Chord types, one row each: intervals.
const std::vector<std::vector<int>> g_chord_intervals = {
    { 0, 4, 7 },     // Major
    { 0, 3, 7 },     // Minor
    { 0, 4, 8 },     // Aug
    { 0, 3, 6 },     // Dim
    { 0, 2, 7 },     // Sus2
    { 0, 5, 7 },     // Sus4
    { 0, 4, 7, 9 },  // Major 6
    { 0, 3, 7, 9 },  // Minor 6
    { 0, 4, 7, 11 }, // Major 7
    { 0, 3, 7, 10 }, // Minor 7
    { 0, 2, 7, 11 }, // Maj 7 Sus2
    { 0, 5, 7, 11 }, // Maj 7 Sus4
    { 0, 3, 7, 11 }, // Min-Maj 7
    { 0, 4, 8, 10 }, // Aug 7
    { 0, 4, 8, 11 }, // Aug Maj 7
    { 0, 3, 6, 9 },  // Dim 7
    { 0, 3, 6, 10 }, // Half Dim 7
    { 0, 4, 7, 10 }, // Dom 7
    { 0, 5, 7, 10 }, // Dom 7 Sus4
};

// Empty until a keyboard fills it; a juce::StringArray read past its end gives an empty string, so
// an early reader sees blank captions.
juce::StringArray g_chord_names;

// Scales, one row each: intervals from the root.
const std::vector<std::vector<int>> g_intervals = {
    { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }, // Chromatic
    { 0, 2, 4, 5, 7, 9, 11, 12 },             // Major
    { 0, 2, 3, 5, 7, 8, 10, 12 },             // Nat Minor
    { 0, 2, 3, 5, 7, 8, 11, 12 },             // Harm Minor
    { 0, 2, 3, 5, 7, 9, 11, 12 },             // Mel Minor
    { 0, 2, 3, 5, 7, 9, 10, 12 },             // Dorian
    { 0, 1, 3, 5, 7, 8, 10, 12 },             // Phrygian
    { 0, 2, 4, 6, 7, 9, 11, 12 },             // Lydian
    { 0, 2, 4, 5, 7, 9, 10, 12 },             // Mixolydian
    { 0, 2, 3, 5, 7, 8, 10, 12 },             // Aeolian
    { 0, 1, 3, 5, 6, 8, 10, 12 },             // Locrian
    { 0, 1, 3, 5, 7, 9, 10, 12 },             // Dorian b2
    { 0, 2, 4, 6, 8, 9, 11, 12 },             // Lydian #5
    { 0, 2, 4, 6, 7, 9, 11, 12 },             // Lydian b7 (as Lydian)
    { 0, 2, 4, 5, 7, 8, 10, 12 },             // Mixolydian b6
    { 0, 2, 3, 5, 6, 8, 10, 12 },             // Locrian #2
    { 0, 1, 3, 4, 6, 8, 10, 12 },             // Super Locrian
    { 0, 2, 4, 7, 9, 12 },                    // Pent Major
    { 0, 3, 5, 7, 10, 12 },                   // Pent Minor
    {},                                       // Custom
};

// Each entry of the first row sits between the white key below it and the one to that key's left:
// column 1 holds 1 (C#), between 0 (C) and 2 (D). Columns 0, 3 and 7 are gaps because no black key
// lies there, as between E and F at column 3.
const std::array<std::array<int, 8>, 2> g_piano_intervals = { {
    { -1, 1, 3, -1, 6, 8, 10, -1 },
    { 0, 2, 4, 5, 7, 9, 11, 12 },
} };

// Indexed by semitones above C, so the order is fixed by note_name.
const juce::StringArray g_note_names{ "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

namespace keyboard_rules
{
namespace
{
// Cell colours.
const juce::Colour scale_cell_colour(0xff606060);
// Fractions are kept as whole-number pairs because darkened takes a numerator and a denominator.
// At 5/8 a scale cell's grey of 96 per channel drops to 60 when the pad is off.
constexpr int root_darken_num = 5, root_darken_den = 7;
constexpr int cell_off_num = 5, cell_off_den = 8;   // 0.625
constexpr int empty_off_num = 5, empty_off_den = 9; // 0.5555556
constexpr int drum_off_num = 5, drum_off_den = 9;

// The rows of a pad view, filled from the bottom.
constexpr int iso_row_step = 3;
// Counted in degrees of a five-note scale, so rows overlap: the bottom row covers degrees 0 to 7
// and the next one starts at degree 2.
constexpr int iso_row_step_pentatonic = 2;
// Counted in semitones and equal to the column count, so chromatic rows follow on without overlap:
// 0 to 7, then 8 to 15.
constexpr int iso_row_step_chromatic = 8;
// Base of the top pair of rows at octave 0. Each of the three pairs beneath it is 12 lower, which
// brings the bottom pair to exactly 12 times the octave index.
constexpr int piano_lowest_base = 36;
} // namespace

// Same order as g_chord_intervals: a chord index picks both the caption here and the intervals
// there, so a new type has to go into the same place in both, and in the two-line list.
const juce::StringArray& chord_names_one_line()
{
    static const juce::StringArray names{ "Major",      "Minor",      "Aug",       "Dim",       "Sus2",
                                          "Sus4",       "Major 6",    "Minor 6",   "Major 7",   "Minor 7",
                                          "Maj 7 Sus2", "Maj 7 Sus4", "Min-Maj 7", "Aug 7",     "Aug Maj 7",
                                          "Dim 7",      "Half Dim 7", "Dom 7",     "Dom 7 Sus4" };
    return names;
}

// Must match the one-line list entry for entry, since a stored chord index is used with either
// form.
const juce::StringArray& chord_names_two_lines()
{
    static const juce::StringArray names{ "Major",      "Minor",    "Aug",         "Dim",
                                          "Sus2",       "Sus4",     "Major\n6",    "Minor\n6",
                                          "Major\n7",   "Minor\n7", "Maj 7\nSus2", "Maj 7\nSus4",
                                          "Min-Maj\n7", "Aug 7",    "Aug Maj 7",   "Dim 7",
                                          "Half Dim 7", "Dom 7",    "Dom 7\nSus4" };
    return names;
}

// Same order as g_intervals; the scale_ constants in the header, such as 17 and 18 for the
// pentatonic scales and 19 for "Custom", are positions in this list.
const juce::StringArray& scale_names()
{
    static const juce::StringArray names{ "Chromatic",     "Major",      "Nat Minor",     "Harm Minor",
                                          "Mel Minor",     "Dorian",     "Phrygian",      "Lydian",
                                          "Mixolydian",    "Aeolian",    "Locrian",       "Dorian b2",
                                          "Lydian #5",     "Lydian b7",  "Mixolydian b6", "Locrian #2",
                                          "Super Locrian", "Pent Major", "Pent Minor",    "Custom" };
    return names;
}

const juce::StringArray& view_mode_names()
{
    static const juce::StringArray names{ "Standard", "Iso", "Piano", "Root" };
    return names;
}

// has_boundary_notes tests positions in this list by number, so inserting or moving a type means
// changing that function too.
const juce::StringArray& arp_type_names()
{
    static const juce::StringArray names{ "Up",         "Down",      "Up/Down",  "Down/Up",
                                          "Converge",   "Diverge",   "Conv/Div", "Pinky Up",
                                          "Pinky Down", "Pinky U/D", "Thumb Up", "Thumb Down",
                                          "Thumb U/D",  "Rand 1",    "Rand 2",   "Played" };
    return names;
}

// default_arp_rate is a position here: 7 is "1/16". The repeat list is built from this one and
// grows with it.
const juce::StringArray& arp_rate_names()
{
    static const juce::StringArray names{ "1",    "1/2",   "1/2T", "1/4",   "1/4T", "1/8",  "1/8T",
                                          "1/16", "1/16T", "1/32", "1/32T", "1/64", "1/64T" };
    return names;
}

const juce::StringArray& repeat_names()
{
    // "None" shifts every rate up by one: "1/16" is 7 among the rates but 8 here. Calling
    // arp_rate_names() rather than reading a global makes sure the rates exist before they are
    // copied.
    static const juce::StringArray names = [] {
        juce::StringArray n{ "None" };
        n.addArray(arp_rate_names());
        return n;
    }();
    return names;
}

const juce::StringArray& arp_reset_names()
{
    static const juce::StringArray names{ "None", "8", "16", "24", "32", "40", "48", "56", "64" };
    return names;
}

juce::String note_name(int note)
{
    // Integer division towards minus infinity, so that a negative note keeps its name.
    const int octave_index = note >= 0 ? note / 12 : -((11 - note) / 12);
    // Stays within 0 to 11 because the octave was rounded down: note -1 gives octave index -1 and
    // name index 11, so "B", where plain division would have given a negative index.
    const int name_index = note - octave_index * 12;
    return g_note_names[name_index] + "\n" + juce::String(octave_index - 2);
}

// Works on a copy, so the shared chord table is untouched. { 0, 4, 7 } in inversion 1 becomes {
// 12, 4, 7 }. The loop also stops at the chord's size, so inversion 3 of a triad raises all three
// notes to { 12, 16, 19 }.
std::vector<int> voice_chord(const std::vector<int>& intervals, int inversion)
{
    auto notes = intervals;
    if (inversion >= 1 && inversion <= max_inversion)
        for (int i = 0; i < inversion && i < (int) notes.size(); ++i)
            notes[(size_t) i] += 12;
    return notes;
}

bool is_pentatonic(int scale)
{
    return scale == scale_pent_major || scale == scale_pent_minor;
}

std::vector<int> scale_intervals(int scale, const std::vector<int>& custom)
{
    if (scale == scale_custom)
        return custom;
    // The clamp keeps a scale number from outside the table from indexing past its ends; a
    // negative one reads as "Chromatic".
    return g_intervals[(size_t) juce::jlimit(0, num_scales - 1, scale)];
}

// "Major" has eight entries, the last being the octave, hence 7 degrees; the pentatonic scales
// have 5. Custom lists carry no closing octave, so nothing is subtracted. A caller that divides by
// the result has to deal with "Chromatic" and an empty custom list first.
int degree_count(int scale, const std::vector<int>& custom)
{
    if (scale == scale_chromatic)
        return 0;
    if (scale == scale_custom)
        return (int) custom.size();
    return (int) scale_intervals(scale, custom).size() - 1;
}

// Pads are computed for all eight columns whatever this returns. In the piano layout the eighth
// column repeats the next octave's C, and in the root layout the eighth pad of a seven-note scale
// does the same for its root, so both stop at 7.
int visible_columns(const Pad_Input& in)
{
    const bool pent = is_pentatonic(in.scale);
    switch (in.layout)
    {
    case layout_piano:
        return 7;
    case layout_root:
        if (in.scale == scale_custom)
            return juce::jmin(grid_columns, (int) in.custom.size());
        return pent ? 5 : 7;
    case layout_iso:
    default:
        return pent ? 5 : 8;
    }
}

// The larger counts make up for the rows that velocity sensing hides. In the piano layout the last
// choice is 7 without it and 9 with it, and the highest pair of rows in view starts at note 120
// both times. The root layout, on root C, also reaches 120 in its top row in view, from choice 3
// or choice 7.
int octave_choices(Pad_Layout layout, bool vel_sens)
{
    switch (layout)
    {
    case layout_piano:
        return vel_sens ? 10 : 8;
    case layout_root:
        return vel_sens ? 8 : 4;
    case layout_iso:
    default:
        return 9;
    }
}

int hidden_rows(Pad_Layout layout, bool vel_sens)
{
    if (!vel_sens)
        return 0;
    return layout == layout_iso ? 3 : 4;
}

// One less than the number of notes in an octave of the scale: 4 of 5, 11 of 12, 6 of 7. Custom
// scales get 6 whatever their length.
int shift_steps(int scale)
{
    if (is_pentatonic(scale))
        return 4;
    return scale == scale_chromatic ? 11 : 6;
}

namespace
{
// Four pairs of rows, the highest octave on top, each with the black keys above the white ones.
// Scale and root play no part. Notes can lie above 127 here; pad_notes removes them.
std::array<int, num_pads> piano_notes(int octave)
{
    std::array<int, num_pads> notes{};
    for (int k = 0; k < grid_rows / 2; ++k)
    {
        // At octave 5 the pairs start at 96, 84, 72 and 60 from top to bottom.
        const int base = (octave - k) * 12 + piano_lowest_base;
        for (int row_of_pair = 0; row_of_pair < 2; ++row_of_pair)
            for (int column = 0; column < grid_columns; ++column)
            {
                const int interval = g_piano_intervals[(size_t) row_of_pair][(size_t) column];
                notes[(size_t) ((2 * k + row_of_pair) * grid_columns + column)] =
                    interval == -1 ? no_note : base + interval;
            }
    }
    return notes;
}

/** The "Iso" and "Root" layouts: rows filled from the bottom, each starting `row_step`
    positions (semitones for "Chromatic", scale degrees otherwise) above the one below. */
std::array<int, num_pads> scale_notes(const Pad_Input& in)
{
    std::array<int, num_pads> notes{};
    notes.fill(no_note);
    const auto intervals = scale_intervals(in.scale, in.custom);
    const int n = degree_count(in.scale, in.custom);
    const bool chromatic = in.scale == scale_chromatic;
    // Without degrees the modulo and division below would divide by zero, so an empty custom scale
    // leaves every pad silent.
    if (!chromatic && n <= 0)
        return notes;
    const int base = in.root + 12 * in.octave;
    // Position of the row's first pad, counted from the root at the bottom left: semitones for
    // "Chromatic", degrees otherwise.
    int start = 0;
    for (int row = grid_rows - 1, filled = 1; row >= 0; --row, ++filled)
    {
        for (int column = 0; column < grid_columns; ++column)
        {
            // Past the last degree the position wraps into the next octave. In "Major", with 7
            // degrees, position 9 is degree 2 one octave up: 12 + 4 = 16 semitones above the base.
            // A custom entry of -1 leaves its pad without a note but still takes up a position.
            const int i = start + column;
            int note = no_note;
            if (chromatic)
                note = base + i;
            else if (const int interval = intervals[(size_t) (i % n)]; interval != -1)
                note = base + 12 * (i / n) + interval;
            notes[(size_t) (row * grid_columns + column)] = note;
        }
        // The root layout computes each start afresh from the number of rows already filled, so
        // every row begins on the root; the other layout adds a fixed step to the previous start.
        if (in.layout == layout_root)
            start = (chromatic ? 12 : n) * filled; // each row on the root an octave up
        else
            start += chromatic                 ? iso_row_step_chromatic
                     : is_pentatonic(in.scale) ? iso_row_step_pentatonic
                                               : iso_row_step;
    }
    return notes;
}
} // namespace

// The one place where the range is enforced for both fillers. With "Major", root C and octave 8 in
// the iso layout, the top right pad is position 21 + 7 = 28, four octaves over 96, so 144, which
// becomes no_note.
std::array<int, num_pads> pad_notes(const Pad_Input& in)
{
    auto notes = in.layout == layout_piano ? piano_notes(in.octave) : scale_notes(in);
    for (auto& note : notes)
        if (note < 0 || note >= num_notes)
            note = no_note;
    return notes;
}

Grid_Shape drum_grid_shape(int pads, Grid_Shape previous)
{
    switch (pads)
    {
    case 2:
        return { 2, 1 };
    case 4:
        return { 2, 2 };
    case 6:
        return { 3, 2 };
    case 8:
        return { 4, 2 };
    case 12:
        return { 4, 3 };
    case 16:
        return { 4, 4 };
    default:
        // A previous shape with a zero or negative side is not kept; the result is then 0 by 0,
        // which callers have to take as no grid.
        return previous.columns > 0 && previous.rows > 0 ? previous : Grid_Shape{};
    }
}

// Pure mapping from state to visibility, so it can be run again after any change. The arpeggiator
// flag takes over from send_off, auto_bend and fixed, all of which need it to be off.
Shown shown(const View_State& v)
{
    Shown s;
    s.pad_choices = v.pads && !v.drum;
    // Builds on pad_choices, so it has to come after it.
    s.arp_toggle = v.has_arp && s.pad_choices;
    s.hold = !v.drum;
    s.latch = v.drum || v.chords;
    s.chord_slots = !v.drum && v.chords;
    s.repeat = v.drum;
    s.mod = v.show_mod;
    s.bend = v.show_bend;
    s.after_touch = v.show_after_touch;
    s.auto_bend = v.show_bend && !v.arp;
    s.send_off = !v.drum && !v.arp;
    s.arp_controls = !v.drum && v.arp;
    // The drum-pad panel places "Gate" only when its options ask for it.
    s.gate = v.drum ? v.layout_flag : v.arp;
    s.tempo_link = v.arp || v.drum;
    s.arp_extras = v.arp;
    s.piano = !v.pads && !v.drum;
    // With the arpeggiator off, this shows for drum pads, for the piano keyboard, and for the pad
    // grid only while velocity sensing is on.
    s.fixed = !v.arp && (v.drum || !v.pads || v.vel_sens);
    s.view_mode = !v.drum;
    return s;
}

// An offset of 0 is the played key itself and is skipped, but a root raised by an inversion is 12
// and stays: key 60 with { 12, 4, 7 } gives 72, 64, 67. Key 120 with { 0, 4, 7, 11 } gives 124 and
// 127, as 131 is out of range.
std::vector<int> chord_notes(int key, const std::vector<int>& notes)
{
    std::vector<int> out;
    for (int x : notes)
        if (x != 0 && key + x >= 0 && key + x < num_notes)
            out.push_back(key + x);
    return out;
}

// A press 30 pixels down a pad 40 high gives 100 - 75 = 25. The height test comes first because
// the height is a divisor.
int position_value(float y, int height)
{
    if (height <= 0)
        return -1;
    const float clamped = juce::jlimit(0.0f, (float) height, y);
    return 100 - (int) (100.0f * clamped / (float) height);
}

// Multiplies before dividing to keep the precision in whole numbers: 25 gives 3175 / 100 = 31, and
// 100 gives 127.
int position_velocity(int p)
{
    return juce::jlimit(0, 100, p) * 127 / 100;
}

bool has_boundary_notes(int arp_type)
{
    // "Up/Down", "Down/Up", "Conv/Div", "Pinky U/D" and "Thumb U/D".
    return arp_type == 2 || arp_type == 3 || arp_type == 6 || arp_type == 9 || arp_type == 12;
}

juce::String running_name(const juce::String& name, bool running)
{
    return running ? "[" + name + "]" : name;
}

juce::Colour darkened(juce::Colour c, int num, int den)
{
    return scale_rgb(c, num, den);
}

juce::Colour text_colour_for(juce::Colour background)
{
    return contrasting_text_colour(background);
}

// The bounds test is needed because juce::Array returns a default colour, which is transparent,
// for an index out of range.
juce::Colour palette_colour(const juce::Array<juce::Colour>& palette, int index)
{
    return juce::isPositiveAndBelow(index, palette.size()) ? palette[index] : juce::Colours::white;
}

juce::Colour channel_colour(int colour_index, juce::Colour own_colour,
                            const juce::Array<juce::Colour>& palette)
{
    return colour_index == -1 ? own_colour : palette_colour(palette, colour_index);
}

// Agrees with channel_colour on what -1 means; only palette colours are darkened, a channel's own
// colour is passed through.
juce::Colour root_cell_colour(int colour_index, juce::Colour own_colour,
                              const juce::Array<juce::Colour>& palette)
{
    if (colour_index == -1)
        return own_colour;
    return darkened(palette_colour(palette, colour_index), root_darken_num, root_darken_den);
}

namespace
{
// Call it after the on and off colours are final, since each text colour is worked out from its
// background.
void set_texts(Cell_Look& look)
{
    look.text_on = text_colour_for(look.on);
    look.text_off = text_colour_for(look.off);
}
} // namespace

Cell_Look keyboard_cell(int note, int row, const Pad_Input& in, juce::Colour root_colour)
{
    Cell_Look look;
    // The note stays no_note and the text empty, so an unused pad shows as plain black.
    if (note < 0 || note >= num_notes)
    {
        look.base = juce::Colours::black;
        look.on = look.base;
        look.off = darkened(look.base, empty_off_num, empty_off_den);
        set_texts(look);
        return look;
    }
    look.note = note;
    look.text = note_name(note);
    // Compares the pitch class, so the root is marked in every octave; it needs a root of 0 to 11
    // to match.
    look.root = note % 12 == in.root;
    const bool piano = in.layout == layout_piano;
    if (look.root)
        look.base = root_colour;
    else if (piano)
        look.base = row % 2 == 0 ? juce::Colours::darkgrey : juce::Colours::white;
    else
        look.base = scale_cell_colour;
    look.on = look.base;
    // Piano keys keep their full colour when off, as dimming would blur the difference between
    // black and white keys.
    look.off = piano ? look.base : darkened(look.base, cell_off_num, cell_off_den);
    set_texts(look);
    return look;
}

Cell_Look drum_cell(const juce::String& text, int note, juce::Colour colour)
{
    Cell_Look look;
    look.text = text;
    look.note = note;
    look.base = colour;
    look.on = colour;
    look.off = darkened(colour, drum_off_num, drum_off_den);
    set_texts(look);
    return look;
}

int clamp_view_mode(int stored)
{
    return juce::jlimit(0, num_view_modes - 1, stored);
}

int clamp_scale(int stored)
{
    return juce::jlimit(0, num_scales - 1, stored);
}

int clamp_root(int stored)
{
    return juce::jlimit(0, num_roots - 1, stored);
}

int clamp_chord_index(int stored)
{
    return juce::jlimit(0, num_chord_types - 1, stored);
}

int clamp_inversion(int stored)
{
    return juce::jlimit(0, max_inversion, stored);
}

// The count changes with the layout and velocity sensing, so a stored choice can become too large:
// 9 from the piano layout with velocity sensing becomes 7 when the count falls to 8. A count of 0
// gives 0.
int clamp_octave(int stored, int count)
{
    return juce::jlimit(0, juce::jmax(0, count - 1), stored);
}

// With no custom scales the answer is still 0, so check that the list has an entry before reading
// it.
int clamp_custom_scale(int stored, int count)
{
    return juce::jlimit(0, juce::jmax(0, count - 1), stored);
}
} // namespace keyboard_rules
} // namespace nep_gui
