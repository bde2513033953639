// The generic SysEx layer's conversion between a patch's values and its image.
#include "midi/sysex/SysexProcessor.h"

#include "midi/params/Parameter.h"
#include "midi/params/Parameters.h"
#include "midi/patches/Preset.h"

#include <algorithm>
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

// Copies the part of a run that fits: four bytes at offset 30 of a 32-byte image write two. An
// offset at or past the end writes nothing, as count is then zero or negative.
void copy_run(int offset, const juce::uint8* bytes, int length, juce::uint8* image, int size)
{
    if (offset < 0 || bytes == nullptr)
        return;
    const int count = juce::jmin(length, size - offset);
    if (count > 0)
        std::memcpy(image + offset, bytes, (size_t) count);
}
} // namespace

//==============================================================================
const Value_Slots::Image_Rows* Value_Slots::rows_of(int key, const Sysex_Buffer& image) const
{
    const auto it = images.find(key);
    if (it == images.end() || it->second.order != &image.order_map.get() ||
        it->second.size != image.order_map.size())
        return nullptr;
    return &it->second;
}

// Builds the table on first use and then hands out the same one. Each distinct parameter name gets
// a slot, so parameters sharing a name share a slot too. The lock covers the whole build, so two
// threads cannot build it at once, and the shared pointer keeps a table alive for those still
// using it.
std::shared_ptr<const Value_Slots> Sysex_Processor::get_value_slots() const
{
    std::lock_guard<std::mutex> hold(slots_lock);
    if (value_slots != nullptr)
        return value_slots;

    auto table = std::make_shared<Value_Slots>();
    const Code_Point_Less less;
    std::vector<juce::String> names;
    int top = -1;
    for (const auto& [index, p] : params_by_index)
        if (p != nullptr)
        {
            names.push_back(p->name);
            top = juce::jmax(top, (int) index);
        }
    // Sorting brings equal names together, which std::unique needs in order to remove all repeats.
    std::sort(names.begin(), names.end(), less);
    names.erase(std::unique(names.begin(), names.end()), names.end());
    table->names = std::make_shared<const Value_Names>(std::move(names));
    // The list is indexed directly by parameter index, with -1 for gaps: indexes 0, 2 and 5 give
    // six places, of which 1, 3 and 4 stay -1. With no parameters top is -1 and the list is empty.
    table->slot_by_index.assign((size_t) (top + 1), -1);
    for (const auto& [index, p] : params_by_index)
        if (p != nullptr && index >= 0)
            table->slot_by_index[(size_t) index] = table->names->slot_of(p->name);
    for (const auto& [key, image] : buffers)
    {
        // For each image, rows and slots run in parallel in the order map's sequence. An entry
        // without a parameter keeps its place as null and -1, so the two lists stay aligned.
        auto& rows = table->images[key];
        rows.order = &image.order_map.get();
        rows.size = image.order_map.size();
        for (const auto& entry : image.order_map)
        {
            auto* p = find_param_by_index(entry.second);
            rows.rows.push_back(p);
            rows.slots.push_back(p != nullptr && p->index >= 0 ? table->slot_by_index[(size_t) p->index] : -1);
        }
    }
    value_slots = table;
    return value_slots;
}

int Image_Context::value_at(int slot) const
{
    // Without own the values were copied by gather() and are read by slot; with it they come
    // straight from the patch, where a slot may be absent.
    if (own == nullptr)
        return values[(size_t) slot];
    return own->has_slot(slot) ? own->slot_value(slot) : Sysex_Values::unset;
}

int Image_Context::value_of(const Parameter& p) const
{
    // The slot is trusted only while it holds this very name (the table may be older).
    if (slots != nullptr && juce::isPositiveAndBelow(p.index, (int) slots->slot_by_index.size()))
        if (const int slot = slots->slot_by_index[(size_t) p.index]; slot >= 0)
            if (const auto& name = slots->names->name(slot);
                name.getCharPointer() == p.name.getCharPointer() || name == p.name)
                return value_at(slot);
    // A parameter unknown to the table, or one whose name no longer matches, is looked up in the
    // patch by name.
    return patch.get_val(p.name, -1, {});
}

// Prepares reading by slot. If the patch already uses this table's names, its values are read in
// place, so the patch must outlive the context. Otherwise they are copied into a list with one
// place per slot; names without a slot are left out and missing values stay unset.
void Image_Context::gather(std::shared_ptr<const Value_Slots> table)
{
    slots = std::move(table);
    const auto& vals = patch.get_data().vals;
    if (vals.get_names() == slots->names)
    {
        own = &vals;
        return;
    }
    values.assign((size_t) slots->names->size(), Sysex_Values::unset);
    for (const auto& [name, value] : vals)
        if (const int slot = slots->names->slot_of(name); slot >= 0)
            values[(size_t) slot] = value;
}

