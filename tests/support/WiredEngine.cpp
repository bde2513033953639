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
    return fixture.add_current(path, [&setup](nep_midi::Parameter& p) {
        p.port = 0;
        p.ch_slot = 0;
        if (setup)
            setup(p);
    });
}

std::vector<juce::uint8> WiredEngine::sent() const
{
    std::vector<juce::uint8> out;
    for (auto& m : synth->sent_bytes())
        out.insert(out.end(), m.begin(), m.end());
    return out;
}
} // namespace tonvane_test
