/*
 * Reads and writes the drawing hints kept as component properties. The getters fall back to `def`
 * only when the key is missing, so a stored false or 0 is returned as it is.
 */
#include "gui/widgets/LookAndFeelKeys.h"

namespace nep_gui::laf_keys
{
bool get_flag(const juce::Component& c, const juce::Identifier& key, bool def)
{
    const auto* v = c.getProperties().getVarPointer(key);
    return v != nullptr ? (bool) *v : def;
}

int get_int(const juce::Component& c, const juce::Identifier& key, int def)
{
    const auto* v = c.getProperties().getVarPointer(key);
    return v != nullptr ? (int) *v : def;
}

juce::Colour get_colour(const juce::Component& c, const juce::Identifier& key, juce::Colour def)
{
    const auto* v = c.getProperties().getVarPointer(key);
    return v != nullptr ? juce::Colour((juce::uint32)(juce::int64) *v) : def;
}

void set_colour(juce::Component& c, const juce::Identifier& key, juce::Colour colour)
{
    // An opaque colour such as 0xff202020 exceeds a signed 32-bit int, hence the int64.
    c.getProperties().set(key, (juce::int64) colour.getARGB());
}
} // namespace nep_gui::laf_keys
