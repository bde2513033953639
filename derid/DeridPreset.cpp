/*
 * Fills a patch's values from its SysEx image and back by handing both to the MIDI processor's
 * SysEx processor. The constructor sets up the image buffer first, because both conversions work
 * on it. Decoding has two stages that must run in this order: the processor's decode sets the
 * values and collects raw times in a Sync_Table, then from_sysex_part rewrites values that depend
 * on other values, once per part. The rest derives slot labels and defaults.
 */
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
    // The fallback spells out the same layout that register_image uses, for a patch made without a
    // processor or before the image is registered.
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
    // Category -1 means not given: the owning set's category is used, and if that is -1 too, the
    // buffer's own part number.
    if (category == -1 && m_owner != nullptr)
        category = m_owner->get_sysex_cat();
    if (category == -1)
        category = m_sysex_buf.part;

    // The resolution reads the raw time numbers this very decode read.
    auto* edition = dynamic_cast<Sysex_Processor*>(proc);
    // Decoding can replace the name, so the old one is kept and put back below unless take_name is
    // set.
    const auto name = m_name;
    Sync_Table sync;
    const int result = edition != nullptr ? edition->decode(*this, m_sysex_buf, category, false, &sync)
                                          : proc->set_preset_from_sysex(*this, m_sysex_buf, category, false, flag);
    if (!take_name && m_name != name)
        set_name(name, false);

    // A patch of another SysEx layer (never one the application makes) has no sync table.
    if (edition != nullptr)
    {
        if (two_part)
        {
            from_sysex_part(*edition, sync, 1);
            from_sysex_part(*edition, sync, 2);
        }
        else
            from_sysex_part(*edition, sync, 0);
    }
    return result;
}

std::unique_ptr<nep_midi::Preset> Preset::make_scratch() const
{
    // The scratch patch has no slot of its own, but takes over two_part so that decoding into it
    // resolves the same parts as here.
    auto scratch = std::make_unique<Preset>(m_midi_proc, -1, juce::String());
    scratch->two_part = two_part;
    scratch->set_temp(true);
    return scratch;
}

int Preset::to_sysex(bool a, bool b)
{
    auto* proc = m_midi_proc != nullptr ? m_midi_proc->get_sysex_processor() : nullptr;
    if (proc == nullptr)
        return -1;
    return proc->set_sysex_from_preset(*this, m_sysex_buf, get_sysex_category(), false, a, b);
}

void Preset::from_sysex_part(Sysex_Processor& processor, const Sync_Table& table, int part)
{
    const auto* converter = processor.get_converter();
    if (part < 0 || part > 2 || m_params == nullptr || converter == nullptr)
        return;
    const auto& names = converter->part_names(part);
    // The names by slot where the values are kept by the collection's table, else by name.
    auto& vals = m_data.vals;
    // A slot reaches the value directly and spares a lookup by name; an id outside the list, or no
    // list at all, gives -1 and the name is used instead.
    const auto slots = converter->name_slots(part, vals.get_names());
    const auto slot_of = [&slots](const Image_Converter::Name& n) {
        return slots != nullptr && juce::isPositiveAndBelow(n.id, (int) slots->size()) ? (*slots)[(size_t) n.id]
                                                                                       : -1;
    };
    // The patch's value of `n`, `missing` when it has none.
    const auto value_or = [&](const Image_Converter::Name& n, int missing) {
        if (const int slot = slot_of(n); slot >= 0)
            return vals.has_slot(slot) ? (int) vals.slot_value(slot) : missing;
        const auto* v = vals.get(n.name);
        return v != nullptr ? (int) *v : missing;
    };
    const auto value = [&](const Image_Converter::Name& n) { return value_or(n, 0); };
    // Only names of the collection are written.
    const auto store = [&](const Image_Converter::Name& n, int v) {
        if (!n.writable)
            return;
        if (const int slot = slot_of(n); slot >= 0)
            vals.set_slot(slot, v);
        else
            set_val(n.name, v, true);
    };

    // An envelope whose BPM value is on gets the raw time numbers from the table in its sync
    // values; with BPM 0 or missing they stay as decoded.
    for (int n = 0; n < 5; ++n)
        if (value(names.env_bpm[n]) != 0)
            for (int t = Sync_Table::env_delay; t <= Sync_Table::env_release; ++t)
                store(names.env_sync[n][t], table.env[part][n][t]);
    for (int n = 0; n < 5; ++n)
        if (value(names.lfo_bpm[n]) != 0)
            for (int t = Sync_Table::lfo_delay; t <= Sync_Table::lfo_rate; ++t)
                store(names.lfo_sync[n][t], table.lfo[part][n][t]);
    // Passes on no_value when the patch lacks the source, while the other rules here read a
    // missing value as 0.
    for (const auto& mutant : names.mutant_source)
        store(mutant[1], value_or(mutant[0], no_value));
    for (const auto& macro : names.target)
        for (const auto& target : macro)
        {
            // A target whose first value is 0 or missing has its other two cleared; any other
            // target is left as decoded.
            if (value(target[0]) != 0)
                continue;
            store(target[1], 0);
            store(target[2], 0);
        }
    if (value(names.delay_bpm) != 0)
        store(names.delay_time, table.delay_time[part]);
    // For a side chain effect the third name's value replaces the second's.
    for (const auto& fx : names.fx)
        if (value(fx[0]) == Image_Converter::fx_type_sidechain)
            store(fx[1], value(fx[2]));
}

//==============================================================================
juce::String Preset::get_preset_name(int index, bool with_bank) const
{
    if (index == -1)
        index = m_index;
    // An own index of -1, as a scratch patch has, is labelled like slot 0.
    index = juce::jmax(0, index);
    char digits[8];
    // Numbers count from 1 within a bank: 255 gives 255 % 128 + 1 = 128 and the letter 'A' + 1, so
    // B128.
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
    // Matching the end of the name covers these oscillators whatever prefix stands before them.
    if (version == 1 && (p->get_name().endsWith("/osc1/wave") || p->get_name().endsWith("/osc3/wave")))
        return 0;
    return nep_midi::Preset::get_default_val(p, version);
}
} // namespace nep_tv::Derid
