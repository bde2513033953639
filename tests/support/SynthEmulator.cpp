/*
 * Emulates the synth end of a SysEx patch transfer over a timed serial link. Bytes from the host
 * are stamped with their arrival time and queued; the emulator's thread takes them when due and
 * passes them through a byte parser, the frame check and the command state machine. Answers go
 * through the fault rules, are stamped and queued for the way back, and the same thread hands them
 * to the output callback. One mutex guards both queues, the parser and the synth's state, and
 * methods ending in _locked expect the caller to hold it. HostCapture supplies a callback that
 * logs what arrives.
 */
#include "support/SynthEmulator.h"

#include "app/Clock.h"
#include "support/MessageLoop.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>

namespace tonvane_test {
namespace {
using Bytes = SynthEmulator::Bytes;

// The synth's frame: F0, maker id 00 20 2B, 00, 6F, Base64 of (checksum LSB first, command), F7.
const uint8_t frame_header[] = {0xF0, 0x00, 0x20, 0x2B, 0x00, 0x6F};
constexpr size_t frame_header_size = sizeof(frame_header);

// Command codes.
constexpr uint8_t fetch_request = 0x04;
constexpr uint8_t burn_request = 0x14;
constexpr uint8_t burn_completed = 0x15;
constexpr uint8_t packet = 0x16;
constexpr uint8_t packet_ack = 0x17;
constexpr uint8_t start_request = 0x18;
constexpr uint8_t start_answer = 0x19;
constexpr uint8_t end_request = 0x1A;
constexpr uint8_t end_answer = 0x1B;

constexpr int stream_header = 4; // 06 00 bank patch
constexpr int packet_data = 128;
constexpr size_t longest_sysex = 1 << 16; // a longer message from the host is dropped

// Undoes the final inversion zlib applies to its CRC-32. An empty command therefore has the
// checksum 0xFFFFFFFF, since zlib returns 0 for no data.
uint32_t frame_checksum(const uint8_t* data, size_t size)
{
    const auto crc = (uint32_t)::crc32(0L, data, (uInt) size);
    return ~crc;
}

// A flip of 0 gives a valid frame; any other value is XORed into the checksum, so the frame still
// decodes but fails verification. Base64 keeps every payload byte below 0x80, as SysEx data must
// be. A two-byte command makes 6 checked bytes, 8 characters and a frame of 15 bytes.
Bytes frame_with(const Bytes& command, uint32_t checksum_flip)
{
    const uint32_t sum = frame_checksum(command.data(), command.size()) ^ checksum_flip;
    Bytes checked{(uint8_t) sum, (uint8_t) (sum >> 8), (uint8_t) (sum >> 16), (uint8_t) (sum >> 24)};
    checked.insert(checked.end(), command.begin(), command.end());
    const juce::String text = juce::Base64::toBase64(checked.data(), checked.size());

    Bytes f(std::begin(frame_header), std::end(frame_header));
    const char* chars = text.toRawUTF8();
    f.insert(f.end(), chars, chars + text.getNumBytesAsUTF8());
    f.push_back(0xF7);
    return f;
}

// The length counts the status byte: program change and channel pressure carry one data byte, the
// other channel messages two.
int channel_message_length(uint8_t status)
{
    const int kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 2 : 3;
}

std::string hex_of(uint8_t b)
{
    return juce::String::toHexString((int) b).paddedLeft('0', 2).toUpperCase().toStdString();
}
} // namespace

//==============================================================================
SynthEmulator::SynthEmulator(Timebase tb) : timebase(tb)
{
    slots.reserve(slot_count);
    for (int s = 0; s < slot_count; ++s)
        slots.push_back(make_image(s));
    // Held and stored images start equal; an upload then changes the held one, and a burn copies
    // it across.
    stored = slots;
    // The thread starts last because run() uses the state set up above without waiting for the
    // constructor.
    thread = std::thread([this] { run(); });
}

SynthEmulator::~SynthEmulator()
{
    {
        // The lock must be released before the join, because the thread needs the mutex to see the
        // flag and leave its loop. Messages still queued at that point are not delivered.
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        wake_locked();
    }
    thread.join();
}

void SynthEmulator::set_output(Output fn)
{
    std::lock_guard<std::mutex> lock(output_mutex);
    output = std::move(fn);
}

void SynthEmulator::receive_from_host(const uint8_t* data, size_t size)
{
    if (data == nullptr || size == 0)
        return;
    std::lock_guard<std::mutex> lock(mutex);
    // A message starts crossing when the line is free, not before. At 3,125 bytes a second, two
    // 3-byte messages queued at time 0 with no latency are due at 960 and 1,920 us.
    const juce::int64 start = std::max(now_us(), line_to_synth_free_us);
    line_to_synth_free_us = start + wire_us(size);
    // Latency is added to the arrival time but not to the time the line is free, so it delays a
    // message without using up bandwidth.
    from_host.push_back({line_to_synth_free_us + link.latency_us, Bytes(data, data + size)});
    // Counted when the host hands the bytes over, whereas bytes_to_host is counted at delivery.
    counters.bytes_from_host += (juce::int64) size;
    wake_locked();
}

void SynthEmulator::set_link(Link l)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Messages already queued keep the due times they were given; the new timing applies to those
    // queued from now on.
    link = l;
    wake_locked();
}

