// Patch files as the user saves, loads and browses them: a name's extension always says what the
// file holds, a file that is no patch is named for what it is, and the file view and the
// audition list exactly the program's own single-patch files.
#include "app/AppState.h"
#include "derid/DeridZipBank.h"
#include "gui/patches/Audition.h"
#include "gui/patches/Favourites.h"
#include "gui/patches/Presets_UI.h"
#include "midi/files/FileIO.h"
#include "midi/patches/Presets.h"
#include "support/MessageLoop.h"
#include "support/PatchLibrary.h"
#include "support/ProgramPatches.h"
#include "support/ProgramViews.h"

#include <gtest/gtest.h>

using tonvane_test::frames_from_host;
using tonvane_test::Patch_Library;
using tonvane_test::Program;
using tonvane_test::synth_set;
using Kind = tonvane_test::ScriptedDialogs::Kind;

namespace
{
/** The user chose "Don't show this again" for the discard question: loads go on at once. */
Program::Options files_without_question()
{
    // The setting goes in through the options, so it holds from the moment the Program starts. The
    // tests here then need a scripted button just for those loads whose command itself asks
    // something.
    Program::Options o;
    o.settings = { { nep_gui::Presets_UI::ignore_discard_setting, true } };
    return o;
}

// Asks the window for the panel at each call, so callers can go on using it after p.restart()
// without holding a reference from the session before.
nep_gui::Presets_UI& patch_panel_of(Program& p)
{
    return *p.window().get_patch_panel();
}

/** The newest message box, after waiting for one more than `before`. */
const tonvane_test::ScriptedDialogs::Request* next_message_after(Program& p, int before)
{
    // The caller counts the boxes before it clicks. A count taken after the click could already
    // include the new box, and this wait would then run out although the message had come. A
    // timeout gives null, which the tests check with ASSERT_NE.
    if (!p.wait_until([&] { return p.dialogs().count(Kind::message) > before; }))
        return nullptr;
    // Later matches overwrite earlier ones, so the last message in the list wins. The pointer
    // refers to an entry of the dialogs' own list, so callers read it before they cause another
    // request.
    const tonvane_test::ScriptedDialogs::Request* found = nullptr;
    for (auto& r : p.dialogs().requests())
        if (r.kind == Kind::message)
            found = &r;
    return found;
}

/** "Save Patch..." with `typed` picked in the save dialog; the message it gives. */
const tonvane_test::ScriptedDialogs::Request* save_patch_typed(Program& p, const juce::File& typed)
{
    const int before = p.dialogs().count(Kind::message);
    // The answer is queued before the menu entry is chosen, because the save dialog takes its
    // scripted file when it opens.
    p.dialogs().push_files({ typed });
    p.click(patch_panel_of(p).save_button);
    if (!p.choose("Save Patch..."))
        return nullptr;
    // Null thus has two meanings for the caller: the menu had no such entry, or no message
    // followed the save.
    return next_message_after(p, before);
}

/** "Load Patch" with `file` picked in the load dialog; the message it gives. */
const tonvane_test::ScriptedDialogs::Request* load_patch_file(Program& p, const juce::File& file)
{
    // Keeps the box of an earlier step from passing as this load's. After the save in the first
    // test one box is already there, so before is 1 and the wait ends when the count reaches 2.
    const int before = p.dialogs().count(Kind::message);
    p.dialogs().push_files({ file });
    p.click(patch_panel_of(p).load_button);
    if (!p.choose("Load Patch..."))
        return nullptr;
    return next_message_after(p, before);
}

// Unlike next_message_after this does not wait: it is to be called once the dialog has been asked
// for. It gives null when no file dialog was requested at all.
const tonvane_test::ScriptedDialogs::Request* newest_file_request(Program& p)
{
    const tonvane_test::ScriptedDialogs::Request* found = nullptr;
    for (auto& r : p.dialogs().requests())
        if (r.kind == Kind::choose_files)
            found = &r;
    return found;
}

/** The file names a browser's tree lists, in its order. */
juce::StringArray names_listed(juce::FileBrowserComponent& browser)
{
    // A row's unique name is cut after its last slash, so a path ending in "/Everything/Saved.xml"
    // gives "Saved.xml"; a name without a slash stays whole. Rows inside a closed folder are not
    // part of the tree's row count and so are not listed.
    auto& tree = Patch_Library::tree_of(browser);
    juce::StringArray names;
    for (int row = 0; row < tree.getNumRowsInTree(); ++row)
        if (auto* item = tree.getItemOnRow(row))
            names.add(item->getUniqueName().fromLastOccurrenceOf("/", false, false));
    return names;
}

juce::File folder_beside_data(Program& p, const char* name)
{
    // The folder lies next to the storage root and not inside it, so the lists under test hold
    // what the test put there and none of the files the program keeps for itself.
    const auto folder = juce::File(p.app().get_storage_root()).getSiblingFile(name);
    folder.createDirectory();
    return folder;
}
} // namespace

