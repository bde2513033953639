#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace nep_midi
{
class Parameter;

/** One application-side macro as a patch configures it: its number, its name and up to four
    destinations. The engine holds eight. Message thread. */
struct VMacro
{
    struct Destination
    {
        Parameter* param = nullptr; // not owned; null: none
        juce::int32 start = 0;
        juce::int32 end = 0;
        juce::int32 depth = 0;
    };

    static constexpr int num_macros = 8;
    static constexpr int num_dests = 4;

    /** "[V-Macro n]" without destinations; else, unless the user named the macro, the short
        label of its one destination or "V-Macro n" for several. */
    void generate_macro_name();

    int number = 0; // 0 to 7
    juce::String name;
    bool user_named = false;
    std::array<Destination, num_dests> dests;
};

/** The engine's eight macros, numbered 0 to 7. */
struct VMacro_Set
{
    VMacro_Set();
    std::array<VMacro, VMacro::num_macros> macros;
};
} // namespace nep_midi
