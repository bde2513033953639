// The envelope and LFO rows: NRPN numbers, image places, conversions and the texts they show.
#include "derid/DeridValueLists.h"
#include "support/DeridTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using tonvane_test::Derid_Table;

// Envelope 1 has delay LSB 0 and envelope 4 has LSB 3, but envelope 5 jumps to 10. The image keeps
// an even stride of 28 bytes all the same: 484 + 3 * 28 = 568 for envelope 4 and 484 + 4 * 28 =
// 596 for envelope 5. An LSB worked out from the envelope number alone would miss the jump.
TEST(DeridTableEnvelopes, EnvelopeFiveSkipsToLsbTen)
{
    Derid_Table t;
    struct
    {
        const char* name;
        // Three rows of envelope 5 share the number 63/10 and are told apart by data_msb: 8 for
        // the delay, 12 for bpmsync and 24 for delaysync. There, -1 marks a row that has no such
        // third part, and an offset of -1 a row with no place in the image.
        int msb, lsb, data_msb, offset;
    } cases[] = {
        { "/env1/delay", 63, 0, 8, 484 },        { "/env4/delay", 63, 3, 8, 568 },
        { "/env5/delay", 63, 10, 8, 596 },       { "/env5/attack", 65, 21, -1, 586 },
        { "/env5/trig1", 58, 112, -1, 2376 },    { "/env5/trig4", 58, 115, -1, 2382 },
        { "/env5/bpmsync", 63, 10, 12, 594 },    { "/env5/delaysync", 63, 10, 24, -1 },
        { "/env5/releasesync", 67, 41, -1, -1 }, { "/env1/hold", 65, 22, -1, 486 },
    };
    for (auto& c : cases)
    {
        auto* p = t.get(c.name);
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(p->nrpn, c.msb) << c.name;
        EXPECT_EQ(p->nrpn_ext, c.lsb) << c.name;
        EXPECT_EQ(p->nrpn_ext2, c.data_msb) << c.name;
        EXPECT_EQ(p->sysex_offset, c.offset) << c.name;
    }
    EXPECT_EQ(t.get("/env1/sustainsync"), nullptr);
}

// The NRPN value and the image value both count from the row's minimum, each with its own factor.
// An attack of 128 sends 128 * 64 = 8192 and stores 128 * 8 = 1024, while an attackcurve of 32 on
// a minimum of -64 gives 96 for both.
TEST(DeridTableEnvelopes, Conversions)
{
    Derid_Table t;
    struct
    {
        const char* name;
        int value, midi, image;
    } cases[] = {
        { "/env1/attackcurve", -64, 0, 0 },  { "/env1/attackcurve", 32, 96, 96 },
        { "/env2/relcurve", 64, 128, 128 },  { "/env1/attack", 128, 8192, 1024 },
        { "/env1/release", 64, 4096, 512 },  { "/env3/delay", 127, 127, 127 },
        { "/env1/trig1", 2, 16, 2 },         { "/env1/trig2", 11, 88, 11 },
        { "/lfo1/rate", 1024, 8192, 1024 },  { "/lfo2/step1", 512, 8192, 1024 },
        { "/lfo2/step1", -512, 0, 0 },       { "/lfo4/numsteps", 64, 64, 64 },
        { "/env1/attacksync", 14, 112, 14 },
    };
    for (auto& c : cases)
    {
        auto* p = t.get(c.name);
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(p->get_midi_val(c.value, false, false), c.midi) << c.name << " " << c.value;
        // A row with offset -1 has no image bytes, so its image column is not compared.
        if (p->sysex_offset >= 0)
            EXPECT_EQ(p->get_midi_val(c.value, true, true), c.image) << c.name << " " << c.value;
    }
    EXPECT_EQ(t.get("/env1/trig1")->def_val, 1);
    EXPECT_EQ(t.get("/env1/trig1")->value_texts[2], "LFO 1");
    EXPECT_EQ(t.get("/env1/trig3")->def_val, 0);
    EXPECT_EQ(t.get("/env1/attackcurve")->def_val, 32);
}

