// The audition's file browser over a folder of patch files, damaged ones among them: each file
// is read through the program's checked XML reader, on the browser's own thread.
#include "gui/patches/Audition.h"

#include "support/FileTestSupport.h"
#include "support/HostileXml.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
// Root element names are this text behind "Tonvane-". The browser is opened with the short form,
// while the files carry the long one.
constexpr const char* type = "DeridPatches-Patch";
const std::string root = "Tonvane-DeridPatches-Patch";

// The bytes sit in a std::string because some are not valid text. The last field is the answer
// expected from the filter.
struct File_Case
{
    std::string name;
    std::string bytes;
    bool listed;
};

// "as written.xml" and "bank.xml" share one root and differ in the number of patches inside: one
// is listed, two are not.
std::vector<File_Case> folder_of_patch_files()
{
    std::vector<File_Case> files = {
        { "good.xml", "<" + root + "><Patch name=\"Pad\"/></" + root + ">", true },
        { "lower case root.xml", "<tonvane-deridpatches-patch><Patch/></tonvane-deridpatches-patch>", true },
        { "as written.xml", "<Tonvane-DeridPatches><Patch name=\"Pad\"/></Tonvane-DeridPatches>", true },
        { "bank.xml", "<Tonvane-DeridPatches><Patch/><Patch/></Tonvane-DeridPatches>", false },
        { "other set.xml", "<Tonvane-Other><Patch/></Tonvane-Other>", false },
        { "truncated.xml", std::string("<a b=\"\xff", 7), false },
        { "latin-1.xml", "<" + root + " name=\"Caf\xe9\"/>", false },
        { "empty.xml", "", false },
        { "not xml.txt", "<" + root + "/>", false },
    };
    // The running number gives each hostile file its own name, so none overwrites another.
    int i = 0;
    for (auto& h : tonvane_test::hostile_xml(root))
        files.push_back({ "hostile " + std::to_string(i++) + ".xml", h.bytes, false });
    return files;
}
} // namespace

TEST(Audition, ListsThePatchFilesOfItsSetAndNoDamagedOnes)
{
    const auto folder = tonvane_test::test_folder();
    const auto files = folder_of_patch_files();
    int listed = 0;
    // The files must be on disk before open(), since the browser starts reading the folder from
    // there.
    for (auto& f : files)
    {
        ASSERT_TRUE(folder.getChildFile(f.name).replaceWithData(f.bytes.data(), f.bytes.size()));
        listed += f.listed ? 1 : 0;
    }

    nep_gui::Audition audition(nullptr, 128, 1);
    audition.setSize(960, 380);
    audition.open(nullptr, nullptr, 0, 0, type, folder);
    for (auto& f : files)
        EXPECT_EQ(audition.get_filter().is_suitable(folder.getChildFile(f.name)), f.listed) << f.name;

    // The browser's thread lists the folder through the same filter.
    auto* tree = dynamic_cast<juce::FileTreeComponent*>(audition.get_browser()->getDisplayComponent());
    // The wait below dereferences the tree, so a missing one has to end the test here.
    ASSERT_NE(tree, nullptr);
    // The listing arrives from another thread, so messages are run until the row count fits. Three
    // cases are marked as listed, and a fourth row would keep the condition false.
    ASSERT_TRUE(tonvane_test::run_messages_until([&] {
        auto* top = tree->getRootItem();
        return top != nullptr && top->getNumSubItems() == listed;
    }));
}
