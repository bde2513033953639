/*
 * Serves glyph outlines, advances and kerning to JUCE from a font held in memory, read through
 * FreeType. Everything is taken in unscaled font units and divided by `units_per_height`, so a
 * font height of 1 is the common measure. `spacing` loads a glyph on first use and adds the
 * kerning towards the next character; both text measuring methods walk the string through it, so
 * widths and positions agree. Characters it cannot supply go to JUCE's fallback typeface.
 */
#include "gui/widgets/EmbeddedTypeface.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace nep_gui
{
namespace
{
/** Appends the contours of `outline` (font units) to `path`, scaled by `scale` and with y
    pointing down; on-curve, conic and cubic points as TrueType and CFF fonts hold them. The
    arithmetic is in floats after scaling, as the toolkit's own reading does, so the outlines
    match it to the bit. Returns false on a malformed cubic segment. */
bool append_outline(juce::Path& path, const FT_Outline& outline, float scale)
{
    const float sx = scale, sy = -scale;
    auto tag = [&outline](int p) { return FT_CURVE_TAG(outline.tags[p]); };
    auto x_of = [&](int p) { return sx * (float) outline.points[p].x; };
    auto y_of = [&](int p) { return sy * (float) outline.points[p].y; };

    for (int c = 0; c < outline.n_contours; ++c)
    {
        // `contours` holds the index of each contour's last point. With ends 3 and 9, the second
        // contour is points 4 to 9.
        const int first = c == 0 ? 0 : outline.contours[c - 1] + 1;
        const int last = outline.contours[c];
        for (int p = first; p <= last; ++p)
        {
            const float x = x_of(p), y = y_of(p);
            if (p == first)
            {
                if (tag(p) == FT_CURVE_TAG_CONIC)
                {
                    // A contour that starts off the curve starts at its last point, or half way
                    // to it when that one is off the curve too.
                    float x0 = x_of(last), y0 = y_of(last);
                    if (tag(last) != FT_CURVE_TAG_ON)
                    {
                        x0 = (x + x0) * 0.5f;
                        y0 = (y + y0) * 0.5f;
                    }
                    path.startNewSubPath(x0, y0);
                }
                else
                    path.startNewSubPath(x, y);
            }

            if (tag(p) == FT_CURVE_TAG_ON)
            {
                // The first point has already opened the sub-path, so a line to it would have no
                // length.
                if (p != first)
                    path.lineTo(x, y);
            }
            else if (tag(p) == FT_CURVE_TAG_CONIC)
            {
                // The contour is closed, so the point after the last is the first. An on-curve
                // successor is used up as the end of this curve and skipped; an off-curve one
                // stays, to be the control point of the next curve. Controls at x = 0 and x = 10
                // meet at 5.
                const int next = p == last ? first : p + 1;
                float x2 = x_of(next), y2 = y_of(next);
                if (tag(next) == FT_CURVE_TAG_CONIC)
                {
                    // Two control points in a row imply an on-curve point half way.
                    x2 = (x + x2) * 0.5f;
                    y2 = (y + y2) * 0.5f;
                }
                else
                    ++p;
                path.quadraticTo(x, y, x2, y2);
            }
            else if (tag(p) == FT_CURVE_TAG_CUBIC)
            {
                // A cubic segment takes two control points and an on-curve end, which wraps to the
                // first point if the second control is the contour's last. `p >= last` is tested
                // first so that no tag is read beyond the contour. The loop's own increment then
                // steps past the end point.
                const int c1 = p + 1;
                const int end = p == last - 1 ? first : p + 2;
                if (p >= last || tag(c1) != FT_CURVE_TAG_CUBIC || tag(end) != FT_CURVE_TAG_ON)
                    return false;
                path.cubicTo(x, y, x_of(c1), y_of(c1), x_of(end), y_of(end));
                p += 2;
            }
        }
        path.closeSubPath();
    }
    return true;
}
} // namespace

struct Embedded_Typeface::Font_Library
{
    FT_Library handle = nullptr;
    Font_Library()
    {
        if (FT_Init_FreeType(&handle) != 0)
            handle = nullptr;
    }
    ~Font_Library()
    {
        if (handle != nullptr)
            FT_Done_FreeType(handle);
    }
};

// FreeType reads from `data` without copying it, so the block must outlive this object. If opening
// fails the constructor returns early, and loading a glyph then reports false.
Embedded_Typeface::Embedded_Typeface(const void* data, size_t size) : library(std::make_unique<Font_Library>())
{
    FT_Face opened = nullptr;
    if (library->handle == nullptr ||
        FT_New_Memory_Face(library->handle, static_cast<const FT_Byte*>(data), (FT_Long) size, 0, &opened) != 0)
        return;
    face = opened;
    // Without a Unicode table the font's first character map is used, so that lookups still have
    // one.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 && face->num_charmaps > 0)
        FT_Set_Charmap(face, face->charmaps[0]);
    // The descender is normally negative: 800 and -200 give a height of 1000 and an ascent of 0.8.
    units_per_height = (float) (face->ascender - face->descender);
    has_kerning = (face->face_flags & FT_FACE_FLAG_KERNING) != 0;
    setCharacteristics(face->family_name, face->style_name, (float) face->ascender / units_per_height, L' ');
}

Embedded_Typeface::~Embedded_Typeface()
{
    // The face has to go before its library, and the `library` member is destroyed only after this
    // body has run.
    if (face != nullptr)
        FT_Done_Face(face);
}

bool Embedded_Typeface::loadGlyphIfPossible(juce::juce_wchar character)
{
    const juce::ScopedLock sl(lock);
    // Creates the entry before anything can fail: `spacing` looks it up again after this call and
    // uses it without a check.
    auto& glyph = glyphs[character];
    if (face == nullptr)
        return false;
    // A character the font lacks gets the font's own missing-glyph shape (index 0).
    glyph.index = FT_Get_Char_Index(face, (FT_ULong) character);
    // NO_SCALE gives outline and metrics in font units, so the one factor below fits both. Glyphs
    // that are not outlines are refused.
    if (FT_Load_Glyph(face, glyph.index,
                      FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM | FT_LOAD_NO_HINTING) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
    const float scale = 1.0f / units_per_height;
    juce::Path shape;
    if (!append_outline(shape, face->glyph->outline, scale))
        return false;
    // Set only once the outline has been read, because `spacing` takes an advance that is not
    // negative as a usable glyph.
    glyph.advance = (float) face->glyph->metrics.horiAdvance * scale;
    addGlyph(character, shape, glyph.advance);
    return true;
}

// Expects the lock to be held, as `spacing` does, because it changes the cache. Pairs without
// kerning are stored as 0 too, so the font is asked once for each pair. A right-hand character the
// font lacks gets no kerning.
float Embedded_Typeface::kerning(unsigned int left_glyph, juce::juce_wchar next)
{
    if (!has_kerning || next == 0)
        return 0.0f;
    const auto key = std::make_pair(left_glyph, next);
    if (auto found = kernings.find(key); found != kernings.end())
        return found->second;
    float amount = 0.0f;
    const auto right_glyph = FT_Get_Char_Index(face, (FT_ULong) next);
    FT_Vector k{};
    if (right_glyph != 0 && FT_Get_Kerning(face, left_glyph, right_glyph, FT_KERNING_UNSCALED, &k) == 0)
        amount = (float) k.x / units_per_height;
    kernings.emplace(key, amount);
    return amount;
}

// Returns the distance to the next character, or -1 if this font cannot supply the character. An
// advance of 0.6 with kerning of -0.05 gives 0.55. The lock is taken again inside
// `loadGlyphIfPossible`, which works because JUCE's critical section is re-entrant.
float Embedded_Typeface::spacing(juce::juce_wchar character, juce::juce_wchar next)
{
    const juce::ScopedLock sl(lock);
    auto known = glyphs.find(character);
    if (known == glyphs.end())
    {
        loadGlyphIfPossible(character);
        known = glyphs.find(character);
    }
    const auto glyph = known->second;
    if (glyph.advance < 0.0f)
        return -1.0f;
    const float k = kerning(glyph.index, next);
    return k != 0.0f ? glyph.advance + k : glyph.advance;
}

float Embedded_Typeface::getStringWidth(const juce::String& text)
{
    float x = 0.0f;
    for (auto t = text.getCharPointer(); !t.isEmpty();)
    {
        const auto c = t.getAndAdvance();
        // `t` has already moved on, so `*t` is the following character, or 0 at the end of the
        // text, which `kerning` treats as no pair.
        const float w = spacing(c, *t);
        // Comparing the fallback with this object prevents endless recursion when this typeface is
        // itself the fallback.
        if (w >= 0.0f)
            x += w;
        else if (auto fallback = juce::Typeface::getFallbackTypeface(); fallback != nullptr && fallback.get() != this)
            x += fallback->getStringWidth(juce::String::charToString(c));
    }
    return x;
}

void Embedded_Typeface::getGlyphPositions(const juce::String& text, juce::Array<int>& result_glyphs,
                                          juce::Array<float>& x_offsets)
{
    // The offsets start with 0 and get one more entry than the glyphs: widths of 0.5 and 0.6 give
    // 0, 0.5 and 1.1.
    x_offsets.add(0.0f);
    float x = 0.0f;
    for (auto t = text.getCharPointer(); !t.isEmpty();)
    {
        const auto c = t.getAndAdvance();
        float width = 0.0f;
        int glyph_char = 0;
        const float w = spacing(c, *t);
        if (w >= 0.0f)
        {
            width = w;
            glyph_char = (int) c;
        }
        else if (auto fallback = juce::Typeface::getFallbackTypeface(); fallback != nullptr && fallback.get() != this)
        {
            juce::Array<int> sub_glyphs;
            juce::Array<float> sub_offsets;
            fallback->getGlyphPositions(juce::String::charToString(c), sub_glyphs, sub_offsets);
            if (!sub_glyphs.isEmpty())
            {
                glyph_char = sub_glyphs.getFirst();
                // The second offset is where the first glyph ends, hence its width.
                width = sub_offsets[1];
            }
        }
        x += width;
        // Glyph numbers of this font are the character codes, as `addGlyph` registered them. A
        // character nobody supplies still adds an entry, with number 0 and no width, which keeps
        // the arrays in step with the text.
        result_glyphs.add(glyph_char);
        x_offsets.add(x);
    }
}
} // namespace nep_gui
