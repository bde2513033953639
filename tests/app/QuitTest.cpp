/*
 * Opens a question and a text dialog, dismisses both with dismiss_modal_windows and checks what
 * their callbacks report. The call returns the number of windows it dismissed, and the test then
 * runs the message loop until both callbacks have arrived before it compares order and results.
 */
#include "app/Dialogs.h"
#include "app/StandaloneApp.h"
#include "support/MessageLoop.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

// Real alert windows (the tests run under a virtual X server).
TEST(Quit, OpenModalWindowsAreDismissedMostRecentFirst)
{
    std::vector<juce::String> order;
    std::vector<int> results;
    auto& dialogs = nep_app::Dialogs::get();
    dialogs.ask(nep_app::Dialogs::Icon::question, "First", "?", { "Yes", "No" }, [&](int r) {
        order.push_back("First");
        results.push_back(r);
    });
    juce::Array<nep_app::Dialogs::TextField> fields;
    fields.add({ "name", "Init", "" });
    dialogs.ask_text("Second", "Name?", fields, { "OK", "Cancel" },
                     [&](int r, juce::StringArray texts) {
                         // The field's text is recorded with the title, which shows that a
                         // dismissed dialog still hands over its content, "Init".
                         order.push_back("Second:" + texts[0]);
                         results.push_back(r);
                     });
    ASSERT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 2);

    EXPECT_EQ(nep_StandaloneFilterApp::dismiss_modal_windows(), 2);
    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<juce::String> { "Second:Init", "First" }));
    // A dismissed window reports -1, the same for both kinds of dialog.
    EXPECT_EQ(results, (std::vector<int> { -1, -1 }));
    EXPECT_EQ(nep_StandaloneFilterApp::dismiss_modal_windows(), 0);
    tonvane_test::drain_messages();
}
