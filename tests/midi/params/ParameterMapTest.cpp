/*
 * Builds maps of destination parameters and checks the entries, numbers and names that come out. A
 * call to add joins a base path with a list of names, looks the results up among the registered
 * parameters, and appends an entry with a display name, a value and an image number for those it
 * finds. Its return value is the number appended by that call. The owner, the instance and the
 * marking flags must be set before add, because it reads them while it appends. The last two tests
 * fill entries directly, as the menu names are derived from these alone.
 */
#include "midi/params/ParameterMap.h"
#include "support/ParameterFixtures.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

using nep_midi::Parameter;
using nep_midi::ParameterMap;
using tonvane_test::Parameter_Fixture;

namespace
{
struct Map_Fixture : Parameter_Fixture
{
    Map_Fixture()
    {
        add("/filter1/cutoff", [](Parameter& p) { p.display_text = "Cutoff"; });
        add("/filter1/reso", [](Parameter& p) { p.display_text = "Reso"; });
        add("/osc1/pitch", [](Parameter& p) { p.display_text = "Pitch"; });
        // With this base, instance 0 of a path lies below "/p1", since the number in the path
        // counts from 1.
        params.part_path_base = "/p";
        add("/p1/attack", [](Parameter& p) { p.display_text = "Attack"; }); // instance 0 of "/attack"
    }
};
} // namespace

TEST(ParameterMap, SingleMinusOneMakesImageNumbersEqualTheValues)
{
    Map_Fixture f;
    ParameterMap map(&f.params);
    EXPECT_EQ(map.add("Filter", ":/filter1", {"cutoff", "reso"}, {40, 41}, {-1}), 2);
    ASSERT_EQ(map.size(), 2);
    EXPECT_EQ(map.entries[0].sysex_value, 40);
    EXPECT_EQ(map.entries[1].sysex_value, 41);
    EXPECT_EQ(map.get_sysex_map(), juce::Array<int>({40, 41}));
}

TEST(ParameterMap, EmptyImageNumbersCountTheAppendedEntries)
{
    Map_Fixture f;
    ParameterMap map(&f.params);
    map.add("Mod", ":/filter1", {"cutoff", "missing", "reso"}, {10, 11, 12}, {});
    ASSERT_EQ(map.size(), 2); // the missing name gets no entry and leaves no gap
    EXPECT_EQ(map.entries[0].name, "Mod/Cutoff");
    EXPECT_EQ(map.entries[0].value, 10);
    EXPECT_EQ(map.entries[0].sysex_value, 0);
    EXPECT_EQ(map.entries[1].name, "Mod/Reso");
    EXPECT_EQ(map.entries[1].value, 12);
    EXPECT_EQ(map.entries[1].sysex_value, 1);

    // Switches the result from the stored image numbers 0 and 1 to the values 10 and 12, without a
    // change to the entries.
    map.sysex_is_value = true;
    EXPECT_EQ(map.get_sysex_map(), juce::Array<int>({10, 12}));
}

TEST(ParameterMap, BaseWithColonIsUsedAsWrittenOtherwiseMadeInstanceSpecific)
{
    Map_Fixture f;
    ParameterMap instanced(&f.params, 0);
    // "" + "/attack" becomes "/p1/attack" for instance 0.
    EXPECT_EQ(instanced.add("A", "", {"attack"}, {1}, {}), 1);
    // The colon form is used as written: "/attack" is no registered name.
    EXPECT_EQ(instanced.add("A", ":", {"attack"}, {1}, {}), 0);
    EXPECT_EQ(instanced.add("A", ":/osc1", {"pitch"}, {1}, {}), 1);

    ParameterMap plain(&f.params); // instance -1: the path unchanged
    EXPECT_EQ(plain.add("A", "/osc1", {"pitch"}, {1}, {}), 1);
    EXPECT_EQ(plain.add("A", "", {"attack"}, {1}, {}), 0);
}

TEST(ParameterMap, DummyEntriesNeedNoParameter)
{
    Map_Fixture f;
    ParameterMap map(&f.params);
    // The dummy gets an empty name but still takes image number 0, so the cutoff after it gets 1.
    map.add("X", ":", {"dummy", "filter1/cutoff"}, {0, 5}, {});
    ASSERT_EQ(map.size(), 2);
    EXPECT_EQ(map.entries[0].name, "");
    EXPECT_EQ(map.entries[0].value, 0);
    EXPECT_EQ(map.entries[0].sysex_value, 0);
    EXPECT_EQ(map.entries[1].name, "X/Cutoff");
    EXPECT_EQ(map.entries[1].sysex_value, 1);
}

