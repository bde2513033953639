// The arpeggiator and note repeat, clocked by hand through the test clock's ticker: orders,
// step timing, swing, rhythm, octaves, scale shift, deferred changes, repeat slots, the notes
// sent and the starting and stopping of the clock.
#include "midi/engine/ArpRepeat.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>
#include <array>
#include <atomic>
#include <mutex>
#include <thread>

using nep_midi::ArpRepeat;
using tonvane_test::ManualClock;

namespace
{
// One three-byte message as the fixture's output callback saw it. The tests compare whole lists of
// these, so order, timing and bytes are checked together.
struct Sent
{
    // The status is the raw byte with the MIDI channel in its low four bits, so 0x93 is a note on
    // for the fourth channel. A velocity of 0 marks a note off.
    int status, note, velocity;
    juce::int64 tick; // 1 is the first tick after the clock starts

    bool operator==(const Sent& o) const
    {
        return status == o.status && note == o.note && velocity == o.velocity && tick == o.tick;
    }
};

// Lets GoogleTest print a readable message when two lists differ. The stream is set back to
// decimal after the status, otherwise the note, velocity and tick would come out in hexadecimal
// too.
std::ostream& operator<<(std::ostream& os, const Sent& s)
{
    return os << "{0x" << std::hex << s.status << std::dec << ", " << s.note << ", " << s.velocity << " @"
              << s.tick << "}";
}

std::vector<int> to_vector(const juce::Array<int>& a)
{
    return std::vector<int>(a.begin(), a.end());
}

juce::Array<int> arr(std::initializer_list<int> list)
{
    return juce::Array<int>(list);
}

class ArpRepeatTest : public ::testing::Test
{
protected:
    // Turns each outgoing message into a Sent stamped with the clock time since construction. The
    // ASSERT inside the lambda leaves just the lambda, so a message of another length is reported
    // and not stored, and the test body goes on.
    ArpRepeatTest() : start(clock.now_ms())
    {
        arp.number_channels();
        arp.set_note_output([this](const juce::MidiMessage& m) {
            ASSERT_EQ(m.getRawDataSize(), 3);
            auto* d = m.getRawData();
            sent.push_back({ d[0], d[1], d[2], clock.now_ms() - start });
        });
    }

    // Advances the test clock by hand. At the default 500-tick step, notes fall on ticks 1, 501,
    // 1001 and so on, so run(500 * n) from the start plays exactly n steps and stops just before
    // the next.
    void run(int ticks) { clock.tick(ticks); }

    /** Note ons (velocity above 0) in the order sent. */
    std::vector<Sent> ons() const
    {
        std::vector<Sent> out;
        for (auto& s : sent)
            if (s.velocity > 0)
                out.push_back(s);
        return out;
    }

    std::vector<int> on_notes() const
    {
        std::vector<int> out;
        for (auto& s : ons())
            out.push_back(s.note);
        return out;
    }

    // Gaps between successive note ons: n of them give n - 1 gaps. Counting from 1 keeps an empty
    // list from underflowing the unsigned size.
    std::vector<juce::int64> on_intervals() const
    {
        std::vector<juce::int64> out;
        auto list = ons();
        for (size_t i = 1; i < list.size(); ++i)
            out.push_back(list[i].tick - list[i - 1].tick);
        return out;
    }

    // Returns a snapshot by value, so call it again after each change to see the new state. The
    // optional is dereferenced unchecked, so c must be a channel that exists, 0 to 15.
    ArpRepeat::Channel channel(int c = 0) const { return *arp.get_channel(c); }

    ManualClock clock; // installed before the arpeggiator takes its ticker
    // Must stay declared after the clock, because members are initialised in declaration order and
    // this one reads the clock.
    juce::int64 start;
    ArpRepeat arp;
    std::vector<Sent> sent;
};
} // namespace

// Orders ------------------------------------------------------------------------------------------

struct OrderCase
{
    int type;
    const char* name;
    int notes;
    // Whether the turning points of a two-way order are played twice. Up/Down over five notes
    // turns as 3, 4, 3 without it and as 3, 4, 4, 3 with it.
    bool boundary;
    // Positions in the note list, not MIDI notes.
    std::vector<int> order;
};

