// The Vurarazevi main window: its size on the desktop, its place in the application and the
// patch manager's bank commands.
#include "derid/gui/DeridMainGUI.h"

#include "app/AppState.h"
#include "derid/DeridApp.h"
#include "midi/patches/Preset.h"
#include "support/DeridAppStart.h"
#include "support/MainWindowRig.h"
#include "support/MessageLoop.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHome.h"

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
    EXPECT_EQ(app->get_laf()->findColour(juce::PopupMenu::highlightedBackgroundColourId).getARGB(),
              0xFF2A4FC0u);
    EXPECT_EQ(app->get_laf()->findColour(juce::Label::textColourId).getARGB(), 0xFFF0F8FFu);

    // A second run keeps the window.
    ASSERT_TRUE(app->post_create(nullptr, true));
    EXPECT_EQ(app->get_main_window(), window);
    tonvane_test::run_messages_until([&] { return window->is_help_visible(); });
    EXPECT_TRUE(window->is_help_visible()); // the first start shows the help page
}

TEST(DeridMainWindow, AChangedPatchUpdatesNameDirtyAndNeedsSendState)
{
    auto app = tonvane_test::start_without_processor(true);
    nep_tv::Derid::MainGUI window(app.get(), nep_tv::Derid::MainGUI::make_options());
    tonvane_test::Test_Status_Bar bar(window);
    auto& params = *app->get_params();
    auto* p = params.get_param_("/voice/detune");
    ASSERT_NE(p, nullptr);
    params.get_engine_state().current_part.store(p->part);
    params.get_engine_state().current_instance.store(p->instance);
    p->set_val(p->patch_val.load() + 1, true);
    window.presets_ui_needs_send = true;

    nep_midi::Preset::Listener& listener = window;
    listener.preset_changed(-1, -1, "Loaded Lead", false, false);
    EXPECT_EQ(bar.name.getText(), "Loaded Lead");
    EXPECT_FALSE(window.presets_ui_needs_send);
    EXPECT_TRUE(window.presets_ui_dirty);

    // Renames leave the status bar to the patch manager.
    listener.preset_renamed(app->get_presets_in_use()->get_sysex_cat(), 0, "Renamed");
    EXPECT_EQ(bar.name.getText(), "Loaded Lead");
}

//==============================================================================================
// The patch manager's bank commands.

TEST(DeridBankCommands, SaveWritesTheBankAndLoadBringsItIntoAnotherBank)
{
    auto app = tonvane_test::start_without_processor(true);
    auto* store = app->get_presets();
    ASSERT_NE(store, nullptr);
    ASSERT_GE(store->get_num_banks(), 2);
    const int per_bank = store->size() / store->get_num_banks();
    tonvane_test::ScriptedDialogs dialogs;
    const auto folder = tonvane_test::TestHome::current()->folder().getChildFile("banks");
    ASSERT_TRUE(folder.createDirectory());
    const auto file = folder.getChildFile("mine.derid");

    store->get(3, false, true, true)->set_name("Bank Round Trip", false);
    dialogs.push_files({ file });
    ASSERT_TRUE(nep_tv::Derid::App::make_bank_save_command()(store, 0));
    tonvane_test::drain_messages();
    ASSERT_TRUE(file.existsAsFile());
    juce::ZipFile zip(file);
    EXPECT_EQ(zip.getNumEntries(), per_bank + 1); // one entry per slot and the index

    // Into bank 1: slot 3 of that bank takes the name.
    dialogs.push_files({ file });
    ASSERT_TRUE(app->make_bank_load_command()(store, 1));
    tonvane_test::drain_messages();
    EXPECT_EQ(store->get(per_bank + 3, false, true, true)->get_name(false, true), "Bank Round Trip");

    // Cancelled choosers and a missing store change nothing.
    store->get(per_bank + 3, false, true, true)->set_name("Kept", false);
    dialogs.push_cancel_files();
    ASSERT_TRUE(app->make_bank_load_command()(store, 1));
    tonvane_test::drain_messages();
    EXPECT_EQ(store->get(per_bank + 3, false, true, true)->get_name(false, true), "Kept");
    EXPECT_FALSE(app->make_bank_load_command()(nullptr, 0));
    EXPECT_FALSE(nep_tv::Derid::App::make_bank_save_command()(nullptr, 0));
}

//==============================================================================================
// Style values and the colour table.

TEST(DeridMainWindow, StyleValuesAndColourTable)
{
    auto app = tonvane_test::start_without_processor(true);
    nep_tv::Derid::MainGUI window(app.get(), nep_tv::Derid::MainGUI::make_options());
    const nep_gui::MainGUI_Base& base = window;
    EXPECT_EQ(base.get_global_label_font_size(), 14);
    EXPECT_EQ(base.get_global_combo_font_size(), 18);
    EXPECT_EQ(base.get_global_toggle_font_size(), -1);
    EXPECT_EQ(base.get_global_toggle_colour().getARGB(), 0xFF503716u);
    EXPECT_EQ(base.get_global_radio_colour().getARGB(), 0xFF503716u);
    EXPECT_EQ(base.get_global_radio_font_size(), -1); // the base's

    EXPECT_EQ(window.get_app(), app.get());
    app->get_app_state()->edit_colours().list = { juce::Colour(0xFF112233), juce::Colour(0xFF445566) };
    const auto& table = app->get_app_state()->get_colours().list;
    EXPECT_EQ(window.get_colour(-1), table[0]);
    EXPECT_EQ(window.get_colour(1), table[1]);
    EXPECT_EQ(window.get_colour(-2).getARGB(), 0u);
    EXPECT_EQ(window.get_colour(table.size()).getARGB(), 0u);

    const juce::Array<juce::Colour> three{ juce::Colours::red, juce::Colours::green, juce::Colours::blue };
    const std::pair<int, juce::uint32> cases[] = {
        { -1, 0xFFFF0000 }, { 0, 0xFFFF0000 }, { 2, 0xFF0000FF }, { 3, 0 }, { -2, 0 }, { 1000, 0 },
    };
    for (auto [i, argb] : cases)
        EXPECT_EQ(nep_tv::Derid::MainGUI::colour_table_entry(three, i).getARGB(), argb) << i;
    EXPECT_EQ(nep_tv::Derid::MainGUI::colour_table_entry({}, -1).getARGB(), 0u);

    nep_tv::Derid::MainGUI no_app(nullptr, nep_tv::Derid::MainGUI::make_options());
    EXPECT_EQ(no_app.get_app(), nullptr);
    EXPECT_EQ(no_app.get_colour(0).getARGB(), 0u);
}
