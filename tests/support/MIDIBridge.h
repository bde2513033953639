#pragma once

#include "midi/engine/MIDIDeviceBridge.h"
#include "midi/engine/MIDIDevices.h"

#include <juce_core/juce_core.h>

namespace tonvane_test
{
/** Hands a set of this process's MIDI devices (the fake devices) to a plug-in that a host test
    loaded: the plug-in's own copy of the engine then opens, sends to and hears them through its
    device seam, as the program does with the system's devices.

    Give it to the plug-in's module before the first instance is made, and keep it until the last
    instance has gone: `connect` points the module at these devices, the destructor points it
    back at the system's. */
class MIDIBridge
{
public:
    explicit MIDIBridge(nep_midi::MIDIDevices& devices);
    ~MIDIBridge();

    /** Loads (or finds) the plug-in's module in the bundle and hands it these devices. */
    bool connect(const juce::File& module_file);

private:
    nep_midi::MIDIDevices& devices;
    tonvane_midi_bridge table{};
    juce::DynamicLibrary module;
    tonvane_use_midi_bridge_function use = nullptr;
};
} // namespace tonvane_test
