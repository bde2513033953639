#pragma once

#include <mutex>

#include "derid/DeridImageConversion.h"
#include "derid/DeridSysexFrame.h"
#include "midi/sysex/SysexProcessor.h"

#include <atomic>
#include <functional>
#include <memory>

namespace nep_midi
{
class Presets;
}

namespace nep_tv::Derid
{
/** The Vurarazevi side of the SysEx layer: frames every command (see DeridSysexFrame.h), runs
    patch transfers with the synth and answers its replies.

    Threads: `handle_incoming_sysex` runs on the MIDI input thread and holds `lock` for its
    whole dispatch; `fetch_sysex_buf` takes `lock` around its request. Sends and uploads run on
    their caller's thread without `lock`, one at a time (`transfer_turn`), and block it while
    they wait for `reply_event`, which
    the input thread signals. The transfer flags are atomic; `transfer_slot`, `rx` and
    `caller_event` are guarded by `lock`.

    A transfer's state (`uploading`, `pending`, the reply event, the received stream) is reset
    when the transfer ends, whether it succeeded, failed or timed out. */
class Sysex_Processor : public nep_midi::Sysex_Processor
{
public:
    using Bytes = frame::Bytes;

    /** Where a completed fetch goes: the slot (the fetched slot in a bulk fetch, -1 for the
        temporary patch) and the whole image. Called on the MIDI input thread under `lock`. */
    using Fetch_Completion = std::function<void(int slot, const Bytes& image, bool bulk)>;

    explicit Sysex_Processor(nep_midi::MIDIProcessor* midi);
    ~Sysex_Processor() override;

    // Framing --------------------------------------------------------------------------------
    Bytes get_sysex_header(bool with_f0) const override;
    Bytes pack_msg(const Bytes& command) const;
    /** Packs the command and sends it to the synth, with monitor entries when `log`. */
    void send_msg(const Bytes& command, const juce::String& name, bool log, bool = false);

    Incoming_Result handle_incoming_sysex(int port, const juce::uint8* data, int length,
                                          bool log_unpacked) override;

    /** The edition's result of one incoming frame (the generic layer's record above carries
        `handled`; the monitor entries are written here). */
    struct IncomingSysexResult
    {
        bool handled = false;
        bool image_received = false;
        bool passed_on = false;
        juce::String text;
        int value = -1;
    };
    IncomingSysexResult handle_frame(int port, const juce::uint8* data, int length, bool log_unpacked);

    // Transfers --------------------------------------------------------------------------------
    /** Sends the image as a transfer stream into `slot`, with a burn when asked; true when
        every step and the end handshake were confirmed. Blocks the caller. */
    bool send_patch(const juce::uint8* image, int length, bool upload, int slot, bool burn, int = 0);
    /** Asks the synth for a patch (image type 1 only); returns at once. */
    bool fetch_sysex_buf(int image_type, int image_index, bool bulk, int slot, juce::WaitableEvent* event,
                         std::function<void(const juce::uint8*, int, int)> = {}) override;
    /** Forgets `event` under `lock`; an abandoned fetch (`arrived` false) ends the pending
        request, so a late answer neither completes it nor satisfies the next one. */
    void end_fetch(juce::WaitableEvent* event, bool arrived) override;
    /** Fetches a slot and waits for it up to `time_out_ms` (-1: the step time-out); on time-out
        the fetch is abandoned and nothing is stored. True when the image arrived. */
    bool fetch_and_wait(int slot, bool bulk, int time_out_ms = -1);
    /** Makes the synth play an image: sends it into the reserved edit slot and selects it. */
    void send_sysex_buf(int image_type, int image_index, const juce::uint8* image, int) override;
    bool send_image(int image_type, int image_index, const juce::uint8* image);
    /** Stores an image (empty: the temporary patch's image) into a synth slot; the event, when
        given, is signalled at the end. Returns whether the upload was confirmed. */
    bool upload_sysex_buf(int image_type, int image_index, bool from_slot, int slot, int dest,
                          const Bytes& image, bool from_temp, juce::WaitableEvent* event, bool burn_request,
                          bool burn_allowed) override;
    bool init_synth() override;

    /** The reserved slot the synth plays sent patches from ("edit_patch", default 1023 with
        the switch os_2.0, 639 without). */
    int get_edit_slot() const;

    bool is_uploading() const { return uploading.load(); }
    int get_transfer_slot() const;
    bool last_upload_ok() const { return upload_ok.load(); }

    /** Also told of every completed fetch, after the patch took the image. */
    Fetch_Completion on_fetch_completed;

    // Patch image conversion ---------------------------------------------------------------------
    // The edition's rules around the generic conversion (see DeridImageConversion.h). A decode
    // may run on the MIDI input thread (a bulk fetch) or the message thread; one at a time.

