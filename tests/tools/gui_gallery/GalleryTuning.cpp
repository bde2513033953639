// The tuning page of an edition that gives tuning tables, showing a stored table that is not
// the identity (graph, pattern and rows), on the desktop and on the tablet form with its page
// buttons. This edition gives none: the options are an edition's that does.
#include "Gallery.h"

#include "app/AppState.h"
#include "derid/DeridApp.h"
#include "gui/keyboard/Tuning.h"
#include "gui/main/MainGUI_Base.h"
#include "support/DeridAppStart.h"
#include "support/MessageLoop.h"
#include "support/TuningFixture.h"

#include <cmath>
#include <functional>

namespace
{
/** A stored slot table: a well-tempered octave pattern with a slight stretch toward the ends. */
juce::String stored_table()
{
    const double pattern[12] = { 0.0, -9.8, -3.9, -5.9, -7.8, -2.0, -11.7, -2.0, -7.8, -5.9, -3.9, -9.8 };
    juce::String text = "Stretched well;";
    for (int k = 0; k < 128; ++k)
    {
        const double cents = pattern[k % 12] + (k - 60) * 0.35;
        const auto t = nep_midi::TuningData::target_for_cents(cents, k, { 0, 255 });
        if (t.note != k || t.fine > 0)
            text << k << ":" << t.note << ":" << t.fine << ";";
    }
    return text;
}

nep_gui::MainGUI_Base* open_tuning(std::unique_ptr<nep_tv::Derid::App>& app)
{
    app = tonvane_test::start_without_processor(true);
    auto* state = app->get_app_state();
    state->set_setting("skip_help_at_startup", true, false);
    state->set_setting("last_version_run", nep_gui::MainGUI_Base::version_run, false);
    state->set_setting("tuning_0", stored_table(), false);
    auto options = app->get_options();
    tonvane_test::tuning_edition_options(options);
    app->set_options(options);
    if (!app->post_create(nullptr, false))
        return nullptr;
    auto* window = dynamic_cast<nep_gui::MainGUI_Base*>(app->get_main_window());
    if (window == nullptr)
        return nullptr;
    (void) tonvane_test::run_messages_until([window] { return window->isVisible(); });
    window->show_help(false);
    // The selector's "Tuning" button, pressed.
    std::function<juce::Button*(juce::Component&)> find_button = [&](juce::Component& c) -> juce::Button* {
        if (auto* b = dynamic_cast<juce::Button*>(&c);
            b != nullptr && b->isVisible() && b->getButtonText() == "Tuning")
            return b;
        for (auto* child : c.getChildren())
            if (auto* hit = find_button(*child))
                return hit;
        return nullptr;
    };
    if (auto* button = find_button(*window))
        button->triggerClick();
    tonvane_test::drain_messages();
    window->resized();
    return window;
}

void render_tuning(tonvane_gallery::Gallery& gallery)
{
    {
        std::unique_ptr<nep_tv::Derid::App> app;
        if (auto* window = open_tuning(app))
            gallery.save("tuning_page_desktop", *window);
        tonvane_test::drain_messages();
    }
    {
        nep_app::AppState::m_tablet = true;
        std::unique_ptr<nep_tv::Derid::App> app;
        if (auto* window = open_tuning(app))
        {
            auto& page = *window->tuning;
            gallery.save("tuning_page_tablet_page_1", page);
            if (page.m_page_buttons.size() > 1)
            {
                page.m_page_buttons[1]->setToggleState(true, juce::sendNotificationSync);
                tonvane_test::drain_messages();
                gallery.save("tuning_page_tablet_page_2", page);
            }
        }
        tonvane_test::drain_messages();
        app.reset();
        nep_app::AppState::m_tablet = false;
    }
}

tonvane_gallery::Gallery_Case tuning_case{ "tuning", render_tuning };
} // namespace
