// The XY panel in the edition's main window, over the edition's parameters and the controls its
// synth page binds: the list of mappable names, the two mapping sets and how they reach the
// pads, interactive and random mapping, reset points and the layout of the pads.
#include "gui/perform/XYPanel.h"

#include "app/AppState.h"
#include "derid/DeridApp.h"
#include "derid/gui/DeridMainGUI.h"
#include "gui/widgets/WidgetView.h"
#include "gui/widgets/XYSource.h"
#include "midi/params/Parameters.h"
#include "support/DeridAppStart.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

using nep_gui::XYPanel;

namespace
{
// The rig for the whole suite: it starts the application without a processor, then builds and
// initialises the real main window over it. The accessors dereference the window and its panel
// unchecked, and the references they return last only as long as this object.
struct XY_Window
{
    XY_Window()
    {
        window = std::make_unique<nep_tv::Derid::MainGUI>(app.get(), nep_tv::Derid::MainGUI::make_options());
        window->init(true);
    }

    XYPanel& panel() { return *window->xy_panel; }
    nep_gui::XYUI& unit(int pad) { return *panel().pads[pad]; }
    nep_gui::XYPad& pad(int i) { return unit(i).pad; }
    nep_midi::Parameter* param(const juce::String& name) { return app->get_params()->get_param_(name); }
    // Gives -1 for a name that is not listed, which is also the id of a free slot. A mistyped name
    // in a test would therefore look like an unmapped axis.
    int position(const juce::String& name) { return panel().names.indexOf(name); }
    bool any_unit_changed()
    {
        // One unit with its flag set is enough. Tests that make several edits put the flags back
        // to false by hand before each one.
        for (auto* u : panel().pads)
            if (u->changed)
                return true;
        return false;
    }

    // Declared before the window, so it is built first and destroyed last. The window is handed
    // this raw pointer and must not outlive it.
    std::unique_ptr<nep_tv::Derid::App> app = tonvane_test::start_without_processor(true);
    std::unique_ptr<nep_tv::Derid::MainGUI> window;
};

const char* const semi = "/osc1/semi";
const char* const cutoff = "/filter1/cutoff";
const char* const res = "/filter1/res";
} // namespace

TEST(XYPanel, TheNameListIsBuiltTheSameWayAtEveryStart)
{
    // Stored ids are positions in this list: a change of its length or order changes what
    // every stored mapping means.
    XY_Window w;
    const auto& names = w.panel().names;
    // An exact count, because one name inserted near the front shifts every later id: with a new
    // name at position 5, a stored 10 would mean what used to be at 9.
    EXPECT_EQ(names.size(), 569);
    // The count alone would miss two names that change places, so the first six are pinned by name
    // as well.
    const juce::StringArray first{ "/voice/poly",  "/voice/stmode", "/voice/keylock",
                                   "/voice/scale", "/voice/snap",   "/voice/glide" };
    for (int i = 0; i < first.size(); ++i)
        EXPECT_EQ(names[i], first[i]) << i;
    // Every listed parameter drives an axis through its bound control.
    for (int i = 0; i < names.size(); ++i)
    {
        // Each pass maps the same axis again, pad 0's X. A refusal stops the test, as the axis
        // would still hold the parameter of the pass before.
        ASSERT_TRUE(w.panel().map_control(0, false, i, true)) << names[i];
        EXPECT_EQ(w.pad(0).axis(false).param, w.param(names[i]));
        EXPECT_TRUE(w.param(names[i])->xy_mappable);
    }
    // "[None]" takes item 0, so the box has one item more than there are names: 569 names give 570
    // items.
    EXPECT_EQ(w.unit(2).items.size(), names.size() + 1);
    EXPECT_EQ(w.unit(2).items[0], "[None]");

    // A second application and window, built while the first still exists. Comparing the two lists
    // covers the order of all names, beyond the six pinned above.
    XY_Window again;
    EXPECT_EQ(again.panel().names, names);
}

