/*
 * Checks how a value gets into a parameter and who hears of it. It comes in as a number, a
 * position from 0 to 1, a text or a raw MIDI number, and a refused one leaves the stored value
 * alone. set_val on the message thread notifies before it returns. On another thread it stores the
 * value at once and posts the rest, so those tests join the thread first and then run messages.
 * The hold-off after a MIDI update follows a manual clock that the tests advance by hand.
 */
#include "midi/params/Parameter.h"
#include "support/ManualClock.h"
#include "support/MessageLoop.h"
#include "support/ParameterFixtures.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using nep_midi::Parameter;
using tonvane_test::Parameter_Fixture;

TEST(ParameterValues, CheckedSetRefusesOutOfRangeAndUnchangedValues)
{
    Parameter p("/test/param", 0);
    p.min = 0;
    p.max = 3;
    p.val = 1;
    p.prev_val = 0;
    p.patch_val = 1;

    EXPECT_FALSE(p.set_val(5, false));
    EXPECT_FALSE(p.set_val(-1, false));
    EXPECT_FALSE(p.set_val(1, false));
    EXPECT_EQ(p.val.load(), 1);
    EXPECT_EQ(p.prev_val.load(), 0);
    EXPECT_FALSE(p.dirty.load());

    // The upper bound 3 is part of the range. The old value moves to prev_val, and dirty means
    // that val differs from patch_val, which is 1.
    EXPECT_TRUE(p.set_val(3, false));
    EXPECT_EQ(p.val.load(), 3);
    EXPECT_EQ(p.prev_val.load(), 1);
    EXPECT_TRUE(p.dirty.load());

    EXPECT_TRUE(p.set_val(1, false));
    EXPECT_FALSE(p.dirty.load()); // back at the patch value
}

TEST(ParameterValues, PositionSetRoundsHalfToEven)
{
    Parameter p("/test/param", 0);      // 0..127
    // The argument type picks the overload: 0.5 is a position in the range, while set_val(1,
    // false) in other tests stores the number 1.
    EXPECT_TRUE(p.set_val(0.5, false)); // 63.5 -> 64
    EXPECT_EQ(p.val.load(), 64);

    Parameter q("/test/q", 0);
    q.min = 10;
    q.max = 13;
    EXPECT_TRUE(q.set_val(0.5, false)); // 1.5 -> 2
    EXPECT_EQ(q.val.load(), 12);
    EXPECT_FALSE(q.set_val(-0.5, false));
    EXPECT_FALSE(q.set_val(1.2, false));
    // NaN compares false with both bounds, so a test for below 0 or above 1 would let it through.
    // The refusal has to cover it as well.
    EXPECT_FALSE(q.set_val(std::nan(""), false));
    EXPECT_FALSE(q.set_val(1e300, false));
    EXPECT_EQ(q.val.load(), 12);
}

TEST(ParameterValues, TextSetCallsCallbacksWithMinusOneAndNotTheListeners)
{
    Parameter_Fixture f;
    auto* p = f.add("/patch/name");
    tonvane_test::Recording_Listener listener;
    f.params.add_listener(&listener);
    std::vector<int> heard;
    p->add_value_updated_callback(nullptr, [&](int v) {
        heard.push_back(v);
        return true;
    });

    // A text has no number to pass on, so callbacks get -1. Setting the same text again is refused
    // as unchanged and calls nobody.
    EXPECT_TRUE(p->set_val(juce::String("Warm Pad"), true));
    EXPECT_FALSE(p->set_val(juce::String("Warm Pad"), true));
    EXPECT_EQ(p->text_val.get(), "Warm Pad");
    EXPECT_EQ(heard, (std::vector<int>{-1}));
    EXPECT_TRUE(listener.updated.empty());
    EXPECT_TRUE(p->dirty.load()); // differs from the empty patch text
    // The listener is declared after the fixture and so is destroyed before it. It has to leave
    // the collection first, or the collection would hold a pointer to a dead object.
    f.params.remove_listener(&listener);
}

TEST(ParameterValues, MessageThreadSetCallsCallbacksInOrderThenListeners)
{
    Parameter_Fixture f;
    auto* p = f.add("/osc/level");
    std::vector<juce::String> order;
    p->add_value_updated_callback(nullptr, [&](int v) {
        order.push_back("a" + juce::String(v));
        return true;
    });
    p->add_value_updated_callback(nullptr, [&](int v) {
        order.push_back("b" + juce::String(v));
        return true;
    });
    struct Listener : tonvane_test::Recording_Listener
    {
        std::vector<juce::String>* order = nullptr;
        void pl_parameter_updated(const nep_app::Parameter_Interface* q) override
        {
            order->push_back("listener");
            Recording_Listener::pl_parameter_updated(q);
        }
    } listener;
    listener.order = &order;
    f.params.add_listener(&listener);

    EXPECT_TRUE(p->set_val(42, false));
    EXPECT_EQ(order, (std::vector<juce::String>{"a42", "b42", "listener"}));
    ASSERT_EQ(listener.updated.size(), 1u);
    EXPECT_EQ(listener.updated[0], p);
    f.params.remove_listener(&listener);
}

