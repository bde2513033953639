// The Vurarazevi main window of the running program on a first start: with the help page over
// it, with the help page closed by its own button, and with the sub panel open.
#include "Gallery.h"

#include "gui/main/MainGUI_Base.h"
#include "support/ProgramRig.h"

namespace
{
using tonvane_test::Program;

void render_main_window(tonvane_gallery::Gallery& gallery)
{
    for (bool sub_panel_open : { false, true })
    {
        Program::Options o;
        o.first_start = true;
        // The gallery's cases share one home: what earlier starts wrote is set back.
        o.settings = { { "show_sub_panel", sub_panel_open }, { "skip_help_at_startup", false },
                       { "skin", 4 },                        { "default_skin_set", 1 },
                       { "midi_sets_dirty", 0 } };
        Program program(o);
        auto& window = program.window();
        if (!sub_panel_open)
            gallery.save("main_window_first_start_help", window);
        if (auto* close = program.find_text(nep_gui::MainGUI_Base::no_startup_help_text))
            program.click(*close);
        gallery.save(sub_panel_open ? "main_window_sub_panel_open" : "main_window", window);
    }
}

tonvane_gallery::Gallery_Case main_window_case{ "main_window", render_main_window };
} // namespace
