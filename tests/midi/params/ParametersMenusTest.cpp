// Mapping mode of the bound controls and the parameter menus.
#include "midi/params/Parameters.h"
#include "support/ParameterFixtures.h"
#include "support/Printers.h"
#include "support/SectionFixtures.h"

#include <gtest/gtest.h>

using nep_midi::Parameter;
using nep_midi::Parameters;
using tonvane_test::Section_Fixture;

namespace
{
/** The menu as text: "id:text" for items, "-" for separators, "name{...}" for sub-menus. */
juce::String describe(const juce::PopupMenu& menu)
{
    juce::StringArray out;
    // The iterator is told not to descend, as the recursion below opens sub-menus itself.
    // Otherwise their items would appear a second time at this level.
    for (juce::PopupMenu::MenuItemIterator it(menu, false); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            out.add("-");
        else if (item.subMenu != nullptr)
            out.add(item.text + "{" + describe(*item.subMenu) + "}");
        else
            out.add(juce::String(item.itemID) + ":" + item.text);
    }
    return out.joinIntoString(" ");
}

/** A collection whose parameters get the names and sections given, after registration. */
struct Menu_Fixture : Section_Fixture
{
    // The path uses the current parameter count, which makes it unique and equal to the index the
    // parameter gets. Name, section and label are overwritten after add, because registration
    // fills the name forms from the path. With has_cc false the cc keeps its default, which the
    // flat menu shows as brackets.
    Parameter* named(const juce::String& name, int section, const juce::String& label, bool has_cc = true)
    {
        auto* p = add("/m/p" + juce::String(params.get_num_params()));
        p->name = name;
        p->ui_section = section;
        p->label = label;
        p->menu_name = label;
        if (has_cc)
            p->cc = 1;
        return p;
    }

    void with_sections()
    {
        // Stands in for the main window's section names. The second argument makes no difference,
        // and a section outside the table gives "Unknown", which the menu code treats as having no
        // section.
        params.section_names = [](int section, bool) {
            static const std::map<int, juce::String> names{ { 1, "Osc1" },    { 2, "Osc2" }, { 10, "Osc10" },
                                                            { 3, "Filter1" }, { 4, "fx" },   { 5, "Voice" } };
            auto it = names.find(section);
            return it != names.end() ? it->second : juce::String("Unknown");
        };
    }

    std::vector<int> all() const
    {
        std::vector<int> v;
        for (int i = 0; i < params.get_num_params(); ++i)
            v.push_back(i);
        return v;
    }
};

// Records each mapping call instead of acting on it, so tests can check target, mode and flag in
// call order. Setting mappable to false makes the control answer that it cannot be mapped.
struct Mapping_Control : tonvane_test::Recording_Control
{
    void ci_set_mapping_target(nep_app::Mapping_Interface* t, nep_app::Mapping_Interface::MappingMode m,
                               bool flag) override
    {
        calls.push_back({ t, m, flag });
    }
    bool ci_can_map() const override { return mappable; }

    struct Call
    {
        nep_app::Mapping_Interface* target;
        int mode;
        bool flag;
    };
    std::vector<Call> calls;
    bool mappable = true;
};
} // namespace

TEST(ParametersMenus, SortIsNaturalAndCaseInsensitive)
{
    Section_Fixture f;
    juce::PopupMenu menu;
    menu.addItem(1, "Osc10");
    menu.addItem(2, "Osc2");
    menu.addItem(3, "osc3");
    f.params.sort(menu);
    // The digits compare as numbers, giving 2, 3, 10, and case is ignored. A plain character
    // comparison would put Osc10 first and osc3 last. Each id moves with its text.
    EXPECT_EQ(describe(menu), "2:Osc2 3:osc3 1:Osc10");
}

