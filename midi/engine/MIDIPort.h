#pragma once

#include "midi/engine/MIDIDevices.h"
#include "midi/engine/PagedTable.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace juce
{
class Component;
}

namespace nep_midi
{
class MIDIProcessor;
class Parameter;

/** The device names opened by any port, process-wide; a name is never held twice.
    Message thread only. */
struct MIDIPorts
{
    static juce::StringArray m_opened_ins;
    static juce::StringArray m_opened_outs;
};

/** One logical MIDI port of the engine: one input and one output device chosen from the
    devices its last scan accepted, the port's MIDI channels, its device-name filter, its
    connection status and the lookup tables from incoming controller ids to parameters and
    controls.

    Threads: scanning, opening, closing, channels and bindings run on the message thread.
    `send` may be called from any thread; each port serialises its sends with `send_lock`.
    The lookup tables are read on the MIDI input thread without locks (see PagedTable). The
    status is atomic; listeners are called on the thread that changes it. */
class MIDIPort : public juce::AsyncUpdater
{
public:
    enum MIDIStatus
    {
        connected = 0,
        no_devices = 1,
        out_failed = 2,
        in_failed = 3,
        handshake_failed = 4,
        failed = 5,
        handshaking = 6,
        closed = 7
    };

    static constexpr const char* none_name = "[None]";

    /** One row of the device list: an input and an output paired by name. */
    struct Device
    {
        juce::String name; // the display name, and the pairing key
        juce::String in_name { "In_Unknown" };
        juce::String in_id { "In_ID_Unknown" };
        juce::String out_name { "Out_Unknown" };
        juce::String out_id { "Out_ID_Unknown" };
        bool in_open = false;
        bool out_open = false;
    };

    class DeviceList : public std::vector<Device>
    {
    public:
        /** Appends the "[None]" row. */
        void add_none();

        /** Position of the first row with that name; -1 when none. */
        int index_of(const juce::String& name) const;
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void midi_port_opened(MIDIPort* port, const juce::String& name, const juce::String& device,
                                      bool input)
        {
        }
        virtual void midi_port_closed(MIDIPort* port, const juce::String& name, const juce::String& device,
                                      bool input)
        {
        }
        virtual void midi_port_open_failed(MIDIPort* port, const juce::String& wanted, const juce::String& shown,
                                           bool input)
        {
        }
        virtual void midi_port_status_update(MIDIPort* port, MIDIStatus status) {}
        virtual void midi_port_channel_changed(MIDIPort* port, int part, int channel) {}
        virtual void midi_port_msg_in(int) {}
        virtual void midi_port_msg_out(int) {}
    };

    /** A port of `processor` (may be null: the port then scans the system's devices itself and
        opens no input). Status `closed`, only the "[None]" row. */
    MIDIPort(MIDIProcessor* processor, int index);
    ~MIDIPort() override;

    int get_index() const { return index; }
    MIDIProcessor* get_processor() const { return processor; }

    void add_listener(Listener* l) { listeners.add(l); }
    void remove_listener(Listener* l) { listeners.remove(l); }

    // Devices -----------------------------------------------------------------------------

    /** Scans inputs and outputs; returns the number of accepted devices of both directions.
        Without force, a port that has scanned answers from its last lists. */
    int scan_devices(bool force, bool log);

    /** Scans one direction into the given lists (index 0 "[None]"); returns the number of
        accepted devices. */
    int scan_devices(const juce::Array<juce::MidiDeviceInfo>& devices, juce::StringArray& names,
                     juce::StringArray& display_names, std::map<juce::String, juce::String>& name_map,
                     bool input);

    /** The system's devices as the seam lists them. */
    virtual juce::Array<juce::MidiDeviceInfo> get_raw_inputs();
    virtual juce::Array<juce::MidiDeviceInfo> get_raw_outputs();

    /** Forced rescan (the deferred form of `set_use_filter`). */
    void handleAsyncUpdate() override;

    /** Opens the input or output of the row named `device`. A name that no row has, and the
        "[None]" row, open nothing and answer false. */
    bool open_in_with_id(const juce::String& device);
    bool open_out_with_id(const juce::String& device);

    /** Opens by a remembered or chosen name: adapts the name to how the device pair is named,
        searches the rows, and reports a failure to the listeners, the monitor and the status. */
    bool open_in(const juce::String& name, bool set_connected);
    bool open_out(const juce::String& name, bool set_connected);

    /** True when a device was closed. Listeners hear `midi_port_closed` in any case. */
    bool close_in(bool notify);
    bool close_out(bool notify);

    /** Sends on the open output; false when none is open. Any thread. */
    bool send(const juce::MidiMessage& message);