TEST(ArpRepeatOrders, EachTypeGivesItsOrder)
{
    // Conv/Div is Converge followed by Diverge. Without the boundary the second half loses its
    // innermost and outermost groups: for six notes 0 5 1 4 2 3 is followed by 2 3 1 4 0 5 cut
    // down to 1 4. The Pinky types pair each lower note with the top one and the Thumb types pair
    // the bottom note with each higher one, so a single note has no partner and the order is
    // empty.
    const std::vector<OrderCase> cases{
        { 0, "Up", 5, false, { 0, 1, 2, 3, 4 } },
        { 1, "Down", 5, false, { 4, 3, 2, 1, 0 } },
        { 2, "Up/Down", 5, false, { 0, 1, 2, 3, 4, 3, 2, 1 } },
        { 2, "Up/Down", 5, true, { 0, 1, 2, 3, 4, 4, 3, 2, 1, 0 } },
        { 3, "Down/Up", 5, false, { 4, 3, 2, 1, 0, 1, 2, 3 } },
        { 3, "Down/Up", 5, true, { 4, 3, 2, 1, 0, 0, 1, 2, 3, 4 } },
        { 4, "Converge", 5, false, { 0, 4, 1, 3, 2 } },
        { 4, "Converge", 4, false, { 0, 3, 1, 2 } },
        { 5, "Diverge", 5, false, { 2, 1, 3, 0, 4 } },
        { 5, "Diverge", 4, false, { 1, 2, 0, 3 } },
        { 6, "Conv/Div", 5, false, { 0, 4, 1, 3, 2, 1, 3 } },
        { 6, "Conv/Div", 5, true, { 0, 4, 1, 3, 2, 2, 1, 3, 0, 4 } },
        { 6, "Conv/Div", 6, false, { 0, 5, 1, 4, 2, 3, 1, 4 } },
        { 6, "Conv/Div", 4, true, { 0, 3, 1, 2, 1, 2, 0, 3 } },
        { 7, "Pinky Up", 5, false, { 0, 4, 1, 4, 2, 4, 3, 4 } },
        { 7, "Pinky Up", 1, false, {} },
        { 8, "Pinky Down", 5, false, { 3, 4, 2, 4, 1, 4, 0, 4 } },
        { 9, "Pinky U/D", 5, false, { 0, 4, 1, 4, 2, 4, 3, 4, 2, 4, 1, 4 } },
        { 9, "Pinky U/D", 5, true, { 0, 4, 1, 4, 2, 4, 3, 4, 3, 4, 2, 4, 1, 4, 0, 4 } },
        { 10, "Thumb Up", 5, false, { 0, 1, 0, 2, 0, 3, 0, 4 } },
        { 11, "Thumb Down", 5, false, { 0, 4, 0, 3, 0, 2, 0, 1 } },
        { 11, "Thumb Down", 1, false, {} },
        { 12, "Thumb U/D", 5, false, { 0, 1, 0, 2, 0, 3, 0, 4, 0, 3, 0, 2 } },
        { 12, "Thumb U/D", 5, true, { 0, 1, 0, 2, 0, 3, 0, 4, 0, 4, 0, 3, 0, 2, 0, 1 } },
        { 15, "Played", 5, false, { 0, 1, 2, 3, 4 } },
    };
    // build_order takes a generator for every type. The orders in this table do not depend on it;
    // the random types are checked separately below.
    juce::Random random(1);
    for (auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.name) + " n=" + juce::String(c.notes) + (c.boundary ? " boundary" : ""));
        EXPECT_EQ(ArpRepeat::type_names[c.type], c.name);
        EXPECT_EQ(to_vector(ArpRepeat::build_order(c.type, c.notes, c.boundary, random)), c.order);
    }
}

// rand_1 may repeat an index, so its count and range are all that can be checked. rand_2 must use
// each index once, which sorting the result shows. Twenty rounds make it less likely that a bad
// draw slips by.
TEST(ArpRepeatOrders, RandomOrdersDrawIndicesOfTheNotes)
{
    juce::Random random(7);
    for (int round = 0; round < 20; ++round)
    {
        auto any = to_vector(ArpRepeat::build_order(ArpRepeat::rand_1, 5, false, random));
        ASSERT_EQ(any.size(), 5u);
        for (int i : any)
            EXPECT_TRUE(i >= 0 && i < 5) << i;

        auto perm = to_vector(ArpRepeat::build_order(ArpRepeat::rand_2, 5, false, random));
        std::sort(perm.begin(), perm.end());
        EXPECT_EQ(perm, (std::vector<int>{ 0, 1, 2, 3, 4 }));
    }
}

// The second 64 is dropped and the rest sorted, leaving five notes. Converge walks them as 0 4 1 3
// 2, which gives 60 72 62 67 64, and steps six and seven begin the order again.
TEST_F(ArpRepeatTest, ChannelPlaysItsOrderOverTheSortedNotes)
{
    arp.set_type(0, ArpRepeat::converge);
    arp.set_notes(0, arr({ 67, 60, 64, 72, 62, 64 }), {}, true, 0);
    EXPECT_EQ(to_vector(channel().notes), (std::vector<int>{ 60, 62, 64, 67, 72 }));
    run(500 * 7);
    EXPECT_EQ(on_notes(), (std::vector<int>{ 60, 72, 62, 67, 64, 60, 72 }));
}