void SynthEmulator::set_channel(int ch)
{
    std::lock_guard<std::mutex> lock(mutex);
    channel = juce::jlimit(1, 16, ch);
}

void SynthEmulator::add_fault(const FaultRule& rule)
{
    std::lock_guard<std::mutex> lock(mutex);
    faults.push_back(rule);
}

void SynthEmulator::clear_faults()
{
    std::lock_guard<std::mutex> lock(mutex);
    faults.clear();
}

void SynthEmulator::send_stray(const Bytes& message)
{
    std::lock_guard<std::mutex> lock(mutex);
    queue_to_host_locked(message, now_us());
}

void SynthEmulator::send_stray_command(const Bytes& command)
{
    send_stray(make_frame(command));
}

void SynthEmulator::select_program_on_panel(int slot)
{
    if (slot < 0 || slot >= slot_count)
        return;
    std::lock_guard<std::mutex> lock(mutex);
    playing = slot;
    bank_select = slot / 128;
    const auto ch = (uint8_t) (channel - 1);
    const juce::int64 now = now_us();
    // Both messages are queued under one lock so that no answer can come between the bank and the
    // program. Slot 300 sends bank 2 and program 44.
    queue_to_host_locked({(uint8_t) (0xB0 | ch), 32, (uint8_t) (slot / 128)}, now);
    queue_to_host_locked({(uint8_t) (0xC0 | ch), (uint8_t) (slot % 128)}, now);
}

void SynthEmulator::set_read_wait(std::function<void()> wait)
{
    std::lock_guard<std::mutex> lock(read_wait_mutex);
    read_wait = std::move(wait);
}

// Must be called before the state mutex is taken. The function is copied out and run with no lock
// held here, so it may itself use the emulator, including set_read_wait.
void SynthEmulator::wait_before_read() const
{
    std::function<void()> wait;
    {
        std::lock_guard<std::mutex> lock(read_wait_mutex);
        wait = read_wait;
    }
    if (wait)
        wait();
}

Bytes SynthEmulator::image(int slot) const
{
    wait_before_read();
    std::lock_guard<std::mutex> lock(mutex);
    return slot >= 0 && slot < slot_count ? slots[(size_t) slot] : Bytes();
}

Bytes SynthEmulator::stored_image(int slot) const
{
    wait_before_read();
    std::lock_guard<std::mutex> lock(mutex);
    return slot >= 0 && slot < slot_count ? stored[(size_t) slot] : Bytes();
}

void SynthEmulator::set_image(int slot, const Bytes& bytes)
{
    if (slot < 0 || slot >= slot_count)
        return;
    std::lock_guard<std::mutex> lock(mutex);
    slots[(size_t) slot] = bytes;
    // Pads a short image with zeros or cuts a long one, since fetches and uploads rely on an image
    // having exactly image_size bytes.
    slots[(size_t) slot].resize(image_size);
    stored[(size_t) slot] = slots[(size_t) slot];
}

int SynthEmulator::current_slot() const
{
    wait_before_read();
    std::lock_guard<std::mutex> lock(mutex);
    return playing;
}

