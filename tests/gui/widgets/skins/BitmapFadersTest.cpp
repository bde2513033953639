// Bitmap faders: the rectangles the pictures are stretched into, the empty-range cases and a
// few probed pixels of the drawing.
#include "gui/widgets/skins/BitmapFaders.h"

#include <gtest/gtest.h>

using nep_app::Skin_Images;
using nep_gui::Bitmap_Fader;

namespace
{
// A fader with the orientation and the remaining members left at their defaults; tests that need a
// bipolar one set the flag afterwards.
Bitmap_Fader vertical(double value, double min, double max)
{
    Bitmap_Fader f;
    f.value = value;
    f.min = min;
    f.max = max;
    f.thumb_radius = 12; // tw = 10, thumb size 16
    return f;
}

juce::Image solid(juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, 8, 8, false);
    image.clear(image.getBounds(), colour);
    return image;
}

// Three distinct opaque colours, so one probed pixel tells which layer is on top there.
const juce::Colour back_colour{ 0xff202020 };
const juce::Colour fill_colour{ 0xff0000ff };
const juce::Colour thumb_colour{ 0xffff0000 };

// One slider record with plain pictures for both orientations. The tests compare pixels exactly,
// which works because stretching a single-colour picture does not change its colour.
Skin_Images solid_set()
{
    Skin_Images set;
    Skin_Images::Slider s;
    s[Skin_Images::back] = solid(back_colour);
    s[Skin_Images::back_h] = solid(back_colour);
    s[Skin_Images::fill] = solid(fill_colour);
    s[Skin_Images::fill_h] = solid(fill_colour);
    // The dimmed pictures are made from the ones assigned above, so those must be set first.
    s[Skin_Images::fill_dimmed] = Skin_Images::dimmed_copy(s[Skin_Images::fill], 0.6f);
    s[Skin_Images::fill_dimmed_h] = Skin_Images::dimmed_copy(s[Skin_Images::fill_h], 0.6f);
    s[Skin_Images::thumb] = solid(thumb_colour);
    s[Skin_Images::thumb_h] = solid(thumb_colour);
    s[Skin_Images::thumb_dimmed_h] = Skin_Images::dimmed_copy(s[Skin_Images::thumb_h], 0.8f);
    set.sliders.push_back(s);
    return set;
}
} // namespace

TEST(Bitmap_Faders, thumb_height_is_forty_percent_within_ten_and_forty)
{
    // The 40 % is cut to a whole number before the limits matter: 27 gives 10.8 and so 10, and 99
    // gives 39.6 and so 39. 24 would give 9 and is raised to 10, while 400 would give 160 and is
    // held at 40.
    const std::pair<int, int> cases[] = { { 0, 10 },  { 24, 10 }, { 25, 10 },  { 27, 10 },
                                          { 50, 20 }, { 99, 39 }, { 100, 40 }, { 400, 40 } };
    for (auto [h, th] : cases)
        EXPECT_EQ(nep_gui::bitmap_thumb_height(h), th) << h;
}

TEST(Bitmap_Faders, vertical_track_scale_and_fill_rectangles)
{
    const juce::Rectangle<int> a{ 10, 20, 30, 100 }; // th = 40
    auto f = vertical(25, 0, 100);
    const auto t = nep_gui::bitmap_track(a, f);
    // The track is 10 wide and centred in the area, 10 + 15 - 5 = 20. It starts th/2 - 10 = 10
    // below the area's top and runs to its bottom at 120, which leaves 90.
    EXPECT_EQ(t, juce::Rectangle<int>(20, 30, 10, 90));
    // The scale is 10 wider than the track on both sides and 8 shorter at both ends. Its bottom,
    // 38 + 74 = 112, is where the fill with a level scale stops too.
    EXPECT_EQ(nep_gui::bitmap_level_scale_area(t), juce::Rectangle<int>(10, 38, 30, 74));

    // y0 = int(30 + 90 * 75 / 100) = 97; down to T's bottom (120), 8 less with the level scale.
    EXPECT_EQ(nep_gui::bitmap_fill(t, f, false), juce::Rectangle<int>(20, 97, 10, 23));
    EXPECT_EQ(nep_gui::bitmap_fill(t, f, true), juce::Rectangle<int>(20, 97, 10, 15));
    f.value = 100;
    EXPECT_EQ(nep_gui::bitmap_fill(t, f, false), juce::Rectangle<int>(20, 30, 10, 90));
}

