// The favourites strip's layout in the standalone and the plug-in builds, and one slot's row.
#include "gui/patches/Favourites.h"
#include "app/AppState.h"

#include <gtest/gtest.h>

using nep_gui::Favourites;

namespace
{
/** Sets the plug-in build flags for one test and restores them. */
struct Plugin_Build
{
    // The initialiser list copies the three static flags into saved before the body overwrites
    // them. The destructor restores them by index, so the order vst, vst3, au must match in both
    // places.
    explicit Plugin_Build(bool vst3)
        : saved{ nep_app::AppState::m_vst, nep_app::AppState::m_vst3, nep_app::AppState::m_au }
    {
        nep_app::AppState::m_vst = false;
        nep_app::AppState::m_vst3 = vst3;
        nep_app::AppState::m_au = false;
    }
    ~Plugin_Build()
    {
        nep_app::AppState::m_vst = saved[0];
        nep_app::AppState::m_vst3 = saved[1];
        nep_app::AppState::m_au = saved[2];
    }
    bool saved[3];
};
} // namespace

TEST(FavouritesLayout, StandaloneFillsTwoColumnsPluginBuildAddsCaptionsAndTwoMore)
{
    {
        // Declared before the strip, so the flags are set when it is constructed and restored only
        // after it is destroyed.
        Plugin_Build flags(false);
        Favourites strip;
        strip.setSize(400, 200);
        EXPECT_FALSE(strip.global_caption.isVisible());
        EXPECT_EQ(strip.global_caption.getParentComponent(), nullptr);
        EXPECT_EQ(strip.slot(0, false)->getBounds(), juce::Rectangle<int>(0, 0, 200, 25));
        // Slots run down the columns, eight to each: slot 15 is column 1, row 7, so x is 200 and y
        // is 7 * 25 = 175.
        EXPECT_EQ(strip.slot(15, false)->getBounds(), juce::Rectangle<int>(200, 175, 200, 25));
        // The plug-in slots exist in this build too, but get no area.
        for (int i = 0; i < Favourites::num_slots; ++i)
            EXPECT_TRUE(strip.slot(i, true)->getBounds().isEmpty()) << i;
        EXPECT_EQ(strip.slot(0, false)->index_label.getText(), "1");
        EXPECT_EQ(strip.slot(15, true)->index_label.getText(), "16");
        EXPECT_EQ(strip.slot(3, false)->name_button.getButtonText(), "Name"); // not filled yet
    }
    {
        Plugin_Build flags(true);
        Favourites strip;
        // 800 is four columns of 200; 215 is the 15 pixel caption row plus eight rows of 25.
        strip.setSize(800, 215);
        EXPECT_TRUE(strip.global_caption.isVisible());
        EXPECT_EQ(strip.global_caption.getBounds(), juce::Rectangle<int>(0, 0, 400, 15));
        EXPECT_EQ(strip.plugin_caption.getBounds(), juce::Rectangle<int>(400, 0, 400, 15));
        EXPECT_EQ(strip.slot(0, false)->getBounds(), juce::Rectangle<int>(0, 15, 200, 25));
        EXPECT_EQ(strip.slot(8, false)->getBounds(), juce::Rectangle<int>(200, 15, 200, 25));
        EXPECT_EQ(strip.slot(0, true)->getBounds(), juce::Rectangle<int>(400, 15, 200, 25));
        // The plug-in half starts at x 400, so its second column is at 600; y is 15 + 7 * 25 =
        // 190.
        EXPECT_EQ(strip.slot(15, true)->getBounds(), juce::Rectangle<int>(600, 190, 200, 25));
    }
}

TEST(FavouritesLayout, TheNameButtonTakesWhatTheThirtyPixelCellsLeave)
{
    struct Case
    {
        int width, side, name;
    };
    // At 200, three cells of 30 leave 110 for the name; at 90 they leave nothing; at 60 they
    // shrink to a third each, 20.
    for (auto c : { Case{ 200, 30, 110 }, Case{ 90, 30, 0 }, Case{ 60, 20, 0 } })
    {
        Favourites strip;
        auto& slot = *strip.slot(0, false);
        // Sizing the slot directly makes the result independent of the strip's own layout.
        slot.setSize(c.width, 20);
        EXPECT_EQ(slot.index_label.getWidth(), c.side) << c.width;
        EXPECT_EQ(slot.store_button.getWidth(), c.side) << c.width;
        EXPECT_EQ(slot.name_button.getWidth(), c.name) << c.width;
        EXPECT_EQ(slot.clear_button.getWidth(), c.side) << c.width;
        EXPECT_EQ(slot.clear_button.getRight(), c.width) << c.width;
    }
}
