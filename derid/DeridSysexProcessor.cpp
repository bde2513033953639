/*
 * Runs the synth's patch transfers in both directions over framed SysEx commands. A fetch sends a
 * start request and returns; the synth's answers then drive it on the input thread, from
 * handle_frame through dispatch, which collects packets, to complete_patch, which stores the image
 * and wakes the waiter. An upload runs on the calling thread: send_patch arms an expected reply
 * code, sends a command and blocks until dispatch signals that code. Transfer state is guarded by
 * `lock`, uploads take turns through transfer_turn, and the last part hands image conversion to a
 * shared Image_Converter with its own locks.
 */
#include "derid/DeridSysexProcessor.h"

#include "app/AppState.h"
#include "app/AudioApp_Interface.h"
#include "app/Clock.h"
#include "derid/DeridMIDIProcessor.h"
#include "derid/DeridParameters.h"
#include "derid/DeridPatchImage.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameter.h"
#include "midi/patches/Preset.h"
#include "midi/patches/Presets.h"

#include <cstring>

namespace nep_tv::Derid
{
namespace
{
// Setting names and file labels. With routing on, a stream completed on the routing port is saved
// under the same label as an image sent by send_image; uploads and sends save their image under
// upload_file before the packets go out.
constexpr const char* routing_setting = "enable_midi_routing";
constexpr const char* edit_patch_setting = "edit_patch";
constexpr const char* upload_file = "patch_upload";
constexpr const char* send_file = "patch_send";
} // namespace

// The reply event is created auto-reset, so one successful wait consumes the signal and the next
// step starts unsignalled.
Sysex_Processor::Sysex_Processor(nep_midi::MIDIProcessor* midi_processor)
    : nep_midi::Sysex_Processor(midi_processor), reply_event(false)
{
    eight_bit = true;
    lsb_first = true;
    pad_byte = 0;
    // Bytes of a patch image that no parameter covers stay as the synth sent them.
    keep_uncovered_bytes = true;
    // The patch image, until the collection's registration is copied over it.
    if (buffers.find(patch_image::key) == buffers.end())
        buffers[patch_image::key].set_payload(0, patch_image::image_type, patch_image::image_index, 0,
                                              patch_image::size, patch_image::name_offset,
                                              patch_image::name_length, -1, {}, {}, {}, {}, {});
}

Sysex_Processor::~Sysex_Processor() = default;

//==============================================================================
// Framing

Sysex_Processor::Bytes Sysex_Processor::get_sysex_header(bool with_f0) const
{
    return frame::get_sysex_header(with_f0);
}

Sysex_Processor::Bytes Sysex_Processor::pack_msg(const Bytes& command) const
{
    return frame::pack_msg(command);
}

// Builds the frame once and shows it in the monitor before it leaves, so the log order matches the
// order on the wire. Without a MIDI processor the frame is built and dropped. dispatch and
// fetch_sysex_buf call this while holding `lock`, so it must not take that lock itself.
void Sysex_Processor::send_msg(const Bytes& command, const juce::String& name, bool log, bool)
{
    const auto out = frame::prepare_send(command, name, log);
    monitor(out.monitor);
    if (midi != nullptr)
        midi->output_sysex_msg(frame::synth_port, out.frame.data(), (int) out.frame.size(), 0, 0);
}

void Sysex_Processor::monitor(const std::vector<frame::MonitorEntry>& entries)
{
    if (midi == nullptr)
        return;
    for (const auto& e : entries)
    {
        if (e.kind == frame::MonitorEntry::Kind::text)
            midi->add_monitor_message(e.label);
        else
            midi->add_sysex_monitor_message(e.kind == frame::MonitorEntry::Kind::incoming, e.bytes, e.label);
    }
}

// Adds a text line with different flags from the plain text entries in monitor(). init_synth also
// uses it for its edit patch line, so a call does not by itself mean that a step failed.
void Sysex_Processor::fail_text(const juce::String& text)
{
    if (midi != nullptr)
        midi->add_monitor_message(text, false, true);
}

// Waits on the application's clock, as the timeouts do, so pauses and timeouts run on the same
// time source. Zero or negative pauses return at once.
void Sysex_Processor::sleep_ms(int ms)
{
    if (ms > 0)
        nep_app::Clock::get().sleep(ms);
}

// Adapts handle_frame to the base class's result. Only a completed image sets `keep`; the
// passed_on flag is not carried over and is visible only to direct callers of handle_frame.
nep_midi::Sysex_Processor::Incoming_Result
Sysex_Processor::handle_incoming_sysex(int port, const juce::uint8* data, int length, bool log_unpacked)
{
    const auto r = handle_frame(port, data, length, log_unpacked);
    Incoming_Result result;
    result.handled = r.handled;
    result.keep = r.image_received;
    result.port = port;
    return result;
}

// Screens a frame and dispatches it only while a fetch is pending or an upload runs. Null data
// gives the same all-false result as an ignored frame. The lock covers screening and dispatch
// together, so a new request cannot change the transfer state between the two.
Sysex_Processor::IncomingSysexResult Sysex_Processor::handle_frame(int port, const juce::uint8* data,
                                                                   int length, bool log_unpacked)
{
    IncomingSysexResult result;
    if (data == nullptr)
        return result;
    const bool routing = midi != nullptr && midi->get_setting_bool(routing_setting);

    std::lock_guard<std::mutex> guard(lock);
    // Both flags are read under the lock. fetch_sysex_buf raises `pending` before it sends and
    // under the same lock, so a very quick answer waits here and then finds the fetch active.
    const bool active = pending.load() > 0 || uploading.load();
    auto in = frame::screen_incoming(port, data, length, log_unpacked, active, routing);
    monitor(in.monitor);
    if (in.disposition != frame::Disposition::dispatch)
    {
        result.passed_on = frame::passed_on(in.disposition);
        return result;
    }
    return dispatch(port, in.command, routing);
}

//==============================================================================
// Dispatch of the synth's answers (input thread, under `lock`)

Sysex_Processor::IncomingSysexResult Sysex_Processor::dispatch(int port, const Bytes& command, bool routing)
{
    IncomingSysexResult result;
    if (pending.load() > 0)
    {
        // Whatever command is dispatched during a fetch counts as a sign of life, not just
        // packets. joins_live_fetch uses these two values to tell a running fetch from one the
        // synth never answered or has stopped answering.
        fetch_answered = true;
        fetch_activity_ms = nep_app::Clock::get().now_ms();
    }
    const auto handled = [&result](bool image) {
        result.handled = true;
        result.image_received = image;
        return result;
    };
    const auto passed = [&result] {
        result.passed_on = true;
        return result;
    };

    switch (command[0])
    {
    case frame::code::burn_completed:
        signal_reply(command[0]);
        return passed();

    // The acknowledgement is what asks the synth for more, so a packet that is malformed or not
    // taken gets no answer. A full patch stream is 4 + 2786 = 2790 bytes: 21 packets of 128 bytes
    // and a 22nd of 102.
    case frame::code::transfer_packet: {
        const auto packet = frame::read_packet(command);
        if (!packet)
            return handled(false); // no valid index: not acknowledged
        const auto taken = rx.take(*packet);
        if (taken == frame::StreamReceiver::Take::rejected)
            return handled(false); // out of order or past the bound: not acknowledged
        if (taken == frame::StreamReceiver::Take::last)
        {
            // During an upload the closing handshake belongs to send_patch, so a completed
            // incoming stream must not trigger a transfer end of its own.
            if (uploading.load())
                return handled(false);
            midi->add_sysex_monitor_message(true, rx.bytes(), frame::text::received(rx.bytes().size()));
            if (port == frame::routing_port && routing)
                save_sysex_file(send_file, rx.bytes().data(), (int) rx.bytes().size());
            // The stream stays in `rx` here. It is turned into an image only when the synth
            // confirms the end and complete_patch reads it.
            send_msg(frame::transfer_end(), frame::text::end_transfer, true);
            return handled(false);
        }
        send_msg(frame::next_packet(packet->index, packet->count),
                 frame::text::send_next(packet->index, packet->count), false);
        return handled(false);
    }

    case frame::code::next_packet:
        // Paces an upload: the sender in send_patch stays blocked until this pause is over, and
        // only then sends its next packet. The pause is spent while holding `lock`.
        sleep_ms(ack_pause_ms);
        signal_reply(command[0]);
        return handled(false);

    case frame::code::start_transfer:
        // The same answer serves both directions. An upload only needs its waiting thread woken,
        // while a fetch must now name the slot it wants.
        if (uploading.load())
            signal_reply(command[0]);
        else if (!fetch_requested)
        {
            // One request per start: the answer to a start request that a new one replaced
            // must not ask for the stream twice.
            const auto [bank, patch] = frame::slot_bytes(transfer_slot);
            // The receiver is emptied and the flag set before the request goes out, so the packets
            // that answer it start from a clean stream.
            rx.clear();
            fetch_requested = true;
            send_msg(frame::fetch_patch(transfer_slot), frame::text::fetch_patch(bank, patch), true);
        }
        return handled(false);

    // Ends either direction. For an upload it is the reply end_handshake waits for; for a fetch it
    // is the point where the collected stream becomes a patch.
    case frame::code::transfer_completed:
        if (uploading.load())
        {
            signal_reply(command[0]);
            return passed();
        }
        complete_patch();
        return handled(true);

    case frame::code::multi_struct: {
        // Kept whole as the last thing received; not a patch stream.
        rx.clear();
        last_received = command;
        send_msg(frame::transfer_end(), frame::text::end_transfer_received(command.size()), true);
        return handled(false);
    }

    case frame::code::multi_struct_stored:
        signal_reply(command[0]);
        return handled(false);

    default:
        return passed();
    }
}

// Turns the received stream into the fetched patch, under `lock` from dispatch. Only a complete
// stream with exactly 2786 image bytes counts. Otherwise nothing is stored and the waiter is not
// signalled, so it runs into its timeout, but the receive state is still reset for the next
// request.
void Sysex_Processor::complete_patch()
{
    const bool is_bulk = bulk.load();
    const auto image = rx.complete() ? frame::image_from_stream(rx.bytes()) : std::nullopt;
    if (image)
    {
        // Keeps only the image: of a 2790-byte stream the first 4 bytes (06 00 bank patch) are
        // left out.
        last_received.assign(rx.bytes().begin() + frame::stream_header_length, rx.bytes().end());

        // The patch the image is for: the fetched slot of a bulk fetch, else the temporary patch.
        // The temporary patch is the editor's: its image, values and the parameters take this
        // answer whole, not mixed with a load or a capture on another thread.
        std::unique_lock<std::recursive_mutex> held;
        if (!is_bulk)
            if (auto* params = get_parameters())
                held = params->hold_patch_values();
        nep_midi::Preset* patch = nullptr;
        if (auto* store = get_patch_store())
            patch = is_bulk ? store->get(transfer_slot, false, true, false) : store->get_temp_preset(0);
        if (patch != nullptr)
        {
            auto& buffer = patch->get_sysex_buf();
            if (buffer.get_data() != nullptr && buffer.size > 0)
            {
                // Clearing first means a buffer larger than the image ends in zeros instead of
                // leftovers from the previous patch; a smaller buffer takes only as many image
                // bytes as it holds.
                std::memset(buffer.get_data(), 0, (size_t) buffer.size);
                std::memcpy(buffer.get_data(), image->data(),
                            juce::jmin(image->size(), (size_t) buffer.size));
            }
            // The buffer has just been replaced as a whole, so change marks made against its
            // earlier contents no longer apply.
            buffer.changed_bytes.clear();
        }

        if (is_bulk)
        {
            if (patch != nullptr)
            {
                // A bulk patch is decoded here directly, and its name is then taken from the image
                // buffer. The temporary patch is instead left to fetch_complete below.
                patch->from_sysex(true, false, -1);
                patch->set_name(patch->get_sysex_buf().get_name(), false);
            }
            if (on_fetch_completed)
                on_fetch_completed(transfer_slot, *image, true);
        }
        else
        {
            // Without a patch store the fetched image is the registered one.
            if (patch == nullptr)
                if (auto* info = get_sysex_info(patch_image::image_type, patch_image::image_index))
                    if (info->get_data() != nullptr && info->size == (int) image->size())
                        std::copy(image->begin(), image->end(), info->get_data());
            if (on_fetch_completed)
                on_fetch_completed(-1, *image, false);
            // The hold on the patch values is handed over instead of released, so no other thread
            // can get in between storing the image and what fetch_complete does with it.
            fetch_complete(patch, {}, std::move(held));
        }
    }
    rx.clear();
    fetch_requested = false;
    // A plain fetch is counted down even when its stream was incomplete, since one end answer
    // closes one request. A bulk fetch keeps its count here.
    if (!is_bulk && pending.load() > 0)
        --pending;
    if (image && caller_event != nullptr)
    {
        // The pointer is cleared before the signal because the event may live on the waiter's
        // stack, as in fetch_and_wait, and must not be used after the waiter has gone on.
        auto* event = caller_event;
        caller_event = nullptr;
        event->signal();
    }
    // The pause runs while `lock` is still held. A waiter woken just above blocks in end_fetch
    // until it is over, which spaces out successive bulk fetches.
    if (image && is_bulk)
        sleep_ms(bulk_pause_ms);
}

//==============================================================================
// Requests

int Sysex_Processor::get_edit_slot() const
{
    bool os2 = false;
    const nep_app::AppState* state = nullptr;
    if (midi != nullptr && midi->get_app() != nullptr)
        state = midi->get_app()->get_app_state();
    if (state == nullptr)
        state = nep_app::AppState::m_p_instance;
    if (state != nullptr)
        os2 = state->get_switch("os_2.0");
    const int def = os2 ? 1023 : 639;
    return midi != nullptr ? midi->get_setting_int(edit_patch_setting, def) : def;
}

// The lock is needed because fetch_sysex_buf may change the slot from another thread; the cast is
// there because the method is const and the mutex is not mutable.
int Sysex_Processor::get_transfer_slot() const
{
    std::lock_guard<std::mutex> guard(const_cast<std::mutex&>(lock));
    return transfer_slot;
}

bool Sysex_Processor::init_synth()
{
    fail_text(frame::text::edit_patch(get_edit_slot()));
    return true;
}

// Starts a fetch and returns without waiting; `event` is signalled later by complete_patch. The
// event must outlive the fetch or be withdrawn through end_fetch. The size and index arguments and
// the callback play no part here.
bool Sysex_Processor::fetch_sysex_buf(int image_type, int, bool is_bulk, int slot, juce::WaitableEvent* event,
                                      std::function<void(const juce::uint8*, int, int)>)
{
    std::lock_guard<std::mutex> guard(lock);
    if (image_type == patch_image::image_type && joins_live_fetch(is_bulk, slot, event))
    {
        // The fetch under way asks for the same patch: its answer serves this caller too.
        // Starting again would take its answers still on their way (start answer, packets, end
        // answer) for the new request's and lose the patch.
        if (event != nullptr)
            caller_event = event;
        return true;
    }
    bulk = is_bulk;
    uploading = false;
    if (image_type == patch_image::image_type)
    {
        // A plain fetch that replaces a silent one (its stream is dropped below) is not counted
        // twice: one answer ends it.
        if (is_bulk || pending.load() == 0)
            ++pending;
        // A slot of -1 keeps the slot of the previous request.
        if (slot != -1)
            transfer_slot = slot;
        rx.clear();
        reply_event.reset();
        fetch_answered = false;
        fetch_requested = false;
        fetch_activity_ms = nep_app::Clock::get().now_ms();
        // Sent last, after the receiver and flags are reset. The lock is still held, so the answer
        // cannot be dispatched before caller_event is set below.
        send_msg(frame::start_transfer_request(), frame::text::start_fetch, true);
    }
    caller_event = event;
    return true;
}

// Decides whether a new plain request may share the running fetch; the caller must hold `lock`.
// Bulk fetches and uploads are never joined, and neither is a fetch for a different slot. A slot
// of -1 accepts whichever slot is being fetched.
bool Sysex_Processor::joins_live_fetch(bool is_bulk, int slot, const juce::WaitableEvent* event) const
{
    if (is_bulk || bulk.load() || uploading.load() || pending.load() == 0)
        return false;
    if (slot != -1 && slot != transfer_slot)
        return false;
    // One waiter at a time: a second one starts its own fetch.
    if (event != nullptr && caller_event != nullptr)
        return false;
    // Until the synth answers, the request may have gone nowhere (no synth yet, a lost message):
    // a new one replaces it. So does one for a synth silent for a whole step since its last answer.
    return fetch_answered && nep_app::Clock::get().now_ms() - fetch_activity_ms < step_time_out_ms;
}

// Blocking form of a fetch; a negative timeout means the standard step timeout. It must not run on
// the input thread, which has to stay free to deliver the answers. end_fetch runs in both outcomes
// because `done` is a local and its pointer must be gone before this returns.
bool Sysex_Processor::fetch_and_wait(int slot, bool is_bulk, int time_out_ms)
{
    juce::WaitableEvent done;
    fetch_sysex_buf(patch_image::image_type, patch_image::image_index, is_bulk, slot, &done);
    const bool arrived = nep_app::Clock::get().wait(done, time_out_ms < 0 ? step_time_out_ms : time_out_ms);
    end_fetch(&done, arrived);
    return arrived;
}

void Sysex_Processor::end_fetch(juce::WaitableEvent* event, bool arrived)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        // Withdraws only the caller's own event. If a newer request has already put its event
        // there, that one stays.
        if (event != nullptr && caller_event == event)
            caller_event = nullptr;
        if (!arrived)
        {
            // Abandoned: a late answer must not complete it, nor satisfy the next request.
            pending = 0;
            fetch_requested = false;
            rx.clear();
        }
    }
    // Called after the lock is released, so the base class's work does not run under `lock`.
    nep_midi::Sysex_Processor::end_fetch(event, arrived);
}

