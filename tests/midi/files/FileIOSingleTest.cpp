// File choosers and single-patch XML files.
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
// Wraps the given patch elements in one root element. Both strings go in unescaped, so `root` must
// be a valid tag name; `patches` may be empty or several elements in a row, which is how the tests
// vary the number of patches.
juce::String patch_file(const juce::String& root, const juce::String& patches)
{
    return "<?xml version=\"1.0\"?>\n<" + root + ">" + patches + "</" + root + ">\n";
}

// The index here is 3, yet the tests load this patch into slot 0: the target is the slot handed to
// the loader, not the index in the file. Repeating the string gives a file with several patches.
const juce::String lead_patch =
    "<Patch index=\"3\" name=\"Lead\" version=\"1\"><_osc1_wave v=\"9\"/></Patch>";

// Keeps the boxes in the order they were shown and drops the file choosers, so entry 0 is the
// first box even when a chooser came before it. The entries are copies and don't depend on `d`
// afterwards.
std::vector<ScriptedDialogs::Request> messages(const ScriptedDialogs& d)
{
    std::vector<ScriptedDialogs::Request> out;
    for (const auto& r : d.requests())
        if (r.kind == Kind::message || r.kind == Kind::ask)
            out.push_back(r);
    return out;
}

// A patch labelled like the edition's slots: bank letter and three digits.
struct Labelled_Preset : nep_midi::Preset
{
    using Preset::Preset;
    // The quotient picks the letter and the remainder, counted from one, the number: index 0 gives
    // A001, and index 130 gives B003 (130 / 128 = 1, 130 % 128 + 1 = 3).
    juce::String get_preset_name(int index, bool) const override
    {
        return juce::String::charToString((juce::juce_wchar)('A' + index / 128)) +
               juce::String(index % 128 + 1).paddedLeft('0', 3);
    }
};
} // namespace

// A bare extension gets the star and dot in front; text that already is a pattern must come back
// unchanged, or callers passing "*.xml" would end up with a doubled prefix.
TEST(FileChoosers, PatternRule)
{
    EXPECT_EQ(FileIO::make_pattern("xml"), "*.xml");
    EXPECT_EQ(FileIO::make_pattern("*.xml"), "*.xml");
    EXPECT_EQ(FileIO::make_pattern("*.syx"), "*.syx");
}

// A cancelled load or save is silent, while a cancelled folder choice still reports back, with an
// empty path. Callers of `choose_dir` therefore have to handle the empty string.
TEST(FileChoosers, CancelCallsNothingButTheFolderCallback)
{
    ScriptedDialogs dialogs;
    int loads = 0, writes = 0, saves = 0;
    // Starts as a value the chooser can't deliver here, so that a callback with an empty path can
    // be told from no callback.
    juce::String folder = "unset";
    // The scripted answers are used up in order, one for each chooser opened below, so their
    // number must match the number of choosers.
    dialogs.push_cancel_files();
    dialogs.push_cancel_files();
    dialogs.push_cancel_files();
    FileIO::choose_file_to_load("Load", "xml", true,
                                [&](juce::InputStream*, const juce::String&) { ++loads; });
    // The writer counts its calls and reports success; a count above zero would mean that it ran
    // after a cancel.
    FileIO::choose_file_to_save(
        "Save", "xml", true, "x", [&](bool) { ++saves; }, [&](const juce::File&) { return ++writes > 0; });
    FileIO::choose_dir("Folder", "*.abc", [&](const juce::String& path) { folder = path; });
    // The dialogs answer through the message queue, so the results can be checked only once it has
    // been drained.
    drain_messages();
    EXPECT_EQ(loads + writes + saves, 0);
    EXPECT_EQ(folder, "");
    ASSERT_EQ(dialogs.requests().size(), 3u);
    EXPECT_EQ(dialogs.requests()[0].file_request.patterns, "*.xml");
    EXPECT_EQ(dialogs.requests()[2].file_request.patterns, "*.abc");
    EXPECT_EQ(dialogs.requests()[2].file_request.mode, nep_app::Dialogs::FileRequest::Mode::choose_folder);
}

