// Bank files, folders of patch files, the whole-state file and named set files.
#include "midi/files/FileIO.h"

#include "support/FileTestSupport.h"
#include "support/MessageLoop.h"
#include "support/PresetFixtures.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

using nep_midi::FileIO;
using tonvane_test::drain_messages;
using tonvane_test::Preset_Fixture;
using tonvane_test::Recorder;
using tonvane_test::ScriptedDialogs;
using tonvane_test::test_folder;
using tonvane_test::write;
using Kind = ScriptedDialogs::Kind;

namespace
{
// Each slot gets the prefix plus its own absolute index, so a name such as "B130" still tells
// which slot a patch came from after it has been moved. Indices run on through the banks.
void name_slots(nep_midi::Presets& set, int first, int count, const juce::String& prefix)
{
    for (int i = first; i < first + count; ++i)
        set.get(i, false, false, false)->set_name(prefix + juce::String(i), false);
}
} // namespace

// Only slots 128 to 255 of the source carry names. Loading them into bank D has to shift each by
// 256, so B128 ends up in slot 384 and B255 in slot 511.
TEST(BankFile, SavedFromBankBLandsInBankD)
{
    ScriptedDialogs dialogs;
    Preset_Fixture f;
    auto set = f.make_set(4, 128);
    name_slots(*set, 128, 128, "B");
    const auto file = test_folder().getChildFile("Strings.xml");

    // The answer must be queued before the call that asks for it. With "xml" as first argument the
    // file comes from the dialog; the direct calls further down pass a full path there instead.
    dialogs.push_files({ file });
    Recorder<bool> saved;
    FileIO::save_bank("xml", nullptr, set.get(), false, true, 128, 128, saved.callback(), true);
    drain_messages();
    EXPECT_EQ(saved.result, true);
    EXPECT_EQ(dialogs.requests()[0].file_request.title, "Save Bank");
    EXPECT_EQ(dialogs.requests()[0].file_request.initial.getFileName(), "deridpatches.xml");
    EXPECT_EQ(dialogs.last()->title, "Save Bank");
    EXPECT_EQ(dialogs.last()->message, "Saved Strings.xml successfully");
    // After a save through the dialog the set keeps the bare name, without folder or extension.
    // The direct load at the end of this test keeps the folder as well.
    EXPECT_EQ(set->bank_file_name, "Strings");

    auto target = f.make_set(4, 128);
    // Clearing makes requests() count from 0 again, so the indices below refer to the load alone.
    dialogs.clear();
    dialogs.push_files({ file });
    // Buttons are numbered in the order shown: 0 is "Ok" here, 1 is "Cancel".
    dialogs.push_button(0);
    Recorder<bool> loaded;
    // The target bank counts from 0, so 3 is bank D and its first slot is 3 x 128 = 384.
    FileIO::load_bank("xml", nullptr, target.get(), false, true, 3, loaded.callback(), true);
    drain_messages();
    EXPECT_EQ(loaded.result, true);
    EXPECT_EQ(dialogs.requests()[0].file_request.title, "Load Bank");
    EXPECT_EQ(dialogs.requests()[0].file_request.patterns, "*.xml;*.xml");
    EXPECT_EQ(dialogs.requests()[1].title, "Load Bank");
    EXPECT_EQ(dialogs.requests()[1].message, "Load Strings.xml into bank D?");
    EXPECT_EQ(dialogs.requests()[1].buttons, juce::StringArray({ "Ok", "Cancel" }));
    EXPECT_EQ(dialogs.last()->message, "Loaded Strings.xml successfully");
    for (int i = 0; i < 512; ++i)
    {
        // Slot 384 expects "B128" (384 - 256). Slots 128 to 255 must stay "Init", which shows that
        // the chosen bank overrides the slot numbers stored in the file.
        const auto expected = i >= 384 ? "B" + juce::String(i - 256) : juce::String("Init");
        ASSERT_EQ(target->get(i, false, false, false)->get_name(), expected) << i;
    }

    // Without a target bank, and directly: the slots the file names, no question, no message.
    auto again = f.make_set(4, 128);
    dialogs.clear();
    Recorder<bool> direct;
    FileIO::load_bank(file.getFullPathName(), nullptr, again.get(), false, false, -1, direct.callback(),
                      false);
    // There is no message loop run before this check: a direct load has called back by the time it
    // returns.
    EXPECT_EQ(direct.result, true);
    EXPECT_EQ(again->get(128, false, false, false)->get_name(), "B128");
    EXPECT_EQ(again->get(384, false, false, false)->get_name(), "Init");
    EXPECT_TRUE(dialogs.requests().empty());
    EXPECT_EQ(again->bank_file_name, file.getFullPathName().upToLastOccurrenceOf(".", false, false));
}

