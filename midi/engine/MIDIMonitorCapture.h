#pragma once

#include <juce_core/juce_core.h>
#include <atomic>
#include <deque>
#include <vector>

namespace nep_midi
{
/** One captured record of the MIDI monitor: a MIDI message, a SysEx dump or a text line.
    (Reached as `MIDIProcessor::Monitor_Message`.) */
struct Monitor_Message
{
    Monitor_Message() = default;

    /** A MIDI or SysEx record. An incoming SysEx record is given the bytes after F0 and gets F0
        put back in front, so that it holds the whole message. */
    Monitor_Message(bool incoming, const std::vector<juce::uint8>& bytes, const juce::String& text,
                    bool sysex, const juce::String& tag, int line_limit, int port);

    /** A text line: no bytes, no direction. */
    static Monitor_Message text_line(const juce::String& text);

    /** Bytes shown: all of them, or at most line_limit x bytes_per_line with a limit. */
    int get_shown_length(int bytes_per_line) const;

    /** Display line k as hex: "k: " in front for a dump that spans several lines, then the
        bytes as lower-case hex pairs separated by blanks; with pad, blanks up to 3b - 1
        characters. Empty when line k holds no bytes. */
    juce::String get_hex_data(int bytes_per_line, int line, bool pad) const;

    /** Display line k of a SysEx dump as text: bytes 32..122 as themselves, others as ".".
        Empty for other records. */
    juce::String get_text_data(int bytes_per_line, int line, bool unused = false) const;

    bool incoming = false;   // received from the synth ("in "), else sent ("out")
    bool sysex = false;      // a SysEx dump, shown over several display lines
    bool is_message = false; // carries a message and shows its direction; false for text lines
    int line_limit = -1;     // most display lines a dump may take; -1 no limit
    int port = -1;           // logical port of a SysEx record; -1 for other records
    juce::String tag;        // identifier of a MIDI record (not exported)
    juce::String text;       // description, label or the text line itself (exported)
    std::vector<juce::uint8> bytes;
};

/** The monitor's capture buffer (reached as `MIDIProcessor::Monitor_Messages`).

    Threads: records are added from the message thread, the MIDI input thread, transfer tasks
    and the audio thread's MIDI path, under `lock` (recursive). The counters change by atomic
    increments so that the monitor view can poll them without the lock.

    The buffer is bounded: when a record would take it past its record or byte limit, the
    oldest records are dropped until it is back under nine tenths of both limits, and
    `dropped_count` grows by their number (a view that indexes records subtracts it). */
class Monitor_Messages
{
public:
    static constexpr int default_max_records = 20000;
    static constexpr size_t default_max_bytes = 4 * 1024 * 1024;

    /** The keeping rule: while paused, only forced records are kept. */
    void add(const Monitor_Message& record, bool force);

    /** Empties the buffer; counts a clearing and a change. */
    void clear();

    /** A copy of the records and the bytes per line, taken under the lock. */
    std::vector<Monitor_Message> snapshot(int* bytes_per_line_out = nullptr) const;

    int size() const;
    void set_limits(int max_records, size_t max_bytes);

    /** Readers that walk `get_messages` hold this lock. */
    juce::CriticalSection& get_lock() const { return lock; }
    const std::deque<Monitor_Message>& get_messages() const { return messages; }

    int bytes_per_line = 40; // 20 on phone and tablet forms; set once at construction
    std::atomic<bool> paused { false };
    std::atomic<int> change_count { 0 };
    std::atomic<int> clear_count { 0 };
    std::atomic<juce::int64> dropped_count { 0 };

private:
    mutable juce::CriticalSection lock;
    std::deque<Monitor_Message> messages;
    size_t held_bytes = 0;
    int max_records = default_max_records;
    size_t max_bytes = default_max_bytes;
};

/** The export text of "midi_mon.txt": one or more lines per record, each ended by "\n". */
juce::String format_monitor_export(const std::vector<Monitor_Message>& records, int bytes_per_line);
} // namespace nep_midi
