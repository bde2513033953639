// Vector knobs and faders: the rules by hand, then real JUCE sliders painted through the
// look-and-feel with the Orig and Tablet skins, probed at a few pixels.
#include "app/AppState.h"
#include "gui/widgets/LookAndFeel.h"
#include "gui/widgets/LookAndFeelKeys.h"
#include "gui/widgets/OrigSkin.h"
#include "gui/widgets/TabletSkin.h"

#include "support/CurrentSkin.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

using juce::Colour;
using nep_gui::Classic_Skin;

using tonvane_test::Current_Skin;
using tonvane_test::hex;

namespace
{
const Colour fill(0xff00ff00);

/** Makes `renderer` the current skin for the life of the object. */
struct Knob
{
    nep_gui::TonvaneLookAndFeel laf;
    juce::Slider slider{ juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox };

    Knob(double min, double max, bool bipolar)
    {
        slider.setLookAndFeel(&laf);
        slider.setRange(min, max, 1);
        slider.setColour(juce::Slider::rotarySliderFillColourId, fill);
        slider.getProperties().set(nep_gui::laf_keys::bipolar, bipolar);
        slider.getProperties().set(nep_gui::laf_keys::has_inner_ring, false);
        slider.setBounds(0, 0, 100, 100);
    }
    ~Knob() { slider.setLookAndFeel(nullptr); }

    juce::Image paint(double value)
    {
        slider.setValue(value, juce::dontSendNotification);
        juce::Image image(juce::Image::ARGB, 100, 100, true);
        juce::Graphics g(image);
        g.fillAll(juce::Colours::black);
        slider.paintEntireComponent(g, true);
        return image;
    }

    /** The pixel at `angle` (radians clockwise from 12 o'clock) and `part` of the radius. */
    Colour at(const juce::Image& image, float angle, float part)
    {
        const auto area = laf.getSliderLayout(slider).sliderBounds;
        const float radius = Classic_Skin::knob_radius(area.getWidth(), area.getHeight());
        const auto c = area.toFloat().getCentre();
        return image.getPixelAt(juce::roundToInt(c.x + part * radius * std::sin(angle)),
                                juce::roundToInt(c.y - part * radius * std::cos(angle)));
    }

    /** Green pixels in the outer band (0.9 .. 1.05 of the radius) between two angles. */
    int green_in_band(const juce::Image& image, float from, float to)
    {
        int n = 0;
        for (float a = from; a <= to; a += 0.01f)
            for (float part = 0.9f; part <= 1.05f; part += 0.03f)
                n += at(image, a, part).getGreen() > 0x80 && at(image, a, part).getRed() < 0x40 ? 1 : 0;
        return n;
    }

    float start() const { return slider.getRotaryParameters().startAngleRadians; }
    float end() const { return slider.getRotaryParameters().endAngleRadians; }
};

bool green(Colour c)
{
    return c.getGreen() > 0xc0 && c.getRed() < 0x40 && c.getBlue() < 0x40;
}
} // namespace

TEST(VectorKnob, ZeroPointAndValueArcThresholds)
{
    EXPECT_TRUE(Classic_Skin::is_symmetric(-64, 63)); // |s + e| <= 1
    EXPECT_TRUE(Classic_Skin::is_symmetric(0, 127));  // s >= 0
    EXPECT_TRUE(Classic_Skin::is_symmetric(-10, 0));  // e <= 0
    EXPECT_FALSE(Classic_Skin::is_symmetric(-24, 100));
    EXPECT_FLOAT_EQ(Classic_Skin::zero_of(-64, 63, 0.2f), 0.5f);
    EXPECT_FLOAT_EQ(Classic_Skin::zero_of(-24, 100, 24.0f / 124), 24.0f / 124);
    // A zero or sub-unit range is symmetric: no proportion of a zero-length range is needed.
    EXPECT_TRUE(Classic_Skin::is_symmetric(0, 0));
    EXPECT_TRUE(Classic_Skin::is_symmetric(-0.4, 0.3));

    struct Case
    {
        float pos;
        bool symmetric;
        float z;
        bool arc;
    } cases[] = {
        { 0.504f, true, 0.5f, false },  { 0.5041f, true, 0.5f, true },      { 0.499f, true, 0.5f, false },
        { 0.4989f, true, 0.5f, true },  { 64.0f / 127, true, 0.5f, false }, // -64..63 resting at 0
        { 0.2f, false, 0.2f, false },   { 0.2039f, false, 0.2f, false },    { 0.2041f, false, 0.2f, true },
        { 0.1959f, false, 0.2f, true },
    };
    for (auto c : cases)
        EXPECT_EQ(Classic_Skin::shows_value_arc(c.pos, c.symmetric, c.z), c.arc) << c.pos << " from " << c.z;

    EXPECT_FLOAT_EQ(Classic_Skin::knob_radius(100, 60), 28.0f);
    EXPECT_FLOAT_EQ(Classic_Skin::knob_radius(7, 7), 1.0f);
}

