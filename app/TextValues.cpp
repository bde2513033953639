/*
 * Turns stored text into integers with checked bounds, and makes text fit for a single log line.
 * The 64-bit parser does the scanning; the int reader narrows its result and the fallback reader
 * replaces a missing one, so a number that doesn't fit is refused before any signed arithmetic.
 * The range reader takes another path, through the step rows' reader, and clamps where the others
 * refuse.
 */
#include "app/TextValues.h"

#include "midi/patches/StepRows.h"

#include <limits>

namespace nep_app
{
std::optional<juce::int64> parse_leading_int64(const juce::String& text)
{
    auto p = text.getCharPointer();
    while (juce::CharacterFunctions::isWhitespace(*p))
        ++p;

    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    // A sign alone, or a sign followed by a blank, ends here as no number.
    if (!juce::CharacterFunctions::isDigit(*p))
        return std::nullopt;

    // Magnitudes up to 2^63 fit: the negative end of the range has one more.
    const juce::uint64 limit = negative ? (juce::uint64) std::numeric_limits<juce::int64>::max() + 1
                                        : (juce::uint64) std::numeric_limits<juce::int64>::max();
    juce::uint64 value = 0;
    for (; juce::CharacterFunctions::isDigit(*p); ++p)
    {
        const auto digit = (juce::uint64)(*p - '0');
        // Tests value * 10 + digit against the limit without computing it, so the product can't
        // wrap. For a positive number with 922337203685477580 read so far, digit 7 still passes
        // and digit 8 is refused.
        if (value > (limit - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    // The magnitude 2^63 has no positive int64 counterpart, so the minimum is returned directly
    // instead of by negation.
    if (negative)
        return value == limit ? std::numeric_limits<juce::int64>::min() : -(juce::int64) value;
    return (juce::int64) value;
}

std::optional<int> parse_leading_int(const juce::String& text)
{
    const auto value = parse_leading_int64(text);
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return (int) *value;
}

int read_int(const juce::String& text, int fallback)
{
    return parse_leading_int(text).value_or(fallback);
}

int read_int_in(const juce::String& text, int lo, int hi)
{
    jassert(lo <= hi);
    return juce::jlimit(lo, hi, nep_midi::step_rows::read_int(text));
}

juce::String escape_for_line(const juce::String& text)
{
    auto is_control = [](juce::juce_wchar c) { return c < 0x20 || c == 0x7f; };

    bool clean = true;
    for (auto p = text.getCharPointer(); !p.isEmpty() && clean; ++p)
        clean = !is_control(*p);
    if (clean)
        return text;

    juce::String out;
    out.preallocateBytes(text.getNumBytesAsUTF8() + 8);
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        auto c = *p;
        // Backslashes already in the text are not doubled: the result is for reading, not for
        // parsing back.
        if (c == '\n')
            out << "\\n";
        else if (c == '\r')
            out << "\\r";
        else if (c == '\t')
            out << "\\t";
        else if (is_control(c))
            out << "\\x" << juce::String::toHexString((int) c).paddedLeft('0', 2);
        else
            out += juce::String::charToString(c);
    }
    return out;
}
} // namespace nep_app
