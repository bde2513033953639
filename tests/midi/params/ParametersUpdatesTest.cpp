// Value delivery: the update queue, value-updated callbacks to panels, the widget refresh with
// its echo record, and the display options.
#include "midi/params/Parameters.h"
#include "midi/params/UIListener.h"
#include "support/MessageLoop.h"
#include "support/ParameterFixtures.h"
#include "support/Printers.h"
#include "support/SectionFixtures.h"

#include <gtest/gtest.h>

#include <thread>

using nep_midi::Parameter;
using nep_midi::Parameters;
using nep_midi::ParameterUpdate;
using tonvane_test::Section_Fixture;

namespace
{
// Holds copies of plain numbers, so a recorded delivery can still be compared after its parameter
// or panel has been destroyed.
struct Heard
{
    int id;
    int index;
    int value;
    bool operator==(const Heard& o) const { return id == o.id && index == o.index && value == o.value; }
};

/** A panel that records what it is handed. */
struct Recording_Panel : nep_midi::UIListener
{
    // Copies the index instead of keeping the Parameter, which may not live as long as the record.
    // The thread has to be checked inside the call, the one moment at which the delivering thread
    // is the current one. Both lists grow together, so entry n of one belongs to entry n of the
    // other.
    void parameter_updated(int id, const Parameter& p, int value) override
    {
        heard.push_back({ id, p.index, value });
        on_message_thread.push_back(juce::MessageManager::existsAndIsCurrentThread());
    }
    std::vector<Heard> heard;
    std::vector<bool> on_message_thread;
};

// GoogleTest finds this by argument-dependent lookup, so a failed comparison prints entries such
// as {1, 0, 1001} rather than raw bytes.
void PrintTo(const Heard& h, std::ostream* os)
{
    *os << "{" << h.id << ", " << h.index << ", " << h.value << "}";
}
} // namespace

TEST(ParametersUpdates, QueuedChangesOfOneParameterAreDeliveredOnceWithTheLatestValue)
{
    Section_Fixture f;
    auto* a = f.add("/a/x");
    auto* b = f.add("/a/y");
    Recording_Panel panel;
    // The test thread, which pumps the messages, is blocked in join() while the worker queues, so
    // the whole batch is pending before the first delivery can start.
    std::thread worker([&] {
        for (int v = 1; v <= 1000; ++v)
            f.params.add_update(ParameterUpdate{ &panel, a, v, 1, {}, {} });
        f.params.add_update(ParameterUpdate{ &panel, b, 7, 1, {}, {} });
        f.params.add_update(ParameterUpdate{ &panel, a, 5, 2, {}, {} }); // another id
        // Same panel, parameter and id as the loop's updates, so 1001 replaces their pending
        // value. The expected list accordingly has it once, ahead of the 7 and the 5 that were
        // queued before it.
        f.params.add_update(ParameterUpdate{ &panel, a, 1001, 1, {}, {} });
    });
    worker.join();
    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return !panel.heard.empty(); }));
    // The wait above ends with the first delivery. Draining lets surplus deliveries arrive too,
    // which the exact comparison would then catch.
    tonvane_test::drain_messages();
    EXPECT_EQ(panel.heard,
              (std::vector<Heard>{ { 1, a->index, 1001 }, { 1, b->index, 7 }, { 2, a->index, 5 } }));
    EXPECT_EQ(panel.on_message_thread, (std::vector<bool>{ true, true, true }));
}

TEST(ParametersUpdates, NothingIsDeliveredToAGoneListenerOrParameter)
{
    Section_Fixture f;
    auto* a = f.add("/a/x");
    auto gone = std::make_unique<Recording_Panel>();
    Recording_Panel stays;
    // Queued ahead of the surviving panel's update, so delivery has to get past the dead listener
    // to reach the live one.
    f.params.add_update(ParameterUpdate{ gone.get(), a, 1, 1, {}, {} });
    f.params.add_update(ParameterUpdate{ &stays, a, 2, 1, {}, {} });
    // No message has been pumped since the update was queued, and the test does not withdraw it:
    // delivery itself has to notice that the listener is gone.
    gone.reset();
    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return !stays.heard.empty(); }));
    EXPECT_EQ(stays.heard, (std::vector<Heard>{ { 1, a->index, 2 } }));

    f.params.add_update(ParameterUpdate{ &stays, a, 3, 1, {}, {} });
    f.params.clear_parameters(); // the parameter is destroyed before delivery
    tonvane_test::drain_messages();
    // Still the single entry from the first half; the 3 is dropped along with its parameter.
    EXPECT_EQ(stays.heard.size(), 1u);
}

