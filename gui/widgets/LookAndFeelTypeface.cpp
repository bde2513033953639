// The embedded typefaces: DejaVu Sans (built into the program) for every default sans-serif
// font, DejaVu Sans Mono in its plain and bold faces for the fonts that name it.
#include "gui/widgets/LookAndFeel.h"

#include "gui/widgets/EmbeddedTypeface.h"

#include "TonvaneFonts.h"

namespace nep_gui
{
juce::Typeface::Ptr TonvaneLookAndFeel::embedded_typeface()
{
    // Made once, also when several look-and-feels exist; released when the process ends.
    static const juce::Typeface::Ptr face =
        new Embedded_Typeface(tonvane_fonts::DejaVuSans_ttf, (size_t) tonvane_fonts::DejaVuSans_ttfSize);
    return face;
}

juce::Typeface::Ptr TonvaneLookAndFeel::embedded_mono_typeface(bool bold)
{
    static const juce::Typeface::Ptr plain =
        new Embedded_Typeface(tonvane_fonts::DejaVuSansMono_ttf, (size_t) tonvane_fonts::DejaVuSansMono_ttfSize);
    static const juce::Typeface::Ptr heavy = new Embedded_Typeface(tonvane_fonts::DejaVuSansMonoBold_ttf,
                                                                    (size_t) tonvane_fonts::DejaVuSansMonoBold_ttfSize);
    return bold ? heavy : plain;
}

juce::Typeface::Ptr TonvaneLookAndFeel::getTypefaceForFont(const juce::Font& font)
{
    if (font.getTypefaceName() == mono_typeface_name)
        if (auto face = embedded_mono_typeface(font.isBold()))
            return face;
    auto face = embedded_typeface();
    if (font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName() && face != nullptr)
        return face;
    return juce::Typeface::createSystemTypefaceFor(font);
}
} // namespace nep_gui