TEST(PatchFiles, APatchSavedUnderASysExNameIsXmlUnderTheXmlNameAndLoadsBack)
{
    Program p(files_without_question());
    const auto folder = folder_beside_data(p, "Mine");
    // The extension is replaced, not added to: the checks below want x.xml and no x.syx, so a file
    // named x.syx.xml would fail them too.
    const auto* saved_message = save_patch_typed(p, folder.getChildFile("x.syx"));
    ASSERT_NE(saved_message, nullptr);
    EXPECT_EQ(saved_message->title, "Save Patch");
    EXPECT_EQ(saved_message->message, "Saved x.xml successfully");
    const auto saved = folder.getChildFile("x.xml");
    EXPECT_FALSE(folder.getChildFile("x.syx").exists());
    ASSERT_TRUE(saved.existsAsFile());
    EXPECT_TRUE(saved.loadFileAsString().startsWith("<?xml"));

    // "Load Patch" offers it and loads it.
    const auto* loaded_message = load_patch_file(p, saved);
    ASSERT_NE(loaded_message, nullptr);
    EXPECT_EQ(loaded_message->title, "Load Patch");
    EXPECT_EQ(loaded_message->message, "Loaded x.xml successfully");
    // Read after the load, so the newest file request is the load dialog's and not that of the
    // save before it.
    const auto* request = newest_file_request(p);
    ASSERT_NE(request, nullptr);
    EXPECT_TRUE(saved.getFileName().matchesWildcard(request->file_request.patterns, true))
        << request->file_request.patterns;
}

TEST(PatchFiles, AFileThatIsNoPatchIsNamedForWhatItHoldsInOneSentence)
{
    Program p(files_without_question());
    const auto folder = folder_beside_data(p, "Mine");
    const juce::uint8 noise[] = { 0x8B, 0xFF, 0x00, 0x3C, 0xE9, 0x12, 0xC3, 0x07 };
    const juce::uint8 sysex[] = { 0xF0, 0x00, 0x20, 0x33, 0x01, 0x7F, 0xF7 };
    // A patch file cut off inside its first element's attributes.
    const juce::uint8 truncated[] = "<Tonvane-DeridPatches-Patch><Patch name=\"Cut";
    struct Case
    {
        const char* file;
        const void* bytes;
        // The length travels with the bytes because they are raw data: noise holds a zero byte in
        // its middle, where a string length would stop. For truncated the caller passes sizeof -
        // 1, which leaves out the zero that ends the literal.
        size_t size;
        const char* message;
    } cases[] = {
        { "noise.syx", noise, sizeof(noise),
          "noise.syx is a binary file, not a patch file of this program." },
        { "dump.syx", sysex, sizeof(sysex), "dump.syx is a SysEx file, not a patch file of this program." },
        { "truncated.xml", truncated, sizeof(truncated) - 1,
          "truncated.xml is not a complete patch file: it ends before its last element." },
    };
    // Taken once before the loop and compared after each case, so a refused file that changed the
    // patch name in the editor shows up in the round that caused it.
    const auto name_before = patch_panel_of(p).get_current_name();
    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile(c.file);
        ASSERT_TRUE(file.replaceWithData(c.bytes, c.size));
        const auto* told = load_patch_file(p, file);
        ASSERT_NE(told, nullptr) << c.file;
        // A load that works gives a message box as well, so the icon and the title are what mark
        // this one as a refusal.
        EXPECT_EQ(told->icon, nep_app::Dialogs::Icon::warning) << c.file;
        EXPECT_EQ(told->title, nep_midi::FileIO::not_patch_title) << c.file;
        EXPECT_EQ(told->message, c.message);
        EXPECT_EQ(patch_panel_of(p).get_current_name(), name_before) << c.file;
    }
}

