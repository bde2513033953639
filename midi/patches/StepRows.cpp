/*
 * Turns rows of step flags and step values into compact text and back. Flags take one '1' or '0'
 * per step, values are integers each followed by a colon. The readers report no errors: text they
 * cannot use becomes false or 0.
 */
#include "midi/patches/StepRows.h"

#include <limits>

namespace nep_midi::step_rows
{
// Stops at the first character that is not a digit: "12x" gives 12, "x" gives 0.
int read_int(juce::String::CharPointerType text)
{
    text = text.findEndOfWhitespace();
    bool negative = false;
    if (*text == '-' || *text == '+')
    {
        negative = *text == '-';
        ++text;
    }

    // Accumulate towards the sign's limit so that the int range saturates instead of wrapping.
    constexpr juce::int64 limit = (juce::int64) std::numeric_limits<int>::max() + 1;
    juce::int64 magnitude = 0;
    for (auto c = *text; c >= '0' && c <= '9'; c = *++text)
        magnitude = std::min(limit, magnitude * 10 + (c - '0'));

    if (negative)
        return (int) -magnitude;
    // "99999999999" ends as 2147483647, and with a minus sign as -2147483648.
    return (int) std::min(magnitude, limit - 1);
}

juce::String write_flags(const std::vector<bool>& flags, int count)
{
    juce::String text;
    text.preallocateBytes((size_t) juce::jmax(0, count) + 1);
    for (int i = 0; i < count; ++i)
        text << ((size_t) i < flags.size() && flags[(size_t) i] ? '1' : '0');
    return text;
}

// Never resizes `flags`. Steps past the end of the text become false, those from `count` on keep
// their value.
void read_flags(const juce::String& text, std::vector<bool>& flags, int count)
{
    const int n = juce::jmin(count, (int) flags.size());
    auto c = text.getCharPointer();
    for (int i = 0; i < n; ++i)
    {
        flags[(size_t) i] = *c == '1';
        if (!c.isEmpty())
            ++c;
    }
}

juce::String write_values(const std::vector<int>& values)
{
    juce::String text;
    text.preallocateBytes(values.size() * 4 + 1);
    for (auto v : values)
        text << v << ':';
    return text;
}

// The text after the last colon counts as a value, so "3:5:" gives 3, 5, 0 and empty text a single
// 0.
std::vector<int> read_values(const juce::String& text)
{
    std::vector<int> values;
    auto c = text.getCharPointer();
    for (;;)
    {
        values.push_back(read_int(c));
        while (!c.isEmpty() && *c != ':')
            ++c;
        if (c.isEmpty())
            break;
        ++c;
    }
    return values;
}
} // namespace nep_midi::step_rows
