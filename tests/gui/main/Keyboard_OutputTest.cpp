// What the on-screen keyboard and drum pads play, through the engine to a fake synth, and the
// arpeggiator and note-repeat settings they write. Expected bytes are worked out by hand.
#include "gui/main/Keyboard_Output.h"

#include "app/AppState.h"
#include "app/AudioApp_Base.h"
#include "midi/engine/ArpRepeat.h"
#include "midi/engine/MIDIPort.h"
#include "midi/patches/Presets.h"
#include "support/FakeMIDIDevices.h"
#include "support/HexBytes.h"
#include "support/ManualClock.h"
#include "support/TestMIDIProcessor.h"

#include <gtest/gtest.h>

#include <functional>

using nep_midi::ArpRepeat;
using tonvane_test::hex_bytes;

namespace
{
using Bytes = std::vector<juce::uint8>;

// Copies the bytes, so a record stays valid after its message is gone.
Bytes bytes_of(const juce::MidiMessage& m)
{
    return Bytes(m.getRawData(), m.getRawData() + m.getRawDataSize());
}

/** A test engine that also records the messages handed to its note and controller senders. */
class Recording_Engine : public tonvane_test::TestMIDIProcessor
{
public:
    using TestMIDIProcessor::output_note_msg;
    using TestMIDIProcessor::TestMIDIProcessor;

    // Records before the base engine runs, so `handed` holds what Keyboard_Output built and the
    // fake device holds what the engine made of it. The two differ for a release.
    bool output_note_msg(int port, const juce::MidiMessage& m, bool unused) override
    {
        handed.push_back(bytes_of(m));
        EXPECT_EQ(m.getTimeStamp(), 0.0);
        return TestMIDIProcessor::output_note_msg(port, m, unused);
    }

    // The flags are checked here rather than in one test, so a wrong flag fails whichever test
    // sent the controller.
    bool output_cc_msg(int port, const juce::MidiMessage& m, bool only_if_changed, bool quiet,
                       const juce::String& label, bool unused) override
    {
        handed.push_back(bytes_of(m));
        EXPECT_TRUE(only_if_changed);
        EXPECT_FALSE(quiet);
        return TestMIDIProcessor::output_cc_msg(port, m, only_if_changed, quiet, label, unused);
    }

    // Both senders append here, so the order of calls is kept across notes and controllers.
    std::vector<Bytes> handed;
};

/** An application object with (or without) a recording engine. */
class Keyboard_App : public nep_audio_app::AudioApp_Base
{
public:
    explicit Keyboard_App(bool with_engine)
        : AudioApp_Base(nullptr, "1.0",
                        std::make_unique<nep_midi::Presets>("DeridPatches", "Patch", "Patches", 4, 1, 1, -1),
                        std::make_unique<nep_app::AppState>("Tonvane-Derid", "Derid", "Derid"))
    {
        if (!with_engine)
            return;
        // The engine takes this object as its application, so it is made in the constructor's
        // body, once the base class is complete.
        engine = new Recording_Engine(this);
        set_midi_proc(engine);
        engine->init();
        engine->set_startup_complete();
    }

    // Null when built without an engine. Keyboard_Rig dereferences it, so the rig always asks for
    // one.
    Recording_Engine* engine = nullptr;
};

/** The keyboard output over a connected engine whose synth port is open on a fake device, with
    channel slot 0 on MIDI channel 1. The engine keeps the channel of the messages it is given. */
struct Keyboard_Rig
{
    Keyboard_Rig()
    {
        // The device must exist before open_out looks for it by name.
        synth = &devices.add_device("Synth");
        app = std::make_unique<Keyboard_App>(true);
        engine().get_settings().midi_ch = -1;
        engine().open_out(nep_midi::MIDIProcessor::synth_port, "Synth", false);
        engine().set_active(true); // connected: the engine sends
        port().set_channel(0, 1, false);
        out = std::make_unique<nep_gui::Keyboard_Output>(app.get());
        // Drops anything recorded during the set-up, so that a test counts only its own messages.
        clear();
    }