// Must be called before the command is sent: armed afterwards, a quick answer would be ignored or
// its signal wiped by the reset. The reset comes before the code is set, so it cannot erase a
// signal meant for the new code.
void Sysex_Processor::expect_reply(uint8_t code)
{
    reply_event.reset();
    awaited = code;
}

void Sysex_Processor::signal_reply(uint8_t code)
{
    // A late answer to an earlier step (one that timed out) must not pass for this one.
    if (awaited.load() == (int) code)
        reply_event.signal();
}

// Waits for the code armed by expect_reply. An abort is checked before and after the wait, so it
// turns even a received answer into a failure. Afterwards `awaited` is -1, which matches no
// command byte, so late answers signal nothing.
bool Sysex_Processor::wait_reply(int ms)
{
    if (transfer_aborted())
    {
        awaited = -1;
        return false;
    }
    const bool answered = nep_app::Clock::get().wait(reply_event, ms) && !transfer_aborted();
    awaited = -1;
    return answered;
}

// Closes the transfer and waits for the synth's confirmation. send_patch also runs it after a
// failed packet or burn and ignores its result, so the synth is told of the end although the
// upload has already failed.
bool Sysex_Processor::end_handshake()
{
    expect_reply(frame::code::transfer_completed);
    send_msg(frame::transfer_end(), frame::text::end_transfer, true);
    if (wait_reply(step_time_out_ms))
        return true;
    fail_text(frame::text::end_transfer_fail);
    return false;
}

