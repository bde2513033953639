// The settings page's MIDI ports: the two device selectors, opening what the user picks, the
// status line and selector colours, and reading the page back from the settings.
#include "gui/setup/Setup.h"

#include "app/AppState.h"
#include "app/AudioAppState.h"
#include "app/AudioApp_Interface.h"
#include "app/Dialogs.h"
#include "gui/main/MainGUI_Base.h"
#include "midi/params/OSCOutput.h"

namespace nep_gui
{
namespace
{
// Shared by both device selectors. Only the cell width differs: 100 when a list is filled, 150
// when `midi_port_opened` rebuilds the controller's list.
SelectionComponent::Options device_grid_options(int item_width)
{
    SelectionComponent::Options o;
    o.item_width = item_width;
    o.item_height = 25;
    o.h_gap = 2;
    o.v_gap = 1;
    o.h_margin = 5;
    o.v_margin = 5;
    o.auto_width = false;
    return o;
}

int device_grid_rows()
{
    return nep_app::AppState::m_phone ? 10 : 5;
}
} // namespace

// Statuses 1, 2, 3 and 5 share one text, so the selector's colour is what tells them apart (2 and
// 3 look the same). Only status 0 colours the status line; numbers not listed, such as the 15 sent
// for an out-of-range status, show as "Unknown".
Setup::Status_Look Setup::get_status_look(int status)
{
    const juce::Colour line(0xff202020);
    const juce::String failed = "Failed to open MIDI input/output";
    switch (status)
    {
    case 0:
        return { "Connected", juce::Colour(0xff204020), juce::Colour(0xff204020) };
    case 1:
        return { failed, juce::Colours::black, line };
    case 2:
    case 3:
        return { failed, juce::Colour(0xffff0000), line };
    case 4:
        return { "Handshake failed", juce::Colour(0xff800080), line };
    case 5:
        return { failed, juce::Colour(0xff0000ff), line };
    case 6:
        return { "Sending handshake", juce::Colour(0xffb8860b), line };
    case 7:
        return { "Please select synth MIDI port in Synth MIDI - Control Surface MIDI port is for a MIDI "
                 "controller, e.g. a MIDI controller",
                 juce::Colours::black, line };
    default:
        return { "Unknown", juce::Colours::black, line };
    }
}

// A child component is clipped to its parent, so a device grid placed in the main window can reach
// beyond this page. Without a main window the page itself is the host, so the result is not null.
juce::Component* Setup::grid_host()
{
    if (auto* main = get_main_gui())
        return main;
    return this;
}

//==============================================================================================
// Filling the selectors

void Setup::get_midi_outputs()
{
    // Fills the synth selector with device names. `select_midi` by index uses the position in this
    // list directly as the device row for the synth port, so the names must keep the device list's
    // order, with nothing left out.
    attach_listeners();
    auto* p = port(synth_port);
    output_names.clearQuick();
    if (p != nullptr)
        for (auto& d : p->get_device_list())
            output_names.add(d.name);
    // The selector is never left without a row, even with no port or no devices.
    if (output_names.isEmpty())
        output_names.add(nep_midi::MIDIPort::none_name);

    auto* host = grid_host();
    if (host != nullptr)
    {
        auto& grid = synth_port_combo.grid_component();
        // The method can run again with the grid already on a host, so it is taken off the old one
        // first. `addChildComponent` then adds it without making it visible.
        if (auto* old = grid.getParentComponent())
            old->removeChildComponent(&grid);
        host->addChildComponent(grid);
    }
    synth_port_combo.grid_host = host;
    synth_port_combo.owner = this;
    synth_port_combo.init(4, device_grid_rows(), output_names, device_grid_options(100));

    juce::String shown = nep_midi::MIDIPort::none_name;
    // The device is named only while its input is open. A chosen but closed device shows as none.
    if (p != nullptr && p->is_input_open())
        if (auto* d = p->get_current_device(); d != nullptr && d->name.isNotEmpty())
            shown = d->name;
    // Silent, because this only shows what is already open; a notification would run the
    // selector's change handler as if the user had picked a device.
    synth_port_combo.setText(shown, juce::dontSendNotification);
}

void Setup::get_midi_inputs()
{
    attach_listeners();
    // This list holds input names rather than device names, so the selector's text further down
    // comes from the engine's input for the port, not from the current device.
    auto* p = port(control_port);
    auto names = p != nullptr ? p->get_in_devices(true) : juce::StringArray();
    if (names.isEmpty())
        names.add(nep_midi::MIDIPort::none_name);

    auto* host = grid_host();
    if (host != nullptr)
    {
        auto& grid = control_port_combo.grid_component();
        if (auto* old = grid.getParentComponent())
            old->removeChildComponent(&grid);
        host->addChildComponent(grid);
    }
    control_port_combo.grid_host = host;
    control_port_combo.owner = this;
    control_port_combo.init(4, device_grid_rows(), names, device_grid_options(100));

    auto* e = engine();
    control_port_combo.setText(e != nullptr ? e->get_input(control_port) : juce::String(nep_midi::MIDIPort::none_name),
                               juce::dontSendNotification);
}

//==============================================================================================
// Opening what the user picks

bool Setup::select_midi(int port_index, int index, const juce::String& name, bool input_only, bool& changed)
{
    // Returns true if the wanted device is open at the end, including when it already was.
    // `changed` tells whether the old connection was closed, so it is also true after a failed
    // attempt.
    changed = false;
    auto* e = engine();
    auto* p = port(port_index);
    if (e == nullptr || p == nullptr)
        return false;

    const auto open_input = e->get_input(port_index);
    const auto* current = p->get_current_device();
    // Tested before anything is closed, so picking the open device again does not interrupt it.
    // Both names are compared because the synth's list shows device names and the controller's
    // shows input names.
    if (name.isEmpty() || name == open_input ||
        (current != nullptr && p->is_input_open() && name == current->name))
        return true;

    // The control-surface list leaves out inputs other ports hold, so its positions are not the
    // device list's: the row is found by its input's name.
    int row = index;
    if (port_index != synth_port)
    {
        row = 0;
        auto& devices = p->get_device_list();
        for (size_t i = 0; i < devices.size(); ++i)
            if (devices[i].in_name == name || devices[i].name == name)
            {
                row = name == nep_midi::MIDIPort::none_name ? 0 : (int) i;
                break;
            }
        // Row 0 is kept for the none entry, so a real name still at 0 was not found. With 5
        // devices the row becomes 5, one past the last.
        if (row == 0 && name != nep_midi::MIDIPort::none_name)
            row = (int) devices.size(); // gone from the list: fails below
    }

    // From here on the old connection is given up. It is not reopened if the new device fails.
    changed = true;
    e->close_in(port_index, true);
    e->close_out(port_index, true);

    const bool in_ok = e->open_in(port_index, row);
    // Starting from `input_only` makes a port without output count as fine on that side. The
    // output is tried only once the input is open, since one without the other is treated as a
    // failure.
    bool out_ok = input_only;
    if (!input_only && in_ok)
        out_ok = e->open_out(port_index, row);

    if (in_ok && out_ok)
    {
        // Stored only after success, so a failed pick does not replace the choice recorded
        // earlier.
        p->set_user_port(name);
        return true;
    }

    auto* s = state();
    const auto synth_name = s != nullptr ? s->get_short_app_display_name(false) : juce::String();
    juce::String message;
    // An output failure names the output. An input failure on an input-only port names the input;
    // on a two-way port it names both, because the output was then not tried and `out_ok` is still
    // false.
    if (in_ok && !out_ok)
        message = "Unable to open MIDI out: \n\n" + name;
    else if (!in_ok && out_ok)
        message = "Unable to open MIDI in: \n\n" + name;
    else
        message = "Unable to open MIDI in & MIDI out: \n\n" + name;
    nep_app::Dialogs::get().show_message(nep_app::Dialogs::Icon::warning, "Connect " + synth_name, message);

    // One side may have opened, so both are closed and the port is not left half connected.
    e->close_in(port_index, false);
    e->close_out(port_index, false);
    return false;
}

// The same steps for a caller that has only a name: the engine looks the device up, and no row is
// worked out here. The test for an unchanged device compares the open input's name only.
bool Setup::select_midi(int port_index, const juce::String& name, bool input_only, bool& changed)
{
    changed = false;
    auto* e = engine();
    auto* p = port(port_index);
    if (e == nullptr || p == nullptr)
        return false;
    if (name.isEmpty() || name == e->get_input(port_index))
        return true;

    changed = true;
    e->close_in(port_index, true);
    e->close_out(port_index, true);
    // Choosing none is a success: the closing above was all there was to do, and the choice is
    // recorded like any other.
    if (name == nep_midi::MIDIPort::none_name)
    {
        p->set_user_port(name);
        return true;
    }
    const bool in_ok = e->open_in(port_index, name, false);
    bool out_ok = input_only;
    if (!input_only && in_ok)
        out_ok = e->open_out(port_index, name, false);
    if (in_ok && out_ok)
    {
        p->set_user_port(name);
        return true;
    }

    // Reached only after a failed open. The three messages follow the same cases as in the
    // overload by index.
    auto* s = state();
    const auto synth_name = s != nullptr ? s->get_short_app_display_name(false) : juce::String();
    const juce::String message = in_ok && !out_ok   ? "Unable to open MIDI out: \n\n" + name
                                 : !in_ok && out_ok ? "Unable to open MIDI in: \n\n" + name
                                                    : "Unable to open MIDI in & MIDI out: \n\n" + name;
    nep_app::Dialogs::get().show_message(nep_app::Dialogs::Icon::warning, "Connect " + synth_name, message);
    e->close_in(port_index, true);
    e->close_out(port_index, true);
    return false;
}

//==============================================================================================
// Status

void Setup::set_midi_status(int port_index, int status)
{
    // Both status paths, direct and by command message, are meant to end here, on the message
    // thread, since it changes components.
    auto* s = state();
    // In screenshot mode the synth port is shown as connected to the first known device, whatever
    // its real status. This comes before the look is chosen, so text, colours and the main window
    // agree.
    if (s != nullptr && s->get_switch("do_screenshots") && port_index == synth_port)
    {
        juce::String first;
        if (auto* audio_state = dynamic_cast<nep_audio_app::AppState*>(s))
            first = audio_state->get_device_port_names()[0];
        synth_port_combo.setText(first, juce::dontSendNotification);
        status = 0;
    }

    const auto look = get_status_look(status);
    if (look.text.isNotEmpty())
        set_status(port_index, look.text);

    // The status text is passed on for any port, but only the synth port colours the status line
    // and tells the main window about the connection. The control surface changes no more than its
    // own selector.
    if (port_index == synth_port)
    {
        synth_port_combo.setColour(juce::ComboBox::backgroundColourId, look.selector);
        if (auto* main = get_main_gui())
            main->set_midi_connected(status == 0);
        status_label.setColour(juce::Label::backgroundColourId, look.status_line);
        status_label.repaint();
    }
    else if (port_index == control_port)
        control_port_combo.setColour(juce::ComboBox::backgroundColourId, look.selector);
}

void Setup::midi_port_status_update(nep_midi::MIDIPort* p, nep_midi::MIDIPort::MIDIStatus status)
{
    if (p == nullptr)
        return;
    // A status beyond the command id's four bits shows as unknown.
    const int s = (int) status >= 0 && (int) status < 16 ? (int) status : 15;
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        set_midi_status(p->get_index(), s);
    else
        postCommandMessage(p->get_index() * 16 + s);
}

// Unlike a status, a report from another thread is dropped here and not passed on. The synth
// selector follows its port's output, the control selector its port's input; the other two
// combinations change nothing.
void Setup::midi_port_opened(nep_midi::MIDIPort* p, const juce::String& name, const juce::String& device,
                             bool input)
{
    if (p == nullptr || !juce::MessageManager::getInstance()->isThisTheMessageThread())
        return;
    if (p->get_index() == synth_port && !input)
        synth_port_combo.setText(device.isNotEmpty() ? device : name, juce::dontSendNotification);
    else if (p->get_index() == control_port && input)
    {
        // The list is built again because opening an input can change which ones are on offer. The
        // text is set after that, so it names the input just opened.
        auto names = p->get_in_devices(true);
        if (names.isEmpty())
            names.add(nep_midi::MIDIPort::none_name);
        control_port_combo.init(4, device_grid_rows(), names, device_grid_options(150));
        control_port_combo.setText(name, juce::dontSendNotification);
    }
}

//==============================================================================================
// Reading the page back

void Setup::midi_processor_state_changed(nep_midi::MIDIProcessor* processor)
{
    // Off the message thread the work is posted instead. The safe pointer covers a page deleted
    // before the call runs, and null is passed so that the engine is looked up afresh rather than
    // kept as a pointer that may no longer be valid.
    if (!juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        juce::Component::SafePointer<Setup> safe(this);
        juce::MessageManager::callAsync([safe] {
            if (safe != nullptr)
                safe->midi_processor_state_changed(nullptr);
        });
        return;
    }
    auto* e = processor != nullptr ? processor : engine();
    auto* s = state();
    if (e == nullptr || s == nullptr)
        return;
    auto& settings = e->get_settings();

    // A stored setting wins over the engine's value. Callers ask for a notification when nothing
    // is stored, so that a change taken from the engine runs the same handler as a click.
    auto toggle = [s](juce::ToggleButton& b, const char* key, bool engine_value, bool notify) {
        const bool on = s->has_setting(key) ? s->get_setting_bool(key, false) : engine_value;
        b.setToggleState(on, notify ? juce::sendNotificationSync : juce::dontSendNotification);
    };
    auto combo = [s](juce::ComboBox& c, const char* key, int engine_value, bool notify) {
        const int index = s->has_setting(key) ? s->get_setting_int(key, 0) : engine_value;
        c.setSelectedItemIndex(index, notify ? juce::sendNotificationSync : juce::dontSendNotification);
    };

    // These three are shown silently in either case: the engine's value is only a fallback for the
    // display.
    toggle(midi_thru_toggle, "midi_thru", settings.midi_thru.load(), false);
    toggle(midi_in_toggle, "midi_in", settings.midi_in.load(), false);
    toggle(midi_sets_dirty_toggle, "midi_sets_dirty", settings.midi_sets_dirty.load(), false);
    combo(double_click_combo, "dc_mode", settings.dc_mode, !s->has_setting("dc_mode"));
    combo(remote_mode_combo, "remote_mode", settings.remote_mode, !s->has_setting("remote_mode"));
    toggle(show_vals_toggle, "show_vals", e->is_show_vals(), !s->has_setting("show_vals"));
    toggle(show_vals_above_toggle, "show_vals_above", e->is_show_vals_above(), !s->has_setting("show_vals_above"));
    toggle(show_val_toggle, "show_val", e->is_show_val(), !s->has_setting("show_val"));

    // The single channel selector is filled when there are no part selectors or no channels stored
    // for them. The stored channel counts from 1 and the selector from 0, so a stored 5 selects
    // index 4.
    if (part_channel_combos.isEmpty() || !s->has_setting("midi_chs_0"))
    {
        if (s->has_setting("midi_ch_0"))
            midi_ch_combo.setSelectedItemIndex(s->get_setting_int("midi_ch_0", 1) - 1, juce::dontSendNotification);
        else if (options.part_channels)
            if (auto* p = port(synth_port))
            {
                // The port's channel counts from 0, so 4 becomes 5 and then index 4 again. An
                // unset channel of -1 becomes 0, and the limit turns the resulting -1 into index
                // 0.
                const int ch = p->get_channel(0) + 1;
                midi_ch_combo.setSelectedItemIndex(juce::jmax(0, ch - 1), juce::dontSendNotification);
            }
    }
    if (auto* p = port(synth_port))
        for (int i = 0; i < part_channel_combos.size(); ++i)
        {
            const int stored = p->get_channel(i);
            // A part without a channel of its own falls back to its position, so the third part
            // selects index 2.
            part_channel_combos[i]->setSelectedItemIndex(stored >= 0 ? stored : i, juce::dontSendNotification);
        }
    toggle(track_pc_toggle, "track_pc", settings.track_pc.load(), false);

    auto* osc = e->get_osc_output();
    osc_enable_toggle.setToggleState(osc != nullptr && osc->values_on, juce::dontSendNotification);
    // The switch is the reverse of the port's filter: showing all MIDI means not filtering.
    if (auto* p = port(synth_port))
        show_all_midi_toggle.setToggleState(!p->is_use_filter(), juce::dontSendNotification);
    // Notifies even when it comes from the engine's settings, so that a skin differing from the
    // one selected is applied at once.
    skin_combo.setSelectedItemIndex(settings.skin, juce::sendNotificationSync);

    track_pc_refresh_toggle.setToggleState(s->get_setting_bool("track_pc_refresh", false), juce::dontSendNotification);
    sync_editor_toggle.setToggleState(s->get_setting_bool("sync_editor_on_upload", true), juce::dontSendNotification);
    sync_editor_toggle.setVisible(options.show_sync_editor);
    load_at_startup_toggle.setToggleState(s->get_setting_bool("plugin_load_at_startup", false),
                                          juce::dontSendNotification);
    write_global_toggle.setToggleState(s->get_setting_bool("plugin_writes_auto_save", true),
                                       juce::dontSendNotification);
    // Refills the control surface's list as well, since its choice matters only in editions with
    // MIDI learn.
    if (s->get_switch("has_midi_learn"))
        get_midi_inputs();
}

// States are set silently, then visibility, and the layout is rebuilt last. Without an application
// state nothing is touched, the layout included.
void Setup::show_stored_switches(bool main_auto_upload, bool main_auto_send)
{
    auto* s = state();
    if (s == nullptr)
        return;
    auto stored = [s](juce::ToggleButton& b, const char* key, bool def) {
        b.setToggleState(s->get_setting_bool(key, def), juce::dontSendNotification);
    };
    stored(show_env_toggle, "show_env", true);
    stored(show_env_controls_toggle, "show_env_controls", true);
    stored(animate_lfo_toggle, "animate_lfo", false);
    stored(show_mapped_toggle, "show_macro_mod_map", true);
    stored(combine_macros_toggle, "combine_macros", false);
    stored(show_dirty_toggle, "param_show_dirty", false);
    stored(midi_monitor_toggle, "show_midi_monitor", false);
    stored(perform_toggle, "desktop_touch", false);
    stored(auto_upload_toggle, "auto_upload", false);
    stored(auto_send_toggle, "auto_send", false);
    stored(host_midi_toggle, "use_host_midi", false);
    // The states above are set without notification, so no click handler runs to colour this
    // switch; its red "on" text has to be set by hand.
    midi_monitor_toggle.setColour(juce::ToggleButton::textColourId,
                                  midi_monitor_toggle.getToggleState() ? juce::Colours::red : juce::Colours::white);

    show_env_toggle.setVisible(s->get_switch("has_envelope"));
    show_env_controls_toggle.setVisible(s->get_switch("has_envelope"));
    animate_lfo_toggle.setVisible(s->get_switch("has_lfo_display"));
    show_mapped_toggle.setVisible(s->get_switch("has_extended_macro_mod_map"));
    combine_macros_toggle.setVisible(s->get_switch("has_combine_macros"));
    for (auto* b : { &show_dirty_toggle, &midi_monitor_toggle, &perform_toggle })
        b->setVisible(true);
    // When m_beta_version is not 0 the switch stays visible and shows its state, but the user
    // cannot change it.
    midi_monitor_toggle.setEnabled(nep_app::AppState::m_beta_version == 0);
    auto_upload_toggle.setVisible(main_auto_upload && options.offer_auto_upload);
    auto_send_toggle.setVisible(main_auto_send && options.offer_auto_send);
    host_midi_toggle.setVisible(true);
    // Must come last: the desktop layout reads the visible flags of the auto-upload and auto-send
    // switches set just above.
    setup_flex(true);
}

void Setup::replay_engine_state(nep_midi::MIDIProcessor& e)
{
    // Registers only when the engine is a different one, so a repeated replay does not add the
    // page twice. The old listeners are removed before the pointer to their engine is overwritten.
    if (listened_engine != &e)
    {
        detach_listeners();
        listened_engine = &e;
        e.add_listener(this);
    }
    midi_processor_state_changed(&e);
    nep_midi::MIDIPort::Listener& as_port_listener = *this;
    for (int i = 0; i < e.get_num_ports(); ++i)
    {
        auto* p = e.get_port(i);
        if (p == nullptr)
            continue;
        // The state update above can already have attached the page to the ports, through
        // `get_midi_inputs`. The check keeps a port from reporting everything twice.
        if (!listened_ports.contains(p))
        {
            p->add_listener(this);
            listened_ports.add(p);
        }
        const auto* d = p->get_current_device();
        const auto shown = d != nullptr ? d->name : juce::String();
        auto report = [&](bool input) {
            // One direction gives one of three results: an open side is reported as opened, a
            // closed side with a wanted name as failed, and a closed side with nothing wanted is
            // not reported.
            const bool open = d != nullptr && (input ? d->in_open : d->out_open);
            const auto& wanted = input ? p->get_wanted_input() : p->get_wanted_output();
            if (open)
                as_port_listener.midi_port_opened(p, input ? d->in_name : d->out_name, shown, input);
            else if (wanted.isNotEmpty())
                as_port_listener.midi_port_open_failed(p, wanted, shown, input);
        };
        report(true);
        report(false);
        // Sent after both directions, so the port's present status is the last thing shown for it.
        as_port_listener.midi_port_status_update(p, p->get_status());
    }
}
} // namespace nep_gui