    Recording_Engine& engine() { return *app->engine; }
    nep_midi::MIDIPort& port() { return *engine().get_port(nep_midi::MIDIProcessor::synth_port); }
    ArpRepeat& arp() { return engine().get_arp(); }
    // Returns a copy: a test can keep one as a snapshot, but must fetch again to see a change.
    // Records count from 0, while the arp_ calls take channels from 1, so channel 16 is record 15.
    ArpRepeat::Channel channel(int record) { return *arp().get_channel(record); }
    ArpRepeat::RepeatSlot slot(int s) { return *arp().get_repeat_slot(s); }

    void clear()
    {
        synth->clear_sent();
        engine().handed.clear();
    }

    tonvane_test::ManualClock clock; // before the engine: the arpeggiator ticks on it
    // Members are destroyed in reverse order, so the output goes before the application it points
    // to, and the application before the devices and the clock.
    tonvane_test::FakeMIDIDevices devices;
    tonvane_test::FakeMIDIDevices::Device* synth = nullptr;
    std::unique_ptr<Keyboard_App> app;
    std::unique_ptr<nep_gui::Keyboard_Output> out;
};

/** Sets the phone and tablet flags for the life of the object. */
struct Device_Form
{
    // The flags are static and the destructor sets both to false instead of restoring earlier
    // values, so two of these must not be nested.
    Device_Form(bool phone, bool tablet)
    {
        nep_app::AppState::m_phone = phone;
        nep_app::AppState::m_tablet = tablet;
    }
    ~Device_Form() { nep_app::AppState::m_phone = nep_app::AppState::m_tablet = false; }
};

// One call with its expected bytes at two points: as handed to the engine and as sent by the
// device.
struct Output_Case
{
    const char* call;
    std::function<void(nep_gui::Keyboard_Output&)> play;
    const char* handed; // the message given to the engine
    const char* wire;   // what reaches the synth
};
} // namespace

TEST(Keyboard_Output, MessagesOnTheSynthPort)
{
    using Out = nep_gui::Keyboard_Output;
    // Velocities are cut to their low byte and then limited to 127: 200 becomes 7F, but 300
    // becomes 300 - 256 = 44, or 2C. Note and controller numbers keep their low seven bits, so 130
    // becomes 2 and controller 200 becomes 72, or 48 in hex. Bends are sent low seven bits first:
    // 200 is 1 * 128 + 72, giving 48 01. Drum slot -1 and a true last argument of cc select MIDI
    // channel 10, whose status nibble is 9.
    const std::vector<Output_Case> cases{
        { "note_on(0, 60, 100)", [](Out& o) { o.note_on(0, 60, 100); }, "90 3C 64", "90 3C 64" },
        // A release is a note on with velocity 0; the engine writes it as a note off.
        { "note_off(0, 60)", [](Out& o) { o.note_off(0, 60); }, "90 3C 00", "80 3C 00" },
        { "note_on(0, 60, 200)", [](Out& o) { o.note_on(0, 60, 200); }, "90 3C 7F", "90 3C 7F" },
        { "note_on(0, 60, 127)", [](Out& o) { o.note_on(0, 60, 127); }, "90 3C 7F", "90 3C 7F" },
        { "note_on(0, 60, 300)", [](Out& o) { o.note_on(0, 60, 300); }, "90 3C 2C",
          "90 3C 2C" }, // low byte 44
        { "note_on(0, 130, 100)", [](Out& o) { o.note_on(0, 130, 100); }, "90 02 64", "90 02 64" },
        { "drum_on(-1, 36, 100)", [](Out& o) { o.drum_on(-1, 36, 100); }, "99 24 64", "99 24 64" },
        { "drum_off(-1, 36)", [](Out& o) { o.drum_off(-1, 36); }, "99 24 00", "89 24 00" },
        { "drum_on(0, 38, 90)", [](Out& o) { o.drum_on(0, 38, 90); }, "90 26 5A", "90 26 5A" },
        { "cc(74, 20, false)", [](Out& o) { o.cc(74, 20, false); }, "B0 4A 14", "B0 4A 14" },
        { "cc(74, 20, true)", [](Out& o) { o.cc(74, 20, true); }, "B9 4A 14", "B9 4A 14" },
        { "cc(200, 300, false)", [](Out& o) { o.cc(200, 300, false); }, "B0 48 2C", "B0 48 2C" },
        { "pitch_bend(0, 8192)", [](Out& o) { o.pitch_bend(0, 8192); }, "E0 00 40", "E0 00 40" },
        { "pitch_bend(0, 16383)", [](Out& o) { o.pitch_bend(0, 16383); }, "E0 7F 7F", "E0 7F 7F" },
        { "pitch_bend(0, 200)", [](Out& o) { o.pitch_bend(0, 200); }, "E0 48 01", "E0 48 01" },
        { "mod_wheel(0, 64)", [](Out& o) { o.mod_wheel(0, 64); }, "B0 0B 40", "B0 0B 40" },
        { "after_touch(0, 64)", [](Out& o) { o.after_touch(0, 64); }, "B0 50 40", "B0 50 40" },
        { "poly_after_touch(0, 60, 33)", [](Out& o) { o.poly_after_touch(0, 60, 33); }, "A0 3C 21",
          "A0 3C 21" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.call);
        // A new rig for each row keeps notes and controller values from an earlier row out of this
        // one.
        Keyboard_Rig r;
        c.play(*r.out);
        // Exactly one message is part of the check, and the assertion also guards the index below.
        ASSERT_EQ(r.engine().handed.size(), 1u);
        EXPECT_EQ(r.engine().handed[0], hex_bytes(c.handed));
        ASSERT_EQ(r.synth->sent_bytes().size(), 1u);
        EXPECT_EQ(r.synth->sent_bytes()[0], hex_bytes(c.wire));
    }
}

