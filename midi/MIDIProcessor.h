#pragma once

#include "app/MIDIProcessor_Interface.h"
#include "app/Storage.h"
#include "midi/MIDIDevices.h"
#include "midi/MIDIMonitorCapture.h"
#include "midi/MIDIPort.h"
#include "midi/VirtualMacroData.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>
#include <atomic>
#include <mutex>

namespace nep_app
{
class App_Interface;
class AudioApp_Interface;
class MainGUI_Interface;
class Parameters_Interface;
} // namespace nep_app

namespace nep_midi
{
class Parameter;
class Parameters;
class Preset;
class Presets;
class Sysex_Processor;
class OSCProcessor;

/** The MIDI engine of every edition: owns the seven logical ports, receives all MIDI input
    through the device seam, keeps the monitor capture and the MIDI settings. The edition
    derives from it, fills the members (parameters, SysEx layer, controller space) and calls
    `init`, which builds the ports.

    Threads: construction, `init`, port opening and settings run on the message thread. MIDI
    input arrives on the device back end's thread in `handleIncomingMidiMessage`, which holds
    `input_lock` (recursive) while it maps the input to its port. The monitor capture has its
    own lock. Flags that the input thread reads are atomic. */
class MIDIProcessor : public nep_app::MIDIProcessor_Interface,
                      public MIDIDevices::InputCallback,
                      public juce::MultiTimer,
                      public nep_app::Storage_Base,
                      public juce::AsyncUpdater
{
public:
    using Monitor_Message = nep_midi::Monitor_Message;
    using Monitor_Messages = nep_midi::Monitor_Messages;

    static constexpr int num_ports = 7;
    static constexpr int synth_port = 0;
    static constexpr int control_port = 2;
    static constexpr int nrpn_keys_per_msb = 16512; // 16384 value-selected + 128 plain
    static constexpr const char* monitor_file_name = "midi_mon.txt";

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void midi_processor_state_changed(MIDIProcessor*) {}
        virtual void midi_host_out() {}
        virtual void midi_pc_received(int, int, int) {}
        virtual void midi_in_received(Parameter*, int) {}
        virtual void midi_monitor_updated() {}
        virtual void midi_update_needs_send(bool) {}
        virtual void midi_preset_loaded(Preset&, int, bool) {}
    };

    /** The engine's MIDI and behaviour settings (see `store` and `restore` of the properties
        file). Written on the message thread; the input thread reads the atomic ones. */
    struct Settings
    {
        int midi_ch = 0;
        std::atomic<bool> midi_thru { false };
        std::atomic<bool> midi_in { false };
        std::atomic<bool> midi_sets_dirty { false };
        bool send_pc_on_load = false;
        bool send_state_on_pc = false;
        bool local_off = false;
        int remote_mode = 0;
        bool pattern_play = false;
        bool vst_note_out = false;
        bool vst_cc_out = false;
        int load_session_at_startup = -1; // 0 on, -1 off
        bool ignore_session_patch = false;
        bool bootloader_agreed = false;
        int skin = 4;
        std::atomic<bool> track_pc { false };
        bool show_vals = false;
        bool show_vals_above = false;
        bool show_val = false;
        int dc_mode = 0;
    };

    /** `app` may be null (tests): settings then come from the process-wide state, if any. */
    explicit MIDIProcessor(nep_app::AudioApp_Interface* app);
    ~MIDIProcessor() override;

    /** Builds the ports; called once, right after the members are filled. */
    virtual void init();

    void add_listener(Listener* l) { listeners.add(l); }
    void remove_listener(Listener* l) { listeners.remove(l); }

    // nep_app::MIDIProcessor_Interface
    bool is_startup_complete() const override { return startup_complete.load(); }
    void set_loopback(bool on) override { loopback = on; }
    bool output_sysex_msg(int port, const juce::uint8* data, int size, int interval, int last) override;
    void set_ui_needs_update(bool needs) override { ui_needs_update = needs; }
    void send_all_notes_off(bool skip) override;
    nep_app::Parameters_Interface* get_parameters_interface() override { return parameters_interface; }
    void set_startup_complete() override;
    void set_active(bool on) override { active = on; }
    bool is_show_val() const override { return settings.show_val; }
    bool is_show_vals() const override { return settings.show_vals; }
    bool is_show_vals_above() const override { return settings.show_vals_above; }

