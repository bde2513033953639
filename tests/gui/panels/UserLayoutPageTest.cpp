// The user layout page over a test engine on fake devices: editing a page through its cells,
// snapshots stored through the name prompt and recalled as MIDI, Clear and Paste behind their
// questions, and the edit view's halves.
#include "gui/panels/UserLayoutPage.h"

#include "app/AppState.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameter.h"
#include "support/DeridAppStart.h"
#include "support/HexBytes.h"
#include "support/MessageLoop.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHome.h"
#include "support/WiredEngine.h"

#include <gtest/gtest.h>

using nep_gui::CustomLayout;
using nep_midi::UserLayout;
using tonvane_test::ScriptedDialogs;

namespace
{
// Defaults to display mode 0 and the full range 0 to 127, so a test names only the parameter when
// the rest doesn't matter.
UserLayout::LayoutEntry cell(int param, int display = 0, int min = 0, int max = 127)
{
    UserLayout::LayoutEntry e;
    e.param = param;
    e.display = display;
    e.min = min;
    e.max = max;
    return e;
}

/** A page over three vertical-slider parameters on CC 7, 8 and 9, with its settings in a
    properties file that only explicit saves write. */
struct Page_Rig
{
    Page_Rig()
    {
        file.deleteFile();
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        options.millisecondsBeforeSaving = 60000;
        props = std::make_unique<juce::PropertiesFile>(file, options);
        // The settings are attached before the layout and the page are built, so whatever those
        // two read comes from the emptied file and not from an earlier test.
        w.fixture.state.load_settings(props.get());
        for (int i = 0; i < 3; ++i)
            p[i] = w.add("/layout/p" + juce::String(i), [i](nep_midi::Parameter& q) {
                q.cc = 7 + i;
                q.max = 127;
                q.control_type = nep_midi::Control_Type::vertical_slider;
                q.display_name = "P" + juce::String(i);
            });
        layout = std::make_unique<UserLayout>(&w.fixture.state);
        // There is no application object here: the page gets the engine directly. The last test
        // covers a page built with an application.
        page = std::make_unique<CustomLayout>(nullptr, *layout, false, w.engine);
        page->setBounds(0, 0, 1000, 600);
    }

    // The page is destroyed while the state still has its settings; only then is the state's
    // pointer to them cleared, before the properties object itself goes.
    ~Page_Rig()
    {
        page.reset();
        w.fixture.state.load_settings(nullptr);
    }

    // Opens the file afresh instead of asking props, so the result is what has reached the disk
    // and not a value still waiting in memory.
    juce::String stored(const juce::String& key) const
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        return juce::PropertiesFile(file, options).getValue(key);
    }

    // The result is an index into the chooser's list and can go straight to choose_index. Entry 0
    // is "None", so a listed parameter is at 1 or above; -1 means it isn't listed.
    int position(int i) const { return page->app_params[CustomLayout::instance_key].indexOf(p[i]); }

    /** Runs the scripted answer of the last prompt. */
    void answer()
    {
        // The prompt opens and is answered through the message loop. Once the script is used up,
        // the remaining messages are run too, so the effects of the answer are in place before the
        // test looks.
        ASSERT_TRUE(tonvane_test::run_messages_until([&] { return dialogs.pending() == 0; }));
        tonvane_test::drain_messages();
    }

    // Members are destroyed in reverse order, so this order matters: the layout is built on the
    // state inside w, the page on the layout, and the scripted dialogs outlive them all.
    ScriptedDialogs dialogs;
    juce::File file = tonvane_test::TestHome::current()->folder().getChildFile("layout-page.properties");
    std::unique_ptr<juce::PropertiesFile> props;
    tonvane_test::WiredEngine w;
    nep_midi::Parameter* p[3]{};
    std::unique_ptr<UserLayout> layout;
    std::unique_ptr<CustomLayout> page;
};
} // namespace

