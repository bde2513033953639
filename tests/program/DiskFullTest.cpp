// The program on a disk that fills up: each write that finds no room says that the disk is full
// and what was not saved, and every file stored before stays as it was.
#include "app/UserFolders.h"
#include "gui/main/PatchInfoDisplay.h"
#include "midi/files/FileIO.h"
#include "support/ChildProgram.h"
#include "support/ProgramViews.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <unistd.h>

namespace
{
using tonvane_test::Child_Program;
using tonvane_test::Program;
using Kind = tonvane_test::ScriptedDialogs::Kind;

constexpr const char* small_disk_variable = "TONVANE_SMALL_DISK";
// Room for a first start's files and a few more.
constexpr const char* small_disk_size = "24m";

/** The files of the home and their bytes (the log aside: it is written as the program goes). */
std::map<juce::String, juce::MemoryBlock> stored_files()
{
    std::map<juce::String, juce::MemoryBlock> files;
    for (const auto& f :
         tonvane_test::TestHome::current()->folder().findChildFiles(juce::File::findFiles, true, "*"))
    {
        if (f.getFileName() == nep_app::App_Base::log_file_name || f.getFileName() == "filler")
            continue;
        juce::MemoryBlock bytes;
        f.loadFileAsData(bytes);
        files[f.getFullPathName()] = bytes;
    }
    return files;
}

/** Writes into one file until the disk has no room left. */
bool fill_the_disk(const juce::File& filler)
{
    const int fd =
        ::open(filler.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::vector<char> chunk(64 * 1024, 'x');
    bool full = false;
    for (size_t size = chunk.size(); size > 0 && !full;)
    {
        const auto n = ::write(fd, chunk.data(), size);
        if (n < 0 && errno == ENOSPC)
            size /= 2; // the last pages, in smaller writes
        else if (n < 0 && errno != EINTR)
            break;
        full = size == 0;
    }
    ::close(fd);
    return full || errno == ENOSPC;
}

/** The messages the user was shown since `from` (an index into the dialog log). */
juce::StringArray shown_since(Program& p, size_t from)
{
    juce::StringArray shown;
    const auto& log = p.dialogs().requests();
    for (size_t i = from; i < log.size(); ++i)
        if (log[i].kind == Kind::message)
            shown.add(log[i].title + "|" + log[i].message);
    return shown;
}

/** Waits for a message whose title and text begin as given, shown since `from`. */
testing::AssertionResult told(Program& p, size_t from, const juce::String& title_and_start)
{
    juce::StringArray shown;
    const bool found = p.wait_until([&] {
        shown = shown_since(p, from);
        for (const auto& s : shown)
            if (s.startsWith(title_and_start))
                return true;
        return false;
    });
    if (found)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "no \"" << title_and_start << "\" among: " << shown.joinIntoString(" / ");
}

juce::String storage_path(const juce::String& name)
{
    return nep_app::UserFolders::maker_folder()
        .getChildFile("Tonvane-Derid")
        .getChildFile(name)
        .getFullPathName();
}

/** The test itself, on the small disk. */
void on_a_small_disk()
{
    Program p;
    p.app().wait_for_slot_files();

    // What the user stored while there was room.
    auto& strip = tonvane_test::show_favourites(p);
    tonvane_test::pick_slot(p, 2);
    p.click(strip.slot(0, false)->store_button);
    p.dialogs().push_texts(0, { "Kept" });
    p.click(*tonvane_test::open_section_slots(p, tonvane_test::showing_section(p, "Filter 1")).get_cell(0));
    tonvane_test::store_as(p, "Kept Patch");
    ASSERT_TRUE(p.pick(tonvane_test::status_bar(p).rating, nep_gui::index_from_rating(3)));
    p.settle();
    const auto before = stored_files();
    ASSERT_GT(before.size(), 1024u);

    ASSERT_TRUE(fill_the_disk(tonvane_test::TestHome::current()->folder().getChildFile("filler")));

    // A favourite, a named section value, a patch stored into its slot, a rating: each says
    // that the disk is full and what was not saved.
    size_t from = p.dialogs().requests().size();
    tonvane_test::pick_slot(p, 4);
    p.click(strip.slot(1, false)->store_button);
    EXPECT_TRUE(told(p, from,
                     juce::String("Disk Full|The disk is full: the favourites could not be saved.\n\n") +
                         storage_path("favourites.xml")));

    from = p.dialogs().requests().size();
    p.dialogs().push_texts(0, { "Lost" });
    p.click(*tonvane_test::open_section_slots(p, tonvane_test::showing_section(p, "Filter 1")).get_cell(1));
    EXPECT_TRUE(told(p, from, "Disk Full|The disk is full: the settings could not be saved."));

    from = p.dialogs().requests().size();
    tonvane_test::store_as(p, "Lost Patch");
    EXPECT_TRUE(told(p, from,
                     "Store Patch|The patch could not be stored: the disk is full (" +
                         storage_path("patches/Patch_4.xml") + "). The slot keeps its previous patch"));

    from = p.dialogs().requests().size();
    ASSERT_TRUE(p.pick(tonvane_test::status_bar(p).rating, nep_gui::index_from_rating(1)));
    EXPECT_TRUE(
        told(p, from, "Disk Full|The disk is full: the ratings, categories and genres could not be saved."));
    p.settle();

    // Every file stored before is as it was, and no write left a file of its own behind.
    const auto after = stored_files();
    for (const auto& [path, bytes] : before)
    {
        ASSERT_EQ(after.count(path), 1u) << path;
        EXPECT_TRUE(after.at(path) == bytes) << path;
    }
    for (const auto& [path, bytes] : after)
        EXPECT_EQ(before.count(path), 1u) << "a file written on the full disk: " << path;
}
} // namespace

TEST(DiskFull, EachWriteSaysTheDiskIsFullAndWhatWasNotSavedAndKeepsEveryStoredFile)
{
    if (std::getenv(small_disk_variable) != nullptr)
        return on_a_small_disk();

    // The test runs again in a mount namespace of its own, on a small memory file system
    // mounted there over a folder of this test's home.
    const auto disk = tonvane_test::TestHome::current()->folder().getChildFile("small disk");
    ASSERT_TRUE(disk.createDirectory());
    const auto quoted = disk.getFullPathName().quoted('\'');
    const auto probe =
        "unshare -r -m sh -c 'mount -t tmpfs -o size=1m tonvane \"$0\"' " + quoted + " 2>/dev/null";
    if (std::system(probe.toRawUTF8()) != 0)
        GTEST_SKIP()
            << "this machine lets this user neither make a mount namespace (unshare -r -m) nor mount "
               "as root: the full disk is not tested here";

    const juce::StringArray launcher{ "unshare",
                                      "-r",
                                      "-m",
                                      "sh",
                                      "-c",
                                      juce::String("mount -t tmpfs -o size=") + small_disk_size +
                                          " tonvane \"$0\" && exec \"$@\"",
                                      disk.getFullPathName() };
    Child_Program child(
        "small disk", {},
        { { small_disk_variable, disk.getFullPathName() }, { "TMPDIR", disk.getFullPathName() } }, launcher);
    ASSERT_TRUE(child.started());
    // Its output passes through until it ends.
    EXPECT_EQ(child.answer(240000), "");
    EXPECT_EQ(child.wait_for_end(60000), 0);
}
