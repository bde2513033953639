// The settings list's skin "4" (black rings, dark panels) in the running program, reached as a
// user reaches each view: the randomise and morph panels, the sub panel's performance sliders,
// the performance page with its morph bar and in Range mode, the Macro page and a macro's
// single view after "Map to Macro".
#include "Gallery.h"

#include "gui/main/MainGUI_Base.h"
#include "gui/panels/LabeledControl.h"
#include "gui/perform/MorphControls.h"
#include "gui/perform/RandControls.h"
#include "gui/widgets/SkinRegistry.h"
#include "support/ProgramRig.h"

namespace
{
using tonvane_test::Program;

Program::Options black_ring_options()
{
    Program::Options o;
    o.settings = { { "skin", nep_gui::real2_skin },
                   { "default_skin_set", 1 },
                   { "midi_sets_dirty", 0 },
                   { "desktop_touch", true } };
    return o;
}

void render_black_ring(tonvane_gallery::Gallery& gallery)
{
    Program p(black_ring_options());
    auto& w = p.window();
    auto save = [&](const char* name) {
        p.settle();
        gallery.save(juce::String("skin_list_4_") + name, p.snapshot());
    };

    p.click(w.sub_panel.rand_morph_button);
    if (p.wait_until([&] { return w.rand_controls->isShowing() && w.morph_controls->isShowing(); }))
    {
        save("rand_morph_abs");
        p.choose_in_grid(w.rand_controls->mode_selector, "Rel");
        save("rand_morph_rel");
        p.choose_in_grid(w.rand_controls->mode_selector, "Abs");
    }

    p.click(w.sub_panel.xy_button);
    if (p.wait_until([&] { return w.perform_controls->isShowing(); }))
    {
        save("sub_panel_xy_perf");
        // One custom control mapped and moved, as the performance page then shows it.
        if (auto* first = w.perform_controls->slider_of(0))
        {
            p.right_click(*first);
            if (p.choose_path("Assign/Filter/Filter 1/Cutoff"))
            {
                const auto c = first->getLocalBounds().getCentre();
                p.drag(*first, c, { c.x, first->getHeight() / 4 });
            }
        }
    }

    // "Map to Macro" on Filter 1's cutoff: the synth page opens the macro's single view.
    if (auto* control = p.control_of("/filter1/cutoff"))
    {
        auto* face = control;
        if (auto* labelled = dynamic_cast<nep_gui::LabeledControl*>(control))
            face = labelled->get_control();
        p.right_click(*face);
        if (p.choose("Map to Macro") && p.choose(tonvane_test::item_starting(p, "Map to ")))
            save("macro_single_view");
    }

    auto& perform_button = w.selector_button(nep_gui::MainGUI_Base::Selector_Button::perform);
    if (perform_button.isShowing())
    {
        p.click(perform_button);
        if (auto* morph = dynamic_cast<juce::Button*>(p.find_text("Morph")))
        {
            p.click(*morph);
            save("performance_page_morph_bar");
            p.click(*morph);
        }
        if (auto* range = dynamic_cast<juce::Button*>(p.find_text("Range")))
        {
            p.click(*range);
            save("performance_page_range");
            p.click(*range);
        }
    }
    for (auto* way_back : { "Back", "Synth" })
        if (auto* back = p.find_text(way_back))
        {
            p.click(*back);
            p.settle();
        }
    if (auto* macro = p.find_text("Macro"))
    {
        p.click(*macro);
        save("macro_page");
    }
}

const tonvane_gallery::Gallery_Case black_ring_case{ "skin_list_4", render_black_ring };
} // namespace