// The track is 100 high and starts at 0, so the expected numbers read as percentages from the top.
// The value 25 in -50..50 lies at 25 and zero at 50, so the fill covers 25 to 50; for -25 it hangs
// below zero, from 50 to 75.
TEST(Bitmap_Faders, bipolar_fill_runs_between_the_zero_point_and_the_value)
{
    const juce::Rectangle<int> t{ 0, 0, 10, 100 };
    struct Case
    {
        double value, min, max;
        int top, bottom;
    };
    // In -24..100 zero lies at 100 * 100 / 124 = 80.6, cut to 80.
    const Case cases[] = {
        { 0, -50, 50, 50, 50 }, // equal magnitudes: the middle, nothing to fill at 0
        { 25, -50, 50, 25, 50 },  { -25, -50, 50, 50, 75 },
        { 0, -24, 100, 80, 80 }, // zero 100/124 of the way down
        { 100, -24, 100, 0, 80 }, { -24, -24, 100, 80, 100 },
    };
    for (const auto& c : cases)
    {
        auto f = vertical(c.value, c.min, c.max);
        f.bipolar = true;
        const auto r = nep_gui::bitmap_fill(t, f, false);
        // At zero the fill has no height, but it is still a rectangle; an absent result is kept
        // for an empty range.
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->getY(), c.top) << c.value << " in " << c.min << ".." << c.max;
        EXPECT_EQ(r->getBottom(), c.bottom) << c.value << " in " << c.min << ".." << c.max;
    }
}

// Fill and thumb differ in what they call empty. The fill works with fractions and needs only max
// above min, while the thumb counts in whole units, and 0 to 0.5 holds none.
TEST(Bitmap_Faders, empty_and_sub_unit_ranges_draw_no_fill_or_no_thumb)
{
    const juce::Rectangle<int> a{ 0, 0, 30, 100 };
    const auto t = nep_gui::bitmap_track(a, vertical(0, 0, 1));
    auto empty = vertical(3, 3, 3);
    EXPECT_FALSE(nep_gui::bitmap_fill(t, empty, false).has_value());
    empty.bipolar = true;
    EXPECT_FALSE(nep_gui::bitmap_fill(t, empty, false).has_value());
    EXPECT_FALSE(nep_gui::bitmap_thumb(a, empty).has_value());

    const auto sub_unit = vertical(0.25, 0, 0.5); // a range, but not a whole unit for the thumb
    EXPECT_TRUE(nep_gui::bitmap_fill(t, sub_unit, false).has_value());
    EXPECT_FALSE(nep_gui::bitmap_thumb(a, sub_unit).has_value());

    const auto set = solid_set();
    juce::Image canvas(juce::Image::ARGB, 30, 100, true);
    juce::Graphics g(canvas);
    // A part without a fill or thumb to show still answers true: the skin has handled the fader.
    // False is the answer when the pictures are missing, as the last test shows.
    EXPECT_TRUE(nep_gui::draw_bitmap_fader_background(g, a, set, empty));
    EXPECT_TRUE(nep_gui::draw_bitmap_fader_thumb(g, a, set, sub_unit));
}

TEST(Bitmap_Faders, vertical_thumb_position_uses_whole_values)
{
    // The travel is measured down from the maximum: at 50 it is 75 * 50 / 100 = 37.5, cut to 37,
    // so the top is 20 + 37 = 57. The value 50.9 is cut to 50 first and lands on the same pixel.
    const juce::Rectangle<int> a{ 10, 20, 30, 100 }; // th 40, travel int(100 - 20 - 5) = 75
    struct Case
    {
        double value, min, max;
        float top;
    };
    const Case cases[] = { { 0, 0, 100, 95.0f },
                           { 100, 0, 100, 20.0f },
                           { 50, 0, 100, 57.0f },
                           { 50.9, 0, 100, 57.0f },
                           { 1, 0, 3, 70.0f } }; // 75 * 2 / 3 = 50
    for (const auto& c : cases)
    {
        const auto r = nep_gui::bitmap_thumb(a, vertical(c.value, c.min, c.max));
        ASSERT_TRUE(r.has_value());
        EXPECT_FLOAT_EQ(r->getY(), c.top) << c.value;
        // The thumb is 48 wide, so half of it, 24, is taken from the area's middle at 10 + 15,
        // plus half a pixel.
        EXPECT_FLOAT_EQ(r->getX(), 10 + 15 - 24 + 0.5f);
        EXPECT_FLOAT_EQ(r->getWidth(), 48.0f);
        EXPECT_FLOAT_EQ(r->getHeight(), 40.0f);
    }
}

// Horizontal faders are placed by pos, a pixel position, and not by value and range as the
// vertical ones are.
TEST(Bitmap_Faders, horizontal_fill_and_thumb)
{
    const juce::Rectangle<int> a{ 0, 0, 100, 30 };
    Bitmap_Fader f;
    f.horizontal = true;
    f.thumb_radius = 12; // tw 10, size 16
    EXPECT_EQ(nep_gui::bitmap_track_h(a, f), juce::Rectangle<int>(0, 10, 100, 10));

    f.pos = 4.0f; // left of x + tw/2: no fill
    EXPECT_FALSE(nep_gui::bitmap_fill_h(a, f).has_value());
    // Exactly on the limit the fill exists with no width. From there its width is pos less half
    // the track width, so 60 gives 55.
    f.pos = 5.0f;
    EXPECT_EQ(nep_gui::bitmap_fill_h(a, f), juce::Rectangle<int>(0, 10, 0, 10));
    f.pos = 60.0f;
    EXPECT_EQ(nep_gui::bitmap_fill_h(a, f), juce::Rectangle<int>(0, 10, 55, 10));

    // A bipolar fill runs between the area's middle at 50 and pos itself, without taking off the
    // half track width: 60 gives 50 to 60 and 20 gives 20 to 50.
    f.bipolar = true;
    EXPECT_EQ(nep_gui::bitmap_fill_h(a, f), juce::Rectangle<int>(50, 10, 10, 10));
    f.pos = 20.0f;
    EXPECT_EQ(nep_gui::bitmap_fill_h(a, f), juce::Rectangle<int>(20, 10, 30, 10));

    // y = int(15 - 16 + 0.5) truncates towards zero.
    EXPECT_EQ(nep_gui::bitmap_thumb_h(a, f), juce::Rectangle<int>(12, 0, 16, 32));
}

