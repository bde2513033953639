#pragma once

// The mix-ins of every parameter-bound widget.
//
// How widgets meet the model: a widget is bound to one parameter through a `Param_Binding`
// (ParamBinding.h) that the widget owns after `UIControl::bind`. The binding sets the
// parameter's bound-control pointer and its value callbacks, and undoes both when it goes, so
// nothing in the model reaches a destroyed widget. Values from the model arrive through the
// binding on the message thread; user edits go back through the binding's edit sink. The
// widget itself never looks parameters up and never sends MIDI, except for the mapping menu's
// reset items, which the menu's result handler carries out.
#include "app/AudioApp_Interface.h"
#include "app/Mapping_Interface.h"
#include "midi/params/Parameter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace nep_midi
{
class MIDIProcessor;
class Parameters;
} // namespace nep_midi

namespace nep_gui
{
class Param_Binding;

/** Implemented by the components through which a control finds the application: the panels,
    the main window among them. */
class App_Source
{
public:
    virtual ~App_Source() = default;
    virtual nep_app::AudioApp_Interface* source_app() = 0;
};

/** Implemented by user layout pages: controls inside one show no mapping indicators. */
class User_Layout_Marker
{
public:
    virtual ~User_Layout_Marker() = default;
};

/** True on the phone and tablet forms. */
bool is_touch_form();

/** Long press of a control: a call on the clock seam, armed by the widget on a press and
    cancelled on its release. Also holds the option texts of option buttons. Message thread. */
class Touch_Base : public juce::MultiTimer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void long_press_clicked(juce::Component* control) = 0;
        virtual void long_press_released(juce::Component* control) = 0;
        virtual void option_button_clicked(juce::Component* control, const juce::String& option) = 0;
    };

    static constexpr int long_press_timer = 0;
    static constexpr int default_long_press_ms = 300;

    explicit Touch_Base(Listener* listener = nullptr, bool long_press_enabled = false);

    void timerCallback(int id) override;

    Listener* long_press_listener = nullptr;
    juce::Component* lift_parent = nullptr;    // not owned
    juce::Component* lift_container = nullptr; // not owned
    int lift_offset = 0;
    bool long_press_enabled = false;
    bool long_press_happened = false;
    int long_press_ms = default_long_press_ms;
    /** Long press also on the desktop form, not only on the touch forms. */
    bool long_press_every_form = false;
    juce::StringArray options;

protected:
    /** Arms the long press on the touch forms (or every form) when it is enabled and a
        listener is set. */
    bool arm_long_press();
    /** A press that ends (or turns into something else) before the long press is due. */
    void cancel_long_press() { ++long_press_serial; }
    bool long_press_armed() const
    {
        return (is_touch_form() || long_press_every_form) && long_press_enabled &&
               long_press_listener != nullptr;
    }

private:
    void long_press_due();

    int long_press_serial = 0; // the armed press; a due call of an older one does nothing
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

/** The control mix-in: the bound parameter, the mapping state, the mapping target of the
    assignment mode, and the right-click mapping menu. Not a component itself: the widget class
    that carries it is one. Message thread. */
class UIControl : public nep_midi::Parameter::Control_Interface
{
public:
    /** What the main window knows of the mappings of one parameter. */
    struct MappedInfo
    {
        std::vector<const nep_midi::Parameter*> global_xy; // 8: pad 1 X, pad 1 Y, ... pad 4 Y
        std::vector<const nep_midi::Parameter*> patch_xy;  // 8, same order
        std::vector<const nep_midi::Parameter*> custom;    // 16
        juce::StringArray macro_slot_names;
        juce::StringArray macro_slot_texts;
        std::vector<const nep_midi::Parameter*> macro_slot_params;
        std::vector<const nep_midi::Parameter*> macro_slot_params2;
        std::vector<bool> macro_slot_ticks;
        juce::StringArray mod_slot_names;
        juce::StringArray mod_slot_texts;
        std::vector<const nep_midi::Parameter*> mod_slot_params;
        std::vector<const nep_midi::Parameter*> mod_slot_params2;
        std::vector<bool> mod_slot_ticks;
    };

