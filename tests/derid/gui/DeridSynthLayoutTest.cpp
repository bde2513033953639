// The synth page as data: its catalogue against the edition's table, its header metrics, the
// ping parsing, and its layout, visibility and expand/collapse rules.
#include "derid/gui/DeridSynthLayout.h"

#include "gui/panels/UIComponent_Section.h"
#include "support/DeridTable.h"

#include <gtest/gtest.h>

#include <set>

using namespace nep_tv::Derid::synth_page;

//==============================================================================================
// Catalogue.

TEST(DeridSynthCatalogue, SectionNumbersOfEveryPanel)
{
    // The first and last instance of each family are listed here, together with the single panels.
    // The set comparison below covers the numbers in between.
    const std::pair<Panel, int> cases[] = {
        { Panel::osc1, 0 },     { Panel::osc3, 2 },      { Panel::filter1, 3 },  { Panel::filter2, 4 },
        { Panel::env1, 5 },     { Panel::env5, 9 },      { Panel::lfo1, 10 },    { Panel::lfo5, 14 },
        { Panel::mutant1, 15 }, { Panel::mutant4, 18 },  { Panel::ring_noise, 19 }, { Panel::mixer, 20 },
        { Panel::amp, 21 },     { Panel::pre_fx, 22 },   { Panel::post_fx, 23 }, { Panel::delay, 24 },
        { Panel::reverb, 25 },  { Panel::arp, 26 },      { Panel::voice, 27 },   { Panel::system, 28 },
        { Panel::ribbon, 69 },
    };
    for (auto [p, n] : cases)
        EXPECT_EQ(panel_entry(p).section, n) << panel_entry(p).title;

    // 0..28 each once, then the ribbon's 69; 29 belongs to no panel.
    std::set<int> numbers;
    // The set drops duplicates, so comparing it with the expected numbers proves that none is
    // missing or extra. With 30 panels and 30 expected numbers, it also means that no two panels
    // share one.
    for (const auto& e : panel_catalogue())
        numbers.insert(e.section);
    std::set<int> expected;
    for (int i = 0; i <= 28; ++i)
        expected.insert(i);
    expected.insert(69);
    EXPECT_EQ(numbers, expected);
    // The macro and modulation strips use the numbers from 29 to 68, so looking up 29 has to give
    // an empty result and not a neighbouring panel.
    EXPECT_FALSE(panel_of_section(29).has_value());
    EXPECT_EQ(panel_of_section(69), Panel::ribbon);
}

TEST(DeridSynthCatalogue, ThirtyPanelsInListOrderAndBuildOrder)
{
    // Both sizes are asserted before the loop, which indexes titles and the catalogue by the same
    // counter.
    ASSERT_EQ(num_panels, 30);
    ASSERT_EQ((int) panel_catalogue().size(), 30);
    const char* titles[] = { "Osc 1",    "Osc 2",    "Osc 3",    "Env 1",    "Env 2",   "Env 3",   "Env 4",
                             "Env 5",    "LFO 1",    "LFO 2",    "LFO 3",    "LFO 4",   "LFO 5",   "Filter 1",
                             "Filter 2", "Mutant 1", "Mutant 2", "Mutant 3", "Mutant 4", "Pre FX", "Delay",
                             "Reverb",   "Post FX",  "Mixer",    "Voice",    "Arp",     "Amp",     "Ribbon",
                             "System",   "Ring Noise" };
    // The value of each Panel must equal its position in the catalogue. The shown() helper further
    // down depends on this numbering when it casts a loop index to Panel, so a new panel has to be
    // added to the enum and the catalogue at the same place.
    for (int i = 0; i < num_panels; ++i)
    {
        EXPECT_EQ(panel_catalogue()[(size_t) i].title, titles[i]);
        EXPECT_EQ((int) panel_catalogue()[(size_t) i].panel, i);
    }
    EXPECT_EQ(panel_entry(Panel::mutant4).prefix, "/mutant4");
    EXPECT_EQ(panel_entry(Panel::lfo3).prefix, "/lfo3");

    // Built: the instance types, then the page's own panels with the FX panels between them.
    const auto& order = build_order();
    // The size is checked first because the tail below starts at begin() + 19, which would be out
    // of range on a shorter list.
    ASSERT_EQ(order.size(), 30u);
    // These are the first instances of the families. With 3 oscillators, 5 envelopes, 5 LFOs, 2
    // filters and 4 mutants the runs start at 0, 3, 8, 13 and 15, and the remaining eleven panels
    // start at 19.
    EXPECT_EQ(order[0], Panel::osc1);
    EXPECT_EQ(order[3], Panel::env1);
    EXPECT_EQ(order[8], Panel::lfo1);
    EXPECT_EQ(order[13], Panel::filter1);
    EXPECT_EQ(order[15], Panel::mutant1);
    const std::vector<Panel> tail(order.begin() + 19, order.end());
    EXPECT_EQ(tail, (std::vector<Panel>{ Panel::arp, Panel::amp, Panel::voice, Panel::ribbon, Panel::ring_noise,
                                         Panel::pre_fx, Panel::delay, Panel::reverb, Panel::post_fx, Panel::mixer,
                                         Panel::system }));
    // A set of 30 out of a list of 30 means that no panel is built twice, and so none is left out.
    EXPECT_EQ(std::set<Panel>(order.begin(), order.end()).size(), 30u);
}

