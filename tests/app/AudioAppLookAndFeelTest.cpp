// The colour scheme every edition's look-and-feel gets, and its installation.
#include "app/AudioAppLookAndFeel.h"
#include "app/AudioApp_Base.h"
#include "derid/DeridAudioProcessor.h"
#include "gui/widgets/LookAndFeel.h"
#include "support/ProcessorAs.h"

#include <gtest/gtest.h>

TEST(LookAndFeelColours, AllRowsAfterInit)
{
    // Identifier and colour of each row, as JUCE numbers them.
    const std::pair<int, juce::uint32> rows[] = {
        { 0x1001312, 0xff800080 }, { 0x1001400, 0xffffffff }, { 0x1001500, 0xff000000 },
        { 0x1001310, 0xff404040 }, { 0x1000100, 0xff303030 }, { 0x1000101, 0xff60606f },
        { 0x1000102, 0xffffffff }, { 0x1000103, 0xffffffff }, { 0x1000b00, 0xff202020 },
        { 0x1000a00, 0xffffffff }, { 0x1000e00, 0xffffffff }, { 0x1000c00, 0xff555555 },
        { 0x1000d00, 0xff555555 }, { 0x1000af0, 0xff202020 }, { 0x1000af1, 0xffffffff },
        { 0x1001b00, 0xff303030 }, { 0x1001c00, 0xffffffff }, { 0x1001c10, 0xffffffff },
        { 0x1000281, 0xfff0f8ff }, { 0x1000283, 0xffffffff }, { 0x1000284, 0xff000000 },
        { 0x1000201, 0xffffffff }, { 0x1000202, 0xffffffff }, { 0x1000203, 0xff000000 },
        { 0x1000850, 0xffffffff }, { 0x1000541, 0xffffffff }, { 0x1000500, 0xff555555 },
        { 0x1000503, 0xff808080 }, { 0x1001800, 0xff181818 }, { 0x1001820, 0xffffffff },
        { 0x1001810, 0xffffffff }, { 0x1001900, 0xff202020 }, { 0x1001a00, 0xffff0000 },
        { 0x1000700, 0xff181818 }, { 0x1000900, 0xff2a4fc0 }, { 0x1000600, 0xffffffff },
        { 0x1006502, 0xffffffff },
    };
    ASSERT_EQ(nep_audio_app::laf_colour_table().size(), std::size(rows));

    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Standalone);
    auto processor = std::make_unique<nep_tv::Derid::AudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    auto* app = processor->get_app();
    auto* laf = app->init_laf();
    ASSERT_NE(laf, nullptr);
    EXPECT_NE(dynamic_cast<nep_gui::TonvaneLookAndFeel*>(laf), nullptr);
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), laf);
    for (auto [id, argb] : rows)
    {
        EXPECT_TRUE(laf->isColourSpecified(id)) << std::hex << id;
        EXPECT_EQ(laf->findColour(id).getARGB(), argb) << std::hex << id;
    }
    EXPECT_EQ(laf->findColour(juce::PopupMenu::highlightedBackgroundColourId).getARGB(), 0xff2a4fc0u);

    // A second call keeps the one look-and-feel; closing the application uninstalls it first.
    EXPECT_EQ(app->init_laf(), laf);
    processor.reset();
    EXPECT_EQ(dynamic_cast<nep_gui::TonvaneLookAndFeel*>(&juce::LookAndFeel::getDefaultLookAndFeel()),
              nullptr);
}
