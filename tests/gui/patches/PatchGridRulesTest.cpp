// The arithmetic of the patch-name grids: the viewer's slots per page and drop cells, the
// audition's columns, and the cell text colour over the highlight.
#include "gui/main/AlphaEffect.h"
#include "gui/patches/Audition.h"
#include "gui/patches/PresetViewer.h"
#include "gui/widgets/MyLabel.h"

#include <gtest/gtest.h>

namespace rules = nep_gui::viewer_rules;

TEST(PatchGridRules, ViewerSlotsOfCellsAndPages)
{
    struct Case
    {
        int first, per_page, page, cell, slot;
    };
    const Case cases[] = {
        { 0, 64, 0, 0, 0 },
        { 0, 64, 1, 0, 64 }, // page 1 starts 64 on
        { 256, 128, 0, 4, 260 },
        { 384, 64, 1, 63, 511 }, // bank 3 of 128, the last cell of page 1
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(rules::cell_slot(c.first, c.per_page, c.page, c.cell), c.slot);
        EXPECT_EQ(rules::slot_cell(c.first, c.per_page, c.page, c.slot), c.cell);
    }
    EXPECT_EQ(rules::slot_cell(0, 64, 1, 63), -1); // on page 0
    EXPECT_EQ(rules::slot_cell(0, 64, 0, 64), -1); // on page 1
}

TEST(PatchGridRules, ViewerDropCells)
{
    // Cells of 100 x 20 in 4 columns and 16 rows; the grid starts at y 30, steps of 105 x 22.
    struct Case
    {
        int x, y, cell;
    };
    const Case cases[] = {
        { 0, 30, 0 },
        { 104, 30, 0 },
        { 105, 30, 1 },
        { 420, 30, -1 }, // right of the last column
        { 0, 52, 4 },
        { 0, 9, 0 },
        { 0, 8, -1 }, // up to 21 pixels above y 30 is row 0
        { 315, 30 + 15 * 22, 63 },
        { 0, 30 + 16 * 22, -1 }, // the last row, below it
    };
    for (const auto& c : cases)
        EXPECT_EQ(rules::drop_cell(c.x, c.y, 100, 20, 4, 16), c.cell) << c.x << "," << c.y;
}

TEST(PatchGridRules, AuditionColumns)
{
    struct Case
    {
        int per_bank, max_size, columns;
    };
    for (auto c : { Case{ 128, 1024, 8 }, Case{ 100, 1024, 7 }, Case{ 128, 64, 4 }, Case{ 8, 1024, 1 } })
        EXPECT_EQ(nep_gui::Audition::grid_columns(c.per_bank, c.max_size), c.columns) << c.per_bank;
}

TEST(PatchGridRules, CellTextOverTheHighlightAndDarkGrey)
{
    nep_gui::MyLabel cell("PVLabel", nullptr);
    cell.set_background(juce::Colour(nep_gui::PresetViewer::default_selected_colour));
    EXPECT_EQ(cell.findColour(juce::Label::textColourId), juce::Colours::black); // luma 0.565
    cell.set_background(juce::Colours::darkgrey);
    EXPECT_EQ(cell.findColour(juce::Label::textColourId), juce::Colours::white);
}

TEST(PatchGridRules, DimmingDrawsAtOneFifthAndNothingWhenCleared)
{
    juce::Image source(juce::Image::ARGB, 4, 4, true);
    source.clear(source.getBounds(), juce::Colours::white);
    for (bool active : { true, false })
    {
        juce::Image target(juce::Image::ARGB, 4, 4, true);
        juce::Graphics g(target);
        nep_gui::AlphaEffect effect;
        effect.active = active;
        effect.applyEffect(source, g, 1.0f, 0.7f); // the alpha argument is not used
        const int alpha = target.getPixelAt(1, 1).getAlpha();
        if (active)
            EXPECT_NEAR(alpha, 51, 2);
        else
            EXPECT_EQ(alpha, 0);
    }
}
