// The smaller widget behaviours: a combo's custom and grouped menu results, toggle texts, XY
// pads following their source controls, draggable buttons, the selection grid as a drop target
// and its bulk setter, click-through labels, the text-colour commands of text buttons and the
// host-gesture marks of presses in plug-in builds.
#include "app/AppState.h"
#include "gui/perform/XYPad.h"
#include "gui/widgets/DraggableButton.h"
#include "gui/widgets/MultiCombo.h"
#include "gui/widgets/MyCombo.h"
#include "gui/widgets/MySlider.h"
#include "gui/widgets/MyTextButton.h"
#include "gui/widgets/Radio.h"
#include "gui/widgets/SelectionComponent.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

using nep_gui::MultiCombo;

namespace
{
// Keeps the selected index from every change callback, so the size of heard counts the
// notifications that reached a listener. A selection changed without notification leaves no entry,
// which is how the tests below tell a silent change from a reported one.
struct Selections : juce::ComboBox::Listener
{
    void comboBoxChanged(juce::ComboBox* c) override { heard.push_back(c->getSelectedItemIndex()); }
    std::vector<int> heard;
};

/** A pad that counts what its source controls tell it. */
struct Pad : nep_gui::XYPad
{
    // The three callbacks share one counter, so a test can read heard without knowing which kind
    // of control reported.
    void sliderValueChanged(juce::Slider*) override { ++heard; }
    void comboBoxChanged(juce::ComboBox*) override { ++heard; }
    void buttonClicked(juce::Button*) override { ++heard; }
    int heard = 0;
};

// Builds an event to pass straight to a component's mouse handler, with no window or real pointer
// involved. The position is local to c, which is both the event's component and its originator.
// The press position equals the current one, the click count is 1 and the event is not marked as a
// drag, even when it goes to a drag or double-click handler.
juce::MouseEvent mouse_at(juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = {})
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0, 0, 0, 0, &c,
                            &c, juce::Time(), at, juce::Time(), 1, false);
}
} // namespace

// Feeds menu results straight into custom_menu_chosen and follows two things apart: what the combo
// shows and what its listener hears. The steps build on one another, because the combo and the
// listener's record are never reset.
TEST(ComboCustomMenu, ResultsSelectThroughTheMapperAndTheCallbackDecidesNotification)
{
    MultiCombo combo("c");
    combo.addItemList({ "A", "B", "C" }, 1);
    combo.setSelectedItemIndex(0, juce::dontSendNotification);
    Selections s;
    combo.addListener(&s);

    // Without a mapper results are ignored.
    combo.custom_menu_chosen(12);
    EXPECT_EQ(combo.getSelectedItemIndex(), 0);

    // Results from 10 up become zero-based item indexes, so 12 selects index 2, "C". Lower results
    // become -1, which must change nothing.
    combo.custom_result_mapper = [](int r) { return r >= 10 ? r - 10 : -1; };
    struct Row
    {
        int result;
        int selected;
        // A running total over the rows so far, not the count for this row.
        size_t notified;
    };
    // The order matters: the third row tests choosing the selected item again, so index 0 must
    // still be selected when it runs. The last row leaves index 2 selected for the callback steps
    // below.
    const Row without_callback[] = {
        { 0, 0, 0 },  // dismissed
        { 5, 0, 0 },  // mapped to -1
        { 10, 0, 0 }, // the selected item again
        { 12, 2, 1 },
    };
    for (auto& row : without_callback)
    {
        SCOPED_TRACE(row.result);
        combo.custom_menu_chosen(row.result);
        EXPECT_EQ(combo.getSelectedItemIndex(), row.selected);
        EXPECT_EQ(s.heard.size(), row.notified);
    }

    // A callback that answers false still changes the shown selection, silently.
    juce::StringArray told;
    // Captured by reference, so assigning it later changes what the installed callback answers.
    bool answer = false;
    combo.item_changed_callback = [&](int index, const juce::String& text) {
        told.add(juce::String(index) + ":" + text);
        return answer;
    };
    // 11 maps to index 1 while index 2 is shown, so this is a real change. The selection moves,
    // but the listener's total stays at 1 because the callback answers false.
    combo.custom_menu_chosen(11);
    EXPECT_EQ(combo.getSelectedItemIndex(), 1);
    EXPECT_EQ(s.heard.size(), 1u);
    answer = true;
    combo.custom_menu_chosen(12);
    EXPECT_EQ(s.heard.size(), 2u);
    // 19 maps to index 9 of three items. The callback is still told, with an empty text, and the
    // combo ends with id 0, which in JUCE means nothing is selected.
    combo.custom_menu_chosen(19); // past the items: no item, no text
    EXPECT_EQ(combo.getSelectedId(), 0);
    EXPECT_EQ(told, (juce::StringArray{ "1:B", "2:C", "9:" }));
    // The listener is declared after the combo and so is destroyed first; detaching it leaves the
    // combo no pointer to a dead object.
    combo.removeListener(&s);
}

