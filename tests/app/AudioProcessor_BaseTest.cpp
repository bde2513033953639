/*
 * Creates the standalone editor and checks how one call to set_window_size drives both its size
 * and its resize limits, which run from 0.4 to 2 times the given size, with the aspect ratio fixed
 * at width over height.
 */
#include "app/AudioProcessor_Base.h"

#include "support/DeridAppStart.h"
#include "support/FakeMIDIDevices.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

using namespace tonvane_test;

TEST(AudioProcessor_Base, EditorShellSizeLimitsFollowTheWindowSize)
{
    TestHome::current()->reset();
    FakeMIDIDevices devices;
    auto processor = start_standalone();
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor->createEditor());
    auto* shell = dynamic_cast<nep_audio_app::AudioProcessorEditor_Base*>(editor.get());
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->getName(), "TVMain");
    EXPECT_EQ(shell->getWidth(), 1); // the standalone shell stays 1 by 1
    EXPECT_EQ(shell->getHeight(), 1);

    shell->set_window_size(1001, 600);
    // Held by reference, so the check after the second set_window_size reads the updated limits.
    const auto& limits = shell->get_size_limits();
    EXPECT_EQ(limits.getMinimumWidth(), 400); // truncation of 0.4 x 1001
    EXPECT_EQ(limits.getMinimumHeight(), 240);
    EXPECT_EQ(limits.getMaximumWidth(), 2002);
    EXPECT_EQ(limits.getMaximumHeight(), 1200);
    EXPECT_DOUBLE_EQ(limits.getFixedAspectRatio(), 1001.0 / 600.0);
    EXPECT_EQ(shell->getWidth(), 1001); // zoom 1 without a main window
    EXPECT_EQ(shell->getHeight(), 600);

    shell->set_window_size(0, 0);
    // A height of 0 allows no division; 0.0 is JUCE's value for no fixed ratio.
    EXPECT_EQ(limits.getFixedAspectRatio(), 0.0);
    editor.reset();
}
