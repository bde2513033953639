// The patch tools of the running program: the favourites strip in the sub panel (after a store
// into two slots) and the organiser's strip on its page, the audition panel opened from the patch panel on
// its second bank over a folder of patch files, and the expanded patch view with its paged
// name viewer on the tablet form.
#include "Gallery.h"

#include "app/AppState.h"
#include "gui/main/MainGUI_Base.h"
#include "gui/patches/Audition.h"
#include "gui/patches/Favourites.h"
#include "gui/patches/PresetBrowser.h"
#include "gui/patches/Presets_UI.h"
#include "support/MessageLoop.h"
#include "support/PatchLibrary.h"

namespace
{
using tonvane_test::Program;

void render_favourites(tonvane_gallery::Gallery& gallery)
{
    Program p;
    auto& window = p.window();
    p.click(window.sub_panel.favourites_button);
    if (!p.wait_until([&] { return window.sub_favourites != nullptr && window.sub_favourites->isShowing(); }))
        return;
    auto& strip = *window.sub_favourites;
    p.click(strip.slot(0, false)->store_button);
    p.click(strip.slot(9, false)->store_button);
    gallery.save("favourites_sub_panel_window", window);
    gallery.save("favourites_sub_panel_strip", strip);

    // The organiser's strip, built on the organiser's first show, below its panes.
    p.click(window.sub_panel.browse_button);
    if (!p.wait_until([&] { return window.browser->isShowing() && window.browser->is_populated(); }))
        return;
    p.click(window.browser->m_organise);
    if (!p.wait_until([&] { return window.organiser_favourites != nullptr && window.organiser_favourites->isShowing(); }))
        return;
    gallery.save("favourites_organiser_strip", *window.organiser_favourites);
}

void render_audition(tonvane_gallery::Gallery& gallery)
{
    Program p;
    const auto folder = juce::File(p.app().get_storage_root()).getSiblingFile("Auditions");
    tonvane_test::Patch_Library::write_patch_files(p, folder);
    p.state().set_setting(nep_gui::Audition::path_setting, folder.getFullPathName(), true);
    p.restart();

    auto& window = p.window();
    auto* panel = window.get_patch_panel();
    if (panel == nullptr)
        return;
    // The desktop layout gives the panel's "Audition" button no cell: pressed directly.
    panel->audition_button.triggerClick();
    if (!p.wait_until([&] { return window.audition != nullptr && window.audition->isShowing(); }))
        return;
    auto& audition = *window.audition;
    p.choose_in_grid(audition.bank_selector, p.app().get_presets()->get_bank_name(1));
    tonvane_test::drain_messages(300);
    gallery.save("audition_bank_b_files", window);
    gallery.save("audition_panel", audition);
    p.key(juce::KeyPress(juce::KeyPress::escapeKey));
}

void render_tablet_viewer(tonvane_gallery::Gallery& gallery)
{
    // The standalone start builds no tablet window: the form is switched once the window stands.
    Program p;
    const bool tablet = nep_app::AppState::m_tablet;
    nep_app::AppState::m_tablet = true;
    auto& window = p.window();
    if (auto* panel = window.get_patch_panel())
    {
        panel->tablet_button.setToggleState(true, juce::sendNotificationSync);
        if (p.wait_until([&] { return panel->viewer.isVisible(); }, 2000))
        {
            gallery.save("tablet_patch_view_window", window);
            gallery.save("tablet_patch_view_viewer", panel->viewer);
        }
        panel->tablet_button.setToggleState(false, juce::sendNotificationSync);
    }
    nep_app::AppState::m_tablet = tablet;
}

tonvane_gallery::Gallery_Case favourites_case{ "favourites", render_favourites };
tonvane_gallery::Gallery_Case audition_case{ "audition", render_audition };
tonvane_gallery::Gallery_Case tablet_viewer_case{ "tablet_viewer", render_tablet_viewer };
} // namespace
