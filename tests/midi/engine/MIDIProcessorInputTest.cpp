// The engine's input side with fake devices: controller input and its shaping per port, echo
// suppression, learn, routing, program changes, the identity reply, the delayed full fetch and
// teardown while input arrives.
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameters.h"
#include "support/HexBytes.h"
#include "support/ManualClock.h"
#include "support/MessageLoop.h"
#include "support/WiredEngine.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <thread>

using nep_midi::MIDIPort;
using tonvane_test::hex_bytes;
using tonvane_test::WiredEngine;

namespace
{
// Base of the ids reported by learn: a controller number is added to it, so controller 74 gives
// 1882496 + 74 = 1882570, whichever channel it came in on.
constexpr int S = 114 * 16512 + 128;

// The wired engine with its input side already started, so a test can inject messages as soon as
// it has added its devices and parameters.
struct Input : WiredEngine
{
    Input() { start_input(); }

    // The fields are filled in before bind() runs, so the port sees a finished parameter. The
    // wide_byte type also asks bind() for the controller pair form, in which the second half
    // arrives 32 controllers above the first.
    nep_midi::Parameter* cc(int port, const juce::String& path, int number, int min, int max, int type = 1)
    {
        auto* p = add(path, [=](nep_midi::Parameter& q) {
            q.cc = number;
            q.min = min;
            q.max = max;
            q.value_type = type;
            q.port = port;
        });
        bind(port, p, 1, type == nep_midi::Value_Type::wide_byte);
        return p;
    }

    // Matches by prefix, so "/amp/pair" would also count a longer path beginning the same way.
    // Tests that need one exact line include the value text in the prefix.
    int monitor_lines_starting(const juce::String& start) const
    {
        int n = 0;
        for (auto& m : engine->get_monitor_messages().snapshot())
            n += m.text.startsWith(start) ? 1 : 0;
        return n;
    }
};

// Keeps channel and program of the program changes reported to it and drops the middle argument.
// The engine is handed its address, so a test has to take it off the engine again before it goes
// out of scope.
struct Input_Recorder : nep_midi::MIDIProcessor::Listener
{
    void midi_pc_received(int channel, int, int program) override { pcs.push_back({ channel, program }); }
    std::vector<std::pair<int, int>> pcs;
};
} // namespace

// Shaping by port --------------------------------------------------------------------------------

TEST(MIDIProcessorInput, ControlSurfaceValuesAreScaledToTheRange)
{
    Input in;
    auto& surface = in.add_port_device(2, "Surface");
    auto* wide = in.cc(2, "/wide", 10, 0, 200);
    auto* bipolar = in.cc(2, "/bipolar", 11, -64, 63);
    const struct
    {
        // The controller's 0..127 is spread over min..max and rounded: 1 on 0..200 is 200 / 127 =
        // 1.57 and gives 2, 127 gives exactly 200, and 64 on -64..63 gives -64 + 64 = 0. The zero
        // case follows 127, so the value really has to come back down.
        nep_midi::Parameter* p;
        int number, sent, expected;
    } cases[] = { { wide, 10, 1, 2 }, { wide, 10, 127, 200 }, { wide, 10, 0, 0 }, { bipolar, 11, 64, 0 } };
    for (const auto& c : cases)
    {
        in.inject(surface, { 0xb0, (juce::uint8) c.number, (juce::uint8) c.sent });
        EXPECT_EQ(c.p->val.load(), c.expected) << c.sent;
    }
}

TEST(MIDIProcessorInput, OtherPortsSetTheRawValue)
{
    Input in;
    auto& keys = in.add_port_device(1, "Keys");
    // The range is bipolar so that raw and scaled results differ: scaling 60 would give -64 + 60 =
    // -4, while this port stores 60 as received.
    auto* p = in.cc(1, "/raw", 12, -64, 63);
    in.inject(keys, { 0xb0, 12, 60 });
    EXPECT_EQ(p->val.load(), 60);
    // Recorded in that port's cache: the same value is not sent back.
    EXPECT_EQ(in.rig.port(1).get_current_values().get(12), 60);
}