    /** Rebuilds the six fixed runs of every image built from a patch. */
    void set_fixed_data() override;
    int process_param_get(const nep_midi::Parameter* p, int raw, int fallback) override;
    /** Within a decode: the raw time numbers go to the decode's own sync table. */
    int process_param_get(nep_midi::Image_Context& context, const nep_midi::Parameter* p, int raw,
                          int fallback) override;
    int process_param_set(const nep_midi::Preset& patch, const nep_midi::Parameter* p, int value,
                          int coded) override;
    int process_param_set(const nep_midi::Image_Context& context, const nep_midi::Parameter* p, int value,
                          int coded) override;
    /** The FX rows ranged for the patch's effect types (the converter's copies; see
        `Image_Converter::range_fx_rows`). */
    void prepare_image_context(nep_midi::Image_Context& context) override;
    /** The FX rows ranged for the effect types the image holds (the converter's copies; a
        block whose type ranges nothing: the copies of the type the collection's rows stand
        at), the collection's own FX rows ranged the same way under a short turn, and a sync
        table of the decode's own. */
    void prepare_decode_context(nep_midi::Image_Context& context, int part, const juce::uint8* data,
                                int size) override;
    juce::String get_sysex_log_extra(const nep_midi::Parameter* p, int raw, int value) const override;
    juce::String get_sysex_out_log_extra(const nep_midi::Preset& patch,
                                         const nep_midi::Parameter* p) const override;
    /** Decodes with the FX blocks ranged for the effect types the image holds. */
    int set_preset_from_sysex(nep_midi::Preset& patch, const nep_midi::Sysex_Buffer& image, int image_type,
                              bool whole_message, bool = false) override;
    /** The same, giving the raw time numbers this decode read (`sync`, when not null): what
        the resolution after the decode needs. Decodes on several threads run at once. */
    int decode(nep_midi::Preset& patch, const nep_midi::Sysex_Buffer& image, int image_type, bool whole_message,
               Sync_Table* sync);
    /** Encodes with the FX blocks ranged for the patch's effect types (on copies: the
        collection's rows stay as they are), so a patch of another effect type than the
        editor's keeps its FX values. Encodes on several threads run at once. */
    int set_sysex_from_preset(const nep_midi::Preset& patch, nep_midi::Sysex_Buffer& image, int image_type,
                              bool whole_message, bool = false, bool = false) override;
    /** The collection was (re)built: the converter is made anew for its rows. */
    void index_map_copied() override;

    /** The raw time numbers of the last decode (an entry keeps its number until a decode
        overwrites it). */
    Sync_Table get_sync_table() const
    {
        std::lock_guard<std::mutex> hold(sync_lock);
        return sync;
    }
    /** Held while a decode ranges the shared FX rows, and across a conversion that has to
        read shared FX rows (no copy of their state exists), so those take turns. */
    std::unique_lock<std::recursive_mutex> hold_conversion() const
    {
        return std::unique_lock<std::recursive_mutex>(conversion_mutex);
    }
    /** The converter of the current collection; null when the collection is not the edition's. */
    Image_Converter* get_converter();
    /** The same, kept alive for a conversion. */
    std::shared_ptr<Image_Converter> shared_converter();

    /** Waits of the protocol, in milliseconds: the answer to one step, the burn, the pause
        before a packet acknowledgement is taken, the pause after a patch of a bulk fetch and
        the pause between the program changes that select the edit slot. Tests shorten them. */
    int step_time_out_ms = 1000;
    int burn_time_out_ms = 20000;
    int ack_pause_ms = 10;
    int bulk_pause_ms = 10; // after each patch of a bulk fetch, on the input thread
    int select_pause_ms = 150;

    std::atomic<bool> uploading{ false };
    juce::WaitableEvent reply_event; // auto-reset
    juce::WaitableEvent* caller_event = nullptr;
    /** The image of the last completed fetch, or the last multi structure; under `lock`. */
    Bytes last_received;

protected:
    void wake_transfer() override { reply_event.signal(); }

private:
    IncomingSysexResult dispatch(int port, const Bytes& command, bool routing);
    void complete_patch();
    /** Whether a fetch request can wait for the plain fetch under way instead of starting
        one; under `lock`. */
    bool joins_live_fetch(bool is_bulk, int slot, const juce::WaitableEvent* event) const;
    /** The answer the waiting sender is after; other answers do not signal `reply_event`. */
    void expect_reply(uint8_t code);
    void signal_reply(uint8_t code);
    bool wait_reply(int ms);
    bool end_handshake();
    void finish_transfer();
    void monitor(const std::vector<frame::MonitorEntry>& entries);
    void fail_text(const juce::String& text);
    void sleep_ms(int ms);

    bool is_os2() const;
    nep_midi::Presets* get_patch_store() const;

    Sync_Table sync; // under sync_lock
    mutable std::mutex sync_lock;
    mutable std::recursive_mutex conversion_mutex;
    std::shared_ptr<Image_Converter> converter; // replaced under the turn and converter_lock
    mutable std::mutex converter_lock;          // guards `converter`; taken after the turn
    // Sends and uploads take turns: a queued patch send and a bulk upload share the reply wait.
    std::mutex transfer_turn;
    int transfer_slot = 0;
    // The pending fetch, under `lock`: whether the synth has answered it, the clock time of its
    // last step, and whether its stream was asked for.
    bool fetch_answered = false;
    juce::int64 fetch_activity_ms = 0;
    bool fetch_requested = false;
    frame::StreamReceiver rx;
    std::atomic<bool> upload_ok{ false };
    std::atomic<int> awaited{ -1 }; // command code of the awaited answer, -1 none
};
} // namespace nep_tv::Derid
