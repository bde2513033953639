// Texts the user reads in grids, columns and pads are drawn whole in the font they get, never
// below the smallest font the look-and-feel draws, and nothing is drawn over them: the bank
// popup, the audition grid, the organiser cells, the arpeggiator's slider column and the pads'
// captions in "Range" mode.
#include "app/AudioApp_Base.h"
#include "gui/keyboard/Keyboard.h"
#include "gui/patches/Audition.h"
#include "gui/perform/PerformanceView.h"
#include "gui/perform/XYPanel.h"
#include "gui/perform/XYUI.h"
#include "gui/widgets/LookAndFeel.h"
#include "gui/widgets/LookAndFeelRules.h"
#include "support/KeysPage.h"
#include "support/ProgramRig.h"
#include "support/ProgramViews.h"

#include <gtest/gtest.h>

namespace
{
using nep_gui::laf_rules::smallest_font_height;
using nep_gui::laf_rules::widest_line;
using tonvane_test::Program;

// Returned by value, so a test can append further settings to the copy before it builds its
// Program.
Program::Options in_skin(int skin, float zoom)
{
    Program::Options o;
    o.settings = { { "skin", skin }, { "default_skin_set", 1 }, { nep_audio_app::AudioApp_Base::zoom_key(), zoom } };
    return o;
}

// Trace text for a failing case: skin 4 at 0.8f reads "skin 4, zoom 0.8".
juce::String where(int skin, float zoom)
{
    return "skin " + juce::String(skin) + ", zoom " + juce::String(zoom, 1);
}

/** The font a label's text is drawn with. */
juce::Font drawn_font(juce::Label& label)
{
    const auto text = label.getText();
    // Goes through label_text_fit, as cut_of does, since the fit may choose another font than the
    // one the look-and-feel gives it to start from.
    return nep_gui::TonvaneLookAndFeel::label_text_fit(label, text, label.getLookAndFeel().getLabelFont(label)).font;
}

/** Why the label's text is not drawn whole (too wide, too many lines, too small), or empty. */
juce::String cut_of(juce::Label& label)
{
    const auto fit = nep_gui::TonvaneLookAndFeel::label_text_fit(label, label.getText(),
                                                                 label.getLookAndFeel().getLabelFont(label));
    // The fitted text is measured, not the label's own, because the width and line checks below
    // have to match the lines as laid out.
    const auto text = fit.text;
    juce::StringArray lines;
    lines.addLines(text);
    // Whole lines only: an area 30 high with a 12 high font gives 2.5, so 2. The minimum of 1
    // means a single line is never reported for its height.
    const int room = juce::jmax(1, (int) ((float) fit.area.getHeight() / fit.font.getHeight()));
    // The checks run in the order size, width, lines, and the first that fails is the one
    // reported. A font of exactly the smallest height passes.
    if (fit.font.getHeight() < smallest_font_height)
        return "\"" + text + "\" at " + juce::String(fit.font.getHeight());
    if (widest_line(fit.font, text) > (float) fit.area.getWidth())
        return "\"" + text + "\" " + juce::String(widest_line(fit.font, text)) + " wide in " +
               juce::String(fit.area.getWidth());
    if (lines.size() > room)
        return "\"" + text + "\" " + juce::String(lines.size()) + " lines in room for " + juce::String(room);
    // Empty stands for "drawn whole". Callers compare with an empty string instead of testing a
    // flag, so a failure prints the reason.
    return {};
}

/** Each showing cell of a grid is drawn whole, all in one font size. */
void expect_whole_cells(const std::vector<juce::Label*>& cells)
{
    // Guards the front() below. In a helper, ASSERT leaves only the helper, so the calling test
    // goes on after this failure.
    ASSERT_FALSE(cells.empty());
    const float height = drawn_font(*cells.front()).getHeight();
    for (auto* cell : cells)
    {
        EXPECT_EQ(cut_of(*cell), juce::String());
        // The heights are compared exactly, so one cell shrunk on its own fails even if its text
        // is whole.
        EXPECT_EQ(drawn_font(*cell).getHeight(), height) << cell->getText();
    }
}

// The pointers are not owned and point into the grid, so collect them after the grid has laid out
// its cells. Cells that are null, hidden or without text are left out.
std::vector<juce::Label*> showing_cells(nep_gui::SelectionComponent& grid)
{
    std::vector<juce::Label*> cells;
    for (int i = 0; i < grid.get_cell_count(); ++i)
        if (auto* cell = grid.get_cell(i); cell != nullptr && cell->isShowing() && cell->getText().isNotEmpty())
            cells.push_back(cell);
    return cells;
}
} // namespace

