// Incoming SysEx: the edition's handler, payloads and their comparison, ".syx" files, and MIDI
// Tuning Standard dumps built and received. Dump bytes are worked out by hand.
#include "app/Clock.h"
#include "app/UserFolders.h"
#include "midi/sysex/SysexProcessor.h"
#include "support/ManualClock.h"
#include "support/MessageLoop.h"
#include "support/PresetFixtures.h"
#include "support/TestSysexProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

using tonvane_test::Sysex_Rig;
using Bytes = std::vector<juce::uint8>;
using TuningTable = nep_midi::TuningData::TuningTable;

namespace
{
/** F0, the body, F7. */
Bytes message(const Bytes& body)
{
    // Filling the whole vector with F0 puts the start byte in place; the body then overwrites the
    // middle and F7 the last byte. A body of three bytes gives a message of five.
    Bytes m(body.size() + 2, 0xf0);
    std::copy(body.begin(), body.end(), m.begin() + 1);
    m.back() = 0xf7;
    return m;
}

// Passes the bytes between F0 and F7: the pointer skips the first byte and the length drops by
// two. The message must therefore hold both framing bytes, as an empty vector would give a length
// of -2. The final false marks the bytes as live input, which the edition sees as from_file.
void feed(nep_midi::Sysex_Processor& sysex, const Bytes& m, int port = 0)
{
    sysex.handle_incoming_sysex_internal(port, m.data() + 1, (int) m.size() - 2, false);
}

juce::File write_file(const juce::String& name, const Bytes& bytes)
{
    auto file = nep_app::UserFolders::documents().getChildFile(name);
    file.getParentDirectory().createDirectory();
    // appendData adds to the end of a file, so an old file of the same name has to go first or its
    // bytes would stay in front of the new ones.
    file.deleteFile();
    // Creates the file even when there are no bytes to append. The empty.syx case needs a file
    // that exists with length zero, so that it is refused as too short and not as not found.
    file.create();
    file.appendData(bytes.data(), bytes.size());
    return file;
}

// Looks for the part as a substring in the texts gathered by this engine so far, not just in the
// latest one. A text from an earlier step on the same engine also counts, so cases that must not
// affect one another need an engine of their own.
bool has_text(tonvane_test::Sysex_Recording_Engine& engine, const juce::String& part)
{
    const auto texts = engine.monitor_texts();
    return std::any_of(texts.begin(), texts.end(),
                       [&part](const juce::String& t) { return t.contains(part); });
}

/** Records on which thread each received table was announced. */
struct Recording_Thread_Listener : nep_midi::Sysex_Processor::Listener
{
    void sl_tuning_table_received(int) override
    {
        // The question is asked inside the callback, so the answer is about the thread that makes
        // the announcement. The vector has no lock; the tests read it after the input thread has
        // been joined.
        threads.push_back(juce::MessageManager::getInstance()->isThisTheMessageThread());
    }
    std::vector<bool> threads;
};

// A processor rig with two parameters at known places in the image: a one-byte level at byte 10
// and a two-byte cutoff at bytes 12 and 13. The tests below count their body indexes from these
// offsets, less one for the F0. finish() runs once both parameters have been added.
struct Level_Rig : Sysex_Rig
{
    Level_Rig()
    {
        level = fixture.add_current("/amp/level", [](nep_midi::Parameter& p) {
            p.sysex_offset = 10;
            p.value_type = nep_midi::Value_Type::byte;
        });
        cutoff = fixture.add_current("/filter/cutoff", [](nep_midi::Parameter& p) {
            p.sysex_offset = 12;
            // High byte first: 01 at byte 12 and 2C at byte 13 read as 1 * 256 + 44 = 300, which
            // lies within the maximum of 1000.
            p.value_type = nep_midi::Value_Type::u16_be;
            p.max = 1000;
        });
        finish();
    }
    nep_midi::Parameter* level;
    nep_midi::Parameter* cutoff;
};

/** The dump of Part-worked example: name "Just", identity except key 60, which plays note 61
    raised by 255/256, as tuning program 3 (sent as 4). */
Bytes just_dump()
{
    // Six header bytes come first, with the program byte at index 5. The name takes indexes 6 to
    // 21, the 128 entries of three bytes take 22 to 405, the checksum is at 406 and F7 at 407, 408
    // bytes in total.
    Bytes d{ 0xf0, 0x7e, 0x00, 0x08, 0x01, 0x04, 'J', 'u', 's', 't' };
    d.insert(d.end(), 12, ' ');
    for (int k = 0; k < 128; ++k)
    {
        // The fraction is a 14-bit number sent as two 7-bit bytes, high part first. 255/256 of
        // 16384 is 16320, which is 127 * 128 + 64, hence 7F 40.
        if (k == 60)
            d.insert(d.end(), { 61, 0x7f, 0x40 });
        else
            d.insert(d.end(), { (juce::uint8) k, 0, 0 });
    }
    // Checksum: 7E^00^08^01^04 = 73; "Just" = 4A^75^73^74 = 38; twelve blanks cancel; the
    // identity notes 0..127 cancel, and key 60's 3D 7F 40 in place of 3C 00 00 adds 3E:
    // 73 ^ 38 ^ 3E = 75.
    d.push_back(0x75);
    // The closing F7 is added after the checksum and is not part of it; nor is the opening F0.
    d.push_back(0xf7);
    return d;
}
} // namespace