    bool is_active() const { return active.load(); }
    bool is_loopback() const { return loopback.load(); }
    bool get_ui_needs_update() const { return ui_needs_update.load(); }

    // Ports ---------------------------------------------------------------------------------

    int get_num_ports() const { return ports.size(); }
    /** The port at that index, or null. */
    MIDIPort* get_port(int index) const { return ports[index]; }

    /** Opens the row at a position of the port's device list; position 0 or less opens
        nothing and answers true. */
    virtual bool open_in(int port, int device_index);
    virtual bool open_out(int port, int device_index);

    /** Opens by device name (see MIDIPort::open_in). */
    virtual bool open_in(int port, const juce::String& device, bool set_connected);
    virtual bool open_out(int port, const juce::String& device, bool set_connected);

    virtual void close_in(int port, bool notify);
    virtual void close_out(int port, bool notify);

    /** The system's devices offered to a port. */
    virtual juce::Array<juce::MidiDeviceInfo> get_raw_inputs(int port);
    virtual juce::Array<juce::MidiDeviceInfo> get_raw_outputs(int port);

    /** The input name of the port's current row; "[None]" without one. */
    juce::String get_input(int port, bool unused = false) const;

    /** Rescans the synth port; when its device has gone, closes it; when it is not fully open
        and a name is given, opens input and then output by that name. */
    void rescan_devices(int unused_port, bool, bool, bool, const juce::String& name);

    /** The input handle open on a port (null when none). */
    MIDIDevices::Input* get_port_input(int port) const;

    /** Port bookkeeping of the input table that the input callback searches. */
    void set_port_input(int port, MIDIDevices::Input* handle);

    // Identity and set-up hooks ---------------------------------------------------------------

    virtual void handshake_success(int port);
    virtual void handshake_failed(int port);
    virtual void set_default() {}
    virtual bool init_synth() { return true; }

    /** Records that port 0 sent the identity request (time from the clock). */
    void start_identity_request();
    bool is_awaiting_identity_reply() const { return awaiting_identity_reply.load(); }
    juce::int64 get_identity_request_time() const { return identity_request_time.load(); }

    /** The application's one-time synth set-up, when there is an application. */
    void complete_synth_setup(bool force);

    // Controller space --------------------------------------------------------------------------

    /** Keys per channel block: (extension limit + 1) x B + 128, B = 16512 with NRPN, else 128. */
    int get_channel_block() const;
    /** Keys of one port: 16 channel blocks. */
    int get_port_key_space() const { return 16 * get_channel_block(); }

    /** The controller key of a CC (nrpn_msb -1) or NRPN on a channel (1 to 16, or -1 for the
        channel-free key); -1 when the NRPN MSB is above the extension limit or the key would be
        negative. */
    int get_callback_id(int channel, int number, int nrpn_msb, int value_msb) const;

    // Input ---------------------------------------------------------------------------------------

    /** Every message of every opened input, on the input thread; a null source is the host path
        (port 0). Messages of inputs no port holds are ignored. */
    void handleIncomingMidiMessage(MIDIDevices::Input* source, const juce::MidiMessage& message) override;

    // Monitor -------------------------------------------------------------------------------------

    /** True in beta builds, else the setting "show_midi_monitor", read once per run. */
    bool is_monitor_on();

    /** A text line; with `log` also written to the log file, monitor on or not. */
    void add_monitor_message(const juce::String& text, bool force = false, bool log = false,
                             bool unused = false);

    /** A MIDI record: `tag` identifies it (for controllers the controller id text), `text`
        describes it. */
    void add_monitor_message(bool incoming, const std::vector<juce::uint8>& bytes, const juce::String& tag,
                             const juce::String& text, bool force = false, int unused = 0,
                             bool unused2 = false);

    /** A SysEx record; an incoming one is given the bytes after F0. `line_limit` -1 shows all. */
    void add_sysex_monitor_message(bool incoming, const std::vector<juce::uint8>& bytes,
                                   const juce::String& label, int line_limit = -1, int port = -1,
                                   bool force = false);

    Monitor_Messages& get_monitor_messages() { return monitor; }

    /** Writes the capture to "midi_mon.txt" in the documents folder and tells the user where. */
    void save_monitored_messages();

    // Settings ------------------------------------------------------------------------------------

    virtual void restore(const juce::PropertiesFile& file);
    virtual void store(juce::PropertiesFile& file);
    void restore(const juce::XmlElement&) override {}
    void store(juce::XmlElement&) override {}

