#pragma once

#include "app/App_Base.h"
#include "app/AudioApp_Interface.h"
#include "app/MIDIProcessor_Interface.h"
#include "app/SettingsFile.h"
#include "midi/files/PresetLoaderTask.h"
#include "midi/files/SlotFileWriter.h"

#include <functional>
#include <juce_audio_processors/juce_audio_processors.h>
#include <map>
#include <mutex>
#include <thread>

namespace nep_app
{
class UpdateCheck;
class MainGUI_Interface;
class Sequencer_Interface;
class PatternSequencer_Interface;
class Parameters_Interface;
} // namespace nep_app

namespace nep_midi
{
class MIDIProcessor;
class Parameter;
class Parameters;
class Patch_Database_Access;
class Patch_Set_Access;
class Preset;
class Presets;
class UserLayout;
} // namespace nep_midi

namespace nep_audio_app
{
class AudioProcessor_Base;
class BrowserDB;

/** The application object: owns the model and the properties files and runs the start-up
    sequence. The edition derives from it and fills the model in `init_app`.
    Message thread, except `hiResTimerCallback` (high-resolution timer thread), the log, and the
    patch loader, which reads slots on its own thread under the set's slot lock. `setup_lock`
    serialises `complete_synth_setup`; it is taken before `Parameters::m_mutex`, never after. */
class AudioApp_Base : public nep_app::App_Base,
                      public nep_app::AudioApp_Interface,
                      public juce::HighResolutionTimer,
                      public nep_app::Storage_Base,
                      public juce::AsyncUpdater
{
public:
    static constexpr const char* startup_suffix = ".startup";
    static constexpr const char* properties_suffix = ".properties";
    /** The whole-state auto-save in the storage root. */
    static constexpr const char* auto_save_file = "auto_save.xml";

    /** `main_presets` and `own_state` become owned; the main patch store may be null. */
    AudioApp_Base(AudioProcessor_Base* processor, const juce::String& version,
                  std::unique_ptr<nep_midi::Presets> main_presets,
                  std::unique_ptr<nep_app::AppState> own_state);
    AudioApp_Base(AudioProcessor_Base* processor, const juce::String& version,
                  std::unique_ptr<nep_app::AppState> own_state);
    ~AudioApp_Base() override;

    /** The start-up sequence; `full` is false only for the second run on touch forms. */
    virtual void init(bool full);

    // nep_app::Storage_Interface
    void restore(const juce::XmlElement& e) override;
    void store(juce::XmlElement& e) override;

    // nep_app::App_Interface
    juce::String get_startup_property(const juce::String& key, const juce::String& def) override;
    void set_startup_property(const juce::String& key, const juce::String& value, bool save) override;
    void set_startup_property(const juce::String& key, int value, bool save) override;
    void add_skin(const nep_app::Skin& skin) override;
    nep_app::Skin get_skin(int id) const override;
    nep_app::AppState* get_app_state() override { return app_state.get(); }
    const nep_app::AppState* get_app_state() const override { return app_state.get(); }
    juce::var get_setting(const juce::String& key, bool unused) const override;
    juce::var get_setting_with_default(const juce::String& key, const juce::var& def,
                                       bool unused) const override;
    juce::var get_setting(const juce::String& key, const juce::var& def) const override;
    juce::String get_setting(const juce::String& key, const juce::String& def, bool unused) const override;
    bool get_switch(const juce::String& name) const override;
    bool has_plugin_loaded_state(bool clear) override;
    const juce::String& get_loaded_preset_name() const override { return loaded_preset_name; }

    // nep_app::AudioApp_Interface
    void clearParameters() override {}
    void updateHostDisplay() override;
    void addParameter(juce::AudioProcessorParameter* parameter) override;
    int get_num_parameters() override;
    void log_msg(const juce::String& message, bool unused = false, bool new_log = false) override
    {
        nep_app::App_Base::log_msg(message, unused, new_log);
    }
    void add_msg_to_host_output(const juce::MidiMessage& message) override;
    int get_plugin_instance() const override { return plugin_instance; }
    const juce::String& get_storage_root() const override { return storage_root; }
    int get_current_preset() const override;
    void set_current_preset(int n) override;
    juce::AudioProcessorEditor* getActiveEditor() override;
    void set_capabilities() override {}
    void show_tvcontrol_menu() override;
    bool has_completed_init() const override { return init_completed; }
    /** True once a main window ran its start-up: a later window is built again over the
        running engine (a plug-in's editor closed and opened). Message thread. */
    bool window_started = false;
    bool is_ext_app() const override { return ext_app; }
    const Options& get_options() const override { return options; }
    /** The edition's options; set before the window is built (`post_create`). */
    void set_options(const Options& o) { options = o; }
    void setup_data_access() override;
    void data_init_completed() override;
    void gui_creation_completed() override {}
    void complete_init() override;
    void complete_synth_setup(bool force) override;
    juce::String get_cmd_or_ctrl() const override { return "CMD"; }
    bool show_midi_monitor(bool consult_setting) const override;
    juce::String get_app_version() const override;
    void check_for_update(bool manual, bool dry_run) override;
    void check_for_update_in_background(bool manual, bool dry_run) override;
    int get_int_update_ver() const override;
    juce::String get_update_ver() const override;

    virtual void init_app(bool unused) {}
    virtual void setup_seq_motion() {}
    virtual void storage_root_set() {}
    virtual bool selected() { return false; }
    virtual juce::String get_properties_file_name(bool unused) const;

    /** The ".properties" file (the application's settings), null before `init`. */
    juce::PropertiesFile* get_main_properties() { return main_properties.getUserSettings(); }

    AudioProcessor_Base* get_processor() const { return processor; }

    /** The MIDI engine (owned), null until the edition's `init_app` sets it. */
    nep_app::MIDIProcessor_Interface* get_midi_proc() const override { return midi_proc.get(); }
    void set_midi_proc(nep_app::MIDIProcessor_Interface* engine) { midi_proc.reset(engine); }
    /** The MIDI engine as the generic engine class; null without one. */
    nep_midi::MIDIProcessor* get_midi_processor() const;

    // The model. Every pointer may be null; the application object owns what it returns unless
    // said otherwise. Message thread.

    /** The parameter collection (owned), null until the edition's `init_app` sets it. */
    nep_midi::Parameters* get_params() { return params.get(); }
    const nep_midi::Parameters* get_params() const { return params.get(); }
    void set_params(std::unique_ptr<nep_midi::Parameters> collection);

    /** The application's copy of the synth's banks. */
    nep_midi::Presets* get_presets() { return presets.get(); }
    const nep_midi::Presets* get_presets() const { return presets.get(); }
    /** Not used by this edition: always null. */
    nep_midi::Presets* get_multis() { return multis.get(); }
    const nep_midi::Presets* get_multis() const { return multis.get(); }
    /** The set the browser and panels work on (not owned). */
    nep_midi::Presets* get_presets_in_use() { return presets_in_use; }
    const nep_midi::Presets* get_presets_in_use() const { return presets_in_use; }
    /** Null makes the main patch store the set in use again. */
    virtual void set_presets_in_use(nep_midi::Presets* set);
    nep_midi::Presets* get_browser_presets() { return get_presets_in_use(); }
    const nep_midi::Presets* get_browser_presets() const { return get_presets_in_use(); }
    nep_midi::Presets* get_favourites() { return favourites.get(); }
    nep_midi::Presets* get_plugin_favourites() { return plugin_favourites.get(); }
    /** Writes the favourites (not the plug-in ones) to "favourites.xml" in the storage folder. */
    void save_favourites();

    /** The patch database and the multi patch database (the flag has no effect). */
    /** A patch database over the main set's temporary patch 0, not yet loaded; editions add
        their own scan and load functions. */
    virtual std::unique_ptr<BrowserDB> make_browser_db();
    BrowserDB* get_browser_db(bool = false) { return browser_db.get(); }
    const BrowserDB* get_browser_db(bool = false) const { return browser_db.get(); }
    BrowserDB* get_multi_browser_db(bool = false) { return multi_browser_db.get(); }
    const BrowserDB* get_multi_browser_db(bool = false) const { return multi_browser_db.get(); }

    /** The user layouts (owned), made by `init` before the settings file is attached; loaded
        by the page panel. Null before `init`. */
    nep_midi::UserLayout* get_user_layout() const { return user_layout.get(); }

    /** The main window; null without one. */
    nep_app::MainGUI_Interface* get_main_gui_interface() { return main_gui; }
    /** The MIDI engine is given the same window: SysEx-only edits go out as whole patch
        images only while it has one. */
    virtual void set_main_gui(nep_app::MainGUI_Interface* gui);

    //==============================================================================
    // GUI creation (AudioAppGUI.cpp). Message thread.

    /** Builds the main window once (later calls re-attach it to a new editor), puts it into
        `editor` and posts the start-up command. False when the GUI was not built. */
    /** Makes the tuning set (when the engine has none), then the main window. */
    bool post_create(juce::AudioProcessorEditor* editor, bool show);
    /** Destroys the main window, then the look-and-feel (after JUCE's default is reset); the
        next `post_create` builds both again. */
    void destroy_gui();
    static constexpr const char* tuning_set_name = "TuningTables";
    /** The controls show their values as the engine's settings say (the phone and tablet
        forms: as the application's settings say). */
    void show_value_boxes();
    /** The edits of the editor go into the patch image (part 1, instance 0) when the SysEx
        layer has one; the double-click values follow. */
    void select_patch_image();
    /** The edition builds its main window in the first phase (`own_main_window`, then its
        `init`) and finishes it in the second. */
    virtual void create_gui(bool first_phase) { juce::ignoreUnused(first_phase); }
    /** Reads the main window's stored state from the properties file, once for each window: an
        edition whose second phase may save the settings reads it there, before the save, and
        `post_create` reads it otherwise. */
    void restore_main_props();
    /** The main window component (owned, lives until the application object goes). */
    void own_main_window(std::unique_ptr<juce::Component> window);
    juce::Component* get_main_window() const { return main_window.get(); }
    /** The main property holding the zoom of this kind of program. */
    static juce::String zoom_key();
    /** A stored zoom text read as a number: used only when finite, clamped to the zoom
        slider's range (0.5 to 1.5); `fallback` otherwise. */
    static float read_zoom(const juce::String& text, float fallback);
    /** No sequencer is attached in this edition. */
    nep_app::Sequencer_Interface* get_seq() { return nullptr; }
    nep_app::PatternSequencer_Interface* get_pseq() { return nullptr; }

    /** The plug-in state element last stored or restored (owned), null when none. */
    juce::XmlElement* get_plugin_state() { return plugin_state.get(); }
    void set_plugin_state(std::unique_ptr<juce::XmlElement> state) { plugin_state = std::move(state); }

    /** The randomise assignments: none in this edition. */
    juce::StringArray get_rand_assignments() const { return {}; }
    nep_midi::Parameter* get_rand_assignment(const juce::String&, bool) const { return nullptr; }

    /** The edition builds a patch for a slot (caller owns it), or null. */
    virtual nep_midi::Preset* create_new_preset(int index, const juce::String& name, bool set_defaults);
    virtual nep_midi::Preset* create_new_multi(int index, const juce::String& name, bool set_defaults);

    /** Fills the patch stores with init patches, writes the slot files on a first start and
        creates the patch databases. */
    virtual void init_presets(bool set_defaults);
    /** Reads every slot of the main set on the patch loader thread, then (with the flag) enables
        the main window's browser. Returns at once. */
    virtual void load_presets_in_bg(bool enable_browser);
    /** Writes every slot of a set to its own file in the set's folder under the storage root;
        the integers have no effect. Message thread. */
    virtual void save_presets(nep_midi::Presets* set, int = 0, int = 0);
    /** Nothing in the base. */
    virtual void export_user_bank(const juce::String& name, nep_midi::Presets* bank) {}

    /** Loads the stored "current_state" into temporary patch 0, the editor and the synth; true
        once it was sent. */
    bool load_plugin_state() { return load_plugin_state(true); }
    /** The same; without `send` the patch reaches the editor and the host's parameters but not
        the synth, and the loaded flag is left alone. The edition may replace it. */
    virtual bool load_plugin_state(bool send);
    /** A host parameter write the edition handles itself: none. */
    bool host_update(nep_midi::Parameter&, double) override { return false; }

    /** The loader threads ("Load Presets") of the main set and the multi set. */
    nep_midi::PresetLoaderTask& get_preset_loader() { return preset_loader; }
    /** Waits until the initial slot files of a first start are written (at once when none are
        being written). Message thread. */
    void wait_for_slot_files();
    /** Test seam, set before `init`: passed to the first start's slot file writer. */
    std::function<void(size_t)> before_each_slot_file;
    /** The writer of a first start's slot files, null when none was started. */
    nep_midi::SlotFileWriter* get_slot_file_writer() const { return initial_slot_files.get(); }

    /** Per-slot auto-save files instead of the whole-application file. */
    bool separate_patch_files = false;

    /** Finds the synth and opens it on port 0 (the flags have no effect). */
    virtual bool open_initial_midi(bool = false, bool = false, bool = false, bool = false);

    /** A plug-in instance writes nothing into the user's home until it is used (a host's scan
        makes one and drops it): the log keeps its lines in memory, the settings their changes,
        and the first start's library and the storage folder wait. */
    bool are_home_writes_held() const { return home_writes_held.load(); }
    /** The plug-in is used (its editor opened, a host's state restored, a patch or setting
        stored): what waited is written, the library behind the window. Any thread: from
        another one it is done on the message thread. */
    void release_home_writes();

    static juce::Array<nep_app::Skin> m_skins;
    static int m_plugin_instance_count;

    /** The edition's look-and-feel for skin number `skin` (the base makes a plain one). */
    virtual std::unique_ptr<juce::LookAndFeel> create_laf(int skin);
    /** Makes the look-and-feel, gives it the shared colours, installs it as JUCE's default
        (unless "tvcontrol") and keeps it; returns it. Message thread. */
    juce::LookAndFeel* init_laf();
    /** The look-and-feel made by `init_laf`, null before. */
    juce::LookAndFeel* get_laf() const { return laf.get(); }

    /** Appends every available skin to the list, given the plug-in flag and the button corner
        size; filled by the GUI unit when the program loads, empty until then. */
    using Skin_Factory = std::function<void(juce::Array<nep_app::Skin>&, bool plugin, int corner_size)>;
    static Skin_Factory& skin_factory();

    //==============================================================================
    // Plug-in state (AudioAppPluginState.cpp) and auto-save (AudioAppAutoSave.cpp).
    // Message thread; a host may also call the plug-in state operations on its own thread.

    /** Fills the host state root: "current_state" (when the main set has a temporary patch 0),
        "per_instance" and "favourites". False without a main patch store or MIDI engine. */
    virtual bool store_plugin_state(juce::XmlElement& root);
    /** Applies a host state root; the patch only with `load_current_patch`. Returns the
        plug-in-loaded-state flag; the last argument has no effect. */
    virtual bool restore_plugin_state(const juce::XmlElement& root, bool load_current_patch, bool = true);
    /** Sets the host parameters that no patch carries from a state's "host_controls"; a name
        that is none of them, or a value outside its range, is passed over. */
    void restore_host_controls(const juce::XmlElement& controls);

    /** Whether `store` and `restore` carry the ".properties" settings block. */
    void set_include_settings(bool on) override { include_settings = on; }
    void set_include_settings_on_load(bool on) override { include_settings_on_load = on; }
    /** A key that a whole-application file may set: one the application itself writes, never
        one that names a file, a folder or the update service. */
    static bool is_restorable_setting(const juce::String& key);

    /** Writes the changed slot (-1: all slots) to its own file, or falls back to `do_auto_save`.
        False when refused (start-up not complete, performance mode). */
    bool do_auto_save_new(int slot, bool settings_only, bool whole_file_allowed,
                          bool slot_files_forced) override;
    /** Writes the settings to the ".properties" file, or the whole state to "auto_save.xml";
        the last two arguments have no effect. */
    bool do_auto_save(bool settings_only, bool = true, bool = false) override;
    bool save_slot(int slot, bool whole, juce::String& failed) override;
    /** Writes the sequencer state to "seq_auto_save.xml" when a sequencer is attached. */
    bool do_seq_auto_save(bool only_with_patch_files) override;

protected:
    /** The main window's browser switch, reached once the patch loader has read every slot
        (on the loader thread). */
    virtual void enable_browser();

    void hiResTimerCallback() override {}
    void handleAsyncUpdate() override {}

    /** Properties-file options of the program's settings files. */
    static juce::PropertiesFile::Options properties_options(const juce::String& name,
                                                            const juce::String& suffix);

    juce::String storage_root;
    int plugin_instance = 0;
    bool data_access_set_up = false;
    bool synth_set_up = false;
    std::mutex setup_lock;
    AudioProcessor_Base* processor;
    juce::String version;
    Options options;
    std::unique_ptr<nep_app::AppState> app_state;
    std::unique_ptr<nep_app::MIDIProcessor_Interface> midi_proc;
    bool ext_app = false;
    int ext_app_number = -1;
    bool require_parameters = true;
    bool plugin_state_loaded = false;
    juce::String loaded_preset_name;
    nep_app::Settings_Files main_properties;
    bool init_completed = false;
    std::unique_ptr<nep_app::UpdateCheck> update_check;
    juce::String operation_mode;

    // The model (see the accessors). Destroyed in the order of the destructor, not of these
    // declarations.
    std::unique_ptr<nep_midi::Parameters> params;
    std::unique_ptr<nep_midi::Presets> presets;
    std::unique_ptr<nep_midi::Presets> multis;
    std::unique_ptr<nep_midi::Presets> favourites;
    std::unique_ptr<nep_midi::Presets> plugin_favourites;
    nep_midi::Presets* presets_in_use = nullptr;
    nep_midi::PresetLoaderTask preset_loader;
    nep_midi::PresetLoaderTask multi_loader;
    std::unique_ptr<BrowserDB> browser_db;
    std::unique_ptr<BrowserDB> multi_browser_db;
    nep_app::MainGUI_Interface* main_gui = nullptr;
    bool main_props_restored = false; // for the window in `main_gui`
    std::unique_ptr<juce::Component> main_window;
    std::unique_ptr<juce::LookAndFeel> laf; // released after JUCE's default is reset
    std::unique_ptr<juce::XmlElement> plugin_state;
    std::unique_ptr<nep_midi::UserLayout> user_layout;
    bool data_initialised = false;
    bool multis_initialised = false;

    // Plug-in state and auto-save.
    /** The multi set is the one being edited (the main window's section selector sets it). */
    bool multi_set_in_use = false;
    bool include_settings = false;
    bool include_settings_on_load = false;
    /** Writes the slots `first` .. `last` of a set to their files in `folder`; a slot not read
        from its existing file yet is skipped, since the file already holds it. */
    void write_slot_files(nep_midi::Presets& set, const juce::File& folder, int first, int last);
    /** Makes the set's folder complete at any start: removes temporary files an interrupted
        write left and has the file of every slot that has none written (never over an existing
        one) from the slot's patch in memory, which is its init patch. These placeholders are
        written behind the window by `initial_slot_files`, as at a first start. */
    void create_missing_slot_files(nep_midi::Presets& set);
    /** A first start's slot files: the set's folder is made at once, its files are written
        behind the window by `initial_slot_files` from the initial patch of each slot, which is
        the slot's content meanwhile (marked read). */
    void write_initial_slot_files(nep_midi::Presets& set);
    /** Starts `initial_slot_files` on the slots `indices` of `set`, whose init patches become
        their content meanwhile (marked read). */
    void write_placeholders(nep_midi::Presets& set, const juce::File& folder, const std::vector<int>& indices);
    /** The tuning set: a scratch table and `tuning_tables` slots, each read from the settings. */
    void create_tuning_presets(nep_midi::MIDIProcessor& engine);
    std::unique_ptr<nep_midi::SlotFileWriter> initial_slot_files;
    /** Expires with the application object: a failure report posted by the writer checks it. */
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    /** The storage folder cannot be written: the user was told once at start, later write
        failures are only logged. */
    bool storage_read_only = false;
    /** A settings or patch file read at start that cannot be read is kept aside (".bad") and
        logged; the start goes on with defaults. A settings file is also told to the user. */
    void keep_aside_if_unreadable(const juce::File& file, bool settings);
    /** A file or folder of the auto-save could not be written (`why`; `what`: "the patch"):
        noted for `save_slot`, logged, and shown unless the user knows already or the caller
        reports it itself. */
    void write_failed(const juce::File& file, nep_app::Write_Result why = nep_app::Write_Result::cannot_open,
                      const juce::String& what = {});
    /** The folder, created when missing; false (reported) when it cannot be. */
    bool make_folder(const juce::File& folder);
    /** What a failed settings write did not save. */
    static constexpr const char* settings_what = "the settings";
    bool save_reports_held = false;
    /** Why the first write of a `save_slot` failed: the file that cannot be written, or that the
        disk is full. */
    juce::String failed_reason;
    /** Removes the temporary files that writes interrupted in an earlier run (a crash, a kill)
        left in the folders the program writes. */
    void remove_interrupted_writes();
    /** Checks that the storage folder can be written; tells the user once when it cannot. */
    void check_storage_writable();
    /** The start-up window bounds from the primary display, once, when `init` left them to be
        found (a plug-in finds them when its window is built). */
    void find_startup_bounds();
    bool startup_bounds_pending = false;

    std::atomic<bool> home_writes_held{ false };
    /** Slots without a file were found while writes were held: written once they are not. */
    bool slot_files_pending = false;
    /** A first start's files of a set whose folder does not exist: every slot, behind the
        window when the set has one file per slot. */
    void write_first_start_files(nep_midi::Presets& set);

    /** Controls bound before a forced set-up, by parameter name, bound again after it. */
    std::map<juce::String, juce::Component*> bound_controls;

    /** Where randomise finds the patch set in use and the patch database: made again whenever
        the set in use or its patches change. */
    std::unique_ptr<nep_midi::Patch_Set_Access> patch_set_access;
    std::unique_ptr<nep_midi::Patch_Database_Access> patch_database_access;
    void refresh_patch_sources();
    /** The parameter rebuild of `complete_synth_setup`, under `Parameters::m_mutex`. */
    void rebuild_parameter_maps();
    /** The randomise and morph exclusions of the settings. */
    void apply_exclusions();
    /** The virtual macros take patch 0's settings, once at set-up. */
    void load_start_vmacros();
};
/** The application object behind an interface pointer; null for another kind or null. */
inline AudioApp_Base* app_base_of(nep_app::AudioApp_Interface* a)
{
    return dynamic_cast<AudioApp_Base*>(a);
}
} // namespace nep_audio_app
