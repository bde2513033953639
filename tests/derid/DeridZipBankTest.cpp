// Bank files: writing, reading back, the database hooks and refused files.
#include "derid/DeridZipBank.h"

#include "app/AppState.h"
#include "app/AudioApp_Base.h"
#include "derid/DeridPreset.h"
#include "midi/db/BrowserDB.h"
#include "support/MessageLoop.h"
#include "support/PresetFixtures.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHome.h"
#include "support/TestSysexProcessor.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <juce_cryptography/juce_cryptography.h>

namespace zip_bank = nep_tv::Derid::zip_bank;
using nep_midi::Presets;
using tonvane_test::ScriptedDialogs;

namespace
{
// The refused archives further down use this same size for their patch entries, so that the name
// is the one thing wrong with them.
constexpr int image_size = 2786;
constexpr int category_offset = 30;

// Stands in for the application and notes the slots it is asked to save, in order. A test can thus
// check which slots a load touched, and that a refused file touched none.
struct Recording_App : nep_audio_app::AudioApp_Base
{
    Recording_App()
        : AudioApp_Base(nullptr, "1.0",
                        std::make_unique<nep_app::AppState>("Tonvane-Derid", "Derid", "Derid"))
    {
    }
    bool do_auto_save_new(int slot, bool, bool, bool) override
    {
        saved.push_back(slot);
        // Reports success, so the caller carries on as after a real save.
        return true;
    }
    std::vector<int> saved;
};

// Two slots get names of their own: 10 is the patch that tests look up by name, and 11 holds
// characters that an entry name in the archive may not contain.
juce::String source_name(int k)
{
    if (k == 10)
        return "Bass";
    if (k == 11)
        return "Lo/Fi\\X:1";
    return "P" + juce::String(k);
}

/** A 1024-slot edition set of "Init" patches on an engine whose SysEx layer holds the patch
    image; the category parameter sits at image byte 30. */
struct Bank_Rig
{
    // The category's offset, the image size and the order map are filled in first. The SysEx layer
    // takes its registration from f.params at the very end, when all of them are in place.
    Bank_Rig()
    {
        app.setup_data_access();
        f.category->sysex_offset = category_offset;
        auto& image = f.params.add_sysex_buffer(1, 0);
        image.set_payload(0, 1, 0, 0, image_size, 5, 17, -1, {}, {}, {}, {}, {});
        // The image's parameters: the category and the name field.
        image.order_map[0] = f.category->index;
        image.order_map[1] = f.name->index;
        f.midi.set_sysex_processor(&sysex);
        sysex.copy_registration(f.params);
    }

    // Builds 1024 slots, which make eight banks of 128, and two temporary presets. The presets are
    // given a pointer to the rig's f.midi, so a store must not outlive the rig that made it.
    std::unique_ptr<Presets> make_store()
    {
        auto set = std::make_unique<Presets>("DeridPatches", "Patch", "Patches", 640, 1, 5, -1);
        set->set_num(1024, 8, -1);
        set->set_temp_preset(0, new nep_tv::Derid::Preset(&f.midi, -1, "Temp Patch 1"));
        set->set_temp_preset(1, new nep_tv::Derid::Preset(&f.midi, -1, "Temp Patch 2"));
        for (int i = 0; i < set->get_max_size(); ++i)
            set->add(new nep_tv::Derid::Preset(&f.midi, i, "Init"), false);
        return set;
    }

    /** Bank 0 of a store with distinct images, names and categories. */
    std::unique_ptr<Presets> make_source()
    {
        auto set = make_store();
        for (int k = 0; k < 128; ++k)
        {
            auto* p = set->get(k, false, false, false);
            auto* image = p->get_sysex_buf().get_data();
            // The byte pattern differs from slot to slot: slot 1 starts with 7, 8, 9 and slot 2
            // with 14, 15, 16. As 7 is odd, no two of the 128 slots start with the same byte, so a
            // mixed-up slot shows in a comparison. The category and the name are set after the
            // fill, because the pattern would otherwise overwrite them in the image.
            for (int j = 0; j < image_size; ++j)
                image[j] = (juce::uint8)((k * 7 + j) & 0xff);
            p->set_val("/patch/category", k % 19, false);
            p->set_name(source_name(k), true);
        }
        return set;
    }

    // The same name gives the same folder again, so files left there by an earlier call are still
    // present.
    juce::File folder(const juce::String& name) const
    {
        auto dir = tonvane_test::TestHome::current()->folder().getChildFile("banks").getChildFile(name);
        dir.createDirectory();
        return dir;
    }