TEST(UserLayoutPage, EditingThroughTheCellsWritesThePage)
{
    Page_Rig r;
    auto& page = *r.page;
    // One chooser exists for each cell of the largest grid, 12 columns by 8 rows, whatever grid is
    // in use; smaller grids only hide the rest.
    ASSERT_EQ(page.param_combos.size(), 96);
    // Both size choosers begin at 2, so item i means i + 2: 11 items give 2 to 12 columns, and row
    // item 6 reads "8".
    EXPECT_EQ(page.cols_combo.getNumItems(), 11);
    EXPECT_EQ(page.rows_combo.getItemText(6), "8");

    page.selector_pressed(&page.edit_button);
    ASSERT_TRUE(page.edit_mode);
    EXPECT_TRUE(page.cols_combo.isVisible());
    page.cols_combo.choose_index(0);
    page.rows_combo.choose_index(0);
    // Item 0 in both choosers gives a grid of 2 by 2, so cells 0 to 3 show and cell 4 is the first
    // hidden one.
    EXPECT_EQ(page.cols, 2);
    EXPECT_EQ(page.rows, 2);
    EXPECT_TRUE(page.param_combos[3]->isVisible());
    EXPECT_FALSE(page.param_combos[4]->isVisible());

    // Choosing a vertical slider proposes "Vertical" and the parameter's whole range.
    page.param_combos[0]->choose_index(r.position(1));
    tonvane_test::drain_messages();
    EXPECT_EQ(page.display_combos[0]->getText(), "Vertical");
    EXPECT_TRUE(page.min_sliders[0]->isEnabled());
    EXPECT_EQ(page.max_sliders[0]->getValue(), 127.0);

    // Min raised above max drags max along; max lowered below min drags min.
    page.max_sliders[0]->setValue(40, juce::sendNotificationSync);
    // The maximum is 40 here, so a minimum of 60 makes the range 60 to 60. Lowering the maximum to
    // 10 makes it 10 to 10, and the final 90 leaves 10 to 90, the range saved below. The
    // synchronous notification lets each check follow at once.
    page.min_sliders[0]->setValue(60, juce::sendNotificationSync);
    EXPECT_EQ(page.max_sliders[0]->getValue(), 60.0);
    page.max_sliders[0]->setValue(10, juce::sendNotificationSync);
    EXPECT_EQ(page.min_sliders[0]->getValue(), 10.0);
    page.max_sliders[0]->setValue(90, juce::sendNotificationSync);

    // "None" disables the cell and keeps its values.
    page.param_combos[1]->choose_index(r.position(2));
    // A parameter is chosen first so that "None" has something to take away; the cell is then
    // saved as -1.
    page.param_combos[1]->choose_index(0);
    EXPECT_FALSE(page.display_combos[1]->isEnabled());
    EXPECT_FALSE(page.max_sliders[1]->isEnabled());

    page.selector_pressed(&page.edit_button);
    EXPECT_FALSE(page.edit_mode);
    // The saved text is columns, rows, then one entry for each cell of the 2 by 2 grid: parameter
    // index, display mode, minimum and maximum joined by colons, or -1 for a cell without a
    // parameter. Cells outside the grid aren't written.
    EXPECT_EQ(r.stored("layout_0"), "2,2," + juce::String(r.p[1]->index) + ":1:10:90,-1,-1,-1");
    // The page is no longer shown as empty.
    EXPECT_EQ(page.page_selector.get_items()[0], "Page 1");
    // Square brackets mark a page with no cells in use; page 1 has lost its pair because it now
    // holds a parameter.
    EXPECT_EQ(page.page_selector.get_items()[1], "[Page 2]");

    // The view shows the cell's parameter, its travel narrowed to the cell's range.
    ASSERT_EQ(page.m_section_controls.size(), 4);
    // Controls are stored by cell number, so slot 0 belongs to cell 0.
    auto* control = dynamic_cast<nep_gui::LabelSlider*>(page.m_section_controls[0]);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->isVisible());
    EXPECT_EQ(control->m_slider.getMinimum(), 10.0);
    EXPECT_EQ(control->m_slider.getMaximum(), 90.0);
    EXPECT_EQ(control->m_slider.getSliderStyle(), juce::Slider::LinearVertical);
    // A cell without a parameter keeps a null slot, so later controls stay at their cell numbers.
    // Code walking this list has to test for null.
    EXPECT_EQ(page.m_section_controls[1], nullptr);
}

