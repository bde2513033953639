// The embedded typeface: one face (DejaVu Sans, built into the program) for every default
// sans-serif font.
#include "gui/widgets/LookAndFeel.h"

#include "TonvaneFonts.h"

namespace nep_gui
{
juce::Typeface::Ptr TonvaneLookAndFeel::embedded_typeface()
{
    // Made once, also when several look-and-feels exist; released when the process ends.
    static const juce::Typeface::Ptr face = juce::Typeface::createSystemTypefaceFor(
        tonvane_fonts::DejaVuSans_ttf, (size_t) tonvane_fonts::DejaVuSans_ttfSize);
    return face;
}

juce::Typeface::Ptr TonvaneLookAndFeel::getTypefaceForFont(const juce::Font& font)
{
    auto face = embedded_typeface();
    if (font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName() && face != nullptr)
        return face;
    return juce::Typeface::createSystemTypefaceFor(font);
}
} // namespace nep_gui
