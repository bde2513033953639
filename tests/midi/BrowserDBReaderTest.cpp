// Reading patch files for the database: ids, header patterns, name fields, SysEx sizes.
#include "midi/BrowserDBReader.h"

#include <gtest/gtest.h>

namespace db = nep_audio_app::browser_db;

TEST(BrowserDBReader, IdIsLowerCaseSha256)
{
    EXPECT_EQ(db::image_id("abc", 3), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(BrowserDBReader, HeaderPatterns)
{
    struct Case
    {
        std::vector<uint8_t> pattern, data;
        bool match;
    };
    const Case cases[] = {
        { {}, { 1 }, true },
        { { 0xF0, 0xFF, 0x7E }, { 0xF0, 0x01, 0x7E, 0x00 }, true },
        { { 0xF0, 0xFF, 0x7E }, { 0xF0, 0x01, 0x7D }, false },
        { { 0xF0, 0xFE, 0x55 }, { 0xF0 }, true },
        { { 0xF0, 0xFF, 0x7E }, { 0xF0, 0x01 }, false }, // shorter than the compared part
    };
    for (const auto& c : cases)
        EXPECT_EQ(db::header_matches(c.data.data(), c.data.size(), c.pattern), c.match);
}

TEST(BrowserDBReader, NameField)
{
    db::ImageLayout layout;
    layout.image_length = 8;
    layout.name_offset = 2;
    layout.name_length = 5;
    const uint8_t blanks[] = { 0, 0, 'L', 'e', 'a', 'd', ' ', 'x' };
    const uint8_t zero[] = { 0, 0, 'K', 0, 'y', 's', 0, 'x' };
    EXPECT_EQ(db::read_name_field(blanks, layout), "Lead");
    EXPECT_EQ(db::read_name_field(zero, layout), "K");
    layout.name_length = 40; // clipped at the image's end
    EXPECT_EQ(db::read_name_field(blanks, layout), "Lead x");
}

TEST(BrowserDBReader, SysexSizeDecidesBetweenSingleAndBank)
{
    db::ReadContext context;
    context.layout.image_length = 3;
    context.layout.name_offset = -1;
    context.per_bank = 4;
    const juce::File file("/tmp/x.SYX");

    const uint8_t single[] = { 'a', 'b', 'c', 0xF7 };
    auto one = db::read_patch_file(file, juce::MemoryBlock(single, sizeof(single)), context);
    ASSERT_EQ(one.patches.size(), 1u);
    EXPECT_EQ(one.patches[0].offset, -1);
    EXPECT_EQ(one.patches[0].id, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    const uint8_t longer[] = { 'a', 'b', 'c', 0xF7, 'x' };
    auto bank = db::read_patch_file(file, juce::MemoryBlock(longer, sizeof(longer)), context);
    ASSERT_EQ(bank.patches.size(), 1u);
    EXPECT_EQ(bank.patches[0].offset, 0);
    EXPECT_EQ(bank.status, db::ReadResult::Status::read);

    context.layout.image_length = 0; // no image layout: SysEx files are not patches
    EXPECT_EQ(db::read_patch_file(file, juce::MemoryBlock(single, sizeof(single)), context).status,
              db::ReadResult::Status::rejected);
}