// The choice map holds a single entry and the chosen number 9 matches nothing in it. Item 0 is
// selected beforehand so that clearing the selection is a visible change, and the listener must
// hear nothing of it.
TEST(ComboGroupedMenu, ANumberWithoutAnEntryClearsTheSelectionSilently)
{
    MultiCombo combo("dest");
    combo.choice_map.entries.push_back({ "Sine", 0, 0 });
    combo.addItemList({ "Sine" }, 1);
    combo.setSelectedItemIndex(0, juce::dontSendNotification);
    Selections s;
    combo.addListener(&s);
    combo.grouped_menu_chosen(9);
    EXPECT_EQ(combo.getSelectedId(), 0);
    EXPECT_TRUE(s.heard.empty());
    combo.removeListener(&s);
}

// Off shows the first text and on the second. The later calls give half of what is needed, a
// toggle without texts and then texts without a toggle, and both must leave the click handler
// empty.
TEST(TextButtonToggle, OnlyAToggleWithTextsFollowsItsState)
{
    nep_gui::MyTextButton b("b", nullptr);
    b.set_toggle(true, { "Off", "On" });
    EXPECT_EQ(b.getButtonText(), "Off");
    // JUCE delivers triggerClick through the message queue, so the text can change only once the
    // messages have been drained.
    b.triggerClick();
    tonvane_test::drain_messages();
    EXPECT_EQ(b.getButtonText(), "On");
    b.set_toggle(true, {});
    EXPECT_FALSE((bool) b.onClick);
    b.set_toggle(false, { "Off", "On" });
    EXPECT_FALSE((bool) b.onClick);
}

// Runs the same steps over four kinds of control through their common source interface: attach,
// change, detach, change again. The pad is declared before the controls, so it outlives them.
TEST(XYSource, APadFollowsItsSourceOnceWhateverTheKind)
{
    Pad pad;
    nep_gui::MySlider slider("s", false);
    slider.setRange(0.0, 100.0, 1.0);
    MultiCombo combo("c");
    combo.addItemList({ "A", "B" }, 1);
    nep_gui::MyTextButton button("b", nullptr);
    nep_gui::Radio radio("r");
    radio.value_slider.setRange(0.0, 10.0, 1.0);

    struct Row
    {
        const char* kind;
        nep_gui::XYSource_Interface* source;
        std::function<void()> change;
    };
    // The changes are sent synchronously, so the pad's counter can be read as soon as change
    // returns. They must differ from the current value because JUCE controls do not report being
    // set to what they already hold.
    const Row rows[] = {
        // Each change differs from the one before.
        { "slider", &slider, [&] { slider.setValue(slider.getValue() + 1.0, juce::sendNotificationSync); } },
        { "combo", &combo,
          [&] {
              // With nothing selected the index is -1, which jmax raises to 0, so the first change
              // selects 1 and the second goes back to 0.
              combo.setSelectedItemIndex(1 - juce::jmax(0, combo.getSelectedItemIndex()),
                                         juce::sendNotificationSync);
          } },
        { "button", &button,
          [&] { button.setToggleState(!button.getToggleState(), juce::sendNotificationSync); } },
        { "radio", &radio,
          [&] {
              radio.value_slider.setValue(radio.value_slider.getValue() + 1.0, juce::sendNotificationSync);
          } },
    };
    for (auto& row : rows)
    {
        SCOPED_TRACE(row.kind);
        // Adding the pad twice must not double its callbacks, and adding null must do no harm: one
        // change afterwards counts exactly once.
        row.source->add_listener(&pad);
        row.source->add_listener(&pad);
        row.source->add_listener(nullptr);
        pad.heard = 0;
        row.change();
        EXPECT_EQ(pad.heard, 1);

        // Leaving the source clears its pointer to the pad; another pad's pointer stays.
        row.source->xy_pad = &pad;
        row.source->remove_listener(&pad);
        EXPECT_EQ(row.source->xy_pad, nullptr);
        row.change();
        EXPECT_EQ(pad.heard, 1);
        // This pad lives for one pass of the loop, so the source's pointer to it is cleared by
        // hand before the pass ends.
        Pad other;
        row.source->xy_pad = &other;
        row.source->remove_listener(&pad);
        EXPECT_EQ(row.source->xy_pad, &other);
        row.source->xy_pad = nullptr;
    }
}

