// The patch browser as a user reaches it: "Browse" in the sub panel, its filter bar over the
// synth's patches and over the patch database of a library of patch files, the organiser page,
// the category colour picker and a rescan of the library's folders.
#include "app/AppState.h"
#include "gui/patches/Presets_UI.h"
#include "midi/db/BrowserDB.h"
#include "support/MessageLoop.h"
#include "support/PatchLibrary.h"
#include "support/ProgramPatches.h"
#include "support/TestHome.h"
#include "support/ProgramViews.h"

#include <gtest/gtest.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using tonvane_test::frames_from_host;
using tonvane_test::Program;

using tonvane_test::open_browser;

namespace
{
nep_gui::PresetBrowser& browser(Program& p)
{
    return *p.window().browser;
}

nep_gui::PresetBrowser& organiser(Program& p)
{
    return *p.window().organiser;
}

/** Opens the filter's grid and clicks its item that starts with `text` (with `mods`). */
void choose(Program& p, nep_gui::MultiCombo& combo, const juce::String& text, juce::ModifierKeys mods = {})
{
    ASSERT_TRUE(p.choose_in_grid(combo, text, mods)) << combo.getName() << ": " << text;
}

juce::StringArray items(const juce::ComboBox& combo)
{
    juce::StringArray out;
    for (int i = 0; i < combo.getNumItems(); ++i)
        out.add(combo.getItemText(i));
    return out;
}

juce::StringArray shown_cells(nep_gui::PresetBrowserSelectionComponent& pane)
{
    juce::StringArray out;
    for (auto& t : pane.get_cell_texts())
        out.add(t);
    return out;
}

int sysex_messages_sent(Program& p)
{
    int n = 0;
    for (const auto& m : p.device().sent_bytes())
        n += !m.empty() && m[0] == 0xF0;
    return n;
}

using Library = tonvane_test::Patch_Library;

/** Genres 4 "House", 9 "Trance" and 0 "None" of the database's list; one patch bears the name
    of the synth's slot 3. */
const std::vector<Library::Patch> five_patches{ { "Lib Bass", -1, 4, 4 },
                                                { "Lib Pad", -1, 4, 2 },
                                                { "Lib Lead", -1, 9, -1 },
                                                { "Lib Keys", -1, 0, 4 },
                                                { "Init P3", -1, 9, -1 } };
} // namespace

