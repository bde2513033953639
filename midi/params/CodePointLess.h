#pragma once

#include <juce_core/juce_core.h>

#include <cstring>
#include <type_traits>

namespace nep_midi
{
/** The order of juce::String's operator< (code points), taken from the bytes of the UTF-8 text
    without decoding it: much cheaper for maps keyed by long names with common beginnings. */
struct Code_Point_Less
{
    bool operator()(const juce::String& a, const juce::String& b) const
    {
        // The text pointer read in place (toRawUTF8 is an out-of-line call).
        static_assert(std::is_same_v<juce::String::CharPointerType, juce::CharPointer_UTF8>);
        return std::strcmp(a.getCharPointer().getAddress(), b.getCharPointer().getAddress()) < 0;
    }
};

/** Natural order for names the user reads: numbers by value ("P2" before "P10"), case ignored;
    names that compare equal so are ordered by code points, so the order is total. */
struct Natural_Less
{
    bool operator()(const juce::String& a, const juce::String& b) const
    {
        const int c = a.compareNatural(b, false);
        return c != 0 ? c < 0 : Code_Point_Less{}(a, b);
    }
};
} // namespace nep_midi
