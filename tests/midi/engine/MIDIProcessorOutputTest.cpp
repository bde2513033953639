// The engine's output side against a fake synth: control output, CC, CC pairs and NRPN with the
// value caches, the short-message monitor lines, bank select and program change, all notes off,
// notes, raw and SysEx messages. Expected bytes are worked out by hand.
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameters.h"
#include "support/HexBytes.h"
#include "support/ManualClock.h"
#include "support/WiredEngine.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using tonvane_test::hex_bytes;
using tonvane_test::WiredEngine;

namespace
{
// The maximum of 255 leaves room for controller pairs, whose values have eight bits. Port and
// channel are not set here, as most tests pass them with the output call.
nep_midi::Parameter* cc_param(WiredEngine& w, const juce::String& path, int cc, int type = 1)
{
    return w.add(path, [=](nep_midi::Parameter& p) {
        p.cc = cc;
        p.value_type = type;
        p.max = 255;
    });
}

// Takes the MSB first, while output_nrpn() and get_callback_id() take the LSB first. A selector of
// -1 means that the NRPN has none.
nep_midi::Parameter* nrpn_param(WiredEngine& w, const juce::String& path, int msb, int lsb, bool fourteen,
                                int selector = -1)
{
    return w.add(path, [=](nep_midi::Parameter& p) {
        p.nrpn = msb;
        p.nrpn_ext = lsb;
        p.nrpn_ext2 = selector;
        p.fourteen_bit = fourteen;
        p.max = fourteen ? 16383 : 127;
    });
}
} // namespace

// NRPN ----------------------------------------------------------------------------------------------

TEST(MIDIProcessorOutput, FourteenBitNrpnThroughTheControlOutput)
{
    WiredEngine w;
    auto* p = nrpn_param(w, "/osc1/pitch", 3, 10, true);
    // 300 is 2 * 128 + 44, so data entry sends 02 and then 2C. Before them, controllers 63 and 62
    // hex carry the NRPN number, MSB 3 and LSB 10.
    ASSERT_TRUE(w.engine->output_control(0, 1, p->index, 300, true, true, false, false));
    EXPECT_EQ(w.sent(), hex_bytes("B0 63 03 B0 62 0A B0 06 02 B0 26 2C"));
    EXPECT_EQ(p->val.load(), 300);

    // One monitor line for the whole NRPN, labelled with its controller id.
    const auto records = w.rig.monitor_records();
    // For output the controller id is in text and the path with its value in tag.
    ASSERT_EQ(records.size(), (size_t) 1);
    EXPECT_EQ(records[0].text, "NRPN 1-3/10");
    EXPECT_EQ(records[0].tag, "/osc1/pitch 300");
    EXPECT_EQ(records[0].bytes, hex_bytes("B0 63 03 B0 62 0A B0 06 02 B0 26 2C"));
}

TEST(MIDIProcessorOutput, SevenBitNrpnSendsNoDataLsb)
{
    WiredEngine w;
    auto* p = nrpn_param(w, "/osc1/wave", 54, 1, false);
    ASSERT_TRUE(w.engine->output_cc(0, 1, p->index, 100, false, false));
    // The value 100 fits in the single data byte 64 hex, so the message with controller 26 hex is
    // left out.
    EXPECT_EQ(w.sent(), hex_bytes("B0 63 36 B0 62 01 B0 06 64"));
}