// The flag after the pattern selects the mode: with true the second argument is a pattern for a
// dialog, with false it is the path of the file to open at once.
TEST(FileChoosers, LoadGivesBareNameWhenAskedAndFullPathDirectly)
{
    ScriptedDialogs dialogs;
    const auto file = write("my patch.xml", "abc");
    juce::StringArray names, texts;
    auto callback = [&](juce::InputStream* in, const juce::String& name) {
        names.add(name);
        // The stream is used without a null check, so this callback also relies on not being
        // called for the missing file.
        texts.add(in->readEntireStreamAsString());
    };
    dialogs.push_files({ file });
    FileIO::choose_file_to_load("Load", "xml", true, callback);
    FileIO::choose_file_to_load("Load", file.getFullPathName(), false, callback);
    FileIO::choose_file_to_load("Load", file.getSiblingFile("missing.xml").getFullPathName(), false,
                                callback);
    drain_messages();
    // The dialog load was requested first but its name comes second: the direct load calls back
    // during the call, while the dialog's answer waits for the queue. The dialog gives the bare
    // name, the direct load the full path.
    EXPECT_EQ(names, juce::StringArray(file.getFullPathName(), "my patch.xml"));
    EXPECT_EQ(texts, juce::StringArray("abc", "abc"));
    // The missing file left no trace above: in direct mode it causes neither a callback nor a
    // message, so the caller gets no sign of the failure.
    EXPECT_EQ(dialogs.count(Kind::message), 0);
}

TEST(FileChoosers, DialogsOfAKindStartInTheProgramsFolderThenWhereTheLastOfTheKindWent)
{
    ScriptedDialogs dialogs;
    const auto documents = test_folder().getChildFile("program");
    // The folder is only named here, not created; it has to exist by the time a dialog has started
    // in it, which is checked below.
    FileIO::set_documents_folder(documents);
    const auto elsewhere = test_folder().getChildFile("elsewhere");
    elsewhere.createDirectory();
    // Hides the file helper of the same name within this test. It reports success without creating
    // a file, so the remembered folder must come from the path chosen in the dialog.
    auto write = [](const juce::File&) { return true; };

    // Saving XML somewhere moves XML dialogs there, loads included; SysEx dialogs stay.
    dialogs.push_files({ elsewhere.getChildFile("out.xml") });
    FileIO::choose_file_to_save("Save", "xml", true, "First", {}, write);
    // The first dialog must finish before the next one opens, since its answer decides where the
    // next one starts.
    drain_messages();
    dialogs.push_cancel_files();
    // The save above passed "xml" and this load passes "*.xml"; both count as the same kind. The
    // empty callback is enough because the dialog is cancelled.
    FileIO::choose_file_to_load("Load", "*.xml", true, {});
    dialogs.push_cancel_files();
    FileIO::choose_file_to_load("Load Sysex", "syx", true, {});
    drain_messages();
    ASSERT_EQ(dialogs.requests().size(), 3u);
    // A save dialog starts at a full file name, made of the folder, the suggested name and the
    // extension. The load dialogs below start at the folder alone.
    EXPECT_EQ(dialogs.requests()[0].file_request.initial, documents.getChildFile("First.xml"));
    EXPECT_TRUE(documents.isDirectory());
    EXPECT_EQ(dialogs.requests()[1].file_request.initial, elsewhere);
    // The SysEx dialog still starts in the program's folder although XML dialogs have moved, so
    // the last folder is kept per kind.
    EXPECT_EQ(dialogs.requests()[2].file_request.initial, documents);
}

