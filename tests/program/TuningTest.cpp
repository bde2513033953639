// The tuning page as a user meets it, in an edition that gives tuning tables (this one gives
// none): reached from the main selector, edited with the mouse, uploaded, loaded and saved
// through its patch panel's menus.
#include "gui/keyboard/Tuning.h"

#include "app/AppState.h"
#include "gui/patches/Presets_UI.h"
#include "midi/patches/Presets.h"
#include "support/MessageLoop.h"
#include "support/ProgramRig.h"
#include "support/TuningFixture.h"

#include <gtest/gtest.h>

namespace
{
using tonvane_test::Program;
using Bytes = std::vector<juce::uint8>;
using Kind = tonvane_test::ScriptedDialogs::Kind;

// Passed to the constructor of Program by the tests that need the 128 rows; a Program made without
// it runs the edition that gives no tuning tables, which the first test checks.
Program::Options tuning_edition()
{
    Program::Options o;
    o.edition_options = tonvane_test::tuning_edition_options;
    return o;
}

// Goes the user's way, through the selector button. EXPECT_NE is used because the ASSERT macros
// need a function returning void, so the null check below keeps a missing button from being
// dereferenced. The returned page belongs to the window of `p` and is valid no longer than that.
nep_gui::Tuning& open_tuning_page(Program& p)
{
    auto* button = p.find<juce::Button>([](juce::Button& b) { return b.getButtonText() == "Tuning"; });
    EXPECT_NE(button, nullptr);
    if (button != nullptr)
        p.click(*button);
    auto& page = *p.window().tuning;
    tonvane_test::require(p.wait_until([&page] { return page.isShowing(); }), "the tuning page shows");
    return page;
}

/** A showing button of the page with this text. */
juce::Button& page_button(Program& p, const juce::String& text)
{
    auto* page = p.window().tuning.get();
    // isParentOf accepts descendants at any depth, so buttons inside the page's patch panel ("+",
    // "Load", "Save") are found as well as the page's own, while buttons of the same text outside
    // the page are passed over.
    auto* b = p.find<juce::Button>(
        [&](juce::Button& c) { return c.getButtonText() == text && page->isParentOf(&c) && c.isShowing(); });
    EXPECT_NE(b, nullptr) << text;
    return *b;
}

// Picks the bulk tuning dumps out of what the device has received, in the order sent. Byte 2, the
// device id, is left out of the match. The size check comes first so that short messages are not
// read past their end. Callers clear the sent messages beforehand when older dumps must not count.
std::vector<Bytes> dumps_sent(Program& p)
{
    std::vector<Bytes> dumps;
    for (auto& m : p.device().sent_bytes())
        if (m.size() >= 5 && m[0] == 0xF0 && m[1] == 0x7E && m[3] == 0x08 && m[4] == 0x01)
            dumps.push_back(m);
    return dumps;
}

/** Steps the test clock past the upload delay in two steps: nothing goes out before it. */
void pass_upload_delay(Program& p)
{
    // One millisecond short of the delay, then the last one. Messages are drained between the two
    // so that a dump sent too early would have arrived by the check. This also means that no dump
    // may be left over from before the call.
    p.clock().advance(nep_gui::Tuning::upload_delay_ms - 1);
    tonvane_test::drain_messages();
    EXPECT_TRUE(dumps_sent(p).empty());
    p.clock().advance(1);
    tonvane_test::require(p.wait_until([&p] { return !dumps_sent(p).empty(); }), "a dump after the delay");
    // Draining once more lets a second, unwanted dump arrive, so that a caller's count of exactly
    // one means something.
    tonvane_test::drain_messages();
}

} // namespace

TEST(TuningProgram, ThisEditionHasNoTablesAndNoPage)
{
    Program p;
    auto& page = *p.window().tuning;
    // The page object exists in this edition too, but it is an empty shell: it has no rows and no
    // patch panel, and no selector button leads to it.
    EXPECT_TRUE(page.notes.isEmpty());
    EXPECT_EQ(page.presets_ui, nullptr);
    EXPECT_FALSE(page.auto_upload_button.isVisible());
    EXPECT_EQ(p.find<juce::Button>([](juce::Button& b) { return b.getButtonText() == "Tuning"; }), nullptr);
    // The tuning set exists without slots.
    ASSERT_NE(p.engine().get_tuning_presets(), nullptr);
    EXPECT_EQ(p.engine().get_tuning_presets()->size(), 0);
}