TEST(UserLayoutPage, UnknownParameterKeepsItsPlaceAndCellsAreReused)
{
    Page_Rig r;
    auto& page = *r.page;
    // Five cells are given for a grid of 6 by 5. Index 999 belongs to no parameter, and the last
    // cell repeats the first parameter with display mode 5.
    r.layout->save_page(
        0, 6, 5,
        { cell(r.p[0]->index), cell(r.p[1]->index), cell(r.p[2]->index), cell(999), cell(r.p[0]->index, 5) });
    page.set_page(0);
    // There is a slot for each of the 6 * 5 = 30 cells, not just for the five that were passed.
    ASSERT_EQ(page.m_section_controls.size(), 30);
    EXPECT_EQ(page.m_section_controls[3], nullptr);
    EXPECT_EQ(page.m_params[4], r.p[0]);
    // The chooser shows an unknown parameter as "None", item 0.
    EXPECT_EQ(page.param_combos[3]->getSelectedItemIndex(), 0);
    // Cell 4 is laid out in the fifth column, not moved into the empty place.
    ASSERT_NE(page.m_section_controls[4], nullptr);
    EXPECT_GT(page.m_section_controls[4]->getX(), page.m_section_controls[2]->getRight());
    // Any display mode but 1 and 2 shows a knob.
    auto* knob = dynamic_cast<nep_gui::LabelSlider*>(page.m_section_controls[4]);
    ASSERT_NE(knob, nullptr);
    // The parameter's own kind is a vertical slider, so the knob comes from the cell's display
    // mode, which takes precedence.
    EXPECT_EQ(knob->m_slider.getSliderStyle(), juce::Slider::RotaryVerticalDrag);

    // A change notification rebuilds nothing when the parameter list is the same.
    auto* first = page.param_combos[0];
    page.changeListenerCallback(nullptr);
    // The same pointer means the widget itself was kept, not replaced by one with equal contents.
    EXPECT_EQ(page.param_combos[0], first);
    EXPECT_EQ(page.param_combos.size(), 96);
}

