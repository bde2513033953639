/*
 * Handles the rows whose image number depends on other rows: tempo-synced times, side-chain slots
 * and FX rows whose range follows the effect type. The constructor resolves related rows, ranged
 * copies and part names once, so conversions mostly follow pointers. On the way in,
 * `process_param_get` sets raw time numbers aside in the caller's sync table; on the way out,
 * `process_param_set` swaps in a division or side-chain choice. The effect types must be known
 * before FX rows are ranged: `range_fx_rows` then gives one conversion its copies, while
 * `range_shared_fx` alters the collection itself.
 */
#include "derid/DeridImageConversion.h"

#include "derid/DeridParameters.h"
#include "midi/params/Parameter.h"
#include "midi/patches/Preset.h"
#include "midi/patches/PresetValues.h"
#include "midi/sysex/SysexProcessor.h"
#include "midi/sysex/SysexValues.h"

namespace nep_tv::Derid
{
namespace
{
// Keeps the final slash, so "/env1/attack" gives "/env1/" and a sibling's name can be appended
// directly. Without a slash the result is empty.
juce::String folder_of(const juce::String& name)
{
    return name.substring(0, name.lastIndexOfChar('/') + 1);
}

juce::String sync_text(const nep_midi::Parameter& sync, int n)
{
    // A number without a division is still logged: -1, the mark for a missing value, gives ",
    // sync: -1 (out of range)".
    const auto name = juce::isPositiveAndBelow(n, sync.value_texts.size()) ? sync.value_texts[n]
                                                                           : juce::String("out of range");
    return ", sync: " + juce::String(n) + " (" + name + ")";
}

/** The entry for the time whose name ends `name`, the names tested in `order`; none for none. */
template <size_t M>
Sync_Table::Entry time_slot(const juce::String& name, Sync_Table::Entry entry, const char* const (&names)[M],
                            std::initializer_list<int> order)
{
    // No name in either list is the ending of another, so the order affects how soon a match is
    // found, not which one.
    for (int t : order)
        if (name.endsWith(names[t]))
        {
            entry.time = (signed char) t;
            return entry;
        }
    // The default entry has kind `none`, for which `in` returns null and nothing gets recorded.
    return {};
}
} // namespace

Image_Converter::Image_Converter(Parameters& collection) : params(collection)
{
    for (const auto& owned : params.get_params())
    {
        const auto* p = owned.get();
        // Skipped rows leave gaps in `rows` whose `p` is null; the address tests in the lookups
        // then fail and the relations are found by name.
        if (p == nullptr || p->index < 0 || p->sysex_offset < 0)
            continue;
        if ((size_t) p->index >= rows.size())
            rows.resize((size_t) p->index + 1);
        auto& r = rows[(size_t) p->index];
        // "/env1/attack" looks for "/env1/attacksync" and "/env1/bpmsync". Substitution needs both
        // rows, the log texts only the first.
        r = { p, params.get_param_(p->name + "sync"), params.get_param_(folder_of(p->name) + "bpmsync") };
        r.time = time_slot_of(p->name);
        if (p->name == "/fx/pre/preset" || p->name == "/fx/post/preset")
        {
            r.fx_preset = true;
            r.fx_type = params.get_param_(folder_of(p->name) + "type");
            r.fx_sc = params.get_param_(folder_of(p->name) + "sc");
        }
    }

    // Each block's rows ranged once for every effect type, on copies of the shared rows.
    const char* const blocks[] = { "/fx/pre/", "/fx/post/" };
    for (int b = 0; b < 2; ++b)
    {
        fx_type_rows[b] = params.get_param_(juce::String(blocks[b]) + "type");
        for (int n = 0; n < fx_block_rows; ++n)
            fx_rows[b][n] = params.get_param_(juce::String(blocks[b]) + "param" + juce::String(n + 1));
        // The table state can only be copied while the rows still have it. If they are already
        // ranged for a type, `table_rows` stays null and `range_fx_rows` uses that type's copies.
        if (params.get_fx_ranged_type(b == 0) == 0)
            for (int n = 0; n < fx_block_rows; ++n)
                if (fx_rows[b][n] != nullptr)
                    table_rows[b][n] = std::make_unique<nep_midi::Parameter>(*fx_rows[b][n]);
        for (int type = 1; type < fx_types; ++type)
        {
            const auto names = Parameters::get_fx_param_names(type);
            for (int n = 0; n < fx_block_rows; ++n)
                if (fx_rows[b][n] != nullptr)
                {
                    ranged_rows[b][type][n] = std::make_unique<nep_midi::Parameter>(*fx_rows[b][n]);
                    Parameters::range_fx_row(*ranged_rows[b][type][n], names[n], type, false);
                }
        }
    }

    for (int part = 0; part < 3; ++part)
    {
        auto names = std::make_unique<Part_Names>();
        auto& ids = names_by_id[(size_t) part];
        // The id is the name's index in `ids`, the first being 0. `name_slots` walks the same
        // list, so an id also indexes its result.
        const auto name = [this, part, &ids](const juce::String& plain) {
            const auto full = params.get_instance_param_name(plain, part - 1);
            ids.push_back(full);
            return Name{ full, params.get_param_(full) != nullptr, (int) ids.size() - 1 };
        };
        for (int n = 0; n < 5; ++n)
        {
            const auto env = "/env" + juce::String(n + 1);
            names->env_bpm[n] = name(env + "/bpmsync");
            // One number indexes the enum, `env_time_names` and `env_sync`, so all three must keep
            // the same order; the LFO loop below relies on the same.
            for (int t = Sync_Table::env_delay; t <= Sync_Table::env_release; ++t)
                names->env_sync[n][t] = name(env + Sync_Table::env_time_names[t] + "sync");
            const auto lfo = "/lfo" + juce::String(n + 1);
            names->lfo_bpm[n] = name(lfo + "/bpmsync");
            for (int t = Sync_Table::lfo_delay; t <= Sync_Table::lfo_rate; ++t)
                names->lfo_sync[n][t] = name(lfo + Sync_Table::lfo_time_names[t] + "sync");
        }
        for (int n = 0; n < 4; ++n)
            for (int k = 0; k < 2; ++k)
                names->mutant_source[n][k] = name("/mutant" + juce::String(n + 1) + "/source" + juce::String(k + 1));
        const char* const target_fields[] = { "/dest", "/button", "/depth" };
        for (int m = 0; m < 8; ++m)
            for (int t = 0; t < 8; ++t)
                for (int f = 0; f < 3; ++f)
                    names->target[m][t][f] =
                        name("/m" + juce::String(m + 1) + "t" + juce::String(t + 1) + target_fields[f]);
        names->delay_bpm = name("/fx/del/bpmsync");
        names->delay_time = name("/fx/del/timesync");
        const char* const fx_fields[] = { "/type", "/sc", "/preset" };
        for (int b = 0; b < 2; ++b)
            for (int f = 0; f < 3; ++f)
                names->fx[b][f] = name(juce::String(b == 0 ? "/fx/pre" : "/fx/post") + fx_fields[f]);
        names_of_part[(size_t) part] = std::move(names);
    }
}

std::shared_ptr<const std::vector<int>>
Image_Converter::name_slots(int part, const std::shared_ptr<const nep_midi::Value_Names>& table) const
{
    if (part < 0 || part > 2 || table == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> hold(slots_lock);
    // Holding the shared pointer keeps the table alive, so a new table cannot appear at the old
    // address and be mistaken for it. A different table drops the slots of all three parts, but
    // lists already handed out stay valid.
    if (slots_table != table)
    {
        slots_table = table;
        slots_of_part = {};
    }
    auto& slots = slots_of_part[(size_t) part];
    if (slots == nullptr)
    {
        auto made = std::make_shared<std::vector<int>>();
        for (const auto& n : names_by_id[(size_t) part])
            made->push_back(table->slot_of(n));
        slots = std::move(made);
    }
    return slots;
}

std::vector<nep_midi::Sysex_Buffer::FixedSysexData> Image_Converter::make_fixed_runs(bool os2)
{
    using Bytes = nep_midi::Sysex_Buffer::Bytes;
    std::vector<nep_midi::Sysex_Buffer::FixedSysexData> runs;
    const auto add = [&runs](int offset, Bytes bytes) {
        const int length = (int) bytes.size();
        runs.push_back({ 0, offset, length, std::move(bytes) });
    };
    const auto repeat = [](std::initializer_list<juce::uint8> pair, int times) {
        Bytes bytes;
        for (int i = 0; i < times; ++i)
            bytes.insert(bytes.end(), pair);
        return bytes;
    };
    add(0, { (juce::uint8)(os2 ? 0xDC : 0x9A), 0x00 });
    // Eight pairs fill bytes 2412 to 2427. No two runs share a byte, so their order does not
    // change the image.
    add(2412, repeat({ 0x80, 0x00 }, 8));
    add(470, { 0x7F, 0x00, 0x7F, 0x00 });
    add(2386, repeat({ 0x9C, 0xFF }, 5));
    add(1762, { 'E', 'T', 'C', 'D' });
    add(2456, { 0x20 });
    return runs;
}

Image_Converter::Sync_Rows Image_Converter::rows_of(const nep_midi::Parameter& p) const
{
    // The address is compared as well as the index, so that a copy of a row is not taken for the
    // collection's own.
    if (juce::isPositiveAndBelow(p.index, (int) rows.size()) && rows[(size_t) p.index].p == &p)
        return rows[(size_t) p.index];
    // The FX fields and `time` keep their defaults here, so callers must recognise an unlisted FX
    // preset or time row by name.
    return { &p, params.get_param_(p.name + "sync"), params.get_param_(folder_of(p.name) + "bpmsync") };
}

Sync_Table::Entry Image_Converter::time_slot_of(const juce::String& full_name) const
{
    auto name = full_name;
    int part = 0;
    // Strips the part from the name. If the base were "/p", "/p2/lfo3/rate" would give part 2 and
    // leave "/lfo3/rate", whose entry is lfo[2][2][2]: part 2, third LFO, `lfo_rate`. The length
    // test ensures that the digit and the slash after it exist.
    const auto& prefix = params.part_path_base;
    if (prefix.isNotEmpty() && name.startsWith(prefix) && name.length() > prefix.length() + 1)
    {
        const auto digit = name[prefix.length()];
        if ((digit == '1' || digit == '2') && name[prefix.length() + 1] == '/')
        {
            part = digit - '0';
            name = name.substring(prefix.length() + 1);
        }
    }

    // In "/env1/attack" the character at index 4 is the digit, giving 0. In "/fx/del/time" it is
    // 'd', giving 51, which does no harm because a delay entry is found by its part alone.
    const int n = name.length() > 4 ? name[4] - '1' : -1;
    const auto entry = [part, n](Sync_Table::Entry::Kind kind) {
        Sync_Table::Entry e;
        e.kind = kind;
        e.part = (signed char) part;
        e.number = (signed char) juce::jmax(0, n);
        return e;
    };
    if (name.startsWith("/env"))
    {
        if (n >= 0 && n < 5)
            return time_slot(name, entry(Sync_Table::Entry::env_entry), Sync_Table::env_time_names,
                             { Sync_Table::env_attack, Sync_Table::env_decay, Sync_Table::env_release,
                               Sync_Table::env_delay, Sync_Table::env_hold });
    }
    else if (name.startsWith("/lfo"))
    {
        if (n >= 0 && n < 5)
            return time_slot(name, entry(Sync_Table::Entry::lfo_entry), Sync_Table::lfo_time_names,
                             { Sync_Table::lfo_delay, Sync_Table::lfo_fadein, Sync_Table::lfo_rate });
    }
    else if (name == "/fx/del/time")
        return entry(Sync_Table::Entry::delay_entry);
    return {};
}

int Image_Converter::process_param_get(const nep_midi::Parameter& p, int raw, int fallback,
                                       Sync_Table& table) const
{
    // The reader's second try passes its "no value" mark: that is no number of the image.
    if (raw == nep_midi::Sysex_Values::unset)
        return fallback;
    const bool known = juce::isPositiveAndBelow(p.index, (int) rows.size()) && rows[(size_t) p.index].p == &p;
    // The pointer leads into the caller's table, so it outlives the temporary entry it came from.
    if (auto* slot = (known ? rows[(size_t) p.index].time : time_slot_of(p.name)).in(table))
        *slot = raw;
    return fallback;
}

int Image_Converter::process_param_set(const nep_midi::Preset& patch, const nep_midi::Parameter& p,
                                       int coded) const
{
    const auto& name = p.name;
    if (name == "/fx/pre/preset" || name == "/fx/post/preset")
    {
        const auto folder = folder_of(name);
        return patch.get_val(folder + "type", -1, {}) == fx_type_sidechain
                   ? patch.get_val(folder + "sc", -1, {})
                   : coded;
    }
    const auto r = rows_of(p);
    if (r.sync == nullptr || r.bpm == nullptr || patch.get_val(r.bpm->name, -1, {}) == 0)
        return coded;
    // A missing value reads as tempo sync on; as a division it is out of range.
    const int division = patch.get_val(r.sync->name, -1, {});
    // As an unsigned number -1 becomes huge, so one comparison rejects both ends: with 20
    // divisions, 0 to 19 are written, while -1 and 20 leave `coded`.
    return (unsigned) division < (unsigned) r.sync->value_texts.size() ? division : coded;
}

int Image_Converter::value_in(const nep_midi::Image_Context& context, const nep_midi::Parameter* row,
                              const juce::String& name)
{
    // A row the collection lacks can only be asked of the patch by name. A missing value gives -1,
    // which does not match the side-chain type.
    return row != nullptr ? context.value_of(*row) : context.patch.get_val(name, -1, {});
}

int Image_Converter::process_param_set(const nep_midi::Image_Context& context, const nep_midi::Parameter& p,
                                       int coded) const
{
    // The choice yields a copy in both cases, and the reference keeps it alive until the function
    // returns. A null `known.p` marks a row that is not in the table.
    const auto& known = juce::isPositiveAndBelow(p.index, (int) rows.size()) && rows[(size_t) p.index].p == &p
                            ? rows[(size_t) p.index]
                            : Sync_Rows{};
    const auto r = known.p != nullptr ? known : rows_of(p);
    if (r.fx_preset || (known.p == nullptr && (p.name == "/fx/pre/preset" || p.name == "/fx/post/preset")))
    {
        // The folder is only needed to build names for missing rows; with both pointers set, the
        // string work is skipped.
        const auto folder = r.fx_type != nullptr && r.fx_sc != nullptr ? juce::String() : folder_of(p.name);
        return value_in(context, r.fx_type, folder + "type") == fx_type_sidechain
                   ? value_in(context, r.fx_sc, folder + "sc")
                   : coded;
    }
    if (r.sync == nullptr || r.bpm == nullptr || context.value_of(*r.bpm) == 0)
        return coded;
    // A missing value reads as tempo sync on; as a division it is out of range.
    const int division = context.value_of(*r.sync);
    return (unsigned) division < (unsigned) r.sync->value_texts.size() ? division : coded;
}

bool Image_Converter::range_fx_rows(nep_midi::Image_Context& context) const
{
    std::array<int, 2> types{};
    for (int b = 0; b < 2; ++b)
    {
        if (fx_type_rows[b] == nullptr)
            continue; // no such block: nothing is ranged
        // A type the patch lacks reads as 0.
        int type = context.value_of(*fx_type_rows[b]);
        if (type == nep_midi::Sysex_Values::unset && !context.patch.has_val(fx_type_rows[b]->name))
            type = 0;
        types[(size_t) b] = type;
    }
    return range_fx_rows(context, types);
}

bool Image_Converter::range_fx_rows(nep_midi::Image_Context& context, const std::array<int, 2>& types) const
{
    bool shared = false;
    for (int b = 0; b < 2; ++b)
    {
        if (fx_type_rows[b] == nullptr)
            continue;
        int type = types[(size_t) b];
        // Type 12 lies outside 1 to 9, so the block follows the type the collection is ranged for:
        // if that is 3, the copies for 3 are used; if it is 0, the table copies.
        if (type <= 0 || type >= fx_types)
            type = params.get_fx_ranged_type(b == 0);
        for (int n = 0; n < fx_block_rows; ++n)
        {
            if (fx_rows[b][n] == nullptr)
                continue;
            const auto* own = type > 0 && type < fx_types ? ranged_rows[b][type][n].get() : table_rows[b][n].get();
            if (own != nullptr)
                context.add_ranged(fx_rows[b][n], own);
            else
                shared = true;
        }
    }
    return shared;
}

juce::String Image_Converter::get_sysex_log_extra(const nep_midi::Parameter& p, int raw) const
{
    // The image keeps time and division in the same place, so `raw` is shown as a division whether
    // or not tempo sync is on.
    const auto* s = rows_of(p).sync;
    if (s == nullptr || s->value_texts.isEmpty())
        return {};
    return sync_text(*s, raw);
}

juce::String Image_Converter::get_sysex_out_log_extra(const nep_midi::Preset& patch,
                                                      const nep_midi::Parameter& p) const
{
    const auto* s = rows_of(p).sync;
    if (s == nullptr || s->value_texts.isEmpty())
        return {};
    return sync_text(*s, patch.get_val(s->name, -1, {}));
}

std::array<int, 2> Image_Converter::fx_types_in_image(const Number_Reader& read_number) const
{
    std::array<int, 2> types{};
    for (int b = 0; b < 2; ++b)
    {
        const auto* p = fx_type_rows[b];
        const int number = p != nullptr ? read_number(*p) : nep_midi::Sysex_Values::unset;
        // A missing type row yields the unset value above, so `p` is only dereferenced when it
        // exists.
        types[(size_t) b] = number == nep_midi::Sysex_Values::unset ? 0 : p->get_val_from_midi(number, true);
    }
    return types;
}

void Image_Converter::range_shared_fx(const std::array<int, 2>& types)
{
    for (int b = 0; b < 2; ++b)
    {
        const int type = types[(size_t) b];
        if (type <= 0 || type >= fx_types)
            continue;
        const auto names = Parameters::get_fx_param_names(type);
        for (int n = 0; n < fx_block_rows; ++n)
            if (fx_rows[b][n] != nullptr)
                Parameters::range_fx_row(*fx_rows[b][n], names[n], type, false);
        // `range_fx_rows` asks for this type when a patch's own type ranges nothing, so it must
        // match the ranges just set.
        params.note_fx_ranged(b == 0, type);
    }
}
} // namespace nep_tv::Derid