// Two drag events at different positions give two reports of the same number, so the position
// plays no part. The second button has an empty callback, and calling an empty std::function would
// throw, so its drag must get by without calling it.
TEST(DraggableButton, ADragReportsTheButtonsNumberAndAnEmptyCallbackDoesNothing)
{
    std::vector<int> dragged;
    nep_gui::DraggableButton slot("Slot", 7, [&](int n) { dragged.push_back(n); });
    nep_gui::DraggableButton special("Special", -2, {});
    slot.setBounds(0, 0, 60, 20);
    special.setBounds(0, 0, 60, 20);
    slot.mouseDrag(mouse_at(slot, { 5, 5 }));
    slot.mouseDrag(mouse_at(slot, { 30, 5 }));
    special.mouseDrag(mouse_at(special, { 5, 5 }));
    EXPECT_EQ(dragged, (std::vector<int>{ 7, 7 }));
}

// The drop is delivered by hand even though the grid has refused the source, to show that
// itemDropped itself leaves the flags alone.
TEST(SelectionGridDrop, RefusesEveryDragSourceAndDropsNothing)
{
    nep_gui::SelectionComponent grid;
    nep_gui::SelectionComponent::Options o;
    o.columns = 2;
    o.rows = 1;
    o.multi_select = true;
    grid.init({ "A", "B" }, o);
    juce::Component source;
    const juce::DragAndDropTarget::SourceDetails details("slot 3", &source, { 1, 1 });
    EXPECT_FALSE(grid.isInterestedInDragSource(details));
    // A copy taken before the drop, so later changes in the grid could not alter it.
    const auto before = grid.get_item_flags();
    grid.itemDropped(details);
    EXPECT_EQ(grid.get_item_flags(), before);
}

// Three flags given to a grid of four items come back as three, without padding for the fourth,
// and an empty list leaves no flags at all.
TEST(SelectionGridSelect, BulkSelectionTakesTheFlagsLength)
{
    nep_gui::SelectionComponent grid;
    nep_gui::SelectionComponent::Options o;
    o.columns = 4;
    o.rows = 1;
    o.multi_select = true;
    grid.init({ "1", "2", "3", "4" }, o);
    grid.set_selected({ true, false, true });
    EXPECT_EQ(grid.get_item_flags(), (juce::Array<bool>{ true, false, true }));
    grid.set_selected({});
    EXPECT_TRUE(grid.get_item_flags().isEmpty());
}

// A label that fails its hit test is passed over when JUCE looks for the component under a point,
// so the click reaches the slider behind it. The point (5, 5) lies inside both boxes, so the
// result depends on the hit test and not on the layout.
TEST(LabelHitTest, ASlidersValueLabelLetsClicksThroughAndAPlainLabelTakesThem)
{
    nep_gui::MySlider slider("Cutoff", false);
    slider.setBounds(0, 0, 80, 80);
    // getComponentAt finds nothing in a component that is not visible.
    slider.setVisible(true);
    slider.set_has_label(true, 12, {});
    auto* value_label = slider.get_label();
    ASSERT_NE(value_label, nullptr);
    value_label->setBounds(0, 0, 80, 16);
    EXPECT_FALSE(value_label->hitTest(5, 5));
    EXPECT_EQ(slider.getComponentAt(5, 5), &slider);

    nep_gui::MyLabel plain("Plain", "Plain", false, nullptr);
    plain.setBounds(0, 0, 80, 16);
    EXPECT_TRUE(plain.hitTest(5, 5));
}

