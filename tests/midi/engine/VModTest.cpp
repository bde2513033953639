// The virtual modulators: the shared wave tables, the movement a source value gives, subscribing
// to the LFOs, and what a source value sends to a fake synth. Expected values are worked out by
// hand from the rules.
#include "midi/engine/VMod.h"

#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameters.h"
#include "support/HexBytes.h"
#include "support/Printers.h"
#include "support/WiredEngine.h"

#include <gtest/gtest.h>

using nep_midi::LFO;
using nep_midi::VMod;
using tonvane_test::hex_bytes;
using tonvane_test::WiredEngine;

TEST(VModModel, WaveTables)
{
    LFO lfo(nullptr, 0); // the first LFO fills the tables
    struct
    {
        const LFO::Table& table;
        int index;
        int expected;
    } cases[] = {
        { LFO::m_buf_saw, 0, 0 },        //
        { LFO::m_buf_saw, 100, 12 },     // 100 / 1024 x 127 = 12.40
        { LFO::m_buf_saw, 1023, 126 },   // 126.88
        { LFO::m_buf_rev_saw, 0, 127 },  //
        { LFO::m_buf_rev_saw, 1023, 1 }, // 127 - 126
        { LFO::m_buf_tri, 256, 63 },     // 256 / 512 x 127 = 63.5
        { LFO::m_buf_tri, 511, 126 },    // 126.75
        { LFO::m_buf_tri, 512, 127 },    // the top of the fall
        { LFO::m_buf_tri, 1023, 0 },     // 127 - 511 / 512 x 127 = 0.25
        { LFO::m_buf_square, 511, 127 }, //
        { LFO::m_buf_square, 512, 0 },   //
    };
    for (auto& c : cases)
        EXPECT_EQ(c.table[(size_t) c.index], c.expected) << c.index;
    for (int v : LFO::m_buf_sin)
        ASSERT_EQ(v, 0) << "the sine table is never filled";

    // A second LFO leaves the tables as they are; each starts on the saw.
    LFO second(nullptr, 1);
    EXPECT_EQ(LFO::m_buf_saw[100], 12);
    EXPECT_EQ(second.wave, &LFO::m_buf_saw);
    EXPECT_EQ(lfo.rate, 1.0f);
    EXPECT_EQ(second.rate, 3.0f);

    // Type and wave go together; a type outside the five leaves no table.
    for (int type = -1; type <= 5; ++type)
    {
        second.set_type(type);
        EXPECT_EQ(second.type, type);
        EXPECT_EQ(second.wave, LFO::table_for(type)) << type;
    }
    EXPECT_EQ(LFO::table_for(LFO::sine), &LFO::m_buf_sin);
    EXPECT_EQ(LFO::table_for(LFO::square), &LFO::m_buf_square);
    EXPECT_EQ(LFO::table_for(5), nullptr);
}

TEST(VModModel, DeltaOfASourceValue)
{
    // (v + 128) / 255 x (depth / 127 x 255) - 128, truncated toward zero.
    struct
    {
        int value, depth, expected;
    } cases[] = {
        { 0, 127, 0 },       // depth 127: the value itself
        { 64, 127, 64 },     //
        { 127, 127, 127 },   //
        { -128, 127, -128 }, //
        { -1, 127, -1 },     //
        { 0, 64, -63 },      // 128 x 64 / 127 - 128 = -63.50
        { 64, 64, -31 },     // 192 x 64 / 127 - 128 = -31.24
        { 127, 64, 0 },      // 255 x 64 / 127 - 128 = 0.50
        { 0, 0, -128 },      // depth 0 pulls every value to -128
        { 127, 0, -128 },    //
        { 128, 127, 0 },     // outside a signed byte: no movement
        { 200, 64, 0 },      //
        { -129, 127, 0 },    //
    };
    for (auto& c : cases)
        EXPECT_EQ(VMod::delta(c.value, c.depth), c.expected) << c.value << " at depth " << c.depth;
}