TEST(ParameterMap, MarksTheDestinationsFound)
{
    Map_Fixture f;
    ParameterMap macro(&f.params, 0);
    // Set before add, which writes the marks into the parameters it finds. The index is the
    // entry's position, so the second name gets 1, and the instance is the map's own.
    macro.mark_dest = true;
    macro.add("M", ":/filter1", {"cutoff", "reso"}, {7, 8}, {});
    auto* reso = f.params.get_param_("/filter1/reso");
    EXPECT_EQ(reso->macro_dest_index, 1);
    EXPECT_EQ(reso->macro_dest_instance, 0);
    EXPECT_EQ(reso->mod_dest_index, -1);

    ParameterMap mod(&f.params, 2);
    // This flag fills the mod fields instead of the macro ones. The map field takes the slot, so
    // one parameter can carry both marks at once.
    mod.mark_dest2 = true;
    mod.slot = 3;
    mod.add("Mod", ":/filter1", {"reso"}, {7}, {});
    EXPECT_EQ(reso->mod_dest_index, 0);
    EXPECT_EQ(reso->mod_dest_instance, 2);
    EXPECT_EQ(reso->mod_dest_map, 3);
    EXPECT_EQ(reso->macro_dest_index, 1); // untouched
}

TEST(ParameterMap, NamesWithoutEnoughValuesAreLeftOut)
{
    Map_Fixture f;
    ParameterMap map(&f.params);
    EXPECT_EQ(map.add("M", ":/filter1", {"cutoff", "reso"}, {7}, {}), 1);
    // Here the image numbers are the short list: one number for two names leaves the second name
    // out. The result is 1 although the map already holds an entry from the call before.
    EXPECT_EQ(map.add("M", ":/filter1", {"cutoff", "reso"}, {7, 8}, {1}), 1);
    // Without an owner there is no parameter to look up, so nothing is appended.
    ParameterMap unowned;
    EXPECT_EQ(unowned.add("M", ":/filter1", {"cutoff"}, {7}, {}), 0);
}

TEST(ParameterMap, NamesForMenus)
{
    ParameterMap map;
    map.entries = {{"Filter/Cutoff", 0, 0}, {"Env/Attack/Fine", 1, 1}, {"Two\nLines", 2, 2}, {"Plain", 3, 3}};
    EXPECT_EQ(map.get_names(false),
              juce::StringArray({"Filter/Cutoff", "Env/Attack/Fine", "Two Lines", "Plain"}));
    // Only the first slash becomes a space, so "Env/Attack/Fine" keeps its second one. Line breaks
    // become spaces in both forms.
    EXPECT_EQ(map.get_names(true),
              juce::StringArray({"Filter Cutoff", "Env Attack/Fine", "Two Lines", "Plain"}));
}

TEST(ParameterMap, ShownNamesAreMadeOnceForEveryCopyAndAgainForChangedEntries)
{
    ParameterMap map;
    map.entries = {{"Filter/Cutoff", 0, 0}, {"Two\nLines", 1, 1}};
    const auto& shown = map.shown_names();
    EXPECT_EQ(shown, juce::StringArray({"Filter Cutoff", "Two Lines"}));

    // Copies, as each destination parameter holds one, share the one list.
    const ParameterMap copy = map;
    // Compares addresses, not contents: a list made again for the copy would be equal but would
    // lie elsewhere.
    EXPECT_EQ(&copy.shown_names(), &shown);

    // A list changed since, by an appended entry or other names of the same count.
    ParameterMap appended = map;
    appended.entries.push_back({"Env/Attack", 2, 2});
    EXPECT_EQ(appended.shown_names(), juce::StringArray({"Filter Cutoff", "Two Lines", "Env Attack"}));
    ParameterMap renamed = map;
    // The count stays at two, so a check of the size alone would miss this change and return the
    // old names.
    renamed.entries = {{"Osc/Pitch", 0, 0}, {"Pan", 1, 1}};
    EXPECT_EQ(renamed.shown_names(), juce::StringArray({"Osc Pitch", "Pan"}));
    // The new lists made for the changed copies must not replace the one that the original shows.
    EXPECT_EQ(map.shown_names(), juce::StringArray({"Filter Cutoff", "Two Lines"}));
}
