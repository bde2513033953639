// Combo boxes: the grouped menu's ids and nesting, choices that notify, the grid popup's place,
// one popup at a time, own colour and assignment-mode presses.
#include "gui/widgets/MultiCombo.h"
#include "support/MenuItems.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

using nep_gui::MultiCombo;
using tonvane_test::menu_lines;

namespace
{
// Builds a parameter map from name and number pairs, giving both numeric fields of an entry the
// same number. Without headers the groups stay empty.
nep_midi::ParameterMap map_of(std::initializer_list<std::pair<const char*, int>> entries,
                              juce::StringArray headers = {})
{
    nep_midi::ParameterMap map;
    for (const auto& [name, number] : entries)
        map.entries.push_back({ name, number, number });
    map.groups = headers;
    return map;
}

// Records the selected index at the moment of each notification, so a test can check both how
// often listeners were told and what they saw.
struct Selections : juce::ComboBox::Listener
{
    void comboBoxChanged(juce::ComboBox* c) override { heard.push_back(c->getSelectedItemIndex()); }
    std::vector<int> heard;
};

struct Target : nep_app::Mapping_Interface
{
    // Accepts each press and logs it as "mode/state", for example "2/1". The log is never cleared,
    // so later checks see the earlier presses too.
    bool control_selected(juce::Component*, MappingMode mode, int state, int) override
    {
        calls.add(juce::String((int) mode) + "/" + juce::String(state));
        return true;
    }
    juce::StringArray calls;
};

// A press at (2, 2) with the given modifiers, to be passed straight to mouseDown, so the test
// needs no window and no real mouse.
juce::MouseEvent press(juce::Component& c, juce::ModifierKeys mods)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), { 2, 2 }, mods, 1.0f, 0, 0, 0,
                            0, &c, &c, juce::Time(), { 2, 2 }, juce::Time(), 1, false);
}
} // namespace

TEST(GroupedMenu, SlashTextsBecomeSubmenusWithNumberPlusOneIds)
{
    const auto lines = menu_lines(MultiCombo::build_grouped_menu(
        map_of({ { "Sine", 0 }, { "Osc/Saw", 1 }, { "Osc/Square", 2 }, { "", 3 } })));
    // An id is the entry's number plus one, since JUCE reports a dismissed menu as 0: "Sine" with
    // number 0 gets id 1. The entry without a name leaves no line.
    const std::vector<juce::String> expected{ "Sine=1", "Osc>", "Osc/Saw=2", "Osc/Square=3" };
    EXPECT_EQ(lines, expected);
}

TEST(GroupedMenu, HeaderNamesNestMatchingGroups)
{
    // The entries arrive with Filter 2 first, yet Filter 1 is expected first: groups are sorted,
    // while ids still follow the entry numbers (4 gives 5).
    const auto both = menu_lines(MultiCombo::build_grouped_menu(
        map_of({ { "Filter 2/Res", 5 }, { "Filter 1/Cutoff", 4 } }, { "Filter" })));
    const std::vector<juce::String> nested{ "Filter>", "Filter/Filter 1>", "Filter/Filter 1/Cutoff=5",
                                            "Filter/Filter 2>", "Filter/Filter 2/Res=6" };
    EXPECT_EQ(both, nested);

    const auto one = menu_lines(MultiCombo::build_grouped_menu(
        map_of({ { "Filter 1/Cutoff", 4 }, { "Filter 2/Res", 5 } }, { "Filter:Filter 2" })));
    // With "Filter:Filter 2" as header, only Filter 1 moves below "Filter", and Filter 2 remains a
    // group at the top level.
    const std::vector<juce::String> partly{ "Filter>", "Filter/Filter 1>", "Filter/Filter 1/Cutoff=5",
                                            "Filter 2>", "Filter 2/Res=6" };
    EXPECT_EQ(one, partly);

    // Natural order without regard to case; a header of three tokens matches nothing.
    const auto natural = menu_lines(MultiCombo::build_grouped_menu(
        map_of({ { "Env 10/Attack", 1 }, { "Env 2/Attack", 2 }, { "ENV 3/Attack", 3 } }, { "a:b:c", "E" })));
    // Plain text order would put "Env 10" before "Env 2". The header "E" is just the beginning of
    // the group names, so a group matches by its prefix.
    const std::vector<juce::String> sorted{
        "E>", "E/Env 2>", "E/Env 2/Attack=3", "E/ENV 3>", "E/ENV 3/Attack=4", "E/Env 10>", "E/Env 10/Attack=2"
    };
    EXPECT_EQ(natural, sorted);
}

