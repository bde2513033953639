// The patch database: index file, folder list, scan and queries.
#include "midi/BrowserDB.h"

#include "app/AppState.h"
#include "app/AudioApp_Base.h"
#include "support/MessageLoop.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHome.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using nep_audio_app::BrowserDB;
using Entry = nep_app::BrowserDB_Interface::Entry;
using tonvane_test::ScriptedDialogs;

namespace
{
// Image digests worked out apart from the code (SHA-256 of the eight image bytes).
const char* id_bass = "4194ed51d09727fbcfd3dbcbde9221c9b6ee22647c9a5f9b7e3a82642f695036";
const char* id_lead = "95662adb4a3af98cb307bc701061e7484b905470118fccfadc81f7ef4887367c";
const char* id_keys = "0e5844583b187611dab60260bb8653054a3d94e04a4a2d30d33b31e1c3a1addd";

// Category 3, name "Bass", then one byte.
const std::vector<uint8_t> image_bass{ 3, 0, 'B', 'a', 's', 's', 0, 1 };
// The last name byte here is a space, where the other two images have a zero. The scan test
// expects plain "Lead" and "Keys", so both kinds of padding have to be dropped.
const std::vector<uint8_t> image_lead{ 5, 0, 'L', 'e', 'a', 'd', ' ', 2 };
const std::vector<uint8_t> image_keys{ 5, 0, 'K', 'e', 'y', 's', 0, 3 };

// A small image: one header byte F0, eight image bytes, a closing F7 (records of 10 bytes).
nep_audio_app::browser_db::ReadContext context()
{
    // Name and category offsets count from the start of the image, after the header byte: in
    // image_bass byte 0 gives category 3, and the five bytes from 2 hold Bass and its padding.
    nep_audio_app::browser_db::ReadContext c;
    c.layout.header_length = 1;
    c.layout.image_length = 8;
    c.layout.header_pattern = { 0xF0 };
    c.layout.name_offset = 2;
    c.layout.name_length = 5;
    c.layout.category_offset = 0;
    c.set_name = "DeridPatches";
    // Caps how many records of one bank file are indexed. The bank in the scan test holds three,
    // so its last one must be left out.
    c.per_bank = 2;
    return c;
}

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

// extra goes in as further parameter attributes. It changes the patch values but not the name or
// category, which is how a test gets two patches of one name with different ids.
juce::String single_patch(const juce::String& name, int category, const juce::String& extra = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Tonvane-DeridPatches><Patch index=\"0\" name=\"" +
           name + "\" version=\"1\"><Parameters Patch_category=\"" + juce::String(category) +
           "\" Patch_poly=\"2\" " + extra + "/><XY/></Patch></Tonvane-DeridPatches>";
}

// Stands for the scratch patch; the database hands it back and never reads it.
nep_app::Preset_Interface* scratch()
{
    // Being static, the token has the same non-null address on each call, so a pointer the
    // database returns can be compared with scratch(). There is no Preset_Interface behind it, so
    // nothing may be called through it.
    static int token;
    return reinterpret_cast<nep_app::Preset_Interface*>(&token);
}

// Members are destroyed in reverse order: db goes first, while the app it was built on still
// exists, and dialogs goes last. Keep that order when adding members.
struct Rig
{
    Rig()
        : app(std::make_unique<nep_audio_app::AudioApp_Base>(
              nullptr, "1.0", std::make_unique<nep_app::AppState>("Tonvane-Derid", "Derid", "Derid")))
    {
        app->setup_data_access();
        make_db();
    }

    // Replaces the database with a fresh one on the same app. Settings and index file stay,
    // entries and folders held in memory do not, so a following load() shows what was really
    // stored. custom_genre decides whether the genre attribute of the index is the user genre.
    void make_db(bool custom_genre = false)
    {
        db = std::make_unique<BrowserDB>(*app, scratch(), "browserdb", "db");
        db->set_custom(false, custom_genre);
        db->set_read_context(context());
    }

    juce::File folder(const juce::String& name) const
    {
        auto dir = tonvane_test::TestHome::current()->folder().getChildFile("lib").getChildFile(name);
        dir.createDirectory();
        return dir;
    }

    // scan() reports through its callback while messages run, so the loop is pumped here until
    // that has happened. True needs both: the callback came, and it reported success.
    bool scan()
    {
        bool finished = false, ok = false;
        db->scan([&](bool result) {
            finished = true;
            ok = result;
        });
        return tonvane_test::run_messages_until([&] { return finished; }) && ok;
    }

