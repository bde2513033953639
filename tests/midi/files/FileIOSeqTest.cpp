// Sequencer pattern files and the safe file writer beneath them.
#include "midi/files/FileIO.h"

#include "app/PatternSequencer_Interface.h"
#include "app/Sequencer_Interface.h"
#include "support/FileTestSupport.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHome.h"

#include "support/Printers.h"

#include <gtest/gtest.h>
#include <optional>

using nep_midi::FileIO;
using tonvane_test::ScriptedDialogs;
using tonvane_test::test_folder;
using tonvane_test::write;

namespace
{
// A sequencer section holds one attribute; restores are counted.
template <typename Interface> struct FakeSection : Interface
{
    // The initial value doubles as a marker: it stays in place as long as nothing is restored.
    explicit FakeSection(juce::String initial = {}) : value(std::move(initial)) {}

    void restore(const juce::XmlElement& xml) override
    {
        // The count tells a section that was never handed over from one restored with the same
        // value.
        ++restores;
        restored_tag = xml.getTagName();
        value = xml.getStringAttribute("value");
    }

    // The caller creates and names the element, so both fakes can share this code and still end up
    // under different tags.
    void store(juce::XmlElement& xml) override { xml.setAttribute("value", value); }

    juce::String value;
    juce::String restored_tag;
    int restores = 0;
};

using FakeSeq = FakeSection<nep_app::Sequencer_Interface>;
using FakePatternSeq = FakeSection<nep_app::PatternSequencer_Interface>;

using Outcome = tonvane_test::Recorder<bool>;

// Folders are listed too, so a stray temporary item of either sort shows up. The names are sorted
// because a directory search promises no order.
juce::StringArray files_in(const juce::File& dir)
{
    juce::StringArray names;
    for (auto& f : dir.findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
        names.add(f.getFileName());
    names.sort(false);
    return names;
}
} // namespace

// A null sequencer leaves its section out entirely instead of writing an empty one. The text is
// compared in full, including the CRLF line ends and the blank line after the declaration.
TEST(SequencerPatternFile, WithOnlyAPatternSequencerOneSectionIsWritten)
{
    ScriptedDialogs dialogs;
    FakePatternSeq pseq("A2");
    Outcome outcome;
    const auto file = test_folder().getChildFile(FileIO::seq_auto_save_name);

    FileIO::save_seq(file, nullptr, &pseq, outcome.callback());

    // The callback has already run when save_seq returns, so these tests need no message loop.
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.result, true);
    EXPECT_EQ(file.loadFileAsString(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                       "\r\n"
                                       "<Sequencer>\r\n"
                                       "  <PatternSeq value=\"A2\"/>\r\n"
                                       "</Sequencer>\r\n");
    EXPECT_TRUE(dialogs.requests().empty());
}

TEST(SequencerPatternFile, BothSectionsRoundTrip)
{
    ScriptedDialogs dialogs;
    // The test does not create "patterns"; the save has to make the missing folder.
    const auto file = test_folder().getChildFile("patterns/seq.xml");
    FakeSeq seq("steps 1-16");
    FakePatternSeq pseq("chain <A> & B");
    // The callback may be left out.
    FileIO::save_seq(file, &seq, &pseq);
    EXPECT_EQ(file.loadFileAsString(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                       "\r\n"
                                       "<Sequencer>\r\n"
                                       "  <Seq value=\"steps 1-16\"/>\r\n"
                                       "  <PatternSeq value=\"chain &lt;A&gt; &amp; B\"/>\r\n"
                                       "</Sequencer>\r\n");

    // These start empty, so the values checked below can only have come from the file. The escaped
    // characters must come back as they were.
    FakeSeq read_seq;
    FakePatternSeq read_pseq;
    Outcome outcome;
    FileIO::load_seq(file, &read_seq, &read_pseq, outcome.callback());

    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.result, true);
    EXPECT_EQ(read_seq.value, "steps 1-16");
    EXPECT_EQ(read_seq.restored_tag, "Seq");
    EXPECT_EQ(read_pseq.value, "chain <A> & B");
    EXPECT_EQ(read_pseq.restored_tag, "PatternSeq");
    EXPECT_TRUE(dialogs.requests().empty());
}

// A section is restored only if the file has it and its interface is not null. Either one missing
// is no failure: each row reports success.
TEST(SequencerPatternFile, SectionsAreReadOnlyIntoTheInterfacesPresent)
{
    ScriptedDialogs dialogs;
    struct Case
    {
        const char* text;
        bool with_seq;
        int seq_restores, pseq_restores;
    };
    // The rows cover an empty root, a section without its interface, the same beside one that has
    // it, tags in other letter case, and a repeated section, which is restored once and not twice.
    const Case cases[] = {
        { "<Sequencer/>", true, 0, 0 },
        { "<Sequencer><Seq value=\"x\"/></Sequencer>", false, 0, 0 },
        { "<Sequencer><Seq value=\"x\"/><PatternSeq value=\"y\"/></Sequencer>", false, 0, 1 },
        { "<SEQUENCER><seq value=\"x\"/><patternseq value=\"y\"/></SEQUENCER>", true, 1, 1 },
        { "<Sequencer><Seq value=\"x\"/><Seq value=\"z\"/></Sequencer>", true, 1, 0 },
    };
    for (auto& c : cases)
    {
        const auto file = write("case.xml", c.text);
        FakeSeq seq("before");
        FakePatternSeq pseq("before");
        Outcome outcome;
        FileIO::load_seq(file, c.with_seq ? &seq : nullptr, &pseq, outcome.callback());

        EXPECT_EQ(outcome.result, true) << c.text;
        EXPECT_EQ(seq.restores, c.seq_restores) << c.text;
        EXPECT_EQ(pseq.restores, c.pseq_restores) << c.text;
        if (c.seq_restores == 1)
            EXPECT_EQ(seq.value, "x") << "the first \"Seq\" counts: " << c.text;
    }
    EXPECT_TRUE(dialogs.requests().empty());
}

// The inner element is never closed, so parsing fails. The user gets an alert, but the callback is
// not run, not even with false.
TEST(SequencerPatternFile, UnparsableFileShowsOneAlertAndCallsNothing)
{
    ScriptedDialogs dialogs;
    const auto file = write("broken.xml", "<Sequencer><Seq value=\"x\"></Sequencer>");
    FakeSeq seq;
    Outcome outcome;
    FileIO::load_seq(file, &seq, nullptr, outcome.callback());

    EXPECT_EQ(outcome.calls, 0);
    EXPECT_EQ(seq.restores, 0);
    ASSERT_EQ(dialogs.requests().size(), 1u);
    const auto& alert = dialogs.requests()[0];
    EXPECT_EQ(alert.kind, ScriptedDialogs::Kind::message);
    EXPECT_EQ(alert.icon, nep_app::Dialogs::Icon::warning);
    EXPECT_EQ(alert.title, "Cannot parse XML");
    // Only the path in front is fixed. The length check asks for some text after it without tying
    // the test to the parser's wording.
    const auto prefix = file.getFullPathName() + ": ";
    EXPECT_TRUE(alert.message.startsWith(prefix)) << alert.message;
    EXPECT_GT(alert.message.length(), prefix.length()) << "the parser's message follows";
}

// Well-formed XML with a foreign root is a third outcome: no alert as for broken XML, and no
// callback as for a missing file.
TEST(SequencerPatternFile, OtherRootIsIgnoredSilently)
{
    ScriptedDialogs dialogs;
    const auto file = write("patch.xml", "<Tonvane-Derid><Seq value=\"x\"/></Tonvane-Derid>");
    FakeSeq seq;
    Outcome outcome;
    FileIO::load_seq(file, &seq, nullptr, outcome.callback());

    EXPECT_EQ(outcome.calls, 0);
    EXPECT_EQ(seq.restores, 0);
    EXPECT_TRUE(dialogs.requests().empty());
}

// A path that is a folder counts as missing too. Both report false exactly once and without an
// alert, whereas load_presets stays silent for a missing file.
TEST(SequencerPatternFile, MissingFileReportsFailure)
{
    ScriptedDialogs dialogs;
    FakeSeq seq;
    for (auto file : { test_folder().getChildFile("absent.xml"), test_folder() })
    {
        // A new recorder for each round keeps the expected number of calls at 1.
        Outcome outcome;
        FileIO::load_seq(file, &seq, nullptr, outcome.callback());
        EXPECT_EQ(outcome.calls, 1) << file.getFullPathName();
        EXPECT_EQ(outcome.result, false) << file.getFullPathName();
    }

    Outcome outcome;
    // Called directly with null in place of a document, read_seq reports the failure itself and
    // leaves the section untouched.
    FileIO::read_seq(nullptr, "x.xml", &seq, nullptr, outcome.callback());
    EXPECT_EQ(outcome.result, false);
    EXPECT_EQ(seq.restores, 0);
    EXPECT_TRUE(dialogs.requests().empty());
}

// A plain file stands where the parent folder would have to be, so the folder cannot be made. The
// save must report this and leave that file as it was.
TEST(SequencerPatternFile, TargetThatCannotBeCreatedShowsAnAlert)
{
    ScriptedDialogs dialogs;
    const auto not_a_folder = write("plain.txt", "text");
    const auto file = not_a_folder.getChildFile(FileIO::seq_auto_save_name);
    FakeSeq seq("x");
    Outcome outcome;
    FileIO::save_seq(file, &seq, nullptr, outcome.callback());

    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.result, false);
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests()[0].title, "Cannot open for writing");
    EXPECT_EQ(dialogs.requests()[0].message, file.getFullPathName());
    EXPECT_EQ(not_a_folder.loadFileAsString(), "text");
}

