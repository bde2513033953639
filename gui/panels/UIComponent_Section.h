#pragma once

// The panel every synth section derives from: a title strip, header buttons and a body of one
// control per parameter. `set_parameters` creates the controls (one per parameter, index-
// aligned: control i belongs to parameter i), `simple_layout` lays them out on a two-level grid.
// A section joins the main window's lists and follows destination parameters while it lives;
// its destructor leaves the lists, and the callbacks go with its listener token.
#include "gui/panels/LabeledControl.h"
#include "gui/panels/PanelRules.h"
#include "gui/panels/PlainControls.h"
#include "gui/panels/SynthMain_Interface.h"
#include "gui/widgets/MyLabel.h"
#include "gui/widgets/MyTextButton.h"
#include "gui/widgets/SelectionComponent.h"

#include <atomic>
#include <map>
#include <vector>

namespace nep_midi
{
class Parameters;
}

namespace nep_gui
{
/** The control a parameter's control type asks for. */
enum class Control_Kind : int
{
    plain_slider = 0,
    rotary = 1,
    vertical_slider = 2,
    multi_combo = 3,
    rotary_combo = 4,
    toggle = 5,
    horizontal_combo = 6,
    radio = 7,
    horizontal_slider = 8,
    text_label = 9,
    note_slider = 10
};
constexpr int num_control_kinds = 11;

/** Ids of the section's title menu. */
namespace Title_Menu_Id
{
constexpr int copy = 1;
constexpr int paste = 2;
constexpr int load = 3;
constexpr int save = 4;
constexpr int init = 5;
constexpr int reset = 6;
constexpr int rand_dials = 7;
constexpr int rand_all = 8;
constexpr int ab = 9;
constexpr int send = 10; // reached by derived panels only
} // namespace Title_Menu_Id

/** One entry of the title menu; id 0 is a separator. */
struct Title_Menu_Entry
{
    int id = 0;
    juce::String text;
    bool enabled = false;
    bool ticked = false;
};

/** The title menu for the options, in order. */
std::vector<Title_Menu_Entry> title_menu_entries(const Section_Options& options, bool ab_in_title,
                                                 bool ab_active);

/** What a key pressed over a section asks for. */
struct Section_Key
{
    enum class Action
    {
        none,
        copy,
        paste,
        load,
        save,
        init,
        reset,
        rand_dials,
        rand_all,
        step // the control under the mouse by `step`
    };
    Action action = Action::none;
    int step = 0;
};

Section_Key section_key_action(int key_code, const juce::ModifierKeys& mods);

/** Message thread only, except the destination callbacks, which arrive through the update queue. */
class UIComponent_Section : public UIComponent_Base,
                            public juce::ComboBox::Listener,
                            public juce::Button::Listener,
                            public juce::Label::Listener,
                            public MyLabel::Listener
{
public:
    using Options = Section_Options;

    struct DestParam
    {
        nep_midi::Parameter* param = nullptr;
        int extra = -1;
        bool flag = false;
    };

    UIComponent_Section(nep_app::AudioApp_Interface* app, const juce::String& prefix,
                        const juce::String& name, int section, const Options& options);
    /** A section of a synth page: the application is the page's. */
    UIComponent_Section(SynthMain_Interface& synth, const juce::String& prefix, const juce::String& name,
                        int section, const Options& options);
    ~UIComponent_Section() override;

    void set_options(const juce::String& prefix, int section, const Options& options);
    void set_dest_params(const std::vector<DestParam>& params);
    void set_label_colour(juce::Colour colour, float = 0.0f);
    void set_label_colour(int palette_index, float dim);
    void update_control_colours(int palette_index);

    /** Fills the title combo; it is shown exactly when `items` is not empty. */
    void set_combo_contents(const juce::StringArray& items, int columns, int rows, bool redraw,
                            int combo_width);
    /** A diagnostic walk over the controls; writes nothing. */
    void dump() const {}

    nep_midi::Parameter* get_param(const juce::String& name) const;
    bool has_param(const juce::String& name) const { return get_param(name) != nullptr; }

    // Hooks and metrics.
    /** True when a parameter of the section differs from the loaded patch. */
    virtual bool is_dirty(bool evaluate) const;
    /** Any thread: off the message thread the check is posted there. */
    virtual void update_dirty_state(bool evaluate, bool);
    void show_dirty();
    virtual void process_ab(bool on, bool ui_only);
    void setup_label_menu();
    bool process_menu(int id);
    virtual void do_init();
    virtual void do_reset();
    /** A derived panel's own paste; true when it pasted. */
    virtual bool paste() { return false; }
    /** Pastes the collection's clipboard over the section's parameters. */
    void paste_clipboard();
    static constexpr const char* paste_confirm_title = "Confirm Paste";
    static constexpr const char* paste_confirm_message = "Are you sure you want to paste the current buffer?";
    /** Randomises through `m_randomiser`, then re-evaluates the dirty mark. */
    virtual void do_rand(bool all);
    /** Flashes the labelled control bound to `p`; other controls are left alone. */
    virtual void ping_param(nep_midi::Parameter* p);
    /** Carries a key out; true when it is consumed. */
    bool handle_key(const Section_Key& key, juce::Component* under_mouse);
    bool keyPressed(const juce::KeyPress& key) override;
    void handleCommandMessage(int id) override;
    bool control_changed(int index, int value) override;
    /** The same parameter of every other synth instance takes `value`, through its control. */
    void do_control_all(const nep_midi::Parameter* p, int value) override;
    void parameter_updated(int id, const nep_midi::Parameter& p, int value) override;

    /** Stores the section's values in value slot `slot` under `name`, and writes the settings. */
    bool save_values_slot(int slot, const juce::String& name);
    /** Sends the values of a named slot; false for an empty slot. */
    bool load_values_slot(int slot);
    /** Asks for the name of slot `slot` and saves it on "Ok". */
    void ask_save_name(int slot);
    /** Opens the pop-up of value slots below the title, for Load or for Save. */
    void show_load_save_popup(bool load);
    /** A slot of the pop-up was clicked (index -1: dismissed); `modifiers` are raw key flags. */
    void values_slot_clicked(int index, int modifiers);

    // Custom buttons and the options overlay.
    void set_custom_buttons(const juce::StringArray& names, bool relayout, const juce::Array<float>& widths,
                            bool in_title, bool radio, int selected);
    void add_custom_buttons(const juce::StringArray& names, bool relayout, const juce::Array<float>& widths);
    /** A custom button (or its title-menu item) was pressed; tells the owner synth page. */
    virtual void custom_button_pressed(int index, bool state);
    /** Derived panels fill in their custom buttons here. */
    virtual void populate_custom_buttons(bool) {}
    /** Shows or hides the overlay of large buttons over the locked controls (touch forms). */
    void show_mobile_options(bool show, bool global);
    bool long_press_clicked(juce::Component* c) override;
    void long_press_released(juce::Component* c) override;
    /** The title menu's result: 0 nothing, 100 and above a custom button, else `process_menu`. */
    void title_menu_chosen(int result);

    /** The randomise panel's operation on a section's collection: (collection, section, filter,
        all, notify). Installed by the randomise panel while one exists; empty: randomising does
        nothing. */
    using Randomiser = std::function<void(nep_midi::Parameters& params, int section,
                                          const juce::String& filter, bool all, bool)>;
    static Randomiser m_randomiser;
    static constexpr int custom_menu_base = 100;
    static constexpr int custom_radio_group = 1;

    // The tooltip of the title's A/B zone: what a click there does, or, on a section that has
    // not changed, when it will.
    static constexpr const char* ab_zone_tip_off = "A/B: click to compare with the stored values";
    static constexpr const char* ab_zone_tip_on = "A/B: click to go back to the edited values";
    static constexpr const char* ab_zone_tip_clean =
        "A/B: compares the edited values with the stored ones once this section is changed";
    static constexpr const char* save_section_title = "Save Section";
    static constexpr const char* save_section_message = "Please enter name";
    static constexpr const char* save_section_field = "Filename";
    static constexpr int command_dirty_check = -101;
    static constexpr int dirty_watch_id = 2;
    virtual void combo_changed(int) {}
    virtual void label_colour_changed() {}
    virtual int get_section_label_font_size() const;
    virtual int get_section_label_height_adjust() const;
    virtual int get_button_font_size() const;
    virtual int get_button_width() const;

    /** Creates one control per parameter; returns how many it created. */
    int set_parameters(const juce::Array<nep_midi::Parameter*>& params, bool perf = false,
                       bool with_app_name = false, bool = false);
    /** The parameters under `prefix` ("/osc1/", else "/osc1", else every name starting with it). */
    int set_parameters(nep_midi::Parameters& params, const juce::String& prefix, bool = false, bool = false);
    static juce::Array<nep_midi::Parameter*> parameters_for_prefix(nep_midi::Parameters& params,
                                                                   const juce::String& prefix);

    /** Lays the title strip out; returns the body area. */
    virtual juce::Rectangle<int> draw_label();
    void simple_layout(juce::FlexBox::Direction direction, std::vector<std::vector<float>> rows,
                       std::vector<float> row_sizes, std::vector<int> index_list,
                       std::vector<int> bottom_margins, juce::Rectangle<int> area, bool = false,
                       bool = false);
    void simple_named_layout(juce::FlexBox::Direction direction, std::vector<std::vector<float>> rows,
                             juce::StringArray names, std::vector<float> row_sizes,
                             std::vector<int> bottom_margins, juce::Rectangle<int> area, bool = false,
                             bool = false);

    void comboBoxChanged(juce::ComboBox* combo) override;
    void buttonClicked(juce::Button* button) override;
    void labelTextChanged(juce::Label* label) override;
    /** The title label reports its shown text: "Rand"/"Rand Dials" and "Rand All" randomise;
        any other text toggles the section in an exclusion mapping mode. */
    void label_clicked(MyLabel* label, const juce::String& text, int modifiers, bool double_click) override;
    void label_released(MyLabel*, const juce::String&, bool) override {}
    void lookAndFeelChanged() override;
    void paint(juce::Graphics& g) override;
    void resized() override { draw_label(); }
    void ui_post_create() override;

    /** The on colour of a toggle or radio button and its contrasting text. */
    static void set_on_colour(juce::Button& button, juce::Colour colour);

    /** Title strip height: the label font size plus the height adjust. */
    int title_strip_size() const;
    /** The whole title bar: one strip, or two when the title has a second row. */
    int title_bar_height() const;

    static float m_ui_dim;

    juce::OwnedArray<juce::Component> m_section_controls; // null entries for null parameters
    juce::Array<nep_midi::Parameter*> m_params;
    std::vector<DestParam> m_dest_params;
    SynthMain_Interface* m_synth_main = nullptr;
    std::vector<bool> m_saved_enabled;
    juce::OwnedArray<MyTextButton> m_custom_buttons; // an entry for every name, also an empty one
    juce::Array<float> m_custom_widths;
    juce::StringArray m_custom_names; // every name given, in button order
    SelectionComponent m_values_popup;
    /** Hears the pop-up's clicks (derived panels listen to grids of their own). */
    struct Values_Popup_Listener : SelectionComponent::Listener
    {
        explicit Values_Popup_Listener(UIComponent_Section& s) : section(s) {}
        void selection_clicked(juce::Component*, int index, const juce::String&, int modifiers) override
        {
            section.values_slot_clicked(index, modifiers);
        }
        UIComponent_Section& section;
    } m_values_popup_listener{ *this };
    std::map<juce::String, int> m_ab_values;
    juce::String m_display_name;
    juce::String m_param_filter;
    juce::String m_section_key;
    juce::String m_plain_prefix;
    int m_section = -1;
    int m_values_index = -1;
    int m_label_font_size = 20;
    int m_label_height_adjust = -1;
    int m_combo_width = -1;
    int m_button_width = -1;
    int m_control_margin = 2;
    int m_button_margin = 2;
    int m_label_left = 0;
    int m_label_right = 0;
    bool m_load_mode = false;
    bool m_ab_active = false;
    bool m_colour_labels = false;
    bool m_no_palette_colour = false;
    MyLabel m_title_label;
    juce::PopupMenu m_title_menu;
    bool m_menu_has_items = false;
    std::atomic<bool> m_dirty_check_posted{ false };
    Plain_Button m_ab_button{ "A/B" };
    Plain_Button m_rand_button{ "Rand" };
    Plain_Button m_init_button{ "Init" };
    Plain_Button m_reset_button{ "Reset" };
    Plain_Button m_opt_button{ "Opt" };
    MultiCombo m_title_combo{ "Combo" };
    int m_mobile_layout = 0;
    Options m_options;
    bool m_show_label = false;
    bool m_vertical_label = false;
    bool m_small_opt_button = false;
    bool m_label_top_left = false;
    bool m_global_mobile_options = true;
    bool m_custom_in_title = false;
    bool m_custom_buttons_middle = true;
    bool m_label_left_justified = false;
    bool m_show_opt_button = true;
    bool m_ab_in_title = true;
    bool m_title_buttons = true;
    bool m_show_title_text = true;
    bool m_shown_dirty = false;
    bool m_dimmed = false;
    int m_palette_index = -1;
    int m_instance = -1;
    float m_colour_dim = 0.1f;
    juce::Colour m_section_colour{ 0 };
    juce::Colour m_title_colour{ 0 }; // the title background (colour slot 0)
    bool m_is_envelope = false;
    bool m_draw_frame = false;
    float m_frame_dim = 0.0f;

    /** The title's colour while Shift or Command shows a randomise text. */
    static constexpr juce::uint32 title_modifier_colour = 0xA08080FF;

    /** Publishes the fields the look-and-feel and the skins draw by (colour, palette index,
        dimmed, A/B, title on top) as properties of the panel and its title label. */
    void sync_look_properties();
    /** A press on the title inside the skin's A/B area toggles A/B; true when it did. */
    bool ab_area_pressed(juce::Point<float> position);
    /** The title's A/B zone is at `position` and would answer a plain click there. */
    bool ab_area_answers(juce::Point<float> position);
    /** The title's A/B zone (the skin's mark) is at `position`, answering or not. */
    bool ab_area_at(juce::Point<float> position);

private:
    void set_up_title_label();
    bool desktop() const;
    /** Custom buttons sit in the title bar on the desktop, and on touch forms when asked to. */
    bool custom_inline() const { return desktop() || m_custom_in_title; }
    void step_control(juce::Component* c, int step);
    /** The title combo, A/B and "Opt" in the title bar; sets `m_label_left` and `m_label_right`. */
    void place_title_buttons(int title_height);
    /** Strip mode: the custom button names become title-menu items, id 100 + index. */
    void add_custom_menu_items();
    void add_custom_button(const juce::String& name);
    void colour_custom_button(MyTextButton& b) const;
    juce::Component* make_control(nep_midi::Parameter& p, bool perf, bool with_app_name, bool popup);
    void wire_control(juce::Component& control, nep_midi::Parameter& p);
    void host_combo_grid(MultiCombo& combo);
    void place_grid(juce::FlexBox::Direction direction, const std::vector<std::vector<float>>& rows,
                    const std::vector<float>& row_sizes, const std::vector<int>& index_list,
                    const std::vector<int>& bottom_margins, juce::Rectangle<int> area);
    bool add_cell(juce::FlexBox& row, juce::Component* control, float grow, int bottom);
};
} // namespace nep_gui