    juce::String setting() const { return app->get_app_state()->get_setting("db_paths").toString(); }

    ScriptedDialogs dialogs;
    std::unique_ptr<nep_audio_app::AudioApp_Base> app;
    std::unique_ptr<BrowserDB> db;
};

// The parent folder is created first because the index may be the first file put there. The
// entries are pasted in as raw XML, so they must be escaped already, and the database takes them
// over at the next load().
void write_index(Rig& rig, const juce::String& entries_xml)
{
    const juce::File index(rig.db->get_db_file());
    index.getParentDirectory().createDirectory();
    index.replaceWithText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BrowserDB><Patches>" + entries_xml +
                          "</Patches></BrowserDB>");
}
} // namespace

// Pins the stored text exactly, CR LF line ends and the Paths element inside another Paths
// included. A folder that has not been scanned is stored with 0 entries.
TEST(BrowserDB, PathsSettingTextAndIndexFileOnAddPath)
{
    Rig rig;
    rig.db->save();
    EXPECT_EQ(rig.setting().trimEnd(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Paths>\r\n  <Paths/>\r\n</Paths>");

    rig.db->add_path("/m/a");
    EXPECT_EQ(rig.setting().trimEnd(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Paths>\r\n"
                                       "  <Paths path_0=\"/m/a\" path_0_entries=\"0\"/>\r\n</Paths>");
    auto index = juce::parseXML(juce::File(rig.db->get_db_file()));
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->getTagName(), "BrowserDB");
    EXPECT_EQ(index->getFirstChildElement()->getTagName(), "Patches");
    EXPECT_EQ(juce::File(rig.db->get_db_file()).getFileName(), "browserdb.xml");
    EXPECT_EQ(juce::File(rig.db->get_db_file()).getParentDirectory().getFullPathName(),
              rig.app->get_storage_root());
}

// path_1 is missing between path_0 and path_2, yet both folders are read and close up to positions
// 0 and 1. The missing path_2_entries gives the count 0, and the inner tag is accepted in lower
// case although save() writes it as Paths.
TEST(BrowserDB, LoadReadsPathsWithGapsAndNonAsciiNames)
{
    Rig rig;
    rig.app->get_app_state()->set_setting(
        "db_paths",
        juce::String::fromUTF8(
            "<Paths><paths path_0=\"/x/Kl\xc3\xa4nge\" path_0_entries=\"4\" path_2=\"/y\"/></Paths>"),
        false);
    rig.db->load();
    EXPECT_EQ(rig.db->get_paths(),
              juce::StringArray(juce::String::fromUTF8("/x/Kl\xc3\xa4nge"), juce::String("/y")));
    EXPECT_EQ(rig.db->get_counts(), juce::Array<int>({ 4, 0 }));

    rig.db->save();
    rig.make_db();
    rig.db->load();
    EXPECT_EQ(rig.db->get_paths()[0], juce::String::fromUTF8("/x/Kl\xc3\xa4nge"));

    rig.db->remove_path(7); // outside: nothing removed
    rig.db->remove_path(0);
    EXPECT_EQ(rig.db->get_paths(), juce::StringArray({ "/y" }));
}

// Takes four entries through load() and write(). The missing cat gives category -1, and because
// the user-genre flag is set, genre 7 lands in custom_genre while genre stays 0. On writing, the
// user genre goes back under the same attribute name, and unset values are left out.
TEST(BrowserDB, IndexEntriesReadAndWrittenBack)
{
    Rig rig;
    rig.make_db(true);
    write_index(rig,
                "<Entry type=\"1\" id=\"b1\" index=\"0\" path=\"/a/b/Bank One.syx\" name=\"X\" offset=\"10\" "
                "genre=\"7\" user_3=\"2\"/>"
                "<Entry id=\"p1\" path=\"/a/b/Pad.xml\" name=\"Pad\" offset=\"5\" cat=\"4\" rating=\"2\"/>"
                "<Entry type=\"1\" id=\"p2\" path=\"/a/b/Two.xml\" name=\"Two\" offset=\"-1\"/>"
                "<Entry type=\"0\" id=\"p1\" path=\"/a/b/Pad2.xml\" name=\"Later\"/>");
    rig.db->load();

    EXPECT_EQ(rig.db->get_packs(false), juce::StringArray({ "Bank One", "b" }));
    const auto* bank = rig.db->get_entry("Bank One", "b1");
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->type, 1);
    EXPECT_EQ(bank->offset, 10);
    EXPECT_EQ(bank->custom_genre, 7);
    EXPECT_EQ(bank->genre, 0);
    EXPECT_EQ(bank->category, -1);
    EXPECT_TRUE(bank->user_set[3]);
    EXPECT_EQ(bank->user_vals[3], 2);
    EXPECT_FALSE(bank->user_set[2]);

    const auto* pad = rig.db->get_entry("b", "p1");
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->name, "Later"); // same pack and id: the later element wins
    EXPECT_EQ(pad->type, 0);
    // The replaced element had offset 5. Reading -1 shows that the later element takes its place
    // as a whole and is not merged into it.
    EXPECT_EQ(pad->offset, -1);
    const auto* two = rig.db->get_entry("b", "p2");
    ASSERT_NE(two, nullptr);
    // The file says type 1, but with an offset of -1 there is no position in a bank, so load()
    // makes it a single patch, type 0, in the folder pack b.
    EXPECT_EQ(two->type, 0);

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

// A type 1 entry is a patch inside a bank file, so its pack is the file name without extension.
// Otherwise the pack is the folder that holds the file; a default Entry counts as such a single
// patch.
TEST(BrowserDB, PackNames)
{
    Entry bank;
    bank.type = 1;
    bank.path = "/a/b/Bank One.syx";
    EXPECT_EQ(bank.get_pack_name(), "Bank One");
    Entry single;
    single.path = "/a/b/Pad.xml";
    EXPECT_EQ(single.get_pack_name(), "b");
}

// Folder A has to give 4 entries: two different Pads and the two patches of Set.xml. Folder B
// gives 3: one.syx and the first two records of BANK.SYX. The other files are there to be skipped
// or reported.
TEST(BrowserDB, ScanIndexesXmlSysexAndBankFiles)
{
    Rig rig;
    auto a = rig.folder("A");
    auto b = rig.folder("B");
    a.getChildFile("1.xml").replaceWithText(single_patch("Pad", 8));
    // The additional attribute makes the image differ from that of 1.xml, so this is an entry of
    // its own although name and category agree.
    a.getChildFile("2.xml").replaceWithText(single_patch("Pad", 8, "Patch_st_mode=\"0\""));
    a.getChildFile("3.xml").replaceWithText(single_patch("Pad", 8)); // same patch as 1.xml
    a.getChildFile("notes.xml").replaceWithText("just text");
    // The root tag names another patch set. Such a file gives no entries and, unlike notes.xml, is
    // not listed in the message at the end.
    a.getChildFile("other.xml")
        .replaceWithText("<Tonvane-OtherPatches><Patch name=\"Z\"/></Tonvane-OtherPatches>");
    a.getChildFile("readme.txt").replaceWithText("not listed");
    a.getChildFile("Set.xml").replaceWithText(
        "<Tonvane-DeridPatches><Patch name=\"S0\"/><Patch name=\"S1\">"
        "<Parameters Patch_category=\"2\"/></Patch></Tonvane-DeridPatches>");
    // A sysex file with a single record counts as a single patch: it goes into the pack of folder
    // B with offset -1, not into a pack called one.
    write_bytes(b.getChildFile("one.syx"), record(image_bass));
    auto bank = record(image_lead);
    for (const auto& img : { image_keys, image_bass })
    {
        const auto r = record(img);
        bank.insert(bank.end(), r.begin(), r.end());
    }
    write_bytes(b.getChildFile("BANK.SYX"), bank);
    auto bad = record(image_keys);
    bad[0] = 0x00;
    bad.push_back(0);
    write_bytes(b.getChildFile("bad.syx"), bad);

    rig.db->add_path(a.getFullPathName());
    rig.db->add_path(b.getFullPathName());
    ASSERT_TRUE(rig.scan());

    EXPECT_FALSE(rig.db->is_scanning());
    EXPECT_EQ(rig.db->get_counts(), juce::Array<int>({ 4, 3 }));
    juce::StringArray packs = rig.db->get_packs(true);
    packs.sort(false);
    EXPECT_EQ(packs, juce::StringArray({ "A (2)", "B (1)", "BANK (2)", "Set (2)" }));

    // Single patches of folder A: two images named Pad.
    auto result = rig.db->get_filtered_presets(0, -1, -1, -3, rig.db->get_packs(false).indexOf("A"), {}, {});
    // Both remaining patches are called Pad. Their ids differ, so both stay, and the second is
    // told apart with (1); 1.xml and 3.xml share one id and give one entry.
    EXPECT_EQ(result.names, juce::StringArray({ "Pad", "Pad(1)" }));
    for (const auto& id : result.ids)
    {
        EXPECT_EQ(id.length(), 64);
        EXPECT_TRUE(id.containsOnly("0123456789abcdef"));
    }
    EXPECT_EQ(rig.db->get_entry(0, result.ids[0])->category, 8);

    const auto* one = rig.db->get_entry("B", id_bass);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->name, "Bass");
    EXPECT_EQ(one->type, 0);
    EXPECT_EQ(one->offset, -1);
    EXPECT_EQ(one->category, 3);
    EXPECT_EQ(one->index, 1);

    // Two records per bank: the third one is not indexed.
    const auto* lead = rig.db->get_entry("BANK", id_lead);
    const auto* keys = rig.db->get_entry("BANK", id_keys);
    ASSERT_NE(lead, nullptr);
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(lead->offset, 0);
    EXPECT_EQ(lead->name, "Lead");
    // For sysex the offset is a byte position: the second record begins after the 10 bytes of the
    // first. In Set.xml below it is the number of the patch, so S1 has 1.
    EXPECT_EQ(keys->offset, 10);
    EXPECT_EQ(rig.db->get_entry("BANK", id_bass), nullptr);

    result = rig.db->get_filtered_presets(0, -1, -1, -3, rig.db->get_packs(false).indexOf("Set"), {}, {});
    EXPECT_EQ(result.names, juce::StringArray({ "S0", "S1" }));
    EXPECT_EQ(rig.db->get_entry("Set", result.ids[1])->offset, 1);
    EXPECT_EQ(rig.db->get_entry("Set", result.ids[1])->category, 2);

    ASSERT_EQ(rig.dialogs.count(ScriptedDialogs::Kind::message), 1);
    EXPECT_EQ(rig.dialogs.last()->title, "Scan");
    EXPECT_EQ(rig.dialogs.last()->message, "It has not been possible to scan all patches due to some not "
                                           "being for this synth:\nnotes.xml, bad.syx");

    EXPECT_TRUE(rig.setting().contains("path_0_entries=\"4\""));
    EXPECT_TRUE(rig.setting().contains("path_1_entries=\"3\""));

    // The index file holds what the scan found.
    rig.make_db();
    rig.db->load();
    EXPECT_NE(rig.db->get_entry("BANK", id_keys), nullptr);
    EXPECT_EQ(rig.db->get_paths().size(), 2);
}

