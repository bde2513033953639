// The mapping menu's ids and texts, its result handling, the mod-indicator hit box, the
// application lookup through the parent chain and the long press.
#include "gui/widgets/UIControl.h"
#include "gui/widgets/MyTextButton.h"
#include "support/MenuItems.h"
#include "support/ParameterFixtures.h"

#include <gtest/gtest.h>

using nep_gui::UIControl;
using nep_gui::Map_Menu_Id::custom;
using nep_midi::Parameter;
using tonvane_test::menu_line_with_id;
using tonvane_test::menu_lines;

namespace
{
// Mapping data with nothing mapped. The XY lists have 8 places, 4 pads with 2 axes, where the
// index is pad * 2 + axis. The four lists of each slot kind must stay equally long, as one index
// reads them all.
UIControl::MappedInfo empty_info(int macro_slots = 0, int mod_slots = 0)
{
    UIControl::MappedInfo info;
    info.global_xy.assign(8, nullptr);
    info.patch_xy.assign(8, nullptr);
    info.custom.assign(16, nullptr);
    for (int i = 0; i < macro_slots; ++i)
    {
        info.macro_slot_names.add("M" + juce::String(i + 1));
        info.macro_slot_texts.add("None");
        info.macro_slot_params.push_back(nullptr);
        info.macro_slot_ticks.push_back(false);
    }
    for (int i = 0; i < mod_slots; ++i)
    {
        info.mod_slot_names.add("Mod" + juce::String(i + 1));
        info.mod_slot_texts.add("Off");
        info.mod_slot_params.push_back(nullptr);
        info.mod_slot_ticks.push_back(false);
    }
    return info;
}

// A parameter that cannot be mapped to XY, with a default (64) and a patch value (70) that differ,
// so the two reset items can be told apart.
Parameter plain_param()
{
    Parameter p("/osc1/semi");
    p.def_val = 64;
    p.patch_val = 70;
    p.label = "Osc1 Semi";
    p.xy_mappable = false;
    return p;
}

// Writes each call down as a short text, so a test can compare what was called and in which order.
// A null parameter is recorded as "null", which is how an XY or custom place is cleared. Pads and
// slots count from 0 here, while the menu texts count from 1.
struct Recording_Listener : UIControl::Listener
{
    void uic_map_xy(const Parameter* p, bool global, int pad, bool y, bool) override
    {
        calls.add("xy " + juce::String(p != nullptr ? "p" : "null") + (global ? " global " : " patch ") +
                  juce::String(pad) + (y ? " Y" : " X"));
    }
    void uic_map_custom(Parameter* p, int index, bool) override
    {
        calls.add("custom " + juce::String(p != nullptr ? "p " : "null ") + juce::String(index));
    }
    void uic_map_macro(Parameter*, int slot, bool unmap) override
    {
        calls.add("macro " + juce::String(slot) + (unmap ? " unmap" : " map"));
    }
    void uic_map_mod(Parameter*, int slot, bool unmap) override
    {
        calls.add("mod " + juce::String(slot) + (unmap ? " unmap" : " map"));
    }
    void uic_show_macro(int slot) override { calls.add("show macro " + juce::String(slot)); }
    void uic_show_mod(int map, int slot) override
    {
        calls.add("show mod " + juce::String(map) + " " + juce::String(slot));
    }
    UIControl::MappedInfo uic_get_mapped_info(const Parameter*) override { return empty_info(); }
    juce::StringArray calls;
};
} // namespace

TEST(MappingMenu, AParameterWithoutDestinationsOffersResetsAndLearnOnly)
{
    const auto p = plain_param();
    // Each line reads as its text, "=" and its id; a separator is "-".
    const auto lines = menu_lines(nep_gui::build_mapping_menu(p, empty_info(), {}).menu);
    // Two separators in a row are one in a pop-up menu.
    const std::vector<juce::String> expected{ "Reset to default: 64=1", "Reset to patch: 70=2", "-",
                                              "MIDI Learn=10000" };
    EXPECT_EQ(lines, expected);

    // The resets show values as the control shows them; an unset patch value as its number.
    const auto semitones = [](int v) { return juce::String(v - 64) + " st"; };
    EXPECT_EQ(menu_lines(nep_gui::build_mapping_menu(p, empty_info(), {}, semitones).menu)[1],
              "Reset to patch: 6 st=2");
    // A copy, so that p keeps its patch value for the last check.
    auto unset = p;
    unset.patch_val = nep_midi::unset_value;
    EXPECT_EQ(menu_lines(nep_gui::build_mapping_menu(unset, empty_info(), {}, semitones).menu)[0],
              "Reset to default: 0 st=1");
    EXPECT_EQ(menu_lines(nep_gui::build_mapping_menu(unset, empty_info(), {}, semitones).menu)[1],
              "Reset to patch: " + juce::String(nep_midi::unset_value) + "=2");

    // With a learned controller, its text replaces the learn item.
    const auto learned = menu_lines(nep_gui::build_mapping_menu(p, empty_info(), "CC 1-74").menu);
    // The item takes another id, 10001 and not 10000, so the result handler can tell unmapping
    // from learning.
    EXPECT_EQ(learned.back(), "Unmap CC 1-74=10001");
}