TEST(UserLayoutPage, SnapshotsAreStoredThroughThePromptAndRecalledOnce)
{
    Page_Rig r;
    auto& page = *r.page;
    r.layout->save_page(0, 2, 2, { cell(r.p[0]->index), cell(r.p[1]->index) });
    page.set_page(0);
    r.p[0]->set_val(10, false);
    r.p[1]->set_val(20, false);

    // No snapshot selected: no prompt.
    page.rename(true);
    EXPECT_EQ(r.dialogs.requests().size(), 0u);

    page.snapshot_selector.set_selected_item_index(0, false);
    // Answers are queued before the prompt opens. The number is the position in the button list: 0
    // is Store, 1 Cancel and 2 Clear.
    r.dialogs.push_texts(1, { "Ignored" }); // Cancel
    page.rename(true);
    r.answer();
    ASSERT_NE(r.dialogs.last(), nullptr);
    EXPECT_EQ(r.dialogs.last()->title, "Snapshot");
    EXPECT_EQ(r.dialogs.last()->message, "Please enter snapshot name");
    EXPECT_EQ(r.dialogs.last()->buttons, (juce::StringArray{ "Store", "Cancel", "Clear" }));
    EXPECT_EQ(r.dialogs.last()->fields[0].initial, "Snapshot 1");
    // Cancel stores nothing, even though a name had been typed.
    EXPECT_TRUE(r.layout->pages.getReference(0).snapshots[0]->is_empty());

    // The name contains a comma and a colon, the separators of the saved snapshot values, to show
    // that it survives them.
    r.dialogs.push_texts(0, { "Warm, low: 1" });
    page.rename(true);
    r.answer();
    auto& snap = *r.layout->pages.getReference(0).snapshots[0];
    EXPECT_EQ(snap.name, "Warm, low: 1");
    // The keys are taken from the layout's own function, so the check below doesn't depend on how
    // a key is written.
    const auto k0 = UserLayout::snapshot_key({}, r.p[0]->index),
               k1 = UserLayout::snapshot_key({}, r.p[1]->index);
    // The snapshot holds the values at the moment of storing, 10 and 20, as key:value pairs
    // separated by commas. The name isn't part of this entry.
    EXPECT_EQ(r.stored("layout_snapshot_0_0"), k0 + ":10," + k1 + ":20");
    EXPECT_EQ(page.snapshot_selector.get_items()[0], "Warm, low: 1");

    // Recall: each value goes out once.
    r.p[0]->set_val(50, false);
    r.p[1]->set_val(60, false);
    r.w.engine->clear_curr_cc_vals(0);
    // The record is emptied after the values were moved to 50 and 60, so it ends up with the
    // recall's messages alone.
    r.w.clear();
    page.selection_clicked(&page.snapshot_selector, 0, {}, 0);
    EXPECT_EQ(r.p[0]->get_current_val(), 10);
    EXPECT_EQ(r.p[1]->get_current_val(), 20);
    // B0 is a control change on channel 1: controller 7 gets 0A, which is 10, and controller 8
    // gets 14, which is 20. A value sent twice would lengthen the list.
    EXPECT_EQ(r.w.sent(), tonvane_test::hex_bytes("B0 07 0A B0 08 14"));
    EXPECT_EQ(page.rename_index, 0);

    // A long press on a snapshot cell opens the same prompt.
    auto* press = page.snapshot_selector.get_options().long_press_listener;
    ASSERT_NE(press, nullptr);
    // This prompt is cancelled, so the stored snapshot is still there for the Clear step that
    // follows.
    r.dialogs.push_texts(1, {});
    press->long_press_clicked(page.snapshot_selector.get_cell(0));
    r.answer();
    EXPECT_EQ(r.dialogs.last()->title, "Snapshot");

    // "Clear" renames and empties it.
    r.dialogs.push_texts(2, { "whatever" });
    page.rename(true);
    r.answer();
    // Clear ignores the typed text and restores the default name, which counts from 1.
    EXPECT_EQ(snap.name, "Snapshot 1");
    EXPECT_TRUE(snap.is_empty());
    EXPECT_EQ(r.stored("layout_snapshot_0_0"), "");
}

