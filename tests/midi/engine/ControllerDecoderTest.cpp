// Controller decoding from a fake device's own thread: NRPN assembly (7-bit, 14-bit, value
// selected), its state per port, plain controllers after an NRPN, bank select and the synth
// port's channel check.
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameters.h"
#include "support/HexBytes.h"
#include "support/WiredEngine.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

using tonvane_test::hex_bytes;
using tonvane_test::WiredEngine;

namespace
{
// Ids for each NRPN MSB when values can be selected: 128 plain LSBs plus 128 * 128 with a value
// MSB.
constexpr int decoder_k = 16512;

// An engine with input running and a device on port 1. The monitor is emptied at the end of the
// set-up, so the tests find only what their own messages cause.
struct Decoding : WiredEngine
{
    Decoding()
    {
        start_input();
        keys = &add_port_device(1, "Keys");
        engine->get_monitor_messages().clear();
    }

    // Adds an NRPN parameter for port 1 and binds it there. A selector other than -1 makes the
    // data MSB part of the parameter's address instead of its value.
    nep_midi::Parameter* nrpn(const juce::String& path, int msb, int lsb, bool fourteen, int selector = -1)
    {
        auto* p = add(path, [=](nep_midi::Parameter& q) {
            q.nrpn = msb;
            q.nrpn_ext = lsb;
            q.nrpn_ext2 = selector;
            q.fourteen_bit = fourteen;
            // The largest 14-bit value, 127 * 128 + 127.
            q.max = 16383;
            q.port = 1;
        });
        bind(1, p);
        return p;
    }

    /** A full 14-bit NRPN on the keys: number MSB and LSB, then data MSB and LSB. */
    void send_nrpn(int msb, int lsb, int data_msb, int data_lsb)
    {
        // Controllers 99 and 98 name the parameter, 6 and 38 carry its value. The decoder depends
        // on this order, so the four are sent one by one.
        inject(*keys, { 0xb0, 99, (juce::uint8) msb });
        inject(*keys, { 0xb0, 98, (juce::uint8) lsb });
        inject(*keys, { 0xb0, 6, (juce::uint8) data_msb });
        inject(*keys, { 0xb0, 38, (juce::uint8) data_lsb });
    }

    /** The monitor records whose label starts with `start`. */
    std::vector<nep_midi::Monitor_Message> lines(const juce::String& start) const
    {
        std::vector<nep_midi::Monitor_Message> out;
        for (auto& m : engine->get_monitor_messages().snapshot())
            if (m.text.startsWith(start))
                out.push_back(m);
        return out;
    }

    tonvane_test::FakeMIDIDevices::Device* keys = nullptr;
};
} // namespace

TEST(ControllerDecoder, SevenBitNrpnIsOneEventShowingAllItsMessages)
{
    Decoding d;
    auto* p = d.nrpn("/osc/a", 3, 45, false);
    d.inject(*d.keys, { 0xb0, 99, 3 });
    d.inject(*d.keys, { 0xb0, 98, 45 });
    // The number alone changes nothing; the value needs the data entry.
    EXPECT_EQ(p->val.load(), 0);
    d.inject(*d.keys, { 0xb0, 6, 10 });
    EXPECT_EQ(p->val.load(), 10);

    const auto shown = d.lines("/osc/a (C) val: 10");
    ASSERT_EQ(shown.size(), (size_t) 1);
    // One record holds all three messages: 63 03 is the MSB 3, 62 2D the LSB 45 and 06 0A the
    // value 10.
    EXPECT_EQ(shown[0].bytes, hex_bytes("B0 63 03 B0 62 2D B0 06 0A"));
    EXPECT_EQ(shown[0].tag, "NRPN 1-3/45");

    // A second data entry is the plain controller 6.
    d.inject(*d.keys, { 0xb0, 6, 11 });
    // The first data entry completed the event and used up the number, so the parameter keeps 10.
    EXPECT_EQ(p->val.load(), 10);
    EXPECT_EQ(d.engine->get_monitor_messages().snapshot().back().tag, "CC 1-6");
}

TEST(ControllerDecoder, FourteenBitNrpnWaitsForTheDataLsb)
{
    Decoding d;
    auto* p = d.nrpn("/osc/b", 3, 45, true);
    for (auto cc : { hex_bytes("B0 63 03"), hex_bytes("B0 62 2D"), hex_bytes("B0 06 0A") })
        d.inject(*d.keys, { cc[0], cc[1], cc[2] });
    // After the data MSB the value is still incomplete and must not be passed on.
    EXPECT_EQ(p->val.load(), 0);
    d.inject(*d.keys, { 0xb0, 38, 100 });
    // The MSB counts 128 steps: 10 * 128 + 100 = 1380.
    EXPECT_EQ(p->val.load(), 10 * 128 + 100);
    const auto shown = d.lines("/osc/b (C) val: 1380");
    ASSERT_EQ(shown.size(), (size_t) 1);
    EXPECT_EQ(shown[0].bytes, hex_bytes("B0 63 03 B0 62 2D B0 06 0A B0 26 64"));
}

