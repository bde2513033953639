// Single-patch SysEx files and whole SysEx files.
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
using tonvane_test::write_bytes;
using Bytes = std::vector<juce::uint8>;
using Kind = ScriptedDialogs::Kind;

namespace
{
// The one byte beyond the payload makes the difference between 2786 here and the 2787 that the
// loader asks of a file. The loader works out that size from the set, so a change here also
// changes the file sizes and the "required size" text that the tests below spell out.
constexpr int image_payload_size = 2786; // no header: one whole image is 2787 bytes

// Builds a ramp in steps of 7, masked to 7 bits so that no byte has its top bit set. Neighbouring
// bytes differ, so data read back one place off does not compare equal. With seed 3 it runs 3, 10,
// 17, and at index 18 it wraps: 126 + 3 = 129, stored as 1.
Bytes image_bytes(size_t n, juce::uint8 seed)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = (juce::uint8)((i * 7 + seed) & 0x7f);
    return b;
}

// The size handed to the set is the payload's, without the closing byte; passing 2787 here would
// make the loader require 2788.
std::unique_ptr<nep_midi::Presets> single_sysex_set(Preset_Fixture& f, int banks, int per_bank)
{
    return f.make_set(banks, per_bank, "DeridPatches", image_payload_size);
}

// Runs the stream form of the loader over bytes in memory. `size` is the length asked for and may
// differ from the length of `data`, which is what the size cases rely on.
FileIO::Buffer from_bytes(const Bytes& data, int size, Bytes pattern, int offset = -1, FileIO::Decoder d = {})
{
    // The stream refers to `data` without copying it. That holds because the stream ends with this
    // call, while the returned buffer is the caller's own.
    juce::MemoryInputStream in(data.data(), data.size(), false);
    return FileIO::load_single_sysex(&in, size, std::move(pattern), offset, std::move(d));
}
} // namespace

// A file of the wrong size is turned down with a message that gives the bare file name and both
// sizes, so the user can tell a short file from one made for something else.
TEST(SinglePatchSysexFile, HundredByteFileIsNotAPatch)
{
    ScriptedDialogs dialogs;
    Preset_Fixture f;
    auto set = single_sysex_set(f, 1, 2);
    auto* temp = set->get_temp_preset(0);
    dialogs.push_files({ write_bytes("short.syx", image_bytes(100, 1)) });
    Recorder<bool> done;
    FileIO::load_single_sysex("syx", temp, true, done.callback());
    // The dialog's answer and the loader's callback come through the message loop, so the results
    // are looked at only after it has been drained.
    drain_messages();
    EXPECT_EQ(dialogs.requests()[0].file_request.title, "Load Sysex");
    EXPECT_EQ(dialogs.requests()[0].file_request.patterns, "*.syx");
    EXPECT_EQ(done.result, false);
    ASSERT_EQ(dialogs.count(Kind::message), 1);
    EXPECT_EQ(dialogs.last()->title, "Not a valid sysex patch file");
    EXPECT_EQ(dialogs.last()->message, "short.syx\n(required size: 2787, actual size: 100)");
}

// Follows a file of exactly 2787 bytes into the working patch: the payload must arrive unchanged,
// and the name must be read out of it.
TEST(SinglePatchSysexFile, WholeImageLoadsIntoThePatch)
{
    ScriptedDialogs dialogs;
    Preset_Fixture f;
    auto set = single_sysex_set(f, 1, 2);
    auto* temp = set->get_temp_preset(0);
    auto bytes = image_bytes(2787, 3);
    const char name[] = "Warm Pad";
    // Blanks the 17 bytes from 5 to 21 before the name goes in. Otherwise ramp bytes would follow
    // the eight letters and be read as part of the name; the expected "Warm Pad" also shows that
    // the padding is dropped.
    std::fill(bytes.begin() + 5, bytes.begin() + 22, (juce::uint8) ' ');
    // Copies eight letters and leaves out the array's terminating zero.
    std::copy(name, name + 8, bytes.begin() + 5);
    dialogs.push_files({ write_bytes("pad.syx", bytes) });
    Recorder<bool> done;
    FileIO::load_single_sysex("syx", temp, true, done.callback());
    drain_messages();
    EXPECT_EQ(done.result, true);
    // Compares the 2786 payload bytes only. The last byte of the file comes from the ramp and is
    // not F7, so this load does not depend on a closing F7.
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + image_payload_size, temp->get_sysex_buf().get_data()));
    EXPECT_EQ(temp->get_sysex_buf().get_name(), "Warm Pad");
    ASSERT_EQ(dialogs.count(Kind::message), 1);
    EXPECT_EQ(dialogs.last()->title, "Load Single Sysex");
    EXPECT_EQ(dialogs.last()->message, "Loaded pad.syx successfully");
}