TEST(TuningProgram, ARowEditWithAutoUploadSendsOneDumpAfterTheDelay)
{
    Program p(tuning_edition());
    auto& page = open_tuning_page(p);
    ASSERT_EQ(page.notes.size(), 128);
    auto* row = p.find("Note61");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isShowing());
    EXPECT_TRUE(p.find("TuningGraph") != nullptr && p.find("TuningPattern") != nullptr);

    p.click(page_button(p, "Auto Upload"));
    EXPECT_TRUE(page.auto_upload_button.getToggleState());
    // Drops whatever was sent up to and including the switching on, so that the dump found below
    // can come only from the row edit.
    p.device().clear_sent();

    // Up 10 pixels: +10 cents, 26 fine steps of 1/256 semitone.
    auto& box = page.notes[61]->offset_box;
    // Taken once and reused for the later drag of the same box. Screen y grows downwards, so
    // subtracting from it drags upwards.
    const auto centre = box.getLocalBounds().getCentre();
    p.drag(box, centre, centre - juce::Point<int>(0, 10));
    // 10 cents are 0.1 semitone, and 0.1 * 256 = 25.6, which rounds to 26. The row and the
    // engine's live table must agree at once, before any upload.
    EXPECT_EQ(page.notes[61]->fine, 26);
    EXPECT_EQ(p.engine().live_tuning_table.entries[61].fine, 26);
    EXPECT_TRUE(p.engine().live_tuning_table.modified);

    pass_upload_delay(p);
    const auto dumps = dumps_sent(p);
    ASSERT_EQ(dumps.size(), 1u);
    // The length of a bulk tuning dump: 5 header bytes, the program number, a name of 16 bytes,
    // 128 entries of 3 bytes, a checksum and the end byte, so 6 + 16 + 384 + 2 = 408.
    ASSERT_EQ(dumps[0].size(), 408u);
    EXPECT_EQ(dumps[0][5], 0x01); // slot 0: program 1
    // Entries start at byte 22, so note 61 takes bytes 205 to 207: the semitone, then a 14-bit
    // fraction as two 7-bit halves, high half first. 26/256 of a semitone is 26 * 64 = 1664 of
    // 16384, and 1664 = 13 * 128 + 0, hence 13 and 0 after 0x3D (61).
    EXPECT_EQ(Bytes(dumps[0].begin() + 22 + 3 * 61, dumps[0].begin() + 22 + 3 * 62),
              (Bytes{ 0x3D, 13, 0x00 }));
    EXPECT_TRUE(page.presets_ui->dirty_shown);

    // A target chosen in the row's grid, which opens over the page.
    auto& combo = page.notes[61]->target_combo;
    p.click(combo);
    auto& grid = combo.grid_component();
    ASSERT_TRUE(p.wait_until([&grid] { return grid.isShowing(); }));
    EXPECT_EQ(grid.getParentComponent(), &page);
    // The search is limited to the grid so that a label elsewhere with the same note name cannot
    // be taken for the cell.
    auto* cell =
        p.find<juce::Label>([&grid](juce::Label& l) { return l.getText() == "D3" && grid.isParentOf(&l); });
    ASSERT_NE(cell, nullptr);
    p.click(*cell);
    // Note names count C3 as 60 here, so "D3" is note 62. The choice replaces the target note
    // alone; the fine offset of 26 set by the drag must survive it.
    ASSERT_TRUE(p.wait_until([&page] { return page.notes[61]->target == 62; }));
    EXPECT_EQ(p.engine().live_tuning_table.entries[61].note, 62);
    EXPECT_EQ(page.notes[61]->fine, 26);

    // Edits made while "Auto Upload" is off go out at once when it is switched on.
    p.click(page_button(p, "Auto Upload"));
    p.drag(box, centre, centre - juce::Point<int>(0, 5));
    p.clock().advance(1000);
    tonvane_test::drain_messages();
    // Cleared after the clock has run on and the messages are drained, so the dump counted next
    // belongs to the switching on. The clock is not advanced again, which shows that this dump
    // does not wait for the delay.
    p.device().clear_sent();
    p.click(page_button(p, "Auto Upload"));
    ASSERT_TRUE(p.wait_until([&p] { return dumps_sent(p).size() == 1; }));
    EXPECT_FALSE(page.upload_pending());
}

