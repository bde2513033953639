/*
 * Sends parameter values and patch names to one OSC peer and counts the packets that come back.
 * `setup_osc` opens the sending socket and the receive thread, and once both are up asks
 * `Parameters::send_osc_update` for a full send of the values. Later changes go out singly through
 * `output_osc` or gathered in bundles through `send_bundle`. The sends of values and names do
 * nothing while `values_on` is false. `host`, `prefix` and the ports are read when a connection is
 * set up, so they must be filled in before `setup_osc`.
 */
#include "midi/params/OSCOutput.h"

#include "app/DebugLines.h"
#include "midi/engine/MIDIProcessor.h"
#include "midi/params/Parameters.h"
#include "midi/params/PatchAccess.h"

#include <netdb.h>
#include <sys/socket.h>

#include <cstring>
#include <set>

namespace nep_midi
{
namespace
{
constexpr int receiver_stop_ms = 10000;
constexpr const char* loopback_address = "127.0.0.1";

// Judges the text alone, without a lookup. An empty host counts as local.
bool is_loopback_host(const juce::String& host)
{
    const auto h = host.trim();
    return h.isEmpty() || h == "localhost" || h.startsWith("127.") || h == "::1";
}

/** The numeric addresses of `host`; the loopback address for an empty or local host. */
std::set<juce::String> resolve_host(const juce::String& host)
{
    std::set<juce::String> addresses;
    if (is_loopback_host(host))
    {
        addresses.insert(loopback_address);
        return addresses;
    }
    addrinfo hints{};
    // Asks for IPv4 datagram addresses only, which suits the UDP sockets used here.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    // The lookup runs on the caller's thread and can block it. When it fails the set stays empty,
    // and the receive thread then refuses every packet.
    if (getaddrinfo(host.trim().toRawUTF8(), nullptr, &hints, &found) == 0)
    {
        for (auto* a = found; a != nullptr; a = a->ai_next)
        {
            char text[NI_MAXHOST] = {};
            // The numeric form is needed because the receive thread compares these strings with
            // the sender address as text.
            if (getnameinfo(a->ai_addr, a->ai_addrlen, text, sizeof(text), nullptr, 0, NI_NUMERICHOST) == 0)
                addresses.insert(text);
        }
        freeaddrinfo(found);
    }
    return addresses;
}

juce::String cut(const juce::String& s, int chars)
{
    return s.length() > chars ? s.substring(0, chars) : s;
}
} // namespace

/** Receives on `in_port` and keeps only packets whose sender is the configured host. What to
    do with incoming messages is not settled, so accepted packets are only counted. */
class OSCProcessor::Receive_Thread : public juce::Thread
{
public:
    Receive_Thread(OSCProcessor& o, std::unique_ptr<juce::DatagramSocket> s, std::set<juce::String> allowed)
        : juce::Thread("OSC receiver"), owner(o), socket(std::move(s)), allowed_senders(std::move(allowed))
    {
    }

    ~Receive_Thread() override { stop(); }

    // Order matters: the exit flag is set before the socket is shut down, so when the wait in
    // `run` returns early the loop ends instead of spinning on a dead socket. `stopThread` then
    // waits for the thread, up to `receiver_stop_ms`.
    void stop()
    {
        signalThreadShouldExit();
        if (socket != nullptr)
            socket->shutdown();
        stopThread(receiver_stop_ms);
    }

