// The SysEx tester: what each index sends, and how a run ends when the synth stops answering or
// the user cancels. Its waits and pauses run on a stepped clock.
#include "gui/setup/SysexTesterTask.h"

#include "support/MIDIEngineRig.h"
#include "support/ManualClock.h"
#include "support/MessageLoop.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

using nep_gui::SysexTesterTask;
using Bytes = std::vector<std::vector<juce::uint8>>;

TEST(SysexTester, IndexEncoding)
{
    struct
    {
        int index;
        bool nrpn;
        int number;
    } cases[] = { { 0, false, 0 }, { 11, false, 11 }, { 127, false, 127 }, { 128, true, 0 },
                  { 300, true, 172 }, { 2175, true, 2047 } };
    for (auto& c : cases)
        EXPECT_EQ(SysexTesterTask::controller_of(c.index), (SysexTesterTask::Controller{ c.nrpn, c.number }))
            << c.index;
}

namespace
{
struct Tester_Rig
{
    Tester_Rig()
    {
        clock.set_auto_advance(true, 5);
        synth = &rig.devices.add_device("Synth");
        engine = &rig.start();
        rig.port(0).set_channel(0, 1, false);
        engine->set_active(true);
        engine->open_out(0, "Synth", false);
        synth->clear_sent();
    }

    /** A task whose fetch is answered for the first `answers` requests. */
    std::unique_ptr<SysexTesterTask> task(int answers)
    {
        return std::make_unique<SysexTesterTask>(engine, 5, 9, [this, answers](juce::WaitableEvent& arrived) {
            if (++fetches <= answers)
                arrived.signal();
        });
    }

    struct Progress : nep_app::Dialogs::Progress
    {
        bool should_exit() const override { return cancel_after >= 0 && calls > cancel_after; }
        void set_progress(double f) override
        {
            ++calls;
            last = f;
        }
        void set_abort(std::function<void()>) override {}
        int cancel_after = -1;
        mutable int calls = 0;
        double last = -1;
    };

    tonvane_test::ManualClock clock{ 1000000, false };
    tonvane_test::MIDIEngineRig rig;
    tonvane_test::FakeMIDIDevices::Device* synth = nullptr;
    tonvane_test::TestMIDIProcessor* engine = nullptr;
    std::atomic<int> fetches{ 0 };
};
} // namespace

TEST(SysexTester, SendsControllerOrNrpnOnPortZero)
{
    Tester_Rig r;
    auto task = r.task(0);
    task->send_index(11, 1);
    task->send_index(300, 1); // NRPN 172: MSB 1, LSB 44
    EXPECT_EQ(r.synth->sent_bytes(), (Bytes{ { 0xb0, 11, 1 }, { 0xb0, 99, 1 }, { 0xb0, 98, 44 }, { 0xb0, 6, 1 } }));
}

TEST(SysexTester, ASynthThatNeverAnswersEndsTheRunAfterOneWaitWithNothingSent)
{
    Tester_Rig r;
    auto task = r.task(0);
    Tester_Rig::Progress progress;
    const auto start = r.clock.now_ms();
    task->run(progress);
    EXPECT_EQ(r.clock.now_ms() - start, SysexTesterTask::fetch_wait_ms);
    EXPECT_EQ(r.fetches.load(), 1);
    EXPECT_TRUE(r.synth->sent_bytes().empty());
    EXPECT_EQ(task->get_current(), -1);
    task->thread_complete(false);
    EXPECT_FALSE(task->is_running());
}

TEST(SysexTester, ASynthThatStopsAnsweringEndsTheRunAtThatIndex)
{
    Tester_Rig r;
    auto task = r.task(4); // the first fetch and three of the testing pass arrive
    Tester_Rig::Progress progress;
    task->run(progress);
    EXPECT_EQ(r.fetches.load(), 5);
    EXPECT_EQ(task->get_current(), 3); // the fourth index's fetch was the one that did not come

    // The clearing pass set every controller to 0 (as far as the value cache let it), then
    // indices 0 to 3 went to 1 and stay there.
    const auto sent = r.synth->sent_bytes();
    ASSERT_GE(sent.size(), 4u);
    const Bytes last4(sent.end() - 4, sent.end());
    EXPECT_EQ(last4, (Bytes{ { 0xb0, 0, 1 }, { 0xb0, 1, 1 }, { 0xb0, 2, 1 }, { 0xb0, 3, 1 } }));
}

TEST(SysexTester, CancelStopsTheTestingPassAndTheFlagIsCleared)
{
    Tester_Rig r;
    auto task = r.task(1 << 20);
    Tester_Rig::Progress progress;
    progress.cancel_after = 1; // Cancel pressed while index 1 is tested
    task->run(progress);
    EXPECT_EQ(task->get_current(), 1);
    EXPECT_EQ(r.fetches.load(), 3);
    EXPECT_NEAR(progress.last, 1.0 / SysexTesterTask::all_indices, 1e-9);
}

TEST(SysexTester, LaunchRunsBehindTheProgressWindowAndDeletesItself)
{
    Tester_Rig r;
    tonvane_test::ScriptedDialogs dialogs;
    SysexTesterTask::launch(r.task(0).release());
    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return dialogs.count(tonvane_test::ScriptedDialogs::Kind::progress) == 1 && dialogs.running_progress() == 0; }));
    ASSERT_NE(dialogs.last(), nullptr);
    EXPECT_EQ(dialogs.last()->title, SysexTesterTask::title);
}