// Returns the state to idle after an upload. Every exit of send_image and upload_sysex_buf passes
// through here; otherwise `uploading` would stay set and later frames would still be screened as
// part of a transfer.
void Sysex_Processor::finish_transfer()
{
    std::lock_guard<std::mutex> guard(lock);
    uploading = false;
    awaited = -1;
    rx.clear();
    reply_event.reset();
}

// Sends one image step by step: start, packets, optional burn, end. Each step waits for its own
// reply, so it blocks the calling thread and relies on the input thread to run dispatch. Callers
// hold transfer_turn and have set `uploading`, without which the start and end replies would be
// handled as a fetch's. `upload` only changes the monitor text.
bool Sysex_Processor::send_patch(const juce::uint8* image, int length, bool upload, int slot, bool burn, int)
{
    if (image == nullptr || length <= 0)
        return false;
    expect_reply(frame::code::start_transfer);
    send_msg(frame::start_transfer_request(), frame::text::start_send(slot), true);
    if (!wait_reply(step_time_out_ms))
    {
        fail_text(frame::text::start_send_fail);
        return false;
    }

    // The target slot travels in the stream header and again in image bytes 2 and 3: slot 1023
    // puts bank 7, patch 127 in the header, and 127 then 7 in the image. The saved file below
    // holds the caller's image without these changes.
    const auto stream = frame::transfer_stream(image, (size_t) length, slot);
    if (save_transfers.load())
        save_sysex_file(upload_file, image, length);
    if (midi != nullptr)
        midi->add_sysex_monitor_message(
            false, stream, upload ? frame::text::upload(stream.size()) : frame::text::send(stream.size()));

    const auto packets = frame::stream_packets(stream);
    if (packets.empty())
        return false;
    const int count = (int) packets.size();
    // Stop and wait: packet i + 1 leaves only after packet i is acknowledged. There is no resend,
    // so one missing acknowledgement ends the upload.
    for (int i = 0; i < count; ++i)
    {
        expect_reply(frame::code::next_packet);
        send_msg(packets[(size_t) i], {}, false);
        if (!wait_reply(step_time_out_ms))
        {
            fail_text(frame::text::send_packet_fail(i, count));
            end_handshake();
            return false;
        }
    }

    // Burning comes before the transfer is closed and waits with its own timeout.
    if (burn)
    {
        if (midi != nullptr)
            midi->add_monitor_message(frame::text::send_burn);
        expect_reply(frame::code::burn_completed);
        send_msg(frame::burn_request(), frame::text::burn, true);
        if (!wait_reply(burn_time_out_ms))
        {
            fail_text(frame::text::burn_fail);
            end_handshake();
            return false;
        }
        if (midi != nullptr)
            midi->add_monitor_message(frame::text::burn_complete);
    }
    return end_handshake();
}