TEST(SinglePatchSysexFile, StreamFormPatternsAndSizes)
{
    struct Case
    {
        Bytes data;
        Bytes pattern;
        int size;
        bool loads;
    };
    // In a pattern 0xFF stands for one arbitrary byte and 0xFE ends the comparison. So F0 FF 7E
    // accepts F0 01 7E and refuses F0 01 7D, while F0 FE looks at the first byte alone and takes
    // F0 33 44 55.
    const std::vector<Case> cases = {
        { { 0xF0, 0x01, 0x7E, 0x05 }, { 0xF0, 0xFF, 0x7E }, 4, true },
        { { 0xF0, 0x01, 0x7D, 0x05 }, { 0xF0, 0xFF, 0x7E }, 4, false },
        { { 0xF0, 0x33, 0x44, 0x55 }, { 0xF0, 0xFE }, 4, true },
        { { 0xF1, 0x33, 0x44, 0x55 }, { 0xF0, 0xFE }, 4, false },
        { { 0xF0 }, { 0xF0, 0xFF, 0x7E }, 1, false },            // shorter than the pattern
        { { 0xF0, 0x01, 0x7E, 0x05, 0x06 }, { 0xF0 }, 4, true }, // pattern: the first 4 bytes
        { { 1, 2, 3, 4 }, {}, 4, true },
        { { 1, 2, 3, 4, 5 }, {}, 4, false }, // no pattern: exact size only
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto& c = cases[i];
        auto buffer = from_bytes(c.data, c.size, c.pattern);
        // Stops at the first wrong outcome, since the checks below would otherwise judge a buffer
        // that should not be there.
        ASSERT_EQ(buffer != nullptr, c.loads) << i;
        if (buffer != nullptr)
        {
            ASSERT_EQ(buffer->getSize(), (size_t) c.size);
            EXPECT_EQ(std::memcmp(buffer->getData(), c.data.data(), (size_t) c.size), 0) << i;
        }
    }
    // Offset and decoder.
    auto at_one = from_bytes({ 9, 1, 2 }, 2, { 0xFE }, 1);
    // Offset 1 skips the 9, so the two bytes taken are 1 and 2. The pattern FE compares nothing,
    // which leaves the offset as the only thing under test.
    ASSERT_NE(at_one, nullptr);
    EXPECT_EQ(static_cast<const juce::uint8*>(at_one->getData())[0], 1);
    int seen = 0;
    // The decoder is handed all 6 bytes although the size asked for is 4, and its 3-byte block
    // becomes the result. Without a decoder this input would be refused, as the 5-byte row with an
    // empty pattern is.
    auto decoded = from_bytes({ 1, 2, 3, 4, 5, 6 }, 4, {}, -1,
                              [&](const juce::uint8*, int n, bool, int&, int&, int&, bool&, juce::String&) {
                                  seen = n;
                                  return std::make_unique<juce::MemoryBlock>(3, true);
                              });
    EXPECT_EQ(seen, 6);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->getSize(), 3u);
}

// With an empty pattern the file form is as strict as the stream form: 2787 bytes load and 2788 do
// not. The single message belongs to the longer file and carries its full path, so the exact one
// must load silently.
TEST(SinglePatchSysexFile, FileFormNeedsTheExactSize)
{
    ScriptedDialogs dialogs;
    const auto exact = write_bytes("a.syx", image_bytes(2787, 0));
    const auto longer = write_bytes("b.syx", image_bytes(2788, 0));
    EXPECT_NE(FileIO::load_single_sysex(exact, 2787, {}, true, {}), nullptr);
    EXPECT_EQ(FileIO::load_single_sysex(longer, 2787, {}, true, {}), nullptr);
    ASSERT_EQ(dialogs.count(Kind::message), 1);
    EXPECT_EQ(dialogs.last()->title, "Cannot open for reading");
    EXPECT_EQ(dialogs.last()->message, longer.getFullPathName());
}

TEST(SinglePatchSysexFile, WriterReplacesAndTheEditionSaveFails)
{
    ScriptedDialogs dialogs;
    // Starts from 5000 bytes so that a writer which only overwrote the beginning would leave a
    // tail and fail the comparison with the 3 bytes.
    const auto file = write_bytes("out.syx", image_bytes(5000, 0));
    const Bytes data{ 0xF0, 0x01, 0xF7 };
    EXPECT_TRUE(FileIO::save_single_sysex(file, data.data(), 3));
    juce::MemoryBlock back;
    file.loadFileAsData(back);
    EXPECT_EQ(back, juce::MemoryBlock(data.data(), 3));

    Preset_Fixture f;
    auto set = single_sysex_set(f, 1, 2);
    // Picks the file just written, so the size check at the end can show that the failed save left
    // its 3 bytes alone.
    dialogs.push_files({ file });
    Recorder<bool> done;
    FileIO::save_single_sysex("syx", &f.midi, set->get(0, false, false, false), true, done.callback());
    drain_messages();
    EXPECT_EQ(done.result, false);
    EXPECT_EQ(dialogs.last()->title, "Save Single Sysex");
    EXPECT_EQ(dialogs.last()->message, "Failed to save sysex file.");
    EXPECT_EQ(file.getSize(), 3);
}

TEST(SinglePatchSysexFile, WholeFileReaderHandsEveryByte)
{
    ScriptedDialogs dialogs;
    Preset_Fixture f;
    // Gives 3 * 2787 + 11 = 8372 bytes, not a whole number of images, so a reader that cut the
    // file down to complete images would be noticed.
    const auto bytes = image_bytes(3 * 2787 + 11, 5);
    dialogs.push_files({ write_bytes("backup.syx", bytes) });
    // Begins at -1, a length no read can give, so a callback that is not called cannot pass for an
    // empty file.
    int length = -1;
    Bytes got;
    // The callback owns the array and frees it on return, so the bytes are copied into `got` for
    // the checks that come later.
    FileIO::load_sysex_file("syx", &f.midi, true, [&](std::unique_ptr<juce::uint8[]> data, int n) {
        length = n;
        if (data != nullptr)
            got.assign(data.get(), data.get() + n);
    });
    drain_messages();
    EXPECT_EQ(dialogs.requests()[0].file_request.title, "Load Sysex Bank");
    EXPECT_EQ(length, (int) bytes.size());
    EXPECT_EQ(got, bytes);
}
