/*
 * Turns a fader's value or pixel position into track, fill and thumb rectangles and stretches the
 * set's pictures into them. The geometry functions draw nothing and build on each other: the
 * vertical fill is measured on the track, and the track and thumb share one thumb height.
 * Background and thumb are drawn by separate calls, the background first, since the thumb lies
 * over it. Vertical faders are placed from `value`, horizontal ones from `pos`. Both drawing calls
 * use the first slider record only.
 */
#include "gui/widgets/skins/BitmapFaders.h"

#include "gui/widgets/skins/FilmStrip.h"

#include <cmath>

namespace nep_gui
{
using Images = nep_app::Skin_Images;

namespace
{
int track_thickness(const Bitmap_Fader& f)
{
    return std::max(f.thumb_radius - 2, 0);
}

int thumb_size(const Bitmap_Fader& f)
{
    return f.thumb_radius + 4;
}

// Background and thumb both ask here, so they accept or refuse a picture set together. The
// vertical back picture is required for horizontal faders too.
const Images::Slider* usable_record(const Images& images)
{
    if (images.sliders.empty() || !images.sliders.front()[Images::back].isValid())
        return nullptr;
    return &images.sliders.front();
}

void stretch(juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> r)
{
    if (image.isValid() && !r.isEmpty())
        g.drawImage(image, r.toFloat(), juce::RectanglePlacement::stretchToFit);
}

void stretch(juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> r)
{
    if (image.isValid() && !r.isEmpty())
        g.drawImage(image, r, juce::RectanglePlacement::stretchToFit);
}

/** Pixel row of `value` on T (T's top at the maximum). */
int value_row(juce::Rectangle<int> t, const Bitmap_Fader& f)
{
    // Divides by the range, so the caller must have ruled out an empty one, as `bitmap_fill` does.
    // With T at y 10, 100 high, and a range of 0..127, the value 127 gives row 10 and 0 gives row
    // 110.
    return (int) ((double) t.getY() + t.getHeight() * (f.max - f.value) / (f.max - f.min));
}

void draw_vertical_background(juce::Graphics& g, juce::Rectangle<int> a, const Images::Slider& s,
                              const Bitmap_Fader& f)
{
    const auto t = bitmap_track(a, f);
    const auto& strip = s[Images::vertical_strip];
    if (!strip.isValid())
    {
        stretch(g, s[Images::back], t);
        stretch(g, s[Images::slot], t);
    }
    // The scale is drawn before the strip frame or the fill, so that it stays beneath them.
    const bool scale_shown = f.level_scale && s[Images::level_scale].isValid();
    if (scale_shown)
        stretch(g, s[Images::level_scale], bitmap_level_scale_area(t));

    if (strip.isValid())
    {
        // Passing false keeps the frame linear in the value for bipolar faders too. The frame
        // replaces back, slot and fill, hence the return below.
        const auto source = film_strip_source(strip, film_strip_frame(f.value, f.min, f.max, false));
        g.drawImage(strip, 0, 0, source.getWidth(), source.getHeight(), source.getX(), source.getY(),
                    source.getWidth(), source.getHeight());
        return;
    }

    const auto& fill = f.enabled ? s[Images::fill] : s[Images::fill_dimmed];
    if (s[Images::fill].isValid())
        if (const auto r = bitmap_fill(t, f, scale_shown))
            stretch(g, fill, *r);
}

void draw_horizontal_background(juce::Graphics& g, juce::Rectangle<int> a, const Images::Slider& s,
                                const Bitmap_Fader& f)
{
    const auto row = bitmap_track_h(a, f);
    stretch(g, s[Images::back_h], row);
    stretch(g, s[Images::slot_h], row);
    if (!s[Images::fill_h].isValid())
        return;
    if (const auto r = bitmap_fill_h(a, f))
        stretch(g, f.enabled ? s[Images::fill_h] : s[Images::fill_dimmed_h], *r);
}
} // namespace

int bitmap_thumb_height(int h)
{
    // A height of 20 gives 8, raised to 10; 50 gives 20; 200 gives 80, cut to 40.
    return juce::jlimit(10, 40, (int) (0.4 * h));
}

juce::Rectangle<int> bitmap_track(juce::Rectangle<int> a, const Bitmap_Fader& f)
{
    const int tw = track_thickness(f);
    const int th = bitmap_thumb_height(a.getHeight());
    // The shift of the top is taken back in the height, so the track ends at the area's bottom
    // edge. A 200 high area has a 40 high thumb and a track from 10 to 200; a 10 high thumb puts
    // the top 5 pixels above the area.
    return { a.getX() + a.getWidth() / 2 - tw / 2, a.getY() + th / 2 - 10, tw, a.getHeight() - th / 2 + 10 };
}

juce::Rectangle<int> bitmap_level_scale_area(juce::Rectangle<int> t)
{
    return { t.getX() - 10, t.getY() + 8, t.getWidth() + 20, t.getHeight() - 16 };
}

std::optional<juce::Rectangle<int>> bitmap_fill(juce::Rectangle<int> t, const Bitmap_Fader& f,
                                                bool level_scale_shown)
{
    // Written as a negated comparison so that a NaN range is refused as well; a value that is not
    // finite must not reach the cast to int.
    if (!(f.max - f.min > 0.0) || !std::isfinite(f.value))
        return std::nullopt;
    // With the scale shown, the fill stops at the scale's lower edge, which
    // `bitmap_level_scale_area` insets by the same 8 pixels. A value row below that edge gives
    // height 0, which `stretch` skips.
    const int bottom = t.getBottom() - (level_scale_shown ? 8 : 0);
    const int y0 = juce::jlimit(t.getY(), t.getBottom(), value_row(t, f));
    if (!f.bipolar)
        return juce::Rectangle<int>(t.getX(), y0, t.getWidth(), std::max(bottom - y0, 0));

    const double lo = std::abs(f.min), hi = std::abs(f.max);
    // The zero point lies `hi / (lo + hi)` of the way down: for -20..60 on a track 80 high that is
    // 60 pixels, the row `value_row` gives for 0.
    const int zero =
        lo == hi ? t.getY() + t.getHeight() / 2 : t.getY() + (int) (t.getHeight() * hi / (lo + hi));
    return juce::Rectangle<int>::leftTopRightBottom(t.getX(), std::min(zero, y0), t.getRight(),
                                                    std::max(zero, y0));
}

std::optional<juce::Rectangle<float>> bitmap_thumb(juce::Rectangle<int> a, const Bitmap_Fader& f)
{
    // The thumb moves in whole units: on 0..1 a value of 0.5 counts as 0 and sits at the bottom.
    const int m = (int) f.min, big_m = (int) f.max, v = (int) f.value;
    if (big_m - m == 0)
        return std::nullopt;
    const int size = thumb_size(f);
    const int th = bitmap_thumb_height(a.getHeight());
    const int travel = (int) ((float) a.getHeight() - (float) th / 2.0f - 5.0f);
    // Multiplying first keeps the integer division useful. In an area 100 high the travel is 75,
    // and 64 on 0..127 gives 75 * 63 / 127 = 37; dividing first would give 0.
    const float top = (float) a.getY() + (float) (travel * (big_m - v) / (big_m - m));
    return juce::Rectangle<float>((float) a.getX() + (float) a.getWidth() / 2.0f - 1.5f * (float) size + 0.5f,
                                  top, 3.0f * (float) size, (float) th);
}

juce::Rectangle<int> bitmap_track_h(juce::Rectangle<int> a, const Bitmap_Fader& f)
{
    const int tw = track_thickness(f);
    return { a.getX(), a.getY() + a.getHeight() / 2 - tw / 2, a.getWidth(), tw };
}

std::optional<juce::Rectangle<int>> bitmap_fill_h(juce::Rectangle<int> a, const Bitmap_Fader& f)
{
    const auto row = bitmap_track_h(a, f);
    const int tw = row.getHeight();
    if (!f.bipolar)
    {
        // The fill ends half a track thickness before the thumb position. At thumb radius 8 the
        // track is 6 thick, so a position 50 pixels in gives width 47, and 2 pixels in gives -1
        // and no fill.
        const int width = (int) (f.pos - (float) a.getX() - (float) tw / 2.0f);
        if (width < 0)
            return std::nullopt;
        return juce::Rectangle<int>(a.getX(), row.getY(), width, tw);
    }
    // The bipolar fill starts at the middle of the area whatever the range is, unlike the vertical
    // one.
    const int centre = a.getX() + a.getWidth() / 2;
    const int thumb = (int) f.pos;
    return juce::Rectangle<int>(std::min(centre, thumb), row.getY(), std::abs(thumb - centre), tw);
}

juce::Rectangle<int> bitmap_thumb_h(juce::Rectangle<int> a, const Bitmap_Fader& f)
{
    const int size = thumb_size(f);
    return { (int) (f.pos - (float) size / 2.0f),
             (int) ((float) a.getY() + (float) a.getHeight() / 2.0f - (float) size + 0.5f), size, 2 * size };
}

bool draw_bitmap_fader_background(juce::Graphics& g, juce::Rectangle<int> area, const Images& images,
                                  const Bitmap_Fader& fader)
{
    const auto* record = usable_record(images);
    if (record == nullptr)
        return false;
    if (fader.horizontal)
        draw_horizontal_background(g, area, *record, fader);
    else
        draw_vertical_background(g, area, *record, fader);
    return true;
}

bool draw_bitmap_fader_thumb(juce::Graphics& g, juce::Rectangle<int> area, const Images& images,
                             const Bitmap_Fader& fader)
{
    const auto* record = usable_record(images);
    if (record == nullptr)
        return false;
    const auto& s = *record;
    if (fader.horizontal)
    {
        if (!s[Images::horizontal_strip].isValid())
            stretch(g, fader.enabled ? s[Images::thumb_h] : s[Images::thumb_dimmed_h],
                    bitmap_thumb_h(area, fader));
        return true;
    }
    // The background call has already drawn the strip frame for this value, so no thumb goes over
    // it; true still reports the fader as handled.
    if (s[Images::vertical_strip].isValid())
        return true;
    if (const auto r = bitmap_thumb(area, fader))
        stretch(g, s[Images::thumb], *r);
    return true;
}
} // namespace nep_gui
