// The tuning page's file actions on files in a temporary folder: reading each kind of file
// into 128 values, loading one into the rows, a folder into the slots, and saving the rows.
#include "gui/keyboard/Tuning.h"

#include "app/AppState.h"
#include "gui/main/MainGUI_Base.h"
#include "gui/patches/Presets_UI.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/files/TuningFormats.h"
#include "midi/patches/Presets.h"
#include "midi/patches/Tuning.h"
#include "midi/sysex/SysexProcessor.h"
#include "support/DeridAppStart.h"
#include "support/ManualClock.h"
#include "support/MessageLoop.h"
#include "support/ScriptedDialogs.h"
#include "support/TuningFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
using Page_Fixture = tonvane_test::Tuning_Page_Rig;
using Bytes = std::vector<juce::uint8>;
using Kind = tonvane_test::ScriptedDialogs::Kind;

/** A bulk dump as the synth sends it: `name`, every key at its own note except note 60, which
    plays note 62 raised by half a semitone (7F-free bytes 3E 40 00). */
Bytes hand_dump(const char* name, juce::uint8 device = 0x00)
{
    // Header of 6 bytes, name of 16, three bytes for each of 128 keys, then checksum and end byte:
    // 408 in all. The data of key k therefore starts at byte 22 + 3k.
    Bytes d{ 0xF0, 0x7E, device, 0x08, 0x01, 0x01 };
    // The name field has a fixed width: a shorter name is filled with spaces and a longer one is
    // cut.
    for (int i = 0; i < 16; ++i)
        d.push_back(i < (int) std::strlen(name) ? (juce::uint8) name[i] : ' ');
    for (int k = 0; k < 128; ++k)
    {
        // The first byte is the note, the next two a fraction of a semitone in 14 bits, high seven
        // bits first. 0x40 0x00 is 8192 of 16384, one half.
        d.push_back(k == 60 ? 0x3E : (juce::uint8) k);
        d.push_back(k == 60 ? 0x40 : 0x00);
        d.push_back(0x00);
    }
    d.push_back(0x00); // checksum: not examined
    d.push_back(0xF7);
    return d;
}

} // namespace

