// The FX rows, their effect parameter sets, the re-ranging on a type change and the time texts.
#include "derid/DeridFX.h"
#include "support/DeridTable.h"

#include <gtest/gtest.h>

using tonvane_test::Derid_Table;

// Types 1 to 9 have parameter names. The numbers just outside, 0 and 10, must give an empty list.
TEST(DeridTableFX, ParameterNames)
{
    using nep_tv::Derid::Parameters;
    EXPECT_TRUE(Parameters::get_fx_param_names(0).isEmpty());
    EXPECT_TRUE(Parameters::get_fx_param_names(10).isEmpty());
    EXPECT_EQ(Parameters::get_fx_param_names(1), Parameters::get_fx_param_names(2));
    EXPECT_EQ(Parameters::get_fx_param_names(4),
              juce::StringArray({ "Rate", "Feedback", "Depth", "Phase", "Offset" }));
    EXPECT_EQ(Parameters::get_fx_param_names(9),
              juce::StringArray({ "Drive", "Tone", "Asym", "Curve", "Output" }));
}

// The reference p1 is taken once and read after both calls, so the type change has to edit the row
// in place. A row that was replaced by a new object would leave p1 stale.
TEST(DeridTableFX, ChorusToEqReranges)
{
    Derid_Table t;
    auto& p1 = *t.get("/fx/pre/param1");
    t.params.set_pre_post_fx_params(1, true, false, -1);
    EXPECT_EQ(p1.min, 0);
    EXPECT_EQ(p1.max, 1024);
    EXPECT_EQ(p1.suffix, " Hz");

    t.params.set_pre_post_fx_params(7, true, false, -1);
    EXPECT_EQ(p1.min, -360);
    EXPECT_EQ(p1.max, 240);
    EXPECT_EQ(p1.suffix, " dB");
    EXPECT_EQ(p1.display_mode, nep_midi::Display_Kind::tenths);
    EXPECT_EQ(p1.display_a, -360);
    EXPECT_EQ(p1.display_b, 240);
    // The centre is a distance from the minimum, not a value: 0 dB lies 360 steps above -360.
    EXPECT_EQ(p1.centre, 360);
    EXPECT_TRUE(p1.offset_from_min);
    // The top of the range is 240 + 360 = 600 steps above the minimum, and at 13.6 per step that
    // is 8160. The image stretches the same range over 0 to 1024.
    EXPECT_EQ(p1.get_midi_val(240, false, false), 8160);
    EXPECT_EQ(p1.get_midi_val(240, true, true), 1024);
    // The post block is left alone.
    EXPECT_EQ(t.get("/fx/post/param1")->max, 1024);
    EXPECT_EQ(t.get("/fx/post/param1")->suffix, "");
}

