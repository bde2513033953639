/*
 * Checks how a parameter is found to be the target of a macro or modulation slot. Adding entries
 * to a destination list notes in the target parameter its place in that list;
 * process_macro_mod_dests then hands the list to the slots' dest selectors. A parameter counts as
 * mapped when a selector holds its place and, while the depth check is on, that slot's depth is
 * not 0. Parameters are registered before the lists are built, since the lists refer to them by
 * name.
 */
#include "midi/params/Parameters.h"
#include "support/ParameterFixtures.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

using nep_midi::Parameter;
using nep_midi::ParameterMap;
using tonvane_test::Parameter_Fixture;

TEST(ParametersDestinations, SlotParameterNamesAndLabels)
{
    nep_midi::Parameters c;
    // Indexes count from 0 and names from 1, so (0, 1) gives m1d2. A slot of -1 leaves the d part
    // out.
    EXPECT_EQ(c.get_macro_param_name(0, 1, "dest"), "/m1d2/dest");
    EXPECT_EQ(c.get_macro_param_name(7, -1, "dest"), "/m8/dest");
    EXPECT_EQ(c.get_macro_param_name(2, 9, "depth"), "/m3d10/depth");
    // The first argument, 5, does not show in the name: mod4 comes from the slot index 3.
    EXPECT_EQ(c.get_mod_param_name(5, 3, "depth"), "/mod4/depth");
    EXPECT_EQ(c.get_macro_dest_name(0, 0), "Macro 1-Dest: 1");
    EXPECT_EQ(c.get_macro_dest_name(1, 0), "Macro 2-Dest: 1");
    EXPECT_EQ(c.get_mod_dest_name(3, 11), "Mod 12");
}

namespace
{
/** Two macros with two slots and three modulation slots, with cutoff and reso as destinations
    of both lists. Instance -1 throughout (names are used as they are). */
struct Dest_Fixture : Parameter_Fixture
{
    Dest_Fixture()
    {
        cutoff = add("/filter/cutoff", [](Parameter& p) { p.display_text = "Cutoff"; });
        reso = add("/filter/reso", [](Parameter& p) { p.display_text = "Reso"; });
        for (int m = 0; m < 2; ++m)
            for (int d = 0; d < 2; ++d)
            {
                add(params.get_macro_param_name(m, d, "dest"));
                add(params.get_macro_param_name(m, d, "depth"));
            }
        for (int s = 0; s < 3; ++s)
        {
            add(params.get_mod_param_name(0, s, "dest"));
            add(params.get_mod_param_name(0, s, "depth"));
        }

        params.macro_count = 2;
        params.macro_slot_count = 2;
        params.macro_dest_map.mark_dest = true;
        params.macro_dest_map.add("Filter", ":/filter", {"cutoff", "reso"}, {30, 31}, {});
        ParameterMap mod(&params);
        mod.mark_dest2 = true;
        // This list holds the same two targets in the opposite order: reso is 0 and cutoff 1 here,
        // while the macro list has cutoff at 0 and reso at 1. A mix-up of the two indexes
        // therefore shows in the tests.
        mod.add("Filter", ":/filter", {"reso", "cutoff"}, {50, 51}, {150, 151});
        // Stored after the entries are added, since the assignment takes a copy.
        params.mod_dest_maps[0] = mod;
        params.mod_slot_counts[0] = 3;
    }

    Parameter* param(const juce::String& name) { return params.get_param_(name); }

    Parameter* cutoff = nullptr;
    Parameter* reso = nullptr;
};
} // namespace

TEST(ParametersDestinations, SelectorsReceiveTheirLists)
{
    Dest_Fixture f;
    f.params.process_macro_mod_dests(-1);
    auto* macro_sel = f.param("/m2d1/dest");
    EXPECT_EQ(macro_sel->max, 1);
    EXPECT_EQ(macro_sel->vals, juce::Array<int>({30, 31}));
    EXPECT_EQ(macro_sel->value_map.get_names(true), juce::StringArray({"Filter Cutoff", "Filter Reso"}));
    auto* mod_sel = f.param("/mod3/dest");
    EXPECT_EQ(mod_sel->vals, juce::Array<int>({50, 51}));
    EXPECT_EQ(mod_sel->sysex_vals, juce::Array<int>({150, 151}));
    EXPECT_EQ(f.param("/mod1/depth")->max, 127); // depth parameters are left alone
}

TEST(ParametersDestinations, WithoutMacrosNothingIsMappedOrFilled)
{
    Dest_Fixture f;
    f.params.macro_count = 0;
    f.params.process_macro_mod_dests(-1);
    EXPECT_EQ(f.param("/m1d1/dest")->max, 127);
    // With macros on, selector 0 and depth 64 would map cutoff, which is entry 0, so the false
    // below comes from macro_count.
    f.param("/m1d1/dest")->val = 0;
    f.param("/m1d1/depth")->val = 64;
    EXPECT_FALSE(f.params.is_mapped_to_macro(f.cutoff));
}

