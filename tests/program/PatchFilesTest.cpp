// Patch files as the user saves, loads and browses them: a name's extension always says what the
// file holds, a file that is no patch is named for what it is, and the file view and the
// audition list exactly the program's own single-patch files.
#include "app/AppState.h"
#include "derid/DeridZipBank.h"
#include "gui/patches/Audition.h"
#include "gui/patches/Presets_UI.h"
#include "midi/files/FileIO.h"
#include "midi/patches/Presets.h"
#include "support/MessageLoop.h"
#include "support/PatchLibrary.h"
#include "support/ProgramPatches.h"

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
    Program::Options o;
    o.settings = { { nep_gui::Presets_UI::ignore_discard_setting, true } };
    return o;
}

nep_gui::Presets_UI& patch_panel_of(Program& p)
{
    return *p.window().get_patch_panel();
}

/** The newest message box, after waiting for one more than `before`. */
const tonvane_test::ScriptedDialogs::Request* next_message_after(Program& p, int before)
{
    if (!p.wait_until([&] { return p.dialogs().count(Kind::message) > before; }))
        return nullptr;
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
    p.dialogs().push_files({ typed });
    p.click(patch_panel_of(p).save_button);
    if (!p.choose("Save Patch..."))
        return nullptr;
    return next_message_after(p, before);
}

/** "Load Patch" with `file` picked in the load dialog; the message it gives. */
const tonvane_test::ScriptedDialogs::Request* load_patch_file(Program& p, const juce::File& file)
{
    const int before = p.dialogs().count(Kind::message);
    p.dialogs().push_files({ file });
    p.click(patch_panel_of(p).load_button);
    if (!p.choose("Load Patch..."))
        return nullptr;
    return next_message_after(p, before);
}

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
    auto& tree = Patch_Library::tree_of(browser);
    juce::StringArray names;
    for (int row = 0; row < tree.getNumRowsInTree(); ++row)
        if (auto* item = tree.getItemOnRow(row))
            names.add(item->getUniqueName().fromLastOccurrenceOf("/", false, false));
    return names;
}

juce::File folder_beside_data(Program& p, const char* name)
{
    const auto folder = juce::File(p.app().get_storage_root()).getSiblingFile(name);
    folder.createDirectory();
    return folder;
}
} // namespace

TEST(PatchFiles, APatchSavedUnderASysExNameIsXmlUnderTheXmlNameAndLoadsBack)
{
    Program p(files_without_question());
    const auto folder = folder_beside_data(p, "Mine");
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
    struct Case
    {
        const char* file;
        const juce::uint8* bytes;
        size_t size;
        const char* message;
    } cases[] = {
        { "noise.syx", noise, sizeof(noise), "noise.syx is a binary file, not a patch file of this program." },
        { "dump.syx", sysex, sizeof(sysex), "dump.syx is a SysEx file, not a patch file of this program." },
    };
    const auto name_before = patch_panel_of(p).get_current_name();
    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile(c.file);
        ASSERT_TRUE(file.replaceWithData(c.bytes, c.size));
        const auto* told = load_patch_file(p, file);
        ASSERT_NE(told, nullptr) << c.file;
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
    ASSERT_TRUE(set.get(3, false, true, true) != nullptr);
    ASSERT_TRUE(set.get_slot_file(3).copyFileTo(folder.getChildFile(set.get_slot_file(3).getFileName())));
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

    p.state().set_setting(nep_gui::Audition::path_setting, folder.getFullPathName(), true);
    p.restart();
    const juce::StringArray single_patches{ "Patch_3.xml", "Saved.xml" };

    // The audition.
    auto& window = p.window();
    p.click(patch_panel_of(p).audition_button);
    ASSERT_TRUE(p.wait_until([&] { return window.audition != nullptr && window.audition->isShowing(); }, 15000));
    auto& audition = *window.audition;
    auto& tree = Patch_Library::tree_of(*audition.get_browser());
    ASSERT_TRUE(p.wait_until([&] { return tree.getNumRowsInTree() >= 2; }));
    tonvane_test::drain_messages();
    EXPECT_EQ(names_listed(*audition.get_browser()), single_patches);
    // Each is a patch the audition plays.
    for (auto& name : single_patches)
    {
        const int before = frames_from_host(p);
        ASSERT_TRUE(Patch_Library::click_file(p, *audition.get_browser(), name)) << name;
        ASSERT_TRUE(p.wait_until([&] { return frames_from_host(p) > before; })) << name;
    }
}