TEST(UserLayoutPage, ClearAndPasteActOnlyOnOk)
{
    Page_Rig r;
    auto& page = *r.page;
    // The page gets cells, a name and a snapshot value, so the test can tell which of them Clear
    // removes and which it keeps.
    r.layout->save_page(0, 3, 2, { cell(r.p[0]->index), cell(r.p[1]->index) });
    r.layout->pages.getReference(0).name = "Mine";
    r.layout->pages.getReference(0).snapshots[1]->values[":1"] = 5;
    page.set_page(0);

    // Copy page 0, then paste onto page 2.
    page.buttonClicked(&page.copy_button);
    EXPECT_TRUE(page.paste_button.isEnabled());
    // The copy stays available when another page is shown, which is what makes pasting from page
    // to page possible.
    page.set_page(2);
    r.dialogs.push_button(1);
    page.buttonClicked(&page.paste_button);
    r.answer();
    EXPECT_EQ(r.dialogs.last()->title, "Paste User Layout");
    EXPECT_EQ(r.dialogs.last()->buttons, (juce::StringArray{ "Ok", "Cancel" }));
    // Button 1 is Cancel, so the target page is still empty and the same paste can be tried again
    // with Ok.
    EXPECT_TRUE(r.layout->pages.getReference(2).is_empty());
    r.dialogs.push_button(0);
    page.buttonClicked(&page.paste_button);
    r.answer();
    EXPECT_EQ(r.layout->pages.getReference(2).cells, r.layout->pages.getReference(0).cells);
    // The view follows the paste at once: the shown page's parameters already come from the pasted
    // cells.
    EXPECT_EQ(page.m_params[1], r.p[1]);
    // The pasted snapshots are the page's own.
    r.layout->pages.getReference(2).snapshots[1]->values[":1"] = 9;
    // Snapshots are reached through pointers, so a paste has to copy what they point to. With
    // shared snapshots, the 9 written to page 2 would show up here in place of 5.
    EXPECT_EQ(r.layout->pages.getReference(0).snapshots[1]->values.at(":1"), 5);

    // Clear: Cancel keeps the cells; Ok empties them and keeps name, grid and snapshots.
    page.set_page(0);
    r.dialogs.push_button(1);
    page.buttonClicked(&page.clear_button);
    r.answer();
    EXPECT_EQ(r.dialogs.last()->title, "Clear User Layout");
    EXPECT_EQ(r.dialogs.last()->message, "This will clear this layout - this operation cannot be undone");
    EXPECT_FALSE(r.layout->pages.getReference(0).is_empty());
    r.dialogs.push_button(0);
    page.buttonClicked(&page.clear_button);
    r.answer();
    const auto& cleared = r.layout->pages.getReference(0);
    EXPECT_TRUE(cleared.is_empty());
    // Clearing empties the cells but keeps all 96 places, far more than the 3 * 2 grid shows.
    // Whether a page is empty therefore depends on the contents of its cells, not on the length of
    // the list.
    EXPECT_EQ(cleared.cells.size(), 96);
    EXPECT_EQ(cleared.name, "Mine");
    EXPECT_EQ(cleared.cols, 3);
    EXPECT_EQ(cleared.snapshots[1]->values.at(":1"), 5);
}

TEST(UserLayoutPage, WideEditGridShowsHalves)
{
    Page_Rig r;
    auto& page = *r.page;
    page.selector_pressed(&page.edit_button);
    page.cols_combo.choose_index(10); // 12 columns
    EXPECT_TRUE(page.half_button.isEnabled());
    // The button names the half it leads to, not the one on show: it reads "Page 2" while columns
    // 1 to 6 are visible.
    EXPECT_EQ(page.half_button.getButtonText(), "Page 2");
    // Each of the twelve columns has a label, six to a half: indices 0 to 5 belong to the first
    // half and 6 to 11 to the second.
    ASSERT_EQ(page.column_labels.size(), 12);
    EXPECT_TRUE(page.column_labels[5]->isVisible());
    EXPECT_FALSE(page.column_labels[6]->isVisible());
    EXPECT_TRUE(page.param_combos[0]->isVisible());
    EXPECT_FALSE(page.param_combos[6]->isVisible());

    page.half_button.triggerClick();
    // The click is only posted by triggerClick, so the switch happens while the messages run.
    tonvane_test::drain_messages();
    EXPECT_EQ(page.half_button.getButtonText(), "Page 1");
    EXPECT_EQ(page.edit_half, 1);
    EXPECT_FALSE(page.param_combos[0]->isVisible());
    // Cell 11 is the last column of the first row, so it belongs to the second half.
    ASSERT_TRUE(page.param_combos[11]->isVisible());
    // A cell first shown now has the whole parameter list.
    EXPECT_EQ(page.param_combos[11]->getNumItems(), page.app_params[CustomLayout::instance_key].size());
    // Labels count from 1, so index 6 reads "7".
    EXPECT_EQ(page.column_labels[6]->getText(), "7");
    // Six choosers share the width: (1000 - 18) / 6 is 163 in whole pixels. Dividing by all twelve
    // columns would leave each about half of that.
    EXPECT_LE(page.param_combos[6]->getWidth(), (1000 - 18) / 6);

    // Fewer than 7 columns: the first columns again, no halves.
    page.cols_combo.choose_index(4);
    // Item 4 means 6 columns, which fit without halves. The page was on its second half, so it
    // also has to return to the first, or the cells in use would stay hidden.
    EXPECT_FALSE(page.half_button.isEnabled());
    EXPECT_TRUE(page.param_combos[0]->isVisible());
    EXPECT_TRUE(page.column_labels.isEmpty());

    // View with one visible bar at most: no selectors, the grid reaches the bottom edge.
    page.selector_pressed(&page.edit_button);
    EXPECT_FALSE(page.page_selector.isVisible());
    EXPECT_FALSE(page.snapshot_selector.isVisible());
}

