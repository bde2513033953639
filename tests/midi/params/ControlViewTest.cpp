// The seam between the model and the widgets: the model hands the view the parameters whose
// controls are to show something and never touches a control itself.
#include "midi/params/ControlView.h"
#include "midi/params/Parameters.h"
#include "support/ParameterFixtures.h"
#include "support/SectionFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using nep_midi::Parameter;
using nep_midi::Parameters;
using tonvane_test::Section_Fixture;

namespace
{
/** A view that writes down what it is asked, one line per call: "call name=value". */
struct Recording_View : nep_midi::Control_View
{
    // Every override that is logged goes through here, so calls of different kinds end up in one
    // list in the order the model made them.
    void note(const char* call, const Parameter& p, int value)
    {
        calls.push_back(std::string(call) + " " + p.name.toStdString() + "=" + std::to_string(value));
    }

    bool show_value(Parameter& p, int value) override
    {
        note("show", p, value);
        return true;
    }
    void record_shown_value(Parameter& p, juce::Component*, int value) override { note("record", p, value); }
    void show_on_xy(Parameter& p, int value) override { note("xy", p, value); }
    // This call and repaint carry no value, so the 0 only keeps the line in the common form.
    void repaint_if_showing(Parameter& p) override { note("repaint_if_showing", p, 0); }
    void repaint(Parameter& p) override { note("repaint", p, 0); }
    void show_dirty(Parameter& p, bool dirty) override { note("dirty", p, dirty ? 1 : 0); }
    void apply_text_box(Parameter& p, const nep_midi::Text_Box_Options& o) override
    {
        // The three flags are packed into one number, one bit each: show_vals and above without
        // show_val gives 4 + 0 + 1 = 5.
        note("text_box", p, (o.show_vals ? 4 : 0) + (o.show_val ? 2 : 0) + (o.above ? 1 : 0));
    }
    void apply_fine_control(Parameter& p, bool on) override { note("fine", p, on ? 1 : 0); }
    void apply_double_click(Parameter& p, int target) override { note("double_click", p, target); }
    void apply_mapping(Parameter& p, nep_app::Mapping_Interface* target, MappingMode mode, bool on) override
    {
        // A null target is logged as map_off even when on is true, so a map_on line proves that
        // both were given.
        note(target != nullptr && on ? "map_on" : "map_off", p, (int) mode);
    }
    // Compares pointers only, so a parameter without a control matches a null component.
    bool is_bound_to(const Parameter& p, juce::Component* c) const override { return p.control == c; }
    bool is_slider(const Parameter&) const override { return false; }
    std::function<bool()> watch(juce::Component*) const override
    {
        // The returned function captures nothing and answers true for whatever component was
        // passed, null included.
        return [] { return true; };
    }

    // Compared whole with the expected list, so an extra, repeated or reordered call fails a case
    // just as a lacking one does.
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

/** Two bound parameters and one without a control, with a recording view installed. */
struct Bound_Fixture : Section_Fixture
{
    Bound_Fixture()
    {
        a = add("/a/a");
        // dc_flag is what leaves b out of the value boxes, fine control and double-click cases;
        // mapping still reaches it.
        b = add("/a/b", [](Parameter& p) { p.dc_flag = true; });
        // The control type keeps c out of the value boxes only. It can't be is_slider that does
        // so, as that answers false for a as well.
        c = add("/a/c", [](Parameter& p) { p.control_type = nep_midi::Control_Type::knob_with_combo; });
        unbound = add("/a/u");
        a->control = &ca;
        b->control = &cb;
        c->control = &cc;
        // Installed last, so nothing asked for while the parameters are added and bound gets into
        // the log.
        params.set_control_view(&view);
    }

