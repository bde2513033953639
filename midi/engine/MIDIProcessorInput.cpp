// The engine's input side: dispatch of every incoming message by port role, controller input to
// parameters, the synth controller history, the identity reply, and the engine's work on the
// message thread (first fetch, send of every parameter, host updates, the SysEx resend timer).
#include "midi/engine/MIDIProcessor.h"

#include "app/AppState.h"
#include "app/Clock.h"
#include "midi/params/Parameters.h"

#include <cmath>

namespace nep_midi
{
namespace
{
constexpr int cc_all_sound_off = 120;
constexpr int fetch_delay_ms = 250;
constexpr int send_all_delay_ms = 5;
// A controller from the synth that returns through the host within this age is not resent.
constexpr juce::int64 history_echo_ms = 499;
// At least this many SysEx bytes before the routed copy is also shown in 8-bit form.
constexpr int routed_8bit_min_size = 35;

/** The value that goes into the conversion on the synth port: the minimum is added for a
    parameter that has no complete MIDI range and is not of a signed type. */
int synth_raw_value(const Parameter& p, int value)
{
    // A parameter with only one of the two bounds set counts as having no range. With min 10 and
    // an unsigned type, an incoming 5 becomes 15; with both bounds set, or with a signed type, it
    // stays 5.
    const bool ranged = p.midi_min != -1 && p.midi_max != -1;
    return (!ranged && !Value_Type::is_signed(p.value_type, false)) ? value + p.min : value;
}
} // namespace

// Dispatch ------------------------------------------------------------------------------------

void MIDIProcessor::record_history(const juce::MidiMessage& message)
{
    // The history fills only while MIDI thru is on, so with thru off take_history_match can find
    // nothing newer than the last controller recorded before the switch.
    if (!message.isController() || !settings.midi_thru.load())
        return;
    const auto now = nep_app::Clock::get().now_ms();
    const auto* d = message.getRawData();
    const juce::SpinLock::ScopedLockType hold(history_lock);
    // The channel is stored as 1 to 16, which leaves 0 free to mark an entry that has been used
    // up.
    history[(size_t) history_write] = { now, (d[0] & 0x0f) + 1, d[1], d[2] };
    // The write position wraps round, so a new controller overwrites the oldest slot whether or
    // not it was ever matched.
    history_write = (history_write + 1) % history_size;
}

// Finds a recorded controller with the same channel, number and value and consumes it, so one
// recorded message accounts for one returning message. The age limit is inclusive: 499 ms still
// matches, 500 ms does not.
bool MIDIProcessor::take_history_match(int channel, int cc, int value)
{
    const auto now = nep_app::Clock::get().now_ms();
    const juce::SpinLock::ScopedLockType hold(history_lock);
    for (auto& e : history)
    {
        if (e.channel == channel && e.cc == cc && e.value == value && now - e.time <= history_echo_ms)
        {
            // Recorded channels start at 1, so clearing this field is enough to stop a second
            // match; the other fields stay as they were.
            e.channel = 0;
            return true;
        }
    }
    return false;
}

// Returns a copy in slot order, not in order of time. Consumed entries are included, with channel
// 0.
std::vector<MIDIProcessor::History_Entry> MIDIProcessor::get_history() const
{
    const juce::SpinLock::ScopedLockType hold(history_lock);
    return { history.begin(), history.end() };
}

std::vector<juce::uint8> MIDIProcessor::get_sysex_tester_buffer() const
{
    const std::lock_guard<std::recursive_mutex> lock(input_lock);
    return sysex_tester_buffer;
}

// Takes a message through a fixed series of stages: SysEx routing, controllers, SysEx handling,
// program changes, and last the raw pass-through. A stage that claims a message returns, so the
// order decides who sees it. A message whose stage is switched off, such as a controller before
// startup is complete, falls on to the pass-through.
void MIDIProcessor::dispatch_incoming(int port_index, const juce::MidiMessage& message)
{
    auto* port = get_port(port_index);
    if (port == nullptr || message.getRawDataSize() < 1)
        return;

    const auto* raw = message.getRawData();
    const int size = message.getRawDataSize();
    const bool is_sysex = raw[0] == 0xf0;
    const bool midi_in = settings.midi_in.load();
    const bool accepting = active.load() || host_midi.load();

    // SysEx gets past this gate even when the engine is not accepting input, because the identity
    // reply that completes the handshake is handled further down.
    if (!accepting && !is_sysex)
        return;

    // Routing between the routing ports and the synth.
    if (is_sysex && midi_in && startup_complete.load() && get_setting_bool("enable_midi_routing") &&
        (port_index == 5 || port_index == synth_port))
    {
        // The body leaves out the leading F0 and the last byte. The jmax keeps the range valid for
        // a message of one byte, which gives an empty body instead of an end before the start.
        const std::vector<juce::uint8> body(raw + 1, raw + juce::jmax(1, size - 1));
        if (port_index == 5)
        {
            std::vector<juce::uint8> shown{ 0xf0 };
            shown.insert(shown.end(), body.begin(), body.end());
            shown.push_back(0xf7);
            add_sysex_monitor_message(false, shown, "Forward outgoing sysex");
            if (sysex_8bit.load() && size >= routed_8bit_min_size)
            {
                std::vector<juce::uint8> eight{ 0xf0 };
                const auto converted = convert_7bit_to_8bit(body);
                eight.insert(eight.end(), converted.begin(), converted.end());
                eight.push_back(0xf7);
                add_sysex_monitor_message(false, eight, "Forward outgoing sysex (8bit)");
            }
            // The copies built above are for the monitor only; the synth gets the original
            // message, never the 8-bit form.
            output_raw_msg(synth_port, message);
        }
        else
        {
            auto shown = body;
            shown.push_back(0xf7);
            add_sysex_monitor_message(true, shown, "Forward incoming sysex");
            output_raw_msg(6, message);
        }
        // Unless processing is also enabled, routed SysEx ends here and neither cancels a pending
        // resend nor reaches process_sysex.
        if (!get_setting_bool("process_midi_routing"))
            return;
    }

    // Controllers.
    if (message.isController() && startup_complete.load() && midi_in && accepting)
    {
        const bool learn = port_index == control_port && port->has_learn_callback();
        const auto [complete, event] = process_incoming_midi(port, message, learn);
        // An event that is not complete yet is still consumed by the return below, so its parts do
        // not leak into the raw pass-through at the end.
        if (complete)
            handle_incoming_msg(port_index, event, &message);
        return;
    }

    if (is_sysex)
    {
        // SysEx that arrives here ends the resend cycle. The count is cleared as well as the timer
        // stopped, so a tick that is already under way and has not yet read the count sends
        // nothing.
        sysex_resend_count = 0;
        stopTimer(0);

        if (awaiting_identity_reply.load() && !identity_reply_received.load())
        {
            // Only the port the enquiry went to can answer it.
            if (port_index != synth_port)
                return;
            const std::vector<juce::uint8> body(raw + 1, raw + juce::jmax(1, size - 1));
            // The echo is F0 7E 7F 06 01 F7, six bytes. It returns before identity_reply_received
            // is set, so the real reply is still awaited.
            if (size == 6 && compare_msg(body, { 0x7e, 0x7f, 0x06, 0x01 }))
                return; // our own enquiry, come back through a loop
            // Set before the reply is checked, so a reply that fails the check also ends the wait,
            // and later SysEx takes the normal path below.
            identity_reply_received = true;
            const auto elapsed = nep_app::Clock::get().now_ms() - identity_request_time.load();
            if (handle_device_enquiry_response(port_index, port, body))
            {
                add_sysex_monitor_message(true, body, "Enquiry: pass (" + juce::String(elapsed) + ")");
                // The device ID is the second body byte: a body starting 7E 10 06 02 gives 16. It
                // is stored before handshake_success runs.
                if (body.size() >= 2)
                {
                    device_id = (int) body[1];
                    add_monitor_message("Device ID: " + juce::String((int) body[1]));
                }
                handshake_done = true;
                handshake_success(port_index);
            }
            else
            {
                add_sysex_monitor_message(true, body, "Enquiry: fail");
                handshake_failed(port_index);
            }
            return;
        }

        // Two bytes are the least that keeps both lengths below from going negative; F0 F7 gives
        // an empty body.
        if (active.load() && size >= 2)
        {
            if (sysex_tester_running.load())
            {
                // A running SysEx test takes the message in place of process_sysex. The buffer
                // must be filled before the signal, or the woken thread could read the previous
                // reply.
                sysex_tester_buffer.assign(raw + 1, raw + size - 1);
                sysex_tester_event.signal();
            }
            else
            {
                // input_bytes keeps the whole message with its framing, while process_sysex gets
                // only the bytes between F0 and the last byte.
                input_bytes.assign(raw, raw + size);
                process_sysex(port_index, raw + 1, size - 2);
            }
        }
        return;
    }

    if (message.isProgramChange() && midi_in && active.load())
    {
        const int program = message.getProgramChangeNumber();
        const int channel = message.getChannel();
        add_monitor_message(true, message_bytes(message), {}, "Prog Change " + juce::String(program));
        if (port_index == synth_port)
        {
            // Channel and program are packed into one number, with the channel (1 to 16) above the
            // low byte: channel 2, program 5 gives 517.
            last_pc = (channel << 8) | program;
            last_pc_time = nep_app::Clock::get().now_ms();
            clear_curr_cc_vals(synth_port);
        }
        if (settings.track_pc.load())
            handle_pc(message, true);
        listeners.call([&](Listener& l) { l.midi_pc_received(channel, 0, program); });
        return;
    }

    // MIDI clock is dropped here, so the pass-through below never sends it to the synth.
    if (raw[0] == 0xf8)
        return;
    // From the control port, whatever no earlier stage claimed goes to the synth. From other ports
    // only controllers pass, and only with loopback on; All Sound Off is held back there.
    if (port_index == control_port)
        output_raw_msg(synth_port, message);
    else if (loopback.load() && message.isController() && message.getControllerNumber() != cc_all_sound_off)
        output_raw_msg(synth_port, message);
}

// In the pattern, FF matches any byte and FE accepts the rest. The sizes must still be equal, even
// with FE. SysEx data bytes are below 80, so neither marker can be mistaken for data.
bool MIDIProcessor::compare_msg(std::vector<juce::uint8> received, std::vector<juce::uint8> pattern, bool,
                                bool)
{
    if (received.size() != pattern.size())
        return false;
    for (size_t i = 0; i < pattern.size(); ++i)
    {
        if (pattern[i] == 0xfe)
            return true;
        if (pattern[i] != 0xff && pattern[i] != received[i])
            return false;
    }
    return true;
}

bool MIDIProcessor::handle_device_enquiry_response(int, const MIDIPort* p,
                                                   const std::vector<juce::uint8>& reply)
{
    if (p == nullptr)
        return false;
    const auto& pattern = p->get_expected_identity_reply();
    const bool has_end = std::find(pattern.begin(), pattern.end(), (juce::uint8) 0xfe) != pattern.end();
    // Unlike in compare_msg, an FE in the pattern lifts the demand for equal length: 7E FF 06 02
    // FE accepts 7E 10 06 02 followed by any number of bytes.
    if (!has_end && reply.size() != pattern.size())
        return false;
    const size_t n = juce::jmin(reply.size(), pattern.size());
    for (size_t i = 0; i < n; ++i)
    {
        if (pattern[i] == 0xfe)
            return true;
        if (pattern[i] != 0xff && pattern[i] != reply[i])
            return false;
    }
    return true;
}

// Controller input ------------------------------------------------------------------------------

void MIDIProcessor::handle_incoming_msg(int port_index, const Msg& event, const juce::MidiMessage* message,
                                        bool)
{
    auto* port = get_port(port_index);
    if (port == nullptr)
        return;

    if (port_index == control_port)
    {
        // The learn callback gets the first look at an event from the control port. If it returns
        // false it stays registered and the event is handled normally. The generation taken along
        // with it ties the later clear to this same callback.
        std::function<bool(int, int)> learn;
        juce::uint32 generation = 0;
        if (port->take_learn_callback(learn, generation) && learn(port_index, event.id))
        {
            port->clear_learn_callback(generation); // one-shot
            return;
        }
    }

    if (event.id == -1)
    {
        if (loopback.load() && message != nullptr &&
            !(message->isController() && event.is_nrpn == 0 &&
              message->getControllerNumber() == cc_all_sound_off))
            output_raw_msg(synth_port, *message);
        return;
    }

    auto* p = event.param;
    // An event without a control is shown in the monitor and changes no parameter; from the
    // control port it still goes on to the synth in raw form.
    if (event.control == nullptr)
    {
        add_monitor_message(true, input_bytes, get_callback_id_str(event.id, -1),
                            p != nullptr ? p->get_name() + " (" + ")" : juce::String());
        if (port_index == control_port && message != nullptr)
            output_raw_msg(synth_port, *message);
        return;
    }
    if (p == nullptr)
        return;

    int value = event.value;
    // The first filter that returns false drops the event before it reaches the monitor, the
    // change handlers or the parameter.
    for (auto& filter : p->incoming_value_filters)
        if (filter && !filter(value))
            return;
    // A false result does not end the handling: the change handlers further down still run, and
    // only the monitor line and the parameter update are skipped.
    bool apply = process_incoming_midi_msg(message != nullptr ? *message : juce::MidiMessage(), *p, value);
    if (apply)
    {
        if (port_index == synth_port)
        {
            // A plain controller carries 7 bits, so for a 14-bit parameter it is scaled up to the
            // high half: 64 becomes 8192.
            if ((p->nrpn != -1 || p->ctrl_alt != -1) && p->fourteen_bit && event.is_nrpn == 0)
                value *= 128;
            // A wide byte arrives as two controllers. The first (0 to 31) is held in pending_msb
            // and applies nothing; the second (32 to 63) adds one more bit. With 100 held and 64
            // arriving, the value is 100 * 2 + 1 = 201.
            if (p->value_type == Value_Type::wide_byte && p->cc != -1 && event.is_nrpn == 0)
            {
                const int pending = p->pending_msb.load();
                if (event.cc >= 0 && event.cc <= 31 && pending == -1)
                {
                    p->pending_msb = value;
                    apply = false;
                }
                else if (event.cc >= 32 && event.cc <= 63 && pending != -1)
                {
                    value = pending * 2 + value / 64;
                    p->pending_msb = -1;
                }
            }
        }
        else if (port_index == control_port)
        {
            // Spreads 0 to 127 over the parameter's own range, so value is in parameter units from
            // here on. With min 0 and max 10, 64 gives 5.04, rounded to 5. Anything above 127
            // becomes 0.
            value =
                value <= 127 ? (int) std::nearbyint(p->min + value / 127.0 * (double) (p->max - p->min)) : 0;
        }

        if (apply)
        {
            // This conversion serves the monitor line only; value itself stays unconverted for the
            // handlers and the update below.
            const int raw = port_index == synth_port ? synth_raw_value(*p, value) : value;
            const int converted = p->get_val_from_midi(raw);
            juce::String label =
                p->get_name() + " (C) val: " + juce::String(value) + ", real_val: " + juce::String(converted);
            if (converted >= 0 && converted < p->value_texts.size())
                label << " (" << p->value_texts[converted] << ")";
            // JUCE channels run from 1 to 16, with 0 for a message that has none; here they become
            // 0 to 15, and -1 for none.
            const int channel =
                message != nullptr && message->getChannel() > 0 ? message->getChannel() - 1 : -1;
            add_monitor_message(true, input_bytes, get_callback_id_str(event.id, channel), label);
        }
    }

    // A parameter with change handlers is left entirely to them: the host, the stored values and
    // the delayed fetch below are not touched. An empty handler, or one that returns false, stops
    // those after it.
    if (!p->midi_change_handlers.empty())
    {
        for (auto& handler : p->midi_change_handlers)
            if (!handler || !handler(value))
                return;
        input_bytes_reset = false;
        return;
    }
    if (!apply)
    {
        input_bytes_reset = false;
        return;
    }

    p->set_awaiting_update(true, true);

    const bool dirty = settings.midi_sets_dirty.load();
    // In a plugin build, a parameter the host knows is not set here. The value is queued, and
    // drain_host_updates passes it to the host on the message thread.
    if (p->host_index != -1 && nep_app::AppState::plugin_build())
    {
        const int converted = p->get_val_from_midi(value);
        {
            const juce::ScopedLock hold(host_updates_lock);
            host_updates.add({ p, converted, false });
        }
        triggerAsyncUpdate();
        if (port_index == synth_port)
            set_synth_val(*p, converted);
        else
            port->get_current_values().set(event.id, value);
        listeners.call([](Listener& l) { l.midi_host_out(); });
    }
    else
    {
        bool changed;
        if (port_index != synth_port)
        {
            changed = p->set_val(value, dirty);
            port->get_current_values().set(event.id, value & 0xffff);
        }
        else
        {
            changed = p->set_val(p->get_val_from_midi(synth_raw_value(*p, value)), dirty);
            // Reads the value back from the parameter after set_val, so the stored synth value
            // follows what the parameter now holds.
            set_synth_val(*p, p->get_current_val());
        }
        // Incoming MIDI that marks no edit gives the patch's own value: nothing counts as
        // changed that the Store mark does not show.
        if (changed && !dirty)
            p->patch_val = p->get_current_val();
    }

    set_ui_needs_update(true);

    if (p->fetch_after_midi)
    {
        // Serves here only as a switch: an empty setting means on, and text that reads as 0 means
        // off. The wait itself is fetch_delay_ms, whatever number is set.
        const auto setting = get_setting_text("sysex_fetch_ms");
        if (setting.isEmpty() || setting.getIntValue() != 0)
            restart_fetch_countdown();
    }
}

// Converts a parameter value back to its MIDI form and files it under the parameter's address,
// either NRPN style or plain controller, as the value the synth is known to hold.
void MIDIProcessor::set_synth_val(const Parameter& p, int value)
{
    auto* port = get_port(p.port);
    if (port == nullptr)
        return;
    const int stored = port->get_channel(p.ch_slot);
    const int midi = p.get_midi_val(value, false, false) & 0xffff;
    if (p.nrpn != -1 || p.ctrl_alt != -1)
    {
        // nrpn takes precedence; otherwise ctrl_alt is split into two 7-bit halves, so 300 gives
        // msb 2 and lsb 44.
        const int msb = p.nrpn != -1 ? p.nrpn : p.ctrl_alt / 128;
        const int lsb = p.nrpn != -1 ? p.nrpn_ext : p.ctrl_alt % 128;
        const int sel = p.nrpn != -1 ? p.nrpn_ext2 : -1;
        set_curr_cc_val(p.port, stored + 1, lsb, msb, sel, (juce::uint16) midi);
    }
    else if (p.cc != -1)
    {
        // A part without a channel (-2) uses the channel-free block.
        const int channel = stored == -2 ? -1 : stored + 1;
        // Stored channels count from 0, so 0 becomes 1. A stored -2 has become -1 and passes; a
        // stored -1 has become 0 and is skipped.
        if (channel == -1 || channel >= 1)
            set_curr_cc_val(p.port, channel, p.cc, (juce::uint16) midi);
    }
}

void MIDIProcessor::restart_fetch_countdown()
{
    // The call may run after the engine is gone, so the watch is tested before anything touches
    // this. Going through callAsync also means the countdown is started on the message thread,
    // whichever thread the MIDI came in on.
    auto watch = engine_alive.watch();
    juce::MessageManager::callAsync([this, watch] {
        if (watch.expired())
            return;
        fetch_countdown.start(fetch_delay_ms, [this] { fetch_full_synth_state(false); });
    });
}

// Message thread ----------------------------------------------------------------------------------

void MIDIProcessor::handleAsyncUpdate()
{
    // The flag is cleared as it is read, before the work starts, so a request made during the
    // fetch is kept for the next run. send_all_pending below works the same way.
    if (initial_fetch.exchange(false))
        fetch_full_synth_state(false);

    // Patch requests from the host join here with the patch sets.

    if (send_all_pending.exchange(false))
    {
        nep_app::Clock::get().sleep(send_all_delay_ms);
        if (parameters != nullptr)
            for (auto& p : parameters->get_params())
                if (p != nullptr && p->index != -1)
                    output_control(*p, false, false);
    }

    if (nep_app::AppState::plugin_build())
        drain_host_updates();
}

void MIDIProcessor::drain_host_updates()
{
    for (;;)
    {
        MIDI_Update update;
        {
            // The lock covers only the removal of the oldest entry. It is released before the host
            // is called, so handle_incoming_msg can queue more meanwhile; the loop picks those up
            // too and ends when the list is empty.
            const juce::ScopedLock hold(host_updates_lock);
            if (host_updates.isEmpty())
                return;
            update = host_updates.removeAndReturn(0);
        }
        // The host takes the synth's value (its echo recognised as such) and hands it back to
        // the parameter.
        if (update.param != nullptr && parameters != nullptr)
            parameters->update_host_from_synth(*update.param, update.value, update.flag, true);
    }
}

void MIDIProcessor::timerCallback(int id)
{
    if (id != 0)
        return;
    if (sysex_resend_count.load() <= 0)
        return;
    // Counted down before the send, so a count of 3 gives at most three resends; later ticks
    // return at the check above.
    --sysex_resend_count;
    juce::MidiMessage copy;
    {
        // The message is copied under the lock and sent after its release, so the lock is not held
        // during the send.
        const juce::ScopedLock hold(stored_sysex_lock);
        copy = stored_sysex;
    }
    if (auto* port = get_port(synth_port))
        port->send(copy);
}
} // namespace nep_midi
