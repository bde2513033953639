/*
 * Runs tables of texts through the integer readers and compares each result with the one written
 * beside it. The parse functions report a missing or out-of-range number as an empty optional,
 * read_int puts the caller's default in its place, and read_int_in brings the number into lo..hi.
 * Many rows sit at the ends of the 32-bit and 64-bit ranges, where a reader that wraps around
 * gives a different result.
 */
#include "app/TextValues.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
constexpr int int_min = std::numeric_limits<int>::min();
constexpr int int_max = std::numeric_limits<int>::max();
constexpr juce::int64 int64_min = std::numeric_limits<juce::int64>::min();
constexpr juce::int64 int64_max = std::numeric_limits<juce::int64>::max();
} // namespace

TEST(TextValues, LeadingIntegersAreReadUpToTheEndsOfTheirRanges)
{
    struct Case
    {
        const char* text;
        std::optional<int> as_int;
        std::optional<juce::int64> as_int64;
    };
    // The value decides, not the number of digits: the last row is longer than the int64 limits
    // and still reads as 12.
    const Case cases[] = {
        { "42", 42, 42 },
        { "  \t-17 dB", -17, -17 },
        { "+8", 8, 8 },
        { "007x", 7, 7 },
        { "-0", 0, 0 },
        { "", std::nullopt, std::nullopt },
        { "abc", std::nullopt, std::nullopt },
        { "-", std::nullopt, std::nullopt },
        { "+-3", std::nullopt, std::nullopt },
        { "- 3", std::nullopt, std::nullopt },
        { "2147483647", int_max, int_max },
        { "-2147483648", int_min, int_min },
        { "2147483648", std::nullopt, 2147483648LL },
        { "-2147483649", std::nullopt, -2147483649LL },
        { "4294967295", std::nullopt, 4294967295LL },
        { "9223372036854775807", std::nullopt, int64_max },
        { "-9223372036854775808", std::nullopt, int64_min },
        { "9223372036854775808", std::nullopt, std::nullopt },
        { "-9223372036854775809", std::nullopt, std::nullopt },
        { "99999999999999999999999", std::nullopt, std::nullopt },
        { "0000000000000000000000012", 12, 12 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(nep_app::parse_leading_int(c.text), c.as_int) << '"' << c.text << '"';
        EXPECT_EQ(nep_app::parse_leading_int64(c.text), c.as_int64) << '"' << c.text << '"';
    }
    // 2147483648 is one past int_max, and here the default is returned, not the nearest int.
    EXPECT_EQ(nep_app::read_int("2147483648", -1), -1);
    EXPECT_EQ(nep_app::read_int(" 12 ", -1), 12);
}

TEST(TextValues, StoredNumbersAreKeptToTheirReadersRange)
{
    struct Case
    {
        const char* text;
        int lo, hi;
        int value;
    };
    // Out-of-range texts go to the nearer end here: 2147483648 must give int_max even when the
    // range is all of int, and not wrap to int_min.
    const Case cases[] = {
        { "50", 0, 100, 50 },
        { " 100%", 0, 100, 100 },
        { "2000000000", 0, 100, 100 },
        { "-2000000000", 0, 100, 0 },
        { "99999999999999999999999999", 0, 100, 100 }, // beyond every integer width
        { "-99999999999999999999999999", -1, 12, -1 },
        { "2147483647", -1, 12, 12 },
        { "-2147483648", -1, 12, -1 },
        { "7", -1, 12, 7 },
        { "", -1, 12, 0 },
        { "x", 1, 16, 1 }, // no digits: 0, kept to the range
        { "2147483648", int_min, int_max, int_max },
        { "-2147483649", int_min, int_max, int_min },
        { "-2147483648", int_min, int_max, int_min },
    };
    for (const auto& c : cases)
        EXPECT_EQ(nep_app::read_int_in(c.text, c.lo, c.hi), c.value)
            << '"' << c.text << "\" in " << c.lo << ".." << c.hi;
}