    /** Carries out mapping requests; implemented by the main window. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void uic_map_xy(const nep_midi::Parameter* p, bool global, int pad, bool y_axis,
                                bool save) = 0;
        virtual void uic_map_custom(nep_midi::Parameter* p, int index, bool save) = 0;
        virtual void uic_reset(nep_midi::Parameter*, bool) {}
        virtual void uic_map_macro(nep_midi::Parameter* p, int slot, bool unmap) = 0;
        virtual void uic_map_mod(nep_midi::Parameter* p, int slot, bool unmap) = 0;
        virtual void uic_show_macro(int) {}
        virtual void uic_show_mod(int, int) {}
        virtual MappedInfo uic_get_mapped_info(const nep_midi::Parameter* p) = 0;
    };

    /** Assignment-mode values beyond the named ones of `nep_app::Mapping_Interface`. */
    static constexpr int mode_pick_slider = 6; // the last picked slider is remembered
    static constexpr int mode_select_3 = 3;
    static constexpr int mode_select_9 = 9;

    static const juce::Colour frame_colour_selected;   // ARGB a0 80 80 ff
    static const juce::Colour frame_colour_unselected; // ARGB b0 40 40 40

    UIControl();
    ~UIControl() override;

    /** Binds the control to `p`: the binding sets the parameter's control pointer and value
        callbacks and undoes them when the control goes or is bound again. `on_edit` hears of
        the user's edits (see `Param_Binding`). */
    void bind(nep_midi::Parameter& p, std::function<void(nep_midi::Parameter&, int)> on_edit);
    void unbind();
    Param_Binding* get_binding() const { return binding.get(); }

    nep_app::AudioApp_Interface* get_app(bool = false);

    virtual void set_mapping_target(nep_app::Mapping_Interface* target,
                                    nep_app::Mapping_Interface::MappingMode mode, bool selected);
    virtual void set_mapping_target_selected(bool selected);
    virtual void set_param(nep_midi::Parameter* p);
    virtual int get_min() const { return -1; }
    virtual int get_max() const { return -1; }
    /** A value of the parameter as this control shows it (the mapping menu's resets). */
    virtual juce::String value_text(int value) { return juce::String(value); }

    void update_mapping_status(bool repaint);
    bool is_in_mod_indicator(const juce::Point<int>& p) const;

    /** Builds the mapping menu and shows it asynchronously. Nothing without a parameter or a
        listener. */
    void show_map_rhm();

    /** True when a press is a request for the mapping menu (right button on the desktop form,
        any press on touch forms while the option "select_map" is 1), and the switch
        `has_control_rhm` is on. */
    bool is_map_request(const juce::MouseEvent& e);

    /** In a plug-in build, a choice (a button, a list, a radio group) carries its value to the
        host inside one change gesture: both host-gesture flags of the parameter are set. */
    void mark_host_choice();

    /** True while a mapping target is set and its mode is not `mode_pick_slider`. */
    bool in_assignment_mode() const { return mapping_target != nullptr && mapping_mode != mode_pick_slider; }

    // Control_Interface, with the defaults most widgets keep.
    void ci_show_step_auto(bool) override {}
    void ci_set_value(int, bool) override {}
    void ci_update_xy(nep_midi::Parameter::Control_Interface* source, int value) override;
    bool ci_can_map() const override { return can_map; }
    void ci_repaint() override;
    void ci_set_mapping_target(nep_app::Mapping_Interface* target,
                               nep_app::Mapping_Interface::MappingMode mode, bool selected) override
    {
        set_mapping_target(target, mode, selected);
    }
    void ci_set_double_click(bool, double) override {}
    void ci_update_mapping_status() override {}
    void ci_set_dirty(bool) override {}
    juce::Component* ci_get_real_control() override { return nullptr; }

    juce::Component* as_component() { return dynamic_cast<juce::Component*>(this); }
    const juce::Component* as_component() const { return dynamic_cast<const juce::Component*>(this); }

    nep_app::AudioApp_Interface* app = nullptr;
    nep_midi::Parameter* param = nullptr;
    juce::String text;
    bool mapped_to_macro = false;
    bool mapped_to_mod = false;
    bool macro_indicator_hot = false;
    bool mod_indicator_hot = false;
    Listener* listener = nullptr;
    nep_app::Mapping_Interface* mapping_target = nullptr;
    nep_app::Mapping_Interface::MappingMode mapping_mode = nep_app::Mapping_Interface::mapping_assign;
    bool mapping_target_selected = false;
    std::function<void()> right_click_callback;
    juce::Colour frame_colours[2] = { frame_colour_selected, frame_colour_unselected };
    bool can_map = true;

