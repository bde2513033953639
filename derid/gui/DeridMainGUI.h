#pragma once

#include "derid/gui/DeridStatusBar.h"
#include "derid/gui/DeridSynthMain.h"
#include "gui/main/MainGUI_Base.h"
#include "gui/widgets/ParamBinding.h"
#include "gui/patches/Presets_UI.h"
#include "gui/setup/Setup.h"
#include "gui/setup/TabletSetup.h"

#include <memory>
#include <vector>

namespace nep_tv::Derid
{
class App;

/** The Vurarazevi main window: a 1700 x 850 main view over the sub panel. It owns the synth
    page, the patch panel and the status bar (which shows the patch panel as its strip) and
    answers for them in the layout hooks. Message thread. */
class MainGUI : public nep_gui::MainGUI_Base
{
public:
    static constexpr int main_panel_w = 1700;
    static constexpr int main_panel_h = 850;
    static constexpr const char* own_component_name = "Derid_Main_GUI";
    static constexpr int logo_image_size = 36;

    MainGUI(App* app, const Options& options);
    ~MainGUI() override;

    int get_editor_main_panel_w() const override { return main_panel_w; }
    int get_editor_main_panel_h() const override { return main_panel_h; }

    /** The options this edition gives the window. */
    static Options make_options();

    // Style values every section asks the window for; constants of this edition.
    static constexpr int label_font_size = 14;
    static constexpr int combo_font_size = 18;
    static constexpr int toggle_font_size = -1; // the widget's own
    static constexpr juce::uint32 toggle_colour_argb = 0xFF503716;
    static constexpr juce::uint32 radio_colour_argb = 0xFF503716;
    int get_global_label_font_size() const override { return label_font_size; }
    int get_global_combo_font_size() const override { return combo_font_size; }
    int get_global_toggle_font_size() const override { return toggle_font_size; }
    juce::Colour get_global_toggle_colour() const override { return juce::Colour(toggle_colour_argb); }
    juce::Colour get_global_radio_colour() const override { return juce::Colour(radio_colour_argb); }

    /** Entry `index` of the application state's colour table; -1 is entry 0, and any index
        outside the table is transparent black. */
    juce::Colour get_colour(int index) const;
    /** Entry `index` of `table` by the same rule. */
    static juce::Colour colour_table_entry(const juce::Array<juce::Colour>& table, int index);

    /** The application object as the edition's; null when it is of another class. */
    App* get_app();
    const App* get_app() const;

    /** The base's steps, then the dirty state, and the patch manager no longer shows a patch
        waiting to be sent. */
    bool show_preset_changed(int category, int index, const juce::String& name, bool flag,
                             bool use_shown_name) override;
    /** The base's steps; the patch name parameter, which the status bar shows, takes the name
        as well. */
    bool show_preset_renamed(int category, int index, const juce::String& name) override;

    /** The patch's image through the edition's engine (category -1: the synth's edit slot),
        sent off the message thread. */
    void send_patch_image(nep_midi::Preset& patch, int category, int slot) override;

    /** The browser's requests go to the patch panel. */
    void pb_init_preset(bool all, int bank, const std::vector<int>& slots, std::function<void()> done) override;
    void pb_upload_preset(bool all, int bank, const std::vector<int>& slots, bool, std::function<void()>) override;

    //==========================================================================================
    // The synth page, the patch panel and the status bar.

    /** Runs the base's second step, then binds the patch panel to the synth's store and shows
        the synth page. */
    void init(bool create_controls) override;
    /** Shows the synth page and shows part 0; the result is the base's {1, 1}. */
    std::vector<int> create_synth_main(bool);
    /** The synth page of the current part as this edition's page (the base's `get_synth_main`);
        null when there is none. */
    SynthMain* get_synth_page_of(int part);
    void set_mobile_layout(int layout);
    juce::Component* get_synth_page() override;
    juce::Component* layout_child(Layout_Child c) override;
    void main_gui_resized(const juce::Rectangle<int>& area) override;
    void set_view_mode(MainViewMode mode) override;
    /** The page over the window's XY and Perform panels, without a mixer or macro and mod sets;
        its V-Macro set follows the "has_vmacro" switch. */
    nep_gui::PerformanceView* create_performance_view(nep_gui::XYPanel* xy, nep_gui::PerformControls* perform,
                                                      nep_gui::PerformanceMixer*, const juce::StringArray&,
                                                      const juce::StringArray&, bool has_vmacro, int, bool,
                                                      int) override
    {
        return new nep_gui::PerformanceView(xy, perform, nullptr, {}, {}, has_vmacro, 0, false, 0);
    }

    nep_gui::Presets_UI* get_presets_ui() { return presets_ui.get(); }
    nep_gui::Presets_UI* get_patch_panel() override { return presets_ui.get(); }
    StatusBar* get_status_bar() { return own_status_bar.get(); }
    nep_gui::Setup* get_setup_page() { return setup_page.get(); }