TEST_F(ArpRepeatTest, PositionBeyondAShortenedOrderStartsTheOrderAgain)
{
    arp.set_type(0, ArpRepeat::up_down);
    arp.set_notes(0, arr({ 60, 62, 64, 65, 67 }), {}, true, 0);
    run(500 * 6); // order 0 1 2 3 4 3 2 1: six steps played, at position 6 (index 2)
    arp.set_notes(0, arr({ 60, 62, 64 }), {}, true, 0); // order 0 1 2 1
    // The next step still plays index 2, which is 64 in the new chord as well. The order of four
    // entries then starts from its first note, hence 60 62 64 62 60.
    sent.clear();
    run(500 * 6);
    EXPECT_EQ(on_notes(), (std::vector<int>{ 64, 60, 62, 64, 62, 60 }));
}

// Unlike the sorted types, this one keeps duplicates: 67 sounds twice in a pass of four, and the
// fifth step is the first note again.
TEST_F(ArpRepeatTest, PlayedOrderKeepsTheNotesAsGiven)
{
    arp.set_type(0, ArpRepeat::played);
    arp.set_notes(0, arr({ 67, 60, 67, 64 }), {}, true, 0);
    run(500 * 5);
    EXPECT_EQ(on_notes(), (std::vector<int>{ 67, 60, 67, 64, 67 }));
}

// Notes sent --------------------------------------------------------------------------------------

TEST_F(ArpRepeatTest, NoteGoesOutOnThePartsChannelAndItsNoteOffIsVelocityZero)
{
    struct Case
    {
        int port_channel;
        int status;
    };
    // Negative port channels fall back to the first MIDI channel, and 20 is limited to the last
    // one, 0x9F.
    for (auto c : std::vector<Case>{
             { -1, 0x90 }, { -2, 0x90 }, { 0, 0x90 }, { 3, 0x93 }, { 15, 0x9F }, { 20, 0x9F } })
    {
        SCOPED_TRACE(c.port_channel);
        sent.clear();
        // Answers with the case's channel for part 2 alone, so asking for another part would give
        // 99 and show up as a wrong status in the lower cases.
        arp.set_channel_lookup([&](int part) { return part == 2 ? c.port_channel : 99; });
        arp.set_notes(2, arr({ 60 }), {}, true, 0);
        // Long enough for the note off at 252 but short of the second step at 501, so stopping
        // afterwards has no sounding note to release and adds no message.
        run(300);
        arp.set_notes(2, {}, {}, true, 0);
        // Step 500 ticks, gate 250: the countdown set at tick 1 runs out 251 ticks later.
        EXPECT_EQ(sent, (std::vector<Sent>{ { c.status, 60, 100, 1 }, { c.status, 60, 0, 252 } }));
        clock.tick(1);
        // Moves the zero point so that the next case again expects ticks 1 and 252.
        start = clock.now_ms();
    }
}

TEST_F(ArpRepeatTest, VelocitiesFollowTheirNotesAndAreLimitedTo127)
{
    // Note and velocity stay paired through sorting: 60 gets 30, 62 gets 50 and 64 gets 140. The
    // repeated 60 loses its velocity 99 because the first one wins. The stored 140 is left alone
    // and limited when the note is sent.
    arp.set_notes(0, arr({ 64, 60, 62, 60 }), arr({ 140, 30, 50, 99 }), true, 0);
    EXPECT_EQ(to_vector(channel().velocities), (std::vector<int>{ 30, 50, 140 }));
    run(500 * 3);
    auto list = ons();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].velocity, 30);
    EXPECT_EQ(list[1].velocity, 50);
    EXPECT_EQ(list[2].velocity, 127);

    // Velocities alone change the velocities of the held notes.
    arp.set_notes(0, {}, arr({ 1, 2, 3, 4 }), true, 0);
    EXPECT_EQ(to_vector(channel().notes), (std::vector<int>{ 60, 62, 64 }));
    // The velocities pair with the held notes as first given, 64 60 62 60, so 64 gets 1, 60 gets
    // 2, 62 gets 3 and the duplicate's 4 is dropped. Sorted by note, that reads 2 3 1.
    EXPECT_EQ(to_vector(channel().velocities), (std::vector<int>{ 2, 3, 1 }));
    // Empty notes stop a channel when the velocities are empty too; with velocities given it keeps
    // playing.
    EXPECT_TRUE(channel().active);
}

// Timing ------------------------------------------------------------------------------------------

