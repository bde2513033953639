/*
 * Paints the knob of the hardware skins from back to front: shadow and body disc, ridges for one
 * of the models, the metal cap, then the pointer line. The cap is computed pixel by pixel, so
 * draw_cap fetches it through the cache, which calls make_knob_cap only for a size and shading it
 * does not hold. Radii are fractions of the knob side `s`, so the knob scales as a whole, apart
 * from minimum line widths.
 */
#include "gui/widgets/skins/KnobCap.h"

#include <cmath>
#include <cstdint>

namespace nep_gui
{
namespace
{
namespace cap_palette
{
const juce::Colour shadow{ 0x8c000000 };
const juce::Colour body_top{ 0xff3a3a3c };
const juce::Colour body_bottom{ 0xff0c0c0d };
const juce::Colour ridge{ 0x17ffffff };
const juce::Colour cap_outline{ 0x99000000 };
const juce::Colour light_pointer{ 0xffe6e6e6 };
const juce::Colour dark_pointer{ 0xff121212 };
} // namespace cap_palette


/** A small hash of the ring a pixel lies on, spread to 0..1: fine concentric grain. */
float ring_grain(float d)
{
    // Each ring is 2/3 px wide: d = 10.0 and d = 10.5 both give 15, d = 10.7 gives 16. The result
    // depends on the distance alone, so a cap comes out the same each time it is made.
    auto k = (std::uint32_t)(int) (1.5f * d);
    k *= 0x9e3779b1u;
    k ^= k >> 13;
    k *= 0x5bd1e995u;
    k ^= k >> 15;
    return (float) (k & 0xffffu) / 65535.0f;
}

juce::Point<float> on_angle(juce::Point<float> centre, float radius, float angle)
{
    return { centre.x + radius * std::sin(angle), centre.y - radius * std::cos(angle) };
}

void draw_cap(juce::Graphics& g, juce::Point<float> centre, float s, float c, bool rim_shade,
              Knob_Cap_Cache& caps)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // Counted in physical pixels: a cap of radius 20 at a display scale of 2 is made 80 px wide
    // and stays sharp.
    const int m = std::max(1, juce::roundToInt(2.0f * c * scale));
    const auto cap = caps.get_cap(m, rim_shade);
    const juce::Rectangle<float> square{ centre.x - c, centre.y - c, 2.0f * c, 2.0f * c };
    g.drawImage(cap, square, juce::RectanglePlacement::stretchToFit);
    g.setColour(cap_palette::cap_outline);
    g.drawEllipse(square, std::max(0.008f * s, 1.0f));
}
} // namespace

juce::Image make_knob_cap(int n, bool rim_shade)
{
    // The image starts out transparent, which the pixels skipped outside the disc rely on. For n
    // of 0 or less it is a single clear pixel.
    juce::Image image(juce::Image::ARGB, std::max(n, 1), std::max(n, 1), true);
    const float big_r = (float) n / 2.0f;
    juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
        {
            const float dx = (float) i + 0.5f - big_r, dy = (float) j + 0.5f - big_r;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d > big_r)
                continue;
            const float a = std::atan2(dy, dx);
            // The cosine goes round twice per turn, so the light peaks at the upper left and lower
            // right and is lowest on the other diagonal. It fades to a plain 0.58 at the centre,
            // where the angle jumps from pixel to pixel.
            float v = 0.58f + 0.26f * std::cos(2.0f * a + 1.5f * juce::MathConstants<float>::pi) * std::min(d / (0.35f * big_r), 1.0f);
            v += (ring_grain(d) - 0.5f) * 0.035f;
            if (rim_shade)
                v *= 1.0f - 0.12f * (d / big_r) * (d / big_r);
            if (d > 0.9f * big_r)
                v *= 0.82f;
            v = juce::jlimit(0.0f, 1.0f, v);
            // The last pixel before the edge fades out: 0.3 px inside it the alpha is 0.3.
            const float alpha = juce::jlimit(0.0f, 1.0f, big_r - d);
            const auto colour = juce::Colour::fromFloatRGBA(0.97f * v, 0.98f * v, v, alpha);
            pixels.setPixelColour(i, j, colour); // stores premultiplied
        }
    return image;
}

