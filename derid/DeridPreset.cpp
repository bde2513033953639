#include "derid/DeridPreset.h"

#include "derid/DeridPatchImage.h"
#include "midi/MIDIProcessor.h"
#include "midi/Parameter.h"
#include "midi/SysexProcessor.h"

namespace nep_tv::Derid
{
Preset::Preset(nep_midi::MIDIProcessor* midi, int index, const juce::String& name)
    : nep_midi::Preset(midi, index, name, image_name)
{
    // The layout of the processor's registered patch image, with a data block of its own.
    const auto* sysex = midi != nullptr ? midi->get_sysex_processor() : nullptr;
    const auto* registered =
        sysex != nullptr ? sysex->get_sysex_info(patch_image::image_type, patch_image::image_index) : nullptr;
    if (registered != nullptr)
    {
        m_sysex_buf = *registered;
        m_sysex_buf.clear_data();
    }
    else
        m_sysex_buf.set_payload(0, patch_image::image_type, patch_image::image_index, 0, patch_image::size,
                                patch_image::name_offset, patch_image::name_length, -1, {}, {}, {}, {}, {});
    m_sysex_buf.label = image_name;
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
