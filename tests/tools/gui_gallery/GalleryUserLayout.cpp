// The user layout page over the edition's parameters with fresh settings: the view with both
// selectors on, a page with a few cells, and the edit view (six columns, then the second half
// of twelve).
#include "Gallery.h"

#include "app/AppState.h"
#include "gui/panels/UserLayoutPage.h"
#include "midi/params/Parameters.h"
#include "support/MIDIEngineRig.h"

namespace
{
// Takes one user layout page through five states and saves a picture of each. The states build on
// one another, so their order counts: cells are stored through the layout object, set_page() then
// shows them, and the edit pictures start from that page. The page and layout live in an inner
// block, so they are gone before the engine's parameters are cleared.
void render_user_layout(tonvane_gallery::Gallery& gallery)
{
    auto& params = gallery.table().params;
    tonvane_test::MIDIEngineRig rig;
    rig.devices.add_device("Synth");
    auto& engine = rig.start();
    engine.set_parameters(&params, &params);

    nep_app::AppState state{ "Tonvane-Derid", "Derid", "Derid" };
    {
        nep_midi::UserLayout layout(&state);
        nep_gui::CustomLayout page(nullptr, layout, false, &engine);
        page.setBounds(0, 0, 1100, 640);
        for (auto* b : { &page.pages_button, &page.snapshots_button })
        {
            b->setToggleState(true, juce::dontSendNotification);
            page.selector_pressed(b);
        }
        gallery.save("user_layout_fresh_view", page);

        juce::Array<nep_midi::UserLayout::LayoutEntry> cells;
        const auto& listed = page.app_params[nep_gui::CustomLayout::instance_key];
        // Takes every seventh parameter from index 1 (1, 8, 15 and so on) until there are nine
        // cells, the last at index 57. A shorter list gives fewer cells.
        for (int i = 1; i < listed.size() && cells.size() < 9; i += 7)
        {
            nep_midi::UserLayout::LayoutEntry e;
            e.param = listed[i]->index;
            // Cycles through 0, 1 and 2, so neighbouring cells differ in display.
            e.display = cells.size() % 3;
            e.min = listed[i]->min;
            e.max = listed[i]->max;
            cells.add(e);
        }
        layout.save_page(0, 4, 3, cells);
        page.set_page(0);
        gallery.save("user_layout_page_view", page);

        page.selector_pressed(&page.edit_button);
        gallery.save("user_layout_edit_4x3", page);
        page.cols_combo.choose_index(10);
        gallery.save("user_layout_edit_12_first_half", page);
        page.half_button.triggerClick();
        gallery.save("user_layout_edit_12_second_half", page);
    }
    engine.set_parameters(nullptr, nullptr);
}

tonvane_gallery::Gallery_Case user_layout_case{ "user_layout", render_user_layout };
} // namespace
