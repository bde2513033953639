// The MIDI monitor page over a capture buffer: how many display lines each message takes, when
// the index is rebuilt, following the end, the copy text and the button row.
#include "gui/setup/MIDI_Monitor.h"

#include "app/AppState.h"
#include "midi/engine/MIDIMonitorCapture.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

using nep_gui::MIDI_Monitor;
using nep_midi::Monitor_Message;
using nep_midi::Monitor_Messages;

namespace
{
// An outgoing message, shown as "Out" in the copied text. Its line limit of -1 lets it take as
// many display lines as its bytes need.
Monitor_Message out_message(std::vector<juce::uint8> bytes, const juce::String& name = {},
                            const juce::String& description = {})
{
    return Monitor_Message(false, bytes, description, false, name, -1, -1);
}

// The content of the dump does not matter, only its length and its own line limit, which together
// decide how many rows it takes.
Monitor_Message sysex(int length, int line_limit)
{
    std::vector<juce::uint8> bytes((size_t) length, 0x11);
    return Monitor_Message(false, bytes, "dump", true, {}, line_limit, 0);
}

// A page over its own buffer. The buffer is declared first and so outlives the page, which keeps a
// pointer to it.
struct Monitor_Rig
{
    Monitor_Rig(int bytes_per_line = 8)
    {
        buffer.bytes_per_line = bytes_per_line;
        // 35 pixels go to the button row and the gap below it, so exactly ten list rows are in
        // view. The scrolling test relies on that.
        monitor.setSize(600, 35 + 10 * MIDI_Monitor::row_height);
        monitor.set_buffer(&buffer);
    }
    Monitor_Messages buffer;
    MIDI_Monitor monitor;
};
} // namespace

TEST(MIDIMonitor, DisplayLinesPerMessage)
{
    // The count is the bytes divided by the line width, rounded up, at least 1, and capped by the
    // limit unless that is -1. 100 bytes at 16 per line need 7 lines, and a limit of 3 cuts them
    // to 3.
    struct
    {
        int bytes, bytes_per_line, max_lines, lines;
    } cases[] = {
        { 10, 8, -1, 2 },  // ceil(10 / 8)
        { 0, 8, -1, 1 },   // a text line
        { 8, 8, -1, 1 },   // exactly one line full
        { 100, 16, 3, 3 }, // capped by the message's own limit
        { 100, 16, -1, 7 },
        { 3, 40, -1, 1 },
    };
    for (auto& c : cases)
        EXPECT_EQ(MIDI_Monitor::Lines::lines_of(c.bytes, c.bytes_per_line, c.max_lines), c.lines)
            << c.bytes << " bytes, " << c.bytes_per_line << " per line, limit " << c.max_lines;

    // The same through the page's index over a real buffer.
    Monitor_Rig r(16);
    r.buffer.add(Monitor_Message::text_line("hello"), true);
    r.buffer.add(sysex(100, 3), true);
    r.buffer.add(out_message({ 0xb0, 0x0b, 0x40 }), true);
    r.monitor.refresh();
    EXPECT_EQ(r.monitor.get_model().getNumRows(), 1 + 3 + 1);
}

TEST(MIDIMonitor, TheIndexGrowsWithNewMessagesAndIsRebuiltOnlyOnClearOrNewLineWidth)
{
    Monitor_Rig r;
    auto& model = r.monitor.get_model();
    r.buffer.add(out_message({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }), true); // 2 lines
    r.monitor.refresh();
    // The count is noted after the first refresh, so the checks below measure only the rebuilds
    // that follow.
    const int rebuilds = model.get_rebuild_count();
    r.monitor.get_list().selectRow(1);

    // New messages extend the index and keep the selection.
    r.buffer.add(Monitor_Message::text_line("more"), true);
    r.monitor.refresh();
    EXPECT_EQ(model.getNumRows(), 3);
    EXPECT_EQ(model.get_rebuild_count(), rebuilds);
    EXPECT_TRUE(r.monitor.get_list().isRowSelected(1));

    // Another line width: everything again, selection gone.
    r.buffer.bytes_per_line = 4;
    r.monitor.refresh();
    EXPECT_EQ(model.get_rebuild_count(), rebuilds + 1);
    // At 4 bytes per line the ten-byte message takes 3 rows instead of 2, and the text line still
    // takes 1.
    EXPECT_EQ(model.getNumRows(), 3 + 1);
    EXPECT_EQ(r.monitor.get_list().getNumSelectedRows(), 0);

    // Cleared and refilled to the same size between two refreshes: still rebuilt.
    r.monitor.get_list().selectRow(0);
    // There were two messages before and there are two again, so comparing sizes would miss the
    // change. The page has to notice the clear itself, or it would go on showing rows of the old
    // messages.
    r.buffer.clear();
    r.buffer.add(Monitor_Message::text_line("a"), true);
    r.buffer.add(Monitor_Message::text_line("b"), true);
    r.monitor.refresh();
    EXPECT_EQ(model.get_rebuild_count(), rebuilds + 2);
    EXPECT_EQ(model.getNumRows(), 2);
    EXPECT_EQ(model.get_line(1).description, "b");
    EXPECT_EQ(r.monitor.get_list().getNumSelectedRows(), 0);
}