// Two ways of not loading are told apart by `calls`. A rejected file shows a message and never
// calls back, while a declined question calls back once with false and shows no message.
TEST(BankFile, WrongRootCancelAndUnparsable)
{
    Preset_Fixture f;
    auto set = f.make_set(1, 4);
    struct Case
    {
        const char* text;
        int button;
        const char* title;
        const char* message;
        int calls;
    };
    // The rows are a wrong root, a good file declined with button 1, text that is no XML, and XML
    // cut off inside an element. The last two share a title but differ in the message.
    for (const auto& c :
         { Case{ "<Tonvane-Favourites><Patch index=\"0\" name=\"X\"/></Tonvane-Favourites>", 0,
                 "Invalid Patch File", "fav.xml (DeridPatches)", 0 },
           Case{ "<Tonvane-DeridPatches><Patch index=\"0\" name=\"X\"/></Tonvane-DeridPatches>", 1, nullptr,
                 nullptr, 1 },
           Case{ "no xml here <", 0, "Not a Patch File",
                 "fav.xml is a text file, not a patch file of this program.", 0 },
           Case{ "<Tonvane-DeridPatches><Patch", 0, "Not a Patch File",
                 "fav.xml is not a complete patch file: it ends before its last element.", 0 } })
    {
        ScriptedDialogs dialogs;
        dialogs.push_files({ write("fav.xml", c.text) });
        dialogs.push_button(c.button);
        Recorder<bool> done;
        FileIO::load_bank("xml", nullptr, set.get(), false, true, 0, done.callback(), true);
        drain_messages();
        EXPECT_EQ(done.calls, c.calls);
        if (c.calls == 1)
            EXPECT_EQ(done.result, false);
        // The set is shared by all rounds, so a patch that slipped in during one round would also
        // fail the later ones.
        EXPECT_EQ(set->get(0, false, false, false)->get_name(), "Init");
        // Only plain messages are counted; the question asked in the declined case is of another
        // kind.
        EXPECT_EQ(dialogs.count(Kind::message), c.title != nullptr ? 1 : 0);
        if (c.title != nullptr)
        {
            EXPECT_EQ(dialogs.last()->title, c.title);
            if (c.message != nullptr)
                EXPECT_EQ(dialogs.last()->message, c.message);
            else
                EXPECT_TRUE(dialogs.last()->message.startsWith("fav.xml: "));
        }
    }
}

// A write that breaks off must leave the earlier content readable, so the new bank may not be
// written straight over the old file.
TEST(BankFile, FailedSaveKeepsTheOldFile)
{
    ScriptedDialogs dialogs;
    Preset_Fixture f;
    auto set = f.make_set(1, 4);
    const auto file = write("bank.xml", "old bank");
    Recorder<bool> done;
    {
        // The 8 bytes of "old bank" were written before the limit applies; a bank in XML needs
        // more than 16. The block ends the limit before the results are read.
        tonvane_test::File_Size_Limit limit(16);
        FileIO::save_bank(file.getFullPathName(), nullptr, set.get(), false, false, -1, -1, done.callback(),
                          false);
    }
    EXPECT_EQ(done.result, false);
    EXPECT_EQ(file.loadFileAsString(), "old bank");
    // The alert appears although this is a direct call, and its message is the full path, not just
    // the file name.
    EXPECT_EQ(dialogs.last()->title, "Cannot open for writing");
    EXPECT_EQ(dialogs.last()->message, file.getFullPathName());
}

TEST(PatchFolder, SaveMakesPlainNamesInsideTheFolder)
{
    ScriptedDialogs dialogs;
    Preset_Fixture f;
    auto set = f.make_set(1, 5);
    // The names try a climb to the parent folder, a separator, an empty name, an ordinary one, and
    // 200 two-byte letters, whose 400 bytes exceed the 255 checked below.
    const juce::StringArray names{ "../x", "a/b", "", "Pad Wash",
                                   juce::String::repeatedString("\xc3\xa9", 200) };
    for (int i = 0; i < names.size(); ++i)
        set->get(i, false, false, false)->set_name(juce::String::fromUTF8(names[i].toRawUTF8()), false);
    const auto dir = test_folder().getChildFile("out");
    dir.createDirectory();

    Recorder<bool> done;
    FileIO::save_bank(dir.getFullPathName(), nullptr, set.get(), true, false, -1, -1, done.callback(), false);
    EXPECT_EQ(done.result, true);
    // The search goes into subfolders, so a separator taken literally would show up as a file with
    // another parent.
    const auto files = dir.findChildFiles(juce::File::findFiles, true, "*");
    EXPECT_EQ(files.size(), 5);
    for (const auto& file : files)
    {
        EXPECT_EQ(file.getParentDirectory(), dir) << file.getFullPathName();
        EXPECT_LE(file.getFileName().getNumBytesAsUTF8(), 255u);
        EXPECT_FALSE(file.getFileName().contains(".."));
    }
    // File numbers start at 1: slot 3 becomes "4 - ...". In the next check the slash of "a/b" has
    // become an underscore.
    EXPECT_TRUE(dir.getChildFile("4 - Pad Wash.xml").existsAsFile());
    EXPECT_TRUE(dir.getChildFile("2 - a_b.xml").existsAsFile());
    // The name is looked up by its number, because this test does not fix the length it is cut to.
    const auto long_name = dir.findChildFiles(juce::File::findFiles, false, "5 - *");
    ASSERT_EQ(long_name.size(), 1);
    // A whole letter before the extension shows that the cut fell between characters and not
    // inside a two-byte one. Both readings of the literal are accepted.
    EXPECT_TRUE(long_name[0].getFileName().endsWith("\xc3\xa9.xml") ||
                long_name[0].getFileName().endsWith(juce::String::fromUTF8("\xc3\xa9.xml")));
    // Seen from "out", an unaltered "../x" would point to this file in the folder above.
    EXPECT_FALSE(test_folder().getChildFile("x.xml").exists());
}