TEST(MIDIProcessorInput, SynthControllerPairSetsTheEightBitValue)
{
    Input in;
    auto* p = in.cc(0, "/amp/pair", 20, 0, 255, nep_midi::Value_Type::wide_byte);
    // The first half alone must change nothing and log nothing, since the value is known when
    // controller 52 (20 + 32) arrives.
    in.inject(*in.synth, { 0xb0, 20, 64 });
    EXPECT_EQ(p->val.load(), 0);
    EXPECT_EQ(in.monitor_lines_starting("/amp/pair"), 0);
    in.inject(*in.synth, { 0xb0, 52, 64 });
    // The first half carries the upper seven bits and bit 6 of the second half the lowest one: 64
    // * 2 + (64 >> 6) = 129.
    EXPECT_EQ(p->val.load(), 129);
    // The pair is shown as one monitor line holding the bytes of both messages, although the first
    // of them arrived separately.
    for (auto& m : in.engine->get_monitor_messages().snapshot())
        if (m.text.startsWith("/amp/pair"))
            EXPECT_EQ(m.bytes, hex_bytes("B0 14 40 B0 34 40"));
}

TEST(MIDIProcessorInput, SynthPlainControllerOfAFourteenBitNrpnIsWidened)
{
    Input in;
    auto* p = in.add("/osc/fine", [](nep_midi::Parameter& q) {
        q.nrpn = 3;
        q.nrpn_ext = 10;
        q.fourteen_bit = true;
        q.max = 16383;
    });
    juce::Component control;
    // The parameter has an NRPN and no controller number, so controller 5 is tied to it by hand on
    // port 0 instead of through cc().
    in.rig.port(0).set_ch_callback(5, &control);
    in.rig.port(0).set_ch_cc(5, p);
    in.inject(*in.synth, { 0xb0, 5, 100 });
    // Seven bits are moved to the top of the fourteen-bit range: 100 * 128 = 12800. The low seven
    // bits stay 0.
    EXPECT_EQ(p->val.load(), 12800);
    EXPECT_EQ(in.monitor_lines_starting("/osc/fine (C) val: 12800"), 1);
}

TEST(MIDIProcessorInput, SynthValuesAreConvertedAndNotEchoedBack)
{
    Input in;
    auto* p = in.cc(0, "/amp/level", 7, 0, 127);
    in.inject(*in.synth, { 0xb0, 7, 100 });
    EXPECT_EQ(p->val.load(), 100);
    EXPECT_EQ(in.monitor_lines_starting("/amp/level (C) val: 100, real_val: 100"), 1);
    // The synth's own value is in the cache: sending it back sends nothing.
    EXPECT_FALSE(in.engine->output_cc(0, 1, p->index, 100, false, false));
    EXPECT_TRUE(in.sent().empty());
}

TEST(MIDIProcessorInput, UnboundControllersAreShownAndSurfaceOnesPassToTheSynth)
{
    Input in;
    auto& surface = in.add_port_device(2, "Surface");
    // Status B1 is channel 2, and the message goes on to the synth with that channel unchanged,
    // even though its id in the monitor is shown as channel 1.
    in.inject(surface, { 0xb1, 30, 5 });
    in.inject(surface, { 0xf8 });          // clock: not passed on
    in.inject(surface, { 0x90, 60, 100 }); // notes pass through
    EXPECT_EQ(in.sent(), hex_bytes("B1 1E 05 90 3C 64"));
    // The id of an unbound controller is its channel-free one.
    EXPECT_EQ(in.engine->get_monitor_messages().snapshot().back().tag, "CC 1-30");
}

TEST(MIDIProcessorInput, ChangeHandlersTakeTheValueInstead)
{
    Input in;
    auto* p = in.cc(0, "/handled", 7, 0, 127);
    std::vector<int> seen;
    // Returning true tells the engine that the value has been dealt with, so the parameter keeps
    // its old value of 0.
    p->midi_change_handlers.push_back([&](int v) {
        seen.push_back(v);
        return true;
    });
    in.inject(*in.synth, { 0xb0, 7, 33 });
    EXPECT_EQ(seen, std::vector<int>{ 33 });
    EXPECT_EQ(p->val.load(), 0);
}

// Echo check ------------------------------------------------------------------------------------

