// Tuning files as text and bytes: Scala scales and mappings, the bulk dump search, the written
// Scala scale and the placing of a folder's files into slots.
#include "midi/files/TuningFormats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using nep_midi::TuningFormats;

namespace
{
const double fifth = 1200.0 * std::log2(1.5); // 701.955...

TuningFormats::Scale scale_of(const juce::String& text)
{
    juce::String error;
    auto s = TuningFormats::read_scale(text, "s.scl", error);
    EXPECT_EQ(error, "") << text;
    return s;
}

juce::String scale_error(const juce::String& text)
{
    juce::String error;
    const auto s = TuningFormats::read_scale(text, "s.scl", error);
    EXPECT_TRUE(s.pitches.empty());
    return error;
}

juce::String twelve_lines(bool points)
{
    juce::String text = "twelve\n12\n";
    for (int i = 1; i <= 12; ++i)
        text << (i * 100) << (points ? ".0" : "") << "\n";
    return text;
}

std::vector<double> cents_of(const juce::String& scale, const juce::String& mapping = {})
{
    juce::String error;
    TuningFormats::Mapping m;
    if (mapping.isNotEmpty())
        m = TuningFormats::read_mapping(mapping, "m.kbm", error);
    EXPECT_EQ(error, "");
    auto cents = TuningFormats::scale_cents(scale_of(scale), m, "x.scl", error);
    EXPECT_EQ(error, "");
    return cents;
}
} // namespace

TEST(TuningFormats, ScalaCountsPitchesCommentsAndDescription)
{
    // Comments anywhere, the description ignored, blank lines skipped, only the first token
    // counts, reading stops at the count.
    const auto s = scale_of("! s.scl\n!\nFive of seven\n\n ! inside\n 5 pitches\n 100.0 cents and more\n"
                            " 3/2\n\n2\n 701.955\t! tab\n-50.0\n 1300.0\n1400.0\n");
    ASSERT_EQ(s.pitches.size(), 5u);
    EXPECT_DOUBLE_EQ(s.pitches[0], 100.0);
    EXPECT_NEAR(s.pitches[1], fifth, 1e-9);
    EXPECT_DOUBLE_EQ(s.pitches[2], 1200.0);
    EXPECT_DOUBLE_EQ(s.pitches[3], 701.955);
    EXPECT_DOUBLE_EQ(s.pitches[4], -50.0);

    // An empty first line is the description, so the count is on the next one.
    EXPECT_EQ(scale_of("\n1\n2/1\n").pitches.size(), 1u);

    // Exponents of any length: a tiny one is 0 cents.
    EXPECT_EQ(scale_of("d\n+2\n1.0e-9999999999\n2.5e2\n").pitches, (std::vector<double>{ 0.0, 250.0 }));
}

TEST(TuningFormats, ScalaFailures)
{
    const std::pair<const char*, const char*> cases[] = {
        { "d\n5\n100.0\n200.0\n300.0\n400.0\n", "s.scl: expected 5 pitches, found 4" },
        { "d\n", "s.scl: expected -1 pitches, found 0" },
        { "", "s.scl: expected -1 pitches, found 0" },
        { "d\nmany\n100.0\n", "s.scl: expected 0 pitches, found 0" },
        { "d\n-3\n100.0\n", "s.scl: expected -3 pitches, found 0" },
        { "d\n2\n0/1\n2\n", "s.scl: bad pitch '0/1'" },
        { "d\n2\n3/0\n2\n", "s.scl: bad pitch '3/0'" },
        { "d\n2\n-3/2\n2\n", "s.scl: bad pitch '-3/2'" },
        { "d\n1\nabc\n", "s.scl: bad pitch 'abc'" },
        { "d\n1\n1e400\n", "s.scl: bad pitch '1e400'" },     // a ratio too large for a number
        { "d\n1\n1e400.0\n", "s.scl: bad pitch '1e400.0'" }, // cents that are not finite
        // Exponents and counts longer than any integer type.
        { "d\n1\n1.0e9999999999\n", "s.scl: bad pitch '1.0e9999999999'" },
        { "d\n1\n1e9999999999/1\n", "s.scl: bad pitch '1e9999999999/1'" },
        { "d\n1\n3/1e9999999999\n", "s.scl: bad pitch '3/1e9999999999'" }, // a ratio of 0
        { "d\n99999999999999999999\n100.0\n", "s.scl: expected 2147483647 pitches, found 1" },
        { "d\n-99999999999999999999\n", "s.scl: expected -2147483648 pitches, found 0" },
    };
    for (auto& [text, message] : cases)
        EXPECT_EQ(scale_error(text), message) << text;

    // Counts above the limit fail, however many pitches follow.
    juce::String big = "d\n1025\n";
    for (int i = 0; i < 1025; ++i)
        big << "100.0\n";
    EXPECT_EQ(scale_error(big), "s.scl: expected 1025 pitches, found 1025");
    juce::String limit = "d\n1024\n";
    for (int i = 0; i < 1024; ++i)
        limit << "100.0\n";
    EXPECT_EQ(scale_of(limit).pitches.size(), 1024u);
}

