// The host's saved state of a plug-in instance and the application element of the
// whole-application file.
#include "app/AudioApp_Base.h"

#include "app/AudioAppState.h"
#include "app/AudioProcessor_Base.h"
#include "app/Clock.h"
#include "app/Sequencer_Interface.h"
#include "app/UpdateCheck.h"
#include "midi/engine/MIDIPort.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameters.h"
#include "midi/patches/Preset.h"
#include "midi/patches/Presets.h"
#include "midi/sysex/SysexProcessor.h"
#include "midi/files/XmlInput.h"

namespace nep_audio_app
{
namespace
{
// Saves and restores the application's state as XML, in two forms. store() and restore() handle
// the whole-application element: settings, presets and the sequencer's part. getStateInformation()
// and setStateInformation() handle the state a host keeps in its project, through
// store_plugin_state() and restore_plugin_state(): the edited patch, port and channel, favourites
// and host controls. The patch read from a project stays in plugin_state, so load_plugin_state()
// can apply it again once reopen_check() has opened the MIDI ports. plugin_state_loaded records
// whether a patch has gone out to the synth.
constexpr const char* current_state_tag = "current_state";
constexpr const char* per_instance_tag = "per_instance";
constexpr const char* favourites_tag = "favourites";
constexpr const char* host_controls_tag = "host_controls";
constexpr const char* control_tag = "control";
constexpr const char* general_tag = "General";
constexpr const char* properties_tag = "Properties";
constexpr const char* property_tag = "Property";
// These two names serve both as attributes in the host's state and as keys in the settings.
// Changing one would orphan values in saved projects as well as in the settings.
constexpr const char* port_setting = "midi_port_0";
constexpr const char* channel_setting = "midi_ch_0";

// Settings the application writes itself, by exact key.
const char* const restorable_keys[] = {
    // MIDI engine
    "midi_ch",
    "midi_thru",
    "midi_in",
    "midi_sets_dirty",
    "midi_map_2",
    "send_pc_on_load",
    "send_state_on_pc",
    "local_off",
    "remote_mode",
    "pattern_play",
    "vst_note_out",
    "vst_cc_out",
    "dc_mode",
    "show_vals",
    "show_vals_above",
    "show_val",
    "session_preset",
    "ignore_session_patch",
    "bootloader_agreed",
    "skin",
    "default_skin_set",
    "track_pc",
    "track_pc_refresh",
    "auto_send",
    "bulk_fetch_interval",
    "bulk_upload_interval",
    "sysex_fetch_ms",
    "log_midi_ports",
    "log_port_scan",
    "route_midi_clock_out",
    "process_midi_routing",
    "enable_midi_routing",
    "edit_patch",
    "param_show_dirty",
    "confirm_init_rand",
    // application
    "plugin_load_at_startup",
    "plugin_writes_auto_save",
    "show_env",
    "show_env_controls",
    "animate_lfo",
    "show_macro_mod_map",
    "show_midi_monitor",
    "button_corner_size",
    "phone_mode",
    "tablet_perform",
    "skip_download",
    "last_version_downloaded",
    "zoom_",
    "zoom_vst3",
    "zoom_vst",
    "zoom_au",
    // parameter model
    "exclude_rand",
    "exclude_morph",
    "rand_sections",
    "morph_sections",
};

// Per-port settings: the prefix followed by a port number.
const char* const port_prefixes[] = { "midi_port_", "midi_ch_", "midi_filter_", "midi_chs_" };

// Numbered settings: the prefix followed by a slot number.
const char* const numbered_prefixes[] = { "custom_scale_", "tuning_" };

// Settings that never leave the ".properties" file: keys for the update service.
const char* const private_keys[] = { nep_app::UpdateService::version_key_setting,
                                     nep_app::UpdateService::download_key_setting };

// Accepts 1 to max_digits decimal digits and no sign or space. With a limit of 4, "0" and "0012"
// pass, while an empty text, "-1" and "12345" fail.
bool is_number(const juce::String& text, int max_digits)
{
    return text.isNotEmpty() && text.length() <= max_digits && text.containsOnly("0123456789");
}

// The match is exact and case-sensitive. store() uses it to leave these keys out of the file it
// writes.
bool is_private(const juce::String& key)
{
    for (auto* k : private_keys)
        if (key == k)
            return true;
    return false;
}

using nep_midi::xml_input::first_child;

/** The host parameters whose value a patch loaded into `temp` does not set: the performance
    controls, and the synth's settings that no patch holds. The host set them, and its project
    keeps them beside the patch. */
std::vector<nep_midi::Parameter*> host_controls(const nep_midi::Parameters& params,
                                                const nep_midi::Preset& temp)
{
    // The pointers are borrowed from params and keep the order of host_params. The set depends on
    // what `temp` loads, so restoring has to fill `temp` before asking for it.
    std::vector<nep_midi::Parameter*> found;
    for (auto* p : params.host_params)
        if (p != nullptr && p->host_param != nullptr && nep_midi::Parameters::takes_host_values(*p) &&
            !temp.loads(*p, 0, false))
            found.push_back(p);
    return found;
}

// Other wrapper types give false; a host using one gets a root element with nothing inside, and on
// restore its content is passed over.
bool is_plugin_build(juce::AudioProcessor::WrapperType type)
{
    return type == juce::AudioProcessor::wrapperType_VST || type == juce::AudioProcessor::wrapperType_VST3 ||
           type == juce::AudioProcessor::wrapperType_AudioUnit;
}
} // namespace

// Decides which keys restore() may write. store() saves each setting that is not private, but a
// key unknown here is ignored on the way back, so a new setting needs an entry in the lists above
// to survive a round trip.
bool AudioApp_Base::is_restorable_setting(const juce::String& key)
{
    for (auto* k : restorable_keys)
        if (key == k)
            return true;
    for (auto* prefix : port_prefixes)
        if (key.startsWith(prefix))
        {
            // The first matching prefix settles the answer. That works because no port prefix
            // begins another: "midi_chs_0" does not start with "midi_ch_".
            const auto rest = key.substring((int) strlen(prefix));
            // Exactly one digit below num_ports may follow. "midi_port_0" leaves "0" and passes;
            // "midi_port_" leaves nothing and "midi_port_10" leaves two characters, so both fail.
            return rest.length() == 1 && rest[0] >= '0' && rest[0] < '0' + nep_midi::MIDIProcessor::num_ports;
        }
    // "tuning_12" passes, while "tuning_" and "tuning_12345" fail the digit check.
    for (auto* prefix : numbered_prefixes)
        if (key.startsWith(prefix))
            return is_number(key.substring((int) strlen(prefix)), 4);
    // Section values: "_section:" section ":" slot, then optionally ":" and a parameter path.
    if (key.startsWith(AppState::section_key_prefix))
    {
        const auto fields =
            juce::StringArray::fromTokens(key.substring((int) strlen(AppState::section_key_prefix)), ":", {});
        // After the prefix, "3:0" and "3:0:name" both pass, but "3" lacks the slot and "3:x" has
        // no number there. Fields after the second are accepted unchecked.
        return fields.size() >= 2 && is_number(fields[0], 4) && is_number(fields[1], 4);
    }
    return false;
}

//==============================================================================
void AudioApp_Base::store(juce::XmlElement& e)
{
    // Written even when settings are left out, so the element's presence alone does not mean that
    // it holds any.
    auto* general = e.createNewChildElement(general_tag);
    if (include_settings)
        if (auto* props = get_main_properties())
        {
            auto* list = general->createNewChildElement(properties_tag);
            // getAllProperties() returns a reference to the live set. The lock keeps another
            // thread from changing it while keys and values are paired by index.
            const juce::ScopedLock lock(props->getLock());
            const auto& all = props->getAllProperties();
            for (int k = 0; k < all.size(); ++k)
            {
                const auto& key = all.getAllKeys()[k];
                if (is_private(key))
                    continue;
                auto* property = list->createNewChildElement(property_tag);
                property->setAttribute("name", key);
                property->setAttribute("val", all.getAllValues()[k]);
            }
        }

    // restore() tests the same condition, so presets are written and read under the same rule.
    if (!ext_app && presets != nullptr)
        presets->store(e);
    // The main window stores its state here once it exists.
    if (get_switch("has_seq"))
        if (auto* seq = get_seq())
            seq->store(e);
}

void AudioApp_Base::restore(const juce::XmlElement& e)
{
    // A missing element skips the settings only; presets and the sequencer are still restored
    // below.
    const auto* general = first_child(e, general_tag);
    if (general != nullptr && include_settings_on_load && app_state != nullptr)
    {
        if (const auto* list = first_child(*general, properties_tag))
        {
            // Counts accepted settings, so a file with none of them causes no save. When there are
            // some, they are saved once after the loop and not one by one.
            int set = 0;
            for (auto* property : list->getChildIterator())
            {
                if (!property->getTagName().equalsIgnoreCase(property_tag))
                    continue;
                const auto key = property->getStringAttribute("name");
                // Only what the application writes itself; anything else in a file is ignored.
                if (!is_restorable_setting(key))
                    continue;
                app_state->set_setting(key, property->getStringAttribute("val"), false);
                ++set;
            }
            if (set > 0)
            {
                // Settings changed: a use of the plug-in.
                release_home_writes();
                app_state->save_settings(true);
            }
        }
    }

    if (!ext_app && presets != nullptr)
        presets->restore(e);
    // The main window restores its state here once it exists.
    if (get_switch("has_seq"))
        if (auto* seq = get_seq())
            seq->restore(e);
}

//==============================================================================
bool AudioApp_Base::store_plugin_state(juce::XmlElement& root)
{
    // Checked before anything is added, so a false return leaves `root` as it was.
    auto* engine = get_midi_processor();
    if (presets == nullptr || engine == nullptr)
        return false;

    // Without a temp preset the patch and the host controls are left out, but the port, channel
    // and favourites are still written.
    if (auto* temp = presets->get_temp_preset(0))
    {
        // The parameters' values are the patch being edited, whether or not an editor shows
        // them: a host saves its project with the editor closed as often as open.
        temp->get_data().vals.clear();
        // Both value maps are emptied before save_gui() collects the parameters, so no value from
        // an earlier patch can end up in the project.
        temp->get_data().text_vals.clear();
        temp->set_name({}, false);
        temp->save_gui(0, false, true);
        // The main window adds its own state here once it exists.
        engine->add_monitor_message("store_plugin_state: preset: " + juce::String(get_current_preset()) +
                                    ", " + temp->get_name(false, true));
        auto* current = root.createNewChildElement(current_state_tag);
        temp->store(*current);
        // Set after the preset has stored itself, so these values win over attributes of the same
        // name. load_plugin_state() reads back the name and the preset number.
        current->setAttribute("name", temp->get_name(false, true));
        current->setAttribute("current_preset", get_current_preset());
        current->setAttribute("version", presets->get_version());
    }

    auto* port = engine->get_port(nep_midi::MIDIProcessor::synth_port);
    auto* instance = root.createNewChildElement(per_instance_tag);
    instance->setAttribute("plugin_instance", plugin_instance);
    // With no synth port this writes an empty name and channel -1, which restore_plugin_state()
    // takes as "none".
    instance->setAttribute(port_setting, port != nullptr ? port->get_user_port() : juce::String());
    instance->setAttribute(channel_setting, port != nullptr ? port->get_default_channel() : -1);

    auto* favs = root.createNewChildElement(favourites_tag);
    if (plugin_favourites != nullptr)
        plugin_favourites->store(*favs);

    // This has to follow the refill of the temp preset above, because host_controls() asks that
    // preset which parameters it loads.
    if (auto* temp = presets->get_temp_preset(0); temp != nullptr && params != nullptr)
    {
        auto* controls = root.createNewChildElement(host_controls_tag);
        for (auto* p : host_controls(*params, *temp))
        {
            auto* control = controls->createNewChildElement(control_tag);
            // The display name is the only link back to the parameter. Renaming one makes
            // restore_host_controls() skip its value in older projects.
            control->setAttribute("name", p->display_name);
            control->setAttribute("val", p->get_current_val());
        }
    }
    return true;
}

// Puts saved values back on parameters that the patch does not set. Entries that do not fit are
// skipped one at a time, so a bad one does not stop the rest.
void AudioApp_Base::restore_host_controls(const juce::XmlElement& controls)
{
    auto* temp = presets != nullptr ? presets->get_temp_preset(0) : nullptr;
    if (params == nullptr || temp == nullptr)
        return;
    // Holds only the parameters host_controls() picks now, so a saved entry cannot override a
    // value that the patch provides. If two share a display name, emplace() keeps the first.
    std::map<juce::String, nep_midi::Parameter*> by_name;
    for (auto* p : host_controls(*params, *temp))
        by_name.emplace(p->display_name, p);
    for (auto* control : controls.getChildIterator())
    {
        if (!control->getTagName().equalsIgnoreCase(control_tag))
            continue;
        const auto it = by_name.find(control->getStringAttribute("name"));
        // The attribute must be present, because getIntAttribute() returns 0 for a missing one and
        // 0 may well be a valid value.
        if (it == by_name.end() || !control->hasAttribute("val"))
            continue;
        auto& p = *it->second;
        const int value = control->getIntAttribute("val");
        // Values out of range are dropped, not clamped. With a range of 0 to 127, 127 is set and
        // 200 leaves the parameter as it was.
        if (value < p.min || value > p.max)
            continue;
        // The position comes back and nothing is sent: what reaches the synth is the patch.
        p.set_val(value);
        p.set_awaiting_update(true, false);
        params->restore_host_value(p, value);
    }
}

// Each section is optional and is handled on its own, but their order matters: the patch comes
// first and the host controls last. The unnamed third argument is ignored.
bool AudioApp_Base::restore_plugin_state(const juce::XmlElement& root, bool load_current_patch, bool)
{
    auto* engine = get_midi_processor();
    // The engine may be missing; messages are then dropped and the settings, favourites and
    // parameters are still handled.
    auto monitor = [engine](const juce::String& text) {
        if (engine != nullptr)
            engine->add_monitor_message(text);
    };
    monitor("Restore DAW state: " + juce::String(load_current_patch ? "1" : "0"));

    // The host's project holds the sound: it comes back into the parameters either way (a host
    // restores them from this state alone). The setting says whether it also goes to the synth.
    if (const auto* current = first_child(root, current_state_tag))
    {
        // A copy is needed because the caller's tree goes away when setStateInformation() returns,
        // while reopen_check() may need the patch after that.
        plugin_state = std::make_unique<juce::XmlElement>(*current);
        load_plugin_state(load_current_patch);
    }

    if (const auto* instance = first_child(root, per_instance_tag))
    {
        app_state->set_setting(port_setting, instance->getStringAttribute(port_setting), true);
        // A missing attribute reads as empty text, which getIntValue() turns into 0, and the check
        // below refuses 0. "10" reaches both the setting and the port, "-1" the setting only, and
        // "17" neither.
        const int channel = instance->getStringAttribute(channel_setting).getIntValue();
        // A channel that is absent or no MIDI channel (a host state is outside input) changes
        // nothing; -1 (none) reaches the settings only.
        const bool valid = channel == -1 || (channel >= 1 && channel <= 16);
        if (valid)
            app_state->set_setting(channel_setting, channel, true);
        if (engine != nullptr)
        {
            if (valid && channel != -1)
                if (auto* port = engine->get_port(nep_midi::MIDIProcessor::synth_port))
                    port->set_default_channel(channel);
            // Comes after the channel has been set, so whoever reacts sees the new one. It is
            // called even when the channel was refused.
            engine->notify_state_changed();
        }
        // The instance number is only reported; this object keeps its own.
        monitor("restore_plugin_state: per_instance: " +
                juce::String(instance->getStringAttribute("plugin_instance").getIntValue()) +
                ", midi_port_0: " + app_state->get_setting(port_setting, juce::String(), false) +
                ", midi_ch_0: " + juce::String(channel));
    }

    if (const auto* favs = first_child(root, favourites_tag))
        if (plugin_favourites != nullptr)
            plugin_favourites->restore(*favs);

    // Runs after load_plugin_state(), so the choice of controls is made against the patch just
    // restored and not the one before it.
    if (const auto* controls = first_child(root, host_controls_tag))
        restore_host_controls(*controls);

    // Tells whether a patch has been sent, not whether the XML was good. When sending was not
    // asked for, this is the result of an earlier send.
    return plugin_state_loaded;
}

// Applies the patch in plugin_state to the temp preset and the parameters and, if asked, sends it
// to the synth. True means that the patch was handed over for sending, now or earlier; with `send`
// false the parameters are updated but the result is false.
bool AudioApp_Base::load_plugin_state(bool send)
{
    if (send && plugin_state_loaded)
        return true;
    auto* engine = get_midi_processor();
    auto* sysex = engine != nullptr ? engine->get_sysex_processor() : nullptr;
    // The whole-patch image: part 1, instance 0.
    if (sysex == nullptr || sysex->get_sysex_info(1, 0) == nullptr)
        return false;
    // The last check that can fail. Up to here nothing has been changed, so an early false leaves
    // the preset number, the preset and the parameters alone.
    auto* temp = presets != nullptr ? presets->get_temp_preset(0) : nullptr;
    if (temp == nullptr)
        return false;

    // Stands in when no host state was kept: it has no attributes, so the current preset number
    // and the name are not set from it. It must be a named local because `saved` may refer to it
    // until the end.
    const juce::XmlElement empty(current_state_tag);
    const auto& saved = plugin_state != nullptr ? *plugin_state : empty;
    // -1 only shows up in the monitor message; without the attribute the current preset is not
    // touched.
    int number = -1;
    if (saved.hasAttribute("current_preset"))
    {
        number = saved.getStringAttribute("current_preset").getIntValue();
        set_current_preset(number);
    }
    if (params != nullptr)
    {
        // Selects the same part 1, instance 0 that was looked up above and is sent below.
        params->get_engine_state().current_part = 1;
        params->get_engine_state().current_instance = 0;
    }

    temp->restore(saved);
    const auto name = saved.getStringAttribute("name");
    // Set after restore() so that the saved name has the last word. An empty name leaves the one
    // restore() produced.
    if (name.isNotEmpty())
        temp->set_name(name, false);
    engine->add_monitor_message("load_plugin_state: " + juce::String(number) + ", " +
                                temp->get_name(false, true));
    // Must come after restore() and before get_sysex_buf() is read, so that the bytes sent belong
    // to this patch.
    temp->to_sysex(false, false);

    bool result = false;
    auto* port = engine->get_port(nep_midi::MIDIProcessor::synth_port);
    // A missing port is treated like a closed one: the message is logged and the result stays
    // false, but the parameters below are still updated.
    if (send && port != nullptr && port->is_output_open())
    {
        sysex->send_sysex_buf(1, 0, temp->get_sysex_buf().get_data(), -1);
        result = true;
    }
    else if (send)
    {
        engine->add_monitor_message("load_plugin_state: Not sending MIDI as output port not open", true,
                                    true);
    }

    nep_midi::Preset::LoadGUIOptions options;
    options.update_now = true;
    temp->load_gui(options, false);
    // Follows load_gui(), so the host is told about the restored values and not the old ones.
    if (params != nullptr)
        params->update_host(false, -1);

    loaded_preset_name = name;
    // Stored only when sending was asked for; otherwise the false result of a parameters-only load
    // would wipe out an earlier success. A failed send leaves it false, so a later call can try
    // again.
    if (send)
        plugin_state_loaded = result;
    return result;
}

//==============================================================================
void AudioProcessor_Base::getStateInformation(juce::MemoryBlock& dest)
{
    if (wrapperType == wrapperType_Standalone || app == nullptr || app->get_app_state() == nullptr)
        return;

    // The root tag is the application's name, which setStateInformation() checks before it accepts
    // a state.
    juce::XmlElement root(app->get_app_state()->get_app_name());
    if (is_plugin_build(wrapperType))
        app->store_plugin_state(root);

    // JUCE's default text format: declaration, lines wrapped at 60, "\r\n" line ends.
    juce::MemoryOutputStream out;
    root.writeTo(out);
    // Appends to `dest` without a closing zero byte, so the reader has to rely on the size.
    dest.append(out.getData(), out.getDataSize());
}

void AudioProcessor_Base::setStateInformation(const void* data, int size)
{
    if (wrapperType == wrapperType_Standalone || app == nullptr || app->get_app_state() == nullptr ||
        data == nullptr || size <= 0)
        return;
    const auto* bytes = static_cast<const char*>(data);
    // A cheap test that turns away binary data before parsing. Text with a space or byte-order
    // mark before the first tag is refused too.
    if (bytes[0] != '<')
        return;

    // The text ends at the first zero byte or at `size`, whichever comes first. A 100-byte block
    // with a zero at index 80 gives 80 bytes; one without a zero gives all 100 and is not read
    // past its end.
    int length = 0;
    while (length < size && bytes[length] != 0)
        ++length;
    const auto root = nep_midi::xml_input::parse(bytes, (size_t) length).root;
    if (root == nullptr || !root->getTagName().equalsIgnoreCase(app->get_app_state()->get_app_name()))
        return;

    // A project that holds the plug-in is a use of it.
    app->release_home_writes();
    // Off unless the user has set it: the patch then returns to the parameters, and this call does
    // not send it to the synth.
    const bool load = app->get_app_state()->get_setting_bool("plugin_load_at_startup", false);
    if (is_plugin_build(wrapperType))
    {
        const bool ok = app->restore_plugin_state(*root, load, true);
        state_listeners.call([ok](Listener& l) { l.plugin_state_restored(ok); });
    }

    // The object may be destroyed before the delay is over. The weak pointer does not keep it
    // alive, and the callback touches `this` only after the lock succeeds, so alive_token must not
    // outlive the processor.
    std::weak_ptr<int> token = alive_token;
    nep_app::Clock::get().call_after(reopen_check_delay_ms, [this, token] {
        if (token.lock() != nullptr)
            reopen_check();
    });
}

// Runs some time after a restore and gives the MIDI ports one more chance to open, then applies
// the kept patch again.
void AudioProcessor_Base::reopen_check()
{
    auto* engine = app != nullptr ? app->get_midi_processor() : nullptr;
    if (engine == nullptr)
        return;
    // Both directions must be open to stop here. A port with only its input or only its output
    // open counts as closed, and so does a missing one.
    if (auto* port = engine->get_port(nep_midi::MIDIProcessor::synth_port))
        if (port->is_input_open() && port->is_output_open())
            return;

    engine->add_monitor_message("Attempting to reopen MIDI ports");
    // If opening fails, the listeners hear nothing more and no further attempt is scheduled here.
    if (!app->open_initial_midi())
        return;
    if (is_plugin_build(wrapperType))
    {
        const bool ok = app->load_plugin_state();
        // Listeners can thus be called twice for one restore: first with the result in
        // setStateInformation(), then with the one after reopening.
        state_listeners.call([ok](Listener& l) { l.plugin_state_restored(ok); });
    }
}
} // namespace nep_audio_app
