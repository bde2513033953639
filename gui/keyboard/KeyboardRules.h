#pragma once

// The keyboard's musical tables and its rules as plain functions: which note each pad plays,
// how many columns and octave choices a layout offers, the drum grid's shape, the pads'
// colours, chord voicing and the clamping of stored choices. The panel gathers its state into
// these records and applies the answers; the tests read the answers directly.
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

namespace nep_gui
{
/** Semitone offsets of each chord type from the played key, by chord type. */
extern const std::vector<std::vector<int>> g_chord_intervals;
/** The chord captions in use: every keyboard construction fills it with the one-line names on
    the desktop form, the two-line names on the phone and tablet forms. Message thread. */
extern juce::StringArray g_chord_names;
/** Semitone offsets of each scale from its root, by scale; "Custom" is empty. */
extern const std::vector<std::vector<int>> g_intervals;
/** The "Piano" layout's two key rows, black keys first; -1 is a gap. */
extern const std::array<std::array<int, 8>, 2> g_piano_intervals;
/** "C" to "B". */
extern const juce::StringArray g_note_names;

namespace keyboard_rules
{
constexpr int num_notes = 128;
constexpr int no_note = -1;

// Scales, by index into `g_intervals`.
constexpr int num_scales = 20;
constexpr int scale_chromatic = 0;
constexpr int scale_major = 1;
constexpr int scale_pent_major = 17;
constexpr int scale_pent_minor = 18;
constexpr int scale_custom = 19;

// Chords.
constexpr int num_chord_types = 19;
constexpr int num_chord_slots = 8;
constexpr int max_inversion = 3;

// Roots: 0 = C.
constexpr int num_roots = 12;

/** The "ViewMode" items. */
enum View_Mode
{
    view_standard = 0,
    view_iso = 1,
    view_piano = 2,
    view_root = 3,
    num_view_modes = 4
};

/** The pad layouts of the pad views ("ViewMode" item - 1). */
enum Pad_Layout
{
    layout_iso = 0,
    layout_piano = 1,
    layout_root = 2
};

// The keyboard's pad grid.
constexpr int grid_rows = 8;
constexpr int grid_columns = 8;
constexpr int num_pads = grid_rows * grid_columns;

// The arpeggiator's step buttons.
constexpr int num_rhythm_steps = 16;

const juce::StringArray& chord_names_one_line();
const juce::StringArray& chord_names_two_lines();
const juce::StringArray& scale_names();
const juce::StringArray& view_mode_names();
const juce::StringArray& arp_type_names();
/** The 13 arpeggiator rates, "1" to "1/64T". */
const juce::StringArray& arp_rate_names();
/** "None" and the 13 rates: the drum pads' note-repeat choices. */
const juce::StringArray& repeat_names();
const juce::StringArray& arp_reset_names();

/** The rate the "ArpRate" selector shows at first: "1/16". */
constexpr int default_arp_rate = 7;

/** The note name, a line break and the octave (note / 12 - 2): 61 gives "C#\n3". */
juce::String note_name(int note);

/** The notes a chord of `intervals` sounds in inversion `inversion`: the first `inversion`
    entries raised by an octave, not re-sorted; inversions outside 1..3 change nothing. */
std::vector<int> voice_chord(const std::vector<int>& intervals, int inversion);

bool is_pentatonic(int scale);

/** The notes a chord slot adds to key `key`: key + each entry of `notes` that is not 0, in
    list order; notes above 127 are left out. */
std::vector<int> chord_notes(int key, const std::vector<int>& notes);

/** The position value of a press `y` pixels down a pad `height` high (y clamped to the pad):
    100 - trunc(100 y / height), so 100 at the top and 0 at the bottom; -1 for a pad of no
    height. */
int position_value(float y, int height);
/** A position value 0..100 as a velocity: trunc(p / 100 x 127). */
int position_velocity(int p);

/** The arpeggiator types that go up and down, for which "Include Boundary Notes" counts. */
bool has_boundary_notes(int arp_type);

/** A channel's or pad's name as the selector shows it: in brackets while it runs. */
juce::String running_name(const juce::String& name, bool running);

/** What the pad views need to know of a channel and the panel. */
struct Pad_Input
{
    Pad_Layout layout = layout_iso;
    int scale = scale_chromatic;
    int root = 0;
    int octave = 0;          // the "Octave" selector's item index
    std::vector<int> custom; // the selected custom scale, for `scale_custom`
    bool vel_sens = false;
};

/** The scale's list of intervals: the built-in list, or the custom one. */
std::vector<int> scale_intervals(int scale, const std::vector<int>& custom);

/** Distinct degrees: the built-in list's length less its closing octave, the custom list's
    length, 0 for "Chromatic". */
int degree_count(int scale, const std::vector<int>& custom);

/** Pad columns a layout shows (at most 8). */
int visible_columns(const Pad_Input& in);

/** How many octave choices the "Octave" selector offers. */
int octave_choices(Pad_Layout layout, bool vel_sens);

/** Top rows a pad view hides: with "Vel Sens" on, 3 in "Iso", 4 in "Piano" and "Root". */
int hidden_rows(Pad_Layout layout, bool vel_sens);

/** Steps the "ArpShift" selector offers. */
int shift_steps(int scale);

/** The note of every pad, row 0 at the top, eight to a row; `no_note` for a gap, a missing
    custom value and a note outside 0..127. */
std::array<int, num_pads> pad_notes(const Pad_Input& in);

/** The drum grid's columns and rows for `pads` pads; a count outside the table keeps
    `previous` when both its counts are positive, else gives no grid. */
struct Grid_Shape
{
    int columns = 0;
    int rows = 0;
    bool operator==(const Grid_Shape& o) const { return columns == o.columns && rows == o.rows; }
};
Grid_Shape drum_grid_shape(int pads, Grid_Shape previous);

/** What decides which controls the panel shows. */
struct View_State
{
    bool pads = false;   // the pad grid, not the piano keyboard
    bool drum = false;   // the drum-pad panel
    bool arp = false;    // the arpeggiator is on
    bool chords = false; // the chord slots are on
    bool has_arp = false;
    bool vel_sens = false;
    bool show_mod = true;
    bool show_bend = true;
    bool show_after_touch = false;
    bool layout_flag = false; // the drum-pad options' "Gate" in the side panel
};

/** Which controls show. */
struct Shown
{
    bool pad_choices = false; // "Octave", "Root", "Scale", the custom-scale editor, "Vel Sens", "Chords"
    bool arp_toggle = false;
    bool hold = false;
    bool latch = false;
    bool chord_slots = false; // the chord selector and "Conf"
    bool repeat = false;      // the repeat selector and "Select"
    bool mod = false, bend = false, after_touch = false;
    bool auto_bend = false;
    bool send_off = false;
    bool arp_controls = false; // type, rate, shift, octave shift, "Octaves"
    bool gate = false;         // "Gate" and "Swing"
    bool tempo_link = false;   // "Tempo", "Link", "Quant"
    bool arp_extras = false;   // the two arpeggiator options, "ArpReset", the rhythm steps
    bool piano = false;        // the piano keyboard and "KeyWidth"
    bool fixed = false;
    bool view_mode = false;
};
Shown shown(const View_State& v);

// Colours.

/** Red, green and blue multiplied by `num` / `den` and truncated; alpha kept. */
juce::Colour darkened(juce::Colour c, int num, int den);
/** Black when 0.299 R + 0.587 G + 0.114 B (each 0..1) exceeds 0.5, else white. */
juce::Colour text_colour_for(juce::Colour background);

/** The palette entry at `index`, white beyond the palette. */
juce::Colour palette_colour(const juce::Array<juce::Colour>& palette, int index);

/** A channel's colour: its own colour when `colour_index` is -1, else its palette entry. */
juce::Colour channel_colour(int colour_index, juce::Colour own_colour,
                            const juce::Array<juce::Colour>& palette);

/** The colour a channel's root cells take: a palette colour darkened by 5/7, an own colour
    as it is. */
juce::Colour root_cell_colour(int colour_index, juce::Colour own_colour,
                              const juce::Array<juce::Colour>& palette);

/** How one pad shows. */
struct Cell_Look
{
    juce::String text;
    int note = no_note;
    juce::Colour base;
    juce::Colour on;
    juce::Colour off;
    juce::Colour text_on;
    juce::Colour text_off;
    bool root = false; // sets the pad's "own_colour" and "in_use"
};

/** A keyboard pad in `row` playing `note` (`no_note`: nothing); `root_colour` from
    `root_cell_colour`. */
Cell_Look keyboard_cell(int note, int row, const Pad_Input& in, juce::Colour root_colour);

/** A drum pad of colour `colour`. */
Cell_Look drum_cell(const juce::String& text, int note, juce::Colour colour);

// Stored choices, clamped where they are read.
int clamp_view_mode(int stored);
int clamp_scale(int stored);
int clamp_root(int stored);
int clamp_chord_index(int stored);
int clamp_inversion(int stored);
/** An octave below `count` (and not below 0). */
int clamp_octave(int stored, int count);
/** A custom scale below `count` (0 when there is none). */
int clamp_custom_scale(int stored, int count);
} // namespace keyboard_rules
} // namespace nep_gui
