#pragma once

// The skins that draw pictures (SVG knobs, bitmaps, hardware panels). Until their pictures
// exist they decline every drawing operation, so the look-and-feel uses the vector fallback
// for knobs and faders and its own drawing for everything else.
#include "app/SkinRenderer.h"

namespace nep_gui
{
class Pending_Skin : public nep_app::Skin_Renderer
{
public:
    bool draw_rotary_slider(juce::Graphics&, int, int, int, int, float, float, float, juce::Slider&) override
    {
        return false;
    }
    bool draw_button(juce::Graphics&, juce::Rectangle<float>, bool, bool, bool, bool, bool, bool, bool,
                     juce::Colour) override
    {
        return false;
    }
    bool draw_section_header(juce::Graphics&, juce::Rectangle<float>, juce::Colour) override { return false; }
    bool draw_section_title(juce::Graphics&, juce::Rectangle<float>, const juce::String&, const juce::Font&,
                            juce::Justification, juce::Colour, bool, bool) override
    {
        return false;
    }
    juce::Rectangle<float> get_section_ab_area(juce::Rectangle<float>, const juce::String&, const juce::Font&,
                                               juce::Justification) const override
    {
        return {};
    }
    std::optional<juce::Colour> get_button_text_colour(bool, bool, juce::Colour) const override
    {
        return std::nullopt;
    }
};

/** Skin 2: SVG knob body with a value ring. */
class Real1_Skin : public Pending_Skin
{
};

/** Skin 3: black ring knobs, value text inside the knob, dark panels. */
class Real2_Skin : public Pending_Skin
{
};

/** Skin 4: the bitmap skin. */
class Image_Skin : public Pending_Skin
{
public:
    explicit Image_Skin(bool is_plugin) { images.is_plugin = is_plugin; }

private:
    nep_app::Skin_Images images;
};

/** Skin 5: the Vurarazevi's panel. */
class Vurarazevi_Skin : public Pending_Skin
{
};

/** Skin 6: the Dodazuriri's panel. */
class Dodazuriri_Skin : public Pending_Skin
{
};
} // namespace nep_gui