TEST(MIDIMonitor, MessagesDroppedByTheBoundedBufferLeaveTheIndexWithoutARebuild)
{
    Monitor_Rig r;
    // The loop below fills the buffer to its limit of 10 records, so the next message forces old
    // ones out.
    r.buffer.set_limits(10, 1 << 20);
    for (int i = 0; i < 10; ++i)
        r.buffer.add(Monitor_Message::text_line("line " + juce::String(i)), true);
    r.monitor.refresh();
    const int rebuilds = r.monitor.get_model().get_rebuild_count();

    r.buffer.add(Monitor_Message::text_line("line 10"), true); // drops the oldest to 9 records
    // Without a drop the rest of the test would prove nothing, so it stops here.
    ASSERT_GT(r.buffer.dropped_count.load(), 0);
    r.monitor.refresh();
    auto& model = r.monitor.get_model();
    EXPECT_EQ(model.get_rebuild_count(), rebuilds);
    EXPECT_EQ(model.getNumRows(), r.buffer.size());
    EXPECT_EQ(model.get_line(model.getNumRows() - 1).description, "line 10");
    // The rows of dropped messages have to leave the front of the index, so that row 0 is again
    // the oldest message still held.
    EXPECT_EQ(model.get_line(0).description, r.buffer.snapshot().front().text);
}

TEST(MIDIMonitor, ALineWhoseMessageWasClearedUnderneathIsInvalid)
{
    Monitor_Rig r;
    r.buffer.add(Monitor_Message::text_line("x"), true);
    r.monitor.refresh();
    r.buffer.clear(); // another thread, between indexing and painting
    // The row is still in the index, but its message is looked up in the buffer at the time of the
    // call. A miss gives a line marked invalid and an empty copy text, so painting between two
    // refreshes can cope.
    EXPECT_FALSE(r.monitor.get_model().get_line(0).valid);
    EXPECT_EQ(r.monitor.get_model().copy_text(0), "");

    MIDI_Monitor no_buffer;
    no_buffer.refresh();
    EXPECT_EQ(no_buffer.get_model().getNumRows(), 0);
    EXPECT_FALSE(no_buffer.get_model().get_line(0).valid);
}

TEST(MIDIMonitor, CopyTextOfMessageLines)
{
    // Three bytes per line, so the six-byte message below spreads over rows 1 and 2 and the text
    // line becomes row 3.
    Monitor_Rig r(3);
    r.buffer.add(out_message({ 0xb0, 0x0b, 0x40 }, "CC"), true);
    r.buffer.add(out_message({ 0xf0, 1, 2, 3, 4, 0xf7 }, {}, "six bytes"), true);
    r.buffer.add(Monitor_Message::text_line("a note"), true);
    r.monitor.refresh();
    auto& model = r.monitor.get_model();

    // Index padded to 6, direction padded to 4, the hex, two blanks and the name.
    EXPECT_EQ(model.copy_text(0), "0     Out b0 0b 40  CC");
    // A second line of one message: 10 blanks, then its hex.
    EXPECT_EQ(model.copy_text(1), "1     Out f0 01 02  six bytes");
    // The 10 blanks are the index column of 6 plus the direction column of 4, so the hex lines up
    // with the row above. The description is not repeated.
    EXPECT_EQ(model.copy_text(2), "          03 04 f7");
    // A text line: the padded index and the text.
    EXPECT_EQ(model.copy_text(3), "2     a note");

    r.monitor.get_list().selectRangeOfRows(1, 2, true);
    // Rows are joined by a line break, with none after the last.
    EXPECT_EQ(r.monitor.selection_text(), "1     Out f0 01 02  six bytes\n          03 04 f7");
}

TEST(MIDIMonitor, CommandCCopiesTheSelectionAndCommandASelectsEverything)
{
    Monitor_Rig r;
    for (auto* t : { "one", "two", "three" })
        r.buffer.add(Monitor_Message::text_line(t), true);
    r.monitor.refresh();
    const auto command = juce::ModifierKeys(juce::ModifierKeys::commandModifier);

    EXPECT_TRUE(r.monitor.keyPressed(juce::KeyPress('a', command, 'a')));
    EXPECT_EQ(r.monitor.get_list().getNumSelectedRows(), 3);
    // Sent in upper case, while the select-all key above is in lower case: the shortcuts accept a
    // letter in either case.
    EXPECT_TRUE(r.monitor.keyPressed(juce::KeyPress('C', command, 'C')));
    EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), "0     one\n1     two\n2     three");

    // Other modifiers do not count.
    r.monitor.get_list().deselectAllRows();
    // Command has to be the only modifier. With Shift added, or with none at all, keyPressed
    // returns false, so the key stays free for other components.
    const auto command_shift = juce::ModifierKeys(juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier);
    EXPECT_FALSE(r.monitor.keyPressed(juce::KeyPress('a', command_shift, 'a')));
    EXPECT_FALSE(r.monitor.keyPressed(juce::KeyPress('a', juce::ModifierKeys(), 'a')));
    EXPECT_EQ(r.monitor.get_list().getNumSelectedRows(), 0);
}