TEST(MIDIProcessorOutput, ValueSelectedNrpnSendsItsSelectorAndHasItsOwnCacheEntry)
{
    WiredEngine w;
    // Parameters that share one NRPN number are told apart by the selector. It takes the place of
    // the data MSB, and the value itself goes in the data LSB: 05 and then 09.
    auto* selected = nrpn_param(w, "/osc1/redux", 63, 64, true, 5);
    auto* plain = nrpn_param(w, "/osc1/other", 63, 64, true);
    ASSERT_TRUE(w.engine->output_cc(0, 1, selected->index, 9, false, false));
    EXPECT_EQ(w.sent(), hex_bytes("B0 63 3F B0 62 40 B0 06 05 B0 26 09"));

    auto& cache = w.rig.port(0).get_current_values();
    // The selector is part of the cache id, so the value is stored under 5 while the entry without
    // a selector still reads -1, meaning nothing sent yet.
    EXPECT_EQ(cache.get(w.engine->get_callback_id(1, 64, 63, 5)), 9);
    EXPECT_EQ(cache.get(w.engine->get_callback_id(1, 64, 63, -1)), -1);

    // The plain NRPN of the same number is not suppressed by the selected one's cache.
    w.clear();
    EXPECT_TRUE(w.engine->output_cc(0, 1, plain->index, 9, false, false));
    // Here the data MSB belongs to the value: 9 is 0 * 128 + 9, giving 00 and 09.
    EXPECT_EQ(w.sent(), hex_bytes("B0 63 3F B0 62 40 B0 06 00 B0 26 09"));
}

TEST(MIDIProcessorOutput, RawNrpn)
{
    WiredEngine w;
    // The arguments after the channel are LSB 10 and then MSB 3, the reverse of the order on the
    // wire. Channel 2 gives status B1.
    EXPECT_TRUE(w.engine->output_nrpn(0, 2, 10, 3, 300, true, true));
    EXPECT_EQ(w.sent(), hex_bytes("B1 63 03 B1 62 0A B1 06 02 B1 26 2C"));
    w.clear();
    EXPECT_FALSE(w.engine->output_nrpn(0, 2, 10, 3, 300, true, true)); // unchanged
    // A negative number half is refused before anything is sent.
    EXPECT_FALSE(w.engine->output_nrpn(0, 2, -1, 3, 300, true, false));
    // With the fourteen-bit flag off, the value goes out in the one data byte 05 and no LSB
    // follows.
    EXPECT_TRUE(w.engine->output_nrpn(0, 2, 10, 3, 5, false, false));
    EXPECT_EQ(w.sent(), hex_bytes("B1 63 03 B1 62 0A B1 06 05"));
}

TEST(MIDIProcessorOutput, AnNrpnMsbAbovetheLimitIsAlwaysSentAndNeverCached)
{
    WiredEngine w;
    auto* p = nrpn_param(w, "/high", 120, 1, false);
    // The same unforced call is made twice and both send, which a cached value would have
    // prevented. MSB 120 is 78 hex on the wire.
    EXPECT_TRUE(w.engine->output_cc(0, 1, p->index, 7, false, false));
    EXPECT_TRUE(w.engine->output_cc(0, 1, p->index, 7, false, false));
    EXPECT_EQ(w.sent(), hex_bytes("B0 63 78 B0 62 01 B0 06 07 B0 63 78 B0 62 01 B0 06 07"));
}

// CC and CC pairs -------------------------------------------------------------------------------------

TEST(MIDIProcessorOutput, CcWithTheCacheAndForce)
{
    WiredEngine w;
    auto* p = cc_param(w, "/amp/level", 7);
    // Sends and fills the cache. The next call compares against that entry, and the result tells
    // whether bytes went out, not whether the value was valid.
    EXPECT_TRUE(w.engine->output_cc(0, 1, p->index, 100, false, false));
    EXPECT_FALSE(w.engine->output_cc(0, 1, p->index, 100, false, false)); // unchanged: nothing
    EXPECT_TRUE(w.engine->output_cc(0, 1, p->index, 100, true, false));   // forced
    EXPECT_EQ(w.sent(), hex_bytes("B0 07 64 B0 07 64"));
    EXPECT_EQ(w.engine->get_curr_cc_val(0, 1, 7), 100);

    // After clearing the cache an equal value goes out again.
    w.clear();
    // Clearing sets the entries back to -1, which no valid value equals, so the next send cannot
    // be taken for unchanged.
    w.engine->clear_curr_cc_vals(0);
    EXPECT_EQ(w.engine->get_curr_cc_val(0, 1, 7), -1);
    EXPECT_TRUE(w.engine->output_cc(0, 1, p->index, 100, false, false));
    // So it does after clearing the parameter's own entry.
    w.engine->clear_curr_cc_val(0, *p);
    EXPECT_TRUE(w.engine->output_cc(0, 1, p->index, 100, false, false));
    EXPECT_EQ(w.sent(), hex_bytes("B0 07 64 B0 07 64"));

    const auto texts = w.rig.monitor_texts();
    EXPECT_EQ(texts[0], "CC 1-7");
    EXPECT_EQ(w.rig.monitor_records()[0].tag, "/amp/level 100");
}

