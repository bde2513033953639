// Morph: interpolation between two patches, the 250 ms cache, noise bounds and the image
// fallback.
#include "midi/params/Parameters.h"
#include "support/ManualClock.h"
#include "support/PatchFixtures.h"

#include <gtest/gtest.h>

using nep_midi::Parameter;
using tonvane_test::ManualClock;
using tonvane_test::Memory_Patch;
using tonvane_test::Model_Fixture;

namespace
{
// Gives a parameter the knob type and controller number that morphing asks for. Passing -1 as cc
// keeps it out of the morph.
auto morph_dial(int cc)
{
    return [cc](Parameter& p) {
        p.ui_section = 101;
        p.control_type = nep_midi::Control_Type::knob;
        p.cc = cc;
    };
}

struct Morph_Rig
{
    ManualClock clock;
    Model_Fixture f;
    Memory_Patch a, b;

    Parameter* add(const juce::String& path, int va, int vb, int cc = 10)
    {
        auto* p = f.add(path, morph_dial(cc));
        // The patches are keyed by the name derived at registration, so the values can be filled
        // in after add and not before.
        a.values[p->name] = va;
        b.values[p->name] = vb;
        return p;
    }
};
} // namespace

TEST(ParametersMorph, WorkedValues)
{
    struct Case
    {
        int a, b;
        float amount;
        int expected;
    };
    // The amount runs from 0 to 127. At 63.5 the share is 0.5, so 0 to 100 gives 50. At 64 it is
    // 0.504, so 10 to 0 gives 4.96, which becomes 5. The two ends give the patch values exactly.
    const Case cases[] = {
        { 0, 100, 63.5f, 50 },
        { 10, 0, 64.0f, 5 },
        { 20, 90, 0.0f, 20 },
        { 20, 90, 127.0f, 90 },
    };
    for (const auto& c : cases)
    {
        // A new rig for each case means no cached pair is carried over from the case before.
        Morph_Rig rig;
        auto* p = rig.add("/m/p", c.a, c.b);
        p->val = 127; // differs from every expected value
        rig.f.params.morph(rig.a, rig.b, c.amount, 0, 1, false, false);
        EXPECT_EQ(p->val.load(), c.expected) << c.a << " -> " << c.b << " at " << c.amount;
        EXPECT_TRUE(p->dirty.load());
        EXPECT_TRUE(rig.f.params.sent.empty()) << "send false: nothing goes to the synth";
    }
}

TEST(ParametersMorph, OnlyParametersWithAControllerNumberTakePart)
{
    Morph_Rig rig;
    auto* with_cc = rig.add("/m/cc", 0, 100);
    auto* without = rig.add("/m/none", 0, 100, -1);
    auto* not_dial = rig.add("/m/button", 0, 100);
    not_dial->control_type = nep_midi::Control_Type::combo;
    auto* excluded = rig.add("/m/excluded", 0, 100);
    excluded->may_morph = false;
    // At 127 each parameter taking part would reach 100 and be sent. The single entry shows that a
    // missing controller number, another control type or may_morph switched off is enough to be
    // left out.
    rig.f.params.morph(rig.a, rig.b, 127.0f, 0, 1, true, false);
    ASSERT_EQ(rig.f.params.sent.size(), 1u);
    EXPECT_EQ(rig.f.params.sent[0].p, with_cc);
    EXPECT_EQ(rig.f.params.sent[0].value, 100);
    EXPECT_EQ(without->val.load(), 0);
}