// Equal images get equal ids, and only the pack keeps their entries apart. set_rating() takes an
// id without a pack and therefore has to reach both. With true as its last argument the rating is
// in the index file without a separate write().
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
    rig.db->set_rating(id_bass, 4, true);
    EXPECT_EQ(rig.db->get_entry("A", id_bass)->rating, 4);
    EXPECT_EQ(rig.db->get_entry("B", id_bass)->rating, 4);
    EXPECT_TRUE(juce::File(rig.db->get_db_file()).loadFileAsString().contains("rating=\"4\""));
}

TEST(BrowserDB, RescanKeepsUserAttributesButNotUserValues)
{
    Rig rig;
    rig.make_db(true);
    auto a = rig.folder("A");
    write_bytes(a.getChildFile("one.syx"), record(image_bass));
    rig.db->add_path(a.getFullPathName());
    ASSERT_TRUE(rig.scan());
    auto* e = rig.db->get_entry(0, id_bass);
    ASSERT_NE(e, nullptr);
    rig.db->set_genre(id_bass, 5, false);
    rig.db->set_rating(id_bass, 2, false);
    e->user_set[0] = true;
    e->user_vals[0] = 1;

    ASSERT_TRUE(rig.scan());
    // The entry is looked up again because the scan builds the entries anew; the pointer taken
    // before it must not be used any more. Genre and rating are carried over by id, the user_set
    // values are not.
    e = rig.db->get_entry(0, id_bass);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(rig.db->get_genre(id_bass), 5);
    EXPECT_EQ(rig.db->get_rating(id_bass), 2);
    EXPECT_FALSE(e->user_set[0]);
}

