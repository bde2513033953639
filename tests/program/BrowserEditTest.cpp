// Editing patches in the organiser as a user does it: the panes' context menu (copy, paste,
// rating, rename, upload), a Ctrl+Shift click, user banks saved and read in the storage folder,
// the patch file view, and patches dragged between the panes.
#include "app/AppState.h"
#include "gui/patches/BrowserRules.h"
#include "gui/patches/PaneMenu.h"
#include "gui/patches/Presets_UI.h"
#include "midi/db/BrowserDB.h"
#include "midi/files/FileIO.h"
#include "midi/files/XmlInput.h"
#include "midi/patches/Presets.h"
#include "support/MessageLoop.h"
#include "support/PatchLibrary.h"
#include "support/ProgramPatches.h"
#include "support/ProgramViews.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using tonvane_test::frames_from_host;
using tonvane_test::name_in;
using tonvane_test::Program;
using tonvane_test::synth_set;
using Kind = tonvane_test::ScriptedDialogs::Kind;
using Pane = nep_gui::PresetBrowserSelectionComponent;

using tonvane_test::open_organiser;

namespace
{
/** The name the slot's file on disk holds. */
juce::String name_on_disk(Program& p, int slot)
{
    const auto root = nep_midi::xml_input::parse_root(synth_set(p).get_slot_file(slot));
    const auto* patch = root != nullptr ? root->getFirstChildElement() : nullptr;
    return patch != nullptr ? patch->getStringAttribute("name") : juce::String("(no file)");
}

nep_gui::MyLabel& cell(Pane& pane, int index)
{
    return *pane.grid.get_cell(index);
}

/** Clicks cell `first`, then cell `second` with `how` held (Shift extends, Ctrl adds). */
void pick(Program& p, Pane& pane, int first, int second, juce::ModifierKeys how)
{
    p.click(cell(pane, first));
    p.click(cell(pane, second), how);
}

/** Opens the cell's context menu. */
void right_click(Program& p, Pane& pane, int index)
{
    p.right_click(cell(pane, index));
    ASSERT_TRUE(p.menu_open());
}

const Program::Menu_Item* item(const std::vector<Program::Menu_Item>& items, const juce::String& text)
{
    for (const auto& i : items)
        if (i.text == text)
            return &i;
    return nullptr;
}

juce::StringArray texts(Program& p)
{
    juce::StringArray out;
    for (const auto& t : p.menu_texts())
        out.add(t);
    return out;
}

/** The user-bank folder of the running program. */
juce::File user_folder(Program& p)
{
    return juce::File(p.app().get_storage_root()).getChildFile("user");
}

void choose_mode(Program& p, Pane& pane, const juce::String& mode)
{
    ASSERT_TRUE(p.choose_in_grid(pane.mode_combo, mode)) << mode;
    ASSERT_EQ(pane.mode_combo.getText(), mode);
}

/** Types `text` into the pane's bank name field and commits it. */
void type_bank_name(Program& p, Pane& pane, const juce::String& text)
{
    p.click(pane.bank_name);
    p.key(juce::KeyPress('a', juce::ModifierKeys::commandModifier, 'a'));
    p.type(text);
    p.key(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_EQ(pane.bank_name.getText(), text);
}
} // namespace

TEST(BrowserEdit, TheMenuOfSeveralSelectedCellsCopiesThemAndPasteWritesConsecutiveSlots)
{
    Program p;
    auto& o = open_organiser(p);
    auto& left = o.m_left;
    // Cells 2, 3 and 4 selected: one click, then Shift with a click extends.
    pick(p, left, 2, 4, juce::ModifierKeys::shiftModifier);
    ASSERT_EQ(left.selected_items(), (std::vector<int>{ 2, 3, 4 }));

    // A right click elsewhere acts on the three selected cells.
    right_click(p, left, 9);
    const auto items = p.menu_items();
    const auto shown = texts(p);
    EXPECT_TRUE(shown.contains("Copy selected (3)")) << shown.joinIntoString("|");
    EXPECT_FALSE(shown.contains("Rename..."));
    EXPECT_FALSE(shown.contains("Favourites"));
    ASSERT_NE(item(items, nep_gui::pane_menu::none_rating_text), nullptr);
    EXPECT_TRUE(item(items, nep_gui::pane_menu::none_rating_text)->ticked);
    ASSERT_TRUE(p.choose("Init"));
    EXPECT_TRUE(texts(p).contains("Init selected (3)")) << texts(p).joinIntoString("|");
    p.close_menus();

    right_click(p, left, 9);
    ASSERT_TRUE(p.choose("Copy selected (3)"));
    ASSERT_EQ(o.m_clipboard.size(), 3);
    EXPECT_EQ(o.m_clipboard[0]->get_name(false, true), "Init P3");

    // The clipboard is the panel's: the right pane pastes it from its slot 10 on.
    auto& right = o.m_right;
    right_click(p, right, 10);
    ASSERT_TRUE(p.choose("Paste (3)"));
    for (int slot : { 10, 11, 12 })
    {
        EXPECT_EQ(name_in(p, slot), "Init P" + juce::String(slot - 7));
        EXPECT_EQ(name_on_disk(p, slot), "Init P" + juce::String(slot - 7)) << slot;
    }
    EXPECT_EQ(name_in(p, 13), "Init P14");
    EXPECT_EQ(right.grid.get_cell(10)->getText(), "Init P3");
}

TEST(BrowserEdit, OneCellIsRatedAndRenamedFromItsMenuOrWithCtrlShift)
{
    Program p;
    auto& o = open_organiser(p);
    auto& left = o.m_left;

    right_click(p, left, 5);
    auto shown = texts(p);
    EXPECT_TRUE(shown.contains("Copy: A006: Init P6")) << shown.joinIntoString("|");
    EXPECT_TRUE(shown.contains("Rename..."));
    EXPECT_TRUE(shown.contains("Category: Ambient")); // no category yet: the first name
    ASSERT_TRUE(p.choose("Rating: *"));
    EXPECT_EQ(synth_set(p).get(5, false, true, true)->get_rating(), 0);
    right_click(p, left, 5);
    EXPECT_TRUE(item(p.menu_items(), "Rating: *")->ticked);
    ASSERT_TRUE(p.choose("Rating: None"));
    EXPECT_EQ(synth_set(p).get(5, false, true, true)->get_rating(), -1);

    // The name prompt starts with the patch's name; Ok applies, saves the slot and the patch
    // panel names the slot so.
    p.dialogs().push_texts(0, { "Bright Pad" });
    right_click(p, left, 5);
    ASSERT_TRUE(p.choose("Rename..."));
    const auto* prompt = p.dialogs().last();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->title, "Rename Patch");
    EXPECT_EQ(prompt->message, "Please enter new name");
    ASSERT_EQ(prompt->fields.size(), 1);
    EXPECT_EQ(prompt->fields[0].name, "Patchname");
    EXPECT_EQ(prompt->fields[0].initial, "Init P6");
    EXPECT_GT(prompt->fields[0].max_chars, 0);
    ASSERT_TRUE(p.wait_until([&] { return name_in(p, 5) == "Bright Pad"; }));
    EXPECT_EQ(name_on_disk(p, 5), "Bright Pad");
    EXPECT_EQ(left.grid.get_cell(5)->getText(), "Bright Pad");
    EXPECT_EQ(o.m_right.grid.get_cell(5)->getText(), "Bright Pad"); // the other pane follows
    // The patch panel names the renamed patch when it is loaded.
    auto* panel = p.window().get_patch_panel();
    p.click(cell(left, 5));
    ASSERT_TRUE(p.wait_until([&] { return panel->patch_number_label.getText() == "6"; }));
    EXPECT_EQ(panel->get_current_name(), "Bright Pad");