    // Loads through the same function that scans. Here the scan flag is false, the entry index is
    // -1, and the target is a store and a bank. A failed ASSERT leaves this helper but not the
    // calling test.
    void load(const juce::File& file, Presets& store, int bank)
    {
        juce::FileInputStream in(file);
        ASSERT_TRUE(in.openedOk());
        zip_bank::load_or_scan_lib({ nullptr, nullptr, &app }, false, file, &in, -1, &store, bank);
    }

    ScriptedDialogs dialogs;
    Recording_App app;
    tonvane_test::Preset_Fixture f;
    // Members are built in the order of their declaration, and this one is given a pointer into f,
    // so f has to stay above it.
    tonvane_test::Test_Sysex_Processor sysex{ &f.midi };
};

// Returns a copy, which stays as it is when the preset changes later.
std::vector<juce::uint8> image_of(const nep_midi::Preset& p)
{
    const auto* d = p.get_sysex_buf().get_data();
    return { d, d + p.get_sysex_buf().size };
}

// The image as a bank file holds it: the first byte is 0x98 whatever the preset had there. Slot 1
// starts with 7 in memory and with 0x98 in the file, and after loading the preset keeps 0x98.
std::vector<juce::uint8> stored(const nep_midi::Preset& p)
{
    auto bytes = image_of(p);
    bytes[0] = 0x98;
    return bytes;
}

// The caller owns the stream that JUCE returns. An entry that cannot be opened gives an empty
// block, so the comparison fails instead of the test crashing.
juce::MemoryBlock entry_bytes(juce::ZipFile& zip, int i)
{
    std::unique_ptr<juce::InputStream> in(zip.createStreamForEntry(i));
    juce::MemoryBlock m;
    if (in != nullptr)
        in->readIntoMemoryBlock(m);
    return m;
}

struct Hostile_Entry
{
    juce::String name;
    size_t size;
};

// Writes an archive with entries of a chosen name and size, filled with zero bytes. The names go
// in as given, which lets a test produce names that the bank writer would not.
void write_zip(const juce::File& file, const std::vector<Hostile_Entry>& entries)
{
    juce::ZipFile::Builder builder;
    // ZIP dates start in 1980: JUCE's writer shifts a negative year for an earlier time.
    const juce::Time stamp(2020, 0, 1, 12, 0);
    for (const auto& e : entries)
    {
        juce::MemoryBlock bytes(e.size, true);
        // The builder takes ownership of the stream and reads it later, in writeToStream, so the
        // stream owns its bytes instead of pointing at the local block.
        builder.addEntry(new juce::MemoryInputStream(std::move(bytes)), 9, e.name, stamp);
    }
    // JUCE's FileOutputStream appends to an existing file, so an old archive has to go first.
    file.deleteFile();
    juce::FileOutputStream out(file);
    ASSERT_TRUE(builder.writeToStream(out, nullptr));
}

// Replaces every run of '~' in the archive (its names, in the local and the directory headers)
// with `bytes` of the same length: the archive writer itself only writes valid UTF-8.
void replace_name_run(const juce::File& file, const char* bytes)
{
    juce::MemoryBlock data;
    ASSERT_TRUE(file.loadFileAsData(data));
    auto* d = static_cast<char*>(data.getData());
    // The length comes from strlen, so the replacement cannot contain a zero byte. It must be
    // exactly as long as the run of '~', because the headers store the name lengths and the
    // offsets of what follows. The names are not part of a ZIP checksum, so nothing else has to be
    // adjusted.
    const auto n = std::strlen(bytes);
    int replaced = 0;
    // The condition i + n <= size keeps the comparison within the data.
    for (size_t i = 0; i + n <= data.getSize(); ++i)
        if (std::all_of(d + i, d + i + n, [](char c) { return c == '~'; }))
        {
            std::memcpy(d + i, bytes, n);
            ++replaced;
            // Together with the loop's own ++i this continues right after the replaced run.
            i += n - 1;
        }
    // A name occurs twice in an archive, in its local header and in the directory. Any other count
    // means that the run was missing or had the wrong length.
    ASSERT_EQ(replaced, 2);
    ASSERT_TRUE(file.replaceWithData(data.getData(), data.getSize()));
}
} // namespace

