#pragma once

// The Perform panel: a strip of custom controls, each driving the parameter of the editor
// control it is mapped to (its target), sixteen banks of their positions, a morph between two
// banks, MIDI learn and the stored "Perform" element. The main window builds the instance
// "Perform" over the application's custom parameters ("/custom/1" to "/custom/16"); the
// performance page builds further instances over named parameters.
//
// How a custom control reaches its target: the control is the bound control of its custom
// parameter, whose remote target is the target's parameter; a slider target also shares its
// value object with the control, a combo target is selected by the panel. The links in the
// parameter model outlive the panel; the panel holds its targets as safe pointers.
//
// Message thread only. The learn callback runs on the MIDI input thread; it touches the port's
// tables only and posts the rest (see `arm_learn`).
#include "app/Storage.h"
#include "gui/panels/LabeledControl.h"
#include "gui/perform/Remote_Interface.h"
#include "gui/widgets/MultiCombo.h"
#include "gui/widgets/MyTextButton.h"

#include <array>
#include <vector>

namespace nep_gui
{
/** The arithmetic of the panel, free of components. */
namespace perform_rules
{
constexpr int num_banks = 16;
constexpr int max_controls = 16;

/** A control's mapped range in percent of its target's range. */
constexpr int min_percent = 0, max_percent = 100;

/** The value of one control at `amount` (0 to 127) between its values `a` and `b` in two
    banks; 127 counts as 126. Any two int values morph without overflow. */
int morph_value(int a, int b, int amount);

/** The range a control takes over a target parameter of `pmin`..`pmax` narrowed to the
    percentages `min_pct`..`max_pct` (each 0 to 100). */
juce::Range<int> mapped_range(int pmin, int pmax, int min_pct, int max_pct);

/** `v` as 0..1 of `pmin`..`pmax`; 0 when `v` is `pmin` or the result lies outside 0..1. */
double range_fraction(int v, int pmin, int pmax);

/** Whether a custom control shows: every control while zoom selection runs or none is
    selected, else the selected ones. The instance "Perform" filters in the page layout only. */
bool control_visible(bool is_perform, bool page_layout, bool zoom_select, bool any_selected, bool selected);

/** Which layout the panel takes. */
enum class Layout
{
    main_desktop, // the main window's strip on the desktop
    main_touch,   // the main window's strip on tablet and phone
    page,         // the performance page
    plain         // the page's control sets
};
Layout choose_layout(bool page_layout, bool frameless, bool touch);
/** What a control's caption shows: its caption, or "[None]" while nothing is mapped to it. */
inline juce::String caption_or_unmapped(const juce::String& caption)
{
    return caption.isNotEmpty() ? caption : juce::String("[None]");
}
} // namespace perform_rules

class PerformControls : public UIComponent_Base,
                        public nep_app::Storage_Base,
                        public Remote_Interface,
                        public SelectionComponent::Listener,
                        public juce::Button::Listener,
                        public juce::ComboBox::Listener,
                        public juce::Value::Listener
{
public:
    static constexpr int num_custom = perform_rules::max_controls;
    static constexpr int num_banks = perform_rules::num_banks;
    static constexpr const char* element_name = "perform_controls"; // the setting
    static constexpr const char* perform_tag = "Perform";
    static constexpr const char* controls_tag = "Controls";
    static constexpr const char* banks_tag = "Banks";
    static constexpr const char* custom_tag = "Custom"; // the older form, read only
    static constexpr const char* component_name = "PerformControls";
    static constexpr const char* perform_name = "Perform";
    static constexpr const char* osc_address = "/ferrule/custom";
    static constexpr int map_button_colour = (int) 0xff404050;

    /** Menu ids of a custom control's context menu. */
    enum Menu_Id
    {
        menu_clear = 1,
        menu_learn = 2,
        menu_unlearn = 3,
        menu_assign = 1000 // + the parameter's index
    };

    explicit PerformControls(const juce::String& name = perform_name);
    ~PerformControls() override;

    /** Builds `n` custom controls (at most 16), bipolar (-64..63) or not (0..127); with `names`,
        control i moves the control of parameter `names[i]`, else the custom parameter i + 1. */
    void init(MainGUI_Base* main, nep_midi::MIDIProcessor* midi, int n, bool bipolar,
              const juce::StringArray& names);
    /** The main window's form: 16 controls over the custom parameters. */
    void init(MainGUI_Base* main, nep_midi::MIDIProcessor* midi) override;
    /** For a panel without an engine: the collection whose parameters the panel maps. */
    void set_parameters(nep_midi::Parameters* params) { own_params = params; }

    void set_labels(const juce::StringArray& labels);
    void set_colours(const juce::Array<juce::Colour>& colours);
    void set_slider_style(bool compact);
    void show_sliders(bool layout, bool = false, bool = false);

    // Banks and morph.
    void store_bank(int bank);
    void load_bank(int bank);
    void morph(int bank_a, int bank_b, int amount, int force);
    int get_bank_value(int bank, int i) const;
    void set_bank_value(int bank, int i, int v);
    int get_current_bank() const { return current_bank; }

    // Modes the performance page switches.
    void select_zoom(bool on);
    void show_exclude(bool on);
    virtual void snapshot_mode(bool on);
    virtual void reset_mode(bool on);
    virtual void set_reset_vals();

    // Mapping.
    /** Maps custom control `i` onto `target`; true when the target's parameter was found. */
    bool map_control(int i, juce::Component* target);
    void clear_control(int i);
    /** The target parameter of custom control `i`, or null. */
    nep_midi::Parameter* get_mapped(int i);
    juce::Component* get_target(int i) const;
    bool is_inverted(int i) const { return i >= 0 && i < (int) inverted.size() && inverted[(size_t) i]; }
    void refresh_midi_mapped_status();
    /** Arms learn for control `j` on the MIDI-learn port; nothing without the port. */
    void arm_learn(int j, bool from_button);
    /** Forgets the controller learned for control `j`. */
    void forget_learn(int j, bool from_button);
    /** The controller id learned for control `j`, -1 when none. */
    int learned_id(int j);
    /** The context menu of control `i`, as it opens. */
    juce::PopupMenu build_menu(int i);
    void menu_chosen(int i, int result);

    // Storage.
    void store(juce::XmlElement& e) override;
    void restore(const juce::XmlElement& e) override;

    bool host_update(nep_midi::Parameter*) override { return false; }

    int get_num_custom() const { return custom_controls.size(); }
    juce::Component* get_custom_control(int i) const { return custom_controls[i]; }
    /** The slider of custom control `i` (the inner slider of a labelled control). */
    MySlider* slider_of(int i) const;
    /** Lets go of the parameters its bars stand for while no page shows them (a page built on
        its first show takes them over). */
    void release_parameters() { release_bindings(); }
    /** The custom control whose slider or component is `c`; -1 when none. */
    int index_of_control(const juce::Component* c) const;
    int get_min_pct(int i) const { return min_pct[(size_t) i]; }
    int get_max_pct(int i) const { return max_pct[(size_t) i]; }
    bool is_excluded(int i) const { return excluded[(size_t) i]; }

    // Component and panel overrides.
    void lookAndFeelChanged() override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void handleCommandMessage(int id) override;
    void sliderValueChanged(juce::Slider* slider) override;
    virtual void sliderDragEnded(juce::Slider* slider) override;
    std::vector<int> perform_layout(int) override;
    bool control_selected(juce::Component* c, MappingMode mode, int state, int) override;
    bool long_press_clicked(juce::Component* c) override;
    bool option_button_clicked(juce::Component*, const juce::String&) override { return false; }
    void buttonClicked(juce::Button* b) override;
    void comboBoxChanged(juce::ComboBox* c) override;
    void valueChanged(juce::Value&) override {}
    void selection_clicked(juce::Component* grid, int index, const juce::String& text,
                           int modifiers) override;
    void selection_released(juce::Component*, int, const juce::String&) override {}
    juce::Array<juce::Colour> get_selection_colour_map(juce::Component*) override { return {}; }

    /** A moved target: the custom control mapped to it follows. */
    void target_moved(juce::Component* c);

    // Flags the hosts set before they lay the panel out.
    bool page_layout = false;
    bool frameless = false;
    bool ranges_shown = false;
    bool bank_column = false;

    // Widgets, owned.
    juce::OwnedArray<juce::Component> custom_controls; // LabelSlider, or MySlider with names
    juce::OwnedArray<MyTextButton> map_buttons;
    juce::OwnedArray<MyTextButton> learn_buttons; // tablet and phone
    juce::OwnedArray<MyTextButton> exclude_buttons;
    juce::OwnedArray<juce::Label> mapping_labels;      // tablet and phone
    juce::OwnedArray<juce::Slider> range_sliders;      // "Perform" only
    std::unique_ptr<juce::TextButton> map_view_button; // tablet and phone
    MultiCombo bank_selector{ "Preset 1" };
    juce::TextButton store_button{ "Store" };
    juce::TextButton store_to_button{ "Store\nTo" };
    MyTextButton init_button{ "Init", nullptr };

private:
    nep_midi::Parameters* params();
    nep_app::AudioApp_Interface* app_of();
    /** The parameter whose bound control is `c` or its parent. */
    nep_midi::Parameter* param_bound_to(const juce::Component* c);
    /** The custom parameter of control `i` (its slider's bound parameter), or null. */
    nep_midi::Parameter* custom_param(int i);
    void build_control(int i);
    void set_control_caption(int i, const juce::String& text, juce::Colour colour, bool enabled);
    /** Control i's caption inside its bar while the compact style is on. */
    void show_bar_caption(int i);
    /** The control's range while it is unmapped: -64..63 for a bipolar panel, else 0..127. */
    void set_own_range(MySlider& slider);
    void set_control(int i, int v, juce::NotificationType n);
    void auto_save();
    void send_osc(int i, const juce::String& what, const juce::var& a, const juce::var& b = {},
                  const juce::var& c = {});
    bool osc_on();
    bool has_learn_port();
    void show_menu(int i);
    void map_button_clicked(int index, bool on);
    void layout_main_desktop(juce::FlexBox& box);
    void layout_main_touch(juce::FlexBox& box);
    void layout_page(juce::FlexBox& box);
    void layout_plain(juce::FlexBox& box);
    bool visible_control(int i) const;

    nep_midi::Parameters* own_params = nullptr;
    std::vector<int> banks;    // bank b, control i at b * count + i
    std::vector<int> snapshot; // per control
    juce::String instance_name;
    int count = 0;
    int current_bank = 0;
    bool is_perform = false;
    bool bipolar = false;
    int mapping_index = -1;
    bool mapping_active = false;
    bool store_to = false;
    bool zoom_select = false;
    bool exclude_shown = false;
    bool compact_style = false;
    std::array<int, num_custom> min_pct{};
    std::array<int, num_custom> max_pct{};
    std::array<bool, num_custom> excluded{};
    std::array<bool, num_custom> zoom_selection{};
    std::vector<bool> inverted;
    std::vector<juce::Component::SafePointer<juce::Component>> targets;
    std::vector<juce::Component::SafePointer<juce::ComboBox>> target_combos; // listened to
    juce::StringArray display_labels;
    juce::StringArray names;
    juce::FlexBox top_row, bank_col, lower_row;

    JUCE_DECLARE_WEAK_REFERENCEABLE(PerformControls)
};
} // namespace nep_gui