TEST(TuningProgram, AGraphDragAcrossFortyNotesSendsOneDump)
{
    Program p(tuning_edition());
    auto& page = open_tuning_page(p);
    p.click(page_button(p, "Auto Upload"));
    p.device().clear_sent();

    auto& graph = *page.graph;
    const int w = graph.getWidth(), h = graph.getHeight();
    // The middle of a note's column, the graph's width being shared by 128 notes: at a width of
    // 1280, note 20 gives 20.5 * 10 = 205. Aiming at the middle keeps rounding from landing on a
    // neighbour.
    auto at_note = [&](int n) { return juce::Point<int>((int) ((n + 0.5) * w / 128.0), h / 4); };
    p.drag(graph, at_note(20), at_note(60), {}, 8);

    // A quarter down from the top is about half the scale of 100 cents, on every row between.
    const double drawn = (h / 2.0 - h / 4) / (h / 2.0) * 100.0;
    for (int n = 20; n <= 60; ++n)
        EXPECT_NEAR(page.notes[n]->get_cents(), drawn, 0.2) << n;
    // The rows on either side of the drag must stay untouched.
    EXPECT_DOUBLE_EQ(page.notes[19]->get_cents(), 0.0);
    EXPECT_DOUBLE_EQ(page.notes[61]->get_cents(), 0.0);
    pass_upload_delay(p);
    // All 41 changed rows fall within one delay and must share a single dump rather than send one
    // each.
    EXPECT_EQ(dumps_sent(p).size(), 1u);
}

TEST(TuningProgram, TheDiscardQuestionGuardsTheEditedTable)
{
    Program p(tuning_edition());
    auto& page = open_tuning_page(p);
    auto& box = page.notes[61]->offset_box;
    p.double_click(box); // resets to 0: no change
    EXPECT_FALSE(p.engine().live_tuning_table.modified);
    const auto centre = box.getLocalBounds().getCentre();
    p.drag(box, centre, centre - juce::Point<int>(0, 20));
    ASSERT_TRUE(p.engine().live_tuning_table.modified);

    // Cancel: the slot and the edit stay.
    p.dialogs().push_button(1);
    p.click(page_button(p, "+"));
    ASSERT_TRUE(p.wait_until([&p] { return p.dialogs().count(Kind::ask) == 1; }));
    // Lets the answer take effect before the checks; otherwise "nothing changed" could pass merely
    // because the reply had not been handled yet.
    tonvane_test::drain_messages();
    auto* asked = p.dialogs().last();
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->title, "Discard Changes - Tuning");
    EXPECT_EQ(asked->message, "Changes made to this patch will be discarded if you continue");
    EXPECT_EQ(asked->buttons, (juce::StringArray{ "Ok", "Cancel", "Don't show this again" }));
    EXPECT_EQ(page.presets_ui->current_index.load(), 0);
    EXPECT_NE(page.notes[61]->fine, 0);

    // "Don't show this again": the next slot loads and the question is not asked again.
    p.dialogs().push_button(2);
    p.click(page_button(p, "+"));
    ASSERT_TRUE(p.wait_until([&page] { return page.presets_ui->current_index.load() == 1; }));
    tonvane_test::drain_messages();
    EXPECT_TRUE(p.state().get_setting_bool(nep_gui::Presets_UI::ignore_discard_setting, false));
    // Loading a slot replaces the live table, so the edit is gone and the table counts as
    // unmodified again.
    EXPECT_FALSE(p.engine().live_tuning_table.modified);
    EXPECT_EQ(page.notes[61]->fine, 0);
    p.drag(box, centre, centre - juce::Point<int>(0, 20));
    p.click(page_button(p, "+"));
    ASSERT_TRUE(p.wait_until([&page] { return page.presets_ui->current_index.load() == 2; }));
    // The table was edited again before this last step, yet the count stays at the two earlier
    // questions, and the slot moved on without a queued answer.
    EXPECT_EQ(p.dialogs().count(Kind::ask), 2);
}

