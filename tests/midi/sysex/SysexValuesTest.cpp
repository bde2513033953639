// The byte codecs of the patch image, in both directions. Expected bytes are worked out by
// hand from the coding table of each value type.
#include "midi/sysex/SysexValues.h"

#include <gtest/gtest.h>

#include <vector>

namespace values = nep_midi::Sysex_Values;

namespace
{
using Bytes = std::vector<juce::uint8>;

struct Codec_Case
{
    int type;
    bool eight_bit;
    int bit_first, bit_last;
    Bytes before; // field contents before the write (bits outside a range stay)
    int value;
    Bytes bytes;
};

// Round trips: the value is written as the bytes, and the bytes read back as the value.
const Codec_Case round_trips[] = {
    { 1, true, -1, -1, { 0x00 }, 127, { 0x7f } },
    { 1, true, -1, -1, { 0x00 }, 255, { 0xff } },
    { 7, false, -1, -1, { 0x00 }, 0, { 0x00 } },
    { 1, true, 4, 6, { 0x8f }, 5, { 0xdf } },  // bits 4..6 replaced, 0x8f's others kept
    { 14, true, 0, 2, { 0xf8 }, 7, { 0xff } }, // lowest three bits
    { 8, true, 3, -1, { 0x00 }, 1, { 0x08 } }, // one bit: last -1 means the first
    { 1, true, 7, 7, { 0x7f }, 1, { 0xff } },  // top bit
    { 2, true, -1, -1, { 0, 0 }, 300, { 0x01, 0x2c } },
    { 2, true, -1, -1, { 0, 0 }, 65535, { 0xff, 0xff } },
    { 3, true, -1, -1, { 0, 0 }, 300, { 0x2c, 0x01 } },
    { 16, true, -1, -1, { 0, 0 }, 1023, { 0xff, 0x03 } },
    { 4, true, -1, -1, { 0, 0, 0, 0 }, 0x12345678, { 0x12, 0x34, 0x56, 0x78 } },
    { 4, true, -1, -1, { 0, 0, 0, 0 }, 2147483647, { 0x7f, 0xff, 0xff, 0xff } },
    { 10, true, -1, -1, { 0 }, 201, { 0xc9 } },
    { 10, false, -1, -1, { 0, 0 }, 201, { 0x64, 0x40 } },
    { 10, false, -1, -1, { 0, 0 }, 200, { 0x64, 0x00 } },
    { 11, true, -1, -1, { 0, 0 }, 767, { 0x05, 0x7f } },
    { 11, true, -1, -1, { 0, 0 }, 16383, { 0x7f, 0x7f } },
    { 12, true, -1, -1, { 0, 0x33 }, 640, { 0x05, 0x00 } },
    { 13, true, -1, -1, { 0, 0 }, 300, { 0x02, 0x58 } },
    { 17, true, -1, -1, { 0, 0 }, 1000, { 0xe8, 0x03 } },
    { 18, true, -1, -1, { 0, 0, 0, 0 }, 0x1234, { 0x01, 0x02, 0x03, 0x04 } },
    { 18, true, -1, -1, { 0, 0, 0, 0 }, 65535, { 0x0f, 0x0f, 0x0f, 0x0f } },
    { 20, true, -1, -1, { 0 }, -1, { 0xff } },
    { 20, true, -1, -1, { 0 }, -128, { 0x80 } },
    { 20, true, -1, -1, { 0 }, 127, { 0x7f } },
    { 21, true, -1, -1, { 0, 0 }, -1, { 0xff, 0xff } },
    { 21, true, -1, -1, { 0, 0 }, 300, { 0x01, 0x2c } },
    { 21, true, -1, -1, { 0, 0 }, -300, { 0xfe, 0xd4 } },
    { 22, true, -1, -1, { 0, 0 }, -1, { 0xff, 0xff } },
    { 22, true, -1, -1, { 0, 0 }, 300, { 0x2c, 0x01 } },
    { 22, true, -1, -1, { 0, 0 }, -36, { 0xdc, 0xff } },
    { 23, true, -1, -1, { 0, 0, 0, 0 }, 0x12345678, { 0x78, 0x56, 0x34, 0x12 } },
    { 23, true, -1, -1, { 0, 0, 0, 0 }, -2, { 0xfe, 0xff, 0xff, 0xff } },
};
} // namespace