TEST_F(ArpRepeatTest, TimingComesFromTempoAndRate)
{
    struct Case
    {
        // The remainder is the cut-off part of the step in thousandths of a tick: at 120 bpm rate
        // 2 lasts 666.666 ticks, stored as 666 and 666. The gate is half the whole-tick step,
        // rounded down, so 125 gives 62.
        int tempo, rate_index, step_ticks, remainder, gate_ticks;
    };
    const std::vector<Case> cases{
        { 120, 0, 2000, 0, 1000 }, { 120, 1, 1000, 0, 500 },  { 120, 2, 666, 666, 333 },
        { 120, 3, 500, 0, 250 },   { 120, 4, 333, 333, 166 }, { 120, 5, 250, 0, 125 },
        { 120, 6, 166, 666, 83 },  { 120, 7, 125, 0, 62 },    { 120, 8, 83, 333, 41 },
        { 120, 9, 62, 500, 31 },   { 120, 10, 41, 666, 20 },  { 120, 11, 31, 250, 15 },
        { 120, 12, 20, 833, 10 },  { 90, 2, 888, 888, 444 },  { 100, 4, 400, 0, 200 },
    };
    // Worked out at construction, without a tempo call.
    EXPECT_EQ(channel().step_ticks, 500);
    EXPECT_EQ(arp.get_repeat_slot(0)->step_ticks, 500);
    for (auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.tempo) + " bpm, rate " + juce::String(c.rate_index));
        arp.set_tempo(c.tempo);
        // The last argument false applies the rate at once; true would defer it to a resync.
        arp.set_rate(0, c.rate_index, false);
        arp.set_repeat_rate(3, c.rate_index, false);
        // Channels and repeat slots must work out the same timing from the same tempo and rate.
        for (auto [step, rem, gate] :
             { std::tuple { channel().step_ticks, channel().remainder, channel().gate_ticks },
               std::tuple { arp.get_repeat_slot(3)->step_ticks, arp.get_repeat_slot(3)->remainder,
                           arp.get_repeat_slot(3)->gate_ticks } })
        {
            EXPECT_EQ(step, c.step_ticks);
            EXPECT_EQ(rem, c.remainder);
            EXPECT_EQ(gate, c.gate_ticks);
        }
    }
    // Out-of-range rates and tempos leave the timing as it was.
    arp.set_rate(0, 13, false);
    arp.set_tempo(0);
    EXPECT_EQ(channel().rate_index, 4);
    EXPECT_EQ(arp.get_tempo(), 100);
    EXPECT_EQ(channel().step_ticks, 400);
}

// Each step lasts 166 ticks and adds 666 thousandths to a running sum; reaching 1000 lengthens
// that step by a tick. The sum goes 666, 1332 (carry, leaving 332), 998, 1664 (carry, leaving
// 664), 1330 (carry), which gives 166 167 166 167 167.
TEST_F(ArpRepeatTest, RemainderCarriesAnExtraTickIntoTwoStepsOfThree)
{
    arp.set_rate(0, 6, false);
    arp.set_notes(0, arr({ 60 }), {}, true, 0);
    run(2000);
    auto intervals = on_intervals();
    // Trims the surplus gaps. Had too few notes come out, the list would be padded with zeros and
    // the comparison would fail.
    intervals.resize(9);
    EXPECT_EQ(intervals, (std::vector<juce::int64>{ 166, 167, 166, 167, 167, 166, 167, 167, 166 }));
    EXPECT_EQ(ons().front().tick, 1);
}

// Half of 125 is 62.5, which is cut to 62. At 100 percent the gate fills the whole step.
TEST_F(ArpRepeatTest, GateFollowsThePercentOfTheStep)
{
    arp.set_rate(0, 7, false);
    arp.set_gate(0, 50);
    EXPECT_EQ(channel().gate_ticks, 62);
    arp.set_gate(0, 100);
    EXPECT_EQ(channel().gate_ticks, 125);
}

// At 60 the long step gains 50 ticks and the short one loses 50, so each pair still takes 1000
// ticks and the beat does not drift. 3000 ticks give six note ons, at 1, 551, 1001, 1551, 2001 and
// 2551.
TEST_F(ArpRepeatTest, SwingAlternatesLongAndShortStepsStartingLong)
{
    arp.set_swing(0, 60);
    arp.set_notes(0, arr({ 60 }), {}, true, 0);
    run(3000);
    auto intervals = on_intervals();
    intervals.resize(5);
    EXPECT_EQ(intervals, (std::vector<juce::int64>{ 550, 450, 550, 450, 550 }));
}

// Rhythm and reset ------------------------------------------------------------------------------------