// The number in the file name picks the slot, not the slot the patch was saved from: "Lead" comes
// from slot 0 and lands in slot 4, which is 5 - 1.
TEST(PatchFolder, LoadTakesNumberedFilesInRange)
{
    ScriptedDialogs dialogs;
    Preset_Fixture f;
    auto source = f.make_set(1, 1);
    source->get(0, false, false, false)->set_name("Lead", false);
    const auto dir = test_folder().getChildFile("in");
    dir.createDirectory();
    FileIO::save_single(dir.getChildFile("5 - Lead.xml").getFullPathName(), nullptr,
                        source->get(0, false, false, false), false);
    // Both copies hold a valid patch, so only their names can keep them out: 200 lies beyond the
    // 128 slots, and "notes" has no number.
    dir.getChildFile("200 - X.xml").replaceWithText(dir.getChildFile("5 - Lead.xml").loadFileAsString());
    dir.getChildFile("notes.xml").replaceWithText(dir.getChildFile("5 - Lead.xml").loadFileAsString());

    auto set = f.make_set(1, 128);
    dialogs.push_files({ dir });
    Recorder<bool> done;
    FileIO::load_bank("xml", nullptr, set.get(), true, true, -1, done.callback(), true);
    drain_messages();
    EXPECT_EQ(dialogs.requests()[0].file_request.title, "Load Folder");
    EXPECT_EQ(dialogs.requests()[0].file_request.patterns, "*.xml");
    EXPECT_EQ(done.result, true);
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ(set->get(i, false, false, false)->get_name(), i == 4 ? "Lead" : "Init") << i;

    // Leading blanks are skipped and a sign is read. Text without a number gives 0, which no slot
    // uses because file numbers start at 1.
    EXPECT_EQ(FileIO::leading_number("  12 - x.xml"), 12);
    EXPECT_EQ(FileIO::leading_number("-3 x"), -3);
    EXPECT_EQ(FileIO::leading_number("notes.xml"), 0);

    // Cancelling the folder choice still calls back, with false.
    dialogs.push_cancel_files();
    Recorder<bool> cancelled;
    FileIO::load_bank("xml", nullptr, set.get(), true, true, -1, cancelled.callback(), true);
    drain_messages();
    EXPECT_EQ(cancelled.result, false);
}

// The name passed to the save becomes the root tag, and the load compares it without regard to
// case.
TEST(NamedSetFile, FavouritesRoundTripAndRootCheck)
{
    ScriptedDialogs dialogs;
    Preset_Fixture f;
    auto set = f.make_set(1, 3);
    set->get(2, false, false, false)->set_name("Fav", false);
    const auto file = test_folder().getChildFile("favourites.xml");
    Recorder<bool> saved;
    FileIO::save_presets(file.getFullPathName(), "Favourites", set.get(), false, saved.callback());
    EXPECT_EQ(saved.result, true);
    EXPECT_EQ(juce::parseXML(file)->getTagName(), "Favourites");

    auto other = f.make_set(1, 3);
    // Opening and closing tags are both changed, since XML requires them to match.
    write(
        "lower.xml",
        file.loadFileAsString().replace("Favourites>", "favourites>").replace("<Favourites", "<favourites"));
    Recorder<bool> loaded;
    FileIO::load_presets(test_folder().getChildFile("lower.xml").getFullPathName(), "Favourites", other.get(),
                         false, loaded.callback());
    EXPECT_EQ(loaded.result, true);
    EXPECT_EQ(other->get(2, false, false, false)->get_name(), "Fav");

    // A missing file gives neither a callback nor a message, so a caller must not wait for an
    // answer here.
    Recorder<bool> missing;
    FileIO::load_presets(test_folder().getChildFile("none.xml").getFullPathName(), "Favourites", other.get(),
                         false, missing.callback());
    EXPECT_EQ(missing.calls, 0);

    // A wrong root does call back with false here, unlike in load_bank, where it gives only the
    // message.
    Recorder<bool> wrong;
    FileIO::load_presets(write("w.xml", "<Other/>").getFullPathName(), "Favourites", other.get(), false,
                         wrong.callback());
    EXPECT_EQ(wrong.result, false);
    EXPECT_EQ(dialogs.last()->title, "Cannot Load");
    // This counts over the whole test, so the save, the good load and the missing file were all
    // silent.
    EXPECT_EQ(dialogs.count(Kind::message), 1);
}
