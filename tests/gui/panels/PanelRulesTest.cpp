// The panels' naming, geometry, colour and size rules, checked against values worked out by hand.
#include "gui/panels/PanelRules.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace nep_gui::panel_rules;
using nep_gui::Section_Options;

// The section number is the base 5 plus the zero-based index, plus 100 for each instance counted
// from 1. Index 2 gives 7, and instance 1 of 2 gives 5 + 2 x 100 = 205. The key gains the instance
// prefix in the same way, so instance 1 reads "/part2".
TEST(PanelRules, SectionNamesAndOffsets)
{
    struct Case
    {
        const char* what;
        Section_Options options;
        // The instance counts from 0 and -1 stands for none. It has an effect only with more than
        // one instance: with num_instances 1, instance 1 leaves the key, the section and the
        // palette as they are without it.
        int num_instances, instance;
        const char *display, *key;
        // values_index stays at the base section 5 whatever the index or instance, and is -1 once
        // has_load_save is off. The palette index is the base 3 plus the instance, or -1 for a
        // single instance.
        int section, values_index, palette;
    };
    Section_Options none;
    Section_Options first;
    first.index = 0;
    Section_Options env3;
    env3.index = 2;
    env3.space_before_number = false;
    // With number_in_prefix off, index 1 still shows as "Osc 2" and still moves the section to 6.
    // Just the key loses its number.
    Section_Options plain_prefix;
    plain_prefix.index = 1;
    plain_prefix.number_in_prefix = false;
    plain_prefix.has_load_save = false;
    const Case cases[] = {
        { "no index keeps the name", none, 1, -1, "Osc", "/osc", 5, 5, -1 },
        { "index 0 is number 1", first, 1, -1, "Osc 1", "/osc1", 5, 5, -1 },
        { "no blank before the number", env3, 1, -1, "Osc3", "/osc3", 7, 5, -1 },
        { "number in the name only", plain_prefix, 1, -1, "Osc 2", "/osc", 6, -1, -1 },
        { "second instance", none, 2, 1, "Osc", "/part2/osc", 205, 5, 4 },
        { "one instance ignores it", none, 1, 1, "Osc", "/osc", 5, 5, -1 },
        { "instance and index", first, 3, 0, "Osc 1", "/part1/osc1", 105, 5, 3 },
    };
    for (const auto& c : cases)
    {
        // EXPECT_EQ carries on after a failure, so the trace is what tells which row of the table
        // a message belongs to.
        SCOPED_TRACE(c.what);
        const auto n = section_names("/osc", "Osc", 5, c.options, c.num_instances, c.instance, "/part", 3);
        EXPECT_EQ(n.display_name, c.display);
        EXPECT_EQ(n.section_key, c.key);
        EXPECT_EQ(n.section, c.section);
        EXPECT_EQ(n.values_index, c.values_index);
        EXPECT_EQ(n.palette_index, c.palette);
    }
}

