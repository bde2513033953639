// The macro, macro target, modulation and misc rows, and the modulation source list.
#include "derid/DeridDestinations.h"
#include "support/DeridTable.h"

#include <gtest/gtest.h>

using tonvane_test::Derid_Table;

// An entry has two numbers: the one that is sent, and its position, which is what the image
// stores. The controllers begin at position 35 with 168 and run up to 255 for CC 87. CC 88 then
// jumps to 384, and CC 127 ends at 384 + 39 = 423. "Sus Pedal" and "CC 64" both send 232, so the
// position alone tells them apart.
TEST(DeridTableModulation, SourceList)
{
    const auto sources = nep_tv::Derid::make_mod_sources(true);
    ASSERT_EQ(sources.size(), 163);
    struct
    {
        int position;
        const char* name;
        int number;
    } cases[] = {
        { 0, "None", 0 },          { 1, "Env 1", 129 },       { 10, "LFO 5", 138 },
        { 11, "LFO 1+", 139 },     { 16, "Mono Aft T", 146 }, { 18, "Keytrack", 150 },
        { 19, "Vel On", 148 },     { 20, "Vel Off", 427 },    { 27, "Sus Pedal", 232 },
        { 32, "MPE Y rel", 430 },  { 33, "Voice Mod", 431 },  { 34, "Voice Mod +", 432 },
        { 35, "CC 0", 168 },       { 35 + 64, "CC 64", 232 }, { 35 + 87, "CC 87", 255 },
        { 35 + 88, "CC 88", 384 }, { 162, "CC 127", 423 },
    };
    for (auto& c : cases)
    {
        const auto& e = sources.entries[(size_t) c.position];
        EXPECT_EQ(e.name, c.name) << c.position;
        EXPECT_EQ(e.value, c.number) << c.position;
        EXPECT_EQ(e.sysex_value, c.position);
    }

    // Without the flag the two "Voice Mod" entries are missing, so each controller moves up by two
    // positions, while the entries before them stay where they are.
    const auto before = nep_tv::Derid::make_mod_sources(false);
    ASSERT_EQ(before.size(), 161);
    EXPECT_EQ(before.entries[33].name, "CC 0");
    EXPECT_EQ(before.entries[32].name, "MPE Y rel");
}

TEST(DeridTableModulation, SourceRows)
{
    Derid_Table t;
    auto& source = *t.get("/mod7/source");
    EXPECT_EQ(source.max, 162);
    EXPECT_EQ(source.value_texts[35], "CC 0");
    EXPECT_EQ(source.get_midi_val(1, false, false), 129); // "Env 1"
    EXPECT_EQ(source.get_midi_val(1, true, true), 1);
    EXPECT_EQ(source.get_midi_val(0, false, false), 0);
    EXPECT_EQ(source.get_midi_val(0, true, true), 0);
    // Reading back turns a sent number into a position: 384 is CC 88, at 35 + 88 = 123.
    EXPECT_EQ(source.get_val_from_midi(384, false), 35 + 88);
    // The 32 depth values start at 834 and take two bytes each, so the sources start at 834 + 64 =
    // 898. Slot 7 lies 6 * 2 = 12 bytes further on.
    EXPECT_EQ(source.sysex_offset, 898 + 12);
    EXPECT_EQ(source.short_name, "mod_source");

    Derid_Table before(false, false);
    EXPECT_EQ(before.get("/mod7/source")->max, 160);
    EXPECT_EQ(before.get("/mod7/source")->value_texts[33], "CC 0");
}