TEST(MIDIProcessorOutput, CacheIsPerPortAndChannel)
{
    WiredEngine w;
    auto* p = cc_param(w, "/amp/level", 7);
    EXPECT_TRUE(w.engine->output_cc(0, 1, p->index, 100, false, false));
    // The same value on another channel must not be held back by the entry for channel 1, and port
    // 1 has no entry at all.
    EXPECT_TRUE(w.engine->output_cc(0, 2, p->index, 100, false, false));
    EXPECT_EQ(w.sent(), hex_bytes("B0 07 64 B1 07 64"));
    EXPECT_EQ(w.engine->get_curr_cc_val(1, 1, 7), -1);
}

TEST(MIDIProcessorOutput, CcPairs)
{
    WiredEngine w;
    auto* p = cc_param(w, "/filter/cutoff", 20, nep_midi::Value_Type::wide_byte);
    // The first controller carries the value halved and the second its lowest bit, placed in bit
    // 6: 201 gives 100 and 64, 200 gives 100 and 0. The second controller is 20 + 32 = 52, or 34
    // hex.
    EXPECT_TRUE(w.engine->output_cc(0, 1, p->index, 201, false, false));
    // The upper half is the same as before, yet both messages go out again: the cache compares the
    // whole value and not its halves.
    EXPECT_TRUE(w.engine->output_cc(0, 1, p->index, 200, false, false));
    EXPECT_EQ(w.sent(), hex_bytes("B0 14 64 B0 34 40 B0 14 64 B0 34 00"));

    // One monitor line per pair, labelled with the first controller.
    const auto records = w.rig.monitor_records();
    ASSERT_EQ(records.size(), (size_t) 2);
    EXPECT_EQ(records[0].text, "CC 1-20");
    EXPECT_EQ(records[0].bytes, hex_bytes("B0 14 64 B0 34 40"));

    w.clear();
    // 256 needs a ninth bit, so it is refused and neither half is sent.
    EXPECT_FALSE(w.engine->output_cc(0, 1, p->index, 256, false, false));
    EXPECT_TRUE(w.sent().empty());
}

TEST(MIDIProcessorOutput, ValueTypeMaxima)
{
    struct Case
    {
        int type;
        bool fourteen;
        bool wide;
        int max; // -1: no upper check
    };
    // For type 1 the flags decide the limit: 127 plain, 255 with eight_bit, 16383 with
    // fourteen_bit. Type 15 stays at 127 even with eight_bit set. The other types are tried with
    // both flags off.
    const Case cases[] = {
        { 1, false, false, 127 },    { 1, false, true, 255 },     { 1, true, false, 16383 },
        { 2, false, false, 65535 },  { 3, false, false, 65535 },  { 13, false, false, 65535 },
        { 4, false, false, -1 },     { 23, false, false, -1 },    { 10, false, false, 255 },
        { 14, false, false, 255 },   { 11, false, false, 16383 }, { 12, false, false, 16383 },
        { 21, false, false, 16383 }, { 22, false, false, 16383 }, { 15, false, true, 127 },
        { 16, false, false, 1023 },  { 17, false, false, 1023 },
    };
    for (const auto& c : cases)
    {
        // A new engine for each case, so no parameter or cache entry carries over.
        WiredEngine w;
        auto* p = w.add("/p", [&](nep_midi::Parameter& q) {
            q.cc = 7;
            q.value_type = c.type;
            q.fourteen_bit = c.fourteen;
            q.eight_bit = c.wide;
        });
        // For types with no upper check a very large value, 1 << 30, stands in for the maximum and
        // must be accepted.
        const int top = c.max >= 0 ? c.max : 1 << 30;
        // Sending is forced here and below, so a false result can come from the range check and
        // not from an unchanged value.
        EXPECT_TRUE(w.engine->output_cc(0, 1, p->index, top, true, false)) << c.type;
        if (c.max >= 0)
            EXPECT_FALSE(w.engine->output_cc(0, 1, p->index, c.max + 1, true, false)) << c.type;
        // Negative values are refused for all the listed types, including those without an upper
        // limit.
        EXPECT_FALSE(w.engine->output_cc(0, 1, p->index, -1, true, false)) << c.type;
    }
}