TEST(VectorFader, ZeroPointBarsAndLevelLine)
{
    // Zero point of a vertical bipolar fader: 100/124 of the height below the top for -24..100.
    EXPECT_EQ(Classic_Skin::fader_zero(0, 124, -24, 100), 100);
    EXPECT_EQ(Classic_Skin::fader_zero(10, 100, -24, 100), 10 + 80);
    EXPECT_EQ(Classic_Skin::fader_zero(0, 101, -64, 64), 50);
    EXPECT_EQ(Classic_Skin::fader_zero(0, 90, 0, 0), 45); // a zero range never divides

    struct Case
    {
        const char* what;
        bool horizontal, bipolar;
        int origin, length;
        float pos;
        double start, end;
        float from, to;
    } cases[] = {
        { "horizontal unipolar", true, false, 10, 100, 40, 0, 127, 11, 41 },
        { "horizontal bipolar at the far left", true, true, 10, 100, 10, -64, 64, 11, 61 },
        { "horizontal bipolar, unequal ends", true, true, 10, 100, 10, -24, 100, 10, 60 },
        { "horizontal bipolar right of centre, odd width", true, true, 0, 101, 80, -64, 64, 50, 79 },
        { "vertical unipolar", false, false, 0, 100, 30, 0, 127, 29, 99 },
        // -2..1 above 0: ends one third of the height, less 1 px, below the zero point (30).
        { "vertical bipolar above zero, unequal ends", false, true, 0, 90, 10, -2, 1, 9, 59 },
        { "vertical bipolar below zero", false, true, 0, 100, 70, -64, 64, 50, 70 },
        { "vertical bipolar below zero, odd height", false, true, 0, 101, 70, -64, 64, 50, 69 },
        // Under one unit a value step (120 px) is longer than the fader: the bar stops at its end.
        { "vertical bipolar, sub-unit range", false, true, 0, 90, 10, -0.25, 0.5, 9, 90 },
    };
    for (auto& c : cases)
    {
        const auto span =
            Classic_Skin::bar_span(c.horizontal, c.bipolar, c.origin, c.length, c.pos, c.start, c.end);
        EXPECT_FLOAT_EQ(span.from, c.from) << c.what;
        EXPECT_FLOAT_EQ(span.to, c.to) << c.what;
    }

    EXPECT_EQ(Classic_Skin::level_line_length(100, 6, 127), 103);
    EXPECT_EQ(Classic_Skin::level_line_length(100, 6, 64), 51); // 103 x 64 / 127 = 51.9
    EXPECT_EQ(Classic_Skin::level_line_length(100, 6, 0), 0);
    EXPECT_EQ(hex(Classic_Skin::level_line_colour(true)), "FFFFFFFF");
    EXPECT_EQ(hex(Classic_Skin::level_line_colour(false)), "FFFF0000");

    // Track gradient: the track colour under black at 0x13 (0x09 disabled) and at 0x06.
    EXPECT_EQ(hex(Classic_Skin::track_shade(Colour(0xff404040), true)), "FF3B3B3B");
    EXPECT_EQ(hex(Classic_Skin::track_light(Colour(0xff404040))), "FF3E3E3E");
    EXPECT_EQ(hex(Classic_Skin::track_shade(Colour(0x00404040), true)), "13000000");
    EXPECT_EQ(hex(Classic_Skin::track_light(Colour(0x00000000))), "06000000");
}

