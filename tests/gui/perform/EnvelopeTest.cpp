// The envelope editor: its binding table and command ids, the display following the parameters
// that apply (free or synced), one set of callbacks however often it is bound, and values from
// other threads arriving through the message thread.
#include "gui/perform/Envelope.h"
#include "support/DeridTable.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <thread>

using nep_gui::Envelope;
using nep_gui::Envelope_Type;
namespace rules = nep_gui::envelope_rules;

namespace
{
// Overrides only the sync query. The flag is a plain member that tests flip between parameter
// changes, and flipping it sends the editor nothing.
struct Sync_Listener : Envelope::Listener
{
    bool is_sync() const override { return sync; }
    bool sync = false;
};

struct Editor_Rig
{
    Editor_Rig()
    {
        editor.listener = &listener;
        editor.setBounds(0, 0, 604, 104);
    }
    // Returns a reference, so a missing name has to throw: gtest's ASSERT macros need a function
    // returning void.
    nep_midi::Parameter& param(const char* name)
    {
        auto* p = table.get(name);
        if (p == nullptr)
            throw std::runtime_error(std::string("no parameter ") + name);
        return *p;
    }

    // Declaration order matters: the editor is built from the table's parameters and points at the
    // listener, so it comes last and is destroyed first.
    tonvane_test::Derid_Table table;
    Sync_Listener listener;
    Envelope editor{ table.params };
};
} // namespace

TEST(EnvelopeBinding, SeventeenRowsInTableOrderWithTheirTypes)
{
    struct Row
    {
        const char* suffix;
        // A plain time and its synced twin share an index, so both write the same display value.
        // Curve rows count separately: "/attack" and "/attackcurve" both have 0 and only the curve
        // flag tells them apart.
        int index;
        bool curve;
        rules::Bind_When when;
        bool required;
    };
    using W = rules::Bind_When;
    const Row expected[] = {
        { "/delay", 8, false, W::not_synced, true },   { "/delaysync", 8, false, W::synced, false },
        { "/attack", 0, false, W::not_synced, true },  { "/attacksync", 0, false, W::synced, false },
        { "/attackcurve", 0, true, W::always, false }, { "/attacklevel", 5, false, W::always, true },
        { "/adtime", 7, false, W::always, true },      { "/adlevel", 6, false, W::always, true },
        { "/hold", 1, false, W::not_synced, true },    { "/holdsync", 1, false, W::synced, false },
        { "/decay", 2, false, W::not_synced, true },   { "/decaysync", 2, false, W::synced, false },
        { "/decaycurve", 1, true, W::always, false },  { "/sustain", 3, false, W::always, true },
        { "/release", 4, false, W::not_synced, true }, { "/releasesync", 4, false, W::synced, false },
        { "/relcurve", 2, true, W::always, false },
    };
    const auto& rows = rules::binding_rows();
    // Must stop the test on a mismatch, because the loop indexes both tables by the same position.
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE(expected[i].suffix);
        EXPECT_STREQ(rows[i].suffix, expected[i].suffix);
        EXPECT_EQ(rows[i].value_index, expected[i].index);
        EXPECT_EQ(rows[i].curve, expected[i].curve);
        EXPECT_EQ(rows[i].when, expected[i].when);
        EXPECT_EQ(rows[i].required, expected[i].required);
    }

    auto suffixes = [](Envelope_Type t) {
        juce::StringArray out;
        for (auto* r : rules::rows_for(t))
            out.add(r->suffix);
        return out;
    };
    // Decay rows are bound here too, although the layout of this type has only an attack and a
    // release stage.
    EXPECT_EQ(suffixes(Envelope_Type::AR),
              juce::StringArray({ "/attack", "/attacksync", "/attackcurve", "/decay", "/decaysync",
                                  "/decaycurve", "/release", "/releasesync", "/relcurve" }));
    EXPECT_EQ(suffixes(Envelope_Type::DAHDSR).size(), 14);
    EXPECT_FALSE(suffixes(Envelope_Type::DAHDSR).contains("/adtime"));
    EXPECT_EQ(suffixes(Envelope_Type::ADDSR).size(), 13);
    EXPECT_FALSE(suffixes(Envelope_Type::ADSR).contains("/hold"));
    EXPECT_FALSE(suffixes(Envelope_Type::ADSR).contains("/delay"));
    EXPECT_TRUE(suffixes(Envelope_Type::None).isEmpty());
}

