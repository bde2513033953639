// The built-in typeface read by our own FreeType face: the same outlines, advances and kerning as
// the toolkit's own reading of the same font data, so every text draws as before.
#include "gui/widgets/EmbeddedTypeface.h"

#include <gtest/gtest.h>

namespace
{
// The files the program's fonts are built from (Debian's fonts-dejavu-core, which the build needs).
const char* const font_files[] = { "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                   "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
                                   "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf" };

// Texts with kerned pairs (AV, To, Wa, LT, y.), a blank, digits and signs, letters beyond Latin,
// characters the font lacks (drawn as its missing-glyph box), and nothing at all.
const juce::String texts[] = { "AVATAR", "Today, Wave LTy.", "Filter 1 Cutoff", "-12.5 dB / 100%",
                               juce::CharPointer_UTF8("\xce\xa9 \xc3\xa9t\xc3\xa9 \xd0\x96"),
                               juce::CharPointer_UTF8("\xe6\x97\xa5\xe6\x9c\xac"), "" };

struct Faces
{
    juce::MemoryBlock data;
    juce::Typeface::Ptr toolkit, ours;

    explicit Faces(const char* path)
    {
        juce::File(path).loadFileAsData(data);
        toolkit = juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
        ours = new nep_gui::Embedded_Typeface(data.getData(), data.getSize());
    }
};
} // namespace

TEST(EmbeddedTypeface, MeasuresPlacesAndOutlinesEveryTextAsTheToolkitsOwnReading)
{
    for (auto* file : font_files)
    {
        Faces f(file);
        ASSERT_GT(f.data.getSize(), 0u) << file;
        ASSERT_TRUE(dynamic_cast<nep_gui::Embedded_Typeface&>(*f.ours).is_valid()) << file;
        EXPECT_EQ(f.ours->getName(), f.toolkit->getName()) << file;
        EXPECT_EQ(f.ours->getStyle(), f.toolkit->getStyle()) << file;
        EXPECT_EQ(f.ours->getAscent(), f.toolkit->getAscent()) << file;
        EXPECT_EQ(f.ours->getDescent(), f.toolkit->getDescent()) << file;
        for (const auto& text : texts)
        {
            // Exact float equality: any rounding apart would move a glyph by a pixel somewhere.
            EXPECT_EQ(f.ours->getStringWidth(text), f.toolkit->getStringWidth(text)) << file << " " << text;
            juce::Array<int> our_glyphs, toolkit_glyphs;
            juce::Array<float> our_x, toolkit_x;
            f.ours->getGlyphPositions(text, our_glyphs, our_x);
            f.toolkit->getGlyphPositions(text, toolkit_glyphs, toolkit_x);
            EXPECT_EQ(our_glyphs, toolkit_glyphs) << file << " " << text;
            EXPECT_EQ(our_x, toolkit_x) << file << " " << text;
            for (int glyph : toolkit_glyphs)
            {
                juce::Path our_shape, toolkit_shape;
                EXPECT_EQ(f.ours->getOutlineForGlyph(glyph, our_shape),
                          f.toolkit->getOutlineForGlyph(glyph, toolkit_shape));
                EXPECT_EQ(our_shape.toString(), toolkit_shape.toString()) << file << " glyph " << glyph;
            }
        }
    }
}

TEST(EmbeddedTypeface, KernsThePairsTheFontKerns)
{
    // The sans face kerns "A" before "V": the pair is narrower than its letters apart, as the
    // toolkit measures it, and the same in ours whichever text asked first.
    Faces f(font_files[0]);
    const float apart = f.toolkit->getStringWidth("A") + f.toolkit->getStringWidth("V");
    ASSERT_LT(f.toolkit->getStringWidth("AV"), apart);
    EXPECT_EQ(f.ours->getStringWidth("V"), f.toolkit->getStringWidth("V"));
    EXPECT_EQ(f.ours->getStringWidth("AV"), f.toolkit->getStringWidth("AV"));
    EXPECT_EQ(f.ours->getStringWidth("A"), f.toolkit->getStringWidth("A"));
}

TEST(EmbeddedTypeface, DataThatIsNoFontDrawsWithTheFallbackFaceNotACrash)
{
    const char junk[] = "not a font at all";
    juce::Typeface::Ptr face = new nep_gui::Embedded_Typeface(junk, sizeof(junk));
    EXPECT_FALSE(dynamic_cast<nep_gui::Embedded_Typeface&>(*face).is_valid());
    // As a toolkit typeface does for a character it lacks: an empty one shows the same.
    juce::Typeface::Ptr empty = new juce::CustomTypeface();
    EXPECT_EQ(face->getStringWidth("Ab"), empty->getStringWidth("Ab"));
    juce::Path shape, empty_shape;
    EXPECT_EQ(face->getOutlineForGlyph('A', shape), empty->getOutlineForGlyph('A', empty_shape));
    EXPECT_EQ(shape.toString(), empty_shape.toString());
}