TEST(SysexIncoming, MessagesReachTheEditionWithTheirPayload)
{
    Level_Rig rig;
    rig.sysex.answer.handled = true;
    rig.sysex.answer.log = true;
    rig.sysex.answer.port = 0;
    const auto m = message({ 0x10, 0x20, 0x30 });
    feed(rig.sysex, m, 0);

    ASSERT_EQ(rig.sysex.incoming.size(), 1u);
    EXPECT_EQ(rig.sysex.incoming[0].bytes, (Bytes{ 0x10, 0x20, 0x30 }));
    EXPECT_FALSE(rig.sysex.incoming[0].from_file);
    // The payload runs from the image's payload offset (0: the F0) up to the F7.
    EXPECT_EQ(rig.sysex.payload, (Bytes{ 0xf0, 0x10, 0x20, 0x30 }));

    const auto records = rig.engine.get_monitor_messages().snapshot();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().text, "Processed");
    // The monitor record holds the complete message with F0 and F7, although the edition was
    // handed the body alone.
    EXPECT_EQ(records.back().bytes, m);

    // With no text in the answer, the handled flag picks the monitor line: "Processed" for true,
    // "Ignored" for false. A text set by the edition takes the place of both, as the third message
    // shows while handled is still false.
    rig.sysex.answer.handled = false;
    feed(rig.sysex, m);
    EXPECT_EQ(rig.engine.get_monitor_messages().snapshot().back().text, "Ignored");
    rig.sysex.answer.text = "Patch packet";
    feed(rig.sysex, m);
    EXPECT_EQ(rig.engine.get_monitor_messages().snapshot().back().text, "Patch packet");
}

TEST(SysexIncoming, WithoutARegisteredImageNothingIsHandled)
{
    tonvane_test::Sysex_Recording_Engine engine;
    tonvane_test::Test_Sysex_Processor sysex(&engine);
    feed(sysex, message({ 1, 2, 3 }));
    EXPECT_TRUE(sysex.incoming.empty());
    // The null pointer comes with a length of 4, so reading through it would crash. Returning from
    // the call is the whole check.
    sysex.handle_incoming_sysex_internal(0, nullptr, 4, false);
}

TEST(SysexIncoming, PayloadComparisonInDiffMode)
{
    Level_Rig rig;
    rig.sysex.answer.handled = true;
    rig.sysex.answer.keep = true;
    rig.engine.get_monitor_messages().paused = true;

    Bytes body(20, 0);
    feed(rig.sysex, message(body));
    feed(rig.sysex, message(body));
    auto texts = rig.engine.monitor_texts();
    // Two messages give two lines, so the first one, which has nothing before it to compare with,
    // also reports no differences.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), juce::String("No differences")), 2);
    EXPECT_TRUE(rig.sysex.payload.empty());
    // After the comparison the payload has moved to prev_payload and the current one is empty. Its
    // size is F0 plus the 20 body bytes; F7 is not counted.
    EXPECT_EQ(rig.sysex.prev_payload.size(), 21u);

    // Message position 10 (body byte 9) is the level's byte; position 13 is the cutoff's
    // second byte.
    body[9] = 5;
    // Body index 12 is message position 13, the low byte of the cutoff. The parameter is
    // registered at offset 12, so naming it here requires the lookup to cover the full width of a
    // value and not just its first byte.
    body[12] = 7;
    feed(rig.sysex, message(body));
    auto records = rig.engine.get_monitor_messages().snapshot();
    ASSERT_GE(records.size(), 2u);
    // Differences are logged one record per byte in rising position, so byte 10 is next to last
    // and byte 13 last. The record's two bytes are the new value followed by the old one, here 5
    // and 0.
    EXPECT_EQ(records[records.size() - 2].text, "Differed at byte 10 (/amp/level)");
    EXPECT_EQ(records[records.size() - 2].bytes, (Bytes{ 5, 0 }));
    EXPECT_EQ(records.back().text, "Differed at byte 13 (/filter/cutoff)");

    // A message too short to carry a payload.
    rig.sysex.payload.clear();
    feed(rig.sysex, message({ 1 }));
    EXPECT_EQ(rig.engine.monitor_texts().back(), "Sysex diff not enabled");
}

