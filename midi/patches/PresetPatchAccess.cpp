/*
 * Lets callers read and edit a patch, or the patches of a set, by parameter name without knowing
 * the patch class. Values, texts and names go straight to the wrapped patch. The image getters
 * encode nothing and return the buffer as it stands, so refresh_image is the separate step that
 * has the patch write it. Decoding an image back to values happens in a scratch patch, which
 * leaves the wrapped one as it was.
 */
#include "midi/patches/PresetPatchAccess.h"

#include "midi/params/Parameter.h"
#include "midi/params/Parameters.h"
#include "midi/patches/Presets.h"

namespace nep_midi
{
int Preset_Patch_Access::get_val(const juce::String& name) const
{
    // A name with a parameter reads as a load would give it, range check included: with a range of
    // 10 to 20 and a default of 12, a stored 35 reads as 12, since 0 is outside the range too.
    // Other names fall through to the patch's own value.
    if (const auto* params = patch.get_parameters())
        if (const auto* p = params->get_param_(name))
            return patch.loaded_value(*p);
    const int v = patch.get_val(name, -1, {});
    // The patch's marker for a missing value is turned into the one this interface uses.
    return v != Preset::no_value ? v : unset_value;
}

void Preset_Patch_Access::set_val(const juce::String& name, int value)
{
    patch.set_val(name, value, false);
}

void Preset_Patch_Access::set_text(const juce::String& name, const juce::String& text)
{
    patch.set_val(name, text, false);
}

void Preset_Patch_Access::set_name(const juce::String& name)
{
    patch.set_name(name, true);
}

void Preset_Patch_Access::refresh_image()
{
    patch.to_sysex(false, false);
}

const juce::uint8* Preset_Patch_Access::get_image_data() const
{
    return patch.get_sysex_buf().get_data();
}

int Preset_Patch_Access::get_image_size() const
{
    // Zero without a buffer, so that the size agrees with the null pointer from get_image_data.
    return get_image_data() == nullptr ? 0 : patch.get_sysex_buf().size;
}

int Preset_Patch_Access::get_image_part() const
{
    return patch.get_sysex_category();
}

juce::String Preset_Patch_Access::get_image_name() const
{
    return patch.get_sysex_buf().get_name();
}

Image_Values Preset_Patch_Access::image_values() const
{
    Image_Values out;
    const auto& image = patch.get_sysex_buf();
    const auto* params = patch.get_parameters();
    auto scratch = patch.make_scratch();
    if (image.get_data() == nullptr || params == nullptr || scratch == nullptr)
        return out;
    auto& copy = scratch->get_sysex_buf();
    // The copy below writes image.size bytes into the scratch buffer, so both must have the same
    // size. A mismatch gives the empty result, as a missing buffer does.
    if (copy.get_data() == nullptr || copy.size != image.size)
        return out;
    std::copy_n(image.get_data(), image.size, copy.get_data());
    // The decode a load of the image runs, with its category; the patch itself is not touched.
    const auto* set = patch.get_owner();
    scratch->from_sysex(true, false, set != nullptr ? set->get_sysex_cat() : -1);

    const int category = patch.get_sysex_category();
    for (const auto& owned : params->get_params())
    {
        const auto* p = owned.get();
        if (p == nullptr || p->part != category || p->instance != 0)
            continue;
        if (p->value_type == Value_Type::patch_name)
            continue;
        if (p->value_type == Value_Type::text)
        {
            const auto& texts = scratch->get_data().text_vals;
            const auto it = texts.find(p->name);
            // A text the decode did not yield is reported as empty, so each text parameter that
            // gets here has an entry.
            out.texts[p->name] = it != texts.end() ? it->second : juce::String();
        }
        else
            out.values[p->name] = scratch->loaded_value(*p);
    }
    out.name = scratch->get_name(false, true);
    return out;
}

int Presets_Patch_Set_Access::size() const
{
    return set.size();
}

Patch_Access* Presets_Patch_Set_Access::get(int index)
{
    auto* p = set.get(index, false, true, false);
    if (p == nullptr)
        return nullptr;
    // The first request for an index makes an empty entry here, filled below. The map owns the
    // adapter, and later requests return the same pointer.
    auto& slot = slots[index];
    if (slot == nullptr)
        slot = std::make_unique<Preset_Patch_Access>(*p);
    return slot.get();
}

juce::String Presets_Patch_Set_Access::get_name(int index)
{
    const auto* p = set.get(index, true);
    return p == nullptr ? juce::String() : p->get_name(false, true);
}
} // namespace nep_midi