    // Cancel changes nothing; Ctrl+Shift on a cell renames it too, an empty name included.
    p.dialogs().push_texts(1, { "Not This" });
    right_click(p, left, 5);
    ASSERT_TRUE(p.choose("Rename..."));
    tonvane_test::drain_messages();
    EXPECT_EQ(name_in(p, 5), "Bright Pad");
    p.dialogs().push_texts(0, { "" });
    p.click(cell(left, 7),
            juce::ModifierKeys(juce::ModifierKeys::shiftModifier | juce::ModifierKeys::commandModifier));
    ASSERT_TRUE(p.wait_until([&] { return p.dialogs().last()->fields[0].initial == "Init P8"; }));
    ASSERT_TRUE(p.wait_until([&] { return name_on_disk(p, 7) != "Init P8"; }));
    EXPECT_EQ(name_in(p, 7), "");

    // The same click in the browser of the sub panel only loads the patch.
    p.click(o.m_organise);
    ASSERT_TRUE(p.wait_until([&] { return p.window().browser->isShowing(); }));
    const int asked = p.dialogs().count(Kind::ask_text);
    p.click(cell(p.window().browser->m_left, 9),
            juce::ModifierKeys(juce::ModifierKeys::shiftModifier | juce::ModifierKeys::commandModifier));
    tonvane_test::drain_messages();
    EXPECT_EQ(p.dialogs().count(Kind::ask_text), asked);
}

TEST(BrowserEdit, UploadSelectedSendsThePatchThroughTheBulkTask)
{
    Program p;
    auto& o = open_organiser(p);
    const int before = frames_from_host(p);
    p.dialogs().push_button(0); // the first upload's notice
    p.dialogs().push_button(0); // "Upload"
    right_click(p, o.m_left, 3);
    ASSERT_TRUE(p.choose_path("Upload/Upload selected"));
    ASSERT_TRUE(p.wait_until([&] { return p.dialogs().count(Kind::ask) == 2; }));
    juce::StringArray titles;
    for (const auto& r : p.dialogs().requests())
        titles.add(r.title);
    EXPECT_TRUE(titles.contains("Upload 1 Patches")) << titles.joinIntoString("|");
    ASSERT_TRUE(p.wait_until(
        [&] { return frames_from_host(p) > before && p.dialogs().running_progress() == 0; }, 20000));
    EXPECT_EQ(p.synth().stats().bad_frames_from_host, 0);
}