TEST(GroupedMenu, AChosenDestinationSelectsItsPositionAndNotifies)
{
    MultiCombo combo("dest");
    combo.choice_map = map_of({ { "Sine", 0 }, { "Osc/Saw", 1 }, { "Osc/Square", 2 } });
    // The items are in the same order as the map's entries, which is what lets a menu choice be
    // turned into an item position.
    combo.addItemList({ "Sine", "Osc/Saw", "Osc/Square" }, 1);
    Selections s;
    combo.addListener(&s);
    // Id 3 stands for number 2, which is the third item, index 2.
    combo.grouped_menu_chosen(3); // Square
    EXPECT_EQ(combo.getSelectedItemIndex(), 2);
    EXPECT_EQ(s.heard, std::vector<int>{ 2 });
    combo.grouped_menu_chosen(0); // dismissed
    EXPECT_EQ(s.heard.size(), 1u);

    // With an item-changed callback, its answer decides the notification.
    combo.item_changed_callback = [](int, const juce::String&) { return false; };
    combo.grouped_menu_chosen(1);
    EXPECT_EQ(combo.getSelectedItemIndex(), 0);
    EXPECT_EQ(s.heard.size(), 1u);
    // The listener is destroyed before the combo, being declared after it, so it has to be removed
    // first.
    combo.removeListener(&s);
}

TEST(ComboGrid, OpensRightAlignedAndAboveNearTheEdgesAndOneAtATime)
{
    juce::Component host;
    host.setBounds(0, 0, 400, 300);
    nep_gui::SelectionComponent::Options o;
    o.auto_width = false;
    o.item_width = 100;
    o.item_height = 25;
    MultiCombo a("a"), b("b");
    for (auto* c : { &a, &b })
    {
        host.addAndMakeVisible(c);
        c->owner = &host;
        c->grid_host = &host;
        // Added hidden: the grid must be a child of the host before show_popup can place it, and
        // it becomes visible only then.
        host.addChildComponent(c->get_grid());
        c->init(2, 2, juce::StringArray{ "One", "Two", "Three", "Four" }, o);
    }
    // A grid 212 wide starting at x = 350 would end at 562 in a host of 400, and below the combo
    // it would start at 270 of 300. It has to move left and up.
    a.setBounds(350, 250, 40, 20);
    b.setBounds(10, 10, 40, 20);

    a.show_popup();
    auto& ga = a.get_grid();
    const int w = ga.getWidth(), h = ga.getHeight();
    EXPECT_EQ(w, 100 * 2 + 2 + 10);
    EXPECT_EQ(ga.getRight(), a.getRight()); // right edges aligned
    EXPECT_EQ(ga.getBottom(), a.getY());    // above the combo
    EXPECT_TRUE(MultiCombo::m_visible);
    EXPECT_EQ(MultiCombo::m_p_instance, &a);

    // Opening the second popup must close the first, as the visible flag and the current instance
    // are shared by all combos.
    b.show_popup();
    EXPECT_FALSE(ga.isVisible());
    EXPECT_TRUE(b.get_grid().isVisible());
    // Here there is room: the left edges align at x = 10, and the grid starts below the combo at
    // 10 + 20 = 30.
    EXPECT_EQ(b.get_grid().getPosition(), juce::Point<int>(10, 30));
    EXPECT_EQ(MultiCombo::m_p_instance, &b);

    // A choice in the grid selects and closes it.
    Selections s;
    b.addListener(&s);
    // Calls the combo's handler directly, as if the third cell had been clicked.
    b.selection_clicked(&b.get_grid(), 2, "Three", 0);
    EXPECT_EQ(b.getSelectedItemIndex(), 2);
    EXPECT_EQ(s.heard, std::vector<int>{ 2 });
    EXPECT_FALSE(b.get_grid().isVisible());
    EXPECT_FALSE(MultiCombo::m_visible);
    b.removeListener(&s);
    for (auto* c : { &a, &b })
        host.removeChildComponent(c);
}

