// Texts read on their grounds where the user looks: the macro and modulation pages, the colour
// selector and the favourites strip beside the organiser.
#include "derid/gui/DeridMacros.h"
#include "derid/gui/DeridMods.h"
#include "gui/patches/Favourites.h"
#include "gui/patches/PresetBrowser.h"
#include "support/Contrast.h"
#include "support/ProgramRig.h"
#include "support/ProgramViews.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <gtest/gtest.h>

namespace
{
using tonvane_test::Program;
using tonvane_test::text_contrast;

constexpr float readable = 0.4f;

/** Each showing label with a text inside `root`, with how far its text stands out in `shot`
    (a snapshot of `frame`). */
std::vector<std::pair<juce::String, float>> label_contrasts(juce::Component& frame, const juce::Image& shot,
                                                            juce::Component& root)
{
    std::vector<std::pair<juce::String, float>> found;
    std::function<void(juce::Component&)> visit = [&](juce::Component& c) {
        if (auto* label = dynamic_cast<juce::Label*>(&c);
            label != nullptr && label->isShowing() && label->getText().trim().isNotEmpty() && label->getHeight() > 4)
            found.emplace_back(label->getText(),
                               text_contrast(shot, frame.getLocalArea(label, label->getLocalBounds())));
        for (auto* child : c.getChildren())
            visit(*child);
    };
    visit(root);
    return found;
}
} // namespace

TEST(Readability, TheMacroAndModPagesTextsStandOutFromTheirPanels)
{
    Program program;
    auto& window = program.window();
    for (auto* page : { "Macro", "Mod" })
    {
        SCOPED_TRACE(page);
        auto* button = program.find_text(page);
        ASSERT_NE(button, nullptr);
        program.click(*button);
        program.settle();
        std::vector<juce::Component*> panels;
        for (auto* a : program.find_all<nep_tv::Derid::MacroAssignment>([](auto& a) { return a.isShowing(); }))
            panels.push_back(a);
        for (auto* m : program.find_all<nep_tv::Derid::Mod>([](auto& m) { return m.isShowing(); }))
            panels.push_back(m);
        ASSERT_FALSE(panels.empty());
        const auto shot = program.snapshot(window);
        int checked = 0;
        for (auto* panel : panels)
            for (auto& [text, contrast] : label_contrasts(window, shot, *panel))
            {
                ++checked;
                EXPECT_GE(contrast, readable) << "\"" << text << "\"";
            }
        EXPECT_GT(checked, 0);
    }
}

TEST(Readability, TheColourSelectorsValuesStandOutFromItsGround)
{
    Program program;
    auto* synth = program.find_text("Synth");
    ASSERT_NE(synth, nullptr);
    program.click(*synth, juce::ModifierKeys::shiftModifier);
    auto* selector = program.find<juce::ColourSelector>();
    ASSERT_NE(selector, nullptr);
    ASSERT_TRUE(program.wait_until([&] { return selector->isShowing(); }));
    program.settle();
    const auto shot = program.snapshot(*selector);
    auto values = program.find_all<juce::Slider>([&](juce::Slider& s) { return selector->isParentOf(&s); });
    ASSERT_EQ(values.size(), 3u); // red, green, blue
    for (auto* slider : values)
        for (auto* box : slider->getChildren())
            if (auto* label = dynamic_cast<juce::Label*>(box))
                EXPECT_GE(text_contrast(shot, selector->getLocalArea(label, label->getLocalBounds())), readable)
                    << label->getText();
    auto* box = program.find<juce::CallOutBox>();
    ASSERT_NE(box, nullptr);
    box->dismiss();
    ASSERT_TRUE(program.wait_until([&] { return program.find<juce::ColourSelector>() == nullptr; }));
}

TEST(Readability, TheOrganiserShowsItsFavouritesStripWithReadableNumbers)
{
    Program program;
    auto& window = program.window();
    EXPECT_EQ(window.organiser_favourites, nullptr); // built on its first show
    auto& organiser = tonvane_test::open_organiser(program);
    auto& strip = *window.organiser_favourites;
    ASSERT_TRUE(strip.isShowing());
    const auto strip_area = window.getLocalArea(&strip, strip.getLocalBounds());
    const auto organiser_area = window.getLocalArea(&organiser, organiser.getLocalBounds());
    EXPECT_FALSE(strip_area.intersects(organiser_area));
    EXPECT_TRUE(window.getLocalBounds().contains(strip_area));
    program.settle();
    const auto shot = program.snapshot(window);
    for (int i = 0; i < nep_gui::Favourites::num_slots; ++i)
    {
        auto& number = strip.slot(i, false)->index_label;
        ASSERT_TRUE(number.isShowing());
        EXPECT_EQ(number.getText(), juce::String(i + 1));
        EXPECT_GE(text_contrast(shot, window.getLocalArea(&number, number.getLocalBounds())), readable) << i + 1;
    }
    // Leaving the organiser takes the strip along.
    program.click(organiser.m_organise);
    ASSERT_TRUE(program.wait_until([&] { return !organiser.isShowing(); }));
    EXPECT_FALSE(strip.isShowing());
}