TEST(MappingMenu, MacroAndModSlotsMapOrUnmapByTheirIds)
{
    auto p = plain_param();
    // These two indexes make the parameter a possible macro and modulation target. Without them,
    // as in the test above, the menu has no such submenus.
    p.macro_dest_index = 3;
    p.mod_dest_index = 5;
    auto info = empty_info(2, 3);
    info.macro_slot_ticks[1] = true;
    // Slots refer to the parameter by address, so p itself is stored and not a copy.
    info.macro_slot_params[0] = &p; // slot 0 already holds this parameter
    info.mod_slot_params[2] = &p;
    const auto built = nep_gui::build_mapping_menu(p, info, {});
    const auto& m = built.menu;

    // An id is a base plus the slot: 0x400 to map a macro, 0xC00 to map a modulation slot and
    // 0x1000 to unmap one. So 0x401 is slot 1, shown as M2, and its tick gives the "[x]".
    EXPECT_EQ(menu_line_with_id(m, 0x401), "Map to Macro/Map to M2: None=1025 [x]");
    EXPECT_EQ(menu_line_with_id(m, 0x400), ""); // mapped slots are offered as unmap only
    EXPECT_EQ(menu_line_with_id(m, 0xC00), "Map to Mod/Map to Mod1: Off=3072");
    EXPECT_EQ(menu_line_with_id(m, 0x1002), ""); // no XY flag: the unmap menu is not shown
    // The slots found while building are returned beside the menu; the result handler needs them
    // to carry out "Unmap all".
    EXPECT_EQ(built.mapped_macro_slots, std::vector<int>{ 0 });
    EXPECT_EQ(built.mapped_mod_slots, std::vector<int>{ 2 });

    // An edition without macros still gets the empty submenu.
    const auto bare = menu_lines(nep_gui::build_mapping_menu(p, empty_info(0, 0), {}).menu);
    EXPECT_NE(std::find(bare.begin(), bare.end(), "Map to Macro>"), bare.end());
}

