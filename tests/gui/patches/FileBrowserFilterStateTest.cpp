// The patch file browsers' filter on a folder of the test's own: extensions, XML outer
// elements, SysEx sizes and leading bytes, the cache across rewrites and a set-up racing a test.
#include "gui/patches/FileBrowserFilterState.h"

#include "support/FileTestSupport.h"

#include <gtest/gtest.h>

using nep_gui::FileBrowserFilterState;
using tonvane_test::write;
using tonvane_test::write_bytes;

namespace
{
FileBrowserFilterState::Rules rules()
{
    FileBrowserFilterState::Rules r;
    r.roots = FileBrowserFilterState::roots_of_type("DeridPatches-Patch");
    r.dump_size = 8;
    r.header = { 0xF0, 0x00, 0xFF, 0x21 }; // 0xFF matches any byte
    return r;
}

std::vector<juce::uint8> dump(int size, juce::uint8 third = 0x44)
{
    std::vector<juce::uint8> bytes((size_t) size, 0x01);
    const juce::uint8 head[] = { 0xF0, 0x00, third, 0x21 };
    for (size_t i = 0; i < 4 && i < bytes.size(); ++i)
        bytes[i] = head[i];
    bytes.back() = 0xF7;
    return bytes;
}
} // namespace

TEST(FileBrowserFilter, OffersOnlyPatchFilesOfTheSet)
{
    FileBrowserFilterState f;
    const auto ours =
        write("ours.xml",
              "<?xml version=\"1.0\"?>\n<tonvane-derIDpatches-PATCH><Patch/></tonvane-derIDpatches-PATCH>");
    EXPECT_FALSE(f.is_suitable(ours)); // not set up yet
    f.set_up(rules());

    struct Case
    {
        juce::File file;
        bool suitable;
    } cases[] = {
        { ours, true },
        { write("capitals.XML", "<Tonvane-DeridPatches-Patch/>"), false },
        { write("as written.xml", "<Tonvane-DeridPatches><Patch/></Tonvane-DeridPatches>"), true },
        { write("bank.xml", "<Tonvane-DeridPatches><Patch/><Patch/></Tonvane-DeridPatches>"), false },
        { write("no patch.xml", "<Tonvane-DeridPatches/>"), false },
        { write("other child.xml", "<Tonvane-DeridPatches><Bank/></Tonvane-DeridPatches>"), false },
        { write("favourites.xml", "<Favourites><Patch/></Favourites>"), false },
        { write("other.xml", "<Tonvane-Other-Patch><Patch/></Tonvane-Other-Patch>"), false },
        { write("broken.xml", "<Tonvane-DeridPatches-Patch><Patch>"), false },
        { write("text.txt", "<Tonvane-DeridPatches-Patch/>"), false },
        { write_bytes("exact.syx", dump(8)), true },
        { write_bytes("any-third-byte.syx", dump(8, 0x7E)), true },
        { write_bytes("short.syx", dump(7)), false },
        { write_bytes("long.syx", dump(9)), false },
        { write_bytes("CAPITALS.SYX", dump(8)), false },
        { write_bytes("foreign.syx", { 0xF0, 0x41, 0x10, 0x21, 1, 1, 1, 0xF7 }), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(f.is_suitable(c.file), c.suitable) << c.file.getFileName();

    // Without a root tag no XML file fits; without a dump size no SysEx file.
    FileBrowserFilterState none;
    none.set_up({});
    EXPECT_FALSE(none.is_suitable(ours));
    EXPECT_FALSE(none.is_suitable(cases[10].file));
}

TEST(FileBrowserFilter, AFileRewrittenWithAnotherSizeIsTestedAgain)
{
    FileBrowserFilterState f;
    f.set_up(rules());
    const auto file = write_bytes("patch.syx", dump(8));
    EXPECT_TRUE(f.is_suitable(file));
    EXPECT_EQ(f.cached_files(), 1);

    // The same modification time (a file system with coarse times) but another size.
    const auto time = file.getLastModificationTime();
    ASSERT_TRUE(file.replaceWithData(dump(9).data(), 9));
    file.setLastModificationTime(time);
    EXPECT_FALSE(f.is_suitable(file));

    ASSERT_TRUE(file.replaceWithData(dump(8).data(), 8));
    EXPECT_TRUE(f.is_suitable(file));
    // A file that cannot be examined (gone) is not suitable.
    file.deleteFile();
    EXPECT_FALSE(f.is_suitable(file));
}

TEST(FileBrowserFilter, ASetUpDuringATestLeavesNoStaleEntry)
{
    FileBrowserFilterState f;
    f.set_up(rules());
    const auto file = write("patch.xml", "<Tonvane-DeridPatches-Patch><Patch/></Tonvane-DeridPatches-Patch>");

    // The set changes while the file is being read: the answer of the old rules is given but
    // not kept, so the next test answers under the new ones.
    auto other = rules();
    other.roots = FileBrowserFilterState::roots_of_type("OtherSet-Patch");
    f.after_read = [&] {
        f.after_read = nullptr;
        f.set_up(other);
    };
    EXPECT_TRUE(f.is_suitable(file));
    EXPECT_EQ(f.cached_files(), 0);
    EXPECT_FALSE(f.is_suitable(file));
    EXPECT_EQ(f.cached_files(), 1);

    const auto fits = write("fits.xml", "<Tonvane-OtherSet><Patch/></Tonvane-OtherSet>");
    EXPECT_TRUE(f.is_suitable(fits));
    f.disable();
    EXPECT_FALSE(f.is_suitable(fits));
}
