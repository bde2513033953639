// The patch database: index file, folder list, scan and queries.
#include "midi/db/BrowserDB.h"

#include "app/AppState.h"
#include "app/App_Base.h"
#include "app/AudioApp_Base.h"
#include "midi/files/XmlInput.h"
#include "support/HostileXml.h"
#include "support/MessageLoop.h"
#include "support/PresetFixtures.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHome.h"
#include "support/TestSysexProcessor.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using nep_audio_app::BrowserDB;
using Entry = nep_app::BrowserDB_Interface::Entry;
using tonvane_test::ScriptedDialogs;

namespace
{
// The test patch image: 24 bytes; byte 0 the category, byte 1 the wave, the name at 5 (17 wide);
// a record is F0, the image, F7 (26 bytes).
constexpr int image_size = 24;
// Equals image_size plus the two framing bytes, but is set by hand, so a change of the image size
// must change both. Bank tests also use it as the byte offset of the second record.
constexpr int record_size = 26;

// Builds 5 + 17 + 2 = 24 bytes: category, wave and three zeros, then the name field, then the last
// two bytes. A name longer than 17 characters is cut and a shorter one is filled with pad, so
// "Bass" is followed by 13 pad bytes. The length must stay equal to image_size, because the
// digests below and the copies of the scratch image rely on it.
std::vector<uint8_t> image(uint8_t category, uint8_t wave, const char* name, uint8_t pad, uint8_t b22,
                           uint8_t b23)
{
    std::vector<uint8_t> v{ category, wave, 0, 0, 0 };
    const std::string text(name);
    for (size_t i = 0; i < 17; ++i)
        v.push_back(i < text.size() ? (uint8_t) text[i] : pad);
    v.push_back(b22);
    v.push_back(b23);
    return v;
}

// SysEx images and their digests, worked out apart from the code (SHA-256 of the 24 bytes).
const auto image_bass = image(3, 7, "Bass", ' ', 1, 2);
const auto image_lead = image(5, 9, "Lead", ' ', 0, 3);
// The name field is filled with zeros here, not blanks, so reading "Keys" back covers the other
// kind of padding.
const auto image_keys = image(5, 4, "Keys", 0, 0, 4);
// These literals belong to the exact arguments above. Changing a name, a pad byte or a trailing
// byte gives another digest, and the lookups by id then find nothing.
const char* id_bass = "ab07dcebbb4a2328074047a37d7e419b4a1003f28272adcbf80c1266c7b0fa9a";
const char* id_lead = "6506fe6f5e90b9eb27eb20558cbb4689d2004e0b6f90cf3b01b3364a91709585";
const char* id_keys = "f5122c985d390b65d4efe10a65f46384fb19970e6792ca2fb12a252d6a89fa1d";
// Images the patches of XML files convert to: unnamed values at their defaults (wave 3), the
// name padded with blanks, every other byte 0.
const char* id_pad = "4152f02b792a996269010928e5ed1b77465f74ffe99d8326ac3201a14aa9261c";    // category 8
// The reader test expects the same digest for category 8, wave 5 and the name "Pad", so the two
// literals have to change together.
const char* id_pad_w5 = "48d052695157f6057c55a992c542c7b5517cb38fd1f25583be5d4d6b863735f2"; // and wave 5
const char* id_s0 = "209dababa9524bce74d8366f6968d82caa2856b243f58f4065450c3053af95fe";     // all defaults
const char* id_s1 = "967f21fda3eb44c6c42c546cff94fc8218e31ab5bcb6ebe9bbb82e8a2b04d669";     // category 2

// The parameter hides the function image() inside the body. Records can be joined end to end to
// form a bank, which puts the second one at offset 26.
std::vector<uint8_t> record(const std::vector<uint8_t>& image)
{
    std::vector<uint8_t> r{ 0xF0 };
    r.insert(r.end(), image.begin(), image.end());
    r.push_back(0xF7);
    return r;
}

void write_bytes(const juce::File& f, const std::vector<uint8_t>& bytes)
{
    f.replaceWithData(bytes.data(), bytes.size());
}

// The name and extra go into the text unescaped, so a name must not hold quotes or ampersands, and
// extra must be whole attributes such as Osc1_Wave="5". The test with broken end tags replaces
// pieces of this exact text, among them "<XY/>" and "<Patch ", so a change of the wording here
// affects it.
juce::String single_patch(const juce::String& name, int category, const juce::String& extra = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Tonvane-DeridPatches><Patch index=\"0\" name=\"" +
           name + "\" version=\"1\"><Parameters Patch_Category=\"" + juce::String(category) + "\" " + extra +
           "/><XY/></Patch></Tonvane-DeridPatches>";
}

/** Records the images the database sends. */
struct Sending_Sysex_Processor : tonvane_test::Test_Sysex_Processor
{
    using Test_Sysex_Processor::Test_Sysex_Processor;
    // Copies image_size bytes whatever the length says, because the length can be -1, as the
    // loading test expects. The data must therefore hold at least 24 bytes. The copy keeps the
    // record valid after the sender's buffer changes.
    void send_sysex_buf(int part, int index, const juce::uint8* data, int length) override
    {
        sent.push_back({ part, index, length, { data, data + image_size } });
    }
    struct Sent
    {
        int part, index, length;
        std::vector<uint8_t> image;
    };
    // Kept in the order of the calls, so back() is the latest patch sent and an empty list means
    // nothing went to the synth.
    std::vector<Sent> sent;
};

/** A database whose scratch patch is temporary patch 0 of a set "DeridPatches" of one bank of
    two patches, on an engine whose SysEx layer converts the category (image byte 0) and the
    wave (byte 1). */
struct Rig : tonvane_test::Fresh_Home
{
    // Sets up the engine side first (offsets, buffer layout, converter), then the patch set, and
    // the database last, because make_db() needs both the app and the scratch patch.
    Rig()
        : app(std::make_unique<nep_audio_app::AudioApp_Base>(
              nullptr, "1.0", std::make_unique<nep_app::AppState>("Tonvane-Derid", "Derid", "Derid")))
    {
        app->setup_data_access();
        // The two offsets match the first two bytes that image() writes. The other parameters get
        // no offset here, so their values do not show up in the images the tests compare.
        f.category->sysex_offset = 0;
        f.wave->sysex_offset = 1;
        // The layout mirrors image(): 24 bytes with a name field at 5 that is 17 wide, and F0 as
        // the header pattern.
        f.params.add_sysex_buffer(1, 0).set_payload(0, 1, 0, 1, image_size, 5, 17, -1, { 0xF0 }, {}, "Init",
                                                    {}, {});
        // Called after the offsets and the buffer are in place, since those are the registration
        // being copied.
        sysex.copy_registration(f.params);
        f.midi.set_sysex_processor(&sysex);
        set = f.make_set(1, 2, "DeridPatches", image_size);
        scratch = set->get_temp_preset(0);
        // The scratch patch has a buffer of its own and needs the same layout as the engine's.
        // Were the two to differ, the name and values would be looked for in the wrong bytes.
        scratch->get_sysex_buf().set_payload(0, 1, 0, 1, image_size, 5, 17, -1, { 0xF0 }, {}, "Init", {}, {});
        make_db();
    }