// The pattern alone repeats every 256 slots, because 256 x 13 is 0 modulo 256; the patch and bank
// bytes and the name written over it keep such slots apart. Slot 300 gets patch 44 and bank 2. The
// slot name fills bytes 5 to 21, and the macro names fill 1626 to 1761.
Bytes SynthEmulator::make_image(int slot)
{
    Bytes bytes(image_size);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = (uint8_t) (i * 7 + (size_t) slot * 13 + 5);
    bytes[0] = 0xDC;
    bytes[1] = 0x00;
    bytes[2] = (uint8_t) (slot % 128);
    bytes[3] = (uint8_t) (slot / 128);
    const auto name = ("Slot " + juce::String(slot)).paddedRight(' ', 17);
    for (int i = 0; i < 17; ++i)
        bytes[(size_t) (5 + i)] = (uint8_t) name[i];
    // The eight macro names are text on the synth too.
    for (int macro = 0; macro < 8; ++macro)
    {
        const auto text = ("Macro " + juce::String(macro + 1)).paddedRight(' ', 17);
        for (int i = 0; i < 17; ++i)
            bytes[(size_t) (1626 + macro * 17 + i)] = (uint8_t) text[i];
    }
    return bytes;
}

Bytes SynthEmulator::make_frame(const Bytes& command)
{
    return frame_with(command, 0);
}

SynthEmulator::Stats SynthEmulator::stats() const
{
    wait_before_read();
    std::lock_guard<std::mutex> lock(mutex);
    return counters;
}

std::vector<Bytes> SynthEmulator::commands_from_host() const
{
    wait_before_read();
    std::lock_guard<std::mutex> lock(mutex);
    return host_commands;
}

std::vector<std::string> SynthEmulator::violations() const
{
    wait_before_read();
    std::lock_guard<std::mutex> lock(mutex);
    return problems;
}

// The count rises before a message is handled, but the thread keeps the mutex until the whole
// queued item has been processed. A waiter therefore wakes to find the answers already queued.
// This does not run the read wait first.
bool SynthEmulator::wait_for_messages(int count, int limit_ms) const
{
    std::unique_lock<std::mutex> lock(mutex);
    return taken.wait_for(lock, std::chrono::milliseconds(stretched_ms(limit_ms)),
                          [&] { return counters.messages_from_host >= count; });
}

size_t SynthEmulator::pending_from_host() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return from_host.size();
}

size_t SynthEmulator::pending_to_host() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return to_host.size();
}

bool SynthEmulator::moving() const
{
    std::lock_guard<std::mutex> lock(mutex);
    // A message leaves to_host before its callback runs, so the queues alone would miss one that
    // is being delivered.
    return !from_host.empty() || !to_host.empty() || delivering > 0;
}

bool SynthEmulator::busy() const
{
    const juce::int64 now = now_us();
    std::lock_guard<std::mutex> lock(mutex);
    // Looking at the front of each queue is enough, because run() takes messages strictly from the
    // front.
    return delivering > 0 || (!from_host.empty() && from_host.front().due_us <= now) ||
           (!to_host.empty() && to_host.front().due_us <= now);
}

//==============================================================================
// The emulator's thread: takes each message from the host when it has crossed the line, and
// delivers each answer when it has crossed back.
void SynthEmulator::run()
{
    std::unique_lock<std::mutex> lock(mutex);
    // Each pass does one thing and then reads the time again. Input that has arrived goes before
    // output that is due, and only when neither is ready does the thread wait for the earlier of
    // the two fronts.
    while (!stopping)
    {
        const juce::int64 now = now_us();
        if (!from_host.empty() && from_host.front().due_us <= now)
        {
            Timed item = std::move(from_host.front());
            from_host.pop_front();
            // Handling uses the arrival time rather than the current time, so a thread that wakes
            // late does not add its delay to the simulated timing of the answers.
            handle_input_locked(item.bytes, item.due_us);
            continue;
        }
        if (!to_host.empty() && to_host.front().due_us <= now)
        {
            Timed item = std::move(to_host.front());
            to_host.pop_front();
            counters.bytes_to_host += (juce::int64) item.bytes.size();
            ++delivering;
            // The state mutex is released during the callback so that it can call
            // receive_from_host without deadlock. The output mutex stays held, which is what makes
            // set_output wait for the delivery to end.
            lock.unlock();
            {
                std::lock_guard<std::mutex> out(output_mutex);
                if (output)
                    output(item.bytes);
            }
            lock.lock();
            --delivering;
            continue;
        }

        // A due time of -1 means both queues are empty and the thread sleeps until it is woken.
        juce::int64 due = -1;
        if (!from_host.empty())
            due = from_host.front().due_us;
        if (!to_host.empty())
            due = due < 0 ? to_host.front().due_us : std::min(due, to_host.front().due_us);
        wait_locked(lock, due);
    }
}

