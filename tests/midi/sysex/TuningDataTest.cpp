// Tuning tables: the storage text in the settings and the reading of a received bulk dump.
#include "midi/sysex/TuningData.h"
#include "app/AppState.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using TuningTable = nep_midi::TuningData::TuningTable;

TEST(TuningData, StorageText)
{
    TuningTable table;
    table.name = "Just";
    EXPECT_EQ(table.get_storage_data(true), "Just;");
    EXPECT_EQ(table.get_storage_data(false), "");
    table.entries[60] = { 60, 61, 128 };
    table.entries[10] = { 10, 10, 5 };  // same note, raised: written
    table.entries[11] = { 11, 11, -3 }; // same note, negative fine: not written
    EXPECT_EQ(table.get_storage_data(true), "Just;10:10:5;60:61:128;");

    TuningTable read;
    read.parse_storage_data("Other;60:61:128;64;300:1:1;x;", true);
    EXPECT_EQ(read.name, "Other");
    EXPECT_EQ(read.entries[60].note, 61);
    EXPECT_EQ(read.entries[60].fine, 128);
    EXPECT_EQ(read.entries[64].note, 0); // a key alone: note 0, fine 0
    EXPECT_EQ(read.entries[64].fine, 0);
    EXPECT_EQ(read.entries[0].note, 0); // "x" reads as key 0, note 0
    EXPECT_EQ(read.entries[1].note, 1);
}

TEST(TuningData, StoreAndRestoreThroughTheSettings)
{
    nep_app::AppState state{ "Tonvane-Derid", "Derid", "Derid" };
    TuningTable table(&state, 2);
    table.name = "Just";
    table.entries[60] = { 60, 61, 128 };
    table.store();
    EXPECT_EQ(state.get_setting("tuning_2").toString(), "Just;60:61:128;");

    TuningTable restored(&state, 2);
    restored.restore();
    EXPECT_EQ(restored.name, "Just");
    EXPECT_EQ(restored.entries[60].note, 61);

    TuningTable unstored(&state, -1);
    unstored.name = "Temp";
    unstored.store();
    EXPECT_FALSE(state.has_setting("tuning_-1"));
}

TEST(TuningData, ParsingADump)
{
    // The bytes after F0: 7E 00 08 01, program, 16 name bytes, 128 entries.
    std::vector<juce::uint8> body{ 0x7e, 0x00, 0x08, 0x01, 0x01 };
    const char* name = "SixteenLettersAB";
    body.insert(body.end(), name, name + 16);
    for (int k = 0; k < 128; ++k)
        body.insert(body.end(), { (juce::uint8)(127 - k), 0x7f, 0x40 });
    ASSERT_EQ(body.size(), 405u);

    TuningTable table;
    ASSERT_TRUE(table.parse_sysex_buf(body.data(), (int) body.size()));
    EXPECT_EQ(table.name, "SixteenLettersAB");
    EXPECT_EQ(table.entries[0].note, 127);
    EXPECT_EQ(table.entries[127].note, 0);
    EXPECT_EQ(table.entries[5].fine, 255); // (7F x 128 + 40) >> 6
    EXPECT_EQ(table.entries[5].key, 5);

    // Blanks after the name go, a zero byte ends it.
    std::copy_n("Pad  \0xyz", 9, body.begin() + 5);
    ASSERT_TRUE(table.parse_sysex_buf(body.data(), (int) body.size()));
    EXPECT_EQ(table.name, "Pad");

    // Too short for every entry: nothing read.
    TuningTable untouched;
    EXPECT_FALSE(untouched.parse_sysex_buf(body.data(), 404));
    EXPECT_EQ(untouched.entries[0].note, 0);
    EXPECT_EQ(untouched.name, "");
}

//==============================================================================================
// Cents and table entries.

TEST(TuningData, CentsToEntryRoundsHalfToEvenAndSaturates)
{
    using nep_midi::TuningData;
    const TuningData::Fine_Range semitones{ 0, 0 }, fine{ 0, 255 };
    struct Case
    {
        TuningData::Fine_Range range;
        int key;
        double cents;
        int note, fine;
    };
    const Case cases[] = {
        // R = 1: whole semitones, halves to the even neighbour.
        { semitones, 60, 50.0, 60, 0 },   // 0.5 -> 0
        { semitones, 60, 150.0, 62, 0 },  // 1.5 -> 2
        { semitones, 60, -50.0, 60, 0 },  // -0.5 -> 0
        { semitones, 60, -150.0, 58, 0 }, // -1.5 -> -2
        // R = 256 on note 60.
        { fine, 60, 12.5, 60, 32 },
        { fine, 60, -0.1, 60, 0 },               // k = 0
        { fine, 60, -1.0, 59, 253 },             // k = -3: one semitone down, 253 up
        { fine, 60, 250.0 / 256.0, 60, 2 },      // c R / 100 = 2.5 -> 2
        { fine, 60, 350.0 / 256.0, 60, 4 },      // 3.5 -> 4
        { fine, 60, 1234.5, 72, 88 },            // 3160.32 -> 3160 = 12 semitones + 88
        // Saturation at both ends.
        { fine, 0, -0.5, 0, 0 },
        { fine, 0, -5000.0, 0, 0 },
        { fine, 127, 100.0, 127, 255 },
        { fine, 127, 99.0, 127, 253 },           // 253.44 -> 253: still inside
        { fine, 64, 1e300, 127, 255 },           // clamped before rounding
        { fine, 64, -std::numeric_limits<double>::infinity(), 0, 0 },
        { fine, 64, std::numeric_limits<double>::quiet_NaN(), 64, 0 },
    };
    for (const auto& c : cases)
    {
        const auto t = TuningData::target_for_cents(c.cents, c.key, c.range);
        EXPECT_EQ(t.note, c.note) << c.key << " " << c.cents;
        EXPECT_EQ(t.fine, c.fine) << c.key << " " << c.cents;
    }
}

TEST(TuningData, TableOffsetsUseThePositionNotTheKeyField)
{
    using nep_midi::TuningData;
    TuningTable t;
    t.entries[60] = { 5, 61, 128 }; // key field ignored
    t.entries[0] = { 0, 0, 64 };
    t.entries[127] = { 127, 120, 0 };
    const auto offsets = TuningData::table_offsets(t, { 0, 255 });
    ASSERT_EQ(offsets.size(), 128u);
    EXPECT_DOUBLE_EQ(offsets[60], 150.0);
    EXPECT_DOUBLE_EQ(offsets[0], 25.0);
    EXPECT_DOUBLE_EQ(offsets[127], -700.0);
    EXPECT_DOUBLE_EQ(offsets[1], 0.0);
    // With a fine range that does not start at 0, the lowest fine value is the note itself.
    t.entries[1] = { 1, 1, 10 };
    EXPECT_DOUBLE_EQ(TuningData::table_offsets(t, { 10, 19 })[1], 0.0);
}

TEST(TuningData, NamesLoseTheStorageSeparators)
{
    // A dump named so that its name would read back as an entry retunes nothing.
    TuningTable t;
    t.name = "x;60:72:0";
    EXPECT_EQ(t.get_storage_data(true), "x60720;");
    TuningTable back;
    back.parse_storage_data(t.get_storage_data(true), true);
    EXPECT_EQ(back.entries[60].note, 60);
    EXPECT_EQ(back.name, "x60720");
}
