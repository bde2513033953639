#pragma once

// The knob of the hardware-panel skins: a dark body with a shadow, a brushed-metal cap made
// pixel by pixel (kept in a small cache per skin) and a pointer line.
#include <juce_graphics/juce_graphics.h>

#include <list>
#include <map>

namespace nep_gui
{
enum class Hardware_Model
{
    vurarazevi, // ridged knob, small cap, light pointer
    dodazuriri  // large cap, dark pointer
};

/** An n x n cap picture (premultiplied ARGB): concentric brushed metal with a soft light from
    two sides, darker at the rim, anti-aliased edge. `rim_shade` darkens it towards the edge. */
juce::Image make_knob_cap(int n, bool rim_shade);

/** Cap pictures by size, made on first use. Each skin keeps its own; it holds at most
    `max_sizes` pictures and drops the one used longest ago. Message thread only. */
class Knob_Cap_Cache
{
public:
    juce::Image get_cap(int n, bool rim_shade);

    size_t size() const { return caps.size(); }

    static constexpr size_t max_sizes = 8;

private:
    using Key = std::pair<int, bool>;
    std::map<Key, juce::Image> caps;
    std::list<Key> recent; // most recently used first
};

/** Knob angle of position `pos`: a 270-degree sweep centred on 12 o'clock (radians, clockwise). */
float hardware_knob_angle(float pos);

/** Body shadow and body disc of radius `radius` for a knob of side `s`. */
void draw_knob_body_disc(juce::Graphics& g, juce::Point<float> centre, float s, float radius);

/** A pointer line from radius `r1` to `r2` along `angle`. */
void draw_knob_pointer(juce::Graphics& g, juce::Colour colour, juce::Point<float> centre, float s, float r1,
                       float r2, float angle);

/** Body, cap and pointer of `model`'s knob of side `s`. */
void draw_knob_body(juce::Graphics& g, Hardware_Model model, juce::Point<float> centre, float s, float angle,
                    Knob_Cap_Cache& caps);
} // namespace nep_gui
