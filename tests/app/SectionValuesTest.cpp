/*
 * Checks how the application state keeps named section slots, each with a map of parameter values,
 * in a properties file. Keys have the form "_section:section:slot" for the name, with a further
 * part for each parameter. The tests read keys into slots, change slots in memory and save them
 * back, comparing the complete key list to show that foreign keys survive.
 */
#include "derid/DeridAppState.h"
#include "support/Printers.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

namespace
{
struct SectionValues : testing::Test
{
    void SetUp() override
    {
        file = tonvane_test::TestHome::current()->folder().getChildFile("sections.properties");
        file.deleteFile();
        juce::PropertiesFile::Options o;
        // A negative delay turns off the timed save, so a file found without unsaved changes later
        // was saved by the code under test.
        o.millisecondsBeforeSaving = -1;
        properties = std::make_unique<juce::PropertiesFile>(file, o);
        properties->setValue("first", "a");
        properties->save();
        // Loading also adds the state's own settings, such as show_env, which is why they follow
        // "first" in the key lists below.
        state.load_settings(properties.get());
    }

    juce::StringArray keys() const { return properties->getAllProperties().getAllKeys(); }

    juce::File file;
    std::unique_ptr<juce::PropertiesFile> properties;
    nep_tv::Derid::AppState state { nullptr };
};
} // namespace

TEST_F(SectionValues, KeysAreReadIntoSlots)
{
    properties->setValue("_section:5:2", "Warm");
    properties->setValue("_section:5:2:/osc/1/level", "87");
    properties->setValue("_section:5:2:/osc/1/pitch:extra", "3");
    // "x7" does not start with a digit and is read as 0; the entry is kept, not dropped.
    properties->setValue("_section:5:3:/osc/1/level", "x7");
    state.read_section_values();

    EXPECT_EQ(state.get_slot_name(5, 2), "Warm");
    auto* values = state.get_slot_values(5, 2);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values->at("/osc/1/level"), 87);
    // Only the fourth part of the key names the parameter.
    EXPECT_EQ(values->at("/osc/1/pitch"), 3);
    EXPECT_EQ(state.get_slot_values(5, 3)->at("/osc/1/level"), 0);
}

TEST_F(SectionValues, KeysNamingNoSlotAreIgnored)
{
    // Sections 80 and 2000 are refused although 70 and 1024 are accepted. Slots run from 0 to 9,
    // so 10 and -1 fall outside, and the last two keys lack a slot.
    for (auto* key : { "_section:2000:1", "_section:80:1", "_section:5:10", "_section:5:-1",
                       "_section:99999999999:1", "_section:5", "_section:" })
        state.apply_section_key(key, "ignored");
    for (int s : { 0, 5, 70, 1024 })
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(state.get_slot_name(s, i), "") << s << ":" << i;
    // No digits read as section 0, slot 0.
    state.apply_section_key("_section:x:y", "zero");
    EXPECT_EQ(state.get_slot_name(0, 0), "zero");
}

TEST_F(SectionValues, SavingWritesTheSlotsChangedHereAndKeepsTheOthersInTheFile)
{
    // A slot the store never read (another instance stored it) stays, and the store takes it.
    properties->setValue("_section:9:9", "Theirs");
    properties->setValue("last", "z");
    state.set_slot(0, 3, "Empty map", {});
    // The values are given as /b, /a but written in sorted order, /a first.
    state.set_slot(1024, 0, "Shared", { { "/b", 2 }, { "/a", -1 } });
    state.save_section_values();

    // The order counts: existing keys keep their places and new ones are appended.
    auto expected = juce::StringArray{ "first",
                                       "show_env",
                                       "show_env_controls",
                                       "animate_lfo",
                                       "show_macro_mod_map",
                                       "_section:9:9",
                                       "last",
                                       "_section:0:3",
                                       "_section:1024:0",
                                       "_section:1024:0:/a",
                                       "_section:1024:0:/b" };
    EXPECT_EQ(keys(), expected);
    EXPECT_EQ(properties->getValue("_section:1024:0:/a"), "-1");
    EXPECT_EQ(state.get_slot_name(9, 9), "Theirs");
    EXPECT_FALSE(properties->needsToBeSaved());

    // A second save with nothing changed must neither add, drop nor reorder keys.
    state.save_section_values();
    EXPECT_EQ(keys(), expected);
    EXPECT_EQ(properties->getValue("last"), "z");

    // A slot renamed and one emptied here: their keys change, the others stay.
    state.set_slot(1024, 0, "Renamed", { { "/c", 7 } });
    // An empty name empties the slot, so its key "_section:0:3" disappears on the next save.
    state.set_slot(0, 3, {}, {});
    state.save_section_values();
    EXPECT_EQ(keys(), juce::StringArray({ "first", "show_env", "show_env_controls", "animate_lfo",
                                          "show_macro_mod_map", "_section:9:9", "last", "_section:1024:0",
                                          "_section:1024:0:/c" }));
    EXPECT_EQ(properties->getValue("_section:1024:0"), "Renamed");
}

TEST_F(SectionValues, ValuesOfAnUnnamedSlotAreDroppedOnSave)
{
    // There is no "_section:4:1" key to name this slot, so its value is read but not written back.
    properties->setValue("_section:4:1:/osc/1/level", "5");
    state.read_section_values();
    state.save_section_values();
    EXPECT_FALSE(properties->containsKey("_section:4:1:/osc/1/level"));
}

TEST_F(SectionValues, SavedSlotsReadBackIntoAFreshState)
{
    // The colon is in the stored name, not in the key, so splitting the key cannot cut it.
    state.set_slot(70, 9, "Name: with colon", { { "/env/1/attack", 12 } });
    state.save_section_values();

    nep_tv::Derid::AppState other(nullptr);
    juce::PropertiesFile::Options o;
    // A second properties object reads the file from disk, so the values must have been really
    // saved.
    juce::PropertiesFile reread(file, o);
    other.load_settings(&reread);
    other.read_section_values();
    EXPECT_EQ(other.get_slot_name(70, 9), "Name: with colon");
    EXPECT_EQ(other.get_slot_values(70, 9)->at("/env/1/attack"), 12);
}