TEST(DeridSynthCatalogue, PageBuiltPanelsCarryTheirButtonsAndAB)
{
    // The total is pinned on its own, so marking a further panel as built by the page fails here
    // even if its other fields are right.
    int page_built = 0;
    for (const auto& e : panel_catalogue())
        page_built += e.built_by_page ? 1 : 0;
    EXPECT_EQ(page_built, 9);
    for (auto p : { Panel::arp, Panel::amp, Panel::ring_noise })
        EXPECT_FALSE(panel_entry(p).has_ab) << panel_entry(p).title;
    for (auto p : { Panel::voice, Panel::ribbon, Panel::delay, Panel::reverb, Panel::mixer, Panel::system })
        EXPECT_TRUE(panel_entry(p).has_ab) << panel_entry(p).title;

    // The order of these buttons is part of the behaviour, because a press is reported by index.
    // The press tests below rely on 0 for "Arp", 1 for "Voice", 2 for "Ribbon/System" and 3 for
    // "Macro/Mod".
    const auto& mixer = panel_entry(Panel::mixer).header_buttons;
    ASSERT_EQ(mixer.size(), 4u);
    const std::pair<const char*, float> mixer_buttons[] = { { "Arp", 1.0f },
                                                           { "Voice", 1.5f },
                                                           { "Ribbon/System", 3.0f },
                                                           { "Macro/Mod", 2.5f } };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(mixer[i].name, mixer_buttons[i].first);
        EXPECT_EQ(mixer[i].width, mixer_buttons[i].second);
    }
    // The panels that can replace the mixer in its cell have a single button leading back to it.
    // It reports index 0, as the presses on "/voice", "/arp" and "/system" show below.
    for (auto p : { Panel::arp, Panel::voice, Panel::ribbon, Panel::system })
    {
        ASSERT_EQ(panel_entry(p).header_buttons.size(), 1u);
        EXPECT_EQ(panel_entry(p).header_buttons[0].name, "Mixer");
        EXPECT_EQ(panel_entry(p).header_buttons[0].width, 1.5f);
    }
    for (auto p : { Panel::amp, Panel::ring_noise, Panel::delay, Panel::reverb })
        EXPECT_TRUE(panel_entry(p).header_buttons.empty());
}

/** The counts the catalogue expects are the counts the edition's table binds under each
    prefix, with the firmware switch off and on. */
TEST(DeridSynthCatalogue, ExpectedControlCountsMatchTheTable)
{
    struct Hand
    {
        Panel panel;
        int off, on;
    };
    // These counts are written out so that an error shared by the catalogue and the table cannot
    // hide. The firmware switch adds nine controls to the voice panel, two to an LFO, and one each
    // to the arpeggiator, an envelope and the two oscillators listed; the other panels here keep
    // their count.
    const Hand by_hand[] = {
        { Panel::arp, 15, 16 },    { Panel::voice, 40, 49 }, { Panel::env1, 23, 24 },  { Panel::env5, 23, 24 },
        { Panel::filter1, 12, 12 }, { Panel::filter2, 8, 8 }, { Panel::osc1, 22, 23 }, { Panel::osc3, 4, 5 },
        { Panel::lfo2, 78, 80 },   { Panel::mutant3, 16, 16 }, { Panel::amp, 3, 3 },   { Panel::ribbon, 16, 16 },
        { Panel::ring_noise, 4, 4 }, { Panel::delay, 8, 8 },  { Panel::reverb, 7, 7 }, { Panel::mixer, 16, 16 },
        { Panel::system, 5, 5 },   { Panel::pre_fx, 9, 9 },  { Panel::post_fx, 9, 9 },
    };
    for (const auto& h : by_hand)
    {
        EXPECT_EQ(expected_controls(panel_entry(h.panel), false), h.off) << panel_entry(h.panel).title;
        EXPECT_EQ(expected_controls(panel_entry(h.panel), true), h.on) << panel_entry(h.panel).title;
    }

    for (bool os2 : { false, true })
    {
        // The table is built anew for each firmware setting, since the setting changes which
        // parameters exist. The count for a prefix is then compared with what the catalogue
        // expects for the same setting.
        tonvane_test::Derid_Table table(os2);
        for (const auto& e : panel_catalogue())
            EXPECT_EQ(nep_gui::UIComponent_Section::parameters_for_prefix(table.params, e.prefix).size(),
                      expected_controls(e, os2))
                << e.prefix << " os2 " << os2;
        for (int i = 0; i < macro_strip().items(); ++i)
        {
            EXPECT_EQ(nep_gui::UIComponent_Section::parameters_for_prefix(table.params, macro_strip().item_prefix(i))
                          .size(),
                      macro_strip().controls)
                << macro_strip().item_prefix(i);
            // Macro i and destination d count from 0, while the prefix they produce counts from 1.
            // Each destination must bind exactly four parameters under its own prefix.
            for (int d = 0; d < macro_tabs * macro_dests_per_tab; ++d)
                EXPECT_EQ(nep_gui::UIComponent_Section::parameters_for_prefix(table.params,
                                                                             macro_assignment_prefix(i, d))
                              .size(),
                          4)
                    << macro_assignment_prefix(i, d);
        }
        // Prefixes have to match as whole path segments. A plain comparison of leading text would
        // count "/mod10" to "/mod19" under "/mod1" and make the first slot's total too high.
        for (int i = 0; i < mod_strip().items(); ++i)
            EXPECT_EQ(nep_gui::UIComponent_Section::parameters_for_prefix(table.params, mod_strip().item_prefix(i))
                          .size(),
                      mod_strip().controls)
                << mod_strip().item_prefix(i);
    }
}

