#include "support/DeridSynthRig.h"

#include "support/MessageLoop.h"

namespace tonvane_test
{
DeridSynthRig::DeridSynthRig(SynthEmulator::Timebase timebase, int grace_ms)
{
    if (timebase == SynthEmulator::Timebase::clock_seam)
    {
        clock.emplace(1000000, true);
        clock->set_auto_advance(true, grace_ms);
    }
    state = std::make_unique<nep_app::AppState>("Tonvane-Derid", "Derid", "Derid");
    state->set_setting("show_midi_monitor", 1, false);
    previous_state = nep_app::AppState::m_p_instance;
    nep_app::AppState::m_p_instance = state.get();

    device = &devices.add_device("Synth");
    synth = std::make_unique<SynthEmulator>(timebase);
    // Every message on the wire keeps the stepped clock's waits from timing out, so a slow
    // machine never passes for a silent synth.
    auto* target = device;
    auto* wire_clock = clock ? &*clock : nullptr;
    synth->set_output([target, wire_clock](const SynthEmulator::Bytes& m) {
        if (wire_clock != nullptr)
            wire_clock->note_activity();
        target->inject(juce::MidiMessage(m.data(), (int) m.size()));
    });
    auto* emulator = synth.get();
    device->set_responder([emulator, wire_clock](const juce::MidiMessage& m) {
        if (wire_clock != nullptr)
            wire_clock->note_activity();
        emulator->receive_from_host(m.getRawData(), (size_t) m.getRawDataSize());
    });

    midi = std::make_unique<nep_tv::Derid::MIDIProcessor>(nullptr);
    midi->init();
    midi->get_port(0)->set_channel(0, 1, false);
    midi->set_startup_complete();
    midi->set_midi_in(true);
    midi->open_out(0, "Synth", false);
    midi->open_in(0, "Synth", false);

    auto& s = midi->get_sysex();
    s.ack_pause_ms = 0;
    s.bulk_pause_ms = 0;
    s.select_pause_ms = 0;

    // The engine's first full fetch of the synth's current patch, on the message thread.
    drain_messages();
    run_messages_until([&s] { return s.pending.load() == 0; });
    midi->get_monitor_messages().clear();
    device->clear_sent();
}

DeridSynthRig::~DeridSynthRig()
{
    midi.reset();
    device->set_responder({});
    synth.reset();
    nep_app::AppState::m_p_instance = previous_state;
}

juce::StringArray DeridSynthRig::monitor_texts() const
{
    juce::StringArray out;
    for (auto& m : midi->get_monitor_messages().snapshot())
        out.add(m.text);
    return out;
}

bool DeridSynthRig::monitor_has(const juce::String& text) const
{
    return monitor_texts().contains(text);
}
} // namespace tonvane_test