// Sends an image to the edit slot without burning it and then selects that slot. A null `image`
// stands for the registered one. The turn is held throughout, so two senders cannot interleave
// their packets or overwrite each other's awaited code.
bool Sysex_Processor::send_image(int image_type, int image_index, const juce::uint8* image)
{
    const std::lock_guard<std::mutex> turn(transfer_turn);
    uploading = true;
    // Type -2 is treated as type -1, index 0.
    if (image_type == -2)
    {
        image_type = -1;
        image_index = 0;
    }
    auto* info = get_sysex_info(image_type, image_index);
    if (info == nullptr)
    {
        finish_transfer();
        return false;
    }
    if (image == nullptr)
        image = info->get_data();
    const int slot = get_edit_slot();
    const bool ok = send_patch(image, info->size, false, slot, false);
    if (ok && midi != nullptr)
    {
        sleep_ms(select_pause_ms);
        // Two program changes follow each other, each after a pause: first 0, 1, then the edit
        // slot's own pair. Slot 639 gives 4, 127.
        midi->output_pc(0, 1, -1, true);
        sleep_ms(select_pause_ms);
        midi->output_pc(slot / 128, slot % 128, -1, true);
        if (save_transfers.load())
            save_sysex_file(send_file, image, info->size);
    }
    finish_transfer();
    return ok;
}

