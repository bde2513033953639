// Writing a file safely, the lock of a file several instances share, and the temporary files an
// interrupted write leaves behind.
#include "app/SafeFile.h"
#include "app/SharedFileLock.h"

#include "support/FileTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using nep_app::Safe_File;
using nep_app::Shared_File_Lock;
using tonvane_test::test_folder;
using tonvane_test::write;

namespace
{
/** An open descriptor of a file, closed with the object. */
struct Open_File
{
    explicit Open_File(const juce::File& f)
        : fd(::open(f.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC))
    {
    }
    ~Open_File()
    {
        if (fd >= 0)
            ::close(fd);
    }
    /** Whether this descriptor could take the file's lock now, without waiting. */
    bool could_lock() const
    {
        EXPECT_GE(fd, 0);
        return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    }
    int fd;
};

juce::StringArray names_in(const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
        names.add(f.getFileName());
    names.sort(true);
    return names;
}

} // namespace

TEST(TemporaryFiles, OnlyTheSafeWritersNamesCount)
{
    const struct
    {
        const char* name;
        bool temporary;
    } cases[] = {
        { ".favourites_temp3f2a1c.xml", true },
        { ".Patch_516_tempffffffff.xml", true },
        { ".my_template_temp0.xml", true }, // a target whose own name holds "_temp"
        { ".bank_tempAB12.syx", true },
        { ".Tonvane-Derid_temp12ab.properties", true },
        { "Tonvane-Derid_temp12ab.properties", true }, // the settings' writer of earlier versions
        { "Tonvane-Derid_temp12ab.settings", true },
        { ".x_temp1.derid", true },
        { ".x_temp1.scl", true },
        { "favourites_temp3f2a1c.xml", false },     // not hidden: a user's file
        { ".favourites_temp123456789.xml", false }, // more digits than a temporary name has
        { ".favourites_temp.xml", false },
        { ".favourites_tempgg.xml", false },
        { ".favourites_temp3f.wav", false },     // a kind of file the program does not write
        { "._temp3f.xml", false },               // no target name
        { ".favourites_temp3f.xml.bak", false }, // a copy of one, kept by hand
        { "favourites.xml", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Safe_File::is_temporary_name(c.name), c.temporary) << c.name;
}

TEST(TemporaryFiles, AStartRemovesThoseOfInterruptedWritesAndLeavesAWriteUnderWay)
{
    const auto folder = test_folder();
    write("favourites.xml", "<Favourites/>");
    write(".favourites_temp3f2a1c.xml", "half");
    write(".browserdb_temp1.xml", "half");
    write("Tonvane-Derid_temp9.properties", "half");
    write(".hidden_user_file.xml", "mine");
    write("sub/.Patch_3_temp1.xml", "half"); // a folder of its own is cleaned on its own
    // A write under way (in this process or another) holds its temporary file's lock.
    const auto busy = write(".Patch_5_temp77.xml", "writing");
    Open_File writer(busy);
    ASSERT_TRUE(writer.could_lock());

    EXPECT_EQ(Safe_File::remove_stale_temporary_files(folder), 3);
    EXPECT_EQ(names_in(folder),
              juce::StringArray({ ".hidden_user_file.xml", ".Patch_5_temp77.xml", "favourites.xml", "sub" }));
    EXPECT_TRUE(folder.getChildFile("sub/.Patch_3_temp1.xml").existsAsFile());
    EXPECT_EQ(Safe_File::remove_stale_temporary_files(folder.getChildFile("missing")), 0);
}

TEST(TemporaryFiles, TheSafeWriterLeavesOnlyTheTarget)
{
    const auto folder = test_folder();
    const auto target = folder.getChildFile("bank.syx");
    const char bytes[] = { '\xF0', 1, 2, '\xF7' };
    ASSERT_EQ(Safe_File::write(target, bytes, sizeof(bytes)), nep_app::Write_Result::written);
    EXPECT_EQ(names_in(folder), juce::StringArray{ "bank.syx" });
    // A folder stands where the file should go: nothing is left of the attempt.
    ASSERT_TRUE(folder.getChildFile("taken.syx/inside.txt").create());
    EXPECT_EQ(Safe_File::write(folder.getChildFile("taken.syx"), bytes, sizeof(bytes)),
              nep_app::Write_Result::failed);
    EXPECT_EQ(names_in(folder), juce::StringArray({ "bank.syx", "taken.syx" }));
}

TEST(SharedFileLock, KeepsEveryOtherHolderOutUntilItGoesAndLeavesNoFile)
{
    const auto folder = test_folder();
    const auto target = folder.getChildFile("favourites.xml");
    {
        const Shared_File_Lock held(target);
        ASSERT_TRUE(held.held());
        // Another instance, in this process or another, opens the folder anew; a writer of
        // another file of the folder takes its turn too.
        Open_File other(folder);
        EXPECT_FALSE(other.could_lock());
    }
    Open_File after(folder);
    EXPECT_TRUE(after.could_lock());
    EXPECT_EQ(names_in(folder), juce::StringArray());

    // Where the folder cannot be opened, the write goes ahead unguarded.
    const Shared_File_Lock nowhere(folder.getChildFile("missing/favourites.xml"));
    EXPECT_FALSE(nowhere.held());
}
