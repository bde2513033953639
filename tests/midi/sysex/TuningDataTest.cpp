// Tuning tables: the storage text in the settings and the reading of a received bulk dump.
#include "midi/sysex/TuningData.h"
#include "app/AppState.h"

#include <gtest/gtest.h>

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
