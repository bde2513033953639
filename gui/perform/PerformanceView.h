#pragma once

// The performance page: the main window's performance view. It borrows the window's XY panel and
// Perform panel (and a mixer where the window has one), owns the slider sets, the morph bar and
// its button row in the window's selector, and decides the borrowed panels' visibility both on
// the page and in the sub panel. Message thread only.
#include "gui/panels/Selector_Base.h"
#include "gui/perform/MorphControls.h"
#include "gui/perform/PerformControls.h"
#include "gui/perform/PerformanceMixer.h"
#include "gui/perform/XYPanel.h"
#include "gui/widgets/MyTextButton.h"
#include "gui/widgets/TouchSelectButton.h"

#include <array>

namespace nep_gui
{
namespace perf_view_rules
{
enum Content : int
{
    content_all = 0,
    content_slider = 1,
    content_xy = 2,
    content_mixer = 3
};

enum Set : int
{
    set_macro = 0,
    set_mod = 1,
    set_vmacro = 2,
    set_vmod = 3,
    num_sets = 4
};

struct Visibility_Input
{
    bool page = false; // the page is the main view
    int content = content_all;
    int view_mode = 0; // the window's main view mode
    int sub_mode = 0;  // the sub panel's mode
    bool morph_shown = false;
    bool has_mixer = false;
    int selected_set = set_macro;
};

struct Visibility
{
    bool mixer = false;
    std::array<bool, num_sets> sets{};
    bool perform = false;
    bool xy = false;
    bool morph = false;
    /** "All" and "Sliders" take presses (not while the mixer shows). */
    bool content_buttons_enabled = true;
};

Visibility visibility(const Visibility_Input& in);

/** The button row's captions in order ("XY Patch" is the touch forms' pad selector). */
juce::StringArray button_row(bool has_mixer, int sets_built, bool touch);

/** Pads per row of the XY panel for a content choice. */
int pads_per_row(bool tablet, int content);

/** The set shown at start: V-Macro without macro paths when the edition offers it. */
int initial_set(bool macro_paths_empty, bool has_vmacro_switch);

/** The set of a "Sliders" option name; -1 for an unknown name. */
int set_of_name(const juce::String& name);
} // namespace perf_view_rules

class MainGUI_Base;

class PerformanceView : public UIComponent_Base,
                        public Morph_Callback,
                        public SelectionComponent::Listener,
                        public Selector_Base::Listener
{
public:
    static constexpr const char* component_name = "PerformanceView";
    static constexpr int morph_max_w = 50;
    static constexpr int morph_bank_columns = 8;
    static constexpr int morph_bank_rows = 2;
    static constexpr int margin = 2;
    static constexpr int xy_patch_count = 64;
    static constexpr int xy_patch_columns = 8;
    static constexpr int xy_patch_font_size = 20;
    static constexpr const char* select_option = "selector_select";

    PerformanceView(XYPanel* xy, PerformControls* perform, PerformanceMixer* mixer,
                    const juce::StringArray& macro_paths, const juce::StringArray& mod_paths, bool has_vmacro,
                    int vmacro_colour, bool has_vmod, int vmod_colour);
    ~PerformanceView() override;

    void init(MainGUI_Base* main, nep_midi::MIDIProcessor* midi) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void set_child_visibility() override;
    std::vector<int> perform_layout(int) override;
    bool long_press_clicked(juce::Component* c) override;

    virtual std::vector<int> perform_flex_layout(int);
    virtual void show_morph(bool on);
    virtual void config(bool) { resized(); }
    /** The morph bar moved: morphs between the two chosen Perform banks. */
    bool morph(const juce::String& name, int amount, int noise) override;
    void show_exclude(bool on) override;
    virtual void snapshot_mode(bool on);
    virtual void reset_mode(bool on);
    virtual void set_reset_vals();
    void selector_pressed(juce::Button* button) override { handle_press(button); }
    /** The page's actions; true when the press was handled completely. */
    bool handle_press(juce::Button* button);
    void create_selector(Selector_Base& sel, juce::Array<Plain_Button*>, juce::Array<Plain_Button*>,
                         juce::Array<Plain_Button*>, bool) override;
    void set_vmacro_names();

    // The touch forms' "XY Patch" choices do nothing.
    void selection_clicked(juce::Component*, int, const juce::String&, int) override {}
    void selection_released(juce::Component*, int, const juce::String&) override {}
    juce::Array<juce::Colour> get_selection_colour_map(juce::Component*) override { return {}; }

    /** The window's view mode made this the main view (or not); see `MainGUI_Base::set_view_mode`. */
    void set_page(bool on);
    bool is_page() const { return page_flag; }
    perf_view_rules::Visibility current_visibility() const;

    PerformControls* get_set(int s) { return sets[(size_t) s].get(); }
    bool is_select_mode() const { return select_mode; }
    bool is_snapshot_on() const { return snapshot_on; }
    MorphControls& get_morph_panel() { return morph_panel; }

    MyTextButton all_button{ "All", nullptr };
    MyTextButton morph_button{ "Morph", nullptr };
    MyTextButton mixer_button{ "Mixer", nullptr };
    MyTextButton range_button{ "Range", nullptr };
    MyTextButton banks_button{ "Banks", nullptr };
    MyTextButton select_button{ "Select", nullptr };
    MyTextButton xy_global_button{ "XY Global", nullptr };
    MyTextButton snap_button{ "Snap", nullptr };
    MyTextButton auto_button{ "Auto", nullptr };
    MyTextButton sliders_button{ "Sliders", nullptr };
    /** The touch forms' pad-patch selector: a grid of "1" to "64". */
    TouchSelectButton xy_patch_button{ "XY Patch" };

private:
    juce::Component* host();
    void choose_content(int index);
    void apply_pads_per_row();
    void show_ranges(bool on);
    /** What the phone and tablet forms add: "Auto"'s long press, "Select" acting while held and
        the "XY Patch" selector; undone on the desktop. */
    void apply_touch_form();
    std::array<PerformControls*, 5> all_sets();

    XYPanel* xy_panel;
    PerformControls* perform;
    PerformanceMixer* mixer;
    std::array<std::unique_ptr<PerformControls>, perf_view_rules::num_sets> sets;
    MorphControls morph_panel;
    juce::StringArray macro_paths, mod_paths, set_names;
    int content = perf_view_rules::content_all;
    int previous_content = perf_view_rules::content_all;
    int selected_set = perf_view_rules::set_macro;
    bool page_flag = false;
    bool morph_shown = false;
    bool select_mode = false;
    bool snapshot_on = false;
    bool has_vmacro, has_vmod;
    int vmacro_colour, vmod_colour;
    MainGUI_Base* main_window = nullptr;
    juce::FlexBox button_box;

    /** "Auto" reports long presses on the touch forms. */
    struct Long_Press_Link : Touch_Base::Listener
    {
        explicit Long_Press_Link(PerformanceView& p) : page(p) {}
        void long_press_clicked(juce::Component* c) override { page.long_press_clicked(c); }
        void long_press_released(juce::Component*) override {}
        void option_button_clicked(juce::Component*, const juce::String&) override {}
        PerformanceView& page;
    };
    Long_Press_Link long_press_link{ *this };
};
} // namespace nep_gui