// Each case starts its own program with the skin and zoom already in its settings, then opens the
// popup by a click and measures what shows.
TEST(TextsFit, TheBankPopupShowsEveryBankWholeAtEachZoom)
{
    const std::pair<int, float> cases[] = { { 4, 0.8f }, { 4, 0.9f }, { 4, 1.0f }, { 0, 0.9f } };
    for (auto [skin, zoom] : cases)
    {
        SCOPED_TRACE(where(skin, zoom));
        Program program(in_skin(skin, zoom));
        auto& banks = tonvane_test::patch_panel(program).bank_selector;
        program.click(banks);
        auto& grid = banks.get_grid();
        // The grid lays its cells out once it shows.
        ASSERT_TRUE(program.wait_until([&] { return grid.isShowing() && showing_cells(grid).size() == 8; }));
        // Collected afresh after the wait, when all eight cells are known to show.
        const auto cells = showing_cells(grid);
        expect_whole_cells(cells);
        // A letter needs no smaller font than the selector's cells are given.
        EXPECT_EQ(drawn_font(*cells.front()).getHeight(), cells.front()->getFont().getHeight());
        program.key(juce::KeyPress(juce::KeyPress::escapeKey));
    }
}

TEST(TextsFit, TheAuditionGridShowsEachNameWholeWithItsSlotInTheTip)
{
    for (int skin : { 0, 4 })
    {
        SCOPED_TRACE(where(skin, 1.0f));
        auto options = in_skin(skin, 1.0f);
        // Has to be added before the Program is constructed from these options.
        options.settings.push_back({ nep_gui::Presets_UI::ignore_discard_setting, true });
        Program program(options);
        auto* opened = tonvane_test::open_audition(program);
        ASSERT_NE(opened, nullptr);
        auto& audition = *opened;
        // Names as long as the synth takes, renamed with Shift on their cells.
        const juce::String names[] = { "Warm Strings", "Wide Pad", "Glass Bells" };
        for (int i = 0; i < 3; ++i)
        {
            // The answer is queued before the click, so it is ready when the rename asks for the
            // text.
            program.dialogs().push_texts(0, { names[i] });
            program.click(*audition.get_cell(2 + i), juce::ModifierKeys::shiftModifier);
            ASSERT_TRUE(program.wait_until([&] { return audition.get_cell(2 + i)->getText().endsWith(names[i]); }));
            // Cells count from 0 and slots from 1: i = 0 renames cell 2, whose tip reads "A003:
            // Warm Strings".
            EXPECT_EQ(audition.get_cell(2 + i)->getTooltip(), "A00" + juce::String(3 + i) + ": " + names[i]);
        }
        std::vector<juce::Label*> cells;
        for (int i = 0; i < audition.num_cells(); ++i)
            if (audition.get_cell(i)->isShowing())
                cells.push_back(audition.get_cell(i));
        // Without this count, cells that failed to show would simply drop out of the font check.
        EXPECT_EQ(cells.size(), 128u);
        expect_whole_cells(cells);
        program.key(juce::KeyPress(juce::KeyPress::escapeKey));
    }
}

TEST(TextsFit, TheOrganisersCellsWrapTheirNamesAtSpacesInOneFont)
{
    for (int skin : { 0, 4 })
    {
        SCOPED_TRACE(where(skin, 1.0f));
        Program program(in_skin(skin, 1.0f));
        // Names as long as the synth takes, and the first slot's name in two lines.
        tonvane_test::store_as(program, "Glassy Bell Choir");
        // Opened after the patch is stored, so both panes have the long name to show in their
        // first cell.
        auto& organiser = tonvane_test::open_organiser(program);
        for (auto* pane : { &organiser.m_left, &organiser.m_right })
        {
            auto& grid = pane->grid;
            // Only the first word is compared, as a line break may follow it in the cell.
            ASSERT_TRUE(program.wait_until([&] { return grid.get_cell(0)->getText().startsWith("Glassy"); }));
            expect_whole_cells(showing_cells(grid));
            std::vector<juce::Label*> captions;
            for (int i = 0; i < grid.get_cell_count(); ++i)
                if (auto* caption = grid.get_caption(i); caption != nullptr && caption->isShowing() &&
                                                          caption->getText().isNotEmpty())
                    captions.push_back(caption);
            // Captions are checked apart from the names: each group must have one font size, but
            // the two sizes may differ.
            expect_whole_cells(captions);
        }
    }
}