TEST(UserLayoutPage, CellsOfferOnlyParametersALiveControlCanShow)
{
    Page_Rig r;
    // One case: how to set the parameter up, and the text under which the chooser should list it.
    // When display is null, the parameter keeps the display name it was created with.
    struct Row
    {
        const char* path;
        std::function<void(nep_midi::Parameter&)> setup;
        const char* listed_as; // null: left out
        const char* display = nullptr;
    };
    // Each row expected to be left out has a CC number, so a missing CC can't be what excludes it.
    // The two rows without a CC are both listed. The first row also shows that a line break in a
    // display name becomes a space.
    const Row rows[] = {
        { "/t/knob",
          [](auto& q) {
              q.control_type = nep_midi::Control_Type::knob;
              q.cc = 20;
          },
          "Two Lines", "Two\nLines" },
        { "/t/nocc", [](auto& q) { q.control_type = nep_midi::Control_Type::horizontal_slider; }, "[Free]", "Free" },
        { "/t/plain",
          [](auto& q) {
              // This row and the next three differ in control kind: plain slider, radio, label and
              // note slider are each refused although they have a CC.
              q.control_type = nep_midi::Control_Type::plain_slider;
              q.cc = 21;
          },
          nullptr },
        { "/t/radio",
          [](auto& q) {
              q.control_type = nep_midi::Control_Type::radio;
              q.cc = 22;
          },
          nullptr },
        { "/t/label",
          [](auto& q) {
              q.control_type = nep_midi::Control_Type::label;
              q.cc = 23;
          },
          nullptr },
        { "/t/note",
          [](auto& q) {
              q.control_type = nep_midi::Control_Type::note_slider;
              q.cc = 24;
          },
          nullptr },
        { "/t/unmenued",
          [](auto& q) {
              // This flag and the two in the following rows, xy_mappable and may_vary, each keep a
              // parameter out on their own.
              q.in_param_menus = false;
              q.cc = 25;
          },
          nullptr },
        { "/t/unmapped",
          [](auto& q) {
              q.xy_mappable = false;
              q.cc = 26;
          },
          nullptr },
        { "/t/excluded",
          [](auto& q) {
              q.may_vary = false;
              q.cc = 27;
          },
          nullptr },
        { "/t/name",
          [](auto& q) {
              // Parameters holding a patch name or text are left out because of their value type.
              q.value_type = nep_midi::Value_Type::patch_name;
              q.cc = 28;
          },
          nullptr },
        { "/t/text",
          [](auto& q) {
              q.value_type = nep_midi::Value_Type::text;
              q.cc = 29;
          },
          nullptr },
        { "/t/nobracket",
          [](auto& q) {
              // Without a CC the name would normally be put in square brackets, as "[Free]" is
              // above; this flag turns that off and the name stays plain.
              q.control_type = nep_midi::Control_Type::toggle;
              q.bracket_if_no_cc = false;
          },
          "Bare", "Bare" },
    };
    juce::Array<nep_midi::Parameter*> added;
    for (auto& row : rows)
    {
        added.add(r.w.add(row.path, row.setup));
        if (row.display != nullptr)
            added.getLast()->display_name = row.display;
    }

    juce::Array<nep_midi::Parameter*> list;
    // The names are returned and the parameters go into list, in the same order, so one index
    // serves both. Entry 0 is "None" and has a null parameter, which callers have to expect.
    const auto names = r.page->get_params(r.w.engine, list);
    ASSERT_EQ(names.size(), list.size());
    EXPECT_EQ(names[0], "None");
    EXPECT_EQ(list[0], nullptr);
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        // Adds the parameter's path to a failure message, since all rows share the same checks.
        SCOPED_TRACE(rows[i].path);
        const int at = list.indexOf(added[(int) i]);
        if (rows[i].listed_as == nullptr)
            EXPECT_EQ(at, -1);
        else
        {
            // Position 0 is taken by "None", so a real entry has to come after it.
            ASSERT_GT(at, 0);
            EXPECT_EQ(names[at], rows[i].listed_as);
        }
    }
}