TEST(ParametersUpdates, ValueUpdatedCallbackReachesThePanelOnTheMessageThread)
{
    Section_Fixture f;
    auto* a = f.add("/a/x", [](Parameter& p) { p.def_val = 9; });
    // With the current value unset, the immediate delivery below has to fall back on def_val,
    // hence the 9.
    a->val = nep_midi::unset_value;
    Recording_Panel panel;
    a->set_value_updated_callback(&panel, 1, true); // delivers the current value now
    EXPECT_EQ(panel.heard, (std::vector<Heard>{ { 1, a->index, 9 } }));

    // Called on the message thread, so the panel is told within set_val and the check needs no
    // pumping.
    a->set_val(4, false);
    EXPECT_EQ(panel.heard.back(), (Heard{ 1, a->index, 4 }));

    // Ninety changes off the message thread are queued before any message is pumped and merge into
    // one delivery. The panel ends up with three entries: 9, 4 and 99.
    std::thread worker([&] {
        for (int v = 10; v < 100; ++v)
            a->set_val(v, false);
    });
    worker.join();
    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return panel.heard.back().value == 99; }));
    EXPECT_EQ(panel.heard.size(), 3u);
    EXPECT_TRUE(panel.on_message_thread.back());

    // A gone panel hears nothing more.
    {
        // Registered under another id and destroyed without being unregistered. The next set_val
        // must skip it and still reach the first panel, whose callback under id 1 stays in place.
        Recording_Panel brief;
        a->set_value_updated_callback(&brief, 3, false);
    }
    a->set_val(5, false);
    EXPECT_EQ(panel.heard.back(), (Heard{ 1, a->index, 5 }));
}

TEST(ParametersUpdates, RefreshOfMarkedParameters)
{
    Section_Fixture f;
    auto* a = f.add("/a/x");
    auto* b = f.add("/a/y");
    auto* c = f.add("/a/z");
    tonvane_test::Recording_Control ca, cb, cc;
    a->control = &ca;
    b->control = &cb;
    c->control = &cc;
    // a has a value but no mark, b only a repaint mark, and c a value mark but no valid index, so
    // the pass below meets each case separately.
    a->val = 3;
    b->repaint_pending = true;
    c->awaiting_update = true;
    c->index = -1; // never refreshed, keeps its mark

    // The repaint mark of b is used up without a value being passed to its control, which sets it
    // apart from awaiting_update.
    f.params.update_ui(true);
    EXPECT_TRUE(ca.values.empty());
    EXPECT_TRUE(cb.values.empty());
    EXPECT_FALSE(b->repaint_pending);
    EXPECT_TRUE(cc.values.empty());
    EXPECT_TRUE(c->awaiting_update.load());

    a->awaiting_update = true;
    b->val = nep_midi::unset_value;
    b->def_val = nep_midi::unset_value;
    // b is not marked again after the first pass, yet its control receives a value here.
    f.params.update_ui(false);
    EXPECT_EQ(ca.values, (std::vector<int>{ 3 }));
    EXPECT_EQ(cb.values, (std::vector<int>{ 0 })); // both unset: 0
    EXPECT_FALSE(a->awaiting_update.load());
    // A compound control passes the value on to its XY pad too, so a pad follows a change
    // from the synth whatever kind of control its axis drives.
    EXPECT_EQ(ca.xy_values, (std::vector<int>{ 3 }));
    EXPECT_EQ(cb.xy_values, (std::vector<int>{ 0 }));
}

TEST(ParametersUpdates, SliderRefreshRecordsTheEchoUnlessNotifying)
{
    Section_Fixture f;
    auto* p = f.add("/a/x");
    juce::Slider slider;
    // A juce::Slider starts with the range 0 to 10, which would clamp the 40 and 50 used below.
    slider.setRange(0, 127, 1);
    p->control = &slider;

    EXPECT_TRUE(f.params.update_ui(p, 40));
    EXPECT_EQ((int) slider.getValue(), 40);
    EXPECT_EQ(p->ui_set_val.load(), 40);

    // The same value again: the widget already shows it, nothing new is recorded.
    p->ui_set_val = nep_midi::unset_value;
    f.params.update_ui(p, 40);
    EXPECT_EQ(p->ui_set_val.load(), nep_midi::unset_value);

    // With ui_flag the refresh notifies like an edit, records nothing and clears the flag.
    p->ui_flag = true;
    // 50 differs from the 40 on display, so the record stays unset because of the flag and not
    // because the value is unchanged, as it was above.
    f.params.update_ui(p, 50);
    EXPECT_EQ(p->ui_set_val.load(), nep_midi::unset_value);
    EXPECT_FALSE(p->ui_flag.load());
}

