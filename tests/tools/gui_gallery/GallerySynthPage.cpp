// The Vurarazevi synth page on its own, every section bound to the edition's parameters: in the
// default skin and in the first one, with expanded envelopes, and with the macro and mod strips
// in the mixer cell. Then the editor panels at the size the page gives them: oscillators in
// single and wavescan mode (with bit reduction), a mutant in its warp mode, the vowel filter, the
// voice with glide, the effect slots with a chorus and a compressor, the delay, the mixer and the
// line-layout panels.
#include "Gallery.h"

#include "app/AppState.h"
#include "app/AudioAppLookAndFeel.h"
#include "derid/gui/DeridEditorPanels.h"
#include "derid/gui/DeridSynthMain.h"
#include "gui/widgets/LookAndFeel.h"
#include "gui/widgets/SkinRegistry.h"
#include "midi/params/Parameter.h"
#include "midi/params/Parameters.h"
#include "support/DeridAppStart.h"
#include "support/MessageLoop.h"

namespace
{
using nep_tv::Derid::SynthMain;
using Panel = nep_tv::Derid::synth_page::Panel;

void set(SynthMain& page, Panel panel, const juce::String& name, int value)
{
    if (auto* p = page.panel(panel)->get_param(name))
        p->set_val(value, true);
}

void save_panel(tonvane_gallery::Gallery& gallery, SynthMain& page, Panel p, const juce::String& name)
{
    auto* panel = page.panel(p);
    auto bounds = panel->getBounds();
    if (bounds.isEmpty())
        bounds = page.panel(Panel::mixer)->getBounds();
    panel->setVisible(true);
    panel->setBounds(bounds.withZeroOrigin());
    panel->resized();
    gallery.save(name, *panel);
    panel->setBounds(bounds);
}

void colour_panels(SynthMain& page)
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

void render_editor_panels(tonvane_gallery::Gallery& gallery, SynthMain& page)
{
    set(page, Panel::osc1, "/mode", 0);
    set(page, Panel::osc1, "/type", 3);
    set(page, Panel::osc2, "/mode", 1);
    for (int n = 1; n <= 8; ++n)
        set(page, Panel::osc2, "/wave" + juce::String(n), n * 11);
    set(page, Panel::osc3, "/type", 4);
    set(page, Panel::osc3, "/bitredux", 10);
    set(page, Panel::mutant1, "/mode", 5);
    set(page, Panel::mutant2, "/mode", 2);
    set(page, Panel::filter1, "/type", 15);
    set(page, Panel::voice, "/glide", 1);
    set(page, Panel::pre_fx, "/type", 1);
    set(page, Panel::post_fx, "/type", 8);
    tonvane_test::drain_messages();
    if (auto* type = page.panel(Panel::osc1)->get_param("/type");
        type != nullptr && type->owner != nullptr)
        type->owner->update_ui(false); // the controls show the values, as after a patch load

    const std::pair<Panel, const char*> cases[] = {
        { Panel::osc1, "editor_osc1_single" },
        { Panel::osc2, "editor_osc2_wavescan" },
        { Panel::osc3, "editor_osc3_bitredux" },
        { Panel::mutant1, "editor_mutant1_pw_alt" },
        { Panel::mutant2, "editor_mutant2_sync" },
        { Panel::filter1, "editor_filter1_vowel" },
        { Panel::filter2, "editor_filter2" },
        { Panel::voice, "editor_voice_glide" },
        { Panel::pre_fx, "editor_pre_fx_chorus" },
        { Panel::post_fx, "editor_post_fx_compress" },
        { Panel::delay, "editor_delay" },
        { Panel::reverb, "editor_reverb" },
        { Panel::mixer, "editor_mixer" },
        { Panel::arp, "editor_arp" },
        { Panel::amp, "editor_amp" },
        { Panel::ribbon, "editor_ribbon" },
        { Panel::system, "editor_system" },
        { Panel::ring_noise, "editor_ring_noise" },
    };
    for (auto [p, name] : cases)
        save_panel(gallery, page, p, name);
    page.resized();
    gallery.save("editor_synth_page", page);
}

void render_synth_page(tonvane_gallery::Gallery& gallery)
{
    auto app = tonvane_test::start_without_processor(true);
    auto laf = std::make_unique<nep_gui::TonvaneLookAndFeel>();
    nep_audio_app::set_laf_colours(*laf);
    juce::LookAndFeel::setDefaultLookAndFeel(laf.get());
    juce::Array<nep_app::Skin> skins;
    nep_gui::add_skins(skins, false, 0);

    const std::pair<int, const char*> cases[] = { { 0, "skin-0" }, { 4, "default" } };
    for (auto [skin, name] : cases)
    {
        if (skin < skins.size())
            nep_app::AppState::m_current_skin = skins[skin];
        SynthMain page(app.get(), nullptr, nullptr);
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
    {
        // A fresh page in the default skin, so that the panels sit where the page lays them out.
        SynthMain page(app.get(), nullptr, nullptr);
        colour_panels(page);
        page.setBounds(0, 0, 1700, 830);
        page.sendLookAndFeelChange();
        render_editor_panels(gallery, page);
    }
    nep_app::AppState::m_current_skin = nep_app::Skin::empty();
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

tonvane_gallery::Gallery_Case synth_page_case{ "synth_page", render_synth_page };
} // namespace
