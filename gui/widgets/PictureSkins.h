#pragma once

// The skins that draw pictures: the SVG knob skins (2, 3), the bitmap skin (4) and the
// hardware-panel skins (5, 6). Each is a thin adapter: it reads what it needs from the slider
// or button and its component properties and hands plain values to the drawing functions in
// gui/widgets/skins/. Message thread.
#include "gui/widgets/ClassicSkin.h"
#include "gui/widgets/skins/KnobCap.h"
#include "gui/widgets/skins/RealKnobs.h"

#include <memory>

namespace nep_gui
{
/** The two knob skins around the embedded knob body. Without a body (the picture did not
    parse) every knob is declined; faders, buttons and titles are unaffected. */
class Real_Skin : public Classic_Skin
{
public:
    Real_Skin(Real_Face face, const juce::String& svg);

    bool has_body() const { return body != nullptr; }
    void get_angles(bool bipolar, float& start, float& end) const;

    bool draw_rotary_slider(juce::Graphics& g, int x, int y, int w, int h, float pos, float start_angle,
                            float end_angle, juce::Slider& slider) override;
    void draw_knob_face(Rotary&) override {} // the whole knob is drawn by draw_real_knob
    bool draw_linear_slider_thumb(juce::Slider::LookAndFeelMethods& laf, juce::Graphics& g, int x, int y,
                                  int w, int h, float pos, float min_pos, float max_pos,
                                  juce::Slider::SliderStyle style, juce::Slider& slider) override;
    bool fills_bar() const override { return traits().fills_bar; }
    bool black_track() const override { return traits().black_track; }
    bool draws_thumb() const override { return traits().draws_thumb; }
    bool thumb_has_inner_line() const override { return traits().thumb_has_inner_line; }
    juce::Colour get_thumb_colour(juce::Colour c) const override { return traits().thumb_colour.value_or(c); }
    bool text_box_in_knob() const override { return traits().text_box_in_knob; }
    bool fill_panel(juce::Graphics& g, juce::Rectangle<int> bounds, juce::Rectangle<int> inner,
                    bool is_section) override;

private:
    const Real_Traits& traits() const { return real_traits(face); }

    Real_Face face;
    std::unique_ptr<juce::Drawable> body;
};

/** Skin 2: SVG knob body with a value ring. `svg` replaces the embedded picture (tests). */
class Real1_Skin : public Real_Skin
{
public:
    Real1_Skin();
    explicit Real1_Skin(const juce::String& svg) : Real_Skin(Real_Face::ring_and_tip, svg) {}
};

/** Skin 3: black ring knobs, value text inside the knob, dark panels; knobs and faders mark
    their value with a light tick. */
class Real2_Skin : public Real_Skin
{
public:
    Real2_Skin();
    explicit Real2_Skin(const juce::String& svg) : Real_Skin(Real_Face::black_ring, svg) {}
};

/** Skin 4: knobs and faders from the picture set; what it cannot draw it declines. */
class Image_Skin : public Base_Skin
{
public:
    explicit Image_Skin(bool is_plugin);

    const nep_app::Skin_Images* get_images() const override { return &images; }
    void prepare_first_paint() override { images.preload_first_knob(); }
    bool draw_rotary_slider(juce::Graphics& g, int x, int y, int w, int h, float pos, float start_angle,
                            float end_angle, juce::Slider& slider) override;
    bool draw_linear_slider_background(juce::Slider::LookAndFeelMethods& laf, juce::Graphics& g, int x, int y,
                                       int w, int h, float pos, float min_pos, float max_pos,
                                       juce::Slider::SliderStyle style, juce::Slider& slider) override;
    bool draw_linear_slider_thumb(juce::Slider::LookAndFeelMethods& laf, juce::Graphics& g, int x, int y,
                                  int w, int h, float pos, float min_pos, float max_pos,
                                  juce::Slider::SliderStyle style, juce::Slider& slider) override;

private:
    nep_app::Skin_Images images;
};

/** Skins 5 and 6: LED rings and LED faders, dark pads; the rest through their own Real2 skin. */
class Hardware_Skin : public Base_Skin
{
public:
    explicit Hardware_Skin(Hardware_Model model);

    nep_app::Skin_Renderer* get_fallback() override { return &fallback; }
    bool mapping_highlight_on_top() const override { return true; }
    bool draw_linear_slider(juce::Slider::LookAndFeelMethods& laf, juce::Graphics& g, int x, int y, int w,
                            int h, float pos, float min_pos, float max_pos, juce::Slider::SliderStyle style,
                            juce::Slider& slider) override;
    bool draw_rotary_slider(juce::Graphics& g, int x, int y, int w, int h, float pos, float start_angle,
                            float end_angle, juce::Slider& slider) override;
    bool draw_button(juce::Graphics& g, juce::Rectangle<float> r, bool on, bool highlighted, bool down,
                     bool is_pad, bool enabled, bool has_led, bool trim_bottom, juce::Colour colour) override;
    std::optional<juce::Colour> get_button_text_colour(bool on, bool is_pad,
                                                       juce::Colour colour) const override;

    Knob_Cap_Cache& cap_cache() { return caps; }

private:
    Hardware_Model model;
    Real2_Skin fallback;
    Knob_Cap_Cache caps;
};

/** Skin 5: the Vurarazevi's panel. */
class Vurarazevi_Skin : public Hardware_Skin
{
public:
    Vurarazevi_Skin() : Hardware_Skin(Hardware_Model::vurarazevi) {}
};

/** Skin 6: the Dodazuriri's panel. */
class Dodazuriri_Skin : public Hardware_Skin
{
public:
    Dodazuriri_Skin() : Hardware_Skin(Hardware_Model::dodazuriri) {}
};
} // namespace nep_gui
