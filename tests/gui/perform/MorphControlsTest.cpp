// The morph panel's rules as tables (the learn menu's item, the preset grid's rows) and the
// panel without a window: its captions on each form, its strip and vertical layouts, and the
// callback mode the performance page uses.
#include "gui/perform/MorphControls.h"

#include "app/AppState.h"

#include "support/FormFactor.h"

#include <gtest/gtest.h>

using nep_gui::MorphControls;
namespace morph_rules = nep_gui::morph_rules;

namespace
{
using Form = tonvane_test::Form_Factor;

struct Recorder : nep_gui::Morph_Callback
{
    bool morph(const juce::String& name, int amount, int noise) override
    {
        calls.push_back({ name, amount, noise });
        return name == "Perform";
    }
    void show_exclude(bool on) override { excludes.push_back(on); }

    struct Call
    {
        juce::String name;
        int amount, noise;
    };
    std::vector<Call> calls;
    std::vector<bool> excludes;
};
} // namespace

TEST(MorphRules, TheLearnMenuOffersLearnOrUnmap)
{
    struct Case
    {
        bool port;
        int id;
        const char* text;
        morph_rules::Learn_Menu_Item expected;
    };
    const Case cases[] = {
        { true, -1, "", { morph_rules::learn_item, "MIDI Learn", true } },
        { true, 1921, "CC 16-1", { morph_rules::unmap_item, "Unmap CC 16-1", true } },
        { true, 0, "CC 1-0", { morph_rules::unmap_item, "Unmap CC 1-0", true } },
        { false, -1, "", { morph_rules::learn_item, "MIDI Learn", false } }, // fewer than three ports
        { false, 12, "CC 1-12", { morph_rules::learn_item, "MIDI Learn", false } },
    };
    for (const auto& c : cases)
    {
        const auto item = morph_rules::learn_menu_item(c.port, c.id, c.text);
        EXPECT_EQ(item.id, c.expected.id) << c.id;
        EXPECT_EQ(item.text, c.expected.text) << c.id;
        EXPECT_EQ(item.enabled, c.expected.enabled) << c.id;
    }
}

TEST(MorphRules, PresetGridRowsAreAnEighthOfTheSetAtMostTwelve)
{
    const std::pair<int, int> cases[] = { { 0, 1 }, { 5, 1 }, { 8, 1 }, { 40, 5 }, { 96, 12 }, { 1024, 12 } };
    for (auto [n, rows] : cases)
        EXPECT_EQ(morph_rules::preset_rows(n), rows) << n;
}

TEST(MorphControls, StartsAtItsDefaultsWithCaptionsByForm)
{
    struct Case
    {
        bool phone, tablet;
        const char* exclude;
    };
    for (auto c : { Case{ false, false, "Exclude Morph" }, Case{ false, true, "Exclude Morph" },
                    Case{ true, false, "Excl" } })
    {
        Form form(c.phone, c.tablet);
        MorphControls panel;
        EXPECT_EQ(panel.exclude_button.getButtonText(), c.exclude);
        EXPECT_EQ(panel.dials_toggle.getButtonText(), "Dials Only"); // on every form
        EXPECT_TRUE(panel.dials_toggle.getToggleState());
        EXPECT_EQ(panel.bar.getName(), "morph");
        EXPECT_EQ(panel.bar.getMaximum(), 127.0);
        EXPECT_EQ(panel.noise.getMinimum(), -50.0);
        EXPECT_EQ(panel.selector_item_count, 64);
        EXPECT_EQ(panel.get_morph_param(), nullptr); // bound only by the sub panel's set-up
    }
}

TEST(MorphControls, StripLayoutsKeepEveryControlInside)
{
    for (auto [phone, tablet] :
         { std::pair{ false, false }, std::pair{ false, true }, std::pair{ true, false } })
    {
        Form form(phone, tablet);
        MorphControls panel;
        panel.setBounds(0, 0, 900, 55);
        for (juce::Component* c :
             { (juce::Component*) &panel.noise, (juce::Component*) &panel.bar,
               (juce::Component*) &panel.preset_1, (juce::Component*) &panel.preset_2,
               (juce::Component*) &panel.exclude_button, (juce::Component*) &panel.dials_toggle })
        {
            EXPECT_TRUE(panel.getLocalBounds().contains(c->getBounds())) << c->getName() << phone << tablet;
            EXPECT_GT(c->getWidth(), 0) << c->getName();
        }
        if (phone)
        {
            // The exclude button sits under the dials toggle, in a column at most 75 wide.
            EXPECT_EQ(panel.exclude_button.getX(), panel.dials_toggle.getX());
            EXPECT_GT(panel.exclude_button.getY(), panel.dials_toggle.getY());
            EXPECT_LE(panel.exclude_button.getWidth(), 75);
        }
        else
            EXPECT_GT(panel.bar.getWidth(), panel.noise.getWidth());
    }
}

TEST(MorphControls, CallbackModeHandsBarAndExcludeToThePage)
{
    Recorder page;
    MorphControls panel;
    panel.morph_callback = &page;
    panel.layout_style = MorphControls::layout_vertical;
    panel.callback_name = "Perform";
    panel.callback_mode = true;
    panel.setBounds(0, 0, 50, 300);
    // The bar's minimum is at its bottom: the first selector sits there, the second on top, and
    // the bar runs between them.
    EXPECT_EQ(panel.preset_2.getBounds(), juce::Rectangle<int>(0, 0, 50, 20));
    EXPECT_EQ(panel.bar.getBounds(), juce::Rectangle<int>(0, 20, 50, 300 - 45 - 23));
    EXPECT_EQ(panel.preset_1.getBounds(), juce::Rectangle<int>(0, 300 - 20 - 23, 50, 20));
    EXPECT_EQ(panel.exclude_button.getBounds(), juce::Rectangle<int>(0, 278, 50, 22));

    panel.noise.setValue(-7, juce::dontSendNotification);
    panel.bar.setValue(77, juce::sendNotificationSync);
    ASSERT_EQ(page.calls.size(), 1u);
    EXPECT_EQ(page.calls[0].name, "Perform");
    EXPECT_EQ(page.calls[0].amount, 77);
    EXPECT_EQ(page.calls[0].noise, -7);

    panel.exclude_button.setToggleState(true, juce::sendNotificationSync);
    panel.exclude_button.setToggleState(false, juce::sendNotificationSync);
    EXPECT_EQ(page.excludes, (std::vector<bool>{ true, false }));
    // Callback mode leaves the application's exclusion alone.
    EXPECT_FALSE(nep_app::AppState::m_p_instance != nullptr &&
                 nep_app::AppState::m_p_instance->morph_exclusion_mapping);

    // Without callback mode the vertical bar leaves room for no exclude button.
    panel.callback_mode = false;
    panel.resized();
    EXPECT_EQ(panel.bar.getBounds(), juce::Rectangle<int>(0, 20, 50, 300 - 45));
}