TEST(MIDIProcessorOutput, RefusalsSendNothing)
{
    WiredEngine w;
    auto* p = cc_param(w, "/amp/level", 7);
    EXPECT_FALSE(w.engine->output_cc(0, 0, p->index, 1, false, false));  // channel 0
    EXPECT_FALSE(w.engine->output_cc(0, 17, p->index, 1, false, false)); // channel 17
    // Channel -1 asks for the port's default channel. None is set yet, so the call is refused;
    // once it is 3 the same call goes out with status B2.
    EXPECT_FALSE(w.engine->output_cc(0, -1, p->index, 1, false, false)); // no default channel
    EXPECT_FALSE(w.engine->output_cc(0, 1, 999, 1, false, false));       // no parameter
    EXPECT_FALSE(w.engine->output_cc(1, 1, p->index, 1, false, false));  // port 1 closed
    EXPECT_FALSE(w.engine->output_cc(9, 1, p->index, 1, false, false));  // no such port
    w.engine->set_active(false);
    EXPECT_FALSE(w.engine->output_cc(0, 1, p->index, 1, false, false));
    // One check for all the refusals above: none of them may have sent a byte.
    EXPECT_TRUE(w.sent().empty());

    w.engine->set_active(true);
    w.rig.port(0).set_default_channel(3);
    EXPECT_TRUE(w.engine->output_cc(0, -1, p->index, 1, false, false));
    EXPECT_EQ(w.sent(), hex_bytes("B2 07 01"));
}

TEST(MIDIProcessorOutput, StoreHandsTheValueToTheParameterEvenWhenUnchanged)
{
    WiredEngine w;
    auto* p = cc_param(w, "/amp/level", 7);
    // Puts 40 in the cache without sending it, so the call below finds the value unchanged. The
    // last argument then still has to hand the value to the parameter.
    w.engine->set_curr_cc_val(0, 1, 7, 40);
    EXPECT_FALSE(w.engine->output_cc(0, 1, p->index, 40, false, true));
    EXPECT_EQ(p->val.load(), 40);
    EXPECT_TRUE(w.sent().empty());
}

// Control output -------------------------------------------------------------------------------------

TEST(MIDIProcessorControlOutput, StoresThenSendsOnlyChangedValues)
{
    WiredEngine w;
    auto* p = cc_param(w, "/amp/level", 7);
    EXPECT_TRUE(w.engine->output_control(0, 1, p->index, 64, true, true, false, false));
    EXPECT_FALSE(w.engine->output_control(0, 1, p->index, 64, true, true, false, false));
    // Refused before it is stored as well as before it is sent: the parameter still holds 64 at
    // the end.
    EXPECT_FALSE(w.engine->output_control(0, 1, p->index, 300, true, true, false, false)); // out of range
    EXPECT_FALSE(w.engine->output_control(0, 1, 999, 1, true, true, false, false));
    EXPECT_EQ(w.sent(), hex_bytes("B0 07 40"));
    EXPECT_EQ(p->val.load(), 64);
}

