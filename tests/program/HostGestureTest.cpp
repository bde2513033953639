// The program built as a VST3 host builds it: a button, a value list and a radio group carry a
// user's choice to the host inside one change gesture.
#include "app/AppState.h"
#include "gui/panels/LabeledControl.h"
#include "gui/panels/UIComponent_Section.h"
#include "gui/widgets/MultiCombo.h"
#include "gui/widgets/MyTextButton.h"
#include "gui/widgets/Radio.h"
#include "gui/widgets/SelectionComponent.h"
#include "midi/params/Parameter.h"
#include "midi/params/Parameters.h"
#include "support/ProgramRig.h"

#include <gtest/gtest.h>

using tonvane_test::Program;

namespace
{
struct Gesture_Counter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged(int, float) override { ++changes; }
    void parameterGestureChanged(int, bool starting) override { ++(starting ? begins : ends); }
    int changes = 0, begins = 0, ends = 0;
};

/** Counts the gestures of `p`'s host parameter while `act` runs and the gesture runs out. */
Gesture_Counter gestures_of(Program& program, nep_midi::Parameter& p, const std::function<void()>& act)
{
    Gesture_Counter counter;
    if (p.host_param == nullptr)
        return counter;
    p.host_param->addListener(&counter);
    act();
    // A gesture ends once no value came for a while.
    program.clock().advance(1000);
    tonvane_test::require(program.wait_until([&] { return counter.ends > 0; }), "the gesture's end");
    p.host_param->removeListener(&counter);
    return counter;
}

/** The first showing control of the synth page of class `T` whose parameter the host sees. */
template <typename T> std::pair<T*, nep_midi::Parameter*> hosted(Program& program)
{
    for (auto* s : program.find_all<nep_gui::UIComponent_Section>())
        for (int i = 0; i < s->m_section_controls.size() && i < s->m_params.size(); ++i)
            if (auto* c = dynamic_cast<T*>(s->m_section_controls[i]);
                c != nullptr && c->isShowing() && !c->getBounds().isEmpty() && s->m_params[i]->host_param != nullptr)
                return { c, s->m_params[i] };
    return { nullptr, nullptr };
}
} // namespace

TEST(PluginGestures, AButtonAListAndARadioGroupWriteTheHostInsideOneGesture)
{
    Program::Options options;
    options.plugin = true;
    Program program(options);
    ASSERT_TRUE(nep_app::AppState::plugin_build());

    auto [toggle, toggle_param] = hosted<nep_gui::MyTextButton>(program);
    ASSERT_NE(toggle, nullptr);
    const auto toggled = gestures_of(program, *toggle_param, [&] { program.click(*toggle); });
    EXPECT_EQ(toggled.begins, 1);
    EXPECT_EQ(toggled.ends, 1);
    EXPECT_GE(toggled.changes, 1);

    auto [list, list_param] = hosted<nep_gui::LabelMultiCombo>(program);
    ASSERT_NE(list, nullptr);
    const auto chosen = gestures_of(program, *list_param, [&, list = list, list_param = list_param] {
        program.click(list->m_combo);
        auto& grid = list->m_combo.grid_component();
        ASSERT_TRUE(program.wait_until([&] { return grid.isShowing(); }));
        program.click(*grid.get_cell(list_param->get_current_val() == list_param->min ? 1 : 0));
    });
    EXPECT_EQ(chosen.begins, 1);
    EXPECT_EQ(chosen.ends, 1);
    EXPECT_GE(chosen.changes, 1);

    // The edition's table has no radio group: one passes its choices on for a parameter of a
    // few values, as a radio the section factory made does, from a section of the window. (The
    // parameter's own control keeps the MIDI engine's binding.)
    nep_midi::Parameter* few = nullptr;
    for (auto& p : program.parameter("/filter1/cutoff")->owner->get_params())
        if (p->host_param != nullptr && p->value_texts.size() >= 3 && p->value_texts.size() <= 6 &&
            p->max - p->min + 1 == p->value_texts.size() && p->min == 0)
        {
            few = p.get();
            break;
        }
    ASSERT_NE(few, nullptr);
    auto* filter = program.find<nep_gui::UIComponent_Section>(
        [](nep_gui::UIComponent_Section& s) { return s.getName() == "Filter 1"; });
    auto radio = std::make_unique<nep_gui::Radio>(few->display_name);
    radio->set_buttons(few->value_texts);
    filter->addAndMakeVisible(*radio);
    radio->setBounds(0, filter->getHeight() - 30, filter->getWidth(), 30);
    radio->param = few;
    radio->param_index = few->index;
    const int next = (few->get_current_val() + 1) % few->value_texts.size();
    const auto picked = gestures_of(program, *few, [&] { program.click(*radio->buttons[next]); });
    EXPECT_EQ(few->get_current_val(), next);
    EXPECT_EQ(picked.begins, 1);
    EXPECT_EQ(picked.ends, 1);
    EXPECT_GE(picked.changes, 1);
    filter->removeChildComponent(radio.get());
}
