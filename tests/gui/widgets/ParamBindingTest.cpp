// Widgets bound to real parameters of a wired engine: model values reach the widget once from
// any thread, user edits reach the parameter and the synth once per change, learn binds the
// next surface controller, and a destroyed widget is out of every model path.
#include "gui/widgets/ParamBinding.h"
#include "gui/widgets/MultiCombo.h"
#include "gui/widgets/MySlider.h"
#include "gui/widgets/WidgetView.h"
#include "support/MessageLoop.h"
#include "support/WiredEngine.h"

#include <gtest/gtest.h>

#include <thread>

using nep_gui::MySlider;
using nep_gui::Param_Binding;

namespace
{
// A MIDI control change on channel 1. The lower four bits hold the channel, so the 0xb1 used for
// the surface below is the same message on channel 2.
constexpr juce::uint8 cc_status = 0xb0;
constexpr juce::uint8 cc_cutoff = 74;

// A running engine with one parameter, tied at one end to the synth's controller and at the other
// to a slider. The slider is a member of the derived struct, so it is destroyed before the engine
// in the base and can unbind while the model still exists.
struct Bound_Rig : tonvane_test::WiredEngine
{
    Bound_Rig()
    {
        start_input();
        p = add("/filter/cutoff", [](nep_midi::Parameter& q) { q.cc = cc_cutoff; });
        bind(0, p); // the synth's controller reaches the parameter
        slider = std::make_unique<MySlider>("Cutoff");
        slider->setRange(0, 127, 1);
        slider->setBounds(0, 0, 60, 80);
        // send_to supplies the route by which the user's edits go on to the synth. A binding given
        // an empty one, as in the rebinding test, has no such route.
        slider->bind(*p, Param_Binding::send_to(*engine));
    }

    /** What the MIDI menu's learn item does, without a pop-up. */
    void learn(juce::Component& control)
    {
        nep_gui::Mapping_Result_Context c;
        c.control = &control;
        c.param = p;
        c.engine = engine;
        c.engine_watch = engine->get_alive_watch();
        nep_gui::handle_mapping_result(nep_gui::Map_Menu_Id::learn, c);
    }

    nep_midi::Parameter* p = nullptr;
    std::unique_ptr<MySlider> slider;
};
} // namespace

TEST(ParamBinding, AValueFromAnotherThreadReachesTheSliderWithoutEcho)
{
    Bound_Rig r;
    EXPECT_EQ(r.p->control, r.slider.get());
    std::thread([&] { r.p->set_val(100, true); }).join();
    // The thread has already ended, but the slider is updated through the message loop, so the
    // loop must run until the value shows.
    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return (int) r.slider->getValue() == 100; }));
    tonvane_test::drain_messages();
    // The queue was drained first so that a late echo would be caught. A model value that counted
    // as a user edit would be sent back to the synth it may have come from.
    EXPECT_EQ(r.slider->get_binding()->get_edit_count(), 0);
    EXPECT_TRUE(r.sent().empty());
}

TEST(ParamBinding, UserEditsReachTheParameterAndTheSynthOncePerChange)
{
    Bound_Rig r;
    // The second 20 equals the current value, so the slider reports no change. Four calls
    // therefore give three messages of three bytes: status, controller number and value.
    for (int v : { 10, 20, 20, 30 }) // what a drag does to the value
        r.slider->setValue(v, juce::sendNotificationSync);
    EXPECT_EQ(r.p->val.load(), 30);
    EXPECT_EQ(r.sent(), (std::vector<juce::uint8>{ cc_status, cc_cutoff, 10, cc_status, cc_cutoff, 20,
                                                   cc_status, cc_cutoff, 30 }));
}

TEST(ParamBinding, AChosenDestinationReachesTheParameterAndTheSynth)
{
    Bound_Rig r;
    auto* dest = r.add("/mod1/dest", [](nep_midi::Parameter& q) {
        q.cc = 20;
        q.max = 2;
    });
    nep_gui::MultiCombo combo("Dest");
    combo.addItemList({ "None", "Osc/Pitch", "Osc/Level" }, 1);
    combo.choice_map.entries = { { "None", 0, 0 }, { "Osc/Pitch", 1, 1 }, { "Osc/Level", 2, 2 } };
    combo.bind(*dest, Param_Binding::send_to(*r.engine));
    // Menu results are item IDs, which start at 1 here because JUCE keeps 0 for no selection. ID 3
    // is the third item, and the choice map turns it into destination 2.
    combo.grouped_menu_chosen(3); // "Level", destination number 2
    EXPECT_EQ(dest->val.load(), 2);
    EXPECT_EQ(r.sent(), (std::vector<juce::uint8>{ cc_status, 20, 2 }));
}

TEST(ParamBinding, LearnBindsTheNextSurfaceController)
{
    Bound_Rig r;
    auto& surface = r.add_port_device(2, "Surface");
    r.learn(*r.slider);
    EXPECT_EQ(r.engine->get_learn_control(), r.slider.get());
    // Control change 21 on channel 2 with value 5. While learn is armed, this message chooses the
    // controller for the slider.
    r.inject(surface, { 0xb1, 21, 5 });
    ASSERT_TRUE(
        tonvane_test::run_messages_until([&] { return r.rig.port(2).get_bound_id(r.slider.get()) != -1; }));
    // Learning is a one-shot: once the binding exists, both the port's callback and the engine's
    // learn control must be cleared, or the next controller moved would be taken as well.
    EXPECT_FALSE(r.rig.port(2).has_learn_callback());
    EXPECT_EQ(r.engine->get_learn_control(), nullptr);

    r.inject(surface, { 0xb1, 21, 127 }); // now bound: it drives the parameter
    EXPECT_EQ(r.p->val.load(), 127);
}