TEST(XYPanel, EveryPadFindsItsTwoPerformanceParameters)
{
    XY_Window w;
    for (int pad = 0; pad < XYPanel::num_pads; ++pad)
        for (bool y_axis : { false, true })
        {
            auto* perf = w.pad(pad).performance_param(y_axis);
            ASSERT_NE(perf, nullptr) << pad << y_axis;
            // Pads count from 0 but paths count from 1: the Y axis of pad 2 is "perf/xy3/y". These
            // paths have no leading slash, unlike the listed names.
            EXPECT_EQ(perf->path, "perf/xy" + juce::String(pad + 1) + (y_axis ? "/y" : "/x"));
            // The same object, not an equal one: the parameter must be bound to the automation
            // control that this very axis owns.
            EXPECT_EQ(perf->control, w.pad(pad).axis(y_axis).automation.get());
        }
}

TEST(XYPanel, BothSetsStartFreeWithThePerPatchSetInUse)
{
    XY_Window w;
    auto& panel = w.panel();
    EXPECT_FALSE(panel.is_global());
    // A set is one flat array with two slots per pad, X before Y, so an axis is found at 2 * pad +
    // (Y ? 1 : 0). A free slot has id -1, the full range 0 to 100 and no inversion.
    for (const auto* set : { &panel.global_slots, &panel.patch_slots })
        for (const auto& slot : *set)
            EXPECT_EQ(slot, (nep_gui::xy_rules::Slot{ -1, 0, 100, false }));
    EXPECT_FALSE(panel.paste_button.isVisible());
    EXPECT_EQ(panel.get_pending_pad(), -1);
    // One pointer comes back for each slot, null where the slot is free, so callers must check
    // before they use one.
    for (auto* p : panel.get_mapped(true))
        EXPECT_EQ(p, nullptr);
}

TEST(XYPanel, MappingByNameIntoTheSetNotInUseLeavesThePads)
{
    XY_Window w;
    auto& panel = w.panel();
    // In this overload the first argument picks the set, true for the global one and false for the
    // per-patch one. The pad, the axis and the parameter name follow.
    panel.map_control(false, 0, false, semi);
    ASSERT_EQ(w.pad(0).axis(false).param, w.param(semi));
    ASSERT_EQ(w.unit(0).label_x.getText(), "Osc1 Semi") << "the label shows the display name";

    // The same axis, but in the set that is not in use. Only the stored slot may take the new id;
    // the pad, its label and mapped_x must stay with the per-patch set.
    panel.map_control(true, 0, false, cutoff);
    EXPECT_FALSE(panel.is_global());
    EXPECT_EQ(panel.global_slots[0].id, w.position(cutoff));
    EXPECT_EQ(panel.patch_slots[0].id, w.position(semi));
    EXPECT_EQ(w.pad(0).axis(false).param, w.param(semi));
    EXPECT_EQ(w.unit(0).mapped_x, w.position(semi));
    EXPECT_EQ(w.unit(0).label_x.getText(), "Osc1 Semi");
    // Each set is resolved by itself, whichever one is in use, so the two calls give different
    // parameters for the same axis.
    EXPECT_EQ(panel.get_mapped(true)[0], w.param(cutoff));
    EXPECT_EQ(panel.get_mapped(false)[0], w.param(semi));

    // A name that is not listed does nothing at all, in either set.
    panel.map_control(true, 1, true, "/no/such");
    panel.map_control(false, 1, true, "/no/such");
    // Slot 3 is the Y axis of pad 1: 2 * 1 + 1.
    EXPECT_EQ(panel.global_slots[3].id, -1);
    EXPECT_EQ(panel.patch_slots[3].id, -1);
}

TEST(XYPanel, PositionsThatCannotBeMappedChangeNothing)
{
    XY_Window w;
    auto& panel = w.panel();
    // The axis gets a valid mapping first. Otherwise a refused position that wrongly cleared the
    // axis could not be told from one that left it alone.
    ASSERT_TRUE(panel.map_control(2, true, w.position(res), false));
    const auto before = panel.patch_slots;
    // The first position past the end, one well beyond it, and a negative one. -1 is left out
    // because it is the id that marks a free slot.
    for (int position : { panel.names.size(), panel.names.size() + 40, -7 })
    {
        EXPECT_FALSE(panel.map_control(2, true, position, false)) << position;
        EXPECT_EQ(panel.patch_slots, before) << position;
        EXPECT_EQ(w.pad(2).axis(true).param, w.param(res)) << position;
    }

    // A stored id beyond the list stays in the set, maps nothing and names no parameter.
    panel.patch_slots[5].id = panel.names.size() + 3;
    // Slot 5 is pad 2's Y axis and now holds 569 + 3 = 572. Putting the set in use must neither
    // rewrite that id nor disturb the parameter already on the pad.
    panel.use_global(false, false);
    EXPECT_EQ(panel.patch_slots[5].id, panel.names.size() + 3);
    EXPECT_EQ(w.pad(2).axis(true).param, w.param(res));
    // The id is checked against the length of the list before it is looked up, so a stale one
    // gives null.
    EXPECT_EQ(panel.get_mapped(false)[5], nullptr);
}

