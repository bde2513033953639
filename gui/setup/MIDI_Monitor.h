#pragma once

// The MIDI monitor page: the engine's capture buffer as a list of display lines with hex and
// ASCII columns, selectable and copyable, and the buttons whose actions its listener (the main
// window) carries out.
//
// Message thread only. The capture buffer is filled on other threads; the page reads it under
// the buffer's lock, once per refresh and once per painted line, and keeps only copies.
#include "gui/panels/UIComponent_Base.h"
#include "gui/widgets/MyTextButton.h"

#include <vector>

namespace nep_midi
{
class MIDIProcessor;
class Monitor_Messages;
} // namespace nep_midi

namespace nep_gui
{
class MIDI_Monitor : public UIComponent_Base, public juce::Button::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void mm_clear() {}
        virtual void mm_save() {}
        virtual void mm_fetch() {}
        virtual void mm_scan() {}
        virtual void mm_diff_sysex(bool) {}
        virtual void mm_load_sysex(const juce::String&) {}
        virtual void mm_parse_sysex(const juce::String&) {}
        virtual void mm_set_save_sysex(bool) {}
        virtual void mm_send_sysex(const juce::String&, bool) {}
    };

    /** The list model: an index of where each captured message starts among the display
        lines. */
    class Lines : public juce::ListBoxModel
    {
    public:
        /** One display line, copied out of the buffer. */
        struct Line
        {
            bool valid = false;
            bool first = false;
            bool has_bytes = false;
            bool show_ascii = false;
            bool highlight = false;
            bool show_direction = false;
            bool incoming = false;
            int message_index = -1;
            juce::String name, description, hex, ascii;
        };

        explicit Lines(MIDI_Monitor& owner) : owner(owner) {}

        void set_buffer(nep_midi::Monitor_Messages* b);
        nep_midi::Monitor_Messages* get_buffer() const { return buffer; }

        /** Indexes what was added since the last call, or everything again when the buffer
            was cleared or its bytes per line changed. True when the index was rebuilt. */
        bool update_index();

        int getNumRows() override { return total_lines; }
        int num_rows() const { return total_lines; }
        Line get_line(int row) const;
        void paintListBoxItem(int row, juce::Graphics& g, int w, int h, bool selected) override;
        void listBoxItemClicked(int row, const juce::MouseEvent&) override;

        /** The copy text of one row. */
        juce::String copy_text(int row) const;

        /** Display lines of a message of `bytes` bytes (0: a text line). */
        static int lines_of(int bytes, int bytes_per_line, int max_lines);

        int get_bytes_per_line() const { return cached_bytes_per_line; }
        int get_rebuild_count() const { return rebuild_count; }

    private:
        MIDI_Monitor& owner;
        nep_midi::Monitor_Messages* buffer = nullptr;
        // Display line at which each indexed message starts, counted from the first message the
        // buffer ever held since the last rebuild; entries of messages the buffer has dropped
        // from its front are skipped by `first_valid`.
        std::vector<juce::int64> first_lines;
        size_t first_valid = 0;
        juce::int64 line_base = 0; // display line of the buffer's current first message
        int total_lines = 0;
        int cached_bytes_per_line = -1;
        int cached_clear_count = -1;
        juce::int64 cached_dropped = 0;
        int rebuild_count = 0;
    };

    static constexpr const char* component_name = "MIDI_Monitor";
    static constexpr int row_height = 15;
    static constexpr int button_row_h = 30;
    static constexpr int list_top = 35;

    MIDI_Monitor();
    ~MIDI_Monitor() override;

    void add_listener(Listener* l) { listeners.add(l); }
    void remove_listener(Listener* l) { listeners.remove(l); }

    /** The engine's capture buffer (not owned; the page goes before the engine). */
    void set_buffer(nep_midi::Monitor_Messages* buffer);
    /** Extends or rebuilds the line index and updates the list. */
    void refresh();
    /** Takes the engine's buffer when none is set yet, then refreshes. */
    void refresh(nep_midi::MIDIProcessor* engine);

    int get_refresh_count() const { return refresh_count; }
    /** The description of every display line's message (text lines: their text). */
    juce::StringArray get_lines() const;
    Lines& get_model() { return lines; }
    juce::ListBox& get_list() { return list; }

    /** The copy text of the selected rows, joined by "\n". */
    juce::String selection_text() const;

    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;
    void paint(juce::Graphics& g) override;
    void buttonClicked(juce::Button* b) override;

    MyTextButton clear_button{ "Clear", nullptr };
    MyTextButton save_button{ "Save Output", nullptr };
    MyTextButton diff_sysex_button{ "Diff Sysex", nullptr };
    MyTextButton save_sysex_button{ "Save Sysex", nullptr };

private:
    Lines lines{ *this };
    juce::ListBox list{ "MIDI Monitor", &lines };
    juce::ListenerList<Listener> listeners;
    int refresh_count = 0;
};
} // namespace nep_gui
