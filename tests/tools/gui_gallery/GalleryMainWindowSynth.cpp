// The Vurarazevi main window as the program opens: on the synth page with the status bar and
// its patch strip, in the default skin and in the first one.
#include "Gallery.h"

#include "app/AppState.h"
#include "derid/DeridApp.h"
#include "derid/gui/DeridMainGUI.h"
#include "gui/widgets/SkinRegistry.h"
#include "support/DeridAppStart.h"
#include "support/MessageLoop.h"

namespace
{
void render_main_window_synth(tonvane_gallery::Gallery& gallery)
{
    juce::Array<nep_app::Skin> skins;
    nep_gui::add_skins(skins, false, 0);
    const std::pair<int, const char*> cases[] = { { 4, "default" }, { 0, "skin-0" } };
    for (auto [skin, name] : cases)
    {
        // The application's state starts without a skin: the skin is chosen after it.
        auto app = tonvane_test::start_without_processor(true);
        if (skin < skins.size())
            nep_app::AppState::m_current_skin = skins[skin];
        app->get_app_state()->set_setting("skip_help_at_startup", true, false);
        app->get_app_state()->set_setting("last_version_run", nep_gui::MainGUI_Base::version_run, false);
        if (!app->post_create(nullptr, false))
            continue;
        auto* window = dynamic_cast<nep_tv::Derid::MainGUI*>(app->get_main_window());
        if (window == nullptr)
            continue;
        tonvane_test::run_messages_until([window] { return window->isVisible(); });
        window->show_help(false);
        window->sendLookAndFeelChange();
        window->resized();
        gallery.save(juce::String("main_window_synth_page_") + name, *window);
        tonvane_test::drain_messages();
    }
    nep_app::AppState::m_current_skin = nep_app::Skin::empty();
}

tonvane_gallery::Gallery_Case main_window_synth_case{ "main_window_synth_page", render_main_window_synth };
} // namespace
