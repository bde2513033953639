/*
 * Builds and reads the SysEx messages of the synth's patch transfer and works out the texts a
 * monitor shows for them; it sends nothing itself. A command goes out through pack_msg, which puts
 * a checksum before it, writes both as Base64 and adds F0, header and F7; unpack_msg reverses this
 * and returns an empty command when the checksum doesn't match. An image travels as a stream with
 * a short header, cut by stream_packets and joined again by StreamReceiver, which needs the
 * packets in order from index 0. screen_incoming decides whether a received message is rejected,
 * only noted for routing, or dispatched.
 */
#include "derid/DeridSysexFrame.h"

#include <algorithm>
#include <array>

namespace nep_tv::Derid::frame {
namespace {
constexpr uint8_t header_bytes[] = {0x00, 0x20, 0x2B, 0x00, 0x6F};
constexpr int header_length = (int) sizeof(header_bytes);
constexpr uint8_t sysex_start = 0xF0;
constexpr uint8_t sysex_end = 0xF7;
// A packet carries its count in one byte, so a stream can have 255 packets at most.
constexpr size_t max_stream_length = 255 * (size_t) packet_length;

constexpr char base64_alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Reflected CRC-32 table (polynomial 04C11DB7 reversed), built once at compile time.
constexpr std::array<uint32_t, 256> make_crc_table()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t r = i;
        for (int bit = 0; bit < 8; ++bit)
            r = (r & 1u) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
        table[i] = r;
    }
    return table;
}

constexpr auto crc_table = make_crc_table();

// The 6-bit value of a Base64 character, or -1 outside the alphabet.
int base64_value(uint8_t c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

Bytes simple_command(uint8_t command_code)
{
    return {command_code, 0x00};
}

// The received bytes as the monitor shows them: from after F0 up to and including F7.
Bytes received_bytes(const uint8_t* data, int length)
{
    Bytes bytes(data, data + length);
    bytes.push_back(sysex_end);
    return bytes;
}
} // namespace

//==============================================================================
uint32_t checksum(const uint8_t* data, size_t size)
{
    // The CRC-32 register without its final inversion.
    uint32_t r = 0xFFFFFFFFu;
    // Each byte, mixed with the register's low eight bits, selects a table entry; with no data the
    // result stays FFFFFFFF.
    for (size_t i = 0; i < size; ++i)
        r = crc_table[(r ^ data[i]) & 0xFFu] ^ (r >> 8);
    return r;
}

uint32_t checksum(const Bytes& data)
{
    return checksum(data.data(), data.size());
}