TEST(MIDIProcessorInput, SynthControllersAreKeptForTheHostEchoCheckFor499Ms)
{
    // Declared before the engine, so it is in place when the engine is built and is destroyed
    // after it.
    tonvane_test::ManualClock clock;
    Input in;
    in.engine->set_midi_thru(true);
    // Status B2 is channel 3 counted from 1, which is how take_history_match() takes it.
    in.inject(*in.synth, { 0xb2, 7, 99 });
    in.engine->handleIncomingMidiMessage(nullptr, juce::MidiMessage::controllerEvent(1, 8, 1)); // host path

    clock.advance(499);
    // A match uses up the entry, so one controller from the synth can cancel one echo from the
    // host and no more. The message that came in by the host path, with a null source, was never
    // recorded.
    EXPECT_TRUE(in.engine->take_history_match(3, 7, 99));
    EXPECT_FALSE(in.engine->take_history_match(3, 7, 99)); // used once
    EXPECT_FALSE(in.engine->take_history_match(1, 8, 1));

    in.inject(*in.synth, { 0xb2, 7, 98 });
    // The limit is exclusive: an entry 499 ms old still matched above, one of exactly 500 ms does
    // not.
    clock.advance(500);
    EXPECT_FALSE(in.engine->take_history_match(3, 7, 98));

    // The ring holds 256: the 257th overwrites the first.
    for (int i = 0; i < 256; ++i)
        in.engine->handleIncomingMidiMessage(in.engine->get_port_input(0),
                                             juce::MidiMessage::controllerEvent(16, 9, i & 0x7f));
    // Two synth controllers were recorded earlier, in slots 0 and 1. The 256 new ones fill slots 2
    // to 255 and then wrap over 0 and 1, so both must now hold controller 9.
    const auto history = in.engine->get_history();
    EXPECT_EQ(history[0].cc, 9);
    EXPECT_EQ(history[1].cc, 9);
    EXPECT_EQ(history[1].channel, 16);
}

// Learn -----------------------------------------------------------------------------------------

TEST(MIDIProcessorInput, LearnTakesTheNextSurfaceControllerOnce)
{
    Input in;
    auto& surface = in.add_port_device(2, "Surface");
    auto* p = in.add("/learn", [](nep_midi::Parameter& q) { q.cc = 1; });
    juce::Component control;
    int learnt = -1;
    // The callback arrives through the message loop, not inside inject(), hence the wait below.
    // The -1 in learnt marks that it has not run yet.
    ASSERT_TRUE(in.engine->arm_learn(p->index, &control, [&](int id) { learnt = id; }));
    in.inject(surface, { 0xb1, 74, 5 });
    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return learnt != -1; }));
    EXPECT_EQ(learnt, S + 74);
    EXPECT_FALSE(in.rig.port(2).has_learn_callback());
    EXPECT_TRUE(in.sent().empty()); // the learnt controller is not applied nor passed on

    // The learnt number 74 drives the parameter now, although it was set up with controller 1. The
    // first message armed the binding without applying its value 5, so 127 can come from this
    // message alone.
    in.inject(surface, { 0xb1, 74, 127 });
    EXPECT_EQ(p->val.load(), 127); // now bound
}

// Routing and SysEx -------------------------------------------------------------------------------

TEST(MIDIProcessorInput, SysexRoutingBetweenTheSynthAndTheRoutingPorts)
{
    Input in;
    auto& bus_in = in.add_port_device(5, "Bus in");
    auto& bus_out = in.add_port_device(6, "Bus out");
    // With this setting, SysEx from the synth goes out on port 6 and is not kept by the engine
    // itself, which is why sysex_received() stays empty.
    in.rig.state().set_setting("enable_midi_routing", 1, false);
    const auto message = hex_bytes("F0 00 20 2B 01 F7");

    in.synth->inject(juce::MidiMessage(message.data(), (int) message.size()));
    // The message is injected on the device directly, so the fake devices are flushed before their
    // output is checked.
    in.rig.devices.flush();
    ASSERT_EQ(bus_out.sent_bytes().size(), (size_t) 1);
    EXPECT_EQ(bus_out.sent_bytes()[0], message);
    EXPECT_TRUE(in.engine->sysex_received().empty());
    EXPECT_EQ(in.monitor_lines_starting("Forward incoming sysex"), 1);

    // The other direction needs this second setting to be handled by the engine as well as
    // forwarded: the synth gets the full message, and the stored copy has port 5 and lacks the F0
    // and F7 framing.
    in.rig.state().set_setting("process_midi_routing", 1, false);
    bus_in.inject(juce::MidiMessage(message.data(), (int) message.size()));
    in.rig.devices.flush();
    EXPECT_EQ(in.sent(), message);
    EXPECT_EQ(in.monitor_lines_starting("Forward outgoing sysex"), 1);
    ASSERT_EQ(in.engine->sysex_received().size(), (size_t) 1);
    EXPECT_EQ(in.engine->sysex_received()[0].port, 5);
    EXPECT_EQ(in.engine->sysex_received()[0].bytes, hex_bytes("00 20 2B 01"));
}

