// The Vurarazevi main window in every desktop view mode and in every mode of its sub panel.
#include "Gallery.h"

#include "app/AppState.h"
#include "derid/DeridApp.h"
#include "derid/gui/DeridMainGUI.h"
#include "gui/patches/Favourites.h"
#include "midi/engine/MIDIProcessor.h"
#include "support/DeridAppStart.h"
#include "support/MessageLoop.h"
#include "support/ProgramRig.h"

namespace
{
using nep_gui::MainGUI_Base;
namespace rules = nep_gui::main_rules;

// The number picks the mode and, with the text, names the picture. The organiser has no row, since
// render_organiser reaches it through the browser. Sixteen rows drawn in two passes give 32
// pictures when both windows open.
const std::pair<int, const char*> view_names[] = {
    { rules::view_synth, "synth" },
    { rules::view_perform, "perform" },
    { rules::view_pattern_seq_full, "pattern_seq_full" },
    { rules::view_keyboard, "keyboard" },
    { rules::view_drumpads, "drumpads" },
    { rules::view_mod, "mod" },
    { rules::view_macro, "macro" },
    { rules::view_vmacro, "vmacro" },
    { rules::view_vmod, "vmod" },
    { rules::view_user, "user" },
    { rules::view_pattern_seq, "pattern_seq" },
    { rules::view_motion, "motion" },
    { rules::view_tuning, "tuning" },
    { rules::view_step_seq, "step_seq" },
    { rules::view_motion_step_seq, "motion_step_seq" },
    { rules::view_midi_monitor, "midi_monitor" },
};

// Starts the program and returns its main window, or nullptr if creation fails or the window has
// another type. The window is reached through the app that the caller's pointer owns, so that
// pointer must stay alive as long as the window is used. The settings and monitor lines go in
// before post_create, so that they are there when it runs.
nep_tv::Derid::MainGUI* open_window(std::unique_ptr<nep_tv::Derid::App>& app, bool sub_panel_open)
{
    app = tonvane_test::start_without_processor(true);
    app->get_app_state()->set_setting("show_sub_panel", sub_panel_open, false);
    app->get_app_state()->set_setting("skip_help_at_startup", true, false);
    app->get_app_state()->set_setting("last_version_run", MainGUI_Base::version_run, false);
    app->get_app_state()->set_setting("show_midi_monitor", true, false);
    if (auto* engine = app->get_midi_processor())
        for (auto* line : { "B0 4A 40  CC 74 = 64", "F0 00 21 7F 01 ... F7  SysEx 120 bytes", "90 3C 64  Note on C3" })
            engine->add_monitor_message(line, true);
    if (!app->post_create(nullptr, false))
        return nullptr;
    auto* window = dynamic_cast<nep_tv::Derid::MainGUI*>(app->get_main_window());
    if (window == nullptr)
        return nullptr;
    (void) tonvane_test::run_messages_until([window] { return window->isVisible(); });
    window->show_help(false);
    return window;
}

void render_view_modes(tonvane_gallery::Gallery& gallery)
{
    for (bool open : { false, true })
    {
        // Each pass has its own app, which goes away at the end of the pass, so the modes visited
        // with the sub panel closed leave nothing behind in the window that has it open.
        std::unique_ptr<nep_tv::Derid::App> app;
        auto* window = open_window(app, open);
        if (window == nullptr)
            continue;
        for (auto& [mode, name] : view_names)
        {
            // After the mode is set, the selector is rebuilt, its current state marked and the
            // window laid out by hand, so the picture shows selector and page in the same mode.
            window->set_view_mode((MainGUI_Base::MainViewMode) mode);
            window->rebuild_main_selector();
            window->set_current_selector_state();
            window->resized();
            if (mode == rules::view_midi_monitor)
                window->show_midi_mon(true);
            // The number is padded to two digits, so a mode 5 is written "05" and the files sort
            // by mode number rather than placing 10 before 5.
            gallery.save(juce::String("main_window_view_") + juce::String(mode).paddedLeft('0', 2) + "_" + name +
                             (open ? "_sub_panel_open" : ""),
                         *window);
        }
        // Handles what the last view posted while the app and its window still exist.
        tonvane_test::drain_messages();
    }
}

/** The organiser as a user opens it: the browser by its sub panel button, then "Organise"; then
    the editor's patch stored in the first slot of the favourites strip beside it by its "+". */
void render_organiser(tonvane_gallery::Gallery& gallery)
{
    tonvane_test::Program program;
    auto& window = program.window();
    program.click(window.sub_panel.browse_button);
    // The browser pointer may still be null after the click, so it is tested first, and "Organise"
    // is not clicked before the browser is on screen and filled.
    if (!program.wait_until([&] {
            return window.browser != nullptr && window.browser->isShowing() && window.browser->is_populated();
        }))
        return;
    program.click(window.browser->m_organise);
    if (!program.wait_until([&] { return window.get_view_mode() == rules::view_organiser; }))
        return;
    // The search accepts only a strip that is showing, so one that exists on a hidden page is
    // passed over.
    auto* strip = program.find<nep_gui::Favourites>([](nep_gui::Favourites& f) { return f.isShowing(); });
    if (strip == nullptr)
        return;
    program.click(strip->slot(0, false)->store_button);
    // Lets the store finish, so that the picture shows the filled slot.
    program.settle();
    gallery.save("main_window_view_" + juce::String(rules::view_organiser).paddedLeft('0', 2) +
                     "_organiser_favourite_stored",
                 program.snapshot());
}

void render_sub_panel_modes(tonvane_gallery::Gallery& gallery)
{
    std::unique_ptr<nep_tv::Derid::App> app;
    auto* window = open_window(app, true);
    if (window == nullptr)
        return;
    auto& sub = window->sub_panel;
    // The buttons are pressed in this order in one and the same window, each from the state the
    // one before left. The hide button comes last, after the pages that need the panel. The
    // numbers in the names are fixed text and do not follow the order of the rows.
    const std::pair<nep_gui::MyTextButton*, const char*> modes[] = {
        { &sub.settings_button, "01_settings" },   { &sub.xy_button, "04_xy_perf" },
        { &sub.rand_morph_button, "07_rand_morph" }, { &sub.favourites_button, "10_favourites" },
        { &sub.browse_button, "11_browser" },      { &sub.midi_monitor_button, "12_midi_monitor" },
        { &sub.hide_button, "00_hide" },
    };
    for (auto& [button, name] : modes)
    {
        button->setEnabled(true);
        // The synchronous notification runs the button's listeners before the call returns, so the
        // page has been switched when the messages are drained. JUCE notifies only on a change: a
        // button that is already on causes no switch.
        button->setToggleState(true, juce::sendNotificationSync);
        tonvane_test::drain_messages();
        // Refreshed by hand from the processor, which holds the sample lines added in open_window.
        if (button == &sub.midi_monitor_button)
            window->midi_monitor.refresh(app->get_midi_processor());
        gallery.save(juce::String("main_window_sub_panel_") + name, *window);
    }
    tonvane_test::drain_messages();
}

// The filter "main_window_view" runs the first two of these cases, "sub_panel" just the third.
tonvane_gallery::Gallery_Case view_modes_case{ "main_window_view_modes", render_view_modes };
tonvane_gallery::Gallery_Case organiser_case{ "main_window_view_organiser", render_organiser };
tonvane_gallery::Gallery_Case sub_panel_modes_case{ "main_window_sub_panel_modes", render_sub_panel_modes };
} // namespace