juce::int64 SynthEmulator::now_us() const
{
    if (timebase == Timebase::real_time)
        return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - epoch)
            .count();
    return nep_app::Clock::get().now_ms() * 1000;
}

// May return before the due time, after a wake or spuriously, so the caller must check the queues
// again. A negative due time waits without a limit.
void SynthEmulator::wait_locked(std::unique_lock<std::mutex>& lock, juce::int64 due_us)
{
    if (timebase == Timebase::real_time)
    {
        if (due_us < 0)
            changed.wait(lock);
        else
            changed.wait_until(lock, epoch + std::chrono::microseconds(due_us));
        return;
    }
    // The lock is released while waiting; a wake in between stays signalled on the event. Only a
    // wait for a time goes through the clock, so an idle emulator is not one of a test clock's
    // waiting threads and never moves an auto-advancing clock.
    lock.unlock();
    if (due_us < 0)
        wake_event.wait(-1);
    else
        nep_app::Clock::get().wait(wake_event,
                                   (int) std::max<juce::int64>(0, (due_us - now_us() + 999) / 1000));
    lock.lock();
}

// Signals both mechanisms, although the thread sleeps on just one of them, depending on the
// timebase. Call it after a change that could affect the thread's next due time or its stopping.
void SynthEmulator::wake_locked()
{
    changed.notify_all();
    wake_event.signal();
}

juce::int64 SynthEmulator::wire_us(size_t bytes) const
{
    if (link.bytes_per_second <= 0)
        return 0;
    // Three bytes at 3,125 bytes a second take 960 us.
    return (juce::int64) std::llround((double) bytes * 1.0e6 / link.bytes_per_second);
}

//==============================================================================
// The host's byte stream: SysEx messages and channel messages with running status; real-time
// and other system bytes are skipped.
void SynthEmulator::handle_input_locked(const Bytes& bytes, juce::int64 at_us)
{
    for (uint8_t b : bytes)
    {
        // Real-time bytes may appear inside another message, so they are passed over without
        // touching the parser's state.
        if (b >= 0xF8)
            continue;
        if (b == 0xF0)
        {
            in_sysex = true;
            running_status = 0;
            partial.assign(1, b);
            continue;
        }
        if (b == 0xF7)
        {
            if (in_sysex)
            {
                partial.push_back(b);
                handle_message_locked(partial, at_us);
            }
            in_sysex = false;
            partial.clear();
            continue;
        }
        if (b >= 0x80)
        {
            if (in_sysex)
                ++counters.bad_frames_from_host; // a status byte cut the message short
            in_sysex = false;
            partial.clear();
            // System bytes F1 to F6 cancel running status, and the data bytes that follow them are
            // then skipped. The status is not stored in partial here but added with the first data
            // byte.
            running_status = b < 0xF0 ? b : 0;
            continue;
        }
        if (in_sysex)
        {
            // Stops storing at the limit so that a message without an end cannot grow the buffer
            // for ever.
            if (partial.size() < longest_sysex)
                partial.push_back(b);
            continue;
        }
        if (running_status == 0)
            continue;
        // Puts the remembered status in front of each new message, so B0 20 01 20 02 yields B0 20
        // 01 and then B0 20 02.
        if (partial.empty())
            partial.push_back(running_status);
        partial.push_back(b);
        if ((int) partial.size() == channel_message_length(running_status))
        {
            handle_message_locked(partial, at_us);
            partial.clear();
        }
    }
}

void SynthEmulator::handle_message_locked(const Bytes& message, juce::int64 at_us)
{
    // Counts messages on other channels too, as the channel is checked further down.
    ++counters.messages_from_host;
    taken.notify_all();
    if (message[0] == 0xF0)
    {
        handle_frame_locked(message, at_us);
        return;
    }
    // The channel is kept as 1 to 16, while the status byte carries 0 to 15.
    if ((message[0] & 0x0F) != channel - 1)
        return;
    const int kind = message[0] & 0xF0;
    if (kind == 0xB0 && message[1] == 32)
        bank_select = message[2];
    else if (kind == 0xC0)
    {
        // The bank chosen by an earlier CC 32 takes effect here, with the program change: bank 2
        // and program 44 select slot 300. A slot past the last one leaves the playing slot
        // unchanged.
        const int slot = bank_select * 128 + message[1];
        if (slot < slot_count)
            playing = slot;
    }
}