    /** Entries "id:name": binds each controller id on the control port to the named
        parameter's control. */
    void restore_controller_midi_map(const juce::StringArray& entries);

    /** The control port's map as stored: "id:name" for every id bound to a parameter in its
        per-channel table, ascending, joined by ",". */
    juce::String get_controller_midi_map() const;

    Settings& get_settings() { return settings; }
    const Settings& get_settings() const { return settings; }

    /** Reads an application setting (the application's state, else the process-wide one). */
    juce::String get_setting_text(const juce::String& key) const;
    int get_setting_int(const juce::String& key, int def) const;
    bool get_setting_bool(const juce::String& key, bool def = false) const;

    nep_app::AudioApp_Interface* get_app() const { return app; }

    // Members the edition fills -------------------------------------------------------------------

    void set_parameters(Parameters* p, nep_app::Parameters_Interface* p_interface)
    {
        parameters = p;
        parameters_interface = p_interface;
    }
    Parameters* get_parameters() const { return parameters; }
    void set_sysex_processor(Sysex_Processor* s) { sysex_processor = s; }
    Sysex_Processor* get_sysex_processor() const { return sysex_processor; }
    void set_main_gui(nep_app::MainGUI_Interface* gui) { main_gui = gui; }
    void set_presets(Presets* p) { presets = p; }

    // OSC output (midi/OSCOutput.cpp): owned; null unless an edition creates one, and every user
    // tests it first.
    struct OSC_Deleter
    {
        void operator()(OSCProcessor* osc) const;
    };
    OSCProcessor* get_osc_output() const { return osc_output.get(); }
    void set_osc_output(std::unique_ptr<OSCProcessor, OSC_Deleter> osc) { osc_output = std::move(osc); }

    //==============================================================================
    // Patch model: the eight virtual macros that patches configure. Message thread.
    VMacro_Set vmacros;

protected:
    /** Stops every open input and empties the input table, waiting for a callback in progress;
        afterwards no message reaches `dispatch_incoming`. A derived engine whose dispatch uses
        its own members calls this first in its destructor. */
    void stop_inputs();

    void timerCallback(int) override {}
    void handleAsyncUpdate() override {}

    /** Handling of one message whose port is known, with `input_lock` held. Controllers,
        SysEx, program changes and pass-through join here with the input dispatch. */
    virtual void dispatch_incoming(int port, const juce::MidiMessage& message);

    // Parameter model hooks, answered by the parameter collection once it is wired in.
    virtual Parameter* find_parameter(const juce::String& name) const;
    virtual juce::Component* get_bound_control(const Parameter* p) const;
    virtual juce::String get_parameter_name(const Parameter* p) const;
    virtual void update_host_all() {}
    virtual void update_doubleclick() {}

    // OSC settings; nothing while the engine has no OSC output.
    virtual void restore_osc_settings(const juce::PropertiesFile&) {}
    virtual void store_osc_settings(juce::PropertiesFile&) {}

    juce::OwnedArray<MIDIPort> ports;
    juce::ListenerList<Listener> listeners;
    juce::Array<MIDIDevices::Input*> inputs_by_port; // guarded by input_lock
    Monitor_Messages monitor;
    Sysex_Processor* sysex_processor = nullptr;
    nep_app::MainGUI_Interface* main_gui = nullptr;
    Presets* presets = nullptr;
    mutable std::recursive_mutex input_lock;
    std::atomic<bool> active { false };
    bool nrpn = true;          // controller keys reserve room for NRPN numbers
    int extension_limit = 113; // largest NRPN MSB; sizes the controller key space
    std::atomic<bool> ui_needs_update { false };
    std::atomic<bool> loopback { false };
    std::atomic<bool> startup_complete { false };
    Parameters* parameters = nullptr;
    nep_app::Parameters_Interface* parameters_interface = nullptr;
    std::atomic<bool> awaiting_identity_reply { false };
    std::atomic<bool> identity_reply_received { false };
    std::atomic<bool> handshake_done { false };
    std::atomic<juce::int64> identity_request_time { 0 };
    nep_app::AudioApp_Interface* app;
    nep_app::App_Interface* services; // the same application object, as its service interface
    Settings settings;
    std::atomic<int> monitor_on { -1 };
    std::unique_ptr<OSCProcessor, OSC_Deleter> osc_output; // see get_osc_output

    JUCE_DECLARE_NON_COPYABLE(MIDIProcessor)
};
} // namespace nep_midi
