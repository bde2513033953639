// A patch taken into and captured from the collection.
#include "midi/params/Parameters.h"
#include "support/PresetFixtures.h"

#include <gtest/gtest.h>

// The value goes in as 30 and comes back as 31, so each direction is checked with its own number.
// patch_val follows the load, which leaves the parameter clean.
TEST(ParametersPreset, LoadAndStoreGoThroughThePatch)
{
    tonvane_test::Preset_Fixture f;
    auto p = f.make();
    p->set_val("/osc1/wave", 30, false);
    EXPECT_GE(f.params.load(*p, 1, 0, false), 1);
    EXPECT_EQ(f.wave->get_current_val(), 30);
    EXPECT_EQ(f.wave->patch_val.load(), 30);

    f.wave->set_val(31);
    EXPECT_GE(f.params.store(*p, 1, 0, false, false), 1);
    EXPECT_EQ(p->get_val("/osc1/wave", -1, {}), 31);
}