// The hold row shares the attack list, the release row the decay list, and the LFO delay the
// envelope delay list. The rows are compared with freshly made lists, so this test pins which list
// a row uses and not what the list says.
TEST(DeridTableEnvelopes, TimeRowsShowTheTimeLists)
{
    Derid_Table t;
    const auto times = nep_tv::Derid::make_time_lists();
    EXPECT_EQ(t.get("/env2/delay")->display_names, times.delay_times);
    EXPECT_EQ(t.get("/env2/delay")->max, 127); // 128 values, although the list has 129 texts
    EXPECT_EQ(t.get("/env2/attack")->display_names, times.attack_times);
    EXPECT_EQ(t.get("/env2/hold")->display_names, times.attack_times);
    EXPECT_EQ(t.get("/env2/decay")->display_names, times.decay_times);
    EXPECT_EQ(t.get("/env2/release")->display_names, times.decay_times);
    EXPECT_EQ(t.get("/lfo2/delay")->display_names, times.delay_times);
    EXPECT_EQ(t.get("/env2/attack")->display_names[128], "36.0 S");
}

// Steps 1 to 8 sit under MSB 58, eight LSBs per LFO from 16 on. Later steps count n = 64 * (lfo -
// 1) + (step - 9), sent as MSB 74 + n / 128 and LSB n % 128: LFO 4 step 64 gives n = 247, hence
// 75/119. The image has no such gaps: an LFO has 56 later steps of two bytes, so LFO 2 starts at
// 1766 + 112 = 1878.
TEST(DeridTableEnvelopes, LfoStepsContinueAsOneFourteenBitNumber)
{
    Derid_Table t;
    struct
    {
        int lfo, step, msb, lsb, offset;
    } cases[] = {
        { 1, 1, 58, 16, 636 },    { 1, 8, 58, 23, 650 },   { 5, 1, 58, 48, 788 },    { 5, 8, 58, 55, 802 },
        { 1, 9, 74, 0, 1766 },    { 2, 9, 74, 64, 1878 },  { 2, 64, 74, 119, 1988 }, { 3, 9, 75, 0, 1990 },
        { 4, 64, 75, 119, 2212 }, { 5, 64, 76, 55, 2324 },
    };
    for (auto& c : cases)
    {
        const auto name = "/lfo" + juce::String(c.lfo) + "/step" + juce::String(c.step);
        auto* p = t.get(name);
        ASSERT_NE(p, nullptr) << name;
        EXPECT_EQ(p->nrpn, c.msb) << name;
        EXPECT_EQ(p->nrpn_ext, c.lsb) << name;
        EXPECT_EQ(p->sysex_offset, c.offset) << name;
    }
    EXPECT_EQ(t.get("/lfo1/step1")->def_val, 480);
    EXPECT_EQ(t.get("/lfo1/step2")->def_val, -480);
    EXPECT_EQ(t.get("/lfo1/step3")->def_val, 0);
    // Display kind 2 over -640..640: 480 of -512..512 shows 60.0.
    auto& step = *t.get("/lfo1/step1");
    EXPECT_EQ(step.display_mode, nep_midi::Display_Kind::tenths);
    // Multiplying before dividing keeps the integer result exact: 992 * 1280 / 1024 = 1240, less
    // 640 is 600.
    EXPECT_EQ((step.def_val - step.min) * (step.display_b - step.display_a) / (step.max - step.min) +
                  step.display_a,
              600);
}

