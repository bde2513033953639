// Control mapping from the main window, on the edition's parameter table: what a parameter is
// mapped to, and mapping it to a macro, a modulation slot, an XY pad and a custom control.
#include "gui/main/MainGUI_Base.h"

#include "app/AppState.h"
#include "gui/panels/UIComponent_Section.h"
#include "midi/params/Parameters.h"
#include "support/MainWindowRig.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

using nep_gui::MainGUI_Base;
using tonvane_test::Patch_Rig;

namespace
{
// Gives the mapping tests one parameter, p, that a macro slot, a modulation slot and an XY pad can
// all take, and a hand-built synth page whose strips can show a single macro or mod. The search
// for p may find nothing, so a test that uses p asserts it first; slot_param reads p without a
// check.
struct Mapping_Rig : Patch_Rig
{
    Mapping_Rig()
    {
        auto& ps = params();
        // An index above 0 is required because 0 is what a cleared slot's dest reads, as the
        // clearing tests below expect.
        for (auto& q : ps.get_params())
            if (q->macro_dest_index > 0 && q->mod_dest_index > 0 && q->xy_mappable)
            {
                p = q.get();
                break;
            }
        // A synth page with a macro strip of two macros and a mod strip of four slots.
        auto page = std::make_unique<tonvane_test::Test_Synth_Page>(*window, "Synth");
        page->macros = std::make_unique<nep_gui::Macros>(app.get());
        page->mods = std::make_unique<nep_gui::Mods>(app.get());
        for (int i = 0; i < 2; ++i)
            page->macros->add_item(make_section("/m" + juce::String(i + 1), 29 + i));
        // The four mod sections share section number 37 and differ by prefix alone, "/mod1" to
        // "/mod4".
        for (int i = 0; i < 4; ++i)
            page->mods->add_item(make_section("/mod" + juce::String(i + 1), 37));
        page->addAndMakeVisible(*page->macros);
        page->addAndMakeVisible(*page->mods);
        page->created = true;
        // The local pointer gives the page up here and is null afterwards, so the strips must be
        // filled before this line.
        window->synth_mains.add(page.release());
    }

    std::unique_ptr<nep_gui::UIComponent_Section> make_section(const juce::String& prefix, int section)
    {
        return std::make_unique<nep_gui::UIComponent_Section>(app.get(), prefix, prefix, section,
                                                              nep_gui::Section_Options{});
    }

    // Finds the parameter behind one field of a slot, in the same instance as p. Macro slots are
    // counted through all macros from 0: with 8 slots per macro, slot 9 is macro 9 / 8 = 1, slot 9
    // % 8 = 1, so the second slot of the second macro. A mod slot is used as given, within the map
    // p belongs to. The name may match no parameter, so callers assert the result.
    nep_midi::Parameter* slot_param(bool macro, int slot, const char* suffix)
    {
        auto& ps = params();
        const auto path =
            macro ? ps.get_macro_param_name(slot / ps.macro_slot_count, slot % ps.macro_slot_count, suffix)
                  : ps.get_mod_param_name(p->mod_dest_map, slot, suffix);
        return ps.get_param_(ps.get_instance_param_name(path, p->builder_tag));
    }

    // Takes the first entry, so it relies on the constructor's page being at index 0.
    nep_gui::SynthMain_Base& page() { return *window->synth_mains[0]; }

    nep_midi::Parameter* p = nullptr;
};
} // namespace

TEST(MainWindowMapping, MappedInfoTextsOfMacroSlots)
{
    Mapping_Rig r;
    ASSERT_NE(r.p, nullptr);
    auto& ps = r.params();
    // The literals below rest on this count: with 8 slots per macro, flat index 9 is the second
    // slot of "Macro 2".
    ASSERT_EQ(ps.macro_slot_count, 8);
    auto* dest = r.slot_param(true, 9, "dest");
    auto* depth = r.slot_param(true, 9, "depth");
    ASSERT_NE(dest, nullptr);
    ASSERT_NE(depth, nullptr);
    // A slot's dest holds a position in the macro destination table, which is what
    // macro_dest_index gives.
    dest->set_val(r.p->macro_dest_index, false);
    depth->set_val(5, false);

    auto info = r.window->uic_get_mapped_info(r.p);
    ASSERT_EQ(info.macro_slot_names.size(), ps.macro_count * ps.macro_slot_count);
    EXPECT_EQ(info.macro_slot_names[9], "Macro 2-Dest: 2");
    // The expected text follows the table entry: the first "/" becomes a space and later ones
    // stay, so "A/B/C" would read "A B/C". Line breaks then become spaces too, and the depth
    // follows in brackets.
    const auto shown =
        ps.macro_dest_map.entries[(size_t) r.p->macro_dest_index].name.replaceFirstOccurrenceOf("/", " ");
    EXPECT_EQ(info.macro_slot_texts[9], shown.replace("\n", " ") + " (5)");
    EXPECT_TRUE(info.macro_slot_ticks[9]);
    ASSERT_NE(info.macro_slot_params[9], nullptr);
    // The mapped parameter is compared by its destination index, not by address, while
    // macro_slot_params2 must hold the slot's dest parameter itself.
    EXPECT_EQ(info.macro_slot_params[9]->macro_dest_index, r.p->macro_dest_index);
    EXPECT_EQ(info.macro_slot_params2[9], dest);

    // Depth 0 counts as unmapped while the depth check is on.
    depth->set_val(0, false);
    // Asked for again after the depth change. The tick and the parameter go, but the text still
    // ends with the depth.
    info = r.window->uic_get_mapped_info(r.p);
    EXPECT_FALSE(info.macro_slot_ticks[9]);
    EXPECT_EQ(info.macro_slot_params[9], nullptr);
    EXPECT_TRUE(info.macro_slot_texts[9].endsWith(" (0)"));
    EXPECT_EQ(info.custom.size(), 16u);
    EXPECT_EQ(info.global_xy.size(), 8u);
}

