/*
 * Writes the edited sound into a slot of the store or of the user bank, after a name prompt, from
 * the Store menu or directly. The store_preset overload without a name opens the prompt, and the
 * one with a name does the work and returns whether the slot was stored. It changes the slot in
 * memory first and then has it written, undoing the change when that fails. Callers clear marks
 * and move the selection only after a true result, and a stored patch may then go on to the synth.
 */
#include "gui/patches/Presets_UI.h"

#include "app/AppState.h"
#include "app/AudioApp_Interface.h"
#include "app/Dialogs.h"
#include "gui/main/MainGUI_Base.h"
#include "gui/patches/BulkPresetTask.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/patches/Presets.h"

// Storing the edited sound into a slot, the Store menu and the name prompts.
namespace nep_gui
{
namespace
{
constexpr int ok_button = 0; // "Ok" is the first button of a prompt
} // namespace

// Finds the sysex image whose name length and characters limit a patch name. It comes from the
// processor, or from slot 0 when there is no processor; the result is null when neither can supply
// one. The caller does not own it.
const nep_midi::Sysex_Buffer* Presets_UI::store_name_image()
{
    auto* proc = get_midi_proc();
    auto* sysex = proc != nullptr ? proc->get_sysex_processor() : nullptr;
    int category = sysex_cat;
    int part = part_index;
    // -1 stands for the store's own image.
    if (presets != nullptr)
        if (auto* first = presets->get(0, false, false, false))
        {
            if (category == -1)
                category = first->get_sysex_buf().part;
            if (part == -1)
                part = juce::jmax(0, first->get_sysex_buf().instance);
            if (sysex == nullptr)
                return &first->get_sysex_buf();
        }
    return sysex != nullptr ? sysex->get_sysex_info(category, part) : nullptr;
}

// A limit of 10 with plain characters gives "Up to 10 characters: A-Z, a-z, 0-9, blanks and
// punctuation".
juce::String Presets_UI::name_rule_text(int max_chars, bool plain_characters)
{
    juce::String text = "Up to " + juce::String(max_chars) + " characters";
    if (plain_characters)
        text << ": A-Z, a-z, 0-9, blanks and punctuation";
    return text;
}

// Without an image, or with one that has no name length, the field stays unlimited. Otherwise the
// first text is already put into the form the image can hold, so the prompt opens with a name that
// fits.
nep_app::Dialogs::TextField Presets_UI::patch_name_field(const juce::String& field,
                                                         const juce::String& initial,
                                                         const nep_midi::Sysex_Buffer* image)
{
    nep_app::Dialogs::TextField f{ field, initial, {} };
    if (image == nullptr || image->name_len <= 0)
        return f;
    f.initial = image->held_name(initial);
    f.max_chars = image->name_len;
    f.allowed_chars = image->name_characters();
    f.label = name_rule_text(f.max_chars, f.allowed_chars.isNotEmpty());
    return f;
}

// Prefers the name shown in the status bar when that bar says so; tuning mode uses the current
// name.
juce::String Presets_UI::store_default_name()
{
    if (!options.tuning_mode)
        if (auto* window = get_main_gui();
            window != nullptr && window->status_bar != nullptr && window->status_bar->use_shown_name)
            return window->status_bar->get_name_label().getText();
    return get_current_name();
}

//==============================================================================================
// The store prompt.

void Presets_UI::store_preset(int slot, bool to_user_bank)
{
    open_store_prompt(slot, to_user_bank, {});
}

// Returns before the user answers; on_stored runs after a successful store and in no other case. A
// slot of -1 means the current one and leaves the slot's name out of the title.
void Presets_UI::open_store_prompt(int slot, bool to_user_bank, std::function<void()> on_stored)
{
    if (presets == nullptr)
        return;
    const auto* image = store_name_image();
    auto title = "Store " + presets->get_patch_name();
    // A user-bank store names the user bank's slot.
    auto* labelled = to_user_bank && user_bank != nullptr ? user_bank : presets;
    if (slot != -1)
        if (auto* patch = labelled->get(slot, false, true, true))
            title << " " << patch->get_preset_name(use_banks ? slot : -1, true);

    const auto field = patch_name_field(store_prompt_field, store_default_name(), image);
    auto watch = alive.watch();
    nep_app::Dialogs::get().ask_text(
        title, store_prompt_message, { field }, { "Ok", "Cancel" },
        [this, watch, slot, to_user_bank, on_stored](int button, juce::StringArray texts) {
            if (watch.expired() || button != ok_button)
                return; // Cancel, Escape or a closed window store nothing
            // Looked up again instead of keeping the pointer from before the prompt, since this
            // panel does not own the image and the answer may come much later.
            const auto* held_by = store_name_image();
            const auto text = held_by != nullptr ? held_by->held_name(texts[0]) : texts[0];
            if (!store_preset(text, slot, to_user_bank))
                return; // said by the store; the selection and the marks stay
            // The slot just written becomes the current one without a load, because the editor
            // already holds its sound. The name is set separately, as show_editor_patch_at does
            // not touch it. A user-bank store leaves the selection alone.
            if (slot != -1 && !to_user_bank)
            {
                show_editor_patch_at(slot);
                set_current_name(text);
            }
            if (preset_listener != nullptr)
                preset_listener->preset_renamed(sysex_cat, current_index, get_current_name());
            if (on_stored)
                on_stored();
        });
}

//==============================================================================================
// The store itself.

void Presets_UI::store_to(int slot)
{
    // Disarmed before the store, so the armed state ends whether or not the slot can be written.
    // The button is reset silently to keep its handler from running.
    store_armed = false;
    store_to_button.setToggleState(false, juce::dontSendNotification);
    store_preset(get_current_name(), slot, false);
}

// Stores without asking. A slot of -1 means the current one, and false means that no slot was
// stored. The patch pointer leads into the target store, so save_gui, set_name and window->save
// change the slot in memory right away.
bool Presets_UI::store_preset(const juce::String& name, int slot, bool to_user_bank)
{
    if (slot == -1)
        slot = current_index;
    if (slot == -1)
        return false;
    auto* target = to_user_bank ? user_bank : presets;
    if (target == nullptr)
        return false;
    auto* patch = target->get(slot, false, true, true);
    if (patch == nullptr)
        return false;

    // What the slot, the name and the parameters' stored values were: put back when the slot's
    // file cannot be written, so that nothing shows as stored that is not.
    const auto kept_name = patch->get_name(false, false);
    // A copy, taken before save_gui overwrites the slot.
    const auto kept_data = patch->get_data();
    const auto kept_current = get_current_name();
    // A patch the synth sends meanwhile waits until the slot is written or the stored values
    // are back, so that putting them back cannot undo it.
    nep_midi::Parameters::Stored_Values kept_values(parameters());

    patch->save_gui(part_index, false, true);
    patch->set_name(name, false);
    set_current_name(name);
    // The window adds its part to the same patch, so this has to come before the slot is written.
    if (auto* window = get_main_gui())
        window->save(*patch);

    // The selectors and the browsers follow the slot's name by themselves.
    if (to_user_bank)
    {
        // The user bank is written by its own callback: save_slot, its undo and the automatic
        // upload do not apply to it.
        kept_values.release();
        if (store_user_bank)
            store_user_bank();
        refresh_browser(has_patch_browse());
        return true;
    }
    juce::String failed;
    if (auto* app = get_app(); app != nullptr && !app->save_slot(slot, options.full_auto_save, failed))
    {
        patch->get_data() = kept_data;
        patch->set_name(kept_name, false);
        set_current_name(kept_current);
        kept_values.restore();
        kept_values.release();
        // Done once the old stored values are back, so the edits count as unsaved again.
        if (auto* params = parameters())
            params->update_dirty_state(true, nullptr);
        const auto word = presets->get_patch_name();
        nep_app::Dialogs::get().show_message(nep_app::Dialogs::Icon::warning, "Store " + word,
                                             "The " + word.toLowerCase() + " could not be stored: " + failed +
                                                 ". The slot keeps its previous " + word.toLowerCase() +
                                                 ", and the edited sound stays in the editor.");
        return false;
    }
    // Released without a restore: the values just saved become the ones later edits are compared
    // with.
    kept_values.release();
    refresh_browser(has_patch_browse());
    // The sound is a stored one now.
    if (auto* window = get_main_gui(); window != nullptr && !options.tuning_mode)
        window->release_held_patch();

    if (options.tuning_mode)
    {
        if (dirty_shown)
            post_command(cmd_clear_dirty);
        return true;
    }

    auto* st = state();
    // From here on the result is true whatever happens to the upload, because the slot itself is
    // stored.
    if (st == nullptr || !st->get_setting_bool("auto_upload", false))
        return true;
    // The patch just stored goes into the synth slot it was stored in, from the transfer
    // task's thread so that the window keeps drawing while the synth confirms it; without the
    // synth's port that fails at once.
    if (transfer_failure_cause().isNotEmpty())
    {
        single_upload_completed(slot, false);
        return true;
    }
    auto* task = new BulkPresetTask(this, BulkPresetTask::UPLOAD_PATCHES,
                                    juce::String(uploading_title) + " (1)", sysex_cat, { slot });
    BulkPresetTask::launch(task);
    return true;
}

//==============================================================================================
// The rename prompt.

void Presets_UI::get_preset_name(const juce::String& title, int max_chars,
                                 const nep_midi::Sysex_Buffer* image,
                                 std::function<void(const juce::String&)> on_ok)
{
    // The result goes to on_ok, and Cancel calls nothing. The tighter of the two limits applies: 8
    // from the caller against 10 from the image gives 8, and a limit of 0 or less from either side
    // does not count.
    auto field = patch_name_field(rename_prompt_field, get_current_name(), image);
    if (max_chars > 0 && (field.max_chars <= 0 || max_chars < field.max_chars))
    {
        field.max_chars = max_chars;
        field.initial = field.initial.substring(0, max_chars);
        field.label = name_rule_text(max_chars, field.allowed_chars.isNotEmpty());
    }
    const auto message = nep_app::AppState::m_phone ? juce::String() : juce::String(rename_prompt_message);
    nep_app::Dialogs::get().ask_text(
        title, message, { field }, { "Ok", "Cancel" },
        [on_ok, length = field.max_chars, allowed = field.allowed_chars](int button,
                                                                         juce::StringArray texts) {
            // The typed text is put into the permitted form again before it is handed on. The
            // callback holds values instead of the panel, so it needs no watch.
            if (button == ok_button && on_ok)
                on_ok(nep_midi::Sysex_Buffer::hold_name(texts[0], length, allowed));
        });
}

//==============================================================================================
// The Store menu.

juce::PopupMenu Presets_UI::build_store_menu(const juce::String& name)
{
    juce::PopupMenu menu;
    if (presets == nullptr)
        return menu;
    menu.addItem(store_menu_store, "Store: " + presets->get_name(current_index, name), true, false);
    menu.addSeparator();
    menu.addItem(store_menu_rename, "Rename", true, false);
    menu.addSeparator();
    presets->get_presets_as_popup(menu, store_menu_slot_base, true);
    if (!options.tuning_mode && user_bank != nullptr)
    {
        juce::PopupMenu user;
        const int banks = user_bank->get_num_banks();
        // The submenu covers the first user bank: 256 slots in 2 banks give 128 entries. A bank
        // count of 0 or 1 divides by 1.
        const int n = user_bank->get_max_size() / (banks < 2 ? 1 : banks);
        for (int i = 0; i < n && i < user_bank->size(); ++i)
            if (auto* patch = user_bank->get(i, false, true, false))
                user.addItem(store_menu_user_base + i,
                             patch->get_preset_name(i, true) + ": " + patch->get_name(false, true), true,
                             false);
        menu.addSubMenu("User", user);
    }
    return menu;
}

void Presets_UI::store_popup_menu()
{
    // Taken once and carried into the callback, so the name shown in the menu is the name stored.
    const auto name = store_default_name();
    show_menu(build_store_menu(name), [this, name](int r) { store_menu_chosen(r, name); });
}

// The user range is tested before the slot range, because its ids lie higher and would pass the
// slot test too. Taking the base away from an id gives the slot.
void Presets_UI::store_menu_chosen(int r, const juce::String& name)
{
    auto* window = get_main_gui();
    if (r == store_menu_store)
    {
        if (store_preset(name, -1, false) && window != nullptr)
            window->clear_dirty(false);
    }
    else if (r == store_menu_rename)
    {
        // The marks go only once the new name is accepted.
        juce::Component::SafePointer<MainGUI_Base> safe(window);
        open_store_prompt(-1, false, [safe] {
            if (safe != nullptr)
                safe->clear_dirty(false);
        });
    }
    else if (r >= store_menu_user_base)
        store_preset(r - store_menu_user_base, true);
    else if (r >= store_menu_slot_base)
        store_preset(r - store_menu_slot_base, false);
}
} // namespace nep_gui
