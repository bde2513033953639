// The generic SysEx layer: registered images, value mapping between images and the live
// parameters, the 7-bit unpacking and the unused-byte map. Incoming messages, files and tuning
// dumps are in SysexProcessorIncoming.cpp.
#include "midi/sysex/SysexProcessor.h"

#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameter.h"
#include "midi/params/Parameters.h"

#include <cstring>

namespace nep_midi
{
namespace
{
bool is_text_type(int type)
{
    return type == Value_Type::patch_name || type == Value_Type::text;
}

/** Copies the source, less `shift` leading bytes, into the front of `work` (at most its size;
    a negative `length` means the source holds all of it). Returns the bytes copied. */
int copy_source(const juce::uint8* data, int length, int shift, std::vector<juce::uint8>& work)
{
    // Works out how much of the source is usable. A 60-byte message with shift 8 gives 52 bytes
    // for a 100-byte work block, and the other 48 stay as the caller set them; a message shorter
    // than the shift makes `available` negative, which the limit turns into 0.
    const int size = (int) work.size();
    const int available = (length < 0 ? shift + size : length) - shift;
    const int count = shift >= 0 ? juce::jlimit(0, size, available) : 0;
    if (count > 0)
        std::memcpy(work.data(), data + shift, (size_t) count);
    return count;
}

void copy_fixed_run(const Sysex_Buffer::FixedSysexData& run, juce::uint8* image, int size)
{
    if (run.mode != 0 || run.offset < 0)
        return;
    // A run that crosses the end of the image is cut: four bytes at offset 98 of a 100-byte image
    // place two. Past the end the count is negative and nothing is copied.
    const int count = juce::jmin((int) run.bytes.size(), size - run.offset);
    if (count > 0)
        std::memcpy(image + run.offset, run.bytes.data(), (size_t) count);
}

bool texts_differ(const Parameter& p)
{
    return p.text_val.get() != p.patch_text_val.get();
}
} // namespace

const Sysex_Processor::Bytes Sysex_Processor::FETCH_TUNING{ 0xF0, 0x7E, 0x00, 0x08, 0x00, 0xFF, 0xF7 };
const Sysex_Processor::Bytes Sysex_Processor::FETCH_TUNING_REPLY{ 0xF0, 0x7E, 0x00, 0x08, 0x01 };
const Sysex_Processor::Bytes Sysex_Processor::UPLOAD_TUNING{ 0xF0, 0x7E, 0x00, 0x08, 0x01, 0xFF };

Sysex_Processor::Sysex_Processor(MIDIProcessor* midi_) : midi(midi_)
{
}

Sysex_Processor::~Sysex_Processor() = default;

//==============================================================================
// Registered images

int Sysex_Processor::get_current_part() const
{
    // Without an engine or parameters the answer is -1, which current_image() treats as no image.
    auto* params = get_parameters();
    return params != nullptr ? params->get_engine_state().current_part.load() : -1;
}

int Sysex_Processor::get_current_instance() const
{
    auto* params = get_parameters();
    return params != nullptr ? params->get_engine_state().current_instance.load() : -1;
}

Parameters* Sysex_Processor::get_parameters() const
{
    return midi != nullptr ? midi->get_parameters() : nullptr;
}

Parameter* Sysex_Processor::find_param_by_index(juce::int64 index) const
{
    auto it = params_by_index.find(index);
    return it != params_by_index.end() ? it->second : nullptr;
}

void Sysex_Processor::add_monitor_line(const juce::String& text, bool force) const
{
    if (midi != nullptr)
        midi->add_monitor_message(text, force, false);
}

Sysex_Buffer* Sysex_Processor::get_sysex_info(int part, int instance)
{
    // Here -1 stands for the current part or instance. The result points into `buffers`, so do not
    // keep it across copy_registration(), which replaces the map's contents.
    if (part == -1)
        part = get_current_part();
    if (instance == -1)
        instance = get_current_instance();
    auto it = buffers.find(Parameters::get_image_key(part, instance));
    return it != buffers.end() ? &it->second : nullptr;
}

const Sysex_Buffer* Sysex_Processor::get_sysex_info(int part, int instance) const
{
    // The cast is justified only as long as the lookup above changes nothing.
    return const_cast<Sysex_Processor*>(this)->get_sysex_info(part, instance);
}

void Sysex_Processor::copy_registration(const Parameters& params)
{
    // Each buffer gets a data block of its own, so edits to these images leave the registered ones
    // in `params` alone.
    buffers = params.sysex_buffers.buffers;
    copy_index_map(params);
}

void Sysex_Processor::copy_index_map(const Parameters& params)
{
    params_by_index.clear();
    // The map holds plain pointers to objects that `params` holds, so it has to be copied again
    // when that list is rebuilt. If two parameters share an index, the later one stays.
    for (auto& p : params.get_params())
        if (p != nullptr)
            params_by_index[p->index] = p.get();
    {
        std::lock_guard<std::mutex> hold(slots_lock);
        value_slots.reset();
    }
    // Called after the lock is released, so the hook can take slots_lock itself.
    index_map_copied();
}

//==============================================================================
// One value

int Sysex_Processor::get_sysex_buf(int part, int instance, int offset, int type, const juce::String& name,
                                   const juce::uint8* data, int bit_first, int bit_last,
                                   const juce::Array<int>& values, const juce::Array<int>& sysex_values,
                                   int min, int max, bool raw, bool no_bits)
{
    auto* image = get_sysex_info(part, instance);
    if (image == nullptr)
        return unset_value;
    return read_number(*image, offset, type, name, data, bit_first, bit_last, values, sysex_values, min, max, raw,
                       no_bits, nullptr);
}

int Sysex_Processor::read_image_number(const Sysex_Buffer& image, const Parameter& row, const juce::uint8* data,
                                       Image_Context* context)
{
    // The caller supplies the image, so no lookup by part and instance takes place; sysex_aux and
    // sysex_aux2 are passed as the first and last bit.
    return read_number(image, row.sysex_offset, row.value_type, row.name, data, row.sysex_aux, row.sysex_aux2,
                       row.vals, row.sysex_vals, row.sysex_min, row.sysex_max, false, false, context);
}

int Sysex_Processor::read_number(const Sysex_Buffer& image, int offset, int type, const juce::String& name,
                                 const juce::uint8* data, int bit_first, int bit_last,
                                 const juce::Array<int>& values, const juce::Array<int>& sysex_values, int min,
                                 int max, bool raw, bool no_bits, Image_Context* context)
{
    // Even when `data` is given, the image needs a block of its own, and `data` must hold
    // image.size bytes because that is the bound for reading it.
    if (image.get_data() == nullptr || offset == -1)
        return unset_value;

    const juce::uint8* source = data != nullptr ? data : image.get_data();
    // A limit of -1 means none was given, so it cannot serve as a real limit: the maximum falls
    // back to the type's default, the minimum to 0.
    if (max == -1)
        max = Sysex_Values::default_max(type, eight_bit);
    if (min == -1)
        min = 0;

    int number = Sysex_Values::read(type, source, image.size, offset, eight_bit, no_bits ? -1 : bit_first,
                                    bit_last, raw);
    if (raw || number == unset_value)
        return number;

    if (!sysex_values.isEmpty())
    {
        // Translates by position: with sysex_values 0, 32, 64 and values 1, 2, 3, a 32 in the
        // image becomes 2. A number missing from sysex_values passes on as it is, and one without
        // a partner in `values` becomes 0.
        const int position = index_in(sysex_values, number);
        if (position >= 0)
            number = position < values.size() ? values[position] : 0;
    }

    if (Sysex_Values::is_unchecked(type) || (number >= min && number <= max))
        return number;

    // At an offset that no parameter owns, a number out of range is returned as read, so callers
    // can receive one outside min to max.
    auto owner = image.offset_map.find(offset);
    if (owner == image.offset_map.end() || owner->second == nullptr)
        return number;

    const auto hook = [this, context](const Parameter* p, int n) {
        return context != nullptr ? process_param_get(*context, p, n, unset_value)
                                  : process_param_get(p, n, unset_value);
    };
    // The hook may turn the number into a valid one. Otherwise the result is unset_value, and the
    // monitor line appears only if the hook also answers unset_value to its own result.
    const int r = hook(owner->second, number);
    if (r >= min && r <= max)
        return r;
    if (hook(owner->second, r) == unset_value)
    {
        const int b1 = source[offset];
        const int b2 = offset + 1 < image.size ? source[offset + 1] : 0;
        add_monitor_line("get_sysex_buf: Invalid value: " + name + ", type: " + juce::String(type) +
                             ", val: " + juce::String(number) + ", offset: " + juce::String(offset) +
                             ", b1: " + juce::String(b1) + ", b2: " + juce::String(b2),
                         false);
    }
    return unset_value;
}

bool Sysex_Processor::set_sysex_buf(int part, int instance, int offset, int type, int number,
                                    const juce::String&, juce::uint8* data, int bit_first, int bit_last,
                                    const juce::Array<int>&, const juce::Array<int>&)
{
    auto* image = get_sysex_info(part, instance);
    if (image == nullptr)
        return false;
    juce::uint8* target = data != nullptr ? data : image->get_data();
    return target != nullptr && write_number(target, image->size, offset, type, number, bit_first, bit_last);
}

// A byte with a bit range from 0 to 7 is not limited here, since the number then fills only part
// of the byte. For a plain byte in a 7-bit image, 200 is written as 127.
bool Sysex_Processor::write_number(juce::uint8* data, int size, int offset, int type, int number, int bit_first,
                                   int bit_last) const
{
    if (offset < 0 || offset >= size)
        return false;
    // A plain byte field holds 0..255 in an 8-bit image, 0..127 in a 7-bit one.
    if (type == Value_Type::byte && (bit_first < 0 || bit_first > 7))
        number = juce::jlimit(0, Sysex_Values::default_max(type, eight_bit), number);
    return Sysex_Values::write(type, number, data, size, offset, eight_bit, bit_first, bit_last);
}

int Sysex_Processor::get_sysex_buf(const Parameter& p, const juce::uint8* data, int instance, bool raw,
                                   bool no_bits)
{
    // An instance of -1 means the parameter's own here, unlike in get_sysex_info(), where it means
    // the current one.
    return get_sysex_buf(p.part, instance == -1 ? p.instance : instance, p.sysex_offset, p.value_type, p.name,
                         data, p.sysex_aux, p.sysex_aux2, p.vals, p.sysex_vals, p.sysex_min, p.sysex_max, raw,
                         no_bits);
}

bool Sysex_Processor::set_sysex_buf(const Parameter& p, int number, juce::uint8* data)
{
    return set_sysex_buf(p.part, p.instance, p.sysex_offset, p.value_type, number, p.name, data, p.sysex_aux,
                         p.sysex_aux2, p.vals, p.sysex_vals);
}

//==============================================================================
// Image and live parameters

Sysex_Buffer* Sysex_Processor::current_image()
{
    const int part = get_current_part();
    const int instance = get_current_instance();
    if (part == -1 || instance == -1)
        return nullptr;
    auto* image = get_sysex_info(part, instance);
    // An image without a data block counts as none, so the load and store below can copy from and
    // to get_data() without testing it.
    return image != nullptr && image->get_data() != nullptr ? image : nullptr;
}

// Moves an image into the live parameters of the current part and instance. Values are read from a
// work copy, and the stored image is replaced only at the end. The result counts numeric
// parameters, not texts or the name; with notify_all it includes those whose value stayed the
// same.
int Sysex_Processor::load_sysex_buffer_to_gui(Parameters*, int, const juce::uint8* data, bool whole_message,
                                              bool changed_only, bool notify_all, bool, int data_length)
{
    const int part = get_current_part();
    const int instance = get_current_instance();
    auto* image = current_image();
    if (image == nullptr)
        return 0;

    // The source is copied into a block of the image's size first, so that a short source reads
    // as zeros instead of past its end.
    const int shift = whole_message ? image->payload_offset : 0;
    Bytes work((size_t) image->size, 0);
    if (data != nullptr)
        copy_source(data, data_length, shift, work);
    else
        std::memcpy(work.data(), image->get_data(), work.size());

    int changed = 0;
    // A std::map runs in ascending key order, so the entry ids set the order in which parameters
    // are updated.
    for (auto& entry : image->order_map)
    {
        auto* p = find_param_by_index(entry.second);
        if (p == nullptr || p->part != part || p->instance != instance ||
            Value_Type::is_unmapped(p->value_type))
            continue;

        // Limits the run to parameters whose live value has moved away from the patch value;
        // never_dirty ones are passed over.
        if (changed_only)
        {
            const bool same =
                is_text_type(p->value_type) ? !texts_differ(*p) : p->val.load() == p->patch_val.load();
            if (p->never_dirty || same)
                continue;
            p->dirty = false;
        }

        if (p->value_type == Value_Type::text)
        {
            p->set_val(Sysex_Values::read_text(work.data(), image->size, p->sysex_offset, p->sysex_len),
                       true);
            p->set_awaiting_update(true, false);
            continue;
        }
        if (p->value_type == Value_Type::patch_name)
        {
            // Read from the work copy because the image's own block still holds the earlier bytes
            // when `data` is given. Listeners hear the name before the parameter takes it.
            const auto name = image->get_name(work.data());
            listeners.call([&name](Listener& l) { l.sl_set_preset_name(name); });
            p->set_val(name, true);
            p->set_awaiting_update(true, false);
            continue;
        }

        const int number = get_sysex_buf(*p, work.data(), -1, false, false);
        // A field that cannot be read leaves the live value alone.
        if (number == unset_value)
            continue;
        // The setter must stay on the left: with notify_all first, the short circuit would skip it
        // and the value would never arrive.
        if (p->set_val_from_midi(number, false, true) || notify_all)
        {
            p->notify_value_callbacks();
            p->set_awaiting_update(true, false);
            ++changed;
        }
    }

    // The whole block is replaced, even with changed_only, and bytes beyond a short source become
    // 0.
    if (data != nullptr)
        std::memcpy(image->get_data(), work.data(), work.size());
    return changed;
}

// Gathers live values into a work block and writes that out in one go. With `data` the block
// starts from the caller's bytes, so those that no parameter or fixed run covers survive; without
// it the block starts from zeros.
int Sysex_Processor::store_sysex_buffer_from_gui(Parameters*, int, juce::uint8* data, bool whole_message,
                                                 bool changed_only, bool, int data_length)
{
    const int part = get_current_part();
    const int instance = get_current_instance();
    auto* image = current_image();
    if (image == nullptr)
        return 0;

    const int shift = whole_message ? image->payload_offset : 0;
    Bytes work((size_t) image->size, 0);
    // Only as many bytes go back as came in: a 60-byte message with payload offset 8 gets 52 bytes
    // from position 8 on and nothing past its end.
    int count = image->size;
    if (data != nullptr)
        count = copy_source(data, data_length, shift, work);
    else
        image->changed_bytes.clear();

    int written = 0;
    for (auto& entry : image->order_map)
    {
        auto* p = find_param_by_index(entry.second);
        if (p == nullptr || p->part != part || p->instance != instance ||
            Value_Type::is_unmapped(p->value_type))
            continue;

        if (changed_only)
        {
            const bool differs =
                is_text_type(p->value_type) ? texts_differ(*p) : p->val.load() != p->patch_val.load();
            // A pending update counts as a change too, even for a never_dirty parameter.
            if (!((!p->never_dirty && differs) || p->awaiting_update.load()))
                continue;
            p->dirty = false;
        }

        if (p->value_type == Value_Type::text)
        {
            Sysex_Values::write_text(p->text_val.get(), work.data(), image->size, p->sysex_offset,
                                     p->sysex_len);
            ++written;
            continue;
        }
        if (p->value_type == Value_Type::patch_name)
        {
            // Pads with blanks. The name is left out of the returned count, though text parameters
            // are in it.
            image->set_name(p->text_val.get(), work.data(), 32);
            continue;
        }
        if (p->sysex_offset >= image->size)
            continue;

        const int number = p->get_midi_val(unset_value, false, true);
        // Read back first so that `written` counts only fields that differ. An unreadable field
        // gives unset_value, which differs from a usable number, so it is overwritten.
        const int current = get_sysex_buf(*p, work.data(), -1, false, false);
        if (p->sysex_trace)
            add_monitor_line("store sysex: " + p->name + ", val: " + juce::String(number) +
                                 ", offset: " + juce::String(p->sysex_offset),
                             false);
        if (number != current && set_sysex_buf(*p, number, work.data()))
            ++written;
    }

    // Fixed runs go in after the parameters and win where they overlap; the image's own runs come
    // last and win over these.
    for (auto& run : fixed_runs)
        copy_fixed_run(run, work.data(), image->size);
    for (auto& run : image->fixed_data)
        copy_fixed_run(run, work.data(), image->size);

    if (data == nullptr)
        std::memcpy(image->get_data(), work.data(), work.size());
    else if (count > 0)
        std::memcpy(data + shift, work.data(), (size_t) count);
    return written;
}

//==============================================================================
// Unused bytes and 7-bit data

void Sysex_Processor::create_unused_map()
{
    // Builds the map for the buffer under key 0 only. In the result 1 marks a byte that a fixed
    // run or a parameter covers, and 0 a byte that is free.
    auto it = buffers.find(0);
    if (it == buffers.end())
        return;
    auto& image = it->second;
    if (image.size <= 0)
        return;
    image.unused_map.reset(new juce::uint8[(size_t) image.size]);
    auto* map = image.unused_map.get();
    std::memset(map, 0, (size_t) image.size);

    // Clips at both ends: offset -2 with length 4 marks bytes 0 and 1.
    const auto mark = [&image, map](int offset, int length) {
        for (int i = juce::jmax(0, offset); i < offset + length && i < image.size; ++i)
            map[i] = 1;
    };

    for (auto& run : fixed_runs)
        mark(run.offset, run.length);

    auto* params = get_parameters();
    // With no parameters at hand the map keeps the fixed runs alone.
    if (params == nullptr)
        return;
    for (auto& p : params->get_params())
    {
        if (p == nullptr || p->part != image.part || p->sysex_offset < 0)
            continue;
        // Field widths are the codecs'; the name, a text and the two-byte semitone field carry
        // their own, and a type without a codec covers one byte.
        int length = juce::jmax(1, Sysex_Values::width(p->value_type, eight_bit));
        if (p->value_type == Value_Type::patch_name)
            length = image.name_len;
        else if (p->value_type == Value_Type::text)
            length = p->sysex_len;
        else if (p->value_type == Value_Type::signed_12bit)
            length = 2;
        // Leaves out a name field that is not defined, whose name_len is -1.
        if (length >= 1)
            mark(p->sysex_offset, length);
    }
}

Sysex_Processor::Bytes Sysex_Processor::convert_7bit_to_8bit(const juce::uint8* data, int packed_end,
                                                             int total, int, bool) const
{
    Bytes out;
    if (data == nullptr || total <= 0)
        return out;
    // Keeps packed_end between the six leading bytes and the total. With total 20 and packed_end
    // 14, six bytes are copied, one group of eight yields seven, and the last six are copied: 19
    // in all.
    packed_end = juce::jlimit(juce::jmin(6, total), total, packed_end);

    for (int i = 0; i < juce::jmin(6, total); ++i)
        out.push_back(data[i]);

    for (int pos = 6; pos < packed_end;)
    {
        // A group is one byte of top bits followed by up to seven data bytes. The last group may
        // be shorter, and a header byte on its own yields nothing.
        const int group = juce::jmin(8, packed_end - pos);
        const int header = data[pos];
        for (int k = 0; k < group - 1; ++k)
        {
            // With lsb_first, header 05 and data 10 20 30 (hex) give 90 20 B0. Otherwise bit 6
            // belongs to the first data byte, bit 5 to the second and so on.
            const int bit = lsb_first ? (header >> k) & 1 : (header >> (6 - k)) & 1;
            out.push_back((juce::uint8)(data[pos + 1 + k] | (bit << 7)));
        }
        pos += group;
    }

    for (int i = packed_end; i < total; ++i)
        out.push_back(data[i]);
    return out;
}

//==============================================================================
// Commands

void Sysex_Processor::operation_completed(int op)
{
    // Other codes leave `pending` as it is.
    if (op == 1 || op == 2 || op == 3)
        pending = 0;
}

Sysex_Processor::Bytes Sysex_Processor::get_sysex_cmd_msg(const Bytes& command, bool with_start,
                                                          bool with_end) const
{
    auto message = get_sysex_header(with_start);
    message.insert(message.end(), command.begin(), command.end());
    // A command that already ends in F7, the SysEx end byte, does not get a second one.
    if (with_end && (message.empty() || message.back() != 0xF7))
        message.push_back(0xF7);
    return message;
}

bool Sysex_Processor::send_sysex_msg(const juce::uint8* data, int length)
{
    // Without an engine, or with nothing to send, the answer is false and no output call is made.
    if (midi == nullptr || data == nullptr || length < 1)
        return false;
    return midi->output_sysex_msg(0, data, length, 0, 5);
}
} // namespace nep_midi
