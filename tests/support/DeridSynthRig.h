#pragma once

#include "app/AppState.h"
#include "derid/DeridMIDIProcessor.h"
#include "support/FakeMIDIDevices.h"
#include "support/ManualClock.h"
#include "support/SynthEmulator.h"

#include <functional>
#include <memory>
#include <optional>

namespace tonvane_test
{
/** The Vurarazevi engine talking to a synth emulator through a fake device on port 0 (MIDI
    channel 1), with the monitor on. On the clock seam (tests) a stepped clock is installed that
    runs into time-outs after `grace_ms` of real silence (stretched by the machine's load), and
    only while no message is on its way; in real time (benchmarks) the system clock is used.
    Destruction order: engine, emulator, devices, state, clock. */
class DeridSynthRig
{
public:
    explicit DeridSynthRig(SynthEmulator::Timebase timebase = SynthEmulator::Timebase::clock_seam,
                           int grace_ms = 250);
    ~DeridSynthRig();

    nep_tv::Derid::MIDIProcessor& engine() { return *midi; }
    nep_tv::Derid::Sysex_Processor& sysex() { return midi->get_sysex(); }

    /** Runs a blocking transfer on a thread of its own with the clock's own time jumps off, and
        steps the clock past a step's time-out only while nothing moves: the transfer waits on
        the clock, no message is on its way either side and every one was delivered. So a
        transfer that can still be answered is never cut short, however slow the machine, and
        one that cannot ends at its time-out. Returns the transfer's result. */
    bool run_on_the_clock(std::function<bool()> transfer);

    /** The texts of the captured monitor records, in order, once what was sent has gone out. */
    juce::StringArray monitor_texts() const;
    /** Whether a monitor record has exactly this text. */
    bool monitor_has(const juce::String& text) const;

    std::optional<ManualClock> clock;
    std::unique_ptr<nep_app::AppState> state;
    FakeMIDIDevices devices;
    FakeMIDIDevices::Device* device = nullptr;
    std::unique_ptr<SynthEmulator> synth;
    std::unique_ptr<nep_tv::Derid::MIDIProcessor> midi;

private:
    bool nothing_moves();
    void tear_down();

    nep_app::AppState* previous_state = nullptr;
};
} // namespace tonvane_test
