// The sub panel's randomise and morph panels in the running program, reached by the clicks a
// user makes: "Randomise / Morph" in each randomise mode, the page after a "Rand", a mode's grid
// open, and each exclusion mode on (the controls and section titles show what is included).
#include "Gallery.h"

#include "gui/main/MainGUI_Base.h"
#include "support/MessageLoop.h"
#include "support/ProgramRig.h"

namespace
{
void render_rand_morph(tonvane_gallery::Gallery& gallery)
{
    tonvane_test::Program p;
    auto& window = p.window();
    auto save = [&](const char* name) { gallery.save(name, p.snapshot()); };

    p.click(window.sub_panel.rand_morph_button);
    auto& rand = *window.rand_controls;
    auto& morph = *window.morph_controls;
    if (!p.wait_until([&] { return rand.isShowing() && morph.isShowing(); }))
        return;
    save("rand_morph_abs");
    // "Rand" pressed: every control shows the value it now sends.
    p.click(rand.rand_button);
    p.settle();
    save("rand_morph_after_rand");
    p.click(rand.undo_button);
    p.settle();
    for (auto [mode, name] :
         { std::pair{ "Rel", "rand_morph_rel" }, std::pair{ "Preset", "rand_morph_preset" },
           std::pair{ "Combi", "rand_morph_combi" } })
    {
        p.choose_in_grid(rand.mode_selector, mode);
        save(name);
    }
    // A grid opened, pictured, then closed by a click on one of its cells.
    auto open_and_pick = [&](nep_gui::MultiCombo& combo, const char* name, const juce::String& text) {
        p.click(combo);
        auto& grid = combo.get_grid();
        if (!p.wait_until([&grid] { return grid.isShowing(); }, 2000))
            return;
        save(name);
        for (int i = 0; i < grid.get_cell_count(); ++i)
            if (auto* cell = grid.get_cell(i);
                cell != nullptr && cell->isShowing() && cell->getText() == text)
            {
                p.click(*cell);
                return;
            }
    };
    open_and_pick(rand.mode_selector, "rand_morph_mode_grid_open", "Abs");
    open_and_pick(morph.preset_2, "rand_morph_morph_patch_grid_open", morph.preset_2.getText());

    p.click(rand.exclude_button);
    save("rand_morph_exclude_rand");
    p.click(morph.exclude_button);
    save("rand_morph_exclude_morph");
    p.click(morph.exclude_button);
}

const tonvane_gallery::Gallery_Case rand_morph_case{ "rand_morph", render_rand_morph };
} // namespace