TEST(DeridSynthCatalogue, MacroAndModStrips)
{
    const auto& m = macro_strip();
    // The component name is a C string, so it is compared by content with STREQ; EXPECT_EQ would
    // compare the pointers.
    EXPECT_STREQ(m.component_name, "Macros");
    EXPECT_EQ(m.columns, 4);
    EXPECT_EQ(m.rows, 2);
    EXPECT_EQ(m.items(), 8);
    EXPECT_EQ(m.margin, 5);
    // Item indices count from 0, names and titles from 1: item 0 is "/m1" and item 7 is "Macro 8".
    EXPECT_EQ(m.item_prefix(0), "/m1");
    EXPECT_EQ(m.item_title(7), "Macro 8");
    // The eight macros take sections 29 to 36, directly after the last of the consecutive panel
    // sections, 28. The modulation slots go on from 37 to 68, which is 37 + 31.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(m.section(i), 29 + i);
    // The second argument is the tab: 0 gives the suffix "desta" and 1 gives "destb". The
    // assignment prefix below instead numbers a macro's destinations straight through, without
    // regard to tabs.
    EXPECT_EQ(macro_tab_prefix(0, 0), "/m1/desta");
    EXPECT_EQ(macro_tab_prefix(7, 1), "/m8/destb");
    EXPECT_EQ(macro_tab_title(1), "Dest B");
    EXPECT_EQ(macro_assignment_prefix(0, 0), "/m1t1");
    EXPECT_EQ(macro_assignment_prefix(7, 7), "/m8t8");

    const auto& s = mod_strip();
    EXPECT_STREQ(s.component_name, "Mods");
    EXPECT_EQ(s.columns, 8);
    EXPECT_EQ(s.rows, 4);
    EXPECT_EQ(s.items(), 32);
    EXPECT_EQ(s.margin, 5);
    EXPECT_EQ(s.section(0), 37);
    EXPECT_EQ(s.section(31), 68);
    EXPECT_EQ(s.item_prefix(11), "/mod12");
    EXPECT_EQ(s.item_title(0), "Mod 1");
    EXPECT_EQ(s.title_combo_width, 48);
    EXPECT_EQ(s.header_button_width, 32);
    // The strips' numbers sit between the sections and the ribbon's 69.
    for (int i = 0; i < 32; ++i)
        EXPECT_FALSE(panel_of_section(s.section(i)).has_value());
}

TEST(DeridSynthCatalogue, ExIndexAndFamilies)
{
    // Each case holds the family, its group prefix, the index its "Ex" button reports and its
    // first section. The "Ex" index equals the number of instances, and each first section is the
    // previous one plus that count, for example 5 + 5 = 10 for the LFOs.
    const std::tuple<Family, const char*, int, int> cases[] = {
        { Family::osc, "/osc", 3, 0 },   { Family::filter, "/filter", 2, 3 }, { Family::env, "/env", 5, 5 },
        { Family::lfo, "/lfo", 5, 10 },  { Family::mutant, "/mutant", 4, 15 },
    };
    for (auto [f, prefix, ex, first] : cases)
    {
        EXPECT_EQ(family_info(f).ex_index(), ex) << prefix;
        EXPECT_EQ(family_info(f).first_section, first) << prefix;
        EXPECT_EQ(family_of_group(prefix), f);
    }
    // A group that is no family gives an empty result. "/osc0" matters because ping_target()
    // returns it unchanged for a name with the number 0, and it must not be taken for the
    // oscillators.
    EXPECT_FALSE(family_of_group("/voice").has_value());
    EXPECT_FALSE(family_of_group("/osc0").has_value());
    // Building the fourth mutant: prefix /mutant4, title Mutant 4, section 18.
    EXPECT_EQ(family_info(Family::mutant).instance_prefix(3), "/mutant4");
    EXPECT_EQ(family_info(Family::mutant).instance_title(3), "Mutant 4");
}

//==============================================================================================
// Header metrics, header buttons and pings.

TEST(DeridSectionHeader, MetricsPerForm)
{
    const auto desk = header_metrics(false);
    EXPECT_EQ(desk.label_font_size, 30);
    EXPECT_EQ(desk.label_height_adjust, 0);
    EXPECT_EQ(desk.button_font_size, 11);
    EXPECT_EQ(desk.button_width, 32);
    EXPECT_EQ(desk.header_height(), 30);
    // Only the button font and the button width differ between the two forms; the label keeps its
    // size and adjustment.
    const auto touch = header_metrics(true);
    EXPECT_EQ(touch.label_font_size, 30);
    EXPECT_EQ(touch.label_height_adjust, 0);
    EXPECT_EQ(touch.button_font_size, 15);
    EXPECT_EQ(touch.button_width, 40);
}

