// Randomise: the four modes under a seeded generator, exclusions, the nested sections of the
// combined mode and undo.
#include "midi/params/Parameters.h"
#include "support/PatchFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using nep_midi::Parameter;
using tonvane_test::Memory_Patch_Set;
using tonvane_test::Model_Fixture;

namespace
{
constexpr juce::int64 seed = 1234;

// The collection's draws are replayed from a generator with the same seed: the candidate draw
// of every parameter first, then the draws of each candidate's value.
struct Replay
{
    juce::Random r{ seed };
    // nextInt needs a positive bound, so a count of 0 takes nothing from the generator and gives
    // 0. Otherwise the result is 0 to n - 1.
    int draw(int n) { return n > 0 ? r.nextInt(n) : 0; }
    bool passes() // the candidate draw
    {
        // The draw has to be made even where a test ignores the result, because it moves the
        // generator on. 50 and 950 both pass, so 901 of the 1000 numbers do.
        const int x = draw(1000);
        return x >= 50 && x <= 950;
    }
};

/** A seed under which the first `n` candidate draws all pass. */
juce::int64 seed_passing(int n)
{
    // The search has no upper limit but ends quickly: a draw passes with a chance of about 0.9, so
    // for n = 3 roughly 73 of 100 seeds fit.
    for (juce::int64 s = 1;; ++s)
    {
        juce::Random r(s);
        bool ok = true;
        for (int i = 0; i < n && ok; ++i)
        {
            const int x = r.nextInt(1000);
            ok = x >= 50 && x <= 950;
        }
        if (ok)
            return s;
    }
}

auto dial_in_section(int section, int min = 0, int max = 127)
{
    // The settings are captured by value, so the returned function outlives this call and can also
    // be run inside another setup function, where later lines may override what it set.
    return [=](Parameter& p) {
        p.ui_section = section;
        p.control_type = nep_midi::Control_Type::knob;
        p.min = min;
        p.max = max;
    };
}
} // namespace

TEST(ParametersRandom, AbsoluteModeDrawsWithinTheRangeAndConvertsRawNumbers)
{
    Model_Fixture f;
    auto* plain = f.add("/r/plain", dial_in_section(101));
    auto* mapped = f.add("/r/mapped", [](Parameter& p) {
        dial_in_section(101, 0, 10)(p);
        p.midi_min = 0;
        p.midi_max = 127;
    });
    const auto s = seed_passing(2);
    f.params.random.setSeed(s);
    f.params.rand(0, 100, 0, 1, 0, true, -1, {}, false, true, false);

    juce::Random replay(s);
    replay.nextInt(1000);
    replay.nextInt(1000);
    // Both parameters draw from the 128 raw MIDI numbers, even mapped, whose own range is 0..10.
    // Its raw number is then scaled: 64 / 127 * 10 = 5.04 becomes 5.
    const int raw_plain = replay.nextInt(128);
    const int raw_mapped = replay.nextInt(128);
    EXPECT_EQ(plain->val.load(), raw_plain);
    EXPECT_EQ(mapped->val.load(), (int) std::nearbyint(raw_mapped / 127.0 * 10.0));
    EXPECT_TRUE(plain->dirty.load() || raw_plain == 0);
}

TEST(ParametersRandom, AbsoluteModeAffinityAndClipTable)
{
    // a = 0 makes every draw count 0, so the affinity and clip rules decide alone.
    struct Case
    {
        int b, c, midi_min, midi_max, expected;
    };
    const Case cases[] = {
        { 0, 1, -1, -1, 0 },                           // lowest value
        { -30, 1, -1, -1, 0 },                         // affinity to the bottom
        { 40, 1, -1, -1, 127 }, { 40, 1, 0, 127, 10 }, // raw 127 is the top of 0..10
        { 40, 1, 0, 63, 10 },
    };
    for (const auto& c : cases)
    {
        Model_Fixture f;
        auto* p = f.add("/r/p", [&](Parameter& q) {
            dial_in_section(101, 0, c.midi_min == -1 ? 127 : 10)(q);
            q.midi_min = c.midi_min;
            q.midi_max = c.midi_max;
            // The start value 5 is none of the expected results, so a parameter that was left out
            // cannot pass.
            q.val = 5;
        });
        f.params.random.setSeed(seed_passing(1));
        // In this mode b is the affinity, below 0 to the bottom and above 0 to the top, and c is
        // the clip switch.
        f.params.rand(0, 0, c.b, c.c, 0, true, -1, {}, false, true, false);
        EXPECT_EQ(p->val.load(), c.expected) << "b " << c.b << " midi " << c.midi_min << ".." << c.midi_max;
    }
}