    /** The patch panel's options of this edition: patch load and save, no SysEx files, the
        edition's zipped banks, a Send button. */
    static nep_gui::Presets_UI::Options make_patch_options(App* app);
    /** The settings page's options of this edition: one MIDI channel, the program-change row. */
    static nep_gui::Setup::Options make_setup_options();
    static constexpr const char* track_pc_refresh_caption = "Refresh after PC";
    /** The touch settings page's view modes and its help on long presses. */
    static juce::StringArray touch_view_modes();
    static constexpr const char* touch_long_press_text =
        "Section options - SECTION button or macro headers\n"
        "Unmap XY control - MAP button\n"
        "Unmap custom control - MAP button\n"
        "Toggle Patch/Global XY - XY button on the Synth screen\n"
        "Rename patch - STORE button or patch in patches screen\n"
        "Init bank - INIT ALL button in patches screen\n"
        "Fetch bank - FETCH ALL button in patches screen\n"
        "Upload bank - UPLOAD ALL button in patches screen\n"
        "Autoreset values - hold AUTO whilst holding controls at required values\n"
        "Rename User Layout - Page button\n"
        "Store & Name Snapshot - Snapshot button";
    nep_gui::TabletSetup* get_touch_setup() { return touch_setup.get(); }

    //==========================================================================================
    // The one-time notice that the synth has no edit buffer.

    static constexpr const char* edit_buffer_setting = "derid_edit_preset_shown";
    static constexpr const char* edit_buffer_title = "Edit Buffer";
    /** The notice's text; the slot named is the default edit slot of the firmware. */
    static juce::String edit_buffer_text(bool os2);

    void handleCommandMessage(int id) override;
    void lookAndFeelChanged() override;

    /** The synth's arpeggiator key latch of the current part, switched off and back to the
        parameter's value, 10 ms apart, without storing either: a latched arpeggio on the synth
        stops. Sends nothing without such a parameter, or for one the synth takes only within a
        whole patch. Blocks the message thread 20 ms (the clock's sleeps). */
    void stop_arp() override;
    static constexpr const char* key_latch_path = "/arp/keylatch";
    static constexpr int key_latch_gap_ms = 10;
    /** The LFO displays of the synth page follow the window's flag. */
    void set_lfo_animation(bool on) override;

    //==========================================================================================
    // The patch manager's side of the window's patch state: its panel.

    void presets_ui_show_dirty(bool dirty) override;
    void presets_ui_show_needs_send(bool needs) override;
    void presets_ui_set_store_name(const juce::String& name, bool of_slot = false) override;
    int presets_ui_current_index() const override;
    void presets_ui_set_preset_name(const juce::String& name) override;

    static constexpr const char* patch_name_path = "/patch/name";
    static constexpr const char* patch_category_path = "/patch/category";
    /** Binds the patch name and category to the status bar's name field and category list. */
    void bind_patch_info();
    /** Entries of the part colour list that hold the one part's colour (Part 1 and part 0 + 1). */
    static constexpr int part_colour_entries = 2;
    static constexpr const char* help_title_text =
        "Thank you for using Tonvane-Derid. Enjoy exploring your Vurarazevi.";

    /** The macros of the edition's synth page follow the combined or tabbed display too. */
    void update_macro_display(bool tabbed) override;
    /** The tester asks the synth for its current patch through the edition's transfer. */
    nep_gui::SysexTesterTask::Fetch sysex_tester_fetch() override;

    //==========================================================================================
    // The patch colour button of the status bar, bound to "/patch/colour".

    static constexpr const char* patch_colour_path = "/patch/colour";
    /** Fills the button's palette and binds it to the parameter both ways; nothing when the
        collection has no such parameter. */
    void bind_patch_colour();
    /** The button's pick: the parameter takes `value` (limited to its range) and the patch
        panel shows the patch as changed. */
    void patch_colour_picked(int value);

private:
    void set_up_patch_panel();
    /** Part 1's colour into the state's part colour list: the default, or "colour_0". */
    void set_up_part_colour();
    /** The page this window built (the first of the base's pages). */
    SynthMain* own_page() const;
    void show_edit_buffer_notice();

    /** The status bar's choices reach the window here. */
    struct Status_Link : nep_gui::StatusBar::Listener
    {
        explicit Status_Link(MainGUI& w) : window(w) {}
        void zoom_updated(float z) override { window.zoom_updated(z); }
        void category_updated(int index) override { window.category_updated(index); }
        void genre_updated(int index) override { window.genre_updated(index); }
        void rating_updated(int index) override { window.rating_updated(index); }
        void show_help(bool show) override { window.show_help(show); }
        MainGUI& window;
    };

    Status_Link status_link{ *this };
    // Destroyed in reverse: the status bar first, then the synth page (held by the base's
    // `synth_mains`, emptied by the destructor), then the patch panel.
    std::unique_ptr<nep_gui::Presets_UI> presets_ui;
    std::unique_ptr<StatusBar> own_status_bar;
    std::unique_ptr<nep_gui::Setup> setup_page;
    std::unique_ptr<nep_gui::TabletSetup> touch_setup; // phone and tablet forms only; wraps the page
    std::unique_ptr<nep_gui::Param_Binding> colour_binding, name_binding, category_binding;
};
} // namespace nep_tv::Derid