TEST(DeridSectionHeader, MacroAndModSlotMetricsPerViewAndForm)
{
    struct Case
    {
        bool single, tablet, top_left;
        int label_font, adjust, button_font, button_width;
    };
    // In the single view neither the tablet nor the corner flag changes the result. In the full
    // view the tablet has larger text, and the top left slot there has buttons of 18 in place of
    // 46. Without the tablet the corner flag has no effect.
    const Case cases[] = {
        { true, false, false, 30, 0, 11, 32 },  { true, true, true, 30, 0, 11, 32 },
        { false, false, false, 20, 1, 16, 40 }, { false, false, true, 20, 1, 16, 40 },
        { false, true, false, 25, 1, 20, 46 },  { false, true, true, 25, 1, 20, 18 },
    };
    for (const auto& c : cases)
    {
        const auto m = slot_header_metrics(c.single, c.tablet, c.top_left);
        // The message prints the three flags as digits, so a failure marked 011 is the full view
        // on a tablet in the top left slot.
        const auto where = ::testing::Message() << c.single << c.tablet << c.top_left;
        EXPECT_EQ(m.label_font_size, c.label_font) << where;
        EXPECT_EQ(m.label_height_adjust, c.adjust) << where;
        EXPECT_EQ(m.button_font_size, c.button_font) << where;
        EXPECT_EQ(m.button_width, c.button_width) << where;
    }
}

TEST(DeridSectionHeader, InstanceButtons)
{
    // The list depends on the number of instances: "Auto", one button for each instance, then
    // "Ex". Once expanded, only "X" is left, whatever the count.
    EXPECT_EQ(instance_header_buttons(false, 2), (juce::StringArray{ "Auto", "1", "2", "Ex" }));
    EXPECT_EQ(instance_header_buttons(false, 5), (juce::StringArray{ "Auto", "1", "2", "3", "4", "5", "Ex" }));
    // "X" is at position 0 and therefore reports -1, the same index as "Auto". A press handler has
    // to look at the expanded state to tell the two apart.
    EXPECT_EQ(instance_header_buttons(true, 5), (juce::StringArray{ "X" }));
    // The reported index of a button is its position less one: "Ex" of the filters reports 2.
    EXPECT_EQ(instance_header_buttons(false, 2).indexOf("Ex") - 1, family_info(Family::filter).ex_index());
}

TEST(DeridSectionHeader, PingTargets)
{
    struct Case
    {
        const char* name;
        const char* group;
        int index;
        bool mod;
    };
    // The number after the first segment's letters becomes an index counting from 0, so "/lfo3"
    // gives 2 and "/mod12" gives 11 with both digits read. A segment with no number, or with the
    // number 0, keeps its full text as the group and reports -1. In "/3x/y" the digit follows the
    // slash at once, which leaves "/" as the group.
    const Case cases[] = {
        { "/lfo3/rate", "/lfo", 2, false },   { "/mod12/depth", "/mod", 11, true },
        { "/osc0/wave", "/osc0", -1, false }, { "/voice/glide", "/voice", -1, false },
        { "/osc2/mode", "/osc", 1, false },   { "/3x/y", "/", 2, false },
    };
    for (const auto& c : cases)
    {
        const auto t = ping_target(c.name);
        EXPECT_EQ(t.group, c.group) << c.name;
        EXPECT_EQ(t.index, c.index) << c.name;
        EXPECT_EQ(t.mod_slot, c.mod) << c.name;
    }
}

//==============================================================================================
// Layout.

namespace
{
// A page of 1000 x 800 makes four rows of exactly 200, so rounding shows only in the horizontal
// edges.
const juce::Rectangle<int> page_rect(0, 0, 1000, 800);
}

TEST(DeridSynthPageLayout, DefaultGrid)
{
    Page_State s;
    const auto l = desktop_layout(page_rect, s);
    // Four rows of 200; the right margins of 2 come out of the flexible widths (996 shared
    // 2 : 2 : 1 is 398.4, 398.4, 199.2; edges are truncated).
    EXPECT_EQ(l.at(Panel::osc1), juce::Rectangle<int>(0, 0, 398, 200));
    // Positions are summed as fractions and cut only at the end. The second cell starts at 398.4 +
    // 2 = 400.4 and ends at 798.8, which gives x = 400 and a width of 398. Rounding the widths
    // first would let later cells drift.
    EXPECT_EQ(l.at(Panel::mutant1), juce::Rectangle<int>(400, 0, 398, 200));
    EXPECT_EQ(l.at(Panel::ring_noise), juce::Rectangle<int>(800, 0, 200, 200));
    EXPECT_EQ(l.at(Panel::mixer).getY(), 200);
    EXPECT_EQ(l.at(Panel::amp).getY(), 400);
    EXPECT_EQ(l.at(Panel::pre_fx).getY(), 600);
    for (auto p : { Panel::osc1, Panel::mixer, Panel::amp, Panel::pre_fx })
        EXPECT_EQ(l.at(p).getHeight(), 200);
    // Row 3: the amplifier a fifth, envelope 1 and LFO 1 two fifths each (996 shared: 199.2,
    // then 201.2 .. 599.6).
    EXPECT_EQ(l.at(Panel::amp).getWidth(), 199);
    EXPECT_EQ(l.at(Panel::env1), juce::Rectangle<int>(201, 400, 398, 200));
    EXPECT_EQ(l.at(Panel::lfo1).getX(), l.at(Panel::env1).getRight() + 2);
    // Stacked instances share the first instance's cell; the mixer cell is shared.
    EXPECT_EQ(l.at(Panel::osc3), l.at(Panel::osc1));
    // Instances of a family have equal rectangles and lie on top of each other, so this layout is
    // usable only together with visibility(), which shows one of them at a time.
    EXPECT_EQ(l.at(Panel::env5), l.at(Panel::env1));
    EXPECT_EQ(l.at(Panel::lfo4), l.at(Panel::lfo1));
    EXPECT_EQ(l.at(Panel::filter2), l.at(Panel::filter1));
    EXPECT_EQ(l.at(Panel::mutant4), l.at(Panel::mutant1));
    EXPECT_EQ(l.at(Panel::voice), l.at(Panel::mixer));
    EXPECT_EQ(l.at(Panel::arp), l.at(Panel::mixer));
    // Ribbon and system are the exception in the shared cell: they are shown together, so they
    // divide the cell between them with a gap of 2.
    EXPECT_EQ(l.at(Panel::ribbon).getX(), l.at(Panel::mixer).getX());
    EXPECT_EQ(l.at(Panel::system).getRight(), l.at(Panel::mixer).getRight());
    EXPECT_EQ(l.at(Panel::ribbon).getRight() + 2, l.at(Panel::system).getX());

    // Without a system panel the ribbon takes the cell less its margin.
    s.has_system = false;
    const auto alone = desktop_layout(page_rect, s);
    EXPECT_EQ(alone.at(Panel::ribbon).getWidth(), alone.at(Panel::mixer).getWidth() - 2);
}

