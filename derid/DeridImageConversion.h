#pragma once

#include "midi/sysex/SysexBuffer.h"

#include <juce_core/juce_core.h>

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace nep_midi
{
class Parameter;
class Preset;
class Value_Names;
struct Image_Context;
} // namespace nep_midi

namespace nep_tv::Derid
{
class Parameters;

/** Raw image numbers of the time rows that have a tempo-synchronised twin, as the last decode
    read them, by part (0 = plain names, 1 and 2 = the two parts of a two-part image). All 0 at
    first; an entry keeps its number until a decode overwrites it. */
struct Sync_Table
{
    enum Env_Time
    {
        env_delay,
        env_hold,
        env_attack,
        env_decay,
        env_release
    };
    enum Lfo_Time
    {
        lfo_delay,
        lfo_fadein,
        lfo_rate
    };
    static constexpr const char* env_time_names[] = { "/delay", "/hold", "/attack", "/decay", "/release" };
    static constexpr const char* lfo_time_names[] = { "/delay", "/fadein", "/rate" };

    int env[3][5][5] = {}; // part, envelope, Env_Time
    int lfo[3][5][3] = {}; // part, LFO, Lfo_Time
    int delay_time[3] = {};

    /** Where a time row's number goes: an entry of the table, the same in every table. */
    struct Entry
    {
        enum Kind : signed char
        {
            none = -1,
            env_entry,
            lfo_entry,
            delay_entry
        };
        Kind kind = none;
        signed char part = 0, number = 0, time = 0;

        int* in(Sync_Table& table) const
        {
            switch (kind)
            {
            case env_entry: return &table.env[part][number][time];
            case lfo_entry: return &table.lfo[part][number][time];
            case delay_entry: return &table.delay_time[part];
            default: return nullptr;
            }
        }
    };
};

/** The edition's rules around the generic conversion between a patch and its image: the fixed
    byte runs, the hooks called for each parameter (the raw time numbers recorded on the way in;
    tempo sync and side-chain substitution on the way out), their log texts, and the ranging of
    the FX blocks for the effect types of an image or a patch.

    It keeps pointers to the collection's rows: the SysEx processor makes it anew after every
    build of the collection. Threads: conversions only read it and run on any number of threads,
    each with a sync table of its own; `range_shared_fx` ranges the collection's FX rows and
    runs under the SysEx processor's turn. */
class Image_Converter
{
public:
    static constexpr int fx_type_sidechain = 8; // a compressor: its preset slot holds the side chain

    explicit Image_Converter(Parameters& params);

    /** The six fixed runs of every image built from a patch, in their order; the image kind
        (bytes 0-1) is DC 00 with firmware 2, else 9A 00. */
    static std::vector<nep_midi::Sysex_Buffer::FixedSysexData> make_fixed_runs(bool os2);

    /** Records `raw` in `table` when `p` is one of its time rows; returns `fallback`. */
    int process_param_get(const nep_midi::Parameter& p, int raw, int fallback, Sync_Table& table) const;
    /** The number written for `p`: with tempo sync on, the sync division instead of the time;
        in an FX slot of type 8, the side-chain choice instead of the preset; else `coded`. */
    int process_param_set(const nep_midi::Preset& patch, const nep_midi::Parameter& p, int coded) const;
    /** The same within one conversion, the other values read from `context`. */
    int process_param_set(const nep_midi::Image_Context& context, const nep_midi::Parameter& p, int coded) const;
    /** Puts the FX rows ranged for the patch's effect types into `context` (copies made once
        per type, so the shared rows stay as they are). A block whose type ranges nothing
        converts as the collection's rows stand: with the copies of the type they are ranged
        for (or of their table state). True when no such copies exist: that block then reads
        the shared rows. */
    bool range_fx_rows(nep_midi::Image_Context& context) const;
    /** ", sync: n (division)" for a row with a tempo-sync twin, else empty. */
    juce::String get_sysex_log_extra(const nep_midi::Parameter& p, int raw) const;
    juce::String get_sysex_out_log_extra(const nep_midi::Preset& patch, const nep_midi::Parameter& p) const;