void SynthEmulator::handle_frame_locked(const Bytes& message, juce::int64 at_us)
{
    ++counters.frames_from_host;
    // The extra byte is the closing F7. This minimum also keeps the text range below from running
    // backwards.
    const bool ours = message.size() >= frame_header_size + 1 &&
                      std::equal(std::begin(frame_header), std::end(frame_header), message.begin());
    if (!ours)
    {
        ++counters.bad_frames_from_host;
        return;
    }

    const auto text_begin = message.begin() + (long) frame_header_size;
    const auto text_end = message.end() - 1;
    const bool plain_text = std::all_of(text_begin, text_end, [](uint8_t c) {
        return juce::CharacterFunctions::isLetterOrDigit((char) c) || c == '+' || c == '/' || c == '=';
    });
    if (!plain_text)
    {
        ++counters.bad_frames_from_host;
        return;
    }
    const juce::String text(reinterpret_cast<const char*>(&*text_begin), (size_t) (text_end - text_begin));
    juce::MemoryOutputStream decoded;
    // At least the four checksum bytes must be present. Like the other unreadable frames, a
    // shorter one is counted and gets neither an answer nor a violation.
    if (!juce::Base64::convertFromBase64(decoded, text) || decoded.getDataSize() < 4)
    {
        ++counters.bad_frames_from_host;
        return;
    }
    const auto* d = static_cast<const uint8_t*>(decoded.getData());
    const Bytes command(d + 4, d + decoded.getDataSize());
    // The lowest byte comes first: 78 56 34 12 is read as 0x12345678.
    const uint32_t stored_sum =
        (uint32_t) d[0] | (uint32_t) d[1] << 8 | (uint32_t) d[2] << 16 | (uint32_t) d[3] << 24;
    if (stored_sum != frame_checksum(command.data(), command.size()))
    {
        ++counters.bad_frames_from_host;
        return;
    }
    // Recorded before it is handled, so commands that go on to break the protocol are listed as
    // well.
    host_commands.push_back(command);
    handle_command_locked(command, at_us);
}

// Steps the transfer state. A command that does not fit the current state is recorded as a
// violation and gets no answer, so the host sees silence.
void SynthEmulator::handle_command_locked(const Bytes& command, juce::int64 at_us)
{
    if (command.empty())
    {
        violation_locked("empty command");
        return;
    }
    switch (command[0])
    {
    case start_request:
        // Accepted in any state: a start drops whatever transfer was under way and forgets the
        // last uploaded slot.
        transfer = Transfer::started;
        out_stream.clear();
        in_stream.clear();
        uploaded_slot = -1;
        answer_locked({start_answer, 0x00}, at_us);
        return;

    case fetch_request: {
        if (transfer != Transfer::started)
        {
            violation_locked("fetch request outside a started transfer");
            return;
        }
        if (command.size() < 4 || command[2] * 128 + command[3] >= slot_count)
        {
            violation_locked("fetch request for no slot");
            return;
        }
        const int bank = command[2];
        const int patch = command[3];
        out_stream = {0x06, 0x00, (uint8_t) bank, (uint8_t) patch};
        const Bytes& held = slots[(size_t) (bank * 128 + patch)];
        out_stream.insert(out_stream.end(), held.begin(), held.end());
        // Writes the requested slot into the image's own patch and bank bytes, which may differ if
        // the image came from another slot. Only the outgoing copy changes.
        out_stream[stream_header + 2] = (uint8_t) patch;
        out_stream[stream_header + 3] = (uint8_t) bank;
        // Rounds up: 4 + 2,786 = 2,790 bytes make 22 packets, 21 full ones and a last one of 102
        // bytes.
        out_count = (int) (out_stream.size() + packet_data - 1) / packet_data;
        out_sent = 0;
        transfer = Transfer::sending;
        send_packet_locked(0, at_us);
        return;
    }

    case packet_ack: {
        if (transfer != Transfer::sending || command.size() < 4)
        {
            violation_locked("packet acknowledged outside a fetch");
            return;
        }
        const int index = command[2];
        // Any packet already sent may be acknowledged again, and the one after it is then sent
        // again. An acknowledgement of the last packet calls for no answer.
        if (index >= out_sent)
        {
            violation_locked("acknowledgement of packet " + std::to_string(index) + " not yet sent");
            return;
        }
        if (index + 1 < out_count)
            send_packet_locked(index + 1, at_us);
        return;
    }

    case packet:
        take_packet_locked(command, at_us);
        return;

    case burn_request:
        if (transfer != Transfer::received)
        {
            violation_locked("burn request without a received patch");
            return;
        }
        // The slot index is valid here because the received state is entered only after an upload
        // has set it. The state does not change, so a burn may be repeated.
        stored[(size_t) uploaded_slot] = slots[(size_t) uploaded_slot];
        ++counters.burns;
        answer_locked({burn_completed, 0x00}, at_us);
        return;

    case end_request:
        transfer = Transfer::idle;
        answer_locked({end_answer, 0x00}, at_us);
        return;

    default:
        violation_locked("unknown command " + hex_of(command[0]));
        return;
    }
}