//==============================================================================
int Sysex_Processor::set_sysex_from_preset(const Preset& patch, Sysex_Buffer& image, int part,
                                           bool whole_message, bool, bool)
{
    auto* data = image.get_data();
    // Bytes that no row covers become zero, unless keep_uncovered_bytes asks to leave them.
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
    // For a whole message the offset is taken off first: 108 bytes with a payload offset of 8
    // leave 100, which are then limited to the registered size.
    const int size = juce::jmin(registered->size, image.size - shift);
    if (shift < 0 || size <= 0)
        return 0;
    data += shift;

    const auto& texts = patch.get_data().text_vals;
    Image_Context context(patch);
    context.gather(get_value_slots());
    prepare_image_context(context);

    // `slot`: the row's slot in the table, -1 when not known.
    const auto write_row = [&](const Parameter* p, int slot) {
        // Rows of another part or instance and unmapped types write nothing and are not counted.
        if (p == nullptr || p->part != part || p->instance != 0 || Value_Type::is_unmapped(p->value_type))
            return 0;

        if (p->value_type == Value_Type::text)
        {
            const auto it = texts.find(p->name);
            Sysex_Values::write_text(it == texts.end() ? juce::String() : it->second, data, size,
                                     p->sysex_offset, p->sysex_len);
            return 1;
        }
        if (p->value_type == Value_Type::patch_name)
        {
            // The name field lies where the registration says, whatever the row's offset.
            if (registered->has_name_field() && registered->name_offset + registered->name_len <= size)
                registered->set_name(patch.get_name(false, true), data, pad_byte);
            return 0;
        }

        // The row converts the value: the edition may have ranged a copy for this patch.
        const auto& row = context.row(*p);
        int value = slot >= 0 ? context.value_at(slot) : context.value_of(*p);
        // A value the patch does not have is sent as the row's default.
        if (value == unset_value)
            value = row.get_default();
        int number = row.get_midi_val(value, true, true);
        // The adjustment works on the number already converted for MIDI and has the last word
        // before it is written.
        number = process_param_set(context, p, value, number);
        if (p->sysex_trace)
            add_monitor_line("outgoing sysex: " + p->name + value_name_suffix(row, value) +
                                 ", val: " + juce::String(value) + ", out: " + juce::String(number) +
                                 ", offset: " + juce::String(p->sysex_offset) +
                                 get_sysex_out_log_extra(patch, p),
                             false);

        if (row.sysex_write_hook)
        {
            // The hook places the bytes itself and is not told the size; here the row's offset is
            // checked against the image.
            if (juce::isPositiveAndBelow(row.sysex_offset, size))
            {
                row.sysex_write_hook(row, number, data);
                return 1;
            }
            return 0;
        }
        // Never past the end of this image.
        return write_number(data, size, row.sysex_offset, row.value_type, number, row.sysex_aux, row.sysex_aux2)
                   ? 1
                   : 0;
    };

    int written = 0;
    // The rows come from the table the context was gathered with, so their slot numbers fit its
    // values. In the fallback a slot of -1 makes write_row look the value up through value_of().
    if (const auto* rows = context.slots->rows_of(Parameters::get_image_key(part, 0), *registered))
        for (size_t k = 0; k < rows->rows.size(); ++k)
            written += write_row(rows->rows[k], rows->slots[k]);
    else
        for (const auto& entry : registered->order_map)
            written += write_row(find_param_by_index(entry.second), -1);

    // The runs come after the rows so that their bytes win, and a later group wins over an earlier
    // one: general runs, then those of the registered image, then the bytes the patch kept from
    // its last decoded image.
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

// Starts with a fresh context, into which no values of the patch have been gathered.
int Sysex_Processor::set_preset_from_sysex(Preset& patch, const Sysex_Buffer& image, int part,
                                           bool whole_message, bool)
{
    Image_Context context(patch);
    return decode_image(context, patch, image, part, whole_message);
}

// The reverse of set_sysex_from_preset(): reads each row's number from the image, converts it and
// stores it in the patch. Returns the number of values stored, not counting the patch name, with 0
// and -1 used as there.
int Sysex_Processor::decode_image(Image_Context& context, Preset& patch, const Sysex_Buffer& image, int part,
                                  bool whole_message)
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
    // The runs kept from an earlier image go first, so the patch holds bytes of this image alone.
    kept.clear();
    const auto keep = [&kept, data, size](const Sysex_Buffer::FixedSysexData& run) {
        // Mode 1 runs are copied from the image into the patch, which writes them back on the next
        // conversion. A run must fit completely: four bytes at offset 30 of a 32-byte image are
        // not kept.
        if (run.mode == 1 && run.offset >= 0 && run.length > 0 && run.offset + run.length <= size)
            kept.push_back({ run.offset, { data + run.offset, data + run.offset + run.length } });
    };
    for (const auto& run : fixed_runs)
        keep(run);
    for (const auto& run : registered->fixed_data)
        keep(run);

    // An image shorter than the registered one reads as zeros past its end.
    std::vector<juce::uint8> padded;
    // Of a registered 128 bytes with 100 received, bytes 100 to 127 read as zero. The runs were
    // kept before this step, so padding is not stored as received data. The vector stands outside
    // the block because data points into it for the rest of the method.
    if (size < registered->size)
    {
        padded.assign((size_t) registered->size, 0);
        std::memcpy(padded.data(), data, (size_t) size);
        data = padded.data();
    }

    prepare_decode_context(context, part, data, size);

    // Values are written by slot: the patch keeps them by the table's names from now on.
    const auto table = get_value_slots();
    const auto* rows = table->rows_of(Parameters::get_image_key(part, 0), *registered);
    auto& vals = patch.get_data().vals;
    // The names must be in place before the first set_slot(), since a slot number has a meaning
    // only together with its table.
    if (rows != nullptr)
        vals.set_names(table->names);
    const auto store_value = [&](const Parameter& p, int slot, int value) {
        if (slot >= 0)
            vals.set_slot(slot, value);
        else
            patch.set_val(p.name, value, true);
    };

    int stored = 0;
    const size_t count = rows != nullptr ? rows->rows.size() : registered->order_map.size();
    auto entry = registered->order_map.begin();
    for (size_t k = 0; k < count; ++k)
    {
        // The iterator moves only in the fallback, and before any continue, so it stays in step
        // with k.
        auto* p = rows != nullptr ? rows->rows[k] : find_param_by_index((entry++)->second);
        const int slot = rows != nullptr ? rows->slots[k] : -1;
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

        // The row converts the number: the edition may have ranged a copy for this image.
        const auto& row = context.row(*p);
        int number, raw_byte = 0, raw_number;
        if (row.sysex_read_hook)
        {
            // The data now covers the registered size, so that is the limit here, not the size
            // received.
            if (!juce::isPositiveAndBelow(row.sysex_offset, registered->size))
                continue;
            number = raw_number = row.sysex_read_hook(row, data);
        }
        else
        {
            number = read_image_number(*registered, row, data, &context);
            // The raw readings serve the trace line; without tracing the second read is saved.
            raw_number = row.sysex_trace ? get_sysex_buf(row, data, -1, true, false) : number;
            if (row.sysex_trace)
                raw_byte = get_sysex_buf(row, data, -1, true, true);
        }
        // A number the image cannot give (out of its range, or no field) leaves the value.
        if (number == unset_value)
            continue;

        int value = row.get_val_from_midi(number, true);
        if (row.sysex_offset2 >= 0)
        {
            const int more = read_number(*registered, row.sysex_offset2, row.value_type, row.name, data,
                                         row.sysex_aux, row.sysex_aux2, row.vals, row.sysex_vals, -1, -1, false,
                                         false, &context);
            const int bits = juce::jmax(1, row.sysex_aux2 - row.sysex_aux + 1);
            // Joins the two fields, with the second as the low bits. For aux values 0 and 6 the
            // width is 7 bits, so 3 and 5 give 3 * 128 + 5 = 389. This replaces the value
            // converted above.
            number = value = (number << bits) | more;
        }
        value = process_param_get(context, p, number, value);

        if (row.sysex_trace)
            add_monitor_line("set_preset_from_sysex: " + row.name + ", byte: " + juce::String(raw_byte) +
                                 ", raw: " + juce::String(raw_number) + ", val: " + juce::String(number) +
                                 ", out: " + juce::String(value) + value_name_suffix(row, value) +
                                 ", offset: " + juce::String(row.sysex_offset) +
                                 ", min: " + juce::String(row.min) + ", max: " + juce::String(row.max) +
                                 ", type: " + juce::String(row.value_type) +
                                 get_sysex_log_extra(p, number, value),
                             false);

        // process_param_get() can still withdraw a value by returning unset_value; the patch then
        // keeps what it had and the row is not counted.
        if (value != unset_value)
        {
            store_value(*p, slot, value);
            ++stored;
        }
    }

    return stored;
}
} // namespace nep_midi