void Sysex_Processor::send_sysex_buf(int image_type, int image_index, const juce::uint8* image, int)
{
    send_image(image_type, image_index, image);
}

// Sends an image to a slot, burning it only when burning is both requested and allowed. `event` is
// signalled on failure too, so a waiter must read upload_ok for the outcome.
bool Sysex_Processor::upload_sysex_buf(int image_type, int image_index, bool from_slot, int slot, int dest,
                                       const Bytes& image, bool from_temp, juce::WaitableEvent* event,
                                       bool burn_request, bool burn_allowed)
{
    const std::lock_guard<std::mutex> turn(transfer_turn);
    uploading = true;
    upload_ok = false;
    auto* info = get_sysex_info(image_type, image_index);
    bool ok = false;
    if (info != nullptr)
    {
        // Without an image the patch goes: the slot's, the temporary or the current one of the
        // store, its image built afresh; without a store the registered image. A fetch refills
        // those on the input thread: what goes is copied while the patch values are held.
        Bytes copy = image;
        if (copy.empty())
        {
            // This scope ends before send_patch starts, so the patch values are held only for the
            // copy and not for the many waits of a transfer.
            std::unique_lock<std::recursive_mutex> held;
            if (auto* params = get_parameters())
                held = params->hold_patch_values();
            const juce::uint8* bytes = info->get_data();
            int length = info->size;
            if (auto* store = get_patch_store())
            {
                auto* patch = from_slot ? store->get(slot, false, true, false)
                                        : (from_temp ? store->get_temp_preset(0) : store->get(false));
                // Rebuilding the image can fail with a negative result; the registered image's
                // bytes chosen above are then sent instead.
                if (patch != nullptr && patch->to_sysex(false, false) >= 0)
                {
                    bytes = patch->get_sysex_buf().get_data();
                    length = patch->get_sysex_buf().size;
                }
            }
            if (bytes != nullptr && length > 0)
                copy.assign(bytes, bytes + length);
        }
        const int target = dest != -1 ? dest : slot;
        // Only an image of exactly the registered size is sent; an empty copy or one of another
        // length makes the upload fail without a message to the synth.
        if ((int) copy.size() == info->size)
            ok = send_patch(copy.data(), (int) copy.size(), true, target, burn_request && burn_allowed);
    }
    finish_transfer();
    upload_ok = ok;
    // Signalled after the state is idle again and upload_ok is set, so the woken thread reads the
    // final result.
    if (event != nullptr)
        event->signal();
    return ok;
}

