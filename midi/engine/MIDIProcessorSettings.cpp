// The MIDI engine's MIDI, OSC and behaviour settings in the ".properties" file, and the text
// form of the control port's controller map.
#include "midi/engine/MIDIProcessor.h"

#include "app/AppState.h"
#include "app/App_Interface.h"

namespace nep_midi
{
namespace
{
// Moves the engine's settings between its fields and a properties file, and turns the control
// port's controller map into text and back. `restore` fills the plain settings first, then applies
// the values read for the synth port, rebuilds the map and tells the listeners last. The map
// stores parameters by name, so parameters and their bound controls must exist before `restore`
// runs; entries that find none are skipped.
constexpr int default_skin = 4;

// Only a stored 1 counts as on; a missing key, 0 or 2 reads as off. JUCE writes a true boolean as
// 1, which fits what `store` passes.
bool read_on(const juce::PropertiesFile& f, const juce::String& key)
{
    return f.getIntValue(key, 0) == 1;
}

// Port 0 with the prefix "midi_ch_" gives "midi_ch_0", a key distinct from the engine-wide
// "midi_ch".
juce::String port_key(const char* prefix, int port)
{
    return juce::String(prefix) + juce::String(port);
}
} // namespace

void MIDIProcessor::restore(const juce::PropertiesFile& f)
{
    auto* state = nep_app::AppState::m_p_instance;
    const bool tvcontrol = state != nullptr && state->get_switch("tvcontrol");

    settings.midi_ch = f.getIntValue("midi_ch", 0);
    settings.midi_thru = read_on(f, "midi_thru");
    settings.midi_in = read_on(f, "midi_in");
    settings.midi_sets_dirty = read_on(f, "midi_sets_dirty");

    const auto port_name = f.getValue(port_key("midi_port_", synth_port));
    const auto channel_key = port_key("midi_ch_", synth_port);
    // Tells a stored channel 0 from a missing key, which `getIntValue` would both report as 0.
    const bool has_channel = f.containsKey(channel_key);
    const int channel = f.getIntValue(channel_key, 0);
    const bool filter = read_on(f, port_key("midi_filter_", synth_port));

    restore_osc_settings(f);

    settings.send_pc_on_load = read_on(f, "send_pc_on_load");
    settings.send_state_on_pc = read_on(f, "send_state_on_pc");
    settings.local_off = read_on(f, "local_off");
    settings.remote_mode = f.getIntValue("remote_mode", 0);
    // The mode is assigned before this call, but the synth port's values and the controller map
    // are not yet applied.
    if (settings.remote_mode == 2)
        update_host_all();
    // Handed to the application's sequencer where an edition has one.
    settings.pattern_play = read_on(f, "pattern_play");
    settings.vst_note_out = read_on(f, "vst_note_out");
    settings.vst_cc_out = read_on(f, "vst_cc_out");
    // Read under the key that `store` writes it to.
    settings.load_session_at_startup = f.getIntValue("session_preset", 0);
    settings.ignore_session_patch = read_on(f, "ignore_session_patch");
    settings.bootloader_agreed = read_on(f, "bootloader_agreed");

    // The saved skin number counts only when "default_skin_set" is on; otherwise the built-in
    // default is used.
    const int skin = read_on(f, "default_skin_set") ? f.getIntValue("skin", 0) : default_skin;
    // With this switch on, skin, value display and double-click mode are not taken from the file
    // and keep what they had.
    if (tvcontrol)
    {
        settings.track_pc = read_on(f, "track_pc");
    }
    else
    {
        // Without services the current skin stays as it is, but its number is still recorded in
        // the settings below.
        if (services != nullptr)
            nep_app::AppState::m_current_skin = services->get_skin(skin);
        settings.skin = skin;
        settings.track_pc = read_on(f, "track_pc");
        settings.show_vals = read_on(f, "show_vals");
        settings.show_vals_above = read_on(f, "show_vals_above");
        settings.show_val = read_on(f, "show_val");
        settings.dc_mode = f.getIntValue("dc_mode", 0);
        // Follows the assignment of `dc_mode`, so the new mode is in place when it runs.
        update_doubleclick();
    }

    if (auto* port = get_port(synth_port))
    {
        port->set_saved_port_name(port_name);
        // The filter is set only on a real change, which spares the port a needless call.
        if (filter != port->is_use_filter())
            port->set_use_filter(filter, {}, {});
        // Without a stored channel the port keeps the default channel it already has.
        if (has_channel)
            port->set_default_channel(channel);
    }

    const auto map = f.getValue("midi_map_2");
    // An empty or missing map leaves the present bindings untouched; it does not clear them.
    if (map.isNotEmpty())
        restore_controller_midi_map(juce::StringArray::fromTokens(map, ",", {}));

    // Comes last, so listeners that read the settings find them complete.
    listeners.call([this](Listener& l) { l.midi_processor_state_changed(this); });
}

void MIDIProcessor::store(juce::PropertiesFile& f)
{
    auto* synth = get_port(synth_port);
    auto* control = get_port(control_port);

    f.setValue("midi_ch", settings.midi_ch);
    f.setValue("midi_thru", settings.midi_thru.load());
    f.setValue("midi_in", settings.midi_in.load());
    f.setValue("midi_sets_dirty", settings.midi_sets_dirty.load());
    if (synth != nullptr)
    {
        // A remembered device that was absent this run stays remembered.
        const auto& chosen = synth->get_user_port();
        f.setValue(port_key("midi_port_", synth_port),
                   chosen.isNotEmpty() ? chosen : synth->get_saved_port_name());
        f.setValue(port_key("midi_ch_", synth_port), synth->get_default_channel());
        f.setValue(port_key("midi_filter_", synth_port), synth->is_use_filter());
        f.setValue(port_key("midi_chs_", synth_port), synth->get_channels_text());
    }
    if (control != nullptr)
    {
        juce::String open_device = MIDIPort::none_name;
        // A device counts as open when either direction is open; otherwise the "none" name is
        // written.
        if (auto* d = control->get_current_device(); d != nullptr && (d->in_open || d->out_open))
            open_device = d->name;
        f.setValue(port_key("midi_port_", control_port), open_device);
        // Written only when the control port exists, so a map already in the file is not replaced
        // by an empty one.
        f.setValue("midi_map_2", get_controller_midi_map());
    }

    store_osc_settings(f);

    f.setValue("send_pc_on_load", settings.send_pc_on_load);
    f.setValue("send_state_on_pc", settings.send_state_on_pc);
    f.setValue("local_off", settings.local_off);
    f.setValue("remote_mode", settings.remote_mode);
    f.setValue("pattern_play", settings.pattern_play);
    f.setValue("vst_note_out", settings.vst_note_out);
    f.setValue("vst_cc_out", settings.vst_cc_out);
    f.setValue("dc_mode", settings.dc_mode);
    f.setValue("show_vals", is_show_vals());
    f.setValue("show_vals_above", is_show_vals_above());
    f.setValue("show_val", is_show_val());
    f.setValue("session_preset", settings.load_session_at_startup);
    f.setValue("ignore_session_patch", settings.ignore_session_patch);
    f.setValue("bootloader_agreed", settings.bootloader_agreed);
    f.setValue("skin", settings.skin);
    f.setValue("track_pc", settings.track_pc.load());
}

void MIDIProcessor::restore_controller_midi_map(const juce::StringArray& entries)
{
    auto* port = get_port(control_port);
    if (port == nullptr)
        return;

    for (auto& entry : entries)
    {
        // The entry "74:Cutoff" gives id 74 and the name "Cutoff". The split is at the first
        // colon, so a name may contain further colons, but a comma would break it in two.
        const int id = entry.upToFirstOccurrenceOf(":", false, false).getIntValue();
        const auto name = entry.fromFirstOccurrenceOf(":", false, false);
        auto* parameter = find_parameter(name);
        // An unknown name, or below a parameter without a bound control, drops just this entry;
        // the others are still restored.
        if (parameter == nullptr)
            continue;
        auto* control = get_bound_control(parameter);
        if (control == nullptr)
            continue;
        // The table ignores ids outside it.
        port->set_ch_callback(id, control);
        // Control and parameter go under the same id. `get_controller_midi_map` later reads the
        // parameter from the port's table to write the text.
        port->set_ch_cc(id, parameter);
    }
}

juce::String MIDIProcessor::get_controller_midi_map() const
{
    auto* port = get_port(control_port);
    if (port == nullptr)
        return {};

    juce::StringArray entries;
    // Visits only ids that have a parameter, in ascending order, giving text such as
    // "7:Volume,74:Cutoff".
    port->get_channel_controllers().for_each_set(
        [&](int id, Parameter* p) { entries.add(juce::String(id) + ":" + get_parameter_name(p)); });
    // With nothing bound this is an empty string, which `restore` treats as no map.
    return entries.joinIntoString(",");
}
} // namespace nep_midi