TEST(MIDIProcessorInput, SysexTesterBufferGrowsWithTheMessage)
{
    Input in;
    in.engine->set_sysex_tester_running(true);
    in.inject(*in.synth, { 0xf0, 1, 2, 0xf7 });
    // Six payload bytes after two: the buffer must hold the whole second message and nothing left
    // from the first.
    in.inject(*in.synth, { 0xf0, 1, 2, 3, 4, 5, 6, 0xf7 });
    EXPECT_EQ(in.engine->get_sysex_tester_buffer(), hex_bytes("01 02 03 04 05 06"));
    // A wait of 0 ms does not block, it just tells whether the event has been signalled.
    EXPECT_TRUE(in.engine->get_sysex_tester_event().wait(0));
}

TEST(MIDIProcessorInput, InactiveEngineTakesOnlySysex)
{
    Input in;
    auto* p = in.cc(0, "/amp/level", 7, 0, 127);
    // While inactive the engine drops both kinds of message, the controller and the SysEx. After
    // switching it back on just the later SysEx is stored, so the count is 1 and not 2: nothing is
    // held back for later.
    in.engine->set_active(false);
    in.inject(*in.synth, { 0xb0, 7, 10 });
    in.inject(*in.synth, { 0xf0, 1, 0xf7 });
    EXPECT_EQ(p->val.load(), 0);
    EXPECT_TRUE(in.engine->sysex_received().empty()); // SysEx needs an active engine too
    in.engine->set_active(true);
    in.inject(*in.synth, { 0xf0, 1, 0xf7 });
    EXPECT_EQ(in.engine->sysex_received().size(), (size_t) 1);
}

// Program change ------------------------------------------------------------------------------------

TEST(MIDIProcessorInput, SynthProgramChangeClearsTheCacheAndIsNotEchoedWithin500Ms)
{
    tonvane_test::ManualClock clock;
    Input in;
    Input_Recorder recorder;
    in.engine->add_listener(&recorder);
    auto* p = in.cc(0, "/amp/level", 7, 0, 127);
    // Puts 50 in the cache first. Without it the -1 expected after the program change would also
    // be there if nothing had been cleared.
    in.engine->output_cc(0, 1, p->index, 50, false, false);
    in.clear();

    in.inject(*in.synth, { 0xc0, 5 });
    EXPECT_EQ(in.engine->get_curr_cc_val(0, 1, 7), -1);
    EXPECT_EQ(recorder.pcs, (std::vector<std::pair<int, int>>{ { 1, 5 } }));
    // Channel in the upper byte, program in the lower: (1 << 8) | 5 = 261.
    EXPECT_EQ(in.engine->get_last_pc(), (1 << 8) | 5);

    clock.advance(200);
    in.engine->set_prog_change(1, 5, false, true);
    EXPECT_TRUE(in.sent().empty());
    // Now 600 ms after the synth's message but 400 ms after the suppressed attempt. The program
    // change goes out, so the 500 ms count from the synth's message and a suppressed attempt does
    // not restart them.
    clock.advance(400);
    in.engine->set_prog_change(1, 5, false, true);
    EXPECT_EQ(in.sent(), hex_bytes("B0 20 00 C0 05"));
    // The recorder is destroyed before the engine, being declared after it, so the engine must let
    // go of it here.
    in.engine->remove_listener(&recorder);
}

// Identity handshake ----------------------------------------------------------------------------------