TEST(DeridTableEnvelopes, LfoRows)
{
    Derid_Table t;
    auto& rate = *t.get("/lfo3/rate");
    EXPECT_EQ(rate.def_val, 449);
    EXPECT_EQ(rate.display_names[449], "1.00");
    EXPECT_EQ(rate.suffix, " Hz");
    EXPECT_EQ(rate.display_names.size(), 1025);

    auto& sync = *t.get("/lfo3/ratesync");
    // The range has 27 positions, one fewer than the 28 mapped values. Position 0 shows "64'", the
    // text with which the shared sync_types list ends.
    EXPECT_EQ(sync.max, 26);
    EXPECT_EQ(sync.value_texts[0], "64'");
    EXPECT_EQ(sync.value_texts[26], "1/64T");
    EXPECT_EQ(sync.vals.size(), 28);
    EXPECT_FALSE(sync.hidden);
    EXPECT_EQ(sync.grid_cells[0], 3);
    EXPECT_TRUE(t.get("/lfo3/delaysync")->hidden);

    auto& fade = *t.get("/lfo3/fadein");
    EXPECT_EQ(fade.suffix, " ms");
    EXPECT_EQ(fade.label, "Fade In");
    EXPECT_EQ(fade.display_names.size(), 128);
    // The steps are uneven, 34 ms from 13 to 14 but 12 ms from 14 to 15, so the neighbours are
    // pinned one by one.
    EXPECT_EQ(fade.display_names[13], "300");
    EXPECT_EQ(fade.display_names[14], "334");
    EXPECT_EQ(fade.display_names[15], "346");
    EXPECT_EQ(fade.display_names[127], "5943");

    auto& steps = *t.get("/lfo3/numsteps");
    EXPECT_TRUE(steps.value_box_left);
    EXPECT_EQ(steps.value_box_width, 15);
    EXPECT_EQ(t.get("/env1/delaysync")->caption_height, 10); // the combo's label height

    // With both flags off the one-shot row is a plain toggle without texts, and the first two
    // steps default to the full range instead of 480 and -480.
    Derid_Table before(false, false);
    auto& one_shot = *before.get("/lfo2/oneshot");
    EXPECT_EQ(one_shot.control_type, nep_midi::Control_Type::toggle);
    EXPECT_EQ(one_shot.max, 1);
    EXPECT_TRUE(one_shot.value_texts.isEmpty());
    EXPECT_EQ(before.get("/lfo2/step1")->def_val, 512);
    EXPECT_EQ(before.get("/lfo2/step2")->def_val, -512);
}

TEST(DeridTableEnvelopes, LfoRateTexts)
{
    const auto& texts = nep_tv::Derid::lfo_rate_hz();
    ASSERT_EQ(texts.size(), 1025);
    const std::pair<int, const char*> fixed_points[] = {
        { 0, "0.02" },      { 27, "0.02" },     { 128, "0.06" },    { 256, "0.19" },  { 384, "0.57" },
        { 449, "1.00" },    { 512, "1.73" },    { 640, "5.28" },    { 768, "16.12" }, { 896, "49.17" },
        { 1000, "121.69" }, { 1023, "148.71" }, { 1024, "150.00" },
    };
    for (auto& [v, text] : fixed_points)
        EXPECT_EQ(texts[v], text) << v;

    std::set<juce::String> distinct;
    for (int v = 0; v <= 1024; ++v)
    {
        distinct.insert(texts[v]);
        // The curve runs from 0.02 Hz to 0.02 * 7500 = 150 Hz. The tolerance of 0.03 leaves room
        // for two-digit rounding and for the entries that replace the curve's own text.
        EXPECT_NEAR(texts[v].getDoubleValue(), 0.02 * std::pow(7500.0, v / 1024.0), 0.03) << v;
        EXPECT_EQ(texts[v].fromFirstOccurrenceOf(".", false, false).length(), 2) << v;
        // Equal neighbours are allowed, because at the slow end the curve moves by less than 0.01
        // per step: values 0 and 27 both show "0.02".
        if (v > 0)
            EXPECT_GE(texts[v].getDoubleValue(), texts[v - 1].getDoubleValue()) << v;
    }
    EXPECT_EQ(distinct.size(), 673u);
}

TEST(DeridTableEnvelopes, LfoRateExceptionsAreWhereTheCurveMissesTheSynth)
{
    // Each exception replaces a text that the curve alone gets wrong.
    const auto texts = nep_tv::Derid::make_lfo_rate_texts();
    for (const auto& e : nep_tv::Derid::lfo_rate_exceptions)
    {
        char curve[32];
        std::snprintf(curve, sizeof(curve), "%.2f", 0.02 * std::pow(7500.0, e.value / 1024.0));
        // An exception equal to the rounded curve would be redundant, so it fails here. The next
        // check proves that the list builder really applies the exception.
        EXPECT_NE(juce::String(curve), e.text) << e.value;
        EXPECT_EQ(texts[e.value], e.text) << e.value;
    }
}