    // Replaces the database with a fresh one that has not loaded anything, which is how tests
    // prove that something was really stored on disk. Entry pointers taken from the old database
    // must be fetched again. The flag decides whether genres are the user's own; user categories
    // stay off in both cases.
    void make_db(bool custom_genre = false)
    {
        db = std::make_unique<BrowserDB>(*app, scratch, "browserdb", "db");
        db->set_custom(false, custom_genre);
    }

    // Asking twice for the same name gives the same folder, since creating a directory that exists
    // leaves it alone. Tests use this to write a file first and add the path afterwards.
    juce::File folder(const juce::String& name) const
    {
        auto dir = tonvane_test::TestHome::current()->folder().getChildFile("lib").getChildFile(name);
        dir.createDirectory();
        return dir;
    }

    // Turns the asynchronous scan into a blocking call by running the message loop until the
    // callback has set finished. True means that the callback came and reported success; a
    // cancelled scan gives false, so the cancelling test calls db->scan() directly.
    bool scan()
    {
        bool finished = false, ok = false;
        db->scan([&](bool result) {
            finished = true;
            ok = result;
        });
        return tonvane_test::run_messages_until([&] { return finished; }) && ok;
    }

    // The stored text itself, not the parsed list, so tests can check the exact form of the
    // setting.
    juce::String setting() const { return app->get_app_state()->get_setting("db_paths").toString(); }

    // Returns a copy, so an image taken now can still be compared after another patch is loaded
    // into the scratch patch.
    std::vector<uint8_t> scratch_image() const
    {
        const auto* d = scratch->get_sysex_buf().get_data();
        return { d, d + image_size };
    }

    // The order of the members matters. They are destroyed from the bottom up, so the database
    // goes before the set, the engine and the app it works on. The SysEx processor takes the
    // address of f.midi and therefore has to follow f.
    ScriptedDialogs dialogs;
    std::unique_ptr<nep_audio_app::AudioApp_Base> app;
    tonvane_test::Preset_Fixture f;
    Sending_Sysex_Processor sysex{ &f.midi };
    std::unique_ptr<nep_midi::Presets> set;
    // Not owned by the rig: it points to temporary patch 0 of the set and must not be used once
    // the set is gone.
    nep_midi::Preset* scratch = nullptr;
    std::unique_ptr<BrowserDB> db;
};

// Writes the index file behind the database's back, so the entries become visible after the next
// load(). The directory is created first because the file may be written before the database has
// saved anything.
void write_index(Rig& rig, const juce::String& entries_xml)
{
    const juce::File index(rig.db->get_db_file());
    index.getParentDirectory().createDirectory();
    index.replaceWithText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BrowserDB><Patches>" + entries_xml +
                          "</Patches></BrowserDB>");
}
} // namespace

TEST(BrowserDB, PathsSettingTextAndIndexFileOnAddPath)
{
    Rig rig;
    // Saving without any path still writes the inner Paths element, just without attributes.
    rig.db->save();
    // Trailing line breaks are trimmed from the setting, so the comparison does not depend on how
    // the text ends.
    EXPECT_EQ(rig.setting().trimEnd(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Paths>\r\n  <Paths/>\r\n</Paths>");

    // Adding a path stores the setting and the index file at once, with no call to save(). The
    // folder does not exist here, and its entry count is 0 because nothing has been scanned.
    rig.db->add_path("/m/a");
    EXPECT_EQ(rig.setting().trimEnd(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Paths>\r\n"
                                       "  <Paths path_0=\"/m/a\" path_0_entries=\"0\"/>\r\n</Paths>");
    // The index file is expected even without entries: the root and an empty Patches element are
    // there.
    auto index = juce::parseXML(juce::File(rig.db->get_db_file()));
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->getTagName(), "BrowserDB");
    EXPECT_EQ(index->getFirstChildElement()->getTagName(), "Patches");
    EXPECT_EQ(juce::File(rig.db->get_db_file()).getFileName(), "browserdb.xml");
    EXPECT_EQ(juce::File(rig.db->get_db_file()).getParentDirectory().getFullPathName(),
              rig.app->get_storage_root());
}

TEST(BrowserDB, LoadReadsPathsWithGapsAndNonAsciiNames)
{
    // The stored text has no path_1, and its inner tag is in lower case although save() writes it
    // as "Paths". Both must be accepted.
    Rig rig;
    rig.app->get_app_state()->set_setting(
        "db_paths",
        juce::String::fromUTF8(
            "<Paths><paths path_0=\"/x/Kl\xc3\xa4nge\" path_0_entries=\"4\" path_2=\"/y\"/></Paths>"),
        false);
    rig.db->load();
    // The gap closes on reading: path_2 becomes the second path, so positions in the list need not
    // match the numbers in the setting.
    EXPECT_EQ(rig.db->get_paths(),
              juce::StringArray(juce::String::fromUTF8("/x/Kl\xc3\xa4nge"), juce::String("/y")));
    // The second path has no stored count and reads as 0. Counts and paths have to stay parallel.
    EXPECT_EQ(rig.db->get_counts(), juce::Array<int>({ 4, 0 }));

    // Saving and reading back through a new database shows that the non-ASCII letter survives the
    // trip through the setting.
    rig.db->save();
    rig.make_db();
    rig.db->load();
    EXPECT_EQ(rig.db->get_paths()[0], juce::String::fromUTF8("/x/Kl\xc3\xa4nge"));

    rig.db->remove_path(7); // outside: nothing removed
    rig.db->remove_path(0);
    EXPECT_EQ(rig.db->get_paths(), juce::StringArray({ "/y" }));
}

TEST(BrowserDB, IndexEntriesReadAndWrittenBack)
{
    Rig rig;
    // With the user-genre flag set, the "genre" attribute of the index is read into custom_genre,
    // which is why genre itself is expected to stay 0 below.
    rig.make_db(true);
    // Four elements give three entries in two packs. "b1" is a bank entry, "p1" comes twice, and
    // "p2" claims type 1 although its offset of -1 says it is a file of its own.
    write_index(rig,
                "<Entry type=\"1\" id=\"b1\" index=\"0\" path=\"/a/b/Bank One.syx\" name=\"X\" offset=\"10\" "
                "genre=\"7\" user_3=\"2\"/>"
                "<Entry id=\"p1\" path=\"/a/b/Pad.xml\" name=\"Pad\" offset=\"5\" cat=\"4\" rating=\"2\"/>"
                "<Entry type=\"1\" id=\"p2\" path=\"/a/b/Two.xml\" name=\"Two\" offset=\"-1\"/>"
                "<Entry type=\"0\" id=\"p1\" path=\"/a/b/Pad2.xml\" name=\"Later\"/>");
    rig.db->load();

    // A bank's pack is named after its file, while single patches share the name of their folder.
    EXPECT_EQ(rig.db->get_packs(false), juce::StringArray({ "Bank One", "b" }));
    const auto* bank = rig.db->get_entry("Bank One", "b1");
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->type, 1);
    EXPECT_EQ(bank->offset, 10);
    EXPECT_EQ(bank->custom_genre, 7);
    EXPECT_EQ(bank->genre, 0);
    // A missing category reads as -1, which keeps it apart from category 0, a real value.
    EXPECT_EQ(bank->category, -1);
    // The number in user_3 is the slot. Slot 2 stays unset, so a missing value can be told from a
    // stored one.
    EXPECT_TRUE(bank->user_set[3]);
    EXPECT_EQ(bank->user_vals[3], 2);
    EXPECT_FALSE(bank->user_set[2]);

    const auto* pad = rig.db->get_entry("b", "p1");
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->name, "Later"); // same pack and id: the later element wins
    EXPECT_EQ(pad->type, 0);
    // The later element replaces the whole entry instead of being merged into it: the offset 5 of
    // the first "p1" is gone as well.
    EXPECT_EQ(pad->offset, -1);
    const auto* two = rig.db->get_entry("b", "p2");
    ASSERT_NE(two, nullptr);
    // The stored type of 1 gives way to the offset: with -1 the entry reads as a single patch.
    EXPECT_EQ(two->type, 0);

    // Writes the entries back so that the XML can be checked: the user genre returns as "genre",
    // and values that are absent, such as the category and rating of "b1", get no attribute.
    rig.db->write();
    auto index = juce::parseXML(juce::File(rig.db->get_db_file()));
    ASSERT_NE(index, nullptr);
    auto* first = index->getFirstChildElement()->getFirstChildElement();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getStringAttribute("id"), "b1");
    EXPECT_EQ(first->getAttributeName(0), "type");
    EXPECT_EQ(first->getStringAttribute("genre"), "7");
    EXPECT_FALSE(first->hasAttribute("cat"));
    EXPECT_EQ(first->getStringAttribute("offset"), "10");
    EXPECT_EQ(first->getStringAttribute("user_3"), "2");
    EXPECT_FALSE(first->hasAttribute("rating"));
}

