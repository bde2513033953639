// The keyboard's tables and rules, against values worked out by hand: chords, scales, names,
// pad notes of every layout, grid shapes, colours and the clamping of stored choices.
#include "gui/keyboard/Keyboard.h"

#include <gtest/gtest.h>

#include <set>

using namespace nep_gui;
using namespace nep_gui::keyboard_rules;

namespace
{
constexpr int X = no_note;

// Copies one row out of the flat note array, which is stored row by row with row 0 first. The
// tests read row 7 as the lowest notes and row 0 as the highest. The row isn't checked, so it must
// lie between 0 and 7.
std::vector<int> row_of(const std::array<int, num_pads>& notes, int row)
{
    return { notes.begin() + row * grid_columns, notes.begin() + (row + 1) * grid_columns };
}
} // namespace

// A chord is chosen by index, so the intervals and both name tables must keep the same order and
// length. An entry added to one has to be added to the others at the same place.
TEST(KeyboardTables, ChordsIntervalsAndBothNameTables)
{
    // Each list holds semitones above the root and starts with the root itself. Index 18, the
    // last, is 0 5 7 10 and goes with "Dom 7 Sus4".
    const std::vector<std::vector<int>> intervals = {
        { 0, 4, 7 },     { 0, 3, 7 },     { 0, 4, 8 },     { 0, 3, 6 },     { 0, 2, 7 },
        { 0, 5, 7 },     { 0, 4, 7, 9 },  { 0, 3, 7, 9 },  { 0, 4, 7, 11 }, { 0, 3, 7, 10 },
        { 0, 2, 7, 11 }, { 0, 5, 7, 11 }, { 0, 3, 7, 11 }, { 0, 4, 8, 10 }, { 0, 4, 8, 11 },
        { 0, 3, 6, 9 },  { 0, 3, 6, 10 }, { 0, 4, 7, 10 }, { 0, 5, 7, 10 },
    };
    EXPECT_EQ(g_chord_intervals, intervals);
    EXPECT_EQ(chord_names_one_line(),
              juce::StringArray({ "Major", "Minor", "Aug", "Dim", "Sus2", "Sus4", "Major 6", "Minor 6",
                                  "Major 7", "Minor 7", "Maj 7 Sus2", "Maj 7 Sus4", "Min-Maj 7", "Aug 7",
                                  "Aug Maj 7", "Dim 7", "Half Dim 7", "Dom 7", "Dom 7 Sus4" }));
    // The line break isn't simply the last space: "Major 7" is split while "Aug 7" and "Half Dim
    // 7" stay whole, so this table can't be derived from the one-line names.
    EXPECT_EQ(chord_names_two_lines(),
              juce::StringArray({ "Major", "Minor", "Aug", "Dim", "Sus2", "Sus4", "Major\n6", "Minor\n6",
                                  "Major\n7", "Minor\n7", "Maj 7\nSus2", "Maj 7\nSus4", "Min-Maj\n7", "Aug 7",
                                  "Aug Maj 7", "Dim 7", "Half Dim 7", "Dom 7", "Dom 7\nSus4" }));
}

TEST(KeyboardTables, ScalesAndTheirNames)
{
    // Semitones above the root. Apart from "Chromatic" and the empty last entry, each scale closes
    // with 12, the octave, which is not a degree of its own: the seven-note scales have eight
    // entries. The last entry is empty because a custom scale takes its notes from the pad input.
    const std::vector<std::vector<int>> scales = {
        { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 },
        { 0, 2, 4, 5, 7, 9, 11, 12 },
        { 0, 2, 3, 5, 7, 8, 10, 12 },
        { 0, 2, 3, 5, 7, 8, 11, 12 },
        { 0, 2, 3, 5, 7, 9, 11, 12 },
        { 0, 2, 3, 5, 7, 9, 10, 12 },
        { 0, 1, 3, 5, 7, 8, 10, 12 },
        { 0, 2, 4, 6, 7, 9, 11, 12 },
        { 0, 2, 4, 5, 7, 9, 10, 12 },
        { 0, 2, 3, 5, 7, 8, 10, 12 },
        { 0, 1, 3, 5, 6, 8, 10, 12 },
        { 0, 1, 3, 5, 7, 9, 10, 12 },
        { 0, 2, 4, 6, 8, 9, 11, 12 },
        { 0, 2, 4, 6, 7, 9, 11, 12 },
        { 0, 2, 4, 5, 7, 8, 10, 12 },
        { 0, 2, 3, 5, 6, 8, 10, 12 },
        { 0, 1, 3, 4, 6, 8, 10, 12 },
        { 0, 2, 4, 7, 9, 12 },
        { 0, 3, 5, 7, 10, 12 },
        {},
    };
    EXPECT_EQ(g_intervals, scales);
    EXPECT_EQ(g_intervals[13], g_intervals[7]); // "Lydian b7" plays "Lydian"
    EXPECT_EQ(scale_names(),
              juce::StringArray({ "Chromatic",  "Major",         "Nat Minor",  "Harm Minor", "Mel Minor",
                                  "Dorian",     "Phrygian",      "Lydian",     "Mixolydian", "Aeolian",
                                  "Locrian",    "Dorian b2",     "Lydian #5",  "Lydian b7",  "Mixolydian b6",
                                  "Locrian #2", "Super Locrian", "Pent Major", "Pent Minor", "Custom" }));
    EXPECT_EQ(view_mode_names(), juce::StringArray({ "Standard", "Iso", "Piano", "Root" }));
}