TEST(Keyboard_Output, ChannelSlotsGoThroughTheSynthPortsChannelTable)
{
    Keyboard_Rig r;
    // set_channel takes a table entry counted from 0 and a MIDI channel counted from 1, with -1
    // for none. The status byte holds the channel less one, so channel 6 appears as nibble 5.
    r.port().set_channel(0, 3, false);  // entry 0: MIDI channel 3
    r.port().set_channel(3, 6, false);  // entry 3: channel 6
    r.port().set_channel(5, -1, false); // entry 5 cleared; entry 4 never set
    r.port().set_channel(7, 16, false);
    struct
    {
        int slot;
        int mapped;
        const char* bytes;
    } cases[] = {
        { 3, 6, "95 3C 64" },  { 7, 16, "9F 3C 64" }, // their own entries
        { 4, 3, "92 3C 64" },  { 5, 3, "92 3C 64" },  // no entry: entry 0
        { 20, 3, "92 3C 64" }, { -1, 3, "92 3C 64" }, // outside 0..15: entry 0
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.slot);
        r.clear();
        r.out->note_on(c.slot, 60, 100);
        // `at` throws if nothing was handed over, where an index would read past the end.
        EXPECT_EQ(r.engine().handed.at(0), hex_bytes(c.bytes));
        EXPECT_EQ(r.out->get_mapped_channel(c.slot), c.mapped);
    }

    // Controllers, pressure and drum pads of a slot follow the same table; cc does not.
    r.clear();
    // Slot 3 is on channel 6 (nibble 5) and slot 7 on channel 16 (nibble F). Slot 20 lies outside
    // the table and takes entry 0, channel 3 (nibble 2).
    r.out->mod_wheel(3, 1);
    r.out->after_touch(20, 2);
    r.out->pitch_bend(3, 8192);
    r.out->poly_after_touch(7, 60, 5);
    r.out->drum_on(3, 36, 100);
    // The 7 is a controller number, not a slot. The message goes out on channel 1 although entry 0
    // is set to channel 3.
    r.out->cc(7, 100, false);
    EXPECT_EQ(r.engine().handed,
              (std::vector<Bytes>{ hex_bytes("B5 0B 01"), hex_bytes("B2 50 02"), hex_bytes("E5 00 40"),
                                   hex_bytes("AF 3C 05"), hex_bytes("95 24 64"), hex_bytes("B0 07 64") }));
}