    // The engine on which this control armed a learn, so that its destruction ends the learn.
    nep_midi::MIDIProcessor* learn_engine = nullptr;
    std::weak_ptr<int> learn_engine_watch;
    const juce::Component* learn_component = nullptr; // this control, by address

protected:
    /** Inverts the selected flag, reports it to the mapping target and repaints. */
    void toggle_mapping_selection(int modifiers = 0);
    /** In assignment mode, the frame over `area` (the whole control): dimmed for randomise and
        morph while the control is not selected. Nothing outside assignment mode. */
    void paint_assignment_frame(juce::Graphics& g, juce::Rectangle<float> area) const;

private:
    std::unique_ptr<Param_Binding> binding;
};

//==============================================================================
// The mapping menu as data and its result handling.

/** Item ids of the mapping menu. */
namespace Map_Menu_Id
{
constexpr int reset_default = 1;
constexpr int reset_patch = 2;
constexpr int global_xy = 0x10;       // | k, k = pad x 2 + axis
constexpr int patch_xy = 0x20;        // | k
constexpr int custom = 0x30;          // | j
constexpr int unmap_global_xy = 0x80; // | k
constexpr int unmap_patch_xy = 0x90;  // | k
constexpr int unmap_custom = 0xA0;    // | j
constexpr int macro = 0x400;          // + slot
constexpr int unmap_macro = 0x800;    // + slot
constexpr int mod = 0xC00;            // + slot
constexpr int unmap_mod = 0x1000;     // + slot
constexpr int learn = 0x2710;
constexpr int unlearn = 0x2711;
constexpr int unmap_all = 0x2712;
} // namespace Map_Menu_Id

struct Mapping_Menu
{
    juce::PopupMenu menu;
    std::vector<int> mapped_macro_slots;
    std::vector<int> mapped_mod_slots;
};

/** The menu for `p`; `learned_text` is the engine's text of the learned controller, empty when
    none is learned. `value_text` shows a value as the control does (plain numbers without). */
Mapping_Menu build_mapping_menu(const nep_midi::Parameter& p, const UIControl::MappedInfo& info,
                                const juce::String& learned_text,
                                const std::function<juce::String(int)>& value_text = {});

/** What the menu's result handler holds: copies, a safe reference to the control, and a watch
    on the engine. */
struct Mapping_Result_Context
{
    juce::Component::SafePointer<juce::Component> control;
    nep_midi::Parameter* param = nullptr;
    UIControl::Listener* listener = nullptr;
    nep_midi::MIDIProcessor* engine = nullptr;
    std::weak_ptr<int> engine_watch;
    nep_app::AudioApp_Interface* app = nullptr;
    int learned_id = -1;
    std::vector<int> mapped_macro_slots;
    std::vector<int> mapped_mod_slots;
};

/** Carries out the chosen item (0: dismissed). Does nothing once the control is gone. */
void handle_mapping_result(int id, const Mapping_Result_Context& context);

/** The short menu of a labelled control's mapping square: one item per slot (position i in
    both `names` and `targets`) whose target is `p`, with id i + 1. */
juce::PopupMenu build_mapped_slots_menu(const juce::StringArray& names,
                                        const std::vector<const nep_midi::Parameter*>& targets,
                                        const nep_midi::Parameter* p);

/** What the mapping square's menu handler holds. */
struct Mapped_Slots_Context
{
    juce::Component::SafePointer<juce::Component> control;
    UIControl::Listener* listener = nullptr;
    bool mod = false; // the mod square; else the macro square
    int map_id = 0;   // the modulation map of the parameter
};

/** Result r of the square's menu: 0 nothing, else the listener shows slot r - 1. Nothing once
    the control is gone. */
void handle_mapped_slots_result(int r, const Mapped_Slots_Context& context);

/** After "MIDI Learn" is armed: when no input is open on the engine's control-surface port,
    nothing can arrive to be learnt, and a warning says so and where to choose one. */
void warn_if_learn_cannot_arrive(nep_midi::MIDIProcessor* engine);
constexpr const char* learn_title = "MIDI Learn";
constexpr const char* no_learn_port_text =
    "No control surface is open, so no controller can arrive to be learnt. Choose one under "
    "\"Control Surface MIDI\" on the settings page; the control then learns the first controller "
    "that moves.";
} // namespace nep_gui
