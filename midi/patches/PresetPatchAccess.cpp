#include "midi/patches/PresetPatchAccess.h"

#include "midi/params/Parameter.h"
#include "midi/params/Parameters.h"
#include "midi/patches/Presets.h"

namespace nep_midi
{
int Preset_Patch_Access::get_val(const juce::String& name) const
{
    const int v = patch.get_val(name, -1, {});
    if (v != Preset::no_value)
        return v;
    // A patch keeps only some values; its image, and a load, take the default for the others.
    if (const auto* params = patch.get_parameters())
        if (const auto* p = params->get_param_(name))
            return p->get_default();
    return unset_value;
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

int Presets_Patch_Set_Access::size() const
{
    return set.size();
}

Patch_Access* Presets_Patch_Set_Access::get(int index)
{
    auto* p = set.get(index, false, true, false);
    if (p == nullptr)
        return nullptr;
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
