/*
 * Fills the application's skin list, finds the renderer a skin falls back on, and carries a skin
 * choice to the screen and the MIDI engine's settings. The core reaches `add_skins` only through
 * the factory slot, so `register_skins` has to run before the core builds its list.
 */
#include "gui/widgets/SkinRegistry.h"

#include "app/AppState.h"
#include "app/App_Interface.h"
#include "app/AudioApp_Base.h"
#include "gui/widgets/OrigSkin.h"
#include "gui/widgets/PictureSkins.h"
#include "gui/widgets/TabletSkin.h"
#include "midi/engine/MIDIProcessor.h"

namespace nep_gui
{
namespace
{
const juce::String skin_key = "skin";
const juce::String default_skin_set_key = "default_skin_set";
} // namespace

void add_skins(juce::Array<nep_app::Skin>& list, bool is_plugin, int corner_size)
{
    // The renderer moves into the entry, so the list holds the reference; the id is the enum
    // number, the same one the "skin" setting stores.
    auto add = [&](int id, std::shared_ptr<nep_app::Skin_Renderer> renderer) {
        list.add({ id, corner_size, std::move(renderer) });
    };
    add(orig_skin, std::make_shared<Orig_Skin>());
    add(tablet_skin, std::make_shared<Tablet_Skin>());
    add(real1_skin, std::make_shared<Real1_Skin>());
    add(real2_skin, std::make_shared<Real2_Skin>());
    add(image_skin, std::make_shared<Image_Skin>(is_plugin));
    add(vurarazevi_skin, std::make_shared<Vurarazevi_Skin>());
    add(dodazuriri_skin, std::make_shared<Dodazuriri_Skin>());
}

void register_skins()
{
    nep_audio_app::AudioApp_Base::skin_factory() = add_skins;
}

nep_app::Skin_Renderer& last_fallback()
{
    // A function-local static is built once and lives until exit, so callers may keep the
    // reference.
    static Orig_Skin skin;
    return skin;
}

nep_app::Skin_Renderer& get_fallback(const nep_app::Skin& skin)
{
    if (skin.renderer != nullptr)
        if (auto* own = skin.renderer->get_fallback())
            return *own;
    return last_fallback();
}

juce::StringArray skin_items()
{
    juce::StringArray items;
    for (int i = 0; i < built_in_skin_count; ++i)
        items.add(juce::String(i + 1));
    return items;
}

void choose_skin(const nep_app::App_Interface& app, nep_midi::MIDIProcessor* engine, int item,
                 juce::Component* editor)
{
    // The current skin changes before the look-and-feel message goes out; components reacting to
    // it would otherwise still find the old one.
    nep_app::AppState::m_current_skin = app.get_skin(item);
    if (engine != nullptr)
        engine->get_settings().skin = item;
    if (editor != nullptr)
        editor->sendLookAndFeelChange();
}

bool store_default_skin(nep_app::AppState& state)
{
    // The marker makes this a one-time step, so a skin picked later is not overwritten at the next
    // start.
    if (state.get_setting_bool(default_skin_set_key, false))
        return false;
    state.set_setting(skin_key, default_skin, true);
    state.set_setting(default_skin_set_key, true, true);
    return true;
}
} // namespace nep_gui
