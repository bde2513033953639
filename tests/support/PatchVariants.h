#pragma once

// The edition's application started without a processor, and patch contents that hold
// something everywhere a patch can: for the tests of the patch files and of the readers that
// take a patch's values.
#include "derid/DeridApp.h"
#include "midi/params/Parameter.h"
#include "midi/params/Parameters.h"
#include "midi/patches/Presets.h"
#include "support/DeridAppStart.h"
#include "support/FakeMIDIDevices.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHome.h"

#include <random>

namespace tonvane_test
{
inline bool in_image_part(const nep_midi::Parameter& p)
{
    return p.part == 1 && p.instance == 0;
}

inline bool is_text_row(const nep_midi::Parameter& p)
{
    return p.value_type == nep_midi::Value_Type::text;
}

/** Patch content `variant` in `p`: 0 the defaults; 1 and 2 every image value drawn at random
    and passed through the image once (so that the image can hold it), short texts, the
    performance values, an XY mapping and macro names. */
inline void fill_patch_variant(nep_midi::Preset& p, int variant, nep_midi::Parameters& params)
{
    p.clear_for_read();
    p.set_name("Variant " + juce::String(variant), true);
    if (variant == 0)
    {
        p.to_sysex(false, false);
        return;
    }
    std::mt19937 random((unsigned) variant);
    auto draw = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, juce::jmax(lo, hi))(random); };
    for (auto& q : params.get_params())
        if (q != nullptr && q->patch_value && in_image_part(*q) && q->value_type != nep_midi::Value_Type::patch_name)
        {
            if (is_text_row(*q))
                p.set_val(q->name, "T" + juce::String(variant) + juce::String(draw(0, 9)), true);
            else
                p.set_val(q->name, draw(q->min, q->max), true);
        }
    p.to_sysex(false, false);
    p.clear_for_read();
    p.from_sysex(true, false, -1);

    // Beside the image.
    for (auto& q : params.get_params())
        if (q != nullptr && q->patch_value && !in_image_part(*q))
            p.set_val(q->name, draw(q->min + 1, q->max), true);
    p.get_data().xy[(size_t) (2 * variant)] = { 3 + variant, 10 * variant, 90, variant == 2 };
    p.get_vmacro_names().set(variant, "Macro " + juce::String(variant));
    p.to_sysex(false, false);
}

/** Everything `from` holds, into `into`: name, values, texts, XY mapping, macro names, kept
    image regions and image. (The variants are made once: their random values are drawn within
    the ranges the effect rows have at the time.) */
inline void copy_patch(nep_midi::Preset& into, const nep_midi::Preset& from)
{
    into.set(from, true);
    into.get_vmacro_names() = from.get_vmacro_names();
    into.get_fixed_sysex_data() = from.get_fixed_sysex_data();
    into.set_name(from.get_name(false, true), true);
    into.to_sysex(false, false);
}

/** The value `patch` stores for `p`, its default when it stores none. */
inline int stored_value(const nep_midi::Preset& patch, const nep_midi::Parameter& p)
{
    const auto* v = patch.get_data().vals.get(p.name);
    return v != nullptr ? *v : p.get_default();
}

/** The edition's application, started in a fresh home, with fake devices and scripted dialogs. */
struct Started_Edition
{
    Started_Edition()
    {
        TestHome::current()->reset();
        app = start_without_processor(true);
    }

    nep_midi::Presets& set() { return *app->get_presets(); }
    nep_midi::Parameters& params() { return *app->get_params(); }
    juce::File file(const juce::String& name) const
    {
        return juce::File(app->get_storage_root()).getSiblingFile(name);
    }

    FakeMIDIDevices devices;
    Global_Derid_State global;
    ScriptedDialogs dialogs;
    std::unique_ptr<nep_tv::Derid::App> app;
};
} // namespace tonvane_test