// These choices are kept as indexes, so the order of each table matters as much as its text.
TEST(KeyboardTables, ArpeggiatorTypesRatesRepeatsAndResets)
{
    EXPECT_EQ(arp_type_names(),
              juce::StringArray({ "Up", "Down", "Up/Down", "Down/Up", "Converge", "Diverge", "Conv/Div",
                                  "Pinky Up", "Pinky Down", "Pinky U/D", "Thumb Up", "Thumb Down",
                                  "Thumb U/D", "Rand 1", "Rand 2", "Played" }));
    EXPECT_EQ(arp_rate_names(), juce::StringArray({ "1", "1/2", "1/2T", "1/4", "1/4T", "1/8", "1/8T", "1/16",
                                                    "1/16T", "1/32", "1/32T", "1/64", "1/64T" }));
    // The repeat table is the rate table with "None" put in front, so the same rate sits one index
    // higher: "1/16" is 7 among the rates and 8 here.
    EXPECT_EQ(repeat_names(), juce::StringArray({ "None", "1", "1/2", "1/2T", "1/4", "1/4T", "1/8", "1/8T",
                                                  "1/16", "1/16T", "1/32", "1/32T", "1/64", "1/64T" }));
    EXPECT_EQ(arp_reset_names(),
              juce::StringArray({ "None", "8", "16", "24", "32", "40", "48", "56", "64" }));
    // The default is an index, not a rate. This line fails if an entry is inserted before "1/16"
    // without moving the default.
    EXPECT_EQ(arp_rate_names()[default_arp_rate], "1/16");
}

TEST(KeyboardTables, NoteNamesOfEveryNote)
{
    const char* names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // The name repeats every twelve notes and the octave number starts at -2: note 61 gives 61 %
    // 12 = 1, "C#", and 61 / 12 - 2 = 3.
    for (int note = 0; note < 128; ++note)
        EXPECT_EQ(Keyboard::get_note_name(note),
                  juce::String(names[note % 12]) + "\n" + juce::String(note / 12 - 2))
            << note;
    // Written out by hand, so that an error shared by the loop's formula and the code would still
    // show at the ends of the range and around an octave change.
    const std::pair<int, const char*> spot[] = { { 0, "C\n-2" }, { 23, "B\n-1" }, { 24, "C\n0" },
                                                 { 60, "C\n3" }, { 61, "C#\n3" }, { 127, "G\n8" } };
    for (auto& [note, text] : spot)
        EXPECT_EQ(Keyboard::get_note_name(note), text) << note;
}

