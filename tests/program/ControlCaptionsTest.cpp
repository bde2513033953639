// Sliders the user meets in the sub panel say what they set: the randomise and morph sliders
// and the zoom slider carry their names, whole, beside them.
#include "gui/perform/MorphControls.h"
#include "gui/perform/RandControls.h"
#include "gui/setup/Setup.h"
#include "gui/widgets/LookAndFeelRules.h"
#include "support/ProgramRig.h"

#include <gtest/gtest.h>

namespace
{
using tonvane_test::Program;

/** The caption is showing, reads `text` and fits its box whole in the font it is drawn with. */
void expect_whole_caption(const juce::Label* caption, const juce::String& text)
{
    ASSERT_NE(caption, nullptr) << text;
    EXPECT_TRUE(caption->isShowing()) << text;
    EXPECT_EQ(caption->getText(), text);
    const auto area = caption->getBorderSize().subtractedFrom(caption->getLocalBounds());
    const auto font = caption->getLookAndFeel().getLabelFont(const_cast<juce::Label&>(*caption));
    EXPECT_LE(nep_gui::laf_rules::widest_line(font, text), (float) area.getWidth()) << text;
    EXPECT_LE(font.getHeight(), (float) caption->getHeight()) << text;
}
} // namespace

TEST(ControlCaptions, TheRandomiseMorphAndZoomSlidersAreNamed)
{
    Program program;
    auto& window = program.window();
    program.click(window.sub_panel.rand_morph_button);
    auto& rand = *window.rand_controls;
    auto& morph = *window.morph_controls;
    ASSERT_TRUE(program.wait_until([&] { return rand.isShowing() && morph.isShowing(); }));
    program.settle();

    // "Abs" shows the spread and the affinity; each mode names the sliders it shows.
    const std::pair<const char*, std::vector<std::pair<nep_gui::MySlider*, const char*>>> modes[] = {
        { "Abs", { { &rand.percentage, "%age" }, { &rand.affinity, "Affinity" } } },
        { "Rel", { { &rand.movement, "Max movement %age" }, { &rand.noise, "Noise" } } },
    };
    for (const auto& [mode, sliders] : modes)
    {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(program.choose_in_grid(rand.mode_selector, mode));
        program.settle();
        for (auto& [slider, caption] : sliders)
        {
            ASSERT_TRUE(slider->isShowing()) << caption;
            expect_whole_caption(slider->get_label(), caption);
            // The caption sits above the track, clear of the value box.
            const auto layout = slider->getLookAndFeel().getSliderLayout(*slider);
            EXPECT_LE(slider->get_label()->getBottom(), layout.sliderBounds.getY() + 2) << caption;
        }
    }
    expect_whole_caption(morph.noise.get_label(), "Noise");

    program.click(window.sub_panel.settings_button);
    auto* setup = window.get_setup_page_base();
    ASSERT_NE(setup, nullptr);
    ASSERT_TRUE(program.wait_until([&] { return setup->zoom_slider.isShowing(); }));
    program.settle();
    expect_whole_caption(&setup->zoom_label, "Zoom");
    EXPECT_LE(setup->zoom_label.getRight(), setup->zoom_slider.getX()) << "left of the slider";
}

TEST(ControlCaptions, TheMorphPatchGridsShowEachSlotWithItsName)
{
    Program program;
    auto& window = program.window();
    program.click(window.sub_panel.rand_morph_button);
    auto& morph = *window.morph_controls;
    ASSERT_TRUE(program.wait_until([&] { return morph.isShowing(); }));
    EXPECT_EQ(morph.preset_1.getText(), "A001: Init P1");
    EXPECT_EQ(morph.preset_2.getText(), "A002: Init P2");

    program.click(morph.preset_2);
    auto& grid = morph.preset_2.grid_component();
    ASSERT_TRUE(program.wait_until([&] { return grid.isShowing(); }));
    for (int i : { 0, 2, 9 })
    {
        ASSERT_NE(grid.get_caption(i), nullptr);
        EXPECT_EQ(grid.get_caption(i)->getText(), morph.preset_2.getItemText(i).upToFirstOccurrenceOf(":", false, false));
        EXPECT_EQ(grid.get_cell(i)->getText(), "Init P" + juce::String(i + 1));
    }
    program.click(*grid.get_cell(2));
    ASSERT_TRUE(program.wait_until([&] { return !grid.isShowing(); }));
    EXPECT_EQ(morph.preset_2.getText(), "A003: Init P3");
}