TEST_F(ArpRepeatTest, RestSendsNoNoteButStillSchedulesTheNoteOff)
{
    juce::Array<bool> rhythm;
    for (int k = 0; k < 16; ++k)
        rhythm.add(k != 1);
    arp.set_rhythm(0, rhythm);
    arp.set_notes(0, arr({ 60, 62, 64 }), {}, true, 0);
    run(500 * 4);
    // Without skipping, the rest uses up 62.
    EXPECT_EQ(sent, (std::vector<Sent>{ { 0x90, 60, 100, 1 },
                                        { 0x90, 60, 0, 252 },
                                        { 0x90, 62, 0, 752 },
                                        { 0x90, 64, 100, 1001 },
                                        { 0x90, 64, 0, 1252 },
                                        { 0x90, 60, 100, 1501 },
                                        { 0x90, 60, 0, 1752 } }));
}

// With skipping on, the rest at 501 does not advance the order, so 62 sounds at 1001 and 64 at
// 1501.
TEST_F(ArpRepeatTest, RhythmSkipsNotesKeepsTheNoteForAfterTheRest)
{
    juce::Array<bool> rhythm;
    for (int k = 0; k < 16; ++k)
        rhythm.add(k != 1);
    arp.set_rhythm(0, rhythm);
    arp.set_rhythm_skips_notes(0, true);
    arp.set_notes(0, arr({ 60, 62, 64 }), {}, true, 0);
    run(500 * 4);
    EXPECT_EQ(on_notes(), (std::vector<int>{ 60, 62, 64 }));
    EXPECT_EQ(ons()[1].tick, 1001);
}

// The order restarts after every third step although five notes are held, so 65 and 67 are never
// reached.
TEST_F(ArpRepeatTest, ResetLengthRestartsTheOrder)
{
    arp.set_reset(0, 3);
    arp.set_notes(0, arr({ 60, 62, 64, 65, 67 }), {}, true, 0);
    run(500 * 8);
    EXPECT_EQ(on_notes(), (std::vector<int>{ 60, 62, 64, 60, 62, 64, 60, 62 }));
}

// Octaves and scale shift -------------------------------------------------------------------------------

TEST_F(ArpRepeatTest, OctavesRepeatTheHeldNotesHigher)
{
    arp.set_steps(0, 1, false, 0); // before any notes: nothing to play yet
    EXPECT_FALSE(arp.is_running());
    arp.set_notes(0, arr({ 64, 60 }), arr({ 90, 80 }), true, 0);
    EXPECT_EQ(to_vector(channel().notes), (std::vector<int>{ 60, 64, 72, 76 }));
    EXPECT_EQ(to_vector(channel().velocities), (std::vector<int>{ 80, 90, 80, 90 }));
    // The held notes keep the order given and leave out the octave copies. The copies exist in the
    // playing list alone, each with the velocity of its original.
    EXPECT_EQ(to_vector(channel().held_notes), (std::vector<int>{ 64, 60 }));
    run(500 * 4);
    EXPECT_EQ(on_notes(), (std::vector<int>{ 60, 64, 72, 76 }));
}

// 60 rises to 72, but 120 would become 132, so 72 is entered a second time. The list keeps its
// full length of two notes per octave.
TEST_F(ArpRepeatTest, OctaveNoteAbove127IsReplacedByThePreviousOne)
{
    arp.set_type(0, ArpRepeat::played);
    arp.set_notes(0, arr({ 60, 120 }), {}, true, 0);
    arp.set_steps(0, 1, true, 0);
    EXPECT_EQ(to_vector(channel().notes), (std::vector<int>{ 60, 120, 72, 72 }));
}

TEST_F(ArpRepeatTest, OctavesChangedWhilePlayingWaitForTheOrderToStartAgain)
{
    arp.set_notes(0, arr({ 60, 64 }), {}, true, 0);
    run(1);
    arp.set_steps(0, 1, false, 0);
    EXPECT_EQ(to_vector(channel().pending_notes), (std::vector<int>{ 60, 64, 72, 76 }));
    // Not set for octaves: the pending list replaces the playing one without becoming the held
    // notes, which stay at 60 and 64 below.
    EXPECT_FALSE(channel().keep_pending);
    run(500 * 6);
    EXPECT_EQ(on_notes(), (std::vector<int>{ 60, 64, 60, 64, 72, 76, 60 }));
    EXPECT_EQ(to_vector(channel().held_notes), (std::vector<int>{ 60, 64 }));
}