    Parameter* a = nullptr;
    Parameter* b = nullptr;
    Parameter* c = nullptr;
    Parameter* unbound = nullptr;
    tonvane_test::Recording_Control ca, cb, cc;
    Recording_View view;
};
} // namespace

TEST(ControlView, EachModelOperationHandsTheViewItsBoundParametersOnly)
{
    const struct
    {
        const char* what;
        std::function<void(Bound_Fixture&)> run;
        Calls expected;
    } cases[] = {
        { "refresh of the marked", [](Bound_Fixture& f) {
              // Each mark leads to its own call: a awaits an update and is shown with its value 5,
              // c only has a repaint pending, b is unmarked and stays silent. The unbound one is
              // marked too, to show that a missing control is enough to skip it.
              f.a->val = 5;
              f.a->awaiting_update = true;
              f.unbound->awaiting_update = true;
              f.c->repaint_pending = true;
              f.params.update_ui(true);
          },
          { "show /a/a=5", "xy /a/a=5", "repaint_if_showing /a/c=0" } },
        { "value boxes skip the left-out and the sliders with a chooser", [](Bound_Fixture& f) {
              f.params.show_text_box(true, false, true);
          },
          { "text_box /a/a=5" } },
        { "fine control skips the left-out", [](Bound_Fixture& f) { f.params.set_fine_control(true); },
          { "fine /a/a=1", "fine /a/c=1" } },
        { "double-click targets in mode 2 are the defaults", [](Bound_Fixture& f) {
              f.a->def_val = 7;
              f.c->def_val = 9;
              f.params.dc_mode = 2;
              f.params.update_doubleclick();
          },
          { "double_click /a/a=7", "double_click /a/c=9" } },
        { "mapping mode on and off", [](Bound_Fixture& f) {
              // Expects all three bound parameters switched on before the first is switched off;
              // the 2 in each line is mapping_morph as an int.
              f.params.map_control(&f.params, true, Parameters::mapping_morph);
              f.params.map_control(&f.params, false, Parameters::mapping_morph);
          },
          { "map_on /a/a=2", "map_on /a/b=2", "map_on /a/c=2", "map_off /a/a=2", "map_off /a/b=2",
            "map_off /a/c=2" } },
        { "a suffix change repaints", [](Bound_Fixture& f) {
              f.a->update_suffix("Hz", true);
              f.unbound->update_suffix("Hz", true);
          },
          { "repaint /a/a=0" } },
        { "dirty marks when the setting shows them", [](Bound_Fixture& f) {
              // Set before the values change, as the marks depend on it. The lone expected line
              // also shows that set_val by itself asks for no "show".
              f.state.set_setting("param_show_dirty", 1, false);
              f.a->set_val(3);
              f.unbound->set_val(3);
          },
          { "dirty /a/a=1" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new fixture for each case, so marks, defaults and logged calls don't carry over to the
        // next.
        Bound_Fixture f;
        c.run(f);
        EXPECT_EQ(f.view.calls, c.expected);
        // The model itself reached no control.
        for (auto* control : { &f.ca, &f.cb, &f.cc })
        {
            // The recording view forwards nothing, so an entry here could only come from the model
            // going round the view.
            EXPECT_TRUE(control->values.empty());
            EXPECT_TRUE(control->xy_values.empty());
            EXPECT_TRUE(control->dirty_marks.empty());
        }
    }
}

TEST(ControlView, WithoutAViewTheModelKeepsItsValuesAndShowsNothing)
{
    Bound_Fixture f;
    // Takes away the view the fixture installed but leaves the controls bound, so the silence
    // below is due to the missing view alone.
    f.params.set_control_view(nullptr);
    // With dirty marks switched on, the empty dirty_marks at the end can't be put down to the
    // setting.
    f.state.set_setting("param_show_dirty", 1, false);

    f.a->set_val_with_ui_update(4);
    f.params.update_ui(false);
    EXPECT_FALSE(f.params.update_ui(f.a, 4));
    f.params.show_text_box(true, true, false);
    f.params.set_fine_control(true);
    f.params.update_doubleclick();
    f.params.map_control(&f.params, true, Parameters::mapping_randomise);
    f.params.refresh_dirty();
    f.a->update_suffix("dB", true);
    // ca is bound to a, yet the selection is refused without a view, which is why may_randomise
    // keeps its value below.
    EXPECT_FALSE(f.params.control_selected(&f.ca, Parameters::mapping_randomise, 0, 0));

    EXPECT_EQ(f.a->val.load(), 4);
    EXPECT_EQ(f.a->suffix, "dB");
    EXPECT_TRUE(f.a->may_randomise); // nothing was selected
    // The view object still exists in the fixture, so an empty log shows that the model let go of
    // it.
    EXPECT_TRUE(f.view.calls.empty());
    EXPECT_TRUE(f.ca.values.empty());
    EXPECT_TRUE(f.ca.dirty_marks.empty());
}
