// What the user names and chooses comes back at the next start, whatever its text: names that
// begin like XML, and a folder whose name is in another encoding.
#include "app/AudioAppState.h"
#include "app/UserFolders.h"
#include "gui/keyboard/Keyboard.h"
#include "gui/panels/UIComponent_Section.h"
#include "gui/panels/UserLayoutPage.h"
#include "gui/patches/FileBrowserComponent.h"
#include "gui/patches/PresetBrowser.h"
#include "midi/files/KeptAsideNotice.h"
#include "support/PatchLibrary.h"
#include "support/Printers.h"
#include "support/ProgramViews.h"

#include <gtest/gtest.h>

namespace
{
using tonvane_test::Program;
using Kind = tonvane_test::ScriptedDialogs::Kind;

/** Two keyboard channels the user can name, and the touch pages on (the keyboard's and the user
    layout's). */
Program::Options nameable()
{
    Program::Options o;
    o.settings = { { "keyboard_view_mode", 1 }, { "desktop_touch", true } };
    o.edition.window = [](nep_gui::MainGUI_Base::Options& w) {
        w.keyboard_options.channels = { 1, 2 };
        w.keyboard_options.channel_names = { "Synth 1", "Synth 2" };
        w.keyboard_options.channel_parts = { 0, 1 };
    };
    return o;
}

/** Shows the page of the main selector with this caption. */
void show_page(Program& p, const juce::String& caption)
{
    tonvane_test::require(p.wait_until([&] { return p.find_text(caption) != nullptr; }),
                          "the selector offers the page");
    p.click(*p.find_text(caption));
    p.settle();
}

nep_gui::UIComponent_Section& synth_section(Program& p, const juce::String& name)
{
    show_page(p, "Synth");
    return tonvane_test::showing_section(p, name);
}

nep_gui::Keyboard& keyboard(Program& p)
{
    show_page(p, "Keys");
    return *p.window().get_keyboard_component();
}

nep_gui::CustomLayout& show_user_page(Program& p)
{
    auto* user = p.find_text("User");
    tonvane_test::require(user != nullptr, "the selector offers User");
    p.click(*user);
    auto* page = p.window().get_user_component();
    tonvane_test::require(page != nullptr && p.wait_until([&] { return page->isShowing(); }),
                          "the user page shows");
    return *page;
}

nep_gui::PresetBrowserSelectionComponent& open_files_view(Program& p)
{
    auto& left = tonvane_test::open_organiser(p).m_left;
    tonvane_test::require(p.choose_in_grid(left.mode_combo, "Files"), "the pane offers Files");
    tonvane_test::require(left.file_view != nullptr &&
                              p.wait_until([&] { return left.file_view->isShowing(); }),
                          "the files view shows");
    return left;
}

/** Leaves the organiser, and the browser for another view of the sub panel. */
void close_browser(Program& p)
{
    auto& window = p.window();
    if (window.organiser != nullptr && window.organiser->isShowing())
        p.click(window.organiser->m_organise);
    tonvane_test::require(
        p.wait_until([&] { return window.organiser == nullptr || !window.organiser->isShowing(); }),
        "the organiser closes");
    if (window.browser != nullptr && window.browser->isShowing())
        p.click(window.sub_panel.favourites_button);
    tonvane_test::require(p.wait_until([&] { return !window.browser->isShowing(); }), "the browser closes");
}

juce::StringArray put_aside(const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles(juce::File::findFiles, true, "*.bad"))
        names.add(f.getFullPathName());
    return names;
}
} // namespace

TEST(StoredSettings, NamesThatBeginLikeXmlAndAFolderInAnotherEncodingComeBackAfterARestart)
{
    // A folder whose name's bytes are no UTF-8 (a surrogate's encoding, as a disk from another
    // system may hold): the library decodes it to U+D800.
    const auto folder =
        nep_app::UserFolders::documents().getChildFile(juce::String::fromUTF8("Dump \xED\xA0\x80 set"));
    ASSERT_TRUE(folder.createDirectory());
    ASSERT_EQ(folder.getFileName().toStdString(), "Dump \xED\xA0\x80 set");

    Program p(nameable());

    // The folder, highlighted in the Files view: the view opens there next time.
    auto& pane = open_files_view(p);
    auto& tree = tonvane_test::Patch_Library::tree_of(*pane.file_view);
    ASSERT_TRUE(p.wait_until([&] {
        for (int row = 0; row < tree.getNumRowsInTree(); ++row)
            if (auto* item = tree.getItemOnRow(row);
                item != nullptr && item->getUniqueName() == folder.getFullPathName())
                return true;
        return false;
    }));
    ASSERT_TRUE(tonvane_test::Patch_Library::click_file(p, *pane.file_view, folder.getFileName()));
    ASSERT_EQ(p.state().get_setting("audition_path").toString().toStdString(),
              folder.getFullPathName().toStdString());
    close_browser(p);

    // A section's value slot, saved under a name.
    p.dialogs().push_texts(0, { "<Lead>" });
    p.click(*tonvane_test::open_section_slots(p, synth_section(p, "Filter 1")).get_cell(2));

    // A keyboard channel, renamed by a long press.
    auto* channel = p.child_with_text(keyboard(p).channel_selector, "Synth 1");
    ASSERT_NE(channel, nullptr);
    p.dialogs().push_texts(0, { "<Lead" });
    p.long_press(*channel, 600);
    ASSERT_NE(p.child_with_text(keyboard(p).channel_selector, "<Lead"), nullptr);

    // A user layout page, renamed by a click with Shift held.
    auto& user = show_user_page(p);
    p.click(user.pages_button);
    ASSERT_TRUE(p.wait_until([&] { return !user.page_selector.getBounds().isEmpty(); }));
    ASSERT_NE(user.page_selector.get_cell(0), nullptr);
    p.dialogs().push_texts(0, { "<b>soft</b>" });
    p.click(*user.page_selector.get_cell(0), juce::ModifierKeys::shiftModifier);
    ASSERT_TRUE(
        p.wait_until([&] { return user.page_selector.get_cell(0)->getText().contains("<b>soft</b>"); }));
    show_page(p, "Back");

    p.restart();

    // Nothing was put aside, and the user was told of nothing.
    EXPECT_EQ(put_aside(nep_app::UserFolders::settings()), juce::StringArray());
    for (const auto& r : p.dialogs().requests())
        EXPECT_NE(r.title, nep_midi::Kept_Aside_Notice::settings_title) << r.message;
    // The folder, byte for byte: the Files view opens in it.
    auto& again = open_files_view(p);
    EXPECT_EQ(again.file_view->getRoot().getFullPathName().toStdString(),
              folder.getFullPathName().toStdString());
    EXPECT_EQ(p.state().get_setting("audition_path").toString().toStdString(),
              folder.getFullPathName().toStdString());
    close_browser(p);
    // Every name shows where the user gave it.
    auto& popup = tonvane_test::open_section_slots(p, synth_section(p, "Filter 1"));
    EXPECT_EQ(popup.get_cell(2)->getText(), "<Lead>");
    p.key(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_EQ(keyboard(p).channel_selector.get_items(), juce::StringArray({ "<Lead", "Synth 2" }));
    EXPECT_TRUE(show_user_page(p).page_selector.get_cell(0)->getText().contains("<b>soft</b>"));
    show_page(p, "Back");
}