TEST(MIDIProcessorHandshake, ReplyMatching)
{
    struct Case
    {
        const char* pattern;
        const char* reply;
        bool match;
    };
    // In a pattern FF matches any byte and FE ends the comparison, leaving the rest free: against
    // "7E 10 06 02 11 22 33 01" the FF takes 10 and the FE accepts 33 01. A pattern with FE also
    // accepts a reply that stops early. Without FE the lengths must be equal.
    const Case cases[] = {
        { "7E FF 06 02 11 22 FE", "7E 10 06 02 11 22 33 01", true },
        { "7E FF 06 02 11 22 FE", "7E 10 06 02 11", true },
        { "7E 00 06 02", "7E 00 06 02 01", false },
        { "7E 00 06 02", "7E 00 06 02", true },
        { "7E 00 06 02", "7E 01 06 02", false },
        { "", "", true },
        { "", "7E", false },
    };
    tonvane_test::MIDIEngineRig rig;
    auto& engine = rig.start();
    for (const auto& c : cases)
    {
        rig.port(0).set_expected_identity_reply(hex_bytes(c.pattern));
        EXPECT_EQ(engine.handle_device_enquiry_response(0, &rig.port(0), hex_bytes(c.reply)), c.match)
            << c.pattern << " / " << c.reply;
    }
    // The pattern is the second argument, and FF in it matches the 7F of the message. Messages of
    // different length do not match.
    EXPECT_TRUE(nep_midi::MIDIProcessor::compare_msg(hex_bytes("7E 7F 06 01"), hex_bytes("7E FF 06 01")));
    EXPECT_FALSE(nep_midi::MIDIProcessor::compare_msg(hex_bytes("7E 7F 06"), hex_bytes("7E FF 06 01")));
}

TEST(MIDIProcessorHandshake, TheSynthsReplyConnectsThePort)
{
    Input in;
    auto& keys = in.add_port_device(1, "Keys");
    // Switched off so that the later is_active() check proves that the reply itself activates the
    // engine.
    in.engine->set_active(false);
    // The pattern has to be in place before open_out(), which sends the enquiry and starts the
    // handshake.
    in.rig.port(0).set_expected_identity_reply(hex_bytes("7E FF 06 02 FE"));
    in.engine->close_out(0, false);
    ASSERT_TRUE(in.engine->open_out(0, "Synth", false));
    EXPECT_EQ(in.rig.port(0).get_status(), MIDIPort::handshaking);
    EXPECT_EQ(in.sent(), hex_bytes("F0 7E 7F 06 01 F7"));

    // Taken as a reply, this would fail the pattern at its fourth byte, 01 against 02. It has to
    // be ignored instead, leaving the port waiting.
    in.inject(*in.synth, { 0xf0, 0x7e, 0x7f, 0x06, 0x01, 0xf7 }); // our own enquiry, looped back
    in.inject(keys, { 0xf0, 0x7e, 0x10, 0x06, 0x02, 0xf7 });      // not the synth's port
    EXPECT_EQ(in.rig.port(0).get_status(), MIDIPort::handshaking);
    EXPECT_FALSE(in.engine->is_active());

    in.inject(*in.synth, { 0xf0, 0x7e, 0x10, 0x06, 0x02, 0x01, 0x02, 0xf7 });
    EXPECT_EQ(in.rig.port(0).get_status(), MIDIPort::connected);
    EXPECT_TRUE(in.engine->is_active());
    // The device id is the second byte of the reply without F0, the one that FF in the pattern
    // leaves open: 10 hex, shown as 16 in the monitor.
    EXPECT_EQ(in.engine->get_device_id(), 0x10);
    EXPECT_GE(in.monitor_lines_starting("Enquiry: pass ("), 1);
    EXPECT_TRUE(in.rig.monitor_texts().contains("Device ID: 16"));
}

TEST(MIDIProcessorHandshake, AWrongReplyFailsThePort)
{
    Input in;
    in.engine->set_active(false);
    in.rig.port(0).set_expected_identity_reply(hex_bytes("7E 00 06 02"));
    in.engine->close_out(0, false);
    ASSERT_TRUE(in.engine->open_out(0, "Synth", false));
    // Same length as the pattern and wrong in the last byte alone, 01 for 02. The second byte is
    // 00 and not 7F, so it is not mistaken for the enquiry looped back.
    in.inject(*in.synth, { 0xf0, 0x7e, 0x00, 0x06, 0x01, 0xf7 });
    EXPECT_EQ(in.rig.port(0).get_status(), MIDIPort::handshake_failed);
    EXPECT_FALSE(in.engine->is_active());
    EXPECT_TRUE(in.rig.monitor_texts().contains("Enquiry: fail"));
    EXPECT_TRUE(in.rig.monitor_texts().contains("Handshake failed"));
}