TEST(BrowserDB, PackNames)
{
    // Both paths lie in folder "b". The type alone decides: 1 takes the file name without its
    // extension, and the default takes the name of the parent folder.
    Entry bank;
    bank.type = 1;
    bank.path = "/a/b/Bank One.syx";
    EXPECT_EQ(bank.get_pack_name(), "Bank One");
    Entry single;
    single.path = "/a/b/Pad.xml";
    EXPECT_EQ(single.get_pack_name(), "b");
}

TEST(BrowserDB, ScanIndexesXmlSysexAndBankFiles)
{
    Rig rig;
    auto a = rig.folder("A");
    auto b = rig.folder("B");
    a.getChildFile("1.xml").replaceWithText(single_patch("Pad", 8));
    // The same name as 1.xml but another wave, so the image and its digest differ and this is a
    // second entry.
    a.getChildFile("2.xml").replaceWithText(single_patch("Pad", 8, "Osc1_Wave=\"5\""));
    a.getChildFile("3.xml").replaceWithText(single_patch("Pad", 8)); // same patch as 1.xml
    a.getChildFile("notes.xml").replaceWithText("just text");
    // A well-formed file for another set. It adds no entry, and it is not named in the closing
    // message either, unlike notes.xml.
    a.getChildFile("other.xml")
        .replaceWithText("<Tonvane-OtherPatches><Patch name=\"Z\"/></Tonvane-OtherPatches>");
    a.getChildFile("readme.txt").replaceWithText("not listed");
    // The patch without values converts with every value at its default, whatever came before.
    a.getChildFile("Set.xml").replaceWithText("<Tonvane-DeridPatches><Patch name=\"S1\">"
                                              "<Parameters Patch_Category=\"2\"/></Patch><Patch name=\"S0\"/>"
                                              "</Tonvane-DeridPatches>");
    write_bytes(b.getChildFile("one.syx"), record(image_bass));
    // Three records make 78 bytes, one more than the two patches that a bank of the set holds. The
    // upper-case extension of the file must be found too.
    auto bank = record(image_lead);
    for (const auto& img : { image_keys, image_bass })
    {
        const auto r = record(img);
        bank.insert(bank.end(), r.begin(), r.end());
    }
    write_bytes(b.getChildFile("BANK.SYX"), bank);
    // The first byte no longer fits the header pattern, and the extra byte makes the length 27
    // instead of a whole record.
    auto bad = record(image_keys);
    bad[0] = 0x00;
    bad.push_back(0);
    write_bytes(b.getChildFile("bad.syx"), bad);

    rig.db->add_path(a.getFullPathName());
    rig.db->add_path(b.getFullPathName());
    ASSERT_TRUE(rig.scan());

    EXPECT_FALSE(rig.db->is_scanning());
    // Folder A has Pad, Pad with wave 5, S1 and S0; the copy in 3.xml has a known id and is not
    // counted again. Folder B has one single patch and two from the bank.
    EXPECT_EQ(rig.db->get_counts(), juce::Array<int>({ 4, 3 }));
    juce::StringArray packs = rig.db->get_packs(true);
    // Sorted before comparing, so the test does not depend on the order in which the scan adds
    // packs.
    packs.sort(false);
    EXPECT_EQ(packs, juce::StringArray({ "A (2)", "B (1)", "BANK (2)", "Set (2)" }));

    // Single patches of folder A: two images named Pad.
    const auto* pad = rig.db->get_entry("A", id_pad);
    const auto* pad_w5 = rig.db->get_entry("A", id_pad_w5);
    ASSERT_NE(pad, nullptr);
    ASSERT_NE(pad_w5, nullptr);
    EXPECT_EQ(pad->name, "Pad");
    // A different patch with a name already taken in the pack gets a number, so the two can be
    // told apart in a list.
    EXPECT_EQ(pad_w5->name, "Pad(1)");
    EXPECT_EQ(pad->category, 8);
    EXPECT_EQ(pad->genre, -1); // the set has no genre parameter
    EXPECT_EQ(pad->offset, -1);

    const auto* one = rig.db->get_entry("B", id_bass);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->name, "Bass");
    EXPECT_EQ(one->type, 0);
    EXPECT_EQ(one->offset, -1);
    EXPECT_EQ(one->category, 3);
    // B was the second path added, so the entry carries index 1, its position in the path list
    // counted from 0.
    EXPECT_EQ(one->index, 1);

    // Two records per bank: the third one is not indexed.
    const auto* lead = rig.db->get_entry("BANK", id_lead);
    const auto* keys = rig.db->get_entry("BANK", id_keys);
    ASSERT_NE(lead, nullptr);
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(lead->offset, 0);
    EXPECT_EQ(lead->name, "Lead");
    EXPECT_EQ(lead->category, 5);
    // For SysEx banks the offset is a position in bytes: the second record starts at 26.
    EXPECT_EQ(keys->offset, record_size);
    EXPECT_EQ(keys->name, "Keys");
    EXPECT_EQ(rig.db->get_entry("BANK", id_bass), nullptr);

    const auto* s1 = rig.db->get_entry("Set", id_s1);
    const auto* s0 = rig.db->get_entry("Set", id_s0);
    ASSERT_NE(s1, nullptr);
    ASSERT_NE(s0, nullptr);
    EXPECT_EQ(s1->name, "S1");
    // For XML files with several patches the offset counts patches, not bytes, so S1 is 0 and S0
    // is 1.
    EXPECT_EQ(s1->offset, 0);
    EXPECT_EQ(s1->category, 2);
    EXPECT_EQ(s0->offset, 1);
    // S0 names no category, so it must get the default 0 and not the 2 that S1 left behind.
    EXPECT_EQ(s0->category, 0);

    // One message at the end covers the whole scan, with the refused files in the order of the
    // folders.
    ASSERT_EQ(rig.dialogs.count(ScriptedDialogs::Kind::message), 1);
    EXPECT_EQ(rig.dialogs.last()->title, "Scan");
    EXPECT_EQ(rig.dialogs.last()->message, "It has not been possible to scan all patches due to some not "
                                           "being for this synth:\nnotes.xml, bad.syx");

    // The scan also updates the counts in the setting, so they are known after a restart without
    // scanning again.
    EXPECT_TRUE(rig.setting().contains("path_0_entries=\"4\""));
    EXPECT_TRUE(rig.setting().contains("path_1_entries=\"3\""));

    // The scan decodes into a patch of its own: the scratch patch is the message thread's.
    EXPECT_EQ(rig.scratch->get_name(false, true), "Temp Patch 1");
    EXPECT_EQ(rig.scratch_image(), std::vector<uint8_t>(image_size, 0));

    // The index file holds what the scan found.
    rig.make_db();
    rig.db->load();
    EXPECT_NE(rig.db->get_entry("BANK", id_keys), nullptr);
    EXPECT_EQ(rig.db->get_paths().size(), 2);
}

