#pragma once

// Colour rules shared by the widgets: the text colour over a background and the fixed-factor
// brightening and darkening. Pure functions of their arguments.
#include <juce_graphics/juce_graphics.h>

namespace nep_gui
{
/** (0.299 red + 0.587 green + 0.114 blue) / 255. */
inline float colour_luma(juce::Colour c)
{
    return (0.299f * c.getRed() + 0.587f * c.getGreen() + 0.114f * c.getBlue()) / 255.0f;
}

/** Opaque black over a background whose luma is above 0.5, opaque white otherwise. */
inline juce::Colour contrasting_text_colour(juce::Colour background)
{
    return colour_luma(background) > 0.5f ? juce::Colours::black : juce::Colours::white;
}

/** Red, green and blue each multiplied by num / den and truncated; alpha kept. */
inline juce::Colour scale_rgb(juce::Colour c, int num, int den)
{
    return juce::Colour((juce::uint8)(c.getRed() * num / den), (juce::uint8)(c.getGreen() * num / den),
                        (juce::uint8)(c.getBlue() * num / den), c.getAlpha());
}

/** Each channel multiplied by 1 / (1 + amount) and truncated; alpha kept. */
inline juce::Colour darken_by(juce::Colour c, float amount)
{
    const float f = 1.0f / (1.0f + amount);
    return juce::Colour((juce::uint8)(c.getRed() * f), (juce::uint8)(c.getGreen() * f),
                        (juce::uint8)(c.getBlue() * f), c.getAlpha());
}

/** Hover brightening of labels and cells. */
constexpr float hover_brighten = 0.3f;
} // namespace nep_gui
