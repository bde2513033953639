/*
 * Sets an application's default switches and settings and keeps a store of named value sets,
 * grouped in sections of ten slots, in step with the settings file. create_sections gives the
 * store its slots, and read_section_values fills them from the file, key by key through
 * apply_section_key, then copies the result as the saved state. set_slot changes memory only.
 * save_section_values compares the store with that copy, rewrites the keys of the slots that
 * differ, saves, then empties the store and reads it back. Slots must exist before a read, since
 * keys for others are dropped.
 */
#include "app/AudioAppState.h"

#include "app/CustomScales.h"
#include "app/SettingsFile.h"
#include "app/TextValues.h"

namespace nep_audio_app
{
AudioProcessor_Base* AppState::m_p_audio_proc = nullptr;

namespace
{
const char* const registered_names[] = { "midi_thru", "midi_in",  "midi_sets_dirty",
                                         "confirm_init_rand", "dc_mode", "show_val",
                                         "show_vals", "track_pc", "track_pc_refresh" };

const char* const default_on_switches[] = {
    "has_xy", "has_perf", "has_rand", "has_morph",
};
const char* const default_off_switches[] = {
    "ipad_sim", "iphone_sim", "android_pad_sim", "android_phone_sim", "has_osc",
};
const char* const audio_layer_switches[] = {
    "has_favourites",        "browser_has_rating",
    "browser_has_upload",    "has_main_selector",
    "has_user_mode",         "has_presets",
    "has_setup",             "has_vmacro",
    "has_perf_controls",     "has_performance_mode",
    "has_tile_midi_options", "has_link_support",
    "preset_storage_use_full_xml_name", "tablet_display_midi_presets_ui",
};
} // namespace

AppState::AppState(AudioProcessor_Base* processor, juce::String app, juce::String second,
                   juce::String short_display, const juce::StringArray& extra_settings)
    : nep_app::AppState(std::move(app), std::move(second), std::move(short_display))
{
    // Both lists are applied again after the settings are registered, so their values stand
    // whatever set_settings does to a switch.
    for (auto* s : default_on_switches)
        set_switch(s, true);
    for (auto* s : default_off_switches)
        set_switch(s, false);

    juce::StringArray names(registered_names, (int) std::size(registered_names));
    names.addArray(extra_settings);
    set_settings(names);

    m_p_audio_proc = processor;

    for (auto* s : default_on_switches)
        set_switch(s, true);
    for (auto* s : default_off_switches)
        set_switch(s, false);
    for (auto* s : audio_layer_switches)
        set_switch(s, true);

    // A phone that is not a tablet has no room for the keyboard and drum pads.
    const bool small_phone = m_phone && !m_tablet && !m_tablet_as_phone;
    // A tablet run as a phone has m_phone set and m_tablet clear, but also m_tablet_as_phone, so
    // it still gets both.
    if (!small_phone)
    {
        set_switch("has_keyboard", true);
        set_switch("has_drumpad", true);
    }
    set_switch("has_control_rhm", true);

    set_setting("plugin_load_at_startup", false, false);
    set_setting("plugin_writes_auto_save", true, false);

    // All 1025 entries, 0 to 1024, exist from here on, so an in-range section can be looked up
    // before create_sections has run; it just has no slots.
    section_names.resize(max_section + 1);
    section_values.resize((size_t) max_section + 1);
}

AppState::~AppState()
{
    CustomScales::release(this);
}

bool AppState::load_settings(juce::PropertiesFile* file)
{
    const bool loaded = nep_app::AppState::load_settings(file);
    if (loaded)
        set_display_defaults();
    CustomScales::create_for(this);
    return loaded;
}

void AppState::set_display_defaults()
{
    set_default_setting("show_env", true);
    set_default_setting("show_env_controls", true);
    set_default_setting("animate_lfo", false);
    set_default_setting("show_macro_mod_map", true);
}

void AppState::create_sections(int count)
{
    section_count = count;
    // Old contents go first, so a second call empties the store. With count 3, sections 0, 1, 2
    // and 1024 get ten slots and 3 to 1023 get none.
    for (int s = 0; s <= max_section; ++s)
    {
        const bool has_slots = s < count || s == max_section;
        section_names.getReference(s).clear();
        section_values[(size_t) s].clear();
        if (has_slots)
        {
            for (int i = 0; i < slots_per_section; ++i)
                section_names.getReference(s).add({});
            section_values[(size_t) s].resize(slots_per_section);
        }
    }
}

int AppState::get_num_slots(int section) const
{
    // The one range check for sections: 0 slots for a bad number makes the slot tests of the other
    // methods fail before they index.
    if (section < 0 || section > max_section)
        return 0;
    return section_names.getReference(section).size();
}

juce::String AppState::get_slot_name(int section, int slot) const
{
    if (slot < 0 || slot >= get_num_slots(section))
        return {};
    return section_names.getReference(section)[slot];
}

const AppState::SectionValues* AppState::get_slot_values(int section, int slot) const
{
    if (slot < 0 || slot >= get_num_slots(section))
        return nullptr;
    // The pointer goes into the store: it lasts until create_sections rebuilds the slots, and a
    // save empties and refills the map behind it.
    return &section_values[(size_t) section][(size_t) slot];
}

bool AppState::set_slot(int section, int slot, const juce::String& name,
                        const SectionValues& values)
{
    if (slot < 0 || slot >= get_num_slots(section))
        return false;
    section_names.getReference(section).set(slot, name);
    section_values[(size_t) section][(size_t) slot] = values;
    return true;
}

void AppState::apply_section_key(const juce::String& key, const juce::String& value)
{
    if (!key.startsWith(section_key_prefix))
        return;

    // "_section:3:2" splits into three parts and names slot 2 of section 3; "_section:3:2:cutoff"
    // has a fourth and sets that parameter. Further parts are ignored, so a parameter name must
    // hold no colon.
    auto parts = juce::StringArray::fromTokens(key, ":", {});
    if (parts.size() < 3)
        return;

    // No digits read as 0; a number too large for an int names no slot.
    auto number = [](const juce::String& text) {
        if (auto v = nep_app::parse_leading_int(text))
            return *v;
        // So "abc" gives 0, while "99999999999" gives -1, which fails the range test below as a
        // section or as a slot.
        return juce::CharacterFunctions::isDigit(text.trimStart().trimCharactersAtStart("+-")[0])
                   ? -1
                   : 0;
    };
    const int s = number(parts[1]);
    const int i = number(parts[2]);
    if (i < 0 || i >= get_num_slots(s))
        return;

    if (parts.size() == 3)
        section_names.getReference(s).set(i, value);
    else
        section_values[(size_t) s][(size_t) i][parts[3]] = nep_app::read_int(value, 0);
}

void AppState::read_section_values()
{
    auto* file = get_properties();
    if (file == nullptr)
        return;

    juce::StringPairArray all(false);
    {
        const juce::ScopedLock lock(file->getLock());
        all = file->getAllProperties();
    }
    for (int k = 0; k < all.size(); ++k)
        if (all.getAllKeys()[k].startsWith(section_key_prefix))
            apply_section_key(all.getAllKeys()[k], all.getAllValues()[k]);
    saved_section_names = section_names;
    saved_section_values = section_values;
}

void AppState::save_section_values(bool)
{
    auto* file = get_properties();
    if (file == nullptr)
        return;

    auto changed = [this](int s, int i) {
        auto saved_name = [&] {
            return s < saved_section_names.size() ? saved_section_names.getReference(s)[i] : juce::String();
        };
        const bool saved =
            (size_t) s < saved_section_values.size() && (size_t) i < saved_section_values[(size_t) s].size();
        // A slot the saved copy does not have counts as empty: before the first read, a slot has
        // changed if it holds a name or a value.
        return get_slot_name(s, i) != saved_name() ||
               (saved ? saved_section_values[(size_t) s][(size_t) i] != section_values[(size_t) s][(size_t) i]
                      : !section_values[(size_t) s][(size_t) i].empty());
    };
    // Values without a name are no slot: they go too.
    auto nameless = [this](int s, int i) {
        return get_slot_name(s, i).isEmpty() && !section_values[(size_t) s][(size_t) i].empty();
    };
    // The keys of the slots that changed go, then what the slots hold now is written.
    for (int s = 0; s <= max_section; ++s)
        for (int i = 0; i < get_num_slots(s); ++i)
        {
            // A nameless slot read from the file equals its saved copy, so changed alone would
            // leave its keys there.
            if (!changed(s, i) && !nameless(s, i))
                continue;
            const auto base = juce::String(section_key_prefix) + juce::String(s) + ":" + juce::String(i);
            juce::StringArray gone;
            {
                const juce::ScopedLock lock(file->getLock());
                // Collected first, as removing keys while walking the list would change it. The
                // colon keeps "_section:3:1" from taking "_section:3:10" with it.
                for (const auto& key : file->getAllProperties().getAllKeys())
                    if (key == base || key.startsWith(base + ":"))
                        gone.add(key);
            }
            for (const auto& key : gone)
                file->removeValue(key);
            const auto name = get_slot_name(s, i);
            if (name.isEmpty())
                continue;
            file->setValue(base, name);
            for (auto& [param, v] : section_values[(size_t) s][(size_t) i])
                file->setValue(base + ":" + param, v);
        }
    nep_app::Settings_File::save_if_needed(*file);

    // The file now holds what other instances stored too: the store shows it.
    for (int s = 0; s <= max_section; ++s)
        for (int i = 0; i < get_num_slots(s); ++i)
        {
            // read_section_values only adds and overwrites, so a slot or parameter no longer in
            // the file would stay without this.
            section_names.getReference(s).set(i, {});
            section_values[(size_t) s][(size_t) i].clear();
        }
    read_section_values();
}
} // namespace nep_audio_app
