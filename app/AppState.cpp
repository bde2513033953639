/*
 * Serves named switches, text settings and option-button values to the rest of the program.
 * Settings pass through settings_store(), which picks the attached properties file or, until there
 * is one, a set held in memory. Setting, removing and attaching each step a generation counter, so
 * code that caches a value can tell when to read it again. Values are kept as text and parsed
 * again at each numeric read.
 */
#include "app/AppState.h"

#include "app/SettingsFile.h"
#include "app/TextValues.h"

namespace nep_app
{
AppState* AppState::m_p_instance = nullptr;
bool AppState::m_standalone = false;
bool AppState::m_vst = false;
bool AppState::m_vst3 = false;
bool AppState::m_au = false;
bool AppState::m_tablet = false;
bool AppState::m_phone = false;
bool AppState::m_tablet_as_phone = false;
int AppState::m_beta_version = 0;
juce::Rectangle<int> AppState::m_startup_bounds;
Skin AppState::m_current_skin;

AppState::AppState(juce::String app, juce::String second, juce::String short_display)
    : app_name(std::move(app)), second_name(std::move(second)), short_name(std::move(short_display))
{
}

AppState::~AppState()
{
    // The skin is static and would otherwise keep its contents until static destruction at program
    // exit.
    m_current_skin = Skin::empty();
}

juce::PropertySet& AppState::settings_store() const
{
    // Loaded once into a local, so the null test and the use see the same pointer.
    if (auto* file = properties.load())
        return *file;
    return fallback_settings;
}

bool AppState::load_settings(juce::PropertiesFile* file)
{
    properties.store(file);
    // Stepped after the pointer is swapped: the other way round, a reader could cache a value of
    // the old store under the new number.
    ++settings_generation;
    // False for null too. A file that does not exist yet stays attached all the same, and later
    // settings go into it.
    return file != nullptr && file->getFile().getFullPathName().isNotEmpty()
           && file->getFile().existsAsFile();
}

void AppState::save_settings(bool save)
{
    if (auto* file = properties.load(); save && file != nullptr)
        Settings_File::save_if_needed(*file);
}

bool AppState::get_switch(const juce::String& name) const
{
    if (auto* v = switches.getVarPointer(juce::Identifier(name)))
        return (bool) *v;
    return false;
}

void AppState::set_switch(const juce::String& name, bool value)
{
    switches.set(juce::Identifier(name), value);
}

juce::var AppState::get_setting(const juce::String& key, bool) const
{
    return settings_store().getValue(key);
}

juce::String AppState::get_setting(const juce::String& key, const juce::String& def, bool) const
{
    auto value = settings_store().getValue(key);
    // A stored empty text counts as absent here, while get_setting_with_default returns it as it
    // stands.
    return value.isNotEmpty() ? value : def;
}

juce::var AppState::get_setting_with_default(const juce::String& key, const juce::var& def,
                                             bool) const
{
    auto& store = settings_store();
    if (store.containsKey(key))
        return store.getValue(key);
    // Given as text, so the result has the same type whether or not the key exists: a default of 5
    // comes back as "5".
    return def.toString();
}

bool AppState::has_setting(const juce::String& key) const
{
    return settings_store().containsKey(key);
}

void AppState::set_setting(const juce::String& key, const juce::var& value, bool save)
{
    settings_store().setValue(key, value.toString());
    ++settings_generation;
    if (save)
        save_settings(true);
}

void AppState::set_default_setting(const juce::String& key, const juce::var& value)
{
    // A value already stored is kept, even an empty one; only a newly added default is saved at
    // once.
    if (!settings_store().containsKey(key))
        set_setting(key, value, true);
}

void AppState::remove_setting(const juce::String& key)
{
    settings_store().removeValue(key);
    ++settings_generation;
}

int AppState::get_setting_int(const juce::String& key, int def) const
{
    auto& store = settings_store();
    if (!store.containsKey(key))
        return def;
    return read_int(store.getValue(key), def);
}

bool AppState::get_setting_bool(const juce::String& key, bool def) const
{
    // The default travels as 1 or 0, and any number but 0 reads as true, so "2" is true.
    return get_setting_int(key, def ? 1 : 0) != 0;
}

void AppState::set_settings(const juce::StringArray& names)
{
    for (auto& n : names)
        registered_settings.add("_auto_" + n);
}

int AppState::get_option_button_val(const juce::String& name) const
{
    auto it = option_buttons.find(name);
    return it != option_buttons.end() ? it->second : -1;
}

void AppState::set_option_button_val(const juce::String& name, int value)
{
    // An unknown name is ignored; add_option_button must have created it first.
    if (auto it = option_buttons.find(name); it != option_buttons.end())
        it->second = value;
}

void AppState::add_option_button(const juce::String& name, int value)
{
    option_buttons[name] = value;
}

juce::String AppState::get_apptype_suffix()
{
    // VST3 is tested first, so it wins when several flags are set.
    if (m_vst3)
        return "vst3";
    if (m_vst)
        return "vst";
    if (m_au)
        return "au";
    return {};
}

juce::String AppState::get_short_app_display_name(bool map_siblings) const
{
    if (map_siblings)
    {
        if (short_name == "Tamber")
            return "Sorrel";
        if (short_name == "Quillon")
            return "Vardo";
        if (short_name == "Vetch")
            return "Ferrule";
    }
    return short_name;
}
} // namespace nep_app
