// The user layout page over a test engine on fake devices: editing a page through its cells,
// snapshots stored through the name prompt and recalled as MIDI, Clear and Paste behind their
// questions, and the edit view's halves.
#include "gui/panels/UserLayoutPage.h"

#include "app/AppState.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameter.h"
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
        w.fixture.state.load_settings(props.get());
        for (int i = 0; i < 3; ++i)
            p[i] = w.add("/layout/p" + juce::String(i), [i](nep_midi::Parameter& q) {
                q.cc = 7 + i;
                q.max = 127;
                q.control_type = 2;
                q.display_name = "P" + juce::String(i);
            });
        layout = std::make_unique<UserLayout>(&w.fixture.state);
        page = std::make_unique<CustomLayout>(nullptr, *layout, false, w.engine);
        page->setBounds(0, 0, 1000, 600);
    }

    ~Page_Rig()
    {
        page.reset();
        w.fixture.state.load_settings(nullptr);
    }

    juce::String stored(const juce::String& key) const
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        return juce::PropertiesFile(file, options).getValue(key);
    }

    int position(int i) const { return page->app_params[CustomLayout::instance_key].indexOf(p[i]); }

    /** Runs the scripted answer of the last prompt. */
    void answer() { ASSERT_TRUE(tonvane_test::run_messages_until([&] { return dialogs.pending() == 0; })); tonvane_test::drain_messages(); }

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
    ASSERT_EQ(page.param_combos.size(), 96);
    EXPECT_EQ(page.cols_combo.getNumItems(), 11);
    EXPECT_EQ(page.rows_combo.getItemText(6), "8");

    page.selector_pressed(&page.edit_button);
    ASSERT_TRUE(page.edit_mode);
    EXPECT_TRUE(page.cols_combo.isVisible());
    page.cols_combo.choose_index(0);
    page.rows_combo.choose_index(0);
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
    page.min_sliders[0]->setValue(60, juce::sendNotificationSync);
    EXPECT_EQ(page.max_sliders[0]->getValue(), 60.0);
    page.max_sliders[0]->setValue(10, juce::sendNotificationSync);
    EXPECT_EQ(page.min_sliders[0]->getValue(), 10.0);
    page.max_sliders[0]->setValue(90, juce::sendNotificationSync);

    // "None" disables the cell and keeps its values.
    page.param_combos[1]->choose_index(r.position(2));
    page.param_combos[1]->choose_index(0);
    EXPECT_FALSE(page.display_combos[1]->isEnabled());
    EXPECT_FALSE(page.max_sliders[1]->isEnabled());

    page.selector_pressed(&page.edit_button);
    EXPECT_FALSE(page.edit_mode);
    EXPECT_EQ(r.stored("layout_0"), "2,2," + juce::String(r.p[1]->index) + ":1:10:90,-1,-1,-1");

    // The view shows the cell's parameter, its travel narrowed to the cell's range.
    ASSERT_EQ(page.m_section_controls.size(), 4);
    auto* control = dynamic_cast<nep_gui::LabelSlider*>(page.m_section_controls[0]);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->isVisible());
    EXPECT_EQ(control->m_slider.getMinimum(), 10.0);
    EXPECT_EQ(control->m_slider.getMaximum(), 90.0);
    EXPECT_EQ(control->m_slider.getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ(page.m_section_controls[1], nullptr);
}