// The hook is offered the files matching *.derid, whatever their case, and answers whether it took
// the file and how many entries it made. broken.derid is declined, goes on to the built-in
// reading, fails there and ends up in the message.
TEST(BrowserDB, EditionHookTakesOnlyItsOwnFilesAndDeclinedOnesFallThrough)
{
    Rig rig;
    auto a = rig.folder("A");
    a.getChildFile("lib.DERID").replaceWithText("library");
    a.getChildFile("broken.derid").replaceWithText("zzz");
    write_bytes(a.getChildFile("one.syx"), record(image_bass));
    juce::StringArray offered;
    rig.db->set_scan_fn(
        [&](const juce::File& file, nep_app::Preset_Interface*, int index) -> std::pair<bool, int> {
            offered.add(file.getFileName());
            if (file.getFileName() != "lib.DERID")
                return { false, 0 };
            // Both calls use the id aa in the same pack. The second is refused and the first entry
            // stays, so the hook reports 1, and with one.syx the folder count is 2. When an index
            // file is loaded it is the other way round: the later element wins.
            const bool first = rig.db->store_entry(nullptr, index, file, "Lib0", 0, "aa");
            const bool again = rig.db->store_entry(nullptr, index, file, "Lib0", 1, "aa");
            return { true, (first ? 1 : 0) + (again ? 1 : 0) };
        },
        "*.derid");
    rig.db->add_path(a.getFullPathName());
    ASSERT_TRUE(rig.scan());

    offered.sort(false);
    EXPECT_EQ(offered, juce::StringArray({ "broken.derid", "lib.DERID" }));
    EXPECT_EQ(rig.db->get_counts(), juce::Array<int>({ 2 }));
    ASSERT_NE(rig.db->get_entry("lib", "aa"), nullptr);
    EXPECT_EQ(rig.db->get_entry("lib", "aa")->offset, 0);
    EXPECT_EQ(rig.dialogs.last()->message.fromFirstOccurrenceOf("\n", false, false), "broken.derid");
}

