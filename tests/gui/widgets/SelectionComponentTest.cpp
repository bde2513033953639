// The selection grid: paging (also on grids too small to page), wrapping, captions, multi-
// selection, colour rules and dismissal.
#include "gui/widgets/SelectionComponent.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

using nep_gui::SelectionComponent;

namespace
{
juce::StringArray numbered(int n, const juce::String& prefix = "Item ")
{
    juce::StringArray out;
    for (int i = 0; i < n; ++i)
        out.add(prefix + juce::String(i));
    return out;
}

SelectionComponent::Options grid_options(int columns, int rows)
{
    SelectionComponent::Options o;
    o.columns = columns;
    o.rows = rows;
    o.auto_width = false;
    return o;
}

juce::StringArray cell_texts(const SelectionComponent& g)
{
    juce::StringArray out;
    for (int i = 0; i < g.get_cell_count(); ++i)
        out.add(g.get_cell(i)->isVisible() ? g.get_cell(i)->getText() : "(hidden)");
    return out;
}

struct Selection_Recording : SelectionComponent::Listener
{
    void selection_clicked(juce::Component*, int index, const juce::String& text, int) override
    {
        clicks.add(juce::String(index) + ":" + text);
    }
    juce::StringArray clicks;
};
} // namespace

TEST(SelectionGridPaging, PagesShowPrevAndNextCells)
{
    struct Case
    {
        int n, m, pages;
    };
    for (const auto& c :
         { Case{ 9, 10, 0 }, Case{ 10, 10, 0 }, Case{ 12, 10, 2 }, Case{ 16, 10, 3 }, Case{ 3, 2, 3 },
           Case{ 5, 1, 5 }, Case{ 4, 3, 5 }, Case{ 0, 0, 0 }, Case{ 3, 0, 0 } })
        EXPECT_EQ(SelectionComponent::page_count(c.n, c.m), c.pages) << c.n << " items on " << c.m;

    SelectionComponent g;
    g.init(numbered(12), grid_options(5, 2));
    EXPECT_EQ(g.get_pages(), 2);
    auto page0 = cell_texts(g);
    EXPECT_EQ(page0[0], "Item 0");
    EXPECT_EQ(page0[8], "Item 8");
    EXPECT_EQ(page0[9], ">> 2/2");

    g.label_clicked(g.get_cell(9), g.get_cell(9)->getText(), 0, false);
    EXPECT_EQ(g.get_page(), 1);
    auto page1 = cell_texts(g);
    EXPECT_EQ(page1[0], "<< 1/2");
    EXPECT_EQ(page1[1], "Item 9");
    EXPECT_EQ(page1[3], "Item 11");
    EXPECT_EQ(page1[4], "");

    // Shift over "<<" reads "First", which goes to page 0.
    EXPECT_EQ(g.get_cell(0)->get_text(juce::ModifierKeys(juce::ModifierKeys::shiftModifier), false), "First");
    g.label_clicked(g.get_cell(0), "First", juce::ModifierKeys::shiftModifier, false);
    EXPECT_EQ(g.get_page(), 0);

    // Selecting an item on another page turns to that page.
    g.set_selected_item_index(10, false);
    EXPECT_EQ(g.get_page(), 1);
}

TEST(SelectionGridPaging, OneOrTwoCellsShowOneItemPerPageWithoutPagingCells)
{
    for (int cells : { 1, 2 })
    {
        SelectionComponent g;
        g.init(numbered(5), grid_options(cells, 1));
        EXPECT_EQ(g.get_pages(), 5);
        g.set_selected_item_index(3, false);
        EXPECT_EQ(g.get_page(), 3);
        EXPECT_EQ(g.get_cell(0)->getText(), "Item 3");
        for (int i = 0; i < cells; ++i)
        {
            EXPECT_FALSE(g.get_cell(i)->getText().startsWith("<<"));
            EXPECT_FALSE(g.get_cell(i)->getText().startsWith(">>"));
        }
    }
    EXPECT_EQ(SelectionComponent::page_of(4, 2), 4);
    EXPECT_EQ(SelectionComponent::page_of(11, 10), 1);
    EXPECT_EQ(SelectionComponent::page_of(8, 10), 0);
    EXPECT_EQ(SelectionComponent::page_of(17, 10), 2);
}