TEST(UserLayoutPage, AToggleCellTakesItsRangeButStaysDisabled)
{
    Page_Rig r;
    auto* toggle = r.w.add("/t/toggle", [](nep_midi::Parameter& q) {
        q.control_type = nep_midi::Control_Type::toggle;
        q.cc = 30;
        q.min = 0;
        q.max = 1;
    });
    // The parameter was added after the page was built, so the page learns of it through this
    // callback. Calling it directly takes the place of a change notification.
    r.page->changeListenerCallback(nullptr);
    auto& page = *r.page;
    const int j = page.app_params[CustomLayout::instance_key].indexOf(toggle);
    ASSERT_GT(j, 0);
    page.param_combos[2]->choose_index(j);
    // The cell takes the toggle's own range, 0 to 1, in place of a slider's 0 to 127.
    EXPECT_EQ(page.max_sliders[2]->getMaximum(), 1.0);
    EXPECT_EQ(page.max_sliders[2]->getValue(), 1.0);
    // A toggle has neither a display mode nor a travel to choose, so these controls stay disabled
    // even though the range is filled in.
    EXPECT_FALSE(page.display_combos[2]->isEnabled());
    EXPECT_FALSE(page.min_sliders[2]->isEnabled());
    // Later choosers of the app take the width the first one measured.
    EXPECT_GT(page.app_grid_width[CustomLayout::instance_key], 0);
    EXPECT_EQ(page.param_combos[95]->options.item_width, page.app_grid_width[CustomLayout::instance_key]);
    // The new parameter reached every existing chooser without new widgets.
    EXPECT_EQ(page.param_combos[0]->getNumItems(), page.app_params[CustomLayout::instance_key].size());
}

TEST(UserLayoutPage, PhoneFormHasSmallerLimits)
{
    // The flag is static and shared by the whole test program, so its old value is kept and put
    // back for the tests that follow.
    const bool previous = nep_app::AppState::m_phone;
    // Has to be set before the rig is built, because the page creates its choosers and cells to
    // the limits in force at that time.
    nep_app::AppState::m_phone = true;
    {
        Page_Rig r;
        EXPECT_EQ(r.page->cols_combo.getNumItems(), 3);
        EXPECT_EQ(r.page->cols_combo.getItemText(2), "4");
        EXPECT_EQ(r.page->rows_combo.getNumItems(), 2);
        // The limits are 4 columns and 3 rows, which makes 4 * 3 = 12 cells instead of 96. The
        // page also starts at that largest grid.
        EXPECT_EQ(r.page->param_combos.size(), 12);
        EXPECT_EQ(r.page->cols, 4);
        EXPECT_EQ(r.page->rows, 3);
    }
    nep_app::AppState::m_phone = previous;
}

