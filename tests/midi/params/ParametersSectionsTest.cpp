// Section copy, paste, reset, defaults and the dirty count.
#include "midi/params/Parameters.h"
#include "support/ParameterFixtures.h"
#include "support/Printers.h"
#include "support/SectionFixtures.h"

#include <gtest/gtest.h>

using nep_midi::Parameter;
using nep_midi::Parameters;
using tonvane_test::Map_Patch;
using tonvane_test::Section_Fixture;

namespace
{
/** Two oscillator sections of the same family: /osc1/... in section 1, /osc2/... in section 2. */
struct Two_Oscs : Section_Fixture
{
    Two_Oscs()
    {
        for (int n = 1; n <= 2; ++n)
        {
            // The parameter ends up named /osc1/type, with oscs_type as its family. n counts from
            // 1 and the arrays from 0, so type[0] belongs to section 1.
            type[n - 1] =
                add("/oscs-osc" + juce::String(n) + "/type", [n](Parameter& p) { p.ui_section = n; });
            tune[n - 1] = add("/oscs-osc" + juce::String(n) + "/tune", [n](Parameter& p) {
                p.ui_section = n;
                p.cc = 20 + n;
            });
        }
    }

    Parameter* type[2];
    Parameter* tune[2];
};
} // namespace

TEST(ParametersSections, ClipboardKeysAreInstanceFreeUnlessByName)
{
    Two_Oscs f;
    // Family "oscs_type": its first four characters give way to "/synth/".
    EXPECT_EQ(f.params.get_clip_key(*f.type[0]), "/synth/_type");
    EXPECT_EQ(f.params.get_clip_key(*f.type[1]), "/synth/_type");
    f.params.clip_by_name = true;
    // By name the key keeps the instance, so osc1 and osc2 no longer share one.
    EXPECT_EQ(f.params.get_clip_key(*f.type[0]), "/osc1/type");
    // With a part path base, a family name outside it is used as it is.
    f.params.clip_by_name = false;
    f.params.part_path_base = "/p";
    EXPECT_EQ(f.params.get_clip_key(*f.type[0]), "oscs_type");
}

TEST(ParametersSections, CopyOneInstancePasteIntoAnother)
{
    Two_Oscs f;
    f.type[0]->val = 3;
    f.tune[0]->val = 70;

    // Keys without the instance are what lets section 1 be pasted into section 2: both sections
    // build the same two keys.
    EXPECT_EQ(f.params.copy(1, {}), 2);
    EXPECT_EQ(f.params.clipboard, (Parameters::Clipboard{ { "/synth/_type", 3 }, { "/synth/_tune", 70 } }));

    EXPECT_EQ(f.params.paste(false, false, juce::dontSendNotification, 2, {}), 2);
    EXPECT_EQ(f.type[1]->val.load(), 3);
    EXPECT_EQ(f.tune[1]->val.load(), 70);
    EXPECT_TRUE(f.params.is_dirty()); // the paste recomputed the dirty state
    EXPECT_TRUE(f.params.sent.empty());
    EXPECT_EQ(f.params.cleared, (std::vector<int>{ f.type[1]->index, f.tune[1]->index }));

    // A separate clipboard leaves the collection's own alone.
    Parameters::Clipboard mine;
    f.type[1]->val = 5;
    // The passed clipboard takes 5 and 70, while the collection's own still holds the 3 from the
    // first copy.
    EXPECT_EQ(f.params.copy(2, {}, &mine), 2);
    EXPECT_EQ(mine["/synth/_type"], 5);
    EXPECT_EQ(f.params.clipboard["/synth/_type"], 3);
}

TEST(ParametersSections, CopyingZeroIntoAnEmptyClipboardStoresItUnapplied)
{
    Two_Oscs f;
    // Both values are 0, which counts as no change, yet both entries are made. at() throws on a
    // missing key, so it proves the entry where [] would create it.
    EXPECT_EQ(f.params.copy(1, {}), 0);
    EXPECT_EQ(f.params.clipboard.size(), 2u);
    EXPECT_EQ(f.params.clipboard.at("/synth/_type"), 0);
}

TEST(ParametersSections, PasteByNameFindsNothingInAnotherInstance)
{
    Two_Oscs f;
    f.params.clip_by_name = true;
    f.type[0]->val = 3;
    f.params.copy(1, {});
    // The clipboard holds /osc1/type and section 2 asks for /osc2/type, so nothing matches and the
    // state stays clean.
    EXPECT_EQ(f.params.paste(false, false, juce::dontSendNotification, 2, {}), 0);
    EXPECT_EQ(f.type[1]->val.load(), 0);
    EXPECT_FALSE(f.params.is_dirty());
}

TEST(ParametersSections, PasteSendsPerMessageOrOneImage)
{
    for (const bool image : { false, true })
    {
        SCOPED_TRACE(image);
        Two_Oscs f;
        f.params.paste_sends_image = image;
        // tune is already 0 in section 2, so type is the one value that differs and the count is 1
        // on both paths.
        f.params.clipboard = { { "/synth/_type", 4 }, { "/synth/_tune", 0 } };
        const int n = f.params.paste(true, false, juce::dontSendNotification, 2, {});
        if (image)
        {
            // The values are set here and go out as one image.
            EXPECT_EQ(n, 1);
            EXPECT_EQ(f.type[1]->val.load(), 4);
            EXPECT_TRUE(f.params.sent.empty());
            EXPECT_EQ(f.params.image_sends, (std::vector<bool>{ true }));
        }
        else
        {
            // Only the differing value is sent; the control output stores it.
            EXPECT_EQ(n, 1);
            EXPECT_EQ(f.params.sent, (std::vector<std::pair<int, int>>{ { f.type[1]->index, 4 } }));
            EXPECT_TRUE(f.params.image_sends.empty());
        }
    }
}