// Inversion n adds 12 to the first n entries and leaves the order alone. For 0 3 7 10 and
// inversion 2 that gives 12 15 7 10, which is not sorted. The inversions 4 and -1 return the chord
// unchanged.
TEST(KeyboardTables, ChordVoicingRaisesTheFirstEntriesAnOctave)
{
    const std::vector<int> major{ 0, 4, 7 }, minor_7{ 0, 3, 7, 10 };
    const struct
    {
        // A reference to one of the two vectors above, which must therefore stay declared before
        // the table and outlive it.
        const std::vector<int>& chord;
        int inversion;
        std::vector<int> notes;
    } cases[] = {
        { major, 0, { 0, 4, 7 } },         { major, 1, { 12, 4, 7 } },
        { major, 2, { 12, 16, 7 } },       { major, 3, { 12, 16, 19 } },
        { minor_7, 0, { 0, 3, 7, 10 } },   { minor_7, 1, { 12, 3, 7, 10 } },
        { minor_7, 2, { 12, 15, 7, 10 } }, { minor_7, 3, { 12, 15, 19, 10 } },
        { major, 4, { 0, 4, 7 } },         { major, -1, { 0, 4, 7 } },
    };
    for (auto& c : cases)
        EXPECT_EQ(voice_chord(c.chord, c.inversion), c.notes) << c.inversion;
}

// Row 7 is the bottom row and starts on the base note, octave x 12 + root. With five degrees to
// the octave, each row above starts two degrees further on.
TEST(KeyboardPads, IsoPentatonicRowsStartTwoDegreesUp)
{
    Pad_Input in;
    in.layout = layout_iso;
    in.scale = scale_pent_minor; // 0 3 5 7 10
    in.octave = 2;               // base note 24
    const auto notes = pad_notes(in);
    EXPECT_EQ(row_of(notes, 7), (std::vector<int>{ 24, 27, 29, 31, 34, 36, 39, 41 }));
    EXPECT_EQ(row_of(notes, 6), (std::vector<int>{ 29, 31, 34, 36, 39, 41, 43, 46 }));
    // Seven rows up at two degrees each is degree 14, that is two octaves and four degrees: 24 +
    // 24 + 10 = 58.
    EXPECT_EQ(row_of(notes, 0), (std::vector<int>{ 58, 60, 63, 65, 67, 70, 72, 75 }));
    // Only five columns are shown, one for each degree, yet pad_notes fills all eight places of a
    // row.
    EXPECT_EQ(visible_columns(in), 5);
    // One less than the number of degrees: 5 gives 4 here, and the twelve chromatic steps give 11
    // further down.
    EXPECT_EQ(shift_steps(in.scale), 4);

    in.scale = scale_major; // a seven-note scale: each row a fourth up
    in.octave = 4;
    // The base is 4 x 12 + 2 = 50. Three degrees up the major scale is 5 semitones, so row 6
    // starts at 55.
    in.root = 2; // D: base 50
    const auto major = pad_notes(in);
    EXPECT_EQ(row_of(major, 7), (std::vector<int>{ 50, 52, 54, 55, 57, 59, 61, 62 }));
    EXPECT_EQ(row_of(major, 6), (std::vector<int>{ 55, 57, 59, 61, 62, 64, 66, 67 }));
}

// Rows work in pairs: an odd row holds white keys and the even row above it the black ones. A
// black pad lies one semitone below the white pad under it, so 37 sits over 38. Over 36 and 41
// that semitone would be another white key, which leaves the pad without a note.
TEST(KeyboardPads, PianoRowsWithAndWithoutVelSens)
{
    Pad_Input in;
    in.layout = layout_piano;
    in.octave = 3;
    const auto notes = pad_notes(in);
    EXPECT_EQ(row_of(notes, 0), (std::vector<int>{ X, 73, 75, X, 78, 80, 82, X }));
    // Each pair of rows is an octave above the pair below. Row 1 is three pairs up from row 7: 36
    // + 36 = 72.
    EXPECT_EQ(row_of(notes, 1), (std::vector<int>{ 72, 74, 76, 77, 79, 81, 83, 84 }));
    EXPECT_EQ(row_of(notes, 6), (std::vector<int>{ X, 37, 39, X, 42, 44, 46, X }));
    EXPECT_EQ(row_of(notes, 7), (std::vector<int>{ 36, 38, 40, 41, 43, 45, 47, 48 }));
    EXPECT_EQ(octave_choices(layout_piano, false), 8);
    EXPECT_EQ(hidden_rows(layout_piano, false), 0);

    // "Vel Sens" leaves the lower two octaves and two more octave choices; at the highest
    // the upper rows run past 127.
    in.vel_sens = true;
    // The base is 9 x 12 = 108, so row 5, one pair up, starts at 120 and passes 127 after five
    // pads.
    in.octave = 9;
    EXPECT_EQ(octave_choices(layout_piano, true), 10);
    // Hiding rows doesn't change the notes: pad_notes still fills all eight, which is why row 0
    // can be examined below.
    EXPECT_EQ(hidden_rows(layout_piano, true), 4);
    const auto high = pad_notes(in);
    EXPECT_EQ(row_of(high, 4), (std::vector<int>{ X, 121, 123, X, 126, X, X, X }));
    EXPECT_EQ(row_of(high, 5), (std::vector<int>{ 120, 122, 124, 125, 127, X, X, X }));
    EXPECT_EQ(row_of(high, 0), (std::vector<int>(8, X)));
}