TEST(SysexIncoming, SavedTransfersGoToTheFetchFile)
{
    Level_Rig rig;
    rig.sysex.answer.handled = true;
    rig.sysex.answer.keep = true;
    rig.sysex.save_transfers = true;
    feed(rig.sysex, message({ 0x11, 0x22 }));
    juce::MemoryBlock saved;
    ASSERT_TRUE(nep_app::UserFolders::documents().getChildFile("patch_fetch.syx").loadFileAsData(saved));
    // The file holds the payload as the processor keeps it, with the leading F0 but without the
    // closing F7.
    EXPECT_EQ(
        Bytes((const juce::uint8*) saved.getData(), (const juce::uint8*) saved.getData() + saved.getSize()),
        (Bytes{ 0xf0, 0x11, 0x22 }));
}

TEST(SysexIncoming, ParsingAFileFeedsTheEdition)
{
    Level_Rig rig;
    const auto file = write_file("dump.syx", message({ 0x01, 0x02, 0x7f }));
    EXPECT_TRUE(rig.sysex.parse_sysex(file.getFullPathName()));
    ASSERT_EQ(rig.sysex.incoming.size(), 1u);
    EXPECT_EQ(rig.sysex.incoming[0].port, 0);
    // The parser removes F0 and F7 before the edition sees the bytes, so a file arrives in the
    // same form as a live message and differs in its from_file flag.
    EXPECT_EQ(rig.sysex.incoming[0].bytes, (Bytes{ 0x01, 0x02, 0x7f }));
    EXPECT_TRUE(rig.sysex.incoming[0].from_file);

    // An empty path takes "patch_fetch.syx" in the documents folder.
    write_file("patch_fetch.syx", message({ 0x05 }));
    EXPECT_TRUE(rig.sysex.parse_sysex({}));
    EXPECT_EQ(rig.sysex.incoming.back().bytes, (Bytes{ 0x05 }));
}

TEST(SysexIncoming, LoadingAFileSetsTheParameters)
{
    Level_Rig rig;
    tonvane_test::Recording_Sysex_Listener listener;
    // The listener is declared after the rig and is destroyed before it, so it is removed by hand
    // at the end of the test. Otherwise the processor would still hold a pointer to it while the
    // rig is torn down.
    rig.sysex.add_listener(&listener);

    // The image gets the file's first bytes: F0, then byte 10 = 42, the cutoff 01 2C; the rest
    // of the 64-byte image stays zero.
    Bytes body(14, 0);
    // Body index n lands at image byte n + 1 because F0 takes byte 0. Index 9 is the level at byte
    // 10, and indexes 11 and 12 are the cutoff at bytes 12 and 13.
    body[9] = 42;
    body[11] = 0x01;
    body[12] = 0x2c;
    const auto file = write_file("patch.syx", message(body));
    EXPECT_TRUE(rig.sysex.load_sysex(file.getFullPathName()));
    EXPECT_EQ(rig.level->val.load(), 42);
    EXPECT_EQ(rig.cutoff->val.load(), 300);
    EXPECT_EQ(rig.image().get_data()[0], 0xf0);
    // Unlike the payload of a live message, a loaded file is copied with its F7: 14 body bytes
    // plus framing fill image bytes 0 to 15.
    EXPECT_EQ(rig.image().get_data()[15], 0xf7);
    EXPECT_EQ(rig.image().get_data()[16], 0);
    EXPECT_EQ(listener.names.size(), 1u);

    // Uploading sends the file's bytes through the edition.
    EXPECT_TRUE(rig.sysex.upload_sysex(file.getFullPathName()));
    ASSERT_EQ(rig.sysex.uploads.size(), 1u);
    EXPECT_EQ(rig.sysex.uploads[0], message(body));
    rig.sysex.remove_listener(&listener);
}

