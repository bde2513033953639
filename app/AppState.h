#pragma once

#include "app/Skin.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>
#include <array>
#include <atomic>
#include <map>

namespace nep_app
{
/** The application state: compiled-in switches, persistent settings and option-button values,
    plus the static flags that say how the program was built and on what form it runs.

    Threads: settings are read from the message thread and the MIDI input thread; the attached
    properties file and the fallback set guard each single read and write with their own lock.
    Switches are written only while the state is constructed and read without a lock after.
    Option buttons are used on the message thread only. */
class AppState
{
public:
    AppState(juce::String app_name, juce::String second_name, juce::String short_name);
    virtual ~AppState();

    /** Attaches the settings file (not owned). False when the file does not exist yet. */
    virtual bool load_settings(juce::PropertiesFile* file);

    /** Saves the attached file when asked and it has unsaved changes. */
    virtual void save_settings(bool save);

    // Switches: compiled-in capabilities, never saved. Unknown names read false.
    bool get_switch(const juce::String& name) const;
    void set_switch(const juce::String& name, bool value);

    // Settings: text values in the attached file, or in memory before a file is attached.
    juce::var get_setting(const juce::String& key, bool unused = false) const;
    juce::String get_setting(const juce::String& key, const juce::String& def, bool unused) const;
    juce::var get_setting_with_default(const juce::String& key, const juce::var& def,
                                       bool unused = false) const;
    bool has_setting(const juce::String& key) const;
    void set_setting(const juce::String& key, const juce::var& value, bool save);
    void set_default_setting(const juce::String& key, const juce::var& value);
    void remove_setting(const juce::String& key);

    /** Changes whenever a setting is set or removed, or another settings file is attached, so a
        reader may keep a setting it reads often until then. */
    juce::uint32 get_settings_generation() const { return settings_generation.load(std::memory_order_relaxed); }

    /** Settings read as numbers; text that holds no number (or overflows) gives the default. */
    int get_setting_int(const juce::String& key, int def) const;
    bool get_setting_bool(const juce::String& key, bool def) const;

    /** Registers setting names (stored with the prefix "_auto_"). */
    void set_settings(const juce::StringArray& names);
    const juce::StringArray& get_registered_settings() const { return registered_settings; }

    // Option buttons: small named integers read by controls when pressed.
    int get_option_button_val(const juce::String& name) const;
    void set_option_button_val(const juce::String& name, int value);
    void add_option_button(const juce::String& name, int value);

    /** The attached settings file, null before `load_settings`. */
    juce::PropertiesFile* get_properties() const { return properties.load(); }

    /** Plug-in format suffix of setting keys: "vst3", "vst", "au" or empty. */
    static juce::String get_apptype_suffix();

    const juce::String& get_app_name() const { return app_name; }
    const juce::String& get_second_name() const { return second_name; }
    juce::String get_short_app_display_name(bool map_siblings) const;

    const juce::String& get_version_suffix() const { return version_suffix; }
    void set_version_suffix(const juce::String& s) { version_suffix = s; }

    /** The code that names the product to the update service. */
    const juce::String& get_product_code() const { return product_code; }
    void set_product_code(const juce::String& code) { product_code = code; }

    int get_edition_value(int i) const { return edition_values[(size_t) juce::jlimit(0, 3, i)]; }
    void set_edition_value(int i, int v) { edition_values[(size_t) juce::jlimit(0, 3, i)] = v; }
    int get_int_version() const { return edition_values[3]; }

    /** Colours the edition sets; the look-and-feel and the skins read them. */
    struct Colours
    {
        juce::Array<juce::Colour> list; // the edition's colour list (parameter colours)
        juce::Colour accent = juce::Colours::transparentBlack;
        juce::Colour option_button = juce::Colours::white;
        juce::Colour button = juce::Colours::transparentBlack;
        juce::Colour third = juce::Colours::white;
        /** What a part takes while the user has picked no colour of its own. */
        juce::Colour default_part = juce::Colours::white;
    };
    const Colours& get_colours() const { return colours; }
    Colours& edit_colours() { return colours; }

    /** On while the user picks what randomising (or morphing) may change; a click on a section
        title then toggles the section. Message thread. */
    bool rand_exclusion_mapping = false;
    bool morph_exclusion_mapping = false;

    // Process-wide flags and values.
    static AppState* m_p_instance;
    static bool m_standalone, m_vst, m_vst3, m_au;
    static bool m_tablet, m_phone, m_tablet_as_phone;
    /** A phone or tablet form. */
    static bool touch_form() { return m_phone || m_tablet; }
    /** Running as a plug-in of a host. */
    static bool plugin_build() { return m_vst || m_vst3 || m_au; }
    static int m_beta_version;
    static juce::Rectangle<int> m_startup_bounds;
    static Skin m_current_skin;

protected:
    juce::PropertySet& settings_store() const;

    std::array<int, 4> edition_values { 0, 35, 20, 0 };
    juce::String version_suffix;
    juce::String product_code;
    std::map<juce::String, int> option_buttons;
    juce::StringArray registered_settings;
    std::atomic<juce::PropertiesFile*> properties { nullptr };
    std::atomic<juce::uint32> settings_generation { 1 };
    juce::NamedValueSet switches;
    mutable juce::PropertySet fallback_settings { false };
    Colours colours;
    juce::String app_name, second_name, short_name;
    juce::String years_text;

    JUCE_DECLARE_NON_COPYABLE(AppState)
};
} // namespace nep_app
