// Controller ids and their texts, binding controls to parameters' controllers, the reverse map,
// page installation from two threads, and learn on the control port.
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameters.h"
#include "support/MessageLoop.h"
#include "support/WiredEngine.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

#include <thread>

using tonvane_test::WiredEngine;

namespace
{
// Ids reserved for each NRPN MSB when values can be selected: 128 for the plain LSBs, then 128
// LSBs for each of 128 value MSBs, 128 + 128 * 128 = 16512.
constexpr int K = 16512;
// The highest NRPN MSB that gets ids; MSBs 0 to 113 make 114 blocks.
constexpr int P = 113;
// One channel's share of the ids: 128 plain controllers first, then the 114 NRPN blocks, 114 *
// 16512 + 128 = 1882496.
constexpr int S = (P + 1) * K + 128;
} // namespace

TEST(ControllerIds, Arithmetic)
{
    tonvane_test::MIDIEngineRig rig;
    auto& engine = rig.start();
    ASSERT_EQ(engine.get_channel_block(), S);
    ASSERT_EQ(S, 1882496);

    // The arguments of get_callback_id and the id expected from them; -1 stands for a part that is
    // not given, and a channel of -1 adds no channel offset.
    struct Case
    {
        int channel, number, msb, value_msb, id;
    };
    // Channel 2 with NRPN 40/0 and value MSB 5 gives 1882496 + 660480 + 128 + 640 + 128 = 2543872.
    // MSB 114 must be refused, because its id would equal S, which is already controller 0 of
    // channel 2.
    const Case cases[] = {
        { 1, 74, -1, -1, 74 },
        { 2, 74, -1, -1, S + 74 },
        { 16, 127, -1, -1, 15 * S + 127 },
        { -1, 45, 3, -1, 3 * K + 128 + 45 },
        { 1, 45, 3, 5, 3 * K + 128 + 5 * 128 + 128 + 45 },
        { 2, 0, 40, 5, S + 40 * K + 128 + 5 * 128 + 128 },
        { 1, 0, P, -1, P * K + 128 },
        { 1, 0, P + 1, -1, -1 },
        { 0, 5, -1, -1, -1 }, // a negative result is no id
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine.get_callback_id(c.channel, c.number, c.msb, c.value_msb), c.id)
            << c.channel << " " << c.number << " " << c.msb << " " << c.value_msb;

    // Without value selection an NRPN MSB reserves 128 ids.
    tonvane_test::TestMIDIProcessor plain(nullptr, false, 76);
    // The highest MSB is 76 here, so 77 blocks of 128 and the 128 controllers make 9984 ids a
    // channel.
    EXPECT_EQ(plain.get_channel_block(), 77 * 128 + 128);
    // The value MSB 5 has no ids of its own and is ignored: 384 + 128 + 45 = 557.
    EXPECT_EQ(plain.get_callback_id(-1, 45, 3, 5), 3 * 128 + 128 + 45);
}

// Turns ids back into text, mostly by a round trip through get_callback_id. The texts count
// channels from 1, while the channel given as second argument counts from 0, so 4 reads as 5.
TEST(ControllerIds, Texts)
{
    tonvane_test::MIDIEngineRig rig;
    auto& e = rig.start();
    EXPECT_EQ(e.get_callback_id_str(74, -1), "CC 1-74");
    EXPECT_EQ(e.get_callback_id_str(e.get_callback_id(1, 74, -1, -1), -1), "CC 1-74");
    EXPECT_EQ(e.get_callback_id_str(e.get_callback_id(16, 3, -1, -1), -1), "CC 16-3");
    EXPECT_EQ(e.get_callback_id_str(e.get_callback_id(1, 45, 3, -1), -1), "NRPN 1-3/45");
    // The value MSB comes last, after the LSB and a dash.
    EXPECT_EQ(e.get_callback_id_str(e.get_callback_id(2, 0, 40, 5), -1), "NRPN 2-40/0-5");
    // A given channel replaces the id's own.
    EXPECT_EQ(e.get_callback_id_str(e.get_callback_id(-1, 45, 3, -1), 4), "NRPN 5-3/45");
    // A message is named by its channel and controller number alone; its value, 1 here, is not
    // part of the text.
    EXPECT_EQ(e.get_callback_id_str(juce::MidiMessage::controllerEvent(3, 7, 1)), "CC 3-7");

    tonvane_test::TestMIDIProcessor plain(nullptr, false, 76);
    // The id never held the value MSB 5, so the text cannot show it.
    EXPECT_EQ(plain.get_callback_id_str(plain.get_callback_id(1, 45, 3, 5), -1), "NRPN 1-3/45");
}