TEST(TextsFit, TheArpeggiatorsSlidersHaveTheirCaptionsAboveTracksTheirThumbsFitIn)
{
    for (int skin : { 0, 4 })
    {
        SCOPED_TRACE(where(skin, 1.0f));
        // An edition with the arpeggiator and two keyboard channels, its pads shown.
        auto options = in_skin(skin, 1.0f);
        options.settings.push_back({ "keyboard_view_mode", 1 });
        options.edition.switches_on = { "has_arp" };
        options.edition.window = [](nep_gui::MainGUI_Base::Options& w) {
            w.keyboard_options.channels = { 1, 2 };
            w.keyboard_options.channel_names = { "Synth 1", "Synth 2" };
            w.keyboard_options.channel_parts = { 0, 1 };
        };
        auto page = tonvane_test::Keys_Page::with_options(options, "Keys");
        auto& k = page->keyboard();
        ASSERT_TRUE(k.arp_button.isShowing());
        page->program.click(k.arp_button);
        ASSERT_TRUE(k.arp_is_on());
        ASSERT_TRUE(k.arp_type_selector.isShowing());
        // Counts the sliders really checked, since hidden ones are skipped and the loop could
        // otherwise pass without testing any.
        int shown = 0;
        for (auto* slider : { &k.tempo_slider, &k.octaves_slider, &k.gate_slider, &k.swing_slider,
                              &k.velocity_slider, &k.mod_slider, &k.bend_slider, &k.after_touch_slider })
        {
            if (!slider->isShowing())
                continue;
            ++shown;
            auto* caption = slider->get_label();
            ASSERT_NE(caption, nullptr);
            SCOPED_TRACE(caption->getText());
            EXPECT_EQ(cut_of(*caption), juce::String());
            auto& laf = slider->getLookAndFeel();
            const auto track = laf.getSliderLayout(*slider).sliderBounds;
            // Two pixels of overlap are tolerated: a track starting at 20 allows a caption ending
            // at 22.
            EXPECT_LE(caption->getBottom(), track.getY() + 2) << "the caption sits above the track";
            // The thumb's full diameter has to fit: a radius of 8 needs a track at least 16 high.
            EXPECT_GE(track.getHeight(), 2 * laf.getSliderThumbRadius(*slider)) << "the thumb fits the track";
        }
        // A lower bound, because the other sliders in the list may show as well.
        EXPECT_GE(shown, 5); // tempo, octaves, gate, swing, velocity
        page->program.click(k.arp_button); // the next start finds the arpeggiator off
        ASSERT_FALSE(k.arp_is_on());
    }
}

TEST(TextsFit, InRangeModeThePadsCaptionsStayClearOfTheRangeSliders)
{
    for (int skin : { 0, 4 })
    {
        SCOPED_TRACE(where(skin, 1.0f));
        auto options = in_skin(skin, 1.0f);
        // Added before the program starts, as the test needs the selector's perform button to be
        // showing.
        options.settings.push_back({ "desktop_touch", true });
        Program program(options);
        auto& window = program.window();
        auto& perform_button = window.selector_button(nep_gui::MainGUI_Base::Selector_Button::perform);
        ASSERT_TRUE(perform_button.isShowing());
        program.click(perform_button);
        ASSERT_TRUE(program.wait_until([&] { return window.performance_view->isShowing(); }));
        // Both axes of the first pad mapped through its menu, then "Range".
        auto& unit = *window.xy_panel->pads[0];
        auto& pad = unit.pad;
        program.right_click(pad);
        ASSERT_TRUE(program.choose_path("Assign X/Osc/Osc 1/Semi"));
        // Each choice is made from a freshly opened menu, so the second axis needs its own right
        // click.
        program.right_click(pad);
        ASSERT_TRUE(program.choose_path("Assign Y/Filter/Filter 1/Cutoff"));
        program.click(tonvane_test::button_with_text(program, "Range"));
        ASSERT_TRUE(unit.range_x.isShowing() && unit.range_y.isShowing());
        EXPECT_GE(pad.caption_font().getHeight(), smallest_font_height);
        for (bool y_axis : { false, true })
        {
            SCOPED_TRACE(pad.axis(y_axis).name);
            // An unmapped axis would have no caption to collide with anything, so a name is
            // required for the checks below to mean something.
            EXPECT_TRUE(pad.axis(y_axis).name.isNotEmpty());
            // The caption area is in the pad's coordinates and the sliders' bounds are in the
            // unit's, so it is converted before they are compared.
            const auto caption = unit.getLocalArea(&pad, pad.caption_area(y_axis));
            // Each caption is held against both sliders, not just the one of its own axis.
            for (auto* range : { &unit.range_x, &unit.range_y })
                EXPECT_FALSE(caption.intersects(range->getBounds().toFloat()))
                    << caption.toString() << " under " << range->getName() << " " << range->getBounds().toString();
            // The caption runs inside the square.
            EXPECT_LE(pad.caption_area(y_axis).getRight(), (float) pad.side);
            // Here the area stays in the pad's own coordinates, where the square ends at its side
            // length.
            EXPECT_LE(pad.caption_area(y_axis).getBottom(), (float) pad.side);
        }
        // The same button switches the mode off again before this skin's program ends.
        program.click(tonvane_test::button_with_text(program, "Range"));
    }
}
