/*
 * Builds a note's display text from a name table and an octave.
 */
#include "gui/widgets/NoteNames.h"

namespace nep_gui
{
namespace
{
const char* const names[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
constexpr int base_octave = -2;
constexpr int no_note = -1;
} // namespace

juce::String note_text(int note, int extra_octave)
{
    if (note == no_note)
        return {};
    const juce::int64 n = note;
    // Note -3 gives index 9 and octave (-3 - 9) / 12 - 2 = -3, so "A-3".
    const juce::int64 index = ((n % 12) + 12) % 12;
    const juce::int64 octave = (n - index) / 12 + base_octave + extra_octave;
    return juce::String(names[index]) + juce::String(octave);
}
} // namespace nep_gui