TEST(PatchFiles, TheAuditionListsExactlyTheProgramsSinglePatchFiles)
{
    Program p(files_without_question());
    const auto folder = folder_beside_data(p, "Everything");
    auto& set = synth_set(p);
    // Every kind of file the program writes, by the program's own writers.
    ASSERT_NE(save_patch_typed(p, folder.getChildFile("Saved.syx")), nullptr); // "Save Patch..."
    // Slot 3 is fetched before its file is copied. The copy keeps the name the program gives it,
    // which the expected list below spells out as Patch_3.xml.
    ASSERT_TRUE(set.get(3, false, true, true) != nullptr);
    ASSERT_TRUE(set.get_slot_file(3).copyFileTo(folder.getChildFile(set.get_slot_file(3).getFileName())));
    // The flag is checked straight after the call with no wait, so the test counts on save_bank
    // having run its callback by the time it returns. The same holds for favourites_written below.
    bool bank_written = false;
    nep_midi::FileIO::save_bank(folder.getChildFile("Bank A.xml").getFullPathName(), nullptr, &set, false, false,
                                0, 128, [&](bool ok) { bank_written = ok; }, false);
    ASSERT_TRUE(bank_written);
    ASSERT_TRUE(nep_tv::Derid::zip_bank::write(set, 0, folder.getChildFile("Bank A.derid")));
    bool favourites_written = false;
    nep_midi::FileIO::save_presets(folder.getChildFile("favourites.xml").getFullPathName(), "Favourites",
                                   p.app().get_favourites(), false, [&](bool ok) { favourites_written = ok; });
    ASSERT_TRUE(favourites_written);
    tonvane_test::drain_messages();

    // The audition's folder is set before the restart, so the new session reads it from its
    // settings and the audition opens on it without anyone picking a folder.
    p.state().set_setting(nep_gui::Audition::path_setting, folder.getFullPathName(), true);
    p.restart();
    // The folder holds five files by now: these two, both Bank A files and favourites.xml. The
    // order counts, because names_listed keeps the order of the tree.
    const juce::StringArray single_patches{ "Patch_3.xml", "Saved.xml" };

    // The audition.
    auto& window = p.window();
    p.click(patch_panel_of(p).audition_button);
    ASSERT_TRUE(p.wait_until([&] { return window.audition != nullptr && window.audition->isShowing(); }, 15000));
    auto& audition = *window.audition;
    auto& tree = Patch_Library::tree_of(*audition.get_browser());
    // Waits for at least two rows, not exactly two. A file that should not be listed then reaches
    // the comparison below, which prints the names, instead of ending here as a bare timeout.
    ASSERT_TRUE(p.wait_until([&] { return tree.getNumRowsInTree() >= 2; }));
    tonvane_test::drain_messages();
    EXPECT_EQ(names_listed(*audition.get_browser()), single_patches);
    // Each is a patch the audition plays.
    for (auto& name : single_patches)
    {
        // Playing is recognised by the host sending more frames, so the count has to be taken
        // before the click that starts it.
        const int before = frames_from_host(p);
        ASSERT_TRUE(Patch_Library::click_file(p, *audition.get_browser(), name)) << name;
        ASSERT_TRUE(p.wait_until([&] { return frames_from_host(p) > before; })) << name;
    }
}

