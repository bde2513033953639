#pragma once

#include "app/Storage.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

namespace juce
{
class AudioProcessorEditor;
class AudioProcessorParameter;
} // namespace juce

namespace nep_app
{
class AppState;

/** The application object as panels, the model and the edition reach it. Grows with the
    subsystems it hands out. */
class AudioApp_Interface : public virtual Storage_Interface
{
public:
    /** Edition options held by the application object. */
    struct Options
    {
        bool motion_layout = false;
        int tuning_table_count = 0;
        int general_mode = -2;
        int tuning_range_low = 0;
        int tuning_range_high = 0;

        // The motion-lane and step-sequencer options join this record with their editors.
    };

    virtual void clearParameters() = 0;
    virtual void updateHostDisplay() = 0;
    virtual void addParameter(juce::AudioProcessorParameter* parameter) = 0;
    virtual int get_num_parameters() = 0;
    virtual void add_msg_to_host_output(const juce::MidiMessage& message) = 0;
    virtual int get_plugin_instance() const = 0;
    virtual AppState* get_app_state() = 0;
    virtual const AppState* get_app_state() const = 0;
    virtual const juce::String& get_storage_root() const = 0;
    virtual int get_current_preset() const = 0;
    virtual void set_current_preset(int n) = 0;
    virtual juce::AudioProcessorEditor* getActiveEditor() = 0;
    virtual juce::String get_startup_property(const juce::String& key, const juce::String& def) = 0;
    virtual void set_startup_property(const juce::String& key, const juce::String& value,
                                      bool save)
        = 0;
    virtual void set_startup_property(const juce::String& key, int value, bool save) = 0;
    virtual void set_capabilities() = 0;
    virtual void show_tvcontrol_menu() = 0;
    virtual bool has_completed_init() const = 0;
    virtual bool is_ext_app() const = 0;
    virtual const Options& get_options() const = 0;
    virtual void setup_data_access() = 0;
    virtual void data_init_completed() = 0;
    virtual void gui_creation_completed() = 0;
    virtual void complete_init() = 0;
    virtual void complete_synth_setup(bool force) = 0;
    virtual juce::String get_cmd_or_ctrl() const = 0;
    virtual bool show_midi_monitor(bool consult_setting) const = 0;
    virtual bool has_plugin_loaded_state(bool clear) = 0;
    virtual const juce::String& get_loaded_preset_name() const = 0;
    virtual juce::String get_app_version() const = 0;

    /** Asks the update service for a newer release and offers it (message thread). */
    virtual void check_for_update(bool manual, bool dry_run) = 0;
    /** The newer release a check offered: number (0: none) and display text. */
    virtual int get_int_update_ver() const = 0;
    virtual juce::String get_update_ver() const = 0;
};
} // namespace nep_app