TEST(Browser, SubPanelBrowserListsTheSynthPatchesAndAClickLoadsOneThroughThePatchPanel)
{
    Program program;
    open_browser(program);
    auto& b = browser(program);
    auto& pane = b.m_left;
    EXPECT_EQ(pane.view_mode, nep_gui::PresetBrowserSelectionComponent::Internal);
    // Every slot of the set, ten by ten cells a page.
    EXPECT_EQ(pane.get_listed_slots().size(), 1024u);
    EXPECT_EQ(pane.grid.get_cell_count(), 100);
    EXPECT_EQ(pane.grid.get_cell(5)->getText(), "A006: Init P6");
    // The filter bar counts the whole set: every patch unrated.
    EXPECT_EQ(b.m_rating.getItemText(6), "[None] (1024)");
    EXPECT_TRUE(b.m_category.getItemText(0) == "[All]");

    program.click(*pane.grid.get_cell(5));
    auto* panel = program.window().get_patch_panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(program.wait_until([&] { return panel->patch_number_label.getText() == "6"; }));
    EXPECT_EQ(panel->get_current_name(), "Init P6");
    EXPECT_EQ(pane.selected_slot, 5);

    // A search typed into the filter box narrows the list, in any case; the counts stay the
    // whole set's.
    program.click(b.m_filter);
    program.type("p102");
    program.key(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_EQ(shown_cells(pane),
              juce::StringArray({ "A102: Init P102", "H124: Init P1020", "H125: Init P1021",
                                  "H126: Init P1022", "H127: Init P1023", "H128: Init P1024" }));
    EXPECT_EQ(b.m_rating.getItemText(6), "[None] (1024)");
}

TEST(Browser, StorageListsTheDatabaseWithCountsAndFiltersByGenreAndRating)
{
    Library library(five_patches);
    auto program = library.start();
    auto& p = *program;
    open_browser(p);
    auto& b = browser(p);

    choose(p, b.m_mode, "Storage");
    auto& pane = b.m_left;
    EXPECT_EQ(pane.view_mode, nep_gui::PresetBrowserSelectionComponent::External);
    EXPECT_EQ(shown_cells(pane), juce::StringArray({ "Init P3", "Lib Bass", "Lib Keys", "Lib Lead", "Lib Pad" }));
    EXPECT_TRUE(b.m_pack.isEnabled());
    EXPECT_TRUE(b.m_db.isEnabled());
    const auto genres = items(b.m_genre);
    EXPECT_EQ(genres[1], "None (1)");
    EXPECT_EQ(genres[5], "House (2)");
    EXPECT_EQ(genres[10], "Trance (2)");
    EXPECT_EQ(items(b.m_rating), juce::StringArray({ "[All]", "***** (2)", "**** (0)", "*** (1)", "** (0)",
                                                     "* (0)", "[None] (2)", "[Rated] (3)" }));
    // The patch the synth's set holds by name: its location in the tooltip, the accent colour.
    EXPECT_EQ(pane.get_in_synth_flags(), (std::vector<bool>{ true, false, false, false, false }));
    EXPECT_EQ(pane.grid.get_cell(0)->getTooltip(), "Pack: Library; Internal location: A003 (why the cell is "
                                                   "marked: the synth's patches hold it)");
    EXPECT_EQ(pane.grid.get_cell(0)->findColour(juce::Label::backgroundColourId).getARGB(), 0xFF933416u);
    // The "Colour" filter says what the colours of the list mean.
    EXPECT_EQ(b.m_colour.getTooltip(),
              "Cell colours: marked (the accent colour, darkened), a patch whose name is among the synth's "
              "patches (its tip says where); brown, a name the list repeats; grey, the others");
    choose(p, b.m_colour, "Genre");
    EXPECT_EQ(b.m_colour.getTooltip(), "Cell colours: the colour of the patch's genre; none, no genre");
    choose(p, b.m_colour, "[Default]");

    choose(p, b.m_genre, "House");
    EXPECT_EQ(shown_cells(pane), juce::StringArray({ "Lib Bass", "Lib Pad" }));
    choose(p, b.m_rating, "*****");
    EXPECT_EQ(shown_cells(pane), juce::StringArray({ "Lib Bass" }));
    // The choices stay selected over the counts they get again.
    EXPECT_EQ(b.m_genre.getText(), "House (2)");
    EXPECT_EQ(b.m_rating.getText(), "***** (2)");

    const int before = sysex_messages_sent(p);
    const int frames = frames_from_host(p);
    p.click(*pane.grid.get_cell(0));
    ASSERT_TRUE(p.wait_until([&] { return sysex_messages_sent(p) > before; }));
    ASSERT_TRUE(p.wait_until([&] { return frames_from_host(p) > frames; }));
    EXPECT_EQ(p.synth().stats().bad_frames_from_host, 0);
    EXPECT_EQ(pane.loaded_entry_name, Library::key(0));
    EXPECT_EQ(p.app().get_presets()->get_temp_preset(0)->get_name(false, true), "Lib Bass");
}

TEST(Browser, SourcesSwitchTheFolderListAndTheFilters)
{
    Library library(five_patches);
    auto program = library.start();
    auto& p = *program;
    open_browser(p);
    auto& b = browser(p);
    EXPECT_FALSE(b.m_db.isEnabled());
    EXPECT_FALSE(b.m_pack.isEnabled());

    choose(p, b.m_mode, "Storage");
    p.click(b.m_db);
    EXPECT_TRUE(b.m_path_list.isShowing());
    EXPECT_FALSE(b.m_left.isVisible());
    ASSERT_EQ(b.m_path_list.rows.rows.size(), 1);
    EXPECT_EQ(b.m_path_list.rows.rows[0]->name_label.getText(), library.folder.getFullPathName());
    EXPECT_EQ(b.m_path_list.rows.rows[0]->count_label.getText(), "5");

    choose(p, b.m_mode, "Internal");
    EXPECT_FALSE(b.m_db.isEnabled());
    EXPECT_FALSE(b.m_pack.isEnabled());
    EXPECT_FALSE(b.m_path_list.isVisible());
    EXPECT_TRUE(b.m_left.isShowing());
    EXPECT_EQ(b.m_left.view_mode, nep_gui::PresetBrowserSelectionComponent::Internal);

    // The toggle kept its state: the folder list comes back with the source.
    choose(p, b.m_mode, "Storage");
    EXPECT_TRUE(b.m_db.getToggleState());
    EXPECT_TRUE(b.m_path_list.isShowing());
    EXPECT_EQ(p.state().get_setting("db_paths").toString().contains(library.folder.getFullPathName()), true);
}

TEST(Browser, OrganiseSwitchesToTheOrganiserPageAndBack)
{
    Program program;
    open_browser(program);
    auto& window = program.window();

    program.click(browser(program).m_organise);
    auto& o = organiser(program);
    ASSERT_TRUE(program.wait_until([&] { return o.isShowing(); }));
    EXPECT_EQ(window.get_view_mode(), nep_gui::main_rules::view_organiser);
    EXPECT_FALSE(browser(program).m_organise.getToggleState());
    EXPECT_TRUE(o.m_organise.getToggleState());
    EXPECT_TRUE(o.m_right.isShowing());
    // Organiser panes: eight by sixteen cells, the location and the name apart.
    EXPECT_EQ(o.m_left.grid.get_cell_count(), 128);
    EXPECT_EQ(o.m_right.grid.get_cell_count(), 128);
    EXPECT_EQ(o.m_left.grid.get_cell(2)->getText(), "Init P3");
    EXPECT_TRUE(o.m_selection_hint.getText().contains("Hold CTRL to add cells"));
    EXPECT_FALSE(window.main_selector.isEnabled());

    // A plain click in the right pane loads its slot and aims the left pane's transfer at it.
    auto* panel = window.get_patch_panel();
    program.click(*o.m_right.grid.get_cell(3));
    ASSERT_TRUE(program.wait_until([&] { return panel->patch_number_label.getText() == "4"; }));
    EXPECT_EQ(o.m_left.selected_slot, 3);

    program.click(o.m_organise);
    ASSERT_TRUE(program.wait_until([&] { return !o.isShowing(); }));
    EXPECT_EQ(window.get_view_mode(), nep_gui::main_rules::view_synth);
    EXPECT_TRUE(window.main_selector.isEnabled());
    EXPECT_TRUE(browser(program).isShowing());
}

TEST(Organiser, IsBuiltWhenItsButtonFirstShowsIt)
{
    Program program;
    auto& window = program.window();
    using Child = nep_gui::MainGUI_Base::Layout_Child;
    EXPECT_EQ(window.layout_child(Child::organiser), nullptr);
    EXPECT_EQ(window.layout_child(Child::organiser_favourites), nullptr);
    open_browser(program);
    EXPECT_EQ(window.organiser, nullptr); // the sub panel's browser is a panel of its own

    program.click(browser(program).m_organise);
    ASSERT_TRUE(program.wait_until([&] { return window.organiser != nullptr && window.organiser->isShowing(); }));
    auto& o = organiser(program);
    EXPECT_EQ(window.layout_child(Child::organiser), &o);
    EXPECT_FALSE(o.getBounds().isEmpty());
    EXPECT_EQ(o.m_left.grid.get_cell(2)->getText(), "Init P3");
    EXPECT_EQ(o.m_right.grid.get_cell(4)->getText(), "Init P5");
    ASSERT_NE(window.organiser_favourites, nullptr);
    auto& strip = *window.organiser_favourites;
    EXPECT_TRUE(strip.isShowing());
    EXPECT_FALSE(strip.getBounds().isEmpty());
    const auto* favourite = program.app().get_favourites()->get(0, false, true, true);
    ASSERT_NE(favourite, nullptr);
    EXPECT_EQ(strip.slot(0, false)->name_button.getButtonText(), favourite->get_name(false, true));

    // Back and again: the same organiser.
    program.click(o.m_organise);
    ASSERT_TRUE(program.wait_until([&] { return !o.isShowing(); }));
    program.click(browser(program).m_organise);
    ASSERT_TRUE(program.wait_until([&] { return o.isShowing(); }));
    EXPECT_EQ(window.organiser.get(), &o);
}

TEST(Browser, ShiftClickingACategoryInTheOrganiserPicksItsColourAndClosingStoresTheList)
{
    Program program;
    open_browser(program);
    program.click(browser(program).m_organise);
    auto& o = organiser(program);
    ASSERT_TRUE(program.wait_until([&] { return o.isShowing(); }));
    EXPECT_FALSE(program.state().has_setting("category_cols"));

    // The third item is category 1; its colour is entry 2 of the list.
    choose(program, o.m_category, "Arp", juce::ModifierKeys::shiftModifier);
    auto* selector = program.find<juce::ColourSelector>();
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->getCurrentColour().getARGB(), 0xFF9D3A9Du);
    EXPECT_EQ(o.m_category.getSelectedItemIndex(), 2);
    EXPECT_EQ(o.m_left.filter_options.category, 1);

    selector->setCurrentColour(juce::Colour(0xFF123456), juce::sendNotification);
    tonvane_test::drain_messages();
    EXPECT_EQ(o.m_category_colours[2].getARGB(), 0xFF123456u);
    // Closing the call-out as a click beside it does (JUCE lets such a click through only after
    // 200 ms of real time).
    auto* box = program.find<juce::CallOutBox>();
    ASSERT_NE(box, nullptr);
    box->dismiss();
    ASSERT_TRUE(program.wait_until([&] { return program.find<juce::ColourSelector>() == nullptr; }));
    const auto stored = program.state().get_setting("category_cols").toString();
    EXPECT_TRUE(stored.startsWith("0,4286578816," + juce::String(0xFF123456u) + ",")) << stored;
    EXPECT_EQ(juce::StringArray::fromTokens(stored, ",", "").size(), 20);
    EXPECT_FALSE(program.state().has_setting("genre_cols"));

    // A click without Shift chooses and opens nothing.
    choose(program, o.m_category, "Ambient");
    EXPECT_EQ(program.find<juce::ColourSelector>(), nullptr);
    EXPECT_EQ(o.m_left.filter_options.category, 0);
}