TEST(Keyboard_Output, AnUnassignedFirstEntrySendsOnChannelOne)
{
    Keyboard_Rig r;
    // With entry 0 cleared, the fallback itself has no channel. The mapped channel is then 0, and
    // messages still go out with status nibble 0.
    r.port().set_channel(0, -1, false);
    r.clear();
    EXPECT_EQ(r.out->get_mapped_channel(0), 0);
    // Slot 9 has no entry of its own, so it falls back to the cleared entry 0.
    r.out->note_on(9, 60, 100);
    r.out->drum_on(2, 36, 100); // a mapped pad, not the drum channel
    r.out->mod_wheel(0, 3);
    EXPECT_EQ(r.synth->sent_bytes(),
              (std::vector<Bytes>{ hex_bytes("90 3C 64"), hex_bytes("90 24 64"), hex_bytes("B0 0B 03") }));
}

TEST(Keyboard_Output, WithoutAnEngineNothingHappens)
{
    // Two ways to have no engine: an application without one, and no application at all. The calls
    // must return without dereferencing either null pointer.
    Keyboard_App app(false);
    nep_gui::Keyboard_Output outputs[] = { nep_gui::Keyboard_Output(&app),
                                           nep_gui::Keyboard_Output(nullptr) };
    for (auto& out : outputs)
    {
        out.note_on(0, 60, 100);
        out.note_off(0, 60);
        out.drum_on(-1, 36, 100);
        out.cc(1, 2, true);
        out.pitch_bend(0, 8192);
        out.arp_tempo(120);
        out.arp_rate(1, 5, false);
        out.repeat_note(0, 36, 100, 0);
        out.repeat_gate(0, 10);
        EXPECT_TRUE(out.arp_shift(1, 0, 12, { 0, 2, 4, 5, 7, 9, 11, 12 }).isEmpty());
        // -1 means there is no engine to ask, unlike the 0 given for an unassigned entry.
        EXPECT_EQ(out.get_mapped_channel(0), -1);
    }
}

// Arpeggiator and note repeat -----------------------------------------------------------------------

TEST(Keyboard_Output, RateGateAndSwingRefreshTheStepTiming)
{
    // Declared before the rig, so the tablet flag is set while the rig is built and cleared only
    // after it is gone.
    Device_Form tablet(false, true);
    Keyboard_Rig r;
    // A beat at 120 bpm is 500 ms, so two steps a beat give 250 ticks of 1 ms, and a 50 % gate is
    // 125. The gate is set before the rate here, so arp_rate has to work out the gate length again
    // from the stored percentage.
    r.out->arp_tempo(120);
    r.out->arp_gate(1, 50);
    r.out->arp_rate(1, 5, false); // 2 steps a beat
    auto ch = r.channel(0);
    EXPECT_EQ(ch.rate_index, 5);
    EXPECT_EQ(ch.step_ticks, 250);
    EXPECT_EQ(ch.remainder, 0);
    EXPECT_EQ(ch.gate_ticks, 125);
    EXPECT_EQ(ch.accumulated_remainder, 0);

    // 70 bpm, one step a beat: 857.142 ms.
    r.out->arp_tempo(70);
    // Now the gate comes after the rate. The step keeps 857 whole ticks, with the thousandths,
    // 142, as the remainder. A quarter of 857 is 214.25, cut to 214.
    r.out->arp_rate(16, 3, false);
    r.out->arp_gate(16, 25);
    ch = r.channel(15);
    EXPECT_EQ(ch.step_ticks, 857);
    EXPECT_EQ(ch.remainder, 142);
    EXPECT_EQ(ch.gate_ticks, 214);

    // The repeat slot of channel slot 0 (MIDI channel 1) is slot 0.
    r.out->repeat_rate(0, 3, false);
    r.out->repeat_gate(0, 10);
    auto s = r.slot(0);
    EXPECT_EQ(s.step_ticks, 857);
    EXPECT_EQ(s.remainder, 142);
    EXPECT_EQ(s.gate_ticks, 85);
    r.out->repeat_swing(0, 60);
    r.out->repeat_vel(0, 99);
    EXPECT_EQ(r.slot(0).swing, 60);
    EXPECT_EQ(r.slot(0).velocity, 99);
    r.out->arp_swing(1, 66);
    r.out->arp_vel(1, 77);
    EXPECT_EQ(r.channel(0).swing, 66);
    EXPECT_EQ(r.channel(0).velocity, 77);
    // Changing settings alone must not sound anything.
    EXPECT_TRUE(r.synth->sent_bytes().empty());
}