TEST(UserLayoutPage, SelectorRowButtonsAndTheirSettings)
{
    Page_Rig r;
    auto& page = *r.page;
    nep_gui::Selector_Base row(juce::Colours::black);
    // The page puts its own buttons into the row it is given, so a button's parent shows whether
    // it was added.
    page.create_selector(row, {}, {}, {}, true);
    EXPECT_EQ(page.edit_button.getParentComponent(), &row);
    EXPECT_EQ(page.pages_button.getParentComponent(), &row);
    EXPECT_EQ(page.snapshots_button.getParentComponent(), &row);
    // No control-all switch and no external app: neither button joins.
    EXPECT_EQ(page.control_all_button.getParentComponent(), nullptr);
    EXPECT_EQ(page.config_button.getParentComponent(), nullptr);

    page.snapshots_button.setToggleState(true, juce::dontSendNotification);
    // The handler reads the button's toggle state, so the state is set quietly first and the press
    // is then reported by hand.
    page.selector_pressed(&page.snapshots_button);
    EXPECT_TRUE(page.snapshot_selector.isVisible());
    // The choice is on disk straight after the press, without waiting for the page to close.
    EXPECT_EQ(r.stored("layout_show_snapshots"), "1");

    // Editing disables the row's other buttons and hides the selectors.
    page.selector_pressed(&page.edit_button);
    EXPECT_FALSE(page.snapshot_selector.isVisible());
    EXPECT_FALSE(page.snapshots_button.isEnabled());
    page.selector_pressed(&page.edit_button);
    EXPECT_TRUE(page.snapshots_button.isEnabled());
    EXPECT_TRUE(page.snapshot_selector.isVisible());
    // The snapshot bar sits at the bottom, above its margin.
    EXPECT_EQ(page.snapshot_selector.getBottom(), 600 - CustomLayout::bar_gap);

    // A new page reads the setting back.
    r.page.reset();
    // The first page is gone by now, so its reference must not be used below. The new layout and
    // page share the old application state and nothing else.
    nep_midi::UserLayout other(&r.w.fixture.state);
    CustomLayout again(nullptr, other, false, r.w.engine);
    EXPECT_TRUE(again.show_snapshots);
    // The page bar was never switched on in this test, so its setting is still off; the two bars
    // are remembered separately.
    EXPECT_FALSE(again.show_pages);
}

TEST(UserLayoutPage, ShiftClickOnAPageRenamesIt)
{
    Page_Rig r;
    auto& page = *r.page;
    r.dialogs.push_texts(0, { "Leads, pads: 2" });
    // Shift turns the click into a rename, but the clicked page is also selected: current_page is
    // 1 afterwards. Item 1 is the second page.
    page.selection_clicked(&page.page_selector, 1, {}, juce::ModifierKeys::shiftModifier);
    r.answer();
    EXPECT_EQ(page.current_page, 1);
    EXPECT_EQ(r.dialogs.last()->title, "User Layout");
    EXPECT_EQ(r.dialogs.last()->message, "Please enter page name");
    EXPECT_EQ(r.dialogs.last()->buttons, (juce::StringArray{ "Ok", "Cancel" }));
    EXPECT_EQ(r.layout->pages.getReference(1).name, "Leads, pads: 2");
    // A name alone doesn't count as content, so the renamed page still has its brackets.
    EXPECT_EQ(page.page_selector.get_items()[1], "[Leads, pads: 2]");

    // The name comes back exactly after a restart.
    nep_midi::UserLayout reread(&r.w.fixture.state);
    reread.init(false, 12, 8);
    EXPECT_EQ(reread.pages.getReference(1).name, "Leads, pads: 2");
    // A page that was never renamed gets its default name, counted from 1.
    EXPECT_EQ(reread.pages.getReference(2).name, "Page 3");
}

TEST(UserLayoutPage, APageWithAnApplicationStartsWithControlAllOff)
{
    auto app = tonvane_test::start_without_processor(true);
    auto* state = app->get_app_state();
    state->add_option_button(CustomLayout::control_all_key, 1);
    // Switched on beforehand, so the 0 found below can only come from building the page.
    state->set_option_button_val(CustomLayout::control_all_key, 1);
    auto* layout = app->get_user_layout();
    ASSERT_NE(layout, nullptr);
    // The layout is the application's own and no engine is passed, unlike in the rig; the page
    // takes its state from the application as well.
    CustomLayout page(app.get(), *layout, true);
    EXPECT_FALSE(page.multi_app);
    EXPECT_EQ(state->get_option_button_val(CustomLayout::control_all_key), 0);
    EXPECT_EQ(page.app_state, state);
    EXPECT_EQ(layout->pages.size(), 6);
}