TEST(XYPanel, PuttingASetInUseAppliesItsAxesRangesAndDirectionsWithoutAnEdit)
{
    XY_Window w;
    auto& panel = w.panel();
    for (int i = 0; i < XYPanel::num_slots; ++i)
        panel.patch_slots[(size_t) i] = { w.position(semi), 0, 100, false };
    // Slot 1 is pad 0's Y axis. It differs from its neighbours in parameter, range and direction,
    // so a mix-up of axes shows in the checks below.
    panel.patch_slots[1] = { w.position(cutoff), 20, 80, true };
    // The only mapped slot of the global set. Its range runs downwards, from 70 to 30, and all its
    // other slots stay free.
    panel.global_slots[0] = { w.position(res), 70, 30, true };
    // A pad needs a real size here, because the mirrored point checked below is measured against
    // its travel.
    for (auto* u : panel.pads)
        u->setSize(300, 200);

    panel.use_global(false, false);
    EXPECT_FALSE(w.any_unit_changed()) << "a mapped per-patch set is no edit";
    auto& pad = w.pad(0);
    EXPECT_EQ(pad.axis(true).param, w.param(cutoff));
    EXPECT_TRUE(pad.axis(true).inverted);
    EXPECT_EQ(w.unit(0).range_y.getMinValue(), 20.0);
    EXPECT_EQ(w.unit(0).range_y.getMaxValue(), 80.0);

    // The global set: X changes parameter, range and direction; its free Y axis is freed, and
    // the point mirrors on Y, whose direction changes back.
    const int y_before = pad.axis(true).position;
    // The two calls in this test that expect axes to be freed pass true as the second argument;
    // the first call passes false.
    panel.use_global(true, true);
    EXPECT_TRUE(panel.is_global());
    EXPECT_EQ(pad.axis(false).param, w.param(res));
    EXPECT_TRUE(pad.axis(false).inverted);
    EXPECT_EQ(pad.axis(false).range_min, 70);
    // A minimum above the maximum is legal and is kept as given. Sorting the two would change what
    // the stored slot means.
    EXPECT_EQ(pad.axis(false).range_max, 30);
    EXPECT_EQ(w.unit(0).range_x.getMinValue(), 70.0);
    EXPECT_EQ(pad.axis(true).source, nullptr);
    EXPECT_EQ(w.unit(0).label_y.getText(), "[None]");
    EXPECT_FALSE(pad.axis(true).inverted);
    // Turning a direction round keeps the point at the same distance from the opposite end. With a
    // travel of 93, a point at 30 would move to 63.
    EXPECT_EQ(pad.axis(true).position, pad.travel - y_before);
    EXPECT_EQ(w.pad(3).axis(false).source, nullptr);

    // Back to the per-patch set, whose free axes are freed too: still no edit.
    panel.patch_slots[6].id = -1;
    // Slot 6, pad 3's X, was mapped to the semi parameter until the line above freed it, so the
    // set now has a free axis to apply.
    panel.use_global(false, true);
    EXPECT_EQ(pad.axis(false).param, w.param(semi));
    EXPECT_EQ(pad.axis(true).param, w.param(cutoff));
    EXPECT_EQ(w.pad(3).axis(false).source, nullptr);
    EXPECT_FALSE(w.any_unit_changed());
    // Only user edits may mark the patch. Merely switching sets, in either direction, would
    // otherwise make an untouched patch look edited.
    EXPECT_FALSE(w.window->presets_ui_dirty);
}