TEST(TuningProgram, FilesFromTheLoadAndSaveMenus)
{
    Program p(tuning_edition());
    auto& page = open_tuning_page(p);
    juce::TemporaryFile temp;
    // The temporary file lends its unused path, at which a folder is made instead.
    const auto folder = temp.getFile();
    folder.createDirectory();
    // The first pitch sets note 61, whose equal-tempered place is 100 cents above note 60. 150
    // cents leaves 50 over, and 0.5 * 256 gives the fine value 128 awaited below.
    folder.getChildFile("1 first.scl").replaceWithText(tonvane_test::twelve_pitch_scale(150.0, 200.0));

    // A folder whose first file goes to the selected slot 1: the live table follows it.
    p.dialogs().push_files({ folder });
    p.dialogs().push_button(0);
    p.click(page_button(p, "Load"));
    ASSERT_TRUE(p.menu_open());
    EXPECT_TRUE(p.choose("Load Folder..."));
    ASSERT_TRUE(p.wait_until([&page] { return page.notes[61]->fine == 128; }));
    tonvane_test::drain_messages();
    EXPECT_EQ(p.engine().live_tuning_table.entries[61].fine, 128);
    // The folder fills the slots themselves, so the live table equals its slot and is unmodified.
    // "Load Table..." further down writes into the rows instead, which counts as an edit and sets
    // the flag.
    EXPECT_FALSE(p.engine().live_tuning_table.modified);
    EXPECT_EQ(page.presets_ui->get_current_name(), "1 first");
    EXPECT_EQ(p.dialogs().count(Kind::message), 0); // nothing skipped or failed: no report

    // One table into the rows.
    const auto scale = folder.getChildFile("Second.scl");
    scale.replaceWithText(tonvane_test::twelve_pitch_scale(120.0, 200.0));
    p.dialogs().push_files({ scale });
    p.click(page_button(p, "Load"));
    ASSERT_TRUE(p.menu_open());
    EXPECT_TRUE(p.choose("Load Table..."));
    // 120 cents is 20 above the semitone, and 0.2 * 256 = 51.2 rounds to 51.
    ASSERT_TRUE(p.wait_until([&page] { return page.notes[61]->fine == 51; }));
    EXPECT_TRUE(p.engine().live_tuning_table.modified);
    EXPECT_EQ(page.presets_ui->get_current_name(), "Second");

    // Saved as a Scala scale.
    const auto saved = folder.getChildFile("saved.scl");
    p.dialogs().push_files({ saved });
    p.click(page_button(p, "Save"));
    ASSERT_TRUE(p.menu_open());
    EXPECT_TRUE(p.choose("Save Scala (.scl)..."));
    ASSERT_TRUE(p.wait_until([&saved] { return saved.existsAsFile(); }));
    // The scale is written from the rounded table, not from the loaded file: 100 + 51 * 100 / 256
    // = 119.921875, printed as 119.92188. The description line carries the table's name, "Second",
    // and not the name of the saved file.
    EXPECT_TRUE(
        saved.loadFileAsString().startsWith("! saved.scl\r\n!\r\nSecond\r\n 12\r\n!\r\n 119.92188\r\n"));
}

TEST(TuningProgram, EachTableFileTheSaveMenuWritesLoadsBackThroughLoadTable)
{
    auto options = tuning_edition();
    // Turns the discard question off beforehand, so that loading over edited rows again and again
    // needs no queued answers.
    options.settings = { { nep_gui::Presets_UI::ignore_discard_setting, true } };
    Program p(options);
    auto& page = open_tuning_page(p);
    juce::TemporaryFile temp;
    const auto folder = temp.getFile();
    folder.createDirectory();
    // A failed ASSERT in here leaves the lambda and not the test; the waits that follow each call
    // then report the missing result.
    auto load_table = [&](const juce::File& file) {
        p.dialogs().push_files({ file });
        p.click(page_button(p, "Load"));
        ASSERT_TRUE(p.menu_open());
        ASSERT_TRUE(p.choose(nep_gui::Tuning::load_table_item));
        p.settle();
    };
    const auto scale = folder.getChildFile("Source.scl");
    ASSERT_TRUE(scale.replaceWithText(tonvane_test::twelve_pitch_scale(120.0, 200.0)));
    load_table(scale);
    ASSERT_TRUE(p.wait_until([&page] { return page.notes[61]->fine == 51; }));

    // One case per saver: the menu item, the name typed without an extension, and the file that
    // must appear, which shows that the saver adds its own extension.
    struct Case
    {
        const char* item;
        const char* typed;
        const char* file;
    } cases[] = {
        { "Save Table...", "table", "table.xml" },
        { nep_gui::Tuning::save_scala_item, "scale", "scale.scl" },
        { nep_gui::Tuning::save_sysex_item, "dump", "dump.syx" },
    };
    for (const auto& c : cases)
    {
        p.dialogs().push_files({ folder.getChildFile(c.typed) });
        p.click(page_button(p, "Save"));
        ASSERT_TRUE(p.menu_open());
        ASSERT_TRUE(p.choose(c.item)) << c.item;
        ASSERT_TRUE(p.wait_until([&] { return folder.getChildFile(c.file).existsAsFile(); })) << c.file;
    }

    const auto other = folder.getChildFile("Other.scl");
    ASSERT_TRUE(other.replaceWithText(tonvane_test::twelve_pitch_scale(150.0, 200.0)));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        // The rows are first moved to another tuning, 128. Without this they would still hold 51
        // from before, and a load that did nothing would pass.
        load_table(other);
        ASSERT_TRUE(p.wait_until([&page] { return page.notes[61]->fine == 128; }));
        const auto file = folder.getChildFile(c.file);
        load_table(file);
        // Requests pile up over the whole test, so the loop keeps the last file chooser, the one
        // just opened. Its patterns must admit the saved file, or a user could not pick it there.
        const tonvane_test::ScriptedDialogs::Request* asked = nullptr;
        for (auto& r : p.dialogs().requests())
            if (r.kind == Kind::choose_files)
                asked = &r;
        ASSERT_NE(asked, nullptr);
        EXPECT_TRUE(juce::WildcardFileFilter(asked->file_request.patterns, "*", "").isFileSuitable(file))
            << asked->file_request.patterns;
        // No format may lose precision: 51 steps are 51 * 64 = 3264 in the dump's 14 bits, and
        // 119.92188 cents in the scale rounds back to 51.
        ASSERT_TRUE(p.wait_until([&page] { return page.notes[61]->fine == 51; }));
    }
    // Only the XML saver says that it saved; no load reported a fault.
    juce::StringArray said;
    for (auto& r : p.dialogs().requests())
        if (r.kind == Kind::message)
            said.add(r.message);
    EXPECT_EQ(said, juce::StringArray{ "Saved table.xml successfully" });
}

