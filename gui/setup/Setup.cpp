/*
 * Builds the settings page and turns what the user does on it into changes of the MIDI engine, the
 * stored settings and the main window. The JUCE callbacks find the control by comparing its
 * address, then act on objects looked up afresh, which may be null. Changes are kept in two ways:
 * set_setting stores a value under a key, while values held by the engine or its ports are changed
 * there and followed by save_settings. The constructor sets up the controls without notifications
 * and ends by attaching to the engine and ports; the destructor detaches from those same recorded
 * objects.
 */
#include "gui/setup/Setup.h"

#include "app/AppState.h"
#include "app/App_Interface.h"
#include "app/AudioAppState.h"
#include "app/AudioApp_Interface.h"
#include "app/Dialogs.h"
#include "gui/main/MainGUI_Base.h"
#include "midi/files/FileIO.h"
#include "midi/params/OSCOutput.h"
#include "midi/params/Parameters.h"

namespace nep_gui
{
namespace
{
const juce::Colour osc_field_background(0xff323232);

// White is the default text colour because paint fills the page with black on desktop. An empty
// tooltip leaves the switch without one.
void setup_switch(juce::ToggleButton& b, const juce::String& tooltip, juce::Colour text = juce::Colours::white)
{
    b.setTooltip(tooltip);
    b.setColour(juce::ToggleButton::textColourId, text);
}

void setup_combo(MultiCombo& c, const juce::String& caption, int label_w, int label_h)
{
    c.label_text = caption;
    c.set_has_label_top(true, label_w, label_h);
}
} // namespace

// The base class needs its title before any member function of this object may be called, so the
// name comes from the static application instance, with "Setup" when there is none.
Setup::Setup(nep_app::AudioApp_Interface* a, Options o)
    : UIComponent_Base(a, nep_app::AppState::m_p_instance != nullptr ? nep_app::AppState::m_p_instance->get_app_name()
                                                                    : juce::String("Setup")),
      options(std::move(o))
{
    // The base is complete by now, so state() can be called; app_name keeps its default if there
    // is no state.
    if (auto* s = state())
        app_name = s->get_app_name();

    // Children, in the order of the controls' table.
    for (auto* b : { &load_at_startup_toggle, &show_env_toggle, &show_env_controls_toggle, &animate_lfo_toggle,
                     &auto_upload_toggle, &auto_send_toggle, &write_global_toggle, &perform_toggle,
                     &track_pc_toggle, &track_pc_refresh_toggle, &sync_editor_toggle, &midi_thru_toggle,
                     &midi_in_toggle, &osc_enable_toggle, &show_vals_toggle, &show_val_toggle,
                     &show_vals_above_toggle, &fine_control_toggle, &show_all_midi_toggle,
                     &midi_sets_dirty_toggle, &host_midi_toggle, &show_mapped_toggle, &combine_macros_toggle,
                     &show_dirty_toggle, &midi_monitor_toggle })
    {
        // Every switch is made visible here; those that depend on the platform or the edition are
        // hidden again further down, so that hiding has to stay after this loop.
        addAndMakeVisible(*b);
        b->addListener(this);
    }
    for (auto* b : { &rescan_button, &load_all_button, &save_all_button, &user_guide_button, &osc_button,
                     &check_updates_button })
    {
        addAndMakeVisible(*b);
        b->addListener(this);
    }
    // Only the listener is set here. The button becomes a child, and so appears, at the end of the
    // constructor and only on touch devices.
    bluetooth_button.addListener(this);

    // Selectors.
    synth_port_combo.setTooltip("MIDI In/Out Port");
    setup_combo(synth_port_combo, "Synth MIDI", 200, 20);
    control_port_combo.setTooltip("Optional MIDI port for connecting a control surface, e.g. a MIDI controller");
    setup_combo(control_port_combo, "Control Surface MIDI", 200, 20);
    addAndMakeVisible(synth_port_combo);
    addAndMakeVisible(control_port_combo);

    SelectionComponent::Options grid;
    // The channel lists hold 1 to 16 in order, so item index plus one is the MIDI channel;
    // comboBoxChanged depends on that.
    if (options.part_channels)
    {
        part_channel_combos.clear();
        juce::StringArray channels;
        for (int ch = 1; ch <= 16; ++ch)
            channels.add(juce::String(ch));
        // The position of a combo in this array is its part number: comboBoxChanged passes that
        // index to set_channel, so the order must follow the parts.
        for (int i = 0; i < options.num_parts; ++i)
        {
            juce::String caption = options.part_names[i];
            // Parts without a name are numbered from zero: two unnamed parts become "Midi Ch0" and
            // "Midi Ch1", while a single one is just "Midi Ch".
            if (caption.isEmpty())
                caption = options.num_parts >= 2 ? "Midi Ch" + juce::String(i) : juce::String("Midi Ch");
            auto* c = part_channel_combos.add(new MultiCombo(caption));
            c->init(4, 4, channels, grid);
            setup_combo(*c, caption, 120, 20);
            c->setTooltip("MIDI Channel");
            c->setEnabled(options.part_channels_enabled);
            // Item id 0 means "nothing selected" in a JUCE combo box, so no channel is shown until
            // one is set.
            c->setSelectedId(0, juce::dontSendNotification);
            addAndMakeVisible(*c);
        }
        juce::StringArray ch_items;
        for (int ch = 1; ch <= 16; ++ch)
            ch_items.add(juce::String(ch));
        midi_ch_combo.init(4, 4, ch_items, grid);
        setup_combo(midi_ch_combo, "MIDI Ch", 120, 20);
        addAndMakeVisible(midi_ch_combo);
    }

    // The order of the items is part of the contract: the index is stored as remote_mode, and
    // comboBoxChanged treats index 2, "Remote", specially.
    remote_mode_combo.init(3, 1, { "Off", "Target", "Remote" }, grid);
    setup_combo(remote_mode_combo, "Remote Mode", 100, 15);
    // The item index is stored as dc_mode, so inserting or moving an entry would change what saved
    // settings mean.
    double_click_combo.init(4, 1, { "Off", "Zero/Centre", "Default", "Patch" }, grid);
    setup_combo(double_click_combo, "Double Click", 75, 15);
    // The item index goes to get_skin and into the engine's settings, so label "1" is skin index
    // 0.
    skin_combo.init(4, 2, { "1", "2", "3", "4", "5", "6", "7" }, grid);
    setup_combo(skin_combo, "Skin", 50, 15);
    for (auto* c : { &remote_mode_combo, &double_click_combo, &skin_combo })
        addAndMakeVisible(*c);
    // Without modes the selector is neither filled nor added to the page. Its choice is later
    // stored as text, so the wording of an entry matters but not its position.
    if (!options.modes.isEmpty())
    {
        mode_combo.init(options.modes.size(), 1, options.modes, grid);
        setup_combo(mode_combo, "Mode", 100, 15);
        addAndMakeVisible(mode_combo);
    }
    zoom_slider.setName("Zoom");
    zoom_slider.setTooltip("Zoom");
    zoom_slider.setRange(MainGUI_Base::min_zoom, MainGUI_Base::max_zoom, zoom_step);
    // The start value is set silently and before the listener is added, so opening the page does
    // not alter the zoom.
    zoom_slider.setValue(1.0, juce::dontSendNotification);
    zoom_slider.setTextBoxStyle(juce::Slider::TextBoxRight, false, 50, 20);
    zoom_slider.setColour(juce::Slider::textBoxTextColourId, juce::Colours::white);
    zoom_slider.addListener(this);
    addAndMakeVisible(zoom_slider);
    zoom_label.setColour(juce::Label::textColourId, juce::Colours::white);
    zoom_label.setJustificationType(juce::Justification::centredRight);
    addAndMakeVisible(zoom_label);

    plugin_mode_combo.init(4, 1, { "1", "2", "3", "4" }, grid);
    // Added as a child but left hidden, unlike the other selectors.
    addChildComponent(plugin_mode_combo);

    // Listeners are added once the lists are filled. mode_combo is included even if it has no
    // items, so the destructor can remove the same fixed set without a check.
    for (auto* c : { &synth_port_combo, &midi_ch_combo, &control_port_combo, &remote_mode_combo,
                     &double_click_combo, &skin_combo, &mode_combo, &plugin_mode_combo })
        c->addListener(this);
    for (auto* c : part_channel_combos)
        c->addListener(this);

    // Switches, buttons and labels.
    setup_switch(load_at_startup_toggle, {});
    setup_switch(show_env_toggle, "Show envelope display");
    setup_switch(show_env_controls_toggle, "Show envelope controls");
    setup_switch(animate_lfo_toggle, "Animate the LFO displays");
    setup_switch(auto_upload_toggle, "Auto upload patch to synth when storing");
    setup_switch(auto_send_toggle, "Auto send patch to synth");
    setup_switch(write_global_toggle, {});
    setup_switch(perform_toggle, "Show performance controls");
    setup_switch(track_pc_toggle, "Follow Program Change on synth");
    setup_switch(track_pc_refresh_toggle, "Refresh editor after Program Change on synth");
    setup_switch(sync_editor_toggle, "Update the editor's copy of a patch when it's uploaded to the synth");
    setup_switch(midi_thru_toggle, "Process MIDI from DAW", juce::Colours::azure);
    setup_switch(midi_in_toggle, "Process MIDI from Synth", juce::Colours::azure);
    setup_switch(osc_enable_toggle, {}, juce::Colours::azure);
    setup_switch(show_vals_toggle, "Show value of controls");
    show_vals_toggle.setButtonText("Show vals");
    setup_switch(show_val_toggle, "Show value moving control");
    show_val_toggle.setButtonText("Show val");
    setup_switch(show_vals_above_toggle, "Show value above control");
    show_vals_above_toggle.setButtonText("Show vals above control");
    setup_switch(fine_control_toggle, {});
    setup_switch(show_all_midi_toggle, "Show all MIDI devices - for use with MIDI hubs");
    show_all_midi_toggle.setColour(juce::ToggleButton::tickColourId, juce::Colours::red);
    setup_switch(midi_sets_dirty_toggle, "Incoming MIDI sets patch state to dirty");
    setup_switch(host_midi_toggle, "Use DAW Host MIDI connection", juce::Colours::azure);
    setup_switch(show_mapped_toggle, "Show macro/mod mappings");
    setup_switch(combine_macros_toggle, "Combine macross into single tab");
    setup_switch(show_dirty_toggle, "Show dirty parameters");
    setup_switch(midi_monitor_toggle, {});
    rescan_button.setTooltip("Rescan MIDI Ports");
    save_all_button.setColour(juce::TextButton::textColourOffId, juce::Colours::white);

    // The three OSC fields start hidden, because show_osc decides when they appear.
    for (auto* e : { &osc_host_editor, &osc_out_port_editor, &osc_in_port_editor })
    {
        e->setFont(juce::Font(12.0f));
        e->setColour(juce::TextEditor::textColourId, juce::Colours::white);
        e->setColour(juce::CaretComponent::caretColourId, juce::Colours::white);
        e->setColour(juce::TextEditor::backgroundColourId, osc_field_background);
        e->addListener(this);
        addChildComponent(*e);
    }
    osc_host_editor.setTooltip("OSC Target IP");
    osc_out_port_editor.setTooltip("OSC Target Port");
    osc_in_port_editor.setTooltip("OSC Receive Port");
    // Also records the shown_ strings, which apply_osc_field needs in order to tell an edited
    // field from an untouched one.
    fill_osc_fields();

    for (auto* l : { &version_label, &status_label })
    {
        l->setFont(juce::Font(juce::Font::getDefaultSansSerifFontName(), 20.0f, juce::Font::plain));
        l->setColour(juce::Label::textColourId, juce::Colours::white);
        addAndMakeVisible(*l);
    }
    // Phones and tablets count as touch devices; this decides the status font and which of the
    // platform controls below stay visible.
    const bool touch = nep_app::AppState::m_phone || nep_app::AppState::m_tablet;
    if (touch)
        status_label.setFont(juce::Font(juce::Font::getDefaultSansSerifFontName(), 25.0f, juce::Font::plain));
    status_label.setColour(juce::Label::backgroundColourId, juce::Colour(0xff202020));

    // Initial states.
    midi_in_toggle.setToggleState(true, juce::dontSendNotification);
    midi_thru_toggle.setToggleState(true, juce::dontSendNotification);
    osc_enable_toggle.setToggleState(false, juce::dontSendNotification);
    show_all_midi_toggle.setToggleState(false, juce::dontSendNotification);

    auto* s = state();
    // With no application state, OSC is treated as not offered and both of its controls are
    // hidden.
    if (s == nullptr || !s->get_switch("has_osc"))
    {
        osc_button.setVisible(false);
        osc_enable_toggle.setVisible(false);
    }
    // The two platforms each lose one control: touch devices the button that opens the OSC fields,
    // desktops the fine control switch.
    if (touch)
        osc_button.setVisible(false);
    else
        fine_control_toggle.setVisible(false);

    // The button must hold an on/off state, since buttonClicked passes that state to show_osc to
    // open or close the fields.
    osc_button.setClickingTogglesState(true);
    // Puts the page in its normal state, with the OSC fields hidden and the three MIDI switches
    // that share the toggle with them visible.
    show_osc(false);
    // Selects the first skin for display only; without a notification, comboBoxChanged does not
    // run and no skin is applied.
    skin_combo.setSelectedItemIndex(0, juce::dontSendNotification);

    if (!nep_app::AppState::m_tablet)
        midi_sets_dirty_toggle.setButtonText("MIDI Dirty");
#if !JUCE_LINUX
    // Bluetooth MIDI pairing is offered where the system has it.
    if (touch)
        addAndMakeVisible(bluetooth_button);
#endif

    // Shown by the main window's set-up when the edition has them.
    for (auto* b : { &show_env_toggle, &show_env_controls_toggle, &animate_lfo_toggle, &show_mapped_toggle,
                     &combine_macros_toggle, &show_dirty_toggle, &midi_monitor_toggle, &perform_toggle,
                     &auto_upload_toggle, &auto_send_toggle })
        b->setVisible(false);

    // Comes last, so that callbacks from the engine or ports meet a finished page. It does nothing
    // while there is no engine.
    attach_listeners();
}

// The engine and ports hold a pointer to this page, so it has to be taken back before the members
// are destroyed.
Setup::~Setup()
{
    zoom_slider.removeListener(this);
    detach_listeners();
    for (auto* c : { &synth_port_combo, &midi_ch_combo, &control_port_combo, &remote_mode_combo,
                     &double_click_combo, &skin_combo, &mode_combo, &plugin_mode_combo })
        c->removeListener(this);
    for (auto* c : part_channel_combos)
        c->removeListener(this);
}

//==============================================================================================
// Access

nep_app::AppState* Setup::state()
{
    return get_app_state();
}

// Stores one value under its key. Without an application state the call is dropped silently, so
// callers need no check of their own.
void Setup::set_setting(const char* key, const juce::var& value)
{
    if (auto* s = state())
        s->set_setting(key, value, true);
}

// Asks the application to save. It is used after a change to the engine's settings or a port,
// which by itself stores nothing.
void Setup::save_settings()
{
    if (auto* a = get_app())
        a->do_auto_save(true, true, false);
}

nep_midi::MIDIProcessor* Setup::engine()
{
    return get_midi_proc();
}

// Returns null when there is no engine or the index is out of range, so each caller tests the
// result. With one port, index 0 gives the port and index 1 gives null.
nep_midi::MIDIPort* Setup::port(int index)
{
    auto* e = engine();
    return e != nullptr && index >= 0 && index < e->get_num_ports() ? e->get_port(index) : nullptr;
}

// Registers with the engine and with the synth and control ports. A repeated call for the same
// engine returns early, which prevents double registration but also means that ports added since
// are not picked up; call detach_listeners first to start again, or before moving to another
// engine.
void Setup::attach_listeners()
{
    auto* e = engine();
    if (e == nullptr || listened_engine == e)
        return;
    listened_engine = e;
    e->add_listener(this);
    for (int i : { synth_port, control_port })
        if (auto* p = port(i))
        {
            p->add_listener(this);
            // The pointer is remembered so that detaching reaches this very port, even if the
            // engine later has another one at the same index.
            listened_ports.add(p);
        }
}

// Works from the recorded pointers and not from engine() or port(), so those objects must still
// exist when it runs. A second call finds an empty list and a null engine and does nothing.
void Setup::detach_listeners()
{
    for (auto* p : listened_ports)
        p->remove_listener(this);
    listened_ports.clear();
    if (listened_engine != nullptr)
        listened_engine->remove_listener(this);
    // Clearing this lets attach_listeners run again for the same engine.
    listened_engine = nullptr;
}

void Setup::set_version_text(const juce::String& text)
{
    version_label.setText(text, juce::dontSendNotification);
    setup_flex(true);
}

//==============================================================================================
// Clicks

void Setup::buttonClicked(juce::Button* b)
{
    // JUCE changes the toggle state before it calls the listener, so this is the new state. For
    // plain push buttons it has no meaning and their branches ignore it.
    const bool on = b->getToggleState();
    auto* e = engine();
    auto* params = get_parameters();
    auto* main = get_main_gui();
    auto& dialogs = nep_app::Dialogs::get();

    if (b == &load_at_startup_toggle)
        set_setting("plugin_load_at_startup", on);
    else if (b == &write_global_toggle)
        set_setting("plugin_writes_auto_save", on);
    else if (b == &show_env_toggle || b == &show_env_controls_toggle)
    {
        set_setting(b == &show_env_toggle ? "show_env" : "show_env_controls", on);
        if (main != nullptr)
            main->update_envelope();
    }
    else if (b == &animate_lfo_toggle)
    {
        set_setting("animate_lfo", on);
        if (main != nullptr)
            main->set_lfo_animation(on);
    }
    else if (b == &show_mapped_toggle)
    {
        set_setting("show_macro_mod_map", on);
        if (main != nullptr)
            main->repaint();
    }
    else if (b == &show_dirty_toggle)
    {
        set_setting("param_show_dirty", on);
        if (params != nullptr)
            params->refresh_dirty();
    }
    else if (b == &combine_macros_toggle)
    {
        set_setting("combine_macros", on);
        // The argument is inverted: switching the combined display on passes false.
        if (main != nullptr)
            main->update_macro_display(!on);
    }
    else if (b == &perform_toggle)
    {
        set_setting("desktop_touch", on);
        if (main != nullptr)
            main->set_desktop_touch(on);
    }
    else if (b == &auto_upload_toggle)
        set_setting("auto_upload", on);
    else if (b == &auto_send_toggle)
        set_setting("auto_send", on);
    else if (b == &track_pc_toggle)
    {
        set_setting("track_pc", on);
        // The value is both stored and given to the running engine, so that it takes effect at
        // once.
        if (e != nullptr)
            e->get_settings().track_pc = on;
    }
    else if (b == &track_pc_refresh_toggle)
        set_setting("track_pc_refresh", on);
    else if (b == &sync_editor_toggle)
        set_setting("sync_editor_on_upload", on);
    else if (b == &host_midi_toggle)
    {
        set_setting("use_host_midi", on);
        // Storing the flag changes nothing by itself; this call locks the port controls and
        // switches the engine over.
        use_host_midi(on);
    }
    else if (b == &midi_monitor_toggle)
    {
        set_setting("show_midi_monitor", on);
        // Red text marks the monitor as on. The restart message follows in both directions, as the
        // setting is only stored here.
        midi_monitor_toggle.setColour(juce::ToggleButton::textColourId, on ? juce::Colours::red : juce::Colours::white);
        dialogs.show_message(nep_app::Dialogs::Icon::info, "MIDI Monitor", "Please restart the application.");
    }
    else if (b == &midi_thru_toggle)
    {
        if (e != nullptr)
        {
            e->get_settings().midi_thru = on;
            // Pattern play is cleared whenever this switch is clicked, whether it was turned on or
            // off.
            e->get_settings().pattern_play = false;
        }
        save_settings();
    }
    else if (b == &midi_in_toggle)
    {
        if (e != nullptr)
            e->get_settings().midi_in = on;
        save_settings();
    }
    else if (b == &midi_sets_dirty_toggle)
    {
        if (e != nullptr)
            e->get_settings().midi_sets_dirty = on;
        save_settings();
    }
    else if (b == &show_vals_toggle || b == &show_val_toggle || b == &show_vals_above_toggle)
    {
        if (e != nullptr)
        {
            // show_vals and show_val exclude each other, and show_vals_above is independent of
            // both. If show_val is on and show_vals is clicked on, show_val goes off in both the
            // switch and the settings before show_vals is set. Turning one off leaves the other as
            // it is.
            auto& s = e->get_settings();
            if (b == &show_vals_toggle)
            {
                if (on)
                {
                    // Silent, because a notification would count as a click on the other switch
                    // and enter buttonClicked again.
                    show_val_toggle.setToggleState(false, juce::dontSendNotification);
                    s.show_val = false;
                }
                s.show_vals = on;
            }
            else if (b == &show_val_toggle)
            {
                if (on)
                {
                    show_vals_toggle.setToggleState(false, juce::dontSendNotification);
                    s.show_vals = false;
                }
                s.show_val = on;
            }
            else
                s.show_vals_above = on;
        }
        // Has to follow the block above, since it reads the three switches and not the engine's
        // settings.
        show_text_boxes();
        save_settings();
    }
    else if (b == &fine_control_toggle)
    {
        if (params != nullptr)
            params->set_fine_control(on);
    }
    else if (b == &show_all_midi_toggle)
    {
        // The explanation appears only when the option is turned on.
        if (on)
            dialogs.show_message(nep_app::Dialogs::Icon::info, "Show All MIDI",
                                 "This is provided for using Tonvane through MIDI hubs.\n\n"
                                 "For direct connection please leave this disabled.");
        // The sense is reversed: showing all devices means the port's name filter is off.
        if (auto* p = port(synth_port))
            p->set_use_filter(!on, {}, {});
        // The filter is set first, so that this refresh of the output list comes after the change.
        get_midi_outputs();
        save_settings();
    }
    else if (b == &osc_enable_toggle)
    {
        if (auto* osc = e != nullptr ? e->get_osc_output() : nullptr)
        {
            osc->values_on = on;
            // values_on is set beforehand, so it already has its new value when the OSC output is
            // started or stopped.
            osc->setup_osc(on);
        }
        save_settings();
    }
    else if (b == &osc_button)
        show_osc(on);
    else if (b == &rescan_button)
    {
        // The start-up search leaves the filter on the last model name it tried; a rescan
        // looks for every model of the edition, so that a synth plugged in later is listed.
        if (auto* p = port(synth_port); p != nullptr && p->is_use_filter())
            if (auto* audio_state = dynamic_cast<nep_audio_app::AppState*>(state()))
                if (!audio_state->get_device_port_names().isEmpty())
                    p->set_filter_names(audio_state->get_device_port_names());
        // The filter names are set before the scan and both lists are fetched after it; in another
        // order the lists could show the devices from before the rescan.
        if (e != nullptr)
            e->rescan_devices(0, false, false, false, {});
        get_midi_outputs();
        get_midi_inputs();
    }
    else if (b == &bluetooth_button)
    {
#if !JUCE_LINUX
        juce::BluetoothMidiDevicePairingDialogue::open();
#endif
    }
    else if (b == &load_all_button)
    {
        // The answer arrives through a callback, so the application pointer is captured by itself
        // and the page is not; the page may be gone by then.
        auto* a = get_app();
        dialogs.ask(nep_app::Dialogs::Icon::question, "Load All",
                    "Proceeding will cause all settings and presets to be overwritten. Do you wish to continue?",
                    { "Ok", "Cancel" }, [a](int button) {
                        // Button 0 is "Ok", the first entry of the list above; anything else
                        // leaves the data untouched.
                        if (button != 0 || a == nullptr)
                            return;
                        nep_midi::FileIO::load_all("xml", a, true, true, [a](bool ok) {
                            // Saving waits for the result of the load, so a failed load does not
                            // trigger a save.
                            if (ok)
                                a->do_auto_save_new(-1, false, true, false);
                        });
                    });
    }
    else if (b == &save_all_button)
    {
        if (auto* a = get_app())
            nep_midi::FileIO::save_all("xml", a, true, true);
    }
    else if (b == &check_updates_button)
        check_for_updates();
    else if (b == &user_guide_button)
        launch_user_guide();
}

// The zoom is applied once, when the drag ends, so the window is not resized under the pointer
// while the slider is still moving.
void Setup::sliderDragEnded(juce::Slider* slider)
{
    if (slider != &zoom_slider)
        return;
    if (auto* main = get_main_gui())
        main->set_zoom((float) zoom_slider.getValue(), true, false, false);
    save_settings();
}

void Setup::check_for_updates()
{
    // Shift is read at the moment of the click and passed on as a separate flag.
    if (auto* a = get_app())
        a->check_for_update_in_background(true, juce::ModifierKeys::currentModifiers.isShiftDown());
}

void Setup::show_text_boxes()
{
    if (auto* params = get_parameters())
        params->show_text_box(show_vals_toggle.getToggleState(), show_val_toggle.getToggleState(),
                              show_vals_above_toggle.getToggleState());
}

//==============================================================================================
// Selections

void Setup::comboBoxChanged(juce::ComboBox* c)
{
    // Indexes count from zero, and -1 means that nothing is selected.
    const int index = c->getSelectedItemIndex();
    const auto text = c->getText();
    auto* e = engine();
    bool changed = false;

    if (c == &synth_port_combo || c == &control_port_combo)
    {
        const int p = c == &synth_port_combo ? synth_port : control_port;
        // Both results matter: select_midi must succeed and also report a change before the main
        // window is told and the settings are saved.
        if (select_midi(p, index, text, p == control_port, changed) && changed)
        {
            if (auto* main = get_main_gui())
                main->select_midi(p, text);
            save_settings();
        }
        return;
    }
    if (c == &midi_ch_combo)
    {
        // This selector sets part 0, the same slot as the first entry of part_channel_combos.
        if (auto* p = port(synth_port))
            p->set_channel(0, index + 1, true);
        save_settings();
        return;
    }
    // The cast pointer is only compared with the entries, never used; any other selector gives -1
    // and falls through. Picking channel 10 in the third part selector gives part 2 and index 9,
    // so set_channel receives 2 and 10.
    const int part = part_channel_combos.indexOf(static_cast<MultiCombo*>(c));
    if (part >= 0)
    {
        if (auto* p = port(synth_port))
            p->set_channel(part, index + 1, true);
        save_settings();
        return;
    }
    if (c == &remote_mode_combo)
    {
        if (e != nullptr)
            e->get_settings().remote_mode = index;
        // Index 2 is "Remote"; only entering that mode calls update_host.
        if (index == 2)
            if (auto* params = get_parameters())
                params->update_host(false, -1);
        save_settings();
    }
    else if (c == &double_click_combo)
    {
        if (e != nullptr)
        {
            e->get_settings().dc_mode = index;
            // Called after dc_mode is written, so the engine works with the new choice.
            e->update_doubleclick();
        }
        save_settings();
    }
    else if (c == &skin_combo)
    {
        if (index < 0)
            return;
        // Starts as true so that the look is still refreshed when the application does not offer
        // the skin interface and no comparison can be made.
        bool changed = true;
        if (auto* a = dynamic_cast<nep_app::App_Interface*>(get_app()))
        {
            auto& current = nep_app::AppState::m_current_skin;
            const auto chosen = a->get_skin(index);
            // The window's first replay of the settings names the skin it was built with: every
            // component already has its colours, and a second pass over them all is wasted.
            changed = chosen.id != current.id || chosen.renderer != current.renderer ||
                      chosen.button_corner_size != current.button_corner_size;
            // current refers to the shared skin itself, so the comparison must come before this
            // assignment; afterwards the two would always be equal.
            current = chosen;
        }
        if (auto* main = get_main_gui(); main != nullptr && changed)
            main->sendLookAndFeelChange();
        // The index is stored even if the look was unchanged, which keeps the saved choice in step
        // with the selector.
        if (e != nullptr)
            e->get_settings().skin = index;
        save_settings();
    }
    else if (c == &mode_combo)
    {
        // Only the start-up property is written; the running mode stays as it is, hence the
        // message asking for a reload or restart.
        if (auto* a = get_app())
            a->set_startup_property("startup", text, true);
        const bool plugin = nep_app::AppState::m_vst || nep_app::AppState::m_vst3 || nep_app::AppState::m_au;
        nep_app::Dialogs::get().show_message(nep_app::Dialogs::Icon::info, "Operation Mode",
                                             juce::String("Please ") +
                                                 (plugin ? "reload plugin" : "restart") + ".");
    }
}

//==============================================================================================
// Text fields

int Setup::parse_osc_port(const juce::String& text)
{
    const auto t = text.trim();
    // Digits only, so signs and decimal points are refused. Five digits at most keep the number
    // below 100000, so the conversion cannot overflow.
    if (t.isEmpty() || !t.containsOnly("0123456789") || t.length() > 5)
        return -1;
    const int v = t.getIntValue();
    // The range check catches what the length check lets through: " 8000 " gives 8000, while "0"
    // and "70000" give -1.
    return v >= 1 && v <= 65535 ? v : -1;
}

// Each field takes its value from the running OSC output if that has one, then from the stored
// setting, then from a built-in default. A port of zero or less counts as not set, so an output
// with out_port 0 and nothing stored shows 8000.
void Setup::fill_osc_fields()
{
    auto* e = engine();
    auto* osc = e != nullptr ? e->get_osc_output() : nullptr;
    auto* s = state();
    auto stored = [s](const char* key, const juce::String& def) {
        return s != nullptr && s->has_setting(key) ? s->get_setting(key).toString() : def;
    };
    if (osc != nullptr)
    {
        shown_osc_host = osc->host.isNotEmpty() ? osc->host : stored("osc_host", "127.0.0.1");
        shown_osc_out_port = osc->out_port > 0 ? juce::String(osc->out_port) : stored("osc_out_port", "8000");
        shown_osc_in_port = osc->in_port > 0 ? juce::String(osc->in_port) : stored("osc_in_port", "6666");
    }
    else
    {
        shown_osc_host = stored("osc_host", "127.0.0.1");
        shown_osc_out_port = stored("osc_out_port", "8000");
        shown_osc_in_port = stored("osc_in_port", "6666");
    }
    // The false argument suppresses the change message, so filling the fields does not look like
    // typing.
    osc_host_editor.setText(shown_osc_host, false);
    osc_out_port_editor.setText(shown_osc_out_port, false);
    osc_in_port_editor.setText(shown_osc_in_port, false);
}

void Setup::textEditorReturnKeyPressed(juce::TextEditor& e)
{
    apply_osc_field(e);
}

// Leaving a field after pressing Return comes here a second time. By then the text equals the
// recorded value, whether it was accepted or put back, so nothing is applied twice.
void Setup::textEditorFocusLost(juce::TextEditor& e)
{
    apply_osc_field(e);
}

// Takes over one edited OSC field: finds its recorded text and key, checks the input, then updates
// the record, the running output and the stored setting in turn. Other editors are ignored.
void Setup::apply_osc_field(juce::TextEditor& e)
{
    juce::String* shown = nullptr;
    const char* key = nullptr;
    if (&e == &osc_host_editor)
        shown = &shown_osc_host, key = "osc_host";
    else if (&e == &osc_out_port_editor)
        shown = &shown_osc_out_port, key = "osc_out_port";
    else if (&e == &osc_in_port_editor)
        shown = &shown_osc_in_port, key = "osc_in_port";
    else
        return;

    const auto text = e.getText().trim();
    if (text == *shown)
        return; // left as it was: nothing is written

    const bool is_host = &e == &osc_host_editor;
    // The zero for the host is only a filler; number is used for the two ports alone.
    const int number = is_host ? 0 : parse_osc_port(text);
    // A host needs at least one character and no white space inside; it is not looked up here. A
    // port must pass parse_osc_port.
    if ((is_host && (text.isEmpty() || text.containsAnyOf(" \t\r\n"))) || (!is_host && number < 0))
    {
        e.setText(*shown, false); // refused: the field shows the value in use again
        return;
    }

    *shown = text;
    auto* engine_ = engine();
    if (auto* osc = engine_ != nullptr ? engine_->get_osc_output() : nullptr)
    {
        if (is_host)
            osc->host = text;
        else if (&e == &osc_out_port_editor)
            osc->out_port = number;
        else
            osc->in_port = number;
        // Runs after the new host or port has been written, so that the output is set up with it.
        osc->setup_osc(true);
    }
    // The host is stored as text and a port as a number, so "08000" is stored as 8000.
    // fill_osc_fields reads both back through toString.
    if (is_host)
        set_setting(key, text);
    else
        set_setting(key, number);
    save_settings();
}

//==============================================================================================
// Page operations

void Setup::show_osc(bool show)
{
    // The OSC fields and the three MIDI switches are shown in turn, one group at a time.
    osc_shown = show;
    for (auto* e : { &osc_host_editor, &osc_out_port_editor, &osc_in_port_editor })
        e->setVisible(show);
    for (auto* b : { &midi_in_toggle, &midi_thru_toggle, &midi_sets_dirty_toggle })
        b->setVisible(!show);
}

void Setup::use_host_midi(bool on)
{
    // The element type is spelled out because the list mixes selectors, switches, a button and a
    // label, from which no common pointer type could be deduced.
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &synth_port_combo, &control_port_combo, &midi_ch_combo, &show_all_midi_toggle, &rescan_button,
             &status_label })
        c->setEnabled(!on);
    // The controls are locked even when there is no engine to switch over.
    if (auto* e = engine())
        e->use_host_midi(on);
}

