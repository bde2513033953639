/*
 * Supplies the defaults for the drawing operations a skin may leave out: each draws nothing and
 * returns false, which sends the caller on to the fallback renderer or its own drawing. Operations
 * that are pure virtual in the header have no default here.
 */
#include "app/SkinRenderer.h"

namespace nep_app
{
bool Skin_Renderer::draw_linear_slider(juce::Slider::LookAndFeelMethods&, juce::Graphics&, int, int, int, int,
                                       float, float, float, juce::Slider::SliderStyle, juce::Slider&)
{
    return false;
}

bool Skin_Renderer::draw_linear_slider_background(juce::Slider::LookAndFeelMethods&, juce::Graphics&, int,
                                                  int, int, int, float, float, float,
                                                  juce::Slider::SliderStyle, juce::Slider&)
{
    return false;
}

// Declined separately from the background, so a skin can draw one and leave the other.
bool Skin_Renderer::draw_linear_slider_thumb(juce::Slider::LookAndFeelMethods&, juce::Graphics&, int, int,
                                             int, int, float, float, float, juce::Slider::SliderStyle,
                                             juce::Slider&)
{
    return false;
}

bool Skin_Renderer::draw_text_button(juce::Graphics&, juce::Button&, bool, bool)
{
    return false;
}

bool Skin_Renderer::fill_panel(juce::Graphics&, juce::Rectangle<int>, juce::Rectangle<int>, bool)
{
    return false;
}
} // namespace nep_app
