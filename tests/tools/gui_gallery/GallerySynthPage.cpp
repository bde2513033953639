// The Vurarazevi synth page of the running program: in the default skin and in the first one,
// with the envelopes expanded, and with the macro and mod strips in the mixer cell. Then the
// editor panels as the page shows them once the synth's patch sets them (picked on the synth's
// panel and fetched): oscillators in single and wavescan mode (with bit reduction), mutants in
// two modes, the vowel filter, the voice with glide, the effect slots with a chorus and a
// compressor, the delay, the mixer and the line-layout panels, each reached by the header
// buttons a user presses.
#include "Gallery.h"

#include "derid/gui/DeridSynthMain.h"
#include "gui/panels/UIComponent_Section.h"
#include "support/ProgramRig.h"

namespace
{
using tonvane_test::Program;
using Panel = nep_tv::Derid::synth_page::Panel;

Program::Options in_skin(int skin)
{
    Program::Options o;
    o.follow_synth = true;
    o.settings = { { "skin", skin }, { "default_skin_set", 1 } };
    return o;
}

nep_tv::Derid::SynthMain* page_of(Program& program)
{
    return program.window().get_synth_page_of(0);
}

/** Presses the header button with `text` of the section whose title is `title`. */
void press(Program& program, const juce::String& title, const juce::String& text)
{
    auto* s = program.find<nep_gui::UIComponent_Section>(
        [&](nep_gui::UIComponent_Section& c) { return c.getName() == title; });
    if (s == nullptr)
        return;
    if (auto* button = program.child_with_text(*s, text))
        program.click(*button);
}

void render_pages(tonvane_gallery::Gallery& gallery)
{
    const std::pair<int, const char*> cases[] = { { 0, "skin-0" }, { 4, "default" } };
    for (auto [skin, name] : cases)
    {
        Program program(in_skin(skin));
        auto* page = page_of(program);
        if (page == nullptr)
            continue;
        // A patch of defaults on the synth (the emulator's own slots hold test patterns).
        program.select_on_synth(3, {}, "Init");
        gallery.save(juce::String("synth_page_") + name, *page);
        if (skin != 4)
            continue;
        press(program, "Env 1", "Ex");
        gallery.save("synth_page_envelopes_expanded", *page);
        press(program, "Env 1", "X");
        press(program, "Mixer", "Macro/Mod");
        gallery.save("synth_page_macro_mod", *page);
    }
}

struct Shown
{
    Panel panel;
    const char* name;
    std::vector<std::pair<const char*, const char*>> presses; // (section title, header button text)
};

void render_editor_panels(tonvane_gallery::Gallery& gallery)
{
    Program program(in_skin(4));
    auto* page = page_of(program);
    if (page == nullptr)
        return;
    std::vector<std::pair<juce::String, int>> values{
        { "/osc1/mode", 0 },      { "/osc1/type", 3 },    { "/osc2/mode", 1 },    { "/osc3/type", 4 },
        { "/osc3/bitredux", 10 }, { "/mutant1/mode", 5 }, { "/mutant2/mode", 2 }, { "/filter1/type", 15 },
        { "/voice/glide", 1 },    { "/fx/pre/type", 1 },  { "/fx/post/type", 8 },
    };
    for (int n = 1; n <= 8; ++n)
        values.push_back({ "/osc2/wave" + juce::String(n), n * 11 });
    program.select_on_synth(7, values, "Gallery Panels");

    const Shown cases[] = {
        { Panel::osc1, "editor_osc1_single", {} },
        { Panel::osc2, "editor_osc2_wavescan", { { "Osc 1", "2" } } },
        { Panel::osc3, "editor_osc3_bitredux", { { "Osc 2", "3" } } },
        { Panel::mutant1, "editor_mutant1_pw_alt", {} },
        { Panel::mutant2, "editor_mutant2_sync", { { "Mutant 1", "2" } } },
        { Panel::filter1, "editor_filter1_vowel", {} },
        { Panel::filter2, "editor_filter2", { { "Filter 1", "2" } } },
        { Panel::pre_fx, "editor_pre_fx_chorus", {} },
        { Panel::post_fx, "editor_post_fx_compress", {} },
        { Panel::delay, "editor_delay", {} },
        { Panel::reverb, "editor_reverb", {} },
        { Panel::amp, "editor_amp", {} },
        { Panel::ring_noise, "editor_ring_noise", {} },
        { Panel::mixer, "editor_mixer", {} },
        { Panel::voice, "editor_voice_glide", { { "Mixer", "Voice" } } },
        { Panel::arp, "editor_arp", { { "Voice", "Mixer" }, { "Mixer", "Arp" } } },
        { Panel::ribbon, "editor_ribbon", { { "Arp", "Mixer" }, { "Mixer", "Ribbon/System" } } },
        { Panel::system, "editor_system", {} },
    };
    for (auto& c : cases)
    {
        for (auto [title, button] : c.presses)
            press(program, title, button);
        auto* panel = page->panel(c.panel);
        if (panel != nullptr && panel->isShowing())
            gallery.save(c.name, *panel);
    }
    press(program, "System", "Mixer");
    gallery.save("editor_synth_page", *page);
}

tonvane_gallery::Gallery_Case synth_page_case{ "synth_page", [](tonvane_gallery::Gallery& gallery) {
                                                  render_pages(gallery);
                                                  render_editor_panels(gallery);
                                              } };
} // namespace