// An entry name starts with the slot in two lower-case hex digits, so 10 gives "0a" and 127 gives
// "7f". Slashes, backslashes, colons and characters such as the accented one each become one
// underscore, while dots, spaces, hyphens and brackets stay.
TEST(DeridZipBank, EntryNamesAndSlotNumbers)
{
    EXPECT_EQ(zip_bank::entry_stem(10, "Bass"), "0aBass");
    EXPECT_EQ(zip_bank::entry_stem(127, "A b-c_(1)"), "7fA b-c_(1)");
    EXPECT_EQ(zip_bank::entry_stem(0, juce::String::fromUTF8("../x/y\\z:\xc3\xa9")), "00.._x_y_z__");

    // Reading is strict: 00 to 7f in lower case count, and the name after the digits may be empty.
    // A number of 80 or more, an upper-case digit or a separator anywhere in the name gives -1.
    const struct
    {
        const char* name;
        int number;
    } cases[] = { { "0aBass.patch", 10 }, { "00.patch", 0 },      { "7f.patch", 127 },    { "80.patch", -1 },
                  { "ffBass.patch", -1 }, { "0ABass.patch", -1 }, { "zzBass.patch", -1 }, { "a.patch", -1 },
                  { "../00a.patch", -1 }, { "00/a.patch", -1 },   { "00a\\b.patch", -1 } };
    for (const auto& c : cases)
        EXPECT_EQ(zip_bank::entry_number(c.name), c.number) << c.name;
}

TEST(DeridZipBank, WrittenBankHoldsTheImagesAndTheIndexAndLoadsIntoAnotherBank)
{
    Bank_Rig rig;
    auto source = rig.make_source();
    const auto file = rig.folder("out").getChildFile("bank.derid");
    ASSERT_TRUE(zip_bank::make_writer(*source, 0)(file));
    ASSERT_EQ(rig.dialogs.requests().size(), 1u);
    EXPECT_EQ(rig.dialogs.last()->icon, nep_app::Dialogs::Icon::info);
    EXPECT_EQ(rig.dialogs.last()->title, "Save Derid Bank");
    EXPECT_EQ(rig.dialogs.last()->message, "Saved bank.derid successfully");
    // The saved message is cleared, so that the later count of zero speaks for the load alone.
    rig.dialogs.clear();

    // Local header of the first entry: signature 50 4B 03 04, method 8 (deflate) at byte 8.
    juce::MemoryBlock raw;
    ASSERT_TRUE(file.loadFileAsData(raw));
    const auto* b = static_cast<const juce::uint8*>(raw.getData());
    EXPECT_EQ(std::vector<juce::uint8>(b, b + 4), std::vector<juce::uint8>({ 0x50, 0x4b, 0x03, 0x04 }));
    // The method is a two-byte little-endian number, so byte 9 has to be 0 as well.
    EXPECT_EQ(b[8], 8);
    EXPECT_EQ(b[9], 0);

    juce::ZipFile zip(file);
    // The archive holds 128 patches and, as its last entry, the index list.xml.
    ASSERT_EQ(zip.getNumEntries(), 129);
    for (int k = 0; k < 128; ++k)
    {
        const auto* p = source->get(k, false, false, false);
        // The entry name holds the cleaned form, as in "0bLo_Fi_X_1.patch" for slot 11. The true
        // name travels inside the image, which is why the load below gets "Lo/Fi\X:1" back.
        EXPECT_EQ(zip.getEntry(k)->filename, juce::String::toHexString(k).paddedLeft('0', 2) +
                                                 (k == 11 ? juce::String("Lo_Fi_X_1") : source_name(k)) +
                                                 ".patch");
        const auto bytes = entry_bytes(zip, k);
        const auto* d = static_cast<const juce::uint8*>(bytes.getData());
        EXPECT_EQ(std::vector<juce::uint8>(d, d + bytes.getSize()), stored(*p)) << k;
    }
    EXPECT_EQ(zip.getEntry(10)->filename, "0aBass.patch");
    EXPECT_EQ(zip.getEntry(128)->filename, "list.xml");
    const auto index = entry_bytes(zip, 128).toString();
    // The index uses CRLF line ends. Its names carry the hex prefix, but the id is decimal:
    // "0aBass" has id 10.
    EXPECT_TRUE(index.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<list>\r\n"
                                 "  <patch name=\"00P0\" id=\"0\"/>\r\n"));
    EXPECT_TRUE(index.contains("\r\n  <patch name=\"0aBass\" id=\"10\"/>\r\n"));
    EXPECT_TRUE(index.contains("\r\n  <patch name=\"0bLo_Fi_X_1\" id=\"11\"/>\r\n"));
    EXPECT_TRUE(index.endsWith("  <patch name=\"7fP127\" id=\"127\"/>\r\n</list>\r\n"));

    // Read back into bank 3 of another set: slots 384..511 and nothing else.
    auto target = rig.make_store();
    // Bank 3 starts at slot 3 * 128 = 384, so patch k lands in slot 384 + k.
    rig.load(file, *target, 3);
    EXPECT_EQ(rig.dialogs.requests().size(), 0u);
    std::vector<int> expected_saves;
    for (int k = 0; k < 128; ++k)
    {
        const auto* from = source->get(k, false, false, false);
        const auto* to = target->get(384 + k, false, false, false);
        EXPECT_EQ(to->get_name(false, true), from->get_name(false, true));
        EXPECT_EQ(to->get_data().vals, from->get_data().vals) << k;
        EXPECT_EQ(image_of(*to), stored(*from)) << k;
        expected_saves.push_back(384 + k);
    }
    EXPECT_EQ(target->get(394, false, false, false)->get_name(false, true), "Bass");
    EXPECT_EQ(target->get(395, false, false, false)->get_name(false, true), "Lo/Fi\\X:1");
    // Compares the order too: one save per patch, from 384 up to 511.
    EXPECT_EQ(rig.app.saved, expected_saves);
    // The slots on either side of the bank must be untouched, which catches a load that is off by
    // one.
    EXPECT_EQ(target->get(383, false, false, false)->get_name(false, true), "Init");
    EXPECT_EQ(target->get(512, false, false, false)->get_name(false, true), "Init");
}

