// SysEx bank files and folders of single-image files.
#include "midi/files/FileIO.h"

#include "midi/sysex/SysexProcessor.h"
#include "support/FileTestSupport.h"
#include "support/MessageLoop.h"
#include "support/PresetFixtures.h"
#include "support/ScriptedDialogs.h"
#include "support/TestSysexProcessor.h"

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
// The two sizes belong together: an image is the payload plus one byte, which the saving processor
// below appends. Change one and the other has to follow.
constexpr int payload_size = 2786;
constexpr int image_size = 2787; // no header, payload, one closing byte

/** One image whose name field (bytes 5 to 21) holds `name`, the rest a pattern of `seed`. */
Bytes image(const juce::String& name, juce::uint8 seed)
{
    // The mask keeps pattern bytes below 0x80, the range of MIDI data bytes. With seed 5, byte 100
    // is 105. The name field is filled with spaces first, so a short name is padded; the copy has
    // no bound, so a name must fit in 17 characters.
    Bytes b((size_t) image_size);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = (juce::uint8)((i + seed) & 0x7f);
    std::fill(b.begin() + 5, b.begin() + 22, (juce::uint8) ' ');
    for (int i = 0; i < name.length(); ++i)
        b[(size_t) (5 + i)] = (juce::uint8) name[i];
    return b;
}

std::unique_ptr<nep_midi::Presets> sysex_set(Preset_Fixture& f, int banks, int per_bank)
{
    return f.make_set(banks, per_bank, "DeridPatches", payload_size);
}

// Supplies save data on demand. With `gives` off it falls back to the base class, which the tests
// use as the case without bytes; with it on, it returns the payload plus 0xF7, 2787 bytes. It
// reads `payload_size` bytes whatever the other arguments say, so the payload must be at least
// that long.
struct Saving_Sysex : tonvane_test::Test_Sysex_Processor
{
    using Test_Sysex_Processor::Test_Sysex_Processor;
    Bytes get_preset_sysex_save_data(const juce::uint8* payload, int, bool, int& length) override
    {
        if (!gives)
            return Sysex_Processor::get_preset_sysex_save_data(payload, 0, false, length);
        length = -1;
        Bytes b(payload, payload + payload_size);
        b.push_back(0xF7);
        return b;
    }
    bool gives = true;
};
} // namespace

TEST(SysexBankFile, MustHoldEverySlotExactly)
{
    ScriptedDialogs dialogs;
    Preset_Fixture f;
    auto set = sysex_set(f, 8, 128);
    // One byte short of 8 × 128 images: 1024 × 2787 = 2853888, the required size in the message.
    dialogs.push_files({ write_bytes("bank.syx", Bytes((size_t) (1024 * image_size - 1), 0)) });
    Recorder<int> done;
    FileIO::load_sysex_bank("*.syx", set.get(), false, &f.midi, false, -1, done.callback());
    drain_messages();
    EXPECT_EQ(dialogs.requests()[0].file_request.title, "Load Sysex Bank");
    EXPECT_EQ(dialogs.requests()[0].file_request.patterns, "*.syx");
    // A file of the wrong size does call back, with 0. A cancelled question, tested below, doesn't
    // call back at all.
    EXPECT_EQ(done.result, 0);
    ASSERT_EQ(dialogs.count(Kind::message), 1);
    EXPECT_EQ(dialogs.last()->title, "Not a valid sysex bank file");
    EXPECT_EQ(dialogs.last()->message, "bank.syx\n(required size: 2853888, actual size: 2853887)");
}