// The index must be below out_count, or the start would lie past the end of the stream. Byte 1 of
// the command stays 0 from the vector's initialisation.
void SynthEmulator::send_packet_locked(int index, juce::int64 at_us)
{
    const size_t start = (size_t) index * packet_data;
    const size_t size = std::min((size_t) packet_data, out_stream.size() - start);
    Bytes command(4 + size);
    command[0] = packet;
    command[2] = (uint8_t) index;
    command[3] = (uint8_t) out_count;
    std::copy_n(out_stream.begin() + (long) start, size, command.begin() + 4);
    // Takes the maximum so that sending an earlier packet again does not lower the limit for
    // acknowledgements.
    out_sent = std::max(out_sent, index + 1);
    // Counted before the fault rules run, so a last packet that a rule drops still counts.
    if (index == out_count - 1)
        ++counters.fetches;
    answer_locked(command, at_us);
}

void SynthEmulator::take_packet_locked(const Bytes& command, juce::int64 at_us)
{
    if (command.size() < 4 || command[3] == 0 || command[2] >= command[3])
    {
        violation_locked("malformed packet");
        return;
    }
    const int index = command[2];
    const int count = command[3];
    const bool next_in_order = transfer == Transfer::receiving && index == in_next && count == in_count;
    // Packet 0 may come at any time in the started or receiving state and begins the upload
    // afresh. Any other packet must be the next expected one with the same count. A refused packet
    // leaves the state alone, so the expected one can still follow.
    if (!(index == 0 && (transfer == Transfer::started || transfer == Transfer::receiving)) && !next_in_order)
    {
        violation_locked("packet " + std::to_string(index) + "/" + std::to_string(count) + " out of order");
        return;
    }
    if (index == 0)
    {
        in_stream.clear();
        in_count = count;
        in_next = 0;
        transfer = Transfer::receiving;
    }
    // Checked before appending, so the stream never exceeds 2,790 bytes. Returning to started lets
    // the host try again from packet 0 without another start request.
    if (in_stream.size() + command.size() - 4 > (size_t) (stream_header + image_size))
    {
        violation_locked("upload longer than one patch");
        transfer = Transfer::started;
        return;
    }
    in_stream.insert(in_stream.end(), command.begin() + 4, command.end());
    ++in_next;
    // Sent before the completed stream is checked, so the last packet of an upload that is then
    // refused has been acknowledged too.
    answer_locked({packet_ack, 0x00, (uint8_t) index, (uint8_t) count}, at_us);

    if (in_next < in_count)
        return;
    // A stream too short to name a slot gets slot_count, which is out of range. Bank 2 and patch
    // 44 give slot 300.
    const int slot = in_stream.size() >= 4 ? in_stream[2] * 128 + in_stream[3] : slot_count;
    if (in_stream.size() != (size_t) (stream_header + image_size) || in_stream[0] != 0x06 ||
        in_stream[1] != 0x00 || slot >= slot_count)
    {
        violation_locked("upload of " + std::to_string(in_stream.size()) + " bytes not stored");
        transfer = Transfer::started;
        return;
    }
    // Changes only the held image; the stored one waits for a burn.
    slots[(size_t) slot].assign(in_stream.begin() + stream_header, in_stream.end());
    uploaded_slot = slot;
    ++counters.uploads;
    transfer = Transfer::received;
}