// Three ways for a save to fail: the target cannot be replaced, its folder cannot exist, or the
// bank lies outside the set. In all three, write returns false and leaves what was on disk.
TEST(DeridZipBank, SavingOverAnExistingFileReplacesItAndAFailedSaveKeepsTheOldOne)
{
    Bank_Rig rig;
    auto source = rig.make_source();
    const auto dir = rig.folder("save");
    const auto file = dir.getChildFile("bank.derid");
    file.replaceWithText("old");
    ASSERT_TRUE(zip_bank::write(*source, 0, file));
    EXPECT_EQ(juce::ZipFile(file).getNumEntries(), 129);
    rig.dialogs.clear(); // "Saved ... successfully"

    // A target that cannot be replaced (a folder holding a file) stays as it was.
    const auto blocked = dir.getChildFile("blocked.derid");
    blocked.createDirectory();
    blocked.getChildFile("keep.txt").replaceWithText("keep");
    EXPECT_FALSE(zip_bank::write(*source, 0, blocked));
    EXPECT_EQ(blocked.getChildFile("keep.txt").loadFileAsString(), "keep");
    ASSERT_EQ(rig.dialogs.requests().size(), 1u);

    // A folder that cannot be created: nothing to write into.
    const auto under_file = file.getChildFile("x.derid");
    EXPECT_FALSE(zip_bank::write(*source, 0, under_file));
    ASSERT_EQ(rig.dialogs.requests().size(), 2u);
    EXPECT_EQ(rig.dialogs.last()->title, "Cannot open for writing");
    EXPECT_EQ(juce::ZipFile(file).getNumEntries(), 129);

    // A bank outside the set writes nothing.
    EXPECT_FALSE(zip_bank::write(*source, 8, dir.getChildFile("none.derid")));
    EXPECT_FALSE(dir.getChildFile("none.derid").exists());
}