TEST(TuningFiles, SysexDumpsAnywhereInTheFile)
{
    Page_Fixture f;
    ASSERT_NE(f.page, nullptr);
    // Stray bytes and then a start that leads nowhere: the reader has to give up on this F0 and go
    // on looking for the next one. Of the two dumps that follow, the first is taken.
    Bytes bytes{ 0x12, 0x34, 0xF0, 0x7E };
    for (const char* name : { "First", "Second" })
    {
        // Device 7F here and 00 in the dumps below: either is accepted.
        const auto d = hand_dump(name, 0x7F);
        bytes.insert(bytes.end(), d.begin(), d.end());
    }
    juce::String error;
    auto table = f.read(f.file("two.SYX", bytes), error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(table.name, "First");
    ASSERT_EQ(table.cents.size(), 128u);
    // The values are cents away from the key's own pitch, not absolute: two semitones and a half
    // above key 60 is 250.
    EXPECT_DOUBLE_EQ(table.cents[60], 250.0);
    EXPECT_DOUBLE_EQ(table.cents[59], 0.0);

    auto blank = hand_dump("");
    // A name of nothing but spaces counts as none, so the file's name without its extension takes
    // its place.
    EXPECT_EQ(f.read(f.file("Named by file.syx", blank), error).name, "Named by file");

    // Without the closing F7 the dump is incomplete and is refused, though all 128 keys are there.
    blank.pop_back(); // 407 bytes
    EXPECT_TRUE(f.read(f.file("short.syx", blank), error).cents.empty());
    EXPECT_EQ(error, "short.syx doesn't contain a MIDI Tuning Standard bulk dump");
}

// An entry reads key:note:fine, with fine in 256ths of a semitone. 60:61:128 moves key 60 up one
// semitone and a half, 150 cents.
TEST(TuningFiles, XmlTablesAndTheirRootForms)
{
    Page_Fixture f;
    // The two forms differ in the letter case of their elements and in a suffix on the root's
    // name.
    const char* accepted[] = {
        "<Tonvane-TuningTables><Patch name=\"Just\" tuning=\"60:61:128;\"/></Tonvane-TuningTables>",
        "<tonvane-tuningtables-tuning><patch name=\"Just\" "
        "tuning=\"60:61:128;\"/></tonvane-tuningtables-tuning>",
    };
    for (auto* text : accepted)
    {
        juce::String error;
        const auto t = f.read(f.file("table.xml", juce::String(text)), error);
        EXPECT_EQ(error, "") << text;
        EXPECT_EQ(t.name, "Just");
        ASSERT_EQ(t.cents.size(), 128u);
        EXPECT_DOUBLE_EQ(t.cents[60], 150.0);
    }
    // A table without entries after one with them: the identity, named by the file.
    juce::String error;
    const auto plain = f.read(
        f.file("Plain.xml", juce::String("<Tonvane-TuningTables><Patch/></Tonvane-TuningTables>")), error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(plain.name, "Plain");
    EXPECT_DOUBLE_EQ(plain.cents[60], 0.0);

    // In turn: another root, two tables in one file, a child that isn't a patch, and text that
    // doesn't parse. All give the same message, as does a file that doesn't exist.
    const char* rejected[] = {
        "<Tonvane-Other><Patch/></Tonvane-Other>",
        "<Tonvane-TuningTables><Patch/><Patch/></Tonvane-TuningTables>",
        "<Tonvane-TuningTables><Table/></Tonvane-TuningTables>",
        "<Tonvane-TuningTables>",
    };
    for (auto* text : rejected)
    {
        EXPECT_TRUE(f.read(f.file("bad.xml", juce::String(text)), error).cents.empty()) << text;
        EXPECT_EQ(error, "bad.xml isn't a Tonvane tuning table");
    }
    EXPECT_TRUE(f.read(f.folder.getChildFile("missing.xml"), error).cents.empty());
    EXPECT_EQ(error, "missing.xml isn't a Tonvane tuning table");
}

// The extension decides how a file is read, whatever it contains. A .kbm is refused here because a
// mapping is only read together with a scale.
TEST(TuningFiles, OtherExtensionsAndSizeLimits)
{
    Page_Fixture f;
    juce::String error;
    for (auto* name : { "notes.txt", "map.kbm", "noextension" })
    {
        EXPECT_TRUE(f.read(f.file(name, juce::String("12")), error).cents.empty());
        EXPECT_EQ(error, juce::String(name) + " isn't a tuning table file (.xml, .scl or .syx)");
    }

    const auto limit = (size_t) nep_midi::TuningFormats::max_file_bytes;
    // One byte over the limit. The message is about the size, not about the spaces that fill the
    // file.
    Bytes big(limit + 1, 0x20);
    for (auto* name : { "big.syx", "big.scl" })
    {
        EXPECT_TRUE(f.read(f.file(name, big), error).cents.empty());
        EXPECT_EQ(error, juce::String(name) + " is too large");
    }
    // A scale of exactly the limit is read; a mapping beyond it is not.
    auto text = tonvane_test::twelve_pitch_scale(100.0, 200.0);
    Bytes at_limit(text.toRawUTF8(), text.toRawUTF8() + text.getNumBytesAsUTF8());
    // Fills the file up to the exact limit with blank lines, which add no pitches. The scale's
    // text must be shorter than the limit, or this would cut it.
    at_limit.resize(limit, '\n');
    EXPECT_EQ(f.read(f.file("edge.scl", at_limit), error).cents.size(), 128u);
    // The limit also holds for the mapping, and the message names the mapping although the scale
    // was read without trouble.
    EXPECT_TRUE(f.read(f.file("edge.scl", at_limit), error, f.file("huge.kbm", big)).cents.empty());
    EXPECT_EQ(error, "huge.kbm is too large");
}

TEST(TuningFiles, ABareByteOrderMarkOrPitchesTooLargeAreRefusedWithTheirFilesName)
{
    // The text is decoded within the file's bytes: a file of nothing but the mark has no lines.
    Page_Fixture f;
    const Bytes mark{ 0xEF, 0xBB, 0xBF };
    juce::String error;
    EXPECT_TRUE(f.read(f.file("mark.scl", mark), error).cents.empty());
    // With no line to take a pitch count from, the message shows -1 as the number expected.
    EXPECT_EQ(error, "mark.scl: expected -1 pitches, found 0");
    const auto scale = f.file("Scale.scl", tonvane_test::twelve_pitch_scale(100.0, 200.0));
    EXPECT_TRUE(f.read(scale, error, f.file("mark.kbm", mark)).cents.empty());
    EXPECT_EQ(error, "mark.kbm: expected at least 7 values, found 0");
    // Each pitch fits a number; laid out over the keyboard they do not.
    EXPECT_TRUE(
        f.read(f.file("huge.scl", juce::String("! huge\nHuge\n 1\n 1.0e308\n")), error).cents.empty());
    // The single pitch is also the step by which the scale repeats. 1.0e308 fits a double, but two
    // steps from the reference note make 2.0e308, beyond the largest double of about 1.8e308.
    EXPECT_EQ(error, "huge.scl: pitches too large for a tuning table");
    // A mark before a scale is no part of its text.
    auto text = tonvane_test::twelve_pitch_scale(100.0, 200.0);
    Bytes marked = mark;
    marked.insert(marked.end(), text.toRawUTF8(), text.toRawUTF8() + text.getNumBytesAsUTF8());
    EXPECT_EQ(f.read(f.file("marked.scl", marked), error).cents.size(), 128u);
    // The same string held the previous failure, so this also shows that a successful read leaves
    // it empty.
    EXPECT_EQ(error, "");
}

TEST(TuningFiles, ScalaUsesTheMappingBesideItUnlessOneIsChosen)
{
    Page_Fixture f;
    const auto scale = f.file("Scale.scl", tonvane_test::twelve_pitch_scale(100.0, 200.0));
    juce::String error;
    // This read must come before Scale.kbm is written, since a mapping of the same name beside the
    // scale is picked up without being asked for. With none, note 69 stays at 440 Hz.
    EXPECT_NEAR(f.read(scale, error).cents[69], 0.0, 1e-9);

    // Beside it: A at 432 Hz, linear.
    f.file("Scale.kbm", juce::String("0\n0\n127\n60\n69\n432.0\n12\n"));
    // About -31.77 cents, the distance from 440 down to 432 Hz.
    const double flat = 1200.0 * std::log2(432.0 / 440.0);
    EXPECT_NEAR(f.read(scale, error).cents[69], flat, 1e-9);
    // A chosen one wins.
    const auto other = f.file("Other.kbm", juce::String("0\n0\n127\n60\n69\n440.0\n12\n"));
    // Scale.kbm is still beside the scale, so a result of 0 instead of the flat value shows that
    // it was passed over.
    EXPECT_NEAR(f.read(scale, error, other).cents[69], 0.0, 1e-9);
    // Its failures carry its own name; the scale's come first.
    const auto broken = f.file("Broken.kbm", juce::String("0\n0\n127\n60\n69\n0\n12\n"));
    EXPECT_TRUE(f.read(scale, error, broken).cents.empty());
    EXPECT_EQ(error, "Broken.kbm: bad reference frequency");
    // Both files are bad here. The scale is read first, so its error is the one reported.
    EXPECT_TRUE(f.read(f.file("Bad.scl", juce::String("d\n1\n0/1\n")), error, broken).cents.empty());
    EXPECT_EQ(error, "Bad.scl: bad pitch '0/1'");
}

// Follows one scale through the page, the engine and both kinds of saved file. Pitches are rounded
// once, on loading, and the saved files carry the rounded values.
TEST(TuningFiles, LoadTableThenSaveScalaAndSysex)
{
    Page_Fixture f;
    // 100.8 and 198.5 cents round to fine steps of 100/256 cents: +0.78125 and -1.5625.
    f.page->load_table_files({ f.file("Scale.scl", tonvane_test::twelve_pitch_scale(100.8, 198.5)) });
    // 0.8 cents above note 61 is 2.048 steps, rounded to 2. Key 62 at 198.5 cents is stored from
    // the note below: 61 plus 98.5 cents, 252.16 steps, rounded to 252.
    EXPECT_EQ(f.page->notes[61]->target, 61);
    EXPECT_EQ(f.page->notes[61]->fine, 2);
    EXPECT_EQ(f.page->notes[62]->target, 61);
    EXPECT_EQ(f.page->notes[62]->fine, 252);
    EXPECT_EQ(f.engine().live_tuning_table.entries[62].note, 61);
    EXPECT_TRUE(f.engine().live_tuning_table.modified);
    EXPECT_EQ(f.page->presets_ui->get_current_name(), "Scale");

    const auto out = f.folder.getChildFile("out.txt");
    // The chosen extension is replaced: out.txt is written as out.scl. Below, a name without one
    // gets .syx.
    f.page->save_scala_to(out);
    juce::MemoryBlock written;
    ASSERT_TRUE(f.folder.getChildFile("out.scl").loadFileAsData(written));
    // The pitches are measured from key 60 and show the rounding: 100.8 has become 100.78125 and
    // 198.5 has become 198.4375. The name goes into the description line, and lines end in CR LF.
    EXPECT_EQ(written.toString(), "! out.scl\r\n!\r\nScale\r\n 12\r\n!\r\n"
                                  " 100.78125\r\n 198.43750\r\n 300.00000\r\n 400.00000\r\n 500.00000\r\n"
                                  " 600.00000\r\n 700.00000\r\n 800.00000\r\n 900.00000\r\n 1000.00000\r\n"
                                  " 1100.00000\r\n 1200.00000\r\n");

    f.page->save_sysex_to(f.folder.getChildFile("out"));
    juce::MemoryBlock dump;
    ASSERT_TRUE(f.folder.getChildFile("out.syx").loadFileAsData(dump));
    ASSERT_EQ(dump.getSize(), 408u);
    const auto* b = static_cast<const juce::uint8*>(dump.getData());
    EXPECT_EQ(Bytes(b, b + 11), (Bytes{ 0xF0, 0x7E, 0x00, 0x08, 0x01, 0x01, 'S', 'c', 'a', 'l', 'e' }));
    // Keys 61 and 62. A fine step of 1/256 is 64 units of the 14-bit fraction: 2 steps are 128,
    // bytes 01 00, and 252 steps are 16128, bytes 7E 00.
    EXPECT_EQ(Bytes(b + 22 + 3 * 61, b + 22 + 3 * 63), (Bytes{ 0x3D, 0x01, 0x00, 0x3D, 0x7E, 0x00 }));
    // The name is set on a copy, so the engine's own table isn't touched by the comparison.
    auto live = f.engine().live_tuning_table;
    live.name = "Scale";
    EXPECT_EQ(Bytes(b, b + 408), nep_midi::Sysex_Processor::create_tuning_dump(live, 0));

    // A Scala file alone after a mapping: the mapping alone is refused.
    f.dialogs.clear();
    // The dialogs were cleared just before, so the last one can only come from this call.
    f.page->load_table_files({ f.file("Alone.kbm", juce::String("0\n0\n127\n60\n69\n440.0\n12\n")) });
    ASSERT_NE(f.dialogs.last(), nullptr);
    EXPECT_EQ(f.dialogs.last()->title, "Load Table");
    EXPECT_EQ(f.dialogs.last()->message, "Choose a .scl scale as well as the .kbm mapping.");
    // A failing file changes nothing.
    f.page->load_table_files({ f.file("Bad.scl", juce::String("d\n3\n100.0\n")) });
    EXPECT_EQ(f.dialogs.last()->message, "Bad.scl: expected 3 pitches, found 1");
    // Still the value from the first load, so the file is read completely before any row is
    // changed.
    EXPECT_EQ(f.page->notes[62]->fine, 252);
}

// A Scala reader skips lines that start with an exclamation mark and takes the next one as the
// description. A name written as it stands could vanish as a comment or spill a line "12" into the
// place of the count, and the pitches would be misread.
TEST(TuningFiles, SavedScalaReadsBackWhateverTheSlotsName)
{
    Page_Fixture f;
    // Rows 61 and 62 at +0.78125 and -1.5625 cents, the rest at 0.
    f.page->load_table_files({ f.file("Scale.scl", tonvane_test::twelve_pitch_scale(100.8, 198.5)) });
    const char* const names[] = { "!Warm", "!", "Two\n12\nlines", "Back\r",
                                  "Caf\xC3\xA9 \xE2\x80\x93 \xE9\x9F\xB3" };
    for (const char* name : names)
    {
        // The wrapper marks the bytes as UTF-8, which the last name needs for its letters outside
        // ASCII.
        f.page->presets_ui->set_current_name(juce::CharPointer_UTF8(name));
        f.page->save_scala_to(f.folder.getChildFile("out.scl"));
        juce::String error;
        const auto read = f.read(f.folder.getChildFile("out.scl"), error);
        EXPECT_EQ(error, "") << name;
        ASSERT_EQ(read.cents.size(), 128u) << name;
        EXPECT_NEAR(read.cents[61], 0.78125, 1e-9) << name;
        EXPECT_NEAR(read.cents[62], -1.5625, 1e-9) << name;
        // Keys that were loaded at their own pitch, from three octaves. A pitch list shifted by
        // one line would move them too, even if rows 61 and 62 happened to fit.
        for (int k : { 48, 60, 63, 72, 75 })
            EXPECT_NEAR(read.cents[(size_t) k], 0.0, 1e-9) << name << " note " << k;
    }
}

TEST(TuningFiles, LoadFolderPlacesAsksAndReports)
{
    Page_Fixture f;
    auto& d = f.dialogs;
    const auto sub = f.folder.getChildFile("tables");
    sub.createDirectory();
    auto put = [&sub](const juce::String& name, const juce::String& text) {
        // The last argument leaves the line ends as they are in the text, and no byte order mark
        // is written.
        sub.getChildFile(name).replaceWithText(text, false, false, nullptr);
    };
    put("3 foo.scl", tonvane_test::twelve_pitch_scale(150.0, 200.0));
    put("3 bar.SCL", tonvane_test::twelve_pitch_scale(120.0, 200.0));
    put("baz.syx", "not a dump");
    put("readme.txt", "ignored");
    put("baz.kbm", "0\n0\n127\n60\n69\n440.0\n12\n");
    // Neither this folder, the text file nor the mapping is counted: the question below speaks of
    // 3 tables.
    sub.getChildFile("9 nested").createDirectory();

    // Cancel keeps every slot.
    d.push_button(1);
    f.page->load_folder_from(sub);
    tonvane_test::drain_messages();
    ASSERT_EQ(d.count(Kind::ask), 1);
    EXPECT_EQ(d.last()->title, "Load Folder");
    EXPECT_EQ(d.last()->message, "Load 3 tables into the tuning slots, replacing what's there?");
    // Slots count from 0 and their default names from 1, so slot 2 is "Init Table 3".
    EXPECT_EQ(f.slot(2).get_name(), "Init Table 3");

    // "3 bar" first in path order takes slot 3, then "3 foo" and "baz" the lowest free ones.
    d.push_button(0);
    f.page->load_folder_from(sub);
    tonvane_test::drain_messages();
    EXPECT_EQ(f.slot(2).get_name(), "3 bar");
    EXPECT_EQ(f.slot(0).get_name(), "3 foo");
    // The slot meant for the failing file keeps its old table, and the other files are still
    // loaded.
    EXPECT_EQ(f.slot(1).get_name(), "Init Table 2"); // baz.syx failed
    EXPECT_EQ(f.slot(0).get_table().entries[61].note, 61);
    // 150 cents on key 61 is note 61 plus 50 cents, and 50 x 2.56 = 128.
    EXPECT_EQ(f.slot(0).get_table().entries[61].fine, 128);
    // The setting holds the name and then only the keys that differ from their own pitch. 120
    // cents leaves 20 over, 51.2 steps stored as 51, and it returns every twelve keys from 1 to
    // 121.
    EXPECT_EQ(f.app->get_app_state()->get_setting("tuning_2").toString(),
              "3 "
              "bar;1:1:51;13:13:51;25:25:51;37:37:51;49:49:51;61:61:51;73:73:51;85:85:51;97:97:51;109:109:51;"
              "121:121:51;");
    EXPECT_EQ(d.last()->title, "Load Folder");
    EXPECT_EQ(d.last()->message,
              "Loaded 2 tables.\n\nNot loaded:\nbaz.syx doesn't contain a MIDI Tuning Standard bulk dump");

    // More files than slots.
    for (auto* name : { "a.scl", "b.scl", "c.scl" })
        put(name, tonvane_test::twelve_pitch_scale(100.0, 200.0));
    // Leaves five scales for four slots: the three just written and the two that begin with 3.
    sub.getChildFile("baz.syx").deleteFile();
    d.push_button(0);
    f.page->load_folder_from(sub);
    tonvane_test::drain_messages();
    // The question is the request before the last, because the report has followed it by now.
    EXPECT_EQ(d.requests()[d.requests().size() - 2].message,
              "Load 4 tables into the tuning slots, replacing what's there?\n\n1 more won't fit and will be "
              "skipped.");
    EXPECT_EQ(d.last()->message, "Loaded 4 tables.\n1 skipped - only 4 slots.");

    // A folder without tables.
    const auto empty = f.folder.getChildFile("empty");
    empty.createDirectory();
    // Nothing is asked when there is nothing to load. The message is there as soon as the call
    // returns, so no messages are drained first.
    f.page->load_folder_from(empty);
    EXPECT_EQ(d.last()->message,
              "There are no tuning tables (.xml, .scl or .syx) in " + empty.getFullPathName());
}
