/*
 * Offers a MIDIDevices object to a separately loaded module through a table of plain function
 * pointers. The lambdas capture nothing, so the devices and every open port travel through them as
 * void pointers. `connect` loads the module, looks up its entry function and hands it the table;
 * the destructor calls the same function with null. An opened port belongs to the module's side
 * until it is passed to the matching close function.
 */
#include "support/MIDIBridge.h"

#include <memory>

namespace tonvane_test
{
namespace
{
using Devices = nep_midi::MIDIDevices;

/** An input opened for the plug-in: hands each message on as bytes. */
class Bridged_Input : public Devices::InputCallback
{
public:
    Bridged_Input(tonvane_midi_bridge_receive r, void* to) : receive(r), receiver(to) {}

    void handleIncomingMidiMessage(Devices::Input*, const juce::MidiMessage& message) override
    {
        // The bytes belong to the message, so the pointer is good only during this call.
        receive(receiver, message.getRawData(), message.getRawDataSize());
    }

    tonvane_midi_bridge_receive receive;
    void* receiver;
    // Declared last and so destroyed first, while the receiver fields it calls back into still
    // exist.
    std::unique_ptr<Devices::Input> input;
};

Devices& devices_of(void* d)
{
    return *static_cast<Devices*>(d);
}
} // namespace

MIDIBridge::MIDIBridge(nep_midi::MIDIDevices& d) : devices(d)
{
    table.version = nep_midi::tonvane_midi_bridge_version;
    table.devices = &devices;
    // The text pointers last only for the `add` call, so the callee has to copy them.
    table.list = [](void* d, int outputs, tonvane_midi_bridge_add add, void* list) {
        auto& all = devices_of(d);
        for (auto& info : outputs != 0 ? all.list_outputs() : all.list_inputs())
            add(list, info.name.toRawUTF8(), info.identifier.toRawUTF8());
    };
    table.open_input = [](void* d, const char* identifier, tonvane_midi_bridge_receive receive,
                          void* receiver) -> void* {
        // Made before the port is opened because it is the callback. If opening fails, the
        // unique_ptr deletes it and the caller gets null.
        auto input = std::make_unique<Bridged_Input>(receive, receiver);
        input->input = devices_of(d).open_input(juce::String::fromUTF8(identifier), input.get());
        return input->input != nullptr ? input.release() : nullptr;
    };
    table.open_output = [](void* d, const char* identifier) -> void* {
        return devices_of(d).open_output(juce::String::fromUTF8(identifier)).release();
    };
    table.start_input = [](void* input) { static_cast<Bridged_Input*>(input)->input->start(); };
    table.stop_input = [](void* input) { static_cast<Bridged_Input*>(input)->input->stop(); };
    table.close_input = [](void* input) { delete static_cast<Bridged_Input*>(input); };
    table.send = [](void* output, const unsigned char* bytes, int size) {
        static_cast<Devices::Output*>(output)->send(juce::MidiMessage(bytes, size));
    };
    table.close_output = [](void* output) { delete static_cast<Devices::Output*>(output); };
}

MIDIBridge::~MIDIBridge()
{
    // Runs before any member is destroyed, so the table and the module are both still there.
    if (use != nullptr)
        use(nullptr);
}

bool MIDIBridge::connect(const juce::File& module_file)
{
    // Once the function is found, later calls ignore `module_file` and only hand over the table
    // again.
    if (use == nullptr)
    {
        if (!module.open(module_file.getFullPathName()))
            return false;
        use = reinterpret_cast<tonvane_use_midi_bridge_function>(
            module.getFunction(nep_midi::tonvane_use_midi_bridge_name));
    }
    return use != nullptr && use(&table) != 0;
}
} // namespace tonvane_test