TEST(DeridZipBank, DatabaseScanIndexesEveryPatchAndLoadsOneBack)
{
    Bank_Rig rig;
    auto source = rig.make_source();
    auto store = rig.make_store();
    const auto dir = rig.folder("lib");
    ASSERT_TRUE(zip_bank::write(*source, 0, dir.getChildFile("bank.derid")));

    // The database works with the store's temporary preset, so loading an entry later changes this
    // preset and none of the 1024 slots.
    auto* scratch = store->get_temp_preset(0);
    nep_audio_app::BrowserDB db(rig.app, scratch, "browserdb", "db");
    // The scan and load functions have to be set before the scan starts, since the database learns
    // from them how to handle a bank file.
    db.set_scan_fn(zip_bank::make_scan_fn(db), zip_bank::file_pattern);
    db.set_load_fn(zip_bank::make_load_fn());
    db.add_path(dir.getFullPathName());
    bool finished = false;
    // The end of the scan is reported through the callback, so the test runs the message loop
    // until the flag is set. The flag is captured by reference and has to live that long.
    db.scan([&](bool) { finished = true; });
    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return finished; }));

    EXPECT_EQ(db.get_counts(), juce::Array<int>({ 128 }));
    EXPECT_EQ(db.get_filtered_presets(nep_app::BrowserDB_Interface::FilterOptions{}).ids.size(), 128);
    const auto bass = stored(*source->get(10, false, false, false));
    // A patch is identified by the SHA-256 of its image as stored, first byte 0x98 included, in
    // lower-case hex. Hashing the image in memory would give another id.
    const auto id = juce::SHA256(bass.data(), bass.size()).toHexString().toLowerCase();
    const auto* e = db.get_entry("bank", id);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->name, "Bass");
    // The offset is the patch's position in the archive, from which it is loaded again.
    EXPECT_EQ(e->offset, 10);
    EXPECT_EQ(e->type, 1);
    EXPECT_EQ(e->index, 0);
    // The entry carries the category of the source patch.
    EXPECT_EQ(e->category, 10 % 19);

    EXPECT_EQ(db.load_file(e, true), "Bass");
    EXPECT_EQ(scratch->get_name(false, true), "Bass");
    EXPECT_EQ(image_of(*scratch), bass);
}

