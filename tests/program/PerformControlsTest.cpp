// The Perform panel as a user meets it: "XY / Performance" in the sub panel shows the custom
// controls; a control's "Assign" menu, a knob's "Map to custom" menu and (in an edition without
// right-click menus) the Map buttons map them; moving a custom control reaches the synth and
// turning the knob moves the custom control; a controller learned on the control port moves
// the target, also after the editor was closed and opened again, and stays learned over a restart.
#include "gui/perform/PerformControls.h"
#include "gui/main/MainGUI_Base.h"
#include "gui/panels/LabeledControl.h"
#include "midi/params/Parameter.h"
#include "midi/params/Parameters.h"
#include "support/DeridAppStart.h"
#include "support/ProgramRig.h"
#include "support/ProgramViews.h"

#include <gtest/gtest.h>

#include <algorithm>

using tonvane_test::item_starting;
using tonvane_test::Program;
using tonvane_test::values_sent;

using tonvane_test::perform;

namespace
{
const char* const cutoff_path = "/filter1/cutoff";
const char* const res_path = "/filter1/res";

void open_perform(Program& p)
{
    p.click(p.window().sub_panel.xy_button);
    ASSERT_TRUE(p.wait_until([&] { return perform(p).get_custom_control(0)->isShowing(); }));
}

juce::Slider& knob_of(Program& p, const char* path)
{
    auto* labelled = dynamic_cast<nep_gui::LabeledControl*>(p.control_of(path));
    return dynamic_cast<juce::Slider&>(*labelled->get_control());
}

/** Maps custom control `i` to the filter's cutoff through the control's "Assign" menu, which
    groups parameters by section and part. */
void assign_cutoff(Program& p, int i)
{
    p.right_click(*perform(p).slider_of(i));
    ASSERT_TRUE(p.menu_open());
    ASSERT_TRUE(p.choose_path("Assign/Filter/Filter 1/Cutoff"));
    ASSERT_EQ(perform(p).get_mapped(i), p.parameter(cutoff_path));
}
} // namespace

TEST(PerformControls, AssignAndKnobMenuMapCustomControlsThatMoveWithTheirKnobs)
{
    Program program;
    open_perform(program);
    auto* cutoff = program.parameter(cutoff_path);
    auto* res = program.parameter(res_path);

    // Custom control 1 through its own menu, custom control 2 through the knob's.
    assign_cutoff(program, 0);
    program.right_click(knob_of(program, res_path));
    ASSERT_TRUE(program.choose("Map to custom"));
    ASSERT_TRUE(program.choose(item_starting(program, "Map to custom 2: ")));
    EXPECT_EQ(perform(program).get_mapped(1), res);
    EXPECT_TRUE(perform(program).get_custom_control(0)->isEnabled());
    auto* custom1 = program.parameter("/custom/1");
    EXPECT_EQ(custom1->display_name, "(" + cutoff->display_name + ")");
    EXPECT_EQ(custom1->remote_target, cutoff);

    // The knob's menu now names the mapping.
    program.right_click(knob_of(program, cutoff_path));
    ASSERT_TRUE(program.choose("Map to custom"));
    EXPECT_TRUE(item_starting(program, "Map to custom 1: ").contains(cutoff->display_name) ||
                item_starting(program, "Map to custom 1: ").contains(cutoff->label));
    program.close_menus();

    // Moving the custom control sends the knob's controller; turning the knob moves it.
    program.device().clear_sent();
    auto& slider = *perform(program).slider_of(0);
    const auto centre = slider.getLocalBounds().getCentre();
    program.drag(slider, { centre.x, slider.getHeight() - 4 }, { centre.x, 4 });
    ASSERT_TRUE(program.wait_until([&] { return !values_sent(program, *cutoff).empty(); }));
    EXPECT_EQ(cutoff->get_current_val(), (int) slider.getValue());
    EXPECT_EQ((int) knob_of(program, cutoff_path).getValue(), (int) slider.getValue());

    auto& knob = knob_of(program, res_path);
    const auto k = knob.getLocalBounds().getCentre();
    program.drag(knob, k, k + juce::Point<int>(0, 40));
    EXPECT_EQ((int) perform(program).slider_of(1)->getValue(), (int) knob.getValue());
    EXPECT_EQ(res->get_current_val(), (int) knob.getValue());
}

