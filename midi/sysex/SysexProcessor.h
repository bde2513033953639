#pragma once

#include "midi/sysex/SysexBuffer.h"
#include "midi/sysex/SysexValues.h"
#include "midi/sysex/TuningData.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace nep_midi
{
class MIDIProcessor;
class Parameter;
class Parameters;
class Preset;
class Preset_Values;
class Tuning;
class Value_Names;

/** The collection's value names (the slots by which patches made from it keep their values),
    each parameter's slot, and the parameters of each registered image in the image's order: a
    conversion then reads and writes every value by parameter, without a look-up by name.
    Built once per build of the collection; read by any number of conversions at once. */
struct Value_Slots
{
    std::shared_ptr<const Value_Names> names; // code-point order, no repeats; never null
    std::vector<int> slot_by_index;           // parameter index -> slot in `names`; -1 none
    struct Image_Rows
    {
        const void* order = nullptr; // the image's order map these rows were taken from
        size_t size = 0;
        std::vector<Parameter*> rows; // in the map's order; null where no parameter has the index
        std::vector<int> slots;       // each row's slot in `names`; -1 none
    };
    std::map<int, Image_Rows> images; // image key -> its rows

    /** The rows of `image` when they are still those of its order map, else null. */
    const Image_Rows* rows_of(int key, const Sysex_Buffer& image) const;
};

/** What one conversion of a patch to or from its image works with: the patch, its values by
    parameter and the rows to convert with, where an edition ranges some rows for this patch
    alone, and the edition's own state for the call. Made on the converting thread for one call;
    nothing in it is shared with other calls. */
struct Image_Context
{
    explicit Image_Context(const Preset& p) : patch(p) {}

    /** The patch's value of `p`; `Sysex_Values::unset` when the patch has none. */
    int value_of(const Parameter& p) const;
    /** The same for the parameter of `slot` in `slots->names`. */
    int value_at(int slot) const;
    /** The row that converts `p`'s value: `p` itself unless the edition ranged a copy. Rows
        outside the addresses of the ranged ones are told apart without a walk over the list. */
    const Parameter& row(const Parameter& p) const
    {
        const std::less<> before;
        if (ranged.empty() || before(&p, ranged_lo) || before(ranged_hi, &p))
            return p;
        for (const auto& [shared, own] : ranged)
            if (shared == &p)
                return *own;
        return p;
    }
    /** Converts `shared` with `own` in this call. */
    void add_ranged(const Parameter* shared, const Parameter* own)
    {
        const std::less<> before;
        ranged_lo = ranged.empty() || before(shared, ranged_lo) ? shared : ranged_lo;
        ranged_hi = ranged.empty() || before(ranged_hi, shared) ? shared : ranged_hi;
        ranged.emplace_back(shared, own);
    }
    /** Reads the patch's values in place when they are kept by the table's names, else takes
        them into `values` in one walk. */
    void gather(std::shared_ptr<const Value_Slots> table);

    const Preset& patch;
    std::shared_ptr<const Value_Slots> slots;
    const Preset_Values* own = nullptr; // the patch's values, when kept by `slots->names`
    std::vector<int> values;            // else: by slot of `slots->names`
    std::vector<std::pair<const Parameter*, const Parameter*>> ranged; // shared row -> row to use
    const Parameter* ranged_lo = nullptr; // the lowest and highest address among them
    const Parameter* ranged_hi = nullptr;
    std::shared_ptr<const void> edition;         // the edition's state for this call, kept alive
    std::shared_ptr<void> scratch;               // the edition's working state for this call
    std::unique_lock<std::recursive_mutex> turn; // held for the call when shared rows are read
};

/** The generic SysEx layer: holds the registered patch images and moves values between an
    image and the live parameters at each parameter's SysEx offset and in its value type;
    receives every incoming SysEx message, keeps and compares patch payloads, reads and writes
    ".syx" files, and builds and parses MIDI Tuning Standard bulk dumps. The edition derives
    from it and supplies the device protocol.

    Threads: `handle_incoming_sysex_internal` runs on the MIDI input thread for live input and
    on the message thread for files; the mapping operations run on their caller's thread. None
    of them takes a lock of its own: callers serialise work on one image, and the monitor
    capture locks itself. What changes tables, settings or files (a tuning dump) is handed to
    the message thread. */
class Sysex_Processor
{
public:
    using Bytes = std::vector<juce::uint8>;
    using TuningTable = TuningData::TuningTable;

    static constexpr int unset_value = Sysex_Values::unset;

    /** Largest ".syx" file the file tools accept. */
    static constexpr int max_file_bytes = 1 << 20;
    /** File of the last saved incoming payload and default file of the file tools. */
    static constexpr const char* fetch_file_name = "patch_fetch";
    /** Size of an outgoing bulk tuning dump. */
    static constexpr int tuning_dump_size = 408;

    /** Bulk tuning dump request (byte 5: the tuning program). */
    static const Bytes FETCH_TUNING;
    /** Prefix that identifies a received bulk tuning dump. */
    static const Bytes FETCH_TUNING_REPLY;
    /** Head of an outgoing bulk tuning dump (byte 5: the tuning program). */
    static const Bytes UPLOAD_TUNING;

    /** What the edition's handler answers for one incoming message. */
    struct Incoming_Result
    {
        bool handled = false; // recognised and processed
        bool keep = false;    // carried a patch payload worth keeping
        bool log = false;     // write it to the monitor
        juce::String text;    // monitor label; empty: "Processed" or "Ignored"
        int port = 0;
    };

    /** Implemented by the patch panel. Called on the thread that delivers the message. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void sl_set_preset_name(const juce::String&) {}
        virtual void sl_handle_incoming_sysex(int, const juce::uint8*, int, juce::WaitableEvent*) {}
        virtual void sl_tuning_table_received(int) {}
    };

    explicit Sysex_Processor(MIDIProcessor* midi);
    virtual ~Sysex_Processor();

    void add_listener(Listener* l) { listeners.add(l); }
    void remove_listener(Listener* l) { listeners.remove(l); }

    // Files (all names and default paths in the documents folder) -------------------------------

    /** Loads a ".syx" file (empty path: "patch_fetch.syx") as the editor's patch; with
        `as_fetch` (the monitor's Command-click) it is taken as a fetched dump instead. False,
        with a monitor line, for a missing or malformed file. */
    virtual bool load_sysex(const juce::String& path, bool as_fetch = false);
    /** Feeds a ".syx" file to `handle_incoming_sysex_internal` as if the synth had sent it. */
    virtual bool parse_sysex(const juce::String& path);
    virtual void send_sysex(const juce::String&) {}
    /** Sends a file's patch image to the synth's current slot (`upload_sysex_buf`). */
    virtual bool upload_sysex(const juce::String& path);

    /** Reads and checks a SysEx file: it must exist, hold at most `max_file_bytes`, start with
        F0, end with F7 and carry only data bytes below 0x80 between them. On failure `error`
        says why and `bytes` is empty. */
    static bool read_sysex_file(const juce::File& file, Bytes& bytes, juce::String& error);
    /** The file a tool works on: `path`, or "patch_fetch.syx" in the documents folder. */
    static juce::File get_sysex_file(const juce::String& path);
    /** Reads a .syx file by `read_sysex_file`; a refusal goes to the monitor with its reason. */
    bool read_sysex_file_logged(const juce::String& path, Bytes& bytes) const;
    /** Writes `length` bytes to `name` + ".syx" in the documents folder, replacing it. */
    static bool save_sysex_file(const juce::String& name, const juce::uint8* data, int length, bool = false,
                                const juce::String& = {}, bool = false);

    // Image mapping ---------------------------------------------------------------------------

    /** Rebuilds the unused-byte map of the image of key 0. */
    virtual void create_unused_map();

    /** The protocol of the device: pure. */
    virtual Incoming_Result handle_incoming_sysex(int port, const juce::uint8* data, int length,
                                                  bool from_file) = 0;
    virtual void handle_test_fetch(const juce::uint8*, int) {}
    virtual void tuning_table_received(int) {}
    virtual int process_sysex_internal(int, int, int, const Bytes&) { return 0; }

    /** Image (`data`, `data_length` bytes, or the image's own data when null) to the live
        parameters of the current part and instance; the number of parameters changed. */
    virtual int load_sysex_buffer_to_gui(Parameters* params, int, const juce::uint8* data, bool whole_message,
                                         bool changed_only, bool notify_all, bool, int data_length = -1);
    /** Live parameters to the image (`data` of `data_length` bytes, or the image's own data,
        cleared first); the number of values written. */
    virtual int store_sysex_buffer_from_gui(Parameters* params, int, juce::uint8* data, bool whole_message,
                                            bool changed_only, bool, int data_length = -1);

    /** Reads one number from an image of the registered size (null: the image's own data). */
    virtual int get_sysex_buf(int part, int instance, int offset, int type, const juce::String& name,
                              const juce::uint8* data, int bit_first, int bit_last,
                              const juce::Array<int>& values, const juce::Array<int>& sysex_values, int min,
                              int max, bool raw, bool no_bits);
    /** Writes one number; false when the image has no data, the field does not fit or the
        type writes nothing. */
    virtual bool set_sysex_buf(int part, int instance, int offset, int type, int number,
                               const juce::String& name, juce::uint8* data, int bit_first, int bit_last,
                               const juce::Array<int>& values, const juce::Array<int>& sysex_values);
    /** The two above with a parameter's fields. */
    virtual int get_sysex_buf(const Parameter& p, const juce::uint8* data, int instance, bool raw,
                              bool no_bits);
    virtual bool set_sysex_buf(const Parameter& p, int number, juce::uint8* data);

    virtual bool init_synth() { return true; }
    /** Sends a whole patch image of `part` (null: the processor's own). */
    virtual void send_sysex_buf(int part, int, const juce::uint8* image, int) = 0;
    /** Stores an image into a device slot. */
    virtual bool upload_sysex_buf(int, int, bool, int, int, const Bytes& image, bool, juce::WaitableEvent*,
                                  bool, bool) = 0;
    virtual void upload_sysex_bank_buf(int, int, int, juce::WaitableEvent*) {}
    /** Asks the synth for a patch; `event` (not owned, may be null) is signalled once the patch
        has been stored. Returns at once; false when this processor fetches nothing. */
    virtual bool fetch_sysex_buf(int, int, bool, int, juce::WaitableEvent*,
                                 std::function<void(const juce::uint8*, int, int)> = {})
    {
        return false;
    }
    /** Ends a fetch that waited on `event`: the event is forgotten under `lock`, so a late
        answer never reaches it; when the answer did not come (`arrived` false) the fetch is
        abandoned, so a late answer stores nothing. */
    virtual void end_fetch(juce::WaitableEvent* event, bool arrived);
    /** Set by a bulk task on Cancel: transfer waits end at once and report no answer. The
        task clears it when it ends. Any thread. */
    void set_transfer_abort(bool abort);
    bool transfer_aborted() const { return abort_transfers.load(); }
    /** Sends bytes on port 0 through the engine's SysEx output. */
    virtual bool send_sysex_msg(const juce::uint8* data, int length);
    virtual Bytes get_preset_sysex_save_data(const juce::uint8*, int, bool, int& length)
    {
        length = -1;
        return {};
    }
    virtual bool send_bootload_msg(const juce::MemoryBlock&, juce::WaitableEvent*) { return false; }
    virtual void set_fixed_data() {}
    /** Ops 1, 2 and 3 end the pending device operation. */
    virtual void operation_completed(int op);
    virtual void bulk_fetch_completed(bool) {}
    virtual int process_param_get(const Parameter*, int, int value) { return value; }
    /** The same within a decode: the edition records what it keeps in `context`. */
    virtual int process_param_get(Image_Context& context, const Parameter* p, int raw, int value)
    {
        juce::ignoreUnused(context);
        return process_param_get(p, raw, value);
    }
    virtual int process_param_set(const Preset&, const Parameter*, int, int number) { return number; }
    /** The same within a conversion: the patch's other values come from `context`. */
    virtual int process_param_set(const Image_Context& context, const Parameter* p, int value, int number)
    {
        return process_param_set(context.patch, p, value, number);
    }
    /** Called once before a patch is written into an image: an edition may range rows of its
        own for this patch in `context` (and take a turn there when it reads shared ones). */
    virtual void prepare_image_context(Image_Context&) {}
    /** Called once before an image of `part` is read into a patch: the same for a decode.
        `data` holds the registered size (zeros past the image); `size`: the image's own bytes. */
    virtual void prepare_decode_context(Image_Context&, int /*part*/, const juce::uint8* /*data*/, int /*size*/) {}
    virtual juce::String get_sysex_log_extra(const Parameter*, int, int) const { return {}; }
    virtual juce::String get_sysex_out_log_extra(const Preset&, const Parameter*) const { return {}; }
    /** The edition's header, the command, and F7 with `with_end` unless already there. */
    virtual Bytes get_sysex_cmd_msg(const Bytes& command, bool with_start, bool with_end) const;
    virtual Bytes get_sysex_header(bool) const { return {}; }

    /** The image of (part, instance), -1 meaning the current one; null when not registered. */
    Sysex_Buffer* get_sysex_info(int part, int instance);
    const Sysex_Buffer* get_sysex_info(int part, int instance) const;
    /** The image of the engine's current part and instance, null without one or without data. */
    Sysex_Buffer* current_image();

    /** Copies the collection's registered images (each with a data block of its own) and its
        index map; the edition calls it after its table is built. */
    void copy_registration(const Parameters& params);
    /** Copies only the index map (again after every rebuild of the collection). */
    void copy_index_map(const Parameters& params);

    /** 7-bit packed SysEx to 8-bit bytes: bytes 0 to 5 as they are, groups of a header byte and
        up to seven data bytes up to `packed_end`, the rest up to `total` as it is. `data`
        holds `total` bytes. */
    Bytes convert_7bit_to_8bit(const juce::uint8* data, int packed_end, int total, int = 0,
                               bool = false) const;

    // Incoming messages and fetch completion ----------------------------------------------------

    /** Entry of one SysEx message: `data` is the byte after F0 and holds `length` + 1 bytes,
        the last being F7. */
    void handle_incoming_sysex_internal(int port, const juce::uint8* data, int length, bool from_file);

    /** End of a patch fetch: the patch takes its filled image (`from_sysex`), `name` when
        given, and goes to the editor. With `patch` null the registered image of key 0 goes to
        the live parameters instead. The patch and the parameters take it under the parameters'
        `hold_patch_values`, or under `held` when the caller already holds it since it filled
        the image; it is let go before the listeners are told. */
    virtual void fetch_complete(Preset* patch, const juce::String& name,
                                std::unique_lock<std::recursive_mutex> held = {});

    /** Control scan: a non-empty path starts a scan of that parameter (value 0, its file
        emptied); an empty path takes the next step. Each step sends the value as a controller,
        waits 250 ms and starts a full fetch; the fetch's completion records the value the
        synth reports. The scan ends after value 127. */
    void do_control_scan(const juce::String& path);
    /** The scan's text file: a legal name made from the parameter path, + ".txt", in the scan
        folder; none while no parameter is being scanned. */
    juce::File get_scan_file() const;
    static juce::File scan_file_for(const juce::String& path);
    /** "Scans" in the maker's folder. */
    static juce::File get_scan_folder();

    /** Payload comparison: fills `diff_list` with (new, old, position) for differing bytes. */
    void diff_msg(const Bytes& new_bytes, const Bytes& old_bytes);
    /** Monitor lines of the last comparison ("No differences" when none). */
    void log_diff_bytes(bool = false);

    // MIDI Tuning Standard --------------------------------------------------------------------

    /** The 408-byte bulk dump of `table` as tuning program `program` (sent as program + 1). */
    static Bytes create_tuning_dump(const TuningTable& table, int program);
    /** Sends a tuning to the synth: the slot's table, or with `live` the live table under the
        slot's name. `program` -1 means `slot`. False when there is no such table or it could
        not be sent. */
    bool upload_tuning(int slot, int program, bool live);

    /** The table of tuning slot `slot` of the engine's tuning set; null when there is none. */
    virtual TuningTable* find_tuning_table(int slot);
    /** The tuning patch of slot `slot`; null when there is none. */
    Tuning* find_tuning(int slot) const;
    /** The table being edited: the engine's live table; null without an engine. */
    virtual TuningTable* get_live_tuning_table();

    //==============================================================================
    MIDIProcessor* midi = nullptr;               // owner, not owned
    juce::WaitableEvent* tuning_event = nullptr; // set by a waiting task, not owned; under `lock`
    std::mutex lock;                             // used by the edition's protocol code
    std::function<void()> fetch_callback;
    std::atomic<int> pending{ 0 };
    bool edition_flag = false;
    std::atomic<bool> bulk{ false };
    std::atomic<bool> abort_transfers{ false };
    std::atomic<bool> save_transfers{ false };
    int pad_byte = 32;
    int diff_base = 0;
    juce::String scan_path;
    int scan_value = -1;
    juce::ListenerList<Listener> listeners;
    std::map<int, Sysex_Buffer> buffers;                         // image key -> image
    std::unordered_map<juce::int64, Parameter*> params_by_index; // not owned
    bool eight_bit = true;
    bool lsb_first = true;
    Bytes payload;
    Bytes prev_payload;
    std::vector<int> diff_list;
    std::vector<Sysex_Buffer::FixedSysexData> fixed_runs;

    //==============================================================================
    // Patch image conversion (midi/SysexProcessorPatch.cpp): a patch's values to its image and
    // back, parameter by parameter in the registered image's order, with the edition's hooks
    // (`process_param_get`, `process_param_set` and the log extras above). Run on the caller's
    // thread; the caller serialises work on one patch.

    /** Writes the patch's values of `part` (instance 0) into `image` (the patch's own image
        record), then the fixed runs of mode 0 (the processor's, the registered image's) and the
        patch's kept runs. The image is cleared first unless `keep_uncovered_bytes` is set. A
        value the patch lacks is written as the parameter's default. Returns the values written;
        0 for part -1, -1 when the image of `part` has no parameters. */
    virtual int set_sysex_from_preset(const Preset& patch, Sysex_Buffer& image, int part, bool whole_message,
                                      bool = false, bool = false);
    /** Reads every parameter of `part` (instance 0) from `image` into the patch (numbers that
        cannot be read are skipped), the name field into the patch's name, and the bytes of the
        runs of mode 1 into the patch's kept runs. Returns the values stored; 0 for part -1, -1
        when the image of `part` has no parameters. */
    virtual int set_preset_from_sysex(Preset& patch, const Sysex_Buffer& image, int part, bool whole_message,
                                      bool = false);
    /** The same with the caller's context: `prepare_decode_context` is called on it. */
    int decode_image(Image_Context& context, Preset& patch, const Sysex_Buffer& image, int part,
                     bool whole_message);
    /** The image number of `row` in `data` (`image`'s registered size): what `get_sysex_buf`
        reads for the row, with the decode's hooks called on `context` when there is one. */
    int read_image_number(const Sysex_Buffer& image, const Parameter& row, const juce::uint8* data,
                          Image_Context* context);
    /** The value slot table of the current index map, built on first use. Any thread. */
    std::shared_ptr<const Value_Slots> get_value_slots() const;

    /** Called by `copy_index_map` once the index map is copied, i.e. after every build of the
        collection: an edition that keeps pointers to parameters renews them here. */
    virtual void index_map_copied() {}

    /** Bytes of an image that no parameter or fixed run covers keep what the image held when
        a patch is written into it (off: the image is cleared first). */
    bool keep_uncovered_bytes = false;

protected:
    /** Wakes the edition's transfer waits after `set_transfer_abort(true)`. */
    virtual void wake_transfer() {}
    int get_current_part() const;
    int get_current_instance() const;
    Parameters* get_parameters() const;
    Parameter* find_param_by_index(juce::int64 index) const;
    void add_monitor_line(const juce::String& text, bool force) const;
    /** Checks a received tuning dump and hands it to the message thread, which applies it
        (`apply_tuning_dump`) while this processor exists. */
    void handle_tuning_dump(const juce::uint8* data, int length);
    /** Message thread: the dump into its slot's table; in a bulk fetch into the settings too. */
    void apply_tuning_dump(int slot, const Bytes& dump);
    /** Sends one scan value as the parameter's controller on its port and channel (1 to 16),
        setting the parameter from it; the engine's controller output answers it. */
    virtual void output_scan_value(const Parameter& p, int channel, int value);
    /** Records the finished fetch of a scan step and takes the next step. */
    void record_scan_step();

private:
    /** `set_sysex_buf` on a known image of `size` bytes. */
    bool write_number(juce::uint8* data, int size, int offset, int type, int number, int bit_first,
                      int bit_last) const;
    /** `get_sysex_buf` on a known image; the hooks go to `context` when given. */
    int read_number(const Sysex_Buffer& image, int offset, int type, const juce::String& name,
                    const juce::uint8* data, int bit_first, int bit_last, const juce::Array<int>& values,
                    const juce::Array<int>& sysex_values, int min, int max, bool raw, bool no_bits,
                    Image_Context* context);

    mutable std::mutex slots_lock;
    mutable std::shared_ptr<const Value_Slots> value_slots; // under slots_lock; null: to build
    /** Work posted to the message thread holds a weak reference to it. */
    std::shared_ptr<int> alive = std::make_shared<int>(0);

    JUCE_DECLARE_NON_COPYABLE(Sysex_Processor)
};
} // namespace nep_midi
