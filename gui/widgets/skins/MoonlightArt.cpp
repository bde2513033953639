/*
 * Draws the pictures of a skin in code and saves them as PNG files: two knob film strips, the
 * back, slot, fill and thumb of vertical and horizontal faders, and a level scale. knob_strip
 * paints the knob once per frame, while paint_picture makes the other pictures by handing a fresh
 * image to one painter function. draw_moonlight_pictures pairs each image with its file name, and
 * write_moonlight_pictures encodes them and writes those whose bytes differ from the file on disk.
 */
#include "gui/widgets/skins/MoonlightArt.h"

#include "gui/widgets/skins/BitmapSkinAssets.h"
#include "gui/widgets/skins/FilmStrip.h"

namespace nep_gui
{
namespace
{
using Images = nep_app::Skin_Images;

namespace moon_palette
{
const juce::Colour clear{ 0x00000000 };
const juce::Colour shadow{ 0x66000000 };
const juce::Colour groove{ 0xff0b0d11 };
const juce::Colour groove_rim{ 0xff2c323c };
const juce::Colour arc{ 0xff8cc8ff };
const juce::Colour arc_glow{ 0x338cc8ff };
const juce::Colour body_light{ 0xff4a5262 };
const juce::Colour body_dark{ 0xff161920 };
const juce::Colour body_rim{ 0xff07080b };
const juce::Colour body_sheen{ 0x30ffffff };
const juce::Colour face_light{ 0xff2f3540 };
const juce::Colour face_dark{ 0xff1c2028 };
const juce::Colour pointer{ 0xffe8f2ff };
const juce::Colour track{ 0xff101318 };
const juce::Colour track_rim{ 0xff303744 };
const juce::Colour slit{ 0xff56657c }; // a light rail in the dark groove, seen at any value
const juce::Colour slit_light{ 0x60c8dcf0 };
const juce::Colour fill_edge{ 0xff3d78b8 };
const juce::Colour fill_core{ 0xffb8defa };
const juce::Colour cap_top{ 0xffdfe4ec };
const juce::Colour cap_bottom{ 0xff8a93a2 };
const juce::Colour cap_rim{ 0xff2a2f38 };
const juce::Colour cap_line{ 0xff3a7fd0 };
const juce::Colour tick{ 0xff6f7e96 };
const juce::Colour tick_major{ 0xffaab8cc };
} // namespace moon_palette

constexpr float sweep_start = -0.75f * juce::MathConstants<float>::pi; // the knob's 270-degree sweep, clockwise from 12 o'clock
constexpr float sweep_end = 0.75f * juce::MathConstants<float>::pi;

// Sizes of the fader pictures; the skin stretches them, so they only set the proportions.
constexpr int track_long = 240, track_across = 24;
// Sizes of the vertical fader's thumb; the horizontal one swaps them and is 40 wide and 60 high.
constexpr int thumb_w = 60, thumb_h = 40;
constexpr int scale_w = 44;

void draw_knob_frame(juce::Graphics& g, float proportion, bool bipolar)
{
    // Sizes are fractions of the frame width, and the knob is centred in the square at the top of
    // the frame. The floor shadow reaches down to 1.08 w, below that square.
    const float w = (float) moonlight_knob_width;
    const juce::Point<float> c{ w / 2.0f, w / 2.0f };

    // Floor shadow in the strip below the knob.
    g.setGradientFill(juce::ColourGradient(moon_palette::shadow, c.x, w * 0.98f, moon_palette::clear, c.x + w * 0.36f,
                                           w * 0.98f, true));
    g.fillEllipse(c.x - w * 0.36f, w * 0.86f, w * 0.72f, w * 0.22f);

    // Value track and arc.
    const float arc_r = w * 0.42f; // with its glow, inside the frame
    // The glow is 1.6 times as thick, 0.112 w, so it reaches out to 0.42 w + 0.056 w = 0.476 w,
    // short of the half width 0.5 w.
    const float arc_thickness = w * 0.07f;
    juce::Path track;
    track.addCentredArc(c.x, c.y, arc_r, arc_r, 0.0f, sweep_start, sweep_end, true);
    const juce::PathStrokeType arc_stroke(arc_thickness, juce::PathStrokeType::curved,
                                          juce::PathStrokeType::rounded);
    g.setColour(moon_palette::groove);
    g.strokePath(track, arc_stroke);

    const float angle = sweep_start + proportion * (sweep_end - sweep_start);
    // A bipolar arc starts at 12 o'clock, a unipolar one at the left end of the sweep. At
    // proportion 0.25 the angle is -67.5 degrees, so the bipolar arc covers -67.5 to 0 and the
    // unipolar one -135 to -67.5. The bipolar angle can lie on either side of the start, hence the
    // min and max below.
    const float from = bipolar ? 0.0f : sweep_start;
    // A value at its start leaves the groove bare.
    if (std::abs(angle - from) > 0.01f)
    {
        juce::Path value;
        value.addCentredArc(c.x, c.y, arc_r, arc_r, 0.0f, std::min(from, angle), std::max(from, angle), true);
        g.setColour(moon_palette::arc_glow);
        g.strokePath(value, juce::PathStrokeType(arc_thickness * 1.6f, juce::PathStrokeType::curved,
                                                 juce::PathStrokeType::rounded));
        g.setColour(moon_palette::arc);
        g.strokePath(value, arc_stroke);
    }

    // Body: shadow, rim, a sheen from above and a flat face.
    const float body_r = w * 0.34f;
    g.setColour(moon_palette::shadow);
    g.fillEllipse(c.x - body_r, c.y - body_r + w * 0.03f, 2.0f * body_r, 2.0f * body_r);
    g.setGradientFill(juce::ColourGradient(moon_palette::body_light, c.x, c.y - body_r, moon_palette::body_dark, c.x,
                                           c.y + body_r, false));
    g.fillEllipse(c.x - body_r, c.y - body_r, 2.0f * body_r, 2.0f * body_r);
    g.setColour(moon_palette::body_rim);
    g.drawEllipse(c.x - body_r, c.y - body_r, 2.0f * body_r, 2.0f * body_r, 1.5f);

    const float face_r = body_r * 0.8f;
    // This gradient runs opposite to the body's, dark at the top, which sets the face off from the
    // ring around it. The sheen after it fades out at the centre and so lights just the upper
    // half.
    g.setGradientFill(juce::ColourGradient(moon_palette::face_dark, c.x, c.y - face_r, moon_palette::face_light, c.x,
                                           c.y + face_r, false));
    g.fillEllipse(c.x - face_r, c.y - face_r, 2.0f * face_r, 2.0f * face_r);
    g.setGradientFill(
        juce::ColourGradient(moon_palette::body_sheen, c.x, c.y - face_r, moon_palette::clear, c.x, c.y, false));
    g.fillEllipse(c.x - face_r, c.y - face_r, 2.0f * face_r, 2.0f * face_r);

    // Pointer from near the centre to the rim.
    juce::Path pointer;
    // getPointOnCircumference measures angles clockwise from 12 o'clock, as addCentredArc does, so
    // the same angle serves the arc and the pointer.
    pointer.startNewSubPath(c.getPointOnCircumference(body_r * 0.3f, angle));
    pointer.lineTo(c.getPointOnCircumference(body_r * 0.92f, angle));
    g.setColour(moon_palette::pointer);
    g.strokePath(pointer, juce::PathStrokeType(w * 0.05f, juce::PathStrokeType::curved,
                                               juce::PathStrokeType::rounded));
}

juce::Image knob_strip(bool bipolar)
{
    juce::Image strip(juce::Image::ARGB, moonlight_knob_width, moonlight_knob_height * film_strip_frames,
                      true);
    juce::Graphics g(strip);
    for (int frame = 0; frame < film_strip_frames; ++frame)
    {
        // setOrigin is relative to the current origin and reduceClipRegion can only narrow the
        // clip. Without restoring the state for each frame the offsets would add up and the third
        // frame would land three heights down instead of two.
        juce::Graphics::ScopedSaveState state(g);
        g.setOrigin(0, frame * moonlight_knob_height);
        // Keeps a frame's shadow and glow out of its neighbours in the strip.
        g.reduceClipRegion(0, 0, moonlight_knob_width, moonlight_knob_height);
        float p = (float) frame / (float) (film_strip_frames - 1);
        // With an even number of frames none falls on 0.5: out of 100, frame 50 would be 50 / 99 =
        // 0.505 and show a short arc. Setting 0.5 gives angle 0 and no arc.
        if (bipolar && frame == film_strip_frames / 2)
            p = 0.5f; // the frame a bipolar knob shows at exactly 0
        draw_knob_frame(g, p, bipolar);
    }
    return strip;
}

/** Pictures drawn upright; the horizontal ones are the same drawn on their side. */
using Painter = void (*)(juce::Graphics&, juce::Rectangle<float>);

juce::Image paint_picture(int w, int h, Painter painter, bool on_side)
{
    // `w` and `h` are the upright sizes, and the painter sees an upright rectangle in both cases.
    // On its side a 24 x 240 track becomes 240 x 24, and its upright point (12, 230) lands at (10,
    // 12).
    juce::Image image(juce::Image::ARGB, on_side ? h : w, on_side ? w : h, true);
    juce::Graphics g(image);
    if (on_side) // upright x becomes the picture's y; the upright bottom is the picture's left
        g.addTransform(juce::AffineTransform(0.0f, -1.0f, (float) h, 1.0f, 0.0f, 0.0f));
    painter(g, juce::Rectangle<float>((float) w, (float) h));
    return image;
}

void paint_back(juce::Graphics& g, juce::Rectangle<float> r)
{
    const auto body = r.reduced(1.0f);
    const float corner = body.getWidth() / 2.0f;
    g.setColour(moon_palette::track);
    g.fillRoundedRectangle(body, corner);
    // The shading darkens the left half only. Laid on its side, the left edge becomes the top, so
    // the horizontal track is shaded from above.
    g.setGradientFill(juce::ColourGradient(moon_palette::shadow, body.getX(), 0.0f, moon_palette::clear,
                                           body.getCentreX(), 0.0f, false));
    g.fillRoundedRectangle(body, corner);
    g.setColour(moon_palette::track_rim);
    g.drawRoundedRectangle(body, corner, 1.0f);
}

void paint_slot(juce::Graphics& g, juce::Rectangle<float> r)
{
    const float w = r.getWidth() * 0.22f;
    // The slit stops half a track width short of each end: 12 px on a track 24 wide, which leaves
    // 216 of the 240.
    const auto slit = juce::Rectangle<float>(w, r.getHeight() - r.getWidth()).withCentre(r.getCentre());
    g.setColour(moon_palette::slit);
    g.fillRoundedRectangle(slit, w / 2.0f);
    g.setColour(moon_palette::slit_light);
    // A thin highlight beside the right edge, shortened at both ends to stay clear of the rounded
    // corners.
    g.fillRect(slit.getRight(), slit.getY() + w, 1.0f, slit.getHeight() - 2.0f * w);
}

void paint_fill(juce::Graphics& g, juce::Rectangle<float> r)
{
    const auto body = r.reduced(r.getWidth() * 0.2f, 1.0f);
    juce::ColourGradient across(moon_palette::fill_edge, body.getX(), 0.0f, moon_palette::fill_edge, body.getRight(),
                                0.0f, false);
    // Both edges share one colour and the middle stop is the light core, so the bar looks round.
    across.addColour(0.5, moon_palette::fill_core);
    g.setGradientFill(across);
    g.fillRoundedRectangle(body, body.getWidth() / 2.0f);
}

// Thumbs stand upright on both fader kinds, lit from above; the grip line runs across the
// fader's direction of travel.
void paint_thumb_cap(juce::Graphics& g, juce::Rectangle<float> r, bool on_side)
{
    // The margins leave room for the shadow, which lies 2.5 px lower. The upright cap ends at y =
    // 36 and its shadow at 38.5 of 40; the other cap ends at 57 and its shadow at 59.5 of 60.
    const auto cap = on_side ? r.reduced(4.0f, 3.0f) : r.reduced(3.0f, 4.0f);
    const float corner = 4.0f;
    g.setColour(moon_palette::shadow);
    g.fillRoundedRectangle(cap.translated(0.0f, 2.5f), corner);
    g.setGradientFill(juce::ColourGradient(moon_palette::cap_top, 0.0f, cap.getY(), moon_palette::cap_bottom, 0.0f,
                                           cap.getBottom(), false));
    g.fillRoundedRectangle(cap, corner);
    g.setColour(moon_palette::cap_rim);
    g.drawRoundedRectangle(cap, corner, 1.2f);
    // The cap's size along the travel is 32 px for both kinds, so the line is 3.84 px thick on
    // either.
    const float line = std::max(2.0f, (on_side ? cap.getWidth() : cap.getHeight()) * 0.12f);
    g.setColour(moon_palette::cap_line);
    g.fillRoundedRectangle(on_side ? cap.withSizeKeepingCentre(line, cap.getHeight() - 10.0f)
                                   : cap.withSizeKeepingCentre(cap.getWidth() - 10.0f, line),
                           line / 2.0f);
}

// Painter is a plain function pointer with no place for the extra flag, so each thumb kind has its
// own wrapper.
void paint_thumb(juce::Graphics& g, juce::Rectangle<float> r)
{
    paint_thumb_cap(g, r, false);
}

void paint_thumb_on_side(juce::Graphics& g, juce::Rectangle<float> r)
{
    paint_thumb_cap(g, r, true);
}

void paint_level_scale(juce::Graphics& g, juce::Rectangle<float> r)
{
    // Ticks on both sides of the track (the track takes the middle, the skin stretches the
    // scale 10 pixels beyond it on each side).
    const int steps = 20;
    const float margin = 2.0f;
    for (int i = 0; i <= steps; ++i)
    {
        // The margin keeps the end ticks whole: at a height of 240 they are centred on y = 2 and y
        // = 238, with 11.8 px from one tick to the next.
        const float y = margin + (r.getHeight() - 2.0f * margin) * (float) i / (float) steps;
        const bool major = i % 5 == 0;
        // At a width of 44 a major tick is 8.8 px long and a minor one 4.84 px, which leaves at
        // least 26.4 px free in the middle.
        const float len = major ? r.getWidth() * 0.2f : r.getWidth() * 0.11f;
        g.setColour(major ? moon_palette::tick_major : moon_palette::tick);
        g.fillRect(0.0f, y - 0.75f, len, 1.5f);
        g.fillRect(r.getRight() - len, y - 0.75f, len, 1.5f);
    }
}

juce::MemoryBlock png_bytes(const juce::Image& image)
{
    // Encoding into memory first lets the caller compare the bytes before it touches the file.
    juce::MemoryOutputStream out;
    juce::PNGImageFormat png;
    png.writeImageToStream(image, out);
    return out.getMemoryBlock();
}
} // namespace

std::vector<Moonlight_Picture> draw_moonlight_pictures()
{
    // Horizontal parts pass the upright sizes and are turned by paint_picture. The horizontal
    // thumb is not turned, as that would move its light from the top to the side; it gets swapped
    // sizes and its own painter instead.
    return {
        { Images::knob_file, knob_strip(false) },
        { Images::knob_bipolar_file, knob_strip(true) },
        { Images::fader_back_file, paint_picture(track_across, track_long, paint_back, false) },
        { Images::fader_slot_file, paint_picture(track_across, track_long, paint_slot, false) },
        { Images::fader_fill_file, paint_picture(track_across, track_long, paint_fill, false) },
        { Images::fader_thumb_file, paint_picture(thumb_w, thumb_h, paint_thumb, false) },
        { Images::level_scale_file, paint_picture(scale_w, track_long, paint_level_scale, false) },
        { Images::fader_back_h_file, paint_picture(track_across, track_long, paint_back, true) },
        { Images::fader_slot_h_file, paint_picture(track_across, track_long, paint_slot, true) },
        { Images::fader_fill_h_file, paint_picture(track_across, track_long, paint_fill, true) },
        { Images::fader_thumb_h_file, paint_picture(thumb_h, thumb_w, paint_thumb_on_side, false) },
    };
}

bool write_moonlight_pictures(const juce::File& folder)
{
    if (!folder.createDirectory())
        return false;
    bool ok = true;
    for (const auto& picture : draw_moonlight_pictures())
    {
        const auto bytes = png_bytes(picture.image);
        const auto file = folder.getChildFile(picture.file);
        juce::MemoryBlock old;
        // A file that already holds the same bytes is left alone, so a repeated call rewrites
        // nothing that is up to date.
        if (file.existsAsFile() && file.loadFileAsData(old) && old == bytes)
            continue;
        // The write stands before `&& ok` so that it still runs after an earlier picture has
        // failed; the other way round, one failure would skip the rest.
        ok = file.replaceWithData(bytes.getData(), bytes.getSize()) && ok;
    }
    return ok;
}
} // namespace nep_gui