TEST(BrowserDB, BankDecoderGivesRecordsAndTheStepToTheNext)
{
    Rig rig;
    // Records two bytes apart; the decoder answers one whole record and the step to the next,
    // and never sees more than the file holds.
    std::vector<int> lengths;
    // Set on the scratch patch's buffer, yet used by the scan, which decodes into a patch of its
    // own. Every call notes the length it was offered.
    rig.scratch->get_sysex_buf().decoder = [&](const juce::uint8* data, int length, bool, int&, int&,
                                               int& used, bool& stop,
                                               juce::String&) -> std::unique_ptr<juce::MemoryBlock> {
        lengths.push_back(length);
        // A short or foreign block ends the reading of the file. With this bank the branch is not
        // expected to run, as the lengths checked below show.
        if (length < record_size || data[0] != 0xF0)
        {
            stop = true;
            return nullptr;
        }
        // The step differs from the size of the returned block on purpose: 26 bytes are the patch,
        // and 28 lead to the next one.
        used = record_size + 2;
        return std::make_unique<juce::MemoryBlock>(data, (size_t) record_size);
    };
    // The bank is 26 + 2 + 26 = 54 bytes long, with the second F0 at 28. After that record the
    // next step would lead to 56, past the end.
    auto bank = record(image_lead);
    bank.insert(bank.end(), { 0, 0 });
    const auto second = record(image_keys);
    bank.insert(bank.end(), second.begin(), second.end());
    write_bytes(rig.folder("A").getChildFile("Bank.syx"), bank);
    rig.db->add_path(rig.folder("A").getFullPathName());
    ASSERT_TRUE(rig.scan());

    ASSERT_NE(rig.db->get_entry("Bank", id_lead), nullptr);
    ASSERT_NE(rig.db->get_entry("Bank", id_keys), nullptr);
    EXPECT_EQ(rig.db->get_entry("Bank", id_lead)->offset, 0);
    EXPECT_EQ(rig.db->get_entry("Bank", id_keys)->offset, record_size + 2);
    // Two calls of 26 bytes: the first is not offered the whole file, and no third call is made
    // past the end.
    EXPECT_EQ(lengths, std::vector<int>({ record_size, record_size }));
}

TEST(BrowserDB, SameFileInTwoFoldersGivesTwoEntries)
{
    Rig rig;
    for (auto name : { "A", "B" })
    {
        write_bytes(rig.folder(name).getChildFile("one.syx"), record(image_bass));
        rig.db->add_path(rig.folder(name).getFullPathName());
    }
    ASSERT_TRUE(rig.scan());
    EXPECT_NE(rig.db->get_entry("A", id_bass), nullptr);
    EXPECT_NE(rig.db->get_entry("B", id_bass), nullptr);
    // A rating belongs to the id and not to one entry, so both packs get it. The last argument
    // asks for the index file to be written at once, which the final check relies on.
    rig.db->set_rating(id_bass, 4, true);
    EXPECT_EQ(rig.db->get_entry("A", id_bass)->rating, 4);
    EXPECT_EQ(rig.db->get_entry("B", id_bass)->rating, 4);
    EXPECT_TRUE(juce::File(rig.db->get_db_file()).loadFileAsString().contains("rating=\"4\""));
}

TEST(BrowserDB, RescanKeepsUserAttributesButNotUserValues)
{
    Rig rig;
    // User genres are switched on so that set_genre() and get_genre() below work on the user's
    // value, which a scan cannot read from the file.
    rig.make_db(true);
    auto a = rig.folder("A");
    write_bytes(a.getChildFile("one.syx"), record(image_bass));
    rig.db->add_path(a.getFullPathName());
    ASSERT_TRUE(rig.scan());
    // Pack number 0 looks through all packs, so the test need not know where "A" is in the list.
    auto* e = rig.db->get_entry(0, id_bass);
    ASSERT_NE(e, nullptr);
    // With false the changes stay in memory, so the rescan has to carry them over from the old
    // entries.
    rig.db->set_genre(id_bass, 5, false);
    rig.db->set_rating(id_bass, 2, false);
    e->user_set[0] = true;
    e->user_vals[0] = 1;

    ASSERT_TRUE(rig.scan());
    // Fetched again because the scan may have replaced the entry that the old pointer referred to.
    e = rig.db->get_entry(0, id_bass);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(rig.db->get_genre(id_bass), 5);
    EXPECT_EQ(rig.db->get_rating(id_bass), 2);
    // The user values are dropped by the rescan, while the genre and rating above are kept.
    EXPECT_FALSE(e->user_set[0]);
}