//==============================================================================
// Patch image conversion

bool Sysex_Processor::is_os2() const
{
    const nep_app::AppState* state = nullptr;
    if (auto* params = get_parameters())
        state = params->get_app_state();
    if (state == nullptr && midi != nullptr && midi->get_app() != nullptr)
        state = midi->get_app()->get_app_state();
    if (state == nullptr)
        state = nep_app::AppState::m_p_instance;
    return state != nullptr && state->get_switch("os_2.0");
}

nep_midi::Presets* Sysex_Processor::get_patch_store() const
{
    auto* engine = dynamic_cast<MIDIProcessor*>(midi);
    return engine != nullptr ? engine->get_patch_store() : nullptr;
}

void Sysex_Processor::set_fixed_data()
{
    fixed_runs = Image_Converter::make_fixed_runs(is_os2());
}

// Builds a new converter for the current parameters. It is made before converter_lock is taken, so
// that lock is held only for the swap. Users of the old converter keep it alive through their
// shared pointers. Parameters of another type leave no converter, and the conversions then fall
// back to plain values.
void Sysex_Processor::index_map_copied()
{
    const auto turn = hold_conversion();
    std::shared_ptr<Image_Converter> made;
    if (auto* params = dynamic_cast<Parameters*>(get_parameters()))
        made = std::make_shared<Image_Converter>(*params);
    std::lock_guard<std::mutex> hold(converter_lock);
    converter = std::move(made);
}

