#pragma once

// What a knob drawing needs to know about the knob, as plain values: the skins' drawing
// functions take this instead of the slider, so they can be called (and tested) without one.
#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace nep_gui
{
struct Knob_Look
{
    float pos = 0.0f; // position as a proportion 0..1

    // The slider's own angles, in radians clockwise from 12 o'clock.
    float rotary_start = juce::MathConstants<float>::pi * 1.2f;
    float rotary_end = juce::MathConstants<float>::pi * 2.8f;

    bool bipolar = false;  // a parameter knob created as bipolar
    bool symmetric = true; // a bipolar range counted as symmetric (zero in the middle)
    float zero = 0.5f;     // proportion of the value 0 of a bipolar knob
    bool enabled = true;
    bool hot = false;  // mouse over or dragging, and enabled
    juce::Colour fill; // the slider's rotary fill colour
};

/** A bipolar knob shows a value arc once it is off its zero by more than a small dead zone. */
inline bool shows_value_arc(const Knob_Look& k)
{
    if (k.symmetric)
        return k.pos > 0.504f || k.pos < 0.499f;
    return std::abs(k.pos - k.zero) > 0.004f;
}
} // namespace nep_gui
