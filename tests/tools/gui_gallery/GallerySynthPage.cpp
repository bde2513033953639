// The Vurarazevi synth page on its own, every section bound to the edition's parameters: in the
// default skin and in the first one, with expanded envelopes, and with the macro and mod strips
// in the mixer cell.
#include "Gallery.h"

#include "app/AppState.h"
#include "app/AudioAppLookAndFeel.h"
#include "derid/gui/DeridSynthMain.h"
#include "gui/widgets/LookAndFeel.h"
#include "gui/widgets/SkinRegistry.h"
#include "support/DeridAppStart.h"
#include "support/MessageLoop.h"

namespace
{
void colour_panels(nep_tv::Derid::SynthMain& page)
{
    for (auto* p : page.get_panel_list())
        p->ui_post_create();
    for (auto* m : page.get_macros()->m_macros)
    {
        m->ui_post_create();
        for (auto* t : m->m_tabs)
            for (auto* a : t->m_assignments)
                a->ui_post_create();
    }
    for (auto* s : page.get_mods()->m_mods)
        s->ui_post_create();
}

void render_synth_page(tonvane_gallery::Gallery& gallery)
{
    auto app = tonvane_test::start_without_processor(true);
    auto laf = std::make_unique<nep_gui::TonvaneLookAndFeel>();
    nep_audio_app::set_laf_colours(*laf);
    juce::LookAndFeel::setDefaultLookAndFeel(laf.get());
    juce::Array<nep_app::Skin> skins;
    nep_gui::add_skins(skins, false, 0);

    const std::pair<int, const char*> cases[] = { { 4, "default" }, { 0, "skin-0" } };
    for (auto [skin, name] : cases)
    {
        if (skin < skins.size())
            nep_app::AppState::m_current_skin = skins[skin];
        nep_tv::Derid::SynthMain page(app.get(), nullptr, nullptr);
        colour_panels(page);
        page.setBounds(0, 0, 1700, 830);
        page.sendLookAndFeelChange();
        gallery.save(juce::String("synth_page_") + name, page);
        if (skin != 4)
            continue;
        page.custom_button_pressed("/env", 5, true);
        gallery.save("synth_page_envelopes_expanded", page);
        page.custom_button_pressed("/mixer", 3, true);
        gallery.save("synth_page_macro_mod", page);
    }
    nep_app::AppState::m_current_skin = nep_app::Skin::empty();
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

tonvane_gallery::Gallery_Case synth_page_case{ "synth_page", render_synth_page };
} // namespace
