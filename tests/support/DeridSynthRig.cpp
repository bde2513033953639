/*
 * Joins an engine and a synth emulator through one fake device inside the test process. What the
 * engine sends reaches the emulator through the device's responder, and the emulator's answers are
 * injected into the device, whose delivery thread passes them to the engine. Setting up wires both
 * directions, opens the ports and pumps messages until the first fetch is done; tear_down takes
 * the same links apart.
 */
#include "support/DeridSynthRig.h"

#include "support/MessageLoop.h"

#include <future>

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
    if (clock)
    {
        auto* emulator = synth.get();
        // Silence alone is not enough for a time jump: an answer still in the emulator or in the
        // device queue holds it back.
        clock->set_quiet_check([emulator, this] { return !emulator->busy() && devices.idle(); });
    }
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
    // A read of what was sent waits for the send thread and the synth's answers too.
    devices.set_busy_check([this] { return midi->is_sending() || synth->busy(); });
    synth->set_read_wait([this] { devices.wait_until_sent(); });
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
    if (!run_messages_until([&s] { return s.pending.load() == 0; }))
    {
        // A constructor that fails never gets its destructor run, so the links are undone by hand
        // before the failure is reported.
        tear_down();
        require(false, "the engine's first fetch");
    }
    midi->get_monitor_messages().clear();
    device->clear_sent();
}

DeridSynthRig::~DeridSynthRig()
{
    tear_down();
}

void DeridSynthRig::tear_down()
{
    // The callbacks hold plain pointers to the engine and the emulator, so each is cleared before
    // its target goes. The engine goes first, while the responder and the emulator can still take
    // what it sends.
    devices.set_busy_check({});
    synth->set_read_wait({});
    midi.reset();
    device->set_responder({});
    if (clock)
        clock->set_quiet_check({});
    synth.reset();
    nep_app::AppState::m_p_instance = previous_state;
}

bool DeridSynthRig::run_on_the_clock(std::function<bool()> transfer)
{
    // Needs the clock seam, as the clock is used without a check. The larger of the two time-outs
    // is stepped, so one step ends whichever wait the transfer is in: with 300 and 2000 the clock
    // moves 2000.
    clock->set_auto_advance(false);
    auto result = std::async(std::launch::async, std::move(transfer));
    auto& s = midi->get_sysex();
    while (result.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        if (nothing_moves())
            clock->advance(juce::jmax(s.step_time_out_ms, s.burn_time_out_ms));
    return result.get();
}

bool DeridSynthRig::nothing_moves()
{
    const auto idle = [this] { return clock->waiting_threads() > 0 && !synth->moving(); };
    if (!idle())
        return false;
    // A message may land between two looks at the idle state. If the count goes from 7 to 8 across
    // the flush, something was still moving and the answer is false.
    const int delivered = devices.delivered_count();
    devices.flush();
    return devices.delivered_count() == delivered && idle();
}

juce::StringArray DeridSynthRig::monitor_texts() const
{
    devices.wait_until_sent();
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
