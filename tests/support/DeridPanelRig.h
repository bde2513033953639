#pragma once

#include "support/DeridTable.h"
#include "support/MIDIEngineRig.h"

#include <vector>

namespace tonvane_test
{
/** The edition's table on a test engine whose port 0 reaches a fake synth on MIDI channel 1,
    output and input open, for panels built over real Vurarazevi parameters. */
struct Derid_Panel_Rig
{
    explicit Derid_Panel_Rig(bool os2 = true);
    ~Derid_Panel_Rig();

    /** The parameter of a name; fails the test (throws) when there is none. */
    nep_midi::Parameter& param(const juce::String& name);
    /** Sets a parameter by name, as the user would; nothing when there is none. */
    void set(const juce::String& name, int value)
    {
        if (auto* p = table.get(name))
            p->set_val(value, true);
    }

    /** Injects from the synth and waits until the engine has handled it (the value then waits
        on the message thread). */
    void inject(std::initializer_list<juce::uint8> bytes);
    /** The same for a run of messages, all handled before this returns. */
    void inject(const std::vector<std::vector<juce::uint8>>& messages);

    /** Everything sent to the synth since the last `clear`, message by message. */
    std::vector<std::vector<juce::uint8>> sent() const { return synth->sent_bytes(); }
    void clear() { synth->clear_sent(); }

    Derid_Table table;
    MIDIEngineRig rig;
    FakeMIDIDevices::Device* synth = nullptr;
    TestMIDIProcessor* engine = nullptr;
};

/** The four messages of an NRPN with a 14-bit value on MIDI channel 1. */
std::vector<std::vector<juce::uint8>> nrpn_messages(int msb, int lsb, int value);
/** Short name for `nrpn_messages`. */
inline constexpr auto nrpn = &nrpn_messages;
} // namespace tonvane_test