// Entry k was loaded before the scan and no scanned file would produce it, so finding it
// afterwards shows that a cancelled scan leaves the old entries in place.
TEST(BrowserDB, CancelledScanKeepsTheEntries)
{
    Rig rig;
    write_index(rig, "<Entry id=\"k\" path=\"/a/b/K.xml\" name=\"K\"/>");
    rig.db->load();
    auto a = rig.folder("A");
    for (int i = 0; i < 200; ++i)
        a.getChildFile(juce::String(i) + ".xml").replaceWithText(single_patch("P" + juce::String(i), 1));
    rig.db->add_path(a.getFullPathName());
    // ok starts as true, so only a callback that reports false can pass the check below.
    bool finished = false, ok = true;
    rig.db->scan([&](bool result) {
        finished = true;
        ok = result;
    });
    rig.dialogs.cancel_progress();
    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return finished; }));
    EXPECT_FALSE(ok);
    EXPECT_NE(rig.db->get_entry(0, "k"), nullptr);
    EXPECT_FALSE(rig.db->is_scanning());
}

TEST(BrowserDB, LoadFileAnswersNamesAndReportsFailures)
{
    Rig rig;
    auto a = rig.folder("A");
    a.getChildFile("Set.xml").replaceWithText(
        "<Tonvane-DeridPatches><Patch name=\"S0\"/><Patch name=\"S1\"/></Tonvane-DeridPatches>");
    rig.db->add_path(a.getFullPathName());
    EXPECT_EQ(rig.db->load_random_preset(), nullptr); // empty database
    ASSERT_TRUE(rig.scan());

    // A copy, so that changing its offset below leaves the database alone and the new scan cannot
    // invalidate it.
    Entry set_entry = *rig.db->get_entry(
        "Set", rig.db->get_filtered_presets({}).ids[rig.db->get_filtered_presets({}).names.indexOf("S1")]);
    EXPECT_EQ(rig.db->load_file(&set_entry, false), "S1");
    // Set.xml has patches 0 and 1, so 2 is one past the last. The answer is an empty name, and a
    // message gives the path of the file.
    set_entry.offset = 2;
    EXPECT_EQ(rig.db->load_file(&set_entry, true), "");
    EXPECT_EQ(rig.dialogs.last()->title, "Cannot open for reading");
    EXPECT_EQ(rig.dialogs.last()->message, a.getChildFile("Set.xml").getFullPathName());

    // Only the single-patch file is left, so the random pick is that one.
    a.getChildFile("Set.xml").deleteFile();
    write_bytes(a.getChildFile("one.syx"), record(image_bass));
    ASSERT_TRUE(rig.scan());
    Entry sysex = *rig.db->get_entry("A", id_bass);
    EXPECT_EQ(rig.db->load_file(&sysex, false), "");
    EXPECT_EQ(rig.db->load_file(&sysex, true), "Bass");
    // The random pick hands back the scratch patch given to the constructor. With nothing loadable
    // it returns null, as before the first scan and at the end of this test.
    EXPECT_EQ(rig.db->load_random_preset(), scratch());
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
    // Mood covers two user values, 0 and 1, which is why entry 02, with only user_1 set, can match
    // it.
    params.add({ "m", 0, {} });
    params.add({ "m2", 1, {} });
    rig.db->add_custom_field("Mood", 3, 9, params, "d");
}
} // namespace