TEST(Browser, RescanRunsBehindItsProgressWindowWhileTheWindowGoesOn)
{
    Library library(five_patches);
    auto program = library.start();
    auto& p = *program;
    // A fifth patch, and a named pipe that holds the scan until the test opens it: a file that
    // is no patch, which the scan reports.
    const auto late_text = Library::patch_text(p, "Lib Late");
    ASSERT_TRUE(library.folder.getChildFile("Lib Late.xml").replaceWithText(late_text));
    const auto gate = library.folder.getChildFile("Gate.xml");
    ASSERT_EQ(mkfifo(gate.getFullPathName().toRawUTF8(), 0600), 0);
    struct Gate
    {
        juce::File fifo;
        bool opened = false;
        /** False while the scan does not wait on the pipe yet. */
        bool open()
        {
            const int fd = ::open(fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
            if (fd < 0)
                return false;
            ::close(fd);
            return opened = true;
        }
        ~Gate()
        {
            if (!opened)
                open();
        }
    } pipe{ gate };

    open_browser(p);
    auto& b = browser(p);
    choose(p, b.m_mode, "Storage");
    p.click(b.m_db);
    p.click(b.m_path_list.scan_button);
    ASSERT_EQ(p.dialogs().running_progress(), 1);
    EXPECT_EQ(p.dialogs().last()->title, "Scan");

    // The window takes input while the scan waits: a second Rescan does nothing, the toggle
    // works.
    p.click(b.m_path_list.scan_button);
    EXPECT_EQ(p.dialogs().count(tonvane_test::ScriptedDialogs::Kind::progress), 1);
    p.click(b.m_db);
    EXPECT_TRUE(b.m_left.isShowing());
    EXPECT_EQ(p.dialogs().running_progress(), 1);

    ASSERT_TRUE(p.wait_until([&] { return pipe.open(); }));
    ASSERT_TRUE(p.wait_until([&] { return p.dialogs().running_progress() == 0; }));
    EXPECT_TRUE(p.dialogs().last()->message.endsWith("Gate.xml")) << p.dialogs().last()->message;
    // The folder list and the packs follow the scan.
    ASSERT_EQ(b.m_path_list.rows.rows.size(), 1);
    EXPECT_EQ(b.m_path_list.rows.rows[0]->count_label.getText(), "6");
    EXPECT_TRUE(items(b.m_pack).contains("Library (6)")) << items(b.m_pack).joinIntoString("|");
}

TEST(Browser, TheFolderListsPlusOpensInTheProgramsFolderAndAddsTheChosenOne)
{
    Program p;
    open_browser(p);
    auto& b = browser(p);
    choose(p, b.m_mode, "Storage");
    p.click(b.m_db);
    ASSERT_TRUE(b.m_path_list.add_button.isShowing());

    const auto added = tonvane_test::TestHome::current()->folder().getChildFile("More Patches");
    ASSERT_TRUE(added.createDirectory());
    const int rows = b.m_path_list.rows.rows.size();
    p.dialogs().push_files({ added });
    p.click(b.m_path_list.add_button);
    ASSERT_TRUE(p.wait_until([&] { return b.m_path_list.rows.rows.size() > rows; }));
    const auto* request = p.dialogs().last();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->file_request.title, "Select folder to search");
    // Not the folder the program was started from: the program's own documents folder.
    EXPECT_EQ(request->file_request.initial, juce::File(p.app().get_storage_root()));
    EXPECT_NE(request->file_request.initial, juce::File::getCurrentWorkingDirectory());
    EXPECT_EQ(b.m_path_list.rows.rows.getLast()->name_label.getText(), added.getFullPathName());

    // The next one opens where the last one went.
    p.dialogs().push_cancel_files();
    p.click(b.m_path_list.add_button);
    tonvane_test::drain_messages();
    EXPECT_EQ(p.dialogs().last()->file_request.initial, added.getParentDirectory());
}