TEST(ParametersRandom, RelativeModeStepsReflectsAndClips)
{
    struct Case
    {
        int cur, clip, direction, expected;
    };
    // a = 0, d = 0: every step is 1 in the chosen direction.
    const Case cases[] = {
        { 60, 0, 0, 61 },   { 60, 0, 1, 59 }, { 127, 0, 0, 126 }, // 128 reflects at the top
        { 127, 1, 0, 127 },                                       // clipped: unchanged
        { 0, 0, 1, 1 },                                           // -1 becomes |-1|
        { 0, 1, 1, 0 },
    };
    for (const auto& c : cases)
    {
        Model_Fixture f;
        auto* p = f.add("/r/p", dial_in_section(101));
        p->val = c.cur;
        f.params.random.setSeed(seed_passing(1));
        // Here b is the clip switch and c the direction, 0 up and 1 down. From 127 a step up gives
        // 128, which reflects to 2 * 127 - 128 = 126.
        f.params.rand(1, 0, c.clip, c.direction, 0, true, -1, {}, false, true, false);
        EXPECT_EQ(p->val.load(), c.expected)
            << "cur " << c.cur << " clip " << c.clip << " dir " << c.direction;
    }
}

TEST(ParametersRandom, RelativeModeReflectsALargerStepAtTheTop)
{
    // With a = 100 the step is draw(128); the value starts close enough to the top that
    // cur + step passes 127: 2 x 127 - (cur + step) without clip, 127 with clip.
    const auto s = seed_passing(1);
    Replay r;
    r.r.setSeed(s);
    r.passes();
    // A draw of 0 still moves the value by 1. With a step of 41 the value starts at 127 - 20 =
    // 107, reaches 148, and comes back as 254 - 148 = 106, or stops at 127 with clip.
    const int step = std::max(1, r.draw(128));
    const int cur = 127 - step / 2;
    for (int clip : { 0, 1 })
    {
        Model_Fixture f;
        auto* p = f.add("/r/p", dial_in_section(101));
        p->val = cur;
        // The seed is set again in each round, because the call before has used up draws and both
        // rounds need the same step.
        f.params.random.setSeed(s);
        f.params.rand(1, 100, clip, 0, 0, true, -1, {}, false, true, false);
        EXPECT_EQ(p->val.load(), clip == 1 ? 127 : 2 * 127 - (cur + step)) << "clip " << clip;
    }
}

TEST(ParametersRandom, PresetModeDrawsBetweenTheTwoPatches)
{
    Model_Fixture f;
    auto* between = f.add("/r/between", dial_in_section(101));
    auto* same = f.add("/r/same", dial_in_section(101));
    same->val = 7;
    Memory_Patch_Set set(2);
    set.patches[0].values = { { between->name, 10 }, { same->name, 40 } };
    set.patches[1].values = { { between->name, 30 }, { same->name, 40 } };
    f.params.set_patch_sources(&set, nullptr);

    const auto s = seed_passing(2);
    f.params.random.setSeed(s);
    f.params.rand(2, 0, 1, 0, 0, true, -1, {}, false, true, false);
    Replay r;
    r.r.setSeed(s);
    // The parameter same takes its candidate draw too, although it ends up untouched, so both
    // draws are used up before the value draw for between. That one is draw(21), which reaches
    // both 10 and 30.
    r.passes();
    r.passes();
    EXPECT_EQ(between->val.load(), 10 + r.draw(21));
    EXPECT_EQ(same->val.load(), 7) << "both patches hold the same value: untouched";

    // Affinity 50 towards the higher end: highv - draw(trunc(20 x 50 / 100) + 1).
    f.params.random.setSeed(s);
    f.params.rand(2, 0, 1, 50, 0, true, -1, {}, false, true, false);
    Replay r2;
    r2.r.setSeed(s);
    r2.passes();
    r2.passes();
    // draw(11) gives 0 to 10, so the result lies in 20..30, the upper half of the span.
    EXPECT_EQ(between->val.load(), 30 - r2.draw(11));
}

