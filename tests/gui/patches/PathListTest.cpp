// The scanned folder list: its rows, their layout with and without counts, and what its buttons
// report.
#include "gui/patches/PathList.h"
#include "midi/files/FileIO.h"
#include "support/FileTestSupport.h"
#include "support/MessageLoop.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

using nep_gui::PathList;

namespace
{
struct Recorder : PathList::Listener
{
    void pl_rescan() override { calls.add("rescan"); }
    void pl_add_path(const juce::String& path) override { calls.add("add " + path); }
    void pl_remove_path(int index) override { calls.add("remove " + juce::String(index)); }
    juce::StringArray calls;
};

juce::StringArray folders(int n)
{
    juce::StringArray out;
    for (int i = 0; i < n; ++i)
        out.add("/library/folder " + juce::String(i));
    return out;
}
} // namespace

TEST(PathListLayout, RowsWithAndWithoutCounts)
{
    PathList list;
    list.setSize(400, 120);

    list.populate({}, {});
    EXPECT_EQ(list.rows.getHeight(), 0);

    // Counts only where the list has one: the name then takes the rest of the row.
    list.populate(folders(3), { 12, 7 });
    ASSERT_EQ(list.rows.rows.size(), 3);
    auto& first = *list.rows.rows[0];
    EXPECT_EQ(first.name_label.getText(), "/library/folder 0");
    EXPECT_TRUE(first.count_label.isVisible());
    EXPECT_EQ(first.count_label.getText(), "12");
    EXPECT_EQ(first.count_label.getWidth(), 75);
    auto& last = *list.rows.rows[2];
    EXPECT_FALSE(last.count_label.isVisible());
    EXPECT_EQ(last.remove_button.getWidth(), 50);
    EXPECT_EQ(last.name_label.getX(), 52);
    EXPECT_EQ(last.name_label.getRight(), last.getWidth());

    // Ten folders: 200 pixels of rows, scrolled to the end.
    list.populate(folders(10), {});
    EXPECT_EQ(list.rows.getHeight(), 200);
    EXPECT_EQ(list.rows.rows[9]->getBounds(), juce::Rectangle<int>(0, 180, list.rows.getWidth(), 20));
    EXPECT_EQ(list.viewport.getViewPositionY(), 200 - list.viewport.getViewHeight());

    // The button column: half of what the viewport's margin leaves, at most 100.
    list.setSize(150, 120);
    EXPECT_NEAR(list.add_button.getWidth(), 72.5, 0.5);
    EXPECT_EQ(list.add_button.getHeight(), 25);
    list.setSize(400, 120);
    EXPECT_EQ(list.add_button.getWidth(), 100);
    EXPECT_EQ(list.viewport.getX(), 105);
}

TEST(PathListButtons, ReportRemoveScanAndAChosenFolder)
{
    tonvane_test::ScriptedDialogs dialogs;
    const auto documents = tonvane_test::test_folder().getChildFile("program");
    nep_midi::FileIO::set_documents_folder(documents);
    PathList list;
    Recorder r;
    list.add_listener(&r);
    list.setSize(400, 120);
    list.populate(folders(5), {});

    list.rows.rows[2]->remove_button.triggerClick();
    list.scan_button.triggerClick();
    dialogs.push_files({ juce::File("/library/new") });
    list.add_button.triggerClick();
    dialogs.push_cancel_files();
    list.add_button.triggerClick();
    ASSERT_TRUE(
        tonvane_test::run_messages_until([&] { return r.calls.size() == 3 && dialogs.pending() == 0; }));
    tonvane_test::drain_messages();

    EXPECT_EQ(r.calls, juce::StringArray({ "remove 2", "rescan", "add /library/new" }));
    ASSERT_EQ(dialogs.count(tonvane_test::ScriptedDialogs::Kind::choose_files), 2);
    const auto& request = dialogs.requests().front();
    EXPECT_EQ(request.file_request.mode, nep_app::Dialogs::FileRequest::Mode::choose_folder);
    EXPECT_EQ(request.file_request.title, "Select folder to search");
    // With no folder remembered: the program's documents folder, not the working directory.
    EXPECT_EQ(request.file_request.initial, documents);
    list.remove_listener(&r);
}
