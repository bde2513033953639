// The running program page by page as a user reaches it: every page of the main selector and
// every mode of the sub panel in skins 1 and 4 at zoom 1, the same at zoom 0.8 in skin 4 and at
// 0.9 in skin 0, the bank list open, the organiser with its favourites strip and the performance
// page.
#include "Gallery.h"

#include "app/AudioApp_Base.h"
#include "gui/patches/PresetBrowser.h"
#include "gui/patches/Presets_UI.h"
#include "support/ProgramRig.h"

#include <iostream>

namespace
{
using tonvane_test::Program;

Program::Options tour_options(int skin, float zoom)
{
    Program::Options o;
    // The touch-style selector offers every page, the MIDI monitor's among them.
    o.settings = { { "skin", skin },
                   { "default_skin_set", 1 },
                   { "midi_sets_dirty", 0 },
                   { "desktop_touch", true },
                   { "show_midi_monitor", true },
                   { nep_audio_app::AudioApp_Base::zoom_key(), zoom } };
    return o;
}

const char* const tour_page_captions[] = { "Synth", "Keys", "V-Macro", "V-Mod", "Macro", "Mod", "Tuning", "MIDI Mon",
                                           "Perform" };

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

    // The pages with the sub panel hidden, as the first of its modes shows it.
    if (sub.hide_button.isShowing())
        program.click(sub.hide_button);

    // Some pages put their own buttons in the selector: a page not offered there is reached
    // back through "Back" or the synth page, as a user would.
    for (auto* caption : tour_page_captions)
    {
        auto* button = program.find_text(caption);
        for (auto* way_back : { "Back", "Synth" })
            if (button == nullptr)
                if (auto* back = program.find_text(way_back))
                {
                    program.click(*back);
                    program.settle();
                    button = program.find_text(caption);
                }
        if (button != nullptr)
        {
            program.click(*button);
            shot(juce::String("page_") + juce::String(caption).replaceCharacter(' ', '_'));
        }
        else
            std::cerr << "gui_gallery: no page button \"" << caption << "\"\n";
    }

    // Back to the synth page, where the sub panel offers the browser.
    for (auto* way_back : { "Back", "Synth" })
        if (auto* back = program.find_text(way_back); back != nullptr && !sub.browse_button.isShowing())
        {
            program.click(*back);
            program.settle();
        }

    // The patch panel's bank list, open over the page.
    if (auto* panel = window.get_patch_panel(); panel != nullptr && panel->bank_selector.isShowing())
    {
        program.click(panel->bank_selector);
        if (program.wait_until([&] { return panel->bank_selector.get_grid().isShowing(); }))
            shot("bank_popup");
        program.key(juce::KeyPress(juce::KeyPress::escapeKey));
    }

    program.click(sub.browse_button);
    if (program.wait_until([&] {
            return window.browser != nullptr && window.browser->isShowing() && window.browser->is_populated();
        }))
    {
        program.click(window.browser->m_organise);
        if (program.wait_until([&] { return window.organiser != nullptr && window.organiser->isShowing(); }))
            shot("organiser");
    }
}

void render_tour(tonvane_gallery::Gallery& gallery)
{
    tour_pages(gallery, 4, 1.0f);
    tour_pages(gallery, 1, 1.0f);
    tour_pages(gallery, 4, 0.8f);
    tour_pages(gallery, 0, 0.9f);
}

tonvane_gallery::Gallery_Case tour_case{ "tour", render_tour };
} // namespace
