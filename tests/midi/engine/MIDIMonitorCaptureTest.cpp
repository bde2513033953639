// The monitor's records, its keeping rule, its display lines and the "midi_mon.txt" export.
// Expected texts are written out by hand from the export format.
#include "app/App_Base.h"
#include "app/AudioApp_Base.h"
#include "app/UserFolders.h"
#include "midi/engine/MIDIMonitorCapture.h"
#include "support/MIDIEngineRig.h"
#include "support/MessageLoop.h"
#include "support/ScriptedDialogs.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using nep_midi::format_monitor_export;
using nep_midi::Monitor_Message;

namespace
{
// Each byte equals its index, so the first byte of a display line gives its offset: 28 hex is byte
// 40. From 256 on the values start again at 0.
std::vector<juce::uint8> counting_bytes(int n)
{
    std::vector<juce::uint8> v;
    for (int i = 0; i < n; ++i)
        v.push_back((juce::uint8) i);
    return v;
}

// Builds a dump record. The limit is the largest number of display lines, and -1 sets none.
Monitor_Message dump(std::vector<juce::uint8> bytes, const juce::String& label, int limit = -1,
                     bool incoming = false)
{
    return Monitor_Message(incoming, bytes, label, true, {}, limit, 0);
}

// The lines of an export text, each of which must end with a line feed.
juce::StringArray lines_of(const juce::String& text)
{
    juce::StringArray lines;
    // Without the final line feed the list stays empty, so the size checks of the callers fail.
    // Only one line feed is cut off, so blank lines inside the text still count.
    if (text.endsWith("\n"))
        lines.addTokens(text.dropLastCharacters(1), "\n", {});
    return lines;
}
} // namespace

// Display lines -----------------------------------------------------------------------------

TEST(MonitorMessage, IncomingSysexGetsItsStartByteBackOutgoingKeepsItsBytes)
{
    // The same message without and with its leading F0; incoming dumps are handed over in the
    // shorter form.
    const std::vector<juce::uint8> body { 0x7e, 0x00, 0x08, 0x01, 0xf7 };
    const std::vector<juce::uint8> whole { 0xf0, 0x7e, 0x00, 0x08, 0x01, 0xf7 };
    EXPECT_EQ(dump(body, "in", -1, true).bytes, whole);
    EXPECT_EQ(dump(body, "out", -1, false).bytes, body);
    // A plain MIDI record keeps its bytes in both directions.
    EXPECT_EQ(Monitor_Message(true, { 0xb0, 7, 100 }, "Vol", false, "CC 1-7", -1, 5).bytes,
              (std::vector<juce::uint8> { 0xb0, 7, 100 }));
    // The 5 given as last argument does not become the port of a plain record.
    EXPECT_EQ(Monitor_Message(true, { 0xb0, 7, 100 }, "Vol", false, "CC 1-7", -1, 5).port, -1);
}

TEST(MonitorMessage, HexDataOfDisplayLines)
{
    const auto m = dump(counting_bytes(100), "d");
    // 100 bytes, 40 to a line: three lines numbered 00, 01, 02.
    EXPECT_TRUE(m.get_hex_data(40, 0, false).startsWith("00: 00 01 02 "));
    EXPECT_TRUE(m.get_hex_data(40, 1, false).startsWith("01: 28 29 2a "));
    const auto third = m.get_hex_data(40, 2, true);
    EXPECT_TRUE(third.startsWith("02: 50 51 "));
    // The field is 3 * 40 - 1 = 119 wide, and the line number counts towards it: 4 characters of
    // number and 59 of hex are followed by 56 blanks.
    EXPECT_EQ(third.length(), 119);
    EXPECT_EQ(third.trimEnd(), "02: 50 51 52 53 54 55 56 57 58 59 5a 5b 5c 5d 5e 5f 60 61 62 63");
    // Past the bytes: nothing, not even padding.
    EXPECT_EQ(m.get_hex_data(40, 3, true), "");
    EXPECT_EQ(m.get_hex_data(40, -1, true), "");

    // A dump of fewer bytes than a line has no line number; a plain record never has one.
    EXPECT_EQ(dump({ 0xf0, 0xab, 0xf7 }, "d").get_hex_data(40, 0, false), "f0 ab f7");
    // Forty bytes just fill a line, which is already enough for a line number.
    EXPECT_EQ(dump(counting_bytes(40), "d").get_hex_data(40, 0, false).substring(0, 7), "00: 00 ");
    EXPECT_EQ(Monitor_Message(false, counting_bytes(50), "x", false, {}, -1, -1)
                  .get_hex_data(40, 0, false)
                  .substring(0, 6),
              "00 01 ");
    // A line limit of 2 numbers its lines even when the bytes fit one.
    EXPECT_EQ(dump({ 1, 2 }, "d", 2).get_hex_data(40, 0, false), "00: 01 02");
}

