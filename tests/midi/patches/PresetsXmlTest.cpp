// The set's XML form and its slot files.
#include "midi/patches/Presets.h"
#include "midi/files/XmlInput.h"
#include "support/HostileXml.h"
#include "support/PresetFixtures.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

using nep_midi::Presets;
using tonvane_test::Preset_Fixture;

namespace
{
// A new folder for slot files, deleted with its contents at the end of the scope. The tests
// declare it before the fixture and the set, so it is destroyed last and the folder is still there
// while they shut down.
struct Slot_Folder
{
    Slot_Folder()
    {
        // This only picks an unused name. The folder itself comes into being when createDirectory
        // below makes the missing parents too.
        root = tonvane_test::TestHome::current()->folder().getNonexistentChildFile("slots", "");
        folder = root.getChildFile("patches");
        folder.createDirectory();
    }
    ~Slot_Folder() { root.deleteRecursively(); }
    juce::File root;
    juce::File folder;
};
} // namespace

TEST(PresetsXml, StoreWithAndWithoutWrapper)
{
    Preset_Fixture f;
    auto set = f.make_set(1, 2);
    // Slot 1 gets its own name and value so that a mix-up with slot 0 would show.
    set->get(1, false, false, false)->set_name("Lead", false);
    set->get(1, false, false, false)->set_val("/osc1/wave", 9, false);

    juce::XmlElement flat("Root");
    set->store(flat);
    // With the switch as the fixture leaves it, the slot elements stand directly under the given
    // root. Turning new_auto_save off further down puts one element with the set's name around
    // them.
    ASSERT_EQ(flat.getNumChildElements(), 2);
    const auto* second = flat.getChildElement(1);
    EXPECT_EQ(second->getTagName(), "Patch");
    // The attribute order is part of the stored form, so the attributes are checked by position as
    // well as by name.
    EXPECT_EQ(second->getAttributeName(0), "index");
    EXPECT_EQ(second->getAttributeName(1), "name");
    EXPECT_EQ(second->getAttributeName(2), "version");
    // The stored index counts from 0, unlike the label shown to the user, which would be 2.
    EXPECT_EQ(second->getStringAttribute("index"), "1");
    EXPECT_EQ(second->getStringAttribute("name"), "Lead");
    EXPECT_EQ(second->getStringAttribute("version"), "1");

    f.state.set_switch("new_auto_save", false);
    juce::XmlElement wrapped("Root");
    set->store(wrapped);
    ASSERT_EQ(wrapped.getNumChildElements(), 1);
    EXPECT_EQ(wrapped.getChildElement(0)->getTagName(), "DeridPatches");
    EXPECT_EQ(wrapped.getChildElement(0)->getNumChildElements(), 2);

    // Both forms are read while the switch is off, so restore has to tell them apart by the
    // elements it finds. A new set for each form keeps the first result from hiding a failure of
    // the second.
    for (const auto* e : { &flat, &wrapped })
    {
        auto other = f.make_set(1, 2);
        other->restore(*e);
        EXPECT_EQ(other->get(1, false, false, false)->get_name(), "Lead");
        EXPECT_EQ(other->get(1, false, false, false)->get_val("/osc1/wave", -1, {}), 9);
    }
}

