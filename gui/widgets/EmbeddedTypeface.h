#pragma once

// A typeface read from font data built into the program, through a FreeType library of its
// own. The toolkit's own typeface from memory first scans every font folder of the machine
// (thousands of files on a musician's machine) and works out each glyph's kerning against every
// other character of the font when the glyph is first drawn; this one opens only its own data
// and looks a kerning pair up when a text holds it. Glyph outlines, advances and kerning come
// out as the toolkit's, so the text looks the same.
#include <juce_graphics/juce_graphics.h>

#include <map>
#include <memory>
#include <unordered_map>

struct FT_FaceRec_; // FreeType's face, kept out of this header

namespace nep_gui
{
class Embedded_Typeface final : public juce::CustomTypeface
{
public:
    /** `data` (a font file's bytes) must outlive the typeface: it is read, never copied. */
    Embedded_Typeface(const void* data, size_t size);
    ~Embedded_Typeface() override;

    /** Whether the font data opened; a typeface that did not open has no glyphs. */
    bool is_valid() const noexcept { return face != nullptr; }

    float getStringWidth(const juce::String& text) override;
    void getGlyphPositions(const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& x_offsets) override;

protected:
    bool loadGlyphIfPossible(juce::juce_wchar character) override;

private:
    struct Font_Library;

    /** The advance of `character` followed by `next` (0: none), in units of the font height,
        kerning included; negative when the font has no glyph for `character`. */
    float spacing(juce::juce_wchar character, juce::juce_wchar next);
    float kerning(unsigned int left_glyph, juce::juce_wchar next);

    std::unique_ptr<Font_Library> library;
    ::FT_FaceRec_* face = nullptr;
    float units_per_height = 1.0f; // ascender minus descender, in font units
    bool has_kerning = false;
    juce::CriticalSection lock; // the FreeType face and the tables below
    struct Glyph
    {
        unsigned int index = 0; // in the font; 0 when the font has no glyph for the character
        float advance = -1.0f;  // negative: no glyph
    };
    std::unordered_map<juce::juce_wchar, Glyph> glyphs;
    std::map<std::pair<unsigned int, juce::juce_wchar>, float> kernings;
};
} // namespace nep_gui
