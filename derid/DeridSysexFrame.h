#pragma once

// The wire format of the Vurarazevi SysEx protocol, as plain functions over byte vectors.
//
// A frame carries one command: F0, the header 00 20 2B 00 6F, the Base64 text of
// (checksum, command bytes), F7. The checksum is the complement of the standard CRC-32 of the
// command bytes, stored least significant byte first. Whole patches travel as a transfer stream
// (06 00 bank patch, then the image) cut into numbered 128-byte packets.
//
// Everything here is stateless and thread-safe except `StreamReceiver`, which its owner guards.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace nep_tv::Derid::frame {
using Bytes = std::vector<uint8_t>;

/** Bytes of one patch image as it travels in a transfer stream. */
constexpr int image_length = 2786;
/** Stream bytes in front of the image: 06 00 bank patch. */
constexpr int stream_header_length = 4;
/** Stream bytes per transfer packet (the last packet is shorter). */
constexpr int packet_length = 128;

/** Logical MIDI ports a frame is accepted from: the synth's port and the routing input. */
constexpr int synth_port = 0;
constexpr int routing_port = 5;

/** Command codes (command byte 0). */
namespace code {
enum : uint8_t
{
    banks = 0x01,
    fetch_patch = 0x04,
    patch_rename = 0x08,
    patch_renamed = 0x09,
    burn_request = 0x14,
    burn_completed = 0x15,
    transfer_packet = 0x16,
    next_packet = 0x17,
    start_transfer_request = 0x18,
    start_transfer = 0x19,
    transfer_end = 0x1A,
    transfer_completed = 0x1B,
    multi_struct = 0x21,
    multi_struct_stored = 0x23,
};
} // namespace code

//==============================================================================
// Checksum, Base64 and frames

/** The complement of the standard CRC-32 (IEEE 802.3, zlib) of the bytes: FFFFFFFF for none. */
uint32_t checksum(const uint8_t* data, size_t size);
uint32_t checksum(const Bytes& data);

/** Standard Base64 with "=" padding, no line breaks; the characters as bytes. */
Bytes base64_encode(const uint8_t* data, size_t size);
Bytes base64_encode(const Bytes& data);

/** Decodes Base64 text up to the first "=" or the first character outside the alphabet; a final
    group of two or three characters gives one or two bytes, a single leftover character none. */
Bytes base64_decode(const uint8_t* text, size_t size);

/** F0 00 20 2B 00 6F, or without the F0. */
Bytes get_sysex_header(bool with_f0);

/** The complete frame of a command, F0 to F7. */
Bytes pack_msg(const Bytes& command);

/** Whether the five bytes after F0 are the expected header. `data` points after F0 and `length`
    counts the bytes between F0 and F7. */
bool has_header(const uint8_t* data, int length);

/** The command a frame carries, or empty when its Base64 text decodes to fewer than five bytes
    or its checksum does not match. `data` and `length` as for `has_header`; the header bytes
    are skipped without being looked at. */
Bytes unpack_msg(const uint8_t* data, int length);

//==============================================================================
// Commands the program sends

/** 18 00: opens a transfer. */
Bytes start_transfer_request();
/** 04 00 bank patch: asks for the patch of a slot (bank = slot / 128, patch = slot % 128;
    a negative slot asks for bank 0, patch 0). */
Bytes fetch_patch(int slot);
/** 17 00 index count: acknowledges a received packet. */
Bytes next_packet(int index, int count);
/** 14 00: stores the transferred patch permanently. */
Bytes burn_request();
/** 1A 00: closes a transfer. */
Bytes transfer_end();
/** 16 00 index count data: one packet of a transfer stream. */
Bytes transfer_packet(int index, int count, const uint8_t* data, size_t size);

/** Bank and patch bytes of a slot (slot / 128, slot % 128); a negative slot gives 0, 0. */
std::pair<uint8_t, uint8_t> slot_bytes(int slot);

/** 06 00 bank patch followed by the image, whose bytes 2 and 3 become patch and bank; empty
    when the image is too long for 255 packets. */
Bytes transfer_stream(const uint8_t* image, size_t length, int slot);

/** The packets (16 00 index count data) that carry a stream, 128 stream bytes each; empty when
    the stream is empty or needs more than 255 packets. */
std::vector<Bytes> stream_packets(const Bytes& stream);

//==============================================================================
// Commands the synth sends

/** A received transfer packet (16 00 index count data). */
struct Packet
{
    int index = 0;
    int count = 0;
    Bytes data;
};

/** The packet a 16 command carries; nothing when the command is not 16, is shorter than four
    bytes, or its index is not below its count. */
std::optional<Packet> read_packet(const Bytes& command);

/** The image of a complete received stream: the bytes after the 4-byte stream header, only when
    exactly `length` of them arrived. */
std::optional<Bytes> image_from_stream(const Bytes& stream, size_t length = image_length);