TEST(MappingMenu, XYAndCustomEntriesNameTheirPadAxisAndMappedLabel)
{
    auto p = plain_param();
    p.xy_mappable = true;
    auto info = empty_info();
    // Index 3 is 1 * 2 + 1, the second pad's Y axis.
    info.global_xy[3] = &p; // pad 2, axis Y
    info.custom[0] = &p;
    const auto m = nep_gui::build_mapping_menu(p, info, {}).menu;

    struct Case
    {
        int id;
        const char* line;
    };
    // Bases are 0x10 for global XY, 0x20 for patch XY and 0x30 for custom; 0x80 and 0xA0 unmap
    // global XY and custom. Thus 0x27 is index 7, pad 4 axis Y, and custom | 15 is 63.
    const Case cases[] = {
        { 0x13, "Map to global XY/Map to global XY 2-Y: Osc1 Semi=19" },
        { 0x10, "Map to global XY/Map to global XY 1-X: <Empty>=16" },
        { 0x27, "Map to XY/Map to XY 4-Y: <Empty>=39" },
        { custom | 15, "Map to custom/Map to custom 16: <Empty>=63" },
        { 0x83, "Unmap/Unmap from global XY 2-Y=131" },
        { 0xA0, "Unmap/Unmap from custom 1=160" },
        { 0x2712, "Unmap/Unmap all=10002" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(menu_line_with_id(m, c.id), c.line) << std::hex << c.id;

    // "Unmap all" closes the unmap menu, after a separator.
    const auto lines = menu_lines(m);
    // Searches from the end, so the entry after the iterator is the line before it in the menu.
    auto last_unmap =
        std::find_if(lines.rbegin(), lines.rend(), [](auto& l) { return l.startsWith("Unmap/"); });
    ASSERT_NE(last_unmap, lines.rend());
    EXPECT_EQ(*last_unmap, "Unmap/Unmap all=10002");
    EXPECT_EQ(*(last_unmap + 1), "Unmap/-");

    // Nothing mapped: no unmap menu at all.
    auto p2 = plain_param();
    p2.xy_mappable = true;
    const auto none = menu_lines(nep_gui::build_mapping_menu(p2, empty_info(), {}).menu);
    EXPECT_EQ(std::count_if(none.begin(), none.end(), [](auto& l) { return l.startsWith("Unmap"); }), 0);
}

// Sends ids straight to the handler, without opening a menu, and compares the calls that reach the
// listener.
TEST(MappingMenu, ResultIdsReachTheListenerAndUnmapAllLeavesXYAlone)
{
    auto p = plain_param();
    juce::Component control;
    Recording_Listener l;
    nep_gui::Mapping_Result_Context c;
    c.control = &control;
    c.param = &p;
    c.listener = &l;
    // Only "Unmap all" needs these lists; a single id carries its slot, so 0x405 means slot 5
    // although 5 is not listed.
    c.mapped_macro_slots = { 1, 4 };
    c.mapped_mod_slots = { 7 };

    struct Case
    {
        int id;
        const char* call;
    };
    // The low digits give the place: 0x26 is patch index 6, pad 3 axis X. An id that unmaps XY or
    // custom sends the same call with a null parameter, while macro and modulation slots use a
    // flag.
    const Case cases[] = {
        { 0x13, "xy p global 1 Y" },    { 0x26, "xy p patch 3 X" },    { 0x3F, "custom p 15" },
        { 0x83, "xy null global 1 Y" }, { 0x90, "xy null patch 0 X" }, { 0xAF, "custom null 15" },
        { 0x405, "macro 5 map" },       { 0x805, "macro 5 unmap" },    { 0xC07, "mod 7 map" },
        { 0x1007, "mod 7 unmap" },
    };
    for (const auto& k : cases)
    {
        l.calls.clear();
        nep_gui::handle_mapping_result(k.id, c);
        // Exactly one call is expected for each id, so an id that falls into two ranges would
        // fail.
        ASSERT_EQ(l.calls.size(), 1) << std::hex << k.id;
        EXPECT_EQ(l.calls[0], k.call) << std::hex << k.id;
    }

    l.calls.clear();
    nep_gui::handle_mapping_result(0x2712, c);
    // Macros come first, then modulation slots, in the order of the lists. No XY or custom call is
    // made.
    EXPECT_EQ(l.calls.joinIntoString(","), "macro 1 unmap,macro 4 unmap,mod 7 unmap");

    // Dismissed, or the control is gone: nothing.
    l.calls.clear();
    // Id 0 is what a menu returns when it is closed without a choice.
    nep_gui::handle_mapping_result(0, c);
    c.control = nullptr;
    nep_gui::handle_mapping_result(0x13, c);
    EXPECT_TRUE(l.calls.isEmpty());
}

TEST(MappingSquareMenu, ListsTheSlotsAimedAtTheParameterAndShowsTheChosenOne)
{
    auto p = plain_param();
    // Equal in content but another object. It is not listed below, so targets are matched by
    // address.
    auto other = plain_param();
    const juce::StringArray names{ "Macro 1-Dest: 1", "Macro 1-Dest: 2", "Macro 2-Dest: 1", "Macro 2-Dest: 2",
                                   "Macro 3-Dest: 1" };
    // The last name has no target: positions count only where both lists have one.
    const std::vector<const Parameter*> targets{ &p, nullptr, &p, &other };
    // The id is the position in the whole list plus one, with the skipped entries counted: the
    // third name keeps id 3 although it is the second line.
    EXPECT_EQ(menu_lines(nep_gui::build_mapped_slots_menu(names, targets, &p)),
              (std::vector<juce::String>{ "Macro 1-Dest: 1=1", "Macro 2-Dest: 1=3" }));

    juce::Component control;
    Recording_Listener l;
    // The flag chooses between macro and modulation slots; the last number says which modulation
    // map is meant.
    nep_gui::Mapped_Slots_Context macro{ &control, &l, false, 0 };
    nep_gui::Mapped_Slots_Context mod{ &control, &l, true, 2 };
    // The handler takes the one off again: result 3 shows macro slot 2, and result 1 shows slot 0
    // of map 2.
    nep_gui::handle_mapped_slots_result(3, macro);
    nep_gui::handle_mapped_slots_result(1, mod);
    nep_gui::handle_mapped_slots_result(0, macro); // dismissed
    EXPECT_EQ(l.calls, (juce::StringArray{ "show macro 2", "show mod 2 0" }));

    macro.control = nullptr; // the control went while the menu was open
    nep_gui::handle_mapped_slots_result(1, macro);
    EXPECT_EQ(l.calls.size(), 2);
}

TEST(MappingMenu, ModIndicatorHitBoxFollowsTheMacroRow)
{
    tonvane_test::Parameter_Fixture f;
    auto* p = f.add("/osc1/semi");
    nep_gui::MyTextButton b("b", nullptr);
    b.set_param(p);
    EXPECT_FALSE(b.is_in_mod_indicator({ 2, 2 })); // no modulation destinations

    // One entry in each map, under the parameter's label, turns on both indicators, the macro row
    // above the modulation block.
    f.params.mod_dest_maps[0].entries.push_back({ "Osc1 Semi", 1, 1 });
    f.params.macro_dest_map.entries.push_back({ "Osc1 Semi", 1, 1 });
    struct Case
    {
        int x, y;
        bool inside;
    };
    // The points mark the edges of the box: x runs from 0 to 9 and y from 7 to 12, so 10, 6 and 13
    // are just outside.
    for (const auto& c : { Case{ 9, 7, true }, Case{ 10, 7, false }, Case{ 9, 13, false },
                           Case{ 0, 12, true }, Case{ 0, 6, false } })
        EXPECT_EQ(b.is_in_mod_indicator({ c.x, c.y }), c.inside) << c.x << "," << c.y;

    f.params.macro_dest_map.entries.clear(); // the modulation block moves up to y 1
    // Without the macro row the box moves up by 6, to y 1 to 6, so y 7 is now outside.
    EXPECT_TRUE(b.is_in_mod_indicator({ 0, 1 }));
    EXPECT_FALSE(b.is_in_mod_indicator({ 0, 7 }));

    // Inside a user layout page there are no indicators.
    struct Layout : juce::Component, nep_gui::User_Layout_Marker
    {
    } layout;
    layout.addAndMakeVisible(b);
    // The same point was inside a moment ago; only the parent has changed.
    EXPECT_FALSE(b.is_in_mod_indicator({ 0, 1 }));
    layout.removeChildComponent(&b);
}

TEST(ControlMixin, AMissingApplicationIsAskedForAgain)
{
    // Stands in for a component that knows the application. It counts the questions and at first
    // answers with null.
    struct Source : juce::Component, nep_gui::App_Source
    {
        nep_app::AudioApp_Interface* source_app() override
        {
            ++asked;
            return answer;
        }
        nep_app::AudioApp_Interface* answer = nullptr;
        int asked = 0;
    };
    nep_gui::MyTextButton b("b", nullptr);
    juce::Component plain, outer;
    EXPECT_EQ(b.get_app(), nullptr); // no parent
    plain.addAndMakeVisible(b);
    outer.addAndMakeVisible(plain);
    EXPECT_EQ(b.get_app(), nullptr); // neither parent nor grandparent is a source

    Source source;
    // The chain is now b, plain, outer, source, so the source is one step too far and its count
    // stays 0.
    source.addAndMakeVisible(outer); // a great-grandparent is not looked at
    EXPECT_EQ(b.get_app(), nullptr);
    EXPECT_EQ(source.asked, 0);

    outer.removeChildComponent(&plain);
    source.addAndMakeVisible(plain); // now the grandparent
    EXPECT_EQ(b.get_app(), nullptr);
    EXPECT_EQ(b.get_app(), nullptr);
    // A null answer is not kept, so a control asked too early can still find its application
    // later.
    EXPECT_EQ(source.asked, 2); // asked again each time while it had none
    plain.removeChildComponent(&b);
    source.removeChildComponent(&plain);
}

TEST(ControlMixin, LongPressFiresOnlyForTimerZeroAndOnlyWithAListener)
{
    struct Listener : nep_gui::Touch_Base::Listener
    {
        void long_press_clicked(juce::Component* c) override { clicked.push_back(c); }
        void long_press_released(juce::Component*) override {}
        void option_button_clicked(juce::Component*, const juce::String&) override {}
        std::vector<juce::Component*> clicked;
    } l;
    nep_gui::MyTextButton b("b", nullptr);
    // Without a listener the flag must stay false as well.
    b.timerCallback(0); // no listener: nothing, and no long press recorded
    EXPECT_FALSE(b.long_press_happened);
    b.long_press_listener = &l;
    // The qualified call runs the base class's own version, whatever the button overrides. Timer 2
    // is not the long press timer, so nothing is reported.
    b.Touch_Base::timerCallback(2);
    EXPECT_TRUE(l.clicked.empty());
    b.Touch_Base::timerCallback(0);
    ASSERT_EQ(l.clicked.size(), 1u);
    // The listener gets the pressed component itself, so one listener can serve several controls.
    EXPECT_EQ(l.clicked[0], &b);
    EXPECT_TRUE(b.long_press_happened);
}
