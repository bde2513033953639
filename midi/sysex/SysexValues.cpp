/*
 * Converts numbers and text to and from their byte coding in a patch image, with the layout chosen
 * by a value type code. Both read and write ask width how many bytes the type takes, refuse a
 * field that does not fit, then treat one-byte types with optional bit ranges apart from the other
 * layouts. No state is kept between calls. A layout changed in one direction has to be changed in
 * the other, and in width if its size changes.
 */
#include "midi/sysex/SysexValues.h"

#include "midi/params/ParameterKinds.h"

namespace nep_midi::Sysex_Values
{
namespace
{
bool is_byte_type(int type)
{
    return type == Value_Type::byte || type == Value_Type::byte_b || type == Value_Type::byte_unmapped ||
           type == Value_Type::unsigned_8bit;
}

/** Mask of the bit range first..last (last -1: first), shifted down to bit 0. */
int bit_mask(int first, int last)
{
    if (last < first)
        last = first;
    // Holds the count to 1..8, since a range lies within one byte. Bits 4..6 give a count of 3 and
    // the mask (1 << 3) - 1 = 7.
    const int count = juce::jlimit(1, 8, last - first + 1);
    return (1 << count) - 1;
}

juce::uint8 low(juce::int64 v)
{
    return (juce::uint8)(v & 0xff);
}
} // namespace

int width(int type, bool eight_bit)
{
    switch (type)
    {
    case Value_Type::byte:
    case Value_Type::byte_b:
    case Value_Type::byte_unmapped:
    case Value_Type::unsigned_8bit:
    case Value_Type::signed_8bit:
    case Value_Type::signed_8bit_b:
        return 1;
    case Value_Type::u16_be:
    case Value_Type::u16_le:
    case Value_Type::unsigned_14bit:
    case Value_Type::fourteen_bit:
    case Value_Type::u16_be_halved:
    case Value_Type::ten_bit_le:
    case Value_Type::ten_bit_le_b:
    case Value_Type::signed_14bit:
    case Value_Type::signed_14bit_b:
        return 2;
    case Value_Type::u32_be:
    case Value_Type::nibbles:
    case Value_Type::u32_le:
        return 4;
    case Value_Type::wide_byte:
        return eight_bit ? 1 : 2;
    default:
        return 0;
    }
}

int default_max(int type, bool eight_bit)
{
    const long long limit = Value_Type::limits(type).image;
    if (limit == Value_Type::by_flags)
        return eight_bit ? 255 : 127;
    return (int) limit;
}

bool is_unchecked(int type)
{
    return type == Value_Type::signed_8bit_b || type == Value_Type::signed_14bit ||
           type == Value_Type::signed_14bit_b;
}

int read(int type, const juce::uint8* image, int size, int offset, bool eight_bit, int bit_first,
         int bit_last, bool raw)
{
    const int w = width(type, eight_bit);
    // Comparing with size - w avoids the sum offset + w, which could overflow for a huge offset.
    // signed_8bit is named here because it has a width of 1 and can be written, but gives no
    // number when read.
    if (image == nullptr || w == 0 || type == Value_Type::signed_8bit || offset < 0 || offset > size - w)
        return unset;

    const juce::uint8* b = image + offset;
    if (is_byte_type(type))
    {
        if (bit_first < 0 || bit_first > 7)
            return b[0];
        return (b[0] >> bit_first) & bit_mask(bit_first, bit_last);
    }

    switch (type)
    {
    case Value_Type::u16_be:
        return b[0] * 256 + b[1];
    case Value_Type::u16_le:
    case Value_Type::ten_bit_le:
        return b[0] + b[1] * 256;
    case Value_Type::u32_be:
        // The bytes are joined as unsigned because a top byte of 128 or more shifted by 24 does
        // not fit an int; such a field comes out negative.
        return (int) (((juce::uint32) b[0] << 24) | ((juce::uint32) b[1] << 16) | ((juce::uint32) b[2] << 8) |
                      b[3]);
    case Value_Type::wide_byte:
        // In the two-byte form the first byte holds the value halved and the second its lowest
        // bit, with any nonzero byte counting as 1. Bytes 50 and 64 read 50 * 2 + 1 = 101.
        return eight_bit ? b[0] : b[0] * 2 + (b[1] != 0 ? 1 : 0);
    case Value_Type::unsigned_14bit:
        // The cap keeps a second byte above 127 from carrying into the first byte's share: 3 and
        // 200 read 3 * 128 + 127 = 511.
        return b[0] * 128 + juce::jmin(127, (int) b[1]);
    case Value_Type::fourteen_bit:
        return b[0] * 128;
    case Value_Type::u16_be_halved:
        return (b[0] * 256 + b[1]) / 2;
    case Value_Type::ten_bit_le_b:
        return b[0] + b[1] * 256 - (b[1] >= 128 ? 32896 : 0);
    case Value_Type::nibbles:
        return b[0] * 4096 + b[1] * 256 + b[2] * 16 + b[3];
    case Value_Type::signed_8bit_b:
        return raw ? b[0] : (int) (juce::int8) b[0];
    case Value_Type::signed_14bit:
        // The number is negative when bit 6 or 7 of the high byte is set, so values from -49152 to
        // 16383 survive a write and a read. Bytes 255 and 254 read 65534 - 65536 = -2.
        return b[0] * 256 + b[1] - (b[0] >= 64 ? 65536 : 0);
    case Value_Type::signed_14bit_b:
        return b[0] + b[1] * 256 - (b[1] >= 64 ? 65536 : 0);
    case Value_Type::u32_le:
        return (int) ((juce::uint32) b[0] | ((juce::uint32) b[1] << 8) | ((juce::uint32) b[2] << 16) |
                      ((juce::uint32) b[3] << 24));
    default:
        return unset;
    }
}

bool write(int type, int v, juce::uint8* image, int size, int offset, bool eight_bit, int bit_first,
           int bit_last)
{
    if (type == Value_Type::patch_name || type == Value_Type::text)
        return true;
    const int w = width(type, eight_bit);
    if (image == nullptr || w == 0 || offset < 0 || offset > size - w)
        return false;

    juce::uint8* b = image + offset;
    if (is_byte_type(type))
    {
        if (bit_first < 0 || bit_first > 7)
        {
            b[0] = low(v);
            return true;
        }
        // With bits 4..6, v = 5 and an old byte of 0x8f, the mask is 0x70 and the result 0x8f |
        // 0x50 = 0xdf. Bits of v beyond the range are masked off, so they cannot spill into
        // neighbouring fields of the byte.
        const int mask = bit_mask(bit_first, bit_last) << bit_first;
        b[0] = (juce::uint8)((b[0] & ~mask) | (((unsigned) v << bit_first) & (unsigned) mask));
        return true;
    }

    switch (type)
    {
    case Value_Type::u16_be_halved: {
        // Doubling in 64 bits cannot overflow. For v = 300 the bytes are 600 / 256 = 2 and 600 &
        // 255 = 88, which read turns back into 300.
        const juce::int64 doubled = (juce::int64) v * 2;
        b[0] = low(doubled / 256);
        b[1] = low(doubled);
        return true;
    }
    case Value_Type::u16_be:
        b[0] = low(v / 256);
        b[1] = low(v);
        return true;
    case Value_Type::u16_le:
    case Value_Type::ten_bit_le:
    case Value_Type::ten_bit_le_b:
        b[0] = low(v);
        b[1] = low(v / 256);
        return true;
    case Value_Type::u32_be:
        b[0] = low(v / (1 << 24));
        b[1] = low((v % (1 << 24)) / (1 << 16));
        b[2] = low((v % (1 << 16)) / 256);
        b[3] = low(v);
        return true;
    case Value_Type::wide_byte:
        if (eight_bit)
            b[0] = low(v);
        else
        {
            b[0] = (juce::uint8)(low(v) / 2);
            b[1] = (v & 1) != 0 ? 64 : 0;
        }
        return true;
    case Value_Type::unsigned_14bit:
        b[0] = low(v / 128);
        b[1] = low(v % 128);
        return true;
    case Value_Type::fourteen_bit:
        // The low seven bits of v are lost: 300 is stored as 2 and 0 and reads back as 256.
        b[0] = low(v / 128);
        b[1] = 0;
        return true;
    case Value_Type::signed_8bit:
    case Value_Type::signed_8bit_b:
        b[0] = low(v);
        return true;
    case Value_Type::nibbles:
        b[0] = low(v / 4096);
        b[1] = low((v % 4096) / 256);
        b[2] = low((v % 256) / 16);
        b[3] = (juce::uint8)(v & 0x0f);
        return true;
    case Value_Type::signed_14bit: {
        const juce::int64 u = v < 0 ? (juce::int64) v + 65536 : v;
        b[0] = low(u >> 8);
        b[1] = low(u);
        return true;
    }
    case Value_Type::signed_14bit_b: {
        const juce::int64 u = v < 0 ? (juce::int64) v + 65536 : v;
        b[0] = low(u);
        b[1] = low(u >> 8);
        return true;
    }
    case Value_Type::u32_le:
        b[0] = low(v);
        b[1] = low(v >> 8);
        b[2] = low(v >> 16);
        b[3] = low(v >> 24);
        return true;
    default:
        return false;
    }
}

juce::String read_text(const juce::uint8* image, int size, int offset, int length)
{
    juce::String text;
    if (image == nullptr || offset < 0 || length < 1)
        return text;
    const int end = juce::jmin(size, offset + length);
    for (int i = offset; i < end && image[i] != 0; ++i)
        text += juce::String::charToString((juce::juce_wchar) image[i]);
    return text;
}

void write_text(const juce::String& text, juce::uint8* image, int size, int offset, int length)
{
    if (image == nullptr || offset < 0 || length < 1)
        return;
    auto chars = text.getCharPointer();
    const int end = juce::jmin(size, offset + length);
    for (int i = offset; i < end; ++i)
    {
        // The end of the text is tested before advancing, so the pointer stays on the terminator
        // while the rest of the field is filled with zeros. A text that fills the field gets no
        // zero byte, and read_text then stops at its length.
        const auto c = chars.isEmpty() ? 0u : (juce::uint32) chars.getAndAdvance();
        image[i] = (juce::uint8)(c & 0xff);
    }
}
} // namespace nep_midi::Sysex_Values