TEST(MIDIMonitor, NewMessagesFollowTheEndOnlyWhileItIsInView)
{
    Monitor_Rig r; // 10 rows visible
    for (int i = 0; i < 30; ++i)
        r.buffer.add(Monitor_Message::text_line(juce::String(i)), true);
    r.monitor.refresh();
    auto* viewport = r.monitor.get_list().getViewport();
    const int row_h = MIDI_Monitor::row_height;
    // The lower edge of the view stands at the end of the content: 10 rows in view, starting at
    // row 20 of 30.
    EXPECT_EQ(viewport->getViewPositionY() + viewport->getViewHeight(), 30 * row_h);

    r.buffer.add(Monitor_Message::text_line("30"), true);
    r.monitor.refresh();
    EXPECT_EQ(viewport->getViewPositionY() + viewport->getViewHeight(), 31 * row_h);

    // Back at the top, the view ends at row 10 of 31. The end is out of sight, so the next message
    // must not pull the user away from what they are reading.
    viewport->setViewPosition(0, 0);
    r.buffer.add(Monitor_Message::text_line("31"), true);
    r.monitor.refresh();
    EXPECT_EQ(viewport->getViewPositionY(), 0);
}

namespace
{
// Notes the calls as text in the order they arrive, so one comparison checks which were made, how
// often and in what order.
struct Recording_Listener : MIDI_Monitor::Listener
{
    void mm_clear() override { calls.add("clear"); }
    void mm_save() override { calls.add("save"); }
    void mm_diff_sysex(bool on) override { calls.add(juce::String("diff ") + (on ? "on" : "off")); }
    void mm_set_save_sysex(bool on) override { calls.add(juce::String("save sysex ") + (on ? "on" : "off")); }
    juce::StringArray calls;
};
} // namespace

TEST(MIDIMonitor, ButtonRowAndItsActions)
{
    for (int beta : { 0, 3 })
    {
        // The beta version is a static shared by the whole test program, so it is put back at the
        // end of each pass.
        const int previous = nep_app::AppState::m_beta_version;
        // Set before the page is constructed, so that the page is built under the value being
        // tested.
        nep_app::AppState::m_beta_version = beta;
        MIDI_Monitor monitor;
        Recording_Listener l;
        monitor.add_listener(&l);
        monitor.setSize(400, 300);

        const int shown = monitor.diff_sysex_button.isVisible() ? 4 : 3;
        EXPECT_EQ(shown, beta != 0 ? 4 : 3);
        EXPECT_EQ(monitor.clear_button.getBounds().getY(), 0);
        EXPECT_EQ(monitor.clear_button.getHeight(), 30);
        EXPECT_EQ(monitor.save_sysex_button.getRight(), 400);
        // The list starts 35 pixels down, 5 below the 30-pixel buttons, and takes the rest of the
        // height: 300 - 35 = 265.
        EXPECT_EQ(monitor.get_list().getBounds(), juce::Rectangle<int>(0, 35, 400, 265));

        monitor.clear_button.triggerClick();
        monitor.save_button.triggerClick();
        monitor.save_sysex_button.triggerClick();
        // A second click on the same toggle, which must report off after on.
        monitor.save_sysex_button.triggerClick();
        // triggerClick only posts a message, so no listener has been called until the queue is
        // drained here.
        tonvane_test::drain_messages();
        EXPECT_EQ(l.calls, juce::StringArray({ "clear", "save", "save sysex on", "save sysex off" }));
        // The listener was declared after the page and is destroyed before it, so it has to be
        // taken off first.
        monitor.remove_listener(&l);
        nep_app::AppState::m_beta_version = previous;
    }
}

TEST(MIDIMonitor, RowsAlternateShadesByMessage)
{
    Monitor_Rig r(2);
    r.buffer.add(out_message({ 1, 2, 3 }), true); // 2 lines, message 0
    r.buffer.add(out_message({ 4 }), true);       // message 1
    r.buffer.add(Monitor_Message::text_line("t"), true);
    r.monitor.refresh();
    // Paints one row into a transparent image and reads a pixel in the last column, away from the
    // text at the left, so the result is the row's background.
    auto shade = [&](int row) {
        juce::Image image(juce::Image::ARGB, 200, MIDI_Monitor::row_height, true);
        juce::Graphics g(image);
        r.monitor.get_model().paintListBoxItem(row, g, 200, MIDI_Monitor::row_height, false);
        return image.getPixelAt(199, 1).getARGB();
    };
    EXPECT_EQ(shade(0), 0xff555555u);
    // Row 1 is the second line of message 0 and keeps its shade: the alternation goes by message
    // and not by row.
    EXPECT_EQ(shade(1), 0xff555555u);
    EXPECT_EQ(shade(2), 0xff808080u);
    // A text line has a colour of its own, outside the alternation of the two greys.
    EXPECT_EQ(shade(3), 0xff483d8bu);
    EXPECT_EQ(shade(7), 0u); // no such row: nothing painted
}