TEST(BrowserDB, EditionHookTakesOnlyItsOwnFilesAndDeclinedOnesFallThrough)
{
    Rig rig;
    auto a = rig.folder("A");
    // The pattern "*.derid" has to match this upper-case extension too. The second file fits the
    // pattern but is declined by the function.
    a.getChildFile("lib.DERID").replaceWithText("library");
    a.getChildFile("broken.derid").replaceWithText("zzz");
    write_bytes(a.getChildFile("one.syx"), record(image_bass));
    juce::StringArray offered;
    std::vector<nep_app::Preset_Interface*> given;
    std::vector<nep_app::Presets_Interface*> owners;
    // The scan function answers whether it took the file and how many entries it stored. A
    // declined file with no other reader ends up in the closing message.
    rig.db->set_scan_fn(
        [&](const juce::File& file, nep_app::Preset_Interface* patch, int index) -> std::pair<bool, int> {
            offered.add(file.getFileName());
            given.push_back(patch);
            // The scan's patches are gone when it ends: their owner is noted while they live.
            if (auto* p = dynamic_cast<nep_midi::Preset*>(patch))
                owners.push_back(p->get_owner());
            // Declining stores nothing, so "broken.derid" adds nothing to the count.
            if (file.getFileName() != "lib.DERID")
                return { false, 0 };
            // Entries take the category and genre of the patch they are stored from.
            if (auto* p = dynamic_cast<nep_midi::Preset*>(patch))
                p->set_val("/patch/category", 6, false);
            // The category set just before is copied into the entry, which is why 6 is expected
            // below.
            const bool first = rig.db->store_entry(patch, index, file, "Lib0", 0, "aa");
            // The same file and id a second time: the call must answer false and leave the first
            // entry with offset 0. The function thus reports 1 + 0 = 1 entry.
            const bool again = rig.db->store_entry(nullptr, index, file, "Lib0", 1, "aa");
            return { true, (first ? 1 : 0) + (again ? 1 : 0) };
        },
        "*.derid");
    // The edition's patches for the scan to decode into; the scan function gets the first.
    std::vector<nep_midi::Preset*> made;
    // Gives each new patch a copy of the scratch patch's buffer, so it has the layout needed to
    // decode one.syx. The pointers in made are kept for comparing addresses; the patches belong to
    // the scan.
    rig.db->set_patch_factory([&] {
        auto p = rig.f.make(-1, "Scan", image_size);
        p->get_sysex_buf() = rig.scratch->get_sysex_buf();
        made.push_back(p.get());
        return p;
    });
    rig.db->add_path(a.getFullPathName());
    ASSERT_TRUE(rig.scan());

    offered.sort(false);
    // one.syx does not fit the pattern and is not offered, so the usual SysEx reader handles it.
    EXPECT_EQ(offered, juce::StringArray({ "broken.derid", "lib.DERID" }));
    ASSERT_FALSE(made.empty());
    // Both offered files get the same patch, the first the factory made. The pointers are compared
    // but not followed, since the patches no longer exist.
    EXPECT_EQ(given, std::vector<nep_app::Preset_Interface*>(2, made.front()));
    ASSERT_EQ(owners.size(), given.size());
    // The factory's patches were made without this set, so the scan must attach them to the
    // scratch patch's owner before it calls the function.
    for (auto* owner : owners)
        EXPECT_EQ(owner, static_cast<nep_app::Presets_Interface*>(rig.set.get()));
    // One entry from the scan function and one from one.syx.
    EXPECT_EQ(rig.db->get_counts(), juce::Array<int>({ 2 }));
    const auto* lib = rig.db->get_entry("lib", "aa");
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(lib->offset, 0);
    EXPECT_EQ(lib->category, 6);
    EXPECT_NE(rig.db->get_entry("A", id_bass), nullptr); // decoded into the factory's patch
    EXPECT_EQ(rig.dialogs.last()->message.fromFirstOccurrenceOf("\n", false, false), "broken.derid");
}

TEST(BrowserDB, CancelledScanKeepsTheEntries)
{
    Rig rig;
    write_index(rig, "<Entry id=\"k\" path=\"/a/b/K.xml\" name=\"K\"/>");
    rig.db->load();
    auto a = rig.folder("A");
    // Enough files that the scan still has work left when it is cancelled.
    for (int i = 0; i < 200; ++i)
        a.getChildFile(juce::String(i) + ".xml").replaceWithText(single_patch("P" + juce::String(i), 1));
    rig.db->add_path(a.getFullPathName());
    // ok starts as true, so the false expected below can come only from the callback.
    bool finished = false, ok = true;
    rig.db->scan([&](bool result) {
        finished = true;
        ok = result;
    });
    // Cancelled before the message loop runs again. The callback must still come, or the wait
    // below would not end with success.
    rig.dialogs.cancel_progress();
    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return finished; }));
    EXPECT_FALSE(ok);
    // The entries loaded earlier stay in place, and what the scan had found so far does not
    // replace them.
    EXPECT_NE(rig.db->get_entry(0, "k"), nullptr);
    EXPECT_FALSE(rig.db->is_scanning());
}

TEST(BrowserDB, LoadFileAnswersNamesAndReportsFailures)
{
    Rig rig;
    auto a = rig.folder("A");
    a.getChildFile("Set.xml").replaceWithText("<Tonvane-DeridPatches><Patch name=\"S1\">"
                                              "<Parameters Patch_Category=\"2\"/></Patch><Patch name=\"S0\"/>"
                                              "</Tonvane-DeridPatches>");
    rig.db->add_path(a.getFullPathName());
    EXPECT_EQ(rig.db->load_random_preset(), nullptr); // empty database
    ASSERT_TRUE(rig.scan());

    // XML entries: the name either way; applied, the patch goes to the panels and the synth.
    Entry s0 = *rig.db->get_entry("Set", id_s0);
    // With false the patch is read into the scratch patch and its name answered, but nothing goes
    // to the synth. S1 is loaded before S0 so that a leftover category would show.
    EXPECT_EQ(rig.db->load_file(rig.db->get_entry("Set", id_s1), false), "S1");
    EXPECT_EQ(rig.db->load_file(&s0, false), "S0");
    // S0 holds no values: its category is the default, not S1's.
    const auto* category = rig.scratch->get_parameters()->get_param_("/patch/category");
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(rig.scratch->loaded_value(*category), 0);
    EXPECT_TRUE(rig.sysex.sent.empty());
    EXPECT_EQ(rig.db->load_file(rig.db->get_entry("Set", id_s1), true), "S1");
    ASSERT_EQ(rig.sysex.sent.size(), 1u);
    // The scratch patch is the set's temporary patch 0, which goes out as part 1, index 0.
    EXPECT_EQ(rig.sysex.sent[0].part, 1);
    EXPECT_EQ(rig.sysex.sent[0].index, 0);
    EXPECT_EQ(rig.sysex.sent[0].length, -1);
    // Wave 3 is the parameter's default, as S1 names just its category. The name is padded with
    // blanks.
    EXPECT_EQ(rig.sysex.sent[0].image, image(2, 3, "S1", ' ', 0, 0));
    EXPECT_EQ(rig.f.category->val.load(), 2);

    // Set.xml holds patches 0 and 1, so 2 is the first position past the end. The load answers an
    // empty name and reports the file.
    s0.offset = 2;
    EXPECT_EQ(rig.db->load_file(&s0, true), "");
    EXPECT_EQ(rig.dialogs.last()->title, "Cannot open for reading");
    EXPECT_EQ(rig.dialogs.last()->message, a.getChildFile("Set.xml").getFullPathName());

    // SysEx entries: a name only when applied.
    a.getChildFile("Set.xml").deleteFile();
    write_bytes(a.getChildFile("one.syx"), record(image_bass));
    ASSERT_TRUE(rig.scan());
    // Copied for the same reason as S0: a second entry with a changed path is made from it below.
    Entry sysex = *rig.db->get_entry("A", id_bass);
    // The empty answer is no failure here: the image has been decoded into the scratch patch, as
    // the next checks show. A caller cannot tell the two apart by the name alone.
    EXPECT_EQ(rig.db->load_file(&sysex, false), "");
    EXPECT_EQ(rig.scratch_image(), image_bass);
    EXPECT_EQ(rig.scratch->get_val("/patch/category", -1, {}), 3);
    EXPECT_EQ(rig.scratch->get_val("/osc1/wave", -1, {}), 7);
    EXPECT_EQ(rig.db->load_file(&sysex, true), "Bass");
    EXPECT_EQ(rig.sysex.sent.back().image, image_bass);
    // Only the single-patch file is left, so the random pick is that one.
    EXPECT_EQ(rig.db->load_random_preset(), rig.scratch);
    Entry missing = sysex;
    missing.path = a.getChildFile("gone.syx").getFullPathName();
    EXPECT_EQ(rig.db->load_file(&missing, true), "");

    // A database whose only entry cannot be loaded answers no patch.
    write_index(rig, "<Entry id=\"g\" path=\"" + missing.path + "\" name=\"G\"/>");
    rig.make_db();
    rig.db->load();
    EXPECT_EQ(rig.db->load_random_preset(), nullptr);
}

