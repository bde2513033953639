// The user layout page as the user reaches it: from the selector row, edited, stored and left
// with "Back".
#include "midi/params/UserLayout.h"
#include "app/AudioApp_Base.h"
#include "gui/main/MainGUI_Base.h"
#include "gui/panels/UserLayoutPage.h"
#include "gui/setup/Setup.h"
#include "support/ProgramRig.h"

#include <gtest/gtest.h>

namespace
{
using tonvane_test::Program;

// With this setting the selector row offers "User" straight away; the second test leaves it out
// and gets there through the "Perform" switch in the settings.
Program::Options desktop_touch()
{
    Program::Options o;
    o.settings = { { "desktop_touch", true } };
    return o;
}

/** Opens a parameter chooser of the edit view and takes its item `n` (0 is "None"). */
bool choose_parameter(Program& program, nep_gui::MultiCombo& chooser, int n)
{
    program.click(chooser);
    // The items are read once the click has opened the menu. If it has no item `n`, the result is
    // false instead of a read past the end.
    const auto items = program.menu_items();
    return (int) items.size() > n && program.choose(items[(size_t) n].text);
}

nep_gui::CustomLayout& open_user_page(Program& program)
{
    auto* user = program.find_text("User");
    EXPECT_NE(user, nullptr);
    if (user != nullptr)
        program.click(*user);
    // Fetched after the click because the page is created on its first show; before that the
    // window returns null.
    return *program.window().get_user_component();
}
} // namespace

TEST(UserLayoutPage, IsReachedFromTheSelectorAndATwoByTwoPageIsEditedAndStored)
{
    Program program(desktop_touch());
    auto& page = open_user_page(program);
    ASSERT_TRUE(page.isShowing());
    auto* back = program.find_text("Back");
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isEnabled());

    program.click(page.edit_button);
    ASSERT_TRUE(page.cols_combo.isShowing());
    EXPECT_FALSE(back->isEnabled()) << "no way out while editing";
    ASSERT_TRUE(program.pick(page.cols_combo, 0)); // 2 columns
    ASSERT_TRUE(program.pick(page.rows_combo, 0)); // 2 rows
    // Cells 0 and 3 are opposite corners of the two by two page, and they get different items, so
    // swapped or shifted cells would show up in the stored layout.
    ASSERT_TRUE(choose_parameter(program, *page.param_combos[0], 2));
    ASSERT_TRUE(choose_parameter(program, *page.param_combos[3], 3));
    // Copies, because they are compared again after the restart, when the page they came from is
    // gone.
    const auto first = page.edit_cell(0), last = page.edit_cell(3);
    EXPECT_FALSE(first.is_empty());
    EXPECT_FALSE(last.is_empty());
    // The same button ends the editing, which stores the page and enables "Back" again.
    program.click(page.edit_button);
    EXPECT_FALSE(page.cols_combo.isShowing());
    EXPECT_TRUE(back->isEnabled());

    // Run twice: on the layout in memory once editing has ended, and after the restart on what was
    // read back from storage. The size check comes before the cells are indexed, and the two cells
    // left alone must be stored as empty.
    auto check = [](nep_midi::UserLayout& layout, int param_first, int param_last) {
        ASSERT_FALSE(layout.pages.isEmpty());
        const auto& stored = layout.pages.getReference(0);
        EXPECT_EQ(stored.cols, 2);
        EXPECT_EQ(stored.rows, 2);
        ASSERT_GE(stored.cells.size(), 4);
        EXPECT_EQ(stored.cells[0].param, param_first);
        EXPECT_TRUE(stored.cells[1].is_empty());
        EXPECT_TRUE(stored.cells[2].is_empty());
        EXPECT_EQ(stored.cells[3].param, param_last);
    };
    check(*program.app().get_user_layout(), first.param, last.param);

    program.restart();
    // The stored pages are read at start; the page itself waits for its first show.
    EXPECT_EQ(program.window().get_user_component(), nullptr);
    check(*program.app().get_user_layout(), first.param, last.param);
    // References taken before the restart belong to the old window, so the page is opened and
    // fetched anew.
    auto& again = open_user_page(program);
    EXPECT_TRUE(again.isShowing());
}

TEST(UserLayoutPage, BackAfterAnEditLeavesThePageForTheSynthPageAndTheSettingsItWasOpenedFrom)
{
    // Settings, "Perform" (the touch-style selector), "User", Edit, Edit, Back.
    Program program;
    auto& window = program.window();
    program.click(window.sub_panel.settings_button);
    auto* settings = window.get_setup_page();
    ASSERT_TRUE(program.wait_until([settings] { return settings->isShowing(); }));
    program.click(settings->perform_toggle);
    auto& page = open_user_page(program);
    ASSERT_TRUE(page.isShowing());
    // Editing is entered and left without a change; this alone must not keep "Back" from working.
    program.click(page.edit_button);
    ASSERT_TRUE(page.cols_combo.isShowing());
    program.click(page.edit_button);
    ASSERT_FALSE(page.cols_combo.isShowing());

    auto* back = program.find_text("Back");
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->isEnabled());
    program.click(*back);
    ASSERT_TRUE(program.wait_until([&] { return !page.isShowing(); }));
    // Leaving has to bring back the whole earlier state: the view mode, the synth page, the
    // settings in the sub panel, and a "User" button that is no longer lit.
    EXPECT_EQ(window.get_view_mode(), nep_gui::main_rules::view_synth);
    ASSERT_NE(window.get_synth_page(), nullptr);
    EXPECT_TRUE(window.get_synth_page()->isShowing());
    EXPECT_TRUE(settings->isShowing()) << "the sub panel shows what it showed before";
    EXPECT_EQ(program.find_text("Back"), nullptr) << "the synth page has no way back";
    EXPECT_FALSE(window.selector_button(nep_gui::MainGUI_Base::Selector_Button::user).getToggleState());
}