TEST(UserLayoutPage, UnknownParameterKeepsItsPlaceAndCellsAreReused)
{
    Page_Rig r;
    auto& page = *r.page;
    r.layout->save_page(0, 6, 5, { cell(r.p[0]->index), cell(r.p[1]->index), cell(r.p[2]->index), cell(999), cell(r.p[0]->index, 5) });
    page.set_page(0);
    ASSERT_EQ(page.m_section_controls.size(), 30);
    EXPECT_EQ(page.m_section_controls[3], nullptr);
    EXPECT_EQ(page.m_params[4], r.p[0]);
    EXPECT_EQ(page.param_combos[3]->getSelectedItemIndex(), 0);
    // Cell 4 is laid out in the fifth column, not moved into the empty place.
    ASSERT_NE(page.m_section_controls[4], nullptr);
    EXPECT_GT(page.m_section_controls[4]->getX(), page.m_section_controls[2]->getRight());
    // Any display mode but 1 and 2 shows a knob.
    auto* knob = dynamic_cast<nep_gui::LabelSlider*>(page.m_section_controls[4]);
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->m_slider.getSliderStyle(), juce::Slider::RotaryVerticalDrag);

    // A change notification rebuilds nothing when the parameter list is the same.
    auto* first = page.param_combos[0];
    page.changeListenerCallback(nullptr);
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
    r.dialogs.push_texts(1, { "Ignored" }); // Cancel
    page.rename(true);
    r.answer();
    ASSERT_NE(r.dialogs.last(), nullptr);
    EXPECT_EQ(r.dialogs.last()->title, "Snapshot");
    EXPECT_EQ(r.dialogs.last()->message, "Please enter snapshot name");
    EXPECT_EQ(r.dialogs.last()->buttons, (juce::StringArray{ "Store", "Cancel", "Clear" }));
    EXPECT_EQ(r.dialogs.last()->fields[0].initial, "Snapshot 1");
    EXPECT_TRUE(r.layout->pages.getReference(0).snapshots[0]->is_empty());

    r.dialogs.push_texts(0, { "Warm, low: 1" });
    page.rename(true);
    r.answer();
    auto& snap = *r.layout->pages.getReference(0).snapshots[0];
    EXPECT_EQ(snap.name, "Warm, low: 1");
    const auto k0 = UserLayout::snapshot_key({}, r.p[0]->index), k1 = UserLayout::snapshot_key({}, r.p[1]->index);
    EXPECT_EQ(r.stored("layout_snapshot_0_0"), k0 + ":10," + k1 + ":20");
    EXPECT_EQ(page.snapshot_selector.get_items()[0], "Warm, low: 1");

    // Recall: each value goes out once.
    r.p[0]->set_val(50, false);
    r.p[1]->set_val(60, false);
    r.w.engine->clear_curr_cc_vals(0);
    r.w.clear();
    page.selection_clicked(&page.snapshot_selector, 0, {}, 0);
    EXPECT_EQ(r.p[0]->get_current_val(), 10);
    EXPECT_EQ(r.p[1]->get_current_val(), 20);
    EXPECT_EQ(r.w.sent(), tonvane_test::hex_bytes("B0 07 0A B0 08 14"));
    EXPECT_EQ(page.rename_index, 0);

    // "Clear" renames and empties it.
    r.dialogs.push_texts(2, { "whatever" });
    page.rename(true);
    r.answer();
    EXPECT_EQ(snap.name, "Snapshot 1");
    EXPECT_TRUE(snap.is_empty());
    EXPECT_EQ(r.stored("layout_snapshot_0_0"), "");
}

TEST(UserLayoutPage, ClearAndPasteActOnlyOnOk)
{
    Page_Rig r;
    auto& page = *r.page;
    r.layout->save_page(0, 3, 2, { cell(r.p[0]->index), cell(r.p[1]->index) });
    r.layout->pages.getReference(0).name = "Mine";
    r.layout->pages.getReference(0).snapshots[1]->values[":1"] = 5;
    page.set_page(0);

    // Copy page 0, then paste onto page 2.
    page.buttonClicked(&page.copy_button);
    EXPECT_TRUE(page.paste_button.isEnabled());
    page.set_page(2);
    r.dialogs.push_button(1);
    page.buttonClicked(&page.paste_button);
    r.answer();
    EXPECT_EQ(r.dialogs.last()->title, "Paste User Layout");
    EXPECT_EQ(r.dialogs.last()->buttons, (juce::StringArray{ "Ok", "Cancel" }));
    EXPECT_TRUE(r.layout->pages.getReference(2).is_empty());
    r.dialogs.push_button(0);
    page.buttonClicked(&page.paste_button);
    r.answer();
    EXPECT_EQ(r.layout->pages.getReference(2).cells, r.layout->pages.getReference(0).cells);
    EXPECT_EQ(page.m_params[1], r.p[1]);
    // The pasted snapshots are the page's own.
    r.layout->pages.getReference(2).snapshots[1]->values[":1"] = 9;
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
    EXPECT_EQ(page.half_button.getButtonText(), "Page 2");
    ASSERT_EQ(page.column_labels.size(), 12);
    EXPECT_TRUE(page.column_labels[5]->isVisible());
    EXPECT_FALSE(page.column_labels[6]->isVisible());
    EXPECT_TRUE(page.param_combos[0]->isVisible());
    EXPECT_FALSE(page.param_combos[6]->isVisible());

    page.half_button.triggerClick();
    tonvane_test::drain_messages();
    EXPECT_EQ(page.half_button.getButtonText(), "Page 1");
    EXPECT_EQ(page.edit_half, 1);
    EXPECT_FALSE(page.param_combos[0]->isVisible());
    ASSERT_TRUE(page.param_combos[11]->isVisible());
    EXPECT_EQ(page.column_labels[6]->getText(), "7");
    EXPECT_LE(page.param_combos[6]->getWidth(), (1000 - 18) / 6);

    // Fewer than 7 columns: the first columns again, no halves.
    page.cols_combo.choose_index(4);
    EXPECT_FALSE(page.half_button.isEnabled());
    EXPECT_TRUE(page.param_combos[0]->isVisible());
    EXPECT_TRUE(page.column_labels.isEmpty());

    // View with one visible bar at most: no selectors, the grid reaches the bottom edge.
    page.selector_pressed(&page.edit_button);
    EXPECT_FALSE(page.page_selector.isVisible());
    EXPECT_FALSE(page.snapshot_selector.isVisible());
}
