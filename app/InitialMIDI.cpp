/*
 * Picks a device for MIDI port 0 at start and opens its input, then its output. A saved port name
 * takes precedence; without one, the default names are tried in order, by filtered scans or by
 * matching full input and output names. The choice is then kept from the control input on port 2,
 * and the opening steps use it by name, or fall back to the first listed device when nothing was
 * chosen. Progress goes to the processor's monitor as messages.
 */
#include "app/InitialMIDI.h"

#include "app/Clock.h"
#include "midi/engine/MIDIPort.h"
#include "midi/engine/MIDIProcessor.h"

namespace nep_audio_app
{
namespace
{
// A wait follows every failed attempt, the last included, so an output that never opens holds the
// caller for about 5 x 1000 ms.
constexpr int output_attempts = 5;
constexpr int retry_wait_ms = 1000;

// The input-side name of an external host's output name ("x out" -> "x in", "from " -> "to ").
juce::String paired_input_name(const juce::String& name)
{
    // Case matters and the first match wins: "from Max 1" becomes "to Max 1", and a name with none
    // of these parts gives an empty string.
    if (name.contains(" out"))
        return name.replace(" out", " in");
    if (name.contains(" Out"))
        return name.replace(" Out", " In");
    if (name.contains("from "))
        return name.replace("from ", "to ");
    return {};
}
} // namespace

// True does not prove that a port is open: it is also the result when the saved port is absent.
// False means there is no port 0, no listed device, or an input or output that failed to open.
bool open_initial_midi(nep_midi::MIDIProcessor& processor, const InitialMIDIConfig& config)
{
    auto* port = processor.get_port(0);
    if (port == nullptr)
        return false;

    auto log = [&](const juce::String& text) { processor.add_monitor_message(text, false, true); };

    // The exact filter is off only when both suffixes are set and the Max connection is not used.
    port->set_exact_filter(config.input_suffix.isEmpty() || config.output_suffix.isEmpty() ||
                           config.connect_midi_to_max);
    juce::StringArray names = config.default_names;
    if (config.connect_midi_to_max)
    {
        // The Max connection replaces the configured default names altogether.
        names = { "from Max 1" };
        port->set_external_host(true, false);
    }
    else
    {
        port->set_external_host(false, false);
        port->set_suffixes(config.input_suffix, config.output_suffix);
    }

    if (config.verbose)
        log("Opening MIDI ports: Filtered: " + juce::String(port->is_use_filter() ? "1" : "0"));

    juce::String chosen;
    const juce::String saved = port->get_saved_port_name();
    if (saved.isNotEmpty())
    {
        port->scan_devices(false, true);
        // A missing saved port ends the whole start-up step: no default is tried in its place, and
        // the control input is not scanned.
        if (port->get_device_list().index_of(saved) < 0)
        {
            log("Initialise MIDI: Specified port " + saved + " not available");
            return true;
        }
        chosen = saved;
        port->set_user_port(saved);
        if (config.verbose)
            log("Restored port: " + saved);
    }
    else
    {
        log("Initialise MIDI: No saved port");
        if (port->is_use_filter())
        {
            if (names.isEmpty() && config.verbose)
                log("No default names for port scan(1)");
            for (auto& n : names)
            {
                if (config.verbose)
                    log("Scanning for: " + n + ", dynamic: " + (config.connect_midi_to_max ? "1" : "0"));
                // For Max the filter holds both directions, "from Max 1" and "to Max 1", since the
                // two sides carry different names.
                juce::StringArray filter{ n };
                if (config.connect_midi_to_max)
                    filter.add(paired_input_name(n));
                port->set_filter_names(filter);
                port->set_excluded_names({ "", "", "" });
                const int count = port->scan_devices(true, true);
                // The order of the names is their priority. If none matches, chosen stays empty
                // and the list is the one left by the last scan.
                if (count == 0)
                    continue;
                if (config.verbose)
                    log("Matches: " + juce::String(count) + ", using port: " + n);
                chosen = n;
                break;
            }
        }
        else
        {
            port->scan_devices(false, false);
            if (names.isEmpty() && config.verbose)
                log("No default names for port scan(2)");
            for (auto& n : names)
            {
                if (config.verbose)
                    log("Scanning for: " + n);
                // A default "Synth" with the suffixes "In" and "Out" needs both "Synth In" and
                // "Synth Out" present; one side alone is not enough.
                const auto in_name = config.input_suffix.isNotEmpty() ? n + " " + config.input_suffix : n;
                const auto out_name = config.output_suffix.isNotEmpty() ? n + " " + config.output_suffix : n;
                if (port->get_input_names().contains(in_name) && port->get_output_names().contains(out_name))
                {
                    chosen = n;
                    if (config.verbose)
                        log("Selected: " + n);
                    break;
                }
            }
        }
    }

    const auto& rows = port->get_device_list();
    // Row 0 is not counted as a device, here or in the size - 1 below, so a list holding just that
    // row means no ports.
    for (size_t i = 1; i < rows.size(); ++i)
        log(rows[i].name + ": " + rows[i].in_name + ", " + rows[i].out_name);

    if (config.control_input)
    {
        if (auto* control = processor.get_port(2))
        {
            control->set_filter_names({});
            // Needs the final choice, so this has to stay after the selection above.
            control->set_excluded_names({ chosen, "" });
            control->scan_devices(false, false);
        }
    }

    const int num_ports = (int) port->get_device_list().size() - 1;
    if (num_ports <= 0)
    {
        log("Initialise MIDI: No applicable default MIDI ports");
        return false;
    }

    // Counts the rows afresh for the status, and returns false so that callers can return its
    // result directly.
    auto fail = [&] {
        const bool none = port->get_device_list().size() <= 1;
        port->set_status(none ? nep_midi::MIDIPort::no_devices : nep_midi::MIDIPort::out_failed, true);
        return false;
    };

    log("Attempting to open MIDI in: num_ports: " + juce::String(num_ports));
    // Row 1 is the first real device, and the num_ports check above guarantees that it exists.
    const bool in_open = chosen.isNotEmpty() ? processor.open_in(0, chosen, false) : processor.open_in(0, 1);
    if (!in_open)
        return fail();

    log("Attempting to open MIDI out: num_ports: " + juce::String((int) port->get_device_list().size() - 1));
    bool out_open = false;
    // Only the output is retried; an input that fails to open ends the function at once.
    for (int attempt = 0; attempt < output_attempts && !out_open; ++attempt)
    {
        out_open = chosen.isNotEmpty() ? processor.open_out(0, chosen, false) : processor.open_out(0, 1);
        if (!out_open)
        {
            log("Retrying");
            nep_app::Clock::get().sleep(retry_wait_ms);
        }
    }
    if (!out_open)
        return fail();

    processor.set_ui_needs_update(true);
    if (config.verbose)
        log("Opening MIDI ports completed");
    return true;
}
} // namespace nep_audio_app
