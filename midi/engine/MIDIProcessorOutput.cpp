// The engine's output side: the control output of a parameter, CC and NRPN with the per-port
// value caches, the short-message sender with its monitor lines, bank select and program
// change, notes, raw messages, SysEx messages, the automatic patch send and all notes off.
#include "midi/engine/MIDIProcessor.h"

#include "app/AppState.h"
#include "app/AudioApp_Interface.h"
#include "app/Clock.h"
#include "midi/params/Parameters.h"

namespace nep_midi
{
namespace
{
// Turns parameter edits, patch requests, notes and raw messages into MIDI. A parameter edit enters
// at `output_control`, which may store it, then takes the SysEx path or goes through `output_cc`
// to a controller or an NRPN sequence. Sent values are remembered in a table per port, so an
// unchanged value is held back unless the caller forces it. Short messages end in `send_short`,
// which tries the host, the open batch, the queue and the port in that order. Each
// `begin_send_batch` needs its `end_send_batch`, because collected messages wait for the outermost
// one.
constexpr int cc_all_notes_off = 123;
// A program change the synth sent itself comes back from the host within this time.
constexpr juce::int64 pc_echo_ms = 500;

/** The NRPN numbers a parameter goes out with: its NRPN, else its further controller number
    read as MSB x 128 + LSB. */
struct Nrpn_Numbers
{
    // -1 in `msb` means that the parameter has no NRPN form; `nrpn_numbers` returns these defaults
    // then.
    int msb = -1;
    int lsb = -1;
    int selector = -1; // data MSB that selects the parameter within a value-selected NRPN
};

Nrpn_Numbers nrpn_numbers(const Parameter& p)
{
    if (p.nrpn != -1)
        return { p.nrpn, p.nrpn_ext, p.nrpn_ext2 };
    // A `ctrl_alt` of 300 gives MSB 2 and LSB 44, since 2 x 128 + 44 = 300.
    if (p.ctrl_alt != -1)
        return { p.ctrl_alt / 128, p.ctrl_alt % 128, -1 };
    return {};
}

bool has_midi_number(const Parameter& p)
{
    return p.cc != -1 || p.nrpn != -1 || p.ctrl_alt != -1;
}

// An NRPN wins over a controller: a parameter with both numbers is sent by `output_nrpn`, not as a
// CC.
bool is_cc_parameter(const Parameter& p)
{
    return p.cc != -1 && p.nrpn == -1;
}

bool is_two_cc(const Parameter& p)
{
    return p.value_type == Value_Type::wide_byte && is_cc_parameter(p);
}

/** The largest value `output_cc` accepts for a parameter; -1 for no upper check. */
int output_maximum(const Parameter& p)
{
    // 14 bits hold two data bytes: 127 x 128 + 127 = 16383. This flag is tested first and
    // overrides the limit of the value type.
    if (p.fourteen_bit)
        return 16383;
    const long long limit = Value_Type::limits(p.value_type).output;
    if (limit == Value_Type::unlimited)
        return -1;
    if (limit != Value_Type::by_flags)
        return (int) limit;
    // 255 needs eight bits. For a two-controller parameter `output_cc` puts the upper seven in the
    // first message and the last one in the second.
    return (is_two_cc(p) || p.eight_bit) ? 255 : 127;
}

// Both data bytes are cut to 7 bits, because the top bit marks a status byte in MIDI. A value of
// 200 would go out as 72, so wider values have to be split before the call.
juce::MidiMessage cc_message(int status, int number, int value)
{
    return juce::MidiMessage((juce::uint8) status, (juce::uint8)(number & 0x7f), (juce::uint8)(value & 0x7f));
}

// Keeps the channel within the low nibble of a status byte: channel 1 gives 0xb0 and channel 16
// gives 0xbf, while 17 would run into the next message kind.
int limit_channel(int channel)
{
    return juce::jlimit(1, 16, channel);
}
} // namespace

// Helpers ---------------------------------------------------------------------------------------

int MIDIProcessor::get_param_channel(const Parameter& p) const
{
    auto* port = get_port(p.port);
    if (port == nullptr)
        return -1;
    // The slot counts channels from 0 and the result counts from 1. An unset slot of -1 becomes 0
    // and is returned as -1, which `output_cc` replaces with the port's default channel.
    const int channel = port->get_channel(p.ch_slot) + 1;
    return channel >= 1 ? channel : -1;
}

bool MIDIProcessor::send_short(MIDIPort& port, const juce::MidiMessage& message)
{
    // Host output comes before everything else: the message bypasses batch, queue and port, and
    // the result is true.
    if (host_midi.load())
    {
        if (app != nullptr)
            app->add_msg_to_host_output(message);
        return true;
    }
    // The thread test stands first, so a call from another thread does not look at the batch depth
    // or the open list here.
    if (juce::MessageManager::existsAndIsCurrentThread() && batch_depth > 0)
    {
        // True means collected, not sent. The list holds the port's address, so the port has to
        // live until the batch closes.
        open_batch.push_back({ &port, message });
        return true;
    }
    if (queue_behind_batches(port, message))
        return true;
    return port.send(message);
}

// Batches ---------------------------------------------------------------------------------------

void MIDIProcessor::begin_send_batch()
{
    // Batches nest. With two open, the first end only lowers the depth from 2 to 1, and the second
    // one sends.
    ++batch_depth;
}

void MIDIProcessor::end_send_batch()
{
    // An end without a begin changes nothing, so the depth cannot drop below zero here.
    if (batch_depth <= 0 || --batch_depth > 0)
        return;
    // The list is taken out and left empty before the first send, so a batch opened later starts
    // without these messages.
    auto batch = std::move(open_batch);
    open_batch.clear();
    if (!batch.empty())
        send_batch(std::move(batch));
    // The patch follows the collected messages. The flag is reset before the send, so a request
    // made during it is kept for a later batch.
    if (std::exchange(batch_wants_patch, false))
        send_batch_patch();
}

// Sends straight to the ports in the order of collection. Going through `send_short` again could
// put the messages into another batch. The results of the single sends are dropped.
void MIDIProcessor::send_batch(Send_Batch batch)
{
    for (auto& s : batch)
        if (s.port != nullptr)
            s.port->send(s.message);
}

void MIDIProcessor::send_batch_patch()
{
    // Without automatic sending the listeners only learn that the synth is behind the edited
    // patch; nothing is sent.
    if (!get_setting_bool("auto_send"))
    {
        listeners.call([](Listener& l) { l.midi_update_needs_send(true); });
        return;
    }
    send_edited_patch();
    listeners.call([](Listener& l) { l.midi_update_needs_send(false); });
}

// Control output --------------------------------------------------------------------------------

bool MIDIProcessor::output_control(int port, int channel, int index, int value, bool set, bool refresh,
                                   bool transient, bool preset_set, bool)
{
    auto* p = parameters != nullptr ? parameters->get_param(index) : nullptr;
    if (p == nullptr)
        return false;

    // A transient or preset value, or a call without `set`, skips the store, and `value` goes on
    // to the output as the caller gave it.
    const bool store_here = set && !transient && !preset_set;
    if (store_here)
    {
        // A value that came in by MIDI marks the patch as edited only when `midi_sets_dirty` is
        // on; other values do so unless `host_skip` is set.
        const bool update_dirty = p->midi_received.load() ? settings.midi_sets_dirty.load() : !p->host_skip;
        if (!nep_app::AppState::plugin_build())
        {
            if (!p->set_val(value, update_dirty))
                return false;
        }
        else
        {
            bool routed = false;
            if (p->host_route)
            {
                // Cleared before the host call, so a one-time route covers this edit and not the
                // next.
                if (p->host_route_once)
                    p->host_route = false;
                routed = update_host(*p, value);
            }
            if (routed)
            {
                // Once the host has taken the value, this call neither stores it in the parameter
                // nor sends it to the synth.
                listeners.call([](Listener& l) { l.midi_host_out(); });
                p->host_skip = false;
                return true;
            }
            // An edit in the plug-in's window is an edit, as in the program's.
            p->set_val(value, update_dirty);
            // A control's edit reaches the host inside the host's change gesture while the
            // control's gesture is active; a single choice (both flags set) ends with its write.
            if (p->host_writing && parameters != nullptr)
            {
                parameters->update_host(*p, value, true, true, false);
                if (p->host_written)
                    p->host_writing = false;
            }
        }
        // From here `value` is the MIDI number of what the parameter now holds, no longer the
        // caller's units. A parameter without a number keeps the given value for the SysEx path.
        if (has_midi_number(*p))
            value = p->get_midi_val(unset_value, false, false);
    }

    // Tested after the store, so an edit made while the engine is inactive is kept although
    // nothing is sent.
    if (!active.load())
        return false;

    // The choice about the dirty mark above reads this flag, so it can be cleared only now.
    p->midi_received = false;

    if (p->cc == -1 && p->nrpn == -1)
    {
        if (p->sysex_offset == -1)
            return false;
        // `output_sysex` returns false even when it has dealt with the value, so success is read
        // from `sent`, not from its result.
        bool sent = false;
        if (!output_sysex(port, index, value, sent))
        {
            // The automatic patch send reports false; only a sent value gets its line.
            if (!sent)
                return false;
        }
        if (sent)
            add_monitor_message(false, { 0xff }, "Sysex", p->get_name() + " " + juce::String(value));
    }
    else if (!output_cc(port, channel, index, value, false, !transient))
    {
        // Reached for an unchanged value too, since `output_cc` reports false when it holds a
        // value back. OSC output and the refresh step are skipped then.
        return false;
    }

    if (p->osc_path.isNotEmpty())
        output_osc(*p, value);

    if (refresh && !set)
    {
        // A write that came from the host uses up its mark here and leaves the awaiting-update
        // state alone; otherwise that state is reset.
        if (p->host_written)
            p->host_written = false;
        else
            p->set_awaiting_update(false, false);
    }
    return true;
}

// Sends what the parameter holds now, without storing a new value first. `force` gets an unchanged
// value past the cache.
bool MIDIProcessor::output_control(Parameter& p, bool refresh, bool allow_sysex, bool, bool force, bool, bool,
                                   bool)
{
    p.midi_received = false;
    const int midi_value = p.get_midi_val(unset_value, false, false);

    if (p.cc == -1 && p.nrpn == -1)
    {
        // When one of these conditions fails, the SysEx step is passed over without an error: OSC
        // and refresh still run and the result is true.
        if (allow_sysex && !p.no_entry_id && p.instance != -1)
        {
            bool sent = false;
            if (!output_sysex(p.port, p.index, midi_value, sent) && !sent)
                return false;
        }
    }
    else if (!output_cc(p.port, get_param_channel(p), p.index, midi_value, force, true))
    {
        return false;
    }

    if (p.osc_path.isNotEmpty())
        output_osc(p, midi_value);

    if (refresh)
    {
        if (p.host_written)
            p.host_written = false;
        else
            p.set_awaiting_update(false, false);
    }
    return true;
}

void MIDIProcessor::clear_curr_cc_vals(int port)
{
    if (auto* p = get_port(port))
        p->clear_current_values();
}

// CC and NRPN -----------------------------------------------------------------------------------

bool MIDIProcessor::output_cc(int port_index, int channel, int index, int value, bool force, bool store)
{
    auto* port = get_port(port_index);
    if (port == nullptr)
        return false;
    // The default channel is filled in before the range check, so a port that has none either is
    // refused by that check.
    if (channel == -1)
        channel = port->get_default_channel();
    if (channel < 1 || channel > 16 || !active.load() || !port->is_output_open())
        return false;

    auto* p = parameters != nullptr ? parameters->get_param(index) : nullptr;
    if (p == nullptr || p->index == -1)
        return false;
    const int maximum = output_maximum(*p);
    // Negative values are refused for every parameter; a maximum of -1 lifts only the upper check.
    // A two-controller parameter accepts 255 and refuses 256.
    if (value < 0 || (maximum >= 0 && value > maximum))
        return false;

    bool result = false;
    if (is_cc_parameter(*p))
    {
        const int cached = get_curr_cc_val(port_index, channel, p->cc);
        if (force || cached != value)
        {
            // When this hook takes the value, no controller message is built here, but the value
            // still enters the cache below.
            if (process_output_cc(port_index, channel, index, value))
            {
                result = true;
            }
            else
            {
                const int status = 0xb0 + channel - 1;
                if (is_two_cc(*p))
                {
                    // The value is split into its upper seven bits and its last bit, which moves
                    // to bit 6. 201 gives high 100 and low 64, and 100 x 2 + 64 / 64 is 201 again.
                    const int high = value >> 1;
                    const int low = (value & 1) << 6;
                    // The second half goes out only if the first was accepted. Both are quiet
                    // because one joint monitor line follows.
                    if (output_cc_msg(port_index, cc_message(status, p->cc, high), false, true, {}))
                        result =
                            output_cc_msg(port_index, cc_message(status, p->cc + 32, low), false, true, {});
                    add_monitor_message(false,
                                        { (juce::uint8) status, (juce::uint8) p->cc, (juce::uint8) high,
                                          (juce::uint8) status, (juce::uint8)(p->cc + 32),
                                          (juce::uint8) low },
                                        p->get_name() + " " + juce::String(value),
                                        get_callback_id_str(get_callback_id(channel, p->cc, -1, -1)));
                }
                else
                {
                    // Unless forced, `output_cc_msg` compares with the cache once more. The cache
                    // must therefore be written after this call; written before, the message would
                    // match its own value and be dropped.
                    result = output_cc_msg(port_index, cc_message(status, p->cc, value), !force, false,
                                           p->get_name());
                }
            }
            // Stored also when the hook took the value or the device refused it.
            set_curr_cc_val(port_index, channel, p->cc, (juce::uint16) value);
        }
    }
    else
    {
        result = output_nrpn(port_index, channel, index, value, force);
    }

    // Runs whatever the result is, so the parameter follows the value even when the send was held
    // back as unchanged.
    if (store)
        p->set_val_from_midi(value, true, false);
    return result;
}

bool MIDIProcessor::output_nrpn(int port_index, int channel, int index, int value, bool force)
{
    auto* p = parameters != nullptr ? parameters->get_param(index) : nullptr;
    auto* port = get_port(port_index);
    if (p == nullptr || port == nullptr || !active.load() || !port->is_output_open())
        return false;

    const auto n = nrpn_numbers(*p);
    // The selector is part of the key, so parameters that share one NRPN and differ in the
    // selector are not mistaken for each other.
    const int key = get_callback_id(channel, n.lsb, n.msb, n.selector);
    // A negative key counts as nothing cached: -1 never equals a value that `output_cc` has let
    // through.
    const int cached = key >= 0 ? port->get_current_values().get(key) : -1;
    if (!force && cached == value)
        return false;

    // When the hook takes the value, nothing is built, logged or cached in this method.
    if (process_output_nrpn(port_index, channel, index, value))
        return true;

    const int status = 0xb0 + limit_channel(channel) - 1;
    std::vector<juce::uint8> sent;
    // Sends each message quietly and gathers its bytes, so the whole sequence appears as one
    // monitor line.
    auto send = [&](int number, int data) {
        const auto m = cc_message(status, number, data);
        output_cc_msg(port_index, m, false, true, {});
        const auto b = message_bytes(m);
        sent.insert(sent.end(), b.begin(), b.end());
    };
    // The NRPN number has to go first: a receiver applies data entry to the parameter number
    // selected last.
    send(cc_nrpn_msb, n.msb);
    send(cc_nrpn_lsb, n.lsb);
    if (p->fourteen_bit)
    {
        // Without a selector, 300 goes out as 2 and 44. With one, the MSB carries the selector and
        // only the LSB carries the value, so just 0 to 127 fits.
        send(cc_data_msb, n.selector != -1 ? n.selector : value / 128);
        send(cc_data_lsb, value % 128);
    }
    else
    {
        send(cc_data_msb, value);
    }
    add_monitor_message(false, sent, p->get_name() + " " + juce::String(value), get_callback_id_str(key));

    set_curr_cc_val(port_index, channel, n.lsb, n.msb, n.selector, (juce::uint16) value);
    return true;
}

// Takes plain NRPN numbers, LSB before MSB, instead of a parameter. There is no hook, no monitor
// line and no range check on the value.
bool MIDIProcessor::output_nrpn(int port_index, int channel, int lsb, int msb, int value, bool fourteen,
                                bool only_if_changed)
{
    auto* port = get_port(port_index);
    if (lsb == -1 || msb == -1 || port == nullptr || !active.load() || !port->is_output_open())
        return false;
    const int key = get_callback_id(channel, lsb, msb, -1);
    if (only_if_changed && key >= 0 && port->get_current_values().get(key) == value)
        return false;

    const int status = 0xb0 + limit_channel(channel) - 1;
    output_cc_msg(port_index, cc_message(status, cc_nrpn_msb, msb), false, true, {});
    output_cc_msg(port_index, cc_message(status, cc_nrpn_lsb, lsb), false, true, {});
    if (fourteen)
    {
        // 1000 goes out as 7 and 104, since 7 x 128 + 104 = 1000.
        output_cc_msg(port_index, cc_message(status, cc_data_msb, value / 128), false, true, {});
        output_cc_msg(port_index, cc_message(status, cc_data_lsb, value & 0x7f), false, true, {});
    }
    else
    {
        output_cc_msg(port_index, cc_message(status, cc_data_msb, value), false, true, {});
    }
    // The cache gets the undivided value, which is what the comparison at the top of the method
    // expects.
    set_curr_cc_val(port_index, channel, lsb, msb, -1, (juce::uint16) value);
    return true;
}

bool MIDIProcessor::output_cc_msg(int port_index, const juce::MidiMessage& message, bool only_if_changed,
                                  bool quiet, const juce::String& label, bool)
{
    auto* port = get_port(port_index);
    if (port == nullptr || message.getRawDataSize() < 2)
        return false;
    // Host output needs neither an active engine nor an open port, so those checks apply only to
    // the port path.
    const bool to_host = host_midi.load();
    if (!to_host && (!active.load() || !port->is_output_open()))
        return false;

    const auto* d = message.getRawData();
    // A status of 0xb3 splits into kind 0xb0 and channel 4.
    const int kind = d[0] & 0xf0;
    const int channel = (d[0] & 0x0f) + 1;
    const auto bytes = message_bytes(message);

    switch (kind)
    {
    case 0xb0: {
        if (message.getRawDataSize() < 3)
            return false;
        // The cache is only read here. Callers that want the value remembered have to write it
        // themselves after the send.
        if (only_if_changed && get_curr_cc_val(port_index, channel, d[1]) == d[2])
            return false;
        if (to_host)
            return send_short(*port, message);
        if (!quiet && d[1] != cc_all_notes_off)
            add_monitor_message(false, bytes, label + " " + juce::String((int) d[2]),
                                get_callback_id_str(message));
        break;
    }
    case 0xc0:
        if (!to_host)
            add_monitor_message(false, bytes, {},
                                "Prog Change " + juce::String(channel) + " " + juce::String((int) d[1]));
        break;
    case 0xa0:
    case 0xd0: {
        // Polyphonic pressure carries the note in its second byte and the pressure in its third;
        // channel pressure has the pressure in the second.
        const int v = kind == 0xa0 ? (message.getRawDataSize() >= 3 ? d[2] : 0) : d[1];
        if (!to_host)
            add_monitor_message(false, bytes, label + "PAT " + juce::String(channel) + " " + juce::String(v),
                                {});
        break;
    }
    case 0xe0:
        if (message.getRawDataSize() < 3)
            return false;
        // Pitch bend sends its low seven bits first: bytes 0 and 64 give 128 x 64 = 8192, the
        // centre position.
        if (!to_host)
            add_monitor_message(false, bytes,
                                label + "Pitch bend " + juce::String(channel) + " " +
                                    juce::String((int) d[1] + 128 * (int) d[2]),
                                {});
        break;
    // Notes and system messages are refused here; they have `output_note_msg`, `output_raw_msg`
    // and `output_sysex_msg`.
    default:
        return false;
    }
    return send_short(*port, message);
}

// Value caches ------------------------------------------------------------------------------------

int MIDIProcessor::get_curr_cc_val(int port_index, int channel, int cc, int, int) const
{
    // Reads plain controller keys only; the last two arguments are ignored. -1 stands for an
    // unknown port or key.
    auto* port = get_port(port_index);
    const int key = get_callback_id(channel, cc, -1, -1);
    if (port == nullptr || key < 0)
        return -1;
    return port->get_current_values().get(key);
}

namespace
{
void store_cached(MIDIPort* port, int key, int value)
{
    if (port == nullptr || key < 0)
        return;
    auto& cache = port->get_current_values();
    if (!cache.contains(key) || cache.get(key) == value)
        return;
    auto* e = cache.find(key);
    // No page exists for this key yet. One is allocated only for a value that differs from the
    // default, which a missing page reads as anyway.
    if (e == nullptr)
    {
        if (value == cache.get_default())
            return;
        e = cache.entry(key);
    }
    e->exchange(value);
}
} // namespace

void MIDIProcessor::set_curr_cc_val(int port, int channel, int cc, juce::uint16 value)
{
    store_cached(get_port(port), get_callback_id(channel, cc, -1, -1), (int) value);
}

void MIDIProcessor::set_curr_cc_val(int port, int channel, int lsb, int msb, int value_msb,
                                    juce::uint16 value)
{
    // Without an MSB there is no NRPN to file the value under, so the call does nothing.
    if (msb == -1)
        return;
    store_cached(get_port(port), get_callback_id(channel, lsb, msb, value_msb), (int) value);
}

int MIDIProcessor::get_param_cache_key(int port_index, const Parameter& p) const
{
    if (p.value_type == Value_Type::text)
        return -1;
    const auto n = nrpn_numbers(p);
    if (p.cc == -1 && n.msb == -1)
        return -1;
    auto* port = get_port(port_index);
    if (port == nullptr)
        return -1;
    const int channel = port->get_channel(p.ch_slot) + 1;
    return n.msb != -1 ? get_callback_id(channel, n.lsb, n.msb, n.selector) : get_callback_id(channel, p.cc, -1, -1);
}

void MIDIProcessor::clear_curr_cc_val(int port_index, const Parameter& p)
{
    // -1 lies below every value `output_cc` accepts, so it marks the entry as unknown.
    store_cached(get_port(port_index), get_param_cache_key(port_index, p), -1);
}

int MIDIProcessor::get_curr_cc_val(int port_index, const Parameter& p) const
{
    auto* port = get_port(port_index);
    const int key = get_param_cache_key(port_index, p);
    if (port == nullptr || key < 0)
        return -1;
    return port->get_current_values().get(key);
}

bool MIDIProcessor::output_cc_with_val(Parameter& p, int value, bool, bool)
{
    // `value` is in the parameter's units; the controller carries its MIDI number.
    return output_cc(p.port, get_param_channel(p), p.index, p.get_midi_val(value, false, false), false, true);
}

// Program change ------------------------------------------------------------------------------------

bool MIDIProcessor::output_bank_pc(int port, int channel, int bank, int program)
{
    const int nibble = limit_channel(channel) - 1;
    // Bank select has to precede the program change, because a receiver applies the bank when the
    // program change arrives. Channel 3 gives the status bytes 0xb2 and 0xc2.
    const bool bank_sent =
        output_cc_msg(port, cc_message(0xb0 + nibble, cc_bank_lsb, bank), false, false, {});
    const bool pc_sent =
        output_cc_msg(port, juce::MidiMessage((juce::uint8)(0xc0 + nibble), (juce::uint8)(program & 0x7f)),
                      false, false, {});
    // The program change is tried even if the bank message failed; true needs both.
    return bank_sent && pc_sent;
}

void MIDIProcessor::output_pc(int bank, int program, int channel, bool no_follow_up, int)
{
    auto* port = get_port(synth_port);
    if (port == nullptr)
        return;
    if (channel == -1)
        channel = port->get_channel(0) + 1;
    if (!active.load() || !port->is_output_open())
        return;
    if (channel == -1)
        channel = settings.midi_ch;

    output_bank_pc(synth_port, channel, bank, program);
    // The synth now holds another program's values. With the old cache, a value equal to the last
    // one sent would be wrongly held back.
    port->clear_current_values();

    if (!no_follow_up && settings.send_state_on_pc)
    {
        // Set before the trigger, so the request is in place when the asynchronous callback runs.
        send_all_pending = true;
        triggerAsyncUpdate();
    }
}

bool MIDIProcessor::set_prog_change(int channel, int program, bool no_direct_send, bool send)
{
    // Patch requests by host bank (main set, favourites) join here with the patch sets.
    if (send && !no_direct_send)
    {
        // Channel and program share one number for the comparison: channel 2 and program 5 give 2
        // x 256 + 5 = 517.
        const int packed = (channel << 8) | program;
        // Both the number and the time must match. Sending the synth's own program change back to
        // it could start a loop.
        const bool echo =
            packed == last_pc.load() && nep_app::Clock::get().now_ms() - last_pc_time.load() < pc_echo_ms;
        if (!echo)
            output_pc(host_bank_msb.load(), program, channel, false);
    }
    return false;
}

// Notes, raw messages and SysEx ------------------------------------------------------------------

bool MIDIProcessor::output_raw_msg(int port_index, const juce::MidiMessage& message)
{
    auto* port = get_port(port_index);
    if (port == nullptr)
        return false;
    // Raw messages pass unchanged, with no cache check and no monitor line.
    if (!host_midi.load() && (!active.load() || !port->is_output_open()))
        return false;
    return send_short(*port, message);
}

bool MIDIProcessor::output_note_msg(int port, const juce::MidiMessage& message, bool unused)
{
    return output_note_msg(get_port(port), message, unused);
}

bool MIDIProcessor::output_note_msg(MIDIPort* port, const juce::MidiMessage& message, bool)
{
    if (port == nullptr)
        return false;
    if (!host_midi.load() && (!active.load() || !port->is_output_open()))
        return false;

    const int setting = settings.midi_ch;
    int channel;
    // 255 and -1 keep the message's own channel. Otherwise the port's default channel wins, then
    // the setting counted from 0: a setting of 4 gives channel 5.
    if (setting == 255 || setting == -1)
        channel = message.getChannel();
    else
        channel = port->get_default_channel() != -1 ? port->get_default_channel() : setting + 1;
    if (channel < 1 || channel > 16)
        return false;

    const bool is_note = message.isNoteOnOrOff();
    const int note = is_note ? message.getNoteNumber() & 0x7f : 0;
    const int velocity = is_note ? juce::jmin(127, (int) message.getVelocity()) : 0;
    // A note-on with velocity 0 counts as a note-off and gets status 0x80. A real note-on for
    // channel 10 gets 0x99.
    const juce::uint8 status = (juce::uint8)((message.isNoteOn(false) ? 0x90 : 0x80) + channel - 1);
    const juce::MidiMessage out(status, (juce::uint8) note, (juce::uint8) velocity);
    return send_short(*port, out);
}

bool MIDIProcessor::output_sysex_msg(int port_index, const juce::uint8* data, int size, int interval,
                                     int count)
{
    auto* port = get_port(port_index);
    // Only a complete SysEx message passes, from 0xf0 to 0xf7, so fragments are refused before
    // they reach a port.
    if (port == nullptr || data == nullptr || size < 2 || data[0] != 0xf0 || data[size - 1] != 0xf7)
        return false;
    if (!host_midi.load() && !port->is_output_open())
        return false;

    const juce::MidiMessage message(data, size);
    const bool sent = send_short(*port, message);

    if (interval != 0)
    {
        {
            // The lock covers only the copy and is released before the timer starts. Message and
            // count are both in place by then, ready for the first repeat.
            const juce::ScopedLock hold(stored_sysex_lock);
            stored_sysex = message;
        }
        sysex_resend_count = count;
        startTimer(0, interval);
    }
    return sent;
}

// Ignores index and value: an edit leads to a send of the whole patch, or to a notice that one is
// due. The result is false throughout, and `handled` carries the outcome.
bool MIDIProcessor::output_sysex(int, int, int, bool& handled)
{
    if (main_gui == nullptr)
        return false;

    if (juce::MessageManager::existsAndIsCurrentThread() && batch_depth > 0)
    {
        batch_wants_patch = true; // one send, or one notice, when the batch closes
    }
    else if (get_setting_bool("auto_send"))
    {
        send_edited_patch();
        listeners.call([](Listener& l) { l.midi_update_needs_send(false); });
    }
    else
    {
        listeners.call([](Listener& l) { l.midi_update_needs_send(true); });
    }
    handled = true;
    return false;
}

void MIDIProcessor::send_all_notes_off(bool skip)
{
    if (skip)
        return;
    const int setting = settings.midi_ch;
    const auto send = [this](int channel) {
        // Sent without a cache comparison, because a repeated all notes off must still reach the
        // synth.
        output_cc_msg(synth_port, cc_message(0xb0 + channel - 1, cc_all_notes_off, 0), false, false,
                      "All notes off " + juce::String(channel));
    };
    if (setting > 0 && setting != 255)
        send(limit_channel(setting));
    else
        for (int channel = 1; channel <= 16; ++channel)
            send(channel);
}
} // namespace nep_midi