// A row carries three ranges that must change together: the value range, the NRPN range and the
// raw image range. Often the NRPN range is eight times the raw one, as for the low crossover with
// 16 * 8 = 128 and 1000 * 8 = 8000. It cannot be derived in general, because Lo-Fi output sends
// 464 to 800 for raw 0 to 1024, and ratio sends 40.8 per value step, from 408 at 10 to 8160 at
// 200.
TEST(DeridTableFX, RangesPerType)
{
    Derid_Table t;
    struct
    {
        int type;
        // Parameters count from 1, as in the row paths.
        int param;
        int min, max, midi_min, midi_max, raw_min, raw_max;
        const char* suffix;
    } cases[] = {
        { 4, 2, -630, 630, 64, 8128, 0, 1024, "" },  // Phaser feedback
        { 1, 4, -63, 63, 8, 1016, 0, 127, "" },      // Chorus feedback
        { 1, 3, -180, 180, 0, 2880, 0, 360, "" },    // offset
        { 3, 5, -63, 63, 8, 1016, 0, 1024, "" },     // low/high
        { 4, 4, 0, 127, 0, 1016, 0, 127, "" },       // Phaser phase
        { 6, 4, -180, 180, 0, 2880, 0, 1016, "" },   // Tremelo phase
        { 5, 2, 10, 120, 0, 8192, 0, 1024, "" },     // resonance
        { 5, 5, 0, 15, 8, 128, 1, 16, "" },          // sampling
        { 5, 4, -6, 36, 464, 800, 0, 1024, " dB" },  // Lo-Fi output
        { 9, 5, -360, 240, 0, 4800, 0, 600, " dB" }, // Distort output
        { 7, 3, -360, 240, 0, 4800, 0, 600, " dB" }, // mid gain
        { 7, 4, 0, 984, 128, 8000, 16, 1000, "" },   // crossover lo
        { 7, 5, 0, 968, 256, 8000, 32, 1000, "" },   // crossover hi
        { 8, 1, 10, 200, 408, 8160, 0, 1024, ":1" }, // ratio
        { 8, 2, -640, 0, 0, 8192, 0, 1024, " dB" },  // threshold
        { 8, 3, 0, 1024, 0, 8192, 0, 1024, " ms" },  // attack
        { 8, 5, 0, 1024, 0, 8192, 0, 1024, "" },     // Compress output
        { 9, 1, 0, 1280, 0, 8192, 0, 1024, "" },     // drive
        { 9, 2, -640, 640, 0, 8192, 0, 1024, "" },   // tone
        { 3, 1, 0, 1024, 0, 8192, 0, 1024, " Hz" },  // lo-speed
    };
    for (auto& c : cases)
    {
        // Both blocks run through the same cases, so a range that is set for one block alone shows
        // up.
        for (bool pre : { true, false })
        {
            // Start from a type that sets everything differently.
            t.params.set_pre_post_fx_params(9, pre, false, -1);
            t.params.set_pre_post_fx_params(c.type, pre, false, -1);
            const auto name = juce::String(pre ? "/fx/pre/param" : "/fx/post/param") + juce::String(c.param);
            auto& p = *t.get(name);
            // The trace adds the row and the type to a failure message, as the plain comparisons
            // below name neither.
            SCOPED_TRACE(name + " type " + juce::String(c.type));
            EXPECT_EQ(p.min, c.min);
            EXPECT_EQ(p.max, c.max);
            EXPECT_EQ(p.midi_min, c.midi_min);
            EXPECT_EQ(p.midi_max, c.midi_max);
            EXPECT_EQ(p.sysex_min, c.raw_min);
            EXPECT_EQ(p.sysex_max, c.raw_max);
            EXPECT_EQ(p.suffix, c.suffix);
        }
    }
    // "Ratio" keeps MIDI 0 at 0.
    EXPECT_FALSE(t.get("/fx/post/param1")->offset_from_min);
}

// Type 7 first gives param1 the minimum -360. An unknown type that cleared the row or gave it
// another range would move that value.
TEST(DeridTableFX, OutOfRangeTypesChangeNothing)
{
    Derid_Table t;
    t.params.set_pre_post_fx_params(7, true, false, -1);
    for (int type : { 0, 10, -1 })
    {
        t.params.set_pre_post_fx_params(type, true, false, -1);
        EXPECT_EQ(t.get("/fx/pre/param1")->min, -360) << type;
    }
}

// The number sent is eight times the position, while the image holds the position itself: type 7
// sends 56 and stores 7, and 56 read back gives 7 again. The timesync row is no choice row but
// scales in the same way, 20 to 160.
TEST(DeridTableFX, ChoiceRowsSendEightPerIndex)
{
    Derid_Table t;
    auto& type = *t.get("/fx/pre/type");
    EXPECT_EQ(type.get_midi_val(7, false, false), 56);
    EXPECT_EQ(type.get_midi_val(7, true, true), 7);
    EXPECT_EQ(type.get_val_from_midi(56, false), 7);
    auto& preset = *t.get("/fx/post/preset");
    EXPECT_TRUE(preset.grid_alt_flag);
    EXPECT_EQ(preset.max, 6);
    auto& sync = *t.get("/fx/del/timesync");
    EXPECT_FALSE(sync.choice);
    EXPECT_EQ(sync.get_midi_val(20, false, false), 160);
    EXPECT_EQ(sync.get_midi_val(20, true, true), 20);
    EXPECT_EQ(t.get("/fx/del/bpmsync")->get_midi_val(1, false, false), 8);
    EXPECT_EQ(t.get("/fx/pre/sc")->sysex_offset, -1);
}