TEST(ParametersMenus, FlatMenuWithoutMainWindow)
{
    Menu_Fixture f;
    juce::PopupMenu empty;
    f.params.get_params_as_popup({}, empty);
    // Even an empty list gives the "None" item with id 1, so a menu always offers a way to choose
    // nothing.
    EXPECT_EQ(describe(empty), "1:None");

    auto* a = f.named("/osc1/type", 1, "Osc1\nType");
    auto* b = f.named("/osc1/tune", 1, "Tune", false); // no CC or NRPN extension: in brackets
    juce::PopupMenu menu;
    f.params.get_params_as_popup({ a, nullptr, b }, menu);
    // An item's id is 1000 plus the parameter's index, so a is 1000 and b is 1001. The null entry
    // is skipped without using up an id, and the line break in the first label becomes a blank.
    EXPECT_EQ(describe(menu), "1:None 1000:Osc1 Type 1001:[Tune]");

    // Sections the main window calls "Unknown" stay flat, with no separator.
    f.with_sections();
    auto* c = f.named("/x/y", 77, "Y");
    juce::PopupMenu unknown;
    f.params.get_params_as_popup({ c }, unknown);
    EXPECT_EQ(describe(unknown), "1:None 1002:Y");
}

TEST(ParametersMenus, GroupedParametersFollowASeparatorInSortedSubMenus)
{
    Menu_Fixture f;
    f.with_sections();
    // Section -1 keeps this parameter at the top level. The others are passed as Osc2, Osc1,
    // Voice, so the Osc1 sub-menu coming first in the result shows the sorting.
    auto* flat = f.named("/x/y", -1, "Flat");
    auto* o2 = f.named("/osc2/type", 2, "Type");
    auto* o1b = f.named("/osc1/tune", 1, "Tune");
    auto* o1a = f.named("/osc1/type", 1, "Type");
    auto* v = f.named("/voice/glide", 5, "Glide");
    juce::PopupMenu menu;
    f.params.get_params_as_popup({ flat, o2, o1b, o1a, v }, menu);
    EXPECT_EQ(describe(menu),
              "1:None 1000:Flat - Osc1{1002:Tune 1003:Type} Osc2{1001:Type} Voice{1004:Glide}");
}

TEST(ParametersMenus, NestedLevelsRenamesAndPrefixGroups)
{
    Menu_Fixture f;
    f.with_sections();
    // Sections whose names begin with "Osc" are gathered in one sub-menu of that name. The rename
    // is written "old:new" and applies at each level, so both the path level fx and the section fx
    // inside it become FX.
    f.params.menu_prefix_groups = { "Osc" };
    f.params.menu_renames = { "fx:FX" };
    f.named("/osc10/type", 10, "Type");
    f.named("/osc2/type", 2, "Type");
    f.named("/osc1/type", 1, "Type");
    f.named("/fx/del/time", 4, "Time");
    f.named("/fx/rev/size", 4, "Size");
    f.named("/name", 5, "Name"); // no group level: not listed
    f.named("/a/b/c/d", 5, "D"); // level a, inside it level b
    juce::PopupMenu menu;
    f.params.get_mappable_params_as_popup(f.all(), menu, true, {});
    // The call with true numbers its items from 10000, so index 6 is 10006, while the calls with
    // false start at 1000. Inside the group Osc10 follows Osc2, as the natural sort orders them.
    EXPECT_EQ(describe(menu), "a{b{Voice{10006:D}}} FX{FX{10003:Time 10004:Size}} "
                              "Osc{Osc1{10002:Type} Osc2{10001:Type} Osc10{10000:Type}}");

    // With the tree switched off the call returns without touching the menu: what was there stays,
    // and no "None" item is added.
    f.params.menu_tree = false;
    juce::PopupMenu untouched;
    untouched.addItem(5, "kept");
    f.params.get_mappable_params_as_popup(f.all(), untouched, false, {});
    EXPECT_EQ(describe(untouched), "5:kept");
}