TEST(ParameterValues, ValueSetOnAnotherThreadReachesTheCallbackOnTheMessageThread)
{
    Parameter_Fixture f;
    auto* p = f.add("/osc/level");
    tonvane_test::Recording_Listener listener;
    f.params.add_listener(&listener);

    nep_midi::Callback_Owner panel;
    auto removed_panel = std::make_unique<nep_midi::Callback_Owner>();
    nep_midi::Callback_Owner gone_panel_kept_alive;

    std::vector<int> heard;
    bool on_message_thread = true;
    int removed_calls = 0, gone_calls = 0;
    p->add_value_updated_callback(&panel, [&](int v) {
        heard.push_back(v);
        on_message_thread =
            on_message_thread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        return true;
    });
    // The callback of removed_panel, the owner that gets destroyed, counts in gone_calls; that of
    // gone_panel_kept_alive, whose callbacks are removed by hand, counts in removed_calls.
    p->add_value_updated_callback(removed_panel.get(), [&](int) {
        ++gone_calls;
        return true;
    });
    p->add_value_updated_callback(&gone_panel_kept_alive, [&](int) {
        ++removed_calls;
        return true;
    });

    // One owner is destroyed, the other removes its callbacks explicitly.
    removed_panel.reset();
    p->remove_value_updated_callbacks(gone_panel_kept_alive);

    std::thread midi_thread([p] { p->set_val(99, false); });
    midi_thread.join();
    EXPECT_TRUE(heard.empty()); // nothing runs off the message thread

    // Listeners run after callbacks, so once the listener has been told, heard is complete.
    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return !listener.updated.empty(); }));
    EXPECT_EQ(heard, (std::vector<int>{99}));
    EXPECT_TRUE(on_message_thread);
    EXPECT_EQ(removed_calls, 0);
    EXPECT_EQ(gone_calls, 0);
    EXPECT_EQ(p->get_num_value_updated_callbacks(), 1u);
    f.params.remove_listener(&listener);
}

TEST(ParameterValues, PostedWorkForADestroyedParameterDoesNothing)
{
    auto f = std::make_unique<Parameter_Fixture>();
    auto* p = f->add("/osc/level");
    int calls = 0;
    p->add_value_updated_callback(nullptr, [&](int) {
        ++calls;
        return true;
    });

    // Leaves three kinds of posted work behind: a number, a text and a hold-off. The thread is
    // joined before the fixture goes, so it cannot touch the parameter afterwards; the posted work
    // still can try.
    std::thread midi_thread([p] {
        p->set_val(10, false);
        p->set_val(juce::String("text"), false);
        p->set_awaiting_update(false, true);
    });
    midi_thread.join();
    f.reset(); // the parameters go before the posted work runs

    tonvane_test::drain_messages(50);
    EXPECT_EQ(calls, 0);
}

TEST(ParameterValues, ManyChangesFromAnotherThreadDeliverTheLatestValue)
{
    Parameter_Fixture f;
    auto* p = f.add("/osc/level");
    std::vector<int> heard;
    p->add_value_updated_callback(nullptr, [&](int v) {
        heard.push_back(v);
        return true;
    });

    // The loop ends before messages run, so val is already 100 at the first delivery. How many
    // deliveries there are is left open; a delivery reads val when it runs and does not carry the
    // number from its own set_val call.
    std::thread midi_thread([p] {
        for (int v = 1; v <= 100; ++v)
            p->set_val(v, false);
    });
    midi_thread.join();

    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return !heard.empty() && heard.back() == 100; }));
    for (int v : heard)
        EXPECT_EQ(v, 100); // every delivery carries the value current when it runs
}

