#pragma once

// How the model reaches the widgets bound to its parameters without knowing them: a parameter
// holds its control only as an opaque pointer, and every rule that reads or sets a widget
// (values, text boxes, marks, mapping state) lives in the one view the GUI installs on the
// collection when it binds a control. Without a view (no editor) the model keeps its marks
// and nothing is shown.

#include "app/Mapping_Interface.h"

#include <functional>

namespace juce
{
class Component;
}

namespace nep_midi
{
class Parameter;

/** The value boxes the settings ask for: on every control, as a popup while dragging, and
    above or below the control. */
struct Text_Box_Options
{
    bool show_vals = false;
    bool show_val = false;
    bool above = false;
};

/** Implemented once by the GUI. Every call is about the control bound to `p` (never null when
    called) and runs on the message thread, except `is_slider`, which the host's parameter
    changes ask on the thread they arrive on and which reads no widget state. */
class Control_View
{
public:
    using MappingMode = nep_app::Mapping_Interface::MappingMode;

    virtual ~Control_View() = default;

    /** Shows `value` in the control; true when the control is a standard widget that took it.
        A shown value that differs from the widget's is recorded in `ui_set_val`, so that the
        widget's echo is not taken for an edit. */
    virtual bool show_value(Parameter& p, int value) = 0;
    /** Records `value` about to be pushed into `c` (the control or its inner widget). */
    virtual void record_shown_value(Parameter& p, juce::Component* c, int value) = 0;
    /** Passes the value on to the XY pad that the control feeds, if any. */
    virtual void show_on_xy(Parameter& p, int value) = 0;
    /** Repaints the control when it is showing. */
    virtual void repaint_if_showing(Parameter& p) = 0;
    virtual void repaint(Parameter& p) = 0;
    /** Shows whether the parameter differs from the loaded patch. */
    virtual void show_dirty(Parameter& p, bool dirty) = 0;
    virtual void apply_text_box(Parameter& p, const Text_Box_Options& options) = 0;
    virtual void apply_fine_control(Parameter& p, bool on) = 0;
    /** A double click resets the control to `target`; -1 turns it off. */
    virtual void apply_double_click(Parameter& p, int target) = 0;
    /** Enters (`on`, with `target`) or leaves mapping `mode` on the control. */
    virtual void apply_mapping(Parameter& p, nep_app::Mapping_Interface* target, MappingMode mode, bool on) = 0;
    /** True when `c` is the control or a widget directly inside it. */
    virtual bool is_bound_to(const Parameter& p, juce::Component* c) const = 0;
    virtual bool is_slider(const Parameter& p) const = 0;
    /** A check for posted work: true while `c` exists. Called on the message thread. */
    virtual std::function<bool()> watch(juce::Component* c) const = 0;
};
} // namespace nep_midi
