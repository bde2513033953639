// The patch image buffer: layout, the name field and copies.
#include "midi/sysex/SysexBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using Bytes = std::vector<juce::uint8>;

/** A 32-byte image with a 17-byte name field at byte 5. */
nep_midi::Sysex_Buffer make_image(const juce::String& default_name = {})
{
    nep_midi::Sysex_Buffer b;
    b.set_payload(0, 1, 0, 0, 32, 5, 17, -1, {}, {}, default_name, {}, {});
    return b;
}

void put_field(nep_midi::Sysex_Buffer& b, const Bytes& field)
{
    std::memset(b.get_data() + 5, 0, 17);
    std::memcpy(b.get_data() + 5, field.data(), field.size());
}

Bytes field_of(const nep_midi::Sysex_Buffer& b)
{
    return Bytes(b.get_data() + 5, b.get_data() + 22);
}

Bytes text_bytes(const char* text, size_t pad_to = 0, juce::uint8 pad = ' ')
{
    Bytes bytes(text, text + std::strlen(text));
    while (bytes.size() < pad_to)
        bytes.push_back(pad);
    return bytes;
}
} // namespace

TEST(SysexBuffer, SetPayloadAllocatesAZeroBlock)
{
    nep_midi::Sysex_Buffer b;
    b.set_payload(0, 1, 0, 0, 2786, 5, 17, -1, {}, {}, {}, {}, {});
    ASSERT_NE(b.get_data(), nullptr);
    EXPECT_EQ(b.size, 2786);
    EXPECT_EQ(b.part, 1);
    EXPECT_EQ(b.instance, 0);
    EXPECT_EQ(b.name_offset, 5);
    EXPECT_EQ(b.name_len, 17);
    EXPECT_EQ(b.tail, -1);
    EXPECT_EQ(Bytes(b.get_data(), b.get_data() + 2786), Bytes(2786, 0));

    b.get_data()[10] = 7;
    b.set_payload(0, 1, 0, 0, 40, 5, 17, -1, {}, {}, {}, {}, {});
    EXPECT_EQ(b.size, 40);
    EXPECT_EQ(Bytes(b.get_data(), b.get_data() + 40), Bytes(40, 0));
}

TEST(SysexBuffer, ReadingTheNameTrimsFromTheEnd)
{
    struct
    {
        Bytes field;
        const char* name;
    } cases[] = {
        { text_bytes("Bells", 17), "Bells" },     // twelve blanks
        { text_bytes("Pad *", 17), "Pad *" },     // an asterisk stops the trim
        { text_bytes("Lead.", 17), "Lead" },      // a full stop goes
        { text_bytes("Lead.!-", 17, 0), "Lead" }, // punctuation and zero bytes go
        { text_bytes("A B 2", 17), "A B 2" },     // inner blanks stay
        { text_bytes("Ab\xe9", 17), "Ab" },       // a byte above 127 is no letter
        { text_bytes("Seventeen Letters"), "Seventeen Letters" },
        { text_bytes("", 17), "" }, // only blanks
        { Bytes(17, 0), "" },       // only zero bytes
        // Inner bytes outside printable ASCII read as one replacement each, never as UTF-8.
        { text_bytes("Ab\xe9Z", 17), "Ab?Z" },
        { text_bytes("A\x01\x7f" "B", 17), "A??B" },
        { Bytes { 0xF0, 0x80, 0x80, 0xBB, 0xF0, 0x80, 0x80, 0xBB, 0xF0, 0x80, 0x80, 0xBB, 0xF0, 0x80, 0x80,
                  0xBB, 0x5A },
          "????????????????Z" }, // overlong sequences
        { text_bytes("\xc3\xa9t\xc3\xa9", 17), "??t" }, // valid UTF-8 is bytes too
    };
    for (auto& c : cases)
    {
        auto b = make_image();
        put_field(b, c.field);
        EXPECT_EQ(b.get_name(), juce::String(c.name));
    }

    // An empty field reads as the default name; so does an image without a name field.
    auto named = make_image("Init");
    EXPECT_EQ(named.get_name(), "Init");
    nep_midi::Sysex_Buffer no_field;
    no_field.set_payload(0, 1, 0, 0, 32, -1, -1, -1, {}, {}, "Default", {}, {});
    no_field.get_data()[0] = 'X';
    EXPECT_EQ(no_field.get_name(), "Default");
}

TEST(SysexBuffer, ReadingANameFromAnotherImage)
{
    auto b = make_image();
    Bytes other(32, 0);
    std::memcpy(other.data() + 5, "Other", 5);
    EXPECT_EQ(b.get_name(other.data()), "Other");
    EXPECT_EQ(b.get_name(), "");
}

