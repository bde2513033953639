// Reading patch files for the database: ids and header patterns.
#include "midi/BrowserDBReader.h"

#include <gtest/gtest.h>

namespace db = nep_audio_app::browser_db;

// The expected text is the well-known SHA-256 test value for abc, so the digest is checked against
// something other than this code.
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
    // FF lets 01 pass where it stands, and FE ends the comparison: F0 FE 55 matches the lone byte
    // F0.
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
