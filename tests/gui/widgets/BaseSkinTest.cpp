// The shared button body, header and title of every skin: geometry by hand, a few probed pixels.
#include "gui/widgets/BaseSkin.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using juce::Colour;
using nep_gui::Base_Skin;

using tonvane_test::hex;

namespace
{
// A concrete skin for calling the members that need an object. Its knob method draws nothing and
// returns false, so whatever the tests measure or probe comes from Base_Skin.
class Test_Skin : public Base_Skin
{
public:
    bool draw_rotary_slider(juce::Graphics&, int, int, int, int, float, float, float, juce::Slider&) override
    {
        return false;
    }
};

// The last argument clears the image, so a pixel nobody drew on has alpha 0. The opacity and drum
// pad probes depend on that.
juce::Image blank(int w, int h)
{
    juce::Image image(juce::Image::ARGB, w, h, true);
    return image;
}
} // namespace

TEST(BaseSkin, AccentIsOpaqueAndAtLeastEightyPercentBright)
{
    // The floor of 0.8 is 0.8 x 255 = 204 = CC. Dark red 33 (0.2) rises to CC with its hue kept,
    // while E0 (0.88) is above the floor and stays.
    struct Case
    {
        juce::uint32 in;
        const char* accent;
    } cases[] = {
        { 0xff303030, "FFCCCCCC" }, // brightness 0.19 raised to 0.8
        { 0x00123456, "FFFFFFFF" }, // transparent gives white
        { 0x80ff0000, "FFFF0000" }, // already bright: only made opaque
        { 0xff330000, "FFCC0000" }, { 0xffe0e0e0, "FFE0E0E0" },
    };
    for (auto c : cases)
        EXPECT_EQ(hex(Base_Skin::accent(Colour(c.in))), c.accent) << std::hex << c.in;
}

TEST(BaseSkin, ButtonBodyCornerAndLed)
{
    const juce::Rectangle<float> r(0, 0, 100, 40);
    // The body is inset 1.5 px on each side: 100 - 3 = 97 and 40 - 3 = 37.
    EXPECT_EQ(Base_Skin::body_of(r), juce::Rectangle<float>(1.5f, 1.5f, 97, 37));
    EXPECT_FLOAT_EQ(Base_Skin::corner_of(Base_Skin::body_of(r)), 0.14f * 37);
    // 2 - 3 and 1 - 3 would be negative, so both sizes stop at 0 while the corner still moves in
    // by 1.5.
    EXPECT_EQ(Base_Skin::body_of({ 0, 0, 2, 1 }), juce::Rectangle<float>(1.5f, 1.5f, 0, 0));

    EXPECT_FLOAT_EQ(Base_Skin::led_diameter(40), 4.4f);
    EXPECT_FLOAT_EQ(Base_Skin::led_diameter(20), 3.0f); // never below 3
    // The centre lies 1.1 diameters above the body's lower edge: 40 - 1.5 - 4.84 = 33.66. The flag
    // moves it down 1 px.
    EXPECT_EQ(Base_Skin::led_centre(r, false), juce::Point<float>(50, 40 - 1.5f - 1.1f * 4.4f));
    EXPECT_EQ(Base_Skin::led_centre(r, true), juce::Point<float>(50, 40 - 1.5f - 1.1f * 4.4f + 1));
}

TEST(BaseSkin, TitleLayoutAndAbZone)
{
    Test_Skin skin;
    const juce::Font font(20.0f);
    const juce::Rectangle<float> r(10, 5, 300, 24);

    // An empty title still draws its dot, 4 px in from the left.
    auto empty = skin.get_title_layout(r, "", font, juce::Justification::centredLeft);
    const float s = juce::jmax(0.28f * 16, 4.0f); // the title font is 0.8 x 20
    EXPECT_FLOAT_EQ(empty.font.getHeight(), 16.0f);
    EXPECT_TRUE(empty.font.isBold());
    // 0.28 x 16 = 4.48 beats the minimum of 4. The dot is centred on the row's middle, y = 17, so
    // its top is at 14.76.
    EXPECT_EQ(empty.dot, juce::Rectangle<float>(14, 5 + 12 - s / 2, s, s));
    EXPECT_FLOAT_EQ(empty.text_area.getX(), 14 + 0.4f * 16 + s);

    auto left = skin.get_title_layout(r, "Filter", font, juce::Justification::centredLeft);
    EXPECT_EQ(left.text, "FILTER");
    const float tw = left.text_area.getWidth();
    // The width is measured on the upper-case text in the title font and rounded up to a whole
    // pixel.
    EXPECT_EQ(tw, std::ceil(left.font.getStringWidthFloat("FILTER")));

    // Right-justified: the zone lies 4 px plus the text and gap width left of the right edge.
    auto right = skin.get_title_layout(r, "Filter", font, juce::Justification::centredRight);
    const float gap = 0.4f * 16 + s;
    EXPECT_FLOAT_EQ(right.dot.getX(), 310 - 4 - (tw + gap));
    auto zone = skin.get_section_ab_area(r, "Filter", font, juce::Justification::centredRight);
    // The zone is three dots wide with the dot in its middle, and takes the full row height.
    EXPECT_EQ(zone, juce::Rectangle<float>(right.dot.getX() - s, 5, 3 * s, 24));

    auto centred = skin.get_title_layout(r, "Filter", font, juce::Justification::centred);
    // Dot, gap and text are centred as one block on x = 160, without the 4 px margin of the other
    // two cases.
    EXPECT_FLOAT_EQ(centred.dot.getX(), 10 + 150 - (tw + gap) / 2);
}