TEST(SysexBuffer, WritingTheNamePadsAndCuts)
{
    auto b = make_image("Init");
    b.set_name("Strings", nullptr, 0);
    EXPECT_EQ(field_of(b), text_bytes("Strings", 17, 0));
    b.set_name("Strings", nullptr, 32);
    EXPECT_EQ(field_of(b), text_bytes("Strings", 17, ' '));
    b.set_name("A name far longer than the field", nullptr, 32);
    EXPECT_EQ(field_of(b), text_bytes("A name far longer"));
    // Characters above 255 keep their low eight bits: U+0141 is written as 0x41.
    b.set_name(juce::String::fromUTF8("\xc5\x81"
                                      "od\xc3\xa9"),
               nullptr, 0);
    EXPECT_EQ(field_of(b), (Bytes{ 0x41, 'o', 'd', 0xe9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }));
    // An empty name writes the default name.
    b.set_name({}, nullptr, 32);
    EXPECT_EQ(field_of(b), text_bytes("Init", 17));
    // The bytes around the field are left alone.
    EXPECT_EQ(b.get_data()[4], 0);
    EXPECT_EQ(b.get_data()[22], 0);
}

TEST(SysexBuffer, NameFieldOutsideTheImageIsNeitherReadNorWritten)
{
    nep_midi::Sysex_Buffer b;
    b.set_payload(0, 1, 0, 0, 10, 5, 17, -1, {}, {}, "Default", {}, {});
    b.set_name("Overflow", nullptr, 32);
    EXPECT_EQ(Bytes(b.get_data(), b.get_data() + 10), Bytes(10, 0));
    EXPECT_EQ(b.get_name(), "Default");
}

TEST(SysexBuffer, NameCodecRunsBothWays)
{
    auto b = make_image();
    b.name_codec = [](char* block, int length, bool) {
        for (int i = 0; i < length; ++i)
            if (block[i] != 0)
                block[i] = (char) (block[i] ^ 0x20);
    };
    b.set_name("abc", nullptr, 0);
    EXPECT_EQ(b.get_data()[5], 'A');
    EXPECT_EQ(b.get_data()[7], 'C');
    EXPECT_EQ(b.get_name(), "abc");
}

TEST(SysexBuffer, CopiesOwnTheirData)
{
    auto a = make_image();
    a.fixed_data.push_back({ 0, 2, 2, { 1, 2 } });
    a.order_map[100] = 3;
    a.set_name("First", nullptr, 32);
    nep_midi::Sysex_Buffer b = a;
    ASSERT_NE(b.get_data(), a.get_data());
    EXPECT_EQ(b.get_name(), "First");
    EXPECT_EQ(b.order_map.at(100), 3);
    EXPECT_EQ(b.fixed_data[0].bytes, (Bytes{ 1, 2 }));
    b.set_name("Second", nullptr, 32);
    EXPECT_EQ(a.get_name(), "First");
    auto& same = a;
    a = same;
    EXPECT_EQ(a.get_name(), "First");
}

TEST(SysexBuffer, CopiesShareTheLayoutMapsUntilOneChangesThem)
{
    auto a = make_image();
    a.order_map[100] = 3;
    a.offset_map[40] = nullptr;
    a.name_map["/a"] = nullptr;
    nep_midi::Sysex_Buffer b = a;
    nep_midi::Sysex_Buffer c = a;
    EXPECT_EQ(&b.order_map.get(), &a.order_map.get());
    EXPECT_EQ(&c.name_map.get(), &a.name_map.get());

    // A change gives the changed copy a map of its own; the others keep theirs.
    b.order_map[101] = 4;
    EXPECT_NE(&b.order_map.get(), &a.order_map.get());
    EXPECT_EQ(a.order_map.size(), 1u);
    EXPECT_EQ(c.order_map.count(101), 0u);
    EXPECT_EQ(b.order_map.at(100), 3);

    c.name_map.erase("/a");
    EXPECT_EQ(a.name_map.count("/a"), 1u);
    a.offset_map.clear();
    EXPECT_TRUE(a.offset_map.empty());
    EXPECT_EQ(b.offset_map.count(40), 1u);
    EXPECT_EQ(c.offset_map.begin()->first, 40);

    // The only holder changes its map in place.
    const auto* own = &b.order_map.get();
    b.order_map[102] = 5;
    EXPECT_EQ(&b.order_map.get(), own);
}
