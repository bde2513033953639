// The patch browser and organiser in the running program, reached by the clicks a user makes:
// the browser in the sub panel over the synth's patches and over a library's database, its
// folder list, a filter's open grid, and the organiser page in its colourings.
#include "Gallery.h"

#include "gui/main/MainGUI_Base.h"
#include "support/MessageLoop.h"
#include "support/PatchLibrary.h"

namespace
{
using tonvane_test::Patch_Library;

std::vector<Patch_Library::Patch> library_patches()
{
    // Categories and genres spread over the lists, ratings from none to five stars.
    const char* names[] = { "Amber Drift", "Basalt Bass", "Cinder Lead",  "Dawn Choir", "Echo Keys",
                            "Flint Perc",  "Glass Pad",   "Harbour Arp",  "Iron Brass", "Juniper Seq",
                            "Kiln Organ",  "Lumen Bell",  "Moss Strings", "Nimbus FX",  "Ochre Chord" };
    std::vector<Patch_Library::Patch> out;
    int k = 0;
    for (auto* name : names)
    {
        out.push_back({ name, (k * 7) % 19, (k * 4) % 15, k % 6 - 1 });
        ++k;
    }
    return out;
}

void render_browser(tonvane_gallery::Gallery& gallery)
{
    Patch_Library library(library_patches());
    auto program = library.start();
    auto& p = *program;
    auto& window = p.window();
    auto save = [&](const char* name) { gallery.save(name, p.snapshot()); };

    p.click(window.sub_panel.browse_button);
    auto& browser = *window.browser;
    if (!p.wait_until([&] { return browser.isShowing() && browser.is_populated(); }))
        return;
    save("browser_sub_panel_internal");

    p.choose_in_grid(browser.m_mode, "Storage");
    save("browser_sub_panel_storage");
    p.click(browser.m_genre);
    save("browser_sub_panel_storage_genre_grid_open");
    p.click(browser.m_filter_label); // beside the grid: closes it
    (void) tonvane_test::run_messages_until([&] { return !browser.m_genre.get_grid().isShowing(); });
    p.click(browser.m_db);
    save("browser_sub_panel_db_folder_list");
    p.click(browser.m_db);
    p.choose_in_grid(browser.m_mode, "Internal");

    p.click(browser.m_organise);
    if (!p.wait_until([&] { return window.organiser != nullptr && window.organiser->isShowing(); }))
        return;
    auto& organiser = *window.organiser;
    p.choose_in_grid(organiser.m_right.mode_combo, "User");
    save("organiser_internal_and_user_state_colouring");
    p.choose_in_grid(organiser.m_left.mode_combo, "External");
    p.choose_in_grid(organiser.m_colour, "Category");
    save("organiser_external_category_colouring");
}

const tonvane_gallery::Gallery_Case browser_case{ "browser", render_browser };
} // namespace
