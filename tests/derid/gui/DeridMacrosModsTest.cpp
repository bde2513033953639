// The macro strip and the mod strip over the edition's table on a fake synth: names and section
// numbers, the destination watcher and the incoming-value filter, tab status colours, the rename
// mark, the grey of idle mod slots one loop turn later, and the single views.
#include "derid/gui/DeridMacros.h"
#include "derid/gui/DeridMods.h"
#include "gui/panels/LabeledControl.h"
#include "gui/widgets/QuietControlInterface.h"
#include "midi/params/Parameter.h"
#include "support/DeridPanelRig.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace nep_tv::Derid;
using tonvane_test::Derid_Panel_Rig;

namespace
{
// The member order matters: rig is built before macros, whose constructor takes rig.engine, and is
// destroyed after it, so the strip never outlives the engine it was given.
struct Macro_Rig
{
    // The strip needs a real size before a test compares positions. With empty bounds the row and
    // column checks would have nothing to tell apart.
    Macro_Rig() : macros(nullptr, nullptr, rig.engine) { macros.setBounds(0, 0, 1200, 500); }
    Derid_Panel_Rig rig;
    Macros macros;
};

// Same order rule as Macro_Rig: the strip is declared after the rig and so goes first. The
// loop-turn test below does not use this rig, because it has to read callback counts before a
// strip exists.
struct Mod_Rig
{
    Mod_Rig() : mods(std::make_unique<Mods>(nullptr, nullptr, rig.engine)) { mods->setBounds(0, 0, 1600, 600); }
    Derid_Panel_Rig rig;
    std::unique_ptr<Mods> mods;
};

// Depth-first search that tests the component itself before its children, so the first label in
// child order wins. Returns nullptr when the subtree holds none. The argument must not be null,
// since its children are read without a check.
juce::Label* label_in(juce::Component* c)
{
    if (auto* l = dynamic_cast<juce::Label*>(c))
        return l;
    for (auto* child : c->getChildren())
        if (auto* l = label_in(child))
            return l;
    return nullptr;
}

// Relies on m_params and m_section_controls running in parallel: the position of a parameter is
// also the position of its control. A parameter that is not in the section gives index -1 and so
// nullptr, which the callers here dereference unchecked.
juce::Component* control_of(nep_gui::UIComponent_Section& s, const juce::String& name)
{
    const int i = s.m_params.indexOf(s.get_param(name));
    return i >= 0 ? s.m_section_controls[i] : nullptr;
}
} // namespace

TEST(DeridMacros, NamesTabsAndAssignments)
{
    Macro_Rig r;
    ASSERT_EQ(r.macros.m_macros.size(), 8);
    EXPECT_EQ(r.macros.getName(), "Macros");
    for (int k = 0; k < 8; ++k)
    {
        auto* m = r.macros.m_macros[k];
        EXPECT_EQ(m->m_section_key, "/m" + juce::String(k + 1));
        EXPECT_EQ(m->getName(), "Macro " + juce::String(k + 1));
        // Macro sections run from 29 to 36. The mod slots carry on from 37, as the mod grid test
        // checks.
        EXPECT_EQ(m->m_section, 29 + k);
        EXPECT_EQ(m->bound_count, 4);
        // Row k / 4, column k mod 4.
        EXPECT_EQ(m->getX(), r.macros.m_macros[k % 4]->getX());
        // For k = 6 the panel must share its x with panel 2 (6 % 4) and its y with panel 4, the
        // first of its row ((6 / 4) * 4).
        EXPECT_EQ(m->getY(), r.macros.m_macros[(k / 4) * 4]->getY());
    }
    auto* m3 = r.macros.m_macros[2];
    ASSERT_EQ(m3->m_tabs.size(), 2);
    const char* const tab_keys[] = { "/m3/desta", "/m3/destb" };
    const char* const tab_titles[] = { "Dest A", "Dest B" };
    for (int t = 0; t < 2; ++t)
    {
        auto* tab = m3->m_tabs[t];
        EXPECT_EQ(tab->m_section_key, tab_keys[t]);
        EXPECT_EQ(tab->getName(), tab_titles[t]);
        // The tabs carry the section of their own macro: the third one is 29 + 2 = 31.
        EXPECT_EQ(tab->m_section, 31);
        ASSERT_EQ(tab->m_assignments.size(), 4);
        for (int k = 0; k < 4; ++k)
        {
            auto* a = tab->m_assignments[k];
            // Assignment numbers run on across the tabs: the first tab holds 1 to 4, and t = 1, k
            // = 0 gives 5.
            const int d = t * 4 + k + 1;
            EXPECT_EQ(a->m_section_key, "/m3t" + juce::String(d));
            EXPECT_EQ(a->m_title_label.getText(), "D" + juce::String(d));
            // Assignments of the third macro still report 29, not the 31 of the macro and tab that
            // hold them.
            EXPECT_EQ(a->m_section, 29);
            EXPECT_EQ(a->bound_count, 4);
        }
    }
}