TEST(FileChoosers, TheWrittenNameEndsInThePatternsExtension)
{
    struct Case
    {
        const char* patterns;
        const char* typed;
        const char* written;
    };
    // With several patterns the first one supplies the extension, and "*" supplies none. In "Bass
    // v1.2" the ending ".2" is part of the name, so ".xml" is appended rather than put in its
    // place. "x.XML" already matches, as case is ignored, and keeps its spelling.
    const Case cases[] = {
        { "xml", "bank", "bank.xml" },
        { "*.derid", "bank", "bank.derid" },
        { "*.xml;*.syx", "bank", "bank.xml" },
        // The extension of another kind of file is replaced; any other ending stays in the name.
        { "xml", "x.syx", "x.xml" },
        { "*.syx", "x.XML", "x.syx" },
        { "xml", "x.XML", "x.XML" },
        { "xml", "bank.txt", "bank.txt.xml" },
        { "xml", "Bass v1.2", "Bass v1.2.xml" },
        { "*", "bank", "bank" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.patterns);
        ScriptedDialogs dialogs;
        const auto folder = test_folder();
        juce::File written;
        dialogs.push_files({ folder.getChildFile(c.typed) });
        // Records the name instead of creating the file, so no case finds a file left by an
        // earlier one and no question about replacing comes up.
        FileIO::choose_file_to_save("Save", c.patterns, true, "x", {}, [&](const juce::File& f) {
            written = f;
            return true;
        });
        drain_messages();
        // `written` begins as an empty file object, so this also fails if the writer was not
        // called.
        EXPECT_EQ(written, folder.getChildFile(c.written));
    }

    // The dialog asked about the name as typed: the name with its extension is asked here.
    ScriptedDialogs dialogs;
    const auto existing = test_folder().getChildFile("kept.xml");
    existing.replaceWithText("old");
    int writes = 0;
    for (int answer : { 1, 0 }) // Cancel, then Replace
    {
        // The chosen name is "kept", which doesn't exist; only after ".xml" is added does it meet
        // the existing file. That is why the question has to come after the extension rule.
        dialogs.push_files({ existing.withFileExtension("") });
        dialogs.push_button(answer);
        FileIO::choose_file_to_save("Save", "xml", true, "x", {},
                                    [&](const juce::File&) { return ++writes > 0; });
        drain_messages();
    }
    EXPECT_EQ(dialogs.count(Kind::ask), 2);
    EXPECT_EQ(dialogs.last()->message, "kept.xml already exists. Do you want to replace it?");
    // Both rounds asked, but the writer ran once: Cancel ends the save before the writer is
    // called.
    EXPECT_EQ(writes, 1);
}

// An alert raised while another is open is dropped, not queued. If "b" were held back, it would
// appear after the drain and the final count would be 3, not 2.
TEST(FileChoosers, OneAlertAtATime)
{
    ScriptedDialogs dialogs;
    FileIO::show_alert("Cannot open for reading", "a");
    FileIO::show_alert("Cannot open for reading", "b");
    EXPECT_EQ(dialogs.count(Kind::message), 1);
    drain_messages(); // the scripted box closes
    FileIO::show_alert("Cannot open for reading", "c");
    drain_messages();
    ASSERT_EQ(dialogs.count(Kind::message), 2);
    EXPECT_EQ(dialogs.last()->message, "c");
}

// Runs in direct mode (flag false) both ways, so results are there as soon as the calls return and
// no message draining is needed.
TEST(SinglePatchFile, SaveWritesTheDocumentAndLoadReadsItBack)
{
    ScriptedDialogs dialogs;
    Preset_Fixture f;
    auto set = f.make_set(1, 4);
    auto* slot = set->get(1, false, false, false);
    slot->set_name("Lead", false);
    slot->set_val("/osc1/wave", 9, false);
    const auto file = test_folder().getChildFile("lead.xml");

    Recorder<bool> done;
    FileIO::save_single(file.getFullPathName(), nullptr, slot, false, done.callback());
    EXPECT_EQ(done.result, true);
    const auto root = juce::parseXML(file);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getTagName(), "Tonvane-DeridPatches");
    ASSERT_EQ(root->getNumChildElements(), 1);
    const auto* patch = root->getFirstChildElement();
    // The position of the attribute is checked, not just its presence: "index" has to be written
    // first.
    EXPECT_EQ(patch->getAttributeName(0), "index");
    EXPECT_EQ(patch->getStringAttribute("index"), "1");
    EXPECT_EQ(patch->getStringAttribute("name"), "Lead");
    EXPECT_EQ(patch->getStringAttribute("version"), "1");
    // The start of the file is compared as raw text, since a parsed document would no longer show
    // the encoding or the CRLF line ending.
    EXPECT_TRUE(file.loadFileAsString().startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));

    // The file says index 1 and is loaded into slot 2. The patch goes where the caller asks, and
    // the index in the file doesn't redirect it.
    auto* other = set->get(2, false, false, false);
    ASSERT_TRUE(FileIO::load_single(file, other, false));
    EXPECT_EQ(other->get_name(), "Lead");
    EXPECT_EQ(other->get_val("/osc1/wave", -1, {}), 9);
    EXPECT_TRUE(dialogs.requests().empty());
}

