// A patch set as randomise and morph read it.
#include "midi/patches/PresetPatchAccess.h"
#include "support/PresetFixtures.h"

#include <gtest/gtest.h>

TEST(PresetPatchAccess, ReadsAndWritesTheSlots)
{
    tonvane_test::Preset_Fixture f;
    auto set = f.make_set(1, 3);
    nep_midi::Presets_Patch_Set_Access access(*set);
    EXPECT_EQ(access.size(), 3);
    EXPECT_EQ(access.get(3), nullptr);
    auto* p = access.get(1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(access.get(1), p);
    EXPECT_EQ(p->get_val("/osc1/wave"), 3);
    EXPECT_EQ(p->get_val("/none"), nep_midi::unset_value);
    p->set_val("/osc1/wave", 8);
    p->set_name("Morphed");
    EXPECT_EQ(set->get(1, false, false, false)->get_val("/osc1/wave", -1, {}), 8);
    EXPECT_EQ(access.get_name(1), "Morphed");
    EXPECT_EQ(p->get_image_name(), "Morphed");
    EXPECT_EQ(p->get_image_size(), 64);
    EXPECT_EQ(p->get_image_part(), 1);
}