TEST(DeridMacros, DestinationEnablesItsAssignmentAndColoursItsTab)
{
    Macro_Rig r;
    auto* m1 = r.macros.m_macros[0];
    auto* tab_b = m1->m_tabs[1];
    // The first assignment of the second tab is number 5, so the parameter that drives it is
    // /m1t5/dest.
    auto* a5 = tab_b->m_assignments[0];
    ASSERT_EQ(m1->m_header_buttons.names(), juce::StringArray({ "1-4", "5-8" }));
    EXPECT_FALSE(tab_b->is_mapped());
    EXPECT_TRUE(a5->m_inactive);
    EXPECT_FALSE(control_of(*a5, "/depth")->isEnabled());
    for (int i = 0; i < 2; ++i)
    {
        auto* b = m1->m_header_buttons.button(i);
        EXPECT_FALSE((bool) b->getProperties()["in_use"]) << i;
        EXPECT_EQ(b->findColour(juce::TextButton::buttonOnColourId), juce::Colour(0xff808080)) << i;
    }

    // No messages are drained before the checks, so the change has to reach the assignment, its
    // controls, the tab and the header button within this call.
    r.rig.param("/m1t5/dest").set_val(11, true);
    EXPECT_TRUE(tab_b->is_mapped());
    EXPECT_FALSE(m1->m_tabs[0]->is_mapped());
    EXPECT_FALSE(a5->m_inactive);
    EXPECT_TRUE(control_of(*a5, "/depth")->isEnabled());
    EXPECT_TRUE(control_of(*a5, "/button")->isEnabled());
    auto* b = m1->m_header_buttons.button(1);
    EXPECT_TRUE((bool) b->getProperties()["in_use"]);
    EXPECT_EQ(b->findColour(juce::TextButton::buttonOnColourId), m1->part_colour());
    // Guards the check above: if the part colour were this same grey, a button that never changed
    // colour would pass.
    EXPECT_NE(m1->part_colour(), juce::Colour(0xff808080));
    EXPECT_FALSE((bool) m1->m_header_buttons.button(0)->getProperties()["in_use"]);

    // Destination 0 means unassigned, so everything the value 11 switched on has to go back.
    r.rig.param("/m1t5/dest").set_val(0, true);
    EXPECT_FALSE(tab_b->is_mapped());
    EXPECT_TRUE(a5->m_inactive);
    EXPECT_FALSE((bool) b->getProperties()["in_use"]);
}

TEST(DeridMacros, IncomingDestinationsSevenSixtyEightAndNineAreDropped)
{
    Macro_Rig r;
    auto& dest = r.rig.param("/m2t1/dest"); // NRPN 62:56
    struct Case
    {
        int sent;
        bool applied;
    };
    for (const auto& c : { Case{ 768, false }, Case{ 769, false }, Case{ 513, true } })
    {
        // Starting each case from 0 makes a dropped value visible, because the parameter then
        // still reads 0 afterwards.
        dest.set_val(0, false);
        // Controllers 99 and 98 choose the NRPN, then 6 and 38 carry the upper and lower seven
        // bits of the value. 768 goes out as 6 and 0, 769 as 6 and 1, 513 as 4 and 1.
        r.rig.inject({ 0xB0, 99, 62 });
        r.rig.inject({ 0xB0, 98, 56 });
        r.rig.inject({ 0xB0, 6, (juce::uint8) (c.sent >> 7) });
        r.rig.inject({ 0xB0, 38, (juce::uint8) (c.sent & 127) });
        tonvane_test::drain_messages();
        EXPECT_EQ(dest.get_current_val() != 0, c.applied) << c.sent;
    }
    // Reads what the last case left behind, so the 513 case has to stay at the end of the list.
    EXPECT_EQ(dest.get_current_val(), 11); // 513 is the position of "Osc 1" semi
    EXPECT_TRUE(macro_rules::accept_incoming_dest(770));
    // Building the strip again adds no second filter.
    const auto filters = dest.incoming_value_filters.size();
    {
        // This strip is built and destroyed while r.macros is alive. The filter list belongs to
        // the parameter, so the unchanged count also shows that the destructor did not take away
        // the filter the first strip still needs.
        Macros again(nullptr, nullptr, r.rig.engine);
    }
    EXPECT_EQ(dest.incoming_value_filters.size(), filters);
}

