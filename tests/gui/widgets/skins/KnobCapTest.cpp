// The procedural knob cap: hand-worked pixels, its transparent outside, and the per-skin,
// bounded cache.
#include "gui/widgets/skins/KnobCap.h"

#include <gtest/gtest.h>

TEST(Knob_Cap, pixels_match_hand_worked_values)
{
    // (8, 8) of a 16-pixel cap: offset (0.5, 0.5), d = 0.7071, a = pi / 4;
    // v = 0.58 + 0.26 * cos(2a + 3pi/2) * (d / 2.8) = 0.645660; ring k = int(1.5 d) = 1 hashes to
    // 30240 in the low 16 bits, so v += (30240 / 65535 - 0.5) * 0.035 = 0.644310;
    // red, green, blue = round(255 * (0.97 v, 0.98 v, v)) = 159, 161, 164, opaque.
    const auto cap = nep_gui::make_knob_cap(16, false);
    ASSERT_EQ(cap.getWidth(), 16);
    EXPECT_EQ(cap.getPixelAt(8, 8), juce::Colour(159, 161, 164));
    // Rim shading hardly touches the centre: 1 - 0.12 * (0.7071 / 8)^2 keeps the same bytes.
    EXPECT_EQ(nep_gui::make_knob_cap(16, true).getPixelAt(8, 8), juce::Colour(159, 161, 164));

    // (15, 8): d = 7.5166 > 0.9 R, alpha R - d = 0.4834; v = 0.498570 without and 0.445753
    // with rim shading (both after the rim factor 0.82).
    struct Case
    {
        bool rim;
        int red, green, blue;
    };
    for (const auto& c : { Case{ false, 123, 125, 127 }, Case{ true, 110, 111, 114 } })
    {
        const auto edge = nep_gui::make_knob_cap(16, c.rim).getPixelAt(15, 8);
        EXPECT_NEAR(edge.getAlpha(), 123, 1);
        EXPECT_NEAR(edge.getRed(), c.red, 3) << c.rim;
        EXPECT_NEAR(edge.getGreen(), c.green, 3) << c.rim;
        EXPECT_NEAR(edge.getBlue(), c.blue, 3) << c.rim;
    }
    EXPECT_EQ(cap.getPixelAt(0, 0).getAlpha(), 0) << "corners lie outside the disc";
}

TEST(Knob_Cap, tiny_and_empty_sizes_give_a_picture)
{
    for (int n : { 0, 1, 2 })
        EXPECT_TRUE(nep_gui::make_knob_cap(n, false).isValid()) << n;
}

TEST(Knob_Cap, cache_serves_a_size_again_and_each_skin_keeps_its_own)
{
    nep_gui::Knob_Cap_Cache first, second;
    const auto a = first.get_cap(16, false);
    EXPECT_EQ(first.get_cap(16, false).getPixelData(), a.getPixelData());
    EXPECT_NE(second.get_cap(16, false).getPixelData(), a.getPixelData());
    EXPECT_NE(first.get_cap(16, true).getPixelData(), a.getPixelData()) << "shaded caps are kept apart";
    EXPECT_EQ(first.get_cap(24, false).getWidth(), 24);
    EXPECT_EQ(first.size(), 3u);
}

TEST(Knob_Cap, cache_is_bounded_and_drops_the_size_used_longest_ago)
{
    nep_gui::Knob_Cap_Cache caps;
    const auto kept = caps.get_cap(10, false);
    const auto dropped = caps.get_cap(11, false);
    for (int n = 12; n < 12 + (int) nep_gui::Knob_Cap_Cache::max_sizes; ++n)
    {
        caps.get_cap(10, false); // keeps 10 recent
        caps.get_cap(n, false);
        EXPECT_LE(caps.size(), nep_gui::Knob_Cap_Cache::max_sizes);
    }
    EXPECT_EQ(caps.size(), nep_gui::Knob_Cap_Cache::max_sizes);
    EXPECT_EQ(caps.get_cap(10, false).getPixelData(), kept.getPixelData());
    EXPECT_NE(caps.get_cap(11, false).getPixelData(), dropped.getPixelData()) << "11 was made again";
}

TEST(Knob_Cap, knob_angle_sweeps_270_degrees_about_the_top)
{
    const float pi = juce::MathConstants<float>::pi;
    EXPECT_FLOAT_EQ(nep_gui::hardware_knob_angle(0.0f), -0.75f * pi);
    EXPECT_FLOAT_EQ(nep_gui::hardware_knob_angle(0.5f), 0.0f);
    EXPECT_FLOAT_EQ(nep_gui::hardware_knob_angle(1.0f), 0.75f * pi);
}
