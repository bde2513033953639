#pragma once

// The view that shows parameter values in the widgets bound to them: the only place that knows
// what a parameter's control is (a slider, combo box, button, label, text editor or a compound
// control with the control interface).
#include "midi/params/ControlView.h"
#include "midi/params/Parameter.h"

namespace nep_midi
{
class Parameters;
}

namespace nep_gui
{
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