namespace
{
/** Picks `path` in the patch manager's Save or Load menu. */
void through_files_menu(Program& p, bool save, const juce::String& path)
{
    // An ASSERT that fails in here ends this helper alone, and the test that called it runs on.
    // That is also why the helper returns void, which gtest's ASSERT macros need.
    auto& panel = patch_panel_of(p);
    p.click(save ? panel.save_button : panel.load_button);
    ASSERT_TRUE(p.choose_path(path)) << path;
    p.settle();
}

/** Whether the newest load dialog offers `file` among the files it lists. */
bool load_dialog_offers(Program& p, const juce::File& file)
{
    // WildcardFileFilter splits the patterns at semicolons and commas, so a list of several
    // extensions is handled. A missing request counts as not offered.
    const auto* r = newest_file_request(p);
    return r != nullptr && juce::WildcardFileFilter(r->file_request.patterns, "*", "").isFileSuitable(file);
}
} // namespace

TEST(PatchFiles, EachFileTheProgramWritesIsListedWhereItBelongsAndLoadsBack)
{
    Program p(files_without_question());
    const auto folder = folder_beside_data(p, "Written");
    auto& set = synth_set(p);
    ASSERT_NE(set.get(0, false, true, true), nullptr);
    // This name is the mark that travels through the bank files: after each bank load the target
    // slot has to carry it.
    set.get(0, false, true, true)->set_name("First Of A", false);

    // Written through the patch manager's own commands.
    const auto& kinds = tonvane_test::file_commands;
    for (const auto& k : kinds)
    {
        p.dialogs().push_files({ folder.getChildFile(k.typed) });
        through_files_menu(p, true, k.save_path);
        ASSERT_TRUE(p.wait_until([&] { return folder.getChildFile(k.file).existsAsFile(); })) << k.file;
    }
    // The program's own slot file and favourites file, beside them.
    const auto slot_file = set.get_slot_file(3);
    ASSERT_TRUE(slot_file.copyFileTo(folder.getChildFile(slot_file.getFileName())));
    auto& window = p.window();
    p.click(window.sub_panel.favourites_button);
    ASSERT_TRUE(p.wait_until([&] { return window.sub_favourites != nullptr && window.sub_favourites->isShowing(); }));
    // The favourite is stored through the window so that the program writes favourites.xml itself;
    // the test then copies that file into the folder.
    p.click(window.sub_favourites->slot(1, false)->store_button);
    const auto favourites = juce::File(p.app().get_storage_root()).getChildFile("favourites.xml");
    ASSERT_TRUE(p.wait_until([&] { return favourites.existsAsFile(); }));
    ASSERT_TRUE(favourites.copyFileTo(folder.getChildFile("favourites.xml")));
    tonvane_test::drain_messages();

    p.state().set_setting(nep_gui::Audition::path_setting, folder.getFullPathName(), true);
    p.restart();

    // Each file's own load command offers it and reads it back.
    auto& patches = synth_set(p);
    for (const auto& k : kinds)
    {
        SCOPED_TRACE(k.file);
        const auto file = folder.getChildFile(k.file);
        // Counted before any answer is queued or menu opened, so a message that comes while the
        // menu helper settles still counts as new.
        const int told = p.dialogs().count(Kind::message);
        p.dialogs().push_files({ file });
        if (k.asks)
            p.dialogs().push_button(0);
        through_files_menu(p, false, k.load_path);
        EXPECT_TRUE(load_dialog_offers(p, file));
        // A patch loaded into the editor is proved by its message, a bank by the name that turns
        // up in its slot. The bank's name is polled, since the load may finish after the menu
        // helper has returned.
        if (k.into_slot == -1)
        {
            const auto* message = next_message_after(p, told);
            ASSERT_NE(message, nullptr);
            EXPECT_EQ(message->message, juce::String("Loaded ") + k.file + " successfully");
        }
        else
        {
            ASSERT_TRUE(p.wait_until([&] {
                return patches.get(k.into_slot, false, true, false)->get_name(false, true) == "First Of A";
            }));
        }
    }
    // The slot file is not in the command table, but it holds a single patch, so "Load Patch..."
    // has to take it like a saved one.
    const int told = p.dialogs().count(Kind::message);
    p.dialogs().push_files({ folder.getChildFile(slot_file.getFileName()) });
    through_files_menu(p, false, "Load Patch...");
    const auto* message = next_message_after(p, told);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->message, "Loaded " + slot_file.getFileName() + " successfully");

    // The organiser's Files view lists the single patches, and each one plays.
    const juce::StringArray single_patches{ slot_file.getFileName(), "Saved.xml" };
    auto& left = tonvane_test::open_organiser(p).m_left;
    ASSERT_TRUE(p.choose_in_grid(left.mode_combo, "Files"));
    ASSERT_NE(left.file_view, nullptr);
    auto& files = Patch_Library::tree_of(*left.file_view);
    ASSERT_TRUE(p.wait_until([&] { return files.getNumRowsInTree() >= single_patches.size(); }));
    tonvane_test::drain_messages();
    EXPECT_EQ(names_listed(*left.file_view), single_patches);
    for (const auto& name : single_patches)
    {
        const int before = frames_from_host(p);
        ASSERT_TRUE(Patch_Library::click_file(p, *left.file_view, name)) << name;
        ASSERT_TRUE(p.wait_until([&] { return frames_from_host(p) > before; })) << name;
    }
}

