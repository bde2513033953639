// The steps that stop JUCE's own timers at idle: the desktop's pointer poll, which any text box
// starts, stops unless a menu or dialog is up; a caret blinks only in the focused box.
#include "gui/widgets/IdleTimers.h"

#include "gui/widgets/LookAndFeel.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace idle_timers = nep_gui::idle_timers;

namespace
{
juce::CaretComponent* caret_in(juce::Component& c)
{
    for (auto* child : c.getChildren())
    {
        if (auto* caret = dynamic_cast<juce::CaretComponent*>(child))
            return caret;
        if (auto* found = caret_in(*child))
            return found;
    }
    return nullptr;
}
} // namespace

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

TEST(IdleTimers, ACaretBlinksOnlyWhileItsBoxHasTheKeyboardFocus)
{
    nep_gui::TonvaneLookAndFeel laf;
    juce::Component window;
    window.setSize(200, 40);
    juce::TextEditor box;
    box.setLookAndFeel(&laf); // the box makes its caret here
    window.addAndMakeVisible(box);
    box.setBounds(0, 0, 200, 40); // placed: JUCE starts the blink
    auto* caret = dynamic_cast<idle_timers::Caret*>(caret_in(box));
    ASSERT_NE(caret, nullptr);
    auto& blink = idle_timers::private_timer<juce::CaretComponent>(*caret);
    ASSERT_TRUE(blink.isTimerRunning());

    blink.timerCallback(); // no focus: hidden, and the blink stops
    EXPECT_FALSE(blink.isTimerRunning());
    EXPECT_FALSE(caret->isVisible());

    window.addToDesktop(0);
    window.setVisible(true);
    box.grabKeyboardFocus();
    tonvane_test::drain_messages();
    ASSERT_TRUE(box.hasKeyboardFocus(false));
    EXPECT_TRUE(blink.isTimerRunning()); // the focus places the caret again
    const bool shown = caret->isVisible();
    blink.timerCallback();
    EXPECT_NE(caret->isVisible(), shown);
    EXPECT_TRUE(blink.isTimerRunning());
    box.setLookAndFeel(nullptr);
}