// The file's order decides the slots: image i goes to slot i from the first bank on, even though
// bank 2 is passed and named in the question.
TEST(SysexBankFile, FillsEverySlotInFileOrder)
{
    ScriptedDialogs dialogs;
    Preset_Fixture f;
    auto set = sysex_set(f, 8, 128);
    Bytes bank;
    for (int i = 0; i < 1024; ++i)
    {
        const auto one = image("P" + juce::String(i), (juce::uint8) i);
        bank.insert(bank.end(), one.begin(), one.end());
    }
    const auto file = write_bytes("All Sounds.syx", bank);

    // Cancel first: nothing changes, nothing is called.
    dialogs.push_files({ file });
    dialogs.push_button(1);
    Recorder<int> cancelled;
    FileIO::load_sysex_bank("*.syx", set.get(), false, &f.midi, false, 2, cancelled.callback());
    drain_messages();
    EXPECT_EQ(cancelled.calls, 0);
    EXPECT_EQ(set->get(5, false, false, false)->get_name(), "Init");

    // Forgets the cancelled round, so that request 0 is again the file chooser and request 1 the
    // question.
    dialogs.clear();
    dialogs.push_files({ file });
    dialogs.push_button(0);
    Recorder<int> done;
    FileIO::load_sysex_bank("*.syx", set.get(), false, &f.midi, false, 2, done.callback());
    drain_messages();
    EXPECT_EQ(done.result, 1);
    EXPECT_EQ(dialogs.requests()[1].title, "Load Sysex Bank");
    // Banks are counted from zero and shown as letters, so 2 appears as C.
    EXPECT_EQ(dialogs.requests()[1].message, "Load All Sounds.syx into bank C?");
    EXPECT_EQ(dialogs.last()->message, "Loaded All Sounds.syx");
    for (int i = 0; i < 1024; ++i)
    {
        auto* slot = set->get(i, false, false, false);
        ASSERT_EQ(slot->get_name(), "P" + juce::String(i)) << i;
        // Shows that the payload came along with the name. The seed is cut to a byte, but 256 is a
        // multiple of 128, so the result is the same: for i = 300 both ways give 16.
        ASSERT_EQ(slot->get_sysex_buf().get_data()[100], (juce::uint8)((100 + i) & 0x7f)) << i;
    }
    EXPECT_EQ(set->bank_file_name, "All Sounds");
}

// When a decoder names a target, the image goes to that place in the chosen bank instead of
// following file order: bank 1 and target 3 give slot 128 + 3 = 131.
TEST(SysexBankFile, DecoderTargetsMoveImagesIntoTheBank)
{
    ScriptedDialogs dialogs;
    Preset_Fixture f;
    auto set = sysex_set(f, 2, 128);
    // Each slot gets the decoder, so the test doesn't depend on which slot's description the
    // loader consults.
    for (const auto& slot : set->get_slots())
    {
        auto& description = slot->get_sysex_buf();
        description.header_bytes = { 0xF0 };
        // Results go back through the reference arguments: the place in the bank, the bytes used
        // up and the name. The name carries `n` only if the data starts with 0xF0, so a wrong
        // start position would show up as -1.
        description.decoder = [](const juce::uint8* data, int n, bool, int&, int& target, int& consumed,
                                 bool&, juce::String& name) {
            target = 3;
            consumed = image_size;
            name = "Decoded " + juce::String(data[0] == 0xF0 ? n : -1);
            return std::make_unique<juce::MemoryBlock>(data, (size_t) image_size);
        };
    }
    Bytes bank;
    for (int i = 0; i < 3; ++i)
    {
        auto one = image("X", (juce::uint8) i);
        // The pattern would put the seed here; the image has to start with the header byte set
        // above.
        one[0] = 0xF0;
        bank.insert(bank.end(), one.begin(), one.end());
    }
    dialogs.push_files({ write_bytes("d.syx", bank) });
    dialogs.push_button(0);
    Recorder<int> done;
    FileIO::load_sysex_bank("*.syx", set.get(), false, &f.midi, false, 1, done.callback());
    drain_messages();
    EXPECT_EQ(done.result, 1);
    EXPECT_EQ(set->get(131, false, false, false)->get_name(), "Decoded 2787");
    // The three images share one target, so the last one stays: seed 2 gives 100 + 2 = 102.
    EXPECT_EQ(set->get(131, false, false, false)->get_sysex_buf().get_data()[100], (juce::uint8)(102 & 0x7f));
    EXPECT_EQ(set->get(0, false, false, false)->get_name(), "Init");
}

// The number at the start of a file name selects the slot, counted from one. A numbered file of
// the wrong size is reported and its slot left alone, and a file without a number is passed over
// without a message.
TEST(SysexFolder, LoadsNumberedFilesOfTheRightSize)
{
    ScriptedDialogs dialogs;
    Preset_Fixture f;
    auto set = sysex_set(f, 1, 4);
    const auto dir = test_folder().getChildFile("syx");
    dir.createDirectory();
    const auto a = image("Alpha", 1);
    auto b = image("Beta", 2);
    // Makes this image one byte too long, so that it fails on size alone.
    b.push_back(0);
    dir.getChildFile("1 - A.syx").replaceWithData(a.data(), a.size());
    dir.getChildFile("2 - B.syx").replaceWithData(b.data(), b.size());
    dir.getChildFile("readme.syx").replaceWithData(a.data(), a.size());
    dialogs.push_files({ dir });
    Recorder<int> done;
    FileIO::load_sysex_bank("syx", set.get(), true, &f.midi, false, -1, done.callback());
    drain_messages();
    EXPECT_EQ(dialogs.requests()[0].file_request.title, "Load Sysex Folder");
    // The load still counts as done although one file was refused; the message is what tells the
    // user about it.
    EXPECT_EQ(done.result, 1);
    EXPECT_EQ(set->get(0, false, false, false)->get_name(), "Alpha");
    EXPECT_EQ(set->get(1, false, false, false)->get_name(), "Init");
    ASSERT_EQ(dialogs.count(Kind::message), 1);
    EXPECT_EQ(dialogs.last()->title, "Cannot open for reading");
    EXPECT_EQ(dialogs.last()->message, dir.getChildFile("2 - B.syx").getFullPathName());
}