TEST(ParameterValues, CallbackMayRemoveItselfWhileRunning)
{
    Parameter_Fixture f;
    auto* p = f.add("/osc/level");
    nep_midi::Callback_Owner owner;
    int first = 0, second = 0;
    p->add_value_updated_callback(&owner, [&](int) {
        ++first;
        // Removes the callback while the callbacks are being run. The second one must still run in
        // the same pass, so after two sets the counts are 1 and 2.
        p->remove_value_updated_callbacks(owner);
        return true;
    });
    p->add_value_updated_callback(nullptr, [&](int) {
        ++second;
        return true;
    });
    p->set_val(1, false);
    p->set_val(2, false);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

TEST(ParameterValues, UpdatedFromMidiHoldsUntilTheHoldOffHasPassedAfterTheLastChange)
{
    tonvane_test::ManualClock clock;
    Parameter_Fixture f;
    f.params.hold_time = 100;
    auto* p = f.add("/osc/level");

    p->set_awaiting_update(false, true);
    clock.advance(10);
    p->set_awaiting_update(false, true);
    clock.advance(10);
    p->set_awaiting_update(false, true); // the last change, at 20 ms
    EXPECT_TRUE(p->awaiting_update.load());

    // Each change restarts the hold-off, so it ends at 20 + 100 = 120 ms, not at 100.
    clock.advance(99); // 119 ms: 99 after the last change
    EXPECT_TRUE(p->is_update_from_midi());
    clock.advance(1);
    EXPECT_FALSE(p->is_update_from_midi());
}

TEST(ParameterValues, HoldOffOfZeroActsAsOneMillisecond)
{
    tonvane_test::ManualClock clock;
    Parameter_Fixture f;
    f.params.hold_time = 0;
    auto* p = f.add("/osc/level");
    p->set_awaiting_update(false, true);
    EXPECT_TRUE(p->is_update_from_midi());
    clock.advance(1);
    EXPECT_FALSE(p->is_update_from_midi());
}

TEST(ParameterValues, HoldOffFromTheMidiThreadIsArmedOnTheMessageThread)
{
    tonvane_test::ManualClock clock;
    Parameter_Fixture f;
    auto* p = f.add("/osc/level", [](Parameter& q) { q.ui_flag_on_update = true; });
    std::thread midi_thread([p] { p->set_awaiting_update(false, true); });
    midi_thread.join();
    // Both flags are set straight on the calling thread, before a message has run; the end of the
    // hold-off is the part that waits for the message thread.
    EXPECT_TRUE(p->is_update_from_midi());
    EXPECT_TRUE(p->ui_flag.load());
    // The clock may be advanced only once the hold-off is armed. Earlier, the 100 ms would pass
    // before there was anything to end.
    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return clock.pending_calls() > 0; }));
    clock.advance(100);
    EXPECT_FALSE(p->is_update_from_midi());
}

TEST(ParameterValues, SignedTypesFromMidiKeepTheirNegativeValues)
{
    // A value of -58 arriving as 70 is stored as -58, not as 0.
    Parameter p("/test/signed", 0);
    p.value_type = nep_midi::Value_Type::signed_8bit_b;
    p.min = -64;
    p.max = 63;
    // The type turns the raw number into a signed one before the range check: 70 - 128 = -58, and
    // below 200 - 256 = -56. For the 14-bit type, 5000 - 8192 = -3192. Checked first, 70 would lie
    // above the maximum of 63.
    EXPECT_TRUE(p.set_val_from_midi(70, false));
    EXPECT_EQ(p.val.load(), -58);
    EXPECT_TRUE(p.set_val_from_midi(200, false));
    EXPECT_EQ(p.val.load(), -56);

    Parameter q("/test/signed14", 0);
    q.value_type = nep_midi::Value_Type::signed_14bit;
    q.min = -4096;
    q.max = 4095;
    EXPECT_TRUE(q.set_val_from_midi(5000, false));
    EXPECT_EQ(q.val.load(), -3192);
}

TEST(ParameterValues, OffsetFromMinWithUnsetOffsetKeepsTheTopOfTheRange)
{
    // The check number uses the same offset as the conversion: 24 is 12, not an invalid 25.
    Parameter p("/test/centred", 0);
    p.min = -12;
    p.max = 12;
    // Raw numbers count up from min, so 24 becomes 24 - 12 = 12. midi_offset is still -1, which
    // means unset and must not count as an offset of one.
    p.offset_from_min = true;
    EXPECT_TRUE(p.set_val_from_midi(24, false));
    EXPECT_EQ(p.val.load(), 12);
}

TEST(ParameterValues, InvalidRawNumberStoresZeroButNeverLeavesTheRange)
{
    Parameter p("/test/list", 0);
    p.min = 0;
    p.max = 2;
    p.vals = {0, 10, 20};
    p.val = 1;
    // A raw number is looked up in vals and its place is stored: 20 is at place 2. 25 lies above
    // the last entry. val starts at 1, so storing 0 is a change and returns true.
    EXPECT_TRUE(p.set_val_from_midi(25, false)); // outside the list's span: 0
    EXPECT_EQ(p.val.load(), 0);
    EXPECT_TRUE(p.set_val_from_midi(20, false));
    EXPECT_EQ(p.val.load(), 2);
    EXPECT_FALSE(p.set_val_from_midi(20, false)); // unchanged

    Parameter channel("/test/channel", 0);
    channel.min = 1;
    channel.max = 16;
    channel.val = 5;
    // An invalid number becomes 0, which the range lifts to its minimum of 1. So 200 does not end
    // up at the maximum of 16.
    EXPECT_TRUE(channel.set_val_from_midi(200, false));
    EXPECT_EQ(channel.val.load(), 1); // 0 is no channel: the clamped value stays
}

