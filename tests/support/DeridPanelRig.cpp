/*
 * Connects a parameter table, a test engine and a fake synth, so that a changed parameter can be
 * followed to the synth's sent bytes and injected bytes back to the engine. The constructor links
 * table and engine in both directions; the destructor undoes both links.
 */
#include "support/DeridPanelRig.h"

#include <stdexcept>

namespace tonvane_test
{
Derid_Panel_Rig::Derid_Panel_Rig(bool os2) : table(os2)
{
    synth = &rig.devices.add_device("Synth");
    engine = &rig.start();
    engine->set_parameters(&table.params, &table.params);
    table.params.set_midi_processor(engine);
    rig.port(0).set_channel(0, 1, false);
    engine->open_out(0, "Synth", false);
    engine->engine_dispatch = true;
    engine->set_startup_complete();
    engine->set_midi_in(true);
    engine->open_in(0, "Synth", false);
    // Drops whatever the set-up sent, so a test starts with an empty record.
    synth->clear_sent();
}

Derid_Panel_Rig::~Derid_Panel_Rig()
{
    // Runs before the members are destroyed, so neither side keeps a pointer to the other while
    // they go.
    table.params.set_midi_processor(nullptr);
    engine->set_parameters(nullptr, nullptr);
}

nep_midi::Parameter& Derid_Panel_Rig::param(const juce::String& name)
{
    auto* p = table.get(name);
    if (p == nullptr)
        throw std::runtime_error(("no parameter " + name).toStdString());
    return *p;
}

void Derid_Panel_Rig::inject(std::initializer_list<juce::uint8> bytes)
{
    synth->inject(bytes);
    rig.devices.flush();
}

void Derid_Panel_Rig::inject(const std::vector<std::vector<juce::uint8>>& messages)
{
    for (const auto& m : messages)
        synth->inject(juce::MidiMessage(m.data(), (int) m.size()));
    // One flush after the whole run.
    rig.devices.flush();
}

std::vector<std::vector<juce::uint8>> nrpn_messages(int msb, int lsb, int value)
{
    // 0xB0 is a control change on channel 1. A value of 200 is split into 1 and 72.
    return { { 0xB0, 99, (juce::uint8) msb },
             { 0xB0, 98, (juce::uint8) lsb },
             { 0xB0, 6, (juce::uint8)(value >> 7) },
             { 0xB0, 38, (juce::uint8)(value & 127) } };
}
} // namespace tonvane_test