// Only acts on phones and tablets, and ignores its second argument. Unlike the Load All button it
// asks no question first and requests no save after loading.
void Setup::load_save_all(bool load, bool)
{
    if (!nep_app::AppState::m_phone && !nep_app::AppState::m_tablet)
        return;
    auto* a = get_app();
    if (a == nullptr)
        return;
    if (load)
        nep_midi::FileIO::load_all("xml", a, true, true);
    else
        nep_midi::FileIO::save_all("xml", a, true, true);
}

juce::URL Setup::get_user_guide_url() const
{
    auto* s = nep_app::AppState::m_p_instance;
    juce::String address = default_user_guide_address;
    // The page's own state takes precedence over the static instance. The cast is needed because
    // this method is const while get_app_state is called on a non-const page.
    if (auto* self_state = const_cast<Setup*>(this)->get_app_state())
        s = self_state;
    if (s != nullptr)
        address = s->get_setting(user_guide_setting, juce::String(default_user_guide_address), false).trim();
    const auto name = s != nullptr ? s->get_short_app_display_name(true) : juce::String();
    const bool touch = nep_app::AppState::m_phone || nep_app::AppState::m_tablet;
    const auto path = "/Assets/doc/Tonvane%20" + name + (touch ? "%20Tablet%20User%20Guide.pdf" : "%20User%20Guide.pdf");
    // Slashes at the end of the base address are removed because the path starts with one; a base
    // ending in two slashes still yields a single separator.
    return juce::URL(address.trimCharactersAtEnd("/") + path);
}