TEST(DeridMacros, TheNameControlMarksTheMacroRenamedAndTheNameLabelDoesNot)
{
    Macro_Rig r;
    auto* m2 = r.macros.m_macros[1];
    auto& renamed = r.rig.param("/m2/renamed");
    // Cleared first, so that a mark seen later can only come from the edits below.
    renamed.set_val(0, false);

    // A synchronous notification calls the label's listeners before setText returns, so the result
    // can be read without draining messages.
    m2->m_name_label.setText("Other", juce::sendNotificationSync);
    EXPECT_EQ(renamed.get_current_val(), 0);

    auto* label = label_in(m2->m_section_controls[1]);
    ASSERT_NE(label, nullptr);
    label->setText("Sweep", juce::sendNotificationSync);
    EXPECT_EQ(renamed.get_current_val(), 256);
}

TEST(DeridMacros, SingleViewSurvivesLayoutAndKeepsTheChosenTab)
{
    Macro_Rig r;
    auto* m = r.macros.m_macros[5];
    // A press on "5-8" shows tab B; a layout pass keeps it.
    m->m_header_buttons.button(1)->triggerClick();
    // triggerClick only posts the click. It is delivered when the message loop runs.
    tonvane_test::drain_messages();
    // The handler is also called directly with the same index, so the second tab is chosen before
    // the layout pass whatever the posted click did.
    m->custom_button_pressed(1, true);
    m->resized();
    EXPECT_FALSE(m->m_tabs[0]->isVisible());
    EXPECT_TRUE(m->m_tabs[1]->isVisible());

    // The selection is set before show_single, which takes only the on or off state and shows the
    // panel chosen here.
    r.macros.m_selected = 5;
    r.macros.show_single(true);
    r.macros.setBounds(0, 0, 900, 400); // resizing keeps the single view
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(r.macros.m_macros[k]->isVisible(), k == 5) << k;
    EXPECT_EQ(m->getBounds(), r.macros.getLocalBounds());
    EXPECT_EQ(m->m_header_buttons.names(), juce::StringArray({ "Mixer" }));
    EXPECT_EQ(m->m_title_combo.getNumItems(), 8);
    EXPECT_FALSE(m->m_name_label.isVisible());
    // Four assignments in one row.
    auto& as = m->m_tabs[0]->m_assignments;
    EXPECT_EQ(as[0]->getY(), as[3]->getY());
    EXPECT_LT(as[0]->getX(), as[3]->getX());

    // The index counts from zero: 2 brings up the third macro in place of the sixth, without
    // leaving the single view.
    m->combo_changed(2);
    EXPECT_TRUE(r.macros.m_macros[2]->isVisible());
    EXPECT_FALSE(m->isVisible());

    r.macros.show_single(false);
    for (auto* each : r.macros.m_macros)
        EXPECT_TRUE(each->isVisible());
    EXPECT_EQ(m->m_header_buttons.names(), juce::StringArray({ "1-4", "5-8" }));
    EXPECT_TRUE(m->m_tabs[0]->isVisible()); // the header selects the first tab again
    // Grid: two rows of two, 2 pixels between the columns.
    EXPECT_EQ(as[1]->getX() - as[0]->getRight(), 2);
    EXPECT_LT(as[0]->getY(), as[2]->getY());
}

//==============================================================================================