TEST(MIDIProcessorControlOutput, InactiveStoresButSendsNothing)
{
    WiredEngine w;
    auto* p = cc_param(w, "/amp/level", 7);
    w.engine->set_active(false);
    // False means that nothing was sent. The value is kept all the same, so the return value must
    // not be read as a failure to store.
    EXPECT_FALSE(w.engine->output_control(0, 1, p->index, 10, true, true, false, false));
    EXPECT_EQ(p->val.load(), 10);
    EXPECT_TRUE(w.sent().empty());
}

TEST(MIDIProcessorControlOutput, TransientValuesGoOutUnstored)
{
    WiredEngine w;
    auto* p = cc_param(w, "/amp/level", 7);
    // Compared with the calls above, the sixth argument is off and the seventh on: 20 goes to the
    // synth as 14 hex and the parameter keeps its 0.
    EXPECT_TRUE(w.engine->output_control(0, 1, p->index, 20, true, false, true, false));
    EXPECT_EQ(p->val.load(), 0);
    EXPECT_EQ(w.sent(), hex_bytes("B0 07 14"));
}

TEST(MIDIProcessorControlOutput, WithoutControllerOrSysexPlaceOnlyTheValueIsStored)
{
    WiredEngine w;
    // The empty setup leaves the parameter without a controller, an NRPN or a SysEx place, so
    // there is nothing the engine could send for it.
    auto* p = w.add("/none", {});
    EXPECT_FALSE(w.engine->output_control(0, 1, p->index, 5, true, true, false, false));
    EXPECT_EQ(p->val.load(), 5);

    // A SysEx-only parameter takes the SysEx path, which needs the main window.
    auto* s = w.add("/sysex_only", [](nep_midi::Parameter& q) { q.sysex_offset = 12; });
    EXPECT_FALSE(w.engine->output_control(0, 1, s->index, 5, true, true, false, false));
    EXPECT_EQ(s->val.load(), 5);
    EXPECT_TRUE(w.sent().empty());
}

TEST(MIDIProcessorControlOutput, ParameterFormSendsTheCurrentValueOnItsChannel)
{
    WiredEngine w;
    auto* p = cc_param(w, "/amp/level", 7);
    // Written straight to the parameter, so the cache knows nothing of 33 and the first call sends
    // it. The second finds it there and sends nothing; the last argument of the third overrides
    // that.
    p->val = 33;
    EXPECT_TRUE(w.engine->output_control(*p, false));
    EXPECT_FALSE(w.engine->output_control(*p, false));
    EXPECT_TRUE(w.engine->output_control(*p, false, true, false, true)); // forced
    EXPECT_EQ(w.sent(), hex_bytes("B0 07 21 B0 07 21"));
}

TEST(MIDIProcessorControlOutput, CollectionWalksSendThroughTheEngine)
{
    WiredEngine w;
    auto* p = cc_param(w, "/amp/level", 7);
    // The visitor picks out one parameter by its address and gives it the value 90, 5A hex. The
    // walk itself makes the engine send; the test calls no output method.
    w.fixture.params.iterate_parameters({},
                                        [&](nep_midi::Parameter& q) {
                                            return nep_midi::Parameters::Visit{ &q == p, 90, true };
                                        },
                                        false, true, false, juce::dontSendNotification, -1, {});
    EXPECT_EQ(w.sent(), hex_bytes("B0 07 5A"));
}

// Program change, notes, raw, SysEx ---------------------------------------------------------------------

