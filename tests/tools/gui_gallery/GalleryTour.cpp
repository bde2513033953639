// The running program page by page as a user reaches it: every page of the main selector and
// every mode of the sub panel in skins 1 and 4 at zoom 1, the same at zoom 0.8 in skin 4, the
// organiser with its favourites strip and the performance page.
#include "Gallery.h"

#include "app/AudioApp_Base.h"
#include "gui/patches/PresetBrowser.h"
#include "support/ProgramRig.h"

namespace
{
using tonvane_test::Program;

Program::Options tour_options(int skin, float zoom)
{
    Program::Options o;
    o.settings = { { "skin", skin }, { "default_skin_set", 1 }, { "midi_sets_dirty", 0 },
                   { nep_audio_app::AudioApp_Base::zoom_key(), zoom } };
    return o;
}

const char* const tour_page_captions[] = { "Synth", "Perform", "Keys", "V-Macro", "V-Mod", "Macro", "Mod", "Tuning",
                                      "MIDI Mon", "Synth" };

void tour_pages(tonvane_gallery::Gallery& gallery, int skin, float zoom)
{
    Program program(tour_options(skin, zoom));
    auto& window = program.window();
    const auto prefix = "tour_skin-" + juce::String(skin) + "_zoom-" + juce::String(zoom, 1) + "_";
    // The window as the screen shows it, zoom included.
    auto shot = [&](const juce::String& name) {
        program.settle();
        gallery.save(prefix + name, program.snapshot());
    };

    auto& sub = window.sub_panel;
    const std::pair<nep_gui::MyTextButton*, const char*> modes[] = {
        { &sub.settings_button, "sub_settings" },     { &sub.xy_button, "sub_xy_perf" },
        { &sub.rand_morph_button, "sub_rand_morph" }, { &sub.favourites_button, "sub_favourites" },
        { &sub.browse_button, "sub_browser" },        { &sub.midi_monitor_button, "sub_midi_monitor" },
    };
    for (auto& [button, name] : modes)
        if (button->isShowing())
        {
            program.click(*button);
            shot(name);
        }

    for (auto* caption : tour_page_captions)
        if (auto* button = program.find_text(caption))
        {
            program.click(*button);
            shot(juce::String("page_") + juce::String(caption).replaceCharacter(' ', '_'));
        }

    program.click(sub.browse_button);
    if (program.wait_until([&] { return window.browser->isShowing() && window.browser->is_populated(); }))
    {
        program.click(window.browser->m_organise);
        if (program.wait_until([&] { return window.organiser->isShowing(); }))
            shot("organiser");
    }
}

void render_tour(tonvane_gallery::Gallery& gallery)
{
    tour_pages(gallery, 4, 1.0f);
    tour_pages(gallery, 1, 1.0f);
    tour_pages(gallery, 4, 0.8f);
}

tonvane_gallery::Gallery_Case tour_case{ "tour", render_tour };
} // namespace
