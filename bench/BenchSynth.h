// The plug-in host the plug-in benches run: the synth emulator answering on a fake MIDI device,
// the devices handed to the plug-in's module, and the test host that loads the plug-in.
#pragma once

#include "support/FakeMIDIDevices.h"
#include "support/MIDIBridge.h"
#include "support/PluginHost.h"
#include "support/SynthEmulator.h"

namespace bench
{
/** The synth on its port, wired to the emulator both ways, the bridge and the host. Members are
    declared in the order the teardown needs: the host goes before the bridge (the module keeps
    the devices until its last instance has gone), and the device's responder is cleared before
    the emulator goes. Write the start settings before `scan`. Message thread. */
struct Plugin_Rig
{
    explicit Plugin_Rig(juce::File bundle_file = tonvane_test::PluginHost::built_bundle())
        : bundle(std::move(bundle_file))
    {
        emulator.set_output([this](const tonvane_test::SynthEmulator::Bytes& m) {
            synth.inject(juce::MidiMessage(m.data(), (int) m.size()));
        });
        synth.set_responder([this](const juce::MidiMessage& m) {
            emulator.receive_from_host(m.getRawData(), (size_t) m.getRawDataSize());
        });
    }

    ~Plugin_Rig()
    {
        host.unload();
        synth.set_responder({});
    }

    Plugin_Rig(const Plugin_Rig&) = delete;
    Plugin_Rig& operator=(const Plugin_Rig&) = delete;

    /** Hands the devices to the bundle's module and lists its plug-ins; true when it declares
        exactly one. */
    [[nodiscard]] bool scan()
    {
        const bool connected = bridge.connect(tonvane_test::PluginHost::module_of(bundle));
        found = host.scan(bundle);
        return connected && found.size() == 1;
    }

    /** The plug-in the bundle declares; only after a `scan` that returned true. */
    const juce::PluginDescription& description() const { return *found[0]; }

    const juce::File bundle;
    tonvane_test::FakeMIDIDevices devices;
    tonvane_test::FakeMIDIDevices::Device& synth = devices.add_device("VURARAZEVI DR");
    tonvane_test::SynthEmulator emulator{ tonvane_test::SynthEmulator::Timebase::real_time };
    tonvane_test::MIDIBridge bridge{ devices };
    tonvane_test::PluginHost host;

private:
    juce::OwnedArray<juce::PluginDescription> found;
};
} // namespace bench
