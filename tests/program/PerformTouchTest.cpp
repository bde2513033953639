// The performance tools on the tablet form. The form is switched on once the desktop window
// stands (the standalone start builds no touch window). The "Extra" list's "XY", "Glob XY" and
// "Perf" show the XY pads or the Perform panel in the sub panel; on the performance page
// "Select" acts only while it is held, a long press on "Auto" only takes the reset values, and
// the "XY Patch" selector offers its 64 choices, which do nothing.
#include "gui/main/MainGUI_Base.h"
#include "gui/perform/PerformanceView.h"
#include "support/FormFactor.h"
#include "support/ProgramRig.h"

#include <gtest/gtest.h>

using tonvane_test::button_with_text;
using tonvane_test::Program;

namespace
{
/** Chooses an item of the window's "Extra" list by its text, as the list reports a choice (the
    window gives the list no place on the screen). */
bool choose_extra(Program& p, const juce::String& text)
{
    auto& extra = p.window().extra_combo;
    for (int i = 0; i < extra.getNumItems(); ++i)
        if (extra.getItemText(i) == text)
        {
            extra.setSelectedItemIndex(i, juce::sendNotificationSync);
            p.settle();
            return true;
        }
    return false;
}
} // namespace

TEST(PerformTouch, TheExtraListShowsThePadsOrThePerformPanelInTheSubPanel)
{
    Program p;
    tonvane_test::Form_Factor tablet(false, true);
    auto& w = p.window();
    auto& sub = w.sub_panel;
    struct Case
    {
        const char* item;
        int mode;
        bool xy, perform, global;
    };
    const Case cases[] = {
        { "XY", nep_gui::SubPanel::mode_xy, true, false, false },
        { "Perf", nep_gui::SubPanel::mode_perf, false, true, false },
        { "Glob XY", nep_gui::SubPanel::mode_xy, true, false, true },
        { "XY", nep_gui::SubPanel::mode_xy, true, false, false },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.item);
        ASSERT_TRUE(choose_extra(p, c.item));
        EXPECT_EQ(sub.get_mode(), c.mode);
        EXPECT_EQ(w.xy_panel->getParentComponent() == &sub && w.xy_panel->isShowing(), c.xy);
        EXPECT_EQ(w.perform_controls->getParentComponent() == &sub && w.perform_controls->isShowing(),
                  c.perform);
        EXPECT_EQ(w.xy_panel->is_global(), c.global);
    }
}

TEST(PerformTouch, SelectActsWhileHeldAutoTakesResetValuesOnALongPressAndXYPatchChoosesNothing)
{
    Program::Options o;
    o.settings = { { "desktop_touch", true } };
    Program p(o);
    tonvane_test::Form_Factor tablet(false, true);
    auto& w = p.window();
    auto& page = *w.performance_view;
    auto& perform_button = w.selector_button(nep_gui::MainGUI_Base::Selector_Button::perform);
    ASSERT_TRUE(perform_button.isShowing());
    p.click(perform_button);
    ASSERT_TRUE(p.wait_until([&] { return page.isShowing(); }));

    // "Select": on while held, off when let go; its option value says whether it is held.
    auto& select = button_with_text(p, "Select");
    p.mouse_down(select);
    EXPECT_TRUE(page.is_select_mode());
    EXPECT_EQ(p.state().get_option_button_val(nep_gui::PerformanceView::select_option), 1);
    p.mouse_up(select);
    EXPECT_FALSE(page.is_select_mode());
    EXPECT_EQ(p.state().get_option_button_val(nep_gui::PerformanceView::select_option), 0);
    EXPECT_FALSE(select.getToggleState());

    // A long press on "Auto" takes the sliders' positions as reset values; the mode stays off.
    auto* slider = page.get_set(nep_gui::perf_view_rules::set_vmacro)->slider_of(0);
    ASSERT_NE(slider, nullptr);
    p.settle();
    ASSERT_TRUE(slider->isShowing());
    const auto c = slider->getLocalBounds().getCentre();
    p.drag(*slider, { c.x, slider->getHeight() - 2 }, { c.x, 2 }, {}, 8);
    const int moved = (int) slider->getValue();
    ASSERT_GT(moved, 0);
    auto& auto_button = button_with_text(p, "Auto");
    p.long_press(auto_button, 600);
    EXPECT_EQ(slider->reset_value, moved);
    EXPECT_FALSE(auto_button.getToggleState());
    EXPECT_FALSE(slider->reset_on_release);

    // "XY Patch" shows its choice and does nothing else.
    auto* xy_patch = p.find<nep_gui::TouchSelectButton>(
        [](nep_gui::TouchSelectButton& b) { return b.getName() == "XY Patch" && b.isShowing(); });
    ASSERT_NE(xy_patch, nullptr);
    EXPECT_EQ(xy_patch->getButtonText(), "1");
    p.device().clear_sent();
    p.click(*xy_patch);
    ASSERT_TRUE(p.wait_until([&] { return xy_patch->grid.isShowing(); }));
    EXPECT_EQ(xy_patch->grid.get_items().size(), 64);
    auto* cell = p.child_with_text(xy_patch->grid, "5");
    ASSERT_NE(cell, nullptr);
    p.click(*cell);
    ASSERT_TRUE(p.wait_until([&] { return !xy_patch->grid.isShowing(); }));
    EXPECT_EQ(xy_patch->getButtonText(), "5");
    p.flush_midi();
    EXPECT_TRUE(p.device().sent_bytes().empty());
    EXPECT_TRUE(page.isShowing());
}
