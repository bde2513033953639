// The synth emulator answering on a fake MIDI device, as the plug-in benches run it.
#pragma once

#include "support/FakeMIDIDevices.h"
#include "support/SynthEmulator.h"

namespace bench
{
/** Wires `emulator` to `synth` both ways; clear the device's responder before the emulator goes. */
inline void wire_synth(tonvane_test::FakeMIDIDevices::Device& synth, tonvane_test::SynthEmulator& emulator)
{
    emulator.set_output([&synth](const tonvane_test::SynthEmulator::Bytes& m) {
        synth.inject(juce::MidiMessage(m.data(), (int) m.size()));
    });
    synth.set_responder([&emulator](const juce::MidiMessage& m) {
        emulator.receive_from_host(m.getRawData(), (size_t) m.getRawDataSize());
    });
}
} // namespace bench
