#pragma once

// How far text stands out from its ground, for the readability checks of pictures and colours.
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace tonvane_test
{
/** Relative luminance of a colour, 0 (black) to 1 (white). */
inline float luminance(juce::Colour c)
{
    return 0.2126f * c.getFloatRed() + 0.7152f * c.getFloatGreen() + 0.0722f * c.getFloatBlue();
}

/** How far the text of `area` stands out from its ground: the ground is the most common colour
    there, the text the pixel farthest from it in luminance. */
inline float text_contrast(const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection(image.getBounds());
    std::map<juce::uint32, int> counts;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ++counts[image.getPixelAt(x, y).getARGB()];
    if (counts.empty())
        return 0.0f;
    const auto ground = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                            return a.second < b.second;
                        })->first;
    float most = 0.0f;
    for (auto& [argb, n] : counts)
        most = std::max(most, std::abs(luminance(juce::Colour(argb)) - luminance(juce::Colour(ground))));
    return most;
}
} // namespace tonvane_test
