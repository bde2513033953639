#pragma once

#include "app/SkinRenderer.h"

namespace nep_gui
{
/** The base of every built-in skin: button bodies, the section header strip, the section title
    with its status dot and the A/B zone of that dot, and the button text colour. */
class Base_Skin : public nep_app::Skin_Renderer
{
public:
    struct TitleLayout
    {
        juce::String text; // upper case
        juce::Font font;
        juce::Rectangle<float> dot;
        juce::Rectangle<float> text_area;
    };

    /** Declines drum pads (the look-and-feel draws those itself). */
    bool draw_button(juce::Graphics& g, juce::Rectangle<float> r, bool on, bool highlighted, bool down,
                     bool is_pad, bool enabled, bool has_led, bool trim_bottom, juce::Colour colour) override;
    bool draw_section_header(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour) override;
    bool draw_section_title(juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text,
                            const juce::Font& font, juce::Justification justification, juce::Colour colour,
                            bool dirty, bool ab_active) override;
    juce::Rectangle<float> get_section_ab_area(juce::Rectangle<float> r, const juce::String& text,
                                               const juce::Font& font,
                                               juce::Justification justification) const override;
    std::optional<juce::Colour> get_button_text_colour(bool on, bool is_pad,
                                                       juce::Colour colour) const override;

    TitleLayout get_title_layout(juce::Rectangle<float> r, const juce::String& text, const juce::Font& font,
                                 juce::Justification justification) const;

    // The geometry and colour rules, for the drawing above and its tests.

    /** Transparent gives white; any other colour is made opaque with its brightness raised to
        at least 0.8. */
    static juce::Colour accent(juce::Colour colour);
    /** The body of a button inside `r` (its local bounds, already trimmed). */
    static juce::Rectangle<float> body_of(juce::Rectangle<float> r);
    static float corner_of(juce::Rectangle<float> body);
    static float led_diameter(float height);
    static juce::Point<float> led_centre(juce::Rectangle<float> r, bool down);
};
} // namespace nep_gui
