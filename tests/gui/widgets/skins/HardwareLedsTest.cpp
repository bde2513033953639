// LED rings and LED faders of the hardware-panel skins: which LEDs light, how many a fader
// gets, and a few probed pixels of the drawing; pads and button text colours.
#include "gui/widgets/skins/HardwareLeds.h"

#include <gtest/gtest.h>

using nep_gui::led_intensity;

namespace
{
// Probed pixels are compared with this exactly, so it has to equal the colour the drawing gives a
// dark LED.
const juce::Colour unlit{ 0xff2a2c2e };
const juce::Colour led{ 0xff00ff00 };

// Returns the intensity of every LED for value p and zero point z. LED i sits at i / 20 and the
// last argument is the gap between neighbours, so the divisor of 20 fits only a ring of 21 LEDs,
// from 0 to 1 inclusive.
std::vector<float> ring(float p, float z)
{
    std::vector<float> all;
    for (int i = 0; i < nep_gui::ring_led_count; ++i)
        all.push_back(led_intensity(p, z, (float) i / 20.0f, 1.0f / 20.0f));
    return all;
}
} // namespace

TEST(Hardware_Leds, a_unipolar_ring_lights_from_the_start_up_to_the_value)
{
    // At the very start even LED 0, which sits exactly on the value, stays dark.
    for (float v : ring(0.0f, 0.0f))
        EXPECT_EQ(v, 0.0f);

    // 0.5 falls on LED 10, which is the last one fully lit. At 0.525 the value is halfway from LED
    // 10 at 0.5 to LED 11 at 0.55, so LED 11 gets half intensity.
    const auto half = ring(0.5f, 0.0f);
    ASSERT_EQ(half.size(), 21u);
    for (int i = 0; i <= 10; ++i)
        EXPECT_FLOAT_EQ(half[(size_t) i], 1.0f) << i;
    for (int i = 11; i <= 20; ++i)
        EXPECT_EQ(half[(size_t) i], 0.0f) << i;

    // Between two LEDs the next one is partly lit.
    EXPECT_NEAR(ring(0.525f, 0.0f)[11], 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(ring(1.0f, 0.0f)[20], 1.0f);
}

TEST(Hardware_Leds, a_bipolar_ring_lights_from_its_zero_towards_the_value)
{
    for (float v : ring(0.5f, 0.5f))
        EXPECT_EQ(v, 0.0f) << "nothing lit at the centre";
    // A value only 0.0004 from zero still counts as zero. Otherwise a tiny deviation would switch
    // on the centre LED.
    for (float v : ring(0.5004f, 0.5f))
        EXPECT_EQ(v, 0.0f) << "nor just beside it";

    // LED 10 sits on the zero point and belongs to both sides: it is lit for a value at the top as
    // well as for one at the bottom.
    const auto top = ring(1.0f, 0.5f);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(top[(size_t) i], 0.0f) << i;
    for (int i = 10; i <= 20; ++i)
        EXPECT_FLOAT_EQ(top[(size_t) i], 1.0f) << i;

    const auto bottom = ring(0.0f, 0.5f);
    for (int i = 0; i <= 10; ++i)
        EXPECT_FLOAT_EQ(bottom[(size_t) i], 1.0f) << i;
    for (int i = 11; i <= 20; ++i)
        EXPECT_EQ(bottom[(size_t) i], 0.0f) << i;
}

// E is the number of steps between the first and last LED, so a unipolar fader has E + 1 LEDs. A
// bipolar one needs an odd count to have an LED in the middle, and therefore drops to E when E is
// odd: 9 steps give 10 LEDs unipolar but 9 bipolar.
TEST(Hardware_Leds, fader_led_counts_and_sizes)
{
    struct Case
    {
        float thickness, length;
        bool bipolar;
        int count;
        float diameter;
    };
    const Case cases[] = {
        { 6, 30, false, 9, 1.5f },    // E = 8
        { 6, 30, true, 9, 1.5f },     // E even: E + 1 as for unipolar
        { 6, 34, false, 10, 1.5f },   // E = 9
        { 6, 34, true, 9, 1.5f },     // E odd: E, so one LED sits at the centre
        { 20, 200, false, 26, 3.5f }, // spacing min(7, 8) * 1.1 = 7.7, E = int(196.5 / 7.7) = 25
        { 6, 4, false, 5, 0.4f },     // at least 4 steps; the LEDs shrink to fit
    };
    for (const auto& c : cases)
    {
        const auto layout = nep_gui::led_fader_layout(c.thickness, c.length, c.bipolar);
        EXPECT_EQ(layout.count, c.count) << c.thickness << " x " << c.length;
        EXPECT_FLOAT_EQ(layout.diameter, c.diameter) << c.thickness << " x " << c.length;
        // The outer LEDs touch the ends of the fader, so their centres lie half a diameter inside:
        // 0.75 and 29.25 for a length of 30.
        EXPECT_FLOAT_EQ(layout.offset(0), c.diameter / 2.0f);
        EXPECT_FLOAT_EQ(layout.offset(layout.count - 1), c.length - c.diameter / 2.0f);
    }
}

TEST(Hardware_Leds, led_colour_prefers_the_slider_then_the_thumb_then_the_accent)
{
    // The four colours differ only in their last digit, and each check empties one more argument
    // so that the next in order has to win.
    const juce::Colour a{ 0xff000001 }, b{ 0xff000002 }, c{ 0xff000003 }, d{ 0xff000004 };
    EXPECT_EQ(nep_gui::led_colour(a, b, c, d), a);
    EXPECT_EQ(nep_gui::led_colour(std::nullopt, b, c, d), b);
    EXPECT_EQ(nep_gui::led_colour(std::nullopt, std::nullopt, c, d), c);
    EXPECT_EQ(nep_gui::led_colour(std::nullopt, std::nullopt, std::nullopt, d), d);
}

TEST(Hardware_Leds, drawn_knob_at_half_shows_lit_and_dark_leds)
{
    juce::Image canvas(juce::Image::ARGB, 100, 100, true);
    nep_gui::Knob_Cap_Cache caps;
    {
        juce::Graphics g(canvas);
        // The fields are value, zero point, bipolar, enabled and LED colour, the same as for the
        // faders below.
        nep_gui::draw_hardware_knob(g, canvas.getBounds(), { 0.5f, 0.0f, false, true, led },
                                    nep_gui::Hardware_Model::vurarazevi, caps);
    }
    const juce::Point<float> centre{ 50.0f, 50.0f };
    // Uses the ring geometry of the drawing code, with 100 as the size of the canvas, so the
    // probes follow the LEDs if the layout changes.
    const auto at = [&](int i) {
        const auto p = nep_gui::ring_led_centre(centre, 100.0f, i).toInt();
        return canvas.getPixelAt(p.x, p.y);
    };
    EXPECT_EQ(at(0), led);
    // At half value LED 10 is the last lit and LED 11 the first dark one, the same border as in
    // the intensity test.
    EXPECT_EQ(at(10), led);
    EXPECT_EQ(at(11), unlit);
    EXPECT_EQ(at(20), unlit);
    // Drawing one knob leaves one entry in the cache that the caller owns and passes in.
    EXPECT_EQ(caps.size(), 1u);
}

TEST(Hardware_Leds, drawn_vertical_fader_lights_from_the_bottom)
{
    juce::Image canvas(juce::Image::ARGB, 24, 200, true);
    {
        juce::Graphics g(canvas);
        nep_gui::draw_led_fader(g, canvas.getBounds(), { 0.5f, 0.0f, false, true, led }, true);
    }
    const auto layout = nep_gui::led_fader_layout(24, 200, false); // 23 LEDs of 4 pixels
    // Offsets count from the low end, which is the bottom of a vertical fader, so they are taken
    // from the height. LED 0 with offset 2 is at y 198 and the last one at y 2.
    const auto at = [&](int i) { return canvas.getPixelAt(12, (int) (200.0f - layout.offset(i))); };
    EXPECT_EQ(at(0), led);
    EXPECT_EQ(at(layout.count - 1), unlit);
}

TEST(Hardware_Leds, a_disabled_fader_dims_its_leds_to_45_percent_over_its_groove)
{
    juce::Image canvas(juce::Image::ARGB, 200, 24, true);
    {
        juce::Graphics g(canvas);
        // Full value makes LED 0 lit, and the fourth field, false here, disables the fader.
        nep_gui::draw_led_fader(g, canvas.getBounds(), { 1.0f, 0.0f, false, false, led }, false);
    }
    const auto layout = nep_gui::led_fader_layout(24, 200, false);
    // The groove (0xff4a4c50) stays as it is; the lit LED lies over it at 45 %.
    const auto expected = juce::Colour(0xff4a4c50).interpolatedWith(led, 0.45f);
    // On a horizontal fader the offset is used directly as x. The mix comes to about red 41, green
    // 157 and blue 44; dimming the groove as well would move the pixel away from that.
    const auto seen = canvas.getPixelAt((int) layout.offset(0), 12);
    EXPECT_NEAR(seen.getRed(), expected.getRed(), 3);
    EXPECT_NEAR(seen.getGreen(), expected.getGreen(), 3);
    EXPECT_NEAR(seen.getBlue(), expected.getBlue(), 3);
    EXPECT_EQ(canvas.getPixelAt((int) layout.offset(0), 1).getAlpha(), 0); // off the groove: nothing
}

TEST(Hardware_Leds, button_text_colours)
{
    const juce::Colour white{ 0xffffffff }, dark{ 0xff1a1a1a }, pale{ 0xffd0d0d0 }, off{ 0xffe8e8e8 };
    const juce::Colour yellow{ 0xffffff00 }, navy{ 0xff000080 };
    using M = nep_gui::Hardware_Model;
    struct Case
    {
        bool on, pad;
        juce::Colour colour, accent;
        M model;
        juce::Colour text;
    };
    // Only a lit pad looks at colours. In the first model a bright fill calls for dark text, and a
    // fully transparent fill leaves the decision to the accent, so white gives dark text there but
    // white text in the second model. Unlit pads are pale in both models, and plain buttons go by
    // their on state alone.
    const Case cases[] = {
        { true, true, yellow, yellow, M::vurarazevi, dark }, // bright pad: dark text
        { true, true, navy, juce::Colour(0xff0000cc), M::vurarazevi, white },
        { true, true, yellow.withAlpha((juce::uint8) 0x20), yellow, M::dodazuriri,
          white }, // faint mix stays dark
        { true, true, juce::Colours::transparentBlack, white, M::vurarazevi, dark },
        { true, true, juce::Colours::transparentBlack, white, M::dodazuriri, white },
        { false, true, yellow, yellow, M::vurarazevi, pale },
        { false, true, yellow, yellow, M::dodazuriri, pale },
        { true, false, yellow, yellow, M::vurarazevi, white },
        { false, false, yellow, yellow, M::dodazuriri, off },
    };
    for (const auto& c : cases)
        EXPECT_EQ(nep_gui::hardware_button_text_colour(c.on, c.pad, c.colour, c.accent, c.model), c.text)
            << c.on << c.pad << " " << c.colour.toString();
}

TEST(Hardware_Leds, pads_fill_only_in_the_first_model_and_tolerate_zero_size)
{
    const juce::Colour pad{ 0xffff8000 };
    for (auto model : { nep_gui::Hardware_Model::vurarazevi, nep_gui::Hardware_Model::dodazuriri })
    {
        juce::Image canvas(juce::Image::ARGB, 60, 60, true);
        {
            juce::Graphics g(canvas);
            nep_gui::draw_hardware_pad(g, { 0, 0, 60, 60 }, true, false, true, pad, model);
            // A pad of 3 x 3 leaves hardly any room for an outline and corners. It is drawn into
            // the corner of the same canvas, so the check of pixel (0, 0) covers both pads.
            nep_gui::draw_hardware_pad(g, { 0, 0, 3, 3 }, true, true, false, pad, model);
        }
        const auto middle = canvas.getPixelAt(30, 30);
        // The pad colour has full red, so a filled face shows red above 200. The second model
        // keeps its dark face even though the pad is lit.
        if (model == nep_gui::Hardware_Model::vurarazevi)
            EXPECT_GT(middle.getRed(), 200) << "lit face";
        else
            EXPECT_EQ(middle, juce::Colour(0xff111214)) << "outline only";
        EXPECT_EQ(canvas.getPixelAt(0, 0).getAlpha(), 0) << "rounded corners";
    }
}