// Expected colours are written as ARGB numbers, so a channel that is off by one from a change in
// rounding fails here. 255 x 5/9 is 141.67 and has to come out as 141.
TEST(PanelRules, ColoursOfTitlesAndButtons)
{
    // 0xFF8040C0 halved (ui_dim 1.0): 0x40, 0x20, 0x60 at alpha 0xBF; luma 0.16 -> white text.
    EXPECT_EQ(title_background(juce::Colour(0xFF8040C0), 1.0f).getARGB(), 0xBF402060u);
    // The alpha of the section colour never shows; ui_dim 0 keeps the channels.
    EXPECT_EQ(title_background(juce::Colour(0x10FFFFFF), 0.0f).getARGB(), 0xBFFFFFFFu);
    EXPECT_EQ(contrast_colour(juce::Colour(0xBF402060)), juce::Colours::white);
    // Luma of 0xFF808080 is 0.502 -> black; 0xFF7F7F7F is 0.498 -> white.
    EXPECT_EQ(contrast_colour(juce::Colour(0xFF808080)), juce::Colours::black);
    EXPECT_EQ(contrast_colour(juce::Colour(0xFF7F7F7F)), juce::Colours::white);

    struct Case
    {
        const char* what;
        juce::uint32 colour;
        // Without an application there is no theme to fall back on: on and off both come out fully
        // transparent and both texts white, although the row passes a white theme.
        bool app;
        juce::uint32 theme, on, on_text, off, off_text;
    };
    // A section colour of 0x00000000 counts as not set and the theme colour takes its place. The
    // off colour is the on colour darkened, by 0.2 for the white theme and by 5/9 otherwise. The
    // green row has a white theme too, yet gets 5/9, because its own colour is the one in use.
    const Case cases[] = {
        // 255 x 0.2 = 51 (0x33).
        { "white theme", 0x00000000, true, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFF333333, 0xFFFFFFFF },
        // 0xFF x 5/9 = 141 (0x8D), 0x80 x 5/9 = 71 (0x47).
        { "other theme", 0x00000000, true, 0xFFFF8000, 0xFFFF8000, 0xFF000000, 0xFF8D4700, 0xFFFFFFFF },
        { "own colour", 0xFF00FF00, true, 0xFFFFFFFF, 0xFF00FF00, 0xFF000000, 0xFF008D00, 0xFFFFFFFF },
        { "no application", 0x00000000, false, 0xFFFFFFFF, 0x00000000, 0xFFFFFFFF, 0x00000000, 0xFFFFFFFF },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto b = selector_button_colours(juce::Colour(c.colour), c.app, juce::Colour(c.theme));
        EXPECT_EQ(b.on.getARGB(), c.on);
        EXPECT_EQ(b.on_text.getARGB(), c.on_text);
        EXPECT_EQ(b.off.getARGB(), c.off);
        EXPECT_EQ(b.off_text.getARGB(), c.off_text);
    }

    // Section toggles: 5/7 of 0xFF is 182 (0xB6); a palette index outside the list is white.
    EXPECT_EQ(scale_rgb(palette_entry({ juce::Colour(0xFF00FF70) }, 0), control_colour_factor).getARGB(),
              0xFF00B650u);
    EXPECT_EQ(palette_entry({ juce::Colour(0xFF00FF70) }, 3), juce::Colours::white);
    // An empty list has no valid index, not even 0, so the lookup has to check against the size
    // before it reads.
    EXPECT_EQ(palette_entry({}, 0), juce::Colours::white);
}

