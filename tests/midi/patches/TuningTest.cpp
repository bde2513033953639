// Tuning tables in the settings and in XML, and the tuning patch.
#include "midi/patches/Tuning.h"

#include "midi/engine/MIDIProcessor.h"
#include "midi/patches/Presets.h"
#include "support/PresetFixtures.h"

#include <gtest/gtest.h>

using nep_midi::Tuning;
using nep_midi::TuningData;
using tonvane_test::Preset_Fixture;

TEST(TuningTable, StorageTextCases)
{
    TuningData::TuningTable t;
    t.name = "Just";
    EXPECT_EQ(t.get_storage_data(true), "Just;");
    EXPECT_EQ(t.get_storage_data(false), "");
    // An entry is written as key, note and fine, joined by colons. Entries are stored in key
    // order, so 10 comes before 60 although it is set later, and untouched keys are left out.
    t.entries[60] = { 60, 61, 128 };
    t.entries[10] = { 10, 10, 5 };  // same note, raised: written
    t.entries[11] = { 11, 11, -3 }; // same note, negative fine: not written
    EXPECT_EQ(t.get_storage_data(true), "Just;10:10:5;60:61:128;");
    EXPECT_EQ(t.get_storage_data(false), "10:10:5;60:61:128;");

    struct Case
    {
        const char* text;
        int key, note, fine;
    };
    // Missing or unreadable numbers read as 0. Notes are limited to 0 to 127 and fine values to 0
    // to 255, so 300 becomes 255. Key 128 doesn't exist: its group is dropped and the one for key
    // 5 is still read.
    for (const auto& c :
         { Case{ "N;64;", 64, 0, 0 }, Case{ "N;64:70:300;", 64, 70, 255 }, Case{ "N;64:-5:-1;", 64, 0, 0 },
           Case{ "N;64:200:7;", 64, 127, 7 }, Case{ "N;128:1:1;5:x:2;", 5, 0, 2 } })
    {
        TuningData::TuningTable r;
        r.parse_storage_data(c.text, true);
        EXPECT_EQ(r.name, "N");
        EXPECT_EQ(r.entries[(size_t) c.key].note, c.note) << c.text;
        EXPECT_EQ(r.entries[(size_t) c.key].fine, c.fine) << c.text;
        EXPECT_EQ(r.entries[(size_t) c.key].key, c.key);
        // Keys that the text doesn't mention keep their own note.
        EXPECT_EQ(r.entries[127].note, 127);
    }

    juce::XmlElement e("Patch");
    TuningData::TuningTable cleared;
    cleared.store(e);
    // A table without changes still writes the attribute, though empty. That differs from a
    // missing attribute, which restore treats as no table at all.
    EXPECT_TRUE(e.hasAttribute("tuning"));
    EXPECT_EQ(e.getStringAttribute("tuning"), "");
}

TEST(TuningPatch, TakesItsTableAndNameFromTheSettings)
{
    Preset_Fixture f;
    // No setting exists for this slot, so the given name is used and each key plays its own note,
    // as key 60 shows.
    Tuning fresh(&f.state, &f.midi, 2, "Init Table 3");
    EXPECT_EQ(fresh.get_name(), "Init Table 3");
    EXPECT_EQ(fresh.get_table().entries[60].note, 60);

    // The setting has to be there before the patch is built, because its name and table are
    // expected right afterwards. The key uses slot number 3, not the 4 in the default name.
    f.state.set_setting("tuning_3", "Just;60:61:128;", false);
    Tuning named(&f.state, &f.midi, 3, "Init Table 4");
    EXPECT_EQ(named.get_name(), "Just");
    EXPECT_EQ(named.get_table().entries[60].note, 61);
    EXPECT_EQ(named.get_table().entries[60].fine, 128);

    // A rename goes straight to the setting and keeps the entries; the defaults below drop them.
    named.set_name("Werck", false);
    EXPECT_EQ(f.state.get_setting("tuning_3").toString(), "Werck;60:61:128;");
    named.set_defaults("Clear", false, false, false, 0, 0);
    EXPECT_EQ(f.state.get_setting("tuning_3").toString(), "Clear;");
}

TEST(TuningPatch, LiveTableAndXml)
{
    Preset_Fixture f;
    f.state.set_setting("tuning_1", "One;1:2:3;", false);
    f.state.set_setting("tuning_2", "Two;", false);
    Tuning one(&f.state, &f.midi, 1, "Init Table 2");
    Tuning two(&f.state, &f.midi, 2, "Init Table 3");

    one.load_gui({});
    // A reference, so the later edits change the shared table that save_gui reads.
    auto& live = f.midi.live_tuning_table;
    EXPECT_EQ(live.slot, 1);
    EXPECT_EQ(live.name, "One");
    EXPECT_EQ(live.entries[1].note, 2);

    // Saving into another slot copies the entries, not the name.
    live.entries[5] = { 5, 9, 0 };
    live.modified = true;
    two.save_gui(0, true, false); // the last flag clears the mark, as the patch panel's store asks
    EXPECT_TRUE(live.modified);
    two.save_gui(0, false, true);
    EXPECT_FALSE(live.modified);
    // Slot 2 receives the live entries, the edited key 5 among them, but stays Two although the
    // live table is called One.
    EXPECT_EQ(f.state.get_setting("tuning_2").toString(), "Two;1:2:3;5:9:0;");

    juce::XmlElement e("Patch");
    two.store(e);
    EXPECT_EQ(e.getNumAttributes(), 1);
    // The element holds the entries without the name.
    EXPECT_EQ(e.getStringAttribute("tuning"), "1:2:3;5:9:0;");

    juce::XmlElement without("Patch");
    // The setting is changed behind the patch's back. Without the attribute, restore keeps the
    // patch's own table and writes it out again over the stale text.
    f.state.set_setting("tuning_2", "stale", false);
    two.restore(without);
    EXPECT_EQ(f.state.get_setting("tuning_2").toString(), "Two;1:2:3;5:9:0;");
    juce::XmlElement with("Patch");
    with.setAttribute("tuning", "7:8:9;");
    // An attribute replaces the whole table, so keys 1 and 5 are gone afterwards, while the name
    // stays.
    two.restore(with);
    EXPECT_EQ(f.state.get_setting("tuning_2").toString(), "Two;7:8:9;");
}