juce::Image Knob_Cap_Cache::get_cap(int n, bool rim_shade)
{
    const Key key{ n, rim_shade };
    recent.remove(key);
    recent.push_front(key);
    if (auto found = caps.find(key); found != caps.end())
        return found->second;
    // The new key is already at the front of `recent`, which is now one longer than `caps`, so the
    // back is the oldest picture and not the one about to be made. Both containers must lose the
    // same key.
    if (caps.size() >= max_sizes)
    {
        caps.erase(recent.back());
        recent.pop_back();
    }
    return caps[key] = make_knob_cap(n, rim_shade);
}

float hardware_knob_angle(float pos)
{
    return pos * 1.5f * juce::MathConstants<float>::pi - 0.75f * juce::MathConstants<float>::pi;
}

void draw_knob_body_disc(juce::Graphics& g, juce::Point<float> centre, float s, float radius)
{
    g.setColour(cap_palette::shadow);
    // For s = 100 the shadow's radius is 1.5 px larger than the body's and its centre 3 px lower.
    g.fillEllipse(centre.x - radius - 0.015f * s, centre.y - radius + 0.015f * s, 2.0f * radius + 0.03f * s,
                  2.0f * radius + 0.03f * s);
    g.setGradientFill(juce::ColourGradient(cap_palette::body_top, centre.x, centre.y - radius,
                                           cap_palette::body_bottom, centre.x, centre.y + radius, false));
    g.fillEllipse(centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
}

void draw_knob_pointer(juce::Graphics& g, juce::Colour colour, juce::Point<float> centre, float s, float r1,
                       float r2, float angle)
{
    juce::Path line;
    line.startNewSubPath(on_angle(centre, r1, angle));
    line.lineTo(on_angle(centre, r2, angle));
    g.setColour(colour);
    g.strokePath(line, juce::PathStrokeType(std::max(0.035f * s, 1.5f), juce::PathStrokeType::curved,
                                            juce::PathStrokeType::rounded));
}

void draw_knob_body(juce::Graphics& g, Hardware_Model model, juce::Point<float> centre, float s, float angle,
                    Knob_Cap_Cache& caps)
{
    const float big_r = 0.36f * s;
    if (model == Hardware_Model::vurarazevi)
    {
        // For s = 100 the body radius is 36 and the cap's 26.6; the pointer runs from 27.2 to
        // 34.2, on the ridged ring outside the cap.
        const float c = 0.74f * big_r;
        draw_knob_body_disc(g, centre, s, big_r);
        g.setColour(cap_palette::ridge);
        for (int k = 0; k < 20; ++k)
        {
            // The ridges stand 18 degrees apart and do not turn with `angle`.
            const float a = (float) k * 2.0f * juce::MathConstants<float>::pi / 20.0f;
            g.drawLine(juce::Line<float>(on_angle(centre, 1.04f * c, a), on_angle(centre, 0.97f * big_r, a)),
                       std::max(0.008f * s, 1.0f));
        }
        draw_cap(g, centre, s, c, false, caps);
        draw_knob_pointer(g, cap_palette::light_pointer, centre, s, 1.02f * c, 0.95f * big_r, angle);
        return;
    }
    const float c = 0.9f * big_r;
    draw_knob_body_disc(g, centre, s, big_r);
    draw_cap(g, centre, s, c, true, caps);
    // Here the pointer lies on the cap itself, so it has to be drawn after it.
    draw_knob_pointer(g, cap_palette::dark_pointer, centre, s, 0.45f * c, 0.92f * c, angle);
}
} // namespace nep_gui
