#pragma once

// The seven built-in skins, the last fallback renderer and how the current skin is chosen.
// The application core keeps the list (AudioApp_Base::m_skins) and the current skin
// (AppState::m_current_skin); it builds the list through the factory that `register_skins`
// installs, so the core never refers to the GUI. Message thread.
#include "app/Skin.h"
#include "app/SkinRenderer.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace nep_app
{
class App_Interface;
class AppState;
} // namespace nep_app

namespace nep_midi
{
class MIDIProcessor;
}

namespace nep_gui
{
/** Skin numbers of the built-in list. */
enum Skin_Id
{
    orig_skin = 0,
    tablet_skin = 1,
    real1_skin = 2,
    real2_skin = 3,
    image_skin = 4,
    vurarazevi_skin = 5,
    dodazuriri_skin = 6,
    built_in_skin_count = 7
};

/** The skin new users get on their first start. */
constexpr int default_skin = image_skin;

/** Appends the seven built-in skins, ids 0 to 6 in order, each with `corner_size`. */
void add_skins(juce::Array<nep_app::Skin>& list, bool is_plugin, int corner_size);

/** Installs `add_skins` as the application core's skin factory; safe to call again. */
void register_skins();

/** The renderer that draws what `skin` declines: its renderer's own fallback, else the
    process-wide vector skin. Never fails. */
nep_app::Skin_Renderer& get_fallback(const nep_app::Skin& skin);

/** The process-wide vector skin (skin 0's face), made on first use. */
nep_app::Skin_Renderer& last_fallback();

/** The items of the settings page's "Skin" selector: "1" to "7". */
juce::StringArray skin_items();

/** The settings page chose item `item` (0-based): it becomes the current skin, `editor`
    (may be null) and every child repaint with it, and the MIDI engine (may be null) keeps the
    number for its settings. */
void choose_skin(const nep_app::App_Interface& app, nep_midi::MIDIProcessor* engine, int item,
                 juce::Component* editor);

/** First start: unless "default_skin_set" is on, stores "skin" = 4 and "default_skin_set" on.
    Returns whether it stored them. */
bool store_default_skin(nep_app::AppState& state);
} // namespace nep_gui