// Here the data MSB selects and only the data LSB is the value. Two ways of binding are tried:
// under the id that includes the selector, and under the plain number, where the parameter's own
// selector has to be compared.
TEST(ControllerDecoder, ValueSelectedNrpnCountsOnlyForItsSelector)
{
    Decoding d;
    auto* p = d.nrpn("/osc/redux", 63, 64, true, 5);
    auto send = [&](int data_msb, int data_lsb) { d.send_nrpn(63, 64, data_msb, data_lsb); };
    send(5, 9);
    EXPECT_EQ(p->val.load(), 9); // the data LSB alone

    // Another data MSB selects another parameter; nothing bound there.
    send(6, 3);
    EXPECT_EQ(p->val.load(), 9);

    // Bound by its plain number, a selector that does not match drops the event.
    auto* q = d.add("/osc/plain", [](nep_midi::Parameter& r) {
        r.nrpn = 60;
        r.nrpn_ext = 1;
        r.nrpn_ext2 = 2;
        r.fourteen_bit = true;
        r.max = 127;
        r.port = 1;
    });
    juce::Component control;
    // The id without a value MSB, 60 * 16512 + 128 + 1 = 990849. It is written straight into the
    // any-channel tables, so that the lookup succeeds for every selector and the comparison
    // decides.
    const int free_id = 60 * decoder_k + 128 + 1;
    d.rig.port(1).set_callback(free_id, &control);
    d.rig.port(1).set_cc(free_id, q);
    auto send_plain = [&](int data_msb, int data_lsb) { d.send_nrpn(60, 1, data_msb, data_lsb); };
    send_plain(7, 9);
    // The selector 7 is not the parameter's 2, so the 9 is dropped.
    EXPECT_EQ(q->val.load(), 0);
    send_plain(2, 9);
    EXPECT_EQ(q->val.load(), 9);
}

// With the number's LSB absent there is no NRPN to complete, so controller 38 must reach the
// parameter bound to it as a plain controller.
TEST(ControllerDecoder, DataLsbAfterALoneNrpnMsbIsAPlainController)
{
    Decoding d;
    auto* p = d.nrpn("/osc/c", 3, 45, true);
    auto* cc38 = d.add("/cc38", [](nep_midi::Parameter& q) {
        q.cc = 38;
        q.port = 1;
    });
    d.bind(1, cc38);
    d.inject(*d.keys, { 0xb0, 99, 3 });
    d.inject(*d.keys, { 0xb0, 38, 20 });
    EXPECT_EQ(cc38->val.load(), 20);
    EXPECT_EQ(p->val.load(), 0);
}

TEST(ControllerDecoder, AssemblyIsKeptPerPort)
{
    Decoding d;
    auto& pads = d.add_port_device(3, "Pads");
    auto* a = d.nrpn("/a", 3, 45, false);
    auto* b = d.add("/b", [](nep_midi::Parameter& q) {
        q.nrpn = 4;
        q.nrpn_ext = 1;
        q.port = 3;
    });
    d.bind(3, b);
    // The two ports' messages are interleaved: with shared state the pads' MSB 4 would replace the
    // keys' 3 before either number is complete.
    d.inject(*d.keys, { 0xb0, 99, 3 });
    d.inject(pads, { 0xb0, 99, 4 });
    d.inject(*d.keys, { 0xb0, 98, 45 });
    d.inject(pads, { 0xb0, 98, 1 });
    d.inject(pads, { 0xb0, 6, 22 });
    d.inject(*d.keys, { 0xb0, 6, 11 });
    EXPECT_EQ(a->val.load(), 11);
    EXPECT_EQ(b->val.load(), 22);
}

// Controllers 0 and 32 are the bank's MSB and LSB. Each gets its own line at once, and their bytes
// are also kept for the record of the next event, which therefore shows nine bytes for one volume
// change.
TEST(ControllerDecoder, BankSelectIsShownAndItsBytesLeadTheNextEvent)
{
    Decoding d;
    auto* p = d.add("/amp/vol", [](nep_midi::Parameter& q) {
        q.cc = 7;
        q.port = 1;
    });
    d.bind(1, p);
    d.inject(*d.keys, { 0xb0, 0, 2 });
    d.inject(*d.keys, { 0xb0, 32, 1 });
    d.inject(*d.keys, { 0xb0, 7, 90 });
    EXPECT_EQ(d.lines("Prog Change Bank MSB 2").size(), (size_t) 1);
    EXPECT_EQ(d.lines("Prog Change Bank LSB 1").size(), (size_t) 1);
    const auto shown = d.lines("/amp/vol (C) val: 90");
    ASSERT_EQ(shown.size(), (size_t) 1);
    EXPECT_EQ(shown[0].bytes, hex_bytes("B0 00 02 B0 20 01 B0 07 5A"));
}

TEST(ControllerDecoder, SynthPortChannelsWithoutAPartAreReported)
{
    Decoding d;
    // The low half of the status byte counts channels from 0, so b4 is channel 5.
    d.inject(*d.synth, { 0xb4, 7, 1 }); // channel 5; the synth's part is on channel 1
    // The label is matched letter for letter, spelling included; a change to the engine's text has
    // to be made here too.
    const auto shown = d.lines("MIDI Channcel not configured");
    ASSERT_EQ(shown.size(), (size_t) 1);
    EXPECT_EQ(shown[0].tag, "CC 5/7");
}