// Every row starts on the root, an octave above the row below. Columns past the scale's last
// degree go on an octave higher: with three degrees, column 7 is two octaves and one degree up, 14
// + 24 + 4 = 42.
TEST(KeyboardPads, RootLayoutWithACustomScaleOfThree)
{
    Pad_Input in;
    in.layout = layout_root;
    in.scale = scale_custom;
    in.custom = { 0, 4, 7 };
    in.root = 2;
    in.octave = 1; // base 14
    const auto notes = pad_notes(in);
    EXPECT_EQ(visible_columns(in), 3);
    EXPECT_EQ(row_of(notes, 7), (std::vector<int>{ 14, 18, 21, 26, 30, 33, 38, 42 }));
    EXPECT_EQ(row_of(notes, 6),
              (std::vector<int>{ 26, 30, 33, 38, 42, 45, 50, 54 })); // three on, one octave up

    // An "N/A" between two values is a pad without a note; an empty custom scale plays nothing.
    in.custom = { 0, -1, 7 };
    EXPECT_EQ(row_of(pad_notes(in), 7), (std::vector<int>{ 14, X, 21, 26, X, 33, 38, X }));
    in.custom = {};
    // With no degrees there is nothing to spread over the columns, so the count is zero and each
    // pad reads as having no note.
    EXPECT_EQ(visible_columns(in), 0);
    for (int note : pad_notes(in))
        EXPECT_EQ(note, X);
}

// The chromatic scale has no closing 12, and in "Iso" its rows follow the eight columns instead of
// a number of degrees. The pads then run through 0 to 63 without a gap or a repeat.
TEST(KeyboardPads, ChromaticInIsoAndRoot)
{
    Pad_Input in;
    in.scale = scale_chromatic;
    in.layout = layout_iso;
    auto notes = pad_notes(in);
    EXPECT_EQ(row_of(notes, 7), (std::vector<int>{ 0, 1, 2, 3, 4, 5, 6, 7 }));
    EXPECT_EQ(row_of(notes, 6), (std::vector<int>{ 8, 9, 10, 11, 12, 13, 14, 15 }));
    EXPECT_EQ(row_of(notes, 0), (std::vector<int>{ 56, 57, 58, 59, 60, 61, 62, 63 }));
    EXPECT_EQ(shift_steps(in.scale), 11);

    // "Root": every row on the root, an octave above the row below.
    in.layout = layout_root;
    // A row covers only eight of the twelve steps, so 8 to 11 have no pad between row 7 and row 6.
    // Row 0 starts at 7 x 12 = 84.
    notes = pad_notes(in);
    EXPECT_EQ(row_of(notes, 7), (std::vector<int>{ 0, 1, 2, 3, 4, 5, 6, 7 }));
    EXPECT_EQ(row_of(notes, 6), (std::vector<int>{ 12, 13, 14, 15, 16, 17, 18, 19 }));
    EXPECT_EQ(row_of(notes, 0), (std::vector<int>{ 84, 85, 86, 87, 88, 89, 90, 91 }));
}

// The limit applies to each pad by itself. Row 4 starts nine degrees up, 107 + 12 + 4 = 123, and
// keeps its first three notes. Row 3 would start at 128 and is empty.
TEST(KeyboardPads, NotesAbove127HaveNoNote)
{
    Pad_Input in;
    in.layout = layout_iso;
    in.scale = scale_major;
    in.root = 11;
    in.octave = 8; // base 107
    const auto notes = pad_notes(in);
    EXPECT_EQ(row_of(notes, 7), (std::vector<int>{ 107, 109, 111, 112, 114, 116, 118, 119 }));
    EXPECT_EQ(row_of(notes, 4), (std::vector<int>{ 123, 124, 126, X, X, X, X, X }));
    EXPECT_EQ(row_of(notes, 3), (std::vector<int>(8, X)));
    // Row 4, column 3 is the first pad past 127. The red root colour passed in must not show on
    // it, whether it is on or off.
    const auto look = keyboard_cell(notes[4 * 8 + 3], 4, in, juce::Colours::red);
    EXPECT_EQ(look.note, X);
    EXPECT_EQ(look.text, "");
    EXPECT_EQ(look.on, juce::Colours::black);
    EXPECT_EQ(look.off, juce::Colours::black);
    EXPECT_FALSE(look.root);
}

