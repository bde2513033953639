// The value-name lists the table rows share, and the three time lists.
#include "derid/DeridValueLists.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

using nep_tv::Derid::Time_Lists;
using nep_tv::Derid::Value_Lists;

// The size and both ends of a list are pinned because rows refer to these texts by position. An
// entry that is added or lost inside a list changes its size, and a shift at either end changes
// the first or the last text.
TEST(DeridValueLists, SizesAndEnds)
{
    const auto& v = Value_Lists::get();
    struct
    {
        const char* name;
        const juce::StringArray& list;
        int size;
        const char* first;
        const char* last;
    } cases[] = {
        { "sync_types", v.sync_types, 28, "0", "64'" },
        { "poly_types", v.poly_types, 7, "Poly", "Unison Hi" },
        { "stereo_modes", v.stereo_modes, 3, "Rotate", "Random" },
        { "keys", v.keys, 12, "C", "B" },
        { "scales", v.scales, 39, "Custom", "Hirajosh" },
        { "vib_rate_sync", v.vib_rate_sync, 16, "1/4", "1/32." },
        { "arp_modes", v.arp_modes, 8, "Up", "Phrase" },
        { "arp_oct_modes", v.arp_oct_modes, 5, "Up", "Alt 2" },
        { "arp_divisions", v.arp_divisions, 12, "1/1", "1/32T" },
        { "arp_swing", v.arp_swing, 8, "Off", "75%" },
        { "ribbon_modes", v.ribbon_modes, 8, "Up", "Phrase" },
        { "waves", v.waves, 219, "Sine", "Harmon23" },
        { "mutant_modes", v.mutant_modes, 8, "FM-Lin", "PhazDiff" },
        { "source1_types", v.source1_types, 13, "Sine", "Mod In 2" },
        { "source2_types", v.source2_types, 3, "Osc 1", "Osc 3" },
        { "vowel_orders", v.vowel_orders, 8, "AEIOU", "UIEAO" },
        { "filter2_types", v.filter2_types, 2, "LP-BP-HP", "LP-NO-BP" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A wrong size ends the test here, since the index of the last text below is taken from
        // the expected size.
        ASSERT_EQ(c.list.size(), c.size);
        EXPECT_EQ(c.list[0], c.first);
        EXPECT_EQ(c.list[c.size - 1], c.last);
    }
    EXPECT_EQ(v.ribbon_modes, v.arp_modes);
    // The two texts from the middle of their lists catch a swap or a shift that leaves the size
    // and both ends as they were.
    EXPECT_EQ(v.scales[14], "Melodic Minor");
    EXPECT_EQ(v.sync_types[8], "1/16");
}

// The map has as many entries as sync_types has texts, 28, and position 27 maps to 27 * 8 = 216.
TEST(DeridValueLists, SyncValueMapIsEightPerPosition)
{
    const auto& v = Value_Lists::get();
    ASSERT_EQ(v.sync_value_map.size(), 28);
    EXPECT_EQ(v.sync_value_map[0], 0);
    EXPECT_EQ(v.sync_value_map[1], 8);
    EXPECT_EQ(v.sync_value_map[27], 216);
}

// The position in the list is the wave number itself, so a wave that is inserted or removed would
// rename all those after it. The named entries pin the start of the list and the ends of many of
// its runs, such as "Horizon1" at 11 and "Horizon8" at 18.
TEST(DeridValueLists, WavePositionsAreWaveNumbers)
{
    const auto& waves = Value_Lists::get().waves;
    struct
    {
        int position;
        const char* name;
    } named[] = {
        { 0, "Sine" },       { 1, "Triangle" },     { 2, "TriSaw" },       { 3, "Saw" },
        { 4, "Square" },     { 5, "Pulse 1" },      { 10, "Pulse 6" },     { 11, "Horizon1" },
        { 18, "Horizon8" },  { 34, "Spect A1" },    { 40, "Spect A7" },    { 41, "Spect X1" },
        { 47, "Spect X7" },  { 48, "Klangor 1" },   { 52, "Klangor 5" },   { 53, "Induct 1" },
        { 55, "Induct 3" },  { 56, "Scorpio1" },    { 64, "Scorpio9" },    { 85, "Sqarbel 1" },
        { 86, "Sqarbel 2" }, { 93, "Particl1" },    { 95, "Particl3" },    { 96, "Vokz 1" },
        { 101, "Vokz 6" },   { 102, "Flux 1" },     { 106, "Flux 5" },     { 115, "Tronic 1" },
        { 120, "Tronic 6" }, { 121, "Interval 1" }, { 126, "Interval 6" }, { 131, "Melotic1" },
        { 137, "Melotic7" }, { 138, "Cluster1" },   { 145, "Cluster8" },   { 173, "Resyn 1" },
        { 176, "Resyn 4" },  { 196, "Harmon 1" },   { 204, "Harmon 9" },   { 205, "Harmon10" },
        { 218, "Harmon23" },
    };
    for (auto& n : named)
        EXPECT_EQ(waves[n.position], n.name) << n.position;

    // The synth's other waves: names of at most eight characters, no name twice.
    const std::pair<int, int> others[] = { { 19, 33 },   { 65, 84 },   { 87, 92 },  { 107, 114 },
                                           { 127, 130 }, { 146, 172 }, { 177, 195 } };
    // The ranges fill the gaps between the named runs. The limit of eight characters is checked
    // for these alone, because named waves such as "Interval 1" are longer.
    int count = 0;
    for (auto [first, last] : others)
        for (int i = first; i <= last; ++i, ++count)
        {
            EXPECT_TRUE(waves[i].isNotEmpty()) << i;
            EXPECT_LE(waves[i].length(), 8) << i << " " << waves[i];
        }
    // The seven ranges hold 15 + 20 + 6 + 8 + 4 + 27 + 19 = 99 waves, so a mistyped range that
    // would skip some of the checks is noticed.
    EXPECT_EQ(count, 99);

    // The duplicates are removed from a copy, with upper and lower case kept apart. If the copy
    // keeps its size, no name occurs twice.
    juce::StringArray unique(waves);
    unique.removeDuplicates(false);
    EXPECT_EQ(unique.size(), waves.size());
}

// The three lists are built from runs with different step widths, and the cases sit mostly where
// one run gives way to the next. Delay times go by whole seconds from 10 s at entry 110 to 22 s at
// entry 122, then by two: 22 + 6 * 2 = 34 s at 128. Attack times change to steps of two already at
// 20 s, entry 120, and so end at 20 + 8 * 2 = 36 s. Decay times change at 16 s, entry 106, and
// reach 16 + 22 * 2 = 60 s.
TEST(DeridTimeLists, RunsAndLengths)
{
    const auto t = nep_tv::Derid::make_time_lists();
    ASSERT_EQ(t.delay_times.size(), Time_Lists::size);
    ASSERT_EQ(t.attack_times.size(), Time_Lists::size);
    ASSERT_EQ(t.decay_times.size(), Time_Lists::size);

    struct
    {
        const juce::StringArray& list;
        int entry;
        const char* text;
    } cases[] = {
        // Runs 1 and 2 of the delay (and attack) times: 0..19 ms, then 20..38 ms in steps of 2.
        { t.delay_times, 0, "0 ms" },
        { t.delay_times, 19, "19 ms" },
        { t.delay_times, 20, "20 ms" },
        { t.delay_times, 29, "38 ms" },
        { t.delay_times, 30, "40 ms" },
        { t.delay_times, 70, "640 ms" },
        { t.delay_times, 75, "960 ms" },
        // Computed seconds cut to three significant digits.
        { t.delay_times, 76, "1.02 S" },
        { t.delay_times, 77, "1.08 S" },
        { t.delay_times, 82, "1.54 S" },
        { t.delay_times, 86, "2.05 S" },
        { t.delay_times, 88, "2.3 S" },
        { t.delay_times, 105, "7.68 S" },
        { t.delay_times, 109, "9.73 S" },
        { t.delay_times, 110, "10.0 S" },
        { t.delay_times, 122, "22.0 S" },
        { t.delay_times, 123, "24.0 S" },
        { t.delay_times, 128, "34.0 S" },
        { t.attack_times, 116, "16.0 S" },
        { t.attack_times, 120, "20.0 S" },
        { t.attack_times, 121, "22.0 S" },
        { t.attack_times, 128, "36.0 S" },
        // The decay times start with 0..38 ms in steps of 2 and go on at 40 ms.
        { t.decay_times, 0, "0 ms" },
        { t.decay_times, 19, "38 ms" },
        { t.decay_times, 20, "40 ms" },
        { t.decay_times, 66, "1.02 S" },
        { t.decay_times, 100, "10.0 S" },
        { t.decay_times, 106, "16.0 S" },
        { t.decay_times, 107, "18.0 S" },
        { t.decay_times, 128, "60.0 S" },
    };
    for (auto& c : cases)
        EXPECT_EQ(c.list[c.entry], c.text) << c.entry;

    // Up to the whole seconds the attack times are the delay times, and the decay times are the
    // delay times from 40 ms on.
    for (int i = 0; i < 110; ++i)
        EXPECT_EQ(t.attack_times[i], t.delay_times[i]) << i;
    // The decay times need 20 entries to reach 40 ms where the delay times need 30, hence the
    // shift by ten: decay entry 66 and delay entry 76 both read "1.02 S". The range stops at 99,
    // just before the whole seconds.
    for (int i = 20; i < 100; ++i)
        EXPECT_EQ(t.decay_times[i], t.delay_times[i + 10]) << i;
}

TEST(DeridTimeLists, SecondsKeepThreeSignificantDigits)
{
    struct
    {
        double x;
        const char* text;
    } cases[] = { { 1.084, "1.08 S" }, { 2.304, "2.3 S" }, { 1.536, "1.54 S" },  { 5.632, "5.63 S" },
                  { 7.68, "7.68 S" },  { 1.0, "1 S" },     { 0.1234, "0.123 S" } };
    for (auto& c : cases)
        EXPECT_EQ(nep_tv::Derid::seconds_text(c.x), c.text) << c.x;
}