TEST(DeridMods, NamesSectionsAndGrid)
{
    Mod_Rig r;
    ASSERT_EQ(r.mods->m_mods.size(), 32);
    for (int i = 0; i < 32; ++i)
    {
        auto* m = r.mods->m_mods[i];
        EXPECT_EQ(m->m_section_key, "/mod" + juce::String(i + 1));
        EXPECT_EQ(m->getName(), "Mod " + juce::String(i + 1));
        EXPECT_EQ(m->m_section, 37 + i);
        EXPECT_EQ(m->bound_count, 4);
        EXPECT_TRUE(m->isVisible());
        // For i = 19 the column is that of slot 3 (19 % 8) and the row starts at slot 16 ((19 / 8)
        // * 8).
        EXPECT_EQ(m->getX(), r.mods->m_mods[i % 8]->getX());
        EXPECT_EQ(m->getY(), r.mods->m_mods[(i / 8) * 8]->getY());
    }
    // No gap at the outer edges.
    EXPECT_EQ(r.mods->m_mods[7]->getRight(), r.mods->getWidth());
    EXPECT_EQ(r.mods->m_mods[31]->getBottom(), r.mods->getHeight());
    EXPECT_EQ(r.mods->m_mods[1]->getX() - r.mods->m_mods[0]->getRight(), 5);
}

TEST(DeridMods, ActiveOnlyWithSourceDestinationAndDepth)
{
    Mod_Rig r;
    auto* m = r.mods->m_mods[3];
    struct Case
    {
        int source, dest, depth;
        bool active;
    };
    // After one active slot, each of the three values is zero in turn, and each alone is enough to
    // make the slot idle. The last case shows that depth is tested for being non-zero, not
    // positive: -5 counts as active.
    const Case cases[] = { { 1, 11, 100, true }, { 0, 11, 100, false }, { 1, 0, 100, false }, { 1, 11, 0, false },
                           { 2, 1, -5, true } };
    for (const auto& c : cases)
    {
        r.rig.param("/mod4/source").set_val(c.source, false);
        r.rig.param("/mod4/dest").set_val(c.dest, false);
        r.rig.param("/mod4/depth").set_val(c.depth, false);
        // Read straight after the changes with no drain, so is_active must follow the current
        // values. Only the grey, m_inactive, waits for the message loop.
        EXPECT_EQ(m->is_active(), c.active) << c.source << " " << c.dest << " " << c.depth;
    }
}

TEST(DeridMods, TheGreyComesOneLoopTurnLaterAndNotAfterDeletion)
{
    Derid_Panel_Rig rig;
    const char* const watched[] = { "/mod1/source", "/mod1/dest", "/mod1/depth" };
    std::map<juce::String, size_t> without_strip;
    // The baseline is taken before the strip exists, so callbacks that belong to the rig itself
    // are not mistaken for ones the strip left behind.
    for (auto* name : watched)
        without_strip[name] = rig.param(name).get_num_value_updated_callbacks();
    auto mods = std::make_unique<Mods>(nullptr, nullptr, rig.engine);
    mods->setBounds(0, 0, 1600, 600);
    // Lets any work queued during construction finish, so the grey seen next is the settled state
    // of an empty slot.
    tonvane_test::drain_messages();
    auto* m = mods->m_mods[0];
    EXPECT_TRUE(m->m_inactive);
    rig.param("/mod1/source").set_val(1, false);
    rig.param("/mod1/dest").set_val(11, false);
    rig.param("/mod1/depth").set_val(100, false);
    EXPECT_TRUE(m->m_inactive); // not yet
    tonvane_test::drain_messages();
    EXPECT_FALSE(m->m_inactive);
    rig.param("/mod1/depth").set_val(0, false);
    EXPECT_FALSE(m->m_inactive);
    tonvane_test::drain_messages();
    EXPECT_TRUE(m->m_inactive);
    // Shows that the strip did register callbacks. Without this, the equal counts after deletion
    // would prove nothing.
    for (auto* name : watched)
        EXPECT_GT(rig.param(name).get_num_value_updated_callbacks(), without_strip[name]) << name;

    // A change queues the recomputation; the strip goes before it runs, and takes every callback
    // it left on the slot's parameters with it: later changes reach nothing.
    rig.param("/mod1/depth").set_val(50, false);
    mods.reset();
    tonvane_test::drain_messages();
    for (auto* name : watched)
        EXPECT_EQ(rig.param(name).get_num_value_updated_callbacks(), without_strip[name]) << name;
    rig.param("/mod1/depth").set_val(60, false);
    tonvane_test::drain_messages();
    EXPECT_EQ(rig.param("/mod1/depth").get_current_val(), 60);
}

