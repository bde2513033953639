#include "derid/DeridPreset.h"

#include "derid/DeridImageConversion.h"
#include "derid/DeridPatchImage.h"
#include "derid/DeridSysexProcessor.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameter.h"
#include "midi/params/Parameters.h"
#include "midi/patches/Presets.h"

#include <cstdio>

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

//==============================================================================
int Preset::from_sysex(bool take_name, bool flag, int category)
{
    auto* proc = m_midi_proc != nullptr ? m_midi_proc->get_sysex_processor() : nullptr;
    if (proc == nullptr || m_sysex_buf.get_data() == nullptr)
        return -1;
    if (category == -1 && m_owner != nullptr)
        category = m_owner->get_sysex_cat();
    if (category == -1)
        category = m_sysex_buf.part;

    // The decode and the resolution read one sync table: no other conversion between them.
    const auto* edition = dynamic_cast<const Sysex_Processor*>(proc);
    std::unique_lock<std::recursive_mutex> turn;
    if (edition != nullptr)
        turn = edition->hold_conversion();

    const auto name = m_name;
    const int result = proc->set_preset_from_sysex(*this, m_sysex_buf, category, false, flag);
    if (!take_name && m_name != name)
        set_name(name, false);

    // A patch of another SysEx layer (never one the application makes) has no sync table.
    if (edition != nullptr)
    {
        if (two_part)
        {
            from_sysex_part(*edition, 1);
            from_sysex_part(*edition, 2);
        }
        else
            from_sysex_part(*edition, 0);
    }
    return result;
}

int Preset::to_sysex(bool a, bool b)
{
    auto* proc = m_midi_proc != nullptr ? m_midi_proc->get_sysex_processor() : nullptr;
    if (proc == nullptr)
        return -1;
    return proc->set_sysex_from_preset(*this, m_sysex_buf, get_sysex_category(), false, a, b);
}

void Preset::from_sysex_part(const Sysex_Processor& processor, int part)
{
    if (part < 0 || part > 2 || m_params == nullptr)
        return;
    const int instance = part - 1;
    const auto& table = processor.get_sync_table();
    const auto full = [this, instance](const juce::String& name) {
        return m_params->get_instance_param_name(name, instance);
    };
    const auto value = [this, &full](const juce::String& name) { return get_val0(full(name), -1, {}); };
    // Only names of the collection are written.
    const auto store = [this, &full](const juce::String& name, int v) {
        const auto n = full(name);
        if (m_params->get_param_(n) != nullptr)
            set_val(n, v, true);
    };

    for (int n = 1; n <= 5; ++n)
    {
        const auto env = "/env" + juce::String(n);
        if (value(env + "/bpmsync") != 0)
            for (int t = Sync_Table::env_delay; t <= Sync_Table::env_release; ++t)
                store(env + Sync_Table::env_time_names[t] + "sync", table.env[part][n - 1][t]);
    }
    for (int n = 1; n <= 5; ++n)
    {
        const auto lfo = "/lfo" + juce::String(n);
        if (value(lfo + "/bpmsync") != 0)
            for (int t = Sync_Table::lfo_delay; t <= Sync_Table::lfo_rate; ++t)
                store(lfo + Sync_Table::lfo_time_names[t] + "sync", table.lfo[part][n - 1][t]);
    }
    for (int n = 1; n <= 4; ++n)
    {
        const auto mutant = "/mutant" + juce::String(n);
        store(mutant + "/source2", get_val(full(mutant + "/source1"), -1, {}));
    }
    for (int m = 1; m <= 8; ++m)
        for (int t = 1; t <= 8; ++t)
        {
            const auto target = "/m" + juce::String(m) + "t" + juce::String(t);
            if (value(target + "/dest") != 0)
                continue;
            store(target + "/button", 0);
            store(target + "/depth", 0);
        }
    if (value("/fx/del/bpmsync") != 0)
        store("/fx/del/timesync", table.delay_time[part]);
    for (const char* folder : { "/fx/pre", "/fx/post" })
    {
        const juce::String f(folder);
        if (value(f + "/type") == Image_Converter::fx_type_sidechain)
            store(f + "/sc", value(f + "/preset"));
    }
}

//==============================================================================
juce::String Preset::get_preset_name(int index, bool with_bank) const
{
    if (index == -1)
        index = m_index;
    index = juce::jmax(0, index);
    char digits[8];
    std::snprintf(digits, sizeof(digits), "%03d", index % bank_size + 1);
    if (!with_bank)
        return digits;
    return juce::String::charToString((juce::juce_wchar)('A' + index / bank_size)) + juce::String(digits);
}

juce::String Preset::get_preset_prefix(int index, bool with_bank) const
{
    return get_preset_name(index, with_bank);
}

int Preset::get_default_val(const nep_midi::Parameter* p, int version) const
{
    if (version == 1 && (p->get_name().endsWith("/osc1/wave") || p->get_name().endsWith("/osc3/wave")))
        return 0;
    return nep_midi::Preset::get_default_val(p, version);
}
} // namespace nep_tv::Derid
