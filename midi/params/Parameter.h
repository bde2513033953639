#pragma once

#include "app/Mapping_Interface.h"
#include "app/Parameter_Interface.h"
#include "midi/params/ParameterKinds.h"
#include "midi/params/ParameterMap.h"
#include "midi/params/ParameterSupport.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <deque>
#include <functional>
#include <vector>

namespace juce
{
class AudioProcessorParameter;
class Component;
} // namespace juce

namespace nep_midi
{
class Parameters;
class UIListener;

/** The MIDI and range description of a parameter. */
struct Parameter_Attributes
{
    int ch_slot = -1;   // which of the port's channels carries it; -1 takes the context
    int cc = -1;        // CC number
    int ctrl_alt = -1;  // further controller number, used when cc and nrpn are both -1
    int nrpn = -1;      // NRPN number
    int nrpn_ext = -1;  // combined with nrpn into the engine's lookup and cache keys
    int nrpn_ext2 = -1; // second such number
    int min = 0;        // smallest internal value
    int max = 127;      // largest internal value
    int midi_min = -1;  // MIDI range mapped linearly onto min..max (both ends set)
    int midi_max = -1;
    int sysex_min = -1; // replace midi_min/midi_max in conversions for the patch image
    int sysex_max = -1;
    int aux_lo = -1; // optional host range, rescaled to min..max
    int aux_hi = -1;
    int def_val = 0;      // default, in internal units
    int midi_offset = -1; // internal = MIDI - offset; -1 means 0 (see offset_from_min)
    int aux_val = -1;     // fixed offset from the table; registration moves it to fixed_offset
    int aux_val2 = -1;
    int fixed_offset = 0; // used instead of midi_offset with use_fixed_offset
    double scale = 1.0;
    juce::Array<int> vals;       // the raw numbers that index values 0, 1, 2, ... stand for
    juce::Array<int> sysex_vals; // the same for the patch image
    bool attr_flag1 = false;
    bool offset_from_min = false;      // an offset of -1 or 0 means -min (MIDI 0 stands for min)
    bool dc_flag = false;              // left out of double-click, value-box and fine-control set-ups
    bool eight_bit = false;            // output limit 255 (NRPN: only with the engine's 8-bit flag)
    bool fourteen_bit = false;         // 14-bit value: upper limit 16383
    bool fourteen_bit_default = false; // the default is given in MSB units (see get_default)
    bool no_entry_id = false;          // registration computes no entry id
    bool attr_flag8 = false;
    bool underscore_key = false;  // key names get a leading "_"
    bool underscore_key2 = false; // the same
    bool rand_list = true;  // listed among the randomisable parameters at start-up
    bool morph_list = true; // listed among the morphable parameters at start-up
    bool attr_flag13 = true;
    bool midi_range_flag = true; // copied from the context together with its MIDI range
    bool use_vals = true;        // the value list applies to output conversions
    juce::String attr_text;
};

/** Display options of a parameter, set by the edition's table. */
struct Parameter_Display_Attributes
{
    int display_mode = Display_Kind::automatic;
    juce::String suffix; // unit text shown after the value
    int display_a = -1;
    int display_b = -1;
    bool display_flag = false;
    juce::StringArray display_names;
    juce::String display_text; // replaces the derived short name when set
    juce::String display_text2;
};

/** The names of a parameter under which panels, menus, files and lookups know the parameter; registration
    fills them from the path. */
struct Parameter_Name_Attributes
{
    juce::String name_path;    // "/osc1/type"
    juce::String display_name; // "Osc1 Type"
    juce::String key_name;     // "Osc1_Type"
    juce::String store_key;    // "Type": attribute name in the stored "Parameters" element
    juce::String generic_name; // "oscs_type": the clipboard key, the same for every instance
    juce::String menu_name;
    juce::String short_name; // name shown in destination maps
    juce::String label;
};

/** One synth parameter: its path and names, where it lives in MIDI and in the patch image, its
    range and value lists, its values and dirty state, the control it is bound to and the
    callbacks that hear of its changes.

    The edition's table builds each record on the stack, sets the fields that differ from the
    defaults and calls `add`, which completes it from the collection's registration context and
    hands it to the collection; the collection keeps its own copy.

    Threads: the descriptive fields are written while the table is built (message thread) and
    only read afterwards. The value fields (`val`, `prev_val`, `patch_val`, `dirty`,
    `update_from_midi`, `midi_gen`, `midi_received`) are atomic fields (those of the dirty rule
    report each write, so the collection counts its dirty parameters as they change) and the texts
    (`text_val`, `patch_text_val`) are guarded by their own spin locks, because the message
    thread, the MIDI input thread and the plug-in host's thread all set values. Callbacks and
    listeners always run on the message thread; the value-updated callback list, the bound
    control and the hold timer are used there only. `host_pending` is guarded by `host_lock`. */
class Parameter : public nep_app::Parameter_Interface,
                  public Parameter_Attributes,
                  public Parameter_Display_Attributes,
                  public Parameter_Name_Attributes
{
public:
    using Attributes = Parameter_Attributes;
    using DisplayAttributes = Parameter_Display_Attributes;
    using NameAttributes = Parameter_Name_Attributes;

    /** Implemented by every parameter-bound compound widget: how the GUI's control view pushes
        values, mapping state and display options into it. Message thread. */
    class Control_Interface
    {
    public:
        virtual ~Control_Interface() = default;

        virtual void ci_show_step_auto(bool show) = 0;
        /** Sets the control to a value in parameter units; `notify` forces a change
            notification. */
        virtual void ci_set_value(int value, bool notify) = 0;
        /** Passes the value on to the XY pad that this control feeds, if any. */
        virtual void ci_update_xy(Control_Interface* source, int value) = 0;
        virtual bool ci_can_map() const = 0;
        virtual void ci_repaint() = 0;
        virtual void ci_set_mapping_target(nep_app::Mapping_Interface* target,
                                           nep_app::Mapping_Interface::MappingMode mode, bool selected) = 0;
        /** A double click resets the control to `value` when enabled. */
        virtual void ci_set_double_click(bool enabled, double value) = 0;
        virtual void ci_update_mapping_status() = 0;
        /** Shows whether the parameter differs from the loaded patch. */
        virtual void ci_set_dirty(bool dirty) = 0;
        /** The inner standard widget of a compound control, or null. */
        virtual juce::Component* ci_get_real_control() = 0;
    };

    /** Layout options of a radio-button group. */
    struct RadioOptions
    {
        int columns = 2;
        int rows = 1;
        juce::Array<juce::Array<float>> positions;
        juce::Array<float> sizes;
    };

    /** Values written to the host whose echo may still arrive. */
    struct HostPending
    {
        struct Entry
        {
            int value = 0;
            juce::int64 time = 0;
        };
    };

    using Value_Updated_Callback = std::function<bool(int)>;

    Parameter(const juce::String& path, int unused = 0);
    Parameter(const Parameter& other) = default;
    Parameter& operator=(const Parameter&) = delete;
    ~Parameter() override;

    // nep_app::Parameter_Interface
    juce::String get_name() const override { return name; }
    int get_ui_section() const override { return ui_section; }
    bool is_update_from_midi() const override { return update_from_midi.load(); }
    bool is_update_from_host() const override { return update_from_host; }

    /** Completes the record from `owner`'s registration context and hands it to the collection,
        which keeps its own copy. */
    bool add(Parameters* owner, int unused = 0, bool unused_flag = false);

    /** The default: `def_val`, or `def_val` x 128 for a 14-bit NRPN parameter whose default is
        given in MSB units. */
    int get_default() const;
    bool has_msb_default() const;

    /** The current value: `val`, else `def_val` when `val` is unset, else 0. */
    int get_current_val() const;

    /** Copies a value-name map in: its names become the choices, `max` becomes the entry count
        minus 1, and its numbers become the value lists. */
    void update_options(const ParameterMap& map);
    Parameter& set_map(const juce::Array<int>& values, const juce::Array<int>& midi_values, bool use);
    void update_suffix(const juce::String& suffix, bool repaint);

    /** One line to standard output: index, name, value, SysEx offset, host index. */
    void dump() const;
    juce::String dump_text() const;

    std::function<void(int)> get_host_updated_callback() const;
    /** Sets the callback the collection runs when the host changed this parameter. With an
        owner it never runs after the owner is gone, and the owner's
        `clear_host_updated_callback` removes it. Any thread (guarded by `host_lock`). */
    void set_host_updated_callback(const Callback_Owner* owner, std::function<void(int)> callback);
    /** Removes the host-updated callback when `owner` set it. */
    void clear_host_updated_callback(const Callback_Owner& owner);
    /** Runs the host-updated callback on the calling thread; false when none is set or its owner
        has gone. */
    bool call_host_updated_callback(int value) const;

    // Values. Setters may be called on any thread; notification reaches the callbacks and the
    // collection's listeners on the message thread.

    /** The plain store: dirty state by comparison with `patch_val`, no range check, no
        notification. */
    void set_val(int v);
    /** The checked setter: false (and nothing changed) when out of range or unchanged. */
    bool set_val(int v, bool update_dirty, bool unused = false, bool unused_b = false);
    /** `x` is a position in 0..1 of the range. */
    bool set_val(double x, bool update_dirty, bool unused = false);
    /** Text values; callbacks get -1. */
    bool set_val(const juce::String& text, bool update_dirty, bool unused = false);
    void set_val_with_ui_update(int v);

    /** Marks the bound control for refresh; `from_midi` starts or renews the hold-off of the
        updated-from-MIDI state. */
    void set_awaiting_update(bool tell_processor, bool from_midi);

    /** Raw MIDI or image number to internal value. */
    int get_val_from_midi(int raw, bool sysex = false, bool unused = false) const;
    /** Sets the value from a raw number (plain store, no notification); true when it changed. */
    bool set_val_from_midi(int raw, bool update_dirty, bool sysex = false);
    /** Internal value (or `unset_value` for the current one) to raw number. */
    int get_midi_val(int v, bool sysex_list, bool sysex, bool unused = false) const;
    /** The largest raw number the conversion to MIDI or image numbers gives; `engine_eight_bit`
        is the MIDI engine's 8-bit flag. */
    juce::int64 get_value_limit(bool engine_eight_bit) const;
    /** The value as 0..1 of the range, or of a sub-range given in percent (`unset_value` for
        none). */
    double get_normalised_val(int v, int lo_pct, int hi_pct) const;

    /** Registers a callback that hears of every new value on the message thread. With an owner,
        the callback never runs after the owner is gone. Message thread. */
    void add_value_updated_callback(const Callback_Owner* owner, Value_Updated_Callback callback);
    /** Removes every callback of `owner`. Message thread. */
    void remove_value_updated_callbacks(const Callback_Owner& owner);
    size_t get_num_value_updated_callbacks() const;

    // Value delivery to panels.
    /** Registers a callback that hands every new value to `listener` with `id`: at once on the
        message thread, through the collection's update queue from other threads. It stays while
        both live. With `deliver_now` the current value is handed over at once. Message thread. */
    void set_value_updated_callback(UIListener* listener, int id, bool deliver_now);

    //==============================================================================
    int value_type = Value_Type::not_set; // 0 takes the context's type at add
    int part = -1;                        // -1 takes the context
    int instance = -1;                    // -1 takes the context
    int sysex_offset = -1;                // byte offset in the patch image; context base added
    int sysex_aux = -1;                   // first bit of a bit range; -1: the whole byte
    int sysex_aux2 = -1;                  // last bit; -1: the same as the first
    int sysex_offset2 = -1;               // second image location with further bits
    int sysex_bit_lo = -1;
    int sysex_bit_hi = -1;
    // Beside the image fields above: every conversion reads them for every row.
    int index = -1; // position in the collection
    Parameters* owner = nullptr; // not owned
    bool use_fixed_offset = false;
    bool clamp_to_max = false; // out-of-range MIDI numbers become max instead of min
    bool sysex_trace = false;  // the image mapping logs each image write of the parameter
    /** Image converters of a row whose field the plain value types do not describe: the reader
        gives the image number at the row's offset in `image`; the writer puts `number` (the
        value converted for the image) at the row's offset. With a writer, image values are not
        clamped. */
    std::function<int(const Parameter& row, const juce::uint8* image)> sysex_read_hook;
    std::function<void(const Parameter& row, int number, juce::uint8* image)> sysex_write_hook;
    int sysex_len = -1; // width of a text value's field in the image
    int sysex_aux3 = 0;
    int macro_dest_index = -1; // position in the macro destination map
    int macro_dest_instance = -1;
    int mod_dest_index = -1; // position in a modulation destination map
    int mod_dest_instance = -1;
    int mod_dest_map = 0; // group of that modulation map

    bool output_flag1 = false;
    bool output_flag2 = false;
    bool host_skip = false; // control output sets values without marking dirty
    bool output_flag4 = false;
    bool skip_host_change = false; // one-shot: the next host change is ignored
    // The two host-gesture flags of a control's edit in a plug-in build: active while a press
    // carries values to the host, ended once its last value is due.
    bool host_writing = false; // gesture active
    bool host_written = false; // gesture ended
    bool host_write_guard = false; // `Parameters::update_host` is writing the host parameter
    Atomic_Field<bool> midi_received{false};
    Atomic_Field<juce::int64> registration_stamp{0};
    int midi_in_aux = -1;
    Atomic_Field<bool> ui_flag{false}; // the next widget refresh notifies, as a user edit would
    juce::String name;                 // display name (the name path)
    juce::String osc_path;
    juce::StringArray value_texts;
    ParameterMap value_map;
    // Selection grid of a control with value names.
    std::array<int, 4> grid_cells{-1, -1, 100, 25};           // columns, rows, cell width, cell height
    std::array<bool, 4> grid_flags{false, true, false, true}; // the grid's option flags
    bool table_flag5 = false;
    int caption_width = -1; // for a slider with a grid: the combo's label width and height
    int caption_height = -1;
    int caption_text_size = -1;
    bool table_flag6 = true;
    bool grid_alt_flag = false;
    RadioOptions radio;
    juce::Colour colour{juce::Colours::transparentBlack};
    int extra_d = -1;
    int extra_e = -1;
    int extra_f = -1;
    int extra_g = -1;
    bool table_flag8 = true;
    int extra_h = -1;
    int ctx_tag2 = -1;
    juce::StringArray extra_texts;
    int extra_i = -1;
    juce::Colour colour2{juce::Colours::transparentBlack};
    bool table_flag9 = false;
    int builder_tag = -1; // instance under which its own macro and modulation slots are named
    int port = 0;         // MIDI port; -1 takes the context
    int host_index = -1;  // index of the host parameter
    int host_aux = -1;
    int colour_index = -1;     // entry of the colour list; -1 takes the context
    juce::int64 entry_id = -1; // identity number in the patch image

    // Behaviour flags.
    bool ui_flag_on_update = false;
    bool show_value_box = false;
    bool value_box_left = false;
    bool osc_out = false;
    bool behaviour_flag5 = false;
    bool no_channel = false;       // controller bound and looked up without a MIDI channel
    bool no_channel_fixed = false; // no_channel was set by the table, not the context
    bool walk_flag = true;         // visited by iterate_parameters (with walk_flag2)
    bool walk_flag2 = true;
    bool behaviour_flag10 = true;
    bool bracket_if_no_cc = true;
    bool behaviour_flag13 = true;
    bool behaviour_flag15 = false;
    bool behaviour_flag16 = false;
    bool behaviour_flag17 = false;
    bool vals_are_values = false;
    bool may_vary = true;
    bool may_randomise = true;
    bool may_morph = true;
    bool behaviour_flag22 = true;
    bool behaviour_flag23 = false;
    bool repaint_after_update = false;
    bool host_exposed = false;
    bool host_exposed_fixed = false; // host_exposed was set by the table, not the context

    juce::uint8 midi_bytes = 0; // extra 7-bit groups in the output limit: midi_bytes x 128 + 127
    bool never_dirty = false;
    int value_box_width = -1; // -1: 32, or the context's width at add
    int ui_section = -1;      // part x 100 + section; -1 takes the context
    int extra_j = -1;
    int range_first = -1; // with range_last and no vals: add fills vals first..last
    int range_last = -1;
    int control_type = Control_Type::knob;
    bool relative = false;
    int relative_value = 0;
    juce::AudioProcessorParameter* host_param = nullptr;

    // The value fields that decide the dirty rule report their writes to the collection.
    Value_Field<int> val{0};
    Atomic_Field<int> prev_val{0};
    Value_Field<int> patch_val{0};
    Value_Text text_val;
    Value_Text patch_text_val;
    Dirty_Share dirty_share; // the collection's count this parameter adds to while dirty
    Atomic_Field<bool> dirty{false};
    Atomic_Field<bool> awaiting_update{false};
    Atomic_Field<bool> repaint_pending{false}; // set on any thread; the message thread repaints the control
    Atomic_Field<bool> update_from_midi{false};
    Atomic_Field<int> midi_gen{0};
    Atomic_Field<int> ui_set_val{unset_value};
    Atomic_Field<std::uintptr_t> host_ptr{0}; // the thread writing to the host right now
    Atomic_Field<int> host_val2{unset_value};
    Copyable_SpinLock host_lock;
    std::vector<HostPending::Entry> host_pending; // guarded by host_lock
    bool update_from_host = false;
    // Not owned; only the GUI's control view looks at what it points to (see ControlView.h).
    juce::Component* control = nullptr;
    /** Expires when the parameter goes: for whatever holds it longer than it can be sure of. */
    std::weak_ptr<int> watch_alive() const { return alive.watch(); }
    bool output_flag = true;
    std::function<bool(int)> change_handler;
    std::function<void(int)> host_updated_callback; // guarded by host_lock
    std::weak_ptr<int> host_updated_owner;           // watched when host_updated_owned
    bool host_updated_owned = false;
    std::vector<std::function<void(int)>> extra_callbacks;

    Parameter* remote_target = nullptr;
    Parameter* remote_source = nullptr;
    /** Set while a performance control drives this parameter through its widget: the widget's
        panel then sends nothing of its own. Cleared when the driven value reaches the parameter's
        output. Message thread. */
    bool driven = false;
    bool host_route = false;
    bool host_route_once = false;
    bool keep_flag = false;
    bool keep_range = false;      // min/max stay against the context's range override
    bool keep_midi_range = false; // midi_min/midi_max stay against the context's MIDI range

    // Table attributes read by panels, patch loading and the mapping menus.
    int centre = -1;              // rest value of a bipolar control (the top of its range); -1: none
    bool not_in_patch = false;    // no part of the patch: skipped when a patch loads (see load_with_patch)
    bool load_with_patch = false; // loaded with a patch although not_in_patch is set
    bool hidden = false;          // the panel creates the control invisible and leaves it out of its layout
    bool xy_mappable = true;      // may be mapped to an XY pad or a custom control
    bool show_label = true;       // the panel gives the control a label
    bool choice = false;          // the value is an index into value_texts
    bool plain_key = false;       // keyed by its name alone (the virtual macro rows)
    bool in_param_menus = true;   // listed in the parameter menus
    bool section_value = true;    // takes part in the named section value sets
    bool patch_value = true;      // carried in a patch's values

    juce::String path; // "/patch/category"
    juce::String path_1;
    juce::String path_2; // the section word
    juce::String path_3; // the name word
    juce::String part_prefix;

    // SysEx layer ---------------------------------------------------------------------------------

    /** Makes the value fields report their writes to this parameter's collection; the
        collection does it for the parameters it holds. */
    void bind_value_fields()
    {
        val.bind(this);
        patch_val.bind(this);
        text_val.bind(this);
        patch_text_val.bind(this);
    }

    /** Runs the value-updated callbacks and tells the collection's listeners, with the current
        value, on the message thread; the image loader calls it for every value it changed. */
    void notify_value_callbacks() { notify_value_updated(); }

    // Controller input (the MIDI engine's input side) ----------------------------------------
    /** Handlers that take a value received from MIDI instead of the engine (all must accept);
        called on the MIDI input thread. Set while the table or a panel is built. */
    std::vector<std::function<bool(int)>> midi_change_handlers;
    /** Filters of values received from the synth, called with the value as received before it
        is applied; any false drops the value. Set while a panel is built; called on the MIDI
        input thread, so a filter holds no panel. */
    std::vector<std::function<bool(int)>> incoming_value_filters;
    bool fetch_after_midi = false;    // a change from MIDI asks for a delayed full fetch
    Atomic_Field<int> pending_msb{-1}; // first half of a CC pair received, -1 none (input thread)

private:
    struct Value_Callback
    {
        std::weak_ptr<int> owner;
        bool owned = false;
        bool removed = false;
        Value_Updated_Callback callback;
    };

    static bool is_live(const Value_Callback& entry);

    void notify_value_updated();
    void notify_text_updated();
    void call_value_updated_callbacks(int value);
    void prune_value_updated_callbacks();
    void rearm_hold_timer(int gen);
    void post_hold_timer_rearm();
    bool is_signed_type(bool sysex) const;
    int convert_raw(int raw, bool sysex) const;
    int get_midi_offset_for_input() const;

    /** How far the callback list is being walked; a copied record is not being walked. */
    struct Walk_State
    {
        Walk_State() = default;
        Walk_State(const Walk_State&) {}
        Walk_State& operator=(const Walk_State&) { return *this; }

        int depth = 0;
        bool needs_prune = false;
    };

    // Message thread only.
    std::deque<Value_Callback> value_updated_callbacks;
    Walk_State callback_walk;
    Unshared_Owner<MyLambdaInvoker> hold_timer;

    // Posted work is coalesced: one pending task per kind carries the latest value.
    Pending_Flag notify_pending;
    Pending_Flag text_notify_pending;
    Pending_Flag rearm_pending;

    Alive_Token alive;

    friend class Parameters;
};
} // namespace nep_midi