// The track covers y 10 to 100, and at the minimum the thumb starts at int(100 - 20 - 5) = 75. So
// y 40 shows bare track and y 90 the thumb.
TEST(Bitmap_Faders, drawn_vertical_fader_shows_back_fill_and_thumb_where_they_belong)
{
    const auto set = solid_set();
    juce::Image canvas(juce::Image::ARGB, 30, 100, true);
    const auto f = vertical(0, 0, 100); // at the minimum: thumb at the bottom, no fill above it
    {
        juce::Graphics g(canvas);
        ASSERT_TRUE(nep_gui::draw_bitmap_fader_background(g, canvas.getBounds(), set, f));
        ASSERT_TRUE(nep_gui::draw_bitmap_fader_thumb(g, canvas.getBounds(), set, f));
    }
    EXPECT_EQ(canvas.getPixelAt(15, 40), back_colour);
    EXPECT_EQ(canvas.getPixelAt(15, 5), juce::Colours::transparentBlack) << "the track starts at th/2 - 10";
    EXPECT_EQ(canvas.getPixelAt(15, 90), thumb_colour);

    // Drawn without a thumb on purpose: at value 50 it would span 37 to 77 and hide the probe at y
    // 70. The fill starts at 10 + 45 = 55, between the two probes.
    juce::Image half(juce::Image::ARGB, 30, 100, true);
    {
        juce::Graphics g(half);
        nep_gui::draw_bitmap_fader_background(g, half.getBounds(), set, vertical(50, 0, 100));
    }
    EXPECT_EQ(half.getPixelAt(15, 20), back_colour);
    EXPECT_EQ(half.getPixelAt(15, 70), fill_colour);
}

TEST(Bitmap_Faders, disabled_horizontal_fader_uses_the_dimmed_copies)
{
    const auto set = solid_set();
    Bitmap_Fader f;
    f.horizontal = true;
    f.thumb_radius = 12;
    f.pos = 60.0f;
    f.enabled = false;
    juce::Image canvas(juce::Image::ARGB, 100, 30, true);
    {
        juce::Graphics g(canvas);
        // The thumb goes first so that it lies on an empty canvas and its own alpha can be
        // measured. The background drawn afterwards stays within y 10 to 20 and does not touch the
        // probe at y 2.
        nep_gui::draw_bitmap_fader_thumb(g, canvas.getBounds(), set, f);
        // Moves the fill's end to 85, well past the probe at x 30.
        f.pos = 90.0f;
        nep_gui::draw_bitmap_fader_background(g, canvas.getBounds(), set, f);
    }
    // Thumb at (52, 0, 16, 32), drawn alone over nothing: 80 % alpha.
    EXPECT_NEAR(canvas.getPixelAt(55, 2).getAlpha(), 204, 2);
    const auto fill = canvas.getPixelAt(30, 15); // dimmed fill over the opaque back
    // The fill at 60 % over the back's blue of 32 gives about 153 + 13 = 166. An undimmed fill
    // would give 255, above the upper limit.
    EXPECT_GT(fill.getBlue(), 140);
    EXPECT_LT(fill.getBlue(), 180);
}

// One set has no records at all, the other has a record that lacks just the vertical back picture.
// The thumb declines as well although its own picture is there, so a fader is never drawn half
// from the skin. The range 0 to 2 is valid, so the refusal cannot come from it.
TEST(Bitmap_Faders, without_record_or_back_picture_both_parts_decline)
{
    Skin_Images none;
    auto no_back = solid_set();
    no_back.sliders[0][Skin_Images::back] = {};
    for (auto* set : { &none, &no_back })
    {
        juce::Image canvas(juce::Image::ARGB, 30, 100, true);
        juce::Graphics g(canvas);
        EXPECT_FALSE(nep_gui::draw_bitmap_fader_background(g, canvas.getBounds(), *set, vertical(1, 0, 2)));
        EXPECT_FALSE(nep_gui::draw_bitmap_fader_thumb(g, canvas.getBounds(), *set, vertical(1, 0, 2)));
        EXPECT_EQ(canvas.getPixelAt(15, 50).getAlpha(), 0);
    }
}
