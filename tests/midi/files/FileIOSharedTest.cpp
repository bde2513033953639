// Set files that several instances of the program write: the favourites, a user bank.
#include "midi/files/FileIO.h"

#include "support/FileTestSupport.h"
#include "support/PresetFixtures.h"

#include <gtest/gtest.h>

using nep_midi::FileIO;
using tonvane_test::Preset_Fixture;
using tonvane_test::test_folder;
using tonvane_test::write;

namespace
{
juce::String name_of(nep_midi::Presets& set, int slot)
{
    return set.get(slot, false, false, false)->get_name(false, true);
}

void set_name(nep_midi::Presets& set, int slot, const juce::String& name)
{
    set.get(slot, false, false, false)->set_name(name, false);
}
} // namespace

TEST(SharedSetFile, TwoInstancesStoringAlternatelyKeepEachOthersSlots)
{
    Preset_Fixture f;
    auto first = f.make_set(1, 16, "Favourites");
    auto second = f.make_set(1, 16, "Favourites");
    const auto file = test_folder().getChildFile("favourites.xml");
    // Both start without the file.
    FileIO::note_shared_base(file, *first);
    FileIO::note_shared_base(file, *second);

    for (int k = 0; k < 8; ++k)
    {
        set_name(*first, k, "First " + juce::String(k));
        ASSERT_EQ(FileIO::save_shared_set(file, "Favourites", *first), FileIO::WriteResult::written);
        set_name(*second, 8 + k, "Second " + juce::String(k));
        ASSERT_EQ(FileIO::save_shared_set(file, "Favourites", *second), FileIO::WriteResult::written);
    }

    auto reader = f.make_set(1, 16, "Favourites");
    bool loaded = false;
    FileIO::load_presets(file.getFullPathName(), "Favourites", reader.get(), false,
                         [&](bool ok) { loaded = ok; });
    ASSERT_TRUE(loaded);
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_EQ(name_of(*reader, k), "First " + juce::String(k));
        EXPECT_EQ(name_of(*reader, 8 + k), "Second " + juce::String(k));
    }
    // Each took the other's slots when it wrote: the second all of the first's.
    EXPECT_EQ(name_of(*second, 7), "First 7");
    EXPECT_EQ(name_of(*first, 14), "Second 6");

    // A slot changed here wins over the file's; a slot cleared here is cleared in the file; a
    // slot neither changed since keeps the file's, though this set still holds an older one.
    set_name(*second, 0, "Second's now");
    ASSERT_EQ(FileIO::save_shared_set(file, "Favourites", *second), FileIO::WriteResult::written);
    set_name(*first, 15, nep_midi::Preset::empty_name);
    set_name(*first, 1, "First again");
    ASSERT_EQ(FileIO::save_shared_set(file, "Favourites", *first), FileIO::WriteResult::written);
    FileIO::load_presets(file.getFullPathName(), "Favourites", reader.get(), false, {});
    EXPECT_EQ(name_of(*reader, 0), "Second's now");
    EXPECT_EQ(name_of(*reader, 1), "First again");
    EXPECT_EQ(name_of(*reader, 15), nep_midi::Preset::empty_name);
    EXPECT_EQ(name_of(*first, 0), "Second's now");
}

TEST(SharedSetFile, AnotherFileOrAFileGoneMeanwhileTakesTheWholeSet)
{
    Preset_Fixture f;
    auto set = f.make_set(1, 4, "Favourites");
    const auto file = write("favourites.xml", "");
    set_name(*set, 2, "Mine");
    FileIO::note_shared_base(file, *set);
    // The file the set read is gone (a user deleted it): the set is written as it is.
    ASSERT_TRUE(file.deleteFile());
    ASSERT_EQ(FileIO::save_shared_set(file, "Favourites", *set), FileIO::WriteResult::written);
    // Into a file the set did not read, it goes whole too, whatever that file held.
    const auto other = write("other.xml", file.loadFileAsString().replace("Mine", "Theirs"));
    ASSERT_EQ(FileIO::save_shared_set(other, "Favourites", *set), FileIO::WriteResult::written);
    for (const auto& written : { file, other })
    {
        auto reader = f.make_set(1, 4, "Favourites");
        FileIO::load_presets(written.getFullPathName(), "Favourites", reader.get(), false, {});
        EXPECT_EQ(name_of(*reader, 2), "Mine") << written.getFileName();
    }
}
