// Hooks of the Vurarazevi MIDI engine that are not patch transfers, and the rig's reads of what
// it sent.
#include "support/DeridSynthRig.h"
#include "support/HexBytes.h"
#include "support/ParameterFixtures.h"
#include "support/MessageLoop.h"
#include "support/Printers.h"
#include "support/SynthEmulator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <algorithm>

namespace
{
using tonvane_test::DeridSynthRig;
using tonvane_test::hex_bytes;

TEST(DeridMIDIProcessor, ModulationDestinationGoesOutOnTheSourceNumber)
{
    DeridSynthRig rig;
    tonvane_test::Parameter_Fixture fixture;
    auto* dest = fixture.add_current("/mod4/dest", [](nep_midi::Parameter& p) {
        p.port = 0;
        p.ch_slot = 0;
        p.nrpn = 61;
        p.nrpn_ext = 3;
        p.fourteen_bit = true;
        p.max = 1024;
    });
    auto* depth = fixture.add_current("/mod4/depth", [](nep_midi::Parameter& p) {
        p.port = 0;
        p.ch_slot = 0;
        p.nrpn = 54;
        p.nrpn_ext = 3;
        p.fourteen_bit = true;
        p.max = 1024;
    });
    rig.engine().set_parameters(&fixture.params, &fixture.params);

    EXPECT_TRUE(rig.engine().output_nrpn(0, 1, dest->index, 300, true));
    std::vector<std::vector<uint8_t>> expected{ hex_bytes("B0 63 3E"), hex_bytes("B0 62 03"),
                                                hex_bytes("B0 06 02"), hex_bytes("B0 26 2C") };
    EXPECT_EQ(rig.device->sent_bytes(), expected);
    const auto records = rig.engine().get_monitor_messages().snapshot();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().bytes, hex_bytes("B0 63 3E B0 62 03 B0 06 02 B0 26 2C"));

    // Any other NRPN goes out on its own number.
    rig.device->clear_sent();
    EXPECT_FALSE(rig.engine().process_output_nrpn(0, 1, depth->index, 300));
    EXPECT_TRUE(rig.device->sent_bytes().empty());
    rig.engine().set_parameters(nullptr, nullptr);
}

TEST(DeridMIDIProcessor, ControllersFromTheSynthWaitWhileAPatchIsUploaded)
{
    DeridSynthRig rig;
    tonvane_test::Parameter_Fixture fixture;
    auto& p = *fixture.add_current("/filter1/cutoff");
    int value = 5;
    const auto cc = juce::MidiMessage::controllerEvent(1, 74, 5);
    EXPECT_TRUE(rig.engine().process_incoming_midi_msg(cc, p, value));
    rig.sysex().uploading = true;
    EXPECT_FALSE(rig.engine().process_incoming_midi_msg(cc, p, value));
    rig.sysex().uploading = false;
}

TEST(DeridMIDIProcessor, FullFetchCanBeSkipped)
{
    DeridSynthRig rig;
    rig.engine().fetch_full_synth_state(true);
    EXPECT_TRUE(rig.device->sent_bytes().empty());
    EXPECT_EQ(rig.sysex().pending.load(), 0);
}

TEST(DeridMIDIProcessor, QueuedSendsLeaveTheCallerAndTheNewestWaitingImageWins)
{
    DeridSynthRig rig;
    auto* image = rig.sysex().get_sysex_info(1, 0);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->size, tonvane_test::SynthEmulator::image_size);
    const int edit_slot = rig.sysex().get_edit_slot();
    const auto send = [&](int pattern) {
        const auto bytes = tonvane_test::SynthEmulator::make_image(pattern);
        std::copy(bytes.begin(), bytes.end(), image->get_data());
        rig.engine().send_preset_sysex_later(*image, -1, -1);
    };
    // Three at once: the first may be under way, the second is replaced by the third.
    send(11);
    send(12);
    send(13);
    EXPECT_TRUE(rig.engine().is_sending());
    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return !rig.engine().is_sending(); }, 20000));
    // Bytes 2 and 3 carry the slot the image was stored in; the rest is the image sent.
    const auto held = rig.synth->image(edit_slot);
    const auto sent = tonvane_test::SynthEmulator::make_image(13);
    ASSERT_EQ(held.size(), sent.size());
    EXPECT_TRUE(std::equal(held.begin() + 4, held.end(), sent.begin() + 4));
    EXPECT_LE(rig.synth->stats().uploads, 2);
    EXPECT_TRUE(rig.synth->violations().empty());
}

