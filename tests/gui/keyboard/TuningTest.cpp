// The tuning page's texts and arithmetic: offset-box texts and typed numbers, note names, the
// graph's scale and lines, the folder question and report.
#include "gui/keyboard/Tuning.h"

#include <gtest/gtest.h>

using Box = nep_gui::Tuning::OffsetBox;
using Graph = nep_gui::Tuning::Graph;

TEST(TuningPage, OffsetBoxTexts)
{
    // The choice of form uses the unrounded value: 99.96 is under 100, so it stays in cents
    // although it prints as +100.0. From 100 up the text splits into semitones and rest, so 1234.5
    // gives 12 st and 34.5 c. Both parts carry the sign, except that a zero rest prints as +0.0.
    // Values that round to zero lose sign and decimals.
    const std::pair<double, const char*> cases[] = {
        { 0.0, "0 c" },
        { 0.04, "0 c" },
        { -0.049, "0 c" },
        { 12.5, "+12.5 c" },
        { -3.2, "-3.2 c" },
        { 99.96, "+100.0 c" },
        { 100.0, "+1 st +0.0 c" },
        { 150.0, "+1 st +50.0 c" },
        { -150.0, "-1 st -50.0 c" },
        { -100.0, "-1 st +0.0 c" },
        { 1234.5, "+12 st +34.5 c" },
    };
    for (auto& [v, text] : cases)
        EXPECT_EQ(Box::value_text(v), text) << v;
}

TEST(TuningPage, TypedNumbers)
{
    // Other characters are dropped before the number is read, so "1 st 50" becomes 150 and "1e2"
    // becomes 12, not 100. Reading stops at a second point, and text with no digits gives 0.
    const std::pair<const char*, double> cases[] = {
        { "+7.5c", 7.5 },     { "abc", 0.0 },   { "", 0.0 },     { "-12.25 cents", -12.25 },
        { "1 st 50", 150.0 }, { "3.5.1", 3.5 }, { "1e2", 12.0 }, // only digits, points and signs count
    };
    for (auto& [text, v] : cases)
        EXPECT_DOUBLE_EQ(Box::parse_typed(text), v) << text;
    // 400 nines exceed the largest double, about 1.8e308.
    EXPECT_DOUBLE_EQ(Box::parse_typed(juce::String::repeatedString("9", 400)), 0.0); // not finite
}

TEST(TuningPage, ValueColoursAndNoteNames)
{
    // Zero, positive and negative offsets have their own colours.
    EXPECT_EQ(Box::value_colour(0.0), juce::Colour(0xff202020));
    EXPECT_EQ(Box::value_colour(50.0), juce::Colour(0xffb0503a));
    EXPECT_EQ(Box::value_colour(-500.0), juce::Colour(0xff3a6ab0));
    // The second argument is the octave number of note 0. Note 60 is five octaves up, so it is C3
    // counting from -2 and C4 counting from -1.
    EXPECT_EQ(nep_gui::Tuning::note_name(0, -2), "C-2");
    EXPECT_EQ(nep_gui::Tuning::note_name(1, -2), "C#-2");
    EXPECT_EQ(nep_gui::Tuning::note_name(60, -2), "C3");
    EXPECT_EQ(nep_gui::Tuning::note_name(127, -2), "G8");
    EXPECT_EQ(nep_gui::Tuning::note_name(60, -1), "C4");
}

TEST(TuningPage, GraphScaleAndDrawnLines)
{
    // The scale is the largest absolute offset rounded up to a whole 100 cents, and at least 100.
    // Exactly 100 stays at 100, while -100.5 already needs 200.
    EXPECT_DOUBLE_EQ(Graph::scale_for({}), 100.0);
    EXPECT_DOUBLE_EQ(Graph::scale_for({ 0.0, 12.0, -40.0 }), 100.0);
    EXPECT_DOUBLE_EQ(Graph::scale_for({ 100.0 }), 100.0);
    EXPECT_DOUBLE_EQ(Graph::scale_for({ 3.0, -100.5 }), 200.0);
    EXPECT_DOUBLE_EQ(Graph::scale_for({ 1250.0 }), 1300.0);

    // At 256 pixels each of the 128 notes is 2 pixels wide, so x = 3.9 falls in note 1. Positions
    // off either end give the first or last note.
    EXPECT_EQ(Graph::note_at(0.0f, 256), 0);
    EXPECT_EQ(Graph::note_at(3.9f, 256), 1);
    EXPECT_EQ(Graph::note_at(-5.0f, 256), 0);
    EXPECT_EQ(Graph::note_at(300.0f, 256), 127);
    // Zero lies at half the height, and y grows downwards, so the top edge is plus the scale and
    // the bottom edge minus the scale.
    EXPECT_DOUBLE_EQ(Graph::value_at(45.0f, 90, 200.0), 0.0);
    EXPECT_DOUBLE_EQ(Graph::value_at(0.0f, 90, 200.0), 200.0);
    EXPECT_DOUBLE_EQ(Graph::value_at(90.0f, 90, 200.0), -200.0);
    EXPECT_DOUBLE_EQ(Graph::value_at(-30.0f, 90, 200.0), 200.0); // clamped

    using Points = std::vector<std::pair<int, double>>;
    // A start note of -1 means there is no earlier point, so only the new one is returned.
    EXPECT_EQ(Graph::line_to(-1, 0.0, 10, 50.0), (Points{ { 10, 50.0 } }));
    EXPECT_EQ(Graph::line_to(10, 0.0, 10, 50.0), (Points{ { 10, 50.0 } }));
    // The start note is left out and the notes between are interpolated: 100 cents over 4 notes is
    // 25 a note. A pointer that jumps several notes therefore leaves no gaps.
    EXPECT_EQ(Graph::line_to(10, 0.0, 14, 100.0),
              (Points{ { 11, 25.0 }, { 12, 50.0 }, { 13, 75.0 }, { 14, 100.0 } }));
    // Leftwards the points come in the order of travel, here falling 100 cents a note.
    EXPECT_EQ(Graph::line_to(14, 100.0, 12, -100.0), (Points{ { 13, 0.0 }, { 12, -100.0 } }));
}

TEST(TuningPage, FolderTexts)
{
    // The arguments are the tables that fit and those that don't. A zero second count leaves out
    // the last paragraph.
    EXPECT_EQ(nep_gui::Tuning::folder_question(1, 0),
              "Load 1 table into the tuning slots, replacing what's there?");
    EXPECT_EQ(nep_gui::Tuning::folder_question(3, 2),
              "Load 3 tables into the tuning slots, replacing what's there?"
              "\n\n2 more won't fit and will be skipped.");
    // The arguments are loaded, skipped, slot count and errors. The slot count is printed only
    // when something was skipped.
    EXPECT_EQ(nep_gui::Tuning::folder_report(1, 0, 4, { "a.scl: bad" }),
              "Loaded 1 table.\n\nNot loaded:\na.scl: bad");
    EXPECT_EQ(nep_gui::Tuning::folder_report(4, 3, 4, {}), "Loaded 4 tables.\n3 skipped - only 4 slots.");
    EXPECT_EQ(nep_gui::Tuning::folder_report(2, 1, 4, { "x", "y" }),
              "Loaded 2 tables.\n1 skipped - only 4 slots.\n\nNot loaded:\nx\ny");
}