TEST(DeridSynthPageLayout, ExpandedTypesSpreadOverTheirRows)
{
    Page_State s;
    s.expanded[(size_t) Family::osc] = true;
    s.expanded[(size_t) Family::env] = true;
    auto l = desktop_layout(page_rect, s);
    // Three columns each give up a right margin of 2, so 994 is shared and each gets 331.33. The
    // last one ends at 3 * 331.33 + 4 = 998, leaving its own margin before the page edge.
    EXPECT_EQ(l.at(Panel::osc1), juce::Rectangle<int>(0, 0, 331, 200));
    EXPECT_EQ(l.at(Panel::osc3).getRight(), 998);
    // Five envelopes need two rows: the first two share row 3 at (1000 - 4) / 2 = 498 each, and
    // the other three take row 4, which otherwise holds the FX panels.
    EXPECT_EQ(l.at(Panel::env1), juce::Rectangle<int>(0, 400, 498, 200));
    EXPECT_EQ(l.at(Panel::env2).getX(), 500);
    EXPECT_EQ(l.at(Panel::env3).getY(), 600);
    EXPECT_EQ(l.at(Panel::env5).getRight(), 998);

    // The state is reset so that the expanded oscillators and envelopes do not affect the next
    // layout.
    s = {};
    s.expanded[(size_t) Family::filter] = true;
    s.expanded[(size_t) Family::mutant] = true;
    l = desktop_layout(page_rect, s);
    const auto grid = desktop_layout(page_rect, {});
    // An expanded second filter takes over the cell of the LFOs in the normal grid. That is why
    // the press tests expect expanding the filters to collapse the LFOs.
    EXPECT_EQ(l.at(Panel::filter2), grid.at(Panel::lfo1));
    EXPECT_EQ(l.at(Panel::mutant1).getX(), 0);
    EXPECT_EQ(l.at(Panel::mutant4).getRight(), 998);
    // Four columns with a margin of 2 each leave 992, so each mutant is 248 wide.
    EXPECT_EQ(l.at(Panel::mutant2).getWidth(), 248);

    // A page with no height still gives rows of height 0, never negative.
    s.expanded[(size_t) Family::osc] = true;
    l = desktop_layout({ 0, 0, 500, 0 }, s);
    EXPECT_EQ(l.at(Panel::osc2).getHeight(), 0);
}

TEST(DeridSynthPageLayout, StripBounds)
{
    const juce::Rectangle<int> mixer(0, 200, 600, 200);
    const auto single = strip_bounds(true, mixer, page_rect);
    // In the single view both strips share the mixer's cell, two thirds for the macros and one
    // third for the modulation slots: 400 and 200 of 600.
    EXPECT_EQ(single.macros, juce::Rectangle<int>(0, 200, 400, 200));
    EXPECT_EQ(single.mods, juce::Rectangle<int>(400, 200, 200, 200));
    // The page passed in starts at 10, 10 but the result starts at 0, 0, so the full view is given
    // in the page's own coordinates. Both strips get the same rectangle, which works because the
    // visibility rules never show both in the full view.
    const auto whole = strip_bounds(false, mixer, { 10, 10, 1000, 800 });
    EXPECT_EQ(whole.macros, juce::Rectangle<int>(0, 0, 1000, 800));
    EXPECT_EQ(whole.mods, whole.macros);
}

//==============================================================================================
// Visibility.

namespace
{
// Turns the visibility flags into a set of panels, so that a test compares the complete picture:
// an extra visible panel fails just like a missing one. The cast relies on Panel values running
// from 0 in catalogue order.
std::set<Panel> shown(const Page_State& s, Form form = Form::desktop)
{
    const auto v = visibility(s, form);
    std::set<Panel> out;
    for (int i = 0; i < num_panels; ++i)
        if (v.panel[(size_t) i])
            out.insert((Panel) i);
    return out;
}
} // namespace