// Sends one answer, through the first fault rule that matches it.
void SynthEmulator::answer_locked(const Bytes& command, juce::int64 at_us)
{
    const bool is_packet = command[0] == packet && command.size() >= 4;
    // A rule with no times left never matches. Rules for wrong_index or for a given packet match
    // data packets alone, because other answers carry no packet index.
    auto matches = [&](const FaultRule& r) {
        if (r.times == 0 || (r.code >= 0 && r.code != command[0]))
            return false;
        if (r.packet >= 0 && !(is_packet && command[2] == r.packet))
            return false;
        return r.fault != Fault::wrong_index || is_packet;
    };
    const auto rule = std::find_if(faults.begin(), faults.end(), matches);
    if (rule == faults.end())
    {
        queue_to_host_locked(make_frame(command), at_us);
        return;
    }

    // Copied first, because erasing the rule invalidates the iterator. With times = 2, the first
    // match leaves 1 and the second removes the rule; a negative count is never lowered, so that
    // rule stays.
    const FaultRule applied = *rule;
    if (rule->times > 0 && --rule->times == 0)
        faults.erase(rule);

    Bytes sent = command;
    switch (applied.fault)
    {
    case Fault::drop:
        return;
    case Fault::delay:
        // The later ready time also moves the moment the line is free. With an instant link, an
        // answer at 0 delayed by 50 ms holds back one ready at 10 ms until 50 ms.
        queue_to_host_locked(make_frame(sent), at_us + (juce::int64) applied.delay_ms * 1000);
        return;
    case Fault::duplicate:
        queue_to_host_locked(make_frame(sent), at_us);
        queue_to_host_locked(make_frame(sent), at_us);
        return;
    case Fault::bad_checksum:
        queue_to_host_locked(frame_with(sent, 0x01), at_us);
        return;
    case Fault::short_packet: {
        // A packet keeps its four leading bytes and half its data, so 132 bytes become 68; a
        // two-byte answer becomes one byte. The frame is built afterwards and has a correct
        // checksum, so only the length gives the fault away.
        const size_t kept = is_packet && sent.size() > 4 ? 4 + (sent.size() - 4) / 2 : sent.size() / 2;
        sent.resize(std::min(kept, sent.size() - 1));
        queue_to_host_locked(make_frame(sent), at_us);
        return;
    }
    case Fault::truncated: {
        Bytes f = make_frame(sent);
        // The text is what remains without the header and F7. A 15-byte frame has 8 characters,
        // keeps 4 and ends up 11 bytes long.
        const size_t text = f.size() - frame_header_size - 1;
        f.resize(frame_header_size + text / 2);
        f.push_back(0xF7);
        queue_to_host_locked(f, at_us);
        return;
    }
    case Fault::wrong_index:
        sent[2] = (uint8_t) (sent[2] + 1);
        queue_to_host_locked(make_frame(sent), at_us);
        return;
    }
}

// Answers, stray messages and panel changes share this line, so they leave in the order they were
// queued. An answer ready while the line is busy starts when the line is free.
void SynthEmulator::queue_to_host_locked(Bytes message, juce::int64 ready_us)
{
    const juce::int64 start = std::max(ready_us, line_to_host_free_us);
    line_to_host_free_us = start + wire_us(message.size());
    to_host.push_back({line_to_host_free_us + link.latency_us, std::move(message)});
    wake_locked();
}

void SynthEmulator::violation_locked(std::string text)
{
    problems.push_back(std::move(text));
}

//==============================================================================
SynthEmulator::Output HostCapture::output()
{
    return [this](const Bytes& message) {
        std::lock_guard<std::mutex> lock(mutex);
        log.push_back(message);
        arrived.notify_all();
    };
}

std::vector<HostCapture::Bytes> HostCapture::messages() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return log;
}

HostCapture::Bytes HostCapture::message(size_t index) const
{
    std::lock_guard<std::mutex> lock(mutex);
    return index < log.size() ? log[index] : Bytes();
}

size_t HostCapture::size() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return log.size();
}

// Later indexes and wait counts start again from zero, because both refer to the current log.
void HostCapture::clear()
{
    std::lock_guard<std::mutex> lock(mutex);
    log.clear();
}

bool HostCapture::wait_for(size_t count, int limit_ms) const
{
    std::unique_lock<std::mutex> lock(mutex);
    // The condition is tested before sleeping, so messages that arrived before the call count as
    // well.
    return arrived.wait_for(lock, std::chrono::milliseconds(stretched_ms(limit_ms)), [&] { return log.size() >= count; });
}
} // namespace tonvane_test
