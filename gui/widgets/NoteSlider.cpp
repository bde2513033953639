#include "gui/widgets/NoteSlider.h"

namespace nep_gui
{
namespace
{
const char* const note_names[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
constexpr int notes_per_octave = 12;
} // namespace

NoteSlider::NoteSlider(const juce::String& name, int offset)
    : MySlider(name, false, nullptr), octave_offset(offset)
{
}

juce::String NoteSlider::note_text(int note, int offset)
{
    if (note == no_note)
        return {};
    // A true modulo and floor division, so negative notes name a real note and octave.
    const int name_index = ((note % notes_per_octave) + notes_per_octave) % notes_per_octave;
    const int octave = (note - name_index) / notes_per_octave + base_octave_offset + offset;
    return juce::String(note_names[name_index]) + juce::String(octave);
}

juce::String NoteSlider::getTextFromValue(double value)
{
    return note_text((int) value, octave_offset);
}
} // namespace nep_gui