// When the processor gives no bytes, the save fails before the existing file is touched.
TEST(SysexBankFile, SaveWithoutBytesKeepsTheOldFile)
{
    ScriptedDialogs dialogs;
    Preset_Fixture f;
    Saving_Sysex sysex(&f.midi);
    sysex.gives = false;
    f.midi.set_sysex_processor(&sysex);
    auto set = sysex_set(f, 1, 3);
    const auto file = write_bytes("keep.syx", { 1, 2, 3 });
    dialogs.push_files({ file });
    Recorder<bool> done;
    FileIO::save_sysex_bank("syx", set.get(), false, &f.midi, false, -1, -1, done.callback());
    drain_messages();
    EXPECT_EQ(done.result, false);
    EXPECT_EQ(dialogs.last()->title, "Save Sysex Bank");
    EXPECT_EQ(dialogs.last()->message, "Failed to save sysex bank.");
    EXPECT_EQ(file.getSize(), 3);

    // With bytes: every slot's image back to back.
    sysex.gives = true;
    dialogs.push_files({ file });
    Recorder<bool> saved;
    FileIO::save_sysex_bank("syx", set.get(), false, &f.midi, false, -1, -1, saved.callback());
    drain_messages();
    // The fixture keeps only the address of this local object, which is destroyed before the
    // fixture. Detaching comes before the checks, so an ASSERT that ends the test can't skip it.
    f.midi.set_sysex_processor(nullptr);
    EXPECT_EQ(saved.result, true);
    EXPECT_EQ(dialogs.last()->message, "Saved keep.syx successfully");
    juce::MemoryBlock back;
    file.loadFileAsData(back);
    // Has to be an ASSERT: the comparisons below read up to this size and would run past a shorter
    // block.
    ASSERT_EQ(back.getSize(), (size_t) (3 * image_size));
    // Each slot's image as the slot rebuilt it, then the closing byte.
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(std::memcmp(static_cast<const juce::uint8*>(back.getData()) + slot * image_size,
                              set->get(slot, false, false, false)->get_sysex_buf().get_data(), payload_size),
                  0);
    EXPECT_EQ((juce::uint8) back[image_size - 1], 0xF7);
}

TEST(SysexFolder, SaveNamesFilesInsideTheFolder)
{
    ScriptedDialogs dialogs;
    Preset_Fixture f;
    Saving_Sysex sysex(&f.midi);
    f.midi.set_sysex_processor(&sysex);
    auto set = sysex_set(f, 1, 3);
    // One name would climb out of the folder, one would need a subfolder and one is empty; each
    // must still give a file of its own inside the folder.
    const juce::StringArray names{ "../x", "a/b", "" };
    for (int i = 0; i < 3; ++i)
        set->get(i, false, false, false)->set_name(names[i], false);
    const auto dir = test_folder().getChildFile("out");
    dir.createDirectory();
    dialogs.push_files({ dir });
    Recorder<bool> done;
    FileIO::save_sysex_bank("syx", set.get(), true, &f.midi, false, -1, -1, done.callback());
    drain_messages();
    f.midi.set_sysex_processor(nullptr);
    EXPECT_EQ(done.calls, 1);
    EXPECT_EQ(done.result, true);
    // Searches subfolders as well, so a file that landed in one is found here and then fails the
    // parent check below.
    const auto files = dir.findChildFiles(juce::File::findFiles, true, "*");
    EXPECT_EQ(files.size(), 3);
    for (const auto& file : files)
    {
        EXPECT_EQ(file.getParentDirectory(), dir);
        EXPECT_EQ(file.getSize(), image_size);
    }
    // Slot 1 is saved under number 2, the same counting from one that the folder loader reads
    // back, with the slash replaced by an underscore.
    EXPECT_TRUE(dir.getChildFile("2 - a_b.syx").existsAsFile());
}
