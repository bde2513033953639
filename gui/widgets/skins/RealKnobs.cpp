#include "gui/widgets/skins/RealKnobs.h"

namespace nep_gui
{
namespace
{
namespace real_palette
{
const juce::Colour disabled{ 0x80606060 };
const juce::Colour track{ 0xff000000 };
const juce::Colour thumb_grey{ 0xff808080 };
const juce::Colour panel{ 0xff202020 };
const juce::Colour panel_bottom{ 0xff101010 };
const juce::Colour pointer{ 0xffe8e8e8 };
const juce::Colour pointer_disabled{ 0xff707070 };
} // namespace real_palette

constexpr float ring_start_offset = 0.2f; // the rings begin a little after the slider's start
constexpr float track_end_offset = 0.25f;

// clang-format off
//                                    fills_bar black_track draws_thumb inner_line text_in_knob panel  thumb colour
const Real_Traits ring_traits{        true,     false,      true,       false,     false,       false, real_palette::thumb_grey };
const Real_Traits black_ring_traits{  true,     true,       false,      false,     true,        true,  std::nullopt };
// clang-format on

float middle_angle(const Knob_Look& k)
{
    return k.rotary_start + (k.rotary_end - k.rotary_start) / 2.0f;
}

/** Start of the value arc of a bipolar knob, or nothing when it shows none. */
std::optional<float> bipolar_arc_start(const Knob_Look& k, Arc_Angles arc)
{
    if (!shows_value_arc(k))
        return std::nullopt;
    if (k.symmetric)
        return middle_angle(k);
    return arc.start + k.zero * (arc.end - arc.start);
}

void fill_pie(juce::Graphics& g, juce::Rectangle<float> r, float from, float to, float inner,
              juce::Colour colour)
{
    juce::Path p;
    p.addPieSegment(r, from, to, inner);
    g.setColour(colour);
    g.fillPath(p);
}

/** The ring face: value ring, pointer tip, then the body over the pointer's base. */
void draw_ring_face(juce::Graphics& g, const Real_Knob_Geometry& geo, const Knob_Look& k, float angle,
                    Arc_Angles arc, const juce::Drawable& body)
{
    const double darken = k.hot ? 1.2 : 1.0;
    const auto value_colour = k.enabled ? k.fill : real_palette::disabled;
    const juce::Rectangle<float> ring{ geo.rx, geo.ry, geo.rw, geo.rw };

    if (!k.bipolar)
        fill_pie(g, ring, k.rotary_start + ring_start_offset, angle, 0.97f, value_colour);
    else if (const auto from = bipolar_arc_start(k, arc))
        fill_pie(g, ring, *from, angle, 0.97f, value_colour);

    auto pointer_colour = real_palette::disabled;
    if (k.enabled)
    {
        // Truncated, with a hair of slack so that 48 / 1.2 stays 40 in floating point.
        auto scaled = [darken](juce::uint8 v) { return (juce::uint8)(v / darken + 1.0e-6); };
        pointer_colour = juce::Colour(scaled(k.fill.getRed()), scaled(k.fill.getGreen()),
                                      scaled(k.fill.getBlue()), k.fill.getAlpha());
    }
    juce::Path pointer;
    pointer.addTriangle(-0.5f * geo.radius, 0.0f, 0.0f, -1.15f * geo.radius, 0.5f * geo.radius, 0.0f);
    g.setColour(pointer_colour);
    g.fillPath(pointer, juce::AffineTransform::rotation(angle).translated(geo.centre_x, geo.centre_y));

    body.draw(g, 1.0f, geo.image_transform);
}

/** The black-ring face: black track, a value arc inside it and a light tick across the ring at
    the value, so that the knob shows where it points at its minimum and at a bipolar zero too;
    the body is not drawn. */
void draw_black_ring_face(juce::Graphics& g, const Real_Knob_Geometry& geo, const Knob_Look& k, float angle,
                          Arc_Angles arc)
{
    const juce::Rectangle<float> ring{ geo.rx, geo.ry, geo.rw, geo.rw };
    fill_pie(g, ring, k.rotary_start + ring_start_offset, k.rotary_end - track_end_offset, 0.8f,
             real_palette::track);

    const auto value_colour = k.enabled ? k.fill : real_palette::disabled;
    const auto inset = ring.reduced(2.2f);
    if (!k.bipolar)
    {
        if (k.pos != 0.0f)
            fill_pie(g, inset, k.rotary_start + ring_start_offset, angle, 0.92f, value_colour);
    }
    else if (const auto from = bipolar_arc_start(k, arc))
        fill_pie(g, inset, *from, angle, 0.92f, value_colour);

    const float half_width = juce::jmax(0.04f, 1.5f / geo.radius); // about 3 pixels wide
    fill_pie(g, ring, angle - half_width, angle + half_width, 0.72f,
             k.enabled ? real_palette::pointer : real_palette::pointer_disabled);
}
} // namespace

Arc_Angles real_angles(Real_Face face, bool bipolar)
{
    if (face == Real_Face::ring_and_tip && bipolar)
        return { 3.76991f, 8.79646f };
    return { 4.04697f, 8.51941f };
}

const Real_Traits& real_traits(Real_Face face)
{
    return face == Real_Face::ring_and_tip ? ring_traits : black_ring_traits;
}

Real_Knob_Geometry real_knob_geometry(juce::Rectangle<int> area, juce::Rectangle<float> image_bounds)
{
    Real_Knob_Geometry geo{};
    const int w = area.getWidth(), h = area.getHeight();
    geo.side = std::min(w, h);
    geo.radius = (float) (geo.side / 2 - 2);
    geo.centre_x = (float) area.getX() + (float) w / 2.0f;
    geo.centre_y = (float) area.getY() + (float) h / 2.0f;
    geo.rx = geo.centre_x - geo.radius;
    geo.ry = geo.centre_y - geo.radius;
    geo.rw = 2.0f * geo.radius;

    const float inner = (float) (geo.side - 14);
    const juce::Rectangle<float> target{ (float) (area.getX() + 7 + (w - geo.side) / 2),
                                         (float) (area.getY() + 7 + (h - geo.side) / 2), inner, inner };
    if (!image_bounds.isEmpty() && inner > 0.0f)
        geo.image_transform = juce::AffineTransform::translation(-image_bounds.getX(), -image_bounds.getY())
                                  .scaled(inner / image_bounds.getWidth(), inner / image_bounds.getHeight())
                                  .translated(target.getX(), target.getY());
    else
        geo.image_transform = juce::AffineTransform::scale(0.0f); // nothing to show in a tiny knob
    return geo;
}

bool draw_real_knob(juce::Graphics& g, juce::Rectangle<int> area, const Knob_Look& knob,
                    const juce::Drawable* body, Real_Face face)
{
    if (body == nullptr)
        return false;
    const auto geo = real_knob_geometry(area, body->getDrawableBounds());
    if (geo.radius <= 1.0f)
        return true; // too small for a ring: drawn as nothing, like the vector knobs
    const auto arc = real_angles(face, knob.bipolar);
    const float angle = arc.start + knob.pos * (arc.end - arc.start);
    if (face == Real_Face::ring_and_tip)
        draw_ring_face(g, geo, knob, angle, arc, *body);
    else
        draw_black_ring_face(g, geo, knob, angle, arc);
    return true;
}

void draw_black_ring_fader_tick(juce::Graphics& g, juce::Rectangle<float> track, float pos, bool vertical,
                                bool enabled)
{
    constexpr float thickness = 3.0f, overhang = 3.0f;
    const auto tick = vertical ? juce::Rectangle<float>(track.getX() - overhang, pos - thickness / 2,
                                                        track.getWidth() + 2 * overhang, thickness)
                               : juce::Rectangle<float>(pos - thickness / 2, track.getY() - overhang,
                                                        thickness, track.getHeight() + 2 * overhang);
    // A dark edge, so that the light tick shows on a light value bar too.
    g.setColour(real_palette::track);
    g.fillRect(tick.expanded(1.0f));
    g.setColour(enabled ? real_palette::pointer : real_palette::pointer_disabled);
    g.fillRect(tick);
}

void draw_real_dark_panel(juce::Graphics& g, juce::Rectangle<int> bounds, juce::Rectangle<int> inner,
                          bool is_section)
{
    if (is_section)
    {
        const auto cx = (float) bounds.getCentreX();
        g.setGradientFill(juce::ColourGradient(real_palette::panel, cx, (float) bounds.getY(),
                                               real_palette::panel_bottom, cx, (float) bounds.getBottom(), false));
    }
    else
        g.setColour(real_palette::panel);
    g.fillRect(inner);
}
} // namespace nep_gui