TEST(DeridMods, SingleView)
{
    Mod_Rig r;
    r.mods->m_selected = 7;
    r.mods->show_single(true);
    r.mods->setBounds(0, 0, 500, 300); // resizing keeps the single view
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(r.mods->m_mods[i]->isVisible(), i == 7) << i;
    auto* m = r.mods->m_mods[7];
    EXPECT_EQ(m->getBounds(), r.mods->getLocalBounds());
    EXPECT_EQ(m->m_header_buttons.names(), juce::StringArray({ "Mixer" }));
    EXPECT_EQ(m->m_title_combo.getNumItems(), 32);
    EXPECT_EQ(m->m_title_combo.getSelectedItemIndex(), 7);
    EXPECT_FALSE(m->m_label_top_left);

    m->combo_changed(12);
    EXPECT_TRUE(r.mods->m_mods[12]->isVisible());
    EXPECT_FALSE(m->isVisible());
    // The newly shown slot has a title combo of its own, which must show its own index and not the
    // 7 chosen earlier.
    EXPECT_EQ(r.mods->m_mods[12]->m_title_combo.getSelectedItemIndex(), 12);

    r.mods->show_single(false);
    for (auto* each : r.mods->m_mods)
    {
        EXPECT_TRUE(each->isVisible());
        EXPECT_TRUE(each->m_label_top_left);
        // Unlike the macros, whose tab buttons return in the grid, a mod slot has no header
        // buttons there.
        EXPECT_EQ(each->m_header_buttons.size(), 0);
    }
}

namespace
{
/** A destination control that counts the requests to redraw its mapping mark. */
struct Mark_Counter : juce::Component, nep_gui::Quiet_Control_Interface
{
    // Left empty so that value changes and plain repaints do not add to the count.
    void ci_set_value(int, bool) override {}
    void ci_repaint() override {}
    void ci_update_mapping_status() override { ++updates; }
    int updates = 0;
};
} // namespace

TEST(DeridMods, ADepthChangeRedrawsTheDestinationsMarkWhileTheMarksShow)
{
    Mod_Rig r;
    auto& params = r.rig.table.params;
    nep_midi::Parameter* target = nullptr;
    // Takes the first parameter that can be a modulation destination. Index 0 is excluded because
    // as a destination value it means none, which would leave the slot idle.
    for (int i = 0; i < params.get_num_params() && target == nullptr; ++i)
        if (auto* p = params.get_param(i); p != nullptr && p->mod_dest_index > 0)
            target = p;
    ASSERT_NE(target, nullptr);
    Mark_Counter mark;
    // The parameter belongs to the rig, while the counter is a local that dies before it. The old
    // pointer is kept so it can be put back before the counter goes. From here on only EXPECT
    // checks are used, which do not return early, so the restoring line is always reached.
    auto* previous = target->control;
    target->control = &mark;
    auto& state = r.rig.table.state;
    // On for both cases, so the setting changed in the loop is the only difference between them.
    state.set_switch("has_extended_macro_mod_map", true);

    auto& dest = r.rig.param("/mod1/dest");
    auto& depth = r.rig.param("/mod1/depth");
    dest.set_val(target->mod_dest_index, false);
    const struct
    {
        bool marks_shown;
        bool redrawn;
    } cases[] = { { true, true }, { false, false } };
    int value = 10;
    for (auto& c : cases)
    {
        state.set_setting("show_macro_mod_map", c.marks_shown, false);
        // Cleared after the setting is changed, so redraws requested during that call are not
        // counted.
        mark.updates = 0;
        // The depth becomes 20 and then 30. It has to differ on each pass, or the second case
        // would see no redraw merely because nothing changed.
        depth.set_val(value += 10, false);
        tonvane_test::drain_messages();
        EXPECT_EQ(mark.updates > 0, c.redrawn) << c.marks_shown;
    }
    target->control = previous;
}
