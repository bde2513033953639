// The Real knob faces: their angle scales, the embedded body and where it is drawn, the
// decline without a body, and probed pixels of ring, pointer and black track.
#include "gui/widgets/skins/RealKnobs.h"
#include "gui/widgets/skins/KnobImageSvg.h"

#include <gtest/gtest.h>

#include <cmath>

using nep_gui::Real_Face;

namespace
{
// Red 0x30 against blue 0xff leaves a gap of 207, far beyond the 60 that is_blueish asks for,
// while black and grey have equal channels and never count.
const juce::Colour blue{ 0xff3080ff };

// Sets just the position and the fill; the rest of the look keeps its defaults, and a test changes
// its own copy for hot, enabled, bipolar or zero.
nep_gui::Knob_Look look(float pos)
{
    nep_gui::Knob_Look k;
    k.pos = pos;
    k.fill = blue;
    return k;
}

/** A 100-pixel knob in the middle of a 120 x 120 canvas (centre 60, 60; ring radius 48). */
juce::Image paint(const nep_gui::Knob_Look& k, Real_Face face, const juce::Drawable* body)
{
    // The canvas starts cleared to transparent, so an alpha of 0 in a test means that nothing was
    // painted there.
    juce::Image canvas(juce::Image::ARGB, 120, 120, true);
    juce::Graphics g(canvas);
    // Each call also checks the return value: true with a body, false without one. A mismatch
    // fails the test but still hands back the canvas.
    EXPECT_EQ(nep_gui::draw_real_knob(g, { 10, 10, 100, 100 }, k, body, face), body != nullptr);
    return canvas;
}

/** Equal but for the edge smoothing of a pixel that a shape covers almost completely. */
bool close_to(juce::Colour a, juce::Colour b)
{
    // Alpha is compared too, so a transparent pixel cannot pass for an opaque black one. The
    // channels promote to int before the subtraction, so a negative difference does not wrap.
    return std::abs(a.getRed() - b.getRed()) <= 6 && std::abs(a.getGreen() - b.getGreen()) <= 6 &&
           std::abs(a.getBlue() - b.getBlue()) <= 6 && std::abs(a.getAlpha() - b.getAlpha()) <= 6;
}

bool is_blueish(juce::Colour c)
{
    return c.getAlpha() > 0 && c.getBlue() > c.getRed() + 60;
}

int count_blueish(const juce::Image& image)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += is_blueish(image.getPixelAt(x, y)) ? 1 : 0;
    return n;
}
} // namespace

TEST(Real_Knobs, angle_scales_per_face_and_polarity)
{
    struct Case
    {
        Real_Face face;
        bool bipolar;
        float start, end, degrees;
    };
    // Angles are in radians, clockwise from the top. For the first row 8.51941 - 4.04697 =
    // 4.47244, which is 256.25 degrees. Polarity widens the scale of ring_and_tip to 288 degrees
    // and leaves that of black_ring alone.
    const Case cases[] = {
        { Real_Face::ring_and_tip, false, 4.04697f, 8.51941f, 256.25f },
        { Real_Face::ring_and_tip, true, 3.76991f, 8.79646f, 288.0f },
        { Real_Face::black_ring, false, 4.04697f, 8.51941f, 256.25f },
        { Real_Face::black_ring, true, 4.04697f, 8.51941f, 256.25f },
    };
    for (const auto& c : cases)
    {
        const auto arc = nep_gui::real_angles(c.face, c.bipolar);
        EXPECT_FLOAT_EQ(arc.start, c.start);
        EXPECT_FLOAT_EQ(arc.end, c.end);
        EXPECT_NEAR(juce::radiansToDegrees(arc.end - arc.start), c.degrees, 0.01f);
        // The middle is 2 pi rather than 0, since the scale runs on past the top without wrapping:
        // (4.04697 + 8.51941) / 2 = 6.28319. Position 0.5 therefore points straight up.
        EXPECT_NEAR((arc.start + arc.end) / 2.0f, juce::MathConstants<float>::twoPi, 0.0001f)
            << "centred on the top";
    }
}

