#pragma once

#include "midi/engine/MIDIDevices.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tonvane_test
{
/** MIDI devices that live in the test process. Installs itself as the program's devices for
    its lifetime. The test creates the devices; everything sent to an output is recorded (and
    handed to the device's responder), and input injected by the test arrives on the open
    inputs from this object's own delivery thread, as real input arrives from the back end's.

    A synth emulator attaches to a device with `set_responder` (it sees every message sent to
    the device) and answers with `inject`. */
class FakeMIDIDevices : public nep_midi::MIDIDevices
{
public:
    class Device
    {
    public:
        /** The device's input and output names and identifiers (empty name: no such half). */
        juce::String input_name, output_name;
        juce::String input_id, output_id;

        bool has_input() const { return input_name.isNotEmpty() || input_id.isNotEmpty(); }
        bool has_output() const { return output_name.isNotEmpty() || output_id.isNotEmpty(); }

        /** Called on the sender's thread for every message sent to the output, after it is
            recorded; no lock of the fake is held, so the responder may inject. */
        void set_responder(std::function<void(const juce::MidiMessage&)> responder);

        /** Queues a message for the device's open, started inputs. */
        void inject(const juce::MidiMessage& message);
        void inject(std::initializer_list<juce::uint8> bytes);

        /** Everything sent to the output, in order. On the message thread, read once what was
            sent has gone out (`wait_until_sent`). */
        std::vector<juce::MidiMessage> sent() const;
        /** The bytes of every sent message, in order; read as `sent` is. */
        std::vector<std::vector<juce::uint8>> sent_bytes() const;
        /** Forgets what was sent, once it has gone out (`wait_until_sent`). */
        void clear_sent();
        /** The bytes of what was sent, read as `sent` is, and forgotten in the same step. */
        std::vector<std::vector<juce::uint8>> take_sent_bytes();

        /** The next n opens of the output (input) fail. */
        void fail_output_opens(int n);
        void fail_input_opens(int n);

        int output_open_attempts() const;
        int input_open_attempts() const;
        bool is_output_open() const;
        bool is_input_open() const;

        /** The most sends seen inside the output at the same time (1 when callers serialise). */
        int max_concurrent_sends() const { return most_in_send.load(); }

    private:
        friend class FakeMIDIDevices;
        explicit Device(FakeMIDIDevices& owner) : owner(owner) {}

        FakeMIDIDevices& owner;
        mutable std::mutex mutex;
        std::function<void(const juce::MidiMessage&)> responder;
        std::vector<juce::MidiMessage> sent_messages;
        int output_failures = 0, input_failures = 0;
        int output_attempts = 0, input_attempts = 0;
        int open_outputs = 0, open_inputs = 0;
        bool present = true;
        std::atomic<int> in_send { 0 };
        std::atomic<int> most_in_send { 0 };
    };

    FakeMIDIDevices();
    ~FakeMIDIDevices() override;

    /** A device whose input and output have the same name (as the system lists most). */
    Device& add_device(const juce::String& name);
    /** A device whose input is named base + " in" and whose output base + " out". */
    Device& add_pair(const juce::String& base);
    Device& add_input(const juce::String& name);
    Device& add_output(const juce::String& name);

    /** Unplugs a device: it is no longer listed and cannot be opened; open handles stay. */
    void remove(Device& device);

    /** Waits until every message injected so far has been delivered. */
    void flush();

    /** On the message thread, waits until nothing sent is on its way: every injected message
        delivered, nothing busy (`set_busy_check`), and the messages posted meanwhile run, until
        a few turns of the loop send nothing more. The readers of what was sent call it first,
        so no test reads before a send has gone out or takes a late one for none. A wait that
        runs out stops the test (`require`). Elsewhere it does nothing. */
    void wait_until_sent() const;
    /** What else must be at rest before a read: the engine's send thread, the synth's answers.
        Set by the rig that owns them, cleared before they go. */
    void set_busy_check(std::function<bool()> busy);
    /** How many messages the outputs have been sent since the devices were made. */
    int sent_count() const { return sends.load(); }

    int delivered_count() const;
    /** Whether nothing injected waits for delivery or is being delivered. */
    bool idle() const;

    // nep_midi::MIDIDevices
    juce::Array<juce::MidiDeviceInfo> list_inputs() override;
    juce::Array<juce::MidiDeviceInfo> list_outputs() override;
    std::unique_ptr<Input> open_input(const juce::String& identifier, InputCallback* callback) override;
    std::unique_ptr<Output> open_output(const juce::String& identifier) override;

private:
    class FakeInput;
    class FakeOutput;
    struct Pending
    {
        Device* device;
        juce::MidiMessage message;
    };

    Device& make(const juce::String& in_name, const juce::String& out_name);
    void queue(Device* device, const juce::MidiMessage& message);
    void deliver_loop();

    mutable std::mutex devices_mutex; // the device list and the open inputs
    std::vector<std::unique_ptr<Device>> devices;
    std::vector<FakeInput*> inputs;
    int next_id = 1;

    std::recursive_mutex delivery_mutex; // held while callbacks run
    mutable std::mutex queue_mutex;
    std::condition_variable queue_changed;
    std::deque<Pending> pending;
    bool delivering = false;
    bool stopping = false;
    int delivered = 0;
    std::thread delivery_thread;

    mutable std::mutex busy_mutex;
    std::function<bool()> busy_check; // guarded by busy_mutex
    std::atomic<int> sends{ 0 };
};

/** The synth plugged in as the program finds it ("VURARAZEVI DR", input and output), for rigs
    that start the application object: made before it, so that its port scan opens the synth's
    port. Nothing answers on it. */
struct Synth_Plugged_In
{
    static constexpr const char* port_name = "VURARAZEVI DR";
    Synth_Plugged_In() { devices.add_device(port_name); }
    FakeMIDIDevices devices;
};
} // namespace tonvane_test