TEST(ParameterValues, FromMidiIsAPlainStoreWithDirtyStateAfterTheValue)
{
    Parameter_Fixture f;
    tonvane_test::Recording_Listener listener;
    f.params.add_listener(&listener);
    auto* p = f.add_current("/osc/level");
    p->patch_val = 0;
    p->val = 0;

    EXPECT_TRUE(p->set_val_from_midi(64, true));
    EXPECT_EQ(p->val.load(), 64);
    EXPECT_TRUE(listener.updated.empty()); // no value notification
    ASSERT_EQ(listener.dirty_states.size(), 1u);
    EXPECT_TRUE(listener.dirty_states[0]); // computed with the new value in place
    EXPECT_TRUE(f.params.is_dirty());

    // Received MIDI leaves the dirty state alone unless "midi_sets_dirty" is on.
    p->midi_received = true;
    // 0 equals patch_val, so the dirty state would change here, but the value is stored without a
    // report to the listener.
    EXPECT_TRUE(p->set_val_from_midi(0, true));
    EXPECT_EQ(listener.dirty_states.size(), 1u);
    f.params.get_engine_state().midi_sets_dirty = true;
    EXPECT_TRUE(p->set_val_from_midi(64, true));
    EXPECT_EQ(listener.dirty_states.size(), 2u);
    f.params.remove_listener(&listener);
}

TEST(ParameterValues, DirtyChangeMarksTheBoundControlWhenShown)
{
    Parameter_Fixture f;
    auto* p = f.add("/osc/level");
    tonvane_test::Recording_Control control;
    p->control = &control;

    p->set_val(5); // setting off: no mark
    EXPECT_TRUE(control.dirty_marks.empty());

    // The setting is looked up when a value is set, so it takes effect without binding the control
    // again.
    f.state.set_setting("param_show_dirty", 1, false);
    p->set_val(6); // still dirty: no change to show
    EXPECT_TRUE(control.dirty_marks.empty());
    p->set_val(0);
    EXPECT_EQ(control.dirty_marks, (std::vector<bool>{false}));
    p->set_val(7);
    EXPECT_EQ(control.dirty_marks, (std::vector<bool>{false, true}));
}

TEST(ParameterValues, SetWithUiUpdateMarksTheParameterForRefresh)
{
    Parameter_Fixture f;
    auto* p = f.add("/osc/level");
    p->set_val_with_ui_update(200); // refused, still marked
    EXPECT_TRUE(p->awaiting_update.load());
    EXPECT_EQ(p->val.load(), 0);
    p->awaiting_update = false;
    p->set_val_with_ui_update(20);
    EXPECT_EQ(p->val.load(), 20);
    EXPECT_TRUE(p->awaiting_update.load());
    // Setting with a UI update raises awaiting_update but does not start the MIDI hold-off; the
    // two are separate states.
    EXPECT_FALSE(p->is_update_from_midi());
}

TEST(ParameterValues, IndexInFindsTheFirstPlaceOfAValue)
{
    juce::Array<int> long_list;
    // Entries are multiples of 3 up to 329 * 3 = 987, so 300 is at place 100 and 1 is absent.
    for (int k = 0; k < 330; ++k)
        long_list.add(k * 3);
    long_list.add(300); // again: the first place counts
    const juce::Array<int> empty, short_list{ 4, -1, 4 };
    // Seventeen entries equal to their places. The cases at 7, 8, 15 and 16 sit on both sides of
    // multiples of eight, so a search that works in blocks of eight is checked at the block edges
    // and on a lone last entry.
    const juce::Array<int> blocks{ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
    const struct
    {
        const juce::Array<int>& list;
        int value, place;
    } cases[] = {
        { empty, 0, -1 },     { short_list, 4, 0 }, { short_list, -1, 1 }, { short_list, 5, -1 },
        { blocks, 0, 0 },     { blocks, 7, 7 },     { blocks, 8, 8 },      { blocks, 15, 15 },
        { blocks, 16, 16 },   { blocks, 17, -1 },   { long_list, 300, 100 }, { long_list, 987, 329 },
        { long_list, 1, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.value) + " in " + juce::String(c.list.size()));
        EXPECT_EQ(nep_midi::index_in(c.list, c.value), c.place);
        EXPECT_EQ(nep_midi::index_in(c.list, c.value), c.list.indexOf(c.value));
    }
}