TEST(VectorKnob, OrigKnobAtMinimumCentreAndMaximum)
{
    Current_Skin skin(std::make_shared<nep_gui::Orig_Skin>());
    Knob knob(0, 127, false);
    const float top = juce::MathConstants<float>::twoPi; // 12 o'clock on the default angles
    const float late = knob.start() + 0.9f * (knob.end() - knob.start());
    const float early = knob.start() + 0.1f * (knob.end() - knob.start());

    auto min = knob.paint(0);
    EXPECT_FALSE(green(knob.at(min, early, 0.85f)));
    EXPECT_FALSE(green(knob.at(min, late, 0.85f)));

    auto centre = knob.paint(63.5);
    EXPECT_TRUE(green(knob.at(centre, early, 0.85f)));
    EXPECT_TRUE(green(knob.at(centre, top - 0.2f, 0.85f)));
    EXPECT_FALSE(green(knob.at(centre, top + 0.2f, 0.85f)));

    auto max = knob.paint(127);
    EXPECT_TRUE(green(knob.at(max, early, 0.85f)));
    EXPECT_TRUE(green(knob.at(max, late, 0.85f)));
    // The pointer (half transparent at rest) points at the end: on its line at 0.5 of the radius.
    const auto pointer = knob.at(max, knob.end(), 0.5f);
    EXPECT_NEAR(pointer.getGreen(), 0x80, 8);
    EXPECT_LT(pointer.getRed(), 0x10);
}

TEST(VectorKnob, BipolarKnobsArcFromTheirZero)
{
    Current_Skin skin(std::make_shared<nep_gui::Orig_Skin>());
    const float top = juce::MathConstants<float>::twoPi;

    Knob symmetric(-64, 63, true);
    auto rest = symmetric.paint(0);
    EXPECT_FALSE(green(symmetric.at(rest, top - 0.15f, 0.85f)));
    EXPECT_FALSE(green(symmetric.at(rest, top + 0.15f, 0.85f)));
    auto up = symmetric.paint(40);
    EXPECT_TRUE(green(symmetric.at(up, top + 0.15f, 0.85f)));
    EXPECT_FALSE(green(symmetric.at(up, top - 0.15f, 0.85f)));

    // -24..100: the arc starts at the angle of 0, not at the middle.
    Knob offset(-24, 100, true);
    const float zero = offset.start() + (24.0f / 124) * (offset.end() - offset.start());
    auto at_mid = offset.paint(38);
    EXPECT_TRUE(green(offset.at(at_mid, zero + 0.1f, 0.85f)));
    EXPECT_FALSE(green(offset.at(at_mid, zero - 0.1f, 0.85f)));
}

TEST(VectorKnob, TabletKnobDashesFollowTheValue)
{
    Current_Skin skin(std::make_shared<nep_gui::Tablet_Skin>());
    Knob knob(0, 127, false);
    const float mid = knob.start() + (knob.end() - knob.start()) / 2;
    EXPECT_EQ(knob.green_in_band(knob.paint(0), knob.start() + 0.1f, knob.end()), 0);
    auto centre = knob.paint(63.5);
    EXPECT_GT(knob.green_in_band(centre, knob.start(), mid - 0.05f), 10);
    EXPECT_EQ(knob.green_in_band(centre, mid + 0.1f, knob.end()), 0);
    EXPECT_GT(knob.green_in_band(knob.paint(127), mid + 0.1f, knob.end()), 10);

    Knob bipolar(-64, 63, true);
    EXPECT_EQ(bipolar.green_in_band(bipolar.paint(0), bipolar.start(), bipolar.end()), 0);
}

TEST(VectorKnob, TinyKnobDrawsNothingButCountsAsDrawn)
{
    nep_gui::Orig_Skin skin;
    juce::Slider slider(juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    juce::Image image(juce::Image::ARGB, 8, 8, true);
    juce::Graphics g(image);
    EXPECT_TRUE(skin.draw_rotary_slider(g, 0, 0, 6, 6, 1.0f, 3.7f, 8.8f, slider));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(image.getPixelAt(x, y).getAlpha(), 0) << x << "," << y;
}

namespace
{
/** A vector skin that fills the value bar, as the picture skins built on the same frame do. */
class Bar_Skin : public nep_gui::Orig_Skin
{
public:
    bool fills_bar() const override { return true; }
};

struct Fader
{
    nep_gui::TonvaneLookAndFeel laf;
    juce::Slider slider{ juce::Slider::LinearVertical, juce::Slider::NoTextBox };

    Fader(double min, double max)
    {
        slider.setLookAndFeel(&laf);
        slider.setRange(min, max, 1);
        slider.setColour(juce::Slider::thumbColourId, fill);
        slider.setColour(juce::Slider::trackColourId, Colour(0xff404040));
        slider.getProperties().set(nep_gui::laf_keys::bipolar, true);
        slider.setBounds(0, 0, 40, 140);
    }
    ~Fader() { slider.setLookAndFeel(nullptr); }

    juce::Image paint(double value)
    {
        slider.setValue(value, juce::dontSendNotification);
        juce::Image image(juce::Image::ARGB, 40, 140, true);
        juce::Graphics g(image);
        g.fillAll(juce::Colours::black);
        slider.paintEntireComponent(g, true);
        return image;
    }

    juce::Rectangle<int> area() { return laf.getSliderLayout(slider).sliderBounds; }
    float pos(double value)
    {
        slider.setValue(value, juce::dontSendNotification);
        return (float) slider.getPositionOfValue(value);
    }
};

int green_rows(const juce::Image& image, int x)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        n += image.getPixelAt(x, y).getGreen() > 0x80 && image.getPixelAt(x, y).getRed() < 0x60 ? 1 : 0;
    return n;
}
} // namespace

