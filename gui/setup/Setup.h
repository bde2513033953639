#pragma once

// The settings page: the synth's and the control surface's MIDI devices, channels, OSC, skin,
// double-click and remote modes, the behaviour and display switches, loading and saving of the
// whole application state, the update check and the user guide. Every change is applied and
// stored at once.
//
// Message thread only. Port status changes from other threads arrive as command messages whose
// id is port x 16 + status.
#include "gui/panels/UIComponent_Base.h"
#include "gui/widgets/MultiCombo.h"
#include "gui/widgets/MyTextButton.h"
#include "midi/engine/MIDIPort.h"
#include "midi/engine/MIDIProcessor.h"

#include <memory>

namespace nep_gui
{
class Setup : public UIComponent_Base,
              public juce::TextEditor::Listener,
              public juce::ComboBox::Listener,
              public juce::Button::Listener,
              public nep_midi::MIDIPort::Listener,
              public nep_midi::MIDIProcessor::Listener
{
public:
    struct Options
    {
        bool part_channels = true;
        bool part_channels_enabled = true;
        bool offer_track_pc = true;
        bool offer_track_pc_refresh = true;
        bool offer_load_at_startup = true;
        bool offer_auto_upload = false;
        bool offer_auto_send = false;
        bool show_sync_editor = true;
        int num_parts = 1;
        juce::StringArray part_names{ "MIDI Ch" };
        juce::StringArray modes;
    };

    /** How a port's status shows. */
    struct Status_Look
    {
        juce::String text;
        juce::Colour selector;
        juce::Colour status_line;
    };
    static Status_Look get_status_look(int status);

    static constexpr int synth_port = 0;
    static constexpr int control_port = 2;
    /** Where the user guide lives: a setting, with a placeholder host by default. */
    static constexpr const char* user_guide_setting = "user_guide_address";
    static constexpr const char* default_user_guide_address = "https://docs.osterlit.example";

    Setup(nep_app::AudioApp_Interface* app, Options options);
    ~Setup() override;

    const Options& get_options() const { return options; }

    // Controls -----------------------------------------------------------------------------
    void buttonClicked(juce::Button* b) override;
    void comboBoxChanged(juce::ComboBox* c) override;
    void textEditorReturnKeyPressed(juce::TextEditor& e) override;
    void textEditorFocusLost(juce::TextEditor& e) override;
    void sliderValueChanged(juce::Slider*) override {}
    /** The "Zoom" slider's release zooms the main window and saves the settings. */
    void sliderDragEnded(juce::Slider* slider) override;

    void show_osc(bool show);
    bool is_osc_shown() const { return osc_shown; }
    void use_host_midi(bool on);
    /** Phone and tablet forms: loads or saves the whole application state. */
    void load_save_all(bool load, bool);
    virtual void launch_user_guide();
    /** The user guide's address on this form. */
    juce::URL get_user_guide_url() const;
    virtual void set_status(int port, const juce::String& text);
    void setup_controls() override {}

    // Ports and status -------------------------------------------------------------------
    void get_midi_outputs();
    void get_midi_inputs();
    virtual bool select_midi(int port, int index, const juce::String& name, bool input_only, bool& changed);
    virtual bool select_midi(int port, const juce::String& name, bool input_only, bool& changed);
    virtual void set_midi_status(int port, int status);
    virtual juce::String get_status_msg(int status) const { return get_status_look(status).text; }

    // nep_midi::MIDIPort::Listener
    void midi_port_opened(nep_midi::MIDIPort* port, const juce::String& name, const juce::String& device,
                          bool input) override;
    void midi_port_status_update(nep_midi::MIDIPort* port, nep_midi::MIDIPort::MIDIStatus status) override;
    // nep_midi::MIDIProcessor::Listener
    void midi_processor_state_changed(nep_midi::MIDIProcessor* processor) override;
    /** Catches up with the engine as it is: its state, then every port's input, output and
        status reported as if they had just happened (the page listens to every port after). */
    void replay_engine_state(nep_midi::MIDIProcessor& engine);

    // Layout -----------------------------------------------------------------------------
    void setup_flex(bool) override;
    void resized() override;
    void paint(juce::Graphics& g) override;
    void handleCommandMessage(int id) override;

    /** What the main window's set-up does for the page: the switches it owns take their stored
        states and are shown as the edition's switches and the window's own auto-upload and
        auto-send options allow. */
    void show_stored_switches(bool main_auto_upload, bool main_auto_send);

    /** The main window's version text (its own place fills it). */
    void set_version_text(const juce::String& text);

    // The controls, created in this order.
    juce::ToggleButton load_at_startup_toggle{ "Load at startup" };
    juce::ToggleButton show_env_toggle{ "Show Envelope" };
    juce::ToggleButton show_env_controls_toggle{ "Show Envelope Controls" };
    juce::ToggleButton animate_lfo_toggle{ "Animate LFO" };
    juce::ToggleButton auto_upload_toggle{ "Auto Upload" };
    juce::ToggleButton auto_send_toggle{ "Auto Send" };
    juce::ToggleButton write_global_toggle{ "Write global" };
    juce::ToggleButton perform_toggle{ "Perform" };
    juce::ToggleButton track_pc_toggle{ "Track Prog Change" };
    juce::ToggleButton track_pc_refresh_toggle{ "Track PC Refresh" };
    juce::ToggleButton sync_editor_toggle{ "Sync editor on upload" };
    juce::ToggleButton midi_thru_toggle{ "MIDI Thru" };
    juce::ToggleButton midi_in_toggle{ "MIDI In" };
    juce::ToggleButton osc_enable_toggle{ "Enable OSC" };
    juce::ToggleButton show_vals_toggle{ "Show Vals" };
    juce::ToggleButton show_val_toggle{ "Show Val" };
    juce::ToggleButton show_vals_above_toggle{ "Show Vals Above" };
    juce::ToggleButton fine_control_toggle{ "Fine Control" };
    juce::ToggleButton show_all_midi_toggle{ "Show all MIDI" };
    juce::ToggleButton midi_sets_dirty_toggle{ "MIDI Sets Dirty" };
    juce::ToggleButton host_midi_toggle{ "Host MIDI" };
    juce::ToggleButton show_mapped_toggle{ "Show Mapped" };
    juce::ToggleButton combine_macros_toggle{ "Combine Macros" };
    juce::ToggleButton show_dirty_toggle{ "Show dirty params" };
    juce::ToggleButton midi_monitor_toggle{ "MIDI Monitor" };
    MyTextButton rescan_button{ "Rescan", nullptr };
    MyTextButton load_all_button{ "Load", nullptr };
    MyTextButton save_all_button{ "Save", nullptr };
    MyTextButton user_guide_button{ "User Guide", nullptr };
    MyTextButton osc_button{ "OSC", nullptr };
    MyTextButton check_updates_button{ "Check for Updates", nullptr };
    MyTextButton bluetooth_button{ "Bluetooth", nullptr };
    MultiCombo synth_port_combo{ "Synth MIDI" };
    MultiCombo midi_ch_combo{ "MIDI Ch" };
    MultiCombo control_port_combo{ "Control Surface MIDI" };
    juce::OwnedArray<MultiCombo> part_channel_combos;
    MultiCombo remote_mode_combo{ "Remote Mode" };
    MultiCombo double_click_combo{ "Double Click" };
    MultiCombo skin_combo{ "Skin" };
    MultiCombo mode_combo{ "Mode" };
    MultiCombo plugin_mode_combo{ "PluginMode" };
    juce::TextEditor osc_host_editor{ "OSC Target IP" };
    juce::TextEditor osc_out_port_editor{ "OSC Target Port" };
    juce::TextEditor osc_in_port_editor{ "OSC Receive Port" };
    juce::Slider zoom_slider{ juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight };
    /** The zoom slider's name, left of it. */
    juce::Label zoom_label{ "ZoomLabel", "Zoom" };
    static constexpr double zoom_step = 0.05;
    juce::Label version_label{ "Version", "" };
    juce::Label status_label{ "Status", "" };

    // The layout's boxes.
    juce::FlexBox left_column, right_column, selector_row, switch_column;

    /** A port number typed into an OSC field: 1 to 65535, else -1. */
    static int parse_osc_port(const juce::String& text);

protected:
    nep_app::AppState* state();
    /** Sets a setting and saves it at once. */
    void set_setting(const char* key, const juce::var& value);
    /** The application's settings save: the engine's settings and the main window's. */
    void save_settings();
    nep_midi::MIDIProcessor* engine();
    nep_midi::MIDIPort* port(int index);
    juce::Component* grid_host();
    void attach_listeners();
    void detach_listeners();
    void show_text_boxes();
    void apply_osc_field(juce::TextEditor& e);
    void fill_osc_fields();
    void setup_desktop_flex();
    void setup_touch_flex();
    juce::FlexBox& new_row();
    void check_for_updates();

    Options options;
    juce::String app_name, years_text;
    bool osc_shown = false;
    juce::StringArray output_names;
    nep_midi::MIDIProcessor* listened_engine = nullptr;
    juce::Array<nep_midi::MIDIPort*> listened_ports;
    // The OSC fields' texts as last shown, so that a field left as it was writes nothing.
    juce::String shown_osc_host, shown_osc_out_port, shown_osc_in_port;
};
} // namespace nep_gui