// 20 and 7a hex are shown while their neighbours 1f and 7b are not, so braces and the tilde come
// out as dots although they are printable ASCII.
TEST(MonitorMessage, TextDataShowsPrintableBytesOnly)
{
    const auto m = dump({ 0x1f, 0x20, 0x41, 0x7a, 0x7b, 0x7e, 0x7f, 0xf0 }, "d");
    EXPECT_EQ(m.get_text_data(40, 0), ". Az....");
    EXPECT_EQ(m.get_text_data(4, 1), "....");
    EXPECT_EQ(m.get_text_data(4, 2), "");
    // Only dumps have a text column.
    EXPECT_EQ(Monitor_Message(false, { 0x41 }, "x", false, {}, -1, -1).get_text_data(40, 0), "");
}

// Export format -----------------------------------------------------------------------------

TEST(MonitorExport, TextLinesAndMessagesAreOneLineEach)
{
    std::vector<Monitor_Message> records;
    records.push_back(Monitor_Message::text_line("Open in(0): VURARAZEVI KB succeeded"));
    records.push_back(Monitor_Message(false, { 0xb0, 0x07, 0x64 }, "Volume", false, "CC 1-7", -1, -1));
    records.push_back(Monitor_Message(true, { 0x90, 0x3c, 0x7f }, "Note", false, {}, -1, -1));
    records.push_back(Monitor_Message(true, {}, "Empty", false, {}, -1, -1));

    const auto lines = lines_of(format_monitor_export(records, 40));
    ASSERT_EQ(lines.size(), 4);
    // A text line has no direction; six blanks take the place of the blank, the three characters
    // of "out" and the two blanks after it, so the texts line up.
    EXPECT_EQ(lines[0], "1      Open in(0): VURARAZEVI KB succeeded");
    EXPECT_EQ(lines[1], "2 out  b0 07 64  Volume");
    EXPECT_EQ(lines[2], "3 in   90 3c 7f  Note");
    // Without bytes the hex field and its separator are left out, and the label follows the
    // direction.
    EXPECT_EQ(lines[3], "4 in   Empty");
}

TEST(MonitorExport, ADumpTakesNumberedPaddedLinesWithATextColumn)
{
    // Ten bytes at four to a line: 10 / 4 + 1 = 3 lines; hex padded to 3 x 4 - 1 = 11.
    std::vector<Monitor_Message> records { dump(
        { 0xf0, 0x41, 0x42, 0x43, 0x44, 0x7b, 0x20, 0x1f, 0x7a, 0xf7 }, "Dump") };
    const auto text = format_monitor_export(records, 4);
    const auto lines = lines_of(text);
    ASSERT_EQ(lines.size(), 3);
    // Only the first line has the record's number, direction and label. A full line with a line
    // number is 15 characters, wider than the padded 11, and is not cut.
    EXPECT_EQ(lines[0], "1 out  00: f0 41 42 43  .ABC  Dump");
    // The two blanks at the end are the separator before the label, written even where no label
    // follows.
    EXPECT_EQ(lines[1], "       01: 44 7b 20 1f  D. .  ");
    // "02: 7a f7" has 9 characters and gets 2 blanks of padding before the 2 of the separator.
    EXPECT_EQ(lines[2], "       02: 7a f7    z.    ");
    EXPECT_TRUE(text.endsWith("\n"));
    EXPECT_FALSE(text.contains("\r"));
}

