/*
 * Serves the engine's device interface from JUCE. Listing passes straight through; opening wraps
 * the JUCE device in an adapter that owns it, and destroying the adapter closes the device.
 * Incoming messages go from JUCE's input thread through the adapter to the callback given at
 * opening, while sends run on the caller's thread.
 */
#include "midi/engine/JuceMIDIDevices.h"

namespace nep_midi
{
namespace
{
/** Adapts JUCE's input callback to ours, handing on this handle as the source. */
class JuceInput : public MIDIDevices::Input, private juce::MidiInputCallback
{
public:
    explicit JuceInput(MIDIDevices::InputCallback* cb) : callback(cb) {}

    ~JuceInput() override
    {
        // JUCE's destructor waits for a callback in progress.
        if (device != nullptr)
            device->stop();
        // Released while this object is still whole, since messages may reach it until the device
        // is gone.
        device.reset();
    }

    bool open(const juce::String& identifier)
    {
        // JUCE returns the device unstarted, or null on failure. start, stop and get_info use
        // `device` unchecked, so open_input hands out an adapter only after this has succeeded.
        device = juce::MidiInput::openDevice(identifier, this);
        return device != nullptr;
    }

    void start() override { device->start(); }
    void stop() override { device->stop(); }
    juce::MidiDeviceInfo get_info() const override { return device->getDeviceInfo(); }

private:
    void handleIncomingMidiMessage(juce::MidiInput*, const juce::MidiMessage& message) override
    {
        callback->handleIncomingMidiMessage(this, message);
    }

    MIDIDevices::InputCallback* callback;
    std::unique_ptr<juce::MidiInput> device;
};

class JuceOutput : public MIDIDevices::Output
{
public:
    explicit JuceOutput(std::unique_ptr<juce::MidiOutput> d) : device(std::move(d)) {}

    void send(const juce::MidiMessage& message) override { device->sendMessageNow(message); }
    juce::MidiDeviceInfo get_info() const override { return device->getDeviceInfo(); }

private:
    std::unique_ptr<juce::MidiOutput> device;
};
} // namespace

juce::Array<juce::MidiDeviceInfo> JuceMIDIDevices::list_inputs()
{
    return juce::MidiInput::getAvailableDevices();
}

juce::Array<juce::MidiDeviceInfo> JuceMIDIDevices::list_outputs()
{
    return juce::MidiOutput::getAvailableDevices();
}

std::unique_ptr<MIDIDevices::Input> JuceMIDIDevices::open_input(const juce::String& identifier,
                                                                InputCallback* callback)
{
    // Refused here because the adapter calls its callback without a null test.
    if (callback == nullptr)
        return nullptr;
    auto input = std::make_unique<JuceInput>(callback);
    if (!input->open(identifier))
        return nullptr;
    return input;
}

std::unique_ptr<MIDIDevices::Output> JuceMIDIDevices::open_output(const juce::String& identifier)
{
    if (auto device = juce::MidiOutput::openDevice(identifier))
        return std::make_unique<JuceOutput>(std::move(device));
    return nullptr;
}
} // namespace nep_midi