TEST(Browser, StorageListsNamesWithNumbersByTheirValue)
{
    Library library({ { "Init P10" }, { "Init P2" }, { "Init P100" }, { "Init P1" }, { "bass 3" } });
    auto program = library.start();
    auto& p = *program;
    open_browser(p);
    auto& b = browser(p);
    choose(p, b.m_mode, "Storage");
    EXPECT_EQ(shown_cells(b.m_left),
              juce::StringArray({ "bass 3", "Init P1", "Init P2", "Init P10", "Init P100" }));
    EXPECT_FALSE(b.m_left.empty_hint.isVisible());
}

TEST(Browser, AFolderThatCannotBeReadIsRefusedWithAWord)
{
    Program p;
    open_browser(p);
    auto& b = browser(p);
    choose(p, b.m_mode, "Storage");
    p.click(b.m_db);
    ASSERT_TRUE(b.m_path_list.isShowing());
    const auto gone = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("Unplugged");
    const int rows_before = b.m_path_list.rows.rows.size();
    p.dialogs().push_files({ gone });
    p.click(b.m_path_list.add_button);
    ASSERT_TRUE(
        p.wait_until([&] { return p.dialogs().count(tonvane_test::ScriptedDialogs::Kind::message) > 0; }));
    const auto* said = p.dialogs().last();
    EXPECT_EQ(said->icon, tonvane_test::ScriptedDialogs::Icon::warning);
    EXPECT_EQ(said->title, "Add Folder");
    EXPECT_EQ(said->message, "This folder cannot be read, so it is not added:\n\n" + gone.getFullPathName());
    EXPECT_EQ(b.m_path_list.rows.rows.size(), rows_before);
}

