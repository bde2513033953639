// The initialisation steps that reach the window's pages: the user layout page, the settings
// page's stored switches and version line, the status bar's lists and the monitor's first line.
#include "gui/main/MainGUI_Base.h"

#include "app/AppState.h"
#include "app/AudioAppState.h"
#include "app/AudioApp_Base.h"
#include "gui/panels/UserLayoutPage.h"
#include "gui/patches/Presets_UI.h"
#include "gui/setup/Setup.h"
#include "midi/db/BrowserDB.h"
#include "midi/engine/MIDIProcessor.h"

namespace nep_gui
{
namespace
{
// The leading spaces and dash separate this text from the window title, so set_up_settings_page
// joins it on without adding a separator.
constexpr const char* version_notice = "  -  editor and librarian for the Vurarazevi synths";
} // namespace

// Does nothing when the app is not an AudioApp_Base or has no user layout. No page is built here,
// only the model is handed over.
void MainGUI_Base::prepare_user_layout_page()
{
    auto* a = dynamic_cast<nep_audio_app::AudioApp_Base*>(get_app());
    if (auto* model = a != nullptr ? a->get_user_layout() : nullptr)
        CustomLayout::prepare_model(*model, false);
}

// Can be called again to rebuild the page from the current model. Without a model it returns early
// and leaves an existing page in place.
void MainGUI_Base::build_user_layout_page()
{
    auto* a = dynamic_cast<nep_audio_app::AudioApp_Base*>(get_app());
    auto* model = a != nullptr ? a->get_user_layout() : nullptr;
    if (model == nullptr)
        return;
    // The old page leaves the window before it is replaced, because the assignment below destroys
    // it.
    if (user_component != nullptr)
        removeChildComponent(user_component.get());
    user_component = std::make_unique<CustomLayout>(get_app(), *model, options.offer_control_all);
    // addChildComponent does not make the page visible; set_child_visibility decides when it
    // shows.
    addChildComponent(*user_component);
}

Setup* MainGUI_Base::get_setup_page_base()
{
    return dynamic_cast<Setup*>(layout_child(Layout_Child::setup));
}

// Needs the settings page and the state to exist and has_setup to be on, otherwise nothing is
// touched. Controls are filled with dontSendNotification so that showing a stored value does not
// fire the listeners as if the user had changed it.
void MainGUI_Base::set_up_settings_page()
{
    auto* page = get_setup_page_base();
    auto* s = state();
    if (page == nullptr || s == nullptr || !switch_on("has_setup"))
        return;
    if (page->get_options().show_sync_editor)
        s->set_default_setting("sync_editor_on_upload", true);
    page->get_midi_outputs();
    if (switch_on("has_midi_learn"))
        page->get_midi_inputs();
    if (switch_on("has_host_midi"))
        page->host_midi_toggle.setVisible(true);
    if (auto* engine = get_midi_proc())
        page->remote_mode_combo.setSelectedItemIndex(engine->get_settings().remote_mode,
                                                     juce::dontSendNotification);

    // The patch manager's own upload and Send options allow the two switches.
    auto* panel = get_patch_panel();
    page->show_stored_switches(panel != nullptr && panel->get_options().has_upload,
                               panel != nullptr && panel->get_options().has_send);
    page->animate_lfo_toggle.setToggleState(lfo_animation, juce::dontSendNotification);

    // Only the version line depends on create_controls; the switches above are already set by
    // then.
    if (!create_controls)
        return;
    page->set_version_text(s->get_app_name() + " " + title + version_notice);
}

// Fills the status bar's lists from the app state first, then lets the patch database replace
// them. Categories and genres are decided separately: with custom genres only, the state's
// categories stay and just the genres come from the database.
void MainGUI_Base::ui_post_create()
{
    if (status_bar != nullptr)
    {
        auto* audio_state = dynamic_cast<nep_audio_app::AppState*>(state());
        juce::StringArray categories, genres;
        if (audio_state != nullptr)
        {
            categories = audio_state->get_patch_categories();
            genres = audio_state->get_patch_genres();
        }
        if (switch_on("has_patch_browse"))
            if (auto* db = browser_db())
            {
                if (db->has_custom_category())
                    categories = db->get_categories();
                if (db->has_custom_genre())
                    genres = db->get_genres();
            }
        // Set even when no source was found, in which case the bar receives empty lists.
        status_bar->set_patch_categories(categories);
        status_bar->set_patch_genres(genres);
    }
    if (auto* engine = get_midi_proc())
        engine->add_monitor_message(open_gui_line, false, false, false);
}

void MainGUI_Base::set_lfo_animation(bool on)
{
    // Only the flag and a repaint are needed here; set_up_settings_page copies the flag into the
    // settings page's toggle.
    lfo_animation = on;
    repaint();
}
} // namespace nep_gui