TEST(PresetsXml, RestoreRules)
{
    Preset_Fixture f;
    auto set = f.make_set(5, 128);
    // The wrapper's name matches in any case, and the tag of a slot element isn't checked. The set
    // has 5 * 128 = 640 slots, so index 2000 is skipped without disturbing the elements after it.
    const auto e = juce::parseXML("<Root><derIDpatches>"
                                  "<Patch index='5' name='Five'/>"
                                  "<Anything index='7'/>"
                                  "<Patch index='2000' name='Far'/>"
                                  "<Patch name='NoIndex'/>"
                                  "</derIDpatches></Root>");
    set->restore(*e);
    EXPECT_EQ(set->get(5, false, false, false)->get_name(), "Five");
    // A missing name doesn't keep the old one: the slot is named as empty.
    EXPECT_EQ(set->get(7, false, false, false)->get_name(), "<Empty>");
    // A missing index reads as 0, so this element lands in the first slot.
    EXPECT_EQ(set->get(0, false, false, false)->get_name(), "NoIndex");
    // Byte 5 of the slot's buffer holds the first character of the name, here the opening bracket
    // of the empty name.
    EXPECT_EQ(set->get(7, false, false, false)->get_sysex_buf().get_data()[5], '<'); // into the image too

    // With a restore bank set, only the position within the bank is taken from the index: 2 * 128
    // + 5 = 261. Index 133 gives 133 % 128 = 5 and so reaches the same slot, replacing A with B.
    set->restore_bank = 2;
    set->restore(*juce::parseXML("<R><Patch index='5' name='A'/></R>"));
    EXPECT_EQ(set->get(261, false, false, false)->get_name(), "A");
    set->restore(*juce::parseXML("<R><Patch index='133' name='B'/></R>"));
    EXPECT_EQ(set->get(261, false, false, false)->get_name(), "B");
}