TEST(PerformControls, ClearingRestoresTheCustomNameAndLeavesTheTarget)
{
    Program program;
    open_perform(program);
    auto* cutoff = program.parameter(cutoff_path);
    assign_cutoff(program, 2);
    const int before = cutoff->get_current_val();
    program.right_click(*perform(program).slider_of(2));
    ASSERT_TRUE(program.choose("Clear"));
    EXPECT_EQ(perform(program).get_mapped(2), nullptr);
    EXPECT_EQ(program.parameter("/custom/3")->display_name, "Custom 3");
    EXPECT_EQ(program.parameter("/custom/3")->remote_target, nullptr);
    EXPECT_EQ(cutoff->get_current_val(), before);
    EXPECT_FALSE(perform(program).get_custom_control(2)->isEnabled());
    // The control takes its own range again, not the cutoff's.
    EXPECT_EQ(perform(program).slider_of(2)->getRange(), juce::Range<double>(0.0, 127.0));
}

TEST(PerformControls, MapButtonThenAClickMapsAndShiftOnMapClears)
{
    Program::Options options;
    options.switches = { { "has_control_rhm", false } };
    Program program(options);
    open_perform(program);
    auto& panel = perform(program);
    auto* map = panel.map_buttons[3];
    ASSERT_TRUE(map->isShowing());
    program.click(*map);
    EXPECT_TRUE(map->getToggleState());
    program.click(knob_of(program, cutoff_path));
    EXPECT_EQ(panel.get_mapped(3), program.parameter(cutoff_path));
    EXPECT_FALSE(map->getToggleState());

    program.click(*map, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ(panel.get_mapped(3), nullptr);
    EXPECT_FALSE(map->getToggleState());
}

namespace
{
Program::Options with_surface()
{
    Program::Options options;
    options.extra_devices = { "SURFACE" };
    // A user who chose the surface as the control port and switched MIDI In on.
    options.settings = { { "midi_port_2", "SURFACE" }, { "midi_in", 1 }, { "midi_sets_dirty", 0 } };
    return options;
}

/** Learns controller `cc` from the surface for custom control `i` through its "MIDI Learn" item. */
void learn(Program& p, int i, int cc)
{
    p.right_click(*perform(p).slider_of(i));
    ASSERT_TRUE(p.choose("MIDI Learn"));
    p.device("SURFACE").inject({ 0xB0, (juce::uint8) cc, 5 });
    p.flush_midi();
    ASSERT_TRUE(p.wait_until([&] { return perform(p).learned_id(i) != -1; }));
}

void send_cc(Program& p, int cc, int value)
{
    p.device("SURFACE").inject({ 0xB0, (juce::uint8) cc, (juce::uint8) value });
    p.flush_midi();
}
} // namespace

TEST(PerformControls, LearnedControllerMovesTheTargetUntilUnmappedAndOutlivesARestart)
{
    Program program(with_surface());
    open_perform(program);
    auto* cutoff = program.parameter(cutoff_path);
    assign_cutoff(program, 0);
    learn(program, 0, 22);
    // A second controller is not learnt again.
    send_cc(program, 23, 5);

    program.device().clear_sent();
    send_cc(program, 22, 0);
    ASSERT_TRUE(program.wait_until([&] { return cutoff->get_current_val() == cutoff->min; }));
    ASSERT_TRUE(program.wait_until([&] { return !values_sent(program, *cutoff).empty(); }));
    ASSERT_TRUE(
        program.wait_until([&] { return (int) perform(program).slider_of(0)->getValue() == cutoff->min; }));
    const int untouched = program.parameter("/custom/2")->get_current_val();
    send_cc(program, 23, 100);
    EXPECT_EQ(program.parameter("/custom/2")->get_current_val(), untouched);

    // The settings hold the controller and the mapping: after a restart it still moves the knob.
    program.restart();
    cutoff = program.parameter(cutoff_path);
    EXPECT_EQ(perform(program).get_mapped(0), cutoff);
    // The cutoff may stand at its top after the restart: the controller first takes it below.
    send_cc(program, 22, 64);
    ASSERT_TRUE(program.wait_until([&] { return cutoff->get_current_val() < cutoff->max; }));
    send_cc(program, 22, 127);
    ASSERT_TRUE(program.wait_until([&] { return cutoff->get_current_val() == cutoff->max; }));

    // "Unmap" forgets it.
    open_perform(program);
    program.right_click(*perform(program).slider_of(0));
    const auto unmap = item_starting(program, "Unmap ");
    ASSERT_TRUE(unmap.contains("22")) << "no \"Unmap <controller>\" item";
    ASSERT_TRUE(program.choose(unmap));
    send_cc(program, 22, 0);
    EXPECT_EQ(cutoff->get_current_val(), cutoff->max);
}

TEST(PerformControls, AfterTheEditorIsClosedAndOpenedTheLearnedControllerStillReachesTheTarget)
{
    Program program(with_surface());
    open_perform(program);
    auto* cutoff = program.parameter(cutoff_path);
    auto* custom = program.parameter("/custom/2");
    assign_cutoff(program, 1);
    learn(program, 1, 24);
    juce::Component::SafePointer<juce::Component> old_window(&program.window());
    juce::Component::SafePointer<juce::Component> old_control(perform(program).get_custom_control(1));

    // The user closes the editor and opens it again: a new window over the same engine.
    program.reopen_editor();
    ASSERT_EQ(old_window, nullptr);
    ASSERT_EQ(old_control, nullptr);

    // The controller goes to the custom parameter, which still drives its target and the synth;
    // the new window's control shows it, and its menu names the learned controller. (The
    // cutoff stands at its top: the controller takes it to the bottom.)
    ASSERT_NE(cutoff->get_current_val(), cutoff->min);
    program.device().clear_sent();
    send_cc(program, 24, 0);
    ASSERT_TRUE(program.wait_until([&] { return cutoff->get_current_val() == cutoff->min; }));
    EXPECT_EQ(custom->remote_target, cutoff);
    ASSERT_TRUE(program.wait_until([&] { return !values_sent(program, *cutoff).empty(); }));
    open_perform(program);
    EXPECT_EQ(perform(program).get_mapped(1), cutoff);
    ASSERT_TRUE(
        program.wait_until([&] { return (int) perform(program).slider_of(1)->getValue() == cutoff->min; }));
    program.right_click(*perform(program).slider_of(1));
    EXPECT_TRUE(item_starting(program, "Unmap ").contains("24"));
    program.close_menus();
}

namespace
{
/** A showing knob of the synth page over 0..127 whose value lies below 31, or null. */
nep_midi::Parameter* low_knob(Program& p)
{
    for (auto& q : p.app().get_params()->get_params())
        if (q->min == 0 && q->max == 127 && q->get_current_val() < 31)
            if (auto* l = dynamic_cast<nep_gui::LabeledControl*>(q->control); l != nullptr && l->isShowing())
                if (dynamic_cast<juce::Slider*>(l->get_control()) != nullptr &&
                    l->findParentComponentOfClass<nep_gui::PerformControls>() == nullptr)
                    return q.get();
    return nullptr;
}
} // namespace

TEST(PerformControls, ARangeThatExcludesItsTargetsValueRestsAtItsEndAndLeavesTheTarget)
{
    Program program;
    open_perform(program);
    auto* first = low_knob(program);
    ASSERT_NE(first, nullptr);
    const auto path = first->name;
    // The range 25 to 75 % stored for custom control 1 over that knob, as a range drag leaves it.
    const auto stored = "<perform_controls><Perform><Controls id_0=\"" + juce::String(first->index) +
                        "\" min_0=\"25\" max_0=\"75\"/><Banks/></Perform></perform_controls>";
    program.restart([&] {
        tonvane_test::write_settings({ { nep_gui::PerformControls::element_name, stored } });
    });
    open_perform(program);
    auto& panel = perform(program);
    ASSERT_EQ(panel.get_min_pct(0), 25);
    ASSERT_EQ(panel.get_max_pct(0), 75);
    auto* target = program.parameter(path);
    auto& knob = knob_of(program, path.toRawUTF8());
    const int low = target->get_current_val();
    ASSERT_LT(low, 31);

    // Mapped again from the knob's menu: the control spans 31 to 95 and rests at 31.
    program.right_click(knob);
    ASSERT_TRUE(program.choose("Map to custom"));
    ASSERT_TRUE(program.choose(item_starting(program, "Map to custom 1: ")));
    auto& custom = *panel.slider_of(0);
    EXPECT_EQ(custom.getRange(), juce::Range<double>(31.0, 95.0));
    EXPECT_EQ(custom.getValue(), 31.0);
    EXPECT_EQ(target->get_current_val(), low) << "the mapping leaves the target alone";
    EXPECT_EQ((int) knob.getValue(), low);

    // The knob turned to its top: the control rests at 95, the knob and its parameter keep 127.
    program.move_to(knob);
    for (int i = 0; i < 13; ++i)
        program.key(juce::KeyPress(juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0));
    program.settle();
    EXPECT_EQ(target->get_current_val(), 127);
    EXPECT_EQ((int) knob.getValue(), 127);
    EXPECT_EQ(custom.getValue(), 95.0);

    // Moving the control brings the target into the range.
    const auto centre = custom.getLocalBounds().getCentre();
    program.drag(custom, { centre.x, (int) custom.getPositionOfValue(90.0) },
                 { centre.x, (int) custom.getPositionOfValue(60.0) });
    program.settle();
    const int moved = (int) custom.getValue();
    EXPECT_GE(moved, 31);
    EXPECT_LE(moved, 94);
    EXPECT_EQ(target->get_current_val(), moved);
    EXPECT_EQ((int) knob.getValue(), moved);
}