TEST_F(ArpRepeatTest, ShiftMovesNotesByScaleDegrees)
{
    // Semitone offsets from the root, with the octave as the closing entry.
    const std::vector<int> major { 0, 2, 4, 5, 7, 9, 11, 12 };
    struct Case
    {
        std::vector<int> held;
        int root, degrees;
        std::vector<int> expected;
        // Whether the shift is queued. One note leaving 0 to 127 drops the whole shift, even for
        // notes that would fit: 60 stays 60 when 127 cannot move. A shift by 0 is queued although
        // nothing changes.
        bool pending;
    };
    const std::vector<Case> cases{
        { { 60, 64, 67 }, 0, 1, { 62, 65, 69 }, true },
        { { 60, 64, 67 }, 0, -1, { 59, 62, 65 }, true },
        { { 60, 64, 67 }, 0, 0, { 60, 64, 67 }, true },
        { { 60, 64, 67 }, 0, 8, { 62, 65, 69 }, true }, // degrees wrap within the octave
        { { 60, 64, 67 }, 0, 12, { 72, 76, 79 }, true },
        { { 62, 66 }, 2, 1, { 64, 67 }, true },     // D major: D -> E, F# -> G
        { { 60, 61 }, 0, 1, { 62, 61 }, true },     // C# is no degree of C major: stays
        { { 60, 127 }, 0, 1, { 60, 127 }, false },  // G 127 would rise to 129: nothing changes
        { { 60, 120 }, 0, 12, { 60, 120 }, false }, // 132
        { { 0, 5 }, 0, -1, { 0, 5 }, false },       // C 0 would fall below 0
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.held) + " by " + std::to_string(c.degrees));
        // A new object for each case, so that a refused shift can be seen as an empty pending list
        // and not as leftovers from the case before.
        ArpRepeat fresh;
        fresh.number_channels();
        fresh.set_notes(4, juce::Array<int>(c.held.data(), (int) c.held.size()), {}, true, 0);
        EXPECT_EQ(to_vector(fresh.shift(4, c.root, c.degrees, major)), c.expected);
        EXPECT_EQ(to_vector(fresh.get_channel(4)->pending_notes),
                  c.pending ? c.expected : std::vector<int>{});
    }
}

// The old chord finishes its pass with 64 and 67 before 62 and 65 sound. Unlike octave copies, the
// shifted notes replace the held ones, so a later shift would start from them.
TEST_F(ArpRepeatTest, ShiftTakesEffectWhenTheOrderStartsAgainAndBecomesTheHeldNotes)
{
    arp.set_notes(0, arr({ 60, 64, 67 }), {}, true, 0);
    run(1);
    arp.shift(0, 0, 1, { 0, 2, 4, 5, 7, 9, 11, 12 });
    run(500 * 4);
    EXPECT_EQ(on_notes(), (std::vector<int>{ 60, 64, 67, 62, 65 }));
    EXPECT_EQ(to_vector(channel().held_notes), (std::vector<int>{ 62, 65, 69 }));
    EXPECT_TRUE(channel().pending_notes.isEmpty());
}

TEST_F(ArpRepeatTest, ShiftWithNothingHeldGivesNothing)
{
    EXPECT_TRUE(arp.shift(0, 0, 1, { 0, 2, 4, 5, 7, 9, 11, 12 }).isEmpty());
    EXPECT_TRUE(arp.shift(0, 0, 1, {}).isEmpty());
    arp.set_notes(0, arr({ 60 }), {}, true, 0);
    EXPECT_EQ(to_vector(arp.shift(0, 0, 1, {})), (std::vector<int>{ 60 })); // no scale: unchanged
}

// Deferred changes ----------------------------------------------------------------------------------------

TEST_F(ArpRepeatTest, TypeChangedWhilePlayingWaitsForTheOrderToStartAgain)
{
    arp.set_notes(0, arr({ 60, 62, 64 }), {}, true, 0);
    run(1);
    arp.set_type(0, ArpRepeat::down);
    EXPECT_EQ(channel().type, ArpRepeat::up);
    run(500 * 5);
    EXPECT_EQ(on_notes(), (std::vector<int>{ 60, 62, 64, 64, 62, 60 }));
    EXPECT_EQ(channel().pending_type, -1);
}

// The countdown of 10 set after tick 100 runs out at 110. Applying the rate there also restarts
// the step, cutting short the one that would have ended at 501.
TEST_F(ArpRepeatTest, DeferredRateWaitsForTheResyncCountdown)
{
    arp.set_notes(0, arr({ 60 }), {}, true, 0);
    run(100);
    arp.set_rate(0, 7, true);
    EXPECT_EQ(channel().rate_index, 3);
    arp.set_resync(0, 10);
    run(400);
    // Applied at tick 110, which plays at once; then every 125 ticks.
    auto list = ons();
    // Stops the test before the indexing below could read past the end.
    ASSERT_GE(list.size(), 4u);
    EXPECT_EQ(list[0].tick, 1);
    EXPECT_EQ(list[1].tick, 110);
    EXPECT_EQ(list[2].tick, 235);
    EXPECT_EQ(list[3].tick, 360);
    EXPECT_EQ(channel().step_ticks, 125);
}