// Sections 103 and 105 are on, because the flags are indexed by section mod 100 and positions 3
// and 5 are true. The values of a and b come straight from the patch, from_image has to be read
// from its image, and no_place is found in neither.
TEST(ParametersRandom, CombiModeRunsOneNestedCallPerSectionWithOneSnapshot)
{
    Model_Fixture f;
    auto* a = f.add("/r/a", dial_in_section(103));
    auto* b = f.add("/r/b", dial_in_section(105));
    auto* off = f.add("/r/off", dial_in_section(104));
    auto* from_image = f.add("/r/img", dial_in_section(105));
    auto* no_place = f.add("/r/noplace", dial_in_section(105)); // the image gives it nothing
    no_place->val = 9;
    f.params.rand_sections = { false, false, false, true, false, true };

    Memory_Patch_Set set(1);
    auto& source = set.patches[0];
    source.values = { { a->name, 11 }, { b->name, 22 }, { off->name, 33 } };
    source.image = { 0, 0, 77 };
    source.decoded.values = { { from_image->name, 77 } };
    f.params.set_patch_sources(&set, nullptr);

    // b = 100: every value is taken from the source patch; c = 0: no noise; a = 1: patch 0.
    f.params.rand(3, 1, 100, 0, 0, true, -1, {}, false, true, true);
    EXPECT_EQ(a->val.load(), 11);
    EXPECT_EQ(b->val.load(), 22);
    EXPECT_EQ(off->val.load(), 0) << "a disabled section is left alone";
    EXPECT_EQ(from_image->val.load(), 77);
    EXPECT_EQ(source.values.at(from_image->name), 77) << "the value read from the image is kept";
    EXPECT_EQ(no_place->val.load(), 0) << "nothing read: the patch gives 0";
    EXPECT_EQ(source.image_reads, 1) << "the image is read once for all its missing values";
    // Two sections ran as two nested calls, yet undo sees one step, which holds the values from
    // before them.
    ASSERT_EQ(f.params.rand_undo.size(), 1u);
    EXPECT_EQ(f.params.rand_undo.back().count(off->name), 0u);
    EXPECT_EQ(f.params.rand_undo.back().at(no_place->name), 9);
}

TEST(ParametersRandom, CombiModeFromAnEmptyDatabaseFallsBackToThePatchSet)
{
    struct Empty_Database : nep_midi::Patch_Database_Access
    {
        int size() const override { return 0; }
        // No preset can come from here, so the 44 has to come from patch 0 of the set: a = 1 picks
        // it and b = 100 takes its value whole.
        std::shared_ptr<nep_midi::Patch_Access> load_random_preset() const override { return {}; }
    } database;
    Model_Fixture f;
    auto* a = f.add("/r/a", dial_in_section(103));
    Memory_Patch_Set set(1);
    set.patches[0].values = { { a->name, 44 } };
    f.params.set_patch_sources(&set, &database);
    f.params.rand(3, 1, 100, 0, 1, true, 103, {}, false, true, false);
    EXPECT_EQ(a->val.load(), 44);
}

