// The names and attributes of the synth's patches where the user sees them: the patch selector,
// the status bar, the browser, the organiser and the audition follow a store under a new name,
// a rename, a swap and a transfer, wherever it was made; ratings and genres stay with the slot
// that had them; the category filter counts what the status bar shows.
#include "app/AppState.h"
#include "gui/main/StatusBar.h"
#include "gui/patches/Audition.h"
#include "gui/patches/PresetBrowser.h"
#include "gui/patches/Presets_UI.h"
#include "midi/patches/Presets.h"
#include "support/MessageLoop.h"
#include "support/PatchLibrary.h"
#include "support/ProgramPatches.h"
#include "support/ProgramViews.h"

#include <gtest/gtest.h>

#include <functional>

using tonvane_test::name_in;
using tonvane_test::Patch_Library;
using tonvane_test::Program;
using tonvane_test::synth_set;
using Pane = nep_gui::PresetBrowserSelectionComponent;

using tonvane_test::no_discard_question;
using tonvane_test::patch_panel;
using tonvane_test::status_bar;
using tonvane_test::open_audition;

using tonvane_test::open_browser;
using tonvane_test::open_organiser;
using tonvane_test::store_as;

namespace
{
/** What the patch selector lists for `slot` of bank A. */
juce::String listed(Program& p, int slot)
{
    return patch_panel(p).preset_selector.getItemText(slot);
}

nep_gui::MyLabel& cell(Pane& pane, int index)
{
    return *pane.grid.get_cell(index);
}

/** Drags cell `from` of `source` onto cell `to` of `target`. */
void drag_cell(Program& p, Pane& source, int from, Pane& target, int to)
{
    ASSERT_TRUE(p.drag_and_drop(cell(source, from), cell(target, to)));
}

} // namespace

TEST(PatchNames, AStoreUnderANewNameShowsInTheSelectorAndTheStatusBarAtOnce)
{
    Program p;
    auto& panel = patch_panel(p);
    auto& bar = status_bar(p);

    store_as(p, "Glass Pad");
    EXPECT_EQ(panel.preset_selector.getText(), "A001: Glass Pad");
    EXPECT_EQ(bar.name_label.getText(), "Glass Pad");
    EXPECT_EQ(name_in(p, 0), "Glass Pad");

    // Stored into another slot under a new name: that slot is the one shown, under its name.
    store_as(p, "Bright Keys", "Bank A/A003: Init P3");
    EXPECT_EQ(panel.preset_selector.getText(), "A003: Bright Keys");
    EXPECT_EQ(panel.patch_number_label.getText(), "3");
    EXPECT_EQ(bar.name_label.getText(), "Bright Keys");
    EXPECT_EQ(listed(p, 0), "A001: Glass Pad");
    EXPECT_EQ(name_in(p, 2), "Bright Keys");
}

TEST(PatchNames, TheOrganisersSwapsAndRenamesShowInThePatchSelector)
{
    Program p(no_discard_question());
    auto& panel = patch_panel(p);
    auto& bar = status_bar(p);
    auto& o = open_organiser(p);

    // Slot 6 loaded, then dragged onto slot 10: the selector lists both under their new names
    // and goes with the patch in the editor to slot 10.
    p.click(cell(o.m_left, 5));
    ASSERT_TRUE(p.wait_until([&] { return panel.current_index.load() == 5; }));
    EXPECT_EQ(bar.name_label.getText(), "Init P6");
    drag_cell(p, o.m_left, 5, o.m_right, 9);
    EXPECT_EQ(listed(p, 5), "A006: Init P10");
    EXPECT_EQ(listed(p, 9), "A010: Init P6");
    EXPECT_EQ(panel.current_index.load(), 9);
    EXPECT_EQ(panel.preset_selector.getText(), "A010: Init P6");
    EXPECT_EQ(panel.patch_number_label.getText(), "10");
    EXPECT_EQ(bar.name_label.getText(), "Init P6");

    // With slot 8 in the editor, a swap of two other slots moves only their names.
    p.click(cell(o.m_right, 20));
    p.click(cell(o.m_left, 7));
    ASSERT_TRUE(p.wait_until([&] { return panel.current_index.load() == 7; }));
    drag_cell(p, o.m_right, 20, o.m_left, 30);
    EXPECT_EQ(listed(p, 20), "A021: Init P31");
    EXPECT_EQ(listed(p, 30), "A031: Init P21");
    EXPECT_EQ(panel.current_index.load(), 7);
    EXPECT_EQ(bar.name_label.getText(), "Init P8");

    // A paste gives the slot it fills the copied patch's name.
    p.right_click(cell(o.m_left, 50));
    ASSERT_TRUE(p.choose(tonvane_test::item_starting(p, "Copy")));
    p.right_click(cell(o.m_right, 60));
    ASSERT_TRUE(p.choose("Paste: Init P51"));
    EXPECT_EQ(listed(p, 60), "A061: Init P51");

    // A rename of another slot leaves the status bar; one of the slot in the editor names it.
    p.dialogs().push_texts(0, { "Far Away" });
    p.right_click(cell(o.m_left, 40));
    ASSERT_TRUE(p.choose("Rename..."));
    ASSERT_TRUE(p.wait_until([&] { return listed(p, 40) == "A041: Far Away"; }));
    EXPECT_EQ(cell(o.m_right, 40).getText(), "Far Away");
    EXPECT_EQ(bar.name_label.getText(), "Init P8");
    p.dialogs().push_texts(0, { "Held Here" });
    p.right_click(cell(o.m_left, 7));
    ASSERT_TRUE(p.choose("Rename..."));
    ASSERT_TRUE(p.wait_until([&] { return listed(p, 7) == "A008: Held Here"; }));
    EXPECT_EQ(bar.name_label.getText(), "Held Here");
    EXPECT_EQ(panel.get_current_name(), "Held Here");
}

