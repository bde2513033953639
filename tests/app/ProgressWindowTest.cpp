// JUCE's progress window behind `nep_app::Dialogs::run_with_progress` (the tests run under a
// virtual X server).
#include "app/Dialogs.h"
#include "support/MessageLoop.h"

#include <atomic>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace {
int open_modal_windows()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}
} // namespace

TEST(ProgressWindow, RunsTheWorkThenReportsOnTheMessageThread)
{
    // Atomic because the work sets it away from the message thread. The plain flags are written by
    // the finishing callback, on the same thread that reads them.
    std::atomic<bool> worked{false};
    bool done = false;
    // Starts as true so that the false expected below must have been written by the callback.
    bool cancelled = true;
    bool on_message_thread = false;
    nep_app::Dialogs::get().run_with_progress(
        "Working",
        [&](nep_app::Dialogs::Progress& p) {
            p.set_progress(0.5);
            worked = !p.should_exit();
        },
        [&](bool c) {
            on_message_thread = juce::MessageManager::getInstance()->isThisTheMessageThread();
            cancelled = c;
            done = true;
        });
    // The callbacks refer to locals of this test, and they run only while messages are being
    // handled.
    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return done; }));
    EXPECT_TRUE(worked);
    EXPECT_FALSE(cancelled);
    EXPECT_TRUE(on_message_thread);
    EXPECT_EQ(open_modal_windows(), 0);
}

TEST(ProgressWindow, CancelWakesWorkBlockedInAWait)
{
    juce::WaitableEvent woken;
    std::atomic<bool> waiting{false};
    std::atomic<bool> saw_exit{false};
    bool done = false;
    bool cancelled = false;
    nep_app::Dialogs::get().run_with_progress(
        "Working",
        [&](nep_app::Dialogs::Progress& p) {
            // The abort is registered before should_exit is asked. A cancel that came earlier is
            // then seen by the question, and a later one signals the event, so the endless wait
            // cannot miss it.
            p.set_abort([&] { woken.signal(); });
            waiting = true;
            if (!p.should_exit())
                woken.wait(-1); // only the abort ends this wait
            saw_exit = p.should_exit();
            // Cleared once the wait is over, because the abort refers to an event that lives in
            // the test.
            p.set_abort({});
        },
        [&](bool c) {
            cancelled = c;
            done = true;
        });
    // Both conditions are needed: the window must be up to be cancelled, and the work must have
    // registered its abort.
    ASSERT_TRUE(
        tonvane_test::run_messages_until([&] { return waiting.load() && open_modal_windows() == 1; }));

    // The Cancel button ends the window's modal state.
    juce::ModalComponentManager::getInstance()->getModalComponent(0)->exitModalState(0);
    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return done; }));
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(saw_exit);
    EXPECT_EQ(open_modal_windows(), 0);
}