TEST(Keyboard_Output, ArgumentsOutsideTheirRangeChangeNothing)
{
    Keyboard_Rig r;
    r.out->arp_tempo(100);
    // These are copies, so the calls below can't alter what they are compared with.
    const auto before = r.channel(0);
    const auto slot_before = r.slot(0);

    r.out->arp_tempo(0);
    r.out->arp_tempo(-120);
    EXPECT_EQ(r.arp().get_tempo(), 100);

    // Rate indices are 0 to 12.
    for (int rate : { 13, 100, -1 })
    {
        r.out->arp_rate(1, rate, false);
        r.out->repeat_rate(0, rate, false);
    }
    EXPECT_EQ(r.channel(0).rate_index, before.rate_index);
    EXPECT_EQ(r.channel(0).step_ticks, before.step_ticks);
    EXPECT_EQ(r.slot(0).rate_index, slot_before.rate_index);

    // Arpeggiator channels are 1 to 16.
    for (int channel : { 0, 17, -1 })
    {
        r.out->arp_rate(channel, 5, false);
        r.out->arp_gate(channel, 10);
        r.out->arp_vel(channel, 1);
        r.out->arp_notes(channel, { 60 }, { 100 }, 0);
        EXPECT_TRUE(r.out->arp_shift(channel, 0, 12, { 0, 12 }).isEmpty());
    }
    // Looks at all the records, not just the first, so a bad channel number that landed in some
    // other record would show. Comparing each with record 0 relies on the records starting out
    // alike.
    for (int c = 0; c < ArpRepeat::num_channels; ++c)
    {
        SCOPED_TRACE(c);
        EXPECT_EQ(r.channel(c).rate_index, before.rate_index);
        EXPECT_EQ(r.channel(c).gate_percent, before.gate_percent);
        EXPECT_EQ(r.channel(c).velocity, before.velocity);
        EXPECT_TRUE(r.channel(c).held_notes.isEmpty());
    }
    // The notes given to invalid channels must not have started the arpeggiator either.
    EXPECT_FALSE(r.arp().is_running());
    EXPECT_TRUE(r.synth->sent_bytes().empty());
}

TEST(Keyboard_Output, DeferredRateAndTypeWaitWhileAChannelRuns)
{
    Keyboard_Rig r;
    // Not running: the rate applies at once even when deferred.
    r.out->arp_rate(1, 4, true);
    EXPECT_EQ(r.channel(0).rate_index, 4);

    // Held notes make the channel active, which is what makes later deferred changes wait.
    r.out->arp_notes(1, { 60, 64, 67 }, { 100, 90, 80 }, 0);
    ASSERT_TRUE(r.channel(0).active);
    r.out->arp_rate(1, 5, true);
    r.out->arp_type(1, ArpRepeat::down);
    // The waiting values sit in the pending fields while the current rate and type stay in use.
    // arp_type has no flag for this: on a running channel it waits by itself.
    auto ch = r.channel(0);
    EXPECT_EQ(ch.rate_index, 4);
    EXPECT_EQ(ch.pending_rate, 5);
    EXPECT_EQ(ch.type, ArpRepeat::up);
    EXPECT_EQ(ch.pending_type, ArpRepeat::down);

    // Not deferred, the rate applies at once also while running.
    r.out->arp_rate(1, 6, false);
    EXPECT_EQ(r.channel(0).rate_index, 6);

    // An empty note list stops the channel.
    r.out->arp_notes(1, {}, {}, 0);
    EXPECT_FALSE(r.channel(0).active);
    // Channel 2 is idle, so its type changes at once and its position is 0.
    r.out->arp_type(2, ArpRepeat::down);
    EXPECT_EQ(r.channel(1).type, ArpRepeat::down);
    EXPECT_EQ(r.channel(1).position, 0);
}

