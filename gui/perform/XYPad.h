#pragma once

// The XY pad surface: a square across which the user drags a point that drives two parameters,
// one per axis. An axis is mapped to the widget already bound to its parameter in a section
// panel (its source): the pad sets that widget's value, so the value travels the ordinary way
// through the widget's panel to the model and the synth. The other way, the pad hears its
// sources' changes and the model's pushes (`update_param`, from every bound widget's
// `ci_update_xy`) and moves the point.
//
// Each axis also has a performance parameter of its own, bound to a hidden automation slider of
// the pad; the pad mirrors the mapped parameter into it. Moves and mappings go out as OSC.
//
// Ownership: the unit (XYUI) owns the pad; the panel (XYPanel) maps and unmaps it. A source
// widget holds a pointer to its pad; the pad clears it and leaves the widget's listeners when
// the axis is unmapped or the pad goes, and watches the widget, which may go first.
// Message thread only.
#include "gui/panels/UIComponent_Base.h"
#include "gui/perform/XYPadRules.h"
#include "gui/widgets/MySlider.h"

#include <array>
#include <memory>

namespace nep_midi
{
class OSCProcessor;
}

namespace nep_gui
{
class XYPanel;
class XYSource_Interface;
class XYUI;

class XYPad : public UIComponent_Base, public juce::ComboBox::Listener, public juce::Button::Listener
{
public:
    static constexpr const char* component_name = "XYPad";
    static constexpr const char* osc_address = "/ferrule/xy";
    static constexpr int initial_w = 160;
    static constexpr int initial_h = 170;

    /** The menu's item ids; the Assign submenus add a parameter's index, the Random ones a
        category's position. */
    enum Menu_Id : int
    {
        menu_clear_x = 1,
        menu_clear_y = 2,
        menu_clear_both = 3,
        menu_invert_x = 4,
        menu_invert_y = 5,
        menu_random_any_x = 6,
        menu_random_any_y = 7,
        menu_random_any_both = 8,
        menu_random_x = 20,
        menu_random_y = 50,
        menu_random_both = 80,
        menu_assign_x = 1000,
        menu_assign_y = 10000
    };

    /** One axis: X is axis false (index 0), Y axis true (index 1). */
    struct Axis
    {
        juce::String name; // the mapped parameter's name as drawn; empty when unmapped
        juce::Colour label_colour = juce::Colours::white;
        bool host_echo = false; // plug-in builds: the host's echo of a pad move is ignored once
        int position = 0;       // pixels, screen orientation
        int max_position = xy_rules::initial_max_position;
        int range_min = 0; // percent of the parameter's range
        int range_max = xy_rules::full_percent;
        bool inverted = false;
        XYSource_Interface* source = nullptr;                        // null: unmapped
        juce::Component::SafePointer<juce::Component> source_widget; // the source as a component
        nep_midi::Parameter* param = nullptr; // the source's parameter, set by the panel
        int reset_position = -1;              // -1: not set
        std::unique_ptr<MySlider> automation; // hidden; bound to the axis's performance parameter
    };

    XYPad();
    ~XYPad() override;

    /** Maps axis `y_axis` to `source` (null unmaps): `name`, `range_min` to `range_max` and
        `value` are the parameter's (value -1: the point stays), `colour` the name's colour.
        Unless `keep_clean` or the panel's global set is in use, the change counts as an edit of
        the patch. */
    void set_control(bool y_axis, XYSource_Interface* source, const juce::String& name, int range_min,
                     int range_max, int value, juce::Colour colour, bool keep_clean);
    /** Moves the point to (x, y) pixels of the square and drives the mapped parameters. */
    void process_mouse(int x, int y);
    /** Places the point from the mapped parameters' values. */
    void refresh_position();
    /** The model pushed `value` into `source`'s widget. */
    void update_param(const XYSource_Interface* source, int value);
    /** A source widget of axis `y_axis` changed to `value` of parameter `p`: the point follows. */
    void control_moved(nep_midi::Parameter* p, int value, bool y_axis, bool = false);
    /** The axis's performance parameter changed (host automation): the source follows. */
    void host_automate_update(nep_midi::Parameter* p, int value, bool y_axis);
    /** Builds and shows the right-click menu; its choice goes to `menu_chosen`. */
    void show_rhm();
    /** The menu's choice (0: dismissed). */
    void menu_chosen(int id);
    /** Takes `inverted` for an axis; a change mirrors the point on that axis. */
    void set_inverted(bool y_axis, bool inverted);
    /** Both axes mapped to sources that still exist. */
    bool is_active() const { return is_mapped(false) && is_mapped(true); }
    /** At least one axis mapped: the point shows and a drag drives what is mapped. */
    bool is_live() const { return is_mapped(false) || is_mapped(true); }
    bool is_mapped(bool y_axis) const
    {
        return axis(y_axis).source != nullptr && axis(y_axis).source_widget != nullptr;
    }

    Axis& axis(bool y_axis) { return axes[y_axis ? 1 : 0]; }
    const Axis& axis(bool y_axis) const { return axes[y_axis ? 1 : 0]; }
    /** The performance parameter of an axis (bound to its automation slider), or null. */
    nep_midi::Parameter* performance_param(bool y_axis);
    /** The parameter of an axis's source, or null. */
    nep_midi::Parameter* source_param(bool y_axis);

    /** The font of the axis captions, and where a caption is drawn in the pad. */
    juce::Font caption_font() const;
    juce::Rectangle<float> caption_area(bool y_axis) const;

    void mouseEnter(const juce::MouseEvent&) override {}
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent&) override {}
    void lookAndFeelChanged() override;
    void paint(juce::Graphics& g) override;
    void resized() override {}
    void sliderValueChanged(juce::Slider* slider) override;
    bool long_press_clicked(juce::Component* c) override;
    bool option_button_clicked(juce::Component*, const juce::String&) override { return false; }
    void comboBoxChanged(juce::ComboBox* combo) override;
    void buttonClicked(juce::Button* button) override;

    XYUI* owner = nullptr; // the unit the pad sits in; set by the panel's `init`
    juce::Colour point_colour = juce::Colours::white;
    int side = xy_rules::initial_side;
    int travel = 0; // side - point size once laid out
    bool reset_mode = false;
    std::array<Axis, 2> axes;

private:
    XYPanel* panel() const;
    int pad_index() const;
    /** Leaves the axis's source widget and clears the source's pointer to this pad. */
    void release_source(Axis& a);
    /** The widget's changed value reaches the axis whose source it is. */
    void source_changed(juce::Component* widget, int value);
    void move_axis(bool y_axis, int position, float f, bool held);
    /** Plug-in builds: the host hears of a pad move. */
    void tell_host(bool y_axis, nep_midi::Parameter& p, int value);
    void place(bool y_axis, double product);
    /** The engine's remote mode: 1 and 2 route the performance parameters to the host. */
    int remote_mode();
    nep_midi::OSCProcessor* osc_output();
    void send_move(bool y_axis, float f);
    void send_mapping(bool y_axis);
    void random_assign(int id, const juce::StringArray& categories);
};
} // namespace nep_gui