TEST(MainWindowMapping, MappingToAMacroSlotAndClearingIt)
{
    Mapping_Rig r;
    ASSERT_NE(r.p, nullptr);
    auto* dest = r.slot_param(true, 9, "dest");
    auto* depth = r.slot_param(true, 9, "depth");
    ASSERT_NE(dest, nullptr);
    ASSERT_NE(depth, nullptr);
    // A depth other than 0 lets the clearing further down be seen to reset it.
    depth->set_val(7, false);

    // The last argument chooses between mapping (false) and clearing (true). Slot 9 lies in the
    // second macro, so the single view opens on index 1.
    r.window->uic_map_macro(r.p, 9, false);
    EXPECT_EQ(dest->get_current_val(), r.p->macro_dest_index);
    EXPECT_TRUE(r.page().single_macro);
    EXPECT_EQ(r.page().macros->current, 1);
    EXPECT_TRUE(r.page().macros->single);

    // Closes the view the first mapping opened; otherwise the check after clearing could not tell
    // whether clearing opened one.
    r.page().show_single_macro(false, -1, -1);
    r.window->uic_map_macro(r.p, 9, true);
    EXPECT_EQ(dest->get_current_val(), 0);
    EXPECT_EQ(depth->get_current_val(), 0);
    EXPECT_FALSE(r.page().single_macro); // clearing opens no editor

    // Outside the synth page view nothing is shown.
    r.window->synth_view = false;
    r.window->uic_map_macro(r.p, 9, false);
    EXPECT_FALSE(r.page().single_macro);
}

TEST(MainWindowMapping, MappingToAModSlotRedrawsTheOldTarget)
{
    Mapping_Rig r;
    ASSERT_NE(r.p, nullptr);
    auto* dest = r.slot_param(false, 3, "dest");
    ASSERT_NE(dest, nullptr);
    // The slot first targets another parameter of the same instance.
    nep_midi::Parameter* old = nullptr;
    // The other target must be in p's instance, since the slot's dest is an index into that
    // instance's destinations, and must have another index, so that mapping p really changes the
    // slot.
    for (auto& q : r.params().get_params())
        if (q->mod_dest_index > 0 && q->mod_dest_index != r.p->mod_dest_index &&
            q->mod_dest_instance == r.p->builder_tag)
        {
            old = q.get();
            break;
        }
    ASSERT_NE(old, nullptr);
    dest->set_val(old->mod_dest_index, false);
    // Reset after the slot is pointed at the old target, so that a pending repaint seen below
    // comes from uic_map_mod.
    old->repaint_pending = false;

    r.window->uic_map_mod(r.p, 3, false);
    EXPECT_EQ(dest->get_current_val(), r.p->mod_dest_index);
    EXPECT_TRUE(old->repaint_pending);
    EXPECT_TRUE(r.page().single_mod);
    EXPECT_EQ(r.page().mods->current, 3);

    r.window->uic_map_mod(r.p, 3, true);
    EXPECT_EQ(dest->get_current_val(), 0);
    auto info = r.window->uic_get_mapped_info(r.p);
    // Guards the reads of index 3. Names count from 1, so index 3 is "Mod 4".
    ASSERT_GT(info.mod_slot_names.size(), 3);
    EXPECT_EQ(info.mod_slot_names[3], "Mod 4");
    EXPECT_FALSE(info.mod_slot_ticks[3]);
}