Bytes base64_encode(const uint8_t* data, size_t size)
{
    Bytes text;
    text.reserve((size + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= size; i += 3)
    {
        // Three bytes make 24 bits, read out as four 6-bit indices: 4D 61 6E gives 19, 22, 5, 46,
        // which is "TWFu".
        const uint32_t group = (uint32_t) data[i] << 16 | (uint32_t) data[i + 1] << 8 | data[i + 2];
        text.push_back((uint8_t) base64_alphabet[(group >> 18) & 63]);
        text.push_back((uint8_t) base64_alphabet[(group >> 12) & 63]);
        text.push_back((uint8_t) base64_alphabet[(group >> 6) & 63]);
        text.push_back((uint8_t) base64_alphabet[group & 63]);
    }
    const size_t rest = size - i;
    if (rest > 0)
    {
        // One or two bytes are left. The missing bits count as zero and "=" fills the text up to
        // four characters, so 4D alone gives "TQ==".
        uint32_t group = (uint32_t) data[i] << 16;
        if (rest == 2)
            group |= (uint32_t) data[i + 1] << 8;
        text.push_back((uint8_t) base64_alphabet[(group >> 18) & 63]);
        text.push_back((uint8_t) base64_alphabet[(group >> 12) & 63]);
        text.push_back(rest == 2 ? (uint8_t) base64_alphabet[(group >> 6) & 63] : (uint8_t) '=');
        text.push_back((uint8_t) '=');
    }
    return text;
}

Bytes base64_encode(const Bytes& data)
{
    return base64_encode(data.data(), data.size());
}

Bytes base64_decode(const uint8_t* text, size_t size)
{
    Bytes bytes;
    bytes.reserve(size / 4 * 3 + 2);
    uint32_t group = 0;
    int filled = 0;
    for (size_t i = 0; i < size; ++i)
    {
        const int v = base64_value(text[i]);
        if (v < 0)
            break; // "=" padding, a line break, a blank or any other byte ends the text
        group = group << 6 | (uint32_t) v;
        if (++filled == 4)
        {
            bytes.push_back((uint8_t) (group >> 16));
            bytes.push_back((uint8_t) (group >> 8));
            bytes.push_back((uint8_t) group);
            group = 0;
            filled = 0;
        }
    }
    // An unpadded end still counts: two characters hold 12 bits, of which the top 8 are a byte, so
    // "TQ" gives 1232 >> 4 = 4D; three hold 18 bits and give two bytes. A single left-over
    // character has too few bits and is dropped.
    if (filled == 2)
        bytes.push_back((uint8_t) (group >> 4));
    else if (filled == 3)
    {
        bytes.push_back((uint8_t) (group >> 10));
        bytes.push_back((uint8_t) (group >> 2));
    }
    return bytes;
}

Bytes get_sysex_header(bool with_f0)
{
    Bytes header;
    if (with_f0)
        header.push_back(sysex_start);
    header.insert(header.end(), std::begin(header_bytes), std::end(header_bytes));
    return header;
}

Bytes pack_msg(const Bytes& command)
{
    // The sum covers the plain command, before Base64, and goes first with its low byte leading. A
    // two-byte command thus becomes 6 bytes, 8 characters and a frame of 1 + 5 + 8 + 1 = 15 bytes.
    const uint32_t sum = checksum(command);
    Bytes checked{(uint8_t) sum, (uint8_t) (sum >> 8), (uint8_t) (sum >> 16), (uint8_t) (sum >> 24)};
    checked.insert(checked.end(), command.begin(), command.end());

    Bytes frame = get_sysex_header(true);
    const Bytes text = base64_encode(checked);
    frame.insert(frame.end(), text.begin(), text.end());
    frame.push_back(sysex_end);
    return frame;
}

bool has_header(const uint8_t* data, int length)
{
    // The data must start after F0, since the header is compared from the first byte.
    return data != nullptr && length >= header_length &&
           std::equal(std::begin(header_bytes), std::end(header_bytes), data);
}

Bytes unpack_msg(const uint8_t* data, int length)
{
    if (data == nullptr || length <= header_length)
        return {};
    // Decoding stops at the first byte outside the alphabet, so an F7 at the end would close the
    // text just as padding does.
    const Bytes decoded = base64_decode(data + header_length, (size_t) (length - header_length));
    // Four checksum bytes and at least a command code are needed. A result that isn't empty
    // therefore has a code at index 0, and an empty one means failure.
    if (decoded.size() < 5)
        return {};
    Bytes command(decoded.begin() + 4, decoded.end());
    const uint32_t stored = (uint32_t) decoded[0] | (uint32_t) decoded[1] << 8 | (uint32_t) decoded[2] << 16 |
                            (uint32_t) decoded[3] << 24;
    if (stored != checksum(command))
        return {};
    return command;
}

//==============================================================================
Bytes start_transfer_request()
{
    return simple_command(code::start_transfer_request);
}

std::pair<uint8_t, uint8_t> slot_bytes(int slot)
{
    // Slot 130 becomes bank 1, patch 2; a negative slot is sent as 0, 0, and the bank stops at 255
    // to fit its byte.
    if (slot < 0)
        return {0, 0};
    return {(uint8_t) std::min(slot / 128, 255), (uint8_t) (slot % 128)};
}

Bytes fetch_patch(int slot)
{
    const auto [bank, patch] = slot_bytes(slot);
    return {code::fetch_patch, 0x00, bank, patch};
}

Bytes next_packet(int index, int count)
{
    return {code::next_packet, 0x00, (uint8_t) index, (uint8_t) count};
}

Bytes burn_request()
{
    return simple_command(code::burn_request);
}

Bytes transfer_end()
{
    return simple_command(code::transfer_end);
}

Bytes transfer_packet(int index, int count, const uint8_t* data, size_t size)
{
    // Without data the packet is just its four leading bytes; byte 1 is not set below and stays 0
    // from the vector's construction.
    if (data == nullptr)
        size = 0;
    Bytes command(4 + size);
    command[0] = code::transfer_packet;
    command[2] = (uint8_t) index;
    command[3] = (uint8_t) count;
    std::copy_n(data, size, command.begin() + 4);
    return command;
}

Bytes transfer_stream(const uint8_t* image, size_t length, int slot)
{
    const auto [bank, patch] = slot_bytes(slot);
    if (image == nullptr)
        length = 0;
    // The header's length is taken off the limit rather than added to length, so a huge length
    // can't wrap round and pass.
    if (length > max_stream_length - stream_header_length)
        return {}; // more than 255 packets could carry
    Bytes stream(stream_header_length + length);
    stream[0] = 0x06;
    stream[2] = bank;
    stream[3] = patch;
    std::copy_n(image, length, stream.begin() + stream_header_length);
    // The slot is also written over the image's bytes 2 and 3, patch first and then bank, the
    // reverse of the stream header. A shorter image has no room for them and goes as it is.
    if (length > 3)
    {
        stream[stream_header_length + 2] = patch;
        stream[stream_header_length + 3] = bank;
    }
    return stream;
}

std::vector<Bytes> stream_packets(const Bytes& stream)
{
    // Rounds up, so one byte beyond a full packet starts another. An empty stream, which is what
    // transfer_stream returns for an image too long, gives no packets.
    const size_t count = (stream.size() + packet_length - 1) / packet_length;
    if (count == 0 || stream.size() > max_stream_length)
        return {};
    std::vector<Bytes> packets;
    packets.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        const size_t start = i * packet_length;
        const size_t size = std::min((size_t) packet_length, stream.size() - start);
        packets.push_back(transfer_packet((int) i, (int) count, stream.data() + start, size));
    }
    return packets;
}

