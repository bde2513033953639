// The V-Macro page over the edition's table with a few destinations set, in the default skin and
// in the edition's own skin, and one macro alone (the single view).
#include "Gallery.h"

#include "app/AppState.h"
#include "app/AudioAppLookAndFeel.h"
#include "gui/perform/VMacros.h"
#include "gui/widgets/LookAndFeel.h"
#include "gui/widgets/SkinRegistry.h"
#include "midi/params/Parameters.h"
#include "support/DeridPanelRig.h"
#include "support/MessageLoop.h"

namespace
{
// Renders the macro page three times: whole, with one macro alone, and whole again under a
// look-and-feel and a skin from the registry. Each picture gets its own rig and page from
// render_page(), so values set for one do not reach the next; the skin and the default
// look-and-feel are shared by the process, and render_vmacros() resets them at the end.
const juce::Colour part_colour{ 0xFF3A8E6A };

// Destination values are the parameter's index plus one, so the parameter at index 0 gives 1. A
// name that the table lacks gives 0.
int dest_value(tonvane_test::Derid_Panel_Rig& rig, const juce::String& name)
{
    auto* p = rig.table.get(name);
    return p != nullptr ? p->index + 1 : 0;
}

void render_page(tonvane_gallery::Gallery& gallery, const juce::String& name, bool single)
{
    tonvane_test::Derid_Panel_Rig rig;
    rig.table.state.edit_colours().list = { part_colour, part_colour };
    // The engine's macros linked to their parameters, as the application links them.
    rig.engine->vmacros.link(rig.table.params);
    nep_gui::VMacros page(nullptr, 0, rig.engine);
    page.build(&rig.table.params, true);
    // Runs after build(), since it walks the macros the page holds by then and the tabs of each.
    for (auto* m : page.macros)
    {
        m->ui_post_create();
        for (auto* t : m->m_tabs)
            t->ui_post_create();
    }
    rig.set("/vm1/desta/dest", dest_value(rig, "/filter1/cutoff"));
    rig.set("/vm1/destb/dest", dest_value(rig, "/filter1/res"));
    rig.set("/vm2/desta/dest", dest_value(rig, "/osc1/semi"));
    rig.set("/vm3/destc/dest", dest_value(rig, "/osc1/cent"));
    rig.set("/vm1/pos", 64);
    rig.set("/vm5/pos", 100);
    tonvane_test::drain_messages();
    if (single)
    {
        page.setBounds(0, 0, 900, 300);
        // The macro is chosen before the single view is switched on.
        page.current = 0;
        page.show_single(true);
    }
    else
        page.setBounds(0, 0, 1600, 640);
    page.resized();
    rig.table.params.update_ui(false);
    tonvane_test::drain_messages();
    gallery.save(name, page);
}

void render_vmacros(tonvane_gallery::Gallery& gallery)
{
    render_page(gallery, "vmacro_page_default_skin", false);
    render_page(gallery, "vmacro_single_view", true);

    auto laf = std::make_unique<nep_gui::TonvaneLookAndFeel>();
    nep_audio_app::set_laf_colours(*laf);
    juce::LookAndFeel::setDefaultLookAndFeel(laf.get());
    juce::Array<nep_app::Skin> skins;
    nep_gui::add_skins(skins, false, 0);
    // Index 5 needs at least six skins; with fewer, the third picture is left out.
    if (skins.size() > 5)
    {
        nep_app::AppState::m_current_skin = skins[5];
        render_page(gallery, "vmacro_page_edition_skin", false);
    }
    nep_app::AppState::m_current_skin = nep_app::Skin::empty();
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

tonvane_gallery::Gallery_Case vmacros_case{ "vmacro_page", render_vmacros };
} // namespace