TEST(ParametersUpdates, ComboAndButtonRefresh)
{
    Section_Fixture f;
    auto* pc = f.add("/a/choice");
    auto* pb = f.add("/a/switch", [](Parameter& p) {
        p.min = 0;
        p.max = 1;
        // One text for a range of two values: 0 finds it, while 1 lies past the end of the list
        // and leaves the button with an empty text.
        p.extra_texts = { "Off only" };
    });
    juce::ComboBox combo;
    // Ids start at 1 because JUCE reserves 0 for "nothing selected". Value 1 is an item index and
    // so selects "B", whose id is 2.
    combo.addItemList({ "A", "B", "C" }, 1);
    pc->control = &combo;
    juce::TextButton button("x");
    pb->control = &button;

    f.params.update_ui(pc, 1);
    EXPECT_EQ(combo.getSelectedItemIndex(), 1);
    EXPECT_EQ(pc->ui_set_val.load(), 1);
    f.params.update_ui(pc, 3); // equal to the item count: nothing selected
    EXPECT_EQ(combo.getSelectedId(), 0);
    // The record holds the index the box has after the refresh, -1 for no selection, and not the 3
    // that was asked for.
    EXPECT_EQ(pc->ui_set_val.load(), -1);

    f.params.update_ui(pb, 0);
    EXPECT_EQ(button.getButtonText(), "Off only");
    f.params.update_ui(pb, 1);
    EXPECT_TRUE(button.getToggleState());
    EXPECT_EQ(pb->ui_set_val.load(), 1); // max for on
    EXPECT_EQ(button.getButtonText(), "");

    // A label shows the text value; a text editor is left alone.
    auto* pt = f.add("/a/text");
    juce::Label label;
    pt->control = &label;
    pt->text_val = "Pad";
    EXPECT_TRUE(f.params.update_ui(pt, 0));
    EXPECT_EQ(label.getText(), "Pad");
    juce::TextEditor editor;
    editor.setText("mine");
    pt->control = &editor;
    // True is returned although the editor keeps its text, so the result does not tell whether the
    // widget changed.
    EXPECT_TRUE(f.params.update_ui(pt, 0));
    EXPECT_EQ(editor.getText(), "mine");
}

TEST(ParametersUpdates, ValueBoxesAndPopups)
{
    Section_Fixture f;
    auto* plain = f.add("/a/x");
    auto* boxed = f.add("/a/y", [](Parameter& p) {
        p.show_value_box = true;
        p.value_box_left = true;
        p.value_box_width = 40;
    });
    auto* morph = f.add("/a/z");
    juce::Slider s1, s2, s3;
    // A slider of this name keeps its own text box. It gets a style that neither call below would
    // produce, so any interference shows.
    s3.setName("MorphBar");
    s3.setTextBoxStyle(juce::Slider::TextBoxRight, true, 20, 10);
    plain->control = &s1;
    boxed->control = &s2;
    morph->control = &s3;

    // plain loses its box, while boxed keeps one through its own show_value_box, on the side and
    // with the width its parameter sets.
    f.params.show_text_box(false, true, false);
    EXPECT_EQ(s1.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ(s2.getTextBoxPosition(), juce::Slider::TextBoxLeft);
    EXPECT_EQ(s2.getTextBoxWidth(), 40);
    EXPECT_EQ(s3.getTextBoxPosition(), juce::Slider::TextBoxRight);

    // All three flags are flipped, and now the slider without box settings of its own gets an
    // editable box of 32 by 12 above it.
    f.params.show_text_box(true, false, true);
    EXPECT_EQ(s1.getTextBoxPosition(), juce::Slider::TextBoxAbove);
    EXPECT_EQ(s1.getTextBoxWidth(), 32);
    EXPECT_EQ(s1.getTextBoxHeight(), 12);
    EXPECT_TRUE(s1.isTextBoxEditable());

    f.params.set_fine_control(true);
    EXPECT_TRUE(s1.getVelocityBasedMode());
    // JUCE starts sliders at a sensitivity of 1.0, so this shows that the call sets the figure as
    // well as the mode.
    EXPECT_EQ(s1.getVelocitySensitivity(), 10.0);
    f.params.set_fine_control(false);
    EXPECT_FALSE(s1.getVelocityBasedMode());
}

namespace
{
struct Double_Click_Control : tonvane_test::Recording_Control
{
    void ci_set_double_click(bool enabled, double value) override
    {
        on = enabled;
        target = value;
    }
    bool on = false;
    // No row expects -2, so a control that was never called fails even in the rows that expect
    // "off" and -1.
    double target = -2;
};
} // namespace

TEST(ParametersUpdates, DoubleClickTargetsByMode)
{
    struct Row
    {
        int mode;
        bool on;
        double target;
    };
    // midi_offset 64, def_val 10 and val 70 all differ, so the target tells which one a mode took:
    // mode 1 the offset, 2 the default, 3 the current value. Modes outside 1 to 3 switch double
    // click off with target -1.
    const Row rows[] = { { 0, false, -1 }, { 4, false, -1 }, { -1, false, -1 },
                         { 1, true, 64 },  { 2, true, 10 },  { 3, true, 70 } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.mode);
        Section_Fixture f;
        auto* p = f.add("/a/x", [](Parameter& q) {
            q.offset_from_min = true;
            q.midi_offset = 64;
            q.def_val = 10;
        });
        p->val = 70;
        Double_Click_Control control;
        p->control = &control;
        f.params.dc_mode = row.mode;
        f.params.update_doubleclick();
        EXPECT_EQ(control.on, row.on);
        EXPECT_EQ(control.target, row.target);
    }
}