TEST(BrowserEdit, UserBanksAreSavedUnderANameListedAndReadBack)
{
    Program p;
    auto& o = open_organiser(p);
    auto& right = o.m_right;
    choose_mode(p, right, "User");
    EXPECT_TRUE(right.save_button.isShowing());
    EXPECT_FALSE(right.save_button.isEnabled());   // no name yet
    EXPECT_FALSE(right.delete_button.isEnabled()); // no bank file yet
    EXPECT_EQ(right.grid.get_cell(0)->getText(), "[Empty]");

    // Two synth patches pasted into the user bank, saved as "Live Set".
    pick(p, o.m_left, 20, 21, juce::ModifierKeys::shiftModifier);
    right_click(p, o.m_left, 20);
    ASSERT_TRUE(p.choose("Copy selected (2)"));
    right_click(p, right, 0);
    ASSERT_TRUE(p.choose("Paste (2)"));
    EXPECT_EQ(right.grid.get_cell(1)->getText(), "Init P22");
    type_bank_name(p, right, "Live Set");
    EXPECT_TRUE(right.save_button.isEnabled());
    p.click(right.save_button);
    const auto file = user_folder(p).getChildFile("Live Set.xml");
    ASSERT_TRUE(file.existsAsFile());
    EXPECT_EQ(p.dialogs().last()->title, "Save Bank");
    EXPECT_EQ(p.dialogs().last()->message, "Saved Live Set.xml successfully");
    const auto written = file.loadFileAsString();
    EXPECT_TRUE(written.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Tonvane-UserBank>"))
        << written.substring(0, 80);
    EXPECT_TRUE(written.contains("name=\"Init P22\""));
    EXPECT_EQ(right.user_bank_combo.getText(), "Live Set");
    EXPECT_TRUE(right.delete_button.isEnabled());

    // A changed bank in memory comes back as saved when the bank is chosen again.
    right_click(p, right, 0);
    ASSERT_TRUE(p.choose("Init selected"));
    EXPECT_EQ(right.grid.get_cell(0)->getText(), "[Empty]");
    choose_mode(p, right, "Internal");
    choose_mode(p, right, "User");
    ASSERT_TRUE(p.wait_until([&] { return right.grid.get_cell(0)->getText() == "Init P21"; }));

    // Files that cannot be read are reported; the bank, its name and Save stay as they were.
    ASSERT_TRUE(user_folder(p).getChildFile("Broken.xml").replaceWithText("not a bank"));
    ASSERT_TRUE(user_folder(p)
                    .getChildFile("Foreign.xml")
                    .replaceWithText("<Tonvane-Other><Patch index=\"0\" name=\"X\"/></Tonvane-Other>"));
    choose_mode(p, right, "Internal");
    choose_mode(p, right, "User"); // lists the banks again
    tonvane_test::drain_messages();
    struct Case
    {
        const char* bank;
        const char* title;
        juce::String message;
    } cases[] = {
        { "Broken", "Not a Patch File",
          user_folder(p).getChildFile("Broken.xml").getFullPathName() + " is a text file, not a patch file" },
        { "Foreign", "Invalid Patch File",
          user_folder(p).getChildFile("Foreign.xml").getFullPathName() + " (UserBank)" },
    };
    for (const auto& c : cases)
    {
        const int messages = p.dialogs().count(Kind::message);
        ASSERT_TRUE(p.choose_in_grid(right.user_bank_combo, c.bank)) << c.bank;
        ASSERT_TRUE(p.wait_until([&] { return p.dialogs().count(Kind::message) > messages; })) << c.bank;
        EXPECT_EQ(p.dialogs().last()->title, c.title);
        EXPECT_TRUE(p.dialogs().last()->message.startsWith(c.message)) << p.dialogs().last()->message;
        EXPECT_EQ(right.grid.get_cell(0)->getText(), "Init P21");
        EXPECT_EQ(right.bank_name.getText(), "Live Set");
        EXPECT_TRUE(right.save_button.isEnabled());
    }

    // A file that cannot be written: the name of a folder.
    ASSERT_TRUE(user_folder(p).getChildFile("Blocked.xml").getChildFile("inside").create());
    type_bank_name(p, right, "Blocked");
    p.click(right.save_button);
    EXPECT_EQ(p.dialogs().last()->title, "Cannot open for writing");
    EXPECT_EQ(p.dialogs().last()->message, user_folder(p).getChildFile("Blocked.xml").getFullPathName());
}

TEST(BrowserEdit, ABankNameAFileCannotHoldIsShownAsStoredAndExportSaysWhyItIsOff)
{
    Program p;
    auto& o = open_organiser(p);
    auto& right = o.m_right;
    choose_mode(p, right, "User");

    // "Export" has nowhere to go in this program: off, and its tip says so.
    ASSERT_TRUE(right.export_button.isShowing());
    EXPECT_FALSE(right.export_button.isEnabled());
    EXPECT_EQ(right.export_button.getTooltip(),
              "This program has no bank export; Save keeps the bank as a file");

    type_bank_name(p, right, "What? <Now>");
    p.click(right.save_button);
    const auto file = user_folder(p).getChildFile("What Now.xml");
    ASSERT_TRUE(file.existsAsFile());
    EXPECT_EQ(user_folder(p).getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1);
    EXPECT_EQ(p.dialogs().last()->message, "Saved What Now.xml successfully");
    // The name field, the list and the file agree.
    ASSERT_TRUE(p.wait_until([&] { return right.user_bank_combo.getText() == "What Now"; }));
    EXPECT_EQ(right.bank_name.getText(), "What Now");
    EXPECT_EQ(right.user_bank_combo.getNumItems(), 1);
    EXPECT_EQ(right.user_bank_combo.getItemText(0), "What Now");
    EXPECT_TRUE(right.save_button.isEnabled());

    p.restart();
    auto& again = open_organiser(p).m_right;
    choose_mode(p, again, "User");
    ASSERT_TRUE(p.wait_until([&] { return again.bank_name.getText() == "What Now"; }));
    EXPECT_EQ(again.user_bank_combo.getText(), "What Now");
}

TEST(BrowserEdit, BankNamesThatLeaveTheFolderAreRefusedAndDeletingTheLastBankDisablesDelete)
{
    Program p;
    auto& o = open_organiser(p);
    auto& right = o.m_right;
    choose_mode(p, right, "User");
    const auto favourites = juce::File(p.app().get_storage_root()).getChildFile("favourites.xml");
    const bool had_favourites = favourites.existsAsFile();
    const auto before = favourites.loadFileAsString();

    for (const juce::String name : { "../favourites", "a/b", "..", "sub\\bank" })
    {
        type_bank_name(p, right, name);
        p.click(right.save_button);
        EXPECT_EQ(p.dialogs().last()->title, "Save Bank");
        EXPECT_EQ(p.dialogs().last()->message, "Invalid bank name: " + name);
    }
    EXPECT_EQ(favourites.existsAsFile(), had_favourites);
    EXPECT_EQ(favourites.loadFileAsString(), before);
    for (const auto& f : user_folder(p).findChildFiles(juce::File::findFilesAndDirectories, true, "*",
                                                       juce::File::FollowSymlinks::no))
        ADD_FAILURE() << f.getFullPathName();

    // The patch panel stores into the organiser's user bank, whose right pane writes it under
    // its name field's text, "Bank 1" while that is empty.
    auto* panel = p.window().get_patch_panel();
    type_bank_name(p, right, "Second");
    p.click(o.m_organise); // the patch panel works on the synth page
    ASSERT_TRUE(p.wait_until([&] { return !o.isShowing() && panel->store_button.isEnabled(); }));
    p.click(panel->store_button);
    ASSERT_TRUE(p.menu_open());
    ASSERT_TRUE(p.choose("User"));
    const auto user_items = texts(p);
    ASSERT_FALSE(user_items.isEmpty());
    p.dialogs().push_texts(0, { "Stored Here" });
    ASSERT_TRUE(p.choose(user_items[2]));
    const auto second = user_folder(p).getChildFile("Second.xml");
    ASSERT_TRUE(p.wait_until([&] { return second.existsAsFile(); }));
    EXPECT_TRUE(second.loadFileAsString().contains("name=\"Stored Here\""));
    EXPECT_EQ(o.m_user_bank->get(2, false, true, true)->get_name(false, true), "Stored Here");
    p.click(p.window().browser->m_organise);
    ASSERT_TRUE(p.wait_until([&] { return o.isShowing(); }));
    choose_mode(p, right, "Internal");
    choose_mode(p, right, "User"); // lists the new file
    EXPECT_EQ(right.user_bank_combo.getText(), "Second");

    // Deleting asks first; Cancel keeps the file, Ok deletes it and the list empties.
    p.dialogs().push_button(1);
    p.click(right.delete_button);
    EXPECT_EQ(p.dialogs().last()->title, "Delete Bank");
    EXPECT_EQ(p.dialogs().last()->message, "Do you wish to erase bank: Second?");
    tonvane_test::drain_messages();
    EXPECT_TRUE(user_folder(p).getChildFile("Second.xml").existsAsFile());
    p.dialogs().push_button(0);
    p.click(right.delete_button);
    ASSERT_TRUE(p.wait_until([&] { return !user_folder(p).getChildFile("Second.xml").existsAsFile(); }));
    EXPECT_FALSE(right.delete_button.isEnabled());
    EXPECT_EQ(right.user_bank_combo.getNumItems(), 0);
}

namespace
{
/** Where `to`'s centre lies in `from`'s coordinates. */
juce::Point<int> centre_of(juce::Component& to, juce::Component& from)
{
    return from.getLocalPoint(&to, to.getLocalBounds().getCentre());
}

/** Drags cell `from` of `source` onto cell `to` of `target` with `mods` held. */
void drag_cell(Program& p, Pane& source, int from, Pane& target, int to, juce::ModifierKeys mods = {})
{
    ASSERT_TRUE(p.drag_and_drop(cell(source, from), cell(target, to), {}, mods));
}
} // namespace

TEST(BrowserEdit, CellsDraggedBetweenThePanesSwapOrInsertAndEscapeCancels)
{
    Program p;
    auto& o = open_organiser(p);
    auto& left = o.m_left;
    auto& right = o.m_right;
    EXPECT_EQ(cell(left, 3).drag_description, "PresetBrowser");
    EXPECT_EQ(cell(right, 3).drag_description, "PresetOrganiser");

    // No key: the two slots change places, and both are saved.
    p.click(cell(left, 3));
    drag_cell(p, left, 3, right, 9);
    EXPECT_EQ(name_in(p, 3), "Init P10");
    EXPECT_EQ(name_in(p, 9), "Init P4");
    EXPECT_EQ(name_on_disk(p, 3), "Init P10");
    EXPECT_EQ(name_on_disk(p, 9), "Init P4");
    EXPECT_EQ(right.grid.get_cell(9)->getText(), "Init P4");
    EXPECT_EQ(right.selected_items(), (std::vector<int>{ 9 }));

    // Ctrl inserts: slots 20 and 21 land in 5 and 6, 5 ... 19 move on by two.
    pick(p, left, 20, 21, juce::ModifierKeys::shiftModifier);
    drag_cell(p, left, 20, right, 5, juce::ModifierKeys::commandModifier);
    EXPECT_EQ(name_in(p, 5), "Init P21");
    EXPECT_EQ(name_in(p, 6), "Init P22");
    EXPECT_EQ(name_in(p, 7), "Init P6");
    EXPECT_EQ(name_in(p, 21), "Init P20");
    EXPECT_EQ(name_in(p, 22), "Init P23");
    EXPECT_EQ(name_on_disk(p, 21), "Init P20");

    // Escape during the drag drops nothing.
    p.click(cell(left, 40));
    auto& c = cell(left, 40);
    const auto target = centre_of(cell(right, 50), c);
    p.press_and_move(c, c.getLocalBounds().getCentre(), target, {}, 6);
    ASSERT_TRUE(o.isDragAndDropActive());
    p.key(juce::KeyPress(juce::KeyPress::escapeKey));
    p.release(c, target);
    EXPECT_EQ(name_in(p, 40), "Init P41");
    EXPECT_EQ(name_in(p, 50), "Init P51");

    // With the left pane filtered the right pane's cells cannot be dragged.
    ASSERT_TRUE(p.choose_in_grid(o.m_category, "Ambient"));
    EXPECT_EQ(cell(right, 3).drag_description, "");
    EXPECT_EQ(cell(left, 0).drag_description, "PresetBrowser");
}

TEST(BrowserEdit, ADropFromTheUserPaneCopiesIntoTheSynthsSlotsWithOrWithoutShift)
{
    Program p;
    auto& o = open_organiser(p);
    auto& left = o.m_left;
    auto& right = o.m_right;
    choose_mode(p, right, "User");
    // Two patches in the user bank, renamed there.
    for (int i : { 0, 1 })
    {
        p.dialogs().push_texts(0, { "User " + juce::String(i) });
        right_click(p, right, i);
        ASSERT_TRUE(p.choose("Rename..."));
        ASSERT_TRUE(
            p.wait_until([&] { return right.grid.get_cell(i)->getText() == "User " + juce::String(i); }));
    }
    EXPECT_EQ(name_in(p, 0), "Init P1"); // a user bank slot is not the synth's
    // The hint says a copy over an init patch asks nothing, and none of these drops asks.
    EXPECT_TRUE(o.m_drag_hint.getText().contains(
        "a copy replaces init patches at once, named ones after a question"));
    const int asked = p.dialogs().count(Kind::ask);

    struct Case
    {
        juce::ModifierKeys keys;
        int item;
    } cases[] = { { {}, 4 }, { juce::ModifierKeys::shiftModifier, 6 } };
    for (const auto& c : cases)
    {
        p.click(cell(right, 1));
        ASSERT_TRUE(p.drag_and_drop(cell(right, 1), cell(left, c.item), {}, c.keys));
        EXPECT_EQ(name_in(p, c.item), "User 1");
        EXPECT_EQ(name_on_disk(p, c.item), "User 1");
        EXPECT_EQ(right.grid.get_cell(1)->getText(), "User 1"); // copied, not swapped
        EXPECT_EQ(name_in(p, c.item + 1), "Init P" + juce::String(c.item + 2));
    }
    EXPECT_EQ(p.dialogs().count(Kind::ask), asked);

    // A drop on the control row or beyond the panes does nothing.
    const auto stamp = name_in(p, 0);
    for (const auto at : { o.getLocalPoint(&left.mode_combo, juce::Point<int>(5, 5)), juce::Point<int>(-10, -10) })
        ASSERT_TRUE(p.drag_and_drop(cell(right, 1), o, at));
    EXPECT_EQ(name_in(p, 0), stamp);
}

TEST(BrowserEdit, ADragFromTheUserBankOverANamedSlotAsksAndCancelLeavesBoth)
{
    Program p;
    auto& o = open_organiser(p);
    auto& left = o.m_left;
    auto& right = o.m_right;
    EXPECT_TRUE(o.m_drag_hint.getText().contains("Normal operation is swap"));
    choose_mode(p, right, "User");
    // The hint over the pair says what a drop between them does.
    EXPECT_EQ(o.m_drag_hint.getText(), nep_gui::browser_rules::drag_hint(Pane::Internal, Pane::User, "CTRL"));
    EXPECT_TRUE(o.m_drag_hint.getText().contains(
        "Between Internal and User a copy replaces init patches at once, named ones after a question"));

    // A patch of the user bank, and a named patch in the synth's slot 4.
    p.dialogs().push_texts(0, { "From User" });
    right_click(p, right, 1);
    ASSERT_TRUE(p.choose("Rename..."));
    ASSERT_TRUE(p.wait_until([&] { return right.grid.get_cell(1)->getText() == "From User"; }));
    p.dialogs().push_texts(0, { "Kept Lead" });
    right_click(p, left, 4);
    ASSERT_TRUE(p.choose("Rename..."));
    ASSERT_TRUE(p.wait_until([&] { return name_in(p, 4) == "Kept Lead"; }));
    const int questions = p.dialogs().count(Kind::ask);

    // Cancel, then Escape: both slots stay as they were, in the store and on disk.
    for (bool escape : { false, true })
    {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        if (escape)
            p.dialogs().push_escape();
        else
            p.dialogs().push_button(1);
        p.click(cell(right, 1));
        drag_cell(p, right, 1, left, 4);
        p.settle();
        ASSERT_EQ(p.dialogs().count(Kind::ask), questions + (escape ? 2 : 1));
        EXPECT_EQ(p.dialogs().last()->title, "Copy Patch");
        EXPECT_EQ(p.dialogs().last()->message, "This copy overwrites the patch \"Kept Lead\" in Internal.");
        EXPECT_EQ(name_in(p, 4), "Kept Lead");
        EXPECT_EQ(name_on_disk(p, 4), "Kept Lead");
        EXPECT_TRUE(left.grid.get_cell(4)->getText().contains("Kept Lead"));
        EXPECT_EQ(right.grid.get_cell(1)->getText(), "From User");
    }

    // "Overwrite" copies.
    p.dialogs().push_button(0);
    p.click(cell(right, 1));
    drag_cell(p, right, 1, left, 4);
    p.settle();
    EXPECT_EQ(name_in(p, 4), "From User");
    EXPECT_EQ(name_on_disk(p, 4), "From User");
    EXPECT_EQ(right.grid.get_cell(1)->getText(), "From User");
}

namespace
{
juce::FileTreeComponent& tree_of(Pane& pane)
{
    return tonvane_test::Patch_Library::tree_of(*pane.file_view);
}

bool click_file(Program& p, Pane& pane, const juce::String& name)
{
    return tonvane_test::Patch_Library::click_file(p, *pane.file_view, name);
}
} // namespace

TEST(BrowserEdit, TheFilesViewAuditionsPatchFilesAndTransfersOneIntoASlot)
{
    Program p;
    const auto folder = juce::File(p.app().get_storage_root()).getSiblingFile("Auditions");
    tonvane_test::Patch_Library::write_patch_files(p, folder);
    p.state().set_setting("audition_path", folder.getFullPathName(), true);
    p.restart();

    auto& o = open_organiser(p);
    auto& left = o.m_left;
    EXPECT_EQ(left.file_view, nullptr); // no scanning thread before the view is asked for
    choose_mode(p, left, "Files");
    ASSERT_NE(left.file_view, nullptr);
    EXPECT_TRUE(left.file_view->isShowing());
    EXPECT_FALSE(left.grid.isVisible());
    EXPECT_TRUE(left.transfer_button.isShowing());
    EXPECT_EQ(left.file_view->getRoot(), folder);
    auto& tree = tree_of(left);
    ASSERT_TRUE(p.wait_until([&] { return tree.getNumRowsInTree() == 3; })) << tree.getNumRowsInTree();

    struct Case
    {
        const char* file;
        const char* name;
    } cases[] = { { "A Pad.xml", "File Pad" }, { "B Lead.syx", "Dump Lead" } };
    for (const auto& c : cases)
    {
        const int before = frames_from_host(p);
        ASSERT_TRUE(click_file(p, left, c.file)) << c.file;
        ASSERT_TRUE(p.wait_until([&] { return frames_from_host(p) > before; })) << c.file;
        EXPECT_EQ(synth_set(p).get_temp_preset(0)->get_name(false, true), c.name);
        EXPECT_EQ(p.synth().stats().bad_frames_from_host, 0);
    }

    // ">>" aims at the slot last picked in the right pane; Cancel leaves it, Ok replaces it.
    p.click(cell(o.m_right, 12));
    EXPECT_EQ(left.selected_slot, 12);
    p.dialogs().push_button(1);
    const int asked = p.dialogs().count(Kind::ask);
    p.click(left.transfer_button);
    ASSERT_EQ(p.dialogs().count(Kind::ask), asked + 1);
    EXPECT_EQ(p.dialogs().last()->title, "Transfer");
    EXPECT_EQ(p.dialogs().last()->message, "Replace the contents of: A013: Init P13 with Dump Lead?");
    tonvane_test::drain_messages();
    EXPECT_EQ(name_in(p, 12), "Init P13");
    p.dialogs().push_button(0);
    p.click(left.transfer_button);
    ASSERT_TRUE(p.wait_until([&] { return name_in(p, 12) == "Dump Lead"; }));
    EXPECT_EQ(name_on_disk(p, 12), "Dump Lead");
    EXPECT_EQ(o.m_right.grid.get_cell(12)->getText(), "Dump Lead");

    // A highlighted folder becomes the folder the view opens in.
    ASSERT_TRUE(click_file(p, left, "More"));
    EXPECT_EQ(p.state().get_setting("audition_path").toString(),
              folder.getChildFile("More").getFullPathName());
}

TEST(BrowserEdit, AttributesGoToThePatchesOrTheDatabaseAndAPasteStopsAtTheSetsEnd)
{
    tonvane_test::Patch_Library library({ { "Lib Bass", -1, 4, 4 }, { "Lib Pad", -1, 4, 2 } });
    auto program = library.start();
    auto& p = *program;
    auto& o = open_organiser(p);
    auto& left = o.m_left;
    auto& set = synth_set(p);

    // Two slots of one name: rating one cell rates both, rating two cells rates just those.
    for (int slot : { 30, 31 })
    {
        p.dialogs().push_texts(0, { "Twin" });
        right_click(p, left, slot);
        ASSERT_TRUE(p.choose("Rename..."));
        ASSERT_TRUE(p.wait_until([&] { return name_in(p, slot) == "Twin"; }));
    }
    right_click(p, left, 30);
    ASSERT_TRUE(p.choose("Rating: ***"));
    EXPECT_EQ(set.get(30, false, true, true)->get_rating(), 2);
    EXPECT_EQ(set.get(31, false, true, true)->get_rating(), 2);
    pick(p, left, 40, 41, juce::ModifierKeys::commandModifier);
    right_click(p, left, 30);
    ASSERT_TRUE(p.choose("Rating: *****"));
    EXPECT_EQ(set.get(30, false, true, true)->get_rating(), 2);
    EXPECT_EQ(set.get(40, false, true, true)->get_rating(), 4);
    EXPECT_EQ(set.get(41, false, true, true)->get_rating(), 4);
    // A category from the menu goes to the patch.
    right_click(p, left, 50);
    ASSERT_TRUE(p.choose_path("Category: Ambient/Bass"));
    EXPECT_EQ(left.get_attribute(nep_app::BrowserDB_Interface::custom_category_attrib, 50, true), 2);

    // In the External view the attributes go to the database's entries.
    ASSERT_TRUE(p.choose_in_grid(left.mode_combo, "External"));
    ASSERT_EQ(left.get_cell_texts()[0], "Lib Bass");
    p.click(cell(left, 0));
    ASSERT_TRUE(p.wait_until([&] { return left.loaded_entry_name == tonvane_test::Patch_Library::key(0); }));
    right_click(p, left, 0);
    const auto shown = texts(p);
    EXPECT_FALSE(shown.contains("Rename...") && item(p.menu_items(), "Rename...")->enabled);
    ASSERT_TRUE(p.choose_path("Genre: House/Trance"));
    auto* db = p.app().get_browser_db();
    EXPECT_EQ(db->get_genre(tonvane_test::Patch_Library::key(0)), 9);
    right_click(p, left, 1);
    ASSERT_TRUE(p.choose("Rating: None"));
    EXPECT_EQ(db->get_custom_attribute(nep_app::BrowserDB_Interface::rating_attrib,
                                       tonvane_test::Patch_Library::key(1)),
              -1);

    // Three patches pasted onto the set's second-to-last slot: two are written.
    ASSERT_TRUE(p.choose_in_grid(left.mode_combo, "Internal"));
    pick(p, left, 2, 4, juce::ModifierKeys::shiftModifier);
    right_click(p, left, 2);
    ASSERT_TRUE(p.choose("Copy selected (3)"));
    auto& right = o.m_right;
    ASSERT_TRUE(p.choose_in_grid(right.bank_combo, "H"));
    ASSERT_EQ(right.get_listed_slots().back(), 1023);
    right_click(p, right, 126);
    ASSERT_TRUE(p.choose("Paste (3)"));
    EXPECT_EQ(name_in(p, 1022), "Init P3");
    EXPECT_EQ(name_in(p, 1023), "Init P4");
    EXPECT_EQ(set.size(), 1024);
}

TEST(BrowserEdit, InitSelectedResetsTheChosenSlotsAndAUserPatchIsStoredAsAFavourite)
{
    Program p;
    auto& o = open_organiser(p);
    auto& left = o.m_left;

    // Two chosen cells of the synth set: the bulk task initialises just those slots.
    pick(p, left, 6, 8, juce::ModifierKeys::commandModifier);
    p.dialogs().push_button(0); // Ok to the question about the edited patch, when it is asked
    right_click(p, left, 6);
    ASSERT_TRUE(p.choose_path("Init/Init selected (2)"));
    ASSERT_TRUE(
        p.wait_until([&] { return name_in(p, 6) == "Init Patch" && name_in(p, 8) == "Init Patch"; }, 20000));
    ASSERT_TRUE(p.wait_until([&] { return p.dialogs().running_progress() == 0; }, 20000));
    EXPECT_EQ(name_in(p, 7), "Init P8");
    EXPECT_EQ(name_on_disk(p, 8), "Init Patch");
    EXPECT_EQ(left.grid.get_cell(6)->getText(), "Init Patch");
    p.dialogs().clear(); // the Ok above stays unused when no edit was pending

    // A cell of the user bank goes to the favourite the menu names, and the favourites file.
    auto& right = o.m_right;
    choose_mode(p, right, "User");
    p.dialogs().push_texts(0, { "Kept Pad" });
    right_click(p, right, 3);
    ASSERT_TRUE(p.choose("Rename..."));
    ASSERT_TRUE(p.wait_until([&] { return right.grid.get_cell(3)->getText() == "Kept Pad"; }));
    auto* favourites = p.app().get_favourites();
    ASSERT_NE(favourites, nullptr);
    const auto first =
        "Store to favourite 1: " + favourites->get(0, false, true, true)->get_name(false, true);
    right_click(p, right, 3);
    ASSERT_TRUE(p.choose_path("Favourites/" + first));
    EXPECT_EQ(favourites->get(0, false, true, true)->get_name(false, true), "Kept Pad");
    const auto file = juce::File(p.app().get_storage_root()).getChildFile("favourites.xml");
    EXPECT_TRUE(file.loadFileAsString().contains("name=\"Kept Pad\""));
    EXPECT_EQ(name_in(p, 3), "Init P4"); // the synth's slot is not the user bank's
}

TEST(BrowserEdit, ADropOntoAFilteredLeftPaneIsRefused)
{
    // A filtered list has no slot under each cell: a cell dragged onto another changes no slot.
    const std::pair<const char*, std::function<void(Program&, nep_gui::PresetBrowser&)>> filters[] = {
        { "category", [](Program& p, nep_gui::PresetBrowser& o) { EXPECT_TRUE(p.choose_in_grid(o.m_category, "Ambient")); } },
        { "search",
          [](Program& p, nep_gui::PresetBrowser& o) {
              p.click(o.m_filter);
              p.type("p1");
              p.key(juce::KeyPress(juce::KeyPress::returnKey));
          } },
    };
    for (const auto& [what, filter] : filters)
    {
        SCOPED_TRACE(what);
        Program p;
        auto& o = open_organiser(p);
        auto& left = o.m_left;
        filter(p, o);
        const auto shown = left.get_cell_texts().joinIntoString("|");
        ASSERT_GE(left.get_cell_texts().size(), 2);
        p.click(cell(left, 0));
        ASSERT_TRUE(p.drag_and_drop(cell(left, 0), cell(left, 1)));
        EXPECT_EQ(left.get_cell_texts().joinIntoString("|"), shown);
        for (int slot : { 0, 1 })
            EXPECT_EQ(name_in(p, slot), "Init P" + juce::String(slot + 1));
    }
}

TEST(BrowserEdit, TheUserBankAndColoursKeptFromBeforeAreTheOrganisersBeforeItFirstShows)
{
    Program p;
    // A bank file and a category colour kept from an earlier session.
    ASSERT_TRUE(user_folder(p).createDirectory());
    ASSERT_TRUE(user_folder(p).getChildFile("Kept.xml").replaceWithText(
        "<Tonvane-UserBank><Patch index=\"1\" name=\"Kept One\"/></Tonvane-UserBank>"));
    p.state().set_setting("category_cols", "0,4286578816," + juce::String(0xFF123456u), true);
    p.restart();
    ASSERT_EQ(p.window().organiser, nullptr);

    // The patch panel stores into the bank read at start, and the bank's own file takes it.
    auto* panel = p.window().get_patch_panel();
    ASSERT_TRUE(p.wait_until([&] { return panel->store_button.isEnabled(); }));
    p.click(panel->store_button);
    ASSERT_TRUE(p.menu_open());
    ASSERT_TRUE(p.choose("User"));
    const auto user_items = texts(p);
    ASSERT_GT(user_items.size(), 2);
    EXPECT_TRUE(user_items[1].endsWith(": Kept One")) << user_items[1];
    p.dialogs().push_texts(0, { "Early" });
    ASSERT_TRUE(p.choose(user_items[2]));
    const auto kept = user_folder(p).getChildFile("Kept.xml");
    ASSERT_TRUE(p.wait_until([&] { return kept.loadFileAsString().contains("name=\"Early\""); }));
    EXPECT_TRUE(kept.loadFileAsString().contains("name=\"Kept One\""));
    EXPECT_FALSE(user_folder(p).getChildFile("Bank 1.xml").exists());
    EXPECT_EQ(p.window().organiser, nullptr);

    // On its first show the organiser names the bank, lists both patches and keeps the colour.
    auto& o = open_organiser(p);
    auto& right = o.m_right;
    EXPECT_EQ(right.bank_name.getText(), "Kept");
    EXPECT_TRUE(right.save_button.isEnabled());
    choose_mode(p, right, "User");
    EXPECT_EQ(right.user_bank_combo.getText(), "Kept");
    ASSERT_TRUE(p.wait_until([&] { return right.grid.get_cell(2)->getText() == "Early"; }));
    EXPECT_EQ(right.grid.get_cell(1)->getText(), "Kept One");
    EXPECT_EQ(o.m_category_colours[2].getARGB(), 0xFF123456u);
}

TEST(BrowserEdit, AStoreIntoAnUnnamedUserBankWritesBank1AndARootInCapitalsLoads)
{
    Program p;
    auto& o = open_organiser(p);
    auto& right = o.m_right;
    choose_mode(p, right, "User");
    ASSERT_EQ(right.bank_name.getText(), ""); // no bank file yet, so no name

    // The patch panel's store into the user bank, with the name field empty.
    auto* panel = p.window().get_patch_panel();
    p.click(o.m_organise);
    ASSERT_TRUE(p.wait_until([&] { return !o.isShowing() && panel->store_button.isEnabled(); }));
    p.click(panel->store_button);
    ASSERT_TRUE(p.menu_open());
    ASSERT_TRUE(p.choose("User"));
    const auto user_items = texts(p);
    ASSERT_GT(user_items.size(), 1);
    p.dialogs().push_texts(0, { "Unnamed" });
    ASSERT_TRUE(p.choose(user_items[1]));
    const auto bank1 = user_folder(p).getChildFile("Bank 1.xml");
    ASSERT_TRUE(p.wait_until([&] { return bank1.existsAsFile(); }));
    EXPECT_TRUE(bank1.loadFileAsString().contains("name=\"Unnamed\""));

    // A bank file written by hand with its root element in capitals is read.
    ASSERT_TRUE(
        user_folder(p)
            .getChildFile("Caps.xml")
            .replaceWithText("<TONVANE-USERBANK><Patch index=\"4\" name=\"Shouted\"/></TONVANE-USERBANK>"));
    p.click(p.window().browser->m_organise);
    ASSERT_TRUE(p.wait_until([&] { return o.isShowing(); }));
    choose_mode(p, right, "Internal");
    choose_mode(p, right, "User"); // lists the new files
    ASSERT_TRUE(p.choose_in_grid(right.user_bank_combo, "Caps"));
    ASSERT_TRUE(p.wait_until([&] { return right.grid.get_cell(4)->getText() == "Shouted"; }));
    EXPECT_EQ(right.bank_name.getText(), "Caps");
}

TEST(BrowserEdit, TheOrganisersPanesShowTheirCellsInOneFontThatFitsBoth)
{
    Program p;
    auto& o = open_organiser(p);
    auto& left = o.m_left;
    auto& right = o.m_right;
    choose_mode(p, right, "User");
    ASSERT_TRUE(p.wait_until([&] { return cell(right, 0).getText().contains("[Empty]"); }));
    p.settle();
    // The Internal pane's "Init" and the User pane's "[Empty]" read at one size, and every
    // cell's text fits its cell at that size.
    EXPECT_EQ(cell(left, 0).getFont().getHeight(), cell(right, 0).getFont().getHeight());
    for (auto* pane : { &left, &right })
        for (int i = 0; i < pane->grid.get_cell_count(); ++i)
            if (auto* c = pane->grid.get_cell(i); c != nullptr && c->isShowing() && c->getText().isNotEmpty())
            {
                const auto fit = nep_gui::TonvaneLookAndFeel::label_text_fit(*c, c->getText(), c->getFont());
                EXPECT_EQ(fit.font.getHeight(), c->getFont().getHeight()) << c->getText();
            }
}