TEST(PatchNames, TheAuditionsRenameTransferAndDropShowInTheSelectorAndTheShownBrowser)
{
    auto program = std::make_unique<Program>(no_discard_question());
    const auto folder = juce::File(program->app().get_storage_root()).getSiblingFile("Auditions");
    Patch_Library::write_patch_files(*program, folder);
    program->state().set_setting(nep_gui::Audition::path_setting, folder.getFullPathName(), true);
    program->restart();
    auto& p = *program;
    auto& bar = status_bar(p);
    auto& browser = open_browser(p);
    auto* opened = open_audition(p);
    ASSERT_NE(opened, nullptr);
    auto& a = *opened;
    auto browsed = [&](int slot) { return cell(browser.m_left, slot).getText(); };

    // Shift on a cell renames its slot; the slot in the editor gives the editor its name.
    p.click(*a.get_cell(5));
    ASSERT_EQ(patch_panel(p).current_index.load(), 5);
    p.dialogs().push_texts(0, { "Renamed Six" });
    p.click(*a.get_cell(5), juce::ModifierKeys::shiftModifier);
    ASSERT_TRUE(p.wait_until([&] { return name_in(p, 5) == "Renamed Six"; }));
    EXPECT_EQ(listed(p, 5), "A006: Renamed Six");
    EXPECT_TRUE(browsed(5).endsWith("Renamed Six")) << browsed(5);
    EXPECT_TRUE(a.get_cell(5)->getText().endsWith("Renamed Six")) << a.get_cell(5)->getText();
    EXPECT_EQ(a.get_cell(5)->getTooltip(), "A006: Renamed Six");
    EXPECT_EQ(bar.name_label.getText(), "Renamed Six");

    // ">>" puts the auditioned file into the selected slot.
    ASSERT_TRUE(
        p.wait_until([&] { return Patch_Library::tree_of(*a.get_browser()).getNumRowsInTree() == 3; }));
    ASSERT_TRUE(Patch_Library::click_file(p, *a.get_browser(), "B Lead.syx"));
    ASSERT_TRUE(p.wait_until([&] { return a.transfer_button.isEnabled(); }));
    p.click(a.transfer_button);
    EXPECT_EQ(listed(p, 5), "A006: Dump Lead");
    EXPECT_TRUE(browsed(5).endsWith("Dump Lead")) << browsed(5);
    EXPECT_EQ(bar.name_label.getText(), "Dump Lead");

    // A drop exchanges two slots; the patch in the editor takes the selector with it.
    p.drag(*a.get_cell(5), a.get_cell(5)->getLocalBounds().getCentre(),
           a.get_cell(8)->getBounds().getCentre() - a.get_cell(5)->getPosition());
    EXPECT_EQ(listed(p, 5), "A006: Init P9");
    EXPECT_EQ(listed(p, 8), "A009: Dump Lead");
    EXPECT_TRUE(browsed(5).endsWith("Init P9")) << browsed(5);
    EXPECT_TRUE(browsed(8).endsWith("Dump Lead")) << browsed(8);
    EXPECT_EQ(patch_panel(p).preset_selector.getText(), "A009: Dump Lead");
    EXPECT_EQ(bar.name_label.getText(), "Dump Lead");
}

TEST(PatchNames, ABrowserHiddenWhileASlotIsRenamedShowsTheNewNameWhenShownAgain)
{
    Program p;
    auto& window = p.window();
    auto& browser = open_browser(p);
    EXPECT_TRUE(cell(browser.m_left, 0).getText().endsWith("Init P1")) << cell(browser.m_left, 0).getText();
    p.click(window.sub_panel.favourites_button);
    ASSERT_TRUE(p.wait_until([&] { return !browser.isShowing(); }));

    store_as(p, "While Away");
    p.click(window.sub_panel.browse_button);
    ASSERT_TRUE(p.wait_until([&] { return browser.isShowing(); }));
    EXPECT_TRUE(cell(browser.m_left, 0).getText().endsWith("While Away"))
        << cell(browser.m_left, 0).getText();
}

