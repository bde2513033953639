// The patch panel's transfers: fetching from the synth, uploading to it and initialising slots.
// Several slots go through the bulk task behind its progress window; every chain starts with
// the change guard or a confirmation and runs on the message thread between its steps.
#include "gui/patches/Presets_UI.h"

#include "app/AppState.h"
#include "app/AudioApp_Interface.h"
#include "app/Clock.h"
#include "app/Dialogs.h"
#include "gui/main/MainGUI_Base.h"
#include "gui/patches/BulkPresetTask.h"
#include "midi/engine/MIDIPort.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/patches/Preset.h"
#include "midi/patches/Presets.h"

namespace nep_gui
{
namespace
{
using Icon = nep_app::Dialogs::Icon;

// Ids start at 1 because a dismissed menu returns 0. The banks come last so that they can run on
// without a limit: bank 2 has id 5.
constexpr int menu_current = 1;
constexpr int menu_all = 2;
constexpr int menu_first_bank = 3;
constexpr const char* continue_text = "Continue";
constexpr const char* cancel_text = "Cancel";
constexpr const char* upload_text = "Upload";
constexpr const char* burn_text = "Upload & Burn";
constexpr const char* family_name = "Vurarazevi";

juce::String upload_notice_text()
{
    return juce::String("Due to the internal ") + family_name +
           " architecture it takes almost the same time to upload and write a single patch as it does to "
           "upload a bank and write a bank of patches.\n\nFor a more streamlined workflow you may wish to "
           "organise your banks and upload them rather than uploading individual patches.";
}
} // namespace

juce::String Presets_UI::device_name()
{
    if (auto* st = state())
        return st->get_second_name();
    return {};
}

// An empty result means that the synth's port is open in both directions. Otherwise the text
// begins with a blank line, ready to be appended to a failure message, so callers use the result
// both as a test and as wording.
juce::String Presets_UI::transfer_failure_cause()
{
    auto* engine = get_midi_proc();
    // The port's index is valid only when the port count is greater than it.
    auto* port = engine != nullptr && engine->get_num_ports() > nep_midi::MIDIProcessor::synth_port
                     ? engine->get_port(nep_midi::MIDIProcessor::synth_port)
                     : nullptr;
    if (port != nullptr && port->is_input_open() && port->is_output_open())
        return {};
    return juce::String("\n\n") + no_synth_port_text;
}

bool Presets_UI::has_patch_browse()
{
    auto* st = state();
    return st != nullptr && st->get_switch("has_patch_browse");
}

void Presets_UI::refresh_patch_browser(bool had_browse)
{
    refresh_browser(had_browse);
}

//==============================================================================================
// Fetching

juce::PopupMenu Presets_UI::fetch_menu()
{
    // Initialising shows this menu too, so a change to the ids here has to be matched in both
    // result handlers.
    juce::PopupMenu menu;
    if (presets == nullptr)
        return menu;
    menu.addItem(menu_current, presets->get_name(current_index.load(), {}));
    menu.addSeparator();
    menu.addItem(menu_all, "All");
    if (use_banks)
    {
        menu.addSeparator();
        for (int b = 0; b < presets->get_num_banks(); ++b)
            menu.addItem(menu_first_bank + b, "Bank " + presets->get_bank_name(b));
    }
    return menu;
}

// Turns the id back into arguments: id 5 is bank 5 - 3 = 2. A bank of -1 without all means the
// current patch.
void Presets_UI::fetch_menu_result(int result)
{
    if (result == 0)
        return;
    if (result == menu_current)
        fetch_patch(false, -1);
    else if (result == menu_all)
        fetch_patch(true, -1);
    else
        fetch_patch(false, result - menu_first_bank);
}

void Presets_UI::fetch_popup_menu()
{
    show_menu(fetch_menu(), [this](int result) { fetch_menu_result(result); });
}

// Counts requests, not patches: 128 patches at 4 per request are 32 steps. The lower bound of 1
// keeps an unset option from dividing by zero.
int Presets_UI::fetch_steps(bool in_bank) const
{
    if (presets == nullptr)
        return 0;
    const int patch_count = in_bank ? presets_per_bank : presets->size();
    return patch_count / juce::jmax(1, options.patches_per_fetch);
}

// Fetches the current patch, one bank or the whole store. The discard question comes first; a bank
// or the whole store then needs a confirmation, and a bulk task does the work. The current patch
// is requested without a second question.
void Presets_UI::fetch_patch(bool all, int bank)
{
    if (presets == nullptr)
        return;
    // Without the synth's port nothing can come: said at once, without a progress window.
    if (transfer_failure_cause().isNotEmpty())
    {
        // The same failure messages as after a real attempt, with 0 patches counted as received.
        if (!all && bank < 0)
            fetch_single_failed(current_index.load());
        else
        {
            const bool in_bank = use_banks && bank >= 0;
            fetch_completed(false, fetch_steps(in_bank), in_bank ? bank : -1, has_patch_browse(), 0);
        }
        return;
    }
    auto watch = alive.watch();
    can_change_preset([this, watch, all, bank](bool ok) {
        if (!ok || watch.expired() || presets == nullptr)
            return;
        const bool bank_given = bank >= 0;
        const auto description =
            all ? "All " + presets->get_plural_name() : "Bank " + presets->get_bank_name(bank);
        const auto device = device_name();

        // Shared by the direct path and the confirmation; an answer above 0 means go on. The panel
        // and the store are tested again because the confirmation may stay open for a long time.
        auto go = [this, watch, all, bank, bank_given, description](int answer) {
            if (answer <= 0 || watch.expired() || presets == nullptr)
                return;
            if (!all && !bank_given)
            {
                // The synth's current patch into the editor; no window, no completion.
                auto* proc = get_midi_proc();
                if (options.tuning_mode)
                {
                    if (proc != nullptr)
                        if (auto* sysex = proc->get_sysex_processor())
                        {
                            {
                                // The processor's lock covers just these two fields; the inner
                                // block ends it before the request is sent.
                                std::lock_guard<std::mutex> guard(sysex->lock);
                                sysex->bulk = false;
                                sysex->tuning_event = nullptr;
                            }
                            const auto request = BulkPresetTask::tuning_request(current_index.load());
                            proc->output_sysex_msg(0, request.data(), (int) request.size(), 0, 5);
                        }
                    return;
                }
                // Set before fetch_single, which copies the category for its worker.
                sysex_cat = presets->get_sysex_cat();
                fetch_single();
                return;
            }

            // The first matching case wins. With banks, a fetch of everything also uses FETCH_BANK
            // and differs by its first_bank of -1 and its larger step count.
            BulkPresetTask::Cmd cmd = BulkPresetTask::FETCH_PATCHES;
            if (options.tuning_mode)
                cmd = BulkPresetTask::FETCH_TUNING_TABLES;
            else if (use_banks)
                cmd = BulkPresetTask::FETCH_BANK;
            else if (options.fetch_all_at_once)
                cmd = BulkPresetTask::FETCH_ALL_AT_ONCE;
            const bool in_bank = use_banks && bank_given;
            const int steps = fetch_steps(in_bank);
            // Noted before the transfer, so the refresh afterwards knows how things stood when it
            // began.
            const bool had_browse = has_patch_browse();

            auto* task = new BulkPresetTask(
                this, cmd, "Fetching " + description + " (" + juce::String(steps) + ")", sysex_cat, {});
            task->count = steps;
            task->first_bank = in_bank ? bank : -1;
            task->target_bank = -1;
            // Set before the launch, as are the counts. On completion the task's own index tells
            // how far it got, which the failure message needs.
            task->completion_fn = [this, watch, task, steps, in_bank, bank, had_browse](bool ok,
                                                                                        BulkPresetTask::Cmd) {
                if (!watch.expired())
                    fetch_completed(ok, steps, in_bank ? bank : -1, had_browse, task->current_index.load());
            };
            BulkPresetTask::launch(task);
        };

        if (!all && !bank_given)
        {
            go(1);
            return;
        }
        const auto in_message = all ? description.toLowerCase() : description;
        nep_app::Dialogs::get().ask(Icon::question, "Fetch " + description,
                                    "Continuing will fetch and overwrite " + in_message + " from " + device +
                                        "\nDo you wish to continue?",
                                    { continue_text, cancel_text },
                                    [go](int button) { go(button == 0 ? 1 : 0); });
    });
}

// Asks the synth for the current slot and waits on a worker thread. The worker holds copies of the
// slot and category and not the panel, so the panel may be deleted while it waits.
void Presets_UI::fetch_single()
{
    auto* proc = get_midi_proc();
    auto* sysex = proc != nullptr ? proc->get_sysex_processor() : nullptr;
    if (sysex == nullptr || presets == nullptr)
        return;
    // The synth's answer is awaited off the message thread, behind a window with Cancel, so that
    // a synth that never answers is said once instead of leaving the editor as it was unasked.
    const int slot = current_index.load();
    const int category = sysex_cat;
    // Written by the worker and read by the closing callback; shared ownership keeps it alive for
    // whichever ends last.
    auto arrived = std::make_shared<std::atomic<bool>>(false);
    auto watch = alive.watch();
    nep_app::Dialogs::get().run_with_progress(
        "Fetching " + presets->get_patch_name(),
        [sysex, slot, category, arrived](nep_app::Dialogs::Progress& progress) {
            // Lives on the worker's stack, while the Cancel handler and the processor both refer
            // to it. Both have to let go of it before the worker returns, which is what clearing
            // the handler and calling end_fetch do.
            juce::WaitableEvent answer;
            progress.set_abort([&answer] { answer.signal(); });
            sysex->fetch_sysex_buf(category, 0, false, slot, &answer);
            // Cancel also signals the event, so a successful wait does not yet mean an answer:
            // should_exit tells the two apart. A timeout makes this false as well.
            const bool got =
                nep_app::Clock::get().wait(answer, BulkPresetTask::step_wait_ms) && !progress.should_exit();
            progress.set_abort({});
            sysex->end_fetch(&answer, got);
            arrived->store(got);
        },
        [this, watch, slot, arrived](bool cancelled) {
            // Only a timeout is reported. The user already knows about a cancel, and an arrived
            // patch needs no message.
            if (cancelled || arrived->load() || watch.expired())
                return;
            fetch_single_failed(slot);
        });
}

// Takes the slot that was asked for, since the current one may have changed during the wait.
void Presets_UI::fetch_single_failed(int slot)
{
    if (presets == nullptr)
        return;
    nep_app::Dialogs::get().show_message(Icon::warning, "Fetch " + presets->get_patch_name(),
                                         "Failed to fetch " + presets->get_name(slot, {}) + " from " +
                                             device_name() + ". The editor keeps its sound." +
                                             transfer_failure_cause());
}

// Ends a bulk fetch: either reports how far it came or saves the patches and refreshes the views.
// The arguments steps and last_index count requests, so both are multiplied by the patches per
// request for the message.
void Presets_UI::fetch_completed(bool ok, int steps, int bank, bool had_browse, int last_index)
{
    if (presets == nullptr)
        return;
    const int per_fetch = juce::jmax(1, options.patches_per_fetch);
    // A run that reached the store's size counts as complete even when ok is false. In the
    // message, 10 of 32 requests at 4 patches each read as 40/128.
    if (!ok && last_index != presets->size())
    {
        const auto plural = presets->get_plural_name();
        nep_app::Dialogs::get().show_message(Icon::warning, "Fetch " + plural,
                                             "Failed to fetch all " + plural + " from " + device_name() +
                                                 " (" + juce::String(per_fetch * last_index) + "/" +
                                                 juce::String(per_fetch * steps) + ")" +
                                                 transfer_failure_cause());
        return;
    }
    set_preset_names(true);
    auto* app = get_app();
    auto* st = state();
    if (options.full_auto_save)
    {
        if (app != nullptr)
            app->do_auto_save_new(-1, true, true, false);
    }
    else if (st != nullptr && st->get_switch(BulkPresetTask::new_auto_save_switch))
    {
        // Saving is a bulk task of its own here, so the browser is refreshed when that task ends,
        // and the function returns without doing it now. The count goes back from requests to
        // patches: 32 steps of 4 are 128.
        auto* task = new BulkPresetTask(this, BulkPresetTask::SAVE_PATCHES,
                                        "Saving " + presets->get_plural_name(), sysex_cat, {});
        task->count = per_fetch * steps;
        task->first_bank = bank;
        auto watch = alive.watch();
        task->completion_fn = [this, watch, had_browse](bool, BulkPresetTask::Cmd) {
            if (!watch.expired())
                refresh_patch_browser(had_browse);
        };
        BulkPresetTask::launch(task);
        return;
    }
    else if (app != nullptr)
        app->do_auto_save_new(-1, false, true, false);
    // The two other ways of saving have returned by now, so the refresh can follow directly.
    refresh_patch_browser(had_browse);
}

//==============================================================================================
// Uploading

juce::PopupMenu Presets_UI::upload_menu()
{
    juce::PopupMenu menu;
    if (presets == nullptr)
        return menu;
    const auto current = presets->get_name(current_index.load(), {});
    menu.addItem(menu_current, current);
    menu.addSeparator();
    juce::PopupMenu all_slots;
    // Each slot's id is upload_slot_base plus its index, which upload_menu_result splits into bank
    // and position again.
    presets->get_presets_as_popup(all_slots, upload_slot_base, use_banks);
    menu.addSubMenu(current, all_slots);
    menu.addSeparator();
    menu.addItem(menu_all, "All");
    if (use_banks)
    {
        menu.addSeparator();
        const int banks = presets->get_num_banks();
        for (int b = 0; b < banks; ++b)
        {
            juce::PopupMenu targets;
            // One id carries two banks. Were the base 1000, bank 2 to bank 1 would be 3 * 1000 + 1
            // = 3001. Counting the source from 1 keeps the ids of bank 0 clear of the small ids
            // above.
            for (int t = 0; t < banks; ++t)
                targets.addItem(upload_bank_base * (b + 1) + t, "To Bank " + presets->get_bank_name(t));
            menu.addSubMenu("Bank " + presets->get_bank_name(b), targets);
        }
    }
    return menu;
}

// Decodes the ids from the highest range down, because a slot's id would also pass the test for
// the bank range. What is left over is the current patch.
void Presets_UI::upload_menu_result(int result)
{
    if (result == 0 || presets == nullptr)
        return;
    if (result == menu_all)
    {
        upload_patch(true, -1, -1, -1, {});
        return;
    }
    if (result >= upload_slot_base)
    {
        const int s = result - upload_slot_base;
        const int banks = presets->get_num_banks();
        // The size of one bank: 256 slots in 2 banks give 128, so slot 130 is position 2 of bank
        // 1. With fewer than two banks the whole store counts as one.
        const int n = juce::jmax(1, banks >= 2 ? presets->get_max_size() / banks : presets->get_max_size());
        upload_patch(false, s % n, -1, s / n, {});
        return;
    }
    if (result >= upload_bank_base)
    {
        // Undoes the packing of upload_menu: with a base of 1000, id 3001 gives source 3 - 1 = 2
        // and target 1.
        const int source = result / upload_bank_base - 1;
        int target = result % upload_bank_base;
        // A bank sent to its own place needs no separate target, and -1 says so.
        if (target == source)
            target = -1;
        upload_patch(false, -1, source, target, {});
        return;
    }
    upload_request();
}

void Presets_UI::upload_popup_menu()
{
    show_menu(upload_menu(), [this](int result) { upload_menu_result(result); });
}

// Splits the current slot into position and bank: slot 130 with 64 patches per bank is position 2
// of bank 2. Without a current slot the -1 values make upload_patch read the upload selectors.
void Presets_UI::upload_request(int)
{
    const int index = current_index.load();
    if (index < 0)
        upload_patch(false, -1, -1, -1, {});
    else if (use_banks && presets_per_bank > 0)
        upload_patch(false, index % presets_per_bank, -1, index / presets_per_bank, {});
    else
        upload_patch(false, index, -1, -1, {});
}

// Shows the refusal itself, so the caller just returns on false. A num_write_banks of -1 means no
// limit.
bool Presets_UI::upload_bank_writable(int target_bank)
{
    if (!use_banks || num_write_banks == -1)
        return true;
    // Banks count from 0, so 2 writable banks admit 0 and 1. Without a given target, the bank set
    // in the upload selector is tested.
    const int dest_bank = target_bank != -1 ? target_bank : upload_bank_selector.getSelectedItemIndex();
    if (dest_bank < num_write_banks)
        return true;
    nep_app::Dialogs::get().show_message(Icon::warning, upload_text,
                                         "Only banks " + presets->get_bank_name(0) + " to " +
                                             presets->get_bank_name(num_write_banks - 1) +
                                             " are writable on " + device_name());
    return false;
}

// Runs then at once when the notice has been shown before or there is no state to record it;
// otherwise then waits for the notice to close, with whichever button.
void Presets_UI::show_upload_notice(std::function<void()> then)
{
    // One window at a time: the confirmation follows once the notice is closed.
    auto* st = state();
    if (st == nullptr || st->get_setting_bool(upload_notice_setting, false))
        return then();
    auto watch = alive.watch();
    nep_app::Dialogs::get().ask(Icon::info, upload_notice_title, upload_notice_text(),
                                { "Ok", "Don't show this again" }, [watch, then](int) {
                                    if (!watch.expired())
                                        then();
                                });
    st->set_setting(upload_notice_setting, true, true);
}

// Checks and asks; upload_single and upload_multiple do the sending. A given bank or a list of
// slots makes it a bulk upload, as does all. A slot of -1 stands for the position in the upload
// selector, and a target bank of -1 for the bank selected there or, in a bulk upload, for no
// change of bank.
void Presets_UI::upload_patch(bool all, int slot, int bank, int target_bank, std::vector<int> slots)
{
    if (presets == nullptr)
        return;
    const auto plural = presets->get_plural_name();
    juce::String description;
    if (all)
        description = "All " + plural;
    else if (!slots.empty())
        description = juce::String((int) slots.size()) + " " + plural;
    else if (bank >= 0)
        description = "Bank " + presets->get_bank_name(bank);

    const bool from_selector = slot == -1;
    const int destination = from_selector ? upload_patch_selector.getSelectedItemIndex() : slot;
    const auto device = device_name();

    if (!all && !upload_bank_writable(target_bank))
        return;
    // Without the synth's port nothing can go: said at once, without a question or a window.
    if (!options.tuning_mode && transfer_failure_cause().isNotEmpty())
    {
        // Reports the failure in the form that the matching transfer would have used.
        if (all || bank >= 0 || !slots.empty())
            upload_multiple_failed();
        else
        {
            // The single message needs the slot within the whole store: position 5 of bank 1 with
            // 64 patches per bank is 69. An unselected bank counts as bank 0.
            const int b = target_bank != -1 ? target_bank : upload_bank_selector.getSelectedItemIndex();
            single_upload_completed(
                use_banks ? destination + juce::jmax(0, b) * presets_per_bank : destination, false);
        }
        return;
    }

    const bool several = all || bank >= 0 || !slots.empty();
    // Tells a real move between banks from an upload in place; it picks the wording and decides
    // whether a target is passed on.
    const bool bank_to_bank = bank >= 0 && target_bank >= 0 && bank != target_bank;
    const bool burn_offered = options.offer_burn;
    auto watch = alive.watch();

    juce::String title, message;
    if (!several)
    {
        int shown_bank = target_bank != -1 ? target_bank : upload_bank_selector.getSelectedItemIndex();
        juce::String label;
        // With banks the label names bank and patch. Without them the number starts at
        // first_patch_number, so slot 0 shows as 1 when that option is 1.
        if (use_banks)
            label = presets->format_bank_and_patch(shown_bank, destination, true);
        else
            label = presets->format_bank_and_patch(-1, destination + options.first_patch_number, false);
        title = "Upload " + presets->get_patch_name();
        message = "Continuing will upload and overwrite " + label + " on " + device +
                  " with the current contents of the edit buffer. Do you wish to proceed?";
    }
    else
    {
        title = "Upload " + description;
        const auto lower = all ? description.toLowerCase() : description;
        // The bank that is overwritten comes first, then the one that supplies the patches.
        const auto pair = "Bank " + presets->get_bank_name(juce::jmax(0, target_bank)) + " with " + "Bank " +
                          presets->get_bank_name(juce::jmax(0, bank));
        if (burn_offered)
            message = "Continuing will upload and overwrite " + (bank_to_bank ? pair : lower) + " on " +
                      device + "\nDo you wish to proceed?";
        else
            message = "Continuing will upload and overwrite " + (bank_to_bank ? pair : lower) + " on " +
                      device + "\n\nDo you wish to proceed?";
    }

    juce::StringArray buttons{ upload_text };
    if (burn_offered)
        buttons.add(burn_text);
    buttons.add(cancel_text);
    // Cancel is last, at index 2 when burning is offered and at 1 when it is not. Button 1
    // therefore means burn only together with burn_offered.
    const int cancel_index = buttons.size() - 1;

    auto answered = [this, watch, several, destination, target_bank, bank, bank_to_bank, slots, burn_offered,
                     cancel_index](int button) {
        if (watch.expired() || button < 0 || button == cancel_index)
            return;
        const bool burn = burn_offered && button == 1;
        if (!several)
            upload_single(destination, target_bank, burn);
        else
            upload_multiple(bank, bank_to_bank ? target_bank : -1, slots, burn);
    };
    // Everything is captured by value, since both windows can still be open after this function
    // has returned.
    show_upload_notice([title, message, buttons, answered] {
        nep_app::Dialogs::get().ask(Icon::question, title, message, buttons, answered);
    });
}

// Gathers the edited sound in temporary preset 0 and lets a task send it from there, so the
// store's slots stay unchanged unless the upload succeeds and syncing is on. Tuning mode hands the
// table straight to the processor.
void Presets_UI::upload_single(int slot, int bank, bool burn)
{
    if (presets == nullptr)
        return;
    auto* proc = get_midi_proc();
    auto* sysex = proc != nullptr ? proc->get_sysex_processor() : nullptr;
    if (options.tuning_mode)
    {
        if (sysex != nullptr)
            sysex->upload_tuning(current_index.load(), slot, true);
        return;
    }

    auto* params = parameters();
    // The processor's current image takes the controls' values first and the name further down, so
    // it agrees with what is sent.
    if (params != nullptr)
        if (auto* image = sysex != nullptr ? sysex->current_image() : nullptr)
            params->store_gui_to_sysex(image->get_data(), false, false);

    auto* temp = presets->get_temp_preset(0);
    if (temp == nullptr)
        return;
    // The sound goes to the synth, not into the store: its marks stay until a store. A load
    // on another thread waits until the stored values are back.
    {
        const nep_midi::Parameters::Stored_Values kept(params);
        temp->save_gui(part_index, false, false);
        kept.restore();
    }
    // The fixed sysex data is not taken from the controls; it comes from the current slot.
    if (auto* source = presets->get(current_index.load(), false, true, false))
        temp->get_fixed_sysex_data() = source->get_fixed_sysex_data();
    // The window's part has to be in the temporary preset before the task reads it.
    if (auto* window = get_main_gui())
        window->save(*temp);
    const auto name = get_current_name();
    temp->set_name(name, true);
    if (sysex != nullptr)
        if (auto* image = sysex->current_image())
            image->set_name(name, nullptr, 32);

    // The same sum as in upload_patch: bank times patches per bank plus position, with an
    // unselected bank counted as 0.
    const int b = bank != -1 ? bank : upload_bank_selector.getSelectedItemIndex();
    const int destination = use_banks ? slot + juce::jmax(0, b) * presets_per_bank : slot;

    // The transfer takes about a second and a half on a DIN cable: it runs on the task's
    // thread, behind the progress window, never on the message thread.
    auto* task =
        new BulkPresetTask(this, burn ? BulkPresetTask::UPLOAD_AND_BURN : BulkPresetTask::UPLOAD_PATCHES,
                           juce::String(uploading_title) + " (1)", sysex_cat, { destination });
    // Makes the task send the temporary preset in place of the stored slot; it has to be set
    // before the launch.
    task->from_temp = true;
    auto watch = alive.watch();
    task->completion_fn = [this, watch, destination](bool ok, BulkPresetTask::Cmd) {
        if (!watch.expired())
            single_upload_completed(destination, ok);
    };
    BulkPresetTask::launch(task);
}

// Reports a failed upload or, when the sync setting is on, copies the uploaded sound into the
// store slot of the same number. It is also called directly with ok set to false when the port is
// missing, before any task exists.
void Presets_UI::single_upload_completed(int destination, bool ok)
{
    if (!ok)
    {
        // Nothing is copied into the store and no mark is cleared: the synth did not take it.
        if (presets != nullptr)
            nep_app::Dialogs::get().show_message(Icon::warning, "Upload " + presets->get_patch_name(),
                                                 "Failed to upload the edited sound to " +
                                                     slot_label(destination) + " on " + device_name() + "." +
                                                     transfer_failure_cause());
        return;
    }
    auto* st = state();
    // With syncing off the store keeps its patch, and the marks of the unsaved edit stay.
    if (presets == nullptr || st == nullptr || !st->get_setting_bool(BulkPresetTask::sync_setting, false))
        return;
    auto* temp = presets->get_temp_preset(0);
    auto* target = presets->get(destination, false, true, false);
    if (temp == nullptr || target == nullptr)
        return;
    // The sound comes from temporary preset 0, which upload_single filled, so that preset must not
    // be reused while the transfer runs.
    target->set(*temp, true);
    target->get_fixed_sysex_data() = temp->get_fixed_sysex_data();
    target->set_name(get_current_name(), false);
    if (auto* app = get_app())
        app->do_auto_save_new(destination, options.full_auto_save, true, false);
    // An upload to another slot leaves the marks alone, because the current slot still differs
    // from the editor.
    if (destination == current_index.load())
    {
        // The current slot now holds the editor's sound: it is what the marks compare with.
        temp->save_gui(part_index, false, true);
        if (auto* window = get_main_gui())
            window->clear_dirty(false);
    }
    set_preset_names(names_with_slots);
}

// Chooses the command and the number of steps for a bulk upload. A slot list counts one step per
// slot; otherwise a bank or the whole store is counted.
void Presets_UI::upload_multiple(int bank, int target_bank, std::vector<int> slots, bool burn)
{
    if (presets == nullptr)
        return;
    const int patch_count = bank >= 0 && use_banks ? presets_per_bank : presets->size();
    BulkPresetTask::Cmd cmd = burn ? BulkPresetTask::UPLOAD_AND_BURN : BulkPresetTask::UPLOAD_PATCHES;
    int steps = slots.empty() ? patch_count : (int) slots.size();
    // Tuning mode overrides burning. Whole banks are sent only without burning and without a slot
    // list: 256 patches at 128 per upload make 2 steps.
    if (options.tuning_mode)
        cmd = BulkPresetTask::UPLOAD_TUNING_TABLES;
    else if (!burn && options.upload_whole_banks && slots.empty())
    {
        cmd = BulkPresetTask::UPLOAD_BANKS;
        steps = patch_count / juce::jmax(1, options.patches_per_bank_upload);
    }

    auto* task = new BulkPresetTask(
        this, cmd, juce::String(uploading_title) + " (" + juce::String(steps) + ")", sysex_cat, slots);
    // A slot list already says what to send, so the range is set only when there is none.
    if (slots.empty())
    {
        task->count = steps;
        task->first_bank = bank;
        task->target_bank = target_bank;
    }
    auto watch = alive.watch();
    task->completion_fn = [this, watch](bool ok, BulkPresetTask::Cmd) {
        if (watch.expired() || presets == nullptr)
            return;
        if (!ok)
            upload_multiple_failed();
        // Also reached after a failure, since the run may have come part of the way.
        set_preset_names(names_with_slots);
    };
    BulkPresetTask::launch(task);
}

void Presets_UI::upload_multiple_failed()
{
    if (presets == nullptr)
        return;
    const auto plural = presets->get_plural_name();
    nep_app::Dialogs::get().show_message(Icon::warning, "Upload " + plural,
                                         "Failed to upload all " + plural + " to " + device_name() +
                                             transfer_failure_cause());
}

//==============================================================================================
// Initialising

juce::PopupMenu Presets_UI::init_menu()
{
    // The choices and ids are those of fetching; init_menu_result relies on that.
    return fetch_menu();
}

void Presets_UI::init_menu_result(int result)
{
    if (result == 0)
        return;
    if (result == menu_current)
        init_patch(false, -1, {}, {});
    else if (result == menu_all)
        init_patch(true, -1, {}, {});
    else
        init_patch(false, result - menu_first_bank, {}, {});
}

void Presets_UI::init_popup_menu()
{
    show_menu(init_menu(), [this](int result) { init_menu_result(result); });
}

// Initialises the current patch, a slot list, one bank or the whole store. The current patch is
// done right here on the message thread, and the others go through a task. The done callback
// belongs to the task's path and runs from init_completed after a success.
void Presets_UI::init_patch(bool all, int bank, std::vector<int> slots, std::function<void()> done)
{
    auto watch = alive.watch();
    can_change_preset([this, watch, all, bank, slots, done](bool ok) {
        if (!ok || watch.expired() || presets == nullptr)
            return;
        const auto plural = presets->get_plural_name();
        juce::String description;
        if (all)
            description = "All " + plural;
        else if (bank >= 0)
            description = "Bank " + presets->get_bank_name(bank);
        else if (!slots.empty())
            description = juce::String((int) slots.size()) + " " + plural;
        const bool had_browse = has_patch_browse();

        auto go = [this, watch, all, bank, slots, done, description, had_browse](int answer) {
            if (answer <= 0 || watch.expired() || presets == nullptr)
                return;
            // The order counts: init_single_patch sets the name that the listener is given, and it
            // also marks the editor as edited, which clear_dirty takes back at the end.
            if (!all && bank < 0 && slots.empty())
            {
                init_single_patch(-1, -1);
                refresh_patch_browser(had_browse);
                if (preset_listener != nullptr)
                    preset_listener->preset_changed(sysex_cat, current_index.load(), get_current_name(),
                                                    false, false);
                patch_number_label.setText(juce::String(current_index.load() + 1),
                                           juce::dontSendNotification);
                if (auto* window = get_main_gui())
                    window->clear_dirty(true);
                return;
            }
            const bool in_bank = bank >= 0 && use_banks;
            // A slot list takes precedence over a bank, and a bank over the whole store.
            const int steps =
                !slots.empty() ? (int) slots.size() : (in_bank ? presets_per_bank : presets->size());
            auto* task = new BulkPresetTask(this, BulkPresetTask::INIT_PATCHES,
                                            "Initialising " + description + " (" + juce::String(steps) + ")",
                                            sysex_cat, slots);
            if (slots.empty())
            {
                task->count = steps;
                task->first_bank = in_bank ? bank : -1;
            }
            task->completion_fn = [this, watch, had_browse, done](bool ok, BulkPresetTask::Cmd) {
                if (!watch.expired())
                    init_completed(ok, had_browse, done);
            };
            BulkPresetTask::launch(task);
        };

        // The current patch and a slot list start without a second question; a bank or the whole
        // store has to be confirmed.
        if (!all && bank < 0)
        {
            go(1);
            return;
        }
        const auto in_message = all ? description.toLowerCase() : description;
        nep_app::Dialogs::get().ask(Icon::question, "Initialise " + description,
                                    "Continuing will initialise " + in_message + " on " + device_name() +
                                        "\nDo you wish to continue?",
                                    { continue_text, cancel_text },
                                    [go](int button) { go(button == 0 ? 1 : 0); });
    });
}

// After a failure nothing is refreshed and done is not called. After a success done comes last,
// when the names, the save request, the browser and the listener have been dealt with.
void Presets_UI::init_completed(bool ok, bool had_browse, const std::function<void()>& done)
{
    if (!ok)
        return;
    set_preset_names(true);
    if (options.full_auto_save)
        if (auto* app = get_app())
            app->do_auto_save_new(-1, true, true, false);
    refresh_patch_browser(had_browse);
    if (preset_listener != nullptr)
        preset_listener->preset_changed(sysex_cat, current_index.load(), get_current_name(), false, false);
    patch_number_label.setText(juce::String(current_index.load() + 1), juce::dontSendNotification);
    if (done)
        done();
}

// Resets one slot in memory and shows it in the editor; it writes no file itself. A slot of -1
// means the current one.
void Presets_UI::init_single_patch(int part, int slot)
{
    if (presets == nullptr)
        return;
    if (slot == -1)
        slot = current_index.load();
    auto* patch = presets->get(slot, false, true, true);
    if (patch == nullptr)
        return;
    // The new name has to be set first, because set_defaults is given the current name.
    set_current_name(init_word + presets->get_patch_name());
    patch->set_defaults(get_current_name(), false, true, false, part, -1);

    auto* params = parameters();
    const bool tuning = options.tuning_mode;
    nep_midi::Preset::LoadGUIOptions load_options;
    // The same split as in load_preset: category 2 uses synth_instance and loads the parameters
    // from the patch, while the others use part_index and have the window send the image, except
    // in tuning mode.
    if (sysex_cat == 2)
    {
        // A section patch.
        load_options.part_index = synth_instance;
        patch->load_gui(load_options);
        patch->to_sysex(false, false);
        if (params != nullptr)
            params->load(*patch, sysex_cat, synth_instance, true);
    }
    else
    {
        load_options.part_index = part_index;
        load_options.preset_listener = preset_listener;
        patch->load_gui(load_options);
        if (!tuning)
            if (auto* window = get_main_gui())
                window->send_patch_image(*patch, sysex_cat, part_index);
    }

    if (!tuning)
        if (auto* proc = get_midi_proc())
            proc->clear_curr_cc_vals(sysex_cat == 3 ? 1 : 0);

    // Marks the sound as edited; init_patch clears this again when the current patch was reset on
    // its own.
    if (auto* window = get_main_gui())
        window->show_dirty_state(true);
    set_preset_names(true);
}
} // namespace nep_gui
