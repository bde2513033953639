#pragma once

// The main window: the edition-independent top-level editor component. The edition derives its
// own window from it, builds it in the application's `create_gui`, then calls `init`; the
// application then calls `post_create` and posts the start-up command (-100, or -106 in a
// plug-in). The panels use its lists of panels, sections and section titles, and the
// edition-wide overrides for section controls.
//
// Message thread only. Work from other threads reaches the window as command messages; posted
// calls hold a SafePointer, so the window may be destroyed first (an editor closed, the program
// quitting) and the MIDI engine and the parameters outlive it.
#include "app/BrowserDB_Interface.h"
#include "app/MainGUI_Interface.h"
#include "gui/keyboard/Keyboard.h"
#include "gui/keyboard/Tuning.h"
#include "gui/main/AlphaEffect.h"
#include "gui/main/Keyboard_Output.h"
#include "gui/main/MainWindowRules.h"
#include "gui/main/PatchInfoDisplay.h"
#include "gui/main/SubPanel.h"
#include "gui/main/SynthMain_Base.h"
#include "gui/panels/Selector_Base.h"
#include "gui/panels/UIComponent_Base.h"
#include "gui/perform/PerformanceMixer.h"
#include "gui/patches/Favourites.h"
#include "gui/patches/HoverArrowKeys.h"
#include "gui/patches/PresetBrowser.h"
#include "gui/perform/MorphControls.h"
#include "gui/perform/PerformanceView.h"
#include "gui/perform/MotionLanes.h"
#include "gui/perform/PerformControls.h"
#include "gui/perform/RandControls.h"
#include "gui/perform/VMacros.h"
#include "gui/perform/VMods.h"
#include "gui/perform/XYPanel.h"
#include "gui/setup/MIDI_Monitor.h"
#include "gui/setup/SysexTesterTask.h"
#include "gui/widgets/MultiCombo.h"
#include "gui/widgets/MyTextButton.h"
#include "gui/widgets/UIControl.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameters.h"
#include "midi/patches/Preset.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>

namespace nep_audio_app
{
class BrowserDB;
}