// The direct reader is strict: the file must hold exactly one patch, and a refusal leaves the slot
// as it was.
TEST(SinglePatchFile, ReaderForAGivenFile)
{
    ScriptedDialogs dialogs;
    Preset_Fixture f;
    auto set = f.make_set(1, 4);
    struct Case
    {
        const char* root;
        int patches;
        bool loads;
    };
    // The root is matched without regard to case, and a "-Patch" ending is accepted. A root with
    // another word is refused, and so are three patches or none under the right root.
    for (const auto& c :
         { Case{ "TONVANE-DERIDPATCHES", 1, true }, Case{ "Tonvane-DeridPatches-Patch", 1, true },
           Case{ "Tonvane-Favourites", 1, false }, Case{ "Tonvane-DeridPatches", 3, false },
           Case{ "Tonvane-DeridPatches", 0, false } })
    {
        juce::String patches;
        for (int i = 0; i < c.patches; ++i)
            patches += lead_patch;
        const auto file = write("case.xml", patch_file(c.root, patches));
        auto* slot = set->get(0, false, false, false);
        // Needed in each round, because a case that loads leaves "Lead" behind and would make a
        // following refusal look like a load.
        slot->set_name("Init", false);
        EXPECT_EQ(FileIO::load_single(file, slot, false), c.loads) << c.root << " " << c.patches;
        EXPECT_EQ(slot->get_name(), c.loads ? "Lead" : "Init");
    }
    // The last argument asks for messages, yet a file that can be read but not parsed gives only
    // false. An alert comes for the missing file below, so callers who want to explain a bad file
    // must do it themselves.
    EXPECT_FALSE(FileIO::load_single(write("bad.xml", "<not xml"), set->get(0, false, false, false), true));
    EXPECT_EQ(dialogs.count(Kind::message), 0);
    EXPECT_FALSE(FileIO::load_single(test_folder().getChildFile("missing.xml"),
                                     set->get(0, false, false, false), true));
    ASSERT_EQ(dialogs.count(Kind::message), 1);
    EXPECT_EQ(dialogs.last()->title, "Cannot open for reading");
    EXPECT_EQ(dialogs.last()->message, test_folder().getChildFile("missing.xml").getFullPathName());
    // Lets the open alert close before the test ends; as long as one is open, further alerts are
    // dropped.
    drain_messages();
}

