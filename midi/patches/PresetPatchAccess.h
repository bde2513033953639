#pragma once

#include "midi/params/PatchAccess.h"

#include <map>
#include <memory>

namespace nep_midi
{
class Preset;
class Presets;

/** A patch as randomise, morph and the OSC name send read it: each value as a load of the
    patch gives it (a value the patch does not keep reads as its parameter's default), its image
    through the patch's own decoder. Message thread. */
class Preset_Patch_Access : public Patch_Access
{
public:
    explicit Preset_Patch_Access(Preset& p) : patch(p) {}

    int get_val(const juce::String& name) const override;
    void set_val(const juce::String& name, int value) override;
    void set_text(const juce::String& name, const juce::String& text) override;
    void set_name(const juce::String& name) override;
    void refresh_image() override;
    const juce::uint8* get_image_data() const override;
    int get_image_size() const override;
    int get_image_part() const override;
    juce::String get_image_name() const override;
    Image_Values image_values() const override;

private:
    Preset& patch;
};

/** A patch set as randomise and the OSC name send read it; a slot is read from its file on
    first use. Lives no longer than the set. Message thread. */
class Presets_Patch_Set_Access : public Patch_Set_Access
{
public:
    explicit Presets_Patch_Set_Access(Presets& s) : set(s) {}

    int size() const override;
    Patch_Access* get(int index) override;
    juce::String get_name(int index) override;

private:
    Presets& set;
    std::map<int, std::unique_ptr<Preset_Patch_Access>> slots;
};
} // namespace nep_midi
