#include "derid/DeridPreset.h"

#include "derid/DeridPatchImage.h"
#include "midi/Parameter.h"

namespace nep_tv::Derid
{
Preset::Preset(nep_midi::MIDIProcessor* midi, int index, const juce::String& name)
    : nep_midi::Preset(midi, index, name, image_name)
{
    m_sysex_buf.set_payload(patch_image::image_type, patch_image::size, patch_image::name_offset,
                            patch_image::name_length, {}, {});
}

juce::String Preset::get_preset_name(int index, bool with_bank) const
{
    if (index == -1)
        index = m_index;
    const int number = index % bank_size + 1;
    if (!with_bank)
        return juce::String(number).paddedLeft('0', 3);
    return juce::String::charToString((juce::juce_wchar)('A' + index / bank_size)) +
           juce::String(number).paddedLeft('0', 3);
}

juce::String Preset::get_preset_prefix(int index, bool with_bank) const
{
    return get_preset_name(index, with_bank);
}

int Preset::get_default_val(const nep_midi::Parameter* p, int version) const
{
    if (version == 1 && (p->get_name().endsWith("/osc1/wave") || p->get_name().endsWith("/osc3/wave")))
        return 0;
    return p->get_default();
}
} // namespace nep_tv::Derid