// Unlike the direct reader, the dialog loader goes by content, tells the user what the file turned
// out to be, and accepts a file with three patches.
TEST(SinglePatchFile, DialogLoaderReadsTheFileByWhatItHolds)
{
    Preset_Fixture f;
    auto set = f.make_set(1, 4);
    auto* slot = set->get(0, false, false, false);
    using Icon = nep_app::Dialogs::Icon;
    // Takes the UTF-8 bytes without the closing zero, so a text file gets no stray binary byte
    // that could change how it is classified.
    auto bytes_of = [](const juce::String& text) {
        return std::vector<juce::uint8>(text.toRawUTF8(), text.toRawUTF8() + text.getNumBytesAsUTF8());
    };
    struct Case
    {
        const char* file;
        // Bytes rather than text, because the binary case contains a zero in the middle, which
        // would end a C string.
        std::vector<juce::uint8> bytes;
        Icon icon;
        const char* title;
        const char* message;
        bool loads;
    };
    // The extension is set against the content on purpose: "saved.syx" loads because it holds a
    // patch, while "x.syx" is known as SysEx by its bytes from 0xF0 to 0xF7. Broken XML that
    // starts like a patch file is reported as cut off, not as plain text.
    const Case cases[] = {
        { "file.xml", bytes_of(patch_file("Tonvane-DeridPatches", lead_patch + lead_patch + lead_patch)),
          Icon::info, "Load Patch", "Loaded file.xml successfully", true },
        // Named like a SysEx file, holding a patch: read as what it holds.
        { "saved.syx", bytes_of(patch_file("Tonvane-DeridPatches", lead_patch)), Icon::info, "Load Patch",
          "Loaded saved.syx successfully", true },
        { "x.syx", { 0xF0, 0x43, 0x10, 0x7F, 0x01, 0xF7 }, Icon::warning, "Not a Patch File",
          "x.syx is a SysEx file, not a patch file of this program.", false },
        { "noise.syx", { 0x8B, 0xFF, 0x00, 0x3C, 0xE9, 0x12, 0xC3 }, Icon::warning, "Not a Patch File",
          "noise.syx is a binary file, not a patch file of this program.", false },
        { "notes.xml", bytes_of("Bass on Tuesday"), Icon::warning, "Not a Patch File",
          "notes.xml is a text file, not a patch file of this program.", false },
        { "other.xml", bytes_of(patch_file("Tonvane-Favourites", lead_patch)), Icon::warning,
          "Not a Patch File", "other.xml is an XML file of another kind, not a patch file of this program.",
          false },
        { "cut.xml", bytes_of("<Tonvane-DeridPatches><Patch"), Icon::warning, "Not a Patch File",
          "cut.xml is not a complete patch file: it ends before its last element.", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        ScriptedDialogs dialogs;
        slot->set_name("Init", false);
        dialogs.push_files({ tonvane_test::write_bytes(c.file, c.bytes) });
        Recorder<bool> done;
        FileIO::load_single("xml", slot, true, done.callback());
        drain_messages();
        EXPECT_EQ(dialogs.requests()[0].file_request.title, "Load");
        EXPECT_EQ(dialogs.requests()[0].file_request.patterns, "*.xml");
        // After a refusal the callback isn't called at all, so a caller can't wait for a false
        // here; the message box is the only sign.
        EXPECT_EQ(done.calls, c.loads ? 1 : 0);
        EXPECT_EQ(slot->get_name(), c.loads ? "Lead" : "Init");
        ASSERT_EQ(messages(dialogs).size(), 1u);
        EXPECT_EQ(messages(dialogs)[0].icon, c.icon);
        EXPECT_EQ(messages(dialogs)[0].title, c.title);
        // Compares only the beginning, so the message may go on with further detail.
        EXPECT_TRUE(messages(dialogs)[0].message.startsWith(c.message)) << messages(dialogs)[0].message;
    }
}

// The default name joins the slot's label and the patch name with a dash. A slash in the patch
// name becomes an underscore, since otherwise "Bass/Lead" would be taken as a folder and a file.
TEST(SinglePatchFile, DefaultNameReplacesSeparators)
{
    ScriptedDialogs dialogs;
    Preset_Fixture f;
    auto set = f.make_set(1, 4);
    auto* slot = new Labelled_Preset(&f.midi, 0, "Bass/Lead", "Test Patch");
    slot->get_sysex_buf().set_payload(0, 1, 0, 0, 64, 5, 17, -1, {}, {}, "Init", {}, {});
    set->set_temp_preset(1, slot);
    // The label is made from this index: 0 gives A001, whereas the position 1 used just above
    // would give A002.
    slot->set_index(0);
    slot->set_name("Bass/Lead", false);
    EXPECT_EQ(FileIO::default_patch_file_name(*slot), "A001-Bass_Lead");
    dialogs.push_cancel_files();
    FileIO::save_single("xml", nullptr, slot, true);
    drain_messages();
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests()[0].file_request.initial.getFileName(), "A001-Bass_Lead.xml");
    EXPECT_EQ(dialogs.requests()[0].file_request.title, "Save");
}

// The old file is far longer than a patch. Writing over its start without cutting the rest would
// leave a tail of x's after the new document.
TEST(SinglePatchFile, SavingOverALongerFileLeavesNoTrace)
{
    ScriptedDialogs dialogs;
    Preset_Fixture f;
    auto set = f.make_set(1, 2);
    const auto file = write("long.xml", juce::String::repeatedString("x", 100000));
    dialogs.push_files({ file });
    Recorder<bool> done;
    FileIO::save_single("xml", nullptr, set->get(0, false, false, false), true, done.callback());
    drain_messages();
    EXPECT_EQ(done.result, true);
    // Looks for four in a row, because a single x occurs in the new XML too, as in "index".
    EXPECT_FALSE(file.loadFileAsString().contains("xxxx"));
    ASSERT_EQ(dialogs.count(Kind::message), 1);
    EXPECT_EQ(dialogs.last()->title, "Save Patch");
    EXPECT_EQ(dialogs.last()->message, "Saved long.xml successfully");
}

