/*
 * Holds one patch image with its layout and reads or writes the name inside it. set_payload()
 * allocates the block and must come first; until then the data is null, and without an image
 * passed in, get_name() gives the default name and set_name() does nothing. Both use the name
 * field only if has_name_field() accepts it, and an optional codec converts the field in a work
 * copy. Copies own their bytes but point to the same parameters.
 */
#include "midi/sysex/SysexBuffer.h"

#include <cctype>
#include <cstring>

namespace nep_midi
{
namespace
{
std::unique_ptr<juce::uint8[]> copy_block(const std::unique_ptr<juce::uint8[]>& block, int size)
{
    if (block == nullptr || size <= 0)
        return nullptr;
    std::unique_ptr<juce::uint8[]> copy(new juce::uint8[(size_t) size]);
    std::memcpy(copy.get(), block.get(), (size_t) size);
    return copy;
}

bool is_printable_name_byte(unsigned char c)
{
    return c >= 0x20 && c < 0x7f;
}
} // namespace

Sysex_Buffer::Sysex_Buffer(const Sysex_Buffer& other)
{
    *this = other;
}

// Written by hand because the two unique_ptr blocks cannot be copied by default. A new member has
// to be added here as well, or copies will lack it; the copy constructor relies on this too.
Sysex_Buffer& Sysex_Buffer::operator=(const Sysex_Buffer& other)
{
    if (this == &other)
        return *this;
    fixed_data = other.fixed_data;
    reserved_data = other.reserved_data;
    changed_bytes = other.changed_bytes;
    kind = other.kind;
    label = other.label;
    part = other.part;
    instance = other.instance;
    payload_offset = other.payload_offset;
    size = other.size;
    tail = other.tail;
    decoder = other.decoder;
    name_codec = other.name_codec;
    name_len = other.name_len;
    name_offset = other.name_offset;
    default_name = other.default_name;
    order_map = other.order_map;
    offset_map = other.offset_map;
    name_map = other.name_map;
    header_bytes = other.header_bytes;
    trailer_bytes = other.trailer_bytes;
    data = copy_block(other.data, other.size);
    unused_map = copy_block(other.unused_map, other.size);
    return *this;
}

void Sysex_Buffer::set_payload(int kind_, int part_, int instance_, int payload_offset_, int size_,
                               int name_offset_, int name_len_, int tail_, Bytes header_bytes_,
                               Decoder decoder_, const juce::String& default_name_, Bytes trailer_bytes_,
                               Name_Codec name_codec_)
{
    data.reset();
    kind = kind_;
    part = part_;
    instance = instance_;
    payload_offset = payload_offset_;
    // A negative size counts as 0 and leaves the data null. The size is set before the allocation
    // because clear_data() zeroes that many bytes, which new leaves uninitialised.
    size = juce::jmax(0, size_);
    name_offset = name_offset_;
    name_len = name_len_;
    tail = tail_;
    header_bytes = std::move(header_bytes_);
    decoder = std::move(decoder_);
    default_name = default_name_;
    trailer_bytes = std::move(trailer_bytes_);
    name_codec = std::move(name_codec_);
    if (size > 0)
    {
        data.reset(new juce::uint8[(size_t) size]);
        clear_data();
    }
    // The old map was built for the previous size. Fixed runs, label and layout maps are not
    // touched.
    unused_map.reset();
}

void Sysex_Buffer::clear_data()
{
    if (data != nullptr)
        std::memset(data.get(), 0, (size_t) size);
}

// Offset 20 with length 10 ends at 30, so it does not fit a 28-byte image.
bool Sysex_Buffer::has_name_field() const
{
    // A field that does not fit the image is treated as no field, so nothing is read or
    // written past the block.
    return name_offset >= 0 && name_len > 0 && name_offset + name_len <= size;
}

juce::String Sysex_Buffer::get_name(const juce::uint8* image) const
{
    if (name_offset == -1 || name_len == -1)
        return default_name;
    if (image == nullptr)
        image = data.get();
    if (image == nullptr || !has_name_field())
        return default_name;

    // The extra byte is for the terminator, which is set again once the codec has had the block.
    std::vector<char> work((size_t) name_len + 1, 0);
    std::memcpy(work.data(), image + name_offset, (size_t) name_len);
    if (name_codec)
        name_codec(work.data(), name_len, true);
    work[(size_t) name_len] = 0;

    // Trailing bytes go until a letter, a digit or an asterisk: "Pad 01 -!" becomes "Pad 01", and
    // a field of blanks ends up as the default name.
    for (int i = name_len - 1; i >= 0; --i)
    {
        const auto c = (unsigned char) work[(size_t) i];
        if (c == '*')
            break;
        if (c < 128 && std::isalnum(c))
            break;
        work[(size_t) i] = 0;
    }

    // Image bytes are read one by one, never decoded as UTF-8: a name field is whatever a device
    // or a file says it is, and an overlong sequence must not size the string.
    juce::String text;
    for (int i = 0; i < name_len && work[(size_t) i] != 0; ++i)
    {
        const auto c = (unsigned char) work[(size_t) i];
        text += is_printable_name_byte(c) ? (juce::juce_wchar) c : name_replacement_char;
    }
    return text.isEmpty() ? default_name : text;
}

juce::String Sysex_Buffer::name_characters() const
{
    if (name_len <= 0 || name_codec)
        return {};
    juce::String chars;
    for (int c = 0x20; c < 0x7f; ++c)
        if (is_printable_name_byte((unsigned char) c))
            chars += (juce::juce_wchar) c;
    return chars;
}

juce::String Sysex_Buffer::held_name(const juce::String& name) const
{
    return name_len <= 0 ? name : hold_name(name, name_len, name_characters());
}

juce::String Sysex_Buffer::hold_name(const juce::String& name, int length, const juce::String& allowed)
{
    // Filtering comes before the cut, so dropped characters use up no width.
    const auto kept = allowed.isEmpty() ? name : name.retainCharacters(allowed);
    return length > 0 ? kept.substring(0, length) : kept;
}

void Sysex_Buffer::set_name(const juce::String& name, juce::uint8* image, int pad)
{
    if (name_len <= 0)
        return;
    if (image == nullptr)
        image = data.get();
    if (image == nullptr || !has_name_field())
        return;

    const auto text = name.isEmpty() ? default_name : name;
    if (!name_codec)
    {
        // "Ab" in a four-byte field with pad 32 is stored as 41 62 20 20 in hex; the pointer
        // advances only while characters remain.
        auto chars = text.getCharPointer();
        const int count = text.length();
        for (int i = 0; i < name_len; ++i)
            image[name_offset + i] =
                i < count ? (juce::uint8)((juce::uint32) chars.getAndAdvance() & 0xff) : (juce::uint8) pad;
        return;
    }

    // The codec's block holds the start of the UTF-8 form; the rest is the pad byte.
    std::vector<char> work((size_t) name_len, (char) pad);
    const auto utf8 = text.toRawUTF8();
    // No terminator is copied, since the block is exactly as wide as the field.
    std::memcpy(work.data(), utf8, juce::jmin((size_t) name_len, std::strlen(utf8)));
    name_codec(work.data(), name_len, false);
    std::memcpy(image + name_offset, work.data(), (size_t) name_len);
}
} // namespace nep_midi
