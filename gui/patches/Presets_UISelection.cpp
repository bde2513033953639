/*
 * Moves the editor from one patch slot to another and keeps the selectors, the name, the number
 * label and the unsaved-edit marks in step. A selector change becomes a slot number in
 * current_index, and load_preset then takes that slot from the store to the controls, the
 * parameters and the host. Stepping moves the selectors and lets their notifications do the
 * loading, while requests and marks from other threads are posted to the message thread. The
 * selector handlers skip a slot equal to current_index, so the order in which that field and the
 * selectors are written decides whether a load follows.
 */
#include "gui/patches/Presets_UI.h"

#include "app/AppState.h"
#include "app/AudioApp_Interface.h"
#include "app/Dialogs.h"
#include "gui/main/MainGUI_Base.h"
#include "gui/panels/UIComponent_Section.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/patches/Presets.h"

// Changing the current patch: the selectors, stepping, selection requests, loading, the discard
// question, the command messages and the two marks.
namespace nep_gui
{
namespace
{
constexpr int dc_mode_refresh = 3; // the double-click values follow every loaded patch
} // namespace

// Static, so an open question in one panel also holds back the question of another.
bool Presets_UI::showing_dialog = false;

//==============================================================================================
// The discard question.

void Presets_UI::can_change_preset(std::function<void(bool)> k)
{
    // The answer reaches the caller through k, either before this function returns or later from
    // the question box. The settings that waive the question are tried first, then change_guard,
    // then the unsaved edits.
    auto* st = state();
    if (st != nullptr && st->get_setting_bool(ignore_discard_setting, false))
        return k(true);
    if (st != nullptr && st->get_setting_bool("tablet_perform", false) &&
        st->get_switch("has_performance_mode"))
        return k(true);
    // An installed guard decides alone: neither the test for unsaved edits nor the question below
    // is reached.
    if (change_guard)
    {
        change_guard(std::move(k));
        return;
    }
    if (showing_dialog)
        return; // one question at a time; this one is dropped
    auto* params = parameters();
    if (params == nullptr || !params->is_dirty())
        return k(true);

    showing_dialog = true;
    const auto word = presets != nullptr ? presets->get_patch_name() : juce::String("Patch");
    auto watch = alive.watch();
    nep_app::Dialogs::get().ask(nep_app::Dialogs::Icon::question, discard_title + word, discard_message,
                                { "Ok", "Cancel", "Don't show this again" }, [this, watch, k](int answer) {
                                    // Cleared before the watch is tested, because the flag
                                    // outlives this panel; a panel deleted while its box is open
                                    // would otherwise leave the question blocked for the others.
                                    showing_dialog = false;
                                    if (watch.expired())
                                        return;
                                    switch (answer)
                                    {
                                    case discard_ok:
                                        k(true);
                                        break;
                                    case discard_dont_ask:
                                        // Once this setting is stored, the first test of this
                                        // function answers yes without asking.
                                        if (auto* s = state())
                                            s->set_setting(ignore_discard_setting, true, true);
                                        k(true);
                                        break;
                                    default:
                                        k(false);
                                        break; // Cancel, or the box closed without a button
                                    }
                                });
}

//==============================================================================================
// Selectors and stepping.

void Presets_UI::tell_new_slot(int slot)
{
    if (sysex_cat != 1)
        return;
    // The main window's own selection mark comes with its patch-linked state.
    if (auto* app = get_app())
        app->set_current_preset(slot);
}

// Handles just the two selectors of the current patch. The chosen position is read again when go
// runs, so only which box changed is carried into it, and the watch covers an answer that comes
// after the panel is gone.
void Presets_UI::comboBoxChanged(juce::ComboBox* box)
{
    if (box != &preset_selector && box != &bank_selector)
        return;
    if (box->getSelectedItemIndex() < 0)
        return;
    auto watch = alive.watch();
    const bool bank = box == &bank_selector;
    auto go = [this, watch, bank](bool ok) {
        if (!ok || watch.expired())
            return;
        if (bank)
            bank_selected();
        else
            patch_selected();
    };
    if (auto* proc = get_midi_proc())
        proc->can_load_preset(go);
    else
        go(true);
}

void Presets_UI::patch_selected()
{
    const int position = preset_selector.getSelectedItemIndex();
    if (position < 0)
        return;
    // A position counts within its bank: with 64 patches per bank, position 5 of bank 2 is slot 5
    // + 128 = 133. Without banks the position is the slot.
    const int slot = position + (use_banks ? presets_per_bank * current_bank : 0);
    if (slot == current_index)
        return;
    // Written before load_preset, whose -1 means the slot held in current_index.
    current_index = slot;
    tell_new_slot(slot);
    load_preset(-1, true, false, false);
}

// Keeps the position within the bank when the bank changes: with 64 patches per bank, bank 3 and
// position 7 give slot 199. With no patch selected the first position is used.
void Presets_UI::bank_selected()
{
    const int bank = bank_selector.getSelectedItemIndex();
    if (bank < 0)
        return;
    const int slot = bank * presets_per_bank + juce::jmax(0, preset_selector.getSelectedItemIndex());
    if (slot == current_index)
        return;
    // A previous slot of -1 makes the load below leave the parameters alone; selection_job sets
    // current_index to -1 for that purpose.
    const int previous = current_index;
    current_index = slot;
    current_bank = bank;
    tell_new_slot(slot);
    set_preset_names(true);
    load_preset(-1, previous != -1, false, false);
}

void Presets_UI::inc_preset(bool whole_bank)
{
    step(true, whole_bank);
}

void Presets_UI::dec_preset(bool whole_bank)
{
    step(false, whole_bank);
}

// Loads nothing itself: the selectors are moved with a synchronous notification, and
// comboBoxChanged takes it from there. The positions are read inside the callback because the
// selection can change while the discard question is open.
void Presets_UI::step(bool up, bool whole_bank)
{
    auto watch = alive.watch();
    can_change_preset([this, watch, up, whole_bank](bool ok) {
        if (!ok || watch.expired() || presets == nullptr)
            return;
        const int p = preset_selector.getSelectedItemIndex();
        if (use_banks && num_banks > 0)
        {
            const int bank = juce::jmax(0, bank_selector.getSelectedItemIndex());
            // Both directions wrap: with 4 banks, up from bank 3 gives (3 + 1) % 4 = 0 and down
            // from bank 0 gives 3.
            const int next_bank = (bank + 1) % num_banks;
            const int prev_bank = bank == 0 ? num_banks - 1 : bank - 1;
            if (whole_bank)
            {
                bank_selector.setSelectedItemIndex(up ? next_bank : prev_bank, juce::sendNotificationSync);
                return;
            }
            if (p < 0)
                return;
            if (up && p < presets_per_bank - 1)
                preset_selector.setSelectedItemIndex(p + 1, juce::sendNotificationSync);
            else if (!up && p > 0)
                preset_selector.setSelectedItemIndex(p - 1, juce::sendNotificationSync);
            else
            {
                // The bank goes first, because patch_selected adds the position to current_bank,
                // which bank_selected updates. With 64 patches per bank, up from slot 63 passes
                // through slot 127 and ends on 64; down from slot 64 passes through 0 and ends on
                // 63.
                bank_selector.setSelectedItemIndex(up ? next_bank : prev_bank, juce::sendNotificationSync);
                preset_selector.setSelectedItemIndex(up ? 0 : presets_per_bank - 1,
                                                     juce::sendNotificationSync);
            }
            return;
        }
        const int size = presets->size();
        // An empty store has nothing to step through, and its size of 0 must not reach the modulo
        // below.
        if (p < 0 || size <= 0)
            return;
        preset_selector.setSelectedItemIndex(up ? (p + 1) % size : (p > 0 ? p - 1 : size - 1),
                                             juce::sendNotificationSync);
    });
}

//==============================================================================================
// Selection requests.

void Presets_UI::set_selected_preset(int index, bool load_directly, bool refresh_names)
{
    // Any thread: only the store's size is read here.
    if (index == -1)
        index = current_index;
    // With no current slot the index is still -1 here, and the request is dropped like one past
    // the end of the store.
    if (index < 0 || presets == nullptr || index >= presets->size())
        return;
    auto watch = alive.watch();
    juce::MessageManager::callAsync([this, watch, index, load_directly] {
        if (!watch.expired())
            selection_job(index, load_directly);
    });
    if (refresh_names)
        post_command(cmd_refresh_names);
}

void Presets_UI::selection_job(int index, bool load_directly)
{
    // The direct way loads the parameters too and moves the selectors afterwards, without
    // notifications.
    if (load_directly)
    {
        load_preset(index, true, false, true);
        return;
    }
    if (use_banks && presets_per_bank > 0)
    {
        // With -1 here, bank_selected cannot take the new slot for the current one, and it loads
        // without the parameters. The load_preset call below writes the real index back.
        current_index = -1;
        bank_selector.setSelectedItemIndex(index / presets_per_bank, juce::sendNotificationSync);
        // Silent, since the load below covers this slot and a notification would load it again,
        // with its parameters. Index 130 with 64 patches per bank is bank 2, position 2.
        preset_selector.setSelectedItemIndex(index % presets_per_bank, juce::dontSendNotification);
    }
    else
        preset_selector.setSelectedItemIndex(index, juce::dontSendNotification);
    load_preset(index, false, false, false);
}

//==============================================================================================
// Loading.

void Presets_UI::load_preset(int index, bool load_parameters, bool gui_flag, bool select)
{
    // Brings a slot into the editor: the controls first, then the parameters, then the host and
    // the selectors. An index of -1 reloads the current slot, and load_parameters set to false
    // leaves the parameters' values unloaded.
    if (presets == nullptr)
        return;
    if (index != -1)
        current_index = index;
    index = current_index;
    if (auto* window = get_main_gui())
        for (auto* section : window->m_sections)
            section->process_ab(false, true);

    // The slot in the editor is the store's current one: the attributes set from the status bar
    // and the values a section resets to are that slot's.
    auto* patch = presets->get(index, true, true, true);
    if (patch == nullptr)
        return;
    auto* proc = get_midi_proc();
    auto* params = parameters();
    const bool tuning = options.tuning_mode;

    nep_midi::Preset::LoadGUIOptions load_options;
    load_options.force_changed = gui_flag;
    load_options.reset_preset_val = true;
    if (sysex_cat == 2)
    {
        // A section patch.
        load_options.part_index = synth_instance;
        patch->load_gui(load_options);
        if (load_parameters && params != nullptr)
        {
            // The patch's sysex form is made after the controls have taken the patch and before
            // the parameters load from it.
            patch->to_sysex(false, false);
            params->load(*patch, sysex_cat, synth_instance, true);
        }
        if (auto* window = get_main_gui())
            window->update_dirty_state(false, true);
    }
    else
    {
        patch_number_label.setText(juce::String(index + 1), juce::dontSendNotification);
        load_options.part_index = part_index;
        load_options.preset_listener = preset_listener;
        auto* window = get_main_gui();
        // The macros' values come with the patch: nothing is sent while it is pushed.
        auto* macros = proc != nullptr ? &proc->vmacros : nullptr;
        if (macros != nullptr)
            macros->send = false;
        patch->load_gui(load_options);
        if (macros != nullptr)
            macros->send = true;
        // Sending is on again by now: the switch covers just the push to the controls. The names
        // are refreshed after this call because they belong to the macros it loads.
        patch->load_vmacros();
        if (window != nullptr)
            window->refresh_vmacro_names();
        set_current_name(patch->get_name(false, true));
        if (load_parameters && !tuning && params != nullptr)
        {
            params->load(*patch, sysex_cat, part_index, true);
            params->load_gui_from_sysex(patch->get_sysex_buf().get_data(), false, false, false);
        }
        if (proc != nullptr && proc->get_settings().dc_mode == dc_mode_refresh && params != nullptr)
            params->update_doubleclick();
        if (!tuning)
            if (auto* window = get_main_gui())
                window->load(*patch);
    }
    // Both branches meet here. The outside listeners are told last, when the parameters already
    // hold the new patch.
    if (!tuning && params != nullptr)
    {
        params->update_ui(true);
        if (proc != nullptr)
            proc->send_osc_after_load();
        params->update_host(false, -1);
    }

    // A caller that has already placed the selectors passes false. The upload selectors copy these
    // positions, so they follow afterwards.
    if (select)
        select_slot(current_index);
    follow_upload_selectors();
    if (params != nullptr)
        params->rand_undo.clear();
    // The loaded patch is what the editor holds now: no mark of an unsaved edit stays.
    if (auto* window = get_main_gui())
        window->clear_dirty(false);
}

// Moves the selectors to a slot without loading it. In a new bank the names are refreshed before
// the position is set: slot 200 with 64 patches per bank selects bank 3, then position 8.
void Presets_UI::select_slot(int slot)
{
    if (slot < 0)
        return;
    if (use_banks && presets_per_bank > 0)
    {
        const int bank = slot / presets_per_bank;
        if (bank != current_bank)
        {
            current_bank = bank;
            bank_selector.setSelectedItemIndex(bank, juce::dontSendNotification);
            set_preset_names(true);
        }
        preset_selector.setSelectedItemIndex(slot % presets_per_bank, juce::dontSendNotification);
    }
    else
        preset_selector.setSelectedItemIndex(slot, juce::dontSendNotification);
}

// Makes another slot the current one while the editor keeps its sound, as after a store into that
// slot. The store's get is called for its effect of making the slot current; its result is not
// needed.
void Presets_UI::show_editor_patch_at(int slot)
{
    if (presets == nullptr || slot < 0 || slot >= presets->size() || slot == current_index)
        return;
    current_index = slot;
    presets->get(slot, true, false, false);
    tell_new_slot(slot);
    patch_number_label.setText(juce::String(slot + 1), juce::dontSendNotification);
    select_slot(slot);
    follow_upload_selectors();
}

// Ties the editor to a slot while showing a name that may differ from the stored one. The second
// argument of set_current_name tells whether the two names agree.
void Presets_UI::hold_slot(int slot, const juce::String& name)
{
    if (presets == nullptr || slot < 0 || slot >= presets->size())
        return;
    current_index = slot;
    const auto* patch = presets->get(slot, false, true, true);
    set_current_name(name, patch != nullptr && patch->get_name(false, true) == name);
    patch_number_label.setText(juce::String(slot + 1), juce::dontSendNotification);
    select_slot(slot);
    follow_upload_selectors();
}

void Presets_UI::follow_upload_selectors()
{
    const std::pair<MultiCombo*, MultiCombo*> pairs[] = { { &upload_patch_selector, &preset_selector },
                                                          { &upload_bank_selector, &bank_selector } };
    for (auto [target, source] : pairs)
    {
        const int position = source->getSelectedItemIndex();
        // The upload boxes can hold fewer items than their sources; a position they lack leaves
        // them where they are.
        if (position >= 0 && position < target->getNumItems())
            target->setSelectedItemIndex(position, juce::dontSendNotification);
        target->select_in_grid(position);
        const auto colour = target->selected_cell_colour();
        if (!colour.isTransparent())
        {
            target->setColour(juce::ComboBox::backgroundColourId, colour);
            target->setColour(juce::ComboBox::textColourId, selector_text_colour(colour));
        }
    }
}

//==============================================================================================
// Commands and marks.

void Presets_UI::handleCommandMessage(int command)
{
    switch (command)
    {
    case cmd_reload:
        load_preset(-1, true, false, false);
        break;
    case cmd_refresh_names:
        set_preset_names(names_with_slots);
        break;
    case cmd_show_dirty:
        show_dirty(true);
        break;
    case cmd_clear_dirty:
        show_dirty(false);
        break;
    case cmd_show_progress:
        show_progress = true;
        resized();
        break;
    default:
        break;
    }
}

// The property is there for the drawing code, and setting it does not redraw the button, hence the
// repaint.
void Presets_UI::set_mark(MyTextButton& b, bool marked)
{
    b.getProperties().set("alert", marked);
    b.setColour(juce::TextButton::buttonColourId, marked ? juce::Colours::darkred : juce::Colours::darkgrey);
    b.repaint();
}

void Presets_UI::show_dirty(bool dirty)
{
    set_mark(store_button, dirty);
    set_mark(store_to_button, dirty);
    dirty_shown = dirty;
    // The wanted state is set along with the shown one, so a job still waiting repeats this state
    // instead of an older one.
    dirty_asked = dirty;
}

void Presets_UI::pl_show_dirty(bool dirty, nep_app::Parameter_Interface* parameter)
{
    if (auto* p = dynamic_cast<nep_midi::Parameter*>(parameter); p != nullptr && p->control != nullptr)
        if (auto* section = p->control->findParentComponentOfClass<UIComponent_Section>())
            section->update_dirty_state(true, false);
    ask_dirty_mark(dirty);
}

void Presets_UI::ask_dirty_mark(bool dirty)
{
    // Stored before the test below, so that a job already posted picks up the newest state and one
    // job serves a burst of calls.
    dirty_asked = dirty;
    if (dirty_mark_posted || dirty_shown.load() == dirty)
        return;
    dirty_mark_posted = true;
    auto watch = alive.watch();
    juce::MessageManager::callAsync([this, watch] {
        if (watch.expired())
            return;
        // Cleared before the wanted state is read: a request arriving after this point posts its
        // own job and is not lost.
        dirty_mark_posted = false;
        // A change and its undo within one turn of the loop leave the mark as it was.
        show_dirty(dirty_asked.load());
    });
}

void Presets_UI::show_needs_send(bool needs_send)
{
    if (!juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        // Called from another thread: the mark is set on the message thread.
        auto watch = alive.watch();
        juce::MessageManager::callAsync([this, watch, needs_send] {
            if (!watch.expired())
                show_needs_send(needs_send);
        });
        return;
    }
    // Reached on the message thread alone, so the shown state is compared and written by one
    // thread.
    if (needs_send_shown == needs_send)
        return;
    set_mark(send_button, needs_send);
    needs_send_shown = needs_send;
}
} // namespace nep_gui