TEST(Real_Knobs, the_two_faces_differ_in_their_switches)
{
    const auto& ring = nep_gui::real_traits(Real_Face::ring_and_tip);
    const auto& black = nep_gui::real_traits(Real_Face::black_ring);
    EXPECT_TRUE(ring.fills_bar && black.fills_bar);
    EXPECT_FALSE(ring.black_track);
    EXPECT_TRUE(black.black_track);
    EXPECT_TRUE(ring.draws_thumb);
    EXPECT_FALSE(black.draws_thumb);
    EXPECT_FALSE(ring.thumb_has_inner_line || black.thumb_has_inner_line);
    EXPECT_FALSE(ring.text_box_in_knob);
    EXPECT_TRUE(black.text_box_in_knob);
    EXPECT_FALSE(ring.fills_panel);
    EXPECT_TRUE(black.fills_panel);
    EXPECT_EQ(ring.thumb_colour, juce::Colour(0xff808080));
    // The colour is optional, and the face that draws no thumb leaves it empty.
    EXPECT_FALSE(black.thumb_colour.has_value());
}

TEST(Real_Knobs, the_embedded_body_parses_and_a_broken_one_makes_the_knob_decline)
{
    const auto body = nep_gui::load_svg(nep_gui::embedded_knob_svg());
    ASSERT_NE(body, nullptr);
    // The width in the drawing's own units; image_transform has to scale this down to the knob.
    EXPECT_NEAR(body->getDrawableBounds().getWidth(), 1213.0f, 1.0f);

    // In turn: no text, well-formed markup with another root tag, plain text, and a declaration
    // with no root element.
    for (const char* broken : { "", "<html><body/></html>", "not xml at all", "<?xml version='1.0'?>" })
        EXPECT_EQ(nep_gui::load_svg(broken), nullptr) << broken;
    EXPECT_NE(nep_gui::load_svg("<SVG xmlns='http://www.w3.org/2000/svg' viewBox='0 0 4 4'>"
                                "<rect width='4' height='4'/></SVG>"),
              nullptr)
        << "the root tag is compared without regard to case";

    // black_ring declines as well, although it shows no body even when it is given one. The false
    // result itself is checked inside paint.
    for (auto face : { Real_Face::ring_and_tip, Real_Face::black_ring })
    {
        const auto canvas = paint(look(0.7f), face, nullptr);
        EXPECT_EQ(count_blueish(canvas), 0);
        EXPECT_EQ(canvas.getPixelAt(60, 60).getAlpha(), 0);
    }
}

TEST(Real_Knobs, a_20_pixel_knob_draws_its_body_6_pixels_wide)
{
    const auto body = nep_gui::load_svg(nep_gui::embedded_knob_svg());
    ASSERT_NE(body, nullptr);
    struct Case
    {
        juce::Rectangle<int> area;
        juce::Rectangle<float> image;
        float radius;
    };
    // The body is a square 14 pixels smaller than the shorter side, centred in the area. For { 10,
    // 20, 40, 20 } the side is 20 - 14 = 6 and x = 10 + (40 - 6) / 2 = 27. For 21 x 30 the side is
    // 7 and y = (30 - 7) / 2 = 11, the half pixel dropped.
    const Case cases[] = {
        { { 0, 0, 20, 20 }, { 7, 7, 6, 6 }, 8.0f },
        { { 10, 20, 40, 20 }, { 27, 27, 6, 6 }, 8.0f },
        { { 0, 0, 21, 30 }, { 7, 11, 7, 7 }, 8.0f }, // 21 / 2 - 2 = 8 in integers
        { { 0, 0, 100, 100 }, { 7, 7, 86, 86 }, 48.0f },
    };
    for (const auto& c : cases)
    {
        const auto geo = nep_gui::real_knob_geometry(c.area, body->getDrawableBounds());
        // Mapping the drawing's own bounds through the transform gives the place on screen, so the
        // placement is checked without reading pixels.
        const auto drawn = body->getDrawableBounds().transformedBy(geo.image_transform);
        EXPECT_NEAR(drawn.getX(), c.image.getX(), 0.01f) << c.area.toString();
        EXPECT_NEAR(drawn.getY(), c.image.getY(), 0.01f) << c.area.toString();
        EXPECT_NEAR(drawn.getWidth(), c.image.getWidth(), 0.01f) << c.area.toString();
        EXPECT_NEAR(drawn.getHeight(), c.image.getHeight(), 0.01f) << c.area.toString();
        EXPECT_FLOAT_EQ(geo.radius, c.radius);
    }

    // Drawn: the 6 x 6 body is dark grey at the knob's centre, the corners stay empty.
    juce::Image canvas(juce::Image::ARGB, 20, 20, true);
    {
        // The inner scope ends the Graphics before the pixels are read.
        juce::Graphics g(canvas);
        EXPECT_TRUE(
            nep_gui::draw_real_knob(g, canvas.getBounds(), look(0.0f), body.get(), Real_Face::ring_and_tip));
    }
    const auto centre = canvas.getPixelAt(10, 10);
    EXPECT_EQ(centre.getAlpha(), 255);
    EXPECT_LT(centre.getRed(), 120);
    EXPECT_EQ(canvas.getPixelAt(0, 0).getAlpha(), 0);
}