TEST(BaseSkin, ButtonTextColour)
{
    Test_Skin skin;
    EXPECT_EQ(hex(*skin.get_button_text_colour(true, false, {})), "FFFFFFFF");
    EXPECT_EQ(hex(*skin.get_button_text_colour(false, false, Colour(0xffff0000))), "FFE8E8E8");
    // With the second flag set there is no colour at all, so a caller must test the optional
    // before reading it.
    EXPECT_FALSE(skin.get_button_text_colour(true, true, {}).has_value());
}

TEST(BaseSkin, ButtonLedLitAndDark)
{
    Test_Skin skin;
    const Colour red(0xffff0000);
    const juce::Rectangle<float> r(0, 0, 80, 40);
    // (40, 33.66) rounds to pixel (40, 34), which lies wholly inside the 4.4 px LED, so no blended
    // edge is read.
    const auto led = Base_Skin::led_centre(r, false).roundToInt();

    auto lit = blank(80, 40);
    {
        juce::Graphics g(lit);
        EXPECT_TRUE(skin.draw_button(g, r, true, false, false, false, true, true, false, red));
    }
    EXPECT_EQ(hex(lit.getPixelAt(led.x, led.y)), "FFFF0000");

    auto dark = blank(80, 40);
    {
        juce::Graphics g(dark);
        EXPECT_TRUE(skin.draw_button(g, r, false, false, false, false, true, true, false, red));
    }
    const auto off = dark.getPixelAt(led.x, led.y);
    EXPECT_LT(off.getRed(), 0x40);
    EXPECT_LE(off.getRed(), off.getBlue()); // the dark body, no red

    // Disabled: the lit LED is drawn at 45 % opacity.
    auto faded = blank(80, 40);
    {
        juce::Graphics g(faded);
        skin.draw_button(g, r, true, false, false, false, false, true, false, red);
    }
    // 0.45 x 255 is about 115. Body and LED must fade as one layer: each faded by itself would
    // stack to 1 - 0.55 x 0.55 = 0.70.
    EXPECT_NEAR(faded.getPixelAt(led.x, led.y).getAlpha(), 0.45 * 255, 3);

    // Drum pads are declined and nothing is drawn.
    auto pad = blank(80, 40);
    {
        juce::Graphics g(pad);
        EXPECT_FALSE(skin.draw_button(g, r, true, false, false, true, true, true, false, red));
    }
    EXPECT_EQ(pad.getPixelAt(40, 20).getAlpha(), 0);
}

TEST(BaseSkin, TinyButtonsAndTitlesDrawWithoutFailing)
{
    Test_Skin skin;
    auto image = blank(4, 4);
    juce::Graphics g(image);
    // The inset takes 3 px, so the body is empty at each of these heights, yet the call must still
    // report the button as drawn.
    for (float h : { 0.0f, 1.0f, 2.0f })
        EXPECT_TRUE(skin.draw_button(g, { 0, 0, 3, h }, true, true, true, false, true, true, true, {}));
    EXPECT_TRUE(skin.draw_section_header(g, { 0, 0, 4, 1 }, {}));
    // At this font size the 4 px minimum sets the dot, which then starts at the image's right
    // edge.
    EXPECT_TRUE(skin.draw_section_title(g, { 0, 0, 4, 4 }, "", juce::Font(1.0f), juce::Justification::left,
                                        {}, true, true));
}

TEST(BaseSkin, SectionTitleDotShowsDirtyAndAb)
{
    Test_Skin skin;
    const juce::Font font(60.0f); // a dot of 13.4 px, so its ring leaves a hole
    const juce::Rectangle<float> r(0, 0, 400, 60);
    const Colour green(0xff00ff00);
    const auto dot = skin.get_title_layout(r, "Osc", font, juce::Justification::centredLeft).dot;
    const auto centre = dot.getCentre().roundToInt();
    // Each call paints a fresh image, so one state cannot show through in the next.
    auto probe = [&](bool dirty, bool ab) {
        auto image = blank(400, 60);
        juce::Graphics g(image);
        skin.draw_section_title(g, r, "Osc", font, juce::Justification::centredLeft, green, dirty, ab);
        return hex(image.getPixelAt(centre.x, centre.y));
    };
    // The green accent is passed here too, but the dot stays grey until the title is dirty.
    EXPECT_EQ(probe(false, false), "FF6E7074");
    EXPECT_EQ(probe(true, false), "FF00FF00");
    EXPECT_EQ(probe(true, true), "FF111213"); // a lit ring round a dark hole
}