TEST(DeridSynthPageVisibility, DesktopTable)
{
    // Each case starts from a default state, changes it through set and lists all panels that must
    // then be visible.
    struct Case
    {
        const char* what;
        std::function<void(Page_State&)> set;
        std::set<Panel> visible;
    };
    using P = Panel;
    const std::set<P> fx{ P::pre_fx, P::delay, P::reverb, P::post_fx };
    // Both sets are taken by value, so adding to a leaves the shared fx set unchanged for the
    // cases that follow.
    auto with = [](std::set<P> a, std::set<P> b) {
        a.insert(b.begin(), b.end());
        return a;
    };
    const std::set<P> defaults = with(fx, { P::osc1, P::mutant1, P::ring_noise, P::mixer, P::filter1, P::amp,
                                            P::env1, P::lfo1 });
    // Builds a setter for one family. The inner lambda copies f, since it is stored in the case
    // and called after ex() has returned.
    auto ex = [](Family f) { return [f](Page_State& s) { s.expanded[(size_t) f] = true; }; };
    // The page numbers count from 0 in the order oscillator, filter, envelope, LFO, mutant, so {
    // 2, 1, 4, 3, 3 } selects osc3, filter2, env5, lfo4 and mutant4. Expanded envelopes or LFOs
    // spread over rows 3 and 4, so the amplifier, the other of these two families and the FX
    // panels disappear.
    const Case cases[] = {
        { "default", [](Page_State&) {}, defaults },
        { "pages", [](Page_State& s) { s.page = { 2, 1, 4, 3, 3 }; },
          with(fx, { P::osc3, P::mutant4, P::ring_noise, P::mixer, P::filter2, P::amp, P::env5, P::lfo4 }) },
        { "oscillators expanded", ex(Family::osc),
          with(fx, { P::osc1, P::osc2, P::osc3, P::mixer, P::filter1, P::amp, P::env1, P::lfo1 }) },
        { "mutants expanded", ex(Family::mutant),
          with(fx, { P::mutant1, P::mutant2, P::mutant3, P::mutant4, P::mixer, P::filter1, P::amp, P::env1,
                     P::lfo1 }) },
        { "envelopes expanded", ex(Family::env),
          { P::osc1, P::mutant1, P::ring_noise, P::mixer, P::filter1, P::env1, P::env2, P::env3, P::env4,
            P::env5 } },
        { "envelopes expanded, filter 2 selected", [](Page_State& s) {
             // With the envelopes expanded, a filter is shown only while filter 1 is the selected
             // one. With filter 2 selected neither filter appears.
             s.expanded[(size_t) Family::env] = true;
             s.page_of(Family::filter) = 1;
         },
          { P::osc1, P::mutant1, P::ring_noise, P::mixer, P::env1, P::env2, P::env3, P::env4, P::env5 } },
        { "LFOs expanded", ex(Family::lfo),
          { P::osc1, P::mutant1, P::ring_noise, P::mixer, P::filter1, P::lfo1, P::lfo2, P::lfo3, P::lfo4,
            P::lfo5 } },
        { "filters expanded", ex(Family::filter),
          with(fx, { P::osc1, P::mutant1, P::ring_noise, P::mixer, P::filter1, P::filter2, P::amp, P::env1 }) },
        { "both envelopes and LFOs expanded", [](Page_State& s) {
             // Envelopes and LFOs claim the same rows when expanded. If both flags are set,
             // neither family is shown, and the amplifier and FX panels stay hidden too.
             s.expanded[(size_t) Family::env] = true;
             s.expanded[(size_t) Family::lfo] = true;
         },
          { P::osc1, P::mutant1, P::ring_noise, P::mixer, P::filter1 } },
        { "both oscillators and mutants expanded", [](Page_State& s) {
             // The same holds for oscillators and mutants in the top row: with both expanded the
             // row is empty, including the ring and noise panel, while the rows below are not
             // affected.
             s.expanded[(size_t) Family::osc] = true;
             s.expanded[(size_t) Family::mutant] = true;
         },
          with(fx, { P::mixer, P::filter1, P::amp, P::env1, P::lfo1 }) },
        { "arp", [](Page_State& s) { s.mixer_page = mixer_page_arp; },
          with(fx, { P::osc1, P::mutant1, P::ring_noise, P::arp, P::filter1, P::amp, P::env1, P::lfo1 }) },
        { "voice", [](Page_State& s) { s.mixer_page = mixer_page_voice; },
          with(fx, { P::osc1, P::mutant1, P::ring_noise, P::voice, P::filter1, P::amp, P::env1, P::lfo1 }) },
        { "ribbon and system", [](Page_State& s) { s.mixer_page = mixer_page_ribbon_system; },
          with(fx, { P::osc1, P::mutant1, P::ring_noise, P::ribbon, P::system, P::filter1, P::amp, P::env1,
                     P::lfo1 }) },
        { "ribbon without a system panel", [](Page_State& s) {
             s.mixer_page = mixer_page_ribbon_system;
             s.has_system = false;
         },
          with(fx, { P::osc1, P::mutant1, P::ring_noise, P::ribbon, P::filter1, P::amp, P::env1, P::lfo1 }) },
        { "single views", [](Page_State& s) { s.single_macro = s.single_mod = true; },
          with(fx, { P::osc1, P::mutant1, P::ring_noise, P::filter1, P::amp, P::env1, P::lfo1 }) },
        { "full macro view", [](Page_State& s) { s.show_macros = true; }, {} },
    };
    for (const auto& c : cases)
    {
        // A fresh state for each case keeps one case's changes out of the next.
        Page_State s;
        c.set(s);
        EXPECT_EQ(shown(s), c.visible) << c.what;
    }
}

