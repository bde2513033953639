/*
 * Builds a started engine around a fake device and a parameter collection, and gives tests short
 * calls to add and bind parameters, feed input and read output. Opening a port is followed by
 * clearing the recorded traffic, so a test sees only what it causes itself.
 */
#include "support/WiredEngine.h"

namespace tonvane_test
{
WiredEngine::WiredEngine(bool open_output, bool monitor_on) : rig(monitor_on)
{
    synth = &rig.devices.add_device("Synth");
    engine = &rig.start();
    engine->set_parameters(&fixture.params, &fixture.params);
    fixture.params.set_midi_processor(engine);
    rig.port(0).set_channel(0, 1, false);
    if (open_output)
        open_synth_output();
}

void WiredEngine::open_synth_output()
{
    engine->open_out(0, "Synth", false);
    synth->clear_sent();
    engine->get_monitor_messages().clear();
}

nep_midi::Parameter* WiredEngine::add(const juce::String& path,
                                      const std::function<void(nep_midi::Parameter&)>& setup)
{
    // The port and slot are set before `setup` runs, so `setup` can override them. An empty
    // function is accepted and leaves these defaults.
    return fixture.add_current(path, [&setup](nep_midi::Parameter& p) {
        p.port = 0;
        p.ch_slot = 0;
        if (setup)
            setup(p);
    });
}

void WiredEngine::start_input()
{
    // Without this flag the test engine only records incoming messages and never runs its own
    // handling.
    engine->engine_dispatch = true;
    engine->set_startup_complete();
    engine->set_midi_in(true);
    engine->open_in(0, "Synth", false);
    engine->get_monitor_messages().clear();
}

FakeMIDIDevices::Device& WiredEngine::add_port_device(int port, const juce::String& name)
{
    auto& device = rig.devices.add_device(name);
    rig.port(port).set_use_filter(false, {}, {});
    rig.port(port).scan_devices(true, false);
    engine->open_in(port, name, false);
    engine->open_out(port, name, false);
    return device;
}

void WiredEngine::bind(int port, nep_midi::Parameter* p, int channel, bool with_lsb)
{
    // The engine is given a raw pointer, so `controls` keeps ownership of the component after this
    // call returns.
    controls.push_back(std::make_unique<juce::Component>());
    engine->register_update(port, p->index, controls.back().get(), channel, with_lsb);
}

void WiredEngine::inject(FakeMIDIDevices::Device& device, std::initializer_list<juce::uint8> bytes)
{
    device.inject(bytes);
    // Input is handled on another thread; the flush lets a test check the outcome as soon as this
    // returns.
    rig.devices.flush();
}

std::vector<juce::uint8> WiredEngine::sent() const
{
    std::vector<juce::uint8> out;
    // Message boundaries are lost: 90 3C 40 followed by 80 3C 00 comes back as six bytes in a row.
    for (auto& m : synth->sent_bytes())
        out.insert(out.end(), m.begin(), m.end());
    return out;
}
} // namespace tonvane_test
