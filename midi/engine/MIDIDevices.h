#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_devices/juce_audio_devices.h>
#include <memory>
#include <vector>

namespace nep_midi
{
/** The only way the program touches MIDI devices: list the system's inputs and outputs, open
    an input with a callback, open an output, send, close (closing is destroying the handle).
    The program uses JUCE's MIDI classes behind it; tests install an in-process set of devices,
    and a host that loaded the plug-in can hand it a set of its own (MIDIDeviceBridge.h).

    Threads: listing and opening run on the message thread. An input's callback runs on the
    back end's input thread. An output's `send` may be called from any thread, but not from two
    at once: callers serialise their sends (each port has its own lock). */
/** The bytes of a message, as they go over the wire. */
inline std::vector<juce::uint8> message_bytes(const juce::MidiMessage& m)
{
    return { m.getRawData(), m.getRawData() + m.getRawDataSize() };
}

class MIDIDevices
{
public:
    /** An open input device. Messages arrive only between `start` and `stop`. Destroying it
        closes the device and waits for a callback that is running to return, so it must not be
        destroyed from inside its own callback, nor while holding a lock that the callback
        takes. */
    class Input
    {
    public:
        virtual ~Input() = default;
        virtual void start() = 0;
        virtual void stop() = 0;
        virtual juce::MidiDeviceInfo get_info() const = 0;
    };

    /** An open output device; destroying it closes the device. */
    class Output
    {
    public:
        virtual ~Output() = default;
        virtual void send(const juce::MidiMessage& message) = 0;
        virtual juce::MidiDeviceInfo get_info() const = 0;
    };

    /** Receives every complete message of the inputs opened with it, on the input thread.
        `source` is the handle that `open_input` returned; it identifies the device. */
    class InputCallback
    {
    public:
        virtual ~InputCallback() = default;
        virtual void handleIncomingMidiMessage(Input* source, const juce::MidiMessage& message) = 0;
    };

    virtual ~MIDIDevices() = default;

    /** The system's current devices, in the system's order. Never fails: no devices, no rows. */
    virtual juce::Array<juce::MidiDeviceInfo> list_inputs() = 0;
    virtual juce::Array<juce::MidiDeviceInfo> list_outputs() = 0;

    /** Opens the input with that identifier; null when it cannot be opened. The input is not
        started yet. */
    virtual std::unique_ptr<Input> open_input(const juce::String& identifier, InputCallback* callback) = 0;

    /** Opens the output with that identifier; null when it cannot be opened. */
    virtual std::unique_ptr<Output> open_output(const juce::String& identifier) = 0;

    /** The devices in use: JUCE's unless a test installed others. */
    static MIDIDevices& get();

    /** Installs a device set (not owned); nullptr restores JUCE's devices. */
    static void set(MIDIDevices* devices);
};
} // namespace nep_midi