TEST(SysexIncoming, MalformedFilesAreRefused)
{
    // The position in a reason counts from the F0 as 0, so the third byte of the file is position
    // 2. The first four reasons are about length and framing; the last two are about a byte of
    // 0x80 or more between F0 and F7.
    struct
    {
        const char* name;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        { "empty.syx", {}, "too short" },
        { "one.syx", { 0xf0 }, "too short" },
        { "nostart.syx", { 0x01, 0x02, 0xf7 }, "no F0" },
        { "noend.syx", { 0xf0, 0x01, 0x02 }, "no F7" },
        { "truncated.syx", { 0xf0, 0x7e, 0x00, 0x08 }, "no F7" },
        { "status.syx", { 0xf0, 0x01, 0x90, 0x02, 0xf7 }, "0x90 at position 2" },
        { "inner_end.syx", { 0xf0, 0x01, 0xf7, 0x02, 0xf7 }, "0xF7 at position 2" },
    };
    for (auto& c : cases)
    {
        // A new rig for each case starts with an empty monitor, so a refusal logged for an earlier
        // file cannot satisfy the text checks of this one.
        Level_Rig rig;
        // A value that is not zero, so a load that wrote part of the file, or a blank image, into
        // the parameters before refusing would show.
        rig.level->set_val(3);
        const auto file = write_file(c.name, c.bytes);
        EXPECT_FALSE(rig.sysex.parse_sysex(file.getFullPathName())) << c.name;
        EXPECT_FALSE(rig.sysex.load_sysex(file.getFullPathName())) << c.name;
        EXPECT_FALSE(rig.sysex.upload_sysex(file.getFullPathName())) << c.name;
        EXPECT_TRUE(rig.sysex.incoming.empty()) << c.name;
        EXPECT_TRUE(rig.sysex.uploads.empty()) << c.name;
        EXPECT_EQ(rig.level->val.load(), 3) << c.name;
        EXPECT_TRUE(has_text(rig.engine, juce::String(c.name) + " refused: ")) << c.name;
        EXPECT_TRUE(has_text(rig.engine, c.reason)) << c.name;
    }

    Level_Rig rig;
    EXPECT_FALSE(rig.sysex.load_sysex(
        nep_app::UserFolders::documents().getChildFile("missing.syx").getFullPathName()));
    EXPECT_TRUE(has_text(rig.engine, "missing.syx refused: file not found"));

    // One byte over the limit, but with correct framing and plain zero data bytes between, so size
    // is the one ground for refusing it.
    Bytes big(nep_midi::Sysex_Processor::max_file_bytes + 1, 0x00);
    big.front() = 0xf0;
    big.back() = 0xf7;
    const auto file = write_file("big.syx", big);
    EXPECT_FALSE(rig.sysex.parse_sysex(file.getFullPathName()));
    EXPECT_TRUE(has_text(rig.engine, "big.syx refused: file larger than"));
    EXPECT_TRUE(rig.sysex.incoming.empty());
}

TEST(SysexIncoming, TuningDumpBytes)
{
    TuningTable table;
    table.name = "Just";
    // An entry is the key, the note it plays and the raise in 1/256 of a semitone. A table starts
    // as the identity, so setting one entry leaves the other 127 keys playing their own notes.
    table.entries[60] = { 60, 61, 255 };
    const auto dump = nep_midi::Sysex_Processor::create_tuning_dump(table, 3);
    ASSERT_EQ(dump.size(), 408u);
    EXPECT_EQ(dump, just_dump());

    // The identity table gives 00 00 00, 01 00 00, ... 7F 00 00.
    TuningTable identity;
    const auto plain = nep_midi::Sysex_Processor::create_tuning_dump(identity, 0);
    for (int k = 0; k < 128; ++k)
        EXPECT_EQ(Bytes(plain.begin() + 22 + 3 * k, plain.begin() + 25 + 3 * k),
                  (Bytes{ (juce::uint8) k, 0, 0 }));
    EXPECT_EQ(Bytes(plain.begin() + 6, plain.begin() + 22), Bytes(16, ' '));
    // 7E^00^08^01^01 = 76 with a blank name and the identity entries.
    EXPECT_EQ(plain[406], 0x76);
}

