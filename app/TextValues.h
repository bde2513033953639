#pragma once

#include <juce_core/juce_core.h>
#include <optional>

namespace nep_app
{
/** Reads a decimal integer the way the settings texts are read: leading white space, an
    optional sign and the leading digits; anything after them is ignored. Returns nothing when
    there are no digits or the number does not fit an int (never undefined behaviour). */
std::optional<int> parse_leading_int(const juce::String& text);

/** parse_leading_int, with `fallback` for text that holds no usable number. */
int read_int(const juce::String& text, int fallback = 0);

/** A stored number kept to the range its reader documents, `lo`..`hi`: blanks, a sign and the
    leading digits, read as the step rows read them; a number beyond either end (however many
    digits it has) takes that end, and text without digits reads as 0 kept to the range. */
int read_int_in(const juce::String& text, int lo, int hi);

/** The same reading over the 64-bit range: nothing when there are no digits or the number does
    not fit a 64-bit integer. Colour values stored as unsigned 32-bit decimals need it. */
std::optional<juce::int64> parse_leading_int64(const juce::String& text);

/** Makes a text safe for one log line: line breaks and other control characters are escaped. */
juce::String escape_for_line(const juce::String& text);
} // namespace nep_app
