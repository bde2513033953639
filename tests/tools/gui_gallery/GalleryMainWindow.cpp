// The Vurarazevi main window on a first start: with the help page over it, with the help page
// closed, and with the sub panel open.
#include "Gallery.h"

#include "app/AppState.h"
#include "derid/DeridApp.h"
#include "derid/gui/DeridMainGUI.h"
#include "support/DeridAppStart.h"
#include "support/MessageLoop.h"

namespace
{
void render_main_window(tonvane_gallery::Gallery& gallery)
{
    for (bool sub_panel_open : { false, true })
    {
        auto app = tonvane_test::start_without_processor(true);
        app->get_app_state()->set_setting("show_sub_panel", sub_panel_open, false);
        if (!app->post_create(nullptr, false))
            continue;
        auto* window = dynamic_cast<nep_tv::Derid::MainGUI*>(app->get_main_window());
        if (window == nullptr)
            continue;
        tonvane_test::run_messages_until([window] { return window->isVisible(); });
        window->resized();
        if (!sub_panel_open)
            gallery.save("main_window_first_start_help", *window);
        window->show_help(false);
        gallery.save(sub_panel_open ? "main_window_sub_panel_open" : "main_window", *window);
        tonvane_test::drain_messages();
    }
}

tonvane_gallery::Gallery_Case main_window_case{ "main_window", render_main_window };
} // namespace