TEST(KeyboardPads, ColumnsAndOctaveChoicesPerLayout)
{
    // The highest octave choice puts the top shown octave at note 120. In "Root" eight rows are
    // eight octaves: choice 3 plus 7 is 10, and 10 x 12 = 120. With four rows shown, choice 7 plus
    // 3 reaches the same note, hence 4 and 8 choices.
    const struct
    {
        Pad_Layout layout;
        int scale;
        std::vector<int> custom;
        int columns;
        int octaves, octaves_vel_sens;
        int hidden_vel_sens;
    } cases[] = {
        { layout_iso, scale_major, {}, 8, 9, 9, 3 },
        { layout_iso, scale_pent_major, {}, 5, 9, 9, 3 },
        { layout_iso, scale_custom, { 0, 2 }, 8, 9, 9, 3 },
        { layout_piano, scale_major, {}, 7, 8, 10, 4 },
        { layout_piano, scale_pent_minor, {}, 7, 8, 10, 4 },
        { layout_root, scale_major, {}, 7, 4, 8, 4 },
        { layout_root, scale_chromatic, {}, 7, 4, 8, 4 },
        { layout_root, scale_pent_minor, {}, 5, 4, 8, 4 },
        { layout_root, scale_custom, { 0, 2, 4, 5, 7, 9, 11 }, 7, 4, 8, 4 },
    };
    // The scale affects only the columns. The octave choices and hidden rows depend on the layout
    // and "Vel Sens" alone, so those functions don't take the whole input.
    for (auto& c : cases)
    {
        Pad_Input in;
        in.layout = c.layout;
        in.scale = c.scale;
        in.custom = c.custom;
        EXPECT_EQ(visible_columns(in), c.columns) << c.layout << " " << c.scale;
        EXPECT_EQ(octave_choices(c.layout, false), c.octaves) << c.layout;
        EXPECT_EQ(octave_choices(c.layout, true), c.octaves_vel_sens) << c.layout;
        EXPECT_EQ(hidden_rows(c.layout, true), c.hidden_vel_sens) << c.layout;
        EXPECT_EQ(hidden_rows(c.layout, false), 0) << c.layout;
    }
}

// The two sides multiply to the number of pads. A count without a shape of its own, such as 5,
// keeps the previous shape, unless that one has a side of zero: 3 by 0 gives the empty shape.
TEST(KeyboardPads, DrumGridShapes)
{
    const Grid_Shape none{}, four_by_two{ 4, 2 };
    const struct
    {
        int pads;
        Grid_Shape previous;
        Grid_Shape shape;
    } cases[] = {
        { 2, none, { 2, 1 } },           { 4, none, { 2, 2 } },  { 6, none, { 3, 2 } }, { 8, none, { 4, 2 } },
        { 12, none, { 4, 3 } },          { 16, none, { 4, 4 } }, { 5, none, none },     { 0, none, none },
        { 5, four_by_two, four_by_two }, { 5, { 3, 0 }, none },
    };
    for (auto& c : cases)
        EXPECT_EQ(drum_grid_shape(c.pads, c.previous), c.shape) << c.pads;
}