    bool is_input_open() const { return input != nullptr; }
    bool is_output_open() const;
    MIDIDevices::Input* get_input_handle() const { return input.get(); }

    const DeviceList& get_device_list() const { return devices; }
    /** The selected row, or null. */
    const Device* get_current_device() const;
    int get_current_device_index() const { return current; }

    /** Row input names (without those open on some port, when asked). */
    juce::StringArray get_in_devices(bool exclude_opened) const;
    /** Row names, or the rows' output names. */
    juce::StringArray get_out_devices(bool device_names) const;

    const juce::StringArray& get_input_names() const { return input_names; }
    const juce::StringArray& get_input_display_names() const { return input_display_names; }
    const juce::StringArray& get_output_names() const { return output_names; }
    const juce::StringArray& get_output_display_names() const { return output_display_names; }
    const std::map<juce::String, juce::String>& get_input_name_map() const { return input_name_map; }
    const std::map<juce::String, juce::String>& get_output_name_map() const { return output_name_map; }

    const juce::String& get_input_device_name() const { return input_device_name; }
    const juce::String& get_output_device_name() const { return output_device_name; }

    bool is_scanned() const { return scanned; }
    void set_scanned(bool s) { scanned = s; }

    // Status ------------------------------------------------------------------------------

    void set_status(MIDIStatus status, bool notify);
    MIDIStatus get_status() const { return (MIDIStatus) status.load(); }

    // Filters and naming ------------------------------------------------------------------

    /** Filter on or off; the lists replace the current ones only when not empty. A change of
        the flag rescans: at once on the message thread, else through the async update. */
    void set_use_filter(bool use, const juce::StringArray& filter_names,
                        const juce::StringArray& excluded_names, bool unused = false);
    bool is_use_filter() const { return use_filter; }
    /** New names make the last scan stale: the next scan, forced or not, looks again. */
    void set_filter_names(const juce::StringArray& n)
    {
        scanned = scanned && n == filter_names;
        filter_names = n;
    }
    void set_excluded_names(const juce::StringArray& n)
    {
        scanned = scanned && n == excluded_names;
        excluded_names = n;
    }
    const juce::StringArray& get_filter_names() const { return filter_names; }
    const juce::StringArray& get_excluded_names() const { return excluded_names; }

    /** Filter names and searched names must equal device names (off: be contained in them). */
    void set_exact_filter(bool exact) { exact_filter = exact; }
    bool is_exact_filter() const { return exact_filter; }

    void set_suffixes(const juce::String& in, const juce::String& out)
    {
        input_suffix = in;
        output_suffix = out;
    }
    const juce::String& get_input_suffix() const { return input_suffix; }
    const juce::String& get_output_suffix() const { return output_suffix; }

    /** The first flag is paired naming: the port talks to an external host whose input and
        output names differ by " in"/" out" (or "from "/"to "). */
    void set_external_host(bool first, bool second) { external_host = { first, second }; }
    bool is_paired_naming() const { return external_host[0]; }

    /** When set, suffix adaptation of a searched name applies only to names it accepts. */
    void set_name_test(std::function<bool(const juce::String&)> test) { name_test = std::move(test); }

    /** The names of the last failed open by name on each side; emptied by a successful one. */
    const juce::String& get_wanted_input() const { return wanted_input; }
    const juce::String& get_wanted_output() const { return wanted_output; }

    /** The device the user chose (saved for port 0 as "midi_port_0"). */
    void set_user_port(const juce::String& name) { user_port = name; }
    const juce::String& get_user_port() const { return user_port; }

    /** Port 0: the device remembered in the settings, tried first at start-up. */
    void set_saved_port_name(const juce::String& name) { saved_port_name = name; }
    const juce::String& get_saved_port_name() const { return saved_port_name; }

    /** The synth's expected identity reply (empty: no handshake). */
    void set_expected_identity_reply(std::vector<juce::uint8> reply) { expected_reply = std::move(reply); }
    const std::vector<juce::uint8>& get_expected_identity_reply() const { return expected_reply; }

    // Channels ----------------------------------------------------------------------------

    /** Channel 1 to 16 of a part (synth instance 0 to 15), or -1 for none. */
    void set_channel(int part, int channel, bool notify);

    /** The stored 0-based channel of a part: -1 never set, -2 none; -1 for a bad part. */
    int get_channel(int part) const;

    /** The part using a 1-based channel, -1 when none. */
    int get_part_for_channel(int channel) const;

    int get_highest_part() const { return highest_part; }