// The number of lines is bytes / per line + 1 in whole numbers, so a full multiple gets one extra
// line: 8 / 4 + 1 = 3, but 3 / 4 + 1 = 1.
TEST(MonitorExport, LineCountsOfDumps)
{
    // Exactly two lines' worth of bytes gets a third line without bytes or number.
    {
        const auto lines = lines_of(format_monitor_export({ dump(counting_bytes(8), "L") }, 4));
        ASSERT_EQ(lines.size(), 3);
        // Past the bytes neither column is padded, so only the indent and the three separators
        // remain.
        EXPECT_EQ(lines[2], "           "); // 5 + 2 + 2 + 2 blanks
    }
    // Less than a line: one line, no number, hex padded.
    {
        const auto lines = lines_of(format_monitor_export({ dump({ 0xf0, 0x41, 0xf7 }, "S") }, 4));
        ASSERT_EQ(lines.size(), 1);
        // The hex of 8 characters is padded to 11 and the text of 3 to 4, each followed by two
        // blanks.
        EXPECT_EQ(lines[0], "1 out  f0 41 f7     .A.   S");
    }
    // Exactly one line's worth: the bytes with number 00, then an empty line.
    {
        const auto lines = lines_of(format_monitor_export({ dump({ 0x41, 0x42, 0x43, 0x44 }, "E") }, 4));
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0], "1 out  00: 41 42 43 44  ABCD  E");
        EXPECT_EQ(lines[1], "           ");
    }
    // A limit of one line shows the first line's bytes only.
    {
        const auto lines = lines_of(format_monitor_export({ dump(counting_bytes(10), "One", 1) }, 4));
        ASSERT_EQ(lines.size(), 1);
        // Ten bytes would take three lines. With a limit of one, the rest is left out, and as
        // there is a single line it gets no number.
        EXPECT_EQ(lines[0], "1 out  00 01 02 03  ....  One");
    }
}

TEST(MonitorExport, DumpsWithoutBytesOrWithABadLimitWriteNothingButKeepTheirNumber)
{
    std::vector<Monitor_Message> records { dump({}, "empty"), dump({ 1 }, "zero", 0),
                                           dump({ 1 }, "minus", -2), Monitor_Message::text_line("after") };
    // The three dumps use up the numbers 1 to 3 without writing anything, so the text line is
    // number 4.
    EXPECT_EQ(format_monitor_export(records, 40), "4      after\n");
}

// The line length the export file uses as well: 100 / 40 + 1 = 3 lines, the last with 20 bytes.
TEST(MonitorExport, AHundredByteDumpAtFortyBytesALine)
{
    const auto lines = lines_of(format_monitor_export({ dump(counting_bytes(100), "Patch") }, 40));
    ASSERT_EQ(lines.size(), 3);
    // Number, blank, direction, two blanks, then the hex field.
    EXPECT_TRUE(lines[0].startsWith("1 out  00: 00 01 "));
    EXPECT_TRUE(lines[0].endsWith("  Patch"));
    EXPECT_TRUE(lines[1].startsWith("       01: 28 "));
    EXPECT_TRUE(lines[2].startsWith("       02: 50 "));
    // Line 2: indent 5, "  ", hex of 119, "  ", text of 40, "  ".
    EXPECT_EQ(lines[2].length(), 5 + 2 + 119 + 2 + 40 + 2);
    // Bytes 80 to 99 are the characters from P to c, and blanks fill the text column up to 40.
    EXPECT_EQ(lines[2].substring(5 + 2 + 119 + 2, 5 + 2 + 119 + 2 + 40),
              "PQRSTUVWXYZ[\\]^_`abc" + juce::String::repeatedString(" ", 20));
}

// Capture rule ------------------------------------------------------------------------------

TEST(MonitorCapture, WithTheMonitorOffOnlyForcedRecordsAreKept)
{
    tonvane_test::MIDIEngineRig rig(false);
    auto& engine = rig.start();
    // Counting from here leaves out anything recorded while the engine started.
    const int before = engine.get_monitor_messages().size();
    engine.add_monitor_message("unforced");
    engine.add_monitor_message("forced", true);
    engine.add_monitor_message(false, { 0xb0, 1, 2 }, "CC 1-1", "mod");
    engine.add_sysex_monitor_message(true, { 0x7e, 0xf7 }, "reply", -1, 0, true);
    EXPECT_EQ(engine.get_monitor_messages().size() - before, 2);
    EXPECT_EQ(rig.monitor_texts().joinIntoString("|"), "forced|reply");
}