TEST(KeyboardPads, Colours)
{
    // Two entries, so index 2 is the first past the end, and -1 stands for the channel's own
    // colour.
    const juce::Array<juce::Colour> palette{ juce::Colour(0xffff0000), juce::Colour(0xff70e0a0) };
    // A palette colour is darkened by 5/7 for the root cells; an own colour is taken as it is;
    // an index past the palette gives white.
    EXPECT_EQ(root_cell_colour(1, juce::Colours::blue, palette), juce::Colour(0xff50a072));
    // The own colour isn't darkened, unlike one from the palette or the white used past its end,
    // where 255 x 5/7 gives 182, 0xb6.
    EXPECT_EQ(root_cell_colour(-1, juce::Colour(0xff123456), palette), juce::Colour(0xff123456));
    EXPECT_EQ(root_cell_colour(7, juce::Colours::blue, palette), juce::Colour(0xffb6b6b6));
    EXPECT_EQ(channel_colour(1, juce::Colours::blue, palette), juce::Colour(0xff70e0a0));
    EXPECT_EQ(channel_colour(-1, juce::Colours::blue, palette), juce::Colours::blue);
    EXPECT_EQ(channel_colour(2, juce::Colours::blue, palette), juce::Colours::white);

    Pad_Input iso;
    iso.root = 0;
    // The root is found in any octave: 60 % 12 is 0, the same as the chosen root. Off, the cell
    // keeps 0.625 of each channel: 80, 160 and 114 become 50, 100 and 71.
    const auto root = keyboard_cell(60, 7, iso, juce::Colour(0xff50a072));
    EXPECT_TRUE(root.root);
    EXPECT_EQ(root.text, "C\n3");
    EXPECT_EQ(root.on, juce::Colour(0xff50a072));
    EXPECT_EQ(root.off, juce::Colour(0xff326447)); // x 0.625
    const auto other = keyboard_cell(61, 7, iso, juce::Colours::red);
    EXPECT_FALSE(other.root);
    EXPECT_EQ(other.on, juce::Colour(0xff606060));
    EXPECT_EQ(other.off, juce::Colour(0xff3c3c3c));
    EXPECT_EQ(other.text_on, juce::Colours::white);

    Pad_Input piano;
    piano.layout = layout_piano;
    // Root 5 is F, so 61 and 62 show the plain key colours, and 65, with 65 % 12 = 5, shows the
    // root colour in place of white.
    piano.root = 5;
    const auto black_key = keyboard_cell(61, 0, piano, juce::Colours::red);
    EXPECT_EQ(black_key.on, juce::Colours::darkgrey);
    EXPECT_EQ(black_key.off, juce::Colours::darkgrey);  // the piano keeps its colour when off
    EXPECT_EQ(black_key.text_on, juce::Colours::white); // 0x55 grey
    const auto white_key = keyboard_cell(62, 1, piano, juce::Colours::red);
    EXPECT_EQ(white_key.off, juce::Colours::white);
    EXPECT_EQ(white_key.text_off, juce::Colours::black);
    const auto piano_root = keyboard_cell(65, 1, piano, juce::Colours::red);
    EXPECT_EQ(piano_root.off, juce::Colours::red);

    const auto drum = drum_cell("Kick", 36, juce::Colours::white);
    EXPECT_EQ(drum.on, juce::Colours::white);
    // The fraction is dropped: 255 x 0.5555556 is 141.67 and ends as 141, 0x8d. That is still
    // above half brightness, so the text stays black when off.
    EXPECT_EQ(drum.off, juce::Colour(0xff8d8d8d)); // x 0.5555556
    EXPECT_EQ(drum.text_on, juce::Colours::black);
    EXPECT_EQ(drum.text_off, juce::Colours::black);

    // The text colour turns at a luma of one half.
    EXPECT_EQ(text_colour_for(juce::Colour(0xff808080)), juce::Colours::black);
    // One step of grey decides it: 128 / 255 is 0.502 and takes black text, 127 / 255 is 0.498 and
    // takes white.
    EXPECT_EQ(text_colour_for(juce::Colour(0xff7f7f7f)), juce::Colours::white);
    EXPECT_EQ(text_colour_for(juce::Colour(0xff00ff00)), juce::Colours::black); // 0.587
    EXPECT_EQ(text_colour_for(juce::Colour(0xffff0000)), juce::Colours::white); // 0.299
}