// The clock has to run for the countdown while the channel itself is still inactive. The tick that
// ends the countdown also plays, so a delay of 5 sounds on tick 5.
TEST_F(ArpRepeatTest, DelayedStartWaitsForTheCountdown)
{
    arp.set_notes(0, arr({ 60 }), {}, true, 5);
    EXPECT_TRUE(arp.is_running());
    EXPECT_FALSE(channel().active);
    run(10);
    ASSERT_EQ(ons().size(), 1u);
    EXPECT_EQ(ons()[0].tick, 5);
}

// Repeat --------------------------------------------------------------------------------------------------

TEST_F(ArpRepeatTest, RepeatRetriggersThePadOnChannel10)
{
    arp.set_repeat(9, 36, 110, 0);
    run(1001);
    EXPECT_EQ(sent, (std::vector<Sent>{ { 0x99, 36, 110, 1 },
                                        { 0x99, 36, 0, 250 },
                                        { 0x99, 36, 110, 501 },
                                        { 0x99, 36, 0, 750 },
                                        { 0x99, 36, 110, 1001 } }));
    // -1 keeps the velocity.
    arp.set_repeat(9, 38, -1, 0);
    EXPECT_EQ(arp.get_repeat_slot(9)->velocity, 110);
}

// Also shows that a velocity of 200 is limited to 127 on the way out.
TEST_F(ArpRepeatTest, RepeatWithGateZeroSendsItsNoteOffInTheSameTick)
{
    arp.set_repeat_gate(0, 0);
    arp.set_repeat(0, 40, 200, 0);
    run(1);
    EXPECT_EQ(sent, (std::vector<Sent>{ { 0x99, 40, 127, 1 }, { 0x99, 40, 0, 1 } }));
}

// A note of -1 stops the slot. The note off goes out during the call, at tick 10, without waiting
// for the gate to end at 250.
TEST_F(ArpRepeatTest, StoppingASoundingRepeatReleasesItsNote)
{
    arp.set_repeat(1, 36, 100, 0);
    run(10);
    arp.set_repeat(1, -1, -1, 0);
    EXPECT_EQ(sent, (std::vector<Sent>{ { 0x99, 36, 100, 1 }, { 0x99, 36, 0, 10 } }));
    EXPECT_FALSE(arp.is_running());
}

// Records run from 0 to 15 and so do the types. Bad indices must neither start the clock nor
// change a record, and the getters answer with an empty optional.
TEST_F(ArpRepeatTest, OperationsOnRecordsOutOfRangeAreIgnored)
{
    arp.set_repeat(16, 36, 100, 0);
    arp.set_repeat(-1, 36, 100, 0);
    arp.set_notes(16, arr({ 60 }), {}, true, 0);
    arp.set_type(0, 16);
    EXPECT_FALSE(arp.is_running());
    EXPECT_FALSE(arp.get_channel(16).has_value());
    EXPECT_FALSE(arp.get_repeat_slot(-1).has_value());
    EXPECT_TRUE(arp.shift(16, 0, 1, { 0, 12 }).isEmpty());
    EXPECT_EQ(channel().type, ArpRepeat::up);
}

// Starting and stopping the clock
// ----------------------------------------------------------------------------

TEST_F(ArpRepeatTest, StoppingAChannelSendsItsNoteOffsAndTheLastOneStopsTheClock)
{
    EXPECT_EQ(clock.running_tickers(), 0);
    arp.set_notes(0, arr({ 60 }), {}, true, 0);
    arp.set_notes(1, arr({ 70 }), {}, true, 0);
    // Both channels share one ticker.
    EXPECT_EQ(clock.running_tickers(), 1);
    run(10);
    sent.clear();
    arp.set_notes(0, {}, {}, true, 0);
    // The release is sent by the stopping call itself, not at the gate's end, and channel 1 keeps
    // the clock running.
    EXPECT_EQ(sent, (std::vector<Sent>{ { 0x90, 60, 0, 10 } }));
    EXPECT_TRUE(arp.is_running());
    arp.set_notes(1, {}, {}, true, 0);
    EXPECT_FALSE(arp.is_running());
    EXPECT_EQ(clock.running_tickers(), 0);
    EXPECT_EQ(channel(1).rhythm_position, 0);
    sent.clear();
    run(1000);
    EXPECT_TRUE(sent.empty());
}

// A stop request must not start the clock as a side effect.
TEST_F(ArpRepeatTest, StopWhileTheClockIsStoppedLeavesEverythingStopped)
{
    arp.set_notes(3, {}, {}, true, 0);
    arp.set_repeat(3, -1, -1, 0);
    EXPECT_FALSE(arp.is_running());
    EXPECT_FALSE(channel(3).active);
    EXPECT_EQ(clock.running_tickers(), 0);
}