TEST(TuningFormats, WithoutMappingDegreeZeroSitsOnMiddleC)
{
    // Twelve equal steps written in cents: every note at its equal-tempered pitch.
    for (double c : cents_of(twelve_lines(true)))
        EXPECT_NEAR(c, 0.0, 1e-9);

    // The same lines without points are ratios 100/1, 200/1, ...
    const auto ratios = cents_of(twelve_lines(false));
    EXPECT_NEAR(ratios[60], 0.0, 1e-9);
    EXPECT_NEAR(ratios[61], 1200.0 * std::log2(100.0) - 100.0, 1e-9);

    // A three-step scale with a period of 1100 cents repeats up and down from note 60.
    const auto three = cents_of("t\n3\n300.0\n700.0\n1100.0\n");
    EXPECT_NEAR(three[61], 300.0 - 100.0, 1e-9);
    EXPECT_NEAR(three[63], 1100.0 - 300.0, 1e-9);
    EXPECT_NEAR(three[59], (-1100.0 + 700.0) + 100.0, 1e-9);
    EXPECT_NEAR(three[57], -1100.0 + 300.0, 1e-9);
}

TEST(TuningFormats, MappingWithUnmappedKeysRangeAndReference)
{
    // Middle note 60, reference A 440 on 69; the second key of each repeat unmapped, the rest
    // one degree lower than their place; keys 10..100 only. Two entries missing at the end
    // count as unmapped.
    const auto map =
        juce::String("! m.kbm\n12\n10\n100\n60\n69\n440.0\n12\n") + "0\nx\n1\n2\n3\n4\n5\n6\n7\n8\n";
    const auto cents = cents_of(twelve_lines(true), map);
    // Key 69 is degree 8 (800 cents); key 60 is degree 0, so it sounds 100 cents sharp.
    EXPECT_NEAR(cents[60], 100.0, 1e-9);
    EXPECT_NEAR(cents[72], 100.0, 1e-9);
    EXPECT_NEAR(cents[69], 0.0, 1e-9);
    EXPECT_DOUBLE_EQ(cents[61], 0.0);  // "x"
    EXPECT_DOUBLE_EQ(cents[70], 0.0);  // beyond the list
    EXPECT_DOUBLE_EQ(cents[9], 0.0);   // below the first note
    EXPECT_DOUBLE_EQ(cents[108], 0.0); // above the last note

    // A linear mapping with the reference 432 Hz on A: everything flat by the same amount.
    const auto flat = cents_of(twelve_lines(true), "0\n0\n127\n60\n69\n432\n0\n");
    EXPECT_NEAR(flat[0], 1200.0 * std::log2(432.0 / 440.0), 1e-9);
    EXPECT_NEAR(flat[127], 1200.0 * std::log2(432.0 / 440.0), 1e-9);

    // One entry at the top of the int range, octave degree 12: each key up is one period of
    // 1200 cents up, so 1100 cents sharper than the key below (A 440 on 69).
    const auto far = cents_of(twelve_lines(true), "1\n0\n127\n60\n69\n440\n12\n99999999999999999999\n");
    EXPECT_NEAR(far[69], 0.0, 1e-9);
    EXPECT_NEAR(far[70], 1100.0, 1e-9);
    EXPECT_NEAR(far[60], -9 * 1100.0, 1e-9);

    juce::String error;
    const auto m = TuningFormats::read_mapping("12\n0\n127\n60\n61\n440\n12\n0\nx\n", "m.kbm", error);
    EXPECT_TRUE(TuningFormats::scale_cents(scale_of(twelve_lines(true)), m, "x.scl", error).empty());
    EXPECT_EQ(error, "the reference note 61 isn't mapped to a scale degree");
}