TEST(TuningProgram, LoadTableRefusesABareByteOrderMarkAndPitchesTooLargeWithAMessage)
{
    auto options = tuning_edition();
    options.settings = { { nep_gui::Presets_UI::ignore_discard_setting, true } };
    Program p(options);
    auto& page = open_tuning_page(p);
    juce::TemporaryFile temp;
    const auto folder = temp.getFile();
    folder.createDirectory();
    const char mark[] = { '\xEF', '\xBB', '\xBF' };
    const auto bare = folder.getChildFile("Bare.scl");
    ASSERT_TRUE(bare.replaceWithData(mark, sizeof(mark)));
    const auto scale = folder.getChildFile("Scale.scl");
    ASSERT_TRUE(scale.replaceWithText(tonvane_test::twelve_pitch_scale(120.0, 200.0)));
    const auto bare_map = folder.getChildFile("Bare.kbm");
    ASSERT_TRUE(bare_map.replaceWithData(mark, sizeof(mark)));
    const auto huge = folder.getChildFile("Huge.scl");
    // The decimal point makes this a pitch in cents. 1.0e308 still fits in a double, so the number
    // can be read and the refusal concerns its size.
    ASSERT_TRUE(huge.replaceWithText("! Huge.scl\nHuge\n 1\n 1.0e308\n"));

    const struct
    {
        juce::Array<juce::File> chosen;
        const char* message;
    } cases[] = {
        { { bare }, "Bare.scl: expected -1 pitches, found 0" },
        { { scale, bare_map }, "Bare.kbm: expected at least 7 values, found 0" },
        { { huge }, "Huge.scl: pitches too large for a tuning table" },
    };
    const int fine = page.notes[61]->fine;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message);
        p.dialogs().push_files(c.chosen);
        p.click(page_button(p, "Load"));
        ASSERT_TRUE(p.menu_open());
        ASSERT_TRUE(p.choose(nep_gui::Tuning::load_table_item));
        ASSERT_TRUE(p.wait_until(
            [&] { return p.dialogs().last() != nullptr && p.dialogs().last()->kind == Kind::message; }));
        EXPECT_EQ(p.dialogs().last()->title, "Load Table");
        EXPECT_EQ(p.dialogs().last()->message, c.message);
        // Nothing changed: the rows, the table and the name the panel shows.
        EXPECT_EQ(page.notes[61]->fine, fine);
        EXPECT_FALSE(p.engine().live_tuning_table.modified);
        EXPECT_NE(page.presets_ui->get_current_name(), juce::File(c.chosen[0]).getFileNameWithoutExtension());
        // Forgets this case's message, since the wait at the start of the next case would
        // otherwise be met by it at once.
        p.dialogs().clear();
    }
}