TEST(SelectionGridText, WrapsAtWordsAndCharacterLimits)
{
    struct Case
    {
        const char* text;
        int width;
        const char* wrapped;
    };
    const Case cases[] = {
        { "abcd efgh ijklm", 8, "abcd\nefgh\nijklm" },
        { "abcdefghij", 4, "abcd\nefgh\nij" },
        { "abcdefgh", 4, "abcd\nefgh" }, // no break after an exactly full last line
        { "abc de fg", 8, "abc de\nfg" },
        { "ab cdefgh", 8, "ab cdefg\nh" }, // a space before three characters does not break
        { "no wrap", -1, "no wrap" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SelectionComponent::wrap_text(c.text, c.width), c.wrapped) << c.text;
}

TEST(SelectionGridText, CaptionsTakeThePrefixBeforeTheColon)
{
    auto o = grid_options(2, 1);
    o.captions = true;
    SelectionComponent g;
    g.init({ " Osc 1 : Saw ", "Plain" }, o);
    EXPECT_EQ(g.get_cell(0)->getText(), "Saw");
    EXPECT_EQ(g.get_caption(0)->getText(), "Osc 1");
    EXPECT_EQ(g.get_cell(1)->getText(), "Plain");
    EXPECT_EQ(g.get_caption(1)->getText(), "");
}

TEST(SelectionGridSelect, MultiSelectTogglesOrExtendsAList)
{
    auto o = grid_options(4, 2);
    o.multi_select = true;
    SelectionComponent toggles;
    toggles.init(numbered(8), o);
    toggles.label_clicked(toggles.get_cell(2), "Item 2", 0, false);
    toggles.label_clicked(toggles.get_cell(2), "Item 2", 0, false);
    toggles.label_clicked(toggles.get_cell(3), "Item 3", 0, false);
    EXPECT_FALSE(toggles.get_item_flags()[2]);
    EXPECT_TRUE(toggles.get_item_flags()[3]);

    o.list_style = true;
    SelectionComponent list;
    list.init(numbered(8), o);
    list.label_clicked(list.get_cell(2), "Item 2", 0, false);
    list.label_clicked(list.get_cell(5), "Item 5", juce::ModifierKeys::shiftModifier, false);
    juce::String flags;
    for (bool f : list.get_item_flags())
        flags << (f ? "1" : "0");
    EXPECT_EQ(flags, "00111100");
    list.label_clicked(list.get_cell(7), "Item 7", 0, false); // a plain click selects one
    flags.clear();
    for (bool f : list.get_item_flags())
        flags << (f ? "1" : "0");
    EXPECT_EQ(flags, "00000001");

    // A right click asks about the clicked item, selected or not, and keeps the selection.
    Selection_Recording r;
    list.listener = &r;
    list.inactive = false;
    list.label_clicked(list.get_cell(3), "Item 3", juce::ModifierKeys::rightButtonModifier, false);
    list.label_clicked(list.get_cell(7), "Item 7", juce::ModifierKeys::rightButtonModifier, false);
    EXPECT_EQ(r.clicks, juce::StringArray({ "3:Item 3", "7:Item 7" }));
    flags.clear();
    for (bool f : list.get_item_flags())
        flags << (f ? "1" : "0");
    EXPECT_EQ(flags, "00000001");
    EXPECT_EQ(list.item_at(list.get_cell(5)->getBounds().getCentre()), 5);
    EXPECT_EQ(list.item_at({ -5, -5 }), -1);
}

TEST(SelectionGridColours, MappedAndEmptyCellsFollowTheColourRules)
{
    auto o = grid_options(3, 1);
    SelectionComponent g;
    g.colour_map_callback = [](const juce::StringArray&, int, int) {
        return juce::Array<juce::Colour>{ juce::Colour(255, 255, 0), juce::Colours::transparentBlack,
                                          juce::Colours::transparentBlack };
    };
    g.init({ "Yellow", "Plain", "" }, o);
    g.set_selected_item_index(1, false);

    auto* yellow = g.get_cell(0);
    EXPECT_EQ(yellow->findColour(juce::Label::backgroundColourId), juce::Colour(255, 255, 0));
    EXPECT_EQ(yellow->findColour(juce::Label::textColourId), juce::Colours::black);
    EXPECT_EQ(g.get_cell(1)->findColour(juce::Label::backgroundColourId), juce::Colour(0xffe0e0e0u));

    auto* empty = g.get_cell(2);
    EXPECT_FALSE(empty->isEnabled());
    const auto base = g.normal_colour;
    const auto expected =
        juce::Colour((juce::uint8)(base.getRed() / 1.4f), (juce::uint8)(base.getGreen() / 1.4f),
                     (juce::uint8)(base.getBlue() / 1.4f), base.getAlpha());
    EXPECT_EQ(empty->findColour(juce::Label::backgroundColourId), expected);
}

TEST(SelectionGridSelect, EscapeReportsADismissal)
{
    SelectionComponent g;
    Selection_Recording r;
    g.listener = &r;
    g.init(numbered(4), grid_options(2, 2));
    EXPECT_TRUE(g.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    tonvane_test::drain_messages();
    EXPECT_EQ(r.clicks.joinIntoString(","), "-1:");

    // A click reports only once the grid is active.
    r.clicks.clear();
    g.label_clicked(g.get_cell(1), "Item 1", 0, false);
    EXPECT_TRUE(r.clicks.isEmpty());
    g.inactive = false;
    g.label_clicked(g.get_cell(3), "Item 3", 0, false);
    EXPECT_EQ(r.clicks.joinIntoString(","), "3:Item 3");
}

TEST(SelectionGridSelect, DraggingPaintsTheInverseOfTheFirstCell)
{
    auto o = grid_options(4, 1);
    o.multi_select = true;
    o.cells_ignore_mouse = true;
    SelectionComponent g;
    g.init(numbered(4), o);
    g.setBounds(0, 0, 400, 40);
    g.do_flex_layout(true);
    auto at_cell = [&](int i, bool start) {
        const auto p = g.get_cell(i)->getBounds().getCentre().toFloat();
        const juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), p, {}, 1.0f, 0, 0, 0, 0, &g, &g,
                                 juce::Time(), p, juce::Time(), 1, false);
        g.process_drag(e, start);
    };
    at_cell(1, true); // flag 1 is off: the drag paints "on"
    at_cell(2, false);
    at_cell(3, false);
    juce::String flags;
    for (bool f : g.get_item_flags())
        flags << (f ? "1" : "0");
    EXPECT_EQ(flags, "0111");

    at_cell(2, true); // now on: the drag paints "off"
    at_cell(3, false);
    flags.clear();
    for (bool f : g.get_item_flags())
        flags << (f ? "1" : "0");
    EXPECT_EQ(flags, "0100");
}