//==============================================================================
std::optional<Packet> read_packet(const Bytes& command)
{
    // An index not below the count is refused, which rules out a count of 0 as well; four bytes
    // alone are a packet with empty data.
    if (command.size() < 4 || command[0] != code::transfer_packet || command[2] >= command[3])
        return std::nullopt;
    return Packet{command[2], command[3], Bytes(command.begin() + 4, command.end())};
}

std::optional<Bytes> image_from_stream(const Bytes& stream, size_t length)
{
    // The size must match exactly, so a stream cut short or with extra bytes gives nothing.
    if (stream.size() != stream_header_length + length)
        return std::nullopt;
    return Bytes(stream.begin() + stream_header_length, stream.end());
}

// A later packet with a repeated or skipped index, a different count or data beyond the limit is
// refused and changes nothing, so the expected one can still follow. After the last packet next
// equals count, and only a new index 0 is accepted.
StreamReceiver::Take StreamReceiver::take(const Packet& packet)
{
    if (packet.count <= 0 || packet.index < 0 || packet.index >= packet.count)
        return Take::rejected;
    // Index 0 restarts the collection even in the middle of a stream, dropping what was there.
    if (packet.index == 0)
    {
        clear();
        if (packet.data.size() > limit)
            return Take::rejected;
        count = packet.count;
    }
    else if (packet.index != next || packet.count != count || stream.size() + packet.data.size() > limit)
        return Take::rejected;

    stream.insert(stream.end(), packet.data.begin(), packet.data.end());
    ++next;
    // A stream of one packet is complete at once: index 0, count 1.
    return next == count ? Take::last : Take::appended;
}

void StreamReceiver::clear()
{
    // With count 0 no later packet can match until one with index 0 has set it again.
    stream.clear();
    count = 0;
    next = 0;
}

//==============================================================================
namespace text {
const char* const unpacked = "Unpacked";
const char* const failed = "Failed";
const char* const raw = "Raw: ";
const char* const unpacked_as = "Unpacked: ";
const char* const start_fetch = "Start fetch";
const char* const end_transfer = "End transfer";
const char* const burn = "Burn";
const char* const start_send_fail = "Start send fail";
const char* const send_burn = "Send burn";
const char* const burn_complete = "Burn complete";
const char* const burn_fail = "Burn fail";
const char* const end_transfer_fail = "End transfer fail";

juce::String route_part(const Bytes& command)
{
    // A short command shows "-" for a byte it lacks rather than reading past its end.
    auto byte_text = [&](size_t i) {
        return i < command.size() ? juce::String((int) command[i]) : juce::String("-");
    };
    return "Route part: " + byte_text(2) + "/" + byte_text(3);
}

juce::String route_type(uint8_t command_code)
{
    return "Route type: " + juce::String((int) command_code);
}

juce::String start_send(int slot)
{
    return "Start send: " + juce::String(slot);
}

juce::String fetch_patch(int bank, int patch)
{
    return "Fetch patch bank: " + juce::String(bank) + ", patch: " + juce::String(patch);
}

juce::String send_next(int index, int count)
{
    // The index counts from 0 in the message and from 1 in the text: 0 of 3 reads "1/3".
    return "Send next: " + juce::String(index + 1) + "/" + juce::String(count);
}

juce::String end_transfer_received(size_t length)
{
    return "End transfer: Received " + juce::String((juce::int64) length);
}

juce::String send_packet_fail(int index, int count)
{
    return "Send patch packet " + juce::String(index + 1) + "/" + juce::String(count) + " fail";
}

juce::String upload(size_t stream_length)
{
    return "Upload " + juce::String((juce::int64) stream_length);
}

juce::String send(size_t stream_length)
{
    return "Send " + juce::String((juce::int64) stream_length);
}

juce::String received(size_t stream_length)
{
    return "Received " + juce::String((juce::int64) stream_length);
}

juce::String edit_patch(int slot)
{
    return "Edit patch: " + juce::String(slot);
}
} // namespace text

