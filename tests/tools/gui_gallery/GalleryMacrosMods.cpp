// The macro strip, one macro's assignment page (its single view) and the mod matrix over the
// edition's table, with a few destinations and slots set so that used and idle ones show.
#include "Gallery.h"

#include "derid/gui/DeridMacros.h"
#include "derid/gui/DeridMods.h"
#include "support/DeridPanelRig.h"
#include "support/MessageLoop.h"

namespace
{
// One colour serves the section titles and, in render_macros, both entries of the edition's edit
// colour list.
const juce::Colour part_colour{ 0xFF3A8E6A };

void colour_sections(nep_gui::UIComponent_Section& s)
{
    s.ui_post_create();
    s.set_label_colour(part_colour);
}

void render_macros(tonvane_gallery::Gallery& gallery)
{
    // The first pass draws the whole strip at 1700 by 830, the second the single view at 1100 by
    // 280. Each pass builds its own rig and panel, so the selection made for the single view
    // cannot carry over into the strip.
    for (bool single : { false, true })
    {
        tonvane_test::Derid_Panel_Rig rig;
        rig.table.state.edit_colours().list = { part_colour, part_colour };
        rig.set("/m1t1/dest", 11);
        rig.set("/m1t1/depth", 300);
        rig.set("/m2t6/dest", 1);
        rig.set("/m3/pos", 512);
        nep_tv::Derid::Macros macros(nullptr, nullptr, rig.engine);
        // Macros hold tabs and tabs hold assignments, and all three are sections, so each level
        // gets the same creation step and colour. The tab status is refreshed once per macro,
        // after its tabs have been through that step.
        for (auto* m : macros.m_macros)
        {
            colour_sections(*m);
            for (auto* t : m->m_tabs)
            {
                colour_sections(*t);
                for (auto* a : t->m_assignments)
                    colour_sections(*a);
            }
            m->refresh_tab_status();
        }
        macros.setBounds(0, 0, single ? 1100 : 1700, single ? 280 : 830);
        if (single)
        {
            // The selection is set first, so that show_single(true) finds macro 0 already chosen.
            macros.m_selected = 0;
            macros.show_single(true);
        }
        rig.table.params.update_ui(false);
        tonvane_test::drain_messages();
        gallery.save(single ? "macro_assignment_page" : "macro_strip", macros);
    }
}

void render_mods(tonvane_gallery::Gallery& gallery)
{
    tonvane_test::Derid_Panel_Rig rig;
    // Source and destination follow from the slot number: slot 1 gets source 1 and destination 12,
    // slot 2 gets 2 and 13, slot 9 gets 9 and 20.
    for (int slot : { 1, 2, 9 })
    {
        const auto prefix = "/mod" + juce::String(slot);
        rig.set(prefix + "/source", slot);
        rig.set(prefix + "/dest", 11 + slot);
        rig.set(prefix + "/depth", 200);
    }
    rig.set("/mod3/source", 4); // a source alone: idle
    nep_tv::Derid::Mods mods(nullptr, nullptr, rig.engine);
    for (auto* m : mods.m_mods)
        colour_sections(*m);
    mods.setBounds(0, 0, 1700, 830);
    rig.table.params.update_ui(false);
    tonvane_test::drain_messages();
    gallery.save("mod_matrix", mods);
}

static tonvane_gallery::Gallery_Case macros_case{ "macros", render_macros };
static tonvane_gallery::Gallery_Case mods_case{ "mods", render_mods };
} // namespace