TEST(XYPanel, UserEditsOfThePerPatchSetMarkThePatchEdited)
{
    XY_Window w;
    auto& panel = w.panel();
    struct Row
    {
        const char* what;
        std::function<void()> edit;
    };
    // The rows run in this order on one axis, pad 1's X: it is mapped, then cleared, then
    // inverted. The inversion thus acts on a free axis and still has to count as an edit.
    const Row rows[] = {
        { "mapping", [&] { panel.map_control(1, false, w.position(semi), false); } },
        { "clearing", [&] { panel.unmap(1, false); } },
        { "inverting", [&] { panel.invert(1, false, true); } },
    };
    for (bool global : { false, true })
        for (const auto& r : rows)
        {
            // The set is chosen before the flags are reset, so nothing the switch itself does can
            // be taken for the effect of the edit.
            panel.use_global(global, false);
            for (auto* u : panel.pads)
                u->changed = false;
            w.window->presets_ui_dirty = false;
            r.edit();
            // The per-patch set belongs to the patch, so changing it is an edit of the patch. The
            // same three actions on the global set must leave both marks off.
            EXPECT_EQ(w.unit(1).changed, !global) << r.what << global;
            EXPECT_EQ(w.window->presets_ui_dirty, !global) << r.what << global;
        }
}

TEST(XYPanel, RandomMappingPicksFromTheSecondNameOn)
{
    XY_Window w;
    auto& panel = w.panel();
    // A fixed seed, so that picks drawn from std::rand repeat from run to run.
    std::srand(77);
    for (int i = 0; i < 50; ++i)
    {
        panel.map(2, true, nullptr, true);
        const int id = panel.patch_slots[5].id;
        // Position 0 is never a random pick: with 569 names the allowed ids are 1 to 568.
        ASSERT_GE(id, 1);
        ASSERT_LT(id, panel.names.size());
        EXPECT_EQ(w.pad(2).axis(true).param, w.param(panel.names[id]));
    }

    // No pad (Shift and Command on a Map button that was on), or fewer than two names: nothing.
    const auto before = panel.patch_slots;
    // With pad -1 there is no slot to write to: the index formula would give -2, so the call has
    // to return before it touches a set.
    panel.map(-1, false, nullptr, true);
    EXPECT_EQ(panel.patch_slots, before);
    const auto names = panel.names;
    // The list is cut to its first name. Picks start at position 1, so no candidate is left and
    // the call has to give up.
    panel.names = juce::StringArray(names[0]);
    panel.map(0, false, nullptr, true);
    EXPECT_EQ(panel.patch_slots, before);
    // Ids are positions in this list, so the full list goes back before the panel is used or
    // destroyed.
    panel.names = names;
}

TEST(XYPanel, InteractiveMappingEndsWithTheSelectedControl)
{
    XY_Window w;
    auto& panel = w.panel();
    auto* knob = w.param(cutoff)->control;
    ASSERT_NE(knob, nullptr);
    // Both buttons are switched on without a notification, so only the call to map below can
    // account for what happens to them.
    w.unit(3).map_y.setToggleState(true, juce::dontSendNotification);
    w.unit(1).map_x.setToggleState(true, juce::dontSendNotification);
    panel.map(3, true, nullptr, false);
    EXPECT_TRUE(w.unit(3).map_y.getToggleState()) << "the axis being mapped keeps its button";
    EXPECT_FALSE(w.unit(1).map_x.getToggleState());
    EXPECT_EQ(panel.get_pending_pad(), 3);

    // A control of a parameter that is not listed (a performance slider) maps nothing.
    EXPECT_FALSE(panel.control_selected(w.pad(0).axis(false).automation.get(),
                                        nep_app::Mapping_Interface::mapping_assign, 0, 0));
    // Slot 7 is pad 3's Y axis. A refused control leaves it free but still ends mapping mode,
    // which is why the button is off and map has to be called again below.
    EXPECT_EQ(panel.patch_slots[7].id, -1);
    EXPECT_FALSE(w.unit(3).map_y.getToggleState());

    panel.map(3, true, nullptr, false);
    EXPECT_TRUE(panel.control_selected(knob, nep_app::Mapping_Interface::mapping_assign, 0, 0));
    EXPECT_EQ(panel.patch_slots[7].id, w.position(cutoff));
    EXPECT_EQ(w.pad(3).axis(true).param, w.param(cutoff));

    // Pad -1 ends mapping mode with every button off.
    w.unit(0).map_x.setToggleState(true, juce::dontSendNotification);
    w.unit(2).map_y.setToggleState(true, juce::dontSendNotification);
    // No axis is being mapped now, so no button is exempt: both that were just switched on must go
    // off too.
    panel.map(-1, false, nullptr, false);
    for (auto* u : panel.pads)
        for (auto* b : { &u->map_x, &u->map_y })
            EXPECT_FALSE(b->getToggleState());
}

