// The Vurarazevi main window: its size on the desktop and its place in the application.
#include "derid/gui/DeridMainGUI.h"

#include "app/AppState.h"
#include "derid/DeridApp.h"
#include "support/DeridAppStart.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

TEST(DeridMainWindow, DesktopSizeFollowsTheSubPanelSetting)
{
    const std::pair<bool, int> cases[] = { { false, 880 }, { true, 1060 } };
    for (auto& [open, height] : cases)
    {
        auto app = tonvane_test::start_without_processor(true);
        app->get_app_state()->set_setting("show_sub_panel", open, false);
        nep_tv::Derid::MainGUI window(app.get(), nep_tv::Derid::MainGUI::make_options());
        window.init(true);
        window.post_create();
        EXPECT_EQ(window.getWidth(), 1700) << open;
        EXPECT_EQ(window.getHeight(), height) << open;
        EXPECT_EQ(window.get_window_size(), (std::vector<int>{ 1700, height })) << open;
    }
}

TEST(DeridMainWindow, TheApplicationBuildsOneWindowAndPostsTheStartUp)
{
    auto app = tonvane_test::start_without_processor(true);
    ASSERT_TRUE(app->post_create(nullptr, true));
    auto* window = dynamic_cast<nep_tv::Derid::MainGUI*>(app->get_main_window());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(app->get_main_gui_interface(), window);
    EXPECT_EQ(window->getName(), nep_tv::Derid::MainGUI::own_component_name);
    EXPECT_NE(app->get_laf(), nullptr);
    EXPECT_EQ(&window->getLookAndFeel(), app->get_laf());
    EXPECT_EQ(app->get_laf()->findColour(juce::PopupMenu::highlightedBackgroundColourId).getARGB(), 0xFF2A4FC0u);
    EXPECT_EQ(app->get_laf()->findColour(juce::Label::textColourId).getARGB(), 0xFFF0F8FFu);

    // A second run keeps the window.
    ASSERT_TRUE(app->post_create(nullptr, true));
    EXPECT_EQ(app->get_main_window(), window);
    tonvane_test::run_messages_until([&] { return window->is_help_visible(); });
    EXPECT_TRUE(window->is_help_visible()); // the first start shows the help page
}
