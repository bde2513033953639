// Category, genre and rating of patches and the set's override file.
#include "midi/patches/PresetAttributes.h"
#include "support/PresetFixtures.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

using nep_midi::Preset_CustomAttributes;
using tonvane_test::Preset_Fixture;

namespace
{
// The caller deletes the folder at the end of its test. A name not yet in use keeps files from one
// test out of another.
juce::File fresh_folder()
{
    auto folder =
        tonvane_test::TestHome::current()->folder().getNonexistentChildFile("attrs", "");
    // getNonexistentChildFile only picks a free name; the directory has to be created separately.
    folder.createDirectory();
    return folder;
}
} // namespace

TEST(PresetAttributes, NoEntryGivesDefaults)
{
    Preset_Fixture f;
    auto set = f.make_set(1, 2);
    auto* p = set->get(0, false, false, false);
    EXPECT_EQ(p->get_category(false), 0);
    EXPECT_EQ(p->get_genre(false), 0);
    EXPECT_EQ(p->get_rating(), -1);
    EXPECT_FALSE(p->has_attribute("/patch/text"));
    EXPECT_EQ(p->get_attribute("/patch/text", "dflt"), "dflt");
    // With the patch's own value gone, get_category(true) has nothing to read and gives -1. That
    // differs from the 0 that get_category(false) gives when there is no entry.
    p->get_data().vals.erase("/patch/category");
    EXPECT_EQ(p->get_category(true), -1);
    EXPECT_EQ(p->get_genre(true), -1); // no genre parameter
    // The queries above must not create entries as a side effect.
    EXPECT_TRUE(set->get_attributes().entries.empty());
}

TEST(PresetAttributes, ALoadedCategoryIsThePatchValueElseTheParameterDefault)
{
    Preset_Fixture f;
    // 7 differs from both 0 and -1, so the fallback to the parameter default cannot be confused
    // with another result.
    f.category->def_val = 7;
    auto set = f.make_set(1, 2);
    auto* p = set->get(0, false, false, false);
    p->get_data().vals.erase("/patch/category");
    EXPECT_EQ(p->get_category(true), -1);
    EXPECT_EQ(p->get_loaded_category(), 7); // what loading gives the editor
    // Once the patch holds a value again, that 3 wins over the default of 7.
    p->set_val("/patch/category", 3, false);
    EXPECT_EQ(p->get_loaded_category(), 3);
    // A patch of no set has no category parameter to name.
    nep_midi::Preset loose(&f.midi, 0, "Loose", "");
    EXPECT_EQ(loose.get_loaded_category(), -1);
}

TEST(PresetAttributes, OverridesAreSharedByName)
{
    Preset_Fixture f;
    auto set = f.make_set(1, 4);
    auto* a = set->get(0, false, false, false);
    auto* b = set->get(1, false, false, false);
    // Gives the second patch the name the first one already has, so both look up the same entry.
    b->set_name("Init", false);
    a->set_rating(4, false);
    EXPECT_EQ(b->get_rating(), 4);

    // The entry stays under the old name. The renamed patch finds none and falls back to -1, while
    // the other keeps its 4.
    a->set_name("Renamed", false);
    EXPECT_EQ(a->get_rating(), -1);
    EXPECT_EQ(b->get_rating(), 4);
}

TEST(PresetAttributes, CategoryAsParameterOnAllOfTheName)
{
    Preset_Fixture f;
    auto set = f.make_set(1, 3);
    set->get(1, false, false, false)->set_name("Bass", false);
    set->get(2, false, false, false)->set_name("Bass", false);
    auto* t = set->get_temp_preset(0);
    t->set_name("Bass", false);

    // Presets 1 and 2 take 7 because they share the temporary preset's name, and preset 0 keeps
    // its 0. The temporary preset's own value is not set, but the category parameter's current
    // value is.
    t->set_category(7, true, true, false);
    EXPECT_EQ(set->get(1, false, false, false)->get_category(true), 7);
    EXPECT_EQ(set->get(2, false, false, false)->get_category(true), 7);
    EXPECT_EQ(set->get(0, false, false, false)->get_category(true), 0);
    EXPECT_NE(t->get_category(true), 7);
    EXPECT_EQ(f.category->get_current_val(), 7);

    // With false the category goes to the entry kept under the name instead of to the patch
    // values, so the temporary preset sees it as well.
    t->set_category(5, false, true, false);
    EXPECT_EQ(t->get_category(false), 5);
}