TEST(SysexValues, RoundTripsByType)
{
    for (auto& c : round_trips)
    {
        // The field sits between guard bytes at offset 1.
        Bytes image(c.before.size() + 2, 0xaa);
        std::copy(c.before.begin(), c.before.end(), image.begin() + 1);
        ASSERT_TRUE(values::write(c.type, c.value, image.data(), (int) image.size(), 1, c.eight_bit,
                                  c.bit_first, c.bit_last))
            << "type " << c.type << " value " << c.value;
        EXPECT_EQ(Bytes(image.begin() + 1, image.end() - 1), c.bytes)
            << "type " << c.type << " value " << c.value;
        EXPECT_EQ(image.front(), 0xaa);
        EXPECT_EQ(image.back(), 0xaa);
        EXPECT_EQ(
            values::read(c.type, image.data(), (int) image.size(), 1, c.eight_bit, c.bit_first, c.bit_last),
            c.value)
            << "type " << c.type << " value " << c.value;
    }
}

TEST(SysexValues, ReadsOfFieldsThatNoWriteProduces)
{
    struct
    {
        int type;
        bool eight_bit;
        Bytes bytes;
        int value;
    } cases[] = {
        { 11, true, { 0x05, 0xff }, 767 }, // a low byte above 127 counts as 127
        { 12, true, { 0x05, 0x7f }, 640 }, // the low byte is not read
        { 13, true, { 0x02, 0x59 }, 300 }, // 601 / 2
        { 17, true, { 0x7f, 0x80 }, -1 },  // 0x807f - 0x8080
        { 17, true, { 0x00, 0x81 }, 0x8100 - 0x8080 },
        { 21, true, { 0x40, 0x00 }, -49152 }, // 16384 - 65536
        { 22, true, { 0x00, 0x40 }, -49152 },
        { 10, false, { 0x64, 0x01 }, 201 }, // any non-zero second byte adds 1
        { 4, true, { 0xff, 0xff, 0xff, 0xfe }, -2 },
        { 15, true, { 0x12 }, values::unset }, // written, never read
        { 5, true, { 0x12 }, values::unset },
        { 9, true, { 0x12 }, values::unset },
        { 6, true, { 0x41 }, values::unset },
        { 19, true, { 0x41 }, values::unset },
        { 24, true, { 0x01, 0x02 }, values::unset },
        { 99, true, { 0x01 }, values::unset },
    };
    for (auto& c : cases)
        EXPECT_EQ(values::read(c.type, c.bytes.data(), (int) c.bytes.size(), 0, c.eight_bit), c.value)
            << "type " << c.type;

    // Type 20 read raw is unsigned.
    const juce::uint8 byte = 0xff;
    EXPECT_EQ(values::read(20, &byte, 1, 0, true, -1, -1, true), 255);
    // A bit range applies to the byte types only.
    const juce::uint8 word[] = { 0xf0, 0x01 };
    EXPECT_EQ(values::read(2, word, 2, 0, true, 4, 6), 0xf001);
}

TEST(SysexValues, WritesOfTypesWithoutANumber)
{
    Bytes image(4, 0x55);
    EXPECT_TRUE(values::write(6, 7, image.data(), 4, 0, true));  // the name has its own writer
    EXPECT_TRUE(values::write(19, 7, image.data(), 4, 0, true)); // so has a text
    EXPECT_FALSE(values::write(5, 7, image.data(), 4, 0, true));
    EXPECT_FALSE(values::write(9, 7, image.data(), 4, 0, true));
    EXPECT_FALSE(values::write(99, 7, image.data(), 4, 0, true));
    EXPECT_EQ(image, Bytes(4, 0x55));
    EXPECT_TRUE(values::write(15, -2, image.data(), 4, 0, true));
    EXPECT_EQ(image[0], 0xfe);
}

