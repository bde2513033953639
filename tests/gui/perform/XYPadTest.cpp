// The pad surface alone, over plain sliders as its sources: how it leaves a source, and what it
// draws for an unmapped and a mapped pad.
#include "gui/perform/XYPad.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

using nep_gui::XYPad;

namespace
{
juce::Colour pixel(juce::Component& c, int x, int y)
{
    juce::Image image(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g(image);
    c.paintEntireComponent(g, true);
    return image.getPixelAt(x, y);
}
} // namespace

TEST(XYPad, UnmappingAndDestroyingThePadLeaveItsSources)
{
    nep_gui::MySlider x_knob("X"), y_knob("Y"), other("Other");
    for (auto* k : { &x_knob, &y_knob, &other })
        k->setRange(0.0, 127.0, 1.0);
    {
        XYPad pad;
        pad.set_control(false, &x_knob, "/a/x", 0, 127, -1, juce::Colours::white, true);
        pad.set_control(true, &y_knob, "[None]", 0, 127, -1, juce::Colours::white, true);
        EXPECT_EQ(x_knob.xy_pad, &pad);
        EXPECT_EQ(y_knob.xy_pad, &pad);
        EXPECT_EQ(pad.axis(false).name, "/a/x");
        EXPECT_EQ(pad.axis(true).name, "") << "a name of [None] is not drawn";

        // Another source on X: the first one is left.
        pad.set_control(false, &other, "/a/other", 0, 127, -1, juce::Colours::white, true);
        EXPECT_EQ(x_knob.xy_pad, nullptr);
        EXPECT_EQ(other.xy_pad, &pad);
        pad.set_control(false, nullptr, {}, 0, 0, 0, juce::Colours::transparentBlack, true);
        EXPECT_EQ(other.xy_pad, nullptr);
        EXPECT_EQ(pad.axis(false).name, "");
    }
    // The pad is gone: its source no longer points at it, and a change reaches nobody.
    EXPECT_EQ(y_knob.xy_pad, nullptr);
    y_knob.setValue(90.0, juce::sendNotificationSync);

    // A source that goes first is not touched when the pad goes.
    XYPad pad;
    {
        nep_gui::MySlider short_lived("Short");
        pad.set_control(false, &short_lived, "/a/s", 0, 127, -1, juce::Colours::white, true);
    }
    EXPECT_EQ(pad.axis(false).source_widget, nullptr);
}

TEST(XYPad, AnUnmappedPadIsDimmedWithoutAPointAndAMappedAxisShowsIt)
{
    nep_gui::MySlider x_knob("X"), y_knob("Y");
    XYPad pad;
    pad.setSize(160, 170);
    pad.side = 100;
    pad.travel = 93;
    pad.axis(false).position = 40;
    pad.axis(true).position = 60;
    EXPECT_EQ(pixel(pad, 50, 0), juce::Colour(0xFF555555)) << "dark grey border";
    EXPECT_NE(pixel(pad, 43, 63), juce::Colours::white) << "no point";

    // One axis is enough for the point.
    pad.set_control(false, &x_knob, "/a/x", 0, 127, -1, juce::Colours::white, true);
    EXPECT_EQ(pixel(pad, 50, 0), juce::Colour(0xFF808080)) << "grey border";
    EXPECT_EQ(pixel(pad, 43, 63), juce::Colours::white) << "the point";

    pad.set_control(true, &y_knob, "/a/y", 0, 127, -1, juce::Colours::white, true);
    EXPECT_EQ(pixel(pad, 50, 0), juce::Colour(0xFF808080)) << "grey border";
    EXPECT_EQ(pixel(pad, 43, 63), juce::Colours::white) << "the point's 7 by 7 square";
    EXPECT_EQ(pixel(pad, 40, 60), juce::Colours::white);
    EXPECT_NE(pixel(pad, 47, 63), juce::Colours::white);
    EXPECT_EQ(pixel(pad, 150, 0).getAlpha(), 0) << "nothing beside the square";
}