TEST(DeridSynthPageVisibility, StripsAndTouchForms)
{
    Page_State s;
    EXPECT_FALSE(visibility(s, Form::desktop).macros);
    EXPECT_FALSE(visibility(s, Form::desktop).mods);
    // The single views are independent of the full ones: here both strips are visible at once,
    // side by side in the mixer's cell.
    s.single_macro = s.single_mod = true;
    EXPECT_TRUE(visibility(s, Form::desktop).macros);
    EXPECT_TRUE(visibility(s, Form::desktop).mods);
    s = {};
    s.show_mods = true;
    EXPECT_FALSE(visibility(s, Form::desktop).macros);
    EXPECT_TRUE(visibility(s, Form::desktop).mods);
    // Asking for both full views at the same time shows neither strip. Code that switches from one
    // to the other has to clear the first flag.
    s.show_macros = true;
    EXPECT_TRUE(visibility(s, Form::desktop).macros == false && visibility(s, Form::desktop).mods == false);

    const std::set<Panel> fx{ Panel::pre_fx, Panel::delay, Panel::reverb, Panel::post_fx };
    s = {};
    EXPECT_EQ(shown(s, Form::phone), fx);
    // The phone page shows only the FX panels, and expanding the LFOs hides even those, as on the
    // desktop.
    s.expanded[(size_t) Family::lfo] = true;
    EXPECT_TRUE(shown(s, Form::phone).empty());

    // Tablet: layout 1 shows the oscillators and the FX panels only; 2 everything but the
    // oscillators; 0 everything.
    s = {};
    // The tablet shows all instances of a family together, so layout 1 lists three oscillators
    // although none is expanded.
    s.mobile_layout = 1;
    auto one = fx;
    one.insert({ Panel::osc1, Panel::osc2, Panel::osc3 });
    EXPECT_EQ(shown(s, Form::tablet), one);
    s.mobile_layout = 2;
    EXPECT_EQ(shown(s, Form::tablet).size(), 27u);
    EXPECT_EQ(shown(s, Form::tablet).count(Panel::osc1), 0u);
    s.mobile_layout = 0;
    EXPECT_EQ(shown(s, Form::tablet).size(), 30u);
    // Expanding the envelopes brings the count from 30 down to 26, a drop equal to the number of
    // FX panels.
    s.expanded[(size_t) Family::env] = true;
    EXPECT_EQ(shown(s, Form::tablet).size(), 26u);
}

//==============================================================================================
// Header presses, expanding and collapsing.

TEST(DeridSynthPagePresses, InstanceButtonsExpandAndCollapse)
{
    Page_State s;
    // "Ex" on an oscillator expands them; the follow flags go off and the buttons are rebuilt.
    auto fx = header_press(s, "/osc", 3, true);
    EXPECT_TRUE(s.is_expanded(Family::osc));
    EXPECT_TRUE(fx.layout);
    EXPECT_TRUE(fx.visibility);
    // The size is asserted because the next line reads the first element. An entry pairs a family
    // with the state its follow flag should take.
    ASSERT_EQ(fx.follow.size(), 1u);
    EXPECT_EQ(fx.follow[0], std::make_pair(Family::osc, false));
    EXPECT_EQ(fx.rebuild_buttons, std::vector<Family>{ Family::osc });
    // Any press while expanded ("X" reports -1) collapses them and brings the selection back.
    fx = header_press(s, "/osc", -1, false);
    EXPECT_FALSE(s.is_expanded(Family::osc));
    // The press passed false, yet the follow flag comes back as true. When it collapses a family,
    // header_press() ignores the button's own state.
    EXPECT_EQ(fx.follow[0], std::make_pair(Family::osc, true));
    // The selected instance is not touched by expanding and collapsing, so the panel shown before
    // is shown again.
    EXPECT_EQ(s.page_of(Family::osc), 0);

    // "Ex" per type: index 3, 2, 5, 5, 4; anything beyond the instances does nothing.
    for (auto [f, ex] : { std::pair{ Family::osc, 3 }, { Family::filter, 2 }, { Family::env, 5 },
                          { Family::lfo, 5 }, { Family::mutant, 4 } })
    {
        Page_State t;
        header_press(t, family_info(f).prefix, ex, true);
        EXPECT_TRUE(t.is_expanded(f)) << family_info(f).prefix;
        // The second state is separate because the first is already expanded by now, and any press
        // on an expanded family would collapse it.
        Page_State u;
        const auto none = header_press(u, family_info(f).prefix, ex + 1, true);
        EXPECT_FALSE(u.is_expanded(f));
        EXPECT_FALSE(none.visibility);
    }

    // An instance button selects it; the instance already shown changes nothing.
    fx = header_press(s, "/lfo", 2, true);
    // The button index is the instance counted from 0, so 2 selects LFO 3. Only the visibility
    // changes, as stacked instances share one cell and need no new layout.
    EXPECT_EQ(s.page_of(Family::lfo), 2);
    EXPECT_TRUE(fx.visibility);
    EXPECT_FALSE(fx.layout);
    fx = header_press(s, "/lfo", 2, true);
    EXPECT_FALSE(fx.visibility);

    // "Auto" sets the follow flags only.
    fx = header_press(s, "/env", -1, false);
    EXPECT_FALSE(fx.layout);
    EXPECT_FALSE(fx.visibility);
    // On a collapsed family the index -1 means "Auto", and the flag passed on is the button's
    // state. The buttons stay as they are, because the family is neither expanded nor collapsed.
    EXPECT_EQ(fx.follow, (std::vector<std::pair<Family, bool>>{ { Family::env, false } }));
    EXPECT_TRUE(fx.rebuild_buttons.empty());

    // Expanding the filters collapses expanded LFOs; "/amp" collapses the LFOs too.
    header_press(s, "/lfo", 5, true);
    EXPECT_TRUE(s.is_expanded(Family::lfo));
    fx = header_press(s, "/filter", 2, true);
    EXPECT_TRUE(s.is_expanded(Family::filter));
    EXPECT_FALSE(s.is_expanded(Family::lfo));
    // The family that was pressed comes first and the one collapsed because of it second. Both
    // need new buttons, since each switches between the full row and the lone "X".
    EXPECT_EQ(fx.rebuild_buttons, (std::vector<Family>{ Family::filter, Family::lfo }));
    header_press(s, "/lfo", 5, true);
    // "/amp" is not an instance family, yet its press affects the LFOs. The filters, expanded just
    // before, have to remain so.
    header_press(s, "/amp", 0, true);
    EXPECT_FALSE(s.is_expanded(Family::lfo));
    EXPECT_TRUE(s.is_expanded(Family::filter));
}

