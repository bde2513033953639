// The generic SysEx layer's conversion between a patch's values and its image.
#include "midi/sysex/SysexProcessor.h"

#include "midi/params/Parameter.h"
#include "midi/patches/Preset.h"

#include <cstring>

namespace nep_midi
{
namespace
{
/** The value's name for a trace line: " (name)" when the value names one of the texts. */
juce::String value_name_suffix(const Parameter& p, int value)
{
    if (juce::isPositiveAndBelow(value, p.value_texts.size()))
        return " (" + p.value_texts[value] + ")";
    return {};
}

void copy_run(int offset, const juce::uint8* bytes, int length, juce::uint8* image, int size)
{
    if (offset < 0 || bytes == nullptr)
        return;
    const int count = juce::jmin(length, size - offset);
    if (count > 0)
        std::memcpy(image + offset, bytes, (size_t) count);
}
} // namespace

int Sysex_Processor::set_sysex_from_preset(const Preset& patch, Sysex_Buffer& image, int part,
                                           bool whole_message, bool, bool)
{
    auto* data = image.get_data();
    if (data != nullptr && !keep_uncovered_bytes)
        std::memset(data, 0, (size_t) juce::jmax(0, image.size));
    image.changed_bytes.clear();
    if (part == -1)
        return 0;
    auto* registered = get_sysex_info(part, 0);
    if (registered == nullptr || registered->order_map.empty())
        return -1;
    if (data == nullptr)
        return 0;

    // The conversion works on the registered size from the payload's first byte on.
    const int shift = whole_message ? registered->payload_offset : 0;
    const int size = juce::jmin(registered->size, image.size - shift);
    if (shift < 0 || size <= 0)
        return 0;
    data += shift;

    const auto& texts = patch.get_data().text_vals;
    const juce::String prefix("t");
    int written = 0;
    for (const auto& entry : registered->order_map)
    {
        const auto* p = find_param_by_index(entry.second);
        if (p == nullptr || p->part != part || p->instance != 0 || Value_Type::is_unmapped(p->value_type))
            continue;

        if (p->value_type == Value_Type::text)
        {
            const auto it = texts.find(p->name);
            Sysex_Values::write_text(it == texts.end() ? juce::String() : it->second, data, size,
                                     p->sysex_offset, p->sysex_len);
            ++written;
            continue;
        }
        if (p->value_type == Value_Type::patch_name)
        {
            // The name field lies where the registration says, whatever the row's offset.
            if (registered->has_name_field() && registered->name_offset + registered->name_len <= size)
                registered->set_name(patch.get_name(false, true), data, pad_byte);
            continue;
        }

        int value = patch.get_val(p->name, -1, prefix);
        if (value == unset_value)
            value = p->get_default();
        int number = p->get_midi_val(value, true, true);
        number = process_param_set(patch, p, value, number);
        if (p->sysex_trace)
            add_monitor_line("outgoing sysex: " + p->name + value_name_suffix(*p, value) +
                                 ", val: " + juce::String(value) + ", out: " + juce::String(number) +
                                 ", offset: " + juce::String(p->sysex_offset) +
                                 get_sysex_out_log_extra(patch, p),
                             false);

        if (p->sysex_write_hook)
        {
            if (juce::isPositiveAndBelow(p->sysex_offset, size))
            {
                p->sysex_write_hook(*p, number, data);
                ++written;
            }
        }
        else if (set_sysex_buf(*p, number, data))
            ++written;
    }

    for (const auto& run : fixed_runs)
        if (run.mode == 0)
            copy_run(run.offset, run.bytes.data(), (int) run.bytes.size(), data, size);
    for (const auto& run : registered->fixed_data)
        if (run.mode == 0)
            copy_run(run.offset, run.bytes.data(), (int) run.bytes.size(), data, size);
    for (const auto& run : patch.get_fixed_sysex_data())
        copy_run(run.start, run.data.data(), (int) run.data.size(), data, size);
    return written;
}

int Sysex_Processor::set_preset_from_sysex(Preset& patch, const Sysex_Buffer& image, int part,
                                           bool whole_message, bool)
{
    if (part == -1)
        return 0;
    const auto* registered = get_sysex_info(part, 0);
    if (registered == nullptr || registered->order_map.empty())
        return -1;
    const auto* data = image.get_data();
    const int shift = whole_message ? registered->payload_offset : 0;
    const int size = juce::jmin(registered->size, image.size - shift);
    if (data == nullptr || shift < 0 || size <= 0)
        return 0;
    data += shift;

    auto& kept = patch.get_fixed_sysex_data();
    kept.clear();
    const auto keep = [&kept, data, size](const Sysex_Buffer::FixedSysexData& run) {
        if (run.mode == 1 && run.offset >= 0 && run.length > 0 && run.offset + run.length <= size)
            kept.push_back({ run.offset, { data + run.offset, data + run.offset + run.length } });
    };
    for (const auto& run : fixed_runs)
        keep(run);
    for (const auto& run : registered->fixed_data)
        keep(run);

    // An image shorter than the registered one reads as zeros past its end.
    std::vector<juce::uint8> padded;
    if (size < registered->size)
    {
        padded.assign((size_t) registered->size, 0);
        std::memcpy(padded.data(), data, (size_t) size);
        data = padded.data();
    }

    int stored = 0;
    for (const auto& entry : registered->order_map)
    {
        auto* p = find_param_by_index(entry.second);
        if (p == nullptr || p->part != part || p->instance != 0 || Value_Type::is_unmapped(p->value_type))
            continue;

        if (p->value_type == Value_Type::text)
        {
            patch.set_val(p->name,
                          Sysex_Values::read_text(data, registered->size, p->sysex_offset, p->sysex_len),
                          true);
            ++stored;
            continue;
        }
        if (p->value_type == Value_Type::patch_name)
        {
            patch.set_name(registered->get_name(data), false);
            continue;
        }

        int number, raw_byte = 0, raw_number;
        if (p->sysex_read_hook)
        {
            if (!juce::isPositiveAndBelow(p->sysex_offset, registered->size))
                continue;
            number = raw_number = p->sysex_read_hook(*p, data);
        }
        else
        {
            number = get_sysex_buf(*p, data, -1, false, false);
            raw_number = p->sysex_trace ? get_sysex_buf(*p, data, -1, true, false) : number;
            if (p->sysex_trace)
                raw_byte = get_sysex_buf(*p, data, -1, true, true);
        }
        // A number the image cannot give (out of its range, or no field) leaves the value.
        if (number == unset_value)
            continue;

        int value = p->get_val_from_midi(number, true);
        if (p->sysex_offset2 >= 0)
        {
            const int more =
                get_sysex_buf(p->part, p->instance, p->sysex_offset2, p->value_type, p->name, data,
                              p->sysex_aux, p->sysex_aux2, p->vals, p->sysex_vals, -1, -1, false, false);
            const int bits = juce::jmax(1, p->sysex_aux2 - p->sysex_aux + 1);
            number = value = (number << bits) | more;
        }
        value = process_param_get(p, number, value);

        if (p->sysex_trace)
            add_monitor_line("set_preset_from_sysex: " + p->name + ", byte: " + juce::String(raw_byte) +
                                 ", raw: " + juce::String(raw_number) + ", val: " + juce::String(number) +
                                 ", out: " + juce::String(value) + value_name_suffix(*p, value) +
                                 ", offset: " + juce::String(p->sysex_offset) +
                                 ", min: " + juce::String(p->min) + ", max: " + juce::String(p->max) +
                                 ", type: " + juce::String(p->value_type) +
                                 get_sysex_log_extra(p, number, value),
                             false);

        if (value != unset_value)
        {
            patch.set_val(p->name, value, true);
            ++stored;
        }
    }
    return stored;
}
} // namespace nep_midi
