#pragma once

#include "app/Mapping_Interface.h"
#include "app/Parameters_Interface.h"
#include "app/Storage.h"
#include "midi/params/CodePointLess.h"
#include "midi/params/ControlView.h"
#include "midi/params/HostGestures.h"
#include "midi/params/Parameter.h"
#include "midi/params/ParameterMap.h"
#include "midi/params/PatchAccess.h"
#include "midi/params/UpdateQueue.h"

#include "midi/sysex/SysexBuffer.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace nep_app
{
class AppState;
class AudioApp_Interface;
} // namespace nep_app

namespace nep_midi
{
class MIDIProcessor;
class Preset;

/** Owns every `Parameter` of the synth and is the one object through which the rest of the
    system finds a parameter by name, index or name prefix, walks a section with a visitor and
    asks for collection-wide state. The edition derives from it and fills it in
    `init_parameters`.

    Threads: built and rebuilt on the message thread (the rebuild holds `m_mutex`); lookups by
    name and index read maps that change only during a rebuild, so the MIDI input thread, the
    host's thread and the bulk-transfer thread may look parameters up and set values.
    Listeners, callbacks and everything that touches controls run on the message thread.
    `iterate_parameters` runs on the calling thread. */
class Parameters : public nep_app::Parameters_Interface,
                   public nep_app::Mapping_Interface,
                   public nep_app::Storage_Base,
                   public juce::AsyncUpdater
{
public:
    /** Told of value changes (after the value-updated callbacks) and of the dirty state. The
        main window and the patch manager implement it. Message thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void pl_parameter_updated(const nep_app::Parameter_Interface* parameter) = 0;
        virtual void pl_show_dirty(bool dirty, nep_app::Parameter_Interface* changed) = 0;
    };

    /** What a visitor of `iterate_parameters` answers for one parameter. */
    struct Visit
    {
        bool apply = false; // the visitor applies `value` to the parameter
        int value = 0;
        bool go_on = true; // false ends the walk after this parameter
    };
    using Visitor = std::function<Visit(Parameter&)>;

    /** What registration files per patch image (image key (part - 1) x 16 + instance): the
        parameters in image order, by SysEx offset and by name; these are the image buffer's
        own maps. */
    using Image_Maps = Sysex_Buffer;

    /** What the collection reads of its MIDI engine: the current part and instance, the engine's
        8-bit data flag and its "midi_sets_dirty" setting. The engine keeps them current; they
        start at the engine's construction values. Any thread. */
    struct Engine_State
    {
        Atomic_Field<int> current_part{0};
        Atomic_Field<int> current_instance{-1};
        Atomic_Field<bool> eight_bit{false};
        Atomic_Field<bool> midi_sets_dirty{false};
    };

    Parameters();
    ~Parameters() override;

    // Lookup. A miss gives null (or an empty result); nothing throws.

    /** By `name_path`; with `by_display_name` by `display_name`; with `by_key_name` (which wins)
        by `key_name`. */
    Parameter* get_param_(const juce::String& name, bool by_display_name = false, bool by_key_name = false,
                          bool unused = false, bool unused_b = false) const;
    /** By `index`; null outside the collection. */
    Parameter* get_param(int index) const;
    int get_num_params() const { return (int) params.size(); }
    const std::vector<std::unique_ptr<Parameter>>& get_params() const { return params; }

    /** The name itself for instance -1, else `part_path_base` + (instance + 1) + name. */
    juce::String get_instance_param_name(const juce::String& name, int instance) const;
    juce::Array<Parameter*> get_parameters_for_prefix(const juce::String& prefix) const;
    void set_match_prefix(int n);
    /** The edition's part name prefix joined to `name` with "/" (this edition's is empty). */
    juce::String get_part_name_prefix(int part, const juce::String& name) const;

    /** Walks the parameters of the engine's current part and instance that `match_section`
        selects for `section` and `prefix`, in index order, and returns how many the visitor
        applied to. With `refresh_ui` only bound parameters are visited and each applied one is
        marked for refresh; with `send` each applied value is sent. */
    int iterate_parameters(const juce::String& label, const Visitor& visitor, bool unused, bool send,
                           bool refresh_ui, juce::NotificationType, int section, const juce::String& prefix);

    /** The section filter shared by the walks, randomise and morph. */
    virtual bool match_section(const Parameter& p, const std::vector<bool>& sections, int section,
                               const juce::String& filter, bool unused) const;

    virtual juce::Colour get_colour(int index) const;

    // nep_app::Parameters_Interface
    bool update_dirty_state(bool notify, nep_app::Parameter_Interface* changed) override;
    void refresh_dirty() override;
    bool is_dirty() const override { return dirty; }
    /** True when `p` counts towards the dirty state (of its part and instance): the parameters
        that `update_dirty_state`'s walk visits. */
    bool counts_dirty(const Parameter& p) const;
    /** Edits to data the patch carries besides its parameter values (motion lanes, step
        sequence) count as unsaved edits of the patch until `clear_data_edits`; the dirty state
        is recomputed and shown at once. Message thread. */
    void mark_data_edited();
    void clear_data_edits();
    bool has_data_edits() const { return data_edited.load(); }
    /** The values the parameters hold as the stored patch's (what their dirty marks compare
        with): taking the sound into a patch sets them, so an operation that stores nothing
        keeps and puts them back. */
    class Stored_Values
    {
    public:
        /** Keeps the stored values and holds `hold_patch_values()` until destroyed or released,
            so that a patch arriving meanwhile cannot be undone by `restore()`. */
        explicit Stored_Values(Parameters* params);
        void restore() const;
        void release()
        {
            if (hold)
                hold.unlock();
        }

    private:
        std::unique_lock<std::recursive_mutex> hold;
        struct Row
        {
            Parameter* parameter;
            int value;
            juce::String text;
        };
        std::vector<Row> rows;
        Parameters* params = nullptr;
        bool data_edited = false; // the window's per-patch data had unstored edits
    };
    /** Held around every write of values together with their stored values (a patch loaded or
        captured, the stored values kept and put back), so that a patch the synth sends, taken
        on the MIDI input thread, and a load on the message thread each apply whole. Re-entrant.
        Whoever holds it never waits for another thread. */
    std::unique_lock<std::recursive_mutex> hold_patch_values() const
    {
        return std::unique_lock<std::recursive_mutex>(patch_values_lock);
    }
    void set_bank_num(int bank) override { bank_num = bank; }
    int get_bank_num() const { return bank_num; }

    /** The dirty rule: never for `never_dirty`; texts when either is set; else the value against
        the patch value. */
    static bool is_param_dirty(const Parameter& p);

    /** Brings the count of dirty parameters up to date after a write to one of `p`'s value
        fields; the fields call it themselves. Any thread. */
    void count_value_change(Parameter& p) noexcept;

    // juce::AudioProcessorListener. A change that arrives off the message thread (the audio
    // thread's, in a host) goes to the host change queue when one is set; otherwise, and on the
    // message thread, it is applied at once.
    void audioProcessorParameterChanged(juce::AudioProcessor* processor, int host_index,
                                        float normalised) override;

    /** Takes host changes off the audio thread: `take` copies one and returns at once, never
        waiting nor allocating; the thread that empties the queue applies each change with
        `apply_host_change`. */
    class Host_Change_Queue
    {
    public:
        virtual ~Host_Change_Queue() = default;
        virtual void take(int host_index, float normalised) = 0;
    };
    /** Set and cleared on the message thread while no host change arrives. */
    void set_host_change_queue(Host_Change_Queue* queue) { host_change_queue = queue; }
    /** A host's change of a host slot, on the thread that takes it: the value is set (an echo of
        a value written to the host is recognised) and, unless an echo, sent. */
    void apply_host_change(int host_index, float normalised);
    void audioProcessorChanged(juce::AudioProcessor* /*processor*/, const ChangeDetails& /*details*/) override
    {
    }

    // nep_app::Mapping_Interface: in randomise and morph mapping modes, a click on a bound
    // control sets whether its parameter takes part.
    bool control_selected(juce::Component* control, MappingMode mode, int state, int unused) override;

    // nep_app::Storage_Interface
    void restore(const juce::XmlElement& e) override;
    void store(juce::XmlElement& parent) override;

    // Hooks with fixed base answers that editions may override.
    virtual bool store_param(const Parameter& /*p*/) const { return true; }
    virtual bool normalise_rand(const Parameter* /*p*/, int /*value*/) { return true; }
    virtual bool process_param(const Parameter& /*p*/) const { return true; }
    virtual bool check_set_default(Parameter& /*p*/, int /*value*/) { return true; }
    virtual bool check_osc_active(Parameter* /*p*/) { return false; }
    virtual bool update_ui(Parameter& /*p*/, int /*value*/) { return false; }
    virtual void init_parameters() {}

    // Registration.

    /** Registers a copy of `p` (the caller keeps and discards its record): numbers it, derives
        its names, files it in the lookup maps and, for a parameter in a registered patch image,
        gives it its entry id. Always true. */
    virtual bool add_data_entry(Parameter* p, bool unused);

    /** Derives the name forms from an entry text "section::name" (or "prefix::section::name"):
        writes display, key and store key, turns title into title case, overwrites generic when
        a family word matched, and returns the shortened path. */
    virtual juce::String format_entry_name(const juce::String& entry, juce::String& display,
                                           juce::String& key, juce::String& store_key, juce::String& title,
                                           juce::String& generic);
    std::string format_entry_name(const std::string& entry, std::string& display, std::string& key,
                                  std::string& store_key, std::string& generic) const;

    /** Registers the patch image of (part, instance), so that parameters added afterwards get
        entry ids and are filed by offset and name. */
    void add_image(int part, int instance);
    Image_Maps* get_image_maps(int key);
    const Image_Maps* get_image_maps(int key) const;
    static int get_image_key(int part, int instance) { return (part - 1) * 16 + instance; }

    /** Deletes every parameter and empties every map filled by registration, for a rebuild
        (under `m_mutex`). Registered images stay, emptied. */
    void clear_parameters();

    // Macro and modulation destinations.
    virtual juce::String get_macro_param_name(int macro, int slot, const juce::String& suffix) const;
    virtual juce::String get_mod_param_name(int group, int slot, const juce::String& suffix) const;
    virtual juce::String get_macro_dest_name(int macro, int slot) const;
    virtual juce::String get_mod_dest_name(int group, int slot) const;
    /** Fills the macro and modulation selectors of one instance with their destination lists. */
    virtual void process_macro_mod_dests(int instance);
    bool is_mapped_to_macro(const Parameter* p) const;
    bool is_mapped_to_mod(const Parameter* p) const;

    // Listeners (message thread).
    void add_listener(Listener* l) { listeners.add(l); }
    void remove_listener(Listener* l) { listeners.remove(l); }
    /** Tells every listener that `p`'s value changed. Message thread. */
    void param_updated(const Parameter* p);

    // Attachments.
    void set_midi_processor(MIDIProcessor* processor) { midi_processor = processor; }
    MIDIProcessor* get_midi_processor() const { return midi_processor; }
    /** The application (for `is_ext_app`); not owned, may be null. */
    void set_app(nep_app::AudioApp_Interface* a) { app = a; }
    /** The application state whose settings and switches the collection reads; null means the
        process-wide state. Not owned. */
    void set_app_state(nep_app::AppState* state) { app_state = state; }
    nep_app::AppState* get_app_state() const;
    Engine_State& get_engine_state() { return engine; }
    const Engine_State& get_engine_state() const { return engine; }

    static std::mutex m_mutex;

    //==============================================================================
    ParameterMap macro_dest_map;
    std::map<int, ParameterMap> mod_dest_maps;
    std::map<int, int> mod_slot_counts;

    // Registration context: defaults for the parameters added next; the edition sets it
    // between groups of parameters.
    int ctx_tag = -1; // builder_tag
    int ctx_b = -1;
    int ctx_part = -1;      // part when -1
    int ctx_instance = -1;  // instance when -1
    int ctx_sysex_base = 0; // added to set SysEx offsets
    int ctx_port = 0;       // port when -1
    int ctx_section = -1;   // ui_section = ctx_ui_part x 100 + ctx_section when -1
    int ctx_ui_part = 0;
    int ctx_ch_slot = -1; // ch_slot when -1
    int ctx_colour_index = 0; // colour_index when -1
    int ctx_min = -1;     // min, max when both set and the parameter keeps no own range
    int ctx_max = -1;
    int ctx_midi_min = -1; // midi_min, midi_max likewise
    int ctx_midi_max = -1;
    int ctx_tag2 = -1;
    int ctx_value_box_width = -1;
    bool ctx_midi_range_flag = false;
    bool ctx_default_midi_range = false; // a parameter without MIDI range gets 0..127
    bool ctx_flag6 = false;              // no_channel
    bool ctx_flag25 = false;             // host_exposed
    bool ctx_force_flag14 = false;       // sysex_trace
    bool ctx_force_display_flag = false; // the fourth of grid_flags
    bool ctx_fourteen_bit = false;
    juce::String ctx_part_prefix;
    int ctx_value_type = Value_Type::byte;

    int macro_count = 0;
    int macro_slot_count = 0;
    int hold_time = 100; // hold-off of the updated-from-MIDI state, in milliseconds
    bool strip_family_paths = true;
    bool macro_depth_check = true;
    bool mod_depth_check = true;
    bool randomising = false; // while set, update_dirty_state does nothing

    /** The SysEx layer's value-width setting that `Parameter::add` copies into `midi_bytes`;
        -1 while no SysEx layer is attached (the record keeps its own). */
    int sysex_midi_bytes = -1;

    std::map<juce::String, juce::Array<Parameter*>> prefix_groups;
    juce::String match_prefix;
    juce::String part_path_base;

    //==============================================================================
    // Sections, patch values, value delivery and parameter menus.

    /** The values of the loaded patch as the section operations read them. The patch model
        supplies it; until then `loaded_patch_values` (not owned, may be null) stands in. */
    class Patch_Values
    {
    public:
        virtual ~Patch_Values() = default;
        /** The stored value under a parameter name; false when the patch holds none. */
        virtual bool get_val(const juce::String& name, int instance, int& value) const = 0;
    };
    virtual const Patch_Values* get_loaded_patch_values() const { return loaded_patch_values; }
    const Patch_Values* loaded_patch_values = nullptr;

    using Clipboard = std::map<juce::String, juce::int32>;

    /** The clipboard key of a parameter: its name with `clip_by_name`, else its family name with
        the first four characters replaced by "/synth/" when it begins with `part_path_base`. */
    juce::String get_clip_key(const Parameter& p) const;

    // Each returns how many parameters it applied to; a null clip is the collection's own.
    int copy(int section, const juce::String& prefix, Clipboard* clip = nullptr);
    int paste(bool send, bool refresh_ui, juce::NotificationType, int section, const juce::String& prefix,
              const Clipboard* clip = nullptr);
    int reset(bool send, bool refresh_ui, juce::NotificationType, int section, const juce::String& prefix);
    virtual int set_defaults(bool send, bool refresh_ui, juce::NotificationType, int section,
                             const juce::String& prefix);
    /** Counts the parameters that differ from the loaded patch and re-marks their controls. */
    int get_num_dirty(int section, const juce::String& name_prefix, bool unused = false);

    // Patch exchanges. `patch_params` is the patch's own parameter collection.
    /** Takes the patch's values over (and sends them with `send`). */
    void load_values(const Parameters& patch_params, bool send);
    /** Writes the values into the patch when the collection is dirty; then clean. */
    void store_values(Parameters& patch_params);
    /** Clears the dirty flags of the current part and instance (with `enable`). */
    bool load_gui(bool enable, bool unused = false) const;
    bool save_gui(bool) { return false; }
    /** Sends every parameter that has a MIDI number through the control output. */
    void send_all(bool unused = false);
    /** The same for one section. */
    void send_section(int section, bool b = false);
    /** Sends the whole patch image, rebuilt from the parameters first with `refresh`. The SysEx
        layer does this; without one nothing is sent. */
    virtual void send_sysex_buf(bool refresh);
    // Image exchanges of the SysEx layer: false while no SysEx layer is wired in.
    virtual bool from_sysex(const unsigned char* /*image*/, bool /*b*/) { return false; }
    virtual bool to_sysex(unsigned char* /*image*/, bool /*b*/) { return false; }
    virtual bool load_gui_from_sysex(const unsigned char* /*image*/, bool /*a*/, bool /*b*/, bool /*c*/)
    {
        return false;
    }
    virtual bool store_gui_to_sysex(unsigned char* /*image*/, bool /*a*/, bool /*b*/) { return false; }

    static constexpr const char* parameters_element = "Parameters";

    Clipboard clipboard;
    bool clip_by_name = false;
    bool paste_sends_image = false;
    bool reset_sends_image = false;
    bool defaults_send_image = false;
    bool load_sends_image = false;

    // Value delivery. Message thread unless stated.

    /** Queues a change for delivery on the message thread; a queued change of the same
        listener, parameter and id takes the new value. Any thread. */
    void add_update(const ParameterUpdate& update);
    /** The view that shows the bound controls, installed by the GUI when it binds the first
        one (see ControlView.h); null while nothing is bound. Not owned; message thread. */
    void set_control_view(Control_View* view) { control_view = view; }
    Control_View* get_control_view() const { return control_view; }
    /** A refresh turn: takes the refresh marks and shows the value of each marked parameter (every
        bound one when `awaiting_only` is false) in its control and on the XY pad it feeds, and
        repaints each one marked for it, through the installed view (which tells the control's
        binding). Message thread. */
    virtual void update_ui(bool awaiting_only);
    /** Takes the refresh marks of every parameter: hands each one with a control that awaits an
        update (each one with a control, when `awaiting_only` is false) to `show`, then each one
        with a control that awaits a repaint to `repaint`. A value stored while `show` runs marks
        the parameter again. Message thread. */
    void take_refresh_marks(bool awaiting_only, const std::function<void(Parameter&)>& show,
                            const std::function<void(Parameter&)>& repaint);
    /** Asks for the refresh of the widgets awaiting an update (the main window's next turn runs
        `update_ui(true)`). Any thread. */
    void request_ui_refresh();
    /** Pushes one value into one parameter's bound widget; true when a standard widget was
        handled. */
    virtual bool update_ui(Parameter* p, int value);
    /** Records the value pushed into a widget, so that its echo is not taken for an edit. */
    void set_ui_set_val(Parameter& p, juce::Component* c, int value);
    /** Repaints the parameter's bound control, if it has one. Message thread. */
    void repaint_control(Parameter& p);
    void show_text_box(bool show_vals, bool show_val, bool show_vals_above);
    void update_text_box(Parameter& p);
    void set_fine_control(bool on, double unused = 10.0);
    void update_doubleclick();
    /** The double-click mode ("dc_mode") of the MIDI engine; 0 without one. */
    virtual int get_doubleclick_mode() const;

    bool show_vals = false;
    bool show_val = false;
    bool show_vals_above = false;

    // Mapping mode and parameter menus.
    virtual void map_control(nep_app::Mapping_Interface* target, bool on, MappingMode mode);
    void get_params_as_popup(const juce::Array<Parameter*>& list, juce::PopupMenu& menu) const;
    void get_mappable_params_as_popup(const std::vector<int>& indices, juce::PopupMenu& menu, bool high_ids,
                                      const juce::String& prefix) const;
    /** Reorders the menu's own items by natural, case-insensitive comparison of their texts. */
    void sort(juce::PopupMenu& menu) const;

    /** The name of the section panel that shows a section ("Unknown" for none); null while no
        main window exists. The main window installs it. */
    std::function<juce::String(int section, bool)> section_names;

    juce::StringArray menu_prefix_groups;
    juce::StringArray menu_renames;
    juce::StringArray menu_groups;
    juce::StringArray menu_nests;
    bool menu_tree = true;

    static constexpr int menu_id_none = 1;
    static constexpr int menu_id_base = 1000;
    static constexpr int menu_id_base_high = 10000;

    //==============================================================================
    // Randomise (ParametersRandom.cpp), morph (ParametersMorph.cpp), the host parameter bridge
    // (ParametersHost.cpp) and the full OSC value send (OSCOutput.cpp). Message thread, except
    // the host calls noted below.

    /** The values `rand` remembers between calls (`Rand_Mode::replay` replays them). Process-wide. */
    struct Rand_Settings
    {
        int mode = 0;
        int a = 100;
        int b = 0;
        int c = 1;
        int d = 0;
        bool dials_only = true;
    };
    static Rand_Settings last_rand;

    /** Randomise modes. The four values a to d mean, per mode:
        absolute: percentage of the range, affinity, clip (0 or 1), unused (0);
        relative: largest move in percent of the range, clip, direction (0 up, 1 down, 2 either),
        noise;
        between_patches: first patch index, second patch index, affinity, noise;
        from_patches: number of patches, percentage, noise, source (-1 or 0 the patches in use,
        1 the patch database, 2 both). */
    struct Rand_Mode
    {
        static constexpr int replay = -1; // the mode and values of the previous call
        static constexpr int absolute = 0;
        static constexpr int relative = 1;
        static constexpr int between_patches = 2;
        static constexpr int from_patches = 3;
    };

    /** Gives the chosen parameters new random values by `mode` (a `Rand_Mode`) with the mode's
        values a to d. */
    virtual void rand(int mode, int a, int b, int c, int d, bool dials_only, int section,
                      const juce::String& filter, bool output, bool update_ui, bool keep_undo);
    /** Sets the values of the newest undo snapshot back and drops it; false when there is none. */
    bool undo_rand();
    /** Writes the randomise (or morph) exclusions and both section lists to the settings. */
    void store_exclude_maps(bool for_rand);
    /** Reads the exclusions and section lists back from the settings into the flags. */
    void restore_exclude_maps();
    /** Knobs and sliders (`Control_Type::is_dial`). */
    static bool is_dial(const Parameter& p);

    /** Sets the parameters to `amount` (0 = A .. 127 = B) between two patches. */
    virtual void morph(Patch_Access& a, Patch_Access& b, float amount, int noise, int dials_only, bool send,
                       bool);

    /** Where randomise finds the patch set in use and the patch database (not owned; null for
        none). */
    Patch_Set_Access* get_patches_in_use() const { return patches_in_use; }
    void set_patch_sources(Patch_Set_Access* in_use, Patch_Database_Access* database)
    {
        patches_in_use = in_use;
        patch_database = database;
    }

    struct MorphVals
    {
        Parameter* p = nullptr;
        int a = 0;
        int b = 0;
    };

    static constexpr size_t rand_undo_limit = 100;
    static constexpr juce::int64 morph_cache_ms = 250;

    juce::Random random;
    std::vector<bool> rand_sections;
    std::vector<bool> morph_sections;
    std::deque<std::map<juce::String, int>> rand_undo; // newest last, at most rand_undo_limit
    bool bulk_rand_output = true;
    std::vector<MorphVals> morph_vals;
    Patch_Access* morph_a = nullptr;
    Patch_Access* morph_b = nullptr;
    juce::int64 morph_time = 0;
    bool bulk_morph_output = false;

    /** Builds the host parameters; the number of host slots, or -1 in the standalone build. */
    virtual int create_host_map(int reserve);
    /** Writes every host-mapped parameter (of one part, or all for -1) to the host. */
    void update_host(bool force, int part);
    /** Writes a value that came from the synth side, recording it so its echo is recognised.
        MIDI input thread or message thread. */
    bool update_host_from_synth(Parameter& p, int value, bool force, bool gesture);
    /** Writes one value to the host; any thread. */
    bool update_host(Parameter& p, int value, bool force, bool gesture, bool unused);
    /** The synth parameter (or placeholder) of a host slot; null outside. */
    Parameter* get_host_param(int host_index) const;
    /** Whether a host's change of the parameter reaches it: not for a placeholder (nothing is
        behind it) nor a text (a host's number cannot hold one). Both stay automatable all the
        same: a host that lists only the automatable parameters numbers them in that list, and a
        project's automation finds its parameters only while none drops out of it. */
    static bool takes_host_values(const Parameter& p);
    /** Shows a value restored from a host's state on the parameter's host parameter: it does not
        come back as a host edit, and the host, which reads the values after a state, is not
        told. */
    void restore_host_value(Parameter& p, int value);

    static constexpr int host_pending_limit = 16;
    static constexpr juce::int64 host_echo_ms = 1000;
    static int host_map_calls;

    std::vector<Parameter*> host_params; // by host index
    std::atomic<Host_Change_Queue*> host_change_queue{ nullptr };
    int host_reserve = 0;                // 0 means 32
    bool reserve_slots = true;
    bool host_map_built = false;
    Host_Gestures gestures;

    /** The full OSC value send of every OSC-enabled parameter; with `all` false the ones
        `process_param` refuses are left out. */
    void send_osc_update(bool unused, bool all, bool unused_b, bool unused_c);

protected:
    /** The value of one randomise candidate, false when it is skipped. */
    bool rand_value(Parameter& p, int mode, int a, int b, int c, int d, int& direction, Patch_Access* preset_a,
                    Patch_Access* preset_b, Patch_Access* source, std::optional<Image_Values>& source_image,
                    int& v, bool& raw);
    /** Stores in the patch the value its SysEx image gives `p`, read as a load reads it
        (`image` keeps the patch's reading for the next value). */
    static void take_image_value(Patch_Access& patch, const Parameter& p, std::optional<Image_Values>& image);
    /** The MIDI number the engine's value cache holds for the parameter's controller, -1 when
        nothing is cached; wired to the engine's controller cache. */
    virtual int get_curr_cc_val(const Parameter& p) const;
    int get_remote_mode() const;
    static void record_pending(Parameter& p, int value, bool before_last = false);

    Patch_Set_Access* patches_in_use = nullptr;
    Patch_Database_Access* patch_database = nullptr;
    std::vector<std::unique_ptr<Parameter>> host_placeholders;

public:
    //==============================================================================
    // Application set-up: the parameters that may vary and carry the first (second) list flag,
    // without `dc_flag` or an underscored key, in index order. Filled by the application's
    // synth set-up after each rebuild. Message thread.
    std::vector<Parameter*> set_up_list_1;
    std::vector<Parameter*> set_up_list_2;

    // Patch image buffers -----------------------------------------------------------------------

    /** The registered patch images by image key; registration fills their maps. */
    Sysex_Buffers sysex_buffers;

    /** The buffer of (part, instance), registered (empty, without data) when new; the edition
        gives it its layout with `set_payload`. Parameters of that part and instance added
        afterwards get entry ids and are filed in it. */
    Sysex_Buffer& add_sysex_buffer(int part, int instance);

    //==============================================================================
    // Patch model: a patch taken into and captured from the collection (part `instance` of the
    // patch's category). `load` answers how many values changed; with `send` the values go to
    // the synth, as the whole image when `load_sends_image` is set. `store` answers how many
    // patch values changed. An edition whose synth takes whole patches overrides `load`.
    virtual int load(Preset& patch, int part, int instance, bool send);
    int store(Preset& patch, int part, int instance, bool dirty_only, bool refresh_dirty_state);

protected:
    void handleAsyncUpdate() override;
    /** Clears the engine's cached output value of a parameter, so that an unchanged value is
        sent again. The control output wires it to the engine. */
    virtual void clear_curr_cc_val(Parameter& p);

    Update_Queue update_queue;

    /** Sends one value of a walk through the engine's control output. */
    virtual void output_control(Parameter& p, int value);

    bool param_show_dirty() const;
    /** A name of one part or instance: `part_path_base`, then a digit in the third place and a
        "/" in the fourth. */
    bool is_part_specific(const juce::String& name) const;

    std::vector<std::unique_ptr<Parameter>> params; // params[i] has index i
    int bank_num = 0;
    int next_index = 0;
    Atomic_Field<bool> dirty{false};
    MIDIProcessor* midi_processor = nullptr;
    Control_View* control_view = nullptr;
    nep_app::AudioApp_Interface* app = nullptr;
    nep_app::AppState* app_state = nullptr;
    Engine_State engine;

    std::map<juce::int64, Parameter*> index_map;
    // Code-point order, as std::less, compared without decoding (looked up for every patch value).
    std::map<juce::String, Parameter*, Code_Point_Less> name_map;
    std::map<juce::String, Parameter*, Code_Point_Less> display_name_map;
    std::map<juce::String, Parameter*, Code_Point_Less> key_name_map;

    juce::ListenerList<Listener> listeners;

    friend class Parameter;

private:
    /** The walk of `update_dirty_state` for the dirty state and the dirty marks of the controls
        it visits. */
    bool walk_dirty_state(bool mark_controls);

    /** How many parameters of each part and instance are dirty, kept by the value fields'
        reports, so the dirty state costs the same for any number of parameters. Slots are taken
        in order and never given back until the parameters are cleared; a collection with more
        parts and instances than slots falls back to the walk. */
    struct Dirty_Counts
    {
        static constexpr int slot_count = 64;
        static constexpr juce::int64 no_key = std::numeric_limits<juce::int64>::min();

        struct Slot
        {
            std::atomic<juce::int64> key{no_key};
            std::atomic<int> count{0};
        };

        /** The count of one part and instance; with `create` a free slot is taken for it. Null
            when it has none (or, with `create`, when every slot is taken: then `overflow`). */
        std::atomic<int>* find(int part, int instance, bool create) noexcept;
        void reset() noexcept;

        std::array<Slot, slot_count> slots;
        std::atomic<bool> overflow{false};
    };
    Dirty_Counts dirty_counts;

    // param_show_dirty as read last: the settings generation shifted left once, the value in
    // bit 0; read again when the settings or the settings object change.
    mutable std::atomic<const nep_app::AppState*> show_dirty_state{nullptr};
    mutable std::atomic<juce::uint64> show_dirty_cache{0};

    mutable std::recursive_mutex patch_values_lock; // see hold_patch_values
    Pending_Flag dirty_update_pending;
    // See mark_data_edited.
    std::atomic<bool> data_edited{false};
    Alive_Token alive; // posted work of the collection holds a weak reference to it
};
} // namespace nep_midi
