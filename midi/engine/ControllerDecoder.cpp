// Controller decoding: a port's Control Change messages become controller events, with NRPN
// assembly (7-bit, 14-bit and value-selected), bank select and the lookup of the bound
// parameter and control. Runs on the MIDI input thread under the engine's input lock.
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameter.h"

namespace nep_midi
{
// Takes one controller message at a time and returns true with an event once a value is complete,
// or false while more bytes are awaited or the message is used up otherwise. Selection and data
// bytes gather in the port's `nrpn_state`, and the raw bytes in `input_bytes`, until an event ends
// the sequence. The event's id is then looked up for the message's channel first and without a
// channel second, unless `learn` asks for the bare id.
std::pair<bool, MIDIProcessor::Msg>
MIDIProcessor::process_incoming_midi(MIDIPort* port, const juce::MidiMessage& message, bool learn)
{
    Msg event;
    if (port == nullptr || !message.isController())
        return { false, event };

    const auto* raw = message.getRawData();
    // Cleared only when the next message arrives, so the bytes of a finished event can still be
    // read after the return.
    if (input_bytes_reset)
        input_bytes.clear();
    input_bytes.insert(input_bytes.end(), raw, raw + message.getRawDataSize());

    const int n = message.getControllerNumber();
    const int v = message.getControllerValue();
    const int message_channel = message.getChannel();
    const int port_index = port->get_index();
    auto& nrpn_state = nrpn_states[(size_t) port_index];

    // Channels count from 1 here. On the synth port the part takes the place of the MIDI channel,
    // and a result of 0 or less means no part listens.
    const int ch =
        port_index == synth_port ? port->get_part_for_channel(message_channel) + 1 : message_channel;
    if (ch <= 0)
    {
        add_monitor_message(true, input_bytes, "CC " + juce::String(message_channel) + "/" + juce::String(n),
                            "MIDI Channcel not configured");
        input_bytes.clear();
        input_bytes_reset = true;
        return { false, event };
    }

    // Each channel owns a block of `s` ids: the first 128 are plain controllers, then come `k` ids
    // per NRPN MSB. Controller 74 on channel 3 is 2 * s + 74; NRPN 2/5 on channel 1 is 2 * k +
    // 133.
    const int s = get_channel_block();
    const int k = nrpn ? nrpn_keys_per_msb : plain_keys_per_msb;
    const auto partial = [&] {
        input_bytes_reset = false;
        return std::pair<bool, Msg>{ false, event };
    };

    const bool nrpn_selected = nrpn_state.msb != -1 && nrpn_state.lsb != -1;
    const bool is_data_msb = n == cc_data_msb && nrpn_selected;
    // A data LSB needs both selection bytes too: after a lone CC 99 it is a plain controller.
    const bool is_data_lsb = n == cc_data_lsb && nrpn_selected;

    if (n == cc_nrpn_msb)
    {
        nrpn_state.msb = v;
        return partial();
    }
    if (n == cc_nrpn_lsb)
    {
        nrpn_state.lsb = v;
        return partial();
    }

    if (n == cc_bank_msb)
    {
        add_monitor_message(true, { raw, raw + message.getRawDataSize() }, {},
                            "Prog Change Bank MSB " + juce::String(v));
        return partial();
    }
    if (n == cc_bank_lsb)
    {
        add_monitor_message(true, { raw, raw + message.getRawDataSize() }, {},
                            "Prog Change Bank LSB " + juce::String(v));
        handle_pc(message, settings.track_pc.load());
        return partial();
    }

    const auto find_param = [&](int id) -> Parameter* {
        if (id < 0)
            return nullptr;
        if (auto* p = port->get_ch_cc(id))
            return p;
        return port->get_cc(id % s);
    };

    if (is_data_msb)
    {
        const int msb = nrpn_state.msb, lsb = nrpn_state.lsb;
        nrpn_state.data_msb = v;
        // Numbers above the limit have no id, so nothing is looked up and the value waits for its
        // LSB.
        if (msb > extension_limit)
            return partial();
        const int id = (ch - 1) * s + msb * k + 128 + lsb;
        if (auto* p = find_param(id))
        {
            // A 7-bit parameter is complete with this byte; a 14-bit one needs the LSB first.
            if (p->fourteen_bit)
                return partial();
            event = { 1, id, v, -1, msb, lsb, nullptr, nullptr };
        }
        else
        {
            // The data MSB may itself choose the parameter, with the LSB as its value. LSB 5 with
            // data MSB 3 lies 5 + 128 + 384 = 517 past the start of the MSB's NRPN ids, clear of
            // the 128 plain numbers.
            const int selected = nrpn ? id + 128 + v * 128 : id;
            if (find_param(selected) != nullptr)
            {
                nrpn_state.waiting_for_lsb = true;
                return partial();
            }
            event = { 1, selected, v, -1, -1, -1, nullptr, nullptr };
        }
    }
    else if (is_data_lsb)
    {
        const int msb = nrpn_state.msb, lsb = nrpn_state.lsb;
        int id = msb <= extension_limit ? (ch - 1) * s + msb * k + 128 + lsb : -1;
        // A value-selected binding keeps its own id, so that it is found on any channel.
        if (id != -1 && nrpn && nrpn_state.waiting_for_lsb)
            id += 128 + nrpn_state.data_msb * 128;
        // Without a data MSB the LSB alone is the value.
        const int data_msb = juce::jmax(0, nrpn_state.data_msb);
        // Data MSB 100 and LSB 5 give 12805.
        event = { 1, id, data_msb * 128 + v, -1, msb, lsb, nullptr, nullptr };
    }
    else
    {
        event = { 0, (ch - 1) * s + n, v, n, -1, -1, nullptr, nullptr };
    }

    bool dropped = false;
    if (!learn)
    {
        // The binding for this very channel wins over the fallbacks below.
        if (event.id != -1 && port->get_ch_callback(event.id) != nullptr)
        {
            event.control = port->get_ch_callback(event.id);
            event.param = port->get_ch_cc(event.id);
        }
        else
        {
            int free_id;
            if (event.is_nrpn == 0)
                free_id = n;
            else if (nrpn_state.msb > extension_limit)
                free_id = -1;
            else
            {
                free_id = juce::jmax(0, nrpn_state.msb) * k + 128 + nrpn_state.lsb;
                if (nrpn_state.waiting_for_lsb && nrpn)
                    free_id += 128 + nrpn_state.data_msb * 128;
            }

            // Without a channel the id falls in channel 1's block, so an entry there also answers
            // other channels that have none of their own. Controller 74 on channel 3 tries 2 * s +
            // 74, then 74 in the channel table, then 74 in the channel-free one.
            if (free_id >= 0 && port->get_ch_callback(free_id) != nullptr &&
                port->get_ch_cc(free_id) != nullptr)
            {
                event.control = port->get_ch_callback(free_id);
                event.param = port->get_ch_cc(free_id);
            }
            else if (free_id >= 0)
            {
                event.control = port->get_callback(free_id);
                event.param = port->get_cc(free_id);
            }
            // Set even when no binding was found, so the id no longer tells the channel.
            event.id = free_id;
        }

        if (event.param != nullptr && event.param->nrpn_ext2 != -1 && n == cc_data_lsb && event.is_nrpn == 1)
        {
            // Here the data MSB is a selector and must match. With `nrpn_ext2` 3, the bytes 3 and
            // 40 first read as 424 and become 40; the bytes 4 and 40 are dropped.
            if (nrpn_state.data_msb == event.param->nrpn_ext2)
                event.value = v;
            else
                dropped = true;
        }
    }

    // Stays last, as the lookup above still reads the state. Each NRPN value therefore needs a
    // fresh selection, while a plain controller in between leaves a started one intact.
    if (event.is_nrpn == 1)
        nrpn_state = Nrpn_State{};
    input_bytes_reset = true;
    return { !dropped, event };
}
} // namespace nep_midi
