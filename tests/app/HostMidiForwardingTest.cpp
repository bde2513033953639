// MIDI between the host and the synth: notes, controllers with the echo window of controllers
// just received from the synth, bank select, MIDI clock, and MIDI thru off; the messages for the
// host, which other threads queue and the audio blocks hand over.
#include "app/AudioProcessor_Base.h"
#include "derid/DeridAudioProcessor.h"
#include "midi/engine/MIDIProcessor.h"
#include "support/AudioThreadWatch.h"
#include "support/HexBytes.h"
#include "support/ManualClock.h"
#include "support/MessageLoop.h"
#include "support/ProcessorAs.h"
#include "support/WiredEngine.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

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

namespace
{
namespace watch = tonvane_test::audio_thread_watch;

std::unique_ptr<nep_tv::Derid::AudioProcessor> make_plugin()
{
    return tonvane_test::make_processor_as<nep_tv::Derid::AudioProcessor>(
        juce::AudioProcessor::wrapperType_VST3);
}

/** Message `k` of a writer: a controller on the writer's channel that carries k (0..16383), or
    every 100th a SysEx of k's length plus 20 (a message of another size, wrapping the ring at
    other places). */
juce::MidiMessage numbered(int channel, int k)
{
    if (k % 100 == 99)
    {
        std::vector<juce::uint8> bytes{ 0xF0, 0x7D, (juce::uint8) channel, (juce::uint8)(k >> 7),
                                        (juce::uint8)(k & 0x7f) };
        bytes.resize(bytes.size() + (size_t) (20 + k % 50), 0x11);
        bytes.push_back(0xF7);
        return juce::MidiMessage(bytes.data(), (int) bytes.size());
    }
    return juce::MidiMessage::controllerEvent(channel, (k >> 7) & 0x7f, k & 0x7f);
}

/** The number a message of `numbered` carries, with its channel. */
std::pair<int, int> number_of(const juce::MidiMessage& m)
{
    if (m.isSysEx())
    {
        const auto* d = m.getSysExData();
        return { d[1], (d[2] << 7) | d[3] };
    }
    return { m.getChannel(), (m.getControllerNumber() << 7) | m.getControllerValue() };
}
} // namespace

TEST(HostOutput,
     MessagesOfOtherThreadsLeaveTheBlocksOnceAndInOrderWhileTheAudioThreadNeitherAllocatesNorWaits)
{
    if (!watch::available())
        GTEST_SKIP() << "a sanitizer brings an allocator of its own";
    auto processor = make_plugin();
    auto* app = processor->get_app();
    constexpr int per_writer = 6000;
    // Writers stay this far ahead of what the blocks handed over, so that nothing is lost.
    constexpr int ahead = 500;

    std::atomic<int> received{ 0 };
    std::atomic<bool> done{ false }, give_up{ false };
    std::map<int, std::vector<int>> by_channel;
    watch::Figures figures;
    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, 256);
        juce::MidiBuffer midi; // the host's, cleared before each block as hosts do
        watch::start();
        while (received < 2 * per_writer && !give_up)
        {
            midi.clear();
            {
                watch::Watched watched(true);
                processor->processBlock(buffer, midi);
            }
            for (const auto m : midi)
            {
                const auto [channel, k] = number_of(m.getMessage());
                by_channel[channel].push_back(k);
                ++received;
            }
            std::this_thread::yield();
        }
        figures = watch::stop();
        done = true;
    });
    // One writer on a thread of its own, one on the message thread.
    auto write = [&](int channel, int k) {
        while (k - received / 2 > ahead && !done)
            std::this_thread::yield();
        app->add_msg_to_host_output(numbered(channel, k));
    };
    std::thread writer([&] {
        for (int k = 0; k < per_writer; ++k)
            write(1, k);
    });
    int next = 0;
    const bool finished = tonvane_test::run_messages_until(
        [&] {
            for (int n = 0; n < 20 && next < per_writer && next - received / 2 <= ahead; ++n)
                app->add_msg_to_host_output(numbered(2, next++));
            return done.load();
        },
        60000);
    if (!finished)
        give_up = done = true;
    writer.join();
    audio.join();
    ASSERT_TRUE(finished);

    std::vector<int> expected(per_writer);
    for (int k = 0; k < per_writer; ++k)
        expected[(size_t) k] = k;
    EXPECT_EQ(by_channel[1], expected);
    EXPECT_EQ(by_channel[2], expected);
    EXPECT_EQ(figures.allocations, 0);
    EXPECT_EQ(figures.waits, 0);
    EXPECT_EQ(figures.shared_locks, 0);
}

TEST(HostOutput, WhatAFullQueueCannotTakeIsCountedAndToldTheRestLeavesInOrder)
{
    auto processor = make_plugin();
    auto* app = processor->get_app();
    auto* engine = dynamic_cast<nep_midi::MIDIProcessor*>(app->get_midi_proc());
    ASSERT_NE(engine, nullptr);
    // No block runs meanwhile: 3-byte controllers take 5 bytes of the ring each.
    const int fits = 65536 / 5;
    const int lost = 100;
    for (int k = 0; k < fits + lost; ++k)
        app->add_msg_to_host_output(juce::MidiMessage::controllerEvent(1, (k >> 7) & 0x7f, k & 0x7f));

    const auto told =
        juce::String(nep_audio_app::AudioProcessor_Base::host_output_full_text) + juce::String(lost);
    ASSERT_TRUE(tonvane_test::run_messages_until([&] {
        for (auto& m : engine->get_monitor_messages().snapshot())
            if (m.text == told)
                return true;
        return false;
    })) << engine->get_monitor_messages().snapshot().size();

    // The blocks hand over what was kept, in order, as much as the host's buffer takes each.
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    std::vector<int> out;
    for (int block = 0; block < 10 && (int) out.size() < fits; ++block)
    {
        midi.clear();
        processor->processBlock(buffer, midi);
        EXPECT_LE(midi.data.size(), nep_audio_app::AudioProcessor_Base::host_block_bytes);
        for (const auto m : midi)
            out.push_back(number_of(m.getMessage()).second);
    }
    ASSERT_EQ((int) out.size(), fits);
    for (int k = 0; k < fits; ++k)
        ASSERT_EQ(out[(size_t) k], k) << k;
}

TEST(HostOutput, TheHostsOwnEventsStayInTheBlockBesideOurs)
{
    auto processor = make_plugin();
    processor->get_app()->add_msg_to_host_output(juce::MidiMessage::controllerEvent(3, 7, 90));
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 17);
    processor->processBlock(buffer, midi);
    std::vector<std::pair<int, std::vector<juce::uint8>>> events;
    for (const auto m : midi)
        events.push_back({ m.samplePosition, { m.data, m.data + m.numBytes } });
    const std::vector<std::pair<int, std::vector<juce::uint8>>> expected{ { 0, hex_bytes("B2 07 5A") },
                                                                          { 17, hex_bytes("90 3C 64") } };
    EXPECT_EQ(events, expected);
}