namespace
{
// Eight entries in three packs; with the user-genre flag the "genre" attributes are user genres.
void load_query_fixture(Rig& rig)
{
    // The flag has to be set before load(), because it decides where the "genre" attributes go.
    rig.make_db(true);
    write_index(
        rig,
        "<Entry id=\"01\" path=\"/l/Bass/a.xml\" name=\"Init\" cat=\"2\" genre=\"5\" rating=\"4\" "
        "user_0=\"1\"/>"
        "<Entry id=\"02\" path=\"/l/Bass/b.xml\" name=\"Soft PAD 2\" cat=\"8\" genre=\"3\" user_1=\"0\"/>"
        "<Entry id=\"03\" path=\"/l/Bass/c.xml\" name=\"Padlock\" cat=\"8\" rating=\"0\" user_0=\"0\"/>"
        "<Entry id=\"04\" path=\"/l/Keys/d.xml\" name=\"Init\" cat=\"2\" rating=\"-1\"/>"
        "<Entry id=\"05\" path=\"/l/Keys/e.xml\" name=\"apple\" cat=\"6\" rating=\"2\" user_0=\"2\"/>"
        "<Entry type=\"1\" offset=\"0\" id=\"06\" path=\"/l/Leads.syx\" name=\"Init\" cat=\"2\"/>"
        "<Entry type=\"1\" offset=\"10\" id=\"07\" path=\"/l/Leads.syx\" name=\"Zap\" cat=\"40\"/>"
        "<Entry type=\"1\" offset=\"20\" id=\"08\" path=\"/l/Leads.syx\" name=\"Init\" cat=\"2\"/>");
    rig.db->load();
    juce::Array<nep_app::BrowserDB_Interface::CustomParam> params;
    // The field looks at user slots 0 and 1, so an entry matches when either holds the chosen
    // value. Entry 03 has its value in slot 0 and 02 in slot 1.
    params.add({ "m", 0, {} });
    params.add({ "m2", 1, {} });
    // Three values give the choices "User 1" to "User 3" after "[All]". Choice n stands for the
    // stored value n - 1, so "User 2" finds entry 01 with user_0="1".
    rig.db->add_custom_field("Mood", 3, 9, params, "d");
}
} // namespace

