// The custom-scale editor through its own controls: the interval selectors give the value
// lists, and adding, selecting, deleting and renaming write the "custom_scale_<n>" settings.
#include "gui/keyboard/CustomScale.h"
#include "gui/keyboard/KeyboardRules.h"

#include "app/AppState.h"
#include "app/CustomScales.h"
#include "support/DeridAppStart.h"
#include "support/MessageLoop.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

using nep_gui::CustomScale;

namespace
{
// Writes each callback down as one line of text, so a test can compare both the arguments and the
// order of the calls.
struct Recorder : CustomScale::Listener
{
    void custom_scale_changed(int index) override { calls.add("changed " + juce::String(index)); }
    void custom_scale_editing(bool editing) override { calls.add(editing ? "editing" : "not editing"); }
    void custom_scale_update(int index, const std::vector<int>& values) override
    {
        // Every value gets a space in front, so index 0 with the values 0, 4, 7 becomes "update 0:
        // 0 4 7".
        juce::String t = "update " + juce::String(index) + ":";
        for (int v : values)
            t << " " << v;
        calls.add(t);
    }
    void custom_scale_removed(int index) override { calls.add("removed " + juce::String(index)); }

    juce::StringArray calls;
};

/** The editor on the process-wide settings, holding the scales given (none: the default). */
struct Editor_Rig
{
    // The scales go into the settings under consecutive numbers from 0 before the editor loads,
    // because load is what reads them. The recorder is attached before that load, so anything the
    // load reported would show up in its calls.
    explicit Editor_Rig(juce::StringArray scales = {})
    {
        for (int n = 0; n < scales.size(); ++n)
            global.state.set_setting("custom_scale_" + juce::String(n), scales[n], false);
        editor = std::make_unique<CustomScale>(nullptr);
        editor->setSize(180, 200);
        editor->add_listener(&recorder);
        editor->load(0, true);
    }

    juce::String key(int n) { return global.state.get_setting("custom_scale_" + juce::String(n)).toString(); }
    bool has(int n) { return global.state.has_setting("custom_scale_" + juce::String(n)); }

    // JUCE delivers triggerClick through the message queue, so the click takes effect only once
    // the messages are drained. A disabled button ignores it.
    void click(juce::Button& b)
    {
        b.triggerClick();
        tonvane_test::drain_messages();
    }

    /** Picks items as a click in each selector's popup grid does. */
    void set_intervals(const std::vector<int>& items)
    {
        // The list is indexed without a check, so it needs an entry for each of the num_intervals
        // selectors.
        for (int i = 0; i < CustomScale::num_intervals; ++i)
            editor->interval_selectors[i]->choose_index(items[(size_t) i]);
    }

    // Members are destroyed in reverse order: the editor goes first, while the recorder it reports
    // to, the dialogs and the settings still exist.
    tonvane_test::Global_Derid_State global;
    tonvane_test::ScriptedDialogs dialogs;
    Recorder recorder;
    std::unique_ptr<CustomScale> editor;
};
} // namespace

TEST(CustomScaleEditor, IntervalsGiveTheStoredValueList)
{
    Editor_Rig r;
    r.click(r.editor->edit_button);
    EXPECT_TRUE(r.editor->interval_selectors[0]->isVisible());
    EXPECT_EQ(r.recorder.calls, juce::StringArray({ "editing" }));
    // The root 0 always leads the stored list. Items 5 and 8 give 4 and 7. An "N/A" ahead of a
    // used selector is kept as -1 to hold its place, while those at the end are dropped.
    const struct
    {
        std::vector<int> items; // 0 "N/A", k the value k - 1
        const char* stored;
    } cases[] = {
        { { 5, 8, 0, 0, 0, 0 }, "Custom 1:0:4:7:" },
        { { 0, 8, 0, 0, 0, 0 }, "Custom 1:0:-1:7:" },
        { { 0, 0, 0, 0, 0, 0 }, "Custom 1:0:" },
        { { 3, 5, 6, 8, 10, 13 }, "Custom 1:0:2:4:5:7:9:12:" },
    };
    for (auto& c : cases)
    {
        r.set_intervals(c.items);
        EXPECT_EQ(r.key(0), c.stored);
    }
    // Only the last call is compared, since the selectors are set one after another and the
    // earlier picks may report scales in between.
    EXPECT_EQ(r.recorder.calls[r.recorder.calls.size() - 1], "update 0: 0 2 4 5 7 9 12");
    EXPECT_EQ(r.editor->current_values(), (std::vector<int>{ 0, 2, 4, 5, 7, 9, 12 }));
}