TEST(PresetsXml, SlotFileIsCreatedOnFirstUseOnly)
{
    Slot_Folder dir;
    Preset_Fixture f;
    auto set = f.make_set(8, 2);
    set->set_slot_folder(dir.folder);
    // The file name carries the zero-based index.
    const auto file = dir.folder.getChildFile("Patch_12.xml");

    set->get(12, false, false, false);
    EXPECT_FALSE(file.exists()); // without load nothing is read or written

    // The third argument asks for the slot's file. As none exists, one is written from the slot as
    // it stands, and the slot then counts as loaded.
    auto* slot = set->get(12, false, true, false);
    ASSERT_TRUE(file.existsAsFile());
    EXPECT_TRUE(slot->is_loaded());
    const auto text = file.loadFileAsString();
    // The beginning is compared character by character, including the Windows line ends and the
    // empty line after the header. The root element is the set's name behind a fixed prefix.
    EXPECT_TRUE(
        text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Tonvane-DeridPatches>\r\n"));
    const auto root = juce::parseXML(text);
    ASSERT_EQ(root->getNumChildElements(), 1);
    EXPECT_EQ(root->getChildElement(0)->getStringAttribute("index"), "12");

    // This text is no XML. A second read would move it aside and write a new file, so finding it
    // unchanged proves that a loaded slot leaves its file alone.
    file.replaceWithText("changed on disk");
    set->get(12, false, true, false);
    EXPECT_EQ(file.loadFileAsString(), "changed on disk"); // loaded: not touched again
}

TEST(PresetsXml, SlotFileIsReadLazily)
{
    Slot_Folder dir;
    Preset_Fixture f;
    auto set = f.make_set(8, 2);
    set->set_slot_folder(dir.folder);
    // The root element is found in any case, and the attribute Osc1_Wave supplies the parameter
    // /osc1/wave.
    dir.folder.getChildFile("Patch_3.xml")
        .replaceWithText("<?xml version=\"1.0\"?><TONVANE-DERIDPATCHES><Patch index='3' name='From Disk'>"
                         "<Parameters Osc1_Wave='44'/></Patch></TONVANE-DERIDPATCHES>");
    // The file is already there, but a get without the load flag still returns the default name.
    EXPECT_EQ(set->get(3, false, false, false)->get_name(), "Init");
    auto* slot = set->get(3, true, true, false);
    EXPECT_EQ(slot->get_name(), "From Disk");
    EXPECT_EQ(slot->get_val("/osc1/wave", -1, {}), 44);
    EXPECT_EQ(set->get_current(), 3);
}

TEST(PresetsXml, CorruptSlotFileIsKeptAsBad)
{
    Slot_Folder dir;
    Preset_Fixture f;
    auto set = f.make_set(8, 2);
    set->set_slot_folder(dir.folder);
    const auto file = dir.folder.getChildFile("Patch_4.xml");
    // The text breaks off inside an attribute, as after an interrupted write, so it can't be
    // parsed.
    file.replaceWithText("<Tonvane-DeridPatches><Patch index='4' name='Half");

    auto* slot = set->get(4, false, true, false);
    // The suffix is added to the whole file name. The unreadable content is kept there unchanged,
    // which leaves the original name free for a new file.
    const auto bad = dir.folder.getChildFile("Patch_4.xml.bad");
    ASSERT_TRUE(bad.existsAsFile());
    EXPECT_EQ(bad.loadFileAsString(), "<Tonvane-DeridPatches><Patch index='4' name='Half");
    // Nothing of the broken text may reach the slot, not even the partial name Half.
    EXPECT_EQ(slot->get_name(), "Init");
    EXPECT_EQ(slot->get_val("/osc1/wave", -1, {}), 3);
    ASSERT_TRUE(file.existsAsFile()); // a fresh file with the slot's defaults
    EXPECT_EQ(juce::parseXML(file)->getChildElement(0)->getStringAttribute("name"), "Init");
}

TEST(PresetsXml, StoreReadsUnloadedSlots)
{
    Slot_Folder dir;
    Preset_Fixture f;
    auto set = f.make_set(1, 2);
    set->set_slot_folder(dir.folder);
    dir.folder.getChildFile("Patch_1.xml")
        .replaceWithText("<Tonvane-DeridPatches><Patch index='1' name='Disk'/></Tonvane-DeridPatches>");
    juce::XmlElement e("Root");
    // The two numbers limit the output to slot 1. That slot was never requested before, so store
    // has to load it from disk first; otherwise the element would carry the default name instead
    // of Disk.
    set->store(e, 1, 1);
    ASSERT_EQ(e.getNumChildElements(), 1);
    EXPECT_EQ(e.getChildElement(0)->getStringAttribute("name"), "Disk");
}

TEST(PresetsXml, HostileOrOversizedSlotFileIsKeptAsBad)
{
    // This document is well formed and names a valid slot. The padding alone already equals the
    // size limit and the tags push it over, so only its size can be the reason to refuse it.
    const std::string oversized = "<Tonvane-DeridPatches><Patch index='4' name='Big' pad='" +
                                  std::string(nep_midi::xml_input::slot_file_max_bytes, 'x') +
                                  "'/></Tonvane-DeridPatches>";
    auto cases = tonvane_test::hostile_xml("Tonvane-DeridPatches");
    cases.push_back({ "larger than a slot file may be", oversized });
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Folder, fixture and set are made anew for each case, so a .bad file left by one case
        // can't satisfy the next.
        Slot_Folder dir;
        Preset_Fixture f;
        auto set = f.make_set(8, 2);
        set->set_slot_folder(dir.folder);
        const auto file = dir.folder.getChildFile("Patch_4.xml");
        // The bytes are written and compared raw, because text functions could convert line ends
        // or characters.
        ASSERT_TRUE(file.replaceWithData(c.bytes.data(), c.bytes.size()));

        auto* slot = set->get(4, false, true, false);
        EXPECT_EQ(slot->get_name(), "Init");
        EXPECT_EQ(slot->get_val("/osc1/wave", -1, {}), 3);
        juce::MemoryBlock kept;
        ASSERT_TRUE(dir.folder.getChildFile("Patch_4.xml.bad").loadFileAsData(kept));
        EXPECT_EQ(kept, juce::MemoryBlock(c.bytes.data(), c.bytes.size()));
        // The replacement file is read through the same input function that slot files have to
        // satisfy.
        EXPECT_EQ(nep_midi::xml_input::parse_root(file)->getChildElement(0)->getStringAttribute("name"), "Init");
    }
}