TEST(PatchFiles, TheLoadDialogsOfferPatchAndBankFilesButNotTheProgramsOwnOtherFiles)
{
    auto options = files_without_question();
    // With real dialogs the list comes from JUCE's own file browser. All five files below end in
    // .xml, yet the two commands must offer different ones, so wildcard patterns alone could not
    // show this.
    options.real_dialogs = true;
    Program p(options);
    // The data folder as a session leaves it: the database's index and the attribute overrides
    // beside a patch file, a bank file and a patch file cut off.
    const juce::File data(p.app().get_storage_root());
    const std::pair<const char*, const char*> files[] = {
        { "browserdb.xml", "<Patches/>" },
        { "DeridPatches_custom.xml", "<AttributesDB/>" },
        { "Night Pad.xml",
          "<Tonvane-DeridPatches-Patch><Patch name=\"Night Pad\"/></Tonvane-DeridPatches-Patch>" },
        { "Bank Z.xml", "<Tonvane-DeridPatches></Tonvane-DeridPatches>" },
        { "Cut.xml", "<Tonvane-DeridPatches-Patch><Patch" },
    };
    for (const auto& [name, text] : files)
        ASSERT_TRUE(data.getChildFile(name).replaceWithText(text));

    struct Case
    {
        const char* path;
        // Has to be in alphabetical order, as the names found are sorted before the comparison.
        // Cut.xml belongs to the first list although it breaks off, since its outer element is
        // there to be read.
        juce::StringArray offered;
    } cases[] = {
        // A bank file's outer element is one the patch reader takes too.
        { "Load Patch...", { "Bank Z.xml", "Cut.xml", "Night Pad.xml" } },
        { "Load Bank.../Bank A", { "Bank Z.xml" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        p.click(patch_panel_of(p).load_button);
        ASSERT_TRUE(p.choose_path(c.path));
        // Set inside the wait's condition, so after a successful wait it points at the browser of
        // the dialog just opened.
        juce::FileBrowserComponent* browser = nullptr;
        ASSERT_TRUE(
            p.wait_until([&] { return (browser = p.find<juce::FileBrowserComponent>()) != nullptr; }));
        browser->setRoot(data); // the user goes to the data folder
        auto& list = browser->getDisplayComponent()->directoryContentsList;
        // The directory is scanned on a thread of its own. Reading the list before the scan ends
        // could give just some of the files.
        ASSERT_TRUE(p.wait_until([&] { return !list.isStillLoading(); }));
        // Folders are left out because the storage root has subfolders, which a browser shows
        // whatever the filter says about files.
        juce::StringArray listed;
        for (int i = 0; i < list.getNumFiles(); ++i)
            if (const auto f = list.getFile(i); !f.isDirectory())
                listed.add(f.getFileName());
        listed.sort(true);
        EXPECT_EQ(listed, c.offered) << listed.joinIntoString(", ");
        auto* cancel =
            p.find<juce::TextButton>([](juce::TextButton& b) { return b.getButtonText() == "Cancel"; });
        ASSERT_NE(cancel, nullptr);
        // The dialog is closed, and seen to be gone, before the next case. Otherwise the search
        // for a browser there could find this one.
        p.click(*cancel);
        ASSERT_TRUE(p.wait_until([&] { return p.find<juce::FileBrowserComponent>() == nullptr; }));
    }
}