TEST(DeridSynthPagePresses, MixerAreaAndSingleViews)
{
    Page_State s;
    // The index follows the mixer's header buttons: 0 for the arpeggiator, 1 for the voice, 2 for
    // ribbon and system. A press on index 0 of the panel shown instead returns to the mixer.
    header_press(s, "/mixer", 1, true); // "Voice"
    EXPECT_EQ(s.mixer_page, mixer_page_voice);
    header_press(s, "/voice", 0, true); // its "Mixer"
    EXPECT_EQ(s.mixer_page, mixer_page_mixer);
    header_press(s, "/mixer", 0, true);
    EXPECT_EQ(s.mixer_page, mixer_page_arp);
    header_press(s, "/arp", 0, true);
    EXPECT_EQ(s.mixer_page, mixer_page_mixer);
    header_press(s, "/mixer", 2, true);
    EXPECT_EQ(s.mixer_page, mixer_page_ribbon_system);
    header_press(s, "/system", 0, true);
    EXPECT_EQ(s.mixer_page, mixer_page_mixer);

    // "Macro/Mod" collapses every expanded type and shows both strips in the mixer cell.
    header_press(s, "/env", 5, true);
    header_press(s, "/osc", 3, true);
    auto fx = header_press(s, "/mixer", 3, true);
    EXPECT_TRUE(s.single_macro);
    EXPECT_TRUE(s.single_mod);
    // The page is still the mixer although its panel is hidden. The single view flags hide it, so
    // clearing them is enough to bring the cell back.
    EXPECT_EQ(s.mixer_page, mixer_page_mixer);
    EXPECT_FALSE(s.is_expanded(Family::env));
    EXPECT_FALSE(s.is_expanded(Family::osc));
    EXPECT_EQ(fx.single_views, true);
    // The envelopes were expanded first, but the oscillators are listed first. The order is that
    // of collapse_expanded() and not the order of the presses.
    EXPECT_EQ(fx.rebuild_buttons, (std::vector<Family>{ Family::osc, Family::env }));
    EXPECT_FALSE(visibility(s, Form::desktop).shown(Panel::mixer));
    // Any other mixer button turns both views off again.
    fx = header_press(s, "/mixer", 0, true);
    EXPECT_FALSE(s.single_macro);
    EXPECT_FALSE(s.single_mod);
    EXPECT_EQ(fx.single_views, false);

    // Unknown groups (a pinged "osc0") change nothing.
    const auto before = s.page;
    // The group matches neither a family nor a panel with a press rule, so the press must leave
    // the selection alone and ask for no update.
    fx = header_press(s, "/osc0", -1, true);
    EXPECT_FALSE(fx.visibility);
    EXPECT_EQ(s.page, before);
}

TEST(DeridSynthPagePresses, CollapseOrder)
{
    Page_State s;
    // The flags are set directly, because presses could not reach this state: expanding the
    // filters by a press collapses the LFOs.
    for (auto f : { Family::mutant, Family::env, Family::lfo, Family::filter, Family::osc })
        s.expanded[(size_t) f] = true;
    Page_Effects fx;
    collapse_expanded(s, fx);
    // Collapsing runs in a fixed order, with the LFOs before the envelopes, whatever the order in
    // which the flags were set. The list holds each collapsed family once, so the caller rebuilds
    // each set of buttons a single time.
    EXPECT_EQ(fx.rebuild_buttons,
              (std::vector<Family>{ Family::osc, Family::filter, Family::lfo, Family::env, Family::mutant }));
    for (auto f : { Family::mutant, Family::env, Family::lfo, Family::filter, Family::osc })
        EXPECT_FALSE(s.is_expanded(f));
}