    /** Reads one parameter's image number (the SysEx processor's reader); the unset value
        when the image cannot give one. */
    using Number_Reader = std::function<int(const nep_midi::Parameter&)>;
    /** The effect types of the two FX blocks (pre, post) an image holds, read with
        `read_number`; 0 where the image names none (or the collection has no such block). */
    std::array<int, 2> fx_types_in_image(const Number_Reader& read_number) const;
    /** Puts the FX rows ranged for `types` into `context`, as `range_fx_rows` does for a
        patch. True when a block's type ranges nothing. */
    bool range_fx_rows(nep_midi::Image_Context& context, const std::array<int, 2>& types) const;
    /** Ranges the collection's own FX rows for `types` (a block whose type ranges nothing stays
        as it is), as the editor shows them after a decode. Under the turn. */
    void range_shared_fx(const std::array<int, 2>& types);

    /** The names the resolution after a decode reads and writes for one part (0: the plain
        names; 1 and 2: instance 0 and 1), made once; `writable` where the collection has the
        name (only those are written). */
    struct Name
    {
        juce::String name;
        bool writable = false;
        int id = -1; // its place among the part's names (see `name_slots`)
    };
    struct Part_Names
    {
        Name env_bpm[5], env_sync[5][5];   // envelope; Sync_Table::Env_Time
        Name lfo_bpm[5], lfo_sync[5][3];   // LFO; Sync_Table::Lfo_Time
        Name mutant_source[4][2];          // source1, source2
        Name target[8][8][3];              // macro, target; dest, button, depth
        Name delay_bpm, delay_time;        // "/fx/del/bpmsync", "/fx/del/timesync"
        Name fx[2][3];                     // pre, post; type, sc, preset
    };
    /** The names of `part` (0 to 2). */
    const Part_Names& part_names(int part) const { return *names_of_part[(size_t) part]; }
    /** The slot in `table` of each of a part's names, by `Name::id` (-1 where the table lacks
        the name); worked out once per table. Any thread. */
    std::shared_ptr<const std::vector<int>> name_slots(int part,
                                                       const std::shared_ptr<const nep_midi::Value_Names>& table) const;

    Parameters& get_parameters() const { return params; }

private:
    /** The tempo-sync rows a time row's number depends on; for the preset row of an FX block,
        the block's type and side-chain rows. */
    struct Sync_Rows
    {
        const nep_midi::Parameter* p = nullptr;
        const nep_midi::Parameter* sync = nullptr; // name + "sync"
        const nep_midi::Parameter* bpm = nullptr;  // folder + "bpmsync"
        bool fx_preset = false;                    // "/fx/pre/preset" or "/fx/post/preset"
        const nep_midi::Parameter* fx_type = nullptr; // folder + "type"
        const nep_midi::Parameter* fx_sc = nullptr;   // folder + "sc"
        Sync_Table::Entry time;                       // its entry in the sync table, if any
    };
    /** The sync table entry a time row's raw number goes to, by the row's name. */
    Sync_Table::Entry time_slot_of(const juce::String& name) const;
    static constexpr int fx_types = 10; // effect types 1..9 range the block's rows
    static constexpr int fx_block_rows = 5;
    /** The value of `row` (`name` when the collection has no such row) in the conversion. */
    static int value_in(const nep_midi::Image_Context& context, const nep_midi::Parameter* row,
                        const juce::String& name);
    Sync_Rows rows_of(const nep_midi::Parameter& p) const;

    Parameters& params;
    std::vector<Sync_Rows> rows; // by parameter index

    // The FX blocks (0 pre, 1 post): the type row, the shared rows, and their copies ranged
    // for each effect type (null where the collection lacks the row).
    const nep_midi::Parameter* fx_type_rows[2] = {};
    nep_midi::Parameter* fx_rows[2][fx_block_rows] = {}; // ranged in place by a decode
    std::unique_ptr<nep_midi::Parameter> ranged_rows[2][fx_types][fx_block_rows];
    // Copies of the shared rows as the table made them, when they still were at construction.
    std::unique_ptr<nep_midi::Parameter> table_rows[2][fx_block_rows];

    std::array<std::unique_ptr<Part_Names>, 3> names_of_part;
    std::array<std::vector<juce::String>, 3> names_by_id;

    mutable std::mutex slots_lock; // guards the two below
    mutable std::shared_ptr<const nep_midi::Value_Names> slots_table;
    mutable std::array<std::shared_ptr<const std::vector<int>>, 3> slots_of_part;
};
} // namespace nep_tv::Derid
