#pragma once

#include "midi/Preset.h"

namespace nep_tv::Derid
{
/** The Vurarazevi patch: slot labels of a bank letter and a three-digit number, and the
    defaults of version-1 patches. */
class Preset : public nep_midi::Preset
{
public:
    static constexpr int bank_size = 128;
    static constexpr const char* image_name = "Derid Patch";

    Preset(nep_midi::MIDIProcessor* midi, int index, const juce::String& name);

    /** "A001" for index 0, "B003" for 130; without bank only the number. Index -1 is the
        patch's own. */
    juce::String get_preset_name(int index, bool with_bank) const override;
    juce::String get_preset_prefix(int index, bool with_bank) const override;
    /** Version 1 patches had the first and third oscillators' waves at 0. */
    int get_default_val(const nep_midi::Parameter* p, int version) const override;
};
} // namespace nep_tv::Derid
