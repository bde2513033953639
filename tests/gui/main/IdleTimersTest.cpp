// The steps that stop JUCE's own timers at idle: the desktop's pointer poll, which any text box
// starts, stops unless a menu or dialog is up.
#include "gui/main/IdleTimers.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace idle_timers = nep_gui::idle_timers;

TEST(IdleTimers, TheDesktopsPointerPollStopsUnlessAModalComponentIsUp)
{
    auto& poll = idle_timers::private_timer(juce::Desktop::getInstance());
    juce::TextEditor box; // a global mouse listener: the poll starts
    ASSERT_TRUE(poll.isTimerRunning());

    {
        juce::Component dialog;
        dialog.enterModalState(false);
        EXPECT_FALSE(idle_timers::stop_pointer_poll());
        EXPECT_TRUE(poll.isTimerRunning());
        dialog.exitModalState(0);
    }
    tonvane_test::drain_messages(); // the modal state ends asynchronously

    EXPECT_TRUE(idle_timers::stop_pointer_poll());
    EXPECT_FALSE(poll.isTimerRunning());
    EXPECT_FALSE(idle_timers::stop_pointer_poll()); // nothing left to stop
}