TEST(MIDIProcessorOutput, BankSelectAndProgramChangeResetTheCache)
{
    WiredEngine w;
    auto* p = cc_param(w, "/amp/level", 7);
    // Fills the cache so that the -1 below shows a real reset. After a program change the synth's
    // values are new, and an old entry could hold back a value that has to be sent.
    w.engine->output_cc(0, 1, p->index, 100, false, false);
    w.clear();
    // The arguments are bank 3, program 5, channel 1. The bank goes out first as controller 32,
    // because it applies to the program change that follows it.
    w.engine->output_pc(3, 5, 1, true);
    EXPECT_EQ(w.sent(), hex_bytes("B0 20 03 C0 05"));
    EXPECT_EQ(w.engine->get_curr_cc_val(0, 1, 7), -1);
    EXPECT_TRUE(w.rig.monitor_texts().contains("Prog Change 1 5"));

    w.clear();
    // The order differs from output_pc(): port 0, channel 3, bank 1, program 5.
    w.engine->output_bank_pc(0, 3, 1, 5);
    EXPECT_EQ(w.sent(), hex_bytes("B2 20 01 C2 05"));
    EXPECT_TRUE(w.rig.monitor_texts().contains("Prog Change 3 5"));
}

TEST(MIDIProcessorOutput, HostProgramChangeGoesOutWithTheHostBank)
{
    WiredEngine w;
    w.engine->set_host_bank(3, 1);
    // The result is false although both messages go out, so it does not tell whether anything was
    // sent. The 3 after controller 32 is the bank set in the line above.
    EXPECT_FALSE(w.engine->set_prog_change(1, 5, false, true));
    EXPECT_EQ(w.sent(), hex_bytes("B0 20 03 C0 05"));
}

TEST(MIDIProcessorOutput, AllNotesOffPerChannel)
{
    WiredEngine w;
    w.engine->send_all_notes_off(false);
    // Controller 123 (7B hex) with value 0 on each channel in turn, statuses B0 to BF, 48 bytes in
    // all.
    std::vector<juce::uint8> expected;
    for (int c = 0; c < 16; ++c)
        for (auto b : { 0xb0 + c, 0x7b, 0 })
            expected.push_back((juce::uint8) b);
    EXPECT_EQ(w.sent(), expected);
    EXPECT_EQ(w.rig.monitor_records().size(), 0u); // CC 123 is never shown

    w.clear();
    // A channel in the settings narrows the call to that one, 5 being status B4. The two calls
    // together leave a single message.
    w.engine->get_settings().midi_ch = 5;
    w.engine->send_all_notes_off(false);
    w.engine->send_all_notes_off(true);
    EXPECT_EQ(w.sent(), hex_bytes("B4 7B 00"));
}

TEST(MIDIProcessorOutput, NotesOnEveryChannelUpToSixteen)
{
    WiredEngine w;
    w.engine->get_settings().midi_ch = 255; // the message's own channel
    EXPECT_TRUE(w.engine->output_note_msg(0, juce::MidiMessage::noteOn(16, 60, (juce::uint8) 100)));
    EXPECT_TRUE(w.engine->output_note_msg(0, juce::MidiMessage::noteOff(16, 60, (juce::uint8) 64)));
    // A note on with velocity 0 means note off in MIDI, and it is sent with the note off status:
    // 8F and not 9F.
    EXPECT_TRUE(w.engine->output_note_msg(0, juce::MidiMessage::noteOn(16, 60, (juce::uint8) 0)));
    EXPECT_EQ(w.sent(), hex_bytes("9F 3C 64 8F 3C 40 8F 3C 00"));

    // The setting picks the channel when the port has none of its own.
    w.clear();
    w.engine->get_settings().midi_ch = 15;
    EXPECT_TRUE(w.engine->output_note_msg(0, juce::MidiMessage::noteOn(1, 61, (juce::uint8) 90)));
    // The port's default channel takes precedence over the setting: the same note now goes out
    // with status 91, channel 2.
    w.rig.port(0).set_default_channel(2);
    EXPECT_TRUE(w.engine->output_note_msg(0, juce::MidiMessage::noteOn(1, 61, (juce::uint8) 90)));
    EXPECT_EQ(w.sent(), hex_bytes("9F 3D 5A 91 3D 5A"));
    EXPECT_EQ(w.rig.monitor_records().size(), 0u);

    EXPECT_FALSE(w.engine->output_note_msg(1, juce::MidiMessage::noteOn(1, 61, (juce::uint8) 90)));
}