TEST(EnvelopeBinding, CommandIdsCarryIndexAndValue)
{
    // The index is the multiple of 1024 and the value the remainder: 8 * 1024 + 5 = 8197 gives
    // back 8 and 5. A value therefore has to stay within 0..1023, or it would spill into the next
    // index.
    EXPECT_EQ(rules::command_id(8, 5), 8 * 1024 + 5);
    EXPECT_EQ(rules::decode_command(8 * 1024 + 5), std::make_pair(8, 5));
    EXPECT_EQ(rules::decode_command(1023), std::make_pair(0, 1023));

    Editor_Rig r;
    // Called directly, so the display changes before the next line without a running message loop.
    // Index 8 is the delay and 2 the decay, as in the binding table.
    r.editor.handleCommandMessage(8 * 1024 + 5);
    EXPECT_EQ(r.editor.display.delay, 5.0);
    r.editor.handleCommandMessage(2 * 1024 + 100);
    EXPECT_EQ(r.editor.display.decay, 100.0);
    // Indices beyond the table change nothing.
    const auto before = r.editor.display.sustain;
    // 9 is one past the highest index in the binding table.
    r.editor.handleCommandMessage(9 * 1024 + 7);
    EXPECT_EQ(r.editor.display.sustain, before);
}

TEST(EnvelopeBinding, TheDisplayFollowsThePlainOrTheSyncedParameters)
{
    Editor_Rig r;
    auto& attack = r.param("/env2/attack");
    auto& attack_sync = r.param("/env2/attacksync");
    auto& curve = r.param("/env2/attackcurve");
    // Set before binding, so the 40 can only reach the display by set_type reading the present
    // value, not through a callback.
    attack.set_val(40, true);
    r.editor.set_type(Envelope_Type::DAHDSR, "/env2");
    EXPECT_EQ(r.editor.display.attack, 40.0); // the present value at once
    EXPECT_EQ(r.editor.display.get_type(), Envelope_Type::DAHDSR);
    EXPECT_TRUE(r.editor.display.isVisible());

    curve.set_val(64, true);
    EXPECT_DOUBLE_EQ(r.editor.display.attack_curve, 1.0);
    curve.set_val(0, true);
    EXPECT_DOUBLE_EQ(r.editor.display.attack_curve, 0.0);

    // While synced the plain time is ignored and the synced one moves the display.
    r.listener.sync = true;
    // No set_type follows the flip: the binding already covers both twins, and the flag is asked
    // as each value arrives.
    attack.set_val(50, true);
    EXPECT_EQ(r.editor.display.attack, 40.0);
    attack_sync.set_val(7, true);
    EXPECT_EQ(r.editor.display.attack, 7.0);
    // Unsynced again and bound again: the plain value applies.
    r.listener.sync = false;
    // The display keeps 7: it neither takes the 8 nor falls back to the plain 50 stored while
    // synced. Only the set_type below reads that 50.
    attack_sync.set_val(8, true);
    EXPECT_EQ(r.editor.display.attack, 7.0);
    r.editor.set_type(Envelope_Type::DAHDSR, "/env2");
    EXPECT_EQ(r.editor.display.attack, 50.0);
}

TEST(EnvelopeBinding, BindingAgainKeepsOneSetOfCallbacksAndDestructionRemovesThem)
{
    tonvane_test::Derid_Table table;
    auto& attack = *table.get("/env1/attack");
    // Counts are compared with this starting number, so callbacks the table itself may have
    // registered do not matter.
    const auto base = attack.get_num_value_updated_callbacks();
    {
        Envelope editor(table.params);
        editor.set_type(Envelope_Type::DAHDSR, "/env1");
        // Plain and synced rows are all bound at once, even with no listener set.
        EXPECT_EQ(editor.num_bound(), 14);
        EXPECT_EQ(attack.get_num_value_updated_callbacks(), base + 1);
        for (int i = 0; i < 3; ++i)
            editor.set_type(Envelope_Type::DAHDSR, "/env1");
        EXPECT_EQ(attack.get_num_value_updated_callbacks(), base + 1);
        // A prefix without parameters binds nothing.
        editor.set_type(Envelope_Type::DAHDSR, "/env9");
        // The old callbacks are dropped even though the new prefix has nothing to replace them.
        EXPECT_EQ(editor.num_bound(), 0);
        EXPECT_EQ(attack.get_num_value_updated_callbacks(), base);
        // Bound once more so that the destructor has callbacks to remove; otherwise the count
        // after the scope would prove nothing.
        editor.set_type(Envelope_Type::DAHDSR, "/env1");
    }
    EXPECT_EQ(attack.get_num_value_updated_callbacks(), base);
    // A callback left behind would run here on a destroyed editor.
    attack.set_val(30, true); // reaches no editor
}

TEST(EnvelopeBinding, AValueFromAnotherThreadArrivesOnTheMessageThread)
{
    Editor_Rig r;
    std::thread worker([&] { r.editor.update_env((int) nep_gui::Envelope_Value::decay, 99); });
    // Joining first means the worker has finished, so the unchanged decay shows that the value is
    // still queued and was not written from the worker.
    worker.join();
    EXPECT_NE(r.editor.display.decay, 99.0);
    // The value lands only once this thread dispatches its messages.
    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return r.editor.display.decay == 99.0; }));
}
