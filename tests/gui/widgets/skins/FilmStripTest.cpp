// Film-strip knobs: which frame a value shows, where the frame goes and when the knob declines.
#include "gui/widgets/skins/FilmStrip.h"

#include <gtest/gtest.h>

#include <limits>

using nep_gui::film_strip_frame;

namespace
{
/** A strip of 128 frames of 2 x 3 pixels whose red channel is the frame number. */
juce::Image numbered_strip(int blue)
{
    // 128 frames of 3 rows make the strip 384 high. It starts uncleared because the loop below
    // covers every row.
    juce::Image strip(juce::Image::ARGB, 2, 3 * 128, false);
    // Frame n fills rows 3n to 3n + 2, so frame 100 is rows 300 to 302 with red 100. Blue is the
    // same in all frames and tells one strip from another.
    for (int frame = 0; frame < 128; ++frame)
        strip.clear({ 0, frame * 3, 2, 3 },
                    juce::Colour((juce::uint8) frame, 0, (juce::uint8) blue, (juce::uint8) 255));
    return strip;
}

nep_app::Skin_Images set_with_knob(bool with_bipolar)
{
    nep_app::Skin_Images set;
    nep_app::Skin_Images::Knob knob;
    // Marks the strips as already fetched, so that drawing uses the ones set here and does not
    // look for files.
    knob.loaded = true;
    knob.image = numbered_strip(0);
    // Blue 200 against 0 in the plain strip lets a test see which of the two was drawn.
    if (with_bipolar)
        knob.image_bipolar = numbered_strip(200);
    knob.scale = 1.2f;
    set.knobs.push_back(knob);
    return set;
}
} // namespace