// The expected ids are in the order of the marked names: capitals, then [DUPL] names, then small
// letters. Names are marked among the entries that pass the filter, so 04 leads the unrated list
// as plain Init, because 01 with the same name is filtered out.
TEST(BrowserDBQuery, FiltersAndCounts)
{
    Rig rig;
    load_query_fixture(rig);
    const int bass = rig.db->get_packs(false).indexOf("Bass");
    ASSERT_GE(bass, 0);

    struct Case
    {
        const char* what;
        nep_app::BrowserDB_Interface::FilterOptions o;
        juce::StringArray ids;
    };
    auto with = [](auto f) {
        nep_app::BrowserDB_Interface::FilterOptions o;
        f(o);
        return o;
    };
    // Rating -2 asks for any rating, 0 included, and -1 for none. A custom value v matches the
    // stored user value v - 1, because 0 is [All]: 2 finds entry 01, whose user_0 is 1. An unknown
    // field name filters nothing, while a pack outside the list gives no entries.
    const Case cases[] = {
        { "category", with([](auto& o) { o.category = 8; }), { "03", "02" } },
        { "user genre", with([](auto& o) { o.genre = 5; }), { "01" } },
        { "user genre 3", with([](auto& o) { o.genre = 3; }), { "02" } },
        { "rated", with([](auto& o) { o.rating = -2; }), { "01", "03", "05" } },
        { "unrated", with([](auto& o) { o.rating = -1; }), { "04", "02", "07", "06", "08" } },
        { "rating 0", with([](auto& o) { o.rating = 0; }), { "03" } },
        { "pack", with([&](auto& o) { o.pack = bass; }), { "01", "03", "02" } },
        { "pack outside", with([](auto& o) { o.pack = 9; }), {} },
        { "search", with([](auto& o) { o.search = "pad"; }), { "03", "02" } },
        { "custom User 2", with([](auto& o) { o.custom_vals["Mood"] = 2; }), { "01" } },
        { "custom User 1", with([](auto& o) { o.custom_vals["Mood"] = 1; }), { "03", "02" } },
        { "custom [All]",
          with([](auto& o) { o.custom_vals["Mood"] = 0; }),
          { "01", "03", "02", "07", "04", "06", "08", "05" } },
        { "custom other field",
          with([](auto& o) { o.custom_vals["Other"] = 2; }),
          { "01", "03", "02", "07", "04", "06", "08", "05" } },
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
        EXPECT_EQ(r->category_counts.size(), 41);
        EXPECT_EQ(r->genre_counts, juce::Array<int>({ 0, 0, 0, 1, 0, 1 })); // absent: not counted
        // Position r holds the count for rating r - 1: five unrated entries, then one each for the
        // ratings 0, 2 and 4.
        EXPECT_EQ(r->rating_counts, juce::Array<int>({ 5, 1, 0, 1, 0, 1 }));
        ASSERT_EQ(r->custom_counts.size(), 1);
        // Here the position is the stored user value itself, without [All]: entries 02 and 03 hold
        // 0, one entry holds 1, one holds 2 and none holds 3.
        EXPECT_EQ(r->custom_counts[0], juce::Array<int>({ 2, 1, 1, 0 }));
    }
    EXPECT_EQ(rig.db->get_filtered_presets(with([](auto& o) { o.rating = -2; })).rating_counts,
              all.rating_counts);
}

