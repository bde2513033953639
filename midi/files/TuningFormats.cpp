/*
 * Reads scale and keyboard mapping texts, combines them into a table of cents per key, and writes
 * such a table back as a scale text. The table holds each key's distance from equal temperament,
 * so 0 means an unchanged key. The readers report a problem by filling `error` and returning an
 * empty result. The rest finds a tuning dump in raw bytes, decodes file bytes to text and spreads
 * numbered files over slots.
 */
#include "midi/files/TuningFormats.h"

#include "app/TextValues.h"
#include "midi/files/XmlInput.h"

#include <cmath>
#include <limits>

namespace nep_midi
{
namespace
{
constexpr const char* bad_pitch_text = ": bad pitch '";
constexpr const char* expected_pitches_text = ": expected ";
constexpr const char* pitches_found_text = " pitches, found ";
constexpr const char* expected_values_text = ": expected at least 7 values, found ";
constexpr const char* bad_frequency_text = ": bad reference frequency";
constexpr const char* bad_map_size_text = ": bad map size";
constexpr const char* bad_note_text = ": bad note";
constexpr const char* unmapped_reference_text = "the reference note ";
constexpr const char* unmapped_reference_end = " isn't mapped to a scale degree";
constexpr const char* too_large_text = ": pitches too large for a tuning table";

// Integers in the files are read over the int range (longer numbers take its ends), so that
// degree arithmetic in 64 bits stays exact; real numbers with the bounded real reader.
int integer_of(const juce::String& text)
{
    return nep_app::read_int_in(text, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

/** The part of a trimmed line that counts: up to the first blank, then up to the first tab. */
juce::String first_token(const juce::String& line)
{
    // Both cuts are needed: "3/2<tab>fifth up" first loses " up" at the blank, then "<tab>fifth"
    // at the tab.
    return line.upToFirstOccurrenceOf(" ", false, false).upToFirstOccurrenceOf("\t", false, false);
}

/** The text with every control character and line separator turned into a blank. */
juce::String one_line(const juce::String& text)
{
    auto breaks = [](juce::juce_wchar c) {
        return c < 0x20 || c == 0x7f || c == 0x85 || c == 0x2028 || c == 0x2029;
    };
    juce::String out;
    out.preallocateBytes(text.getNumBytesAsUTF8() + 1);
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
        out += breaks(*p) ? juce::String(" ") : juce::String::charToString(*p);
    return out;
}

/** A description that stays the one line after the comments: a leading "!" would make it a
    comment and move every later line up by one. */
juce::String description_line(const juce::String& description)
{
    auto line = one_line(description).trim();
    // Loops because another "!" may follow the first: "! !Just" becomes "Just".
    while (line.startsWithChar('!'))
        line = line.substring(1).trimStart();
    return line;
}

/** floor(a / b) for b > 0. */
juce::int64 floor_div(juce::int64 a, juce::int64 b)
{
    // Plain division rounds toward zero, which would put keys below the middle note into the wrong
    // period: -1 / 12 gives 0, while this gives -((1 + 11) / 12) = -1.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

/** The cents of one pitch token; false when it is not a usable pitch. */
bool pitch_cents(const juce::String& token, double& cents)
{
    // The point decides how a token is read: "701.955" is in cents, while "3/2" is a ratio of the
    // same size, 1200 * log2(1.5). A whole number is a ratio over 1, so "2" is 1200 cents.
    if (token.containsChar('.'))
    {
        cents = xml_input::read_real(token);
        return std::isfinite(cents);
    }
    const double over = xml_input::read_real(token.upToFirstOccurrenceOf("/", false, false));
    const double under =
        token.containsChar('/') ? xml_input::read_real(token.fromFirstOccurrenceOf("/", false, false)) : 1.0;
    // Written as a negated comparison so that a value that is not a number is refused too.
    if (!(over > 0.0) || !(under > 0.0))
        return false;
    cents = 1200.0 * std::log2(over / under);
    return std::isfinite(cents);
}
} // namespace

TuningFormats::Scale TuningFormats::read_scale(const juce::String& text, const juce::String& file_name,
                                               juce::String& error)
{
    Scale scale;
    bool described = false;
    bool counted = false;
    juce::int64 count = -1; // -1 shows a missing count line
    juce::int64 found = 0;
    for (auto line : juce::StringArray::fromLines(text))
    {
        line = line.trim();
        if (line.startsWith("!"))
            continue;
        if (!described)
        {
            described = true; // the description line, even when empty
            continue;
        }
        if (line.isEmpty())
            continue;
        const auto token = first_token(line);
        if (!counted)
        {
            counted = true;
            count = integer_of(token); // 0 for text that is not a number
            // Nothing after such a count can be used; the check after the loop turns it into the
            // error.
            if (count < 1)
                break;
            continue;
        }
        double cents = 0.0;
        if (!pitch_cents(token, cents))
        {
            error = file_name + bad_pitch_text + token + "'";
            return {};
        }
        // Storage stops at the limit while counting goes on, so a huge count can't grow the list;
        // the check below then refuses the scale.
        if (found < max_pitches)
            scale.pitches.push_back(cents);
        if (++found >= count)
            break;
    }
    // Too few pitches are an error, but lines beyond the count are never read. A count of 12
    // followed by 11 pitches gives "expected 12 pitches, found 11".
    if (count < 1 || found < count || count > max_pitches)
    {
        error = file_name + expected_pitches_text + juce::String(count) + pitches_found_text +
                juce::String(found);
        return {};
    }
    return scale;
}

TuningFormats::Mapping TuningFormats::read_mapping(const juce::String& text, const juce::String& file_name,
                                                   juce::String& error)
{
    juce::StringArray values;
    for (auto line : juce::StringArray::fromLines(text))
    {
        line = line.trim();
        if (line.isEmpty() || line.startsWith("!"))
            continue;
        values.add(first_token(line));
    }
    if (values.size() < 7)
    {
        error = file_name + expected_values_text + juce::String(values.size());
        return {};
    }

    Mapping m;
    const auto size = integer_of(values[0]);
    // Checked before the degrees are read, since the size sets how many entries are stored. A
    // negative size becomes 0, which `scale_cents` takes as one degree per key.
    if (size > max_map_size)
    {
        error = file_name + bad_map_size_text;
        return {};
    }
    m.map_size = juce::jmax(0, size);
    int* notes[] = { &m.first_note, &m.last_note, &m.middle_note, &m.reference_note };
    for (int i = 0; i < 4; ++i)
    {
        const auto note = integer_of(values[i + 1]);
        // The four notes are values 1 to 4, in the order of the pointers above. One outside 0 to
        // 127 fails the whole mapping instead of being clamped.
        if (note < 0 || note > 127)
        {
            error = file_name + bad_note_text;
            return {};
        }
        *notes[i] = note;
    }
    m.reference_frequency = xml_input::read_real(values[5]);
    if (!std::isfinite(m.reference_frequency) || m.reference_frequency <= 0.0)
    {
        error = file_name + bad_frequency_text;
        return {};
    }
    m.octave_degree = nep_app::read_int_in(values[6], -1, std::numeric_limits<int>::max());
    for (int j = 0; j < m.map_size; ++j)
    {
        const auto value = values[7 + j]; // empty beyond the end of the list
        // Missing entries count as unmapped, so `degrees` still gets exactly `map_size` entries,
        // which `scale_cents` relies on when indexing it.
        const bool unmapped = value.isEmpty() || value.startsWithIgnoreCase("x");
        m.degrees.push_back(unmapped ? -1 : integer_of(value));
    }
    return m;
}

// With twelve equal steps of 100 cents, middle note 60 and reference 69 at 440 Hz, the reference
// pitch is 900 and the offset 0, so key 60 gets 0 - 900 + 0 + 900 = 0. At 432 Hz the offset is
// about -31.77, and every mapped key in range moves by that much.
std::vector<double> TuningFormats::scale_cents(const Scale& scale, const Mapping& m,
                                               const juce::String& file_name, juce::String& error)
{
    const auto n = (juce::int64) scale.pitches.size();
    // An empty scale gives an empty table without an error; the last pitch, read below, needs at
    // least one entry.
    if (n == 0)
        return {};
    // Degrees by which one pass through the map moves up; without a usable value it is the length
    // of the scale.
    const juce::int64 octave = m.octave_degree >= 1 ? m.octave_degree : n;
    const double period = scale.pitches.back();

    // The degree of key k, false when the key is unmapped.
    auto degree_of = [&](int key, juce::int64& d) {
        d = key - m.middle_note;
        if (m.map_size < 1)
            return true;
        // Splits the distance into whole passes of the map and a place within it. With a map of 7,
        // key 59 under middle note 60 has d = -1, so q = -1 and the entry is 6, one octave down.
        const auto q = floor_div(d, m.map_size);
        const auto e = m.degrees[(size_t) (d - q * m.map_size)];
        if (e == -1)
            return false;
        d = e + q * octave;
        return true;
    };
    auto pitch_of = [&](juce::int64 d) {
        // The list leaves out the starting pitch of 0 and ends with the period. So in a scale of
        // 7, degree 0 is 0, degree 7 is one period, and degree -1 is the sixth pitch less one
        // period.
        const auto r = floor_div(d, n);
        const auto i = d - r * n;
        return (double) r * period + (i == 0 ? 0.0 : scale.pitches[(size_t) (i - 1)]);
    };

    juce::int64 reference = 0;
    // Every other key is measured from this one, so without a degree for it no table can be made.
    if (!degree_of(m.reference_note, reference))
    {
        error = unmapped_reference_text + juce::String(m.reference_note) + unmapped_reference_end;
        return {};
    }
    const double reference_pitch = pitch_of(reference);
    const double offset = 1200.0 * std::log2(m.reference_frequency / 440.0) - 100.0 * (m.reference_note - 69);

    // Unmapped keys and keys outside the first and last note keep this 0 and stay in equal
    // temperament.
    std::vector<double> cents((size_t) num_notes, 0.0);
    for (int i = m.first_note; i <= m.last_note && i < num_notes; ++i)
    {
        juce::int64 d = 0;
        if (degree_of(i, d))
            cents[(size_t) i] = pitch_of(d) - reference_pitch + offset - 100.0 * (i - m.reference_note);
        // Pitches that each fit a number can still add up past what one holds.
        if (!std::isfinite(cents[(size_t) i]))
        {
            error = file_name + too_large_text;
            return {};
        }
    }
    return cents;
}

juce::String TuningFormats::text_of_file(const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (bytes == nullptr)
        return {};
    // The byte order mark is dropped first, or it would become part of the first line and hide a
    // leading "!".
    if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
    {
        bytes += 3;
        size -= 3;
    }
    juce::String text;
    if (xml_input::text_from_utf8(bytes, size, text))
        return text;
    // Bytes that aren't valid UTF-8 are taken one by one as Latin-1 characters, each at most two
    // bytes in UTF-8. A zero byte becomes a blank because it would end the string.
    juce::String latin;
    latin.preallocateBytes(size * 2 + 1);
    for (size_t i = 0; i < size; ++i)
        latin +=
            juce::String::charToString(bytes[i] == 0 ? (juce::juce_wchar) ' ' : (juce::juce_wchar) bytes[i]);
    return latin;
}

int TuningFormats::find_tuning_dump(const juce::uint8* bytes, size_t size)
{
    if (bytes == nullptr || size < (size_t) dump_bytes)
        return -1;
    // The first match wins, and the bound makes sure a whole dump fits from there. The byte at p +
    // 2 is left out of the comparison, so it may have any value.
    for (size_t p = 0; p + dump_bytes <= size; ++p)
        if (bytes[p] == 0xF0 && bytes[p + 1] == 0x7E && bytes[p + 3] == 0x08 && bytes[p + 4] == 0x01)
            return (int) p;
    return -1;
}

// Only keys 60 to 72 are used, each relative to key 60; keys beyond the table count as 0. With key
// 64 at -13.7 and key 60 at 0, the fourth line is 386.30000. The five decimals keep a point in
// each number, so `read_scale` takes it as cents.
juce::String TuningFormats::scala_text(const juce::String& file_name, const juce::String& description,
                                       const std::vector<double>& cents)
{
    auto at = [&cents](int k) { return k < (int) cents.size() ? cents[(size_t) k] : 0.0; };
    juce::StringArray lines{ "! " + one_line(file_name), "!", description_line(description), " 12", "!" };
    for (int j = 1; j <= 12; ++j)
        lines.add(" " + juce::String(100.0 * j + at(60 + j) - at(60), 5));
    return lines.joinIntoString("\r\n") + "\r\n";
}

int TuningFormats::leading_number(const juce::String& name)
{
    juce::int64 n = 0;
    for (auto c : name)
    {
        if (!juce::CharacterFunctions::isDigit(c))
            break;
        // Held at the int limit in each round, so a long run of digits can't overflow. "012 Bass"
        // gives 12, and a name without leading digits gives 0.
        n = juce::jmin((juce::int64) std::numeric_limits<int>::max(), n * 10 + (c - '0'));
    }
    return (int) n;
}

// Numbered files get their slots first, then the others fill the gaps from the front. With three
// slots, "2 a", "b" and "2 c" go to indexes 1, 0 and 2: the second "2" finds its slot taken and is
// placed like a file without a number. Files left over when the slots are full stay at -1.
std::vector<int> TuningFormats::place_in_slots(const juce::StringArray& file_names, int slots)
{
    std::vector<int> placed((size_t) file_names.size(), -1);
    std::vector<bool> taken((size_t) juce::jmax(0, slots), false);
    for (int i = 0; i < file_names.size(); ++i)
    {
        const int n = leading_number(file_names[i]);
        if (n >= 1 && n <= slots && !taken[(size_t) (n - 1)])
        {
            taken[(size_t) (n - 1)] = true;
            placed[(size_t) i] = n - 1;
        }
    }
    for (int i = 0; i < file_names.size(); ++i)
    {
        if (placed[(size_t) i] != -1)
            continue;
        for (int s = 0; s < slots; ++s)
            if (!taken[(size_t) s])
            {
                taken[(size_t) s] = true;
                placed[(size_t) i] = s;
                break;
            }
    }
    return placed;
}
} // namespace nep_midi