TEST(XYPanel, ResetPointsTakeTheCurrentPositionsOrTheGivenOnes)
{
    XY_Window w;
    auto& panel = w.panel();
    for (int i = 0; i < XYPanel::num_pads; ++i)
    {
        // Every axis gets its own value, 21 and 22 on pad 2 for example, so a reset point taken
        // from the wrong pad or axis is noticed.
        w.pad(i).axis(false).position = 10 * i + 1;
        w.pad(i).axis(true).position = 10 * i + 2;
    }
    // -1 stands for "take each axis's current position"; any other value given here is used for
    // that axis on all pads.
    panel.set_reset_vals(-1, -1);
    for (int i = 0; i < XYPanel::num_pads; ++i)
    {
        EXPECT_EQ(w.pad(i).axis(false).reset_position, 10 * i + 1);
        EXPECT_EQ(w.pad(i).axis(true).reset_position, 10 * i + 2);
    }
    // Moved away from 22, so the next call shows that it reads the position afresh and does not
    // keep the earlier reset point.
    w.pad(2).axis(true).position = 99;
    panel.set_reset_vals(10, -1);
    EXPECT_EQ(w.pad(0).axis(false).reset_position, 10);
    EXPECT_EQ(w.pad(3).axis(false).reset_position, 10);
    EXPECT_EQ(w.pad(2).axis(true).reset_position, 99);
    EXPECT_EQ(w.pad(1).axis(true).reset_position, 12);
}

TEST(XYPanel, PadsStandInOneRowOrTwoRowsOfTwo)
{
    XY_Window w;
    auto& panel = w.panel();
    panel.setSize(800, 200);
    auto b = [&](int i) { return w.unit(i).getBounds(); };
    EXPECT_EQ(b(0).getY(), b(3).getY());
    EXPECT_LT(b(0).getRight(), b(1).getX());
    EXPECT_LT(b(2).getRight(), b(3).getX());
    EXPECT_EQ(b(0).getX(), 0);
    EXPECT_EQ(b(3).getRight(), 800);

    panel.pads_per_row = 2;
    // pads_per_row is a plain field and changing it moves nothing; this call lays the pads out
    // again.
    panel.setup_flex(true);
    EXPECT_EQ(b(0).getY(), b(1).getY());
    EXPECT_EQ(b(2).getY(), b(3).getY());
    EXPECT_GE(b(2).getY(), b(0).getBottom());
    EXPECT_EQ(b(0).getX(), 0);
    EXPECT_EQ(b(2).getX(), 1) << "pads 2 and 3 keep 1 pixel each side";
    EXPECT_LT(b(0).getRight(), b(1).getX());
}

TEST(XYPanel, TheStripShowsMapControlsAndTheCopyButtonOnlyWhenAsked)
{
    XY_Window w;
    auto& panel = w.panel();
    panel.setSize(800, 200);
    // Set by hand to show that the two modes exclude each other: asking for the map controls has
    // to switch range editing off.
    w.unit(1).range_mode = true;
    panel.show_map_copy(true, false);
    EXPECT_TRUE(w.unit(1).map_mode);
    EXPECT_FALSE(w.unit(1).range_mode);
    EXPECT_FALSE(panel.copy_button.isVisible());
    EXPECT_EQ(w.unit(0).getX(), 0);

    panel.show_map_copy(false, true);
    EXPECT_FALSE(w.unit(1).map_mode);
    EXPECT_TRUE(panel.copy_button.isVisible());

    // Beside "Copy" the pads start at the main view's left edge, 60 without a window.
    XYPanel bare;
    bare.setSize(800, 200);
    // With the copy button shown, the four pads share what is left of the width, here 800 - 60 =
    // 740 pixels.
    bare.show_map_copy(false, true);
    EXPECT_EQ(bare.pads[0]->getX(), 60);
    EXPECT_EQ(bare.pads[3]->getRight(), 800);
}