TEST(MonitorCapture, TheSettingIsReadOnceARun)
{
    tonvane_test::MIDIEngineRig rig(false);
    auto& engine = rig.start();
    EXPECT_FALSE(engine.is_monitor_on());
    // Changed after the engine has read it, so neither is_monitor_on nor the capture may follow
    // the new value.
    rig.state().set_setting("show_midi_monitor", 1, false);
    EXPECT_FALSE(engine.is_monitor_on());
    engine.add_monitor_message("still off");
    EXPECT_FALSE(rig.monitor_texts().contains("still off"));
}

TEST(MonitorCapture, BetaBuildsAlwaysCapture)
{
    tonvane_test::MIDIEngineRig rig(false);
    // Set before the start, with the monitor setting off, so that the beta number alone has to
    // switch the capture on.
    nep_app::AppState::m_beta_version = 3;
    auto& engine = rig.start();
    engine.add_monitor_message("beta line");
    // The number is static and would switch the capture on for later tests in the same process if
    // it stayed set.
    nep_app::AppState::m_beta_version = 0;
    EXPECT_TRUE(rig.monitor_texts().contains("beta line"));
}

TEST(MonitorCapture, WhilePausedOnlyForcedRecordsAreKept)
{
    tonvane_test::MIDIEngineRig rig;
    auto& engine = rig.start();
    // The monitor is on here, so the pause alone is what drops the unforced record.
    engine.get_monitor_messages().paused = true;
    engine.add_monitor_message("dropped");
    engine.add_monitor_message("kept", true);
    const auto texts = rig.monitor_texts();
    EXPECT_FALSE(texts.contains("dropped"));
    EXPECT_TRUE(texts.contains("kept"));
}

// Text lines, plain MIDI records and dumps take different calls, yet each must raise the counter
// by exactly one.
TEST(MonitorCapture, EveryAddedRecordCountsOneChange)
{
    tonvane_test::MIDIEngineRig rig;
    auto& engine = rig.start();
    auto& capture = engine.get_monitor_messages();
    const int changes = capture.change_count.load();
    engine.add_monitor_message("a");
    engine.add_monitor_message(true, { 0x90, 60, 1 }, {}, "n");
    engine.add_sysex_monitor_message(false, { 0xf0, 0xf7 }, "s");
    EXPECT_EQ(capture.change_count.load() - changes, 3);
}

TEST(MonitorCapture, ClearingCountsAClearAndAChangeEvenWhenEmpty)
{
    nep_midi::Monitor_Messages capture;
    capture.clear();
    EXPECT_EQ(capture.clear_count.load(), 1);
    EXPECT_EQ(capture.change_count.load(), 1);
    capture.add(Monitor_Message::text_line("x"), false);
    capture.clear();
    EXPECT_EQ(capture.size(), 0);
    EXPECT_EQ(capture.clear_count.load(), 2);
    // The first clear, the added record and the second clear make three changes.
    EXPECT_EQ(capture.change_count.load(), 3);
}

TEST(MonitorCapture, TheBufferIsBoundedByDroppingTheOldest)
{
    nep_midi::Monitor_Messages capture;
    // At most 10 records and about a million bytes; these short texts only reach the first limit.
    capture.set_limits(10, 1 << 20);
    for (int i = 0; i < 25; ++i)
        capture.add(Monitor_Message::text_line(juce::String(i)), false);
    const auto records = capture.snapshot();
    // The test allows fewer than ten, as it does not fix how many old records go at a time. The
    // checks below work from the number actually kept.
    ASSERT_LE(records.size(), (size_t) 10);
    EXPECT_EQ(records.back().text, "24");
    // Every record is either kept or counted as dropped: with 10 kept, 15 were dropped.
    EXPECT_EQ(capture.dropped_count.load(), 25 - (juce::int64) records.size());
    // The kept records are the newest, in order.
    for (size_t i = 1; i < records.size(); ++i)
        EXPECT_EQ(records[i].text.getIntValue(), records[i - 1].text.getIntValue() + 1);
    // Dropping old records is not a change of its own; only the 25 additions count.
    EXPECT_EQ(capture.change_count.load(), 25);

    // Large dumps are bounded by their bytes as well.
    nep_midi::Monitor_Messages bytes;
    // The byte limit is reached first: five dumps of 2000 bytes make 10000, far below 1000
    // records.
    bytes.set_limits(1000, 10000);
    for (int i = 0; i < 20; ++i)
        bytes.add(dump(counting_bytes(2000), "big"), false);
    EXPECT_LE(bytes.size(), 5);
    // Making room must not empty the buffer altogether.
    EXPECT_GE(bytes.size(), 1);
}