TEST(CustomScaleEditor, StoredValuesNearTheIntRangeShowAsTheEndItemsAndPlayInTheOctave)
{
    // Values are limited to -1..12: the two large positive ones become 12, even the one too big
    // for a 32-bit int, and the large negative one becomes -1.
    Editor_Rig r({ "Wide:0:2147483647:-2147483647:99999999999:4:" });
    const std::vector<int> values{ 0, 12, -1, 12, 4 };
    EXPECT_EQ(r.editor->current_values(), values);
    // The root has no selector, so selector 0 shows the second value: 12 is item 13, -1 is item 0
    // and 4 is item 5.
    const int items[] = { 13, 0, 13, 5, 0, 0 }; // "12", "N/A", "12", "4", then unset
    for (int i = 0; i < CustomScale::num_intervals; ++i)
        EXPECT_EQ(r.editor->interval_selectors[i]->getSelectedItemIndex(), items[i]) << i;

    // The pads of both scale layouts, root C, octave 1 (base 12): degree i plays
    // 12 + 12 x (i div 5) + values[i mod 5].
    namespace rules = nep_gui::keyboard_rules;
    rules::Pad_Input in;
    in.scale = rules::scale_custom;
    in.custom = r.editor->current_values();
    in.root = 0;
    in.octave = 1;
    constexpr int X = rules::no_note;
    // Degree 4 gives 12 + 0 + 4 = 16 and degree 6 gives 12 + 12 + 12 = 36; degrees 2 and 7 hit the
    // -1 and stay silent. The next row begins at degree 5 in the root layout, a whole scale up,
    // but at degree 3 in the iso layout.
    const struct
    {
        rules::Pad_Layout layout;
        std::vector<int> bottom_row, next_row;
    } layouts[] = {
        { rules::layout_root, { 12, 24, X, 24, 16, 24, 36, X }, { 24, 36, X, 36, 28, 36, 48, X } },
        { rules::layout_iso, { 12, 24, X, 24, 16, 24, 36, X }, { 24, 16, 24, 36, X, 36, 28, 36 } },
    };
    for (const auto& l : layouts)
    {
        in.layout = l.layout;
        const auto notes = rules::pad_notes(in);
        // Notes are stored row by row from the top, so row 7 is the bottom one.
        const std::vector<int> bottom(notes.begin() + 7 * rules::grid_columns, notes.end());
        const std::vector<int> next(notes.begin() + 6 * rules::grid_columns,
                                    notes.begin() + 7 * rules::grid_columns);
        EXPECT_EQ(bottom, l.bottom_row) << (int) l.layout;
        EXPECT_EQ(next, l.next_row) << (int) l.layout;
    }
}

TEST(CustomScaleEditor, AddSelectAndDeleteWriteTheKeys)
{
    Editor_Rig r({ "A:0:3:", "B:0:4:7:", "C:0:5:" });
    r.click(r.editor->edit_button);

    r.click(r.editor->add_button);
    // The name counts from one while the key counts from zero, so key 3 holds "Custom 4".
    EXPECT_EQ(r.key(3), "Custom 4:0:3:");
    EXPECT_EQ(r.editor->get_current(), 3);
    EXPECT_EQ(r.editor->scale_selector.getText(), "Custom 4");
    EXPECT_TRUE(r.recorder.calls.contains("changed 3"));

    r.editor->scale_selector.choose_index(1);
    EXPECT_EQ(r.editor->get_current(), 1);
    EXPECT_EQ(r.editor->interval_selectors[0]->getText(), "4");
    EXPECT_EQ(r.editor->interval_selectors[1]->getText(), "7");
    EXPECT_EQ(r.editor->interval_selectors[2]->getText(), "N/A");
    EXPECT_TRUE(r.recorder.calls.contains("changed 1"));

    // Deleting index 0 moves the later scales down one key and removes the last key, leaving no
    // gap. The selection stays at index 0, which now holds B.
    r.editor->scale_selector.choose_index(0);
    r.click(r.editor->delete_button);
    EXPECT_EQ(r.key(0), "B:0:4:7:");
    EXPECT_EQ(r.key(2), "Custom 4:0:3:");
    EXPECT_FALSE(r.has(3));
    EXPECT_TRUE(r.recorder.calls.contains("removed 0"));
    EXPECT_EQ(r.editor->scale_selector.getText(), "B");

    r.click(r.editor->delete_button);
    r.click(r.editor->delete_button);
    EXPECT_EQ(r.key(0), "Custom 4:0:3:");
    EXPECT_FALSE(r.has(1));
    // The last scale stays: "-" is off.
    EXPECT_FALSE(r.editor->delete_button.isEnabled());
    r.click(r.editor->delete_button);
    EXPECT_TRUE(r.has(0));
}

TEST(CustomScaleEditor, RenameTakesTheNameWithoutColons)
{
    Editor_Rig r({ "A:0:3:", "B:0:4:7:" });
    r.click(r.editor->edit_button);
    r.editor->scale_selector.choose_index(1);

    // The answer is queued before the click because the dialog opens while the click is handled.
    // The colon separates the fields of a stored scale, so it is dropped from the name and the
    // values stay intact.
    r.dialogs.push_texts(0, { "Blue: Minor" });
    r.click(r.editor->rename_button);
    ASSERT_NE(r.dialogs.last(), nullptr);
    EXPECT_EQ(r.dialogs.last()->title, "Rename Scale");
    EXPECT_EQ(r.dialogs.last()->message, "Please enter new name");
    EXPECT_EQ(r.dialogs.last()->fields[0].initial, "B");
    EXPECT_EQ(r.key(1), "Blue Minor:0:4:7:");
    EXPECT_EQ(r.editor->scale_selector.getText(), "Blue Minor");

    r.dialogs.push_texts(1, { "Ignored" }); // "Cancel"
    r.click(r.editor->rename_button);
    EXPECT_EQ(r.key(1), "Blue Minor:0:4:7:");
}

TEST(CustomScaleEditor, NoMoreScalesThanTheStoreReadsBack)
{
    juce::StringArray many;
    for (int n = 0; n < CustomScale::max_scales; ++n)
        many.add("S" + juce::String(n) + ":0:");
    Editor_Rig r(many);
    r.click(r.editor->edit_button);
    EXPECT_FALSE(r.editor->add_button.isEnabled());
    // Valid indices end at max_scales - 1, so a scale added here would have landed on key
    // max_scales.
    r.click(r.editor->add_button);
    EXPECT_FALSE(r.has(CustomScale::max_scales));

    r.editor->scale_selector.choose_index(5);
    r.click(r.editor->delete_button);
    EXPECT_TRUE(r.editor->add_button.isEnabled());
}