TEST(SequencerPatternFile, FailedWriteIsAFailureAndKeepsTheOldFile)
{
    ScriptedDialogs dialogs;
    // The old file is far below the 8192 bytes allowed and is written before the limit starts.
    const auto file = write(FileIO::seq_auto_save_name, "<Sequencer><Seq value=\"old\"/></Sequencer>");
    FakeSeq seq(juce::String::repeatedString("0123456789", 4000)); // 40 kB, beyond the limit
    Outcome outcome;
    {
        tonvane_test::File_Size_Limit limit(8192);
        FileIO::save_seq(file, &seq, nullptr, outcome.callback());
    }

    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.result, false);
    EXPECT_EQ(file.loadFileAsString(), "<Sequencer><Seq value=\"old\"/></Sequencer>");
    // The listing must hold exactly the target: a write that fails partway also has to remove
    // whatever it had written beside it.
    EXPECT_EQ(files_in(test_folder()), juce::StringArray{ FileIO::seq_auto_save_name })
        << "no temporary file is left behind";
}

TEST(SafeFileWrite, ReplacesTheWholeFileAndLeavesNothingElse)
{
    // The old content is 400 bytes against 6 new ones, so any remainder of it would show in the
    // comparison.
    const auto file = write("data.bin", juce::String::repeatedString("old ", 100));
    // The zero in the middle and the CR LF show that the given length decides and that the bytes
    // pass through unconverted.
    const char bytes[] = { 'n', 'e', 'w', 0, '\r', '\n' };
    EXPECT_EQ(FileIO::write_file_safely(file, bytes, sizeof(bytes)), FileIO::WriteResult::written);

    juce::MemoryBlock read;
    ASSERT_TRUE(file.loadFileAsData(read));
    EXPECT_EQ(read, juce::MemoryBlock(bytes, sizeof(bytes)));
    EXPECT_EQ(files_in(test_folder()), juce::StringArray{ "data.bin" });

    const auto fresh = test_folder().getChildFile("new/deeper/empty.bin");
    // A null pointer is accepted with length 0 and still creates the file, along with both missing
    // folders above it.
    EXPECT_EQ(FileIO::write_file_safely(fresh, nullptr, 0), FileIO::WriteResult::written);
    EXPECT_TRUE(fresh.existsAsFile());
    EXPECT_EQ(fresh.getSize(), 0);
}

TEST(SafeFileWrite, TargetThatCannotBeReplacedIsLeftAlone)
{
    // A folder stands where the file should go: the move into place fails.
    const auto target = test_folder().getChildFile("taken");
    // Creating the inner file also makes the folder "taken", and keeps it from being empty.
    ASSERT_TRUE(target.getChildFile("inside.txt").create());
    const char bytes[] = "abc";
    // The length 3 leaves out the terminating zero of the literal.
    EXPECT_EQ(FileIO::write_file_safely(target, bytes, 3), FileIO::WriteResult::failed);

    EXPECT_TRUE(target.getChildFile("inside.txt").existsAsFile());
    // The folder's own content has survived, and nothing from the failed attempt remains next to
    // it.
    EXPECT_EQ(files_in(test_folder()), juce::StringArray{ "taken" });
}