TEST(PatchNames, ARatingAndAGenreSetOnTheSecondPatchStayWithItAfterARestart)
{
    // Three stars and a genre for A002, renamed "Rand One", while it is loaded.
    static constexpr int genre_chosen = 4;
    using Way = std::function<void(Program&)>;
    const std::pair<const char*, Way> ways[] = {
        { "the status bar and a key",
          [](Program& p) {
              auto& panel = patch_panel(p);
              ASSERT_TRUE(p.pick(panel.preset_selector, 1));
              ASSERT_TRUE(p.wait_until([&] { return panel.current_index.load() == 1; }));
              store_as(p, "Rand One");
              p.key(juce::KeyPress('3', juce::ModifierKeys::commandModifier, 0));
              ASSERT_TRUE(p.pick(status_bar(p).genre, genre_chosen));
          } },
        { "the browser's cell menu",
          [](Program& p) {
              auto& panel = patch_panel(p);
              auto& left = open_browser(p).m_left;
              p.click(cell(left, 1));
              ASSERT_TRUE(p.wait_until([&] { return panel.current_index.load() == 1; }));
              store_as(p, "Rand One");
              p.right_click(cell(left, 1));
              ASSERT_TRUE(p.menu_open());
              ASSERT_TRUE(p.choose("Rating: ***"));
              const auto& genres = status_bar(p).genre;
              p.right_click(cell(left, 1));
              ASSERT_TRUE(p.menu_open());
              const auto submenu = tonvane_test::item_starting(p, "Genre: ");
              ASSERT_TRUE(p.choose_path(submenu + "/" + genres.getItemText(genre_chosen)));
          } },
    };
    for (auto& [way, act] : ways)
    {
        SCOPED_TRACE(way);
        Program p(no_discard_question());
        act(p);
        if (HasFatalFailure())
            return;
        const auto genre = status_bar(p).genre.getItemText(genre_chosen);
        EXPECT_EQ(status_bar(p).rating.getText(), "***");
        EXPECT_EQ(status_bar(p).genre.getText(), genre);

        p.restart();
        auto& bar = status_bar(p);
        auto& again = patch_panel(p);
        EXPECT_EQ(synth_set(p).get(1, false, true, true)->get_rating(), 2);
        EXPECT_EQ(synth_set(p).get(0, false, true, true)->get_rating(), -1);
        ASSERT_TRUE(p.pick(again.preset_selector, 1));
        ASSERT_TRUE(p.wait_until([&] { return bar.name_label.getText() == "Rand One"; }));
        EXPECT_EQ(bar.rating.getText(), "***");
        EXPECT_EQ(bar.genre.getText(), genre);
        ASSERT_TRUE(p.pick(again.preset_selector, 0));
        ASSERT_TRUE(p.wait_until([&] { return again.current_index.load() == 0; }));
        EXPECT_EQ(bar.rating.getText(), "None");
        EXPECT_NE(bar.genre.getText(), genre);
    }
}

TEST(PatchNames, TheCategoryFilterCountsAndListsWhatTheStatusBarShowsForEachPatch)
{
    Program p(no_discard_question());
    auto& panel = patch_panel(p);
    auto& bar = status_bar(p);
    // Slot 3 loaded, given a category on the status bar and stored.
    ASSERT_TRUE(p.pick(panel.preset_selector, 2));
    ASSERT_TRUE(p.wait_until([&] { return panel.current_index.load() == 2; }));
    ASSERT_TRUE(p.wait_until([&] { return bar.category.getText() == "Ambient"; })); // an init patch's
    ASSERT_TRUE(p.pick(bar.category, 3));
    EXPECT_EQ(bar.category.getText(), "BassLead");
    p.click(panel.store_button, juce::ModifierKeys::commandModifier);

    auto& browser = open_browser(p);
    EXPECT_EQ(browser.m_category.getItemText(1), "Ambient (" + juce::String(synth_set(p).size() - 1) + ")");
    EXPECT_EQ(browser.m_category.getItemText(4), "BassLead (1)");
    ASSERT_TRUE(p.choose_in_grid(browser.m_category, "BassLead"));
    EXPECT_TRUE(cell(browser.m_left, 0).getText().endsWith("Init P3")) << cell(browser.m_left, 0).getText();
    EXPECT_EQ(cell(browser.m_left, 1).getText(), "");

    // Each listed patch, loaded, shows the filter's category.
    ASSERT_TRUE(p.choose_in_grid(browser.m_category, "Ambient"));
    p.click(cell(browser.m_left, 5));
    ASSERT_TRUE(p.wait_until([&] { return panel.current_index.load() != 2; }));
    EXPECT_EQ(bar.category.getText(), "Ambient");
}
