#pragma once

// The base of every panel. A panel binds its child widgets to parameters by index
// (`add_control_component`): each bound control gets one `Param_Binding`, owned by the panel,
// which shows the parameter's values and hands the user's edits to the panel's widget callbacks
// (overridable); an edit then runs through `control_moved`, which sends the value with the MIDI
// engine and sets the parameter. A value the model pushes into a widget is recorded on the
// parameter first (`ui_set_val`), so the widget's own change callback is recognised as that echo
// and swallowed once.
#include "app/Mapping_Interface.h"
#include "gui/widgets/ParamBinding.h"
#include "gui/widgets/UIControl.h"
#include "midi/params/UIListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <vector>

namespace nep_app
{
class AudioApp_Interface;
class AppState;
} // namespace nep_app

namespace nep_midi
{
class MIDIProcessor;
class Parameter;
class Parameters;
} // namespace nep_midi

namespace nep_gui
{
class MainGUI_Base;
class Radio;

/** Message thread only. */
class UIComponent_Base : public juce::Component,
                         public juce::Slider::Listener,
                         public nep_app::Mapping_Interface,
                         public juce::ChangeListener,
                         public juce::ComponentListener,
                         public nep_midi::UIListener,
                         public App_Source
{
public:
    /** Which size a panel reports; the base ignores it. */
    enum class Target
    {
        natural = 0,
        minimum = 1
    };

    using Colour_Fn = std::function<void(int index, juce::Colour colour)>;

    UIComponent_Base(nep_app::AudioApp_Interface* app, juce::String name, int = 0, int = 0);
    ~UIComponent_Base() override;

    virtual void init(MainGUI_Base* main_gui, nep_midi::MIDIProcessor* midi_proc);
    virtual void set_synth_instance(int instance, bool = false) { m_synth_instance = instance; }
    virtual void ui_post_create() {}
    virtual void set_midi_ch(int channel) { m_midi_ch = channel; }
    /** Binds by parameter name; port -1 is the panel's default port. */
    virtual bool add_control_component(juce::Component* control, const juce::String& name, int port,
                                       int flag);
    /** Binds `control` to parameter `index` for MIDI port `port`. */
    virtual bool add_control_component(juce::Component* control, int index, int flag, int port);
    void sliderValueChanged(juce::Slider* slider) override;
    virtual void set_child_visibility() {}
    virtual void set_child_enablement() {}
    virtual std::vector<int> perform_layout(int) { return { 0, 0, 0, 0 }; }
    virtual juce::Rectangle<int> get_size(Target) { return {}; }
    virtual void set_visibility() {}
    bool control_selected(juce::Component*, MappingMode, int, int) override { return false; }
    virtual bool long_press_clicked(juce::Component*) { return false; }
    virtual void long_press_released(juce::Component*) {}
    virtual bool option_button_clicked(juce::Component*, const juce::String&) { return false; }
    virtual int get_midi_ch(nep_midi::Parameter&) { return -1; }
    virtual void perform_flex_layout();
    virtual void setup_flex(bool) { resized(); }
    /** Called after a value went out. */
    virtual bool control_changed(int, int) { return false; }
    virtual bool is_component_dirty(bool) const { return false; }
    virtual void clear_component_dirty() {}
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void componentBeingDeleted(juce::Component& component) override;
    virtual void post_fetch() {}
    virtual void clear_flex();
    virtual void setup_controls() {}
    /** "Control all" hook, run when the option "select_control_all" is 1. */
    virtual void do_control_all(const nep_midi::Parameter*, int) {}
    void parameter_updated(int, const nep_midi::Parameter&, int) override {}

    void visibilityChanged() override {}
    void parentHierarchyChanged() override {}
    void paint(juce::Graphics& g) override;
    void resized() override { perform_flex_layout(); }

    // Access, found once and cached.
    nep_app::AudioApp_Interface* get_app(bool = false);
    /** The widgets inside the panel find the application here. */
    nep_app::AudioApp_Interface* source_app() override { return get_app(); }
    nep_midi::MIDIProcessor* get_midi_proc(bool = false);
    MainGUI_Base* get_main_gui(bool = false);
    /** The application state: the application's, else the parameter collection's, else the
        process-wide one; null when none exists. */
    nep_app::AppState* get_app_state();

    // Widget callbacks.
    void slider_moved(juce::Slider* slider);
    void button_clicked(juce::Button* button);
    void combo_box_changed(juce::ComboBox* combo, int = 0);
    void radio_changed(Radio* radio);
    void label_changed(juce::Label* label);

    /** Passes a new value of parameter `index` on to the MIDI engine and the model. */
    void control_moved(int index, int value, bool clear_host_mark);

    void clear_flex(juce::FlexBox& box);

    /** Opens the colour picker call-out; either callable may be empty. */
    void show_colour_selector(juce::Colour colour, int index, juce::Rectangle<int> area, Colour_Fn on_change,
                              Colour_Fn on_close, juce::Component* = nullptr);

    /** The parameter bound to `control` (or to the labelled control around it), or null. */
    nep_midi::Parameter* get_bound_param(juce::Component* control);
    /** The registry index of `control`, -1 when it is not registered. */
    int get_registered_index(juce::Component* control) const;
    int num_registered() const { return (int) m_bindings.size(); }

    /** The name of the parameter whose values `control_moved` traces to the MIDI monitor;
        empty: none. */
    static juce::String m_monitor_param;

    /** The text traced for a value passing through `control_moved`. */
    static juce::String trace_line(int index, const juce::String& name, int value, int current);

protected:
    nep_midi::Parameters* get_parameters();
    nep_midi::Parameter* param_at(int index);
    /** Empties the registry and clears every parameter's pointer to a control of this panel. */
    void release_bindings();
    enum class Widget_Kind
    {
        slider,
        combo,
        radio,
        button
    };
    /** The steps the widget callbacks share once the widget's value has been read. */
    void widget_changed(juce::Component* widget, Widget_Kind kind, double slider_value, int selected,
                        bool toggle_on);

    nep_app::AudioApp_Interface* m_app = nullptr;
    // Watched: the window may go before a panel it did not own.
    juce::Component::SafePointer<MainGUI_Base> m_main_gui;
    nep_midi::MIDIProcessor* m_midi_proc = nullptr;
    juce::Component* m_colour_selector = nullptr;
    Colour_Fn m_colour_changed_fn;
    Colour_Fn m_colour_closed_fn;
    int m_colour_index = -1;
    juce::Colour m_colour{ 0 };
    /** The binding of each registered control, by the widget the user edits (the one inside a
        labelled control); it clears its parameter's control pointer when the panel goes. */
    std::map<juce::Component*, Param_Binding> m_bindings;
    int m_synth_instance = -1;
    int m_midi_ch = -1;
    int m_default_port = 0;

public:
    int m_flex_margin_y = 2;
    int m_flex_margin_x = 0;
    int m_border_y = 1;
    int m_border_x = 1;
    juce::OwnedArray<juce::FlexBox> m_flex_boxes;
    juce::FlexBox m_flex;
};
} // namespace nep_gui
