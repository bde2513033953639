/*
 * Hands out the SVG text compiled into the program and turns SVG text into a drawable, with null
 * for text that does not parse as XML.
 */
#include "gui/widgets/skins/KnobImageSvg.h"

#include "KnobImageData.h"

namespace nep_gui
{
juce::String embedded_knob_svg()
{
    return juce::String::fromUTF8(knob_image_data::knob_body_svg, knob_image_data::knob_body_svgSize);
}

std::unique_ptr<juce::Drawable> load_svg(const juce::String& text)
{
    const auto xml = juce::XmlDocument::parse(text);
    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase("svg"))
        return nullptr;
    return juce::Drawable::createFromSVG(*xml);
}
} // namespace nep_gui