TEST(VModModel, SourcesAttachOnceAndDetach)
{
    WiredEngine w;
    auto& engine = *w.engine;
    auto& slot = *engine.get_vmod(0);
    ASSERT_NE(engine.get_lfo(3), nullptr);
    EXPECT_EQ(engine.get_vmod(8), nullptr);
    EXPECT_EQ(engine.get_lfo(4), nullptr);
    EXPECT_EQ(slot.source.number, 0);
    EXPECT_EQ(slot.source.kind, -1);

    auto listening = [&engine, &slot] {
        std::vector<int> on;
        for (int i = 0; i < 4; ++i)
            if (engine.get_lfo(i)->has_listener(&slot))
                on.push_back(i);
        return on;
    };

    slot.set_source(0, { 2, -1 });
    slot.set_source(0, { 2, -1 });
    EXPECT_EQ(listening(), std::vector<int>{ 1 });
    EXPECT_EQ(engine.get_lfo(1)->num_listeners(), 1);

    slot.set_source(0, { 4, 7 });
    EXPECT_EQ(listening(), std::vector<int>{ 3 });
    EXPECT_EQ(slot.source.kind, 7) << "the kind is stored";

    for (int number : { 0, 5, -1 })
    {
        slot.set_source(0, { number, -1 });
        EXPECT_TRUE(listening().empty()) << number;
        EXPECT_EQ(slot.source.number, number);
        for (int i = 0; i < 4; ++i)
            EXPECT_FALSE(engine.get_env(i)->has_listener(&slot));
    }

    // The envelope value is stored while the slot is on and produces nothing.
    w.clear();
    slot.env_updated(33);
    EXPECT_EQ(slot.env_value, 33);
    slot.off = true;
    slot.env_updated(44);
    EXPECT_EQ(slot.env_value, 33);
    EXPECT_TRUE(w.sent().empty());
}

TEST(VModModel, ASourceValueSendsTheMovedDestinationAndLeavesThePatchClean)
{
    WiredEngine w;
    auto* cutoff = w.add("/filter1/cutoff", [](nep_midi::Parameter& p) {
        p.cc = 74;
        p.value_type = 1;
    });
    cutoff->val = 40;
    cutoff->patch_val = 40;
    auto& slot = *w.engine->get_vmod(2);
    slot.depth = 127;

    // No destination: nothing goes out, the value is recorded.
    slot.lfo_updated(5);
    EXPECT_EQ(slot.lfo_value, 5);
    EXPECT_TRUE(w.sent().empty());

    slot.destination = cutoff;
    slot.lfo_updated(20); // 40 + 20
    EXPECT_EQ(w.sent(), hex_bytes("B0 4A 3C"));
    w.clear();
    slot.lfo_updated(200); // outside a signed byte: the base value itself
    EXPECT_EQ(w.sent(), hex_bytes("B0 4A 28"));
    w.clear();
    slot.depth = 64;
    slot.lfo_updated(127); // 40 + 0: the value sent last is not sent again
    slot.lfo_updated(64);  // 40 - 31
    EXPECT_EQ(w.sent(), hex_bytes("B0 4A 09"));

    EXPECT_EQ(cutoff->val.load(), 40) << "the parameter keeps its value";
    EXPECT_FALSE(cutoff->dirty.load());
    EXPECT_FALSE(w.fixture.params.is_dirty());

    // Bypassed: ignored, not even recorded.
    w.clear();
    slot.off = true;
    slot.lfo_updated(90);
    EXPECT_EQ(slot.lfo_value, 64);
    EXPECT_TRUE(w.sent().empty());
}

TEST(VModModel, ASlotGoneLeavesItsLFO)
{
    WiredEngine w;
    auto& lfo = *w.engine->get_lfo(0);
    {
        VMod extra(w.engine, 9);
        extra.set_source(0, { 1, -1 });
        EXPECT_TRUE(lfo.has_listener(&extra));
    }
    EXPECT_EQ(lfo.num_listeners(), 0);
}