TEST(TuningFormats, MappingFailures)
{
    const std::pair<const char*, const char*> cases[] = {
        { "12\n0\n127\n60\n69\n440\n", "m.kbm: expected at least 7 values, found 6" },
        { "! only comments\n\n", "m.kbm: expected at least 7 values, found 0" },
        { "0\n0\n127\n60\n69\n0\n12\n", "m.kbm: bad reference frequency" },
        { "0\n0\n127\n60\n69\n-440\n12\n", "m.kbm: bad reference frequency" },
        { "0\n0\n127\n60\n69\n1e999\n12\n", "m.kbm: bad reference frequency" },
        { "1025\n0\n127\n60\n69\n440\n12\n", "m.kbm: bad map size" },
        { "0\n0\n128\n60\n69\n440\n12\n", "m.kbm: bad note" },
        { "0\n-1\n127\n60\n69\n440\n12\n", "m.kbm: bad note" },
        { "0\n0\n127\n60\n300\n440\n12\n", "m.kbm: bad note" },
        // Numbers longer than any integer type take the ends of the int range.
        { "0\n0\n127\n60\n69\n1.0e9999999999\n12\n", "m.kbm: bad reference frequency" },
        { "99999999999999999999\n0\n127\n60\n69\n440\n12\n", "m.kbm: bad map size" },
        { "0\n0\n127\n60\n4294967365\n440\n12\n", "m.kbm: bad note" }, // not 69 wrapped
        { "0\n-99999999999999999999\n127\n60\n69\n440\n12\n", "m.kbm: bad note" },
    };
    for (auto& [text, message] : cases)
    {
        juce::String error;
        TuningFormats::read_mapping(text, "m.kbm", error);
        EXPECT_EQ(error, message) << text;
    }
    juce::String error;
    TuningFormats::read_mapping("1024\n0\n127\n60\n69\n440\n12\n", "m.kbm", error);
    EXPECT_EQ(error, "");
}

TEST(TuningFormats, FindsTheFirstDumpAnywhere)
{
    std::vector<juce::uint8> bytes(7, 0x55);
    auto add_dump = [&bytes](juce::uint8 device) {
        const juce::uint8 head[] = { 0xF0, 0x7E, device, 0x08, 0x01 };
        bytes.insert(bytes.end(), std::begin(head), std::end(head));
        bytes.resize(bytes.size() + 403, 0x00);
        bytes.back() = 0xF7;
    };
    EXPECT_EQ(TuningFormats::find_tuning_dump(bytes.data(), bytes.size()), -1);
    add_dump(0x12);
    add_dump(0x7F);
    EXPECT_EQ(TuningFormats::find_tuning_dump(bytes.data(), bytes.size()), 7);
    // A head with too few bytes after it is not a dump.
    EXPECT_EQ(TuningFormats::find_tuning_dump(bytes.data(), 7 + 407), -1);
    // A dump request (08 00) is not a dump.
    bytes[7 + 4] = 0x00;
    EXPECT_EQ(TuningFormats::find_tuning_dump(bytes.data(), bytes.size()), 7 + 408);
}

TEST(TuningFormats, ScalaTextIsTheOctaveAboveMiddleC)
{
    std::vector<double> cents(128, 0.0);
    cents[60] = 10.0;
    cents[61] = 5.5;
    cents[67] = -2.25;
    cents[72] = 10.0;
    cents[59] = 999.0; // outside the octave: not written
    const auto text = TuningFormats::scala_text("Mine.scl", "A description", cents);
    EXPECT_EQ(text, "! Mine.scl\r\n!\r\nA description\r\n 12\r\n!\r\n"
                    " 95.50000\r\n 190.00000\r\n 290.00000\r\n 390.00000\r\n 490.00000\r\n"
                    " 590.00000\r\n 687.75000\r\n 790.00000\r\n 890.00000\r\n 990.00000\r\n"
                    " 1090.00000\r\n 1200.00000\r\n");
}

TEST(TuningFormats, ScalaTextReadsBackAsTheTableWrittenWhateverTheNames)
{
    std::vector<double> cents(128, 0.0);
    cents[60] = 3.0;
    for (int j = 1; j <= 12; ++j)
        cents[(size_t) (60 + j)] = 7.0 * j - 40.0;
    // 100 j + cents(60 + j) - cents(60), as written with five decimals.
    std::vector<double> expected;
    for (int j = 1; j <= 12; ++j)
        expected.push_back(100.0 * j + 7.0 * j - 43.0);

    const struct
    {
        const char *file_name, *description, *description_line;
    } cases[] = {
        { "Mine.scl", "Plain", "Plain" },
        { "Mine.scl", "!Warm", "Warm" },
        { "Mine.scl", " ! !!Bright ", "Bright" },
        { "Mine.scl", "!", "" },
        { "Mine.scl", "Two\nlines", "Two lines" },
        { "Mine.scl", "Line\r\n5\r\n100.0", "Line  5  100.0" },
        { "Mine.scl", "\r12\n", "12" },
        { "Mine.scl", "Tab\tand\x0bvertical", "Tab and vertical" },
        { "Mine.scl", "Ends\n!", "Ends !" },
        { "Mine.scl", "Caf\xC3\xA9 \xC2\xBD \xE2\x80\x93 \xE9\x9F\xB3",
          "Caf\xC3\xA9 \xC2\xBD \xE2\x80\x93 \xE9\x9F\xB3" },
        { "Mine.scl", "Para\xE2\x80\xA8graph", "Para graph" }, // a line separator
        { "Two\n3\nlines.scl", "D", "D" },
        { "\xC3\xA9t\xC3\xA9.scl", "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9" },
    };
    for (const auto& c : cases)
    {
        const auto description = juce::String(juce::CharPointer_UTF8(c.description));
        const auto text = TuningFormats::scala_text(juce::CharPointer_UTF8(c.file_name), description, cents);
        const auto lines = juce::StringArray::fromLines(text);
        ASSERT_EQ(lines.size(), 18) << c.description; // 17 and the empty one after the last CR LF
        EXPECT_TRUE(lines[0].startsWith("! ")) << c.file_name;
        EXPECT_EQ(lines[2], juce::String(juce::CharPointer_UTF8(c.description_line))) << c.description;

        // Written as UTF-8 bytes and read back as a file's bytes are.
        const auto bytes =
            juce::String::createStringFromData(text.toRawUTF8(), (int) text.getNumBytesAsUTF8());
        juce::String error;
        const auto read = TuningFormats::read_scale(bytes, "Mine.scl", error);
        EXPECT_EQ(error, "") << c.description;
        ASSERT_EQ(read.pitches.size(), expected.size()) << c.description;
        for (size_t j = 0; j < expected.size(); ++j)
            EXPECT_NEAR(read.pitches[j], expected[j], 1e-9) << c.description << " pitch " << j + 1;
    }
}

