#include "midi/sysex/SysexValues.h"

namespace nep_midi::Sysex_Values
{
namespace
{
bool is_byte_type(int type)
{
    return type == 1 || type == 7 || type == 8 || type == 14;
}

/** Mask of the bit range first..last (last -1: first), shifted down to bit 0. */
int bit_mask(int first, int last)
{
    if (last < first)
        last = first;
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
    case 1:
    case 7:
    case 8:
    case 14:
    case 15:
    case 20:
        return 1;
    case 2:
    case 3:
    case 11:
    case 12:
    case 13:
    case 16:
    case 17:
    case 21:
    case 22:
        return 2;
    case 4:
    case 18:
    case 23:
        return 4;
    case 10:
        return eight_bit ? 1 : 2;
    default:
        return 0;
    }
}

int default_max(int type, bool eight_bit)
{
    switch (type)
    {
    case 10:
    case 14:
    case 15:
        return 255;
    case 11:
    case 12:
        return 16383;
    case 2:
    case 3:
    case 13:
        return 65535;
    case 16:
    case 17:
        return 1023;
    case 4:
    case 23:
        return 2147483647;
    default:
        return eight_bit ? 255 : 127;
    }
}

bool is_unchecked(int type)
{
    return type == 20 || type == 21 || type == 22;
}

int read(int type, const juce::uint8* image, int size, int offset, bool eight_bit, int bit_first,
         int bit_last, bool raw)
{
    const int w = width(type, eight_bit);
    if (image == nullptr || w == 0 || type == 15 || offset < 0 || offset > size - w)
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
    case 2:
        return b[0] * 256 + b[1];
    case 3:
    case 16:
        return b[0] + b[1] * 256;
    case 4:
        return (int) (((juce::uint32) b[0] << 24) | ((juce::uint32) b[1] << 16) | ((juce::uint32) b[2] << 8) |
                      b[3]);
    case 10:
        return eight_bit ? b[0] : b[0] * 2 + (b[1] != 0 ? 1 : 0);
    case 11:
        return b[0] * 128 + juce::jmin(127, (int) b[1]);
    case 12:
        return b[0] * 128;
    case 13:
        return (b[0] * 256 + b[1]) / 2;
    case 17:
        return b[0] + b[1] * 256 - (b[1] >= 128 ? 32896 : 0);
    case 18:
        return b[0] * 4096 + b[1] * 256 + b[2] * 16 + b[3];
    case 20:
        return raw ? b[0] : (int) (juce::int8) b[0];
    case 21:
        return b[0] * 256 + b[1] - (b[0] >= 64 ? 65536 : 0);
    case 22:
        return b[0] + b[1] * 256 - (b[1] >= 64 ? 65536 : 0);
    case 23:
        return (int) ((juce::uint32) b[0] | ((juce::uint32) b[1] << 8) | ((juce::uint32) b[2] << 16) |
                      ((juce::uint32) b[3] << 24));
    default:
        return unset;
    }
}

bool write(int type, int v, juce::uint8* image, int size, int offset, bool eight_bit, int bit_first,
           int bit_last)
{
    if (type == 6 || type == 19)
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
        const int mask = bit_mask(bit_first, bit_last) << bit_first;
        b[0] = (juce::uint8)((b[0] & ~mask) | (((unsigned) v << bit_first) & (unsigned) mask));
        return true;
    }

    switch (type)
    {
    case 13: {
        const juce::int64 doubled = (juce::int64) v * 2;
        b[0] = low(doubled / 256);
        b[1] = low(doubled);
        return true;
    }
    case 2:
        b[0] = low(v / 256);
        b[1] = low(v);
        return true;
    case 3:
    case 16:
    case 17:
        b[0] = low(v);
        b[1] = low(v / 256);
        return true;
    case 4:
        b[0] = low(v / (1 << 24));
        b[1] = low((v % (1 << 24)) / (1 << 16));
        b[2] = low((v % (1 << 16)) / 256);
        b[3] = low(v);
        return true;
    case 10:
        if (eight_bit)
            b[0] = low(v);
        else
        {
            b[0] = (juce::uint8)(low(v) / 2);
            b[1] = (v & 1) != 0 ? 64 : 0;
        }
        return true;
    case 11:
        b[0] = low(v / 128);
        b[1] = low(v % 128);
        return true;
    case 12:
        b[0] = low(v / 128);
        b[1] = 0;
        return true;
    case 15:
    case 20:
        b[0] = low(v);
        return true;
    case 18:
        b[0] = low(v / 4096);
        b[1] = low((v % 4096) / 256);
        b[2] = low((v % 256) / 16);
        b[3] = (juce::uint8)(v & 0x0f);
        return true;
    case 21: {
        const juce::int64 u = v < 0 ? (juce::int64) v + 65536 : v;
        b[0] = low(u >> 8);
        b[1] = low(u);
        return true;
    }
    case 22: {
        const juce::int64 u = v < 0 ? (juce::int64) v + 65536 : v;
        b[0] = low(u);
        b[1] = low(u >> 8);
        return true;
    }
    case 23:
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
        const auto c = chars.isEmpty() ? 0u : (juce::uint32) chars.getAndAdvance();
        image[i] = (juce::uint8)(c & 0xff);
    }
}
} // namespace nep_midi::Sysex_Values