// The radius is half the side less 2 in integers: 5 / 2 - 2 = 0, and smaller sides go negative.
// The result is still true, unlike the false for a missing body. Position 1 asks for a full ring,
// so a stray one would show.
TEST(Real_Knobs, a_knob_too_small_for_a_ring_counts_as_drawn_and_draws_nothing)
{
    const auto body = nep_gui::load_svg(nep_gui::embedded_knob_svg());
    for (auto face : { Real_Face::ring_and_tip, Real_Face::black_ring })
        for (int side : { 0, 3, 5 })
        {
            juce::Image canvas(juce::Image::ARGB, 8, 8, true);
            {
                juce::Graphics g(canvas);
                EXPECT_TRUE(nep_gui::draw_real_knob(g, { 1, 1, side, side }, look(1.0f), body.get(), face));
            }
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    ASSERT_EQ(canvas.getPixelAt(x, y).getAlpha(), 0) << side;
        }
}

TEST(Real_Knobs, hovering_darkens_the_pointer_but_not_the_value_ring)
{
    const auto body = nep_gui::load_svg(nep_gui::embedded_knob_svg());
    struct Case
    {
        bool hot;
        // Hovering divides each channel by 1.2 and drops the fraction: 48 gives 40, 128 gives 106
        // and 255 gives 212.
        juce::Colour pointer;
    };
    // At 0.5 the pointer points straight up; its tip shows between the body (radius 43) and
    // the ring's outer edge (48). The ring runs from the slider's start to the pointer.
    for (const auto& c :
         { Case{ false, blue }, Case{ true, juce::Colour(0x30 * 10 / 12, 0x80 * 10 / 12, 212) } })
    {
        auto k = look(0.5f);
        k.hot = c.hot;
        const auto canvas = paint(k, Real_Face::ring_and_tip, body.get());
        // This pixel lies about 46 from the centre, wholly inside the pointer, so it must match
        // exactly. The one at (12, 60) touches the ring's outer edge at 48 and gets close_to's
        // tolerance.
        EXPECT_EQ(canvas.getPixelAt(60, 14), c.pointer) << c.hot;
        EXPECT_TRUE(close_to(canvas.getPixelAt(12, 60), blue)) << "ring on the left, " << c.hot;
        EXPECT_EQ(canvas.getPixelAt(107, 60).getAlpha(), 0) << "no ring on the right, " << c.hot;
    }
}