TEST(XYPanel, ALongPressOnAMapButtonFreesTheStoredAxisOnly)
{
    {
        // On the touch forms the Map buttons report long presses to the panel.
        juce::ScopedValueSetter<bool> tablet(nep_app::AppState::m_tablet, true);
        // Built while the tablet flag is on. The setter restores the flag at the end of this
        // block, so the window below is built with the usual value.
        XYPanel touch;
        EXPECT_NE(touch.pads[2]->map_y.long_press_listener, nullptr);
        EXPECT_TRUE(touch.pads[2]->map_y.long_press_enabled);
    }
    XY_Window w;
    auto& panel = w.panel();
    // Written straight into slot 2, pad 1's X, with a range of its own. It reaches the pad only
    // through use_global on the next line.
    panel.patch_slots[2] = { w.position(res), 10, 90, false };
    panel.use_global(false, false);
    ASSERT_EQ(w.pad(1).axis(false).param, w.param(res));

    EXPECT_FALSE(panel.long_press_clicked(&w.unit(1).label_x)) << "only the Map buttons";
    EXPECT_TRUE(panel.long_press_clicked(&w.unit(1).map_x));
    // The whole slot goes back to its default: the range of 10 to 90 is dropped together with the
    // id.
    EXPECT_EQ(panel.patch_slots[2], (nep_gui::xy_rules::Slot{ -1, 0, 100, false }));
    EXPECT_EQ(w.pad(1).axis(false).param, w.param(res)) << "the pad keeps its axis until the set is applied";
    EXPECT_TRUE(w.unit(1).changed);
    EXPECT_TRUE(w.window->presets_ui_dirty);
}

TEST(XYPanel, ARangeTakesEffectWhenItsSliderIsReleased)
{
    XY_Window w;
    auto& panel = w.panel();
    auto& unit = w.unit(0);
    unit.setSize(300, 200);
    panel.map_control(0, false, w.position(res), true);
    auto* p = w.param(res);
    // Puts the parameter about 25 percent up its range. Under a range of 20 to 60 that is (25 -
    // 20) / 40, roughly an eighth of the way, so the point has to move down.
    p->set_val(p->min + (p->max - p->min) / 4, false);
    // Brings the point in line with the new value before its position is noted for comparison.
    unit.pad.refresh_position();
    const int before = unit.pad.axis(false).position;

    unit.range_mode = true;
    // range_mode is a plain field; resized shows or hides the range sliders and places them.
    unit.resized();
    EXPECT_TRUE(unit.range_x.isVisible());
    EXPECT_FALSE(unit.range_y.isVisible()) << "Y is not mapped";
    EXPECT_EQ(unit.range_x.getBounds(), juce::Rectangle<int>(90, 150, 150, 30));

    // Moving the slider changes nothing; releasing it takes the range.
    unit.range_x.setMinAndMaxValues(20.0, 60.0, juce::sendNotificationSync);
    EXPECT_EQ(panel.patch_slots[0].min, 0);
    EXPECT_EQ(unit.pad.axis(false).position, before);
    // Called directly in place of a mouse release. This is the step that copies the slider's two
    // values into the stored slot and the axis.
    unit.sliderDragEnded(&unit.range_x);
    EXPECT_EQ(panel.patch_slots[0].min, 20);
    EXPECT_EQ(panel.patch_slots[0].max, 60);
    EXPECT_EQ(unit.pad.axis(false).range_min, 20);
    EXPECT_EQ(unit.pad.axis(false).range_max, 60);
    // A quarter of the way lies a twentieth into 20..60 percent.
    EXPECT_LT(unit.pad.axis(false).position, before);
    EXPECT_TRUE(unit.changed);

    // In range-edit mode a drag leaves the pad alone.
    const int x = unit.pad.axis(false).position;
    unit.pad.mouseDrag(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), { 150.0f, 50.0f },
                                        {}, 1.0f, 0, 0, 0, 0, &unit.pad, &unit.pad, juce::Time(),
                                        { 150.0f, 50.0f }, juce::Time(), 1, false));
    EXPECT_EQ(unit.pad.axis(false).position, x);
}

