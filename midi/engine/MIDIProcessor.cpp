/*
 * Ties the MIDI ports, the synth connection, the controller tables and the monitor together for
 * the application. Set-up creates the ports and the modulation objects and connects the
 * arpeggiator to them. Incoming messages arrive with their device handle, which a table indexed by
 * port number turns into a port before they are dispatched. That table is shared between the input
 * callbacks and the code that opens or stops devices, so it is touched only under `input_lock`.
 * Device calls are mostly bounds-checked forwards to a port, and settings come from the
 * application's state or, without one, from the global instance.
 */
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/OSCOutput.h"
#include "midi/params/Parameters.h"
#include "midi/patches/Presets.h"
#include "midi/sysex/SysexProcessor.h"

#include "app/AppState.h"
#include "app/App_Interface.h"
#include "app/AudioApp_Interface.h"
#include "app/Clock.h"
#include "app/Prompts.h"
#include "app/UserFolders.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace nep_midi
{
namespace
{
// Size of the output stream buffer of the monitor export.
constexpr int export_buffer_bytes = 16384;
} // namespace

// The same object is kept under two interfaces. `services` is null when the application does not
// implement `App_Interface`, so its users test it separately from `app`.
MIDIProcessor::MIDIProcessor(nep_app::AudioApp_Interface* a)
    : nep_app::Storage_Base("MIDIProcessor"), app(a), services(dynamic_cast<nep_app::App_Interface*>(a))
{
    // The condition groups as (phone or tablet) ? 20 : 40, so either small-screen flag halves the
    // line length.
    monitor.bytes_per_line = nep_app::AppState::m_phone || nep_app::AppState::m_tablet ? 20 : 40;
}

MIDIProcessor::~MIDIProcessor()
{
    // The arpeggiator goes first and the notes-off follows while the ports still exist, so that no
    // note it started is left sounding.
    arp.shut_down();
    send_all_notes_off(false);

    // No input callback may arrive while the engine is taken apart.
    stop_inputs();
    // Pending updates and timers are cancelled before the ports are deleted, because their
    // handlers would otherwise run on an engine that is partly gone.
    cancelPendingUpdate();
    stopTimer(0);
    stopTimer(1);
    stopTimer(2);
    fetch_countdown.stop();
    // Passing true deletes the port objects, so nothing after this line may use a port.
    ports.clear(true);
}

void MIDIProcessor::tuning_settings_changed(int, int note, int target, int fine)
{
    // The live table belongs to the message thread: an edit from elsewhere is a caller fault.
    if (!juce::MessageManager::existsAndIsCurrentThread())
    {
        jassertfalse;
        return;
    }
    // Keys outside the table are ignored, so a bad note number never indexes past the entries.
    if (!juce::isPositiveAndBelow(note, TuningData::TuningTable::num_keys))
        return;
    auto& entry = live_tuning_table.entries[(size_t) note];
    // The target is clamped to the MIDI note range, so 130 is stored as 127, while `fine` is
    // stored exactly as given.
    entry.note = juce::jlimit(0, 127, target);
    entry.fine = fine;
    live_tuning_table.modified = true;
}

// Takes ownership of the set. The previous one is destroyed here, so pointers into it must not be
// kept across this call.
void MIDIProcessor::set_tuning_presets(std::unique_ptr<Presets> set)
{
    tuning_presets = std::move(set);
}

void MIDIProcessor::stop_inputs()
{
    // The devices are stopped before `input_lock` is taken, so a callback that holds the lock or
    // waits for it can still finish meanwhile.
    for (auto* port : ports)
        if (auto* input = port->get_input_handle())
            input->stop();
    // A callback that got past its device waits here, and then finds no port.
    const std::lock_guard<std::recursive_mutex> lock(input_lock);
    // Slots are set to null instead of being removed, since a slot's position is its port number.
    for (int i = 0; i < inputs_by_port.size(); ++i)
        inputs_by_port.set(i, nullptr);
}

void MIDIProcessor::init()
{
    const auto suffix = nep_app::AppState::get_apptype_suffix().toUpperCase();
    juce::String host = "Standalone";
    // An empty application type suffix means a standalone run; otherwise the monitor line names
    // the plug-in type and its host, or "Unknown" when JUCE does not recognise the host.
    if (suffix.isNotEmpty())
    {
        juce::PluginHostType host_type;
        host = suffix + " " +
               (host_type.type == juce::PluginHostType::UnknownHost
                    ? juce::String("Unknown")
                    : juce::String(host_type.getHostDescription()));
    }
    const auto version = app != nullptr ? app->get_app_version() : juce::String();
    const auto platform =
        services != nullptr ? services->get_platform().toUpperCase() + " " + services->get_platform_version()
                            : juce::String();
    add_monitor_message("Version: " + version + "; " + nep_app::Clock::get().now_time().toString(true, true) +
                        " - " + platform + " - " + host);

    const int fetch = get_setting_int("bulk_fetch_interval", 0);
    const int upload = get_setting_int("bulk_upload_interval", 100);
    add_monitor_message("Fetch interval: " + juce::String(fetch) +
                        ", upload interval: " + juce::String(upload));

    // Ports and input slots are appended in step, so index i means the same port in both. A slot
    // stays null until `set_port_input` registers an open device.
    for (int i = 0; i < num_ports; ++i)
    {
        ports.add(new MIDIPort(this, i));
        const std::lock_guard<std::recursive_mutex> lock(input_lock);
        inputs_by_port.add(nullptr);
    }

    // The control input offers every device.
    ports[control_port]->set_use_filter(false, {}, {});

    arp.number_channels();
    // The lookup runs at call time, so later channel changes are seen. It yields the port's stored
    // 0-based channel, where negative values mean that the part has none.
    arp.set_channel_lookup([this](int part) { return ports.size() > 0 ? ports[0]->get_channel(part) : -1; });
    arp.set_note_output([this](const juce::MidiMessage& m) { output_note_msg(synth_port, m, false); });

    vmods.clear();
    lfos.clear();
    envs.clear();
    for (int i = 0; i < num_vmods; ++i)
        vmods.add(new VMod(this, i));
    for (int i = 0; i < num_vmod_sources; ++i)
        lfos.add(new LFO(this, i));
    for (int i = 0; i < num_vmod_sources; ++i)
        envs.add(new Env(this, i));
}

// The distance between the ids of two neighbouring channels: one group of keys for each MSB from 0
// to `extension_limit`, plus 128 for plain controllers. With a limit of 3 and 128 keys per MSB
// that is 4 * 128 + 128 = 640.
int MIDIProcessor::get_channel_block() const
{
    return (extension_limit + 1) * (nrpn ? nrpn_keys_per_msb : plain_keys_per_msb) + 128;
}

// Builds the lookup key of a controller; -1 for `channel` or `nrpn_msb` leaves that part out. In
// plain mode, with a block of 640 and 128 keys per MSB, number 7 on channel 2 gives 7 + 640 = 647,
// and with MSB 3 a further 3 * 128 + 128, so 1159. Channel 1 adds nothing and thus gives the same
// id as no channel. Tables filled with these ids go stale if `nrpn` or `extension_limit` changes.
int MIDIProcessor::get_callback_id(int channel, int number, int nrpn_msb, int value_msb) const
{
    if (nrpn_msb != -1 && nrpn_msb > extension_limit)
        return -1;
    // The sum is kept in 64 bits so that a large channel or MSB cannot wrap around into a
    // valid-looking id; the range test at the end turns it into -1.
    juce::int64 id = number;
    if (channel != -1)
        id += (juce::int64)(channel - 1) * get_channel_block();
    if (nrpn_msb != -1)
    {
        id += (juce::int64) nrpn_msb * (nrpn ? nrpn_keys_per_msb : plain_keys_per_msb) + 128;
        if (nrpn)
            id += (juce::int64) value_msb * 128 + 128;
    }
    return id < 0 || id > std::numeric_limits<int>::max() ? -1 : (int) id;
}

// Settings access -------------------------------------------------------------------------------

juce::String MIDIProcessor::get_setting_text(const juce::String& key) const
{
    // The application's own state wins, even when the key is absent there; the global instance is
    // asked only when the application has no state.
    if (app != nullptr)
        if (auto* state = app->get_app_state())
            return state->get_setting(key).toString();
    if (auto* state = nep_app::AppState::m_p_instance)
        return state->get_setting(key).toString();
    return {};
}

int MIDIProcessor::get_setting_int(const juce::String& key, int def) const
{
    const nep_app::AppState* state = app != nullptr ? app->get_app_state() : nullptr;
    if (state == nullptr)
        state = nep_app::AppState::m_p_instance;
    return state != nullptr ? state->get_setting_int(key, def) : def;
}

bool MIDIProcessor::get_setting_bool(const juce::String& key, bool def) const
{
    // Switches are stored as integers, and any value other than 0 counts as on.
    return get_setting_int(key, def ? 1 : 0) != 0;
}

// Ports -----------------------------------------------------------------------------------------

bool MIDIProcessor::open_in(int port, int device_index)
{
    // Row 0 is "[None]", so choosing it, or passing a negative index, succeeds without opening
    // anything. It does not close a device that is already open.
    if (device_index <= 0)
        return true;
    auto* p = get_port(port);
    if (p == nullptr || device_index >= (int) p->get_device_list().size())
        return false;
    return p->open_in_with_id(p->get_device_list()[(size_t) device_index].name);
}

bool MIDIProcessor::open_out(int port, int device_index)
{
    if (device_index <= 0)
        return true;
    auto* p = get_port(port);
    if (p == nullptr || device_index >= (int) p->get_device_list().size())
        return false;
    return p->open_out_with_id(p->get_device_list()[(size_t) device_index].name);
}

bool MIDIProcessor::open_in(int port, const juce::String& device, bool set_connected)
{
    auto* p = get_port(port);
    return p != nullptr && p->open_in(device, set_connected);
}

bool MIDIProcessor::open_out(int port, const juce::String& device, bool set_connected)
{
    auto* p = get_port(port);
    return p != nullptr && p->open_out(device, set_connected);
}

void MIDIProcessor::close_in(int port, bool notify)
{
    if (auto* p = get_port(port))
        p->close_in(notify);
}

void MIDIProcessor::close_out(int port, bool notify)
{
    if (auto* p = get_port(port))
        p->close_out(notify);
}

juce::Array<juce::MidiDeviceInfo> MIDIProcessor::get_raw_inputs(int)
{
    return MIDIDevices::get().list_inputs();
}

juce::Array<juce::MidiDeviceInfo> MIDIProcessor::get_raw_outputs(int)
{
    return MIDIDevices::get().list_outputs();
}

juce::String MIDIProcessor::get_input(int port, bool) const
{
    auto* p = get_port(port);
    // The text carries the requested port and the number of ports, so port 7 of 3 reads "Unknown
    // input:7:3".
    if (p == nullptr)
        return "Unknown input:" + juce::String(port) + ":" + juce::String(get_num_ports());
    if (auto* d = p->get_current_device())
        return d->in_name;
    return MIDIPort::none_name;
}

void MIDIProcessor::rescan_devices(int, bool, bool, bool, const juce::String& name)
{
    auto* p = get_port(synth_port);
    if (p == nullptr)
        return;

    // Clearing the flag makes the unforced scan below look at the system again instead of
    // answering from its last lists.
    p->set_scanned(false);
    const auto* before = p->get_current_device();
    // The name is copied because the scan may rebuild the rows, after which `before` must not be
    // used.
    const auto noted = before != nullptr ? before->name : juce::String();
    p->scan_devices(false, true);

    // A device that has gone away is closed; one that is still there stays open.
    if (noted.isNotEmpty() && p->get_device_list().index_of(noted) < 0)
    {
        close_in(synth_port, true);
        close_out(synth_port, true);
    }

    // The selected row is fetched afresh after the scan and the possible closing. The given name
    // is tried only when that row is not open in both directions.
    const auto* now = p->get_current_device();
    if ((now == nullptr || !(now->in_open && now->out_open)) && name.isNotEmpty() &&
        name != MIDIPort::none_name)
    {
        // The output is opened only if the input could be, so a failed input leaves the output
        // untouched.
        if (open_in(synth_port, name, false))
            open_out(synth_port, name, false);
    }
}

MIDIDevices::Input* MIDIProcessor::get_port_input(int port) const
{
    const std::lock_guard<std::recursive_mutex> lock(input_lock);
    // For an index outside the array, `juce::Array` returns a null pointer, so a bad port number
    // reads as having no input.
    return inputs_by_port[port];
}

void MIDIProcessor::set_port_input(int port, MIDIDevices::Input* handle)
{
    const std::lock_guard<std::recursive_mutex> lock(input_lock);
    // The range test matters because `juce::Array::set` appends when the index is past the end,
    // which would add a slot that belongs to no port.
    if (port >= 0 && port < inputs_by_port.size())
        inputs_by_port.set(port, handle);
}

// Identity and set-up ---------------------------------------------------------------------------

void MIDIProcessor::handshake_success(int port)
{
    if (nep_app::AppState::m_p_instance == nullptr)
        return;
    set_active(true);
    if (auto* p = get_port(port))
        p->set_status(MIDIPort::connected, true);
    add_monitor_message("Handshake succeeded");

    auto* state = nep_app::AppState::m_p_instance;
    const bool plugin = nep_app::AppState::m_vst || nep_app::AppState::m_vst3 || nep_app::AppState::m_au;
    // With "tvcontrol" on there is no automatic fetch. A plug-in fetches only when the synth has
    // data to fetch, whereas a standalone run does so regardless.
    if (!state->get_switch("tvcontrol") && (!plugin || synth_has_data_to_fetch()))
        triggerAsyncUpdate(); // the first full fetch, on the message thread
    // Hanging notes are silenced before the set-up of the synth begins.
    send_all_notes_off(false);
    init_synth();
}

void MIDIProcessor::handshake_failed(int port)
{
    if (nep_app::AppState::m_p_instance == nullptr)
        return;
    add_monitor_message("Handshake failed");
    if (auto* p = get_port(port))
        p->set_status(MIDIPort::handshake_failed, true);
}

void MIDIProcessor::start_identity_request()
{
    // The outcome of an earlier request is cleared along with the new time stamp, so that it
    // cannot be taken for the answer to this one.
    awaiting_identity_reply = true;
    identity_reply_received = false;
    handshake_done = false;
    identity_request_time = nep_app::Clock::get().now_ms();
}

void MIDIProcessor::complete_synth_setup(bool force)
{
    if (app != nullptr)
        app->complete_synth_setup(force);
}

void MIDIProcessor::set_startup_complete()
{
    startup_complete = true;
    send_osc_after_load();
}

void MIDIProcessor::send_osc(bool on)
{
    auto* osc = get_osc_output();
    auto* set = parameters != nullptr ? parameters->get_patches_in_use() : nullptr;
    // Only switching on sends anything; with `on` false the call has no effect.
    if (on && osc != nullptr && osc->values_on && set != nullptr)
        osc->send_patch_names(*set);
}

void MIDIProcessor::send_osc_after_load()
{
    auto* osc = get_osc_output();
    if (osc == nullptr || !osc->values_on)
        return;
    send_osc(true);
    if (parameters != nullptr)
        parameters->send_osc_update(true, true, false, false);
}

// Input -----------------------------------------------------------------------------------------

void MIDIProcessor::handleIncomingMidiMessage(MIDIDevices::Input* source, const juce::MidiMessage& message)
{
    if (nep_app::AppState::m_p_instance == nullptr)
        return;

    // The lock is held through the whole dispatch, which is what lets `stop_inputs` wait for a
    // message in progress. It is recursive, so a handler on this thread may call `get_port_input`
    // or `set_port_input`.
    const std::lock_guard<std::recursive_mutex> lock(input_lock);
    // A null source stands for a message that came from no device: it is handled as synth port
    // input but kept out of the history.
    int port = synth_port;
    if (source != nullptr)
    {
        port = inputs_by_port.indexOf(source);
        // A device without a slot is dropped, which is also what happens to late callbacks once
        // `stop_inputs` has emptied the table.
        if (port < 0)
            return;
    }
    if (source != nullptr && port == synth_port)
        record_history(message);
    dispatch_incoming(port, message);
}

Parameter* MIDIProcessor::find_parameter(const juce::String& name) const
{
    return parameters != nullptr ? parameters->get_param_(name) : nullptr;
}

juce::Component* MIDIProcessor::get_bound_control(const Parameter* p) const
{
    return p != nullptr ? p->control : nullptr;
}

juce::String MIDIProcessor::get_parameter_name(const Parameter* p) const
{
    return p != nullptr ? p->get_name() : juce::String();
}

// Monitor ---------------------------------------------------------------------------------------

bool MIDIProcessor::is_monitor_on()
{
    if (nep_app::AppState::m_beta_version != 0)
        return true;
    // A negative value means that the setting has not been read yet. The first call caches it as 0
    // or 1, so later calls, which may come with each message, skip the settings lookup.
    int on = monitor_on.load();
    if (on < 0)
    {
        on = get_setting_bool("show_midi_monitor") ? 1 : 0;
        monitor_on.exchange(on);
    }
    return on == 1;
}

void MIDIProcessor::add_monitor_message(const juce::String& text, bool force, bool log, bool)
{
    // Logging does not depend on the monitor, so a text can reach the log while the monitor is
    // off.
    if (log && services != nullptr)
        services->log_msg(text, true, false);
    if (is_monitor_on() || force)
        monitor.add(Monitor_Message::text_line(text), force);
}

void MIDIProcessor::add_monitor_message(bool incoming, const std::vector<juce::uint8>& bytes,
                                        const juce::String& tag, const juce::String& text, bool force, int,
                                        bool)
{
    if (is_monitor_on() || force)
        monitor.add(Monitor_Message(incoming, bytes, text, false, tag, -1, -1), force);
}

void MIDIProcessor::add_sysex_monitor_message(bool incoming, const std::vector<juce::uint8>& bytes,
                                              const juce::String& label, int line_limit, int port, bool force)
{
    if (is_monitor_on() || force)
        monitor.add(Monitor_Message(incoming, bytes, label, true, {}, line_limit, port), force);
}

void MIDIProcessor::save_monitored_messages()
{
    auto file = nep_app::UserFolders::documents().getChildFile(monitor_file_name);
    file.getParentDirectory().createDirectory();
    // `FileOutputStream` appends to an existing file, so the old export has to be deleted for the
    // new one to replace it.
    file.deleteFile();

    int bytes_per_line = 40;
    {
        // The inner scope closes the stream before the message announces the file. If the file
        // cannot be opened, the method returns without a message.
        juce::FileOutputStream stream(file, export_buffer_bytes);
        if (!stream.openedOk())
            return;
        // Formatting works on a copy, so input can go on being captured meanwhile.
        const auto records = monitor.snapshot(&bytes_per_line);
        stream.writeText(format_monitor_export(records, bytes_per_line), false, false, nullptr);
        stream.flush();
    }

    nep_app::Prompts::get().show_message(nep_app::Prompts::Icon::info, "MIDI Monitor",
                                         "Output written to:\n" + file.getFullPathName());
}
void MIDIProcessor::process_sysex(int port, const juce::uint8* body, int size)
{
    // Without a SysEx processor the message is dropped.
    if (sysex_processor != nullptr)
        sysex_processor->handle_incoming_sysex_internal(port, body, size, false);
}

void MIDIProcessor::update_host_all()
{
    if (parameters != nullptr)
        parameters->update_host(false, -1);
}

void MIDIProcessor::update_doubleclick()
{
    if (parameters != nullptr)
        parameters->update_doubleclick();
}
} // namespace nep_midi
