// The performance page as a user meets it: with the touch-style selector ("desktop_touch" in the
// settings) the selector's "Perform" opens the page, which borrows the window's XY pads and
// Perform panel and adds its own buttons to the selector; "Back" gives the panels back to the
// sub panel. "Snap" and "Auto" exclude each other, and the morph bar morphs Perform banks.
#include "gui/perform/PerformanceView.h"
#include "gui/main/MainGUI_Base.h"
#include "support/ProgramRig.h"

#include <gtest/gtest.h>

using tonvane_test::Program;

namespace
{
Program::Options touch_selector()
{
    Program::Options o;
    o.settings = { { "desktop_touch", true } };
    return o;
}

nep_gui::PerformanceView& page(Program& p)
{
    return *p.window().performance_view;
}

void open_page(Program& p)
{
    p.settle();
    auto& perform_button = p.window().selector_button(nep_gui::MainGUI_Base::Selector_Button::perform);
    ASSERT_TRUE(perform_button.isShowing());
    p.click(perform_button);
    ASSERT_TRUE(p.wait_until([&] { return page(p).isShowing(); }));
}

bool inside_page(Program& p, juce::Component& c)
{
    return c.isShowing() && c.getParentComponent() == &p.window() &&
           page(p).getBounds().contains(c.getBounds());
}

juce::Button& button(Program& p, const char* text)
{
    auto* b = dynamic_cast<juce::Button*>(p.find_text(text));
    EXPECT_NE(b, nullptr) << text;
    return *b;
}
} // namespace

TEST(PerformanceView, PerformShowsThePageWithBorrowedPanelsAndItsButtonsAndBackGivesThemBack)
{
    Program p(touch_selector());
    auto& w = p.window();
    ASSERT_NE(w.performance_view, nullptr);
    open_page(p);

    EXPECT_TRUE(inside_page(p, *w.xy_panel));
    EXPECT_TRUE(inside_page(p, *w.perform_controls));
    auto& vmacro = *page(p).get_set(nep_gui::perf_view_rules::set_vmacro);
    EXPECT_TRUE(inside_page(p, vmacro)) << "the V-Macro set is shown above the Perform panel";
    EXPECT_LT(vmacro.getY(), w.perform_controls->getY());

    for (auto* text : { "All", "Morph", "Range", "Banks", "Select", "XY Global", "Snap", "Auto" })
        EXPECT_NE(p.find_text(text), nullptr) << text;
    for (auto* text : { "Mixer", "Sliders" })
        EXPECT_EQ(p.find_text(text), nullptr) << text;

    // "All" cycles the content: "Slider" hides the pads, "XY" shows only them.
    p.click(button(p, "All"));
    ASSERT_TRUE(p.wait_until([&] { return !w.xy_panel->isShowing(); }));
    EXPECT_TRUE(inside_page(p, *w.perform_controls));
    p.click(button(p, "Slider"));
    ASSERT_TRUE(p.wait_until([&] { return w.xy_panel->isShowing(); }));
    EXPECT_FALSE(w.perform_controls->isShowing());
    EXPECT_FALSE(vmacro.isShowing());

    // "Morph" puts the bar at the page's left.
    p.click(button(p, "Morph"));
    ASSERT_TRUE(p.wait_until([&] { return page(p).get_morph_panel().isShowing(); }));
    EXPECT_LE(page(p).get_morph_panel().getRight(), w.xy_panel->getX());

    // "Select" is switched off on leaving the page; the panels go back to the sub panel.
    p.click(button(p, "Select"));
    EXPECT_TRUE(page(p).is_select_mode());
    p.click(button(p, "Back"));
    ASSERT_TRUE(p.wait_until([&] { return !page(p).isShowing(); }));
    EXPECT_FALSE(page(p).is_select_mode());
    EXPECT_FALSE(page(p).get_morph_panel().isShowing());
    p.click(w.sub_panel.xy_button);
    ASSERT_TRUE(p.wait_until([&] { return w.xy_panel->isShowing() && w.perform_controls->isShowing(); }));
    EXPECT_EQ(w.xy_panel->getParentComponent(), &w.sub_panel);
    EXPECT_EQ(w.perform_controls->getParentComponent(), &w.sub_panel);
}

TEST(PerformanceView, SnapRestoresTheSlidersAndAutoEndsIt)
{
    Program p(touch_selector());
    auto& w = p.window();
    open_page(p);
    // The first V-Macro position's slider (unmapped custom controls do not move).
    auto& perform = *page(p).get_set(nep_gui::perf_view_rules::set_vmacro);
    auto* slider = perform.slider_of(0);
    ASSERT_NE(slider, nullptr);
    ASSERT_TRUE(slider->isShowing());
    const double before = slider->getValue();

    auto move = [&] {
        const auto c = slider->getLocalBounds().getCentre();
        p.drag(*slider, { c.x, slider->getHeight() - 4 }, { c.x, 4 });
    };
    p.click(button(p, "Snap"));
    EXPECT_TRUE(page(p).is_snapshot_on());
    move();
    ASSERT_NE(slider->getValue(), before);
    p.click(button(p, "Snap"));
    EXPECT_FALSE(page(p).is_snapshot_on());
    EXPECT_EQ(slider->getValue(), before) << "Snap off puts the slider back";

    // "Auto" while "Snap" is on ends snapshot mode with its restore.
    p.click(button(p, "Snap"));
    move();
    p.click(button(p, "Auto"));
    EXPECT_FALSE(page(p).is_snapshot_on());
    EXPECT_FALSE(button(p, "Snap").getToggleState());
    EXPECT_TRUE(button(p, "Auto").getToggleState());
    EXPECT_EQ(slider->getValue(), before);

    // Shift on "Auto" only takes the reset values: the mode stays on.
    p.click(button(p, "Auto"), juce::ModifierKeys::shiftModifier);
    EXPECT_TRUE(button(p, "Auto").getToggleState());
}

TEST(PerformanceView, TheMorphBarMorphsBetweenPerformBanksOneAndTwo)
{
    Program p(touch_selector());
    auto& w = p.window();
    open_page(p);
    auto& perform = *w.perform_controls;
    // The banks' contents as a user would have stored them.
    perform.set_bank_value(0, 0, 0);
    perform.set_bank_value(1, 0, 100);
    const int patch_loads = (int) p.synth().stats().frames_from_host;

    p.click(button(p, "Morph"));
    auto& bar = page(p).get_morph_panel().bar;
    ASSERT_TRUE(p.wait_until([&] { return bar.isShowing(); }));
    const auto c = bar.getLocalBounds().getCentre();
    p.drag(bar, { c.x, bar.getHeight() - 2 }, { c.x, 2 }, {}, 30);
    EXPECT_EQ((int) perform.slider_of(0)->getValue(), 100) << "the bar at its top reaches bank 2";
    EXPECT_EQ((int) p.synth().stats().frames_from_host, patch_loads) << "no patch was sent";
}
