// The main window's start-up work that reaches the model: patch 0 and the whole-synth fetch,
// the host's values, the update check, and the hooks of the settings page, the MIDI monitor
// and the SysEx tester.
#include "gui/main/MainGUI_Base.h"

#include "app/AppState.h"
#include "app/AudioApp_Base.h"
#include "app/AudioProcessor_Base.h"
#include "app/Clock.h"
#include "gui/panels/UIComponent_Section.h"
#include "gui/patches/Presets_UI.h"
#include "gui/setup/Setup.h"
#include "gui/setup/SysexTesterTask.h"
#include "midi/engine/MIDIPort.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/patches/Presets.h"

#include <cmath>

namespace nep_gui
{
namespace
{
// An index outside the list gives item id 0 in juce, which clears the selection. Nothing is
// notified, so showing a preset does not load it.
void select_by_index(juce::ComboBox& box, int index)
{
    box.setSelectedId(box.getItemId(index), juce::dontSendNotification);
}

// Looks at port 0 only. Null stands alike for no engine, no port and no device, so callers need a
// single check.
const nep_midi::MIDIPort::Device* synth_device(nep_midi::MIDIProcessor* engine)
{
    auto* port = engine != nullptr ? engine->get_port(0) : nullptr;
    return port != nullptr ? port->get_current_device() : nullptr;
}
} // namespace

//==============================================================================================
// Patch 0 after the window is built.

void MainGUI_Base::post_create_patch_zero()
{
    // A missing or empty patch set, or a missing patch 0, leaves the window as it was built.
    auto* set = presets_in_use();
    if (set == nullptr || set->size() < 1)
        return;
    auto* patch = set->get(0, true, true, true);
    if (patch == nullptr)
        return;
    if (auto* base = nep_audio_app::app_base_of(get_app()); base != nullptr && base->window_started)
    {
        // Built again over a running engine (an editor closed and opened): the editor still
        // holds the slot its patch panel shows.
        show_slot_held(*set);
        return;
    }
    // The engine's macros took patch 0's settings at set-up: a plug-in's editor opened later
    // keeps what the macros hold by then.
    if (!switch_on("has_patch_browse") || status_bar == nullptr)
        return;
    // Only the attributes are shown here; no patch is loaded into the panel.
    show_attributes(patch->get_category(false), patch->get_genre(false), patch->get_rating());
}

void MainGUI_Base::show_slot_held(nep_midi::Presets& set)
{
    auto* panel = get_patch_panel();
    const int slot = get_app() != nullptr ? get_app()->get_current_preset() : -1;
    // A slot of -1 or one past the end of the set yields no patch, and the window is then left
    // unchanged.
    auto* patch = juce::isPositiveAndBelow(slot, set.size()) ? set.get(slot, false, true, true) : nullptr;
    if (panel == nullptr || patch == nullptr)
        return;
    // The sound's own name, which the status bar shows from the model; the slot's without one.
    auto name = status_bar != nullptr ? status_bar->get_name_label().getText() : juce::String();
    if (name.isEmpty())
        name = patch->get_name(false, true);
    panel->hold_slot(slot, name);
    if (status_bar != nullptr)
    {
        // The label now holds the sound's name, so use_shown_name is dropped together with setting
        // it.
        status_bar->get_name_label().setText(name, juce::dontSendNotification);
        status_bar->use_shown_name = false;
    }
    take_patch_xy(*patch);
    if (switch_on("has_patch_browse"))
        show_attributes(patch->get_category(false), patch->get_genre(false), patch->get_rating());
}

void MainGUI_Base::refresh_patch_names()
{
    if (auto* panel = get_patch_panel())
        panel->set_preset_names(true);
}

void MainGUI_Base::select_current_preset()
{
    auto* panel = get_patch_panel();
    if (panel == nullptr)
        return;
    // The app's preset number comes first; the panel's own index serves when the app is absent or
    // reports -1.
    int cur = get_app() != nullptr ? get_app()->get_current_preset() : -1;
    if (cur == -1)
        cur = panel->current_index.load();
    int item = cur;
    // Splits the number into bank and position: with 128 presets per bank, preset 130 is bank 1,
    // item 2.
    if (panel->use_banks && panel->presets_per_bank > 0)
    {
        const int bank = cur / panel->presets_per_bank;
        item = cur % panel->presets_per_bank;
        if (bank != panel->current_bank)
        {
            // The bank is changed and the names are set anew before the item is selected below, so
            // that the selection is made in the right bank's list.
            panel->current_bank = bank;
            select_by_index(panel->bank_selector, bank);
            panel->set_preset_names(true);
        }
    }
    select_by_index(panel->preset_selector, item);
}

//==============================================================================================
// Command -106: the host's values.

void MainGUI_Base::take_host_values()
{
    if (auto* params = collection())
    {
        // A patch fetched meanwhile sets the values and then the host's, holding the patch
        // values: taken here whole, before it or after it, never its values half undone.
        const auto hold = params->hold_patch_values();
        for (int i = 0; i < params->get_num_params(); ++i)
            if (auto* p = params->get_param(i); p != nullptr && p->host_param != nullptr)
                take_host_value(*p);
    }

    // Follows the loop above, so the window is updated after the parameters hold the host's
    // values.
    select_current_preset();
    auto* editor = get_app() != nullptr ? get_app()->getActiveEditor() : nullptr;
    if (auto* shell = dynamic_cast<nep_audio_app::AudioProcessorEditor_Base*>(editor))
    {
        // The window is handed over only if the editor does not hold it yet, so running the
        // command again does not attach it twice.
        if (shell->get_main_window() != this)
            shell->set_main_window(this);
        // The cast is needed because juce takes a non-const constrainer pointer. The editor keeps
        // that pointer, so the limits must live as long as they are in use.
        shell->setConstrainer(const_cast<juce::ComponentBoundsConstrainer*>(&shell->get_size_limits()));
    }
    set_window_size(get_size_x(), get_size_y());
    set_zoom(zoom, true, false, false);
    set_child_visibility();
}

// Maps the host's 0 to 1 value onto the parameter's whole-number range and sets it only if it
// differs from the present value.
void MainGUI_Base::take_host_value(nep_midi::Parameter& p)
{
    const float normalised = p.host_param->getValue();
    if (m_monitor_param.isNotEmpty() && p.name == m_monitor_param)
        if (auto* engine = get_midi_proc())
            engine->add_monitor_message("fetch_host_state: i: " + juce::String(p.index) + ", name: " + p.name +
                                            ", curr_val: " + juce::String(p.get_current_val()) +
                                            ", normalised_val: " + juce::String(normalised),
                                        false, false, false);
    // Rounds to the nearest step: with a range of 10 to 20, 0.26 gives 2.6, so v is 3 and the
    // value 13. The check below rejects results outside the range.
    const int v = (int) std::lround((double) (p.max - p.min) * (double) normalised);
    if (v >= 0 && p.min + v <= p.max && p.min + v != p.get_current_val())
        p.set_val(p.min + v);
    // Done for an unchanged value too, so each parameter with a host counterpart is marked.
    p.set_awaiting_update(true, false);
}

//==============================================================================================
// Command -100: the steps that reach the synth.

void MainGUI_Base::start_up_load_patch()
{
    // State restored by the host must not be overwritten by the first preset.
    auto* a = nep_audio_app::app_base_of(get_app());
    if (a != nullptr && a->has_plugin_loaded_state(false))
        return;
    // A device whose input is open but whose output is not also stops the load. With no device at
    // all, the preset is still loaded.
    if (auto* d = synth_device(get_midi_proc()); d != nullptr && d->in_open && !d->out_open)
        return;
    if (auto* panel = get_patch_panel())
        panel->load_preset(0, false, true, false);
}

void MainGUI_Base::start_up_fetch()
{
    auto* a = nep_audio_app::app_base_of(get_app());
    // Read once and used throughout, so the name, the fetch and the XY step all follow the same
    // answer.
    const bool host_state = a != nullptr && a->has_plugin_loaded_state(false);
    if (nep_app::AppState::plugin_build())
    {
        select_current_preset();
        if (status_bar != nullptr && a != nullptr)
        {
            juce::String name = a->get_loaded_preset_name();
            // After a restore the stored preset name stands. Otherwise the current preset's own
            // name replaces it, provided that preset can be found.
            if (!host_state)
                if (auto* set = presets_in_use())
                    if (auto* patch = set->get(a->get_current_preset(), false, true, true))
                        name = patch->get_name(false, true);
            status_bar->get_name_label().setText(name, juce::dontSendNotification);
            status_bar->use_shown_name = false;
        }
    }
    auto* engine = get_midi_proc();
    if (engine != nullptr)
        engine->fetch_full_synth_state(host_state);

    const auto* d = synth_device(engine);
    // The patch's XY settings are taken only without restored state and with the device open in
    // both directions, which follows the fetch request above.
    if (host_state || d == nullptr || !d->in_open || !d->out_open || !switch_on("has_xy") || xy_panel == nullptr ||
        a == nullptr)
        return;
    if (auto* set = presets_in_use())
        if (auto* patch = set->get(a->get_current_preset(), false, true, true))
            take_patch_xy(*patch);
}

void MainGUI_Base::start_up_sections()
{
    for (auto* s : m_sections)
        if (s != nullptr)
            s->populate_custom_buttons(true);
}

void MainGUI_Base::start_up_full_screen()
{
    if (nep_app::AppState::m_standalone && (bool) setting("full_screen", false))
        show_full_screen(true);
}

void MainGUI_Base::start_up_update_check()
{
    if (nep_app::AppState::touch_form())
        return;
    // The check runs in the background, so the notice below can only use a version already known
    // at this moment.
    if (auto* a = get_app())
        a->check_for_update_in_background(false, false);
    show_update_notice();
}

void MainGUI_Base::show_update_notice()
{
    // The flag is set only once the button has really been changed. A call made before the version
    // or the settings page exists leaves it clear, and a later call can still show the notice.
    if (update_notice_shown || get_app() == nullptr)
        return;
    const auto version = get_app()->get_update_ver();
    if (version.isEmpty())
        return;
    auto* page = dynamic_cast<Setup*>(layout_child(Layout_Child::setup));
    if (page == nullptr)
        return;
    update_notice_shown = true;
    page->check_updates_button.setButtonText("Update: " + version);
    page->check_updates_button.setColour(juce::TextButton::buttonColourId, juce::Colours::red);
}

//==============================================================================================
// The settings page's and the monitor's hooks.

void MainGUI_Base::update_macro_display(bool tabbed)
{
    // Each macro is laid out before its custom buttons are filled in. Pages not built, or built
    // without macros, are skipped, and the new mode is recorded even if there are none.
    for (auto* page : synth_mains)
        if (page != nullptr && page->macros != nullptr)
            for (auto* macro : page->macros->items)
            {
                macro->resized();
                macro->populate_custom_buttons(true);
            }
    macros_tabbed = tabbed;
}

void MainGUI_Base::connect_midi_monitor()
{
    // The listener is added even without an engine. With one, the monitor receives the address of
    // the engine's own message list, so the engine must outlive that use.
    midi_monitor.add_listener(&monitor_link);
    if (auto* engine = get_midi_proc())
        midi_monitor.set_buffer(&engine->get_monitor_messages());
}

void MainGUI_Base::launch_sysex_tester()
{
    // The task deletes itself when its progress window closes; the window keeps no pointer.
    SysexTesterTask::launch(new SysexTesterTask(get_midi_proc(), 0, SysexTesterTask::all_indices,
                                                sysex_tester_fetch()));
    ++sysex_tester_launches;
}
} // namespace nep_gui
