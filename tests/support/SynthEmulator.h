#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tonvane_test {
/** A Vurarazevi at the far end of a MIDI cable, for tests and benchmarks.

    It speaks the synth's side of the SysEx protocol from its own description, with its own frame
    code (zlib's CRC-32, JUCE's Base64), so it shares no mistake with the program's sender: it
    keeps 1,024 patch images, answers a fetch packet by packet, acknowledges every packet of an
    upload, stores the uploaded patch, burns it on request and follows bank select (CC 32) and
    program changes on its channel. Frames it cannot read are ignored, as a synth does.

    Bytes from the host go in through `receive_from_host` (any thread, never blocks); messages to
    the host leave one complete MIDI message per call of the output callback, on the emulator's
    own thread, in order. A callback may call `receive_from_host` (as a MIDI input thread that
    answers at once does); it must not call `set_output`.

    The link models a serial line in each direction: a message takes size / bytes_per_second to
    cross it, one after the other, and arrives `latency_us` after its last byte. Time comes from
    `nep_app::Clock` (install a test clock before constructing the emulator and keep it until
    after it is destroyed) or, for benchmarks, from the steady real-time clock. On the clock seam
    the emulator waits through the clock only while a message is on its way (link time, latency
    or a delay fault): then it is one of a test clock's waiting threads, and an auto-advancing
    clock may jump to that message's time.

    Faults are applied to the synth's SysEx answers (not to program changes or stray messages).

    Thread-safe: every public operation may be called from any thread; `mutex` guards the state. */
class SynthEmulator
{
public:
    using Bytes = std::vector<uint8_t>;
    using Output = std::function<void(const Bytes& message)>;

    static constexpr int slot_count = 1024;
    static constexpr int image_size = 2786;
    /** An image whose byte i is i x step + offset (mod 256): every byte differs from its
        neighbours, so a shifted or truncated copy shows. */
    static Bytes pattern_image(int step, int offset)
    {
        Bytes image(image_size);
        for (size_t i = 0; i < image.size(); ++i)
            image[i] = (uint8_t) (i * (size_t) step + (size_t) offset);
        return image;
    }

    /** One direction's timing; the same for both directions. */
    struct Link
    {
        int bytes_per_second = 0; // 0: bytes take no time
        juce::int64 latency_us = 0;

        /** A DIN MIDI cable: 31,250 baud, ten bits a byte. */
        static Link din_cable() { return {3125, 0}; }
        /** Full-speed USB: bytes are no bottleneck, the bus runs in 1 ms frames. */
        static Link usb() { return {0, 1000}; }
        static Link instant() { return {0, 0}; }
    };

    enum class Timebase
    {
        clock_seam, // nep_app::Clock::get(): stepped by tests
        real_time   // steady clock with microsecond waits: benchmarks
    };

    enum class Fault
    {
        drop,         // not sent (the synth goes on as if it had been)
        delay,        // sent `delay_ms` later; what follows queues behind it
        duplicate,    // sent twice
        bad_checksum, // checksum off by one in its lowest byte
        short_packet, // a valid frame whose command lacks its last half (at least one byte)
        truncated,    // the frame cut in the middle of its Base64 text, then F7
        wrong_index   // a packet carrying index + 1 (packets only)
    };

    /** Applies `fault` to the next `times` answers that match (-1: every one). `code` is the
        answer's command code (-1: any); `packet` the index of a 16 packet (-1: any). An answer
        takes the first rule that matches it. */
    struct FaultRule
    {
        Fault fault = Fault::drop;
        int code = -1;
        int packet = -1;
        int delay_ms = 0;
        int times = 1;
    };

    struct Stats
    {
        juce::int64 bytes_to_host = 0;
        juce::int64 bytes_from_host = 0;
        int messages_from_host = 0; // complete MIDI messages taken from the host's bytes
        int frames_from_host = 0;
        int bad_frames_from_host = 0; // wrong header, Base64 or checksum
        int fetches = 0;              // fetch streams completed (every packet sent)
        int uploads = 0;              // uploads stored
        int burns = 0;
    };

    explicit SynthEmulator(Timebase timebase = Timebase::clock_seam);
    ~SynthEmulator();

    SynthEmulator(const SynthEmulator&) = delete;
    SynthEmulator& operator=(const SynthEmulator&) = delete;

    /** Where messages to the host go; waits for a delivery in progress to finish. */
    void set_output(Output output);
    /** Runs first in every read of what the host sent and what it left in the synth (`image`,
        `stored_image`, `current_slot`, `stats`, `commands_from_host`, `violations`): the rig
        waits there until what the host handed out has gone (FakeMIDIDevices::wait_until_sent). */
    void set_read_wait(std::function<void()> wait);

    /** Bytes the host sends: whole messages or any slice of the byte stream. */
    void receive_from_host(const uint8_t* data, size_t size);
    void receive_from_host(const Bytes& bytes) { receive_from_host(bytes.data(), bytes.size()); }

    void set_link(Link link);
    /** The MIDI channel (1..16) the synth listens and sends on; 1 at construction. */
    void set_channel(int channel);

    void add_fault(const FaultRule& rule);
    void clear_faults();

    /** Sends raw bytes to the host, unasked. */
    void send_stray(const Bytes& message);
    /** Sends a command in a valid frame to the host, unasked. */
    void send_stray_command(const Bytes& command);
    /** The user picks a slot on the synth's panel: CC 32 = bank and program change to the host. */
    void select_program_on_panel(int slot);