// Covers the whole life of a binding through register_update: a free slot is taken, a taken one is
// refused, and a parameter that has lost its control may bind again. The tables are read back
// directly from port 0.
TEST(ControllerBindings, RegisterBindsEachControllerNumber)
{
    WiredEngine w(false);
    juce::Component a, b, c;
    auto* cc = w.add("/cc", [](nep_midi::Parameter& p) { p.cc = 74; });
    auto* pair = w.add("/pair", [](nep_midi::Parameter& p) {
        p.cc = 20;
        // Such a parameter takes two controllers, the given one and its LSB partner 32 higher: 20
        // and 52.
        p.value_type = nep_midi::Value_Type::wide_byte;
    });
    auto* nrpn = w.add("/nrpn", [](nep_midi::Parameter& p) {
        p.nrpn = 3;
        p.nrpn_ext = 45;
        p.no_channel = true;
        p.no_channel_fixed = true;
    });
    auto& port = w.rig.port(0);

    ASSERT_TRUE(w.engine->register_update(0, cc->index, &a, 1, false));
    EXPECT_EQ(port.get_ch_callback(74), &a);
    EXPECT_EQ(port.get_ch_cc(74), cc);
    EXPECT_EQ(cc->control, &a);
    EXPECT_EQ(port.get_bound_id(&a), 74);

    // Channel 2 moves both slots up by one channel block.
    ASSERT_TRUE(w.engine->register_update(0, pair->index, &b, 2, true));
    EXPECT_EQ(port.get_ch_cc(S + 20), pair);
    EXPECT_EQ(port.get_ch_cc(S + 52), pair);

    // A channel-free parameter goes into the any-channel tables.
    ASSERT_TRUE(w.engine->register_update(0, nrpn->index, &c, 1, false));
    EXPECT_EQ(port.get_cc(3 * K + 128 + 45), nrpn);
    EXPECT_EQ(port.get_callback(3 * K + 128 + 45), &c);

    // A second control, or a taken slot, is refused.
    juce::Component d;
    EXPECT_FALSE(w.engine->register_update(0, cc->index, &d, 1, false));
    auto* rival = w.add("/rival", [](nep_midi::Parameter& p) { p.cc = 74; });
    EXPECT_FALSE(w.engine->register_update(0, rival->index, &d, 1, false));
    // A refused registration must leave no trace: the rival gets no control, and the slot still
    // belongs to the first parameter.
    EXPECT_EQ(rival->control, nullptr);
    EXPECT_EQ(port.get_ch_cc(74), cc);
    // No parameter has the index 999.
    EXPECT_FALSE(w.engine->register_update(0, 999, &d, 1, false));

    // Once the parameter's control has gone (a window built again), its slots take the new one;
    // the rival still finds them taken.
    cc->control = nullptr;
    nrpn->control = nullptr;
    EXPECT_TRUE(w.engine->register_update(0, cc->index, &d, 1, false));
    EXPECT_EQ(port.get_ch_callback(74), &d);
    EXPECT_TRUE(w.engine->register_update(0, nrpn->index, &d, 1, false));
    EXPECT_EQ(port.get_callback(3 * K + 128 + 45), &d);
    EXPECT_FALSE(w.engine->register_update(0, rival->index, &a, 1, false));
}

// get_bound_id looks a control up in the reverse map, which set_ch_callback has to keep in step
// with the table. One control may sit in several slots, but the map holds only the newest.
TEST(ControllerBindings, ReverseMapFollowsTheChannelControlTable)
{
    WiredEngine w(false);
    auto& port = w.rig.port(2);
    juce::Component control;
    port.set_ch_callback(10, &control);
    EXPECT_EQ(port.get_bound_id(&control), 10);
    port.set_ch_callback(S + 10, &control); // moves; the old slot still points to it
    EXPECT_EQ(port.get_bound_id(&control), S + 10);
    EXPECT_EQ(port.get_ch_callback(10), &control);
    port.set_ch_callback(10, nullptr); // clearing the old slot keeps the newer entry
    EXPECT_EQ(port.get_bound_id(&control), S + 10);
    // Clearing the slot that the map names removes the entry, so the control reads as unbound.
    port.set_ch_callback(S + 10, nullptr);
    EXPECT_EQ(port.get_bound_id(&control), -1);

    // A key bound to another control (a window built again) is no longer reported by the first.
    juce::Component rebuilt;
    port.set_ch_callback(24, &control);
    port.set_ch_callback(24, &rebuilt);
    EXPECT_EQ(port.get_bound_id(&control), -1);
    EXPECT_EQ(port.get_bound_id(&rebuilt), 24);
}

