#pragma once

// The patch panel: picks and steps through the slots of one patch store and offers the store,
// transfer and file operations on them. The main window builds one for the synth's store; the
// tuning page builds one for its tables. A host fills an `Options` record and binds its store
// with `set_presets`; the panel then follows the store's current slot.
//
// Threads: message thread, except `set_selected_preset`, `show_needs_send` and `post_command`
// (any thread; they read the store's size and `current_index`, an atomic, and post work) and the
// SysEx callbacks, which arrive on the MIDI input thread: `sl_set_preset_name` writes the
// current name under `name_lock`; `sl_tuning_table_received` reads the atomics `tuning_mode`
// and `dirty_shown` and posts. Posted work holds the panel's `alive` token and is dropped once
// the panel is gone.
#include "app/Dialogs.h"
#include "gui/panels/UIComponent_Base.h"
#include "gui/patches/PresetViewer.h"
#include "gui/widgets/MultiCombo.h"
#include "gui/widgets/MyTextButton.h"
#include "midi/params/ParameterSupport.h"
#include "midi/params/Parameters.h"
#include "midi/patches/Presets.h"
#include "midi/sysex/SysexProcessor.h"

#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace nep_app
{
class Presets_Interface;
}

namespace nep_gui
{
/** Shared by the patch panel and the main window: set once the touch forms' patch pages have
    been shown; then the bank-load button is no longer a toggle. Message thread. */
inline bool presets_use_tablet_browser = false;

class Presets_UI : public UIComponent_Base,
                   public juce::ComboBox::Listener,
                   public juce::Button::Listener,
                   public nep_midi::Parameters::Listener,
                   public nep_midi::Sysex_Processor::Listener,
                   public juce::DragAndDropContainer
{
public:
    /** What a host asks of its panel. Copied member by member. */
    struct Options
    {
        struct ExtraItem
        {
            juce::String text;
            std::function<void()> action;
            bool with_patch_items = false; // true: among the single-patch entries at the top
        };

        bool has_fetch = true;
        bool has_store = true;
        bool has_store_to = true;
        bool has_upload = true;
        bool offer_burn = false;
        bool has_send = false;
        bool has_row_gap = true;
        bool has_sysex_files = true;
        bool has_sysex_bank_save = true;
        bool has_audition = true;
        bool has_init = true;
        bool has_load_save = false;
        bool audition_xml_files = false;
        bool has_extract_sounds = false;
        bool has_backup = false;
        bool has_restore = false;
        bool upload_whole_banks = false;
        bool bar_store_to = false;
        bool bar_load_save = false;
        bool fetch_all_at_once = false;
        bool full_auto_save = false;
        bool tuning_mode = false;
        bool has_load_patch_item = true;
        bool has_load_folder_item = true;
        int first_patch_number = 1; // -1: the grid's own numbering
        int drag_button_count = 0;
        int patches_per_fetch = 1;
        int patches_per_bank_upload = 1;
        juce::String custom_patch_load_text;
        juce::String custom_bank_load_text;
        juce::String custom_bank_save_text;
        bool custom_bank_load_flag = true;
        bool custom_bank_save_flag = false;
        std::function<bool(std::function<void(bool)>)> change_guard;
        std::function<bool(nep_midi::Preset*)> custom_patch_loader;
        std::function<bool(nep_midi::Presets*, int bank)> custom_bank_loader;
        std::function<bool(nep_midi::Presets*, int bank)> custom_bank_saver;
        std::vector<ExtraItem> load_items;
        std::vector<ExtraItem> save_items;

        void add_load_item(const juce::String& text, std::function<void()> action, bool with_patch_items);
        void add_save_item(const juce::String& text, std::function<void()> action, bool with_patch_items);
    };

    /** Menu result of the extra entry at position i. */
    static constexpr int extra_item_base = 1000;

    /** Command messages; any thread may post them (`post_command`). */
    enum Command
    {
        cmd_reload = 0,
        cmd_refresh_names = 1,
        cmd_show_dirty = 3,
        cmd_clear_dirty = 4,
        cmd_show_progress = 5
    };

    // The discard question.
    static constexpr const char* discard_title = "Discard Changes - ";
    static constexpr const char* discard_message =
        "Changes made to this patch will be discarded if you continue";
    static constexpr const char* ignore_discard_setting = "ignore_discard_changes";
    static constexpr const char* no_synth_port_text =
        "No MIDI port is open for the synth: choose it under \"Synth MIDI\" on the settings page.";
    enum Discard_Answer
    {
        discard_ok = 0,
        discard_cancel = 1,
        discard_dont_ask = 2
    };

    /** Every child, in member order; `gap` is the empty cell of the desktop block. */
    enum class Child
    {
        preset_selector,
        store,
        store_to,
        load_bank,
        save_bank,
        load_sysex_patch,
        save_sysex_patch,
        load,
        save,
        init,
        fetch,
        extract_sounds,
        extract_pattern,
        next,
        prev,
        upload,
        send,
        load_sysex_bank,
        save_sysex_bank,
        audition,
        upload_all,
        fetch_all,
        init_all,
        patch_number_label,
        tablet,
        reload,
        backup,
        restore,
        bank_selector,
        upload_patch_selector,
        upload_bank_selector,
        viewer,
        gap,
        count
    };
    static constexpr int child_count = (int) Child::count;

    enum class Form
    {
        desktop,
        tablet,
        phone
    };

    /** Everything the layout and the visibility rules read. */
    struct Layout_State
    {
        Form form = Form::desktop;
        bool expanded = false;
        bool bar_mode = false;
        bool use_banks = false;
        bool performance = false;            // "tablet_perform" with "has_performance_mode"
        bool combine_preset_buttons = false; // switch
        bool has_backup_restore = false;     // switch
        Options options;

        bool mobile() const { return form != Form::desktop; }
    };

    /** Visibility per child; empty: the rules leave the child as it is. */
    using Visibility = std::array<std::optional<bool>, child_count>;

    /** The rules in order, later ones overriding earlier ones; `first_group_only`: rules 1 to
        13, which hold on every form. */
    static Visibility child_visibility(const Layout_State& s, bool first_group_only);

    /** One cell of an arrangement. */
    struct Item
    {
        Child child = Child::gap;
        float grow = 1.0f;
        float min_w = -1, max_w = -1, min_h = -1, max_h = -1; // -1: the toolkit's default
        float left = 0, right = 0, top = 0, bottom = 0;
    };

    /** A row (or the single column) of an arrangement, with its own values as an item. */
    struct Line
    {
        std::vector<Item> items;
        Item as_item; // grow, limits and margins of the line inside the arrangement
    };

    enum class Arrangement_Kind
    {
        mobile_expanded,
        mobile_bar,
        mobile_row,
        desktop_bar,
        desktop_block
    };

    struct Arrangement
    {
        Arrangement_Kind kind = Arrangement_Kind::desktop_block;
        bool column = false; // the lines are stacked; else one line fills the area
        std::vector<Line> lines;

        /** Whether `c` has a cell. */
        bool places(Child c) const;
    };

    /** The arrangement of the state; every item present in it has a cell. */
    static Arrangement arrangement(const Layout_State& s);

    /** Pages of the name grid of the touch forms for a store of capacity `max_size`. */
    static int viewer_pages(int max_size, Form form);

    /** Columns and rows of the patch selector's grid for `n` entries. */
    static std::pair<int, int> name_grid_dims(int n, Form form, bool tuning_mode);

    /** Columns and rows of the upload patch selector's grid for `n` cells. */
    static std::pair<int, int> upload_grid_dims(int n) { return { 8, juce::jmin(16, (n + 7) / 8) }; }

    /** Columns and rows of the morph and randomise patch selectors for `n` labels. */
    static std::pair<int, int> morph_grid_dims(int n);

    /** Text colour of a selector whose background is `background`. */
    static juce::Colour selector_text_colour(juce::Colour background);

    /** Slots per bank of a store: capacity / banks, 0 without banks. */
    static int per_bank(int capacity, int banks) { return banks == 0 ? 0 : capacity / banks; }

    //==========================================================================================

    /** The main window's panel for the application's main store (may be null). */
    Presets_UI(nep_app::Presets_Interface* presets, bool = false);
    /** The tuning page's panel of `total` slots. */
    Presets_UI(int total, int, int, bool = false);
    ~Presets_UI() override;

    void init(int total, int banks, int write_banks, bool = false);
    void set_use_banks(bool use_banks, bool = false);

    void paint(juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override {}
    void handleCommandMessage(int command) override;
    void set_child_visibility() override;
    std::vector<int> perform_layout(int mode) override;
    bool long_press_clicked(juce::Component* component) override;
    bool option_button_clicked(juce::Component*, const juce::String&) override { return false; }
    void perform_flex_layout() override;
    void setup_flex(bool) override {}
    void set_expanded(bool expanded);

    // Binding and names.
    void set_presets(nep_midi::Preset::Listener* listener, bool notify, nep_midi::Presets* store, int,
                     const Options& options, const juce::String& filter = {}, bool = false);
    void set_preset_names(bool with_slots);
    void update_preset_name(const juce::String& name, int index, bool = false);
    /** The selectors list the store's names anew, the selection kept; the name of the patch in
        the editor stays, since that patch may not be the slot's any more. */
    void show_slot_names();
    void add_extra_items(juce::PopupMenu& menu, const std::vector<Options::ExtraItem>& items, bool = false);

    // nep_midi::Sysex_Processor::Listener (MIDI input thread possible)
    void sl_set_preset_name(const juce::String& name) override;
    void sl_handle_incoming_sysex(int, const juce::uint8*, int, juce::WaitableEvent*) override {}
    void sl_tuning_table_received(int slot) override;

    // Selection.
    void comboBoxChanged(juce::ComboBox* box) override;
    void buttonClicked(juce::Button* button) override;
    void inc_preset(bool whole_bank);
    void dec_preset(bool whole_bank);
    void load_preset(int index, bool load_parameters, bool gui_flag, bool select);
    /** Shows `slot` selected: switches the bank selector to its bank (in bank mode) and selects
        its entry, without loading or notifying. */
    void select_slot(int slot);
    /** The patch in the editor now lives in `slot` (stored there, or moved there by a swap in
        the organiser or the audition): that slot becomes the current one and shows selected;
        nothing is loaded. */
    void show_editor_patch_at(int slot);
    /** Any thread. */
    void set_selected_preset(int index, bool load_directly, bool refresh_names);
    void can_change_preset(std::function<void(bool)> k);
    void show_needs_send(bool needs_send);

    // nep_midi::Parameters::Listener
    void pl_parameter_updated(const nep_app::Parameter_Interface*) override {}
    void pl_show_dirty(bool dirty, nep_app::Parameter_Interface* parameter) override;
    /** Asks for the Store buttons' mark (message thread). The mark is set on a later turn of the
        loop, to what was asked last: asks from the collection and from the window, posted in
        any order, end with the latest. */
    void ask_dirty_mark(bool dirty);

    // Storing and renaming.
    /** Opens the store prompt for `slot` (-1: the current slot); "Ok" stores under the entered
        name. */
    void store_preset(int slot, bool to_user_bank);
    /** Stores the sound under `name` at once (-1: the current slot). False, after telling the
        user, when the slot's file could not be written: the slot, the name and the marks stay as
        they were. */
    bool store_preset(const juce::String& name, int slot, bool to_user_bank);
    /** Stores the current patch into `slot` under its name and ends the store-armed state. */
    void store_to(int slot);
    /** The rename prompt for a name the name field of `image` holds (null: any name), at most
        `max_chars` long (0: the field's length); `on_ok` gets the entered text, held to both. */
    void get_preset_name(const juce::String& title, int max_chars, const nep_midi::Sysex_Buffer* image,
                         std::function<void(const juce::String&)> on_ok);
    void store_popup_menu();
    /** The Store menu's entries; `name` is the one entry 1 stores under. */
    juce::PopupMenu build_store_menu(const juce::String& name);
    void store_menu_chosen(int result, const juce::String& name);
    /** The store's image whose name field a stored name goes into; null when unknown. */
    const nep_midi::Sysex_Buffer* store_name_image();
    /** A prompt's field `field` for a patch name that the name field of `image` holds (null:
        any name): its length and characters only, a caption that says so, and `initial` held
        to them, so that what the prompt shows is what is stored and sent. */
    static nep_app::Dialogs::TextField patch_name_field(const juce::String& field,
                                                        const juce::String& initial,
                                                        const nep_midi::Sysex_Buffer* image);
    /** The caption of such a field: "Up to 17 characters: A-Z, a-z, 0-9, blanks and punctuation". */
    static juce::String name_rule_text(int max_chars, bool plain_characters);
    /** The name a store offers: the status bar's while it shows another one, else the current. */
    juce::String store_default_name();

    static constexpr const char* store_prompt_message = "Please enter name";
    static constexpr const char* store_prompt_field = "Patchname";
    static constexpr const char* rename_prompt_message = "Please enter new name";
    static constexpr const char* rename_prompt_field = "Name";
    static constexpr int store_menu_store = 1;
    static constexpr int store_menu_rename = 3;
    static constexpr int store_menu_slot_base = 100;
    static constexpr int store_menu_user_base = 100000;

    /** The organiser's user bank (not owned; null while there is no organiser) and the
        operation that writes its file. */
    nep_midi::Presets* user_bank = nullptr;
    std::function<void()> store_user_bank;

    // Patch and bank files.
    void load_popup_menu();
    void save_popup_menu();
    juce::PopupMenu build_load_menu();
    juce::PopupMenu build_save_menu();
    void load_menu_chosen(int id);
    void save_menu_chosen(int id);
    void show_files_menu(juce::PopupMenu menu, bool save);
    void files_menu_chosen(int id, bool save);
    void add_bank_submenu(juce::PopupMenu& menu, const juce::String& text, int base, bool with_all);
    void process_load_preset(bool xml);
    void process_save_preset(bool xml);
    void process_load_bank(bool xml, bool folder, int bank);
    void process_save_bank(bool xml, bool folder, int bank);

    // Buttons and tools.
    void show_audition();
    /** The filter text the audition gets: empty unless the options ask for XML files. */
    juce::String audition_filter() const;
    void send_current();
    void restore_backup();
    static constexpr const char* restore_title = "Restore Backup";
    static constexpr const char* restore_failed_text = "Failed to complete sysex dump to ";
    static constexpr const char* extract_title = "Extract Sounds";
    /** Hands a chosen backup file to the bulk task's checked dump replay. */
    void restore_dump(juce::MemoryBlock dump);
    /** The end of a restore: the window hears of a completed one, a cancelled one is reported. */
    void restore_done(bool completed, const juce::MemoryBlock& dump);
    /** The end of a sound extraction: `n` sounds were extracted. */
    void extract_sounds_done(int n);
    /** The fetch, upload and initialise buttons. */
    void transfer_button_clicked(juce::Button* button, bool cmd);

    /** Posts a command message; any thread. */
    void post_command(int command);
    /** Shows a menu of the panel; `chosen` gets its result once the menu window has gone, so
        that a question it opens is never drawn over the menu. Dropped when the panel goes. */
    void show_menu(juce::PopupMenu menu, std::function<void(int)> chosen);

    // Transfers: fetching, uploading and initialising (Presets_UITransfer.cpp). The menus are
    // built by the `*_menu` functions and answered by the `*_menu_result` ones.
    static constexpr const char* init_word = "Init ";
    static constexpr const char* upload_notice_setting = "derid_upload_shown";
    static constexpr const char* upload_notice_title = "Patch Upload";
    static constexpr const char* uploading_title = "Uploading patches";
    static constexpr int upload_slot_base = 100000; // Upload menu: 100000 + slot
    static constexpr int upload_bank_base = 100;    // Upload menu: 100 x (source + 1) + target

    juce::PopupMenu fetch_menu();
    void fetch_menu_result(int result);
    void fetch_popup_menu();
    /** Fetches the synth's current patch, a bank (`bank` >= 0) or the whole store (`all`). */
    void fetch_patch(bool all, int bank);

    juce::PopupMenu upload_menu();
    void upload_menu_result(int result);
    void upload_popup_menu();
    /** Uploads the current slot; the argument is not read. */
    void upload_request(int = 0);
    /** `slot`: destination inside its bank in bank mode, else absolute, -1 = the upload
        selector's; `bank`: source bank of a bank upload; `target_bank`: destination bank. */
    void upload_patch(bool all, int slot, int bank, int target_bank, std::vector<int> slots);
    /** The editor's sound to one device slot, off the message thread behind the progress
        window. */
    void upload_single(int slot, int bank, bool burn);
    void upload_multiple(int bank, int target_bank, std::vector<int> slots, bool burn);

    juce::PopupMenu init_menu();
    void init_menu_result(int result);
    void init_popup_menu();
    void init_patch(bool all, int bank, std::vector<int> slots, std::function<void()> done);
    /** Resets slot `slot` (-1: the current one) to the default sound and loads it. */
    void init_single_patch(int part, int slot);

    /** The synth's name as the settings hold it. */
    juce::String device_name();
    /** What a transfer's failure message adds when the synth's port is not open both ways:
        the likely cause. Empty when it is open. */
    juce::String transfer_failure_cause();

    /** The state the layout reads now. */
    Layout_State layout_state();
    /** The child component of `c`; null for the gap. */
    juce::Component* child(Child c);

    juce::String get_current_name() const;
    /** `of_slot`: the name is the current slot's (a refill of the names renews it), not that of
        a patch of no slot the editor took (the synth's, a file's), which a refill keeps. */
    void set_current_name(const juce::String& name, bool of_slot = true);
    /** The window was built again over a running engine: the panel shows and holds `slot`, the
        one the engine plays, with the name `name` of the sound in the editor (the set's own
        current slot is the one the build made current); nothing is loaded. */
    void hold_slot(int slot, const juce::String& name);
    const Options& get_options() const { return options; }
    nep_midi::Presets* get_presets() const { return presets; }

    //==========================================================================================
    nep_midi::Preset::Listener* preset_listener = nullptr; // not owned
    std::function<bool(std::function<void(bool)>)> change_guard;

protected:
    Options options;
    nep_midi::Presets* presets = nullptr; // not owned

public:
    PresetViewer viewer;
    nep_app::Presets_Interface* app_presets = nullptr; // not owned
    int num_banks = 1;
    int num_write_banks = -1;
    bool use_banks = true;
    bool use_banks_requested = true;
    bool show_progress = false;
    int presets_per_bank = -1;
    bool expanded = false;
    /** Touch forms: "Store To" in the expanded view arms the next viewer press to store. */
    bool store_armed = false;
    bool bar_mode = false;
    std::atomic<bool> dirty_shown{ false }; // read by the SysEx callbacks
    std::atomic<bool> dirty_asked{ false }; // the mark last asked for (ask_dirty_mark)
    bool dirty_mark_posted = false;         // an ask's refresh is on its way
    bool needs_send_shown = false;
    std::atomic<int> current_index{ -1 }; // read by set_selected_preset on other threads
    int current_bank = 0;
    int sysex_cat = -1;
    int part_index = -1;
    int synth_instance = -1;
    bool names_with_slots = true;

    MultiCombo preset_selector{ "PresetNames" };
    MyTextButton store_button{ "Store", nullptr };
    MyTextButton store_to_button{ "Store To", nullptr };
    MyTextButton load_bank_button{ "Load Bank", nullptr };
    MyTextButton save_bank_button{ "Save Bank", nullptr };
    MyTextButton load_sysex_patch_button{ "Load Sysex Patch", nullptr };
    MyTextButton save_sysex_patch_button{ "Save Sysex Patch", nullptr };
    MyTextButton load_button{ "Load", nullptr };
    MyTextButton save_button{ "Save", nullptr };
    MyTextButton init_button{ "Init", nullptr };
    MyTextButton fetch_button{ "Fetch", nullptr };
    MyTextButton extract_sounds_button{ "Extract Sounds", nullptr };
    MyTextButton extract_pattern_button{ "Extract Pattern", nullptr };
    MyTextButton next_button{ "+", nullptr };
    MyTextButton prev_button{ "-", nullptr };
    MyTextButton upload_button{ "Upload", nullptr };
    MyTextButton send_button{ "Send", nullptr };
    MyTextButton load_sysex_bank_button{ "Load Sysex Bank", nullptr };
    MyTextButton save_sysex_bank_button{ "Save Sysex Bank", nullptr };
    MyTextButton audition_button{ "Audition", nullptr };
    MyTextButton upload_all_button{ "Upload All", nullptr };
    MyTextButton fetch_all_button{ "Fetch All", nullptr };
    MyTextButton init_all_button{ "Init All", nullptr };
    juce::Label patch_number_label{ "Patch Num", "0" };
    MyTextButton tablet_button{ "Tablet", nullptr };
    MyTextButton reload_button{ "Reload", nullptr };
    MyTextButton backup_button{ "Backup", nullptr };
    MyTextButton restore_button{ "Restore", nullptr };
    MultiCombo bank_selector{ "PresetBanks" };
    MultiCombo upload_patch_selector{ "UploadPreset" };
    MultiCombo upload_bank_selector{ "UploadBank" };

private:
    /** Hands the long presses of the touch forms to `long_press_clicked`. */
    struct Long_Press_Forwarder : Touch_Base::Listener
    {
        explicit Long_Press_Forwarder(Presets_UI& p) : panel(p) {}
        void long_press_clicked(juce::Component* c) override { panel.long_press_clicked(c); }
        void long_press_released(juce::Component* c) override { panel.long_press_released(c); }
        void option_button_clicked(juce::Component* c, const juce::String& o) override
        {
            panel.option_button_clicked(c, o);
        }
        Presets_UI& panel;
    };

    void construct(int total, int banks, int write_banks);
    void fetch_completed(bool ok, int steps, int bank, bool had_browse, int last_index);
    void init_completed(bool ok, bool had_browse, const std::function<void()>& done);
    void refresh_patch_browser(bool had_browse);
    void single_upload_completed(int destination, bool ok);
    /** The synth's current patch into the editor, said when it does not come. */
    void fetch_single();
    /** Says that the patch in `slot` did not come from the synth. */
    void fetch_single_failed(int slot);
    /** How many requests a fetch of a bank (or of every slot) takes. */
    int fetch_steps(bool in_bank) const;
    /** Says that several patches did not go to the synth. */
    void upload_multiple_failed();
    /** False, after telling the user, when the upload's destination bank is not writable. */
    bool upload_bank_writable(int target_bank);
    /** The one-time notice before the first upload, then `then`. */
    void show_upload_notice(std::function<void()> then);
    bool has_patch_browse();
    void apply_visibility(const Visibility& v);
    void perform_arrangement(const Arrangement& a, juce::Rectangle<int> area);
    void set_up_viewer();
    void finish_touch_layout();
    void set_mark(MyTextButton& b, bool marked);
    void show_dirty(bool dirty);
    void step(bool up, bool whole_bank);
    void selection_job(int index, bool load_directly);
    void patch_selected();
    void bank_selected();
    void tell_new_slot(int slot);
    void follow_upload_selectors();
    void install_selection_guards();
    void fill_selector_grid(MultiCombo& box, int columns, int rows, const juce::StringArray& items);
    /** Fills the randomise and morph panels' preset selectors, or with `keep_choices` only
        gives their items the new texts. */
    void fill_morph_and_rand(const juce::StringArray& labels, bool keep_choices = false);
    /** Slot and name of every patch of the set, as the preset selectors list them. */
    juce::StringArray morph_and_rand_labels() const;
    /** The patch selector's entries from the store; `take_current_name`: the current slot's
        name becomes the name of the patch in the editor. */
    void fill_names(bool with_slots, bool take_current_name);
    juce::String slot_label(int slot) const;
    juce::Component* grid_host();
    nep_midi::Parameters* parameters();
    nep_app::AppState* state() { return get_app_state(); }
    bool mobile() const;

    /** The steps of loading a bank after the change guard; `custom` lets the host's loader
        take a SysEx bank file with `custom_bank`. */
    void load_bank_steps(bool xml, bool folder, int bank, bool browse, bool custom, int custom_bank);
    void save_bank_steps(bool xml, bool folder, int bank, int first, int count, bool custom);
    /** The store prompt; `on_stored` runs after an accepted store. */
    void open_store_prompt(int slot, bool to_user_bank, std::function<void()> on_stored);
    void apply_loaded_patch(nep_midi::Preset& patch, bool xml);
    void apply_current_after_bank_load();
    void refresh_browser(bool browse);
    void bank_button_load(bool cmd, bool shift);
    void bank_button_save(bool cmd, bool shift);
    int shown_bank();
    nep_midi::Preset* scratch_patch();
    void capture_sound(nep_midi::Preset& patch);

    Long_Press_Forwarder long_press_forwarder{ *this };
    mutable juce::CriticalSection name_lock;
    juce::String current_name;              // guarded by name_lock
    bool name_of_slot = true;               // current_name is the current slot's; name_lock
    static bool showing_dialog;             // the discard question is on screen; message thread
    std::atomic<bool> tuning_mode{ false }; // the options' flag, for the SysEx callbacks
    nep_midi::Sysex_Processor* sysex_listened = nullptr;
    nep_midi::Parameters* params_listened = nullptr;
    nep_midi::Alive_Token alive; // posted work holds a weak reference to it
    // Follows the bound store's names, whoever renames its slots.
    nep_midi::Presets::Names_Watch names_watch{ [this] { show_slot_names(); } };
};
} // namespace nep_gui