    /** The image of a slot as the synth holds it now; empty for a slot outside 0..1023. */
    Bytes image(int slot) const;
    /** The image a burn last stored for the slot (the one it started with when never burned). */
    Bytes stored_image(int slot) const;
    /** Sets a slot's image, held and stored. */
    void set_image(int slot, const Bytes& image);
    /** The slot the synth plays (followed from program changes); 0 at construction. */
    int current_slot() const;

    /** A distinct image for each slot (kind DC 00, patch, bank, name "Slot <n>", a pattern). */
    static Bytes make_image(int slot);
    /** The frame of a command, by the synth's own frame code. */
    static Bytes make_frame(const Bytes& command);

    Stats stats() const;
    /** The commands of every valid frame from the host, in order of arrival. */
    std::vector<Bytes> commands_from_host() const;
    /** Steps of the host that break the protocol (a fetch request without a started transfer,
        a packet out of order, ...), one text each. */
    std::vector<std::string> violations() const;
    /** Waits until at least `count` complete messages from the host have been taken (answers
        to them are then queued) or `limit_ms` of real time passed. Returns whether they were. */
    [[nodiscard]] bool wait_for_messages(int count, int limit_ms = 5000) const;
    /** Messages from the host not yet arrived, and to the host not yet delivered. */
    size_t pending_from_host() const;
    size_t pending_to_host() const;
    /** Whether a message is on its way either side, one in the output callback included. */
    bool moving() const;
    /** Whether a message whose time has come is still on its way (not yet taken, or in the
        output callback): what a test clock must not move past. One held for a later time
        waits on the clock itself. */
    bool busy() const;

private:
    struct Timed
    {
        juce::int64 due_us;
        Bytes bytes;
    };

    enum class Transfer
    {
        idle,
        started,   // 19 sent; waiting for a fetch request or packets
        sending,   // fetch stream going out
        receiving, // upload stream coming in
        received   // whole upload taken; burn or end may follow
    };

    void run();
    juce::int64 now_us() const;
    void wait_locked(std::unique_lock<std::mutex>& lock, juce::int64 due_us);
    void wake_locked();
    juce::int64 wire_us(size_t bytes) const;

    void handle_input_locked(const Bytes& bytes, juce::int64 at_us);
    void handle_message_locked(const Bytes& message, juce::int64 at_us);
    void handle_frame_locked(const Bytes& message, juce::int64 at_us);
    void handle_command_locked(const Bytes& command, juce::int64 at_us);
    void send_packet_locked(int index, juce::int64 at_us);
    void take_packet_locked(const Bytes& command, juce::int64 at_us);
    void answer_locked(const Bytes& command, juce::int64 at_us);
    void queue_to_host_locked(Bytes message, juce::int64 ready_us);
    void violation_locked(std::string text);

    const Timebase timebase;
    const std::chrono::steady_clock::time_point epoch = std::chrono::steady_clock::now();

    mutable std::mutex mutex;
    std::condition_variable changed;       // real time: wakes the emulator's thread
    mutable std::condition_variable taken; // a message from the host was handled
    juce::WaitableEvent wake_event;        // clock seam: the same
    bool stopping = false;

    void wait_before_read() const;

    std::mutex output_mutex; // held while the callback runs
    mutable std::mutex read_wait_mutex;
    std::function<void()> read_wait; // guarded by read_wait_mutex
    Output output;

    Link link;
    int channel = 1;
    juce::int64 line_to_synth_free_us = 0;
    juce::int64 line_to_host_free_us = 0;
    std::deque<Timed> from_host;
    std::deque<Timed> to_host;
    int delivering = 0; // a message taken from `to_host` whose output callback has not returned

    // Parser of the host's byte stream.
    Bytes partial;
    uint8_t running_status = 0;
    bool in_sysex = false;

    // The synth.
    std::vector<Bytes> slots;
    std::vector<Bytes> stored;
    int playing = 0;
    int bank_select = 0;
    Transfer transfer = Transfer::idle;
    Bytes out_stream; // fetch stream being sent
    int out_count = 0;
    int out_sent = 0;
    Bytes in_stream; // upload stream being received
    int in_count = 0;
    int in_next = 0;
    int uploaded_slot = -1;

    std::vector<FaultRule> faults;
    Stats counters;
    std::vector<Bytes> host_commands;
    std::vector<std::string> problems;

    std::thread thread;
};

/** Records what the emulator sends to the host, for tests. Create it before the emulator whose
    output it takes, so it outlives the emulator's thread. Thread-safe. */
class HostCapture
{
public:
    using Bytes = SynthEmulator::Bytes;

    SynthEmulator::Output output();

    std::vector<Bytes> messages() const;
    /** Message `index` (0 = the first); empty when there is none yet. */
    Bytes message(size_t index) const;
    size_t size() const;
    void clear();

    /** Waits until at least `count` messages arrived or `limit_ms` of real time passed (a bound
        against a hang; delivery ends the wait at once). Returns whether they arrived. */
    [[nodiscard]] bool wait_for(size_t count, int limit_ms = 5000) const;

private:
    mutable std::mutex mutex;
    mutable std::condition_variable arrived;
    std::vector<Bytes> log;
};
} // namespace tonvane_test
