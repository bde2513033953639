/*
 * Draws a knob by copying one frame of a vertical film strip, and paints the colour under a mapped
 * slider. For a knob, the value picks the frame, the frame its source rectangle, and the area and
 * the entry's scale the destination. The mapping fill is separate and reads its settings from the
 * slider through `laf_keys`.
 */
#include "gui/widgets/skins/FilmStrip.h"

#include "gui/widgets/LookAndFeelKeys.h"

#include <cmath>

namespace nep_gui
{
namespace
{
const juce::Colour unmapped_grey{ 0xff555555 };
} // namespace

int film_strip_frame(double value, double min, double max, bool bipolar)
{
    // The centre needs its own case: 0 on -1..1 would give 63.5, cut to 63, not 64.
    if (bipolar && value == 0.0)
        return film_strip_frames / 2;
    const double range = max - min;
    if (!(range > 0.0) || !std::isfinite(value))
        return 0;
    const double frame = (value - min) / range * (film_strip_frames - 1);
    return juce::jlimit(0, film_strip_frames - 1, (int) frame);
}

juce::Rectangle<int> film_strip_source(const juce::Image& strip, int frame)
{
    // Rows left over by the division are ignored. A strip under 128 pixels high gives empty
    // frames, which `draw_film_strip_knob` skips.
    const int frame_height = strip.getHeight() / film_strip_frames;
    return { 0, frame * frame_height, strip.getWidth(), frame_height };
}

juce::Rectangle<int> film_strip_knob_bounds(juce::Rectangle<int> area, float scale)
{
    const int w = area.getWidth(), h = area.getHeight();
    const int s = std::min(w, h);
    // Only the height is scaled, after centring: a 60 x 40 area at scale 1.5 gives a knob 40 x 60
    // at offset (10, 0), reaching below the area.
    return { area.getX() + (w - s) / 2, area.getY() + (h - s) / 2, s, (int) ((float) s * scale) };
}

bool draw_film_strip_knob(juce::Graphics& g, juce::Rectangle<int> area, nep_app::Skin_Images& images,
                          const Film_Strip_Knob& knob)
{
    auto* entry = images.first_knob();
    if (entry == nullptr || !entry->image.isValid())
        return false;

    const auto& strip = knob.bipolar && entry->image_bipolar.isValid() ? entry->image_bipolar : entry->image;
    const auto source =
        film_strip_source(strip, film_strip_frame(knob.value, knob.min, knob.max, knob.bipolar));
    const auto dest = film_strip_knob_bounds(area, entry->scale);
    // Nothing to draw still counts as handled; false is kept for a missing knob or picture.
    if (source.isEmpty() || dest.isEmpty())
        return true;

    // The layer fades the whole picture and must be closed below under the same condition.
    if (!knob.enabled)
        g.beginTransparencyLayer(bitmap_disabled_opacity);
    g.drawImage(strip, dest.getX(), dest.getY(), dest.getWidth(), dest.getHeight(), source.getX(),
                source.getY(), source.getWidth(), source.getHeight());
    if (!knob.enabled)
        g.endTransparencyLayer();
    return true;
}

void fill_mapping(juce::Graphics& g, juce::Slider& slider)
{
    const int kind = laf_keys::get_int(slider, laf_keys::mapping_kind, -1);
    if (kind < 0)
        return;
    if (const auto fill = mapping_fill_colour(kind, laf_keys::get_flag(slider, laf_keys::mapping_on),
                                              laf_keys::get_colour(slider, laf_keys::mapping_colour)))
    {
        g.setColour(*fill);
        g.fillRect(slider.getLocalBounds());
    }
}

std::optional<juce::Colour> mapping_fill_colour(int kind, bool flag_on, juce::Colour mapping_colour)
{
    if (kind == 6)
        return std::nullopt;
    // Other kinds ignore the flag: kind 4 keeps its mapping colour even when it is off.
    const bool greys_when_off = kind == 1 || kind == 2 || kind == 3 || kind == 9;
    if (greys_when_off && !flag_on)
        return unmapped_grey;
    return mapping_colour;
}
} // namespace nep_gui
