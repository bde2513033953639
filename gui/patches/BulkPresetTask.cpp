/*
 * Runs bulk patch, bank, tuning and SysEx-dump transfers one at a time, as steps behind a progress
 * dialog. launch claims a process-wide flag, copies what the worker needs from the panel and
 * settings, and hands run to the dialog, whose completion frees the flag, reports the outcome and
 * deletes the task. run calls do_step for each position, except for the all-at-once fetch, which
 * sends one request and polls for its end. The running flag carries the last step's result to
 * thread_complete. The steps block on events that the SysEx processor signals; wake sets the
 * cancel flag and signals them all, so a cancel cuts a wait short.
 */
#include "gui/patches/BulkPresetTask.h"

#include "app/AppState.h"
#include "app/AudioApp_Interface.h"
#include "app/Clock.h"
#include "gui/patches/Presets_UI.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/patches/Preset.h"
#include "midi/patches/Presets.h"
#include "midi/sysex/SysexProcessor.h"

namespace nep_gui
{
namespace
{
// Shared by all tasks: launch sets it and the dialog's completion clears it, so a second launch in
// between is refused.
std::atomic<bool> task_active{ false };

constexpr juce::uint8 sysex_start = 0xF0;
constexpr juce::uint8 sysex_end = 0xF7;
constexpr int tuning_program_byte = 5;
constexpr int synth_port = 0;

// Fetching tuning tables is not counted here, so finish_run leaves the processor's pending count
// alone for it.
bool is_fetch(BulkPresetTask::Cmd c)
{
    return c == BulkPresetTask::FETCH_PATCHES || c == BulkPresetTask::FETCH_BANK ||
           c == BulkPresetTask::FETCH_ALL_AT_ONCE;
}
} // namespace

// count reads s.size() while slots moves from s. Members initialise in the order the class
// declares them, so count must stay declared before slots.
BulkPresetTask::BulkPresetTask(Presets_UI* o, Cmd c, const juce::String& t, int cat, std::vector<int> s)
    : owner(o), cmd(c), count((int) s.size()), sysex_cat(cat), slots(std::move(s)), title(t),
      fetch_event(false), upload_event(false), pause_event(false)
{
    if (o != nullptr)
        presets = o->get_presets();
}

BulkPresetTask::~BulkPresetTask() = default;

bool BulkPresetTask::is_active()
{
    return task_active.load();
}

//==============================================================================
// SysEx dumps

bool BulkPresetTask::split_sysex_dump(const juce::uint8* data, size_t size, std::vector<Bytes>& messages,
                                      juce::String& error)
{
    // On every failure the list is left empty and error is set, so a caller never sees part of a
    // dump. F0 01 F7 F0 02 F7 yields two messages, each keeping its start and end byte.
    messages.clear();
    if (data == nullptr || size == 0)
    {
        error = "The file holds no SysEx messages";
        return false;
    }
    if (size > (size_t) nep_midi::Sysex_Processor::max_file_bytes)
    {
        error =
            "The file is larger than " + juce::String(nep_midi::Sysex_Processor::max_file_bytes) + " bytes";
        return false;
    }
    Bytes current;
    bool inside = false;
    for (size_t i = 0; i < size; ++i)
    {
        const auto b = data[i];
        if (!inside)
        {
            // Between messages only a start byte is accepted, so padding or stray bytes reject the
            // whole dump.
            if (b != sysex_start)
            {
                error = "Byte " + juce::String((juce::int64) i) + " is not the start of a SysEx message";
                messages.clear();
                return false;
            }
            inside = true;
            current.assign(1, b);
            continue;
        }
        current.push_back(b);
        // The end byte must be tested before the range check below, because 0xF7 is itself above
        // 0x7F. Any other high byte inside a message, a second 0xF0 included, is refused.
        if (b == sysex_end)
        {
            messages.push_back(std::move(current));
            current.clear();
            inside = false;
        }
        else if (b >= 0x80)
        {
            error = "Byte " + juce::String((juce::int64) i) + " is not a SysEx data byte";
            messages.clear();
            return false;
        }
    }
    if (inside)
    {
        error = "The last SysEx message is incomplete";
        messages.clear();
        return false;
    }
    return true;
}

// Returns null with error filled in when the dump is malformed; otherwise the caller holds a new
// task to pass to launch.
BulkPresetTask* BulkPresetTask::make_sysex_dump(Presets_UI* o, const juce::String& t, const Bytes& dump,
                                                juce::String& error)
{
    std::vector<Bytes> messages;
    if (!split_sysex_dump(dump.data(), dump.size(), messages, error))
        return nullptr;
    auto* task = new BulkPresetTask(o, SEND_SYSEX_DUMP, t, -1, {});
    task->presets = nullptr;
    // The constructor saw an empty slot list and set count to 0, so the number of messages
    // replaces it as the number of steps.
    task->count = (int) messages.size();
    task->dump_messages = std::move(messages);
    return task;
}

BulkPresetTask* BulkPresetTask::make_sysex_dump(Presets_UI* o, const juce::String& t, const juce::File& file,
                                                juce::String& error)
{
    if (!file.existsAsFile())
    {
        error = "The file " + file.getFullPathName() + " does not exist";
        return nullptr;
    }
    // Checked before loading, so an oversized file is never read into memory.
    if (file.getSize() > (juce::int64) nep_midi::Sysex_Processor::max_file_bytes)
    {
        error =
            "The file is larger than " + juce::String(nep_midi::Sysex_Processor::max_file_bytes) + " bytes";
        return nullptr;
    }
    juce::MemoryBlock block;
    if (!file.loadFileAsData(block))
    {
        error = "The file " + file.getFullPathName() + " could not be read";
        return nullptr;
    }
    const auto* bytes = static_cast<const juce::uint8*>(block.getData());
    return make_sysex_dump(o, t, Bytes(bytes, bytes + block.getSize()), error);
}

BulkPresetTask::Bytes BulkPresetTask::tuning_request(int slot)
{
    auto request = nep_midi::Sysex_Processor::FETCH_TUNING;
    // The mask keeps the number a legal SysEx data byte: slot 0 gives 1, slot 126 gives 127 and
    // slot 127 wraps to 0.
    request[(size_t) tuning_program_byte] = (juce::uint8)(((slot + 1) % 256) & 0x7f);
    return request;
}

//==============================================================================
// Launch and end

bool BulkPresetTask::launch(BulkPresetTask* task)
{
    if (task == nullptr)
        return false;
    bool expected = false;
    // Test and claim are one atomic operation, so two callers cannot both start. A refused task is
    // deleted here; the caller must not use its pointer after launch returns.
    if (!task_active.compare_exchange_strong(expected, true))
    {
        delete task;
        return false;
    }

    // Everything the thread reads of the panel and the settings is taken here, on the
    // message thread.
    if (auto* panel = task->owner.getComponent())
    {
        if (task->midi == nullptr)
            task->midi = panel->get_midi_proc();
        if (auto* state = panel->get_app_state())
        {
            task->fetch_pause =
                clamp_pause(state->get_setting_int(fetch_interval_setting, default_fetch_interval));
            task->upload_pause =
                clamp_pause(state->get_setting_int(upload_interval_setting, default_upload_interval));
            task->sync_on_upload = state->get_setting_bool(sync_setting, false);
            task->new_auto_save = state->get_switch(new_auto_save_switch);
        }
    }
    // A processor set before the launch is kept; otherwise it comes from the MIDI processor found
    // above.
    if (task->sysex == nullptr && task->midi != nullptr)
        task->sysex = task->midi->get_sysex_processor();
    if (task->midi != nullptr)
        task->app = task->midi->get_app();

    nep_app::Dialogs::get().run_with_progress(
        task->title, [task](nep_app::Dialogs::Progress& progress) { task->run(progress); },
        [task](bool cancelled) {
            // The thread has ended: the completion may start the next task.
            task_active = false;
            // Runs before the delete because it still reads the task's members.
            task->thread_complete(cancelled);
            delete task;
        });
    // True means only that the task was taken on; success or failure goes to completion_fn.
    return true;
}

void BulkPresetTask::thread_complete(bool user_pressed_cancel)
{
    // A failed step leaves running false. A run with no steps keeps the true that run set and
    // counts as a success.
    const bool ok = running.load() && !user_pressed_cancel;
    // Depends on the order of the Cmd values: all up to FETCH_ALL_AT_ONCE reload the panel, even
    // after a failure or cancel.
    if (cmd <= FETCH_ALL_AT_ONCE)
        if (auto* panel = owner.getComponent())
            panel->post_command(Presets_UI::cmd_reload);
    if (completion_fn)
        completion_fn(ok, cmd);
    if (sysex != nullptr && (cmd == FETCH_PATCHES || cmd == FETCH_BANK))
        sysex->bulk_fetch_completed(ok);
}

//==============================================================================
// The loop

void BulkPresetTask::run(nep_app::Dialogs::Progress& progress)
{
    running = true;
    // Cleared before the abort handler is installed; the other way round, an early cancel could be
    // wiped out.
    cancel_requested = false;
    progress.set_abort([this] { wake(); });

    // With count 128, first_bank 2 and target_bank 5, offset is 256 and bank_shift is 384. The
    // offset matters only when no slot list was given.
    offset = first_bank != -1 ? first_bank * count : 0;
    bank_shift = target_bank != -1 ? (target_bank - first_bank) * count : 0;

    if (cmd == FETCH_ALL_AT_ONCE)
        run_fetch_all(progress);
    else
        for (int i = 0; i < count; ++i)
        {
            // Stops after a failed step and leaves running false for thread_complete to read.
            if (!running.load())
                break;
            current_index = i;
            if (progress.should_exit() || cancelled())
                break;
            progress.set_progress((double) i / (double) count);
            const int slot = slots.empty() ? i + offset : slots[(size_t) i];
            running = do_step(i, slot);
        }

    // Cancel may still come: its abort must not reach the task once it is gone.
    progress.set_abort({});
    finish_run();
}

void BulkPresetTask::run_fetch_all(nep_app::Dialogs::Progress& progress)
{
    // Here running means "the last patch has arrived": it starts false and patch_reported turns it
    // true.
    running = false;
    if (sysex == nullptr)
        return;
    reported_progress = &progress;
    // The processor calls back only while the request is pending; `end_fetch` below ends it.
    sysex->fetch_sysex_buf(sysex_cat, 0, true, -1, nullptr,
                           [this](const juce::uint8*, int, int index) { patch_reported(index); });
    auto& clock = nep_app::Clock::get();
    for (int poll = 0; poll < fetch_all_polls && !running.load(); ++poll)
    {
        if (progress.should_exit() || cancelled())
            break;
        // Each wait ends early when wake signals pause_event; the number of polls bounds the whole
        // fetch.
        clock.wait(pause_event, fixed_pause_ms);
    }
    // Must come before reported_progress is cleared and this function returns, since the callback
    // uses both the task and the dialog's progress object.
    sysex->end_fetch(nullptr, running.load());
    reported_progress = nullptr;
}

void BulkPresetTask::patch_reported(int index)
{
    if (auto* p = reported_progress.load())
        p->set_progress(count > 0 ? (double) index / (double) count : 0.0);
    current_index = index;
    // With count 128, index 127 ends the polling; any other index keeps it going.
    running = index == count - 1;
}

// i is the position in the run and slot the number worked out for it. Returning false ends the run
// as failed.
bool BulkPresetTask::do_step(int i, int slot)
{
    switch (cmd)
    {
    case INIT_PATCHES:
        init_step(i, slot);
        return true;
    case FETCH_PATCHES:
        return fetch_step(i);
    case FETCH_BANK:
        return fetch_step(slot);
    case UPLOAD_PATCHES:
    case UPLOAD_AND_BURN:
        return upload_step(i, slot);
    case UPLOAD_BANKS: {
        // Reset before the request, so a signal left from an earlier step cannot pass for this
        // one's.
        upload_event.reset();
        if (sysex != nullptr)
            sysex->upload_sysex_bank_buf(sysex_cat, 0, i, &upload_event);
        const bool ok = wait_for(upload_event, step_wait_ms);
        pause(upload_pause);
        return ok;
    }
    case SEND_SYSEX_DUMP:
        if (sysex != nullptr && i < (int) dump_messages.size())
        {
            const auto& m = dump_messages[(size_t) i];
            sysex->send_sysex_msg(m.data(), (int) m.size());
        }
        // No reply is awaited for a dump message; this pause alone spaces them out.
        pause(fixed_pause_ms);
        return true;
    case FETCH_TUNING_TABLES:
        return fetch_tuning_step(slot);
    case UPLOAD_TUNING_TABLES:
        if (sysex != nullptr)
            sysex->upload_tuning(slot, -1, false);
        pause(fixed_pause_ms);
        return true;
    case SAVE_PATCHES:
        if (app != nullptr)
            app->do_auto_save_new(slot, false, true, false);
        return true;
    // run sends this command to run_fetch_all, so it does not reach this switch from there.
    case FETCH_ALL_AT_ONCE:
        break;
    }
    return true;
}

void BulkPresetTask::init_step(int i, int slot)
{
    if (presets != nullptr)
        if (auto* patch = presets->get(slot, false, true, true))
            patch->set_defaults("Init " + presets->get_patch_name(), false, false, false, -1, -1);
    // Without per-slot saving the application saves the whole store once, at the last step.
    if (app != nullptr && (new_auto_save || i == count - 1))
        app->do_auto_save_new(slot, false, true, false);
}

bool BulkPresetTask::fetch_step(int slot)
{
    if (sysex == nullptr)
        return false;
    fetch_event.reset();
    sysex->fetch_sysex_buf(sysex_cat, 0, true, slot, &fetch_event);
    const bool arrived = wait_for(fetch_event, step_wait_ms);
    // Called after a timeout or cancel too, with arrived telling which, so the processor is told
    // the fetch is over before the next step reuses the event.
    sysex->end_fetch(&fetch_event, arrived);
    pause(fetch_pause);
    return arrived;
}

bool BulkPresetTask::fetch_tuning_step(int slot)
{
    if (sysex == nullptr || midi == nullptr)
        return false;
    fetch_event.reset();
    {
        // The event is registered before the request goes out, so a quick reply finds it. The lock
        // covers just these two fields and is released before the send and the wait.
        std::lock_guard<std::mutex> guard(sysex->lock);
        sysex->bulk = true;
        sysex->tuning_event = &fetch_event;
    }
    // Built per call: the shared template is never written.
    const auto request = tuning_request(slot);
    midi->output_sysex_msg(synth_port, request.data(), (int) request.size(), 0, 5);
    const bool arrived = wait_for(fetch_event, step_wait_ms);
    sysex->end_fetch(&fetch_event, arrived);
    return arrived;
}

bool BulkPresetTask::upload_step(int i, int slot)
{
    if (sysex == nullptr)
        return false;
    upload_event.reset();
    // For slot 5 and a bank_shift of 256 the destination is 261; without a target bank it is the
    // slot itself.
    const int destination = slot + bank_shift;
    // The processor signals the event whatever became of the patch: a patch the synth did not
    // confirm fails the step as well.
    bool confirmed = false;
    if (from_temp)
        confirmed = sysex->upload_sysex_buf(sysex_cat, 0, false, destination, -1, {}, true, &upload_event,
                                            i == count - 1, cmd == UPLOAD_AND_BURN);
    else
        confirmed = sysex->upload_sysex_buf(sysex_cat, 0, true, slot, destination, {}, false, &upload_event,
                                            i == count - 1, cmd == UPLOAD_AND_BURN);
    // The wait stands first so that it happens even for an unconfirmed patch; swapping the
    // operands would skip it and leave the signal outstanding.
    const bool ok = wait_for(upload_event, step_wait_ms) && confirmed;
    // After a confirmed upload to another bank, the stored patch is copied to the destination slot
    // as well, so the store matches the synth. Uploads from the temporary source are left out.
    if (ok && !from_temp && bank_shift != 0 && sync_on_upload && presets != nullptr)
    {
        auto* source = presets->get(slot, false, true, false);
        auto* target = presets->get(destination, false, true, false);
        if (source != nullptr && target != nullptr && source != target)
        {
            target->set(*source, true);
            target->get_fixed_sysex_data() = source->get_fixed_sysex_data();
            if (app != nullptr)
                app->do_auto_save_new(destination, false, true, false);
        }
    }
    pause(upload_pause);
    return ok;
}

//==============================================================================
// Waits

bool BulkPresetTask::wait_for(juce::WaitableEvent& event, int ms)
{
    if (cancelled())
        return false;
    const bool signalled = nep_app::Clock::get().wait(event, ms);
    // wake signals the same events, so a signal alone does not prove that the transfer finished;
    // the cancel flag is checked again.
    return signalled && !cancelled();
}

void BulkPresetTask::pause(int ms)
{
    // Waits on an event instead of sleeping, so wake can cut the pause short.
    if (ms > 0 && !cancelled())
        nep_app::Clock::get().wait(pause_event, ms);
}

void BulkPresetTask::wake()
{
    // Set before the signals, so a thread they release already sees the cancel.
    cancel_requested = true;
    if (sysex != nullptr)
        sysex->set_transfer_abort(true);
    fetch_event.signal();
    upload_event.signal();
    pause_event.signal();
}

void BulkPresetTask::finish_run()
{
    if (sysex != nullptr)
    {
        // The processor lets go of the events before the task can go.
        sysex->end_fetch(&fetch_event, true);
        // Takes back one pending request for a fetch command, and never drops the count below zero
        // by itself.
        if (is_fetch(cmd) && sysex->pending.load() > 0)
            --sysex->pending;
        // Undoes what wake set, so a cancelled task does not abort the next transfer.
        sysex->set_transfer_abort(false);
    }
}
} // namespace nep_gui
