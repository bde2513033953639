/*
 * Derives macro names from number and destinations; a new set numbers each macro before naming it,
 * since the name shows the number.
 */
#include "midi/patches/VirtualMacroData.h"

#include "midi/params/Parameter.h"

namespace nep_midi
{
void VMacro::generate_macro_name()
{
    const Parameter* only = nullptr;
    int used = 0;
    for (const auto& d : dests)
        if (d.param != nullptr)
        {
            only = d.param;
            ++used;
        }
    const auto number_text = juce::String(number + 1);
    // Applies even to a user-named macro. Two destinations with the same parameter count as two.
    if (used == 0)
        name = "[V-Macro " + number_text + "]";
    else if (!user_named)
        name = used == 1 ? only->short_name : "V-Macro " + number_text;
}

VMacro_Set::VMacro_Set()
{
    for (int i = 0; i < VMacro::num_macros; ++i)
    {
        macros[(size_t) i].number = i;
        macros[(size_t) i].generate_macro_name();
    }
}
} // namespace nep_midi