TEST_F(ArpRepeatTest, ChangeAppliedByTheTickThatStopsTheClockStopsTheTicker)
{
    // Played without keeping: nothing is held, so the type change applied at the start of the
    // order stops the channel from within the tick.
    arp.set_notes(0, arr({ 60, 62 }), {}, false, 0);
    run(1);
    arp.set_type(0, ArpRepeat::down);
    // Reaches tick 501, the second and last step of the two-note order, where the waiting type
    // change is taken up.
    run(500);
    EXPECT_FALSE(arp.is_running());
    // is_running() already reports the stop; the ticker itself is checked after one further tick.
    run(1);
    EXPECT_EQ(clock.running_tickers(), 0);
}

TEST_F(ArpRepeatTest, ShutDownStopsTheTickerForGood)
{
    arp.set_notes(0, arr({ 60 }), {}, true, 0);
    arp.set_repeat(0, 36, 100, 0);
    run(5);
    arp.shut_down();
    // A second call must do no harm.
    arp.shut_down();
    EXPECT_EQ(clock.running_tickers(), 0);
    // Starting a channel after the shutdown must not bring the ticker back.
    arp.set_notes(1, arr({ 70 }), {}, true, 0);
    sent.clear();
    run(2000);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(clock.running_tickers(), 0);
}

TEST_F(ArpRepeatTest, TickOnAnotherThreadWhileNotesChange)
{
    // The records are changed here while another thread ticks. What comes out stays whole: the
    // note output is never entered from both threads at once, every message is a note of
    // channel 1, and once the notes are gone every note on has had its off.
    struct Probe
    {
        std::atomic<int> inside { 0 }, overlaps { 0 }, malformed { 0 }, from_ticker { 0 };
        std::mutex mutex;
        std::array<int, 128> sounding {}; // note ons minus note offs, per note
    } probe;
    std::atomic<bool> done { false };
    // Each thread has its own copy, so the output callback can tell which thread it runs on. It
    // becomes true on the ticker thread alone.
    static thread_local bool on_ticker = false;
    arp.set_note_output([&](const juce::MidiMessage& m) {
        // The increment returns the number of threads now inside, so anything above 1 means that
        // two calls overlapped.
        if (++probe.inside > 1)
            ++probe.overlaps;
        const auto* d = m.getRawData();
        if (m.getRawDataSize() != 3 || (d[0] != 0x90 && d[0] != 0x80))
            ++probe.malformed;
        else
        {
            // Guards the counts, so that an overlap is reported through its counter and does not
            // become a data race in the test itself.
            std::lock_guard<std::mutex> guard(probe.mutex);
            probe.sounding[d[1]] += d[0] == 0x90 && d[2] > 0 ? 1 : -1;
        }
        if (on_ticker)
            ++probe.from_ticker;
        --probe.inside;
    });
    // The shortest step, 20 ticks at 120 bpm, with a gate of 2 makes note ons and offs frequent,
    // so more of them meet a change in progress.
    arp.set_rate(0, 12, false);
    arp.set_gate(0, 10);
    std::thread ticker([&] {
        on_ticker = true;
        // Calls the timer callback directly and without pause, leaving the test clock out of it.
        while (!done)
            arp.hiResTimerCallback();
    });
    // Runs at least 3000 rounds, and up to 300000 while the other thread has not yet sent
    // anything, so a slow thread start does not fail the test.
    for (int round = 0; round < 3000 || (probe.from_ticker == 0 && round < 300000); ++round)
    {
        juce::Array<int> notes;
        // Between 1 and 24 different notes from 30 to 119; the factor 7 shares no divisor with 90,
        // so none repeats within a round.
        for (int i = 0; i < 1 + round % 24; ++i)
            notes.add(30 + (i * 7 + round) % 90);
        arp.set_type(0, round % 16);
        arp.set_notes(0, notes, {}, true, 0);
        arp.set_steps(0, round % 3, round % 2 == 0, 0);
        // Every fifth round stops the channel, so that releasing and restarting also race with the
        // ticks.
        if (round % 5 == 0)
            arp.set_notes(0, {}, {}, true, 0);
    }
    done = true;
    // From here on a single thread uses the arpeggiator, so the final stop and the remaining ticks
    // come out in a fixed order.
    ticker.join();
    arp.set_notes(0, {}, {}, true, 0);
    // Leaves time for note offs still counting down before the balance is checked.
    run(1000);
    // Stops the ticker while probe, which the output callback refers to, still exists.
    arp.shut_down();

    EXPECT_GT(probe.from_ticker.load(), 0) << "the other thread played while the notes changed";
    EXPECT_EQ(probe.overlaps.load(), 0);
    EXPECT_EQ(probe.malformed.load(), 0);
    for (int note = 0; note < 128; ++note)
        EXPECT_EQ(probe.sounding[(size_t) note], 0) << "note " << note;
}