TEST(DeridMIDIProcessor, ABatchLeavesTheCallerWholeAndLaterMessagesStayBehindIt)
{
    DeridSynthRig rig;
    auto& engine = rig.engine();
    const int port = nep_midi::MIDIProcessor::synth_port;
    auto send = [&](int controller) {
        ASSERT_TRUE(engine.output_raw_msg(port, juce::MidiMessage::controllerEvent(1, controller, 1)));
    };
    rig.device->clear_sent();
    engine.begin_send_batch();
    send(20);
    send(21);
    engine.begin_send_batch(); // nested: it closes with the outer one
    send(22);
    engine.end_send_batch();
    send(23);
    EXPECT_TRUE(rig.device->sent().empty());
    engine.end_send_batch();
    send(24); // outside the batch, sent while it may still be going out
    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return !engine.is_sending(); }, 20000));

    std::vector<int> controllers;
    for (auto& m : rig.device->sent())
        if (m.isController())
            controllers.push_back(m.getControllerNumber());
    EXPECT_EQ(controllers, (std::vector<int>{ 20, 21, 22, 23, 24 }));
}

TEST(DeridMIDIProcessor, AnEngineGoingAwayEndsASendThatWaitsForTheSynth)
{
    DeridSynthRig rig;
    rig.clock->set_auto_advance(false); // only the engine's end can stop the wait
    rig.synth->add_fault({ tonvane_test::SynthEmulator::Fault::drop, -1, -1, 0, -1 });
    auto* image = rig.sysex().get_sysex_info(1, 0);
    ASSERT_NE(image, nullptr);
    rig.engine().send_preset_sysex_later(*image, -1, -1);
    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return rig.clock->waiting_threads() > 0; }));

    // The engine's end wakes the send. Should it not, a watchdog ends the send's wait by moving
    // the clock past every time-out once a generous real time has passed, and the test fails
    // instead of hanging.
    std::mutex mutex;
    std::condition_variable changed;
    bool ended = false, woken_by_watchdog = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (changed.wait_for(lock, std::chrono::milliseconds(tonvane_test::stretched_ms(20000)),
                             [&] { return ended; }))
            return;
        woken_by_watchdog = true;
        do
        {
            lock.unlock();
            rig.clock->advance(3600 * 1000);
            lock.lock();
        } while (!changed.wait_for(lock, std::chrono::milliseconds(10), [&] { return ended; }));
    });
    rig.midi.reset();
    {
        std::lock_guard<std::mutex> lock(mutex);
        ended = true;
    }
    changed.notify_all();
    watchdog.join();
    EXPECT_FALSE(woken_by_watchdog) << "the send waited for the synth after the engine had gone";
}

//==============================================================================================
// The rig's readers of what the engine sent read it once it has gone out: a patch still on the
// send thread is read whole, a message posted to the loop (or posted by one posted) has run, and
// an empty read means nothing was sent, not that it was late.

TEST(DeridSynthRigReads, APatchOnTheSendThreadIsReadWhole)
{
    DeridSynthRig rig;
    auto* image = rig.sysex().get_sysex_info(1, 0);
    ASSERT_NE(image, nullptr);
    const auto bytes = tonvane_test::SynthEmulator::make_image(21);
    std::copy(bytes.begin(), bytes.end(), image->get_data());

    rig.engine().send_preset_sysex_later(*image, -1, -1); // returns at once
    const auto sent = rig.device->sent_bytes();
    EXPECT_FALSE(rig.engine().is_sending()) << "read before the send had gone out";
    EXPECT_FALSE(sent.empty());
    // The synth holds it (bytes 2 and 3 carry the slot it was stored in).
    const auto held = rig.synth->image(rig.sysex().get_edit_slot());
    ASSERT_EQ(held.size(), bytes.size());
    EXPECT_TRUE(std::equal(held.begin() + 4, held.end(), bytes.begin() + 4));
}

/** Posts a message that posts another, `depth` deep; the last sends controller `controller`. */
void send_later(DeridSynthRig& rig, int controller, int depth)
{
    if (depth == 0)
    {
        rig.engine().output_raw_msg(nep_midi::MIDIProcessor::synth_port,
                                    juce::MidiMessage::controllerEvent(1, controller, 1));
        return;
    }
    auto* r = &rig;
    juce::MessageManager::callAsync([r, controller, depth] { send_later(*r, controller, depth - 1); });
}

TEST(DeridSynthRigReads, WhatPostedMessagesSendIsReadAndAClearForgetsItToo)
{
    DeridSynthRig rig;
    const struct
    {
        int depth;
        int controller;
        const char* sent;
    } cases[] = { { 1, 20, "B0 14 01" }, { 3, 21, "B0 15 01" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.depth);
        rig.device->clear_sent();
        send_later(rig, c.controller, c.depth);
        EXPECT_EQ(rig.device->sent_bytes(), std::vector<std::vector<juce::uint8>>{ hex_bytes(c.sent) });
    }

    // What was on its way when the record was cleared never shows in the next one.
    send_later(rig, 22, 2);
    rig.device->clear_sent();
    EXPECT_TRUE(rig.device->sent_bytes().empty());
}
} // namespace