TEST(MIDIProcessorOutput, RawAndSysexMessages)
{
    WiredEngine w;
    // Pitch bend sends its low seven bits first: the centre 8192 is 64 * 128 + 0, giving 00 and
    // 40.
    EXPECT_TRUE(w.engine->output_raw_msg(0, juce::MidiMessage::pitchWheel(2, 8192)));
    const auto sysex = hex_bytes("F0 7E 7F 06 01 F7");
    EXPECT_TRUE(w.engine->output_sysex_msg(0, sysex.data(), (int) sysex.size(), 0, 5));
    EXPECT_EQ(w.sent(), hex_bytes("E1 00 40 F0 7E 7F 06 01 F7"));

    // Without the closing F7 the message is incomplete. It is refused even though the port is
    // open.
    const auto broken = hex_bytes("F0 7E 7F");
    EXPECT_FALSE(w.engine->output_sysex_msg(0, broken.data(), (int) broken.size(), 0, 5));
    EXPECT_FALSE(w.engine->output_sysex_msg(1, sysex.data(), (int) sysex.size(), 0, 5)); // closed
    EXPECT_FALSE(w.engine->output_raw_msg(1, juce::MidiMessage::pitchWheel(2, 8192)));
}

TEST(MIDIProcessorOutput, ShortMessageMonitorLines)
{
    WiredEngine w;
    // The last argument is put in front of the monitor tag. On the wire 300 is sent low part
    // first, 2C and then 02.
    w.engine->output_cc_msg(0, juce::MidiMessage::pitchWheel(2, 300), false, false, "kb ");
    w.engine->output_cc_msg(0, juce::MidiMessage::channelPressureChange(3, 90), false, false, "kb ");
    // Notes are not taken by this method: the call returns false, sends no bytes and adds no
    // monitor line, so two records remain.
    EXPECT_FALSE(
        w.engine->output_cc_msg(0, juce::MidiMessage::noteOn(1, 60, (juce::uint8) 1), false, false, {}));
    const auto records = w.rig.monitor_records();
    ASSERT_EQ(records.size(), (size_t) 2);
    EXPECT_EQ(records[0].tag, "kb Pitch bend 2 300");
    EXPECT_EQ(records[1].tag, "kb PAT 3 90");
    EXPECT_EQ(w.sent(), hex_bytes("E1 2C 02 D2 5A"));
}

TEST(MIDIProcessorOutput, AutomaticSendNeedsTheMainWindow)
{
    WiredEngine w;
    bool handled = false;
    // Without the window, handled also stays false, so a caller can see that the change has not
    // been taken care of.
    EXPECT_FALSE(w.engine->output_sysex(0, 0, 0, handled));
    EXPECT_FALSE(handled);
}

TEST(MIDIProcessorOutput, TheArpeggiatorPlaysThroughTheSynthPort)
{
    tonvane_test::ManualClock clock; // the arpeggiator's ticker comes from the clock in use
    WiredEngine w;
    // With 255 the notes keep the channel they were made with, here channel 1, status 90.
    w.engine->get_settings().midi_ch = 255;
    auto& arp = w.engine->get_arp();
    arp.set_notes(0, { 60 }, {}, true, 0);
    // No real time passes: ticking the manual clock is what makes the arpeggiator play.
    clock.tick(600);

    const auto bytes = w.sent();
    // More note messages may follow within the ticked time, so just the first is compared. The
    // ASSERT also keeps begin() + 3 inside the vector.
    ASSERT_GE(bytes.size(), (size_t) 3);
    EXPECT_EQ(std::vector<juce::uint8>(bytes.begin(), bytes.begin() + 3), hex_bytes("90 3C 64"));
}
