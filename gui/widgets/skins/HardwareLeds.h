#pragma once

// The hardware-panel look (skins 5 and 6): knobs ringed by 21 LED dots, faders as rows of LED
// dots and dark rounded drum pads. Everything is drawn by code; the knob body and its cap are
// in KnobCap.h.
#include "gui/widgets/skins/KnobCap.h"

#include <optional>

namespace nep_gui
{
constexpr int ring_led_count = 21;
constexpr float hardware_disabled_opacity = 0.45f;

/** How lit an LED at proportion `t` of the scale is, for a control at proportion `p` with zero
    proportion `z` (0 for unipolar controls) and LED step `q`: 0 (dark) to 1 (fully lit). */
float led_intensity(float p, float z, float t, float q);

/** The LED colour of a control: the slider's own rotary fill colour, else its own thumb colour,
    else the application's accent colour, else the colour the normal lookup gives. */
juce::Colour led_colour(std::optional<juce::Colour> rotary_fill, std::optional<juce::Colour> thumb,
                        std::optional<juce::Colour> accent, juce::Colour looked_up);

/** Centre of ring LED `i` (0..20) of a knob of side `s` centred on `centre`. */
juce::Point<float> ring_led_centre(juce::Point<float> centre, float s, int i);

/** The LED row of a fader `thickness` across and `length` along. */
struct Led_Fader_Layout
{
    int count; // LEDs; odd for bipolar faders, so one sits at the centre
    float diameter;
    float span; // length over which the LED centres are spread
    /** Distance of LED `i` from the start of the fader (bottom or left edge). */
    float offset(int i) const;
};
Led_Fader_Layout led_fader_layout(float thickness, float length, bool bipolar);

/** One LED: a glow when lit, then the dot blended from the unlit colour by `intensity`. */
void draw_led(juce::Graphics& g, juce::Point<float> centre, float diameter, float intensity,
              juce::Colour colour);

struct Hardware_Control
{
    float pos = 0.0f;  // proportion 0..1
    float zero = 0.0f; // zero proportion; 0 for unipolar controls
    bool bipolar = false;
    bool enabled = true;
    juce::Colour led; // see led_colour()
};

/** The LED ring of a knob in `area`. */
void draw_led_ring(juce::Graphics& g, juce::Rectangle<int> area, const Hardware_Control& c);

/** A whole hardware knob: ring, body, cap and pointer; a disabled one at 45 % opacity. */
void draw_hardware_knob(juce::Graphics& g, juce::Rectangle<int> area, const Hardware_Control& c,
                        Hardware_Model model, Knob_Cap_Cache& caps);

/** A linear fader as a row of LEDs in a groove, with a light cursor at the value. */
void draw_led_fader(juce::Graphics& g, juce::Rectangle<int> area, const Hardware_Control& c, bool vertical);

/** A drum pad in a button's bounds `r`, lit when on or down; `accent` is the pad colour. */
void draw_hardware_pad(juce::Graphics& g, juce::Rectangle<float> r, bool lit, bool highlighted, bool enabled,
                       juce::Colour accent, Hardware_Model model);

/** Text colour of a button of the hardware skins. `colour` is the button colour the
    look-and-feel passes, `accent` its accent (white for a colour of alpha 0). */
juce::Colour hardware_button_text_colour(bool on, bool is_pad, juce::Colour colour, juce::Colour accent,
                                         Hardware_Model model);
} // namespace nep_gui