TEST(ComboGrid, OwnColourTakesTheChosenCellsColour)
{
    juce::Component host;
    MultiCombo combo("c");
    combo.own_colour = true;
    nep_gui::SelectionComponent::Options o;
    combo.set_colour_map_callback([](const juce::StringArray&, int, int) {
        return juce::Array<juce::Colour>{ juce::Colour(255, 255, 0), juce::Colour(0, 0, 255) };
    });
    combo.init(2, 1, juce::StringArray{ "Yellow", "Blue" }, o);
    // Blue is chosen first so that the yellow checked below must come from the latest choice.
    // Synchronous notification makes the colour change happen within the call, without a message
    // loop.
    combo.setSelectedItemIndex(1, juce::sendNotificationSync);
    combo.setSelectedItemIndex(0, juce::sendNotificationSync);
    EXPECT_EQ(combo.findColour(juce::ComboBox::backgroundColourId), juce::Colour(255, 255, 0));
    EXPECT_EQ(combo.findColour(juce::ComboBox::textColourId), juce::Colours::black);
}

TEST(ComboAssignment, ModeZeroReportsCancelAndOpensNothing)
{
    MultiCombo combo("c");
    combo.addItemList({ "A", "B" }, 1);
    Target t;
    combo.set_mapping_target(&t, nep_app::Mapping_Interface::mapping_assign, false);
    EXPECT_EQ(combo.findColour(juce::ComboBox::backgroundColourId), juce::Colour(0xa08080ffu));
    combo.mouseDown(press(combo, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)));
    // In this mode the press is reported with mode -1 and state 0, not with the mode that was set.
    EXPECT_EQ(t.calls.joinIntoString(","), "-1/0");
    EXPECT_FALSE(combo.isPopupActive());

    combo.set_mapping_target(&t, nep_app::Mapping_Interface::mapping_morph, false);
    EXPECT_EQ(combo.findColour(juce::ComboBox::backgroundColourId), juce::Colour(0xb0404040u));
    EXPECT_EQ(combo.findColour(juce::ComboBox::textColourId), juce::Colours::grey);
    combo.mouseDown(press(combo, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)));
    EXPECT_EQ(t.calls.joinIntoString(","), "-1/0,2/1");
    // The press turns the grey combo to the same highlight colour that the assign mode showed
    // above.
    EXPECT_EQ(combo.findColour(juce::ComboBox::backgroundColourId), juce::Colour(0xa08080ffu));
}

TEST(ComboGrid, AnUnbuiltGridWithoutColourMapKnowsItsSelectedCellsColourAsTheBuiltOne)
{
    nep_gui::SelectionComponent::Options o;
    MultiCombo lazy("lazy"), built("built");
    for (auto* c : { &lazy, &built })
        c->init(2, 2, juce::StringArray{ "One", "Two", "Three", "Four" }, o);
    // Asking for the grid builds it. The other combo must answer the same questions without one.
    built.get_grid();
    // In turn: nothing selected yet, a cell, nothing again (the last colour stays), another cell.
    for (const int index : { -1, 2, -1, 0 })
    {
        SCOPED_TRACE(index);
        for (auto* c : { &lazy, &built })
            c->select_in_grid(index);
        // The two combos are compared with each other and not with fixed colours, so the test
        // holds even if the default cell colours change.
        EXPECT_EQ(lazy.selected_cell_colour(), built.selected_cell_colour());
    }
    // Has to come before the next check, because get_grid builds the grid.
    EXPECT_FALSE(lazy.is_grid_built());
    // Built later, the grid shows the selection asked for before.
    EXPECT_EQ(lazy.get_grid().get_selected_index(), 0);
}
