// A custom control mapped to a choice control of the synth page: a move of the custom control
// selects the choice and reaches the synth through the custom parameter alone; neither the
// choice's own panel nor the custom control's following of the choice sends it again (an
// inverted control would otherwise send its unturned position between the items). Choosing on
// the choice moves the custom control.
#include "gui/main/MainGUI_Base.h"
#include "gui/panels/LabeledControl.h"
#include "gui/perform/PerformControls.h"
#include "midi/params/Parameter.h"
#include "midi/params/Parameters.h"
#include "support/ProgramRig.h"
#include "support/ProgramViews.h"

#include <gtest/gtest.h>

using tonvane_test::Program;
using tonvane_test::values_sent;

using tonvane_test::perform;

namespace
{
/** A showing choice control of the synth page whose parameter goes out as a controller and has
    a few items. */
nep_gui::LabelMultiCombo* choice_target(Program& p)
{
    return p.find<nep_gui::LabelMultiCombo>([](nep_gui::LabelMultiCombo& c) {
        auto* param = c.m_combo.param;
        return c.isShowing() && param != nullptr && param->xy_mappable &&
               (param->cc != -1 || param->nrpn != -1) && c.m_combo.getNumItems() >= 3 &&
               c.m_combo.getNumItems() <= 16;
    });
}
} // namespace

TEST(PerformTarget, ACustomControlDrivesAChoiceWithoutItsMoveComingBackAndTheChoiceMovesItBack)
{
    // Plain and inverted (Ctrl on "Map"): the synth gets only the items the choice shows.
    for (const bool inverted : { false, true })
    {
        SCOPED_TRACE(inverted ? "inverted" : "plain");
        Program::Options options;
        options.switches = { { "has_control_rhm", false } };
        Program program(options);
        program.click(program.window().sub_panel.xy_button);
        ASSERT_TRUE(program.wait_until([&] { return perform(program).get_custom_control(0)->isShowing(); }));
        auto* target = choice_target(program);
        ASSERT_NE(target, nullptr) << "no choice control on the synth page";
        auto* param = target->m_combo.param;
        const int top = target->m_combo.getNumItems() - 1;

        auto* map = perform(program).map_buttons[0];
        if (inverted)
        {
            program.click(*map, juce::ModifierKeys::ctrlModifier);
            ASSERT_TRUE(perform(program).is_inverted(0));
            program.click(*map); // off again: no mapping was started
        }
        program.click(*map);
        program.click(target->m_combo);
        program.close_menus();
        ASSERT_EQ(perform(program).get_mapped(0), param);

        // From the middle to the top of the custom control: the items go out in one direction,
        // each once.
        auto& slider = *perform(program).slider_of(0);
        const auto centre = slider.getLocalBounds().getCentre();
        program.device().clear_sent();
        program.drag(slider, { centre.x, slider.getHeight() / 2 }, { centre.x, 2 }, {}, 6);
        program.flush_midi();
        const auto sent = values_sent(program, *param);
        ASSERT_FALSE(sent.empty());
        for (size_t k = 1; k < sent.size(); ++k)
            EXPECT_TRUE(inverted ? sent[k] < sent[k - 1] : sent[k] > sent[k - 1])
                << "item " << sent[k] << " after " << sent[k - 1];
        const int shown = inverted ? top - (int) slider.getValue() : (int) slider.getValue();
        EXPECT_EQ(target->m_combo.getSelectedItemIndex(), shown);
        EXPECT_EQ(param->get_current_val(), shown);
        EXPECT_EQ(sent.back(), shown);
        EXPECT_FALSE(param->driven);

        // Choosing on the choice moves the custom control; the choice goes out once.
        program.device().clear_sent();
        ASSERT_TRUE(program.pick(target->m_combo, 1));
        EXPECT_TRUE(program.wait_until([&] { return (int) slider.getValue() == (inverted ? top - 1 : 1); }));
        program.flush_midi();
        EXPECT_EQ(param->get_current_val(), 1);
        EXPECT_EQ(values_sent(program, *param), std::vector<int>{ 1 });
        EXPECT_FALSE(param->driven);
    }
}
