#pragma once

// Tuning files as text and bytes: Scala scales (".scl") with their keyboard mappings (".kbm"),
// MIDI Tuning Standard bulk dumps found in ".syx" files, the twelve-pitch Scala scale written
// from a table, and the placing of a folder's files into numbered slots. Pure functions: the
// tuning page reads and writes the files and turns cents into table entries.
//
// Values are cents relative to each MIDI note's equal-tempered pitch, 128 of them, note 0 first.
#include <juce_core/juce_core.h>

#include <vector>

namespace nep_midi
{
struct TuningFormats
{
    /** Larger ".scl", ".kbm" and ".syx" files are not read. */
    static constexpr juce::int64 max_file_bytes = 1 << 20;
    /** Larger pitch counts and mapping sizes fail. */
    static constexpr int max_pitches = 1024;
    static constexpr int max_map_size = 1024;

    static constexpr int num_notes = 128;
    static constexpr int dump_bytes = 408;

    /** A Scala scale: pitches 1 to n in cents (pitch 0 is 0 cents); the last is the period. */
    struct Scale
    {
        std::vector<double> pitches;
    };

    /** A keyboard mapping; the defaults are the values used without a ".kbm" file. */
    struct Mapping
    {
        int map_size = 0; // keys in one repeat of `degrees`; 0: linear
        int first_note = 0;
        int last_note = 127;
        int middle_note = 60; // the key of degree 0
        int reference_note = 60;
        double reference_frequency = 261.6255653005986; // Hz: middle C at A = 440 Hz
        int octave_degree = -1;                         // below 1: the scale's size
        std::vector<juce::int64> degrees;               // -1: an unmapped key
    };

    /** A scale read from `text`; on failure an empty scale and `error` set to the message,
        which begins with `file_name`. */
    static Scale read_scale(const juce::String& text, const juce::String& file_name, juce::String& error);
    /** A mapping read from `text`; on failure `error` is set (beginning with `file_name`). */
    static Mapping read_mapping(const juce::String& text, const juce::String& file_name, juce::String& error);
    /** The 128 values of `scale` laid out by `mapping`; empty, with `error` set, when the
        reference note is not mapped, or when a laid-out value is too large for a number (the
        message begins with `file_name`, the scale's). */
    static std::vector<double> scale_cents(const Scale& scale, const Mapping& mapping,
                                           const juce::String& file_name, juce::String& error);

    /** The text of a scale or mapping file: its bytes as UTF-8 (after a byte order mark) when
        they are valid UTF-8, else each byte as the Latin-1 character it is, as older files have
        them; a zero byte reads as a blank. Reads nothing outside the bytes. */
    static juce::String text_of_file(const void* data, size_t size);

    /** Where the first bulk tuning dump (F0 7E <any> 08 01, 408 bytes room) starts; -1: none. */
    static int find_tuning_dump(const juce::uint8* bytes, size_t size);

    /** The twelve-pitch scale of the octave above note 60, measured from note 60's own tuning,
        with CR LF line ends. `cents` holds the 128 row values. The file name and the
        description are written on one line each, the description without a leading "!", so
        that the text always reads back as the scale written. */
    static juce::String scala_text(const juce::String& file_name, const juce::String& description,
                                   const std::vector<double>& cents);

    /** The number formed by the leading decimal digits of `name`; 0 when it has none, and at
        most a little above any slot count. */
    static int leading_number(const juce::String& name);
    /** The slot (0-based) of each of `file_names`, in their order, among `slots` slots: a file
        whose leading number n lies in 1..slots takes slot n - 1 while it is free; the others
        then take the lowest free slots; -1 for a file that does not fit. */
    static std::vector<int> place_in_slots(const juce::StringArray& file_names, int slots);
};
} // namespace nep_midi