TEST(SysexIncoming, TuningDumpProgramNameAndClamping)
{
    struct
    {
        int program;
        juce::uint8 byte;
    } programs[] = { { 3, 4 }, { 9, 10 }, { 255, 0 }, { -1, 0 }, { 126, 127 }, { 127, 0 }, { 200, 73 } };
    TuningTable table;
    for (auto& c : programs)
        EXPECT_EQ(nep_midi::Sysex_Processor::create_tuning_dump(table, c.program)[5], c.byte) << c.program;

    // The name has 20 characters and the field 16, so the dump carries "A Twenty Char Na".
    table.name = "A Twenty Char Name!!";
    auto dump = nep_midi::Sysex_Processor::create_tuning_dump(table, 0);
    EXPECT_EQ(Bytes(dump.begin() + 6, dump.begin() + 22),
              Bytes(table.name.toRawUTF8(), table.name.toRawUTF8() + 16));
    table.name = "abc";
    dump = nep_midi::Sysex_Processor::create_tuning_dump(table, 0);
    EXPECT_EQ(Bytes(dump.begin() + 6, dump.begin() + 22),
              (Bytes{ 'a', 'b', 'c', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ' }));
    table.name = juce::String::fromUTF8("\xc3\xa9t\xc3\xa9");
    dump = nep_midi::Sysex_Processor::create_tuning_dump(table, 0);
    EXPECT_EQ(Bytes(dump.begin() + 6, dump.begin() + 10), (Bytes{ '?', '?', 't', ' ' }));

    // Out-of-range entries are clamped: no data byte of 0x80 or more.
    table.entries[0] = { 0, 200, 300 };
    table.entries[1] = { 1, -4, -5 };
    dump = nep_midi::Sysex_Processor::create_tuning_dump(table, 0);
    // Note 200 is held at 127 and fine 300 at 255, which is sent as 7F 40. The negative note and
    // fine of key 1 both become 0.
    EXPECT_EQ(Bytes(dump.begin() + 22, dump.begin() + 28), (Bytes{ 0x7f, 0x7f, 0x40, 0x00, 0x00, 0x00 }));
    // The loop leaves out the first and last bytes because F0 and F7 themselves have the high bit
    // set.
    for (size_t i = 1; i + 1 < dump.size(); ++i)
        EXPECT_LT(dump[i], 0x80) << i;
}

TEST(SysexIncoming, UploadingATuning)
{
    Level_Rig rig;
    rig.sysex.tuning_slots[3] = std::make_unique<TuningTable>(nullptr, 3);
    rig.sysex.tuning_slots[3]->name = "Just";
    rig.sysex.tuning_slots[3]->entries[60] = { 60, 61, 255 };
    // A program of -1 means the slot's own number, so slot 3 goes out with program byte 4, exactly
    // as in the dump worked out by hand. The call with 9 overrides it and sends 10.
    EXPECT_TRUE(rig.sysex.upload_tuning(3, -1, false));
    ASSERT_EQ(rig.engine.sent.size(), 1u);
    EXPECT_EQ(rig.engine.sent[0].port, 0);
    EXPECT_EQ(rig.engine.sent[0].bytes, just_dump());

    EXPECT_TRUE(rig.sysex.upload_tuning(3, 9, false));
    EXPECT_EQ(rig.engine.sent.back().bytes[5], 10);

    // Live: the live table's entries under the slot's name.
    rig.sysex.live = std::make_unique<TuningTable>();
    rig.sysex.live->name = "Edited";
    EXPECT_TRUE(rig.sysex.upload_tuning(3, -1, true));
    EXPECT_EQ(Bytes(rig.engine.sent.back().bytes.begin() + 6, rig.engine.sent.back().bytes.begin() + 10),
              (Bytes{ 'J', 'u', 's', 't' }));
    // Key 60's entry starts 3 * 60 = 180 bytes after the header and name. The slot has note 61
    // there and the untouched live table has 60, so this byte shows which table the entries came
    // from.
    EXPECT_EQ(rig.engine.sent.back().bytes[22 + 180], 60);

    EXPECT_FALSE(rig.sysex.upload_tuning(5, -1, false)); // no such slot
    // The refused upload sent nothing: the count is still the three uploads that succeeded.
    EXPECT_EQ(rig.engine.sent.size(), 3u);
}

TEST(SysexIncoming, ReceivedTuningDumpFillsItsSlot)
{
    Level_Rig rig;
    tonvane_test::Recording_Sysex_Listener listener;
    rig.sysex.add_listener(&listener);
    rig.sysex.tuning_slots[3] = std::make_unique<TuningTable>(nullptr, 3);

    // Fed from the test's own thread, the dump is applied before the call returns, so the checks
    // can follow without running the message loop. A dump from another thread has to wait for that
    // loop.
    feed(rig.sysex, just_dump());
    auto& table = *rig.sysex.tuning_slots[3];
    EXPECT_EQ(table.name, "Just");
    EXPECT_EQ(table.entries[60].note, 61);
    // The two fraction bytes are turned back into 1/256 steps: 127 * 128 + 64 = 16320, and 16320 /
    // 64 = 255. The value survives a trip out and back without loss.
    EXPECT_EQ(table.entries[60].fine, 255);
    EXPECT_EQ(table.entries[61].note, 61);
    EXPECT_TRUE(table.received);
    EXPECT_EQ(listener.tuning_slots, std::vector<int>{ 3 });
    EXPECT_TRUE(rig.sysex.incoming.empty()); // not the edition's
    rig.sysex.remove_listener(&listener);
}

TEST(SysexIncoming, BulkTuningFetchStoresAndSignals)
{
    // The state is declared ahead of the rig so that it outlives the tuning table, which is built
    // with its address.
    nep_app::AppState state{ "Tonvane-Derid", "Derid", "Derid" };
    Level_Rig rig;
    rig.sysex.tuning_slots[3] = std::make_unique<TuningTable>(&state, 3);
    juce::WaitableEvent event;
    rig.sysex.tuning_event = &event;
    rig.sysex.bulk = true;
    feed(rig.sysex, just_dump());
    // A wait of zero polls without blocking, so the event must already have been signalled when
    // feed returned. A successful wait also resets it.
    EXPECT_TRUE(event.wait(0));
    // The setting holds the name and then key:note:fine for the one key that differs from the
    // identity; the other 127 keys are not written out.
    EXPECT_EQ(state.get_setting("tuning_3").toString(), "Just;60:61:255;");
    // During a bulk fetch the dump goes straight into the settings and the table is not flagged as
    // received, the opposite of the single dump in the test above.
    EXPECT_FALSE(rig.sysex.tuning_slots[3]->received);
}

TEST(SysexIncoming, ATuningDumpFromTheInputThreadIsAppliedOnTheMessageThread)
{
    struct Case
    {
        const char* what;
        bool bulk;
    };
    for (const auto& c : { Case{ "bulk fetch", true }, Case{ "sent by the synth", false } })
    {
        SCOPED_TRACE(c.what);
        nep_app::AppState state{ "Tonvane-Derid", "Derid", "Derid" };
        Level_Rig rig;
        Recording_Thread_Listener listener;
        rig.sysex.add_listener(&listener);
        rig.sysex.tuning_slots[3] = std::make_unique<TuningTable>(&state, 3);
        auto& table = *rig.sysex.tuning_slots[3];
        juce::WaitableEvent event;
        rig.sysex.tuning_event = &event;
        rig.sysex.bulk = c.bulk;

        // The dump is a temporary that is gone once the thread ends, so work posted to the message
        // thread has to own its bytes. Joining first also keeps the checks below from racing with
        // the input thread.
        std::thread input([&rig] { feed(rig.sysex, just_dump()); });
        input.join();
        // The input thread changed no table, setting or file and told nobody.
        EXPECT_EQ(table.name, "");
        EXPECT_FALSE(state.has_setting("tuning_3"));
        EXPECT_FALSE(event.wait(0));
        EXPECT_TRUE(listener.threads.empty());

        // Runs the posted work on this thread. The table changes here in both cases; the setting
        // and the event follow for a bulk fetch, and the listener is told for a dump that the
        // synth sent by itself.
        tonvane_test::drain_messages();
        EXPECT_EQ(table.name, "Just");
        EXPECT_EQ(table.entries[60].note, 61);
        EXPECT_EQ(state.has_setting("tuning_3"), c.bulk);
        if (c.bulk)
            EXPECT_EQ(state.get_setting("tuning_3").toString(), "Just;60:61:255;");
        EXPECT_EQ(event.wait(0), c.bulk);
        EXPECT_EQ(listener.threads.size(), c.bulk ? 0u : 1u);
        for (auto on_message_thread : listener.threads)
            EXPECT_TRUE(on_message_thread);
        rig.sysex.remove_listener(&listener);
    }

    // Posted, then the processor goes before the loop runs: nothing is applied.
    nep_app::AppState state{ "Tonvane-Derid", "Derid", "Derid" };
    // Held by pointer so that the rig can be destroyed between posting and running the loop. The
    // posted work must notice that its processor has gone; using it would touch freed memory.
    auto gone = std::make_unique<Level_Rig>();
    gone->sysex.tuning_slots[3] = std::make_unique<TuningTable>(&state, 3);
    gone->sysex.bulk = true;
    std::thread input([&gone] { feed(gone->sysex, just_dump()); });
    input.join();
    gone.reset();
    tonvane_test::drain_messages();
    EXPECT_FALSE(state.has_setting("tuning_3"));
}

TEST(SysexIncoming, IncompleteOrForeignTuningDumpsAreIgnored)
{
    auto truncated = just_dump();
    truncated.resize(200);
    // The new F7 keeps the framing whole, so the dump is refused for its length and not for how it
    // ends.
    truncated.push_back(0xf7);
    auto bad_checksum = just_dump();
    bad_checksum[406] = 0x12;
    auto unknown_slot = just_dump();
    unknown_slot[5] = 0x0a;   // program 10: slot 9 does not exist
    // Changing the program byte alters the checksum too. Without this correction the dump would
    // fail on its checksum and the slot lookup would not be tested.
    unknown_slot[406] = 0x7b; // 75 ^ (04 ^ 0A)
    auto checksum_missing = just_dump();
    // The entries now run straight into F7, which sits at index 406 where the checksum belongs.
    checksum_missing.erase(checksum_missing.begin() + 406); // entries complete, no checksum
    const Bytes prefix_only{ 0xf0, 0x7e, 0x00, 0x08, 0x01, 0xf7 };

    struct
    {
        const char* what;
        Bytes dump;
        const char* line;
    } cases[] = {
        { "truncated", truncated, "incomplete" },
        { "checksum", bad_checksum, "checksum 0x12, expected 0x75" },
        { "slot", unknown_slot, "no tuning slot 9" },
        { "no checksum", checksum_missing, "incomplete" },
        { "prefix", prefix_only, "incomplete" },
    };
    for (auto& c : cases)
    {
        Level_Rig rig;
        tonvane_test::Recording_Sysex_Listener listener;
        rig.sysex.add_listener(&listener);
        rig.sysex.tuning_slots[3] = std::make_unique<TuningTable>(nullptr, 3);
        feed(rig.sysex, c.dump);
        EXPECT_EQ(rig.sysex.tuning_slots[3]->name, "") << c.what;
        // Key 60 still plays its own note: a refused dump must leave the table as it was, with no
        // entries taken over from the part that did arrive.
        EXPECT_EQ(rig.sysex.tuning_slots[3]->entries[60].note, 60) << c.what;
        EXPECT_TRUE(listener.tuning_slots.empty()) << c.what;
        // A dump with the tuning prefix counts as the processor's own business even when it is
        // refused, so it is not passed on to the edition.
        EXPECT_TRUE(rig.sysex.incoming.empty()) << c.what;
        EXPECT_TRUE(has_text(rig.engine, c.line)) << c.what;
        rig.sysex.remove_listener(&listener);
    }

    // This edition keeps no tuning slots: a complete dump from any device is dropped.
    tonvane_test::Sysex_Recording_Engine engine;
    tonvane_test::Test_Sysex_Processor plain(&engine);
    feed(plain, just_dump());
    EXPECT_TRUE(plain.incoming.empty());
}

TEST(SysexIncoming, ControlScanSteps128Values)
{
    // Stands in for the controller output: it notes the value and channel of each step and sets
    // the parameter directly, so a scan can run without a device.
    struct Scan_Processor : tonvane_test::Test_Sysex_Processor
    {
        using Test_Sysex_Processor::Test_Sysex_Processor;
        void output_scan_value(const nep_midi::Parameter& p, int channel, int value) override
        {
            sent.push_back(value);
            channels.push_back(channel);
            // The engine's controller output sets the parameter from the value.
            const_cast<nep_midi::Parameter&>(p).set_val_from_midi(value, true);
        }
        std::vector<int> sent;
        std::vector<int> channels;
    };

    tonvane_test::ManualClock clock(1000000, true);
    nep_app::Clock::set(&clock);
    Level_Rig rig;
    Scan_Processor scan(&rig.engine);
    // The second processor shares the rig's engine but starts without images. The registration has
    // to be copied before its first image can be named on the next line.
    scan.copy_registration(rig.fixture.params);
    scan.buffers.at(0).set_name("Scan", nullptr, 32);
    rig.engine.init();

    scan.do_control_scan("/amp/level");
    EXPECT_EQ(scan.scan_value, 0);
    EXPECT_EQ(rig.engine.fetches, 1);
    // Starting the scan sent value 0 and asked for the first fetch. The next 127 completions send
    // 1 to 127 and fetch again; the 128th finds no value left and ends the scan, which makes 128
    // fetches. The bound keeps a scan that fails to end from looping forever.
    for (int step = 0; step < 128 && scan.scan_path.isNotEmpty(); ++step)
        scan.fetch_complete(nullptr, {});

    // A scan value of -1 together with an empty path is the idle state, the one a finished scan
    // must return to.
    EXPECT_EQ(scan.scan_value, -1);
    EXPECT_TRUE(scan.scan_path.isEmpty());
    EXPECT_EQ(scan.sent.size(), 128u);
    EXPECT_EQ(scan.sent.back(), 127);
    EXPECT_EQ(rig.engine.fetches, 128);
    const auto text = nep_app::UserFolders::maker_folder()
                          .getChildFile("Scans")
                          .getChildFile("amp_level.txt")
                          .loadFileAsString();
    juce::String expected;
    for (int v = 0; v < 128; ++v)
        expected << v << ",";
    EXPECT_EQ(text, expected);
    EXPECT_TRUE(has_text(rig.engine, "fetch_complete: scan: 127, val: 127, midi: 127"));
    // The global clock points at a local object, so it is put back before that object goes out of
    // scope.
    nep_app::Clock::set(nullptr);
}

TEST(SysexFetchComplete, AFetchedPatchTakesItsImageAndIsLoadedIntoTheEditor)
{
    tonvane_test::Preset_Fixture f;
    auto* cutoff = f.add_current("/vcf/cutoff", [](nep_midi::Parameter& p) { p.sysex_offset = 30; });
    f.params.add_sysex_buffer(1, 0).set_payload(0, 1, 0, 0, 64, 5, 17, -1, {}, {}, "Init", {}, {});
    tonvane_test::Test_Sysex_Processor sysex(&f.midi);
    sysex.copy_registration(f.params);
    f.midi.set_sysex_processor(&sysex);

    auto source = f.make(0, "Bright");
    source->set_val(cutoff->get_name(), 99, false);
    ASSERT_GE(source->to_sysex(false, false), 1);
    auto fetched = f.make(1, "Other");
    // Copies the raw image alone. The fetched preset's own values are still the old ones until
    // fetch_complete decodes these bytes.
    std::copy(source->get_sysex_buf().get_data(), source->get_sysex_buf().get_data() + 64,
              fetched->get_sysex_buf().get_data());

    sysex.fetch_complete(fetched.get(), "Renamed");
    EXPECT_EQ(fetched->get_val(cutoff->get_name(), -1, {}), 99);
    // The name passed to fetch_complete wins over the "Other" that the preset was made with.
    EXPECT_EQ(fetched->get_name(), "Renamed");
    EXPECT_EQ(cutoff->val.load(), 99); // the editor shows the fetched patch
}

TEST(SysexFetchComplete, AFetchedPatchAndALoadOnAnotherThreadEachApplyWhole)
{
    // The synth's answer is taken on its thread while the window loads another patch: every
    // parameter ends with its value and its stored value from one patch, the same for all.
    tonvane_test::Preset_Fixture f;
    std::vector<nep_midi::Parameter*> probed;
    // Byte 22 is the first after the name field (5 + 17), and 40 to 43 are left out, which gives
    // 42 - 4 = 38 parameters of one byte each.
    for (int offset = 22; offset < 64; ++offset)
        if (offset < 40 || offset >= 44) // the kept fixed region
            probed.push_back(f.add_current("/probe/p" + juce::String(offset), [offset](nep_midi::Parameter& p) {
                p.sysex_offset = offset;
                p.min = 0;
                p.max = 127;
            }));
    f.params.add_sysex_buffer(1, 0).set_payload(0, 1, 0, 0, 64, 5, 17, -1, {}, {}, "Init", {}, {});
    tonvane_test::Test_Sysex_Processor sysex(&f.midi);
    sysex.copy_registration(f.params);
    f.midi.set_sysex_processor(&sysex);

    auto chosen = f.make(0, "Chosen");
    auto fetched = f.make(1, "Fetched");
    for (size_t i = 0; i < probed.size(); ++i)
    {
        // The two patches use separate ranges, 10 to 47 and 70 to 107, both within the 0 to 127
        // limit. One value is then enough to tell which patch it came from.
        chosen->set_val(probed[i]->get_name(), 10 + (int) i, false);
        fetched->set_val(probed[i]->get_name(), 70 + (int) i, false);
    }
    // fetch_complete reads the patch from its image, so the fetched preset needs its values
    // encoded before the rounds start.
    ASSERT_GE(fetched->to_sysex(false, false), 1);

    nep_midi::Preset::LoadGUIOptions options;
    // Makes the load set the stored value along with the current one. The check below compares
    // both, so the two must come from the same patch.
    options.reset_preset_val = true;
    int mixed_rounds = 0;
    for (int round = 0; round < 2000; ++round)
    {
        // The two flags line up the start: the input thread reports that it is running and then
        // spins until released. Without them, thread start-up would let load_gui finish first in
        // nearly every round and the calls would seldom overlap.
        std::atomic<bool> ready{ false };
        std::atomic<bool> go{ false };
        std::thread input([&] {
            ready = true;
            while (!go.load())
                std::this_thread::yield();
            sysex.fetch_complete(fetched.get(), {});
        });
        while (!ready.load())
            std::this_thread::yield();
        go = true;
        chosen->load_gui(options);
        input.join();

        // Either patch may be the last to apply. The first parameter tells which one it was, and
        // the other parameters must then follow from the same base, both in value and in stored
        // value.
        const int base = probed.front()->val.load() < 70 ? 10 : 70;
        bool whole = true;
        for (size_t i = 0; i < probed.size(); ++i)
            whole = whole && probed[i]->val.load() == base + (int) i &&
                    probed[i]->patch_val.load() == base + (int) i;
        if (!whole)
            ++mixed_rounds;
    }
    EXPECT_EQ(mixed_rounds, 0);
}

TEST(SysexControlScan, TheScanFileIsOneLegalNameInsideTheScanFolder)
{
    const auto folder = nep_midi::Sysex_Processor::get_scan_folder();
    // A leading slash is dropped, further slashes and backslashes become underscores, and the
    // colon and asterisk are removed. If nothing is left, the name is "scan". Dots are kept, so
    // ".." plus ".txt" gives "...txt", an ordinary file name.
    const std::pair<const char*, const char*> cases[] = {
        { "/t1/lfo/int", "t1_lfo_int.txt" },
        { "/../../etc/passwd", ".._.._etc_passwd.txt" },
        { "..", "...txt" },
        { "/", "scan.txt" },
        { "a\\b:c*d", "a_bcd.txt" },
    };
    for (auto& [path, name] : cases)
    {
        const auto file = nep_midi::Sysex_Processor::scan_file_for(path);
        EXPECT_EQ(file.getFileName(), juce::String(name)) << path;
        // The parent must be the scan folder itself, so dots and separators in a parameter path
        // cannot lead the file to another place.
        EXPECT_EQ(file.getParentDirectory(), folder) << path;
    }
    EXPECT_TRUE(folder.isAChildOf(nep_app::UserFolders::maker_folder()));
}