juce::String command_name(uint8_t command_code)
{
    struct Name
    {
        uint8_t code;
        const char* name;
    };
    static constexpr Name names[] = {
        {code::banks, "Banks"},
        {code::patch_rename, "Patch rename"},
        {code::patch_renamed, "Patch renamed"},
        {code::burn_request, "Burn request"},
        {code::burn_completed, "Burn completed"},
        {code::transfer_packet, "Transfer packet received"},
        {code::next_packet, "Send next transfer packet"},
        {code::start_transfer_request, "Start transfer request"},
        {code::start_transfer, "Start transfer"},
        {code::transfer_end, "Transfer end"},
        {code::transfer_completed, "Transfer completed"},
        {code::multi_struct, "Multi struct"},
        {code::multi_struct_stored, "Multi struct stored"},
    };
    // Stays when no entry matches; the number is added once more at the end, so an unlisted code n
    // reads "*** Unknown: n (n)".
    juce::String name = "*** Unknown: " + juce::String((int) command_code);
    for (const auto& n : names)
        if (n.code == command_code)
            name = n.name;
    return name + " (" + juce::String((int) command_code) + ")";
}

juce::String command_label(const juce::String& name, size_t command_size)
{
    return name + " (" + juce::String((juce::int64) command_size) + "b)";
}

juce::String packed_label(const juce::String& name, size_t frame_size)
{
    return name + " (packed) (" + juce::String((juce::int64) frame_size) + "b)";
}

Outgoing prepare_send(const Bytes& command, const juce::String& name, bool log)
{
    Outgoing out;
    // The frame is built whether or not logging is on; the log gets the plain command before the
    // packed frame.
    out.frame = pack_msg(command);
    if (log)
    {
        out.monitor.push_back({MonitorEntry::Kind::outgoing, command_label(name, command.size()), command});
        out.monitor.push_back(
            {MonitorEntry::Kind::outgoing, packed_label(name, out.frame.size()), out.frame});
    }
    return out;
}

IncomingFrame screen_incoming(int port, const uint8_t* data, int length, bool log_unpacked,
                              bool transfer_active, bool routing)
{
    using Kind = MonitorEntry::Kind;
    IncomingFrame in;
    // Messages from another port or with another header come back with the default disposition,
    // before anything is decoded or logged.
    if ((port != synth_port && port != routing_port) || length <= header_length || !has_header(data, length))
        return in;

    in.command = unpack_msg(data, length);
    // Logged before the check below, so a message that failed to unpack shows up with an empty
    // command.
    if (log_unpacked)
        in.monitor.push_back({Kind::outgoing, text::unpacked, in.command});
    if (in.command.empty())
    {
        in.disposition = Disposition::rejected;
        return in;
    }

    const uint8_t command_code = in.command[0];
    in.name = command_name(command_code);
    // Outside a transfer even a valid command is only noted, under "Failed", with its bytes as
    // received.
    if (!transfer_active)
    {
        in.monitor.push_back({Kind::incoming, text::failed, received_bytes(data, length)});
        in.disposition = Disposition::unexpected;
        return in;
    }

    // Packets and acknowledgements come by the dozen; they are not shown one by one.
    if (command_code != code::transfer_packet && command_code != code::next_packet)
    {
        in.monitor.push_back({Kind::incoming, text::raw + in.name, received_bytes(data, length)});
        in.monitor.push_back({Kind::incoming, text::unpacked_as + in.name, in.command});
    }

    // While routing, the synth's messages are noted and marked route_only; those of the routing
    // port fall through to dispatch. next_packet, left out above, does get a line here with its
    // part number.
    if (port == synth_port && routing)
    {
        if (command_code == code::next_packet)
            in.monitor.push_back({Kind::incoming, text::route_part(in.command), in.command});
        else
            in.monitor.push_back({Kind::text, text::route_type(command_code), {}});
        in.disposition = Disposition::route_only;
        return in;
    }

    in.disposition = Disposition::dispatch;
    return in;
}

bool passed_on(Disposition disposition)
{
    // True for messages that failed to unpack or came outside a transfer, false for routed and
    // dispatched ones.
    return disposition == Disposition::rejected || disposition == Disposition::unexpected;
}
} // namespace nep_tv::Derid::frame
