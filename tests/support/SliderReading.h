#pragma once

// Whether a painted linear slider shows its track and where its value stands, read from its
// pixels as an eye would: the readability rule of faders, bars and value marks.
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tonvane_test
{
/** How far two colours lie apart: the largest difference of one channel, 0 to 1. */
inline float channel_distance(juce::Colour a, juce::Colour b)
{
    return std::max({ std::abs(a.getFloatRed() - b.getFloatRed()),
                      std::abs(a.getFloatGreen() - b.getFloatGreen()),
                      std::abs(a.getFloatBlue() - b.getFloatBlue()) });
}

/** A track stands out when it lies this far from its ground; a value mark when it lies this far
    from the ground and from the track beside it. */
constexpr float track_contrast = 0.15f;
constexpr float mark_contrast = 0.25f;

struct Slider_Reading
{
    float track_shown = 0; // share of the track, away from the value, that stands out (0 to 1)
    bool value_shown = false;
};

/** Reads a slider painted in `image` over the panel that `ground` shows without it (the same
    size): `area` is its track's area (the slider's bounds less its value box and caption, in
    the image's pixels), `vertical` its axis, `at` the pixel along that axis where the value is
    drawn (JUCE's position of the value, in the image's pixels). */
inline Slider_Reading read_slider(const juce::Image& image, const juce::Image& ground,
                                  juce::Rectangle<int> area, bool vertical, float at)
{
    area = area.getIntersection(image.getBounds());
    const int from = vertical ? area.getY() : area.getX();
    const int length = vertical ? area.getHeight() : area.getWidth();
    struct Seen
    {
        juce::Colour pixel, ground;
    };
    // The pixels across the axis at `along`; a frame just outside the area is the track's too.
    auto across = [&](int along) {
        std::vector<Seen> pixels;
        auto add = [&](int x, int y) {
            pixels.push_back({ image.getPixelAt(x, y), ground.getPixelAt(x, y) });
        };
        if (vertical)
            for (int x = std::max(0, area.getX() - 1); x <= std::min(image.getWidth() - 1, area.getRight());
                 ++x)
                add(x, along);
        else
            for (int y = std::max(0, area.getY() - 1); y <= std::min(image.getHeight() - 1, area.getBottom());
                 ++y)
                add(along, y);
        return pixels;
    };
    auto off_ground = [](const std::vector<Seen>& pixels, float by) {
        return std::any_of(pixels.begin(), pixels.end(),
                           [&](const Seen& p) { return channel_distance(p.pixel, p.ground) >= by; });
    };
    auto stands_out = [](const std::vector<juce::Colour>& pixels, juce::Colour from_colour, float by) {
        return std::any_of(pixels.begin(), pixels.end(),
                           [&](juce::Colour p) { return channel_distance(p, from_colour) >= by; });
    };

    Slider_Reading reading;
    if (length < 8)
        return reading;
    const float keep_off = std::max(6.0f, 0.1f * (float) length);
    int seen = 0, shown = 0;
    // As the rule of the faders of the sections: the track between a tenth from either end.
    for (int along = from + length / 10; along < from + length - length / 10; ++along)
    {
        if (std::abs((float) along - at) < keep_off)
            continue;
        ++seen;
        if (off_ground(across(along), track_contrast))
            ++shown;
    }
    reading.track_shown = seen == 0 ? 1.0f : (float) shown / (float) seen;

    // At the value something stands out from the ground; along the track's middle line it stands
    // out from the track away from it on each side, or the track changes there (a fill ends).
    const int middle = vertical ? area.getCentreX() : area.getCentreY();
    auto on_middle = [&](int along) {
        return vertical ? image.getPixelAt(middle, along) : image.getPixelAt(along, middle);
    };
    // A picture skin may centre its thumb's line a few pixels off the value's position.
    constexpr int reach = 8;
    const int lo = (int) std::floor(at) - reach, hi = (int) std::ceil(at) + reach;
    std::vector<Seen> mark;
    std::vector<juce::Colour> mark_middle;
    for (int along = lo; along <= hi; ++along)
        if (along >= from && along < from + length)
        {
            const auto pixels = across(along);
            mark.insert(mark.end(), pixels.begin(), pixels.end());
            mark_middle.push_back(on_middle(along));
        }
    const bool off = off_ground(mark, mark_contrast);
    bool shown_value = off;
    // Compared with each end of the track that lies clear of the value (a thumb may be large).
    const int inner_from = from + length * 3 / 100, inner_to = from + length - length * 3 / 100 - 1;
    bool beside_both = true;
    for (int end : { inner_from, inner_to })
    {
        if (std::abs((float) end - at) < keep_off)
        {
            beside_both = false;
            continue;
        }
        shown_value = shown_value && stands_out(mark_middle, on_middle(end), mark_contrast);
    }
    // Inside the track a fill that ends at the value shows it too.
    if (!shown_value && beside_both && lo - 1 >= from && hi + 1 < from + length)
        shown_value = off && channel_distance(on_middle(lo - 1), on_middle(hi + 1)) >= mark_contrast;
    reading.value_shown = shown_value;
    return reading;
}

/** The same over a panel of one colour. */
inline Slider_Reading read_slider(const juce::Image& image, juce::Rectangle<int> area, bool vertical,
                                  float at, juce::Colour ground)
{
    juce::Image plain(juce::Image::ARGB, image.getWidth(), image.getHeight(), false);
    plain.clear(plain.getBounds(), ground);
    return read_slider(image, plain, area, vertical, at);
}
} // namespace tonvane_test
