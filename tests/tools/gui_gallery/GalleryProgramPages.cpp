// Pages of the program as the user reaches them: the settings page with all its switches, the
// status bar with its boxes filled, and the user layout page, viewed and edited.
#include "Gallery.h"

#include "gui/main/StatusBar.h"
#include "gui/panels/UserLayoutPage.h"
#include "gui/setup/Setup.h"
#include "support/ProgramRig.h"

namespace
{
using tonvane_test::Program;

void render_settings_and_status_bar(tonvane_gallery::Gallery& gallery)
{
    Program program;
    auto& window = program.window();
    program.click(window.sub_panel.settings_button);
    gallery.save("program_settings_page", *window.get_setup_page());
    gallery.save("program_window_with_settings", window);

    auto& bar = *window.get_status_bar();
    program.pick(bar.category, 3);
    program.pick(bar.genre, 2);
    program.key(juce::KeyPress('4', juce::ModifierKeys::commandModifier, 0));
    gallery.save("program_status_bar", bar);
    program.click(bar.genre);
    gallery.save("program_status_bar_genre_list", window);
    program.key(juce::KeyPress(juce::KeyPress::escapeKey));
}

void render_user_layout(tonvane_gallery::Gallery& gallery)
{
    Program::Options options;
    options.settings = { { "desktop_touch", true } };
    Program program(options);
    if (auto* user = program.find_text("User"))
        program.click(*user);
    auto* page = program.window().get_user_component();
    // Also covers a selector without a "User" entry: nothing was clicked then, the page is not
    // showing, and the case ends without a picture.
    if (page == nullptr || !page->isShowing())
        return;
    gallery.save("program_user_layout_page_empty", program.window());
    program.click(page->edit_button);
    // The first entry of both lists gives the 2 by 2 grid named in the pictures, so the loop below
    // has four cells to fill.
    program.pick(page->cols_combo, 0);
    program.pick(page->rows_combo, 0);
    for (int i = 0; i < 4; ++i)
    {
        program.click(*page->param_combos[i]);
        const auto items = program.menu_items();
        // Takes entries 2, 7, 12 and 17, so that the four cells get different parameters. A menu
        // too short for its index leaves that cell as it was.
        if ((int) items.size() > 2 + 5 * i)
            program.choose(items[(size_t) (2 + 5 * i)].text);
        // Needed when nothing was chosen: the menu would otherwise still be open at the next
        // click.
        program.close_menus();
    }
    gallery.save("program_user_layout_edit_2x2", program.window());
    // The same button ends editing, so the last picture shows the finished layout as the user
    // plays it.
    program.click(page->edit_button);
    gallery.save("program_user_layout_page_2x2", program.window());
}

tonvane_gallery::Gallery_Case program_settings_case{ "program_settings_status_bar", render_settings_and_status_bar };
tonvane_gallery::Gallery_Case user_layout_case{ "program_user_layout", render_user_layout };
} // namespace