// Posted commands arrive through the message queue, so the colours are read after a drain. Id 2
// comes last, when both colours are white, and must leave them so.
TEST(TextButtonCommands, PurpleThenWhiteAndOtherIdsLeaveTheColours)
{
    nep_gui::MyTextButton b("b", nullptr);
    // Looks both colours up afresh at each call, for the off and the on state, as ARGB numbers.
    // Purple is expected at alpha 0x80, about half transparent.
    auto colours = [&] {
        return std::make_pair(b.findColour(juce::TextButton::textColourOffId).getARGB(),
                              b.findColour(juce::TextButton::textColourOnId).getARGB());
    };
    b.postCommandMessage(nep_gui::MyTextButton::command_text_purple);
    tonvane_test::drain_messages();
    EXPECT_EQ(colours(), std::make_pair(0x80800080u, 0x80800080u));
    b.postCommandMessage(nep_gui::MyTextButton::command_text_white);
    tonvane_test::drain_messages();
    EXPECT_EQ(colours(), std::make_pair(0xFFFFFFFFu, 0xFFFFFFFFu));
    b.postCommandMessage(2);
    tonvane_test::drain_messages();
    EXPECT_EQ(colours(), std::make_pair(0xFFFFFFFFu, 0xFFFFFFFFu));
}

TEST(HostGestureMarks, PressesMarkTheParametersHostGestureFlags)
{
    // (a gesture is active, it has ended): the engine writes a control's values to the host
    // inside a change gesture while the first is set; the write after the second ends it. A
    // choice sets both at once, and only in plug-in builds.
    struct Row
    {
        // Drives the row: its first word picks the control and its ending picks the mouse handlers
        // to call.
        const char* what;
        bool plugin;
        bool active, ended;
    };
    const Row rows[] = {
        { "slider pressed", true, true, false },       { "slider released", true, false, true },
        { "slider double-clicked", true, true, true }, { "combo pressed", true, true, true },
        { "button pressed", true, true, true },        { "radio pressed", true, true, true },
        { "button pressed", false, false, false },
    };
    // The flag is static and shared by the whole program, so it is put back after the loop. The
    // checks inside are EXPECTs, which do not leave the test early, so the restore is reached even
    // when a row fails.
    const bool was_vst3 = nep_app::AppState::m_vst3;
    for (auto& row : rows)
    {
        SCOPED_TRACE(juce::String(row.what) + (row.plugin ? " in a plug-in" : " standalone"));
        nep_app::AppState::m_vst3 = row.plugin;
        // A new parameter for each row, so no flag carries over from the row before. It is
        // declared ahead of the controls that are given its address and so outlives them.
        nep_midi::Parameter p("/filter1/cutoff");
        nep_gui::MySlider slider("s");
        nep_gui::MyCombo combo("c");
        combo.setEnabled(false); // no pop-up list
        nep_gui::MyTextButton button("b", nullptr);
        nep_gui::Radio radio("r");
        for (nep_gui::UIControl* c :
             std::initializer_list<nep_gui::UIControl*>{ &slider, &combo, &button, &radio })
            c->set_param(&p);
        for (juce::Component* c : std::initializer_list<juce::Component*>{ &slider, &combo, &button, &radio })
            c->setBounds(0, 0, 60, 60);

        const auto left = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
        const juce::String what = row.what;
        // The casts give the branches one common type, which the conditional operator needs.
        // Anything that is not a combo, button or radio falls through to the slider.
        juce::Component& target = what.startsWith("combo")    ? (juce::Component&) combo
                                  : what.startsWith("button") ? (juce::Component&) button
                                  : what.startsWith("radio")  ? (juce::Component&) radio
                                                              : (juce::Component&) slider;
        // A double click is sent alone, without a press before it, so its flags come from that
        // handler.
        if (what.endsWith("double-clicked"))
            target.mouseDoubleClick(mouse_at(target, { 30, 30 }, left));
        else
            target.mouseDown(mouse_at(target, { 30, 30 }, left));
        // A released row has already had its press above. The release must then turn the first
        // flag off and the second on, and its event carries no button modifier.
        if (what.endsWith("released"))
            target.mouseUp(mouse_at(target, { 30, 30 }));
        EXPECT_EQ(p.host_writing, row.active);
        EXPECT_EQ(p.host_written, row.ended);
    }
    nep_app::AppState::m_vst3 = was_vst3;
}
