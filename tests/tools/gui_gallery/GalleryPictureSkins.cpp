// The picture skins' knobs and faders at a few values: the Real faces, the bitmap skin (with
// the pictures the build draws) and the two hardware panels.
#include "Gallery.h"

#include "app/UserFolders.h"
#include "gui/widgets/skins/BitmapFaders.h"
#include "gui/widgets/skins/FilmStrip.h"
#include "gui/widgets/skins/HardwareLeds.h"
#include "gui/widgets/skins/KnobImageSvg.h"
#include "gui/widgets/skins/MoonlightArt.h"
#include "gui/widgets/skins/RealKnobs.h"

namespace
{
using namespace nep_gui;

const juce::Colour panel{ 0xff2b2e33 };
const juce::Colour label{ 0xffc8ccd2 };
const juce::Colour accent{ 0xff4fb3ff };

constexpr int knob = 56;
constexpr int gap = 14;
constexpr int label_height = 16;

/** One knob per column: unipolar at 0, 0.3, 0.75 and 1, bipolar at the centre, low and high. */
struct Column
{
    const char* text;
    // Fraction of the whole travel from 0 to 1, for bipolar columns too, so their centre is 0.5
    // and not 0.
    float pos;
    bool bipolar;
};
// The drawing loops and knob_row_width count seven columns as a literal 7, so a column added or
// removed here means changing each of them as well.
const Column columns[] = { { "0", 0.0f, false },   { "30%", 0.3f, false },  { "75%", 0.75f, false },
                           { "max", 1.0f, false }, { "+/- 0", 0.5f, true }, { "-40", 0.1f, true },
                           { "+40", 0.9f, true } };

juce::Rectangle<int> knob_cell(int i)
{
    // Cells sit 70 pixels apart (56 for the knob, 14 for the gap): cell 0 starts at x = 14 and
    // cell 6 at x = 434.
    return { gap + i * (knob + gap), gap, knob, knob };
}

void caption(juce::Graphics& g, juce::Rectangle<int> cell, const juce::String& text)
{
    g.setColour(label);
    g.setFont(12.0f);
    // The text box is 6 pixels wider than the knob on both sides. That makes 68 pixels, still
    // under the 70 pixel step, so neighbouring captions never overlap.
    g.drawText(text, cell.getX() - 6, cell.getBottom() + 12, cell.getWidth() + 12, label_height,
               juce::Justification::centred);
}

juce::Image canvas(int width, int height, juce::Colour fill)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    juce::Graphics g(image);
    g.fillAll(fill);
    // A juce::Image is a counted handle to its pixels, so returning it copies no picture. The
    // Graphics used for the fill is gone before the caller opens its own on the same image.
    return image;
}

constexpr int knob_row_width = gap + 7 * (knob + gap);
// Works out to 112: the knob ends at 70, its caption runs from 82 to 98, and one gap closes the
// row. The skins with faders use this as the top of their second block.
constexpr int knob_row_height = gap + knob + 12 + label_height + gap;

void real_knobs(tonvane_gallery::Gallery& gallery, Real_Face face, const juce::String& name)
{
    // Has to outlive the loop, which passes each knob a plain pointer to the drawing.
    const auto body = load_svg(embedded_knob_svg());
    auto image = canvas(knob_row_width, knob_row_height, panel);
    juce::Graphics g(image);
    // Painted before the knobs because it covers the whole image; the other face stays on the
    // plain panel colour.
    if (face == Real_Face::black_ring)
        draw_real_dark_panel(g, image.getBounds(), image.getBounds(), true);
    for (int i = 0; i < 7; ++i)
    {
        Knob_Look look;
        look.pos = columns[i].pos;
        look.bipolar = columns[i].bipolar;
        look.fill = accent;
        look.hot = i == 2;
        draw_real_knob(g, knob_cell(i), look, body.get(), face);
        caption(g, knob_cell(i), columns[i].text);
    }
    gallery.save(name, image);
}