    void run() override
    {
        juce::HeapBlock<char> buffer(65536);
        while (!threadShouldExit())
        {
            // The 100 ms limit makes the loop look at the exit flag regularly even when no packet
            // arrives. Timeouts and errors both go round again.
            if (socket->waitUntilReady(true, 100) != 1)
                continue;
            juce::String sender_ip;
            int sender_port = 0;
            const int n = socket->read(buffer.get(), 65536, false, sender_ip, sender_port);
            if (n <= 0)
                continue;
            if (allowed_senders.count(sender_ip) > 0)
                ++owner.accepted_packets;
            else
                ++owner.refused_packets;
        }
    }

private:
    OSCProcessor& owner;
    std::unique_ptr<juce::DatagramSocket> socket;
    std::set<juce::String> allowed_senders;
};

OSCProcessor::OSCProcessor(MIDIProcessor* engine) : engine_link(engine)
{
}

OSCProcessor::~OSCProcessor()
{
    // The receive thread counts into this object, so it has to end before the members are
    // destroyed.
    close_receiver();
    close_sender();
}

void OSCProcessor::close_sender()
{
    // The sender uses `sender_socket` without owning it, so it must let go before the socket is
    // deleted.
    sender.disconnect();
    sender_socket.reset();
}

void OSCProcessor::close_receiver()
{
    receiver.reset();
}

bool OSCProcessor::open_receiver()
{
    // The old receiver has to give up its port first, or binding the same port again could fail.
    close_receiver();
    // Bound to the loopback address unless the peer is another host.
    auto socket = std::make_unique<juce::DatagramSocket>(false);
    const juce::String bind_address =
        is_loopback_host(host) ? juce::String(loopback_address) : juce::String();
    if (in_port <= 0 || !socket->bindToPort(in_port, bind_address))
        return false;
    receiver = std::make_unique<Receive_Thread>(*this, std::move(socket), resolve_host(host));
    receiver->startThread();
    return true;
}

void OSCProcessor::setup_osc(bool activate, bool)
{
    if (osc_connected)
    {
        close_sender();
        close_receiver();
    }

    bool sender_ok = true, receiver_ok = true;
    if (activate)
    {
        // If an earlier attempt opened the sender but not the receiver, `osc_connected` stayed
        // false and the block above was skipped. The leftover sender is closed here.
        close_sender();
        sender_socket = std::make_unique<juce::DatagramSocket>(true);
        // Port 0 lets the system choose the local port; `out_port` is the peer's.
        if (!sender_socket->bindToPort(0) || !sender.connectToSocket(*sender_socket, host, out_port))
        {
            sender.disconnect();
            sender_socket.reset();
            nep_app::debug_line("Cannot open outbound OSC: " + host + ":" + juce::String(out_port));
            sender_ok = false;
        }

        receiver_ok = open_receiver();
        if (!receiver_ok)
            nep_app::debug_line("Cannot open inbound OSC: " + juce::String(in_port));
    }

    ping_address = prefix + "/ping";
    // Both directions must be open to count as connected. The flag is set before the first send
    // below, because `send_bundle` drops bundles while it is false.
    osc_connected = activate && sender_ok && receiver_ok;

    if (osc_connected)
    {
        if (activity_listener != nullptr)
            activity_listener->osc_connected(true);
        if (engine_link != nullptr)
            if (auto* parameters = engine_link->get_parameters())
                parameters->send_osc_update(false, true, false, false);
    }
}

double OSCProcessor::normalised_value(const Parameter& p)
{
    const int v = p.val.load();
    if (v == unset_value || v == p.min)
        return 0.0;
    const double r = ((double) v - p.min) / ((double) p.max - p.min);
    // Written as a negated test so that a NaN would fail it as well. A range of zero width divides
    // to an infinity and ends up as 0. With 0..100, 25 gives 0.25.
    if (!(r >= 0.0 && r <= 1.0))
        return 0.0;
    return r;
}

std::unique_ptr<juce::OSCMessage> OSCProcessor::make_message(const juce::String& address)
{
    // JUCE throws on a malformed address. Turning that into a null result lets the callers skip
    // one bad path and carry on with the rest.
    try
    {
        return std::make_unique<juce::OSCMessage>(juce::OSCAddressPattern(address));
    }
    catch (const juce::OSCFormatError&)
    {
        return nullptr;
    }
}

void OSCProcessor::notify_send()
{
    if (activity_listener != nullptr)
        activity_listener->osc_send_follows();
}

void OSCProcessor::output_osc(const Parameter& p, int, bool)
{
    if (!values_on || !p.osc_out)
        return;
    const float value = (float) normalised_value(p);

    const auto address = cut(prefix + p.osc_path, single_address_chars);
    // The message is built from this buffer, so `get_last_address` shows the text as it was cut.
    // The buffer is filled before the address is checked, so it can also hold one that was
    // refused.
    address.copyToUTF8(address_buffer, sizeof(address_buffer));

    auto message = make_message(address_buffer);
    if (message == nullptr)
        return;
    // These two paths go out as a bare address, with no value and no notice to the listener. The
    // comparison uses the path without the prefix.
    if (p.osc_path == "fx1_param" || p.osc_path == "fx2_param")
    {
        sender.send(*message);
        return;
    }
    notify_send();
    message->addFloat32(value);
    sender.send(*message);
}

void OSCProcessor::send_osc(const juce::OSCMessage& m)
{
    notify_send();
    if (osc_connected)
        sender.send(m);
}

void OSCProcessor::send_bundle(const juce::OSCBundle& b)
{
    notify_send();
    if (osc_connected)
        sender.send(b);
}

// Exactly two words give one line each, cut to 8 characters: "Warm Pad" gives "Warm" and "Pad".
// Otherwise only the first word is used, and its tail fills the second line: "Harpsichord" gives
// "Harpsich" and "ord". Words inside double quotes stay together.
std::pair<juce::String, juce::String> OSCProcessor::display_lines(const juce::String& name)
{
    juce::StringArray tokens;
    tokens.addTokens(name, " \n\r\t", "\"");
    if (tokens.size() == 2)
        return { tokens[0].substring(0, 8), tokens[1].substring(0, 8) };
    const auto first = tokens.isEmpty() ? juce::String() : tokens[0];
    return { first.substring(0, 8), first.length() > 8 ? first.substring(8) : juce::String() };
}

void OSCProcessor::send_patch_names(Patch_Set_Access& patches)
{
    if (!values_on || engine_link == nullptr || !engine_link->is_startup_complete())
        return;

    juce::OSCBundle bundle;
    int held = 0;
    for (int i = 0; i < patches.size(); ++i)
    {
        const auto name = patches.get_name(i);
        const auto lines = display_lines(name);
        juce::OSCMessage message{ juce::OSCAddressPattern(juce::String(preset_address)) };
        message.addInt32(i);
        message.addString("name");
        message.addString(name);
        message.addString(lines.first);
        message.addString(lines.second);
        bundle.addElement(message);
        ++held;

        // The test is true for index 0, so the first patch travels alone and later bundles end at
        // 16, 32 and so on. Twenty patches go out as bundles of 1, 16 and 3.
        if (i % names_per_bundle == 0)
        {
            send_bundle(bundle);
            bundle = juce::OSCBundle();
            held = 0;
        }
    }
    if (held > 0)
        send_bundle(bundle);
}

//==============================================================================
void Parameters::send_osc_update(bool, bool all, bool, bool)
{
    auto* osc = midi_processor != nullptr ? midi_processor->get_osc_output() : nullptr;
    if (osc == nullptr || !osc->values_on)
        return;

    juce::OSCBundle bundle;
    int added = 0;
    for (auto& owned : params)
    {
        if (owned == nullptr)
            continue;
        const auto& p = *owned;
        if (!p.osc_out || (!all && !process_param(p)))
            continue;
        auto message =
            OSCProcessor::make_message(cut(osc->prefix + p.osc_path, OSCProcessor::bundle_address_chars));
        if (message == nullptr)
            continue;
        message->addFloat32((float) OSCProcessor::normalised_value(p));
        bundle.addElement(*message);
        ++added;
    }
    if (added > 0)
        osc->send_bundle(bundle);

    // Runs even when no message was added, but not when the early return above was taken.
    update_host(false, -1);
    triggerAsyncUpdate();
}

//==============================================================================
void MIDIProcessor::OSC_Deleter::operator()(OSCProcessor* osc) const
{
    delete osc;
}
} // namespace nep_midi