TEST(MonitorCapture, ALoggedLineReachesTheLogFileWithTheMonitorOff)
{
    nep_audio_app::AudioApp_Base app(nullptr, "2.1.1", std::make_unique<nep_app::AppState>("T", "T", "T"));
    tonvane_test::MIDIEngineRig rig(false);
    auto& engine = rig.start(&app);
    // Not forced but to be logged: the two flags are independent, so the line goes to the log file
    // and stays out of the monitor.
    engine.add_monitor_message("Logged line 4711", false, true);
    EXPECT_TRUE(nep_app::App_Base::get_log_file().loadFileAsString().contains(" Logged line 4711"));
    EXPECT_FALSE(rig.monitor_texts().contains("Logged line 4711"));
}

// Export file -------------------------------------------------------------------------------

TEST(MonitorExport, WritesMidiMonTxtIntoTheDocumentsFolderAndSaysWhere)
{
    // Declared before the rig, so it is destroyed after it and is there for as long as the engine
    // runs.
    tonvane_test::ScriptedDialogs dialogs;
    tonvane_test::MIDIEngineRig rig;
    auto& engine = rig.start();
    // Removes whatever the start recorded, so that the numbering in the file begins with 1.
    engine.get_monitor_messages().clear();
    engine.add_monitor_message("Handshake succeeded");
    engine.add_monitor_message(false, { 0xb0, 0x4a, 0x40 }, "CC 1-74", "Cutoff 64");
    // The leading F0 is absent here and has to appear in the file.
    engine.add_sysex_monitor_message(true, { 0x7e, 0x00, 0x06, 0x02, 0xf7 }, "Enquiry: pass (3)", -1, 0);

    const auto file = nep_app::UserFolders::documents().getChildFile("midi_mon.txt");
    // The folder may not exist yet, and without it the old file could not be written.
    file.getParentDirectory().createDirectory();
    // Longer than nothing on purpose: the export has to replace the file, not append to it.
    file.replaceWithText("old content that must go");

    engine.save_monitored_messages();

    juce::StringArray lines;
    file.readLines(lines);
    // Drops the empty string left after the last line feed; false keeps lines that consist of
    // blanks.
    lines.removeEmptyStrings(false);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "1      Handshake succeeded");
    // The record's tag "CC 1-74" is not exported, only its label.
    EXPECT_EQ(lines[1], "2 out  b0 4a 40  Cutoff 64");
    // The padding to 119 shows that the file is written with 40 bytes to a line.
    const auto hex = juce::String("f0 7e 00 06 02 f7").paddedRight(' ', 119);
    const auto printable = juce::String("......").paddedRight(' ', 40);
    EXPECT_EQ(lines[2], "3 in   " + hex + "  " + printable + "  Enquiry: pass (3)");
    EXPECT_FALSE(file.loadFileAsString().contains("\r"));

    // The dialog has to be recorded before last() is read, so messages are run until it is.
    ASSERT_TRUE(tonvane_test::run_messages_until(
        [&] { return dialogs.count(tonvane_test::ScriptedDialogs::Kind::message) > 0; }));
    ASSERT_NE(dialogs.last(), nullptr);
    EXPECT_EQ(dialogs.last()->title, "MIDI Monitor");
    EXPECT_EQ(dialogs.last()->message, "Output written to:\n" + file.getFullPathName());
}

TEST(MonitorExport, AnEmptyBufferWritesAnEmptyFileAndStillSaysWhere)
{
    tonvane_test::ScriptedDialogs dialogs;
    tonvane_test::MIDIEngineRig rig;
    auto& engine = rig.start();
    engine.get_monitor_messages().clear();
    engine.save_monitored_messages();

    const auto file = nep_app::UserFolders::documents().getChildFile("midi_mon.txt");
    ASSERT_TRUE(file.existsAsFile());
    // No heading or blank line is written, and the content of an earlier export is gone too.
    EXPECT_EQ(file.getSize(), 0);
    EXPECT_EQ(dialogs.count(tonvane_test::ScriptedDialogs::Kind::message), 1);
}