// The reverb texts change every eight positions, so 0 to 7 share "120 ms" and 8 starts "130 ms".
// The last position leaves the time scale: 1023 still shows "90.0 s" and 1024 shows "Freeze".
TEST(DeridTableFX, TimeTexts)
{
    Derid_Table t;
    auto& delay = *t.get("/fx/del/time");
    EXPECT_EQ(delay.display_names[1024], "3.00 s");
    EXPECT_EQ(delay.display_names[0], "1.0 ms");
    auto& reverb = *t.get("/fx/rev/time");
    EXPECT_EQ(reverb.display_names[1023], "90.0 s");
    EXPECT_EQ(reverb.display_names[1024], "Freeze");
    EXPECT_EQ(reverb.display_names[0], "120 ms");
    EXPECT_EQ(reverb.display_names[7], "120 ms");
    EXPECT_EQ(reverb.display_names[8], "130 ms");
    EXPECT_EQ(reverb.display_names[35 * 8], "1.00 s");
    EXPECT_EQ(reverb.display_names[99 * 8], "10.4 s");
    auto& pre_delay = *t.get("/fx/rev/predelay");
    // The pre-delay texts fit a straight line from 0.5 at position 0 to 250.0 at 1024. Position
    // 512 gives 125.25, shown as "125.2", and position 1 gives 0.74, shown as "0.7".
    EXPECT_EQ(pre_delay.display_names[512], "125.2");
    EXPECT_EQ(pre_delay.display_names[1], "0.7");
    EXPECT_EQ(pre_delay.display_names[2], "1.0");
    EXPECT_EQ(pre_delay.display_names[1024], "250.0");
    EXPECT_EQ(pre_delay.suffix, " ms");
}

TEST(DeridTableFX, DelayTimes)
{
    const auto texts = nep_tv::Derid::make_delay_time_texts();
    ASSERT_EQ(texts.size(), 1025);
    // The points lie 64 positions apart, and the time between them grows from 8 ms at the start to
    // 700 ms at the end.
    const std::pair<int, const char*> telling[] = {
        { 0, "1.0 ms" },   { 64, "9.0 ms" },   { 128, "25 ms" },  { 192, "55 ms" },  { 256, "95 ms" },
        { 320, "135 ms" }, { 384, "200 ms" },  { 448, "280 ms" }, { 512, "360 ms" }, { 576, "480 ms" },
        { 640, "640 ms" }, { 704, "850 ms" },  { 768, "1.09 s" }, { 832, "1.50 s" }, { 896, "1.90 s" },
        { 960, "2.30 s" }, { 1024, "3.00 s" },
    };
    for (auto& [v, text] : telling)
        EXPECT_EQ(texts[v], text) << v;
    // The notation changes at two places: the decimal digit goes between 71 and 72, and
    // milliseconds turn into seconds between 743 and 744.
    EXPECT_TRUE(texts[71].endsWith(" ms") && texts[71].contains("."));
    EXPECT_FALSE(texts[72].contains("."));
    EXPECT_TRUE(texts[743].endsWith(" ms"));
    EXPECT_TRUE(texts[744].endsWith(" s"));
    // The order is checked on the times in milliseconds, because the texts switch units: "850 ms"
    // is followed by "1.09 s", which is the smaller number.
    for (int v = 1; v <= 1024; ++v)
        EXPECT_GE(nep_tv::Derid::delay_time_ms(v), nep_tv::Derid::delay_time_ms(v - 1)) << v;
}