// Returns the cached converter while it belongs to the current parameters, and otherwise rebuilds
// it. The inner scope releases converter_lock first because index_map_copied takes the same
// non-recursive mutex. The result can be null.
Image_Converter* Sysex_Processor::get_converter()
{
    auto* params = get_parameters();
    {
        std::lock_guard<std::mutex> hold(converter_lock);
        if (converter != nullptr && &converter->get_parameters() == params)
            return converter.get();
    }
    index_map_copied();
    std::lock_guard<std::mutex> hold(converter_lock);
    return converter.get();
}

// Without a context, decoding reads and updates the shared sync table, so sync_lock is held for
// the conversion.
int Sysex_Processor::process_param_get(const nep_midi::Parameter* p, int raw, int fallback)
{
    auto* c = get_converter();
    if (c == nullptr || p == nullptr)
        return fallback;
    std::lock_guard<std::mutex> hold(sync_lock);
    return c->process_param_get(*p, raw, fallback, sync);
}

// The context carries its own converter and sync table, so this form needs no lock and parallel
// decodes do not disturb each other. A context that was not prepared falls back to the shared form
// above.
int Sysex_Processor::process_param_get(nep_midi::Image_Context& context, const nep_midi::Parameter* p, int raw,
                                       int fallback)
{
    const auto* c = static_cast<const Image_Converter*>(context.edition.get());
    auto* sync_read = static_cast<Sync_Table*>(context.scratch.get()); // the decode's own
    if (c == nullptr || sync_read == nullptr)
        return process_param_get(p, raw, fallback);
    return p != nullptr ? c->process_param_get(*p, raw, fallback, *sync_read) : fallback;
}

// Without a converter or parameter the coded value is returned unchanged.
int Sysex_Processor::process_param_set(const nep_midi::Preset& patch, const nep_midi::Parameter* p, int,
                                       int coded)
{
    auto* c = get_converter();
    return c != nullptr && p != nullptr ? c->process_param_set(patch, *p, coded) : coded;
}

int Sysex_Processor::process_param_set(const nep_midi::Image_Context& context, const nep_midi::Parameter* p,
                                       int, int coded)
{
    const auto* c = static_cast<const Image_Converter*>(context.edition.get());
    return c != nullptr && p != nullptr ? c->process_param_set(context, *p, coded) : coded;
}

std::shared_ptr<Image_Converter> Sysex_Processor::shared_converter()
{
    // Fetched without the turn: conversions need not wait for one another.
    get_converter();
    std::lock_guard<std::mutex> hold(converter_lock);
    return converter;
}