TEST(PresetAttributes, SaveWritesNonDefaultEntries)
{
    const auto folder = fresh_folder();
    Preset_Fixture f;
    auto set = f.make_set(1, 3);
    auto& store = set->get_attributes();
    // Binding fixes the file path from the folder and set name, so it has to come before save.
    store.bind(folder, set->get_set_name());
    EXPECT_EQ(juce::File(store.path).getFileName(), "DeridPatches_custom.xml");

    auto* p = set->get(0, false, false, false);
    p->set_rating(-3, false);
    p->set_genre(2, false, false, false);
    store.get_or_create("Gone").rating = 1;
    // Back at -1 the entry holds nothing but defaults, so it is not written. That is why two
    // elements are expected below and not three.
    store.get_or_create("Gone").rating = -1;
    store.get_or_create("Pad").custom["/patch/text"] = "soft";
    ASSERT_TRUE(store.save());

    const auto text = juce::File(store.path).loadFileAsString();
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    const auto root = juce::parseXML(text);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getTagName(), "AttributesDB");
    const auto* patches = root->getChildByName("Patches");
    ASSERT_EQ(patches->getNumChildElements(), 2);
    const auto* init = patches->getChildElement(0);
    EXPECT_EQ(init->getStringAttribute("name"), "Init");
    // Attributes at their default are left out, so genre directly follows the name and there is no
    // cat.
    EXPECT_EQ(init->getAttributeName(1), "genre");
    EXPECT_EQ(init->getStringAttribute("rating"), "-3");
    EXPECT_FALSE(init->hasAttribute("cat"));
    // A slash is not allowed in an XML attribute name, so the key /patch/text is written with
    // underscores.
    EXPECT_EQ(patches->getChildElement(1)->getStringAttribute("_patch_text"), "soft");
    folder.deleteRecursively();
}

TEST(PresetAttributes, SetRatingOnAllOfTheNameWritesTheSharedEntry)
{
    const auto folder = fresh_folder();
    Preset_Fixture f;
    auto set = f.make_set(1, 3);
    // The store needs its path first, because the rating call below writes the file itself,
    // without a separate save.
    set->get_attributes().bind(folder, set->get_set_name());
    set->get(0, false, false, false)->set_rating(5, true);
    EXPECT_EQ(set->get(2, false, false, false)->get_rating(), 5);
    // All patches with this name share one entry, so a rating for the whole name adds one and not
    // three.
    EXPECT_EQ(set->get_attributes().entries.size(), 1u);
    EXPECT_TRUE(juce::File(set->get_attributes().path).existsAsFile());
    folder.deleteRecursively();
}

TEST(PresetAttributes, ReadingTheFile)
{
    const auto folder = fresh_folder();
    // The root tag is in lower case and the entry tags differ, yet everything is read. The rating
    // "4stars" counts as its leading 4, and the underscore in my_key turns into a slash.
    folder.getChildFile("Favourites_custom.xml")
        .replaceWithText("<attributesdb><List>"
                         "<Patch name='Pad' cat='3' rating='4stars' my_key='v'/>"
                         "<Other genre='2'/>"
                         "</List></attributesdb>");
    Preset_CustomAttributes store;
    // The file's rating of 4 has to replace this one when the store is bound.
    store.entries["Pad"].rating = 1;
    store.bind(folder, "Favourites");
    EXPECT_TRUE(store.loaded);
    ASSERT_NE(store.find("Pad"), nullptr);
    EXPECT_EQ(store.find("Pad")->cat, 3);
    EXPECT_EQ(store.find("Pad")->rating, 4);
    EXPECT_EQ(store.find("Pad")->custom.at("my/key"), "v");
    EXPECT_TRUE(store.has_attrib("Pad", "my/key"));
    ASSERT_NE(store.find(""), nullptr);
    EXPECT_EQ(store.find("")->genre, 2);

    folder.getChildFile("Favourites_custom.xml")
        .replaceWithText("<AttributesDB><P><Patch name='New'/></P></AttributesDB>");
    store.bind(folder, "Favourites");
    EXPECT_EQ(store.find("New"), nullptr); // read once

    Preset_CustomAttributes broken;
    folder.getChildFile("Broken_custom.xml").replaceWithText("not xml");
    broken.bind(folder, "Broken");
    // Text that cannot be parsed still counts as loaded; the store is simply left without entries.
    EXPECT_TRUE(broken.loaded);
    EXPECT_TRUE(broken.entries.empty());
    folder.deleteRecursively();
}

