#pragma once

#include <juce_core/juce_core.h>
#include <vector>

/** The text forms that the motion and step-sequence elements share: flag rows (one '1' or
    '0' per step, no separator) and value lists (each value followed by ':'). Readers are
    lenient: they never fail, and what they cannot read counts as 0 or off. */
namespace nep_midi::step_rows
{
/** Optional blanks and sign, then decimal digits up to the first other character; 0 when the
    text does not start with a number. Values beyond the int range saturate. */
int read_int(juce::String::CharPointerType text);
inline int read_int(const juce::String& text)
{
    return read_int(text.getCharPointer());
}

/** `count` characters, '1' for each set flag; entries missing from `flags` write '0'. */
juce::String write_flags(const std::vector<bool>& flags, int count);

/** Sets flags 0..count-1 (as far as `flags` reaches): on exactly when the character at that
    position is '1'; a short text turns the rest off. */
void read_flags(const juce::String& text, std::vector<bool>& flags, int count);

/** Each value in decimal followed by ':'. */
juce::String write_values(const std::vector<int>& values);

/** The values of a ':'-separated list, read leniently; the empty token after the last ':'
    is kept (it reads as 0). */
std::vector<int> read_values(const juce::String& text);
} // namespace nep_midi::step_rows