// These offsets are a fixed layout in which neighbours touch. Macro positions take two bytes each
// from 1602, buttons one byte each from 1618, and names 17 bytes each from 1626, which ends at
// 1626 + 8 * 17 = 1762. A wrong width in one block would make it overlap the next.
TEST(DeridTableModulation, ImageLayout)
{
    Derid_Table t;
    for (int n = 1; n <= 8; ++n)
    {
        const auto m = "/m" + juce::String(n);
        EXPECT_EQ(t.get(m + "/button")->sysex_offset, 1617 + n);
        EXPECT_EQ(t.get(m + "/button")->value_type, nep_midi::Value_Type::byte);
        EXPECT_EQ(t.get(m + "/pos")->sysex_offset, 1600 + 2 * n);
        auto& name = *t.get(m + "/name");
        EXPECT_EQ(name.sysex_offset, 1626 + 17 * (n - 1));
        EXPECT_EQ(name.sysex_len, 17);
        EXPECT_EQ(name.value_type, nep_midi::Value_Type::text);
        EXPECT_EQ(name.attr_text, "Macro" + juce::String(n));
        EXPECT_EQ(t.get(m + "/renamed")->sysex_offset, 410 + 2 * n);
    }
    EXPECT_EQ(t.get("/m8/name")->sysex_offset + 17, 1762); // right before the fixed "ETCD"
    EXPECT_EQ(t.get("/m8t8/depth")->sysex_offset, 1216);
    EXPECT_EQ(t.get("/m8t8/key")->sysex_offset, 1600);
    EXPECT_EQ(t.get("/misc/mixsolo")->sysex_offset, 832);
    EXPECT_EQ(t.get("/mod1/depth")->sysex_offset, 834);
    EXPECT_EQ(t.get("/mod32/key")->sysex_offset, 1088);
}

TEST(DeridTableModulation, ShortNamesAndLabels)
{
    Derid_Table t;
    // Short names count targets from zero, so target 5 carries the 4. The ending does not follow
    // the path either: the key row has "depth" in its short name, and the button row has "val".
    EXPECT_EQ(t.get("/m3t5/key")->short_name, "macro_dest_4_depth");
    EXPECT_TRUE(t.get("/m3t5/depth")->display_text.isEmpty()); // the depth row has none of its own
    EXPECT_EQ(t.get("/m3t5/button")->short_name, "macro_dest_4_val");
    EXPECT_EQ(t.get("/m3t5/dest")->short_name, "macro_dest_4_dest");
    EXPECT_EQ(t.get("/m3t5/dest")->label, "Dest");
    EXPECT_EQ(t.get("/m3t5/button")->label, "Button Val");
    EXPECT_EQ(t.get("/m3/pos")->short_name, "macro_pos");
    EXPECT_EQ(t.get("/mod4/dest")->short_name, "mod_dest");
    EXPECT_EQ(t.get("/mod4/dest")->grid_cells[2], 100);
    EXPECT_EQ(t.get("/m3t5/dest")->grid_cells[2], 65);
    EXPECT_FALSE(t.get("/m3t5/dest")->grid_flags[1]);
}

TEST(DeridTableModulation, DepthScaling)
{
    Derid_Table t;
    // The button row of a target holds an amount like the two depth rows, so it must scale the
    // same way: (value + 512) * 8 is sent and value + 512 is stored.
    for (auto* name : { "/mod3/depth", "/m2t2/depth", "/m2t2/button" })
    {
        auto& p = *t.get(name);
        EXPECT_EQ(p.get_midi_val(-512, false, false), 0) << name;
        EXPECT_EQ(p.get_midi_val(512, false, false), 8192) << name;
        EXPECT_EQ(p.get_midi_val(512, true, true), 1024) << name;
        EXPECT_EQ(p.get_midi_val(-512, true, true), 0) << name;
        // -256 of -512..512 on -1280..1280 is -640: shown as -64.0.
        EXPECT_EQ((-256 - p.min) * (p.display_b - p.display_a) / (p.max - p.min) + p.display_a, -640) << name;
    }
}

// Rows are created before the destinations are known. Until the maps are filled in, a destination
// row has an empty map and a maximum of -1, which is an empty range.
TEST(DeridTableModulation, DestinationRowsWaitForTheDestinationMaps)
{
    tonvane_test::Derid_Table t;
    nep_tv::Derid::Parameters fresh;
    // The second parameter set is given a pointer to t's state, so t is declared first and
    // destroyed last.
    fresh.set_app_state(&t.state);
    fresh.create_synth_parameters(0);
    auto* dest = fresh.get_param_("/m1t1/dest");
    ASSERT_NE(dest, nullptr);
    EXPECT_EQ(dest->max, -1);
    EXPECT_TRUE(dest->value_map.empty());
    EXPECT_EQ(fresh.get_param_("/mod32/dest")->max, -1);
    EXPECT_EQ(fresh.get_param(fresh.get_num_params() - 1)->path, "/misc/mixsolo");
}
