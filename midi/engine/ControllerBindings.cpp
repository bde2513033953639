// Controller bindings: the id texts, binding a parameter's control to its controller ids on a
// port, the reverse map of the channel control table, and learn on the control port.
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameters.h"

namespace nep_midi
{
// MIDIPort ------------------------------------------------------------------------------------

void MIDIPort::set_ch_callback(int key, juce::Component* control)
{
    // The control that held the key no longer reports it, even when it has gone with its window
    // and another component now stands at its address.
    if (auto* bound = channel_callbacks.get(key); bound != nullptr && bound != control)
    {
        auto it = reverse_map.find(bound);
        if (it != reverse_map.end() && it->second == key)
            reverse_map.erase(it);
    }
    if (control != nullptr)
        reverse_map[control] = key;
    channel_callbacks.set(key, control);
}

int MIDIPort::get_bound_id(juce::Component* control) const
{
    auto it = reverse_map.find(control);
    return it != reverse_map.end() ? it->second : -1;
}

void MIDIPort::set_learn_callback(std::function<bool(int, int)> learn)
{
    std::function<bool(int, int)> previous;
    {
        const std::lock_guard<std::mutex> lock(learn_lock);
        previous = std::move(learn_callback);
        learn_callback = std::move(learn);
        ++learn_generation;
    }
    // `previous` is destroyed outside the lock.
}

std::function<bool(int, int)> MIDIPort::get_learn_callback() const
{
    const std::lock_guard<std::mutex> lock(learn_lock);
    return learn_callback;
}

bool MIDIPort::has_learn_callback() const
{
    const std::lock_guard<std::mutex> lock(learn_lock);
    return learn_callback != nullptr;
}

bool MIDIPort::take_learn_callback(std::function<bool(int, int)>& out, juce::uint32& generation) const
{
    const std::lock_guard<std::mutex> lock(learn_lock);
    out = learn_callback;
    generation = learn_generation;
    return out != nullptr;
}

void MIDIPort::clear_learn_callback(juce::uint32 generation)
{
    std::function<bool(int, int)> previous;
    {
        const std::lock_guard<std::mutex> lock(learn_lock);
        if (generation != learn_generation)
            return;
        previous = std::move(learn_callback);
        learn_callback = nullptr;
        ++learn_generation;
    }
}

// Id texts ------------------------------------------------------------------------------------

juce::String MIDIProcessor::get_callback_id_str(int id, int channel) const
{
    const int s = get_channel_block();
    const int k = nrpn ? nrpn_keys_per_msb : plain_keys_per_msb;
    const int block = id / s;
    const int offset = id % s;
    const int shown = channel >= 0 && channel <= 15 ? channel + 1 : block + 1;

    if (offset < 128)
        return "CC " + juce::String(shown) + "-" + juce::String(offset);

    const int r = offset - 128;
    const int msb = r / k;
    const int rest = r % k;
    if (nrpn && rest >= 128)
    {
        const int d = rest / 128 - 1;
        const int lsb = rest - 128 - d * 128;
        return "NRPN " + juce::String(shown) + "-" + juce::String(msb) + "/" + juce::String(lsb) + "-" +
               juce::String(d);
    }
    return "NRPN " + juce::String(shown) + "-" + juce::String(msb) + "/" + juce::String(rest);
}

juce::String MIDIProcessor::get_callback_id_str(const juce::MidiMessage& message) const
{
    const auto* data = message.getRawData();
    if (message.getRawDataSize() < 2)
        return "CC 0-0";
    const int channel = data[0] < 0xf0 ? (data[0] & 0x0f) + 1 : 0;
    return "CC " + juce::String(channel) + "-" + juce::String((int) data[1]);
}

// Binding ---------------------------------------------------------------------------------------

bool MIDIProcessor::register_update(int port_index, int index, juce::Component* control, int channel,
                                    bool with_lsb)
{
    auto* p = parameters != nullptr ? parameters->get_param(index) : nullptr;
    if (p == nullptr || p->control != nullptr)
        return false;

    const int ch = p->no_channel ? -1 : channel;
    auto* port = get_port(port_index);
    if (port != nullptr)
    {
        const int s = get_channel_block();
        // Binds at a key; a key whose control slot is taken ends the binding with false. A slot
        // held for this parameter is left from a control that has gone (the parameter has
        // none): a window built again binds its own there.
        auto bind = [&](int key, bool channel_free) {
            if (channel_free)
            {
                if (key >= 0 && key < s && port->get_callback(key) != nullptr && port->get_cc(key) != p)
                    return false;
                port->set_callback(key, control);
                port->set_cc(key, p);
            }
            else
            {
                if (key >= 0 && key < port->get_table_size() && port->get_ch_callback(key) != nullptr &&
                    port->get_ch_cc(key) != p)
                    return false;
                port->set_ch_callback(key, control);
                port->set_ch_cc(key, p);
            }
            return true;
        };

        if (p->cc != -1)
        {
            const int key = get_callback_id(ch, p->cc, -1, -1);
            if (!bind(key, ch == -1))
                return false;
            if (with_lsb && p->value_type == Value_Type::wide_byte)
                if (!bind(get_callback_id(ch, p->cc + 32, -1, -1), ch == -1))
                    return false;
        }
        if (p->nrpn != -1)
        {
            const int key = get_callback_id(ch, p->nrpn_ext, p->nrpn, p->nrpn_ext2);
            if (!bind(key, ch == -1))
                return false;
        }
        if (p->ctrl_alt != -1)
        {
            const int key = get_callback_id(ch, p->ctrl_alt % 128, p->ctrl_alt / 128, p->instance + 1);
            if (!bind(key, false))
                return false;
        }
    }

    register_osc_path(*p);
    p->control = control;
    return true;
}

// Learn -------------------------------------------------------------------------------------------

bool MIDIProcessor::arm_learn(int index, juce::Component* control, std::function<void(int)> learnt)
{
    auto* port = get_port(control_port);
    if (port == nullptr || parameters == nullptr || parameters->get_param(index) == nullptr)
        return false;
    // Only the view that shows the control can tell whether it still exists.
    auto* view = parameters->get_control_view();
    if (view == nullptr || control == nullptr)
        return false;

    // The armed learn keeps the parameter's index and a watch on the control, both checked
    // again on the message thread when the controller has arrived.
    auto control_alive = view->watch(control);
    auto watch = engine_alive.watch();
    const int table_size = port->get_table_size();
    learn_control = control;
    port->set_learn_callback([this, watch, index, control, control_alive, table_size,
                              learnt = std::move(learnt)](int, int id) {
        // An id outside the port's tables (NRPN numbers reach 16383 per channel) is not learnt.
        if (id < 0 || id >= table_size)
            return false;
        juce::MessageManager::callAsync([this, watch, index, control, control_alive, learnt, id] {
            if (watch.expired())
                return;
            auto* p = parameters != nullptr ? parameters->get_param(index) : nullptr;
            auto* port = get_port(control_port);
            const bool alive = control_alive();
            if (alive && learn_control == control)
                learn_control = nullptr;
            if (p == nullptr || port == nullptr || !alive)
                return;
            port->set_ch_callback(id, control);
            port->set_ch_cc(id, p);
            if (learnt)
                learnt(id);
        });
        return true;
    });
    return true;
}

void MIDIProcessor::cancel_learn()
{
    learn_control = nullptr;
    if (auto* port = get_port(control_port))
        port->set_learn_callback(nullptr);
}

void MIDIProcessor::cancel_learn_of(const juce::Component* control)
{
    if (control != nullptr && control == learn_control)
        cancel_learn();
}
} // namespace nep_midi