TEST(ParametersMenus, GroupsNestsExceptionsAndRenameCollisions)
{
    Menu_Fixture f;
    f.with_sections();
    // A group lists its members after the colon, but for a prefix group the names after the colon
    // are exceptions. So Voice and Filter1 go into Mods, Osc2 goes into Osc, and Osc1 stays
    // outside.
    f.params.menu_groups = { "Mods:Voice,Filter1" };
    f.params.menu_prefix_groups = { "Osc:Osc1" };
    // A nest moves a finished sub-menu into another. That is why fx stands behind Voice instead of
    // in sorted place. The entry "none" matches no sub-menu and changes nothing.
    f.params.menu_nests = { "Mods:fx", "Mods:none" };
    f.named("/osc1/type", 1, "Type");
    f.named("/osc2/type", 2, "Type");
    f.named("/filter1/cut", 3, "Cut");
    f.named("/voice/glide", 5, "Glide");
    f.named("/fx/time", 4, "Time");
    juce::PopupMenu menu;
    f.params.get_mappable_params_as_popup(f.all(), menu, false, {});
    EXPECT_EQ(describe(menu), "Mods{Filter1{1002:Cut} Voice{1003:Glide} fx{1004:Time}} Osc{Osc2{1001:Type}} "
                              "Osc1{1000:Type}");

    // Two sub-menus renamed to one name: the later in key order wins.
    Menu_Fixture g;
    g.with_sections();
    g.params.menu_renames = { "Osc1:Same", "Osc2:Same" };
    g.named("/osc1/type", 1, "One");
    g.named("/osc2/type", 2, "Two");
    juce::PopupMenu renamed;
    g.params.get_mappable_params_as_popup(g.all(), renamed, false, {});
    // Osc2 comes after Osc1 in key order and replaces it under "Same", so the item with id 1000 is
    // not in the menu at all.
    EXPECT_EQ(describe(renamed), "Same{1001:Two}");
}

TEST(ParametersMenus, MappingModeHandsTargetsAndDisablesFixedParameters)
{
    Section_Fixture f;
    auto* a = f.add("/a/x", [](Parameter& p) { p.may_randomise = false; });
    // This is the parameter that mapping locks: its control gets the flag true and is disabled.
    // Switching off may_randomise alone, as for a, leaves the flag false.
    auto* b = f.add("/a/y", [](Parameter& p) { p.may_vary = false; });
    auto* c = f.add("/a/z");
    auto* d = f.add("/a/w");
    Mapping_Control ca, cb, cc, cd;
    // The morph bar is recognised by its component name, so renaming the control would let it be
    // mapped in mode 2.
    cc.setName("MorphBar");
    cd.mappable = false;
    a->control = &ca;
    b->control = &cb;
    c->control = &cc;
    d->control = &cd;

    f.params.map_control(&f.params, true, Parameters::mapping_randomise);
    ASSERT_EQ(ca.calls.size(), 1u);
    EXPECT_EQ(ca.calls[0].target, &f.params);
    EXPECT_EQ(ca.calls[0].mode, 1);
    EXPECT_FALSE(ca.calls[0].flag);
    EXPECT_TRUE(cb.calls[0].flag);
    EXPECT_FALSE(cb.isEnabled());
    EXPECT_EQ(cc.calls.size(), 1u); // the morph bar is an ordinary control in mode 1
    EXPECT_TRUE(cd.calls.empty());

    f.params.map_control(&f.params, false, Parameters::mapping_randomise);
    // Leaving the mode sends a second call with a null target, which tells the control to let go,
    // and the locked control is enabled again.
    EXPECT_EQ(ca.calls[1].target, nullptr);
    EXPECT_TRUE(cb.isEnabled());

    f.params.map_control(&f.params, true, Parameters::mapping_morph);
    // The two calls are the on and off of mode 1. Mode 2 adds none.
    EXPECT_EQ(cc.calls.size(), 2u); // skipped in mode 2
    EXPECT_EQ(ca.calls.back().mode, 2);

    f.params.map_control(&f.params, true, Parameters::mapping_assign);
    EXPECT_EQ(ca.calls.back().target, &f.params);
    // Assign mode hands out its target with the flag false even for the locked parameter, and it
    // does not touch the enabled state.
    EXPECT_FALSE(cb.calls.back().flag);
    EXPECT_FALSE(cb.isEnabled()); // left as mode 2 put it
}