TEST(ParametersSections, ResetGoesBackToTheLoadedPatchOrTheDefault)
{
    Two_Oscs f;
    Map_Patch patch;
    patch.values["/osc1/type"] = 2;
    // The patch knows type but not tune, so one parameter goes back to the patch's 2 and the other
    // to its own default 64.
    f.params.loaded_patch_values = &patch;
    f.type[0]->val = 5;
    f.tune[0]->def_val = 64;
    f.tune[0]->val = 10;

    EXPECT_EQ(f.params.reset(false, false, juce::dontSendNotification, 1, {}), 2);
    EXPECT_EQ(f.type[0]->val.load(), 2);
    EXPECT_EQ(f.tune[0]->val.load(), 64);

    // Sent per message: only values that differ go out.
    f.type[0]->val = 7;
    // type differs again, 7 against 2, while tune already stands at 64, so the count and the
    // messages come down to one.
    EXPECT_EQ(f.params.reset(true, false, juce::dontSendNotification, 1, {}), 1);
    EXPECT_EQ(f.params.sent, (std::vector<std::pair<int, int>>{ { f.type[0]->index, 2 } }));

    f.params.reset_sends_image = true;
    f.params.reset(true, false, juce::dontSendNotification, 1, {});
    EXPECT_EQ(f.params.image_sends, (std::vector<bool>{ true }));
}

TEST(ParametersSections, DefaultsLeaveEveryParameterClean)
{
    Two_Oscs f;
    f.tune[1]->def_val = 64;
    f.tune[1]->val = 3;
    // Setting patch_val along with val matters: with val alone moved to 64, the 9 would still
    // differ and the parameter would count as dirty.
    f.tune[1]->patch_val = 9;
    f.type[1]->val = 1;

    EXPECT_EQ(f.params.set_defaults(true, false, juce::dontSendNotification, 2, {}), 2);
    for (auto* p : { f.type[1], f.tune[1] })
    {
        EXPECT_EQ(p->val.load(), p->get_default());
        EXPECT_EQ(p->patch_val.load(), p->get_default());
        EXPECT_FALSE(Parameters::is_param_dirty(*p));
    }
    EXPECT_EQ(f.params.sent,
              (std::vector<std::pair<int, int>>{ { f.type[1]->index, 0 }, { f.tune[1]->index, 64 } }));

    f.params.defaults_send_image = true;
    f.params.sent.clear();
    f.type[1]->val = 1;
    f.params.set_defaults(true, false, juce::dontSendNotification, 2, {});
    EXPECT_TRUE(f.params.sent.empty());
    EXPECT_EQ(f.params.image_sends, (std::vector<bool>{ true }));
}

TEST(ParametersSections, DirtyCountAgainstTheLoadedPatch)
{
    Two_Oscs f;
    // With this setting off the control would be shown as clean.
    f.state.set_setting("param_show_dirty", 1, false);
    tonvane_test::Recording_Control control;
    f.type[0]->control = &control;
    Map_Patch patch;
    patch.values = { { "/osc1/type", 2 }, { "/osc1/tune", 0 }, { "/osc2/type", 1 } };
    f.params.loaded_patch_values = &patch;
    f.type[0]->val = 5; // differs
    f.type[1]->val = 1; // same
    f.tune[1]->val = 9; // not in the patch: skipped

    // Two parameters equal the patch, one differs, and /osc2/tune has no patch value to compare
    // with, so the count is 1 although that tune holds 9.
    EXPECT_EQ(f.params.get_num_dirty(-1, {}), 1);
    EXPECT_TRUE(f.type[0]->dirty.load());
    EXPECT_FALSE(f.type[1]->dirty.load());
    EXPECT_EQ(control.dirty_marks, (std::vector<bool>{ true }));

    // The filter leaves osc2, whose type equals the patch; section 1 holds the one that differs.
    EXPECT_EQ(f.params.get_num_dirty(-1, "/osc2"), 0);
    EXPECT_EQ(f.params.get_num_dirty(1, {}), 1);

    f.params.loaded_patch_values = nullptr;
    // Without a loaded patch there is nothing to compare against, so the count is 0 although type
    // still holds 5.
    EXPECT_EQ(f.params.get_num_dirty(-1, {}), 0);
}

// never_dirty comes before both comparisons: neither the value 3 nor the text makes the state
// dirty.
TEST(ParametersSections, NeverDirtyParametersNeverMakeTheSoundDirty)
{
    Section_Fixture f;
    auto* name = f.add("/patch/name", [](Parameter& p) { p.never_dirty = true; });
    name->val = 3;
    name->text_val = "Lead";
    EXPECT_FALSE(f.params.update_dirty_state(false, nullptr));
}
