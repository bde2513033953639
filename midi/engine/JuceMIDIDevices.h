#pragma once

#include "midi/engine/MIDIDevices.h"

namespace nep_midi
{
/** The system's MIDI devices through JUCE's MidiInput and MidiOutput (ALSA on Linux). Outputs
    send at once (`sendMessageNow`), so there is no queue to drop when one closes. */
class JuceMIDIDevices : public MIDIDevices
{
public:
    juce::Array<juce::MidiDeviceInfo> list_inputs() override;
    juce::Array<juce::MidiDeviceInfo> list_outputs() override;
    std::unique_ptr<Input> open_input(const juce::String& identifier, InputCallback* callback) override;
    std::unique_ptr<Output> open_output(const juce::String& identifier) override;
};
} // namespace nep_midi