TEST(SysexValues, FieldsThatDoNotFitTheImage)
{
    // Every width is checked against the image: a wide type at the last offsets reads nothing
    // and writes nothing.
    struct
    {
        int type;
        int offset;
    } cases[] = { { 2, 7 },  { 3, 7 },  { 21, 7 }, { 4, 5 },  { 4, 6 },
                  { 18, 7 }, { 23, 6 }, { 1, 8 },  { 1, -1 }, { 2, -5 } };
    for (auto& c : cases)
    {
        Bytes image(8, 0x11);
        EXPECT_EQ(values::read(c.type, image.data(), 8, c.offset, true), values::unset)
            << c.type << "@" << c.offset;
        EXPECT_FALSE(values::write(c.type, 1, image.data(), 8, c.offset, true)) << c.type << "@" << c.offset;
        EXPECT_EQ(image, Bytes(8, 0x11));
    }
    // The last fitting offsets still work; type 10 is two bytes wide without eight-bit data.
    Bytes image(8, 0);
    EXPECT_TRUE(values::write(2, 258, image.data(), 8, 6, true));
    EXPECT_EQ(values::read(2, image.data(), 8, 6, true), 258);
    EXPECT_TRUE(values::write(10, 5, image.data(), 8, 7, true));
    EXPECT_FALSE(values::write(10, 5, image.data(), 8, 7, false));
    EXPECT_EQ(values::read(1, nullptr, 8, 0, true), values::unset);
}

TEST(SysexValues, DefaultLimits)
{
    struct
    {
        int type;
        bool eight_bit;
        int max;
    } cases[] = { { 10, false, 255 },  { 14, false, 255 }, { 15, false, 255 },      { 11, true, 16383 },
                  { 12, true, 16383 }, { 2, true, 65535 }, { 3, true, 65535 },      { 13, true, 65535 },
                  { 16, true, 1023 },  { 17, true, 1023 }, { 4, true, 2147483647 }, { 23, true, 2147483647 },
                  { 1, true, 255 },    { 1, false, 127 },  { 20, false, 127 } };
    for (auto& c : cases)
        EXPECT_EQ(values::default_max(c.type, c.eight_bit), c.max) << c.type;
}

TEST(SysexValues, TextFields)
{
    // "Pad" into a 6-byte field at 2: the characters' low eight bits, then zero bytes.
    Bytes image(10, 0xee);
    values::write_text(juce::String::fromUTF8("Pa\xc5\x81"), image.data(), 10, 2, 6); // U+0141 -> 0x41
    EXPECT_EQ(image, Bytes({ 0xee, 0xee, 0x50, 0x61, 0x41, 0x00, 0x00, 0x00, 0xee, 0xee }));
    EXPECT_EQ(values::read_text(image.data(), 10, 2, 6), "PaA");

    // Reading stops at the field's end and at the image's end; bytes above 127 are Latin-1.
    const Bytes latin{ 0x41, 0xE9, 0x42, 0x43 };
    EXPECT_EQ(values::read_text(latin.data(), 4, 0, 2), juce::String::fromUTF8("A\xc3\xa9"));
    EXPECT_EQ(values::read_text(latin.data(), 4, 2, 8), "BC");
    values::write_text("XYZ", image.data(), 10, 8, 4); // only the bytes inside are written
    EXPECT_EQ(image[8], 0x58);
    EXPECT_EQ(image[9], 0x59);
    EXPECT_EQ(values::read_text(nullptr, 4, 0, 2), "");
    EXPECT_EQ(values::read_text(latin.data(), 4, -1, 2), "");
}