    /** The port's own channel (1 to 16, -1 none): used for notes and where a caller passes -1. */
    void set_default_channel(int channel) { default_channel = channel; }
    int get_default_channel() const { return default_channel; }

    /** The channel table as stored in the settings: 16 fields, each followed by ";", holding
        the 1-based channel of a part or nothing. */
    juce::String get_channels_text() const;

    // Controller tables -------------------------------------------------------------------

    /** Keys of the per-channel tables and the value cache (S); the channel-free tables hold
        S / 16. */
    int get_table_size() const { return table_size; }

    void set_callback(int key, juce::Component* control);
    void set_cc(int key, Parameter* parameter);
    void set_ch_callback(int key, juce::Component* control);
    void set_ch_cc(int key, Parameter* parameter);

    juce::Component* get_callback(int key) const { return callbacks.get(key); }
    Parameter* get_cc(int key) const { return controllers.get(key); }
    juce::Component* get_ch_callback(int key) const { return channel_callbacks.get(key); }
    Parameter* get_ch_cc(int key) const { return channel_controllers.get(key); }

    const PagedTable<Parameter*>& get_channel_controllers() const { return channel_controllers; }

    /** The last value sent per controller key; -1 none. */
    PagedTable<int>& get_current_values() { return current_values; }

    /** Every cached value becomes -1, so that the next value goes out even when unchanged. */
    void clear_current_values() { current_values.fill(-1); }

    /** Learn: replaced on the message thread, copied and cleared on the input thread, under
        `learn_lock`. An empty function disarms learn. */
    void set_learn_callback(std::function<bool(int, int)> learn);
    std::function<bool(int, int)> get_learn_callback() const;
    bool has_learn_callback() const;

    /** Heap bytes held by the five controller tables. */
    size_t get_table_bytes() const;

    //==============================================================================
    // Application set-up: empties the four controller lookup tables before the parameter
    // collection is rebuilt (their entries would point at deleted parameters). Message thread.
    void clear_controller_tables();

private:
    void log(const juce::String& text, bool force = false) const;
    juce::String matching_row_name(const juce::String& device_name) const;
    juce::String search_name(const juce::String& name, bool input) const;
    bool open_by_name(const juce::String& name, bool set_connected, bool input);
    void ensure_cache_page(int key) { current_values.ensure_page(key); }

    MIDIProcessor* processor;
    juce::ListenerList<Listener> listeners;
    int index;
    std::unique_ptr<MIDIDevices::Input> input;
    std::unique_ptr<MIDIDevices::Output> output;
    juce::CriticalSection send_lock; // guards `output` against sends from other threads
    std::atomic<int> status { closed };
    int highest_part = 0;
    juce::String user_port;
    juce::String input_device_name;
    juce::String output_device_name;
    juce::String saved_port_name;
    juce::String wanted_input;
    juce::String wanted_output;
    int default_channel = -1;
    std::array<int, 16> channels;
    std::array<int, 17> parts_by_channel;
    int current = -1; // index into `devices`
    juce::StringArray filter_names;
    juce::StringArray excluded_names;
    std::vector<juce::uint8> expected_reply;
    bool use_filter = true;
    bool exact_filter = true;
    bool scanned = false;
    std::array<bool, 2> external_host { false, false };
    juce::String input_suffix;
    juce::String output_suffix;
    std::function<bool(const juce::String&)> name_test;
    std::function<bool(int, int)> learn_callback; // guarded by learn_lock
    std::map<juce::String, juce::String> input_name_map;
    std::map<juce::String, juce::String> output_name_map;
    DeviceList devices;
    juce::StringArray input_names, input_display_names;
    juce::StringArray output_names, output_display_names;
    PagedTable<int> current_values;
    PagedTable<juce::Component*> callbacks;
    PagedTable<Parameter*> controllers;
    PagedTable<juce::Component*> channel_callbacks;
    PagedTable<Parameter*> channel_controllers;
    int table_size;

    // Controller bindings ---------------------------------------------------------------------
public:
    /** The channel id a control is bound to in the channel control table; -1 when none.
        Message thread. */
    int get_bound_id(juce::Component* control) const;

    /** Clears the learn callback only when it is still the one that was called (identified by
        `generation`), so that a learn armed meanwhile stays. */
    bool take_learn_callback(std::function<bool(int, int)>& out, juce::uint32& generation) const;
    void clear_learn_callback(juce::uint32 generation);

private:
    std::map<juce::Component*, int> reverse_map; // control -> channel id; message thread
    mutable std::mutex learn_lock;
    juce::uint32 learn_generation = 0; // guarded by learn_lock

    JUCE_DECLARE_NON_COPYABLE(MIDIPort)
};
} // namespace nep_midi