namespace nep_gui
{
class UIComponent_Section;
class Presets_UI;
class Audition;
class CustomLayout;
class Setup;

class MainGUI_Base : public UIComponent_Base,
                     public nep_app::MainGUI_Interface,
                     public juce::Button::Listener,
                     public juce::Timer,
                     public nep_midi::Preset::Listener,
                     public nep_midi::Parameters::Listener,
                     public UIControl::Listener,
                     public XYPanel::Listener
{
public:
    /** What the edition asks of the window; kept as a copy. */
    struct Options
    {
        bool has_keyboard = false;
        bool has_drumpads = false;
        bool offer_control_all = false;
        bool offer_both = false;
        bool offer_midi_monitor = false;
        bool offer_macro = false;
        bool offer_mod = false;
        int virtual_colour = 0; // index into the application state's part colours
        int num_instances = 1;
        int first_part = 0;
        Keyboard::KeyboardOptions keyboard_options;
        Keyboard::DrumpadOptions drumpad_options;
        juce::StringArray part_names;

        /** The name of part `i`; "Part A", "Part B" ... beyond the names given. */
        juce::String get_part_name(int i) const;
    };

    /** One line of the help page. */
    struct HelpEntry
    {
        juce::String text; // as painted, number included
        int x = 0;
        int y = 0;              // before the status-bar offset of the painter
        bool highlight = false; // green instead of white
    };

    /** Command messages the window posts itself or receives. */
    enum Command
    {
        cmd_update_envelope = -108,
        cmd_enable_browser = -107,
        cmd_take_host_values = -106,
        cmd_refresh_patch_names = -105,
        cmd_refresh_monitor = -104,
        cmd_update_dynamic_content = -103,
        cmd_apply_zoom = -102,
        cmd_fetch_complete = -101,
        cmd_start_up = -100
    };

    static constexpr const char* component_name = "Main_GUI";
    static constexpr int timer_period_ms = 50;
    static constexpr int autosave_delay_ms = 300;
    static constexpr int value_listener_ticks = 20;
    static constexpr const char* version_run = "2.1.1";
    static constexpr const char* no_startup_help_text = "Don't show Help at startup";
    static constexpr int help_line_step = 22;
    static constexpr int help_first_line_y = 10;

    /** A window with default options, as the panels' tests build it. */
    explicit MainGUI_Base(nep_app::AudioApp_Interface* app);
    MainGUI_Base(nep_app::AudioApp_Interface* app, const Options& options, const juce::String& title);
    ~MainGUI_Base() override;

    //==========================================================================================
    // Initialisation and start-up.

    /** The second construction step: switches, settings, help tips, then `ui_post_create` of
        every panel of `post_create_panels`, the window first. */
    virtual void init(bool create_controls);
    bool is_initialised() const { return initialised; }
    /** The window's own second step: the status bar's lists, and its line in the monitor. */
    void ui_post_create() override;
    static constexpr const char* open_gui_line = "Open GUI";
    void post_create() override;
    /** A stored state: its "zoom" (when usable), then `post_create`. */
    virtual void restore(const juce::XmlElement& xml);
    void set_midi_connected(bool connected) override;
    void handleCommandMessage(int id) override;
    /** The housekeeping, every 50 ms: run by the display's vertical blank while the window is
        on the screen (it wakes the message thread anyway), by the timer otherwise. */
    void timerCallback() override;
    /** Hands the message loop a call of `post_fetch` on every post-create panel. */
    void do_post_fetch();

    //==========================================================================================
    // Size and zoom.

    std::vector<int> get_window_size() const override;
    void update_window_size() override;
    void set_window_size(int w, int h);
    /** The desktop window the program places (the standalone's), or null. */
    juce::Component* placed_window() const;
    /** The bounds the full-screen layout fills. */
    juce::Rectangle<int> full_screen_bounds() const;
    /** The screen's answer for `top` holding a window of `size` (at zoom 1). */
    main_rules::Screen_Fit screen_fit(juce::Component& top, juce::Point<int> size) const;
    /** Moves `top` to the place `fit` gives. */
    static void place_window(juce::Component& top, const main_rules::Screen_Fit& fit);
    /** The edition's main view (the synth page) size. */
    virtual int get_main_panel_w() const { return get_editor_main_panel_w(); }
    virtual int get_main_panel_h() const { return main_rules::main_panel_h_for(get_editor_main_panel_h(), view_mode); }
    virtual int get_editor_main_panel_w() const { return 800; }
    virtual int get_editor_main_panel_h() const { return 400; }
    virtual int get_sub_panel_h() const { return main_rules::sub_panel_h_for(view_mode); }
    virtual int get_top_line_h() const { return 20; }
    int get_size_x() const { return size_x; }
    int get_size_y() const { return size_y; }
    void set_zoom(float z, bool notify, bool store_only, bool skip_in_full_screen) override;
    /** The zoom shown: the chosen one, less while the window would not fit on the screen. */
    double get_zoom() const override { return shown_zoom(); }
    float shown_zoom() const { return std::min(zoom, zoom_limit); }
    /** `resize_editor`: the editor shell takes the zoomed size (a zoom from a control). */
    void set_scale_factor(float s, bool resize_editor);
    /** The zoom as the properties file keeps it: four decimals. */
    static double stored_zoom(float z);
    static constexpr double zoom_digits = 10000.0;
    /** Reads a stored zoom text: finite numbers only, clamped to the zoom slider's range;
        `fallback` otherwise. */
    static float parse_zoom(const juce::String& text, float fallback);
    static constexpr float min_zoom = 0.5f;
    static constexpr float max_zoom = 1.5f;

    //==========================================================================================
    // Help.

    void add_help_text(const juce::String& text, bool restart);
    /** The command key's name in texts the user reads: "CTRL" where the command key is Ctrl. */
    static juce::String command_key_text();
    virtual void show_help(bool show);
    bool is_help_visible() const { return help_visible; }
    const juce::Array<HelpEntry>& get_help_entries() const { return help_entries; }
    /** Tips of the edition appended after the window's own. */
    virtual juce::StringArray get_editor_help_text() const { return {}; }
    /** The edition's line at the foot of the help page; none when empty. */
    juce::String help_title;
    /** The synth page that the help page dims; null while there is none. */
    virtual juce::Component* get_synth_page() { return nullptr; }

    //==========================================================================================
    // Selector buttons and keyboards.

    /** Every selector button, in creation order. */
    using Selector_Button = nep_gui::Selector_Button;
    static const std::array<const char*, (size_t) Selector_Button::count> selector_captions;
    MyTextButton& selector_button(Selector_Button b) { return *selector_buttons[(int) b]; }
    int num_selector_buttons() const { return selector_buttons.size(); }
    MyTextButton& selector_button_at(int i) { return *selector_buttons[i]; }

    /** The keyboard and drum-pad pages, built on first need; null where the window has none. */
    Keyboard* get_keyboard_component();
    Keyboard* get_drumpad_component();
    /** The keyboards' request to stop a latched arpeggio on the synth: nothing here; an edition
        whose synth latches its arpeggiator's keys releases and restores the latch. */
    virtual void stop_arp() {}

    //==========================================================================================
    // Layout, zoom and window size; view and sub-panel modes; the main selector; presses,
    // shortcuts and long presses. The rules are the plain functions of MainWindowRules.h: these
    // operations gather the window's state, ask them, and apply the answers.

    using MainViewMode = main_rules::MainViewMode;
    using SubMode = main_rules::SubMode;
    using Layout_Child = main_rules::Child;

    /** The child that the layout places as `c`; null while the window has none. A panel that
        joins the window later answers for its slot here. */
    virtual juce::Component* layout_child(Layout_Child c);
    /** The child `c`, built now and placed where the layout puts it when it is a page built on
        its first show (the user layout, keyboard and drum-pad pages, the organiser and its
        favourites strip, the V-Macro page); what `layout_child` answers for the others. */
    juce::Component* build_page(Layout_Child c);
    /** The edition lays its own content (the synth page) into `area`. */
    virtual void main_gui_resized(const juce::Rectangle<int>& area) { juce::ignoreUnused(area); }
    main_rules::Form form() const;
    main_rules::Layout_Input layout_input();
    main_rules::Visibility_Input visibility_input() const;
    main_rules::Selector_Input selector_input(int first, int second, int third);
    main_rules::Size_Input size_input() const;

    std::vector<int> perform_layout(int) override;
    virtual void create_flex(bool);
    void set_desktop_touch(bool on);
    void resize_selector(const juce::Rectangle<int>& area);
    void set_motion_seq_bounds(MainViewMode mode, bool);
    virtual void create_sub_panel(bool);
    void set_child_visibility() override;
    int get_selector_left_pos();
    virtual int get_main_view_left_pos(bool) const { return 0; }
    /** The status bar's zoom control moved to `z`: one posted -102 until it has run, which
        applies the value of the move that posted it. */
    void zoom_updated(float z);
    const juce::Rectangle<int>& get_main_view_bounds() const { return main_view_bounds; }
    int get_button_bar_h() const { return button_bar_h; }

    virtual void set_view_mode(MainViewMode mode);
    virtual void set_sub_mode(SubMode mode, bool force);
    MainViewMode get_view_mode() const { return view_mode; }
    MainViewMode get_prev_view_mode() const { return prev_view_mode; }
    SubMode get_sub_mode() const { return sub_mode; }
    void show_synth(int part, bool set_current, bool force);
    void show_perform_mode(bool on);
    void show_tuning(bool on);
    void show_user_layout(bool on);
    void show_pattern_seq(bool on);
    void show_midi_mon(bool on);
    virtual void show_seq(bool on);
    virtual void show_organise(bool on);
    virtual void show_patches(bool on);
    void show_tablet_patch_view(bool on);
    virtual void show_setup(bool on);
    void show_sub_panel(bool on);
    void show_full_screen(bool on);
    void set_view(bool) override;
    virtual void phone_mode_changed();
    virtual bool show_presets_on_status_bar() const;
    bool is_full() const { return full; }
    bool is_full_screen() const { return full_screen; }
    bool is_patch_view() const { return patch_view; }
    bool is_setup_visible() const { return setup_visible; }

    /** (Re)builds `sel`: the window's buttons for the current state, then the caller's. */
    void create_selector(Selector_Base& sel, juce::Array<MyTextButton*> first, juce::Array<MyTextButton*> second,
                         juce::Array<MyTextButton*> third, bool clear);
    virtual void start_selector(Selector_Base& sel, juce::Array<MyTextButton*>& first,
                                juce::Array<MyTextButton*>& second, juce::Array<MyTextButton*>& third, bool clear);
    virtual void end_selector(Selector_Base& sel);
    void rebuild_main_selector();
    void set_select_extra_items();
    virtual void set_current_selector_state();
    /** The "Multi" button's option: 1 multi mode, 0 single mode. */
    void part_mode_selected(int index);
    /** The "Motion" button's click test and option. */
    bool motion_clicked(bool pressed);
    void motion_option_selected(int index);
    /** Asks which part of the multi to initialise; `done` gets 0, 1, or -1 for all. */
    void ask_multi_initialise(std::function<void(int)> done);
    bool is_multi_mode() const { return multi_mode; }
    int get_current_part() const { return current_part; }
    int get_saved_part() const { return saved_part; }
    const juce::Array<MyTextButton*>& get_part_buttons() const { return part_buttons; }

    virtual bool can_change_main_mode(juce::Button*) const { return true; }
    virtual bool synth_selected(int) { return true; }
    /** A press of a main selector button; true after the presses that refresh visibility. */
    virtual bool selector_pressed(juce::Button* button);
    /** A choice in the "Extra" list. */
    void extra_item_chosen();
    bool keyPressed(const juce::KeyPress& key) override;
    bool long_press_clicked(juce::Component* source) override;
    void long_press_released(juce::Component* source) override;
    /** The patch manager steps to the next or previous patch (or bank), through its own
        selection path. */
    void step_patch(bool next, bool bank);
    /** The status bar's rating list, when there is one: selects quietly by index. */
    void show_rating(int index);

    Selector_Base main_selector{ juce::Colours::black };
    Selector_Base second_selector{ juce::Colours::transparentBlack };
    MultiCombo extra_combo{ "Extra" };
    juce::OwnedArray<MyTextButton> part_button_store;
    /** Set once the patch view was first switched; the patch panel reads it. */
    static bool presets_use_tablet_browser;

protected:
    void build_part_buttons();
    void apply_layout(const main_rules::Layout& l);
    void sub_mode_press(SubMode mode, juce::Button* button);
    /** Shift-click or long press on "XY": the other mapping set goes in use. */
    void toggle_xy_global();
    void back_pressed();
    void window_button_clicked(juce::Button* button);
    void part_pressed(int index);
    void open_part_colour(int part, bool synth_button);
    juce::Colour part_colour(int part);
    void colour_selector_buttons();
    void place_row(Selector_Base& sel, const main_rules::Selector_Plan& plan, juce::Array<MyTextButton*>& first,
                   juce::Array<MyTextButton*>& second, juce::Array<MyTextButton*>& third);
    static void clear_selector(Selector_Base& sel);

    /** The selector's and the sub panel's listener slots, kept apart from the window's bases. */
    struct Selector_Link : Selector_Base::Listener
    {
        explicit Selector_Link(MainGUI_Base& w) : window(w) {}
        void selector_pressed(juce::Button* b) override { window.selector_pressed(b); }
        void create_selector(Selector_Base& sel, juce::Array<Plain_Button*>, juce::Array<Plain_Button*>,
                             juce::Array<Plain_Button*>, bool clear) override
        {
            window.create_selector(sel, {}, {}, {}, clear);
        }
        MainGUI_Base& window;
    };
    struct Sub_Panel_Link : SubPanel::Listener
    {
        explicit Sub_Panel_Link(MainGUI_Base& w) : window(w) {}
        void sp_show_sub_panel(bool open) override { window.show_sub_panel(open); }
        void sp_show_presets(bool) override
        {
            if (auto* bar = window.layout_child(Layout_Child::status_bar))
                bar->resized();
        }
        MainGUI_Base& window;
    };
    struct Long_Press_Link : Touch_Base::Listener
    {
        explicit Long_Press_Link(MainGUI_Base& w) : window(w) {}
        void long_press_clicked(juce::Component* c) override { window.long_press_clicked(c); }
        void long_press_released(juce::Component* c) override { window.long_press_released(c); }
        void option_button_clicked(juce::Component*, const juce::String&) override {}
        MainGUI_Base& window;
    };
    Selector_Link selector_link{ *this };
    Long_Press_Link long_press_link{ *this };
    Sub_Panel_Link sub_panel_link{ *this };

    juce::Array<MyTextButton*> part_buttons;
    MainViewMode view_mode = main_rules::view_synth;
    MainViewMode prev_view_mode = main_rules::view_synth;
    int last_shown_view = 0;
    SubMode sub_mode = main_rules::sub_none;
    int current_part = 0;
    bool multi_mode = false;
    int saved_part = -1;
    bool single_synth = true;
    bool colour_synth_button = true;
    bool sub_panel_hidden = true;
    bool setup_visible = false;
    bool seq_visible = false;
    bool patch_view = false;
    bool status_bar_visible = false;
    bool phone_layout = false;
    bool desktop_touch = false;
    bool xy_global = false;
    bool selector_page = false;
    juce::Rectangle<int> selector_area;
    juce::Rectangle<int> main_view_bounds;
    juce::Rectangle<int> saved_window_bounds;
    int help_font_height = 20;
    static constexpr int help_text_x = 80;
    static constexpr int help_text_w = 1600;
    static constexpr int help_text_h = 20;

public:

    //==========================================================================================
    // Hooks that later panels fill; the base's defaults.

    /** Every synth page lays its envelope sections out again. */
    virtual void update_envelope();
    virtual void update_dynamic_content();
    /** Every section panel follows its controls' values. */
    virtual void add_value_listeners();
    virtual void startup_complete() {}
    /** The deferred save of the timer: the application's settings auto-save. */
    virtual void auto_save();
    /** The "Browse" buttons follow `browser_enabled` (command -107). Any thread: the patch
        loader calls it when it has read every slot. */
    void enable_browser() override;
    bool is_browser_enabled() const { return browser_enabled; }
    /** The monitor has new messages; its list refreshes on the next tick while it shows. */
    virtual void midi_monitor_updated();
    /** The edition's section names, or "VMacro" for the virtual macro numbers. */
    virtual juce::String get_section_name(int section, bool) const;

    void buttonClicked(juce::Button* button) override;
    /** The part buttons (and "Synth") take the part colours again. */
    void lookAndFeelChanged() override;
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;

    /** -1: none. */
    virtual int get_global_label_font_size() const { return m_global_label_font_size; }
    virtual int get_global_combo_font_size() const { return m_global_combo_font_size; }
    virtual int get_global_toggle_font_size() const { return m_global_toggle_font_size; }
    virtual int get_global_radio_font_size() const { return m_global_radio_font_size; }
    /** Transparent black: none. */
    virtual juce::Colour get_global_toggle_colour() const { return m_global_toggle_colour; }
    virtual juce::Colour get_global_radio_colour() const { return m_global_radio_colour; }

    //==========================================================================================
    // Patch-linked state, dirty state and favourites (MainGUI_BasePatch.cpp), the window's
    // properties (MainGUI_BaseProps.cpp), listener callbacks (MainGUI_BaseListeners.cpp) and
    // control mapping (MainGUI_BaseMapping.cpp).

    /** The XY panel's list of mappable names, from the parameters bound by then: those with an
        index, a bound control, the XY-mappable flag and a value type a pad can drive, in the
        collection's order. Every unit lists "[None]" and the names. */
    void fill_xy_names();
    /** Builds the edition's performance page, lends it the XY and Perform panels and labels its sets. */
    void build_performance_view();
    /** A patch came into the editor: its XY slots become the per-patch set, applied to the
        pads when that set is in use, and no unit counts as changed. */
    void take_patch_xy(const nep_midi::Preset& patch);
    /** The patch's XY mapping and attributes into the window; true. */
    virtual bool load(const nep_app::Preset_Interface& patch);
    /** The window's XY mapping, motion and sequence into the patch; true. */
    virtual bool save(nep_app::Preset_Interface& patch);
    /** A patch read from a file is in the editor and in no slot: held (below), shown with its
        name and attributes, its XY mapping on the pads, and the Store button marks the sound
        unstored. */
    void hold_file_patch(nep_midi::Preset& patch);
    /** The editor holds a slot's patch (or one the window does not track) again. */
    void release_held_patch() { held_patch = nullptr; }
    /** The patch of a file the editor holds (the set's working patch), or null when it holds
        its slot's: the status bar's attributes are its and go to it, until a slot is loaded,
        another patch is taken or the sound is stored. */
    nep_midi::Preset* get_held_patch() const { return held_patch; }
    virtual void load_motion(const nep_app::Preset_Interface& patch);
    virtual void save_motion(nep_app::Preset_Interface& patch);
    virtual void load_synth_seq(const nep_app::Preset_Interface& patch);
    virtual void save_synth_seq(nep_app::Preset_Interface& patch);
    /** A patch was applied: the status bar's name (when the category matches), then, for another
        patch than the current one, the dirty state and the patch's XY mapping. True when the
        status bar showed the name. */
    virtual bool show_preset_changed(int category, int index, const juce::String& name, bool,
                                     bool use_shown_name);
    /** The patch in the editor was renamed: the status bar shows the name, unless `index` is
        another slot than the patch panel's current one. True when it showed the name. */
    virtual bool show_preset_renamed(int category, int index, const juce::String& name);
    void preset_changed(int category, int index, const juce::String name, bool a, bool shown) override
    {
        show_preset_changed(category, index, name, a, shown);
    }
    void preset_renamed(int category, int index, const juce::String name) override
    {
        show_preset_renamed(category, index, name);
    }
    virtual void update_part(int part);
    virtual void update_dirty_state(bool sections, bool notify);
    /** Every section of the synth pages shows its dirty mark anew (with `sections`). */
    void refresh_section_marks(bool sections);
    virtual void clear_dirty(bool notify);
    virtual bool get_dirty_state(bool);
    virtual void show_dirty_state(bool post);
    // Status bar selections: item indices.
    virtual void category_updated(int index);
    virtual void genre_updated(int index);
    /** Index 0 ("*****") stores rating 4 ... index 4 ("*") rating 0; "None" stores -1. */
    virtual void rating_updated(int index);
    /** Loads a favourite into the editor, without asking. */
    void load_favourite(int slot, bool plugin);
    virtual void store_favourite(int slot, bool plugin, nep_midi::Preset* source);
    virtual void clear_favourite(int slot, bool plugin);
    /** A favourite picked by the user: loaded once the edit may be left. */
    virtual void favourite_selected(int slot, bool plugin);
    /** Every change of the editor's patch that does not start in the patch panel (a
        favourite, a key, the browser) comes here: `change` runs once the current edit may be
        left, after the patch panel's discard question when one is needed. */
    void change_patch_guarded(std::function<void()> change);
    /** The zoom, the global XY mapping and the performance controls into the properties. */
    void store_props(juce::PropertiesFile& file) override;
    void restore_props(const juce::PropertiesFile& file) override;

    // Browser, monitor, parameter and engine callbacks.
    virtual void pb_storage_selection(const nep_app::BrowserDB_Interface::Entry* entry, bool load);
    virtual void pb_user_selection(nep_midi::Preset& patch);
    /** The loads of the two above, after the change guard. */
    void load_storage_entry(const nep_app::BrowserDB_Interface::Entry& entry, bool load);
    void load_user_patch(nep_midi::Preset& patch);
    /** How a patch the window chose is loaded: the part it goes to, whether the window hears
        the load as the patch's listener, and where its image is sent (category -1: the edit
        slot). */
    struct Patch_Load
    {
        int part_index = 0;
        bool window_listens = true;
        bool send = true;
        int sysex_category = -1;
        int sysex_slot = -1;
    };
    /** The one load sequence of a patch from the synth, a favourite or a user bank: its values
        into the editor (the patch values reset to them), then its image to the synth. */
    void load_patch(nep_midi::Preset& patch, const Patch_Load& how);
    virtual void pb_store_favourite(int slot, bool plugin, nep_midi::Preset* patch);
    virtual void pb_category_updated(int index, int value);
    virtual void pb_genre_updated(int index, int value);
    virtual void pb_rating_updated(int index, int value);
    virtual void pb_patch_loaded(const juce::String& name);
    virtual void pb_export_user_bank(const juce::String& name, nep_midi::Presets* bank);
    virtual void pb_preset_renamed(int index, const juce::String& name);
    /** The browser's initialise and upload requests; the edition's window hands them to its
        patch panel. */
    virtual void pb_init_preset(bool, int, const std::vector<int>&, std::function<void()>) {}
    virtual void pb_upload_preset(bool, int, const std::vector<int>&, bool, std::function<void()>) {}
    /** The database's own pane operations and the source changes: nothing in this program. */
    virtual void pb_custom_op(int, const std::vector<int>&, std::function<void()>) {}
    virtual void pb_mode_changed(const juce::String&) {}
    virtual void mm_clear();
    virtual void mm_save();
    virtual void mm_fetch();
    virtual void mm_scan();
    virtual void mm_diff_sysex(bool on);
    virtual void mm_load_sysex(const juce::String& path);
    virtual void mm_parse_sysex(const juce::String& path);
    virtual void mm_set_save_sysex(bool on);
    virtual void mm_send_sysex(const juce::String& path, bool upload);
    /** Any thread: off the message thread the call is posted there, holding the window safely. */
    void pl_parameter_updated(const nep_app::Parameter_Interface* parameter) override;
    /** The collection's dirty state was evaluated (a load, a store): the window's mark and the
        sections' marks follow. */
    void pl_show_dirty(bool dirty, nep_app::Parameter_Interface*) override;
    /** Makes the window a listener of the parameter collection (once); `init` calls it. */
    void listen_to_parameters();
    /** Leaves the collection's listeners. */
    void stop_listening_to_parameters();
    virtual void midi_preset_loaded(nep_midi::Preset& patch, int index, bool send);
    /** The synth is out of date with the editor (a SysEx-only edit with auto-send off), or no
        longer: the patch manager's Send button shows it. Any thread. */
    virtual void midi_update_needs_send(bool on);
    virtual void send_motion() { send_current_preset(); }
    virtual void send_synth_seq() { send_current_preset(); }
    virtual void vmacro_name_changed(int index, const juce::String& name);
    virtual void remove_value_listeners();
    /** The editor's state into temporary patch 0 of the set in use, sent as one patch. */
    void send_current_preset();
    static constexpr const char* scan_parameter_path = "/t1/lfo/int";

    // Control mapping.
    UIControl::MappedInfo uic_get_mapped_info(const nep_midi::Parameter* p) override;
    void uic_map_xy(const nep_midi::Parameter* p, bool global, int pad, bool y_axis, bool save) override;
    void uic_map_custom(nep_midi::Parameter* p, int index, bool save) override;
    void uic_map_macro(nep_midi::Parameter* p, int slot, bool clear) override;
    void uic_map_mod(nep_midi::Parameter* p, int slot, bool clear) override;
    void uic_show_macro(int slot) override;
    void uic_show_mod(int key, int slot) override;
    juce::StringArray xyp_get_rand_assignments() const override;
    const nep_midi::Parameter* xyp_get_rand_assignment(const juce::String& name, bool flag) const override;
    void highlight_section_labels(bool on, nep_app::Mapping_Interface::MappingMode mode);
    virtual void cancel_mapping();
    static constexpr juce::uint32 highlight_selected = 0xa0c080ff;
    static constexpr juce::uint32 highlight_unselected = 0xb0404040;

    /** The synth page of `current_part`, or null. */
    virtual SynthMain_Base* get_synth_main(int);
    /** True while the synth page is the main view (view mode 0). */
    virtual bool is_synth_view() const;
    /** The patch manager's side of the dirty state and of a loaded patch; its panel takes them
        over. */
    virtual void presets_ui_show_dirty(bool dirty) { presets_ui_dirty = dirty; }
    virtual void presets_ui_show_needs_send(bool needs) { presets_ui_needs_send = needs; }
    /** `of_slot`: the name is that of the slot the editor holds, not of a patch of no slot. */
    virtual void presets_ui_set_store_name(const juce::String& name, bool of_slot = false)
    {
        juce::ignoreUnused(of_slot);
        presets_ui_store_name = name;
    }
    virtual int presets_ui_current_index() const { return -1; }
    virtual int presets_ui_sysex_category() const;
    virtual void presets_ui_set_preset_name(const juce::String&) {}
    /** Sends a patch's image to the synth (category -1: its edit slot); the edition's engine
        does it. */
    virtual void send_patch_image(nep_midi::Preset&, int, int) {}

    // The patch manager's panel, audition and backup hooks, and the browser's selection calls
    // that reach the panel (MainGUI_BasePatchTools.cpp).
    /** The window's patch panel; null when it has none. */
    virtual Presets_UI* get_patch_panel();
    /** Whether a backup or a restore may go ahead; this program makes neither. */
    virtual void can_backup(std::function<void(bool)> k) { k(false); }
    virtual void can_restore(std::function<void(bool)> k) { k(false); }
    virtual void backup_complete(const juce::uint8*, int) {}
    virtual void restore_complete(const juce::uint8*, int) {}
    /** Opens the audition over `set`, rooted at "audition_path" or the documents folder. */
    virtual void browse_for_presets(nep_midi::Presets* set, Presets_UI* panel, int index, int first_slot,
                                    juce::String set_name);
    virtual void pb_internal_selection(int index, bool load_directly, bool refresh_names);
    virtual void pb_swap_presets(int, int second);
    virtual void pb_showing_organise(bool show);
    /** After patches changed: every browser panel that shows fills itself again, a hidden one
        when it is shown. */
    void refresh_browsers();
    /** Built by the first `browse_for_presets`. */
    std::shared_ptr<Audition> audition;
    bool organiser_shown = false;

    Patch_Info_Display* status_bar = nullptr; // the edition's status bar, not owned
    std::unique_ptr<XYPanel> xy_panel;
    std::unique_ptr<PerformControls> perform_controls;
    /** Built by the edition's window; shown by no page in this edition. */
    std::unique_ptr<PerformanceMixer> performance_mixer;
    /** The performance page (main view 1); built through `create_performance_view` in `init`. */
    std::unique_ptr<PerformanceView> performance_view;
    /** The edition's performance page over the window's XY and Perform panels; none by default. */
    virtual PerformanceView* create_performance_view(XYPanel*, PerformControls*, PerformanceMixer*,
                                                     const juce::StringArray&, const juce::StringArray&, bool,
                                                     int, bool, int)
    {
        return nullptr;
    }
    juce::OwnedArray<SynthMain_Base> synth_mains;
    nep_midi::Parameters* listened_parameters = nullptr; // the collection the window hears
    bool presets_ui_dirty = false;
    bool presets_ui_needs_send = false;
    juce::String presets_ui_store_name;

protected:
    /** Off the message thread: posts `call` there, holding the window safely, and answers true
        (the call is dropped when the window is gone by then). On it: false, nothing posted. */
    bool post_to_message_thread(std::function<void(MainGUI_Base&)> call);
    void build_patch_state_panels();
    nep_midi::Parameters* collection();
    nep_midi::Presets* presets_in_use();
    nep_audio_app::BrowserDB* browser_db();
    void show_attributes(int category, int genre, int rating);
    /** The patch the editor holds: a file's, else that of `set` in the slot the editor holds;
        null when none. */
    nep_midi::Preset* patch_held(nep_midi::Presets* set);
    /** Built again over a running engine: the patch panel holds the slot the engine plays, and
        the status bar and the pads show that patch's name, attributes and mapping. */
    void show_slot_held(nep_midi::Presets& set);
    nep_midi::Preset* held_patch = nullptr; // a set's working patch, which outlives the window
    /** The patch attribute parameter `name` takes `value` (dirty) and goes to the synth. */
    void set_attribute_parameter(const juce::String& name, int value);
    nep_midi::Parameter* destination_parameter(const juce::String& path, int instance);
    void finish_slot_mapping(nep_midi::Parameter& p);

public:

    const Options& get_options() const { return options; }
    const juce::String& get_title() const { return title; }

    // Lists that panels join while they live (not owned).
    juce::Array<UIComponent_Base*> m_panels;
    juce::Array<UIComponent_Section*> m_sections;
    juce::Array<juce::Component*> m_section_labels;

    int m_num_instances = 1;
    int m_first_instance = 0;
    int m_global_label_font_size = -1;
    int m_global_combo_font_size = -1;
    int m_global_toggle_font_size = -1;
    int m_global_radio_font_size = -1;
    juce::Colour m_global_toggle_colour{ 0 };
    juce::Colour m_global_radio_colour{ 0 };

    // Panels built by the constructor, in construction order.
    juce::ImageButton logo{ "Logo" };
    MIDI_Monitor midi_monitor;
    Spinner spinner;
    SubPanel sub_panel;
    MyTextButton no_startup_help_button{ no_startup_help_text, nullptr };
    /** Panels whose `ui_post_create` `init` calls, the window first. */
    juce::Array<UIComponent_Base*> post_create_panels;

    /** The zoom that the posted -102 applies. */
    float zoom_control_value = 1.0f;

protected:
    /** The start-up sequence of command -100, one named step each. */
    void start_up();
    void start_up_help();
    void start_up_default_skin();
    /** The host's values taken over (command -106). */
    void take_host_values();
    void build_selector_buttons();
    void build_keyboards();
    /** Builds the page of mode `m` once, when the window offers it. */
    Keyboard* build_keyboard(Keyboard::Mode m);
    void apply_closing_settings();
    void add_help_texts();
    nep_app::AppState* state();
    juce::var setting(const juce::String& key, const juce::var& def);
    bool switch_on(const juce::String& name);

    Options options;
    juce::String title;
    AlphaEffect alpha_effect;
    juce::OwnedArray<MyTextButton> selector_buttons;
    // What the keyboard and drum pads play leaves through this.
    std::unique_ptr<Keyboard_Output> keyboard_output;
    std::unique_ptr<Keyboard> keyboard;
    std::unique_ptr<Keyboard> drumpads;
    juce::Array<HelpEntry> help_entries;

    int status_bar_h = 20;
    int button_bar_h = 20;
    bool midi_connected = false;
    bool full_screen = false;
    bool monitor_refresh_pending = false;
    int monitor_count_seen = 0;
    bool create_controls = false;
    bool initialised = false;
    bool has_seq = false;
    bool full = false;
    bool help_visible = false;
    std::atomic<bool> browser_enabled{ false };
    float window_scale = 1.0f;
    float zoom = 1.0f;
    /** The largest zoom at which the window fits the screen's user area. */
    float zoom_limit = no_zoom_limit;
    static constexpr float no_zoom_limit = 100.0f;
    /** A title bar the system has not measured yet. */
    static constexpr int assumed_title_bar_h = 30;
    juce::int64 autosave_deadline = 0; // clock milliseconds; 0: none
    bool zoom_updating = false;
    bool pattern_indicator_on = true;
    bool pattern_blink_stop = false;
    bool pattern_blinking = false;
    int value_listener_countdown = 0;
    int size_x = 0;
    int size_y = 0;
    bool beta_notice_shown = false;
    /** The notices were told that this window is on screen (`Notices::window_shown`). */
    bool notices_told = false;
    /** After the start-up's command: the waiting notices may show, in front of this window. */
    void let_notices_show();
    juce::Colour background_colour = juce::Colours::black;
    /** The vertical blank's turn of the housekeeping; the timer stands still meanwhile. Each
        blank also stops the desktop's pointer poll when nothing needs it. */
    void housekeeping_on_vblank();
    juce::VBlankAttachment housekeeping_vblank;
    juce::uint32 last_housekeeping = 0;

public:
    //==========================================================================================
    // The virtual macro and modulator pages, the pattern-loading indication, the performance
    // state (MainGUI_BaseVirtual.cpp).

    /** A new V-Macro page in `vmacros`, the previous one deleted. */
    virtual void create_vmacros();
    /** A new V-Mod page in `vmods`, the previous one deleted. */
    virtual void create_vmods();
    void set_loading_pattern(bool on);
    /** Every virtual macro shows its name again (a patch brought its own). */
    void refresh_vmacro_names();
    void set_performance(bool on);
    bool is_performance() const { return performance; }
    bool is_pattern_indicator_on() const { return pattern_indicator_on; }
    bool is_pattern_blinking() const { return pattern_blinking; }

    std::unique_ptr<VMacros> vmacros;
    std::unique_ptr<VMods> vmods;
    /** The motion and step-sequencer pages; built with the switches "has_motion" and
        "has_synth_seq", empty but for their buttons when the options give no lanes. */
    std::unique_ptr<Motion> motion;
    std::unique_ptr<SynthSeq> synth_seq;

protected:
    /** The initialisation's steps for the virtual pages: the V-Mod page is built and added when
        its switch asks for it; the V-Macro page waits for its first show. */
    void add_virtual_pages();
    /** The V-Macro page, built and added when its switch asks for it; the window hears the
        macros' name edits. The macros work without it (their links are the engine's). */
    void build_vmacro_page();
    /** Construction step: the motion and step-sequencer lanes from the application's options. */
    void set_up_lanes();

    /** Passes the macros' name edits to `vmacro_name_changed`. */
    struct VMacro_Link : VMacro::Listener
    {
        explicit VMacro_Link(MainGUI_Base& w) : window(w) {}
        void vmacro_name_changed(int index, const juce::String& text) override
        {
            window.vmacro_name_changed(index, text);
        }
        MainGUI_Base& window;
    };
    VMacro_Link vmacro_link{ *this };

    /** Passes the motion and step-sequencer pages' requests to the window's own operations. */
    struct Lanes_Link : Motion::Listener, SynthSeq::Listener
    {
        explicit Lanes_Link(MainGUI_Base& w) : window(w) {}
        void send_motion() override { window.send_motion(); }
        void load_motion(const nep_app::Preset_Interface& p) override { window.load_motion(p); }
        void save_motion(nep_app::Preset_Interface& p) override { window.save_motion(p); }
        void send_synth_seq() override { window.send_synth_seq(); }
        void load_synth_seq(const nep_app::Preset_Interface& p) override { window.load_synth_seq(p); }
        void save_synth_seq(nep_app::Preset_Interface& p) override { window.save_synth_seq(p); }
        MainGUI_Base& window;
    };
    Lanes_Link lanes_link{ *this };
    bool performance = false;

public:
    //==========================================================================================
    // The settings page's, the monitor's and the SysEx tester's hooks; start-up work that
    // reaches the model (MainGUI_BaseStartUp.cpp).

    /** Every synth page lays its macros out again; `tabbed`: one destination tab at a time. */
    virtual void update_macro_display(bool tabbed);
    /** The LFO displays animate or stand still (the setting "animate_lfo"); the edition's
        displays follow the window's flag. */
    virtual void set_lfo_animation(bool on);
    bool is_lfo_animated() const { return lfo_animation; }
    /** The settings page the window shows: the edition's, through the layout. */
    Setup* get_setup_page_base();
    /** The user layout page, built by `init`; null before. */
    CustomLayout* get_user_component() { return user_component.get(); }
    bool are_macros_tabbed() const { return macros_tabbed; }
    /** The user chose a new device for a port on the settings page (0 synth, 2 control
        surface). */
    virtual void select_midi(int port, const juce::String& name) { juce::ignoreUnused(port, name); }
    /** The "Sysex" selector button: the SysEx diagnostic task on the engine, behind its
        progress window. */
    void launch_sysex_tester();
    int get_sysex_tester_launches() const { return sysex_tester_launches; }
    /** How the tester asks the synth for its current patch; the edition's protocol knows. */
    virtual SysexTesterTask::Fetch sysex_tester_fetch() { return {}; }
    /** The patch panel shows the current patch (application's, else its own), bank first. */
    void select_current_preset();

protected:
    /** `init`'s steps for the user layout page (its stored pages read into the model; the page
        itself is built on its first show) and the settings page. */
    void prepare_user_layout_page();
    void build_user_layout_page();
    void set_up_settings_page();
    std::unique_ptr<CustomLayout> user_component;
    bool lfo_animation = false;

    void post_create_patch_zero();
    void refresh_patch_names();
    void take_host_value(nep_midi::Parameter& p);
    void start_up_load_patch();
    void start_up_fetch();
    void start_up_sections();
    void start_up_full_screen();
    void start_up_update_check();
    /** The settings page's update button names a newer release once the check knows one. */
    void show_update_notice();
    void connect_midi_monitor();

    /** The monitor's buttons reach the window's `mm_` operations. */
    struct Monitor_Link : MIDI_Monitor::Listener
    {
        explicit Monitor_Link(MainGUI_Base& w) : window(w) {}
        void mm_clear() override { window.mm_clear(); }
        void mm_save() override { window.mm_save(); }
        void mm_fetch() override { window.mm_fetch(); }
        void mm_scan() override { window.mm_scan(); }
        void mm_diff_sysex(bool on) override { window.mm_diff_sysex(on); }
        void mm_load_sysex(const juce::String& path) override { window.mm_load_sysex(path); }
        void mm_parse_sysex(const juce::String& path) override { window.mm_parse_sysex(path); }
        void mm_set_save_sysex(bool on) override { window.mm_set_save_sysex(on); }
        void mm_send_sysex(const juce::String& path, bool upload) override { window.mm_send_sysex(path, upload); }
        MainGUI_Base& window;
    };
    Monitor_Link monitor_link{ *this };

    /** The engine's reports reach the window's `midi_` operations. The engine outlives the
        window, which leaves its listeners in the destructor. */
    struct Engine_Link : nep_midi::MIDIProcessor::Listener
    {
        explicit Engine_Link(MainGUI_Base& w) : window(w) {}
        void midi_update_needs_send(bool on) override { window.midi_update_needs_send(on); }
        void midi_preset_loaded(nep_midi::Preset& p, int index, bool send) override
        {
            window.midi_preset_loaded(p, index, send);
        }
        MainGUI_Base& window;
    };
    Engine_Link engine_link{ *this };
    nep_midi::MIDIProcessor* listened_engine = nullptr;
    /** Makes the window a listener of the engine (once). */
    void listen_to_engine();

public:
    //==========================================================================================
    // Tool panels in their least form (MainGUI_BaseTools.cpp): the sub panel's randomise, morph,
    // favourites and browser panels, the organiser with its favourites, the tuning page and the
    // arrow keys over combo boxes. Built by the constructor, hidden; the favourites strips and
    // the organiser when first shown.

    std::unique_ptr<RandControls> rand_controls;
    std::unique_ptr<MorphControls> morph_controls;
    std::unique_ptr<Favourites> sub_favourites;
    std::unique_ptr<PresetBrowser> browser;
    std::unique_ptr<Tuning> tuning;
    std::unique_ptr<Favourites> organiser_favourites;
    std::unique_ptr<PresetBrowser> organiser;
    /** The user bank the organiser shows and the patch panel stores into: made and read from
        the first bank file at start, the organiser's once it is built. */
    nep_midi::Presets* get_organiser_user_bank();
    HoverArrowKeys hover_arrow_keys;
    /** The window's shortcuts also while the keyboard focus rests on its top-level window (as
        it does before the first click in the window): keys nothing else took reach it. */
    struct Top_Level_Keys : juce::KeyListener
    {
        explicit Top_Level_Keys(MainGUI_Base& w) : window(w) {}
        ~Top_Level_Keys() override { attach(nullptr); }
        void attach(juce::Component* top);
        bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
        MainGUI_Base& window;
        juce::Component::SafePointer<juce::Component> watched;
    };
    Top_Level_Keys top_level_keys{ *this };
    void parentHierarchyChanged() override;

protected:
    void build_tool_panels();
    void release_tool_panels();
    /** The sub panel's favourites strip, on its first show. */
    void build_sub_favourites();
    /** The organiser and its favourites strip, on their first show; the organiser takes over the
        user bank read at start. */
    void build_organiser();
    /** `init`'s step for the organiser: its user bank made and the first bank file read. */
    void prepare_organiser_user_bank();
    /** A browser panel and its panes report to the window and share its pane options. */
    void wire_browser(PresetBrowser& panel);
    /** The organiser's user bank until the organiser is built and takes it, and the bank file
        it was read from at start (empty: none). */
    std::unique_ptr<nep_midi::Presets> organiser_user_bank;
    juce::String organiser_user_bank_name;
    /** The patch panel stores into the organiser's user bank and has its right pane write the
        bank's file (once the organiser made its bank). */
    void link_user_bank();
    /** The sub panel hears its randomise, morph and favourites panels through these. */
    struct Tool_Link : RandControls::Listener, MorphControls::Listener, Favourites::Listener
    {
        explicit Tool_Link(SubPanel& p) : panel(p) {}
        void exclude_rand(bool on) override { panel.exclude_rand(on); }
        void exclude_morph(bool on) override { panel.exclude_morph(on); }
        void favourite_selected(int slot, bool plugin) override { panel.favourite_selected(slot, plugin); }
        void store_favourite(int slot, bool plugin, nep_midi::Preset* p) override { panel.store_favourite(slot, plugin, p); }
        void clear_favourite(int slot, bool plugin) override { panel.clear_favourite(slot, plugin); }
        SubPanel& panel;
    };
    /** The window hears the organiser's favourites. */
    struct Organiser_Favourites_Link : Favourites::Listener
    {
        explicit Organiser_Favourites_Link(MainGUI_Base& w) : window(w) {}
        void favourite_selected(int slot, bool plugin) override { window.favourite_selected(slot, plugin); }
        void store_favourite(int slot, bool plugin, nep_midi::Preset* p) override { window.store_favourite(slot, plugin, p); }
        void clear_favourite(int slot, bool plugin) override { window.clear_favourite(slot, plugin); }
        MainGUI_Base& window;
    };
    /** The browser panes' calls reach the window's `pb_` operations. */
    struct Browser_Link : PresetBrowserSelectionComponent::Listener
    {
        explicit Browser_Link(MainGUI_Base& w) : window(w) {}
        void pb_internal_selection(int slot, bool direct, bool names) override
        {
            window.pb_internal_selection(slot, direct, names);
        }
        void pb_storage_selection(const nep_app::BrowserDB_Interface::Entry* e, bool select) override
        {
            window.pb_storage_selection(e, select);
        }
        void pb_user_selection(nep_midi::Preset& p) override { window.pb_user_selection(p); }
        void pb_store_favourite(int i, bool plugin, nep_midi::Preset* p) override
        {
            window.pb_store_favourite(i, plugin, p);
        }
        void pb_init_preset(bool all, int bank, const std::vector<int>& slots,
                            std::function<void()> done) override
        {
            window.pb_init_preset(all, bank, slots, std::move(done));
        }
        void pb_upload_preset(bool all, int bank, const std::vector<int>& slots, bool burn,
                              std::function<void()> done) override
        {
            window.pb_upload_preset(all, bank, slots, burn, std::move(done));
        }
        void pb_category_updated(int slot, int value) override { window.pb_category_updated(slot, value); }
        void pb_genre_updated(int slot, int value) override { window.pb_genre_updated(slot, value); }
        void pb_rating_updated(int slot, int value) override { window.pb_rating_updated(slot, value); }
        void pb_swap_presets(int first, int second) override { window.pb_swap_presets(first, second); }
        void pb_showing_organise(bool show) override { window.pb_showing_organise(show); }
        void pb_patch_loaded(const juce::String& name) override { window.pb_patch_loaded(name); }
        void pb_custom_op(int op, const std::vector<int>& slots, std::function<void()> done) override
        {
            window.pb_custom_op(op, slots, std::move(done));
        }
        void pb_export_user_bank(const juce::String& name, nep_midi::Presets* bank) override
        {
            window.pb_export_user_bank(name, bank);
        }
        void pb_mode_changed(const juce::String& text) override { window.pb_mode_changed(text); }
        void pb_preset_renamed(int slot, const juce::String& name) override
        {
            window.pb_preset_renamed(slot, name);
        }
        MainGUI_Base& window;
    };
    /** The sub panel's browser shows (or no longer shows); its first showing fills it. */
    void browser_showing(bool on);
    Tool_Link tool_link{ sub_panel };
    Organiser_Favourites_Link organiser_favourites_link{ *this };
    Browser_Link browser_link{ *this };
    bool macros_tabbed = true;
    bool update_notice_shown = false;
    int sysex_tester_launches = 0;

private:
    static int help_counter;
    void construct();
};
} // namespace nep_gui