TEST(PresetAttributes, FileNumbersOutsideTheirRangesAreSkipped)
{
    struct Case
    {
        const char* attributes;
        int cat, genre, rating;
    };
    // Leading digits count, so "3x" gives 3, and text without digits gives 0. A leading blank or
    // plus sign is accepted. Numbers out of range are skipped and leave the default: 128 is above
    // the limit of 127 and gives category 0, and rating 5 is above 4 and gives -1. A number too
    // long for an integer is skipped likewise.
    const Case cases[] = {
        { "cat='3x' rating='' fx_type='Warm'", 3, 0, 0 },
        { "cat='128' genre='-2' rating='5'", 0, 0, -1 },
        { "cat='99999999999999999999' rating='-1'", 0, 0, -1 },
        { "cat=' 127' genre='+12' rating='4'", 127, 12, 4 },
        { "cat='x3' genre='-' rating='abc'", 0, 0, 0 },
    };
    for (const auto& c : cases)
    {
        Preset_CustomAttributes store;
        store.read_xml_text(juce::String("<AttributesDB><Patches><Patch name='Pad' ") + c.attributes +
                            "/></Patches></AttributesDB>");
        const auto* a = store.find("Pad");
        ASSERT_NE(a, nullptr) << c.attributes;
        EXPECT_EQ(a->cat, c.cat) << c.attributes;
        EXPECT_EQ(a->genre, c.genre) << c.attributes;
        EXPECT_EQ(a->rating, c.rating) << c.attributes;
    }
    Preset_CustomAttributes store;
    // Here rating is absent, which gives -1, whereas the empty rating in the first case above was
    // read as 0.
    store.read_xml_text("<AttributesDB><Patches><Patch name='Pad' fx_type='Warm'/></Patches></AttributesDB>");
    EXPECT_EQ(store.find("Pad")->custom.at("fx/type"), "Warm");
    EXPECT_EQ(store.find("Pad")->rating, -1); // missing
}

TEST(PresetAttributes, WhatIsReadIsWhatTheNextWriteKeeps)
{
    // The parser takes names that are no XML names ("9lives", "-x"); they cannot be written back,
    // so they are not read either.
    Preset_CustomAttributes store;
    // Of the four extra attributes only fx_type and z.k are valid XML names. The dot is kept as it
    // is, while the underscore becomes a slash.
    store.read_xml_text("<AttributesDB><Patches><Patch name='Pad' 9lives='a' -x='b' fx_type='Warm' "
                        "z.k='c'/></Patches></AttributesDB>");
    const auto& read = store.find("Pad")->custom;
    EXPECT_EQ(read.size(), 2u);
    EXPECT_EQ(read.at("fx/type"), "Warm");
    EXPECT_EQ(read.at("z.k"), "c");

    Preset_CustomAttributes again;
    // Feeding the written element to a second store shows that nothing is lost or renamed on the
    // way out and back.
    again.read_xml(store.to_xml());
    EXPECT_EQ(again.find("Pad")->custom, read);
}

TEST(PresetAttributes, TwoInstancesWritingOneFileKeepEachOthersEntries)
{
    const auto folder = fresh_folder();
    const auto file = folder.getChildFile("Shared_custom.xml");
    Preset_CustomAttributes first, second;
    // Both stores bind before the file exists, and a store reads its file only once when bound.
    // What they later know of each other must come from saving.
    first.bind(folder, "Shared");
    second.bind(folder, "Shared");
    for (int k = 0; k < 4; ++k)
    {
        first.get_or_create("First " + juce::String(k)).rating = k;
        ASSERT_TRUE(first.save());
        // The added 1 keeps the category off its default of 0. Otherwise "Second 0" would hold
        // only defaults and not be written, and the check below could not notice.
        second.get_or_create("Second " + juce::String(k)).cat = k + 1;
        ASSERT_TRUE(second.save());
    }
    // Each call uses a new store, since one that is already bound would not read the file again.
    auto read = [&] {
        Preset_CustomAttributes reader;
        reader.bind(folder, "Shared");
        return reader.entries;
    };
    auto entries = read();
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(entries["First " + juce::String(k)].rating, k);
        EXPECT_EQ(entries["Second " + juce::String(k)].cat, k + 1);
    }
    // Each store took the other's entries when it wrote.
    ASSERT_NE(first.find("Second 2"), nullptr);
    // The last save of the first store came before "Second 3" was written, so "Second 2" is the
    // newest entry it can have taken over.
    EXPECT_EQ(first.find("Second 2")->cat, 3);

    // An entry changed here wins over the file's; one set back to none leaves the file; one
    // this store did not change since keeps the file's, though the store holds an older one.
    second.get_or_create("First 1").rating = 4;
    ASSERT_TRUE(second.save());
    first.get_or_create("First 2").rating = -1;
    ASSERT_TRUE(first.save());
    entries = read();
    EXPECT_EQ(entries["First 1"].rating, 4);
    EXPECT_EQ(entries.count("First 2"), 0u);
    EXPECT_EQ(first.find("First 1")->rating, 4);

    // The file gone meanwhile: the store writes what it holds.
    ASSERT_TRUE(file.deleteFile());
    // The second store took over "First 3" during its last save in the loop, so it can write that
    // entry even with the file deleted.
    ASSERT_TRUE(second.save());
    entries = read();
    EXPECT_EQ(entries["Second 3"].cat, 4);
    EXPECT_EQ(entries["First 3"].rating, 3);
    folder.deleteRecursively();
}
