/*
 * Runs one MIDI port: it scans the devices into rows, opens and closes an input and an output, and
 * keeps the port's status, channels and controller tables. Opening by name finds a row and passes
 * its name to open_in_with_id or open_out_with_id, which get the device from MIDIDevices. Row 0 of
 * `devices` is the "[None]" row, and `current` is one selected row shared by both directions.
 * `output` is used and replaced under send_lock, so sends may come from other threads. Names of
 * open devices go into static lists that all ports share.
 */
#include "midi/engine/MIDIPort.h"

#include "app/AppState.h"
#include "midi/engine/MIDIProcessor.h"

namespace nep_midi
{
// Opening enters both the row's name and the device's own name, and closing takes both out again.
juce::StringArray MIDIPorts::m_opened_ins;
juce::StringArray MIDIPorts::m_opened_outs;

namespace
{
// Keys of the tables of a port that has no processor.
constexpr int standalone_table_size = 2048;

// The first scan of each direction in the process logs every device it sees.
std::atomic<bool> inputs_scan_logged { false };
std::atomic<bool> outputs_scan_logged { false };

const std::vector<juce::uint8> identity_request { 0xf0, 0x7e, 0x7f, 0x06, 0x01, 0xf7 };
} // namespace

void MIDIPort::DeviceList::add_none()
{
    Device d;
    // All three names are set, so a lookup by row, input or output name finds this row.
    d.name = d.in_name = d.out_name = none_name;
    push_back(d);
}

// Exact and case-sensitive; the first match wins. Callers tell 0, the "[None]" row, from -1, no
// such row.
int MIDIPort::DeviceList::index_of(const juce::String& name) const
{
    for (size_t i = 0; i < size(); ++i)
        if ((*this)[i].name == name)
            return (int) i;
    return -1;
}

MIDIPort::MIDIPort(MIDIProcessor* p, int i) : processor(p), index(i)
{
    // -1 means never set; set_channel stores -2 for a part that was switched off.
    channels.fill(-1);
    parts_by_channel.fill(-1);
    devices.add_none();

    table_size = processor != nullptr ? processor->get_port_key_space() : standalone_table_size;
    // One block of keys per channel: 2048 / 16 = 128, so key 7 on the third channel (c = 2) sits
    // at 2 * 128 + 7 = 263.
    const int block = table_size / 16;

    current_values.init(table_size, -1);
    // The first page of every channel block exists from the start.
    for (int c = 0; c < 16; ++c)
        current_values.ensure_page(c * block);

    // These two tables hold for all channels, so one block is enough. The channel tables below
    // carry the channel in the key and span the whole key space.
    callbacks.init(block, nullptr);
    controllers.init(block, nullptr);
    channel_callbacks.init(table_size, nullptr);
    channel_controllers.init(table_size, nullptr);
}

MIDIPort::~MIDIPort()
{
    // A rescan still waiting would otherwise run on a destroyed port. The closing calls below
    // reach listeners and the processor, so both must still be alive here.
    cancelPendingUpdate();
    close_in(true);
    close_out(true);
}

void MIDIPort::log(const juce::String& text, bool force) const
{
    if (processor != nullptr)
        processor->add_monitor_message(text, force, false);
}

// Null when nothing is selected. The pointer leads into `devices`, so it does not outlast a scan
// of the inputs, which rebuilds the rows.
const MIDIPort::Device* MIDIPort::get_current_device() const
{
    return current >= 0 && current < (int) devices.size() ? &devices[(size_t) current] : nullptr;
}

// Scanning ------------------------------------------------------------------------------------

juce::Array<juce::MidiDeviceInfo> MIDIPort::get_raw_inputs()
{
    return MIDIDevices::get().list_inputs();
}

juce::Array<juce::MidiDeviceInfo> MIDIPort::get_raw_outputs()
{
    return MIDIDevices::get().list_outputs();
}

void MIDIPort::handleAsyncUpdate()
{
    // Forced, because the filter has changed and the rows of an earlier scan no longer fit it.
    scan_devices(true, false);
}

int MIDIPort::scan_devices(bool force, bool log_devices)
{
    // An earlier scan is reused and its count worked out from the name lists, less the "[None]"
    // entry of each: 3 input and 2 output names give 2 + 1 = 3.
    if (!force && scanned)
        return juce::jmax(0, input_names.size() - 1) + juce::jmax(0, output_names.size() - 1);

    const auto raw_inputs = processor != nullptr ? processor->get_raw_inputs(index) : get_raw_inputs();
    const auto raw_outputs = processor != nullptr ? processor->get_raw_outputs(index) : get_raw_outputs();

    const bool desktop = !nep_app::AppState::m_phone && !nep_app::AppState::m_tablet;
    if (desktop && processor != nullptr && log_devices && processor->get_setting_bool("log_midi_ports"))
    {
        for (auto& d : raw_inputs)
            log("MIDI in: " + d.name);
        for (auto& d : raw_outputs)
            log("MIDI Out: " + d.name);
    }

    const int accepted =
        scan_devices(raw_inputs, input_names, input_display_names, input_name_map, true)
        + scan_devices(raw_outputs, output_names, output_display_names, output_name_map, false);

    if (processor != nullptr && index != 2 && processor->get_setting_bool("log_port_scan"))
    {
        // Starts at 1 to leave out the "[None]" row.
        for (size_t i = 1; i < devices.size(); ++i)
        {
            auto& d = devices[i];
            log("Device: port: " + juce::String(index) + ", " + juce::String((int) i) + ": " + d.name
                + ", in: " + d.in_name + " " + d.in_id + ", out: " + d.out_name + " " + d.out_id);
        }
    }

    scanned = true;
    return accepted;
}

int MIDIPort::scan_devices(const juce::Array<juce::MidiDeviceInfo>& raw, juce::StringArray& names_out,
                           juce::StringArray& display_out, std::map<juce::String, juce::String>& name_map,
                           bool is_input)
{
    // exchange returns the old value, so one scan per direction in the whole process is verbose,
    // whichever port gets there first. A port without a processor leaves the flag alone, since its
    // log goes nowhere.
    bool verbose = false;
    if (processor != nullptr)
        verbose = !(is_input ? inputs_scan_logged : outputs_scan_logged).exchange(true);
    if (verbose)
        log("Logging portscan: " + juce::String(raw.size()) + " devices");

    // The three lists grow in step, so position k is the same device in each. Entry 0 stands for
    // no device and has an empty identifier.
    juce::StringArray names { none_name };
    juce::StringArray display { none_name };
    juce::StringArray ids { juce::String() };

    // Saved before the input pass clears the rows, since `current` means nothing once they are
    // rebuilt.
    juce::String remembered_id;
    bool remembered_in = false, remembered_out = false;
    if (auto* d = get_current_device())
    {
        remembered_id = d->in_id;
        remembered_in = d->in_open;
        remembered_out = d->out_open;
    }

    if (is_input)
    {
        // The input pass alone rebuilds the rows; the output pass fills in the output half of rows
        // that exist.
        current = -1;
        devices.clear();
        devices.add_none();
    }

    const auto& suffix = is_input ? input_suffix : output_suffix;
    int accepted = 0;
    for (auto& device : raw)
    {
        const auto& raw_name = device.name;
        auto base = raw_name.trim();

        // On the synth port the two halves of a device are paired by their stripped names.
        if (index == 0)
        {
            const auto lower = base.toLowerCase();
            // Case is ignored and the blank before the ending goes too: "Synth X In" and "Synth X
            // OUT" both become "Synth X", so the output finds the input's row. A name that is
            // nothing but the ending becomes empty.
            if (is_input && lower.endsWith("in"))
                base = base.length() < 3 ? juce::String() : base.dropLastCharacters(2);
            else if (!is_input && lower.endsWith("out"))
                base = base.length() < 4 ? juce::String() : base.dropLastCharacters(3);
            base = base.trim();
        }

        // Compared with the untouched device name. An excluded device gets no row, does not appear
        // in the name lists and is not counted.
        if (excluded_names.contains(raw_name))
            continue;

        // Not tested with the filter on, because the filter below may still give the device
        // another base name.
        if (index == 0 && !is_input && !use_filter && devices.index_of(base) < 0)
        {
            log("Skipping output " + raw_name + " as no corresponding in port (" + base + ")");
            continue;
        }

        if (verbose)
            log(juce::String("Scanned ") + (is_input ? "input" : "output") + ": " + juce::String(names.size())
                + ": " + raw_name);

        // An empty filter list lets everything through, and so does "Bluetooth" in the device's
        // name.
        if (use_filter && !filter_names.isEmpty() && !raw_name.contains("Bluetooth"))
        {
            bool pass = false;
            if (exact_filter)
            {
                // An exact match leaves `base` as it is; just the loose search below renames the
                // device.
                pass = filter_names.contains(raw_name);
            }
            else
            {
                for (auto& f : filter_names)
                {
                    // Every name contains the empty string, so an empty candidate would let all
                    // devices pass.
                    if (f.isEmpty())
                        continue;
                    // A device is named by the filter candidate it matched.
                    base = suffix.isNotEmpty() ? f + " " + suffix : f;
                    // The first candidate that fits decides the name. With "Synth X" as candidate
                    // and "MIDI" as suffix, a device called "2- Synth X MIDI" passes and is named
                    // "Synth X MIDI".
                    if (raw_name.contains(base))
                    {
                        pass = true;
                        break;
                    }
                }
            }
            if (!pass)
                continue;
        }

        names.add(raw_name);
        ids.add(device.identifier);

        // A later input with the same base name still appears in the name lists, but gets no row.
        if (is_input)
        {
            // The first input with a base name wins.
            if (devices.index_of(base) < 0)
            {
                Device row;
                row.name = base;
                row.in_name = raw_name;
                row.in_id = device.identifier;
                devices.push_back(row);
            }
        }
        else if (index != 2)
        {
            // An output whose base name has no row stays in the name lists alone. When several
            // outputs share a base name, the last one scanned keeps the row.
            const int row = devices.index_of(base);
            if (row >= 0)
            {
                devices[(size_t) row].out_name = raw_name;
                devices[(size_t) row].out_id = device.identifier;
            }
        }

        auto shown = base;
        // With no base name left, the raw name is shown instead, without its suffix.
        if (shown.isEmpty())
        {
            shown = raw_name;
            if (suffix.isNotEmpty() && raw_name.endsWith(suffix))
                shown = shown.replace(suffix, {});
            shown = shown.trimEnd();
        }
        display.add(shown);
        ++accepted;
    }

    // Must come before the map is filled: of two devices called "X" the second becomes "X (2)",
    // where equal names would overwrite each other's identifier.
    names.appendNumbersToDuplicates(false, false);
    display.appendNumbersToDuplicates(false, false);
    names_out = names;
    display_out = display;

    name_map.clear();
    for (int k = 0; k < names.size(); ++k)
        name_map[names[k]] = ids[k];

    // A rescan keeps the open device selected, found by its input identifier.
    if (is_input && remembered_id.isNotEmpty())
    {
        // The rows are new, so the open flags are carried over as well. If the device is no longer
        // listed, `current` stays -1 while its handle remains open; close_in and close_out then
        // fall back on the stored device names.
        for (size_t r = 0; r < devices.size(); ++r)
        {
            if (devices[r].in_id == remembered_id)
            {
                current = (int) r;
                devices[r].in_open = remembered_in;
                devices[r].out_open = remembered_out;
                break;
            }
        }
    }

    if (verbose)
        log("Portscan complete");
    return accepted;
}

juce::StringArray MIDIPort::get_in_devices(bool exclude_opened) const
{
    juce::StringArray out;
    // The shared list is tested, so an input opened by another port is left out too.
    for (auto& d : devices)
        if (!exclude_opened || !MIDIPorts::m_opened_ins.contains(d.in_name))
            out.add(d.in_name);
    return out;
}

juce::StringArray MIDIPort::get_out_devices(bool device_names) const
{
    juce::StringArray out;
    for (auto& d : devices)
        out.add(device_names ? d.name : d.out_name);
    return out;
}

juce::String MIDIPort::matching_row_name(const juce::String& device_name) const
{
    for (auto& d : devices)
        if (d.in_name == device_name || d.out_name == device_name)
            return d.name;
    // An unknown name comes back unchanged, so that messages to listeners still have something to
    // show.
    return device_name;
}

// Opening and closing -------------------------------------------------------------------------

bool MIDIPort::is_output_open() const
{
    const juce::ScopedLock sl(send_lock);
    return output != nullptr;
}

bool MIDIPort::send(const juce::MidiMessage& message)
{
    // Held through the whole send, so close_out cannot destroy the output meanwhile and two sends
    // on this port do not overlap, as Output::send demands.
    const juce::ScopedLock sl(send_lock);
    if (output == nullptr)
        return false;
    output->send(message);
    return true;
}

bool MIDIPort::open_out_with_id(const juce::String& device)
{
    // Asking again for the row that is already open keeps the connection and sends no new
    // handshake.
    if (auto* cur = get_current_device(); cur != nullptr && cur->out_open && cur->name == device)
        return true;

    set_status(closed, true);
    if (auto* cur = get_current_device(); (cur != nullptr && cur->out_open) || is_output_open())
        close_out(true);

    const int row = devices.index_of(device);
    if (row == 0)
        return false; // "[None]": nothing to open, the port stays closed
    if (row < 0)
    {
        // A name that no row has is a failure, never a connection.
        listeners.call([&](Listener& l) { l.midi_port_open_failed(this, device, device, false); });
        set_status(in_failed, true);
        log("Open out(" + juce::String(index) + "): " + device + ": failed");
        return false;
    }

    // A copy, so that the names stay good even if a listener's call leads to a rescan that
    // rebuilds the rows.
    const Device chosen = devices[(size_t) row];
    output_device_name = chosen.out_name;
    // Opened before the lock is taken, so that a slow device does not hold up senders. On failure
    // `output` becomes null.
    auto opened = MIDIDevices::get().open_output(chosen.out_id);
    const bool ok = opened != nullptr;
    {
        const juce::ScopedLock sl(send_lock);
        output = std::move(opened);
    }
    // The input's row stays selected if there is one; the output selects its own row just when
    // nothing else is.
    if (current < 0)
        current = row;

    const auto shown = matching_row_name(chosen.out_name);
    if (!ok)
    {
        listeners.call([&](Listener& l) { l.midi_port_open_failed(this, chosen.out_name, shown, false); });
        set_status(out_failed, true);
        log("Open out(" + juce::String(index) + "): " + chosen.out_name + ": failed");
    }
    else
    {
        // Cached values tell what the previous connection held and say nothing about this device.
        clear_current_values();
        listeners.call([&](Listener& l) { l.midi_port_opened(this, chosen.out_name, shown, false); });
        log("Open out(" + juce::String(index) + "): " + chosen.out_name + " succeeded");
    }

    devices[(size_t) current].out_open = ok;
    if (!ok)
        return false;

    // The row's name goes in here and the output's own name at the end; close_out removes both.
    MIDIPorts::m_opened_outs.addIfNotAlreadyThere(devices[(size_t) current].name);

    // Port 0 is the synth port, the one that identifies what is connected to it.
    if (index == 0 && processor != nullptr)
    {
        if (expected_reply.empty())
        {
            // No identity reply expected: the synth counts as identified at once.
            processor->set_default();
            processor->complete_synth_setup(false);
            processor->handshake_success(0); // also sends all notes off and initialises the synth
        }
        else
        {
            processor->add_monitor_message("Sending handshake", true);
            // The processor and the status are made ready before the bytes go out, so that a quick
            // reply on the input thread finds both in place.
            processor->start_identity_request();
            set_status(handshaking, true);
            processor->add_sysex_monitor_message(false, identity_request, "Enquiry", -1, 0);
            processor->output_sysex_msg(0, identity_request.data(), (int) identity_request.size(), 0, 5);
        }
    }

    MIDIPorts::m_opened_outs.addIfNotAlreadyThere(output_device_name);
    return true;
}

bool MIDIPort::open_in_with_id(const juce::String& device)
{
    if (auto* cur = get_current_device(); cur != nullptr && cur->in_open && cur->name == device)
        return true;

    // Runs before the row is looked up, so the old input is closed even if the new name turns out
    // to be unknown.
    close_in(true);

    const int row = devices.index_of(device);
    if (row == 0)
    {
        set_status(closed, true); // "[None]": nothing to open
        return false;
    }
    if (row < 0)
    {
        listeners.call([&](Listener& l) { l.midi_port_open_failed(this, device, device, true); });
        set_status(in_failed, true);
        log("Open in(" + juce::String(index) + "): " + device + ": failed");
        return false;
    }

    const Device chosen = devices[(size_t) row];
    input_device_name = chosen.in_name;
    std::unique_ptr<MIDIDevices::Input> opened;
    // The processor is the callback, so without one nothing can be opened and the failure path
    // below runs.
    if (processor != nullptr)
        opened = MIDIDevices::get().open_input(chosen.in_id, processor);
    // Selected even when opening failed; in_open tells the two cases apart.
    current = row;
    const bool ok = opened != nullptr;

    const auto shown = matching_row_name(chosen.in_name);
    if (!ok)
    {
        listeners.call([&](Listener& l) { l.midi_port_open_failed(this, chosen.in_name, shown, true); });
        set_status(in_failed, true);
        log("Open in(" + juce::String(index) + "): " + chosen.in_name + ": failed");
    }
    else
    {
        input = std::move(opened);
        // In the table before it starts, so that no message finds the port missing.
        processor->set_port_input(index, input.get());
        input->start();
        listeners.call([&](Listener& l) { l.midi_port_opened(this, chosen.in_name, shown, true); });
        log("Open in(" + juce::String(index) + "): " + chosen.in_name + " succeeded");
    }

    devices[(size_t) current].in_open = ok;
    if (ok)
    {
        MIDIPorts::m_opened_ins.addIfNotAlreadyThere(chosen.name);
        // get_in_devices tests for the device's own name, so the row's name would not be enough.
        MIDIPorts::m_opened_ins.addIfNotAlreadyThere(chosen.in_name);
    }
    return ok;
}

// Returns whether an output was really open. A port with just a row selected still goes through
// the status change and the listener call. `notify` governs the status update alone;
// midi_port_closed is sent either way.
bool MIDIPort::close_out(bool notify)
{
    const bool had_output = is_output_open();
    Device* cur = current >= 0 && current < (int) devices.size() ? &devices[(size_t) current] : nullptr;
    if (cur == nullptr && !had_output)
        return false;

    // Copied, because the listeners called below may cause a rescan; `cur` must not be used after
    // them.
    const auto row_name = cur != nullptr ? cur->name : output_device_name;
    const auto out_name = cur != nullptr ? cur->out_name : output_device_name;
    if (cur != nullptr)
    {
        MIDIPorts::m_opened_outs.removeString(cur->name);
        cur->out_open = false;
    }
    if (had_output)
        MIDIPorts::m_opened_outs.removeString(output_device_name);

    clear_current_values();
    set_status(closed, notify);
    listeners.call([&](Listener& l) { l.midi_port_closed(this, out_name, row_name, false); });

    if (!had_output)
        return false;
    // Listeners have been told by now, so a send from midi_port_closed still reaches the device.
    // The lock makes the reset wait for a send in progress.
    const juce::ScopedLock sl(send_lock);
    output.reset();
    return true;
}

bool MIDIPort::close_in(bool notify)
{
    // The row may be gone after a rescan while the handle is still open, so either one is reason
    // enough to go on.
    Device* cur = current >= 0 && current < (int) devices.size() ? &devices[(size_t) current] : nullptr;
    if (cur == nullptr && input == nullptr)
        return false;

    const auto row_name = cur != nullptr ? cur->name : input_device_name;
    const auto in_name = cur != nullptr ? cur->in_name : input_device_name;
    if (cur != nullptr)
    {
        cur->in_open = false;
        MIDIPorts::m_opened_ins.removeString(cur->name);
    }
    if (input != nullptr)
        MIDIPorts::m_opened_ins.removeString(input_device_name);

    set_status(closed, notify);
    listeners.call([&](Listener& l) { l.midi_port_closed(this, in_name, row_name, true); });

    if (input == nullptr)
        return false;

    // Out of the table first: a message already on its way then finds no port. Destroying the
    // handle waits for a callback in progress, so no lock of the callback may be held here.
    if (processor != nullptr)
        processor->set_port_input(index, nullptr);
    // `input` is null from here on, so a nested close_in finds no handle to close a second time.
    auto closing = std::move(input);
    closing->stop();
    closing.reset();
    return true;
}

// Opening by name -----------------------------------------------------------------------------

juce::String MIDIPort::search_name(const juce::String& name, bool is_input) const
{
    // Paired names differ by direction: looking for an output, "Port in 1" becomes "Port out 1"
    // and "from Port 1" becomes "to Port 1". The first form that fits is used and the rest are not
    // tried.
    if (is_paired_naming())
    {
        if (is_input)
        {
            if (name.contains(" out"))
                return name.replace(" out", " in");
            if (name.contains(" Out"))
                return name.replace(" Out", " In");
            return name;
        }
        if (name.contains(" in"))
            return name.replace(" in", " out");
        if (name.contains(" In"))
            return name.replace(" In", " Out");
        if (name.startsWith("from "))
            return name.replace("from ", "to ");
        return name;
    }

    const auto& suffix = is_input ? input_suffix : output_suffix;
    if (suffix.isEmpty() || (name_test && !name_test(name)))
        return name;

    // Either suffix is removed before the wanted one is added. With suffixes "In" and "Out", both
    // "X In" and plain "X" become "X Out" when an output is sought.
    auto s = name;
    if (input_suffix.isNotEmpty() && s.endsWith(input_suffix))
        s = s.replace(input_suffix, {});
    if (output_suffix.isNotEmpty() && s.endsWith(output_suffix))
        s = s.replace(output_suffix, {});
    return s.trimEnd() + " " + suffix;
}

bool MIDIPort::open_in(const juce::String& name, bool set_connected)
{
    return open_by_name(name, set_connected, true);
}

bool MIDIPort::open_out(const juce::String& name, bool set_connected)
{
    return open_by_name(name, set_connected, false);
}

bool MIDIPort::open_by_name(const juce::String& name, bool set_connected, bool is_input)
{
    // Scans only if this port has not been scanned yet, so devices plugged in later need a forced
    // scan first.
    scan_devices(false, true);
    const auto search = search_name(name, is_input);

    // The "[None]" row and an empty name stand for no device.
    int row = -1;
    if (name.isNotEmpty() && name != none_name)
    {
        // The first row that fits wins. Without the exact filter a part of the name is enough, so
        // "Synth" also finds "Synth X".
        for (size_t r = 1; r < devices.size(); ++r)
        {
            const auto& shown = devices[r].name;
            if (exact_filter ? shown == search : shown.contains(search))
            {
                row = (int) r;
                break;
            }
        }
    }

    auto& wanted = is_input ? wanted_input : wanted_output;
    if (row > 0)
    {
        // Found, so there is nothing left to wait for. Below, a name without a row is kept here
        // instead.
        wanted.clear();
        const auto device = devices[(size_t) row].name;
        const bool ok = is_input ? open_in_with_id(device) : open_out_with_id(device);
        // This replaces the handshaking status that open_out_with_id may just have set on port 0;
        // pass false where that status must stay.
        if (ok && set_connected)
            set_status(connected, true);
        return ok;
    }

    // A name that cannot be found still ends the connection in this direction, which makes
    // "[None]" a way to disconnect.
    if (is_input)
        close_in(true);
    else
        close_out(true);
    wanted = name;
    const auto shown = matching_row_name(name);
    listeners.call([&](Listener& l) { l.midi_port_open_failed(this, name, shown, is_input); });
    log(juce::String(is_input ? "Open in(" : "Open out(") + juce::String(index) + "): " + search
        + " : failed");
    // Choosing no device counts as closed rather than failed, though listeners hear of a failed
    // opening in both cases.
    set_status(name.isEmpty() || name == none_name ? closed : in_failed, true);
    return false;
}

// Status, filter, channels --------------------------------------------------------------------

void MIDIPort::set_status(MIDIStatus s, bool notify)
{
    // One status serves both directions, so the latest opening or closing decides it. It is stored
    // first, so listeners that ask the port see the new value.
    status = (int) s;
    if (notify)
        listeners.call([&](Listener& l) { l.midi_port_status_update(this, s); });
}

void MIDIPort::set_use_filter(bool use, const juce::StringArray& names, const juce::StringArray& excluded,
                              bool)
{
    const bool changed = use != use_filter;
    use_filter = use;
    // An empty list means no change here; it does not clear the names set before.
    if (!names.isEmpty())
        set_filter_names(names);
    if (!excluded.isEmpty())
        set_excluded_names(excluded);
    if (!changed)
        return;
    // Devices are listed on the message thread, so a call from elsewhere leaves the scan to
    // handleAsyncUpdate.
    if (juce::MessageManager::existsAndIsCurrentThread())
        handleAsyncUpdate();
    else
        triggerAsyncUpdate();
}

void MIDIPort::set_channel(int part, int channel, bool notify)
{
    if (part < 0 || part >= (int) channels.size() || !(channel == -1 || (channel >= 1 && channel <= 16)))
        return;

    // Channels come in as 1 to 16 and are stored as 0 to 15: channel 10 becomes 9. Switching off
    // is stored as -2, which keeps it apart from -1, never set.
    const int stored = channel == -1 ? -2 : channel - 1;
    if (channel != -1)
    {
        if (stored != channels[(size_t) part])
            log("Set MIDI Channel: " + juce::String(part) + ": " + juce::String(channel));
        highest_part = juce::jmax(highest_part, part);
    }
    // A changed channel moves the part to another block of keys, so the cached values no longer
    // describe it.
    if (stored != channels[(size_t) part])
        clear_current_values();

    channels[(size_t) part] = stored;
    // Indexed by the channel as given, 1 to 16, unlike the values in `channels`.
    if (channel >= 1)
        parts_by_channel[(size_t) channel] = part;

    if (notify)
        listeners.call([&](Listener& l) { l.midi_port_channel_changed(this, part, channel); });
}

int MIDIPort::get_channel(int part) const
{
    // Gives 0 to 15 for a set channel, -2 for one switched off and -1 for one never set or a part
    // out of range.
    return part >= 0 && part < (int) channels.size() ? channels[(size_t) part] : -1;
}

int MIDIPort::get_part_for_channel(int channel) const
{
    return channel >= 1 && channel <= 16 ? parts_by_channel[(size_t) channel] : -1;
}

juce::String MIDIPort::get_channels_text() const
{
    juce::String text;
    for (auto c : channels)
    {
        // Parts without a channel leave their field empty: stored values 0, -2 and 9 give
        // "1;;10;".
        if (c >= 0)
            text << (c + 1);
        text << ';';
    }
    return text;
}

// Controller tables ---------------------------------------------------------------------------

void MIDIPort::set_callback(int key, juce::Component* control)
{
    callbacks.set(key, control);
}

void MIDIPort::set_cc(int key, Parameter* parameter)
{
    // A null parameter removes the entry and needs no cache pages.
    controllers.set(key, parameter);
    if (parameter == nullptr || key < 0)
        return;
    // The value caches of this controller on all 16 channels get their pages now, so that the
    // input thread never allocates one.
    const int block = table_size / 16;
    // With blocks of 128, key 7 touches 7, 135, 263 and so on up to 15 * 128 + 7 = 1927.
    for (int c = 0; c < 16; ++c)
        ensure_cache_page(c * block + key);
}

void MIDIPort::set_ch_cc(int key, Parameter* parameter)
{
    channel_controllers.set(key, parameter);
    // The key already includes the channel, so a single page is enough.
    if (parameter != nullptr)
        ensure_cache_page(key);
}

void MIDIPort::clear_controller_tables()
{
    // The cached values are left as they are; clear_current_values deals with those.
    callbacks.fill(nullptr);
    controllers.fill(nullptr);
    channel_callbacks.fill(nullptr);
    channel_controllers.fill(nullptr);
}

size_t MIDIPort::get_table_bytes() const
{
    return current_values.bytes_held() + callbacks.bytes_held() + controllers.bytes_held()
           + channel_callbacks.bytes_held() + channel_controllers.bytes_held();
}
} // namespace nep_midi