// The frame is the value's share of the range times 127, cut down to a whole number and kept
// within 0 to 127. For 0.3 in 0 to 0.5 that is int(0.6 * 127) = int(76.2) = 76. Empty and reversed
// ranges and a value that is not a number give frame 0.
TEST(Film_Strip, frame_index_follows_the_value_and_never_divides_by_an_empty_range)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double v, min, max;
        bool bipolar;
        int frame;
    };
    // A bipolar 0 is a case of its own: in -24 to 100 the share would give int(24 / 124 * 127) =
    // 24, yet frame 64 is expected.
    const Case cases[] = {
        { 0, 0, 127, false, 0 },     { 127, 0, 127, false, 127 }, { 64, 0, 127, false, 64 },
        { 63.5, 0, 127, false, 63 }, { 0.5, 0, 1, false, 63 }, // int(0.5 * 127) = 63
        { -64, -64, 63, true, 0 },   { 63, -64, 63, true, 127 },  { 0, -64, 63, true, 64 },
        { 0, -24, 100, true, 64 },   { 1, -64, 63, true, 65 },    { -1, -64, 63, true, 63 },
        { 0, 0, 127, true, 64 }, // a bipolar knob at exactly 0 shows the middle frame
        { 5, 5, 5, false, 0 },       { 5, 7, 3, false, 0 },       { 0.3, 0, 0.5, false, 76 },
        { 200, 0, 127, false, 127 }, { -3, 0, 127, false, 0 },    { nan, 0, 127, false, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(film_strip_frame(c.v, c.min, c.max, c.bipolar), c.frame)
            << c.v << " in " << c.min << ".." << c.max << (c.bipolar ? " bipolar" : "");
}

TEST(Film_Strip, knob_bounds_are_the_centred_square_stretched_down_by_its_scale)
{
    struct Case
    {
        juce::Rectangle<int> area;
        float scale;
        juce::Rectangle<int> drawn;
    };
    // The side is the shorter edge, and only the height is scaled, with the top left where it was.
    // In 40 x 60 at y 200 the square starts at 210 and grows to 48. In 60 x 40 the result reaches
    // 8 pixels below the area. An odd spare pixel is rounded away, and zero width gives an empty
    // rectangle at the middle height.
    const Case cases[] = {
        { { 100, 200, 40, 60 }, 1.2f, { 100, 210, 40, 48 } },
        { { 0, 0, 60, 40 }, 1.2f, { 10, 0, 40, 48 } },
        { { 0, 0, 41, 40 }, 1.0f, { 0, 0, 40, 40 } },
        { { 5, 5, 0, 30 }, 1.2f, { 5, 20, 0, 0 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(nep_gui::film_strip_knob_bounds(c.area, c.scale), c.drawn) << c.area.toString();
}

TEST(Film_Strip, the_drawn_knob_shows_its_frame_from_the_strip_that_fits_its_polarity)
{
    struct Case
    {
        nep_gui::Film_Strip_Knob knob;
        bool bipolar_strip;
        int frame;
        int blue;
    };
    // The knob's fields are value, minimum, maximum, bipolar and enabled.
    const Case cases[] = {
        { { 100.0, 0.0, 127.0, false, true }, true, 100, 0 },
        { { 0.0, -64.0, 63.0, true, true }, true, 64, 200 },
        { { 63.0, -64.0, 63.0, true, true }, true, 127, 200 },
        { { 63.0, -64.0, 63.0, true, true }, false, 127, 0 }, // no bipolar strip: the plain one
    };
    for (const auto& c : cases)
    {
        auto set = set_with_knob(c.bipolar_strip);
        juce::Image canvas(juce::Image::ARGB, 40, 60, true);
        {
            // The inner block ends the Graphics object before pixels are read, so that no drawing
            // is still pending.
            juce::Graphics g(canvas);
            ASSERT_TRUE(nep_gui::draw_film_strip_knob(g, canvas.getBounds(), set, c.knob));
        }
        // Each frame is one flat opaque colour, so scaling 2 x 3 pixels up to 40 x 48 leaves the
        // frame number readable in red.
        const auto centre = canvas.getPixelAt(20, 34); // inside (0, 10, 40, 48)
        EXPECT_EQ(centre.getRed(), c.frame);
        EXPECT_EQ(centre.getBlue(), c.blue);
        EXPECT_EQ(canvas.getPixelAt(20, 5).getAlpha(), 0) << "nothing above the drawn knob";
        EXPECT_EQ(canvas.getPixelAt(20, 59).getAlpha(), 0) << "nothing below y + 10 + 48";
        EXPECT_EQ(canvas.getPixelAt(20, 56).getAlpha(), 255);
    }
}

TEST(Film_Strip, a_disabled_knob_is_drawn_at_sixty_percent)
{
    auto set = set_with_knob(false);
    juce::Image canvas(juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics g(canvas);
        ASSERT_TRUE(
            nep_gui::draw_film_strip_knob(g, canvas.getBounds(), set, { 10.0, 0.0, 127.0, false, false }));
    }
    // 60 percent of 255 is 153. The stretched knob is 48 high and runs past this 40 pixel canvas,
    // but the probed pixel lies well inside it.
    EXPECT_NEAR(canvas.getPixelAt(20, 20).getAlpha(), 153, 2);
}

TEST(Film_Strip, a_set_without_knob_or_picture_declines_and_draws_nothing)
{
    nep_app::Skin_Images no_knob;
    auto no_picture = set_with_knob(false);
    // This knob still counts as loaded, so the missing picture alone must make the drawing
    // decline.
    no_picture.knobs[0].image = {};
    for (auto* set : { &no_knob, &no_picture })
    {
        juce::Image canvas(juce::Image::ARGB, 40, 40, true);
        juce::Graphics g(canvas);
        // The return value and the untouched canvas go together: false means that not even part of
        // a knob was painted.
        EXPECT_FALSE(nep_gui::draw_film_strip_knob(g, canvas.getBounds(), *set, {}));
        EXPECT_EQ(canvas.getPixelAt(20, 20).getAlpha(), 0);
    }
}

TEST(Film_Strip, mapping_fill_colour_by_kind_and_flag)
{
    const juce::Colour mapped{ 0xff12ab34 };
    const juce::Colour grey{ 0xff555555 };
    struct Case
    {
        int kind;
        bool flag;
        std::optional<juce::Colour> fill;
    };
    // Kind 6 has no fill whatever the flag says. Kinds 1, 2, 3 and 9 are grey while the flag is
    // off, and 1 and 9 are shown to take the mapped colour once it is on. Kinds 0 and 4 take the
    // mapped colour even with the flag off.
    const Case cases[] = {
        { 6, true, std::nullopt }, { 6, false, std::nullopt }, { 1, false, grey },  { 2, false, grey },
        { 3, false, grey },        { 9, false, grey },         { 1, true, mapped }, { 9, true, mapped },
        { 4, false, mapped },      { 0, false, mapped },
    };
    for (const auto& c : cases)
        EXPECT_EQ(nep_gui::mapping_fill_colour(c.kind, c.flag, mapped), c.fill) << c.kind << " " << c.flag;
}