TEST(ParamBinding, AControlDestroyedWhileLearnIsArmedEndsTheLearn)
{
    Bound_Rig r;
    auto& surface = r.add_port_device(2, "Surface");
    r.learn(*r.slider);
    ASSERT_TRUE(r.rig.port(2).has_learn_callback());
    // Destroying the slider must disarm the port at once, before any message is handled, since the
    // callback would otherwise lead to a control that no longer exists.
    r.slider.reset();
    EXPECT_FALSE(r.rig.port(2).has_learn_callback());
    EXPECT_EQ(r.p->control, nullptr);

    const int before = r.p->val.load();
    // The first message would have been learnt and the second would have driven the parameter.
    // Draining in between gives a wrongly surviving learn time to finish, so that the second
    // message would expose it.
    r.inject(surface, { 0xb1, 21, 5 });
    tonvane_test::drain_messages();
    r.inject(surface, { 0xb1, 21, 6 }); // nothing was learnt: the parameter stays
    tonvane_test::drain_messages();
    EXPECT_EQ(r.p->val.load(), before);
}

TEST(ParamBinding, AnOutOfRangeControllerIdIsNotLearnt)
{
    Bound_Rig r;
    r.learn(*r.slider);
    auto learn = r.rig.port(2).get_learn_callback();
    ASSERT_TRUE(learn);
    // Valid IDs run from 0 to the table size minus 1, so these two calls test the first ID past
    // each end. A refusal returns false and leaves learn armed.
    EXPECT_FALSE(learn(2, r.rig.port(2).get_table_size()));
    EXPECT_FALSE(learn(2, -1));
    EXPECT_TRUE(r.rig.port(2).has_learn_callback()); // still armed for a valid one
}

TEST(ParamBinding, ADestroyedWidgetIsOutOfEveryModelPath)
{
    Bound_Rig r;
    r.slider.reset();
    EXPECT_EQ(r.p->control, nullptr);
    EXPECT_EQ(nep_gui::control_interface(*r.p), nullptr);

    // From the MIDI input thread, then the message-thread paths that read the bound control.
    r.inject(*r.synth, { cc_status, cc_cutoff, 64 });
    tonvane_test::drain_messages();
    EXPECT_EQ(r.p->val.load(), 64);
    std::thread([&] { r.p->set_val(65, true); }).join();
    tonvane_test::drain_messages();
    // With no control bound there is nothing to update, which the call reports as false.
    EXPECT_FALSE(r.fixture.params.update_ui(r.p, 66));
    // These calls have no result to check. They go through the paths that look up a bound control
    // and must cope with finding none.
    r.fixture.params.update_ui(false);
    r.fixture.params.update_doubleclick();
    r.fixture.params.show_text_box(true, true, false);
    r.fixture.params.map_control(nullptr, false, nep_app::Mapping_Interface::mapping_assign);
    r.p->set_val_with_ui_update(67);
    tonvane_test::drain_messages();
    EXPECT_EQ(r.p->val.load(), 67);
}

TEST(ParamBinding, RebindingMovesTheControlPointer)
{
    Bound_Rig r;
    auto* other = r.add("/filter/res", [](nep_midi::Parameter& q) { q.cc = 71; });
    // The parameter points to its control, so binding the slider elsewhere has to clear the old
    // pointer. Otherwise two parameters would claim the same slider.
    r.slider->bind(*other, {});
    EXPECT_EQ(r.p->control, nullptr);
    EXPECT_EQ(other->control, r.slider.get());
    r.slider->unbind();
    EXPECT_EQ(other->control, nullptr);
}

TEST(ParamBinding, UnmapForgetsTheLearntControllerAndResetSendsTheDefault)
{
    Bound_Rig r;
    auto& surface = r.add_port_device(2, "Surface");
    MySlider first("First");
    r.learn(first);
    // Arming a second control moves the learn to it, so the controller that arrives next binds the
    // slider and the first control ends up without an ID.
    r.learn(*r.slider); // a second learn replaces the first
    r.inject(surface, { 0xb1, 21, 5 });
    ASSERT_TRUE(
        tonvane_test::run_messages_until([&] { return r.rig.port(2).get_bound_id(r.slider.get()) != -1; }));
    EXPECT_EQ(r.rig.port(2).get_bound_id(&first), -1);

    nep_gui::Mapping_Result_Context c;
    c.control = r.slider.get();
    c.param = r.p;
    c.engine = r.engine;
    c.engine_watch = r.engine->get_alive_watch();
    // The ID has to be read while the binding exists, because unlearn uses it and the lookup gives
    // -1 afterwards.
    c.learned_id = r.rig.port(2).get_bound_id(r.slider.get());
    nep_gui::handle_mapping_result(nep_gui::Map_Menu_Id::unlearn, c);
    EXPECT_EQ(r.rig.port(2).get_bound_id(r.slider.get()), -1);
    const int before = r.p->val.load();
    r.inject(surface, { 0xb1, 21, 99 });
    tonvane_test::drain_messages();
    EXPECT_EQ(r.p->val.load(), before);

    r.p->def_val = 42;
    // Empties the record of sent bytes so that the comparison at the end sees just what the reset
    // sends.
    r.clear();
    nep_gui::handle_mapping_result(nep_gui::Map_Menu_Id::reset_default, c);
    tonvane_test::drain_messages();
    EXPECT_EQ(r.p->val.load(), 42);
    EXPECT_EQ((int) r.slider->getValue(), 42);
    // The reset goes the whole way: the parameter, the slider and the synth all get 42, and the
    // synth gets it once.
    EXPECT_EQ(r.sent(), (std::vector<juce::uint8>{ cc_status, cc_cutoff, 42 }));
}