TEST(KeyboardPads, StoredChoicesAreClampedToTheirTables)
{
    const struct
    {
        // A function pointer lets one table cover five clamps. Each gets its last valid index, one
        // past it and a negative value.
        int (*clamp)(int);
        int stored;
        int read;
    } cases[] = {
        { clamp_view_mode, 3, 3 },     { clamp_view_mode, 4, 3 },     { clamp_view_mode, -1, 0 },
        { clamp_scale, 19, 19 },       { clamp_scale, 25, 19 },       { clamp_scale, -5, 0 },
        { clamp_root, 11, 11 },        { clamp_root, 12, 11 },        { clamp_root, -1, 0 },
        { clamp_chord_index, 18, 18 }, { clamp_chord_index, 19, 18 }, { clamp_chord_index, -3, 0 },
        { clamp_inversion, 3, 3 },     { clamp_inversion, 4, 3 },     { clamp_inversion, -1, 0 },
    };
    for (auto& c : cases)
        EXPECT_EQ(c.clamp(c.stored), c.read) << c.stored;
    // The second argument is a count, not the highest index, so 9 choices allow 0 to 8.
    EXPECT_EQ(clamp_octave(8, 9), 8);
    EXPECT_EQ(clamp_octave(9, 9), 8);
    EXPECT_EQ(clamp_octave(-2, 9), 0);
    EXPECT_EQ(clamp_custom_scale(2, 3), 2);
    EXPECT_EQ(clamp_custom_scale(3, 3), 2);
    // With no scales at all the result is 0, not count - 1, so a caller can't treat it as proof
    // that a scale exists.
    EXPECT_EQ(clamp_custom_scale(5, 0), 0);
}

// The top of a pad is loudest. Both steps drop the fraction: 12 of 37 is 32.43, so the value is
// 100 - 32 = 68, and 68 x 1.27 = 86.36 gives velocity 86.
TEST(KeyboardPlaying, PositionVelocityOverSeveralPadHeights)
{
    struct Case
    {
        float y;
        int height;
        int value;    // 100 - trunc(100 y / h)
        int velocity; // trunc(value x 127 / 100)
    };
    // clang-format off
    const Case cases[] = {
        { 0, 80, 100, 127 },
        { 20, 80, 75, 95 },
        { 40, 80, 50, 63 },
        { 79, 80, 2, 2 },
        { 80, 80, 0, 0 },
        { 12, 37, 68, 86 },
        { 36.5f, 37, 2, 2 },
        { 1, 200, 100, 127 },
        { 3, 200, 99, 125 },
        { -5, 80, 100, 127 }, // above the pad: its top
        { 120, 80, 0, 0 },    // below the pad: its bottom
        { 10, 0, -1, -1 },    // no height, no position
    };
    // clang-format on
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.y) + " of " + juce::String(c.height));
        EXPECT_EQ(position_value(c.y, c.height), c.value);
        // A value of -1 means there is no position, so it is not turned into a velocity; the -1 in
        // that column of the table is never compared.
        if (c.value >= 0)
            EXPECT_EQ(position_velocity(c.value), c.velocity);
    }
}

// An offset of 0 is the key itself and is left out. The rest are added to the key in the order
// given, and sums above 127 are dropped: 121 + 7 = 128 goes while 121 + 4 = 125 stays.
TEST(KeyboardPlaying, ChordNotesAboveTheKeySkipTheRootAndNotesPast127)
{
    EXPECT_EQ(chord_notes(60, { 0, 4, 7 }), (std::vector<int>{ 64, 67 }));
    EXPECT_EQ(chord_notes(60, { 12, 4, 7 }), (std::vector<int>{ 72, 64, 67 })); // inversion 1, unsorted
    EXPECT_EQ(chord_notes(48, { 12, 15, 7, 10 }), (std::vector<int>{ 60, 63, 55, 58 }));
    EXPECT_EQ(chord_notes(121, { 0, 4, 7 }), (std::vector<int>{ 125 }));
    EXPECT_EQ(chord_notes(127, { 0, 4, 7 }), (std::vector<int>{}));
}

TEST(KeyboardPlaying, BoundaryNotesCountForTheTurningTypes)
{
    // "Up/Down", "Down/Up", "Conv/Div", "Pinky U/D" and "Thumb U/D".
    const std::set<int> turning{ 2, 3, 6, 9, 12 };
    // The 16 is the length of the type table. The set above holds indexes into it, so both must
    // follow when a type is added or moved.
    for (int type = 0; type < 16; ++type)
        EXPECT_EQ(has_boundary_notes(type), turning.count(type) == 1) << arp_type_names()[type];
    EXPECT_EQ(running_name("Synth 1", true), "[Synth 1]");
    EXPECT_EQ(running_name("Kick", false), "Kick");
}
