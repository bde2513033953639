#pragma once

#include "app/MIDIProcessor_Interface.h"
#include "app/Storage.h"
#include "midi/engine/ArpRepeat.h"
#include "midi/engine/MIDIDevices.h"
#include "midi/engine/MIDIMonitorCapture.h"
#include "midi/engine/MIDIPort.h"
#include "midi/engine/VMacro.h"
#include "midi/engine/VMod.h"
#include "midi/params/ParameterSupport.h"
#include "midi/sysex/TuningData.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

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

/** Controller numbers of NRPN assembly and bank select. */
constexpr int cc_bank_msb = 0;
constexpr int cc_data_msb = 6;
constexpr int cc_bank_lsb = 32;
constexpr int cc_data_lsb = 38;
constexpr int cc_nrpn_lsb = 98;
constexpr int cc_nrpn_msb = 99;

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
                      public juce::AsyncUpdater,
                      public TuningData::Listener
{
public:
    using Monitor_Message = nep_midi::Monitor_Message;
    using Monitor_Messages = nep_midi::Monitor_Messages;

    static constexpr int num_ports = 7;
    static constexpr int synth_port = 0;
    static constexpr int control_port = 2;
    static constexpr int nrpn_keys_per_msb = 16512; // 16384 value-selected + 128 plain
    static constexpr int plain_keys_per_msb = 128;  // controller keys per NRPN MSB without value selection
    static constexpr const char* monitor_file_name = "midi_mon.txt";

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void midi_processor_state_changed(MIDIProcessor* processor) {}
        virtual void midi_host_out() {}
        virtual void midi_pc_received(int channel, int bank, int program) {}
        virtual void midi_in_received(Parameter* param, int value) {}
        virtual void midi_monitor_updated() {}
        virtual void midi_update_needs_send(bool on) {}
        virtual void midi_preset_loaded(Preset& patch, int index, bool send) {}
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
    /** Marks start-up complete; with OSC on, the patch names and every value go out once. */
    void set_startup_complete() override;
    /** The MIDI monitor's "Diff Sysex" switch (kept for the monitor's SysEx records; any
        thread reads it). */
    std::atomic<bool> sysex_diff{ false };
    /** The patch names of the set in use go out over OSC (with `on`; OSC enabled). */
    void send_osc(bool on);
    /** After a patch was loaded: its set's names and the values go out over OSC (OSC enabled). */
    void send_osc_after_load();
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
    // The eight virtual macros, created with the engine; patches configure them and they send
    // through it. Message thread.
    VMacro_Set vmacros{ this };

    // The virtual modulators (midi/engine/VMod.h): eight slots, four LFOs and four envelopes,
    // made by `init` and living as long as the engine. Null before `init` and outside the
    // ranges. Message thread.
    static constexpr int num_vmods = 8;
    static constexpr int num_vmod_sources = 4;
    VMod* get_vmod(int index) const { return vmods[index]; }
    LFO* get_lfo(int index) const { return lfos[index]; }
    Env* get_env(int index) const { return envs[index]; }
    friend class VMod; // sends on its destination's channel (get_param_channel)

    //==============================================================================
    // Tuning: the live table the tuning editor edits and sends; no settings and slot -1 until
    // a tuning patch is loaded into it (midi/patches/Tuning.cpp). Message thread.
    TuningData::TuningTable live_tuning_table;

    /** Writes `target` and `fine` into entry `note` of the live table and marks it modified;
        nothing is sent. Message thread only; a note outside 0..127 changes nothing. */
    void tuning_settings_changed(int slot, int note, int target, int fine) override;

    /** The tuning tables' patch set (owned; null until the application's start-up makes it). */
    Presets* get_tuning_presets() const { return tuning_presets.get(); }
    /** Installs the tuning set, deleting an earlier one. */
    void set_tuning_presets(std::unique_ptr<Presets> set);

protected:
    /** Stops every open input and empties the input table, waiting for a callback in progress;
        afterwards no message reaches `dispatch_incoming`. A derived engine whose dispatch uses
        its own members calls this first in its destructor. */
    void stop_inputs();

    /** Timer 0 resends the stored SysEx copy while its counter lasts. */
    void timerCallback(int id) override;
    /** Message thread: the first full fetch, a send of every parameter, the host updates. */
    void handleAsyncUpdate() override;

    /** Handling of one message whose port is known, with `input_lock` held. Controllers,
        SysEx, program changes and pass-through join here with the input dispatch. */
    virtual void dispatch_incoming(int port, const juce::MidiMessage& message);

    // Parameter model hooks, answered by the parameter collection once it is wired in.
    virtual Parameter* find_parameter(const juce::String& name) const;
    virtual juce::Component* get_bound_control(const Parameter* p) const;
    virtual juce::String get_parameter_name(const Parameter* p) const;

public:
    /** Brings the host parameters and the double-click targets up to date after a patch load. */
    virtual void update_host_all();
    virtual void update_doubleclick();

protected:

    // OSC settings; nothing while the engine has no OSC output.
    virtual void restore_osc_settings(const juce::PropertiesFile& settings) {}
    virtual void store_osc_settings(juce::PropertiesFile& settings) {}

    juce::OwnedArray<MIDIPort> ports;
    juce::ListenerList<Listener> listeners;
    juce::Array<MIDIDevices::Input*> inputs_by_port; // guarded by input_lock
    Monitor_Messages monitor;
    Sysex_Processor* sysex_processor = nullptr;
    nep_app::MainGUI_Interface* main_gui = nullptr;
    Presets* presets = nullptr;
    std::unique_ptr<Presets> tuning_presets;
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
    // The modulator slots come after their sources, so that they go first and leave lists that
    // still exist.
    juce::OwnedArray<LFO> lfos;
    juce::OwnedArray<Env> envs;
    juce::OwnedArray<VMod> vmods;

    // Control output, controller bindings, CC/NRPN/program-change/note/raw/SysEx output ----
    // (ControllerBindings.cpp, MIDIProcessorOutput.cpp)
public:
    /** The parameter output path: stores the value (set, unless transient or preset_set),
        then sends it as CC/NRPN (value cache) or through `output_sysex`, then as OSC. Channel
        1 to 16, -1 for the port's default channel. True when something went out. Caller's
        thread. */
    bool output_control(int port, int channel, int index, int value, bool set, bool refresh, bool transient,
                        bool preset_set, bool unused = false);
    /** Sends the parameter's current value on its own port and channel. */
    bool output_control(Parameter& p, bool refresh, bool allow_sysex = true, bool unused = false,
                        bool force = false, bool unused2 = false, bool unused3 = false, bool unused4 = false);

    /** A short message bound for a port's device. */
    struct Short_Send
    {
        MIDIPort* port = nullptr;
        juce::MidiMessage message;
    };
    using Send_Batch = std::vector<Short_Send>;
    /** Between `begin_send_batch` and the matching `end_send_batch` the short messages sent on
        the message thread are collected instead of sent; the outermost end hands them to
        `send_batch` at once, in order. A parameter with only a SysEx place asks for one patch
        send after the batch instead of one each. Nests. Message thread. */
    void begin_send_batch();
    void end_send_batch();
    /** Opens a batch for its lifetime; nothing without an engine. */
    class Scoped_Send_Batch
    {
    public:
        explicit Scoped_Send_Batch(MIDIProcessor* e) : engine(e)
        {
            if (engine != nullptr)
                engine->begin_send_batch();
        }
        ~Scoped_Send_Batch()
        {
            if (engine != nullptr)
                engine->end_send_batch();
        }
        Scoped_Send_Batch(const Scoped_Send_Batch&) = delete;
        Scoped_Send_Batch& operator=(const Scoped_Send_Batch&) = delete;

    private:
        MIDIProcessor* engine;
    };

    /** Binds a control and its parameter (at `index`) to the parameter's controller ids on a
        port; false when the parameter already has a control or a slot is taken. Message
        thread. */
    bool register_update(int port, int index, juce::Component* control, int channel, bool with_lsb);

    /** Every cached output value of the port becomes -1. */
    void clear_curr_cc_vals(int port);

    /** "CC 1-74", "NRPN 1-3/45", "NRPN 2-40/0-5"; `channel` 0 to 15, or -1 for the id's own. */
    juce::String get_callback_id_str(int id, int channel = -1) const;
    /** "CC " + channel + "-" + controller of a received message. */
    juce::String get_callback_id_str(const juce::MidiMessage& message) const;

    /** Arms a one-shot learn on the control port: the next controller id that arrives there is
        bound (channel tables) to the parameter at `index` and `control`, on the message thread,
        then `learnt` hears the id. Nothing is bound when the control or the parameter has gone
        by then. False without the port, the parameter or a control view (no control is shown).
        Message thread. */
    bool arm_learn(int index, juce::Component* control, std::function<void(int id)> learnt = {});
    void cancel_learn();
    /** Ends an armed learn when `control` armed it (a control going away ends its learn).
        Message thread. */
    void cancel_learn_of(const juce::Component* control);
    /** The control that armed the learn, compared by address only; null when none is armed. */
    const juce::Component* get_learn_control() const { return learn_control; }

    /** Expires when the engine is destroyed; posted work and widgets hold it. */
    std::weak_ptr<int> get_alive_watch() const { return engine_alive.watch(); }

    /** CC, CC pair or (through `output_nrpn`) NRPN of a parameter, with the value cache; with
        `store` the value is also handed to the parameter. */
    bool output_cc(int port, int channel, int index, int value, bool force, bool store);
    virtual bool output_nrpn(int port, int channel, int index, int value, bool force);
    virtual bool output_nrpn(int port, int channel, int lsb, int msb, int value, bool fourteen_bit,
                             bool only_if_changed);
    /** The one sender of controller, program-change, pressure and pitch-bend messages; writes
        the monitor line. */
    virtual bool output_cc_msg(int port, const juce::MidiMessage& message, bool only_if_changed, bool quiet,
                               const juce::String& label, bool unused = false);

    int get_curr_cc_val(int port, int channel, int cc, int unused = 0, int unused2 = 0) const;
    void set_curr_cc_val(int port, int channel, int cc, juce::uint16 value);
    void set_curr_cc_val(int port, int channel, int lsb, int msb, int value_msb, juce::uint16 value);
    /** The parameter's cache entry on that port becomes -1. */
    void clear_curr_cc_val(int port, const Parameter& p);
    /** The parameter's cached output value on that port, -1 when nothing is cached. */
    int get_curr_cc_val(int port, const Parameter& p) const;
    /** The key of the parameter's entry in a port's value cache, -1 when it has none. */
    int get_param_cache_key(int port, const Parameter& p) const;
    /** Sends `value` (in the parameter's units) as the parameter's controller. */
    bool output_cc_with_val(Parameter& p, int value, bool unused = false, bool unused2 = false);

    /** CC 32 = bank, then the program change. */
    virtual bool output_bank_pc(int port, int channel, int bank, int program);
    /** Bank select and program change on the synth port, then a cache reset and (with
        "send_state_on_pc") a send of every parameter. */
    void output_pc(int bank, int program, int channel, bool no_follow_up, int unused = 0);
    /** A program change from the host; true when a patch request was queued. */
    virtual bool set_prog_change(int channel, int program, bool no_direct_send, bool send);
    virtual bool output_raw_msg(int port, const juce::MidiMessage& message);
    /** Note on or off on the port's channel; any message that is not a note-on with a velocity
        above 0 goes out as a note off. Message thread and the arpeggiator's timer thread. */
    virtual bool output_note_msg(int port, const juce::MidiMessage& message, bool unused = false);
    virtual bool output_note_msg(MIDIPort* port, const juce::MidiMessage& message, bool unused = false);
    /** The output of a parameter that has only a SysEx place: sends the current patch when
        "auto_send" is on, else tells the listeners that the synth is out of date. Sets
        `handled`; false. */
    virtual bool output_sysex(int unused, int unused2, int unused3, bool& handled);

    /** Host MIDI: short messages go to the host's output instead of a device. */
    void use_host_midi(bool on) { host_midi = on; }
    bool is_host_midi() const { return host_midi.load(); }
    void set_host_bank(int msb, int lsb)
    {
        host_bank_msb = msb;
        host_bank_lsb = lsb;
    }
    void set_host_bank_msb(int msb) { host_bank_msb = msb; }
    void set_host_bank_lsb(int lsb) { host_bank_lsb = lsb; }
    int get_host_bank_msb() const { return host_bank_msb.load(); }
    int get_host_bank_lsb() const { return host_bank_lsb.load(); }
    /** The last program change from the synth: (channel 1..16 << 8) | program, -1 none. */
    int get_last_pc() const { return last_pc.load(); }
    juce::int64 get_last_pc_time() const { return last_pc_time.load(); }

    // Hooks with base answers that editions override.
    virtual void handle_pc(const juce::MidiMessage& message, bool act) {}
    virtual void can_load_preset(std::function<void(bool)> fn)
    {
        if (fn)
            fn(true);
    }
    virtual bool can_upload_all() { return true; }
    virtual bool process_output_cc(int, int, int, int) { return false; }
    virtual bool process_output_nrpn(int, int, int, int) { return false; }
    virtual bool process_incoming_midi_msg(const juce::MidiMessage&, Parameter&, int&) { return true; }
    virtual bool synth_has_data_to_fetch() const { return false; }

protected:
    /** The OSC mirror of a sent value; nothing while the engine has no OSC output. */
    virtual void output_osc(Parameter& param, int value) {}
    /** Files a parameter's OSC path with the OSC output; nothing without one. */
    virtual void register_osc_path(Parameter& param) {}
    /** Plug-in builds: hands a value to the host parameter; true when the host took it. */
    virtual bool update_host(Parameter&, int) { return false; }
    /** Sends the edited patch to the synth's edit buffer (the automatic send); the patch model
        and the edition join here. */
    virtual void send_edited_patch() {}

    /** The channel (1..16) of a parameter on its port; -1 (the port's default) when its
        channel slot has none. */
    int get_param_channel(const Parameter& p) const;
    /** Sends on the port's device, or to the host with host MIDI; inside a batch, collects. */
    bool send_short(MIDIPort& port, const juce::MidiMessage& message);
    /** Sends a closed batch: the base sends it at once, in order, on the caller's thread. An
        edition with a send thread queues it there. */
    virtual void send_batch(Send_Batch batch);
    /** After a batch that changed SysEx-only parameters: the patch goes out (with "auto_send")
        or the listeners hear that the synth is out of date, once; as `output_sysex` does. */
    virtual void send_batch_patch();
    /** True when a short message sent outside a batch was queued behind batches still going
        out, so that it does not overtake them; the base sends at once. Any thread. */
    virtual bool queue_behind_batches(MIDIPort&, const juce::MidiMessage&) { return false; }

    int batch_depth = 0;               // message thread
    Send_Batch open_batch;             // message thread
    bool batch_wants_patch = false;    // message thread

    std::atomic<bool> host_midi { false };
    std::atomic<int> host_bank_msb { 0 };
    std::atomic<int> host_bank_lsb { 0 };
    std::atomic<int> last_pc { -1 };
    std::atomic<juce::int64> last_pc_time { 0 };
    std::atomic<bool> send_all_pending { false };
    static constexpr juce::uint8 empty_sysex[2] = { 0xf0, 0xf7 };
    juce::MidiMessage stored_sysex { empty_sysex, 2 };
    std::atomic<int> sysex_resend_count { 0 };
    juce::CriticalSection stored_sysex_lock;
    Alive_Token engine_alive; // posted work of the engine holds a weak reference to it
    const juce::Component* learn_control = nullptr; // address only, never dereferenced; message thread

    // MIDI input: controller decoding, controller input, dispatch, identity handshake and
    // message-thread work (MIDIProcessorInput.cpp, ControllerDecoder.cpp) --------------------
public:
    /** One complete incoming controller event. */
    struct Msg
    {
        int is_nrpn = 0;
        int id = -1;    // controller id, -1 none
        int value = 0;  // 7-bit, 14-bit (NRPN with data LSB) or the data LSB of a value-selected NRPN
        int cc = -1;    // controller number of a plain controller
        int nrpn_msb = -1;
        int nrpn_lsb = -1;
        Parameter* param = nullptr;
        juce::Component* control = nullptr;
    };

    /** A host-parameter update queued on the input thread for the message thread. */
    struct MIDI_Update
    {
        Parameter* param = nullptr;
        int value = 0;
        bool flag = false;
    };

    /** Decodes one Control Change of a port into an event; the flag is set only for a complete
        event. Input thread, under `input_lock`. */
    virtual std::pair<bool, Msg> process_incoming_midi(MIDIPort* port, const juce::MidiMessage& message,
                                                       bool learn);
    /** Applies a complete event to its parameter (learn, shaping by port, monitor line, set,
        value caches, refresh and delayed fetch). Input thread, under `input_lock`. */
    void handle_incoming_msg(int port, const Msg& event, const juce::MidiMessage* message, bool unused = false);
    /** Records a value received from the synth in the parameter's port's value cache. */
    void set_synth_val(const Parameter& p, int value);

    /** Received and pattern bytes match: same length, 0xFF any byte, 0xFE ends with a match. */
    static bool compare_msg(std::vector<juce::uint8> received, std::vector<juce::uint8> pattern, bool unused = false,
                            bool unused2 = false);
    /** The identity reply body against the port's expected reply (0xFF any, 0xFE rest). */
    virtual bool handle_device_enquiry_response(int port, const MIDIPort* p, const std::vector<juce::uint8>& reply);

    /** A complete SysEx message received while the engine is active: `body` is the message
        without F0 and F7. The SysEx layer joins here; the base does nothing. Input thread. */
    virtual void process_sysex(int port, const juce::uint8* body, int size);

    /** The parameter-to-dump diagnostic: while running, each SysEx body goes to the tester
        buffer (grown to fit) and `get_sysex_tester_event` is signalled. */
    void set_sysex_tester_running(bool on) { sysex_tester_running = on; }
    std::vector<juce::uint8> get_sysex_tester_buffer() const;
    juce::WaitableEvent& get_sysex_tester_event() { return sysex_tester_event; }

    /** One synth controller recorded for the host echo check. */
    struct History_Entry
    {
        juce::int64 time = 0;
        int channel = 0; // 1..16; 0 once matched
        int cc = 0;
        int value = 0;
    };
    static constexpr int history_size = 256;
    /** Finds a synth controller of that channel, number and value at most 499 ms old (clock
        seam) and marks it used; the host echo check. Any thread. */
    bool take_history_match(int channel, int cc, int value);
    std::vector<History_Entry> get_history() const;

    /** The device-id byte of the accepted identity reply; -1 none. */
    int get_device_id() const { return device_id.load(); }
    /** The SysEx layer's 8-bit data flag: routed SysEx is also shown converted. */
    void set_sysex_8bit(bool on) { sysex_8bit = on; }
    /** 7-bit transport bytes to 8-bit data; the SysEx layer's conversion joins here, the base
        leaves the bytes as they are. */
    virtual std::vector<juce::uint8> convert_7bit_to_8bit(const std::vector<juce::uint8>& body) const { return body; }

    void set_midi_in(bool on) { settings.midi_in = on; }
    void set_midi_thru(bool on) { settings.midi_thru = on; }

protected:
    /** The input bytes of the event being assembled, for its monitor line. Input thread. */
    std::vector<juce::uint8> input_bytes;
    bool input_bytes_reset = true;

    /** NRPN assembly, one per port so that two devices do not mix their halves. Input thread. */
    struct Nrpn_State
    {
        int msb = -1;
        int lsb = -1;
        int data_msb = -1;
        bool waiting_for_lsb = false;
    };
    std::array<Nrpn_State, num_ports> nrpn_states;

    void record_history(const juce::MidiMessage& message);
    /** Restarts the 250 ms countdown to a full fetch, on the message thread. Any thread. */
    void restart_fetch_countdown();
    void drain_host_updates();

    std::array<History_Entry, history_size> history {};
    int history_write = 0; // guarded by history_lock
    mutable juce::SpinLock history_lock;

    std::atomic<bool> sysex_tester_running { false };
    std::vector<juce::uint8> sysex_tester_buffer; // guarded by input_lock
    juce::WaitableEvent sysex_tester_event;

    std::atomic<bool> initial_fetch { true };
    std::atomic<int> device_id { -1 };
    std::atomic<bool> sysex_8bit { false };
    juce::Array<MIDI_Update> host_updates;
    juce::CriticalSection host_updates_lock;
    MyLambdaInvoker fetch_countdown; // message thread

public:
    // Arpeggiator and note repeat ------------------------------------------------------------------
    ArpRepeat& get_arp() { return arp; }

    //==============================================================================
    // Application start-up: the setting "route_midi_clock_out", taken over once the patch data
    // is initialised. Any thread reads it.
    std::atomic<bool> route_midi_clock_out { false };

    //==============================================================================
    // Plug-in state: tells the listeners that the routing changed outside the engine
    // (synchronous, on the calling thread).
    void notify_state_changed()
    {
        listeners.call([this](Listener& l) { l.midi_processor_state_changed(this); });
    }

private:
    // Declared after the ports so that it stops before they go; it plays through output_note_msg.
    ArpRepeat arp;

    JUCE_DECLARE_NON_COPYABLE(MIDIProcessor)
};
} // namespace nep_midi
