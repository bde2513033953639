#pragma once

// A slider whose value is a MIDI note shown as a note name with its octave (C3, F#-1); -1
// shows an empty box.
#include "gui/widgets/MySlider.h"

namespace nep_gui
{
class NoteSlider : public MySlider
{
public:
    static constexpr int base_octave_offset = -2;
    static constexpr int no_note = -1;

    NoteSlider(const juce::String& name, int octave_offset = 0);

    /** The note name of `note` with the octave (note / 12 + offsets, floor division), empty for
        -1. Notes below -1 use the same rule with a true modulo. */
    static juce::String note_text(int note, int octave_offset);

    juce::String getTextFromValue(double value) override;
    double getValueFromText(const juce::String& text) override
    {
        return juce::Slider::getValueFromText(text);
    }

    int octave_offset = 0;
};
} // namespace nep_gui