TEST(MIDIProcessorHandshake, SuccessFetchesOnceUnlessTvcontrol)
{
    for (bool tvcontrol : { false, true })
    {
        // The synth output is left closed at first, because the switch must be set before the
        // handshake runs.
        WiredEngine w(false);
        w.rig.state().set_switch("tvcontrol", tvcontrol);
        w.open_synth_output();
        tonvane_test::drain_messages();
        EXPECT_EQ(w.engine->fetches.load(), tvcontrol ? 0 : 1) << tvcontrol;
        // The switch holds back the fetch alone; the synth is initialised once in both cases.
        EXPECT_EQ(w.engine->init_synth_calls, 1);
    }
}

// Delayed full fetch ------------------------------------------------------------------------------------

TEST(MIDIProcessorInput, ChangesAskingForARefreshFetch250MsAfterTheLast)
{
    // The first pass leaves the setting alone and gets the 250 ms delay, the second stores 0,
    // which turns the delayed fetch off.
    for (const char* setting : { "", "0" })
    {
        tonvane_test::ManualClock clock;
        Input in;
        if (juce::String(setting).isNotEmpty())
            in.rig.state().set_setting("sysex_fetch_ms", setting, false);
        auto* p = in.cc(0, "/wave", 7, 0, 127);
        p->fetch_after_midi = true;
        tonvane_test::drain_messages();
        // Fetches caused by the setup are let through first and become the baseline, so the checks
        // below count just those caused by the controller changes.
        const int before = in.engine->fetches.load();

        for (int i = 0; i < 10; ++i)
        {
            // Values 1 to 10, so each message is a real change and pushes the fetch back again.
            in.inject(*in.synth, { 0xb0, 7, (juce::uint8)(i + 1) });
            tonvane_test::drain_messages();
            clock.advance(100);
        }
        // The last change came at 900 ms and the loop ends at 1000 ms. This brings the clock to
        // 1149 ms, one short of 900 + 250 = 1150. The later 1000 ms show that the fetch does not
        // repeat.
        clock.advance(149);
        EXPECT_EQ(in.engine->fetches.load(), before) << setting;
        clock.advance(1);
        EXPECT_EQ(in.engine->fetches.load(), before + (juce::String(setting).isEmpty() ? 1 : 0)) << setting;
        clock.advance(1000);
        EXPECT_EQ(in.engine->fetches.load(), before + (juce::String(setting).isEmpty() ? 1 : 0)) << setting;
    }
}

// Teardown ---------------------------------------------------------------------------------------------

TEST(MIDIProcessorTeardown, InputDuringShutdownIsSafeAndNotesOffGoFirst)
{
    auto in = std::make_unique<Input>();
    auto* p = in->cc(0, "/amp/level", 7, 0, 127);
    in->engine->set_midi_thru(true);
    std::atomic<bool> stop{ false };
    std::thread feeder([&] {
        // Feeds a bound controller, an unbound one and SysEx in turn, so shutdown meets several
        // input paths. The upper limit ends the thread's work even if stop is never set.
        for (int i = 0; !stop.load() && i < 5000; ++i)
        {
            in->synth->inject({ 0xb0, 7, (juce::uint8)(i & 0x7f) });
            in->synth->inject({ 0xb0, 99, 3 });
            in->synth->inject({ 0xf0, 1, 0xf7 });
        }
    });
    // Waits until input is really flowing, about 100 rounds of three messages, before shutdown
    // begins.
    while (in->rig.devices.delivered_count() < 300)
        std::this_thread::yield();
    juce::ignoreUnused(p);
    auto* synth = in->synth;
    // Output from before the shutdown is dropped, so what remains is what stopping the rig sends.
    synth->clear_sent();
    in->rig.stop();
    // Set after rig.stop() has returned, so the feeder can go on injecting all through the
    // shutdown. Both the rig and the synth must therefore stay alive until the join.
    stop = true;
    feeder.join();
    in->rig.devices.flush();
    const auto sent = synth->sent_bytes();
    // One all notes off for each of the 16 channels and nothing after them. The check follows the
    // join because a failed ASSERT returns at once, and destroying a thread that is still joinable
    // ends the program.
    ASSERT_EQ(sent.size(), (size_t) 16);
    EXPECT_EQ(sent[0], hex_bytes("B0 7B 00"));
    EXPECT_FALSE(synth->is_input_open());
}