TEST(Browser, AnEmptyStorageAndTheFileViewSayWhatToDo)
{
    Program p; // a fresh home: the database holds nothing
    open_browser(p);
    auto& b = browser(p);
    choose(p, b.m_mode, "Storage");
    auto& pane = b.m_left;
    ASSERT_EQ(pane.view_mode, nep_gui::PresetBrowserSelectionComponent::External);
    EXPECT_TRUE(shown_cells(pane).isEmpty());
    EXPECT_TRUE(pane.empty_hint.isShowing());
    EXPECT_EQ(pane.empty_hint.getText(), nep_gui::PresetBrowserSelectionComponent::empty_database_hint);
    EXPECT_TRUE(pane.empty_hint.getText().contains("\"Scan\""));
    choose(p, b.m_mode, "Internal");
    EXPECT_FALSE(pane.empty_hint.isShowing());

    // The organiser's hint with the file view on the left says what that view does.
    p.click(b.m_organise);
    auto& o = organiser(p);
    ASSERT_TRUE(p.wait_until([&] { return o.isShowing(); }));
    ASSERT_TRUE(p.choose_in_grid(o.m_left.mode_combo, "Files"));
    EXPECT_TRUE(o.m_drag_hint.getText().startsWith("FILES: Highlighting a patch file loads it"))
        << o.m_drag_hint.getText();
    EXPECT_FALSE(o.m_drag_hint.getText().contains("swap"));
}