/** Collects the packets of one received stream: in order, with valid indices, up to a bound.
    Packet 0 always starts the stream afresh; any other packet is taken only when it is the next
    one of the same count and keeps the stream within the bound. A packet that is not taken
    changes nothing (a duplicate is harmless; a gap leaves the stream incomplete). */
class StreamReceiver
{
public:
    enum class Take
    {
        appended, // taken; more packets follow
        last,     // taken, and it completes the stream
        rejected  // not taken (out of order, other count, or past the bound)
    };

    explicit StreamReceiver(size_t limit = stream_header_length + image_length) : limit(limit) {}

    Take take(const Packet& packet);
    void clear();

    const Bytes& bytes() const { return stream; }
    bool empty() const { return stream.empty(); }
    /** Every packet of the stream arrived. */
    bool complete() const { return count > 0 && next == count; }

private:
    size_t limit;
    Bytes stream;
    int count = 0;
    int next = 0;
};

//==============================================================================
// Monitor entries and texts

/** One MIDI monitor entry a caller is to add: a SysEx entry with bytes, or a text line. */
struct MonitorEntry
{
    enum class Kind
    {
        incoming,
        outgoing,
        text
    };

    Kind kind = Kind::text;
    juce::String label;
    Bytes bytes;
};

/** The log name of a received command: "Start transfer (25)", or "*** Unknown: 7 (7)". */
juce::String command_name(uint8_t code);

/** name + " (" + size + "b)", as "Start fetch (2b)". */
juce::String command_label(const juce::String& name, size_t command_size);
/** name + " (packed) (" + size + "b)", as "Start fetch (packed) (15b)". */
juce::String packed_label(const juce::String& name, size_t frame_size);

/** A command ready to go out: its frame and, when logged, the command and the frame as outgoing
    monitor entries ("<name> (<n>b)", then "<name> (packed) (<n>b)"). */
struct Outgoing
{
    Bytes frame;
    std::vector<MonitorEntry> monitor;
};

Outgoing prepare_send(const Bytes& command, const juce::String& name, bool log);

/** What becomes of an incoming frame before the transfer protocol sees it. As the handler's
    result (handled, image_received, passed_on): ignored and route_only give (false, false,
    false); rejected and unexpected (false, false, true); dispatch whatever the dispatch gives. */
enum class Disposition
{
    ignored,    // wrong port, five bytes or fewer, or not our header: no monitor entry
    rejected,   // no valid command (checksum, short or cut-off text): nothing is answered
    unexpected, // nothing is being fetched or uploaded: logged as "Failed"
    route_only, // routing is on and it came from the synth's port: logged, not acted on
    dispatch    // hand `command` to the transfer protocol
};

/** The screening of one incoming frame and the monitor entries it produces, in order. */
struct IncomingFrame
{
    Disposition disposition = Disposition::ignored;
    Bytes command;
    juce::String name; // command_name of the code; empty when there is no command
    std::vector<MonitorEntry> monitor;
};

/** Screens a frame (`data` after F0, `length` between F0 and F7) that arrived on logical port
    `port`. `transfer_active`: a fetch is pending or an upload is under way; `routing`: the
    setting enable_midi_routing. With `log_unpacked`, the command is also shown as "Unpacked". */
IncomingFrame screen_incoming(int port, const uint8_t* data, int length, bool log_unpacked,
                              bool transfer_active, bool routing);

/** Whether a screened frame that is not dispatched counts as passed on (not consumed as a
    transfer step) for the SysEx layer's diagnostics. */
bool passed_on(Disposition disposition);

/** Texts of the transfer protocol: command names for the monitor, and lines for the monitor and
    the log. Indices are 0-based where given; the texts count packets from 1. */
namespace text {
extern const char* const unpacked;    // "Unpacked"
extern const char* const failed;      // "Failed"
extern const char* const raw;         // "Raw: "
extern const char* const unpacked_as; // "Unpacked: "
extern const char* const start_fetch; // "Start fetch"
extern const char* const end_transfer;
extern const char* const burn;
extern const char* const start_send_fail;
extern const char* const send_burn;
extern const char* const burn_complete;
extern const char* const burn_fail;
extern const char* const end_transfer_fail;

juce::String route_part(const Bytes& command); // "Route part: " + byte 2 + "/" + byte 3
juce::String route_type(uint8_t code);         // "Route type: " + code
juce::String start_send(int slot);             // "Start send: 1023"
juce::String fetch_patch(int bank, int patch); // "Fetch patch bank: 1, patch: 72"
juce::String send_next(int index, int count);  // "Send next: 1/22" for index 0
juce::String end_transfer_received(size_t length);
juce::String send_packet_fail(int index, int count); // "Send patch packet 1/22 fail" for index 0
juce::String upload(size_t stream_length);           // "Upload 2790"
juce::String send(size_t stream_length);             // "Send 2790"
juce::String received(size_t stream_length);         // "Received 2790"
juce::String edit_patch(int slot);                   // "Edit patch: 1023"
} // namespace text
} // namespace nep_tv::Derid::frame
