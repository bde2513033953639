#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace nep_midi
{
class MIDIProcessor;
}

namespace nep_gui
{
/** The MIDI monitor page: the engine's monitor lines in a list. Message thread. */
class MIDI_Monitor : public juce::Component, private juce::ListBoxModel
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
    };

    static constexpr const char* component_name = "MIDI_Monitor";
    static constexpr int row_height = 15;

    MIDI_Monitor();
    ~MIDI_Monitor() override;

    /** Takes the engine's current lines (none without an engine). */
    void refresh(nep_midi::MIDIProcessor* engine);
    const juce::StringArray& get_lines() const { return lines; }
    int get_refresh_count() const { return refresh_count; }

    void resized() override;

private:
    int getNumRows() override { return lines.size(); }
    void paintListBoxItem(int row, juce::Graphics& g, int w, int h, bool selected) override;

    juce::ListBox list{ "MIDI Monitor", this };
    juce::StringArray lines;
    int refresh_count = 0;
};
} // namespace nep_gui