TEST(PanelRules, ControlSizesPerKindAndFont)
{
    // The cell height is the box plus the second argument: 42 is 22 + 20, where 22 is what
    // labelled_combo_box_height gives for 18 below. A size of -1 means not set and selects a fixed
    // fallback instead of entering the sum; here that leaves 45 - 20 = 25 for the box.
    EXPECT_EQ(combo_cell_height(-1, 20), 45);
    EXPECT_EQ(combo_cell_height(18, 20), 42);
    EXPECT_EQ(labelled_combo_box_height(18), 22);
    EXPECT_EQ(labelled_combo_box_height(-1), 19);
    EXPECT_EQ(text_button_height(14), 19);

    struct Case
    {
        bool tablet, vertical;
        int label_font, button_font, button_width;
    };
    // The tablet widths do not follow the 2.5 factor of the first row: 20 x 2.5 would be 50, but
    // the horizontal width is 46, and the vertical one is 18.
    const Case cases[] = {
        { false, false, 20, 16, 40 }, // 20 x 0.8 = 16, 16 x 2.5 = 40
        { true, false, 25, 20, 46 },
        { true, true, 25, 20, 18 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(section_label_font_size(c.tablet), c.label_font);
        // The expected label size goes in, not the computed one, so a wrong label rule fails on
        // its own line and does not upset the checks that build on it.
        EXPECT_EQ(section_button_font_size(c.tablet, c.label_font), c.button_font);
        EXPECT_EQ(section_button_width(c.tablet, c.vertical, c.button_font), c.button_width);
    }
    EXPECT_EQ(section_label_height_adjust(), 1);
    // Both ends of the clamp: a height of 0 is raised to 0.1, and one above 10000 is cut to it.
    EXPECT_FLOAT_EQ(limited_font_height(0.0f), 0.1f);
    EXPECT_FLOAT_EQ(limited_font_height(20000.0f), 10000.0f);
}

TEST(PanelRules, GridRowsAndCells)
{
    // Rows are rounded up: 9 controls in 4 columns need 3 rows, while 8 fill exactly 2.
    EXPECT_EQ(grid_rows(9, 4), 3);
    EXPECT_EQ(grid_rows(8, 4), 2);
    // A column count of -1 puts one control in each row, so it must be caught before any division
    // by the column count.
    EXPECT_EQ(grid_rows(5, -1), 5);
    EXPECT_EQ(grid_rows(0, 4), 0);

    // Flattens the cells to one number each, in the order they were laid out: -2 for a spacer,
    // otherwise the control's index, which is -1 for a cell left empty. The separate -2 keeps a
    // spacer from passing for an empty cell.
    auto controls_of = [](const std::vector<Grid_Cell>& cells) {
        std::vector<int> out;
        for (auto& c : cells)
            out.push_back(c.spacer ? -2 : c.control);
        return out;
    };
    // A cell of width 0 is a spacer that takes no control.
    EXPECT_EQ(controls_of(grid_cells({ { 1, 0, 1 } }, 3, {})), (std::vector<int>{ 0, -2, 1 }));
    // The walk stops at the first row that starts after the last control; cells after the last
    // control inside a started row are empty.
    EXPECT_EQ(controls_of(grid_cells({ { 1, 1 }, { 1, 1 }, { 1 } }, 3, {})),
              (std::vector<int>{ 0, 1, 2, -1 }));
    // The index list picks controls; -1 places none; a list shorter than the cells is never
    // read past.
    EXPECT_EQ(controls_of(grid_cells({ { 1, 1, 1, 1 } }, 4, { 3, -1 })), (std::vector<int>{ 3, -1, -1, -1 }));
    // An index beyond the controls places none.
    EXPECT_EQ(controls_of(grid_cells({ { 1, 1 } }, 2, { 7, 0 })), (std::vector<int>{ -1, 0 }));
}

TEST(PanelRules, CaptionRectanglesForEveryPosition)
{
    struct Case
    {
        const char* what;
        Caption_Pos pos;
        bool shown;
        // label_width limits a caption on the left, label_size one at the top or a vertical one on
        // the left.
        int w, h, label_width, label_size;
        juce::Rectangle<int> caption, control;
    };
    // A caption takes its wanted size but at most half of the area, and the control gets the rest.
    // At the top of a height of 60, a size of 40 is cut to 30. On the left of a width of 160, a
    // width of 100 is cut to 80, while a width of 300 allows the full 100. A hidden caption is an
    // empty rectangle and the control fills the area.
    const Case cases[] = {
        { "top, small caption",
          Caption_Pos::top,
          true,
          100,
          60,
          100,
          20,
          { 0, 0, 100, 20 },
          { 0, 20, 100, 40 } },
        { "top, caption at half",
          Caption_Pos::top,
          true,
          100,
          60,
          100,
          40,
          { 0, 0, 100, 30 },
          { 0, 30, 100, 30 } },
        { "left, half", Caption_Pos::left, true, 160, 50, 100, 20, { 0, 0, 80, 50 }, { 80, 0, 80, 50 } },
        { "left, at most its width",
          Caption_Pos::left,
          true,
          300,
          50,
          100,
          20,
          { 0, 0, 100, 50 },
          { 100, 0, 200, 50 } },
        { "left vertical uses the size",
          Caption_Pos::left_vertical,
          true,
          300,
          50,
          100,
          20,
          { 0, 0, 20, 50 },
          { 20, 0, 280, 50 } },
        { "hidden caption", Caption_Pos::top, false, 100, 60, 100, 20, {}, { 0, 0, 100, 60 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto l = caption_layout(c.pos, c.shown, c.w, c.h, c.label_width, c.label_size);
        EXPECT_EQ(l.caption, c.caption);
        EXPECT_EQ(l.control, c.control);
    }
}

TEST(PanelRules, PingFadesInTenthsOverTenTicks)
{
    float level = 1.0f;
    std::vector<int> alphas;
    bool ended = false;
    int ticks = 0;
    // The limit of 20 stops the loop if ended is never set; the tick count below then fails
    // instead of the test hanging.
    while (!ended && ticks < 20)
    {
        // The level is fed back in, so float error adds up over the ticks. The tick that sets
        // ended still yields a level, and its alpha 0 is the tenth entry.
        level = next_ping_level(level, ended);
        alphas.push_back(ping_alpha(level));
        ++ticks;
    }
    // The exact halves do not all go one way: 0.9 x 255 = 229.5 gives 230, but 0.7 x 255 = 178.5
    // gives 178. Changing the step or the rounding can therefore shift single entries.
    EXPECT_EQ(alphas, (std::vector<int>{ 230, 204, 178, 153, 127, 102, 76, 51, 25, 0 }));
    EXPECT_EQ(ticks, 10);
    EXPECT_EQ(ping_alpha(1.0f), 255);
    EXPECT_EQ(ping_alpha(-0.5f), 0);
}

TEST(PanelRules, FlexAreaAndCallOutSizes)
{
    // Each side is inset by twice its margin: a vertical margin of 2 moves y to 4 and takes 4 x 2
    // = 8 off the height, 100 - 8 = 92.
    EXPECT_EQ(flex_area(200, 100, 0, 2), juce::Rectangle<float>(0, 4, 200, 92));
    // Smaller than four margins: empty, never negative.
    EXPECT_EQ(flex_area(10, 6, 3, 2), juce::Rectangle<float>(6, 4, 0, 0));

    // An empty rectangle asks for the default area, whose size depends on the flag. A rectangle
    // that is not empty is returned unchanged, even with the flag set.
    EXPECT_EQ(colour_selector_area({}, false), juce::Rectangle<int>(0, 50, 500, 350));
    EXPECT_EQ(colour_selector_area({}, true), juce::Rectangle<int>(0, 50, 400, 250));
    EXPECT_EQ(colour_selector_area({ 5, 6, 300, 200 }, true), juce::Rectangle<int>(5, 6, 300, 200));
    // The call-out is 1.6 times the selector area in both directions, 500 x 1.6 = 800 and 350 x
    // 1.6 = 560, and its position is always 0, 0 here, without the 50 of the selector.
    EXPECT_EQ(colour_call_out_bounds({ 0, 50, 500, 350 }), juce::Rectangle<int>(0, 0, 800, 560));
    EXPECT_EQ(colour_call_out_bounds({ 0, 50, 400, 250 }), juce::Rectangle<int>(0, 0, 640, 400));

    EXPECT_EQ(colour_setting_key(3), "colour_3");
    // The ARGB value is stored as a signed 32-bit number, so opaque colours come out negative:
    // 0xFFFF0000 is -65536 and 0xFFFFFFFF is -1.
    EXPECT_EQ(colour_setting_value(juce::Colour(0xFFFF0000)), -65536);
    EXPECT_EQ(colour_setting_value(juce::Colours::white), -1);
}

TEST(PanelRules, AutoSectionTargetOfAPingedName)
{
    struct Row
    {
        const char* name;
        const char* group;
        int index;
    };
    // The index is the number in the first segment less one, so 12 gives 11. A number 0 would give
    // -1, which already means no index, so such a name keeps its digits in the group.
    const Row rows[] = {
        { "/filters-filter1/cutoff", "/filters-filter", 0 },
        { "/osc12/x", "/osc", 11 },
        { "/osc1/wave", "/osc", 0 },
        { "/voice/detune", "/voice", -1 }, // no number: the whole segment
        { "/osc0/wave", "/osc0", -1 },     // number 0: the whole segment
        { "/3lfo/rate", "/", 2 },          // starts with the digit: a lone slash
        { "/env2b7/attack", "/env", 1 },   // only the first number counts
        { "/master", "/master", -1 },      // one segment only
    };
    for (auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const auto [group, index] = auto_section_target(row.name);
        EXPECT_EQ(group, juce::String(row.group));
        EXPECT_EQ(index, row.index);
    }
}

TEST(PanelRules, MappingCornerSquaresAndColours)
{
    // The two squares are 5 high with a gap of 1: the upper one covers y 1 to 5, the lower one
    // starts at 7.
    const juce::Rectangle<int> top(2, 1, 4, 5), below(2, 7, 4, 5);
    // bright_green is what JUCE's brighter (0.4f) makes of green: 255 - 255 / 1.4 = 72 (0x48) and
    // 255 - 127 / 1.4 = 164 (0xA4).
    const juce::Colour green(0xFF008000), red(0xFFFF0000), grey(0xFF808080), bright_green(0xFF48A448);
    struct Row
    {
        const char* what;
        bool has_macros, has_mods;
        int macro_index, mod_index;
        bool mapped_macro, mapped_mod, macro_hover, mod_hover;
        bool macro_shown, mod_shown;
        juce::Rectangle<int> mod_rect;
        juce::Colour macro_colour, mod_colour;
    };
    // An index of -1 gives grey; otherwise green means mapped and red not mapped. Hovering
    // brightens a mapped square only.
    const Row rows[] = {
        { "macro mapped, mod not", true, true, 3, 4, true, false, false, false, true, true, below, green,
          red },
        { "hovered mapped macro", true, true, 3, 4, true, false, true, false, true, true, below, bright_green,
          red },
        { "hovered unmapped mod stays red", true, true, 3, 4, true, false, false, true, true, true, below,
          green, red },
        { "no macro destination: grey", true, true, -1, 4, false, true, false, false, true, true, below, grey,
          green },
        { "without macros the mod square is on top",
          false,
          true,
          -1,
          4,
          false,
          false,
          false,
          false,
          false,
          true,
          top,
          {},
          red },
        { "macros only", true, false, 1, -1, false, false, false, false, true, false, {}, red, {} },
    };
    for (auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        const auto c = mapping_corner(row.has_macros, row.has_mods, row.macro_index, row.mod_index,
                                      row.mapped_macro, row.mapped_mod, row.macro_hover, row.mod_hover);
        EXPECT_EQ(c.macro_shown, row.macro_shown);
        EXPECT_EQ(c.mod_shown, row.mod_shown);
        // The place and colour of a hidden square are not compared, so the empty {} entries in the
        // rows say nothing about them.
        if (row.macro_shown)
        {
            EXPECT_EQ(c.macro, top);
            EXPECT_EQ(c.macro_colour, row.macro_colour);
        }
        if (row.mod_shown)
        {
            EXPECT_EQ(c.mod, row.mod_rect);
            EXPECT_EQ(c.mod_colour, row.mod_colour);
        }
    }

    // The area that reacts is larger than the 4 x 5 square drawn: x 0 to 9 and y 1 to 6 are
    // inside. It ends at y 7, where the lower square begins, so the two do not overlap.
    EXPECT_TRUE(in_macro_corner({ 5, 3 }, true));
    EXPECT_TRUE(in_macro_corner({ 0, 1 }, true));
    EXPECT_TRUE(in_macro_corner({ 9, 6 }, true));
    EXPECT_FALSE(in_macro_corner({ 10, 3 }, true));
    EXPECT_FALSE(in_macro_corner({ 5, 7 }, true));
    EXPECT_FALSE(in_macro_corner({ 5, 0 }, true));
    EXPECT_FALSE(in_macro_corner({ 5, 3 }, false));
}

TEST(PanelRules, ToggleOfASectionSet)
{
    struct Row
    {
        std::vector<bool> before;
        int section;
        // The new state of the entry, 1 for on and 0 for off, or -1 when the section lies outside
        // 0 to 127. A refused call leaves the flags untouched, so an empty set stays empty.
        int result;
        std::vector<bool> after; // empty: compared by size and the entry only
        size_t size;
    };
    // An empty set stands for all sections on. Switching one off therefore has to write out all
    // 128 entries first; padding with off, as for a set that is merely short, would turn the other
    // 127 off.
    const Row rows[] = {
        { { true, false }, 1, 1, { true, true }, 2 },
        { { true, true }, 0, 0, { false, true }, 2 },
        { { true }, 3, 1, { true, false, false, true }, 4 }, // padded with entries off
        { {}, 5, 0, {}, 128 },                              // empty: every section was on
        { {}, 127, 0, {}, 128 },
        { { true }, -1, -1, { true }, 1 },
        { { true }, 128, -1, { true }, 1 },
        { {}, 200, -1, {}, 0 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.section);
        // The function changes the set in place, so it works on a copy of the constant row.
        auto flags = row.before;
        EXPECT_EQ(nep_gui::panel_rules::toggle_section_flag(flags, row.section), row.result);
        EXPECT_EQ(flags.size(), row.size);
        if (!row.after.empty())
            EXPECT_EQ(flags, row.after);
        else if (row.size == 128)
            EXPECT_EQ(std::count(flags.begin(), flags.end(), true), 127);
    }
    EXPECT_EQ(nep_gui::panel_rules::exclusion_title_colour(true), juce::Colour(0xA0C080FFu));
    EXPECT_EQ(nep_gui::panel_rules::exclusion_title_colour(false), juce::Colour(0xB0404040u));
}

TEST(PanelRules, CaptionFontFitsItsPlace)
{
    struct Row
    {
        // text_width is the width at the wanted height and shrinks in proportion to it.
        float wanted, text_width;
        int w, h;
        float expected;
    };
    // The fourth row is first lowered to 12, where the text is 120 x 12 / 20 = 72 wide. Fitting
    // that into 45 would need 7.5, so the floor of 9 wins. The floor does not raise a wanted
    // height of 8, and an area with no width or height returns the wanted height unchanged.
    const Row rows[] = {
        { 20.0f, 60.0f, 100, 30, 20.0f },  // fits as it is
        { 20.0f, 60.0f, 100, 12, 12.0f },  // lowered to the area's height
        { 20.0f, 120.0f, 90, 30, 15.0f },  // then narrowed: 120 * 15 / 20 = 90
        { 20.0f, 120.0f, 45, 12, 9.0f },   // never below the floor
        { 20.0f, 400.0f, 50, 30, 9.0f },
        { 8.0f, 10.0f, 100, 30, 8.0f },    // never above the wanted height
        { 20.0f, 60.0f, 0, 30, 20.0f },    // nothing to fit into yet
        { 20.0f, 60.0f, 100, 0, 20.0f },
    };
    for (const auto& r : rows)
        EXPECT_FLOAT_EQ(fitted_caption_height(r.wanted, r.text_width, r.w, r.h, 9.0f), r.expected)
            << r.wanted << " " << r.text_width << " " << r.w << "x" << r.h;
}