// Pins the converter in the context, so a rebuild during the conversion does not swap it halfway.
// When range_fx_rows reports that shared rows are needed, the conversion turn is stored in the
// context and lasts as long as the context keeps it.
void Sysex_Processor::prepare_image_context(nep_midi::Image_Context& context)
{
    const auto c = shared_converter();
    if (c == nullptr)
        return;
    context.edition = c;
    if (c->range_fx_rows(context))
        context.turn = hold_conversion();
}

juce::String Sysex_Processor::get_sysex_log_extra(const nep_midi::Parameter* p, int raw, int) const
{
    auto* c = const_cast<Sysex_Processor*>(this)->get_converter();
    return c != nullptr && p != nullptr ? c->get_sysex_log_extra(*p, raw) : juce::String();
}

juce::String Sysex_Processor::get_sysex_out_log_extra(const nep_midi::Preset& patch,
                                                      const nep_midi::Parameter* p) const
{
    auto* c = const_cast<Sysex_Processor*>(this)->get_converter();
    return c != nullptr && p != nullptr ? c->get_sysex_out_log_extra(patch, *p) : juce::String();
}

// Sets up one decode: the converter, a private copy of the sync table and the effect rows ranged
// for this image. The converter and the table go in first because the effect types are then read
// from the image through the same context.
void Sysex_Processor::prepare_decode_context(nep_midi::Image_Context& context, int part,
                                             const juce::uint8* data, int size)
{
    const auto c = shared_converter();
    jassert(c != nullptr); // the edition's collection is required
    if (c == nullptr)
        return;
    context.edition = c;
    {
        // Entries this decode does not read keep the last decode's numbers.
        std::lock_guard<std::mutex> hold(sync_lock);
        context.scratch = std::make_shared<Sync_Table>(sync);
    }

    // The edition's collection has no parts: an image of several parts ranges nothing, nor
    // does an image shorter than the registered one.
    const auto* registered = get_sysex_info(part, 0);
    // Both types stay 0 when the image is not read, and the shared rows are then left as they are.
    std::array<int, 2> types{};
    if (part != 2 && registered != nullptr && size >= registered->size)
        types = c->fx_types_in_image(
            [&](const nep_midi::Parameter& p) { return read_image_number(*registered, p, data, &context); });
    const bool shared = c->range_fx_rows(context, types);

    // The editor's own rows follow the image's effect types, under a short turn; a block with
    // no copy of its rows' state reads the shared rows, under a turn throughout.
    const bool ranges = types[0] > 0 || types[1] > 0;
    if (shared)
        context.turn = hold_conversion();
    // If the context already holds the turn, this takes it a second time on the same thread, so
    // the turn has to be reentrant.
    if (ranges)
    {
        const auto turn = hold_conversion();
        c->range_shared_fx(types);
    }
}

int Sysex_Processor::set_preset_from_sysex(nep_midi::Preset& patch, const nep_midi::Sysex_Buffer& image,
                                           int image_type, bool whole_message, bool)
{
    return decode(patch, image, image_type, whole_message, nullptr);
}

// Decodes with a context of its own and then publishes the context's sync table as the shared one,
// so the next decode starts from these numbers. Of two parallel decodes, the one that finishes
// last sets the shared table. `read`, when given, receives the table as it stands after this
// decode.
int Sysex_Processor::decode(nep_midi::Preset& patch, const nep_midi::Sysex_Buffer& image, int image_type,
                            bool whole_message, Sync_Table* read)
{
    nep_midi::Image_Context context(patch);
    const int result = decode_image(context, patch, image, image_type, whole_message);
    std::lock_guard<std::mutex> hold(sync_lock);
    if (const auto* sync_read = static_cast<const Sync_Table*>(context.scratch.get()))
        sync = *sync_read;
    if (read != nullptr)
        *read = sync;
    return result;
}

int Sysex_Processor::set_sysex_from_preset(const nep_midi::Preset& patch, nep_midi::Sysex_Buffer& image,
                                           int image_type, bool whole_message, bool a, bool b)
{
    // The FX ranging is the context's (prepare_image_context): no turn for the whole call.
    return nep_midi::Sysex_Processor::set_sysex_from_preset(patch, image, image_type, whole_message, a, b);
}
} // namespace nep_tv::Derid
