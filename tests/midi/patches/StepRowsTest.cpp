// The flag rows and value lists shared by the motion and step-sequence elements.
#include "midi/patches/StepRows.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

namespace rows = nep_midi::step_rows;

TEST(StepRows, IntegersAreReadLeniently)
{
    struct Case
    {
        const char* text;
        int expected;
    };
    // Reading skips leading blanks, takes one sign and stops at the first character that is no
    // digit, so 3.9 gives 3. A sign must touch its digits: "- 4" is 0. Values outside the range of
    // int stop at its ends and don't wrap.
    const Case cases[] = {
        { "42", 42 },
        { "-5", -5 },
        { "+7", 7 },
        { "  12", 12 },
        { "\t-3x", -3 },
        { "12abc", 12 },
        { "3.9", 3 },
        { "", 0 },
        { "x1", 0 },
        { "-", 0 },
        { "- 4", 0 },
        { "007", 7 },
        { "2147483647", 2147483647 },
        { "2147483648", 2147483647 },
        { "-2147483648", -2147483647 - 1 },
        { "-99999999999999999999", -2147483647 - 1 },
        { "99999999999999999999", 2147483647 },
    };
    for (auto& c : cases)
        EXPECT_EQ(rows::read_int(juce::String(c.text)), c.expected) << '"' << c.text << '"';
}

TEST(StepRows, ValueListsEndWithASeparator)
{
    EXPECT_EQ(rows::write_values({ 1, -2, 30 }), "1:-2:30:");
    EXPECT_EQ(rows::write_values({}), "");
    // The separator after the last value leaves an empty field, which reads as 0. Three written
    // values therefore come back as four, and callers must cope with the extra one.
    EXPECT_EQ(rows::read_values("1:2:3:"), (std::vector<int> { 1, 2, 3, 0 }));
    // Empty and unreadable fields become 0 and keep their place, so later values don't shift.
    EXPECT_EQ(rows::read_values("4::x:-6"), (std::vector<int> { 4, 0, 0, -6 }));
    EXPECT_EQ(rows::read_values(""), (std::vector<int> { 0 }));
}

TEST(StepRows, FlagRowsHaveOneDigitPerStep)
{
    EXPECT_EQ(rows::write_flags({ true, false, true }, 3), "101");
    // The count sets the length of the row: missing flags are written as 0 and surplus ones are
    // left out.
    EXPECT_EQ(rows::write_flags({ true }, 3), "100");
    EXPECT_EQ(rows::write_flags({ true, true }, 0), "");

    // Starting from all true shows that reading also clears flags, both for a foreign character
    // and for the missing fourth digit.
    std::vector<bool> f(4, true);
    rows::read_flags("1a1", f, 4);
    EXPECT_EQ(f, (std::vector<bool> { true, false, true, false }));

    std::vector<bool> short_row(2, false);
    rows::read_flags("1111", short_row, 4); // never beyond the row
    EXPECT_EQ(short_row, (std::vector<bool> { true, true }));
}
