// The rules of the motion and step-sequencer pages: re-targeting a slot's values, the bipolar
// rule and the proposed file names. The pages themselves are driven in the running program
// (tests/program/MotionSequenceTest.cpp).
#include "gui/perform/MotionLanes.h"

#include <gtest/gtest.h>

using nep_gui::lane_rules::Target_Range;

TEST(MotionLaneRules, RetargetingCarriesThePositionInTheRange)
{
    const Target_Range full{ 0, 127, 0 }, toggle{ 0, 1, 0 }, offset{ 0, 10, 5 }, empty{ 3, 3, 0 },
        bipolar{ -64, 64, 0 };
    struct
    {
        int value;
        Target_Range from, to;
        int expected;
    } cases[] = {
        { 127, full, toggle, 1 },  // 127 / 127 x 1
        { 63, full, toggle, 0 },   // 0.496: truncated
        { 64, full, toggle, 0 },   // 0.504
        { 0, full, toggle, 0 },    //
        { 200, full, toggle, 0 },  // beyond the old range: the new MIDI minimum
        { -1, full, offset, 5 },   // below it likewise
        { 127, full, offset, 15 }, // 10, reported with the MIDI minimum 5
        { 63, full, offset, 9 },   // 4.96 -> 4, + 5
        { 3, empty, offset, 5 },   // an empty old range: the new MIDI minimum
        { 0, empty, full, 0 },     //
        { 64, bipolar, full, 63 }, // reported 64 is the middle (0) of -64..64: 63.5
        { 128, bipolar, full, 127 }, { 127, full, bipolar, 128 }, // the top (64), reported from -64
        { 0, full, bipolar, 0 },
    };
    for (auto& c : cases)
        EXPECT_EQ(nep_gui::lane_rules::retarget(c.value, c.from, c.to), c.expected)
            << c.value << " from " << c.from.minimum << ".." << c.from.maximum << " to " << c.to.minimum
            << ".." << c.to.maximum;
}

TEST(MotionLaneRules, BipolarAndFileNames)
{
    using namespace nep_gui::lane_rules;
    EXPECT_TRUE(is_bipolar(-64, 64));
    EXPECT_TRUE(is_bipolar(-5, 1));
    EXPECT_FALSE(is_bipolar(-1, 0));
    EXPECT_FALSE(is_bipolar(0, 127));

    EXPECT_EQ(proposed_file_name(0, "Init", "_motion"), "1-Init_motion");
    // Characters a file name cannot hold are dropped.
    EXPECT_EQ(proposed_file_name(41, "Pad/Lead: A?", "_seq"), "42-PadLead A_seq");
}