TEST(BrowserDBQuery, FiltersAndCounts)
{
    Rig rig;
    load_query_fixture(rig);
    // The pack filter takes the position in this list counted from 0, unlike get_entry(), where 0
    // means all packs.
    const int bass = rig.db->get_packs(false).indexOf("Bass");
    ASSERT_GE(bass, 0);

    struct Case
    {
        const char* what;
        nep_app::BrowserDB_Interface::FilterOptions o;
        juce::StringArray ids;
    };
    // Makes filter options that differ from the defaults in one field, so a case shows the effect
    // of a single filter.
    auto with = [](auto f) {
        nep_app::BrowserDB_Interface::FilterOptions o;
        f(o);
        return o;
    };
    // The ids are in display order, which depends on the duplicate marks set among the entries
    // that pass the filter. Unrated leaves out 01, so 04 is the first "Init" and keeps its plain
    // name, while 06 and 08 are marked and sort before it. Rating -2 means any rating, and 0 is
    // one, so 03 is included. A field name the database does not know filters nothing.
    const Case cases[] = {
        { "category", with([](auto& o) { o.category = 8; }), { "03", "02" } },
        { "user genre", with([](auto& o) { o.genre = 5; }), { "01" } },
        { "user genre 3", with([](auto& o) { o.genre = 3; }), { "02" } },
        { "rated", with([](auto& o) { o.rating = -2; }), { "05", "01", "03" } },
        { "unrated", with([](auto& o) { o.rating = -1; }), { "06", "08", "04", "02", "07" } },
        { "rating 0", with([](auto& o) { o.rating = 0; }), { "03" } },
        { "pack", with([&](auto& o) { o.pack = bass; }), { "01", "03", "02" } },
        { "pack outside", with([](auto& o) { o.pack = 9; }), {} },
        { "search", with([](auto& o) { o.search = "pad"; }), { "03", "02" } },
        { "custom User 2", with([](auto& o) { o.custom_vals["Mood"] = 2; }), { "01" } },
        { "custom User 1", with([](auto& o) { o.custom_vals["Mood"] = 1; }), { "03", "02" } },
        { "custom [All]",
          with([](auto& o) { o.custom_vals["Mood"] = 0; }),
          { "04", "06", "08", "05", "01", "03", "02", "07" } },
        { "custom other field",
          with([](auto& o) { o.custom_vals["Other"] = 2; }),
          { "04", "06", "08", "05", "01", "03", "02", "07" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(rig.db->get_filtered_presets(c.o).ids, c.ids) << c.what;

    // Counts are taken before the filters: the same for every search text.
    const auto all = rig.db->get_filtered_presets({});
    const auto searched = rig.db->get_filtered_presets(with([](auto& o) { o.search = "zzz"; }));
    EXPECT_TRUE(searched.ids.isEmpty());
    for (const auto* r : { &all, &searched })
    {
        EXPECT_EQ(r->category_counts[2], 4);
        EXPECT_EQ(r->category_counts[8], 2);
        // The list reaches up to the highest category in use: 40 from "Zap" gives 41 slots.
        EXPECT_EQ(r->category_counts.size(), 41);
        EXPECT_EQ(r->genre_counts, juce::Array<int>({ 0, 0, 0, 1, 0, 1 })); // absent: not counted
        // Slot 0 counts the unrated entries and slot r + 1 those with rating r: five unrated, then
        // one each with 0, 2 and 4.
        EXPECT_EQ(r->rating_counts, juce::Array<int>({ 5, 1, 0, 1, 0, 1 }));
        ASSERT_EQ(r->custom_counts.size(), 1);
        // Counted by stored value: 0 for entries 02 and 03, 1 for 01 and 2 for 05. No entry falls
        // into the last slot.
        EXPECT_EQ(r->custom_counts[0], juce::Array<int>({ 2, 1, 1, 0 }));
    }
    // The rating filter leaves the counts alone too, so a list of choices can show them whatever
    // is selected.
    EXPECT_EQ(rig.db->get_filtered_presets(with([](auto& o) { o.rating = -2; })).rating_counts,
              all.rating_counts);
}

TEST(BrowserDBQuery, DuplicateNamesStayListedAndMarked)
{
    Rig rig;
    load_query_fixture(rig);
    const auto all = rig.db->get_filtered_presets({});
    // Natural order, case ignored.
    EXPECT_EQ(all.names, juce::StringArray({ "[DUPL] Init", "[DUPL] Init (2)", "[DUPL] Init (3)", "apple", "Init",
                                             "Padlock", "Soft PAD 2", "Zap" }));
    EXPECT_EQ(all.ids[4], "01");
    EXPECT_EQ(all.descs[4], "Pack: Bass");
    EXPECT_EQ(all.descs[7], "Pack: Leads");
}

TEST(BrowserDBQuery, EntriesPacksAttributesFieldsAndSources)
{
    Rig rig;
    load_query_fixture(rig);
    EXPECT_EQ(rig.db->get_packs(true), juce::StringArray({ "Bass (3)", "Keys (2)", "Leads (3)" }));
    // size() gives the number of packs, not of the eight entries.
    EXPECT_EQ(rig.db->size(), 3);
    // get_entry() counts packs from 1, since 0 searches all of them, so the list position needs
    // the + 1.
    const int keys = rig.db->get_packs(false).indexOf("Keys");
    EXPECT_NE(rig.db->get_entry(keys + 1, "04"), nullptr);
    EXPECT_EQ(rig.db->get_entry(keys + 1, "01"), nullptr);
    EXPECT_EQ(rig.db->get_entry(99, "01"), nullptr);
    EXPECT_EQ(rig.db->get_entry(0, "01")->name, "Init");

    EXPECT_EQ(rig.db->get_category("02"), 8);
    EXPECT_EQ(rig.db->get_genre("02"), 3);
    EXPECT_EQ(rig.db->get_rating("nope"), -1);
    EXPECT_EQ(rig.db->get_custom_attribute(static_cast<nep_app::BrowserDB_Interface::CustomAttrib>(3), "01"),
              -1);
    rig.db->set_custom_attribute(static_cast<nep_app::BrowserDB_Interface::CustomAttrib>(3), "01", 1, false);
    // Stored as the user's category even though that flag is clear. The getter then still answers
    // the category of the patch, 2, so the change shows just in the entry.
    rig.db->set_category("01", 7, false);
    EXPECT_EQ(rig.db->get_entry(0, "01")->custom_category, 7);
    EXPECT_EQ(rig.db->get_category("01"), 2); // the user-category flag is clear

    // A reference into the list of fields. It is not used after set_custom_field_vals(), which
    // adds a field and may move the elements.
    const auto& field = rig.db->get_custom_fields()[0];
    EXPECT_EQ(field.vals, juce::StringArray({ "[All]", "User 1", "User 2", "User 3" }));
    EXPECT_EQ(field.number, 9);
    // Position 3 does not exist yet; the call adds one field and leaves no gaps, so the size is 2.
    rig.db->set_custom_field_vals(3, { "[All]", "A" });
    EXPECT_EQ(rig.db->get_custom_fields().size(), 2);
    // A negative position changes nothing.
    rig.db->update_custom_field(-1, {});
    EXPECT_EQ(rig.db->get_custom_fields().size(), 2);

    EXPECT_EQ(rig.db->get_current_source(), "Internal");
    // An empty current name with a list given ends at "Internal". With an empty list there is
    // nothing to choose and the answer is empty.
    rig.db->set_sources({ "Internal", "Storage" }, "");
    EXPECT_EQ(rig.db->get_current_source(), "Internal");
    rig.db->set_sources({}, "");
    EXPECT_EQ(rig.db->get_current_source(), "");
}

TEST(BrowserDB, DatabaseDestroyedDuringAScanStopsTheScan)
{
    Rig rig;
    auto a = rig.folder("A");
    // Many files, so that the database is destroyed while the scan still has work to do.
    for (int i = 0; i < 200; ++i)
        a.getChildFile(juce::String(i) + ".xml").replaceWithText(single_patch("P" + juce::String(i), 1));
    rig.db->add_path(a.getFullPathName());
    bool finished = false;
    rig.db->scan([&](bool) { finished = true; });
    // The callback must not run after this, and draining the messages gives a late one the chance
    // to show itself. The progress display has to be closed as well.
    rig.db.reset();
    tonvane_test::drain_messages();
    EXPECT_FALSE(finished);
    EXPECT_EQ(rig.dialogs.running_progress(), 0);
}

TEST(BrowserDB, LoadFileReadsBankRecordsAndRefusesPositionsPastTheEnd)
{
    Rig rig;
    auto bank = record(image_lead);
    const auto second = record(image_keys);
    bank.insert(bank.end(), second.begin(), second.end());
    const auto file = rig.folder("A").getChildFile("Bank.syx");
    write_bytes(file, bank);

    // Filled by hand and not taken from the database: type, path and offset are enough to load a
    // record, and no id is needed.
    Entry e;
    e.type = 1;
    e.path = file.getFullPathName();
    e.offset = record_size;
    EXPECT_EQ(rig.db->load_file(&e, true), "Keys");
    EXPECT_EQ(rig.scratch_image(), image_keys);
    EXPECT_EQ(rig.dialogs.count(ScriptedDialogs::Kind::message), 0);
    // From 27 on just 25 of the 52 bytes are left, too few for a record. -2 is negative without
    // being the -1 that marks a file of its own. Both must be refused with a message.
    for (int offset : { record_size + 1, -2 })
    {
        e.offset = offset;
        EXPECT_EQ(rig.db->load_file(&e, true), "");
    }
    ASSERT_EQ(rig.dialogs.count(ScriptedDialogs::Kind::message), 2);
    EXPECT_EQ(rig.dialogs.last()->title, "Cannot open for reading");
    EXPECT_EQ(rig.dialogs.last()->message, file.getFullPathName());
}

TEST(BrowserDB, HostileFilesAreNotIndexedAndTheScanEnds)
{
    Rig rig;
    auto a = rig.folder("A");
    // Counts the files written and numbers their names, so the message can be checked for every
    // one of them.
    int k = 0;
    for (const auto& h : tonvane_test::hostile_xml("Tonvane-DeridPatches"))
        a.getChildFile("h" + juce::String(k++) + ".xml").replaceWithData(h.bytes.data(), h.bytes.size());
    a.getChildFile("ok.xml").replaceWithText(single_patch("Pad", 8));
    // A name field of overlong UTF-8 reads byte by byte.
    write_bytes(a.getChildFile("named.syx"),
                record(image(3, 7, "\xF0\x80\x80\xBB\xF0\x80\x80\xBB\xF0\x80\x80\xBB\xF0\x80\x80\xBBZ", ' ', 1, 2)));

    rig.db->add_path(a.getFullPathName());
    ASSERT_TRUE(rig.scan());
    // The two good files, ok.xml and named.syx.
    EXPECT_EQ(rig.db->get_counts(), juce::Array<int>({ 2 }));
    ASSERT_NE(rig.db->get_entry("A", id_pad), nullptr);
    // SHA-256 of the 24 image bytes, worked out apart from the code.
    const auto* named = rig.db->get_entry("A", "b4147763fe39bf1c0dad10b71eeea95db05a479b747b469a118be6e8680594a2");
    ASSERT_NE(named, nullptr);
    // Four sequences of four bytes and the Z fill the 17 bytes of the field exactly. Each byte of
    // the bad sequences becomes one question mark, which makes 16.
    EXPECT_EQ(named->name, "????????????????Z");
    ASSERT_EQ(rig.dialogs.count(ScriptedDialogs::Kind::message), 1);
    auto listed = juce::StringArray::fromTokens(
        rig.dialogs.last()->message.fromFirstOccurrenceOf("synth:\n", false, false), ",", {});
    listed.trim();
    // Together with the loop below, the equal size shows that the message names the refused files
    // and no others.
    EXPECT_EQ(listed.size(), k);
    for (int i = 0; i < k; ++i)
        EXPECT_TRUE(listed.contains("h" + juce::String(i) + ".xml")) << i;
}

TEST(BrowserDB, PatchFilesTheLoaderRefusesAreNotListedAndAreNamed)
{
    Rig rig;
    auto a = rig.folder("A");
    const auto good = single_patch("Pad", 8);
    // Each breaks an end tag before a start tag that follows it; the loader refuses them all.
    const std::pair<const char*, juce::String> broken[] = {
        { "slash.xml", good.replace("<XY/>", "\n</<XY/>\n") },
        { "spaced.xml", good.replace("<XY/></Patch>", "</Patch <XY/></Patch>") },
        { "root.xml", good.replace("<Patch ", "</<Patch ") },
    };
    for (const auto& [name, text] : broken)
    {
        // Makes sure the replacement took effect. Without a match the file would be a good patch,
        // and the test would check nothing.
        ASSERT_NE(text, good) << name;
        a.getChildFile(name).replaceWithText(text);
        // The loader's own parser is asked as well, so the scan's list and what can be loaded
        // later are shown to agree.
        juce::MemoryBlock bytes;
        ASSERT_TRUE(a.getChildFile(name).loadFileAsData(bytes));
        EXPECT_EQ(nep_midi::xml_input::parse(bytes).root, nullptr) << name;
    }
    a.getChildFile("ok.xml").replaceWithText(good);

    rig.db->add_path(a.getFullPathName());
    ASSERT_TRUE(rig.scan());
    EXPECT_EQ(rig.db->get_counts(), juce::Array<int>({ 1 }));
    ASSERT_NE(rig.db->get_entry("A", id_pad), nullptr);
    ASSERT_EQ(rig.dialogs.count(ScriptedDialogs::Kind::message), 1);
    auto listed = juce::StringArray::fromTokens(
        rig.dialogs.last()->message.fromFirstOccurrenceOf("synth:\n", false, false), ",", {});
    listed.trim();
    listed.sort(false);
    EXPECT_EQ(listed, juce::StringArray({ "root.xml", "slash.xml", "spaced.xml" }));
}

TEST(BrowserDB, SysexFilesNeedTheImagesHeaderPattern)
{
    Rig rig;
    // The same image layout without a header pattern: nothing tells a patch from other bytes.
    rig.scratch->get_sysex_buf().set_payload(0, 1, 0, 1, image_size, 5, 17, -1, {}, {}, "Init", {}, {});
    // Made anew so that the database starts from the layout without a pattern, not the one the rig
    // set up.
    rig.make_db();
    auto a = rig.folder("A");
    write_bytes(a.getChildFile("f0.syx"), std::vector<uint8_t>(4096, 0xF0));
    // Exactly one record long, so the size alone would fit. The real record in bass.syx is left
    // out as well: without a pattern no SysEx file is taken.
    write_bytes(a.getChildFile("one.syx"), std::vector<uint8_t>(record_size, 0xF0));
    write_bytes(a.getChildFile("bass.syx"), record(image_bass));
    rig.db->add_path(a.getFullPathName());
    ASSERT_TRUE(rig.scan());
    EXPECT_EQ(rig.db->get_counts(), juce::Array<int>({ 0 }));
    EXPECT_EQ(rig.db->size(), 0);
}

TEST(BrowserDB, UnreadableIndexIsKeptAsideAndLogged)
{
    for (const auto& h : tonvane_test::hostile_xml("BrowserDB"))
    {
        SCOPED_TRACE(h.what);
        // A new rig for each input, so a file set aside in an earlier pass cannot satisfy the
        // checks.
        Rig rig;
        const juce::File index(rig.db->get_db_file());
        index.getParentDirectory().createDirectory();
        ASSERT_TRUE(index.replaceWithData(h.bytes.data(), h.bytes.size()));

        rig.db->load();
        EXPECT_EQ(rig.db->size(), 0);
        // The unreadable file is moved away, not copied, so its name is free for a new index.
        EXPECT_FALSE(index.exists());
        juce::MemoryBlock kept;
        ASSERT_TRUE(index.getSiblingFile("browserdb.xml.bad").loadFileAsData(kept));
        // The content must be kept byte for byte, so that nothing of the user's index is lost by
        // the failed load.
        EXPECT_EQ(kept, juce::MemoryBlock(h.bytes.data(), h.bytes.size()));
        EXPECT_TRUE(nep_app::App_Base::get_log_file().loadFileAsString().contains(
            "Cannot read " + index.getFullPathName()));
        EXPECT_TRUE(nep_app::App_Base::get_log_file().loadFileAsString().contains("kept as browserdb.xml.bad"));
    }
}