// Four entries are called Init. The first keeps its name, the others get the mark and, from the
// third on, a number. Marking comes before sorting: [ lies between Z and a in ASCII, so the marked
// names follow Zap and precede apple.
TEST(BrowserDBQuery, DuplicateNamesStayListedAndMarked)
{
    Rig rig;
    load_query_fixture(rig);
    const auto all = rig.db->get_filtered_presets({});
    EXPECT_EQ(all.names, juce::StringArray({ "Init", "Padlock", "Soft PAD 2", "Zap", "[DUPL] Init",
                                             "[DUPL] Init (2)", "[DUPL] Init (3)", "apple" }));
    EXPECT_EQ(all.ids[0], "01");
    EXPECT_EQ(all.descs[0], "Pack: Bass");
    EXPECT_EQ(all.descs[3], "Pack: Leads");
}

TEST(BrowserDBQuery, EntriesPacksAttributesFieldsAndSources)
{
    Rig rig;
    load_query_fixture(rig);
    EXPECT_EQ(rig.db->get_packs(true), juce::StringArray({ "Bass (3)", "Keys (2)", "Leads (3)" }));
    EXPECT_EQ(rig.db->size(), 3);
    const int keys = rig.db->get_packs(false).indexOf("Keys");
    // A pack is asked for as its position plus one, because 0 searches all packs; 99 lies outside
    // and finds nothing.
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
    rig.db->set_category("01", 7, false);
    EXPECT_EQ(rig.db->get_entry(0, "01")->custom_category, 7);
    EXPECT_EQ(rig.db->get_category("01"), 2); // the user-category flag is clear

    const auto& field = rig.db->get_custom_fields()[0];
    EXPECT_EQ(field.vals, juce::StringArray({ "[All]", "User 1", "User 2", "User 3" }));
    EXPECT_EQ(field.number, 9);
    // Position 3 lies past the one field there is, and a field is added; -1 leaves the number of
    // fields as it is.
    rig.db->set_custom_field_vals(3, { "[All]", "A" });
    EXPECT_EQ(rig.db->get_custom_fields().size(), 2);
    rig.db->update_custom_field(-1, {});
    EXPECT_EQ(rig.db->get_custom_fields().size(), 2);

    EXPECT_EQ(rig.db->get_current_source(), "Internal");
    rig.db->set_sources({ "Internal", "Storage" }, "");
    EXPECT_EQ(rig.db->get_current_source(), "Internal");
    rig.db->set_sources({}, "");
    EXPECT_EQ(rig.db->get_current_source(), "");
}

// The messages are drained after db is gone, so a scan step still waiting would run against a
// destroyed database if the destructor did not stop the scan. The callback must stay silent and
// the progress dialog must be closed.
TEST(BrowserDB, DatabaseDestroyedDuringAScanStopsTheScan)
{
    Rig rig;
    auto a = rig.folder("A");
    for (int i = 0; i < 200; ++i)
        a.getChildFile(juce::String(i) + ".xml").replaceWithText(single_patch("P" + juce::String(i), 1));
    rig.db->add_path(a.getFullPathName());
    bool finished = false;
    rig.db->scan([&](bool) { finished = true; });
    rig.db.reset();
    tonvane_test::drain_messages();
    EXPECT_FALSE(finished);
    EXPECT_EQ(rig.dialogs.running_progress(), 0);
}

// The bank has two records in 20 bytes. From offset 10 a whole record fits; from 11 it would end
// at byte 21, one past the end, so the position is refused with one message.
TEST(BrowserDB, LoadFileReadsBankRecordsAndRefusesPositionsPastTheEnd)
{
    Rig rig;
    auto bank = record(image_lead);
    const auto second = record(image_keys);
    bank.insert(bank.end(), second.begin(), second.end());
    const auto file = rig.folder("A").getChildFile("Bank.syx");
    write_bytes(file, bank);

    Entry e;
    e.type = 1;
    e.path = file.getFullPathName();
    e.offset = 10;
    EXPECT_EQ(rig.db->load_file(&e, true), "Keys");
    EXPECT_EQ(rig.dialogs.count(ScriptedDialogs::Kind::message), 0);
    e.offset = 11;
    EXPECT_EQ(rig.db->load_file(&e, true), "");
    ASSERT_EQ(rig.dialogs.count(ScriptedDialogs::Kind::message), 1);
    EXPECT_EQ(rig.dialogs.last()->title, "Cannot open for reading");
    EXPECT_EQ(rig.dialogs.last()->message, file.getFullPathName());
}
