// MIDI from the host on its way to the synth: notes, controllers with the echo window of
// controllers just received from the synth, bank select, MIDI clock, and MIDI thru off.
#include "app/AudioProcessor_Base.h"
#include "midi/engine/MIDIProcessor.h"
#include "support/HexBytes.h"
#include "support/ManualClock.h"
#include "support/WiredEngine.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using nep_audio_app::AudioProcessor_Base;
using tonvane_test::hex_bytes;

namespace
{
juce::MidiBuffer buffer(std::initializer_list<std::vector<juce::uint8>> messages)
{
    juce::MidiBuffer b;
    int position = 0;
    for (auto& m : messages)
        b.addEvent(m.data(), (int) m.size(), position++);
    return b;
}

juce::StringArray monitor_texts(tonvane_test::WiredEngine& w)
{
    return w.rig.monitor_texts();
}
} // namespace

TEST(HostMidiForwarding, NotesControllersAndClockGoToTheSynth)
{
    tonvane_test::WiredEngine w;
    w.engine->get_settings().midi_ch = 255; // the message's own channel
    w.engine->set_midi_thru(true);

    AudioProcessor_Base::forward_host_midi(
        *w.engine, buffer({ hex_bytes("90 3C 64"), hex_bytes("80 3C 40"), hex_bytes("B0 00 05"),
                            hex_bytes("B0 20 02"), hex_bytes("B0 4A 10"), hex_bytes("F8") }));

    EXPECT_EQ(w.sent(), hex_bytes("90 3C 64 80 3C 40 B0 4A 10 F8"));
    EXPECT_EQ(w.engine->get_host_bank_msb(), 5);
    EXPECT_EQ(w.engine->get_host_bank_lsb(), 2);
    const auto texts = monitor_texts(w);
    EXPECT_TRUE(texts.contains("Host: Note Ch.1: on 60 100"));
    EXPECT_TRUE(texts.contains("Host: Note Ch.1: off 60 64"));
    EXPECT_TRUE(texts.contains("Host: CC Ch.1: 0 5"));
    EXPECT_TRUE(texts.contains("Host: CC Ch.1: 74 16"));
}

TEST(HostMidiForwarding, AnEchoOfTheSynthWithin499MillisecondsIsNotSent)
{
    struct Case
    {
        int after_ms;
        bool sent;
    };
    for (const Case c : { Case{ 0, false }, Case{ 499, false }, Case{ 500, true } })
    {
        SCOPED_TRACE(c.after_ms);
        tonvane_test::ManualClock clock;
        tonvane_test::WiredEngine w;
        w.engine->get_settings().midi_ch = 255;
        w.engine->set_midi_thru(true);
        w.start_input();
        w.inject(*w.synth, { 0xB0, 0x4A, 0x10 }); // the synth's knob
        w.clear();
        clock.advance(c.after_ms);

        AudioProcessor_Base::forward_host_midi(*w.engine, buffer({ hex_bytes("B0 4A 10") }));
        EXPECT_EQ(w.sent().empty(), !c.sent);
        EXPECT_EQ(monitor_texts(w).contains("Host: CC Ch.1: 74 16 (from synth, not sent)"), !c.sent);

        // Each change from the synth stands for one echo only.
        w.clear();
        AudioProcessor_Base::forward_host_midi(*w.engine, buffer({ hex_bytes("B0 4A 10") }));
        EXPECT_EQ(w.sent(), hex_bytes("B0 4A 10"));
    }
}

TEST(HostMidiForwarding, WithMidiThruOffNothingIsSentOrLogged)
{
    tonvane_test::WiredEngine w;
    w.engine->set_midi_thru(false);
    const int before = (int) w.rig.monitor_records().size();
    AudioProcessor_Base::forward_host_midi(*w.engine,
                                           buffer({ hex_bytes("90 3C 64"), hex_bytes("B0 4A 10") }));
    EXPECT_TRUE(w.sent().empty());
    EXPECT_EQ((int) w.rig.monitor_records().size(), before);
}
