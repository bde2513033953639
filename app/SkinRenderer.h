#pragma once

#include "app/SkinImages.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace nep_app
{
/** The drawing object of a skin. Every drawing operation returns true when it has drawn the
    element completely and false when it declines; a declining operation draws nothing. The
    look-and-feel asks the current skin's renderer first, then its fallback, then draws itself.
    Message thread. */
class Skin_Renderer
{
public:
    virtual ~Skin_Renderer() = default;

    /** The renderer to ask when this one declines; null for the process-wide last fallback. */
    virtual Skin_Renderer* get_fallback() { return nullptr; }
    virtual bool text_box_in_knob() const { return false; }
    virtual bool mapping_highlight_on_top() const { return false; }
    virtual const Skin_Images* get_images() const { return nullptr; }
    /** A window is about to be built: starts reading what its first paint needs, if anything. */
    virtual void prepare_first_paint() {}

    /** `pos`, `min_pos`, `max_pos` are pixel positions along the slider. */
    virtual bool draw_linear_slider(juce::Slider::LookAndFeelMethods& laf, juce::Graphics& g, int x, int y,
                                    int w, int h, float pos, float min_pos, float max_pos,
                                    juce::Slider::SliderStyle style, juce::Slider& slider);
    /** `pos` is a proportion 0..1; the angles are in radians. */
    virtual bool draw_rotary_slider(juce::Graphics& g, int x, int y, int w, int h, float pos,
                                    float start_angle, float end_angle, juce::Slider& slider) = 0;
    virtual bool draw_linear_slider_background(juce::Slider::LookAndFeelMethods& laf, juce::Graphics& g,
                                               int x, int y, int w, int h, float pos, float min_pos,
                                               float max_pos, juce::Slider::SliderStyle style,
                                               juce::Slider& slider);
    virtual bool draw_linear_slider_thumb(juce::Slider::LookAndFeelMethods& laf, juce::Graphics& g, int x,
                                          int y, int w, int h, float pos, float min_pos, float max_pos,
                                          juce::Slider::SliderStyle style, juce::Slider& slider);
    virtual bool draw_text_button(juce::Graphics& g, juce::Button& button, bool highlighted, bool down);
    /** `has_led`: a page button; `trim_bottom`: the button sits in a section's title strip;
        `accent`: the section or button colour, transparent for none. */
    virtual bool draw_button(juce::Graphics& g, juce::Rectangle<float> r, bool on, bool highlighted,
                             bool down, bool is_pad, bool enabled, bool has_led, bool trim_bottom,
                             juce::Colour accent) = 0;
    virtual bool fill_panel(juce::Graphics& g, juce::Rectangle<int> bounds, juce::Rectangle<int> inner,
                            bool is_section);
    virtual bool draw_section_header(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour accent) = 0;
    /** `dirty`: the title began with "*" (already removed from `text`). */
    virtual bool draw_section_title(juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text,
                                    const juce::Font& font, juce::Justification justification,
                                    juce::Colour accent, bool dirty, bool ab_active) = 0;
    /** The part of a section title that toggles A/B compare when clicked. */
    virtual juce::Rectangle<float> get_section_ab_area(juce::Rectangle<float> r, const juce::String& text,
                                                       const juce::Font& font,
                                                       juce::Justification justification) const = 0;
    /** A colour that replaces the button's text colour, or none. */
    virtual std::optional<juce::Colour> get_button_text_colour(bool on, bool is_pad,
                                                               juce::Colour colour) const = 0;
};
} // namespace nep_app
