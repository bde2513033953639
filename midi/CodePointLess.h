#pragma once

#include <juce_core/juce_core.h>

#include <cstring>

namespace nep_midi
{
/** The order of juce::String's operator< (code points), taken from the bytes of the UTF-8 text
    without decoding it: much cheaper for maps keyed by long names with common beginnings. */
struct Code_Point_Less
{
    bool operator()(const juce::String& a, const juce::String& b) const
    {
        return std::strcmp(a.toRawUTF8(), b.toRawUTF8()) < 0;
    }
};
} // namespace nep_midi