// One bad entry refuses the whole archive. Several cases put a valid "00Good.patch" first, so a
// loader that stored patches before it had checked all names and sizes would change slot 0 and be
// noticed.
TEST(DeridZipBank, HostileFilesAreRefusedWithAMessageAndChangeNothing)
{
    const struct
    {
        const char* what;
        std::vector<Hostile_Entry> entries; // empty: not an archive
        const char* reason;
        const char* raw_name_bytes = nullptr; // replace the run of '~' in the names, byte for byte
    } cases[] = {
        { "path in an entry name",
          { { "00Good.patch", 2786 }, { "../01Evil.patch", 2786 } },
          zip_bank::bad_name_text },
        { "folder in an entry name", { { "00/a.patch", 2786 } }, zip_bank::bad_name_text },
        { "slot name ff", { { "00Good.patch", 2786 }, { "ffBass.patch", 2786 } }, zip_bank::bad_name_text },
        { "slot name 80", { { "80Bass.patch", 2786 } }, zip_bank::bad_name_text },
        { "upper-case slot name", { { "0ABass.patch", 2786 } }, zip_bank::bad_name_text },
        { "not hex", { { "zzBass.patch", 2786 } }, zip_bank::bad_name_text },
        { "oversized entry",
          { { "00Good.patch", 2786 }, { "01Big.patch", 70000 } },
          zip_bank::entry_too_large_text },
        { "no patch entries", { { "list.xml", 10 } }, zip_bank::not_a_bank_text },
        { "not an archive", {}, zip_bank::not_a_bank_text },
        // Overlong UTF-8 in a name, also in an entry that is not a patch.
        { "overlong UTF-8 in a slot name",
          { { "00~~~~~~~~~~~~~~~~Z.patch", 2786 } },
          zip_bank::bad_name_text,
          "\xF0\x80\x80\xBB\xF0\x80\x80\xBB\xF0\x80\x80\xBB\xF0\x80\x80\xBB" },
        { "name ending inside a sequence",
          { { "00Good.patch", 2786 }, { "li~~~~", 10 } },
          zip_bank::bad_name_text,
          "st\xE2\x82" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new rig for each case starts with no recorded dialogs or saves, so the counts below
        // belong to this file alone.
        Bank_Rig rig;
        auto store = rig.make_store();
        const auto dir = rig.folder("hostile");
        const auto file = dir.getChildFile("bad.derid");
        // An empty entry list stands for a file that is no archive at all, so plain text is
        // written instead.
        if (c.entries.empty())
            file.replaceWithText("plain text, not an archive");
        else
            write_zip(file, c.entries);
        if (c.raw_name_bytes != nullptr)
            replace_name_run(file, c.raw_name_bytes);

        rig.load(file, *store, 0);
        // A single message is expected, even where an archive has more than one entry.
        ASSERT_EQ(rig.dialogs.requests().size(), 1u);
        EXPECT_EQ(rig.dialogs.last()->title, "Load Derid Bank");
        EXPECT_EQ(rig.dialogs.last()->message, juce::String(c.reason) + "\n" + file.getFullPathName());
        EXPECT_TRUE(rig.app.saved.empty());
        // Slots 0 and 1 are those that the entries named 00 and 01 would fill, and 127 is the end
        // of the bank.
        for (int slot : { 0, 1, 127 })
            EXPECT_EQ(store->get(slot, false, false, false)->get_name(false, true), "Init");

        // The scan declines it, so the database lists it among the files it could not read.
        nep_audio_app::BrowserDB db(rig.app, store->get_temp_preset(0), "browserdb", "db");
        db.set_scan_fn(zip_bank::make_scan_fn(db), zip_bank::file_pattern);
        db.add_path(dir.getFullPathName());
        bool finished = false;
        db.scan([&](bool) { finished = true; });
        ASSERT_TRUE(tonvane_test::run_messages_until([&] { return finished; }));
        // The one folder that was added counts no patches, not even the valid one at the start of
        // some archives.
        EXPECT_EQ(db.get_counts(), juce::Array<int>({ 0 }));
        // The scan's message names the file without its folder, unlike the message after a load,
        // which gives the full path.
        EXPECT_EQ(rig.dialogs.last()->message.fromFirstOccurrenceOf("\n", false, false), "bad.derid");
    }
}

TEST(DeridZipBank, OversizedFileAndBankOutsideTheSetAreRefused)
{
    Bank_Rig rig;
    auto store = rig.make_store();
    const auto dir = rig.folder("big");

    const auto big = dir.getChildFile("big.derid");
    {
        // The inner block closes the stream before the file is loaded, so that all bytes have been
        // written. The file is one byte over the limit, the smallest size that must be refused.
        juce::FileOutputStream out(big);
        out.writeRepeatedByte(0, (size_t) zip_bank::max_file_bytes + 1);
    }
    rig.load(big, *store, 0);
    ASSERT_EQ(rig.dialogs.requests().size(), 1u);
    // Only the start is compared, because the file's path follows the reason.
    EXPECT_TRUE(rig.dialogs.last()->message.startsWith(zip_bank::too_large_text));

    // Bank 7 is the last of 1024 slots; a bank file does not fit into bank 8.
    auto source = rig.make_source();
    const auto file = dir.getChildFile("bank.derid");
    ASSERT_TRUE(zip_bank::write(*source, 0, file));
    rig.load(file, *store, 8);
    ASSERT_EQ(rig.dialogs.requests().size(), 3u); // the saved message, then the refusal
    EXPECT_TRUE(rig.dialogs.last()->message.startsWith(zip_bank::outside_store_text));
    EXPECT_TRUE(rig.app.saved.empty());
}

TEST(DeridZipBank, ScanWithoutCategoryOffsetKeepsTheCategoryAndLoadNeedsAPatchEntry)
{
    Bank_Rig rig;
    auto source = rig.make_source();
    auto store = rig.make_store();
    const auto dir = rig.folder("nocat");
    const auto file = dir.getChildFile("bank.derid");
    ASSERT_TRUE(zip_bank::write(*source, 0, file));

    // The file was written while the category still had its image offset. Taking the offset away
    // afterwards leaves the scan nowhere to read a category from, so the 7 set below has to
    // survive it.
    rig.f.category->sysex_offset = -1;
    auto* scratch = store->get_temp_preset(0);
    scratch->set_val("/patch/category", 7, false);
    nep_audio_app::BrowserDB db(rig.app, scratch, "browserdb", "db");
    juce::FileInputStream in(file);
    ASSERT_TRUE(in.openedOk());
    // The scan is called directly, without the database's own scan run, and returns the number of
    // patches it found. The index entry does not count: 128, not 129.
    EXPECT_EQ(zip_bank::load_or_scan_lib({ scratch, &db, nullptr }, true, file, &in, 0, nullptr, -1), 128);
    EXPECT_EQ(scratch->get_val("/patch/category", -1, {}), 7);

    // Entry 128 is the index, -1 names nothing: no patch is loaded from either.
    const auto load = zip_bank::make_load_fn();
    nep_app::BrowserDB_Interface::Entry entry;
    entry.path = file.getFullPathName();
    // The name serves as a marker, since a refused load must leave the preset as it was. The load
    // from position 11 then shows that the same entry, with just its path filled in, works for a
    // real patch.
    scratch->set_name("Kept", false);
    EXPECT_FALSE(load(&entry, scratch, 128));
    EXPECT_FALSE(load(&entry, scratch, -1));
    EXPECT_EQ(scratch->get_name(false, true), "Kept");
    EXPECT_TRUE(load(&entry, scratch, 11));
    EXPECT_EQ(scratch->get_name(false, true), "Lo/Fi\\X:1");
}
