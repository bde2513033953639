// The program starts as the standalone starts it and takes a user's mouse and keys.
#include "midi/params/Parameter.h"
#include "support/ProgramRig.h"

#include <gtest/gtest.h>

namespace
{
bool sent_nrpn_select(const tonvane_test::Program& program, int msb, int lsb)
{
    auto sent = const_cast<tonvane_test::Program&>(program).device().sent_bytes();
    for (size_t i = 0; i + 1 < sent.size(); ++i)
        if (sent[i] == std::vector<juce::uint8>{ 0xB0, 0x63, (juce::uint8) msb } &&
            sent[i + 1] == std::vector<juce::uint8>{ 0xB0, 0x62, (juce::uint8) lsb })
            return true;
    return false;
}
} // namespace

TEST(ProgramStart, ShowsTheSynthPageAndAKnobDraggedReachesTheSynth)
{
    tonvane_test::Program program;
    ASSERT_TRUE(program.window().isShowing());

    auto* knob = program.control_of("/filter1/cutoff");
    ASSERT_NE(knob, nullptr);
    ASSERT_TRUE(knob->isShowing());
    auto* cutoff = program.parameter("/filter1/cutoff");
    const int before = cutoff->get_current_val();
    program.device().clear_sent();

    const auto centre = knob->getLocalBounds().getCentre();
    program.drag(*knob, centre, centre + juce::Point<int>(0, 40));

    EXPECT_NE(cutoff->get_current_val(), before);
    EXPECT_TRUE(program.wait_until([&] { return sent_nrpn_select(program, 64, 40); }));
}

TEST(ProgramStart, StartsAgainOnItsOwnFiles)
{
    tonvane_test::Program program;
    program.restart();
    EXPECT_TRUE(program.window().isShowing());
}