TEST(Keyboard_Output, RhythmCopiesAtMostSixteenSteps)
{
    Keyboard_Rig r;
    // Four flags more than the pattern holds; the extra ones must be ignored.
    juce::Array<bool> twenty;
    for (int i = 0; i < 20; ++i)
        twenty.add(i % 3 == 0);
    r.out->arp_rhythm(1, twenty);
    for (int i = 0; i < ArpRepeat::rhythm_steps; ++i)
        EXPECT_EQ(r.channel(0).rhythm[(size_t) i], i % 3 == 0) << i;

    // An empty list writes no steps, so the earlier pattern must still be there.
    r.out->arp_rhythm(1, {});
    for (int i = 0; i < ArpRepeat::rhythm_steps; ++i)
        EXPECT_EQ(r.channel(0).rhythm[(size_t) i], i % 3 == 0) << i;

    // Step 1 was false in the earlier pattern, so its change to true shows the write. Step 2 lies
    // past the end of the list.
    r.out->arp_rhythm(1, { true, true });
    EXPECT_TRUE(r.channel(0).rhythm[1]);
    EXPECT_FALSE(r.channel(0).rhythm[2]); // later steps keep their values
}

TEST(Keyboard_Output, TheOtherArpeggiatorSettingsReachTheirChannel)
{
    Keyboard_Rig r;
    // Channel 3 is record 2.
    r.out->arp_reset(3, 7);
    r.out->arp_include_boundary_notes(3, true);
    r.out->arp_rhythm_skips_notes(3, true);
    r.out->arp_steps(3, 2);
    const auto ch = r.channel(2);
    EXPECT_EQ(ch.reset_length, 7);
    EXPECT_TRUE(ch.include_boundary_notes);
    EXPECT_TRUE(ch.rhythm_skips_notes);
    EXPECT_EQ(ch.octaves, 2);

    // Resync counts down only on a running channel.
    r.out->arp_resync(3, 40);
    // The channel is still idle, so the 40 was dropped and not kept for later.
    EXPECT_EQ(r.channel(2).resync_countdown, 0);
    // Notes may come without velocities; the channel still starts.
    r.out->arp_notes(3, { 48 }, {}, 0);
    r.out->arp_resync(3, 40);
    EXPECT_EQ(r.channel(2).resync_countdown, 40);

    // An octave shift of the held notes.
    r.out->arp_notes(4, { 60, 64 }, {}, 0);
    // The call returns the shifted notes: 60 + 12 = 72 and 64 + 12 = 76.
    EXPECT_EQ(r.out->arp_shift(4, 0, 12, { 0, 2, 4, 5, 7, 9, 11, 12 }), juce::Array<int>({ 72, 76 }));
    r.out->stop_arp();
    r.out->arp_notes(3, {}, {}, 0);
    r.out->arp_notes(4, {}, {}, 0);
}

TEST(Keyboard_Output, ARepeatSlotIsTheChannelNibbleOfItsPad)
{
    Keyboard_Rig r;
    // The slot is the pad's mapped channel less one: pad 2 on channel 16 uses slot 15, and pad 5
    // on channel 4 uses slot 3. Pads 9 and 30 have no entry, so they share slot 0 with pad 0.
    r.port().set_channel(2, 16, false); // a pad on MIDI channel 16
    r.port().set_channel(5, 4, false);
    struct
    {
        int pad;
        int slot;
    } cases[] = { { 2, 15 }, { 5, 3 }, { 0, 0 }, { 9, 0 }, { 30, 0 } };
    // Raised before each call, so the cases write 11 to 15. Three of them land in slot 0, and with
    // one fixed value the later two would pass on what the first had left.
    int gate = 10;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pad);
        r.out->repeat_gate(c.pad, ++gate);
        EXPECT_EQ(r.slot(c.slot).gate_percent, gate);
    }

    // Starting, re-triggering and stopping a pad's repeat.
    r.out->repeat_note(2, 36, 90, 0);
    EXPECT_TRUE(r.slot(15).active);
    EXPECT_EQ(r.slot(15).note, 36);
    EXPECT_EQ(r.slot(15).velocity, 90);
    r.out->repeat_resync(2, 25);
    EXPECT_EQ(r.slot(15).resync_countdown, 25);
    // The slot is active, so the deferred rate waits in pending_rate.
    r.out->repeat_rate(2, 6, true);
    EXPECT_EQ(r.slot(15).pending_rate, 6);
    // A note of -1 stops the pad's repeat.
    r.out->repeat_note(2, -1, -1, 0);
    EXPECT_FALSE(r.slot(15).active);
}