TEST(MainWindowMapping, MappingToXYPadsAndCustomControls)
{
    Mapping_Rig r;
    ASSERT_NE(r.p, nullptr);
    auto& w = *r.window;
    // A pad axis drives the parameter through its bound knob.
    nep_gui::MySlider knob("Knob");
    r.p->control = &knob;
    // Runs after the knob is bound, and the names then hold just this parameter.
    w.fill_xy_names();
    ASSERT_EQ(w.xy_panel->names, juce::StringArray(r.p->get_name()));
    // Pads and axes share one flat index, pad * 2 plus 1 for y: pad 2 with y is 2 * 2 + 1 = 5, and
    // pad 0 with x, mapped next, is 0.
    w.uic_map_xy(r.p, false, 2, true, false);
    EXPECT_EQ(w.uic_get_mapped_info(r.p).patch_xy[5], r.p);
    w.uic_map_xy(r.p, true, 0, false, false);
    EXPECT_EQ(w.uic_get_mapped_info(r.p).global_xy[0], r.p);

    // Clearing the global axis while the per-patch mapping is in use keeps that choice.
    ASSERT_FALSE(w.xy_panel->is_global());
    // A null parameter clears the axis, with the last argument still false.
    w.uic_map_xy(nullptr, true, 0, false, false);
    EXPECT_EQ(w.uic_get_mapped_info(r.p).global_xy[0], nullptr);
    EXPECT_EQ(w.uic_get_mapped_info(r.p).patch_xy[5], r.p);
    EXPECT_FALSE(w.xy_panel->is_global());

    w.uic_map_custom(r.p, 5, false);
    EXPECT_EQ(w.uic_get_mapped_info(r.p).custom[5], r.p);
    w.uic_map_custom(nullptr, 5, false);
    EXPECT_EQ(w.uic_get_mapped_info(r.p).custom[5], nullptr);
    // The knob is a local declared after the rig and dies before it, so the parameter must let go
    // of it here.
    r.p->control = nullptr;
}

TEST(MainWindowMapping, CancellingSwitchesTogglesOffSilently)
{
    Mapping_Rig r;
    auto& w = *r.window;
    int calls = 0;
    // Both toggles count their clicks, so a notification sent while cancelling would show in
    // calls.
    w.xy_panel->pads[1]->map_y.onClick = [&calls] { ++calls; };
    w.xy_panel->pads[1]->map_y.setToggleState(true, juce::dontSendNotification);
    w.perform_controls->map_buttons[4]->setToggleState(true, juce::dontSendNotification);
    w.perform_controls->map_buttons[4]->onClick = [&calls] { ++calls; };
    // Counting starts after the toggles are set up, so what is counted comes from cancel_mapping.
    calls = 0;
    w.cancel_mapping();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(w.xy_panel->pads[1]->map_y.getToggleState());
    EXPECT_FALSE(w.perform_controls->map_buttons[4]->getToggleState());
    // The test assigns nothing to the pads, so the list is empty and a lookup by name gives null.
    EXPECT_EQ(w.xyp_get_rand_assignments().size(), 0);
    EXPECT_EQ(w.xyp_get_rand_assignment("x", false), nullptr);
}

TEST(MainWindowMapping, SectionLabelsHighlightBySelection)
{
    Mapping_Rig r;
    auto& ps = r.params();
    // The table has 128 flags. Section 12 is set, 13 is in range but clear, and 130 lies past the
    // end and must count as unselected rather than be looked up.
    ps.rand_sections.assign(128, false);
    ps.rand_sections[12] = true;
    auto selected = r.make_section("/a", 12);
    auto unselected = r.make_section("/b", 13);
    auto beyond = r.make_section("/c", 130);
    // After init the window lists each section's title label, and that list is what highlighting
    // is checked against.
    for (auto* s : { selected.get(), unselected.get(), beyond.get() })
        s->init(r.window.get(), nullptr);
    for (auto* s : { selected.get(), unselected.get(), beyond.get() })
        ASSERT_TRUE(r.window->m_section_labels.contains(&s->m_title_label));

    r.window->highlight_section_labels(true, nep_app::Mapping_Interface::mapping_randomise);
    const std::tuple<nep_gui::UIComponent_Section*, juce::uint32, juce::Colour> cases[] = {
        { selected.get(), 0xa0c080ff, juce::Colours::black },
        { unselected.get(), 0xb0404040, juce::Colours::white },
        { beyond.get(), 0xb0404040, juce::Colours::white },
    };
    for (auto& [s, background, text] : cases)
    {
        EXPECT_EQ(s->m_title_label.findColour(juce::Label::backgroundColourId), juce::Colour(background))
            << s->m_section;
        EXPECT_EQ(s->m_title_label.findColour(juce::Label::textColourId), text) << s->m_section;
    }
    // Switching off brings back the section's own title colour, kept in m_title_colour.
    r.window->highlight_section_labels(false, nep_app::Mapping_Interface::mapping_randomise);
    EXPECT_EQ(selected->m_title_label.findColour(juce::Label::backgroundColourId), selected->m_title_colour);
}