TEST(XYPanel, TheMenuInvertsAnAxisAndPicksRandomParametersFromTheListener)
{
    // A listener with categories, as another edition's application gives them.
    struct Categories : XYPanel::Listener
    {
        juce::StringArray xyp_get_rand_assignments() const override { return { "Filter", "Pitch" }; }
        const nep_midi::Parameter* xyp_get_rand_assignment(const juce::String& category,
                                                           bool flag) const override
        {
            asked.push_back({ category, flag });
            // "Pitch" always gives a parameter. An empty category gives one only when the flag is
            // true, so a request for both axes gets its first pick and then null.
            return category == "Pitch" ? pitch : (category.isEmpty() && flag ? filter : nullptr);
        }
        const nep_midi::Parameter* pitch = nullptr;
        const nep_midi::Parameter* filter = nullptr;
        mutable std::vector<std::pair<juce::String, bool>> asked;
    } categories;
    // Built after the listener and so destroyed before it; the panel's raw pointer never outlives
    // what it points at.
    XY_Window w;
    auto& panel = w.panel();
    categories.pitch = w.param(semi);
    categories.filter = w.param(cutoff);
    panel.listener = &categories;
    auto& pad = w.pad(3);

    // Menu ids are a base plus the category's index. "Pitch" is the second of the two, hence + 1.
    pad.menu_chosen(nep_gui::XYPad::menu_random_y + 1); // "Assign Y to random/Pitch"
    EXPECT_EQ(pad.axis(true).param, w.param(semi));
    pad.menu_chosen(nep_gui::XYPad::menu_random_any_both); // both picks must give a parameter
    EXPECT_EQ(pad.axis(false).source, nullptr);
    pad.menu_chosen(nep_gui::XYPad::menu_random_both + 1); // "Pitch" for both
    EXPECT_EQ(pad.axis(false).param, w.param(semi));
    // One question for Y alone, then two for each request that covers both axes. Of such a pair
    // the first carries true and the second false.
    const std::vector<std::pair<juce::String, bool>> asked{
        { "Pitch", true }, { "", true }, { "", false }, { "Pitch", true }, { "Pitch", false }
    };
    EXPECT_EQ(categories.asked, asked);
    panel.listener = w.window.get();

    // Invert X: the flag, the mirrored point and the stored set.
    pad.travel = 93;
    pad.axis(false).position = 30;
    pad.menu_chosen(nep_gui::XYPad::menu_invert_x);
    EXPECT_TRUE(pad.axis(false).inverted);
    EXPECT_EQ(pad.axis(false).position, 63);
    EXPECT_TRUE(panel.patch_slots[6].inv);
    pad.menu_chosen(nep_gui::XYPad::menu_clear_both);
    EXPECT_EQ(panel.patch_slots[6].id, -1);
    EXPECT_EQ(panel.patch_slots[7].id, -1);
    EXPECT_FALSE(pad.is_active());
}

TEST(XYPanel, ARebuiltWindowLeavesTheOldPadBehind)
{
    auto app = tonvane_test::start_without_processor(true);
    auto build = [&app] {
        auto w = std::make_unique<nep_tv::Derid::MainGUI>(app.get(), nep_tv::Derid::MainGUI::make_options());
        w->init(true);
        return w;
    };
    // The parameter belongs to the application and outlives both windows, while the control bound
    // to it changes with the window.
    auto* p = app->get_params()->get_param_(semi);
    // Looks the source up afresh on each call, from the parameter to its present control. A
    // pointer kept across the rebuild would refer to a destroyed knob.
    auto source_of = [p]() -> nep_gui::XYSource_Interface* {
        auto* ci = nep_gui::control_interface(*p);
        return ci != nullptr ? dynamic_cast<nep_gui::XYSource_Interface*>(ci->ci_get_real_control())
                             : nullptr;
    };

    auto first = build();
    first->xy_panel->map_control(false, 0, false, semi);
    ASSERT_NE(source_of(), nullptr);
    ASSERT_EQ(source_of()->xy_pad, &first->xy_panel->pads[0]->pad);
    // The first window goes completely, its pads included, before the second is built. A pad
    // pointer left on the source would then dangle.
    first.reset();

    auto second = build();
    ASSERT_NE(source_of(), nullptr) << "the new window binds the knob";
    EXPECT_EQ(source_of()->xy_pad, nullptr);
    // A user edit and a change from the model reach the new knob and no pad.
    auto* knob = dynamic_cast<juce::Slider*>(source_of()->listened_widget());
    ASSERT_NE(knob, nullptr);
    knob->setValue(knob->getValue() + 3.0, juce::sendNotificationSync);
    p->set_val(p->get_current_val() - 5, false);
    // Delivers whatever the two changes left in the message queue, so a late call to the old pad
    // would happen here.
    tonvane_test::drain_messages();

    // The new window's pad follows it once mapped.
    second->xy_panel->map_control(false, 0, false, semi);
    EXPECT_EQ(source_of()->xy_pad, &second->xy_panel->pads[0]->pad);
}
