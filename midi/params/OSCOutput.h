#pragma once

#include <juce_osc/juce_osc.h>

#include <atomic>
#include <map>
#include <memory>

namespace nep_midi
{
class MIDIProcessor;
class Parameter;
class Patch_Set_Access;

/** The OSC output: mirrors parameter values and the names of the patches in use to one peer
    over UDP. The MIDI engine owns it when an edition creates one; every user tests that it
    exists.

    Threads: no operation takes a lock; each runs on its caller's thread (message thread).
    `address_buffer` is shared by single-value sends, so those must come from one thread. The
    receive thread (started by `setup_osc`) reads incoming packets and keeps only those from
    the configured host. */
class OSCProcessor
{
public:
    /** Told before a send and when the connection opened. */
    class Activity_Listener
    {
    public:
        virtual ~Activity_Listener() = default;
        virtual void osc_send_follows() = 0;
        virtual void osc_connected(bool connected) = 0;
    };

    static constexpr const char* preset_address = "/ferrule/preset";
    static constexpr int single_address_chars = 63;
    static constexpr int bundle_address_chars = 127;
    static constexpr int names_per_bundle = 16;

    explicit OSCProcessor(MIDIProcessor* engine = nullptr);
    virtual ~OSCProcessor();

    /** Closes any open connection and, with `activate`, opens the sender and the receiver
        anew. */
    void setup_osc(bool activate, bool = false);
    /** One single-value message for `p` (its caller tests `osc_connected` and the path). */
    void output_osc(const Parameter& p, int = 0, bool = false);
    /** Tells the listener a send follows, then sends `m` when connected. */
    void send_osc(const juce::OSCMessage& m);
    /** Sends a bundle when connected, after telling the listener. */
    void send_bundle(const juce::OSCBundle& b);
    /** The patch-name send: every patch of `patches` as a "/ferrule/preset" message, in
        bundles of at most 16. Nothing before the engine's start-up completed. */
    void send_patch_names(Patch_Set_Access& patches);

    /** The two display lines of a patch name. */
    static std::pair<juce::String, juce::String> display_lines(const juce::String& name);
    /** `p`'s value as 0..1 of its range; 0 for an unset value or one outside the range. */
    static double normalised_value(const Parameter& p);
    /** The OSC message with `address`, or none when the address is not a valid OSC address. */
    static std::unique_ptr<juce::OSCMessage> make_message(const juce::String& address);

    bool is_connected() const { return osc_connected; }
    const char* get_last_address() const { return address_buffer; }
    /** Packets from the configured host since the receiver opened. */
    int get_accepted_packets() const { return accepted_packets.load(); }
    int get_refused_packets() const { return refused_packets.load(); }

    std::map<juce::String, Parameter*> address_map; // osc_path -> parameter
    MIDIProcessor* engine_link = nullptr;
    bool values_on = false; // "osc_enabled"
    juce::String prefix;    // "osc_prefix"
    juce::String host;      // "osc_host"
    int in_port = 0;        // "osc_in_port"
    int out_port = 0;       // "osc_out_port"
    juce::String ping_address;
    Activity_Listener* activity_listener = nullptr;

private:
    class Receive_Thread;

    void close_sender();
    void close_receiver();
    bool open_receiver();
    void notify_send();

    char address_buffer[single_address_chars + 1] = {};
    juce::OSCSender sender;
    std::unique_ptr<juce::DatagramSocket> sender_socket;
    std::unique_ptr<Receive_Thread> receiver;
    bool osc_connected = false;
    std::atomic<int> accepted_packets{ 0 };
    std::atomic<int> refused_packets{ 0 };
};
} // namespace nep_midi
