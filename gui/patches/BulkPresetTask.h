#pragma once

// One multi-slot operation of the patch panel (fetch, upload, initialise, save, replay of a
// SysEx dump) run on a worker thread behind a progress window with Cancel.
//
// Ownership: the creator allocates the task with `new`, sets `completion_fn` and calls
// `launch`; the task deletes itself after the completion has run. The window is modal, and
// `launch` refuses a second task while one runs, so the SysEx processor's shared fetch state
// has one user at a time.
//
// Threads: `run` on the task's thread; `thread_complete` and `completion_fn` on the message
// thread. `running`, `current_index` and the wake flag are atomic (the processor's input thread
// and the message thread read or write them). Every wait of a step goes through the clock on an
// event that Cancel also signals, so Cancel never needs to kill the thread. Before `run`
// returns, the processor forgets the task's events under its lock, so a late answer from the
// synth never reaches them.
#include "app/Dialogs.h"

#include <juce_core/juce_core.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <vector>

namespace nep_app
{
class AudioApp_Interface;
}

namespace nep_midi
{
class Presets;
class Sysex_Processor;
class MIDIProcessor;
} // namespace nep_midi

namespace nep_gui
{
class Presets_UI;

class BulkPresetTask
{
public:
    using Bytes = std::vector<juce::uint8>;

    enum Cmd : int
    {
        INIT_PATCHES = 0,
        FETCH_PATCHES = 1,
        FETCH_BANK = 2,
        FETCH_ALL_AT_ONCE = 3,
        UPLOAD_PATCHES = 4,
        UPLOAD_BANKS = 5,
        UPLOAD_AND_BURN = 6,
        // 7 is reserved
        SEND_SYSEX_DUMP = 8,
        FETCH_TUNING_TABLES = 9,
        UPLOAD_TUNING_TABLES = 10,
        SAVE_PATCHES = 11
    };

    /** Called on the message thread when the task ends; the task still exists during the call. */
    using Completion = std::function<void(bool ok, Cmd cmd)>;

    static constexpr int step_wait_ms = 5000;   // answer to one step
    static constexpr int max_pause_ms = 5000;   // the settings' pauses are clamped to 0..this
    static constexpr int fixed_pause_ms = 100;  // after a dump message or a tuning upload
    static constexpr int fetch_all_polls = 300; // FETCH_ALL_AT_ONCE: polls of fixed_pause_ms
    static constexpr const char* fetch_interval_setting = "bulk_fetch_interval";
    static constexpr const char* upload_interval_setting = "bulk_upload_interval";
    static constexpr const char* sync_setting = "sync_editor_on_upload";
    static constexpr const char* new_auto_save_switch = "new_auto_save";
    static constexpr int default_fetch_interval = 0;
    static constexpr int default_upload_interval = 100;

    /** `slots` empty: the range from `first_bank` x `count` over `count` slots, set by the
        creator after construction. Message thread. */
    BulkPresetTask(Presets_UI* owner, Cmd cmd, const juce::String& title, int sysex_cat,
                   std::vector<int> slots);
    ~BulkPresetTask();

    /** Starts the run behind the progress window. False (the task deleted, no completion) when
        another task is still running. Message thread. */
    static bool launch(BulkPresetTask* task);
    /** Whether a task is running now. */
    static bool is_active();

    /** Splits a SysEx dump into its complete F0..F7 messages. Refuses (false, `error` says why)
        a dump that is empty, larger than the file cap, or holds anything but whole messages
        of data bytes. */
    static bool split_sysex_dump(const juce::uint8* data, size_t size, std::vector<Bytes>& messages,
                                 juce::String& error);
    /** A SEND_SYSEX_DUMP task for the messages of `dump`; null with `error` set when the dump
        is refused, before anything is sent. */
    static BulkPresetTask* make_sysex_dump(Presets_UI* owner, const juce::String& title, const Bytes& dump,
                                           juce::String& error);
    /** The same for a ".syx" file, read with the size cap. */
    static BulkPresetTask* make_sysex_dump(Presets_UI* owner, const juce::String& title,
                                           const juce::File& file, juce::String& error);

    /** The bulk MIDI Tuning Standard request for tuning program `slot` + 1 (mod 256). */
    static Bytes tuning_request(int slot);

    /** A pause read from a setting, clamped to 0..max_pause_ms. */
    static int clamp_pause(int ms) { return juce::jlimit(0, max_pause_ms, ms); }

    /** The loop; on the task's thread. */
    void run(nep_app::Dialogs::Progress& progress);
    /** After the thread: reports, then the caller deletes the task. Message thread. */
    void thread_complete(bool user_pressed_cancel);

    /** The fetch-all callback: the synth reports patch `index`. Input thread. */
    void patch_reported(int index);

    const juce::String& get_title() const { return title; }

    //==========================================================================================
    juce::Component::SafePointer<Presets_UI> owner;
    nep_midi::Presets* presets = nullptr; // the owner's bound store; null for SEND_SYSEX_DUMP
    Cmd cmd;
    int count = 0;
    int sysex_cat = -1;
    int first_bank = -1;
    int target_bank = -1;
    std::vector<Bytes> dump_messages; // SEND_SYSEX_DUMP: one complete message per step
    std::atomic<int> current_index{ 0 };
    std::atomic<bool> running{ false };
    std::vector<int> slots;
    Completion completion_fn;
    /** An upload of the store's temporary patch (not a slot's) to the step's slot. */
    bool from_temp = false;

    /** Engines the task talks to; taken from the owner at launch when left null (tests may
        set them). Not owned. */
    nep_midi::MIDIProcessor* midi = nullptr;
    nep_midi::Sysex_Processor* sysex = nullptr;

private:
    /** The step of index i working on `slot`; false when its answer did not come. */
    bool do_step(int i, int slot);
    bool fetch_step(int slot);
    bool fetch_tuning_step(int slot);
    bool upload_step(int i, int slot);
    void init_step(int i, int slot);
    void run_fetch_all(nep_app::Dialogs::Progress& progress);
    /** Waits for `event` or Cancel; true when the event came and Cancel did not. */
    bool wait_for(juce::WaitableEvent& event, int ms);
    /** Pauses, waking early on Cancel. */
    void pause(int ms);
    /** Cancel: every wait ends. Message thread, under the window's abort lock. */
    void wake();
    bool cancelled() const { return cancel_requested.load(); }
    void finish_run();

    juce::String title;
    juce::WaitableEvent fetch_event;  // auto-reset; signalled by the processor or Cancel
    juce::WaitableEvent upload_event; // auto-reset
    juce::WaitableEvent pause_event;  // wakes pauses on Cancel
    std::atomic<bool> cancel_requested{ false };
    std::atomic<nep_app::Dialogs::Progress*> reported_progress{ nullptr }; // fetch-all callback
    int bank_shift = 0;
    int offset = 0;
    // Taken from the settings at launch.
    int fetch_pause = default_fetch_interval;
    int upload_pause = default_upload_interval;
    bool sync_on_upload = false;
    bool new_auto_save = false;
    nep_app::AudioApp_Interface* app = nullptr; // not owned
};
} // namespace nep_gui
