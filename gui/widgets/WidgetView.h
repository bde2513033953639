#pragma once

// The view the model talks to about the widgets bound to its parameters, and the rules for showing
// a value in each kind of widget a parameter can be bound to (slider, combo box, button, text
// editor, label, compound control). A binding (`Param_Binding`) holds its control's
// `Bound_Widget`, found once, and lists it while it lives; the view only dispatches each call to
// the listed widget of the parameter's control.
#include "midi/params/ControlView.h"
#include "midi/params/Parameter.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nep_midi
{
class Parameters;
}

namespace nep_gui
{
/** What a bound control is, found by casts once: the standard widget it is, or the compound
    control interface it offers. At most one of slider, combo, button, editor and label is set.
    A listed one is found when it is first used. Message thread. */
struct Bound_Widget
{
    using MappingMode = nep_midi::Control_View::MappingMode;

    explicit Bound_Widget(juce::Component* c = nullptr) : control(c) {}

    juce::Component* control = nullptr;
    juce::Slider* slider = nullptr;
    juce::ComboBox* combo = nullptr;
    juce::Button* button = nullptr;
    juce::TextEditor* editor = nullptr;
    juce::Label* label = nullptr;
    nep_midi::Parameter::Control_Interface* compound = nullptr;
    /** The parameter whose binding lists it; null for one found on the spot. */
    const nep_midi::Parameter* param = nullptr;
    bool found = false;

    /** The widget `c` is, found now. */
    static Bound_Widget of(juce::Component* c);
    /** Finds what the control is, once. */
    void find_kind();

    /** The listed widget of the control `p` is bound to, found, or null. */
    static const Bound_Widget* find(const nep_midi::Parameter& p);
    /** Lists `w` for its control (a control listed twice shows through the latest); `unlist`
        takes it out only while it is still the one listed. */
    static void list(Bound_Widget& w);
    static void unlist(const Bound_Widget& w);

    /** Shows `value`; true when the control is a standard widget that took it. A shown value
        that differs from the widget's is recorded in `ui_set_val`, so that the widget's echo is
        not taken for an edit. */
    bool show_value(nep_midi::Parameter& p, int value) const;
    /** Records `value` about to be pushed into `c` (the control or its inner widget). */
    static void record_shown_value(nep_midi::Parameter& p, juce::Component* c, int value);
    /** The same for a widget whose kind is known. */
    static void record_shown_value(nep_midi::Parameter& p, const juce::Slider& s, int value);
    static void record_shown_value(nep_midi::Parameter& p, const juce::ComboBox& c, int value);
    static void record_shown_value(nep_midi::Parameter& p, const juce::Button& b, int value);
    void show_on_xy(int value) const;
    void show_dirty(bool dirty) const;
    void apply_text_box(nep_midi::Parameter& p, const nep_midi::Text_Box_Options& options) const;
    void apply_fine_control(bool on) const;
    void apply_double_click(int target) const;
    void apply_mapping(nep_midi::Parameter& p, nep_app::Mapping_Interface* target, MappingMode mode,
                       bool on) const;
};
/** The program's `Control_View`. It holds no state, so one serves every collection; whatever
    binds a control to a parameter installs it on the parameter's collection. Message thread. */
class Widget_View : public nep_midi::Control_View
{
public:
    static Widget_View& get();
    /** Installs the view on `params` (null: nothing). */
    static void install(nep_midi::Parameters* params);

    bool show_value(nep_midi::Parameter& p, int value) override;
    void record_shown_value(nep_midi::Parameter& p, juce::Component* c, int value) override;
    void show_on_xy(nep_midi::Parameter& p, int value) override;
    void repaint_if_showing(nep_midi::Parameter& p) override;
    void repaint(nep_midi::Parameter& p) override;
    void show_dirty(nep_midi::Parameter& p, bool dirty) override;
    void apply_text_box(nep_midi::Parameter& p, const nep_midi::Text_Box_Options& options) override;
    void apply_fine_control(nep_midi::Parameter& p, bool on) override;
    void apply_double_click(nep_midi::Parameter& p, int target) override;
    void apply_mapping(nep_midi::Parameter& p, nep_app::Mapping_Interface* target, MappingMode mode,
                       bool on) override;
    bool is_bound_to(const nep_midi::Parameter& p, juce::Component* c) const override;
    bool is_slider(const nep_midi::Parameter& p) const override;
    std::function<bool()> watch(juce::Component* c) const override;
};

/** The control bound to `p` as a control interface, or null. */
nep_midi::Parameter::Control_Interface* control_interface(const nep_midi::Parameter& p);
} // namespace nep_gui