// On desktop the guide opens at once. On touch devices opening it means leaving the application,
// so the user is asked first.
void Setup::launch_user_guide()
{
    const auto url = get_user_guide_url();
    auto& dialogs = nep_app::Dialogs::get();
    if (!nep_app::AppState::m_phone && !nep_app::AppState::m_tablet)
    {
        dialogs.open_url(url);
        return;
    }
    auto* s = state();
    const auto name = s != nullptr ? s->get_short_app_display_name(false) : juce::String();
    // The URL is captured by value, since the answer comes after this function may have returned.
    dialogs.ask(nep_app::Dialogs::Icon::question, "Launch User Guide",
                "Proceeding will exit Tonvane-" + name +
                    " and launch a Web Browser to view the User Guide. Do you wish to continue?",
                { "Ok", "Cancel" }, [url](int button) {
                    if (button == 0)
                        nep_app::Dialogs::get().open_url(url);
                });
}

// The page has one status line, and it belongs to the synth port; text for other ports is dropped.
void Setup::set_status(int p, const juce::String& text)
{
    if (p == synth_port)
        status_label.setText(text, juce::dontSendNotification);
}

// The id packs two numbers, port times 16 plus status, so 35 means port 2 with status 3. A sender
// must keep the status between 0 and 15, or it would spill into the port number.
void Setup::handleCommandMessage(int id)
{
    set_midi_status(id / 16, id % 16);
}

// On touch devices nothing is painted here, so whatever lies behind the page shows through.
void Setup::paint(juce::Graphics& g)
{
    if (!nep_app::AppState::m_phone && !nep_app::AppState::m_tablet)
        g.fillAll(juce::Colours::black);
}
} // namespace nep_gui
