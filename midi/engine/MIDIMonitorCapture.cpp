/*
 * Collects captured MIDI traffic in a bounded buffer and turns records into display lines and
 * export text. Monitor_Messages keeps the records under its lock; format_monitor_export takes no
 * lock, as it works on a list of its own such as `snapshot` returns. Display line k starts at byte
 * k * b, and get_shown_length sets where the last one ends, for hex and text alike.
 */
#include "midi/engine/MIDIMonitorCapture.h"

namespace nep_midi
{
namespace
{
// The display text is built in a fixed buffer of this many characters.
constexpr int max_text_bytes = 127;

const char hex_digits[] = "0123456789abcdef";

// An estimate: the heap memory of the two strings is not counted. Adding and dropping use the same
// measure, so held_bytes comes out even.
size_t record_bytes(const Monitor_Message& m)
{
    return m.bytes.size() + sizeof(Monitor_Message);
}

// Three characters in each case, so that the export's columns line up.
juce::String direction_field(const Monitor_Message& m)
{
    if (!m.is_message)
        return "   ";
    return m.incoming ? "in " : "out";
}
} // namespace

Monitor_Message::Monitor_Message(bool in, const std::vector<juce::uint8>& data,
                                 const juce::String& description, bool is_sysex,
                                 const juce::String& identifier, int limit, int port_index)
    : incoming(in), sysex(is_sysex), is_message(true), line_limit(limit), port(is_sysex ? port_index : -1),
      tag(identifier), text(description)
{
    if (sysex && incoming)
    {
        bytes.reserve(data.size() + 1);
        bytes.push_back(0xf0);
    }
    bytes.insert(bytes.end(), data.begin(), data.end());
}

Monitor_Message Monitor_Message::text_line(const juce::String& line)
{
    Monitor_Message m;
    m.text = line;
    return m;
}

// With b = 40 and a limit of 2, a dump of 100 bytes shows 80 and one of 60 shows all 60; a
// negative limit sets no bound.
int Monitor_Message::get_shown_length(int b) const
{
    const int n = (int) bytes.size();
    if (line_limit < 0 || n < line_limit * b)
        return n;
    return line_limit * b;
}

juce::String Monitor_Message::get_hex_data(int b, int k, bool pad) const
{
    const int s = k * b;
    if (b <= 0 || s < 0 || s >= (int) bytes.size())
        return {};

    const int n = juce::jmin(b, get_shown_length(b) - s);
    juce::String out;
    // A dump of exactly b bytes counts as several lines, matching the extra empty line that the
    // export gives it.
    const bool several_lines = line_limit >= 2 || (line_limit == -1 && (int) bytes.size() >= b);
    if (sysex && several_lines)
        out << (k < 10 ? "0" : "") << k << ": ";

    for (int i = 0; i < n; ++i)
    {
        const auto v = bytes[(size_t) (s + i)];
        if (i > 0)
            out << ' ';
        out << hex_digits[v >> 4] << hex_digits[v & 15];
    }

    // Room for b pairs with b - 1 blanks between them: 119 characters for b = 40.
    if (pad)
        out = out.paddedRight(' ', 3 * b - 1);
    return out;
}

juce::String Monitor_Message::get_text_data(int b, int k, bool) const
{
    const int s = k * b;
    if (!sysex || b <= 0 || s < 0 || s >= (int) bytes.size())
        return {};

    const int n = juce::jmin(b, get_shown_length(b) - s, max_text_bytes);
    juce::String out;
    for (int i = 0; i < n; ++i)
    {
        const auto v = bytes[(size_t) (s + i)];
        out << (v >= 32 && v <= 122 ? (char) v : '.');
    }
    return out;
}

void Monitor_Messages::add(const Monitor_Message& record, bool force)
{
    if (!force && paused.load())
        return;

    const juce::ScopedLock sl(lock);
    messages.push_back(record);
    held_bytes += record_bytes(record);

    if ((int) messages.size() > max_records || held_bytes > max_bytes)
    {
        // Trimming goes below the limit so that a full buffer is not trimmed again at each new
        // record. With the default of 20000 records, the 20001st makes it drop 2001, leaving
        // 18000.
        const auto record_goal = (size_t) max_records * 9 / 10;
        const auto byte_goal = max_bytes / 10 * 9;
        juce::int64 dropped = 0;
        // The newest record always stays.
        while (messages.size() > 1 && (messages.size() > record_goal || held_bytes > byte_goal))
        {
            held_bytes -= record_bytes(messages.front());
            messages.pop_front();
            ++dropped;
        }
        dropped_count += dropped;
    }
    ++change_count;
}

void Monitor_Messages::clear()
{
    const juce::ScopedLock sl(lock);
    // The swap also gives back the deque's memory. dropped_count keeps its value.
    std::deque<Monitor_Message>().swap(messages);
    held_bytes = 0;
    ++clear_count;
    ++change_count;
}

std::vector<Monitor_Message> Monitor_Messages::snapshot(int* bytes_per_line_out) const
{
    const juce::ScopedLock sl(lock);
    if (bytes_per_line_out != nullptr)
        *bytes_per_line_out = bytes_per_line;
    return { messages.begin(), messages.end() };
}

int Monitor_Messages::size() const
{
    const juce::ScopedLock sl(lock);
    return (int) messages.size();
}

void Monitor_Messages::set_limits(int records, size_t bytes)
{
    const juce::ScopedLock sl(lock);
    // Nothing is dropped here; a lower limit takes effect when the next record is kept.
    max_records = juce::jmax(1, records);
    max_bytes = juce::jmax((size_t) 1, bytes);
}

juce::String format_monitor_export(const std::vector<Monitor_Message>& records, int b)
{
    b = juce::jlimit(1, max_text_bytes, b);
    juce::String out;
    int number = 0;
    for (auto& m : records)
    {
        // Counted before a record can be skipped, so the numbers follow the positions in
        // `records`.
        const juce::String num(++number);
        const auto direction = direction_field(m);

        if (!m.sysex)
        {
            out << num << ' ' << direction << "  ";
            if (!m.bytes.empty())
                out << m.get_hex_data(b, 0, false) << "  ";
            out << m.text << '\n';
            continue;
        }

        if (m.bytes.empty() || m.line_limit == 0 || m.line_limit < -1)
            continue;

        // Truncated on purpose: a dump whose length is a multiple of b gets one empty line more.
        const int lines = m.line_limit > 0 ? m.line_limit : (int) m.bytes.size() / b + 1;
        const int shown = m.get_shown_length(b);
        // As wide as the number, a blank and the direction: 6 for record 12.
        const auto indent = juce::String::repeatedString(" ", num.length() + 4);
        for (int k = 0; k < lines; ++k)
        {
            if (k == 0)
                out << num << ' ' << direction;
            else
                out << indent;
            out << "  " << m.get_hex_data(b, k, true) << "  ";
            // Past the last byte there is neither text nor padding: 50 bytes with b = 40 and a
            // limit of 3 leave k = 2 blank.
            if (k * b < shown)
                out << m.get_text_data(b, k).paddedRight(' ', b);
            out << "  ";
            if (k == 0)
                out << m.text;
            out << '\n';
        }
    }
    return out;
}
} // namespace nep_midi