TEST(ParametersDestinations, MacroSlotCountsOnlyWithDepthWhileChecked)
{
    Dest_Fixture f;
    f.params.process_macro_mod_dests(-1);
    ASSERT_EQ(f.reso->macro_dest_index, 1);
    ASSERT_EQ(f.reso->macro_dest_instance, -1);

    // Every selector at 0 (cutoff) and every depth at 0.
    EXPECT_FALSE(f.params.is_mapped_to_macro(f.reso));
    f.param("/m2d2/dest")->val = 1; // points at reso, depth still 0
    EXPECT_FALSE(f.params.is_mapped_to_macro(f.reso));
    f.params.macro_depth_check = false;
    EXPECT_TRUE(f.params.is_mapped_to_macro(f.reso));
    f.params.macro_depth_check = true;
    f.param("/m2d2/depth")->val = 20;
    EXPECT_TRUE(f.params.is_mapped_to_macro(f.reso));

    // An unset depth counts as its default, here 0.
    f.param("/m2d2/depth")->val = nep_midi::unset_value;
    EXPECT_FALSE(f.params.is_mapped_to_macro(f.reso));

    // A parameter of another instance than the list's is not mapped.
    f.param("/m2d2/depth")->val = 20;
    f.reso->macro_dest_instance = 4;
    EXPECT_FALSE(f.params.is_mapped_to_macro(f.reso));
}

TEST(ParametersDestinations, ModSlotMapping)
{
    Dest_Fixture f;
    f.params.process_macro_mod_dests(-1);
    ASSERT_EQ(f.cutoff->mod_dest_index, 1);
    EXPECT_FALSE(f.params.is_mapped_to_mod(f.cutoff));
    f.param("/mod3/dest")->val = 1;
    EXPECT_FALSE(f.params.is_mapped_to_mod(f.cutoff)); // depth 0
    f.param("/mod3/depth")->val = 5;
    EXPECT_TRUE(f.params.is_mapped_to_mod(f.cutoff));
    EXPECT_FALSE(
        f.params.is_mapped_to_mod(f.reso)); // reso is entry 0; every other selector is at 0 with depth 0
    // The selector of mod1 is still 0, which is reso's place in this list, so a depth was the one
    // thing it lacked.
    f.param("/mod1/depth")->val = 1;
    EXPECT_TRUE(f.params.is_mapped_to_mod(f.reso));

    f.params.mod_depth_check = false;
    f.param("/mod1/depth")->val = 0;
    EXPECT_TRUE(f.params.is_mapped_to_mod(f.reso));
}

TEST(ParametersDestinations, AMissingModGroupMapsNothingAndFillsNothing)
{
    Dest_Fixture f;
    f.cutoff->mod_dest_map = 7; // no slot count for group 7
    // In group 0 this selector and depth would map cutoff, so the false shows that the lookup goes
    // by the parameter's own group.
    f.param("/mod1/dest")->val = 1;
    f.param("/mod1/depth")->val = 1;
    EXPECT_FALSE(f.params.is_mapped_to_mod(f.cutoff));

    // The list for group 0 is still there, but without a slot count it is not handed out and the
    // selector keeps its maximum of 127.
    f.params.mod_slot_counts.clear();
    f.params.process_macro_mod_dests(-1); // macros are still filled
    EXPECT_EQ(f.param("/m1d1/dest")->max, 1);
    EXPECT_EQ(f.param("/mod1/dest")->max, 127);
    EXPECT_FALSE(f.params.is_mapped_to_mod(f.reso));
    EXPECT_FALSE(f.params.is_mapped_to_macro(nullptr));
}

TEST(ParametersDestinations, SelectorsAreFoundUnderTheInstanceName)
{
    // Instance 1 of a two-instance edition: names carry the part prefix "i2".
    Parameter_Fixture f;
    // The instance number counts from 0 and the prefix from 1, so instance 1 belongs to "i2".
    // Parameters are added by path, such as "/m1d1/dest", but registered as "/i2/m1d1/dest", and
    // lookups have to go by the registered name.
    f.params.part_path_base = "/i";
    f.params.ctx_part_prefix = "i2";
    f.params.ctx_tag = 1;
    auto* target = f.add("/filter/cutoff", [](Parameter& p) { p.display_text = "Cutoff"; });
    auto* selector = f.add(f.params.get_macro_param_name(0, 0, "dest"));
    auto* depth = f.add(f.params.get_macro_param_name(0, 0, "depth"));
    ASSERT_EQ(selector->name, "/i2/m1d1/dest");

    f.params.macro_count = 1;
    f.params.macro_slot_count = 1;
    f.params.macro_dest_map.instance = 1;
    f.params.macro_dest_map.mark_dest = true;
    // The target is found under "/i2" although the list names just "/filter". Its instance is
    // noted at once, before process_macro_mod_dests runs.
    ASSERT_EQ(f.params.macro_dest_map.add("Filter", "/filter", {"cutoff"}, {30}, {}), 1);
    EXPECT_EQ(target->macro_dest_instance, 1);

    f.params.process_macro_mod_dests(1);
    EXPECT_EQ(selector->vals, juce::Array<int>({30}));
    selector->val = 0;
    depth->val = 3;
    EXPECT_TRUE(f.params.is_mapped_to_macro(target));
}