TEST(ParametersRandom, ExclusionsFromTheSettingsKeepParametersOut)
{
    Model_Fixture f;
    auto* kept = f.add("/r/kept", dial_in_section(101));
    auto* excluded = f.add("/r/excluded", dial_in_section(101));
    auto* off_section = f.add("/r/off", dial_in_section(102));
    f.state.set_setting("exclude_rand", juce::String(excluded->index), false);
    // The flags are read by section mod 100: position 1 is on for section 101, and position 2 is
    // off for 102.
    f.state.set_setting("rand_sections", "0,1,0", false);
    f.params.restore_exclude_maps();
    EXPECT_FALSE(excluded->may_randomise);
    EXPECT_TRUE(kept->may_randomise);

    // a = 0, b > 0 with clip: every candidate goes to the top of its range.
    f.params.random.setSeed(seed_passing(3));
    f.params.rand(0, 0, 40, 1, 0, true, -1, {}, false, true, true);
    EXPECT_EQ(kept->val.load(), 127);
    EXPECT_EQ(excluded->val.load(), 0);
    EXPECT_EQ(off_section->val.load(), 0);

    f.params.morph_sections = { true, false };
    // Writing back has to give the same texts that were read, while the morph flags set just above
    // come out as 1,0.
    f.params.store_exclude_maps(true);
    EXPECT_EQ(f.state.get_setting("exclude_rand", juce::String(), false), juce::String(excluded->index));
    EXPECT_EQ(f.state.get_setting("rand_sections", juce::String(), false), "0,1,0");
    EXPECT_EQ(f.state.get_setting("morph_sections", juce::String(), false), "1,0");
}

TEST(ParametersRandom, UndoRestoresTheExactEarlierValuesAndTheStackIsBounded)
{
    Model_Fixture f;
    auto* p = f.add("/r/p", dial_in_section(101));
    auto* q = f.add("/r/q", dial_in_section(101));
    p->val = 17;
    q->val = 99;
    f.params.random.setSeed(seed_passing(2));
    // Both values are sent to the top in one call, and one undo brings both back. The second undo
    // finds an empty stack and returns false.
    f.params.rand(0, 0, 40, 1, 0, true, -1, {}, false, true, true);
    EXPECT_EQ(p->val.load(), 127);
    ASSERT_TRUE(f.params.undo_rand());
    EXPECT_EQ(p->val.load(), 17);
    EXPECT_EQ(q->val.load(), 99);
    EXPECT_FALSE(f.params.undo_rand());

    for (int i = 0; i < 105; ++i)
        f.params.rand(1, 10, 1, 2, 0, true, -1, {}, false, true, true);
    EXPECT_EQ(f.params.rand_undo.size(), nep_midi::Parameters::rand_undo_limit);
}

TEST(ParametersRandom, ReplayBeforeAnyCallUsesTheInitialSettingsAndOutputSendsEachValue)
{
    Model_Fixture f;
    auto* dial = f.add("/r/dial", dial_in_section(101));
    auto* button = f.add("/r/button", [](Parameter& p) {
        // The control type is changed after the shared setup, which would otherwise set it back to
        // knob.
        dial_in_section(101)(p);
        p.control_type = nep_midi::Control_Type::combo;
    });
    button->val = 3;
    f.params.random.setSeed(seed_passing(1));
    // Mode -1 replays the last settings and ignores the ones passed here, so a is read as 100
    // although 0 is given. Those settings take dials alone, which leaves the combo at 3.
    f.params.rand(-1, 0, 0, 0, 0, false, -1, {}, true, false, false);
    EXPECT_EQ(nep_midi::Parameters::last_rand.a, 100);
    EXPECT_TRUE(nep_midi::Parameters::last_rand.dials_only);
    EXPECT_EQ(button->val.load(), 3) << "dials only";
    // Without bulk output the values go out one by one, so the recording ends with the dial's own
    // entry, 127 from the affinity to the top.
    f.params.bulk_rand_output = false;
    f.params.random.setSeed(seed_passing(1));
    f.params.rand(0, 0, 40, 1, 0, true, -1, {}, true, false, false);
    ASSERT_FALSE(f.params.sent.empty());
    EXPECT_EQ(f.params.sent.back().p, dial);
    EXPECT_EQ(f.params.sent.back().value, 127);
}