void bitmap_skin(tonvane_gallery::Gallery& gallery)
{
    // The loader looks in the shared assets folder first; the gallery runs with its own HOME.
    const auto folder = nep_app::Skin_Images::assets_root().getChildFile("Moonlight");
    // Has to come before make_moonlight, so that the pictures are already in the folder when the
    // loader looks there.
    write_moonlight_pictures(folder);
    auto set = nep_app::Skin_Images::make_moonlight(false);

    const int fader_w = 30, fader_h = 150, h_fader_w = 180, h_fader_h = 30;
    const int width = knob_row_width;
    const int height = knob_row_height + fader_h + 2 * gap + label_height;
    auto image = canvas(width, height, panel);
    juce::Graphics g(image);
    for (int i = 0; i < 7; ++i)
    {
        const auto cell = knob_cell(i);
        const double min = columns[i].bipolar ? -64.0 : 0.0, max = columns[i].bipolar ? 63.0 : 127.0;
        // The centre needs its own case because -64 to 63 is not symmetric: 0.5 would give -64 +
        // 0.5 * 127 = -0.5 instead of 0. Comparing floats with == works here since 0.5 is exact
        // and comes straight from the table. Other columns scale plainly, so 0.3 gives 38.1 of
        // 127.
        const double value =
            columns[i].pos == 0.5f && columns[i].bipolar ? 0.0 : min + columns[i].pos * (max - min);
        draw_film_strip_knob(g, cell, set, { value, min, max, columns[i].bipolar, true });
        caption(g, cell, columns[i].text);
    }

    const int top = knob_row_height;
    const double values[] = { 0.0, 40.0, 100.0 };
    for (int i = 0; i < 3; ++i)
    {
        const juce::Rectangle<int> cell{ gap + i * (fader_w + 2 * gap), top, fader_w, fader_h };
        Bitmap_Fader f;
        f.value = values[i];
        f.max = 100.0;
        f.thumb_radius = std::min(12, fader_w / 2);
        // The three upright faders differ on purpose: the first is plain, the second has the level
        // scale and the third is drawn disabled.
        f.level_scale = i == 1;
        f.enabled = i != 2;
        draw_bitmap_fader_background(g, cell, set, f);
        draw_bitmap_fader_thumb(g, cell, set, f);
    }
    for (int i = 0; i < 3; ++i)
    {
        // Starts at x = 188, clear of the last upright fader, which ends at 160. Rows are 44
        // pixels apart, and the third ends at 240 on a canvas 306 high.
        const juce::Rectangle<int> cell{ 3 * (fader_w + 2 * gap) + gap, top + 10 + i * (h_fader_h + gap),
                                         h_fader_w, h_fader_h };
        Bitmap_Fader f;
        f.horizontal = true;
        f.bipolar = i == 2;
        f.value = values[i];
        f.max = 100.0;
        f.thumb_radius = std::min(12, h_fader_h / 2);
        const float inset = (float) f.thumb_radius;
        // A pixel position, not a fraction. The travel is shortened by the thumb radius at both
        // ends: with radius 12 it is 180 - 24 = 156 pixels, so value 40 lands at 188 + 12 + 0.4 *
        // 156 = 262.4. The bipolar fader is put at a quarter of the travel whatever its value.
        f.pos = (float) cell.getX() + inset +
                (float) (i == 2 ? 0.25 : values[i] / 100.0) * ((float) cell.getWidth() - 2 * inset);
        draw_bitmap_fader_background(g, cell, set, f);
        draw_bitmap_fader_thumb(g, cell, set, f);
    }
    gallery.save("picture_skins_4_bitmap", image);
}

void hardware_skin(tonvane_gallery::Gallery& gallery, Hardware_Model model, const juce::String& name)
{
    // One cache serves all the knobs of a picture, and each model starts with an empty one.
    Knob_Cap_Cache caps;
    const int width = knob_row_width;
    const int height = knob_row_height + 150 + 2 * gap + 60;
    auto image = canvas(width, height, juce::Colour(0xff1b1c1f));
    juce::Graphics g(image);
    for (int i = 0; i < 7; ++i)
    {
        Hardware_Control c;
        c.pos = columns[i].pos;
        c.bipolar = columns[i].bipolar;
        // Bipolar controls take the middle of the travel as their zero, the others the low end.
        // The faders below follow the same rule, with the last two of the five bipolar.
        c.zero = c.bipolar ? 0.5f : 0.0f;
        c.led = accent;
        draw_hardware_knob(g, knob_cell(i), c, model, caps);
        caption(g, knob_cell(i), columns[i].text);
    }

    const int top = knob_row_height;
    const float fader_values[] = { 0.0f, 0.4f, 1.0f, 0.5f, 0.8f };
    for (int i = 0; i < 5; ++i)
    {
        Hardware_Control c;
        c.pos = fader_values[i];
        c.bipolar = i >= 3;
        c.zero = c.bipolar ? 0.5f : 0.0f;
        c.led = accent;
        c.enabled = i != 2;
        draw_led_fader(g, { gap + i * 30, top, 16, 150 }, c, true);
    }
    Hardware_Control h;
    h.pos = 0.65f;
    h.led = accent;
    draw_led_fader(g, { gap + 170, top, 200, 16 }, h, false);

    const juce::Colour pads[] = { juce::Colour(0xffff8a3d), accent, juce::Colour(0xff7ddc6a) };
    for (int i = 0; i < 3; ++i)
    {
        // Pads start at x = 184, 254 and 324, under the level fader, which ends 24 pixels above
        // them.
        const juce::Rectangle<float> r{ (float) (gap + 170 + i * 70), (float) (top + 40), 60.0f, 60.0f };
        draw_hardware_pad(g, r, i != 1, i == 2, true, pads[i], model);
        // As the look-and-feel asks: a lit pad passes no colour of its own.
        g.setColour(
            hardware_button_text_colour(i != 1, true, juce::Colours::transparentBlack, pads[i], model));
        g.setFont(13.0f);
        g.drawText(juce::String("PAD ") + juce::String(i + 1), r, juce::Justification::centred);
    }
    gallery.save(name, image);
}

void render(tonvane_gallery::Gallery& gallery)
{
    real_knobs(gallery, Real_Face::ring_and_tip, "picture_skins_2_real_ring");
    real_knobs(gallery, Real_Face::black_ring, "picture_skins_3_real_black_ring");
    bitmap_skin(gallery);
    hardware_skin(gallery, Hardware_Model::vurarazevi, "picture_skins_5_hardware_vurarazevi");
    hardware_skin(gallery, Hardware_Model::dodazuriri, "picture_skins_6_hardware_dodazuriri");
}

static tonvane_gallery::Gallery_Case c{ "picture_skins", render };
} // namespace
