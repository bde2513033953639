// The writer of initial slot files behind the window.
#include "midi/files/FileIO.h"
#include "midi/files/SlotFileWriter.h"

#include "support/FileTestSupport.h"

#include <gtest/gtest.h>

using nep_midi::SlotFileWriter;

namespace
{
/** One initial patch's document: its index and name are the writer's to set. */
std::unique_ptr<juce::XmlElement> initial_document()
{
    // Index and name are those of slot 0. The version and the empty XY element are there to show
    // that the writer carries over what it does not set.
    auto root = std::make_unique<juce::XmlElement>("Tonvane-DeridPatches");
    auto* patch = root->createNewChildElement("Patch");
    patch->setAttribute("index", 0);
    patch->setAttribute("name", "Init P1");
    patch->setAttribute("version", 1);
    patch->createNewChildElement("XY");
    return root;
}

// Holds a folder and four slots, but writes none of the slot files: a test that wants one to exist
// beforehand creates it itself.
struct Writer_Fixture
{
    Writer_Fixture() : folder(tonvane_test::test_folder().getChildFile("patches"))
    {
        folder.createDirectory();
        // Names count from 1 and indices from 0, so slot 2 is "Init P3" in Patch_2.xml.
        for (int i = 0; i < 4; ++i)
            slots.push_back({ file(i), i, "Init P" + juce::String(i + 1) });
    }

    juce::File file(int i) const { return folder.getChildFile("Patch_" + juce::String(i) + ".xml"); }

    /** The hidden files left in the folder (temporary files of a write). */
    int hidden_files() const
    {
        // Counts names that begin with a dot. The search does not ask to leave hidden files out,
        // so the leftovers it is meant to find are included.
        int n = 0;
        for (const auto& f : folder.findChildFiles(juce::File::findFiles, false, "*"))
            n += f.getFileName().startsWithChar('.') ? 1 : 0;
        return n;
    }

    juce::File folder;
    std::vector<SlotFileWriter::Slot> slots;
};
} // namespace

TEST(SlotFileWriter, EachSlotGetsTheInitialDocumentWithItsOwnIndexAndName)
{
    Writer_Fixture f;
    // The document is a temporary that is gone after this statement, so the writer has to take
    // what it needs from it in its constructor.
    SlotFileWriter writer(*initial_document(), f.slots);
    writer.start();
    writer.wait();
    EXPECT_TRUE(writer.is_done());
    // Compares the whole text, line endings included: only index and name differ from the initial
    // document, and the lines end in CR LF.
    EXPECT_EQ(f.file(2).loadFileAsString(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                            "\r\n"
                                            "<Tonvane-DeridPatches>\r\n"
                                            "  <Patch index=\"2\" name=\"Init P3\" version=\"1\">\r\n"
                                            "    <XY/>\r\n"
                                            "  </Patch>\r\n"
                                            "</Tonvane-DeridPatches>\r\n");
    EXPECT_TRUE(f.file(0).loadFileAsString().contains("<Patch index=\"0\" name=\"Init P1\" version=\"1\">"));
    EXPECT_TRUE(f.file(3).loadFileAsString().contains("<Patch index=\"3\" name=\"Init P4\" version=\"1\">"));
    EXPECT_EQ(f.hidden_files(), 0);
}

// Covers both moments at which a user's file can appear: before the writer is made and while it is
// running. In both the user's text wins, and the remaining slots are still filled.
TEST(SlotFileWriter, AFileThereBeforeOrWrittenMeanwhileIsNeverReplaced)
{
    Writer_Fixture f;
    ASSERT_TRUE(f.file(0).replaceWithText("mine before"));
    SlotFileWriter writer(*initial_document(), f.slots);
    // The user stores slot 2 while the writer is at slot 1: after the writer looked for it.
    writer.before_each = [&f](size_t k) {
        if (k == 1)
            f.file(2).replaceWithText("mine meanwhile");
    };
    // The hook is set before the start, since the writer calls it while it works.
    writer.start();
    writer.wait();
    EXPECT_EQ(f.file(0).loadFileAsString(), "mine before");
    EXPECT_EQ(f.file(2).loadFileAsString(), "mine meanwhile");
    EXPECT_TRUE(f.file(1).loadFileAsString().contains("name=\"Init P2\""));
    EXPECT_TRUE(f.file(3).loadFileAsString().contains("name=\"Init P4\""));
    EXPECT_EQ(f.hidden_files(), 0);
}

// A stop asked for in the hook takes effect before that file is written. With `stop_at` 2, files 0
// and 1 exist afterwards and files 2 and 3 do not.
TEST(SlotFileWriter, StoppingEndsAfterTheFileUnderWayAndLeavesNoTemporaryFile)
{
    struct Case
    {
        const char* what;
        size_t stop_at; // the writer is asked to stop before this file
        int written;
    };
    const Case cases[] = {
        { "before the first file", 0, 0 },
        { "in the middle", 2, 2 },
        { "before the last file", 3, 3 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Writer_Fixture f;
        // The cases share one folder, so files written by an earlier case would be taken for this
        // one's.
        for (int i = 0; i < 4; ++i)
            f.file(i).deleteFile();
        SlotFileWriter writer(*initial_document(), f.slots);
        // Captures the writer and the case by reference; both outlive the wait below, after which
        // the hook is no longer called.
        writer.before_each = [&writer, &c](size_t k) {
            if (k == c.stop_at)
                writer.stop();
        };
        writer.start();
        writer.wait();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(f.file(i).existsAsFile(), i < c.written) << i;
        EXPECT_EQ(f.hidden_files(), 0);
    }
}

TEST(SlotFileWriter, AFolderThatRefusesWritesIsReportedOnceAndEndsTheWriter)
{
    Writer_Fixture f;
    // A plain file where the folder should be: nothing can be created in it.
    auto blocked = f.folder.getChildFile("blocked");
    ASSERT_TRUE(blocked.replaceWithText("x"));
    std::vector<SlotFileWriter::Slot> slots;
    // Three slots that must all fail, so that one report can be told apart from one report per
    // slot.
    for (int i = 0; i < 3; ++i)
        slots.push_back({ blocked.getChildFile("Patch_" + juce::String(i) + ".xml"), i, "Init" });
    std::vector<juce::File> reported;
    SlotFileWriter writer(
        *initial_document(), slots,
        [&reported](const juce::File& file, nep_app::Write_Result) { reported.push_back(file); });
    writer.start();
    writer.wait();
    // The first failure ends the run: slot 0 is reported, and slots 1 and 2 bring no further
    // report for the same folder.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported.front(), slots.front().file);
}
