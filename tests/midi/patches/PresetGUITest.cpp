// A patch applied to and captured from the live parameters; the virtual macros it configures.
#include "midi/patches/Preset.h"
#include "support/PresetFixtures.h"

#include <gtest/gtest.h>

using nep_midi::Preset;
using tonvane_test::Preset_Fixture;

// 200, -100 and 300 lie outside their parameters' ranges, and each of these ranges contains 0, so
// each value loads as 0. The stored numbers are not rejected when set; the clamp takes place while
// loading.
TEST(PresetGUI, LoadCountsChangesAndClampsOutOfRange)
{
    Preset_Fixture f;
    auto p = f.make();
    p->set_val("/osc1/wave", 200, false);   // outside 0..127: loads as 0
    p->set_val("/osc1/level", -100, false); // outside -64..63: 0
    p->set_val("/global/tune", 300, false); // outside 0..200
    p->set_val("/patch/category", 4, false);
    // Moves two live values away from what the load will give: wave goes from 9 to 0 and category
    // from 0 to 4. That is why the first load must count at least two changes.
    f.wave->set_val(9);
    f.category->set_val(0);

    Preset::LoadGUIOptions options;
    options.reset_preset_val = true;
    const int first = p->load_gui(options);
    EXPECT_EQ(f.wave->get_current_val(), 0);
    EXPECT_EQ(f.level->get_current_val(), 0);
    EXPECT_EQ(f.tune->get_current_val(), 0);
    EXPECT_EQ(f.category->get_current_val(), 4);
    EXPECT_EQ(f.category->patch_val.load(), 4);
    EXPECT_GE(first, 2);
    // The patch still stores 200 while the live wave is 0, so the count has to compare the clamped
    // value. Comparing the raw one would report a change on every load.
    EXPECT_EQ(p->load_gui(options), 0);

    // Forced loading also counts parameters that already match, so repeating it gives the same
    // number, and that number exceeds the first count.
    options.force_changed = true;
    const int forced = p->load_gui(options);
    EXPECT_EQ(p->load_gui(options), forced);
    EXPECT_GT(forced, first);
}

// The fallback to 0 works only where 0 is legal. Here 9 is above the maximum 5, and 0 is below the
// minimum 1, so the load ends at the default 3.
TEST(PresetGUI, ZeroOutsideTheRangeLoadsTheDefault)
{
    Preset_Fixture f;
    auto* octave = f.add_current("/osc1/octave", [](nep_midi::Parameter& p) {
        p.min = 1;
        p.max = 5;
        p.def_val = 3;
    });
    auto p = f.make();
    p->set_val(octave->get_name(), 9, false);
    p->load_gui({});
    EXPECT_EQ(octave->get_current_val(), 3);
}

TEST(PresetGUI, PatchValuesFollowResetFlag)
{
    Preset_Fixture f;
    auto p = f.make();
    p->set_val("/osc1/wave", 20, false);
    // 77 differs from the stored 20, so it survives only if the load leaves patch_val alone, as it
    // must when reset_preset_val is not set.
    f.wave->patch_val = 77;
    p->load_gui({});
    EXPECT_EQ(f.wave->get_current_val(), 20);
    EXPECT_EQ(f.wave->patch_val.load(), 77);
}

TEST(PresetGUI, TemporaryPatchLeavesExcludedParameters)
{
    Preset_Fixture f;
    auto t = f.make();
    t->set_temp(true);
    t->set_val("/perf/hold", 1, false);
    t->load_gui({});
    EXPECT_EQ(f.hold->get_current_val(), 0);

    Preset::LoadGUIOptions options;
    // The first load skipped the stored 1 without dropping it from the patch, so the same patch
    // can deliver it once excluded parameters are allowed.
    options.load_excluded = true;
    t->load_gui(options);
    EXPECT_EQ(f.hold->get_current_val(), 1);
}

TEST(PresetGUI, NameAndTextParameters)
{
    Preset_Fixture f;
    auto p = f.make(0, "Strings");
    p->set_val("/patch/text", juce::String("warm"), false);
    p->load_gui({});
    EXPECT_EQ(f.name->text_val.get(), "Strings");
    EXPECT_EQ(f.text->text_val.get(), "warm");
    // The text reaches patch_text_val even with default options, whereas patch_val needs
    // reset_preset_val.
    EXPECT_EQ(f.text->patch_text_val.get(), "warm");

    // An empty live name is not saved as such: the patch takes the placeholder "<Empty>" instead.
    f.name->set_val(juce::String(), false);
    f.text->set_val(juce::String("cold"), false);
    p->save_gui(0, false, false);
    EXPECT_EQ(p->get_name(), "<Empty>");
    EXPECT_EQ(p->get_data().text_vals.at("/patch/text"), "cold");
}