TEST(VectorFader, BipolarFaderAtZero)
{
    Current_Skin skin(std::make_shared<nep_gui::Orig_Skin>());
    Fader fader(-64, 64);
    auto image = fader.paint(0);
    const auto area = fader.area();
    const int cx = area.getCentreX();
    // The cap sits at the zero point: thumb colour one pixel below the position, track elsewhere.
    const int y = juce::roundToInt(fader.pos(0));
    EXPECT_NEAR(y, area.getY() + area.getHeight() / 2, 1);
    EXPECT_GT(image.getPixelAt(cx, y + 1).getGreen(), 0x80);
    EXPECT_LT(image.getPixelAt(cx, area.getY() + 5).getGreen(), 0x80);

    // A skin that fills the bar shows no bar at zero (just the 4 px cap), and at +32 a bar from
    // the cap down to the zero point (the cap lies over its top; the cap's light edge takes its
    // top and bottom rows).
    Current_Skin bar(std::make_shared<Bar_Skin>());
    EXPECT_LE(green_rows(fader.paint(0), cx), 5);
    EXPECT_NEAR(green_rows(fader.paint(32), cx), std::abs(fader.pos(0) - fader.pos(32)) - 2, 1);
}

TEST(VectorFader, TabletCapHasAnInnerLineAndHoverFadesIt)
{
    Current_Skin skin(std::make_shared<nep_gui::Tablet_Skin>());
    Fader fader(0, 127);
    auto image = fader.paint(64);
    const auto area = fader.area();
    const int tw = fader.laf.getSliderThumbRadius(fader.slider) - 2;
    const float x0 = (float) area.getX() + (float) area.getWidth() / 2 - 1.5f * (float) tw + 0.5f;
    const int top = juce::roundToInt(fader.pos(64) - 1);
    // Inner line 0xffe0e0e0 just inside the cap's corner; the cap itself in the thumb colour.
    EXPECT_EQ(hex(image.getPixelAt((int) std::ceil(x0) + 1, top + 1)), "FFE0E0E0");
    EXPECT_GT(image.getPixelAt((int) std::ceil(x0) + 3 * tw - 2, top + 3).getGreen(), 0x80);
}

TEST(VectorFader, ZeroAndSubUnitRangesDraw)
{
    Current_Skin skin(std::make_shared<Bar_Skin>());
    for (auto range : { std::pair<double, double>{ 0, 0 }, { -0.25, 0.5 }, { -0.5, 0.5 } })
    {
        nep_gui::TonvaneLookAndFeel laf;
        juce::Slider slider(juce::Slider::LinearVertical, juce::Slider::NoTextBox);
        slider.getProperties().set(nep_gui::laf_keys::bipolar, true);
        slider.setBounds(0, 0, 30, 100);
        slider.setRange(range.first, range.second + 1e-9);
        juce::Image image(juce::Image::ARGB, 30, 100, true);
        juce::Graphics g(image);
        laf.drawLinearSlider(g, 0, 0, 30, 100, 40, 0, 0, juce::Slider::LinearVertical, slider);
        laf.drawLinearSlider(g, 0, 0, 30, 100, 40, 0, 0, juce::Slider::LinearHorizontal, slider);
    }
    // A thumb radius of 2 gives a zero-thickness track and bar.
    nep_gui::TonvaneLookAndFeel laf;
    juce::Slider thin(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    thin.setBounds(0, 0, 100, 1);
    EXPECT_EQ(laf.getSliderThumbRadius(thin), 2);
    juce::Image image(juce::Image::ARGB, 100, 4, true);
    juce::Graphics g(image);
    laf.drawLinearSlider(g, 0, 0, 100, 1, 50, 0, 0, juce::Slider::LinearHorizontal, thin);
}
