/*
 * Chooses the device set the engine works with and adapts a host's table of C functions to the
 * same interface. MIDIDevices::get returns the installed set or, with none installed, JUCE's.
 * tonvane_use_midi_bridge wraps a host's table in a BridgedMIDIDevices and installs it. Each open
 * bridged device carries its own copy of the table, so it can still be closed after the set has
 * been replaced, as long as the host keeps the functions and devices behind it alive.
 */
#include "midi/engine/MIDIDevices.h"

#include "midi/engine/JuceMIDIDevices.h"
#include "midi/engine/MIDIDeviceBridge.h"

#include <atomic>
#include <memory>

#if defined(_WIN32)
#define TONVANE_EXPORTED_FUNCTION extern "C" __declspec(dllexport)
#else
#define TONVANE_EXPORTED_FUNCTION extern "C" __attribute__((visibility("default")))
#endif

namespace nep_midi
{
namespace
{
JuceMIDIDevices& system_devices()
{
    static JuceMIDIDevices devices;
    return devices;
}

std::atomic<MIDIDevices*> installed_devices { nullptr };

/** The devices of a table that a host handed over (MIDIDeviceBridge.h). */
class BridgedMIDIDevices : public MIDIDevices
{
public:
    explicit BridgedMIDIDevices(const tonvane_midi_bridge& b) : bridge(b) {}

    juce::Array<juce::MidiDeviceInfo> list_inputs() override { return list(false); }
    juce::Array<juce::MidiDeviceInfo> list_outputs() override { return list(true); }

    std::unique_ptr<Input> open_input(const juce::String& identifier, InputCallback* callback) override
    {
        if (callback == nullptr)
            return nullptr;
        // The object must exist before the device is opened, because its address goes to the host
        // as the receiver. If opening fails, the null handle keeps the destructor from closing
        // anything.
        auto input = std::make_unique<BridgedInput>(bridge, info_of(false, identifier), callback);
        input->handle =
            bridge.open_input(bridge.devices, identifier.toRawUTF8(), &BridgedInput::receive, input.get());
        if (input->handle == nullptr)
            return nullptr;
        return input;
    }

    std::unique_ptr<Output> open_output(const juce::String& identifier) override
    {
        auto* handle = bridge.open_output(bridge.devices, identifier.toRawUTF8());
        if (handle == nullptr)
            return nullptr;
        // Wrapped only once open, so the handle is not null and the destructor can close it
        // without a test.
        return std::make_unique<BridgedOutput>(bridge, info_of(true, identifier), handle);
    }

private:
    class BridgedInput : public Input
    {
    public:
        BridgedInput(const tonvane_midi_bridge& b, juce::MidiDeviceInfo i, InputCallback* cb)
            : bridge(b), info(std::move(i)), callback(cb)
        {
        }
        ~BridgedInput() override
        {
            if (handle != nullptr)
                bridge.close_input(handle);
        }
        void start() override { bridge.start_input(handle); }
        void stop() override { bridge.stop_input(handle); }
        juce::MidiDeviceInfo get_info() const override { return info; }

        static void receive(void* receiver, const unsigned char* bytes, int size)
        {
            auto* self = static_cast<BridgedInput*>(receiver);
            // A message needs at least one byte, so a null or empty one is dropped here.
            if (bytes != nullptr && size > 0)
                self->callback->handleIncomingMidiMessage(self, juce::MidiMessage(bytes, size));
        }

        const tonvane_midi_bridge bridge;
        const juce::MidiDeviceInfo info;
        InputCallback* const callback;
        void* handle = nullptr;
    };

    class BridgedOutput : public Output
    {
    public:
        BridgedOutput(const tonvane_midi_bridge& b, juce::MidiDeviceInfo i, void* h)
            : bridge(b), info(std::move(i)), handle(h)
        {
        }
        ~BridgedOutput() override { bridge.close_output(handle); }
        void send(const juce::MidiMessage& message) override
        {
            // The bytes belong to `message`, so the host may rely on the pointer just for this
            // call.
            bridge.send(handle, message.getRawData(), message.getRawDataSize());
        }
        juce::MidiDeviceInfo get_info() const override { return info; }

    private:
        const tonvane_midi_bridge bridge;
        const juce::MidiDeviceInfo info;
        void* const handle;
    };

    juce::Array<juce::MidiDeviceInfo> list(bool outputs)
    {
        juce::Array<juce::MidiDeviceInfo> found;
        // The lambda captures nothing, so it converts to the plain function pointer the table
        // takes; the array reaches it as the opaque first argument.
        bridge.list(
            bridge.devices, outputs ? 1 : 0,
            [](void* to, const char* name, const char* identifier) {
                static_cast<juce::Array<juce::MidiDeviceInfo>*>(to)->add(
                    { juce::String::fromUTF8(name), juce::String::fromUTF8(identifier) });
            },
            &found);
        return found;
    }

    // Asks the host for its list again, since the table offers no lookup by identifier. A device
    // that is not listed is shown by its identifier, so both fields then hold the same text.
    juce::MidiDeviceInfo info_of(bool output, const juce::String& identifier)
    {
        for (auto& info : list(output))
            if (info.identifier == identifier)
                return info;
        return { identifier, identifier };
    }

    const tonvane_midi_bridge bridge;
};

std::unique_ptr<BridgedMIDIDevices> bridged_devices;
} // namespace

MIDIDevices& MIDIDevices::get()
{
    // Pairs with the release in `set`: a thread that sees the pointer also sees the finished
    // object behind it.
    if (auto* d = installed_devices.load(std::memory_order_acquire))
        return *d;
    return system_devices();
}

void MIDIDevices::set(MIDIDevices* devices)
{
    installed_devices.store(devices, std::memory_order_release);
}
} // namespace nep_midi

TONVANE_EXPORTED_FUNCTION int tonvane_use_midi_bridge(const tonvane_midi_bridge* bridge)
{
    using namespace nep_midi;
    // Tested before anything changes, so a refused table leaves the present devices in place.
    if (bridge != nullptr && bridge->version != tonvane_midi_bridge_version)
        return 0;
    // Uninstalled before it is destroyed, so that get() falls back to the system's devices in the
    // meantime.
    MIDIDevices::set(nullptr);
    bridged_devices.reset();
    if (bridge != nullptr)
    {
        bridged_devices = std::make_unique<BridgedMIDIDevices>(*bridge);
        MIDIDevices::set(bridged_devices.get());
    }
    return 1;
}