TEST(PresetGUI, SaveCapturesLiveValues)
{
    Preset_Fixture f;
    auto p = f.make();
    f.wave->set_val(42);
    f.level->set_val(-3);
    EXPECT_GE(p->save_gui(0, false, true), 2);
    EXPECT_EQ(p->get_val("/osc1/wave", -1, {}), 42);
    // Saving with the last argument true brings patch_val level with the live 42. The parameter
    // then no longer counts as dirty, and the dirty-only save below finds nothing to store.
    EXPECT_EQ(f.wave->patch_val.load(), 42);
    EXPECT_FALSE(nep_midi::Parameters::is_param_dirty(*f.wave));
    EXPECT_EQ(p->save_gui(0, true, false), 0); // nothing dirty
}

TEST(PresetGUI, VirtualMacrosFromPatchValues)
{
    Preset_Fixture f;
    f.state.set_switch("has_vmacro", true);
    auto p = f.make();
    p->load_vmacros();
    EXPECT_EQ(p->get_data().vals.size(), 32u);
    for (const auto& m : f.midi.vmacros.macros)
    {
        for (const auto& d : m.dests)
            EXPECT_EQ(d.param, nullptr);
        EXPECT_EQ(m.name, "[V-Macro " + juce::String(m.index + 1) + "]");
    }

    // A stored destination is 1 + the parameter's index; values that name no parameter leave the
    // slot empty.
    const int count = f.params.get_num_params();
    // Key numbers and letters start at 1 and a, the arrays at 0: /vm2/destb is macros[1].dests[1].
    p->set_val("/vm2/destb/dest", f.wave->index + 1, false);
    p->set_val("/vm2/destb/start", 5, false);
    p->set_val("/vm2/destb/end", 90, false);
    p->set_val("/vm2/destb/depth", 50, false);
    // Boundary cases: count + 1 decodes to index count, one past the end, and -1 decodes to -2.
    // Both leave the slot empty, while count decodes to count - 1, the highest valid index.
    p->set_val("/vm3/desta/dest", count + 1, false);
    p->set_val("/vm3/destb/dest", -1, false);
    p->set_val("/vm5/destc/dest", count, false); // the last parameter
    p->get_vmacro_names().set(3, "Mine");
    p->load_vmacros();
    const auto& m2 = f.midi.vmacros.macros[1];
    EXPECT_EQ(m2.dests[1].param, f.wave);
    EXPECT_EQ(m2.dests[1].start, 5);
    EXPECT_EQ(m2.dests[1].end, 90);
    EXPECT_EQ(m2.dests[1].depth, 50);
    // With a destination and no name from the user, the macro is labelled with the parameter's
    // display name.
    EXPECT_EQ(m2.name, f.wave->display_name);
    EXPECT_EQ(f.midi.vmacros.macros[2].dests[0].param, nullptr);
    EXPECT_EQ(f.midi.vmacros.macros[2].dests[1].param, nullptr);
    EXPECT_EQ(f.midi.vmacros.macros[2].name, "[V-Macro 3]");
    EXPECT_EQ(f.midi.vmacros.macros[4].dests[2].param, f.params.get_param(count - 1));
    // The patch names this macro "Mine", but it has no destination, so it shows its numbered label
    // while custom_name is set.
    EXPECT_EQ(f.midi.vmacros.macros[3].name, "[V-Macro 4]");
    EXPECT_TRUE(f.midi.vmacros.macros[3].custom_name);

    // save_gui captures the names the user gave.
    f.midi.vmacros.macros[1].name = "Given";
    f.midi.vmacros.macros[1].custom_name = true;
    p->save_gui(0, true, false);
    EXPECT_EQ(p->get_vmacro_names()[1], "Given");
    // Macro 1 still shows its numbered label, which must not be stored as if the user had typed
    // it.
    EXPECT_TRUE(p->get_vmacro_names()[0].isEmpty());
}
