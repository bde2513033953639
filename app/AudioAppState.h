#pragma once

#include "app/AppState.h"

#include <map>
#include <vector>

namespace nep_audio_app
{
class AudioProcessor_Base;

/** The edition-independent application state: switch defaults shared by all editions, the
    registered settings, the named section value sets and the custom-scale store.
    Section values are used on the message thread only. */
class AppState : public nep_app::AppState
{
public:
    /** Section numbers run from 0 to this value; the last is the one shared by all editions. */
    static constexpr int max_section = 1024;
    static constexpr int slots_per_section = 10;
    static constexpr const char* section_key_prefix = "_section:";

    using SectionValues = std::map<juce::String, int>;

    AppState(AudioProcessor_Base* processor, juce::String app_name, juce::String second_name,
             juce::String short_name, const juce::StringArray& extra_settings);
    ~AppState() override;

    bool load_settings(juce::PropertiesFile* file) override;
    /** The four display settings that are on or off until the user says otherwise, written
        when absent: by `load_settings` for an existing file, by the start-up for a new one. */
    void set_display_defaults();
    virtual bool is_beta() const { return false; }

    // Named section values.
    int get_section_count() const { return section_count; }
    int get_num_slots(int section) const;
    juce::String get_slot_name(int section, int slot) const;
    const SectionValues* get_slot_values(int section, int slot) const;

    /** Sets a slot's name and values; false when the section or slot does not exist. */
    bool set_slot(int section, int slot, const juce::String& name, const SectionValues& values);

    /** Applies one "_section:" key of the settings file to the store; keys that name no
        existing slot are ignored. */
    void apply_section_key(const juce::String& key, const juce::String& value);

    /** Applies every "_section:" key of the attached settings file. */
    void read_section_values();

    /** Writes the slots changed since the store last read or wrote the settings file into it
        and saves it; slots another instance of the program wrote there meanwhile stay, and the
        store takes them. */
    void save_section_values(bool unused = false);

    static AudioProcessor_Base* m_p_audio_proc;

    /** The edition's synth device names, in order of preference, and the texts its device names
        carry after the model name. */
    const juce::StringArray& get_device_port_names() const { return device_port_names; }
    const juce::String& get_device_input_suffix() const { return device_input_suffix; }
    const juce::String& get_device_output_suffix() const { return device_output_suffix; }

    /** The edition's patch category and genre names (the browser's and the status bar's lists
        when the patch database has none of its own). */
    const juce::StringArray& get_patch_categories() const { return patch_categories; }
    const juce::StringArray& get_patch_genres() const { return genres; }
    /** The patch source the browser shows ("Internal" at start). Message thread. */
    const juce::String& get_patch_source() const { return internal_source_name; }
    void set_patch_source(const juce::String& source) { internal_source_name = source; }

protected:
    /** Gives `count` sections below it, and the last section, ten empty slots each. */
    void create_sections(int count);

    int section_count = -1;
    juce::Array<juce::StringArray> section_names;
    std::vector<std::vector<SectionValues>> section_values;
    // The slots as the settings file held them when the store last read or wrote it.
    juce::Array<juce::StringArray> saved_section_names;
    std::vector<std::vector<SectionValues>> saved_section_values;

    // Edition data filled by the edition and read by the patch model and browser.
    juce::StringArray device_port_names, patch_categories, genres;
    juce::String device_input_suffix, device_output_suffix;
    juce::String internal_source_name { "Internal" };
};
} // namespace nep_audio_app
