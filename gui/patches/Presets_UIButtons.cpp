/*
 * Turns clicks and long presses on the patch panel into actions on the bound store, the synth and
 * the main window. buttonClicked compares the button's address with the panel's members and passes
 * what it does not know to transfer_button_clicked, which handles init, fetch and upload. Actions
 * that would replace the edited patch first ask can_change_preset and go on in its callback.
 * Callbacks that may outlive the panel hold a watch from alive and test it before touching any
 * member. Restoring a backup is the longest such chain, running from restore_backup through
 * restore_dump to restore_done.
 */
#include "gui/patches/Presets_UI.h"

#include "app/AppState.h"
#include "app/AudioApp_Interface.h"
#include "app/Dialogs.h"
#include "gui/main/MainGUI_Base.h"
#include "gui/patches/BulkPresetTask.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/files/FileIO.h"
#include "midi/patches/Presets.h"

// What the panel's buttons do: the dispatch by button and modifier keys, long presses, the bank
// file buttons, Send, Reload, the audition and the backup and extraction tools.
namespace nep_gui
{
using nep_midi::FileIO;

// Modifier keys are read once at the top, so one click is judged by one state of the keyboard
// throughout.
void Presets_UI::buttonClicked(juce::Button* button)
{
    const auto mods = juce::ModifierKeys::currentModifiers;
    const bool cmd = mods.isCommandDown();
    const bool shift = mods.isShiftDown();
    auto* window = get_main_gui();

    if (button == &store_button)
    {
        // With the command key the patch is stored under its current name without a menu. The
        // dirty mark is cleared only if store_preset reports success, so a failed store still
        // shows unsaved changes.
        if (cmd)
        {
            if (store_preset(get_current_name(), -1, false) && window != nullptr)
                window->clear_dirty(false);
        }
        else
            store_popup_menu();
    }
    else if (button == &store_to_button)
    {
        // In the expanded mobile view this button arms or disarms storing instead of opening a
        // menu, and the toggle state mirrors store_armed.
        if (mobile() && expanded)
        {
            store_armed = !store_armed;
            store_to_button.setToggleState(store_armed, juce::dontSendNotification);
        }
        else
            store_popup_menu();
    }
    else if (button == &reload_button)
    {
        auto* st = state();
        const bool all = st != nullptr && st->get_option_button_val("select_control_all") != 0;
        // load_preset is the fallback for when there is no store or the store's own reload reports
        // false.
        if (presets == nullptr || !presets->reload(all))
            load_preset(-1, true, false, false);
    }
    else if (button == &backup_button)
    {
        // No backup is made by this program.
    }
    else if (button == &restore_button)
        restore_backup();
    else if (button == &load_bank_button)
        bank_button_load(cmd, shift);
    else if (button == &save_bank_button)
        bank_button_save(cmd, shift);
    else if (button == &load_sysex_patch_button || button == &load_button)
        load_popup_menu();
    else if (button == &save_sysex_patch_button || button == &save_button)
        save_popup_menu();
    else if (button == &load_sysex_bank_button)
    {
        auto watch = alive.watch();
        FileIO::load_sysex_bank("syx", presets, shift, get_midi_proc(), false, current_bank,
                                [this, watch](int n) {
                                    // A count of 0 means nothing was loaded, so the names and the
                                    // panel stay as they are. Otherwise the names are refreshed
                                    // first and the patch is then loaded into the panel again.
                                    if (n == 0 || watch.expired())
                                        return;
                                    set_preset_names(true);
                                    if (presets == nullptr)
                                        return;
                                    if (auto* patch = presets->get(false))
                                    {
                                        nep_midi::Preset::LoadGUIOptions o;
                                        o.part_index = part_index;
                                        o.preset_listener = preset_listener;
                                        o.reset_preset_val = true;
                                        patch->load_gui(o);
                                    }
                                });
    }
    else if (button == &save_sysex_bank_button)
        FileIO::save_sysex_bank("syx", presets, shift, get_midi_proc(), false, -1, -1);
    else if (button == &next_button)
        inc_preset(false);
    else if (button == &prev_button)
        dec_preset(false);
    else if (button == &send_button)
    {
        if (!shift)
            send_current();
    }
    else if (button == &audition_button)
        show_audition();
    else if (button == &extract_sounds_button)
    {
        if (presets != nullptr)
        {
            auto watch = alive.watch();
            // The count arrives through a callback, by which time the panel may be gone, hence the
            // watch.
            presets->extract_sounds(shift, [this, watch](int n) {
                if (!watch.expired())
                    extract_sounds_done(n);
            });
        }
    }
    else if (button == &extract_pattern_button)
    {
        // The SysEx layer of this edition has no request for the edit buffer's pattern.
    }
    else if (button == &tablet_button)
    {
        const bool on = tablet_button.getToggleState();
        if (window != nullptr)
            window->show_tablet_patch_view(on);
        set_expanded(on);
    }
    else
        transfer_button_clicked(button, cmd);
}

// The command key skips the menu for fetch and upload. The three "all" buttons pass true with a
// bank of -1, whereas long_press_clicked passes false with the bank on show to limit the same
// operation to that bank.
void Presets_UI::transfer_button_clicked(juce::Button* button, bool cmd)
{
    if (button == &init_button)
        init_popup_menu();
    else if (button == &fetch_button)
    {
        if (cmd)
            fetch_patch(false, -1);
        else
            fetch_popup_menu();
    }
    else if (button == &upload_button)
    {
        if (cmd)
            upload_request();
        else
            upload_popup_menu();
    }
    else if (button == &upload_all_button)
        upload_patch(true, -1, -1, -1, {});
    else if (button == &fetch_all_button)
        fetch_patch(true, -1);
    else if (button == &init_all_button)
        init_patch(true, -1, {}, {});
}

// Returns true for every component, including those that have no long press action here.
bool Presets_UI::long_press_clicked(juce::Component* component)
{
    if (component == &init_all_button)
        init_patch(false, shown_bank(), {}, {});
    else if (component == &fetch_all_button)
        fetch_patch(false, shown_bank());
    else if (component == &upload_all_button)
        upload_patch(false, -1, shown_bank(), -1, {});
    else if (component == &store_button)
        store_preset(-1, false);
    return true;
}

//==============================================================================================
// The bank file buttons.

namespace
{
/** The choice a bank file button's modifier keys make. */
struct Bank_Marks
{
    bool folder = false;
    bool sysex = false;
    bool sysex_folder = false;
};

// Without combined buttons only shift counts, and it picks a folder. With them a key counts only
// if the button has a text for that choice. Command and shift together can set all three marks, so
// callers test the SysEx marks before folder, and sysex_folder decides between folder and file.
Bank_Marks bank_marks(const MyTextButton& b, bool cmd, bool shift, bool combine)
{
    Bank_Marks m;
    if (!combine)
    {
        m.folder = shift;
        return m;
    }
    m.folder = cmd && b.command_text.isNotEmpty();
    m.sysex = shift && b.shift_text.isNotEmpty();
    m.sysex_folder = cmd && shift && b.shift_command_text.isNotEmpty();
    return m;
}
} // namespace

void Presets_UI::bank_button_load(bool cmd, bool shift)
{
    auto* st = state();
    // The marks, the browse switch and the shown bank are fixed at the click and captured, so a
    // late answer to the question below still acts on what was asked for. current_bank is read
    // when the answer comes.
    const auto m =
        bank_marks(load_bank_button, cmd, shift, st != nullptr && st->get_switch("combine_preset_buttons"));
    const bool browse = st != nullptr && st->get_switch("has_patch_browse");
    const int shown = shown_bank();
    auto watch = alive.watch();
    can_change_preset([this, watch, m, browse, shown](bool ok) {
        if (!ok || watch.expired())
            return;
        if (m.sysex || m.sysex_folder)
        {
            // On mobile the viewer's folder setting also turns a plain SysEx choice into a folder
            // load.
            const bool folder = m.sysex_folder || (mobile() && viewer.is_folder());
            // The host's loader takes a bank file only, for the bank on show.
            load_bank_steps(false, folder, current_bank, browse, !folder, shown);
        }
        else
            load_bank_steps(true, m.folder, current_bank, browse, false, shown);
    });
}

void Presets_UI::bank_button_save(bool cmd, bool shift)
{
    auto* st = state();
    const auto m =
        bank_marks(save_bank_button, cmd, shift, st != nullptr && st->get_switch("combine_preset_buttons"));
    const int bank = shown_bank();
    // The pair -1, -1 is passed when there are no banks. With banks it is the slot range of the
    // shown bank: bank 2 with 128 patches per bank gives first 256 and count 128.
    int first = -1, count = -1;
    if (use_banks)
    {
        first = bank * presets_per_bank;
        count = presets_per_bank;
    }
    if (m.sysex || m.sysex_folder)
        save_bank_steps(false, m.sysex_folder || (mobile() && viewer.is_folder()), bank, first, count,
                        m.sysex && !m.sysex_folder);
    else
        save_bank_steps(true, m.folder, bank, first, count, false);
}

//==============================================================================================
// Send, the audition and the tools.

void Presets_UI::send_current()
{
    // The panel's values are gathered in the scratch patch, so sending does not write to a slot of
    // the store.
    auto* patch = scratch_patch();
    if (patch == nullptr)
        return;
    {
        // The sound goes to the synth, not into a slot: what counts as stored stays.
        const nep_midi::Parameters::Stored_Values kept(parameters());
        // save_gui has to run between taking the snapshot and restore(), or the values it marks as
        // stored would remain and unsaved edits would no longer count as changes.
        patch->save_gui(part_index, false, false);
        kept.restore();
    }
    auto* window = get_main_gui();
    if (window != nullptr)
    {
        window->save(*patch);
        window->send_patch_image(*patch, -1, -1);
    }
    show_needs_send(false);
}

// An empty filter is returned unless the options ask for audition files and a store is bound.
// Otherwise it is the set name and the patch name joined by a hyphen.
juce::String Presets_UI::audition_filter() const
{
    if (!options.audition_xml_files || presets == nullptr)
        return {};
    return presets->get_set_name() + "-" + presets->get_patch_name();
}

void Presets_UI::show_audition()
{
    auto watch = alive.watch();
    can_change_preset([this, watch](bool ok) {
        if (!ok || watch.expired())
            return;
        // The browser gets the first slot of the shown bank: bank 1 with 64 patches per bank gives
        // 64, and a store without banks gives 0.
        const int first = use_banks ? shown_bank() * presets_per_bank : 0;
        if (auto* window = get_main_gui())
            window->browse_for_presets(presets, this, current_index, first, audition_filter());
        // The names are listed again once the browser call returns, in the label style already in
        // use.
        set_preset_names(names_with_slots);
    });
}

// Two answers are awaited in turn, the window's permission and then the chosen file, and the panel
// may close during either wait, so the watch is tested after both.
void Presets_UI::restore_backup()
{
    auto* window = get_main_gui();
    if (window == nullptr)
        return;
    auto watch = alive.watch();
    window->can_restore([this, watch](bool ok) {
        if (!ok || watch.expired())
            return;
        FileIO::load_sysex_file("syx", get_midi_proc(), true,
                                [this, watch](std::unique_ptr<juce::uint8[]> data, int length) {
                                    if (watch.expired() || data == nullptr || length <= 0)
                                        return;
                                    // MemoryBlock copies the bytes, so the dump stays valid after
                                    // the loader's buffer is released at the end of this callback.
                                    juce::MemoryBlock dump(data.get(), (size_t) length);
                                    restore_dump(std::move(dump));
                                });
    });
}

void Presets_UI::restore_dump(juce::MemoryBlock dump)
{
    // Replayed only through the transfer task, which refuses anything but whole messages.
    const auto* bytes = static_cast<const juce::uint8*>(dump.getData());
    juce::String error;
    // The task gets its own copy of the bytes. It has to be made before the dump is moved from
    // below, because the bytes pointer refers to the dump's storage. A null task means the dump
    // was refused, and error holds the text to show.
    auto* task = BulkPresetTask::make_sysex_dump(this, restore_title,
                                                 BulkPresetTask::Bytes(bytes, bytes + dump.getSize()), error);
    if (task == nullptr)
    {
        nep_app::Dialogs::get().show_message(nep_app::Dialogs::Icon::warning, restore_title, error);
        return;
    }
    auto watch = alive.watch();
    // The dump is needed again when the transfer ends. A shared pointer keeps it alive until then
    // and keeps the lambda copyable, which std::function requires.
    auto kept = std::make_shared<juce::MemoryBlock>(std::move(dump));
    task->completion_fn = [this, watch, kept](bool ok, BulkPresetTask::Cmd) {
        if (!watch.expired())
            restore_done(ok, *kept);
        // Emptied even when the panel has gone, so the dump's memory is not held for as long as
        // the lambda exists.
        kept->reset();
    };
    // completion_fn has to be set before the launch, or a transfer that ends quickly could finish
    // without reporting back.
    BulkPresetTask::launch(task);
}

// After a complete transfer the main window receives the same bytes that were sent. After a failed
// one only a warning appears, ending in the synth's short name, or in nothing if there is no
// state.
void Presets_UI::restore_done(bool completed, const juce::MemoryBlock& dump)
{
    if (completed)
    {
        if (auto* window = get_main_gui())
            window->restore_complete(static_cast<const juce::uint8*>(dump.getData()), (int) dump.getSize());
        return;
    }
    auto* st = state();
    const auto synth = st != nullptr ? st->get_short_app_display_name(false) : juce::String();
    nep_app::Dialogs::get().show_message(nep_app::Dialogs::Icon::warning, restore_title,
                                         restore_failed_text + synth);
}

void Presets_UI::extract_sounds_done(int n)
{
    // A count of zero or less shows no message.
    if (n > 0)
        nep_app::Dialogs::get().show_message(nep_app::Dialogs::Icon::info, extract_title,
                                             "Extracted " + juce::String(n) + " sounds");
}
} // namespace nep_gui