TEST(ParametersMorph, TheCacheLastsWhileCallsFollowWithin250Ms)
{
    Morph_Rig rig;
    auto* p = rig.add("/m/p", 0, 100);
    rig.f.params.morph(rig.a, rig.b, 127.0f, 0, 1, false, false);
    EXPECT_EQ(p->val.load(), 100);
    EXPECT_EQ(rig.a.image_refreshes, 1);

    // Edited in place: a cached pair keeps the old values.
    rig.b.values[p->name] = 50;
    rig.clock.advance(200);
    // Going to 0 first moves the value away from 100, so the next call has to set it again from
    // the cached pair.
    rig.f.params.morph(rig.a, rig.b, 0.0f, 0, 1, false, false);
    rig.f.params.morph(rig.a, rig.b, 127.0f, 0, 1, false, false);
    EXPECT_EQ(p->val.load(), 100);
    EXPECT_EQ(rig.a.image_refreshes, 1);

    // The gap since the last call is now 300 ms, so the pair is read afresh and the edited 50
    // takes effect.
    rig.clock.advance(300);
    rig.f.params.morph(rig.a, rig.b, 127.0f, 0, 1, false, false);
    EXPECT_EQ(p->val.load(), 50) << "rebuilt after 300 ms";
    EXPECT_EQ(rig.a.image_refreshes, 2);

    // The copy holds the same values but is another object. The cache goes by which patches are
    // passed, not by their contents, so it is rebuilt even 10 ms later.
    Memory_Patch other = rig.b;
    rig.clock.advance(10);
    rig.f.params.morph(rig.a, other, 0.0f, 0, 1, false, false);
    EXPECT_EQ(rig.a.image_refreshes, 3) << "another pair rebuilds at once";
}

TEST(ParametersMorph, NoiseStaysWithinItsBounds)
{
    Morph_Rig rig;
    auto* p = rig.add("/m/p", 20, 30);
    p->min = 0;
    p->max = 40;
    // A fixed seed repeats the same draws on each run, so the check for a value below the pair
    // cannot pass or fail by chance.
    rig.f.params.random.setSeed(99);
    bool below_pair = false;
    for (int i = 0; i < 300; ++i)
    {
        p->val = 40; // never a drawn value, so every call sets one
        rig.clock.advance(1);
        rig.f.params.morph(rig.a, rig.b, 64.0f, 100, 1, false, false);
        const int v = p->val.load();
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 39);
        // The pair covers 20 to 30, so a value under 20 can come only from a draw that starts at
        // the parameter's minimum.
        below_pair = below_pair || v < 20;
    }
    EXPECT_TRUE(below_pair) << "noise +100 draws over the whole range";

    for (int i = 0; i < 300; ++i)
    {
        p->val = 40;
        rig.clock.advance(1);
        rig.f.params.morph(rig.a, rig.b, 64.0f, -100, 1, false, false);
        // Noise -100 draws between the two patch values instead. The upper end is excluded in both
        // loops: 29 for the pair, 39 for the maximum of 40.
        EXPECT_GE(p->val.load(), 20);
        EXPECT_LE(p->val.load(), 29);
    }
}

TEST(ParametersMorph, MissingValuesAreTakenFromBothImagesAsALoadReadsThem)
{
    Morph_Rig rig;
    auto* kept = rig.add("/m/kept", 0, 100, 1);
    auto* half = rig.f.add("/m/half", morph_dial(2)); // the first patch keeps it, the second not
    // Only the first patch keeps this value. The kept 10 is then dropped too, and both ends come
    // from the images, 20 and 40, so a pair does not mix the two sources.
    rig.a.values[half->name] = 10;
    auto* neither = rig.f.add("/m/neither", morph_dial(3));
    auto* one_image = rig.f.add("/m/oneimage", morph_dial(4)); // only the second image gives it
    auto* no_place = rig.f.add("/m/noplace", morph_dial(5));
    for (auto* p : { one_image, no_place })
        p->val = 7;
    // What each patch's decoder reads from its image; the kept values win over them.
    rig.a.decoded.values = { { kept->name, 50 }, { half->name, 20 }, { neither->name, 30 } };
    rig.b.decoded.values = { { kept->name, 50 }, { half->name, 40 }, { neither->name, 90 },
                             { one_image->name, 100 } };

    rig.f.params.morph(rig.a, rig.b, 127.0f, 0, 1, false, false);
    EXPECT_EQ(kept->val.load(), 100);
    EXPECT_EQ(half->val.load(), 40) << "both values from the images once one is missing";
    EXPECT_EQ(neither->val.load(), 90);
    EXPECT_EQ(one_image->val.load(), 7);
    EXPECT_EQ(no_place->val.load(), 7);
    EXPECT_EQ(rig.a.image_reads, 1) << "each image is read once for the whole cache";
    EXPECT_EQ(rig.b.image_reads, 1);
}
