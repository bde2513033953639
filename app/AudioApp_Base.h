#pragma once

#include "app/App_Base.h"
#include "app/AudioApp_Interface.h"
#include "app/MIDIProcessor_Interface.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <mutex>

namespace nep_app
{
class UpdateCheck;
}

namespace nep_audio_app
{
class AudioProcessor_Base;

/** The application object: owns the model and the properties files and runs the start-up
    sequence. The edition derives from it and fills the model in `init_app`.
    Message thread, except `hiResTimerCallback` (high-resolution timer thread) and the log. */
class AudioApp_Base : public nep_app::App_Base,
                      public nep_app::AudioApp_Interface,
                      public juce::HighResolutionTimer,
                      public nep_app::Storage_Base,
                      public juce::AsyncUpdater
{
public:
    static constexpr const char* startup_suffix = ".startup";
    static constexpr const char* properties_suffix = ".properties";

    AudioApp_Base(AudioProcessor_Base* processor, const juce::String& version,
                  std::unique_ptr<nep_app::AppState> own_state);
    ~AudioApp_Base() override;

    /** The start-up sequence; `full` is false only for the second run on touch forms. */
    virtual void init(bool full);

    // nep_app::Storage_Interface
    void restore(const juce::XmlElement&) override {}
    void store(juce::XmlElement&) override {}

    // nep_app::App_Interface
    juce::String get_startup_property(const juce::String& key, const juce::String& def) override;
    void set_startup_property(const juce::String& key, const juce::String& value,
                              bool save) override;
    void set_startup_property(const juce::String& key, int value, bool save) override;
    void add_skin(const nep_app::Skin& skin) override;
    nep_app::Skin get_skin(int id) const override;
    nep_app::AppState* get_app_state() override { return app_state.get(); }
    const nep_app::AppState* get_app_state() const override { return app_state.get(); }
    juce::var get_setting(const juce::String& key, bool unused) const override;
    juce::var get_setting_with_default(const juce::String& key, const juce::var& def,
                                       bool unused) const override;
    juce::var get_setting(const juce::String& key, const juce::var& def) const override;
    juce::String get_setting(const juce::String& key, const juce::String& def,
                             bool unused) const override;
    bool get_switch(const juce::String& name) const override;
    bool has_plugin_loaded_state(bool clear) override;
    const juce::String& get_loaded_preset_name() const override { return loaded_preset_name; }

    // nep_app::AudioApp_Interface
    void clearParameters() override {}
    void updateHostDisplay() override;
    void addParameter(juce::AudioProcessorParameter* parameter) override;
    int get_num_parameters() override;
    void add_msg_to_host_output(const juce::MidiMessage& message) override;
    int get_plugin_instance() const override { return plugin_instance; }
    const juce::String& get_storage_root() const override { return storage_root; }
    int get_current_preset() const override;
    void set_current_preset(int n) override;
    juce::AudioProcessorEditor* getActiveEditor() override;
    void set_capabilities() override {}
    void show_tvcontrol_menu() override;
    bool has_completed_init() const override { return init_completed; }
    bool is_ext_app() const override { return ext_app; }
    const Options& get_options() const override { return options; }
    void setup_data_access() override;
    void data_init_completed() override {}
    void gui_creation_completed() override {}
    void complete_init() override;
    void complete_synth_setup(bool force) override;
    juce::String get_cmd_or_ctrl() const override { return "CMD"; }
    bool show_midi_monitor(bool consult_setting) const override;
    juce::String get_app_version() const override;
    void check_for_update(bool manual, bool dry_run) override;
    int get_int_update_ver() const override;
    juce::String get_update_ver() const override;

    virtual void init_app(bool) {}
    virtual void setup_seq_motion() {}
    virtual void storage_root_set() {}
    virtual bool selected() { return false; }
    virtual juce::String get_properties_file_name(bool) const;

    /** The ".properties" file (the application's settings), null before `init`. */
    juce::PropertiesFile* get_main_properties() { return main_properties.getUserSettings(); }

    AudioProcessor_Base* get_processor() const { return processor; }

    /** The MIDI engine (owned), null until the edition's `init_app` sets it. */
    nep_app::MIDIProcessor_Interface* get_midi_proc() const { return midi_proc.get(); }
    void set_midi_proc(nep_app::MIDIProcessor_Interface* engine) { midi_proc.reset(engine); }

    /** Finds the synth and opens it on port 0 (the flags have no effect). */
    virtual bool open_initial_midi(bool = false, bool = false, bool = false, bool = false);

    static juce::Array<nep_app::Skin> m_skins;
    static int m_plugin_instance_count;

protected:
    void hiResTimerCallback() override {}
    void handleAsyncUpdate() override {}

    /** Properties-file options of the program's settings files. */
    static juce::PropertiesFile::Options properties_options(const juce::String& name,
                                                            const juce::String& suffix);

    juce::String storage_root;
    int plugin_instance = 0;
    bool data_access_set_up = false;
    bool synth_set_up = false;
    std::mutex setup_lock;
    AudioProcessor_Base* processor;
    juce::String version;
    Options options;
    std::unique_ptr<nep_app::AppState> app_state;
    std::unique_ptr<nep_app::MIDIProcessor_Interface> midi_proc;
    bool ext_app = false;
    int ext_app_number = -1;
    bool require_parameters = true;
    bool plugin_state_loaded = false;
    juce::String loaded_preset_name;
    juce::ApplicationProperties main_properties;
    bool init_completed = false;
    std::unique_ptr<nep_app::UpdateCheck> update_check;
    juce::String operation_mode;
};
} // namespace nep_audio_app