TEST(Real_Knobs, black_ring_at_its_minimum_shows_the_track_and_its_tick)
{
    const auto body = nep_gui::load_svg(nep_gui::embedded_knob_svg());
    // The tick across the ring at the value: 44 pixels out from the centre along its angle.
    auto tick = [](float pos) {
        // The unipolar scale again, with y subtracted because it grows downwards. Position 0 gives
        // (25, 87) and position 0.5 gives (60, 16).
        const float angle = 4.04697f + pos * (8.51941f - 4.04697f);
        return juce::Point<int>((int) std::lround(60.0f + 44.0f * std::sin(angle)),
                                (int) std::lround(60.0f - 44.0f * std::cos(angle)));
    };
    auto is_light = [](juce::Colour c) {
        // The demand on red is what tells the tick from the value arc, whose red is 48.
        return c.getAlpha() == 255 && c.getRed() > 200 && c.getBlue() > 200;
    };

    const auto at_min = paint(look(0.0f), Real_Face::black_ring, body.get());
    EXPECT_EQ(count_blueish(at_min), 0) << "no value arc";
    EXPECT_TRUE(close_to(at_min.getPixelAt(14, 60), juce::Colour(0xff000000))) << "black track on the left";
    EXPECT_TRUE(is_light(at_min.getPixelAt(tick(0.0f).x, tick(0.0f).y))) << "the tick at the start";
    EXPECT_EQ(at_min.getPixelAt(60, 60).getAlpha(), 0) << "no body in this face";

    const auto at_half = paint(look(0.5f), Real_Face::black_ring, body.get());
    EXPECT_TRUE(close_to(at_half.getPixelAt(15, 60), blue)) << "value arc inside the track";
    EXPECT_TRUE(is_light(at_half.getPixelAt(tick(0.5f).x, tick(0.5f).y))) << "the tick at the top";
    // Guards against a tick fixed at the start: it has to move with the value.
    EXPECT_FALSE(is_light(at_half.getPixelAt(tick(0.0f).x, tick(0.0f).y))) << "no tick left at the start";

    auto off = look(0.5f);
    off.enabled = false;
    EXPECT_FALSE(
        is_light(paint(off, Real_Face::black_ring, body.get()).getPixelAt(tick(0.5f).x, tick(0.5f).y)))
        << "a disabled knob's tick is grey";
}

TEST(Real_Knobs, bipolar_knobs_show_an_arc_only_off_their_zero)
{
    const auto body = nep_gui::load_svg(nep_gui::embedded_knob_svg());
    for (auto face : { Real_Face::ring_and_tip, Real_Face::black_ring })
    {
        // Built anew for each face, because the steps below change the look one after another and
        // rely on what was set before.
        auto k = look(0.5f);
        k.bipolar = true;
        const int at_centre = count_blueish(paint(k, face, body.get())); // the pointer tip at most
        k.pos = 0.502f; // inside the dead zone about the centre
        // The pointer still turns by about half a degree, which can tip a few edge pixels over the
        // threshold; an arc would add far more than 12.
        EXPECT_NEAR(count_blueish(paint(k, face, body.get())), at_centre, 12);
        k.pos = 0.9f;
        // The arc now spans 0.4 of the scale from the top, over 100 degrees in either face.
        EXPECT_GT(count_blueish(paint(k, face, body.get())), at_centre + 100);

        // A -24..100 range starts its arc at the value 0, far left of the top.
        k.symmetric = false;
        // 24 / 124 = 0.1935, the place of the value 0 within -24..100.
        k.zero = 24.0f / 124.0f;
        k.pos = k.zero;
        const int at_zero = count_blueish(paint(k, face, body.get()));
        k.pos = 0.5f;
        // Position 0.5 drew no arc while the range was symmetric; now it lies 0.3065 of the scale
        // past zero, so an arc here proves that its origin moved.
        EXPECT_GT(count_blueish(paint(k, face, body.get())), at_zero + 100);
    }
}

TEST(Real_Knobs, dark_panel_fills_sections_with_a_gradient_and_others_flat)
{
    juce::Image canvas(juce::Image::ARGB, 40, 100, true);
    {
        juce::Graphics g(canvas);
        nep_gui::draw_real_dark_panel(g, { 0, 0, 20, 100 }, { 2, 2, 16, 96 }, true);
        nep_gui::draw_real_dark_panel(g, { 20, 0, 20, 100 }, { 22, 2, 16, 96 }, false);
    }
    // Both rows lie inside the inner area, which covers y from 2 to 97; the gradient runs from
    // lighter at the top to darker at the bottom.
    EXPECT_GT(canvas.getPixelAt(10, 3).getRed(), canvas.getPixelAt(10, 96).getRed());
    EXPECT_EQ(canvas.getPixelAt(30, 3), juce::Colour(0xff202020));
    EXPECT_EQ(canvas.getPixelAt(30, 96), juce::Colour(0xff202020));
    // (1, 1) belongs to the first rectangle passed but not to the second, which starts at (2, 2).
    EXPECT_EQ(canvas.getPixelAt(1, 1).getAlpha(), 0) << "only the inner area";
}
