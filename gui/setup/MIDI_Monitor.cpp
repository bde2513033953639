#include "gui/setup/MIDI_Monitor.h"

#include "midi/engine/MIDIProcessor.h"

namespace nep_gui
{
MIDI_Monitor::MIDI_Monitor()
{
    setName(component_name);
    setWantsKeyboardFocus(true);
    list.setRowHeight(row_height);
    list.setMultipleSelectionEnabled(true);
    list.setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible(list);
}

MIDI_Monitor::~MIDI_Monitor() = default;

void MIDI_Monitor::refresh(nep_midi::MIDIProcessor* engine)
{
    ++refresh_count;
    lines.clearQuick();
    if (engine != nullptr)
        for (const auto& m : engine->get_monitor_messages().snapshot())
            lines.add(m.text);
    list.updateContent();
    list.repaint();
}

void MIDI_Monitor::resized()
{
    list.setBounds(getLocalBounds());
}

void MIDI_Monitor::paintListBoxItem(int row, juce::Graphics& g, int w, int h, bool selected)
{
    if (selected)
        g.fillAll(juce::Colours::darkgrey);
    g.setColour(juce::Colours::white);
    g.drawText(lines[row], 4, 0, w - 8, h, juce::Justification::centredLeft);
}
} // namespace nep_gui