// A save that can't be completed must leave the old file's content untouched and no partial file
// beside it.
TEST(SinglePatchFile, FailedSaveReportsFailureAndKeepsTheOldFile)
{
    ScriptedDialogs dialogs;
    Preset_Fixture f;
    auto set = f.make_set(1, 2);
    const auto old_text = juce::String("old content");
    const auto file = write("keep.xml", old_text);

    // A folder that does not exist: false, nothing shown in direct mode.
    Recorder<bool> missing;
    FileIO::save_single(test_folder().getChildFile("no/such/dir/p.xml").getFullPathName(), nullptr,
                        set->get(0, false, false, false), false, missing.callback());
    EXPECT_EQ(missing.result, false);
    // The save doesn't create missing parent folders, not even the first of them.
    EXPECT_FALSE(test_folder().getChildFile("no").exists());

    // A read-only folder (root may write anyway: then a write that cannot complete stands in).
    test_folder().setReadOnly(true, false);
    // Tries the folder instead of trusting the flag. The probe is deleted again at once, so that
    // it isn't counted among the files at the end.
    const bool writable = test_folder().getChildFile("probe").create().wasOk();
    test_folder().getChildFile("probe").deleteFile();
    // Stays empty when the folder really is read-only. Held by pointer so the limit can be lifted
    // before the checks, not just at the end of the test.
    std::unique_ptr<tonvane_test::File_Size_Limit> limit;
    if (writable)
        limit = std::make_unique<tonvane_test::File_Size_Limit>(16);

    dialogs.push_files({ file });
    Recorder<bool> done;
    FileIO::save_single("xml", nullptr, set->get(0, false, false, false), true, done.callback());
    drain_messages();
    // The limit and the read-only flag are both undone before the first check, because a failing
    // ASSERT leaves the test early and would skip any restoring placed after it.
    limit.reset();
    test_folder().setReadOnly(false, false);

    EXPECT_EQ(done.result, false);
    EXPECT_EQ(file.loadFileAsString(), old_text);
    ASSERT_GE(dialogs.count(Kind::message), 1);
    EXPECT_EQ(dialogs.last()->title, "Cannot open for writing");
    EXPECT_EQ(dialogs.last()->message, file.getFullPathName());
    // Just "keep.xml" is left: neither the probe nor a temporary file from the failed save
    // remains.
    EXPECT_EQ(test_folder().findChildFiles(juce::File::findFiles, false, "*").size(), 1);
}

TEST(SinglePatchFile, ElementFileMessages)
{
    ScriptedDialogs dialogs;
    struct Case
    {
        const char* text;
        const char* word;
        const char* title;
        const char* message;
        bool found;
    };
    // The root must end in the requested word, and the root must contain an element of that name.
    // "Seq" fails on the root, `Other` on the element, with a different title for each. The third
    // case passes because both names are matched without regard to case.
    for (const auto& c :
         { Case{ "<Tonvane-DeridPatches-Motion><Motion/></Tonvane-DeridPatches-Motion>", "Seq",
                 "Invalid Patch File", "m.xml (DeridPatches)", false },
           Case{ "<Tonvane-DeridPatches-Motion><Other/></Tonvane-DeridPatches-Motion>", "Motion",
                 "Invalid XML for Motion", "m.xml", false },
           Case{ "<tonvane-deridpatches-motion><MOTION a=\"1\"/></tonvane-deridpatches-motion>", "Motion",
                 nullptr, nullptr, true } })
    {
        // The dialogs object is shared by the cases; without clearing, the counts and the last
        // message would include those of earlier cases.
        dialogs.clear();
        dialogs.push_files({ write("m.xml", c.text) });
        Recorder<bool> found;
        // The callback runs on failure too, with a null element. Only whether it is null is kept,
        // so the test doesn't use the pointer after the callback.
        FileIO::load_single_xml("xml", "DeridPatches", c.word, true,
                                [&](juce::XmlElement* e) { found.callback()(e != nullptr); });
        drain_messages();
        EXPECT_EQ(found.result, c.found);
        if (c.title == nullptr)
            EXPECT_EQ(dialogs.count(Kind::message), 0);
        else
        {
            ASSERT_EQ(dialogs.count(Kind::message), 1);
            EXPECT_EQ(dialogs.last()->title, c.title);
            EXPECT_EQ(dialogs.last()->message, c.message);
        }
    }
}