TEST(TuningFormats, FolderFilesTakeTheirNumberedSlotsThenTheLowestFree)
{
    EXPECT_EQ(TuningFormats::leading_number("12abc.scl"), 12);
    EXPECT_EQ(TuningFormats::leading_number("abc.scl"), 0);
    EXPECT_GT(TuningFormats::leading_number("99999999999999999999 x.scl"), 1000000);

    struct Case
    {
        juce::StringArray names;
        int slots;
        std::vector<int> placed;
    };
    const Case cases[] = {
        { { "3 bar.scl", "3 foo.scl", "baz.syx" }, 3, { 2, 0, 1 } },
        { { "3 bar.scl", "3 foo.scl", "baz.syx" }, 4, { 2, 0, 1 } },
        { { "1a.xml", "1b.xml", "x.scl", "y.scl" }, 2, { 0, 1, -1, -1 } },
        { { "0 zero.scl", "9 big.scl", "2 two.scl" }, 3, { 0, 2, 1 } },
        { { "a.scl" }, 0, { -1 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TuningFormats::place_in_slots(c.names, c.slots), c.placed) << c.names.joinIntoString(",");
}

TEST(TuningFormats, FileTextIsUtf8WhenValidElseLatin1AndNeverReadsPastTheBytes)
{
    const struct
    {
        const char* what;
        std::vector<unsigned char> bytes;
        std::vector<juce::juce_wchar> text;
    } cases[] = {
        { "empty", {}, {} },
        { "only a byte order mark", { 0xEF, 0xBB, 0xBF }, {} },
        { "a mark, then text", { 0xEF, 0xBB, 0xBF, '1', '2' }, { '1', '2' } },
        { "UTF-8", { '!', ' ', 0xC3, 0xA9 }, { '!', ' ', 0xE9 } },
        { "Latin-1 comments of older files", { '!', 0xE9, '\n', '5' }, { '!', 0xE9, '\n', '5' } },
        { "a sequence cut at the end", { '1', 0xE2, 0x82 }, { '1', 0xE2, 0x82 } },
        { "a lone mark byte", { 0xEF }, { 0xEF } },
        { "a zero byte", { '1', 0, '2' }, { '1', ' ', '2' } },
    };
    for (const auto& c : cases)
    {
        // The bytes alone, so that a read past them is one the address sanitizer sees.
        std::unique_ptr<unsigned char[]> exact(new unsigned char[std::max<size_t>(1, c.bytes.size())]);
        std::copy(c.bytes.begin(), c.bytes.end(), exact.get());
        const auto text = TuningFormats::text_of_file(exact.get(), c.bytes.size());
        std::vector<juce::juce_wchar> got;
        for (auto p = text.getCharPointer(); !p.isEmpty();)
            got.push_back(p.getAndAdvance());
        EXPECT_EQ(got, c.text) << c.what;
    }
}

TEST(TuningFormats, PitchesThatAddUpPastANumberAreRefused)
{
    juce::String error;
    const auto scale = scale_of("huge\n2\n1.0e307\n1.0e308\n");
    EXPECT_TRUE(TuningFormats::scale_cents(scale, {}, "huge.scl", error).empty());
    EXPECT_EQ(error, "huge.scl: pitches too large for a tuning table");
    // Large but within a number: laid out as they are (the table saturates them later).
    const auto large = scale_of("large\n1\n1.0e300\n");
    error.clear();
    EXPECT_EQ(TuningFormats::scale_cents(large, {}, "large.scl", error).size(), 128u);
    EXPECT_EQ(error, "");
}
