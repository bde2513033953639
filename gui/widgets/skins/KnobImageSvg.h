#pragma once

// The vector knob body of the Real knobs, compiled into the program (knob_body.svg).
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace nep_gui
{
/** The embedded SVG text of the knob body. */
juce::String embedded_knob_svg();

/** Parses `text`; a drawable when its root element is an "svg" element (any case), else null. */
std::unique_ptr<juce::Drawable> load_svg(const juce::String& text);
} // namespace nep_gui