// Writing null to a page that was never used must not create it, and keys outside 0 to 16 * S - 1
// are ignored, whatever is written. The size of the tables shows both.
TEST(ControllerBindings, WritingNothingAllocatesNothing)
{
    WiredEngine w(false);
    auto& port = w.rig.port(3);
    const auto before = port.get_table_bytes();
    port.set_ch_cc(5 * S + 300, nullptr);
    port.set_ch_callback(5 * S + 300, nullptr);
    port.set_ch_cc(-1, nullptr);
    port.set_ch_cc(16 * S, reinterpret_cast<nep_midi::Parameter*>(&port)); // out of range
    EXPECT_EQ(port.get_table_bytes(), before);
}

TEST(ControllerBindings, TwoThreadsInstallingTheSamePageEndWithOne)
{
    // Many rounds, each on a fresh port, make the race likely to be hit.
    int a_token = 0, b_token = 0;
    // Only the addresses matter: they are stored and compared, and the test never reads through
    // them.
    auto* pa = reinterpret_cast<nep_midi::Parameter*>(&a_token);
    auto* pb = reinterpret_cast<nep_midi::Parameter*>(&b_token);
    for (int round = 0; round < 200; ++round)
    {
        nep_midi::MIDIPort port(nullptr, 1);
        const auto& table = port.get_channel_controllers();
        const int pages_before = table.get_allocated_pages();
        std::atomic<bool> go{ false };
        auto writer = [&](int key, nep_midi::Parameter* p) {
            // Both threads wait here until the flag is set, so that their writes start as close
            // together as possible.
            while (!go.load())
                std::this_thread::yield();
            port.set_ch_cc(key, p);
        };
        // The two keys differ but share a page, so both threads may find it absent and try to
        // install it.
        std::thread a(writer, 1001, pa), b(writer, 1002, pb);
        go = true;
        a.join();
        b.join();
        // Exactly one page may be added. Both values must be in it: a write that went to a page
        // which lost the race would be missing below.
        ASSERT_EQ(table.get_allocated_pages(), pages_before + 1);
        ASSERT_EQ(port.get_ch_cc(1001), pa);
        ASSERT_EQ(port.get_ch_cc(1002), pb);
    }
}

TEST(ControllerBindings, LearnBindsTheNextIdOnceAndHoldsNoDanglingControl)
{
    WiredEngine w(false);
    auto* p = w.add("/learnt", [](nep_midi::Parameter& q) { q.cc = 1; });
    auto& port = w.rig.port(2);
    auto control = std::make_unique<juce::Component>();
    int heard = -1;
    // Arming for a parameter puts a callback on port 2, the control port; calling it with a port
    // and an id stands for the arriving controller.
    ASSERT_TRUE(w.engine->arm_learn(p->index, control.get(), [&](int id) { heard = id; }));
    // An unknown parameter is refused, and the learn armed before it stays in place.
    EXPECT_FALSE(w.engine->arm_learn(999, control.get()));

    auto learn = port.get_learn_callback();
    ASSERT_TRUE(learn);
    EXPECT_TRUE(learn(2, S + 74));
    // The binding is checked only once the message loop has reported the id.
    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return heard != -1; }));
    EXPECT_EQ(heard, S + 74);
    EXPECT_EQ(port.get_ch_cc(S + 74), p);
    EXPECT_EQ(port.get_ch_callback(S + 74), control.get());

    // A control deleted before the controller arrives is never bound.
    ASSERT_TRUE(w.engine->arm_learn(p->index, control.get()));
    // Fetched while the control still exists and called after its deletion, so the callback itself
    // has to notice that the control is gone.
    learn = port.get_learn_callback();
    control.reset();
    EXPECT_TRUE(learn(2, 99));
    // Any work still queued gets its chance to run, so that a late binding would show in the check
    // below.
    tonvane_test::drain_messages();
    EXPECT_EQ(port.get_ch_cc(99), nullptr);

    w.engine->cancel_learn();
    EXPECT_FALSE(port.has_learn_callback());
}
