// Byte-exact tests of the Vurarazevi frame format. Every expected checksum, Base64 text and frame
// here was worked out by hand or with an independent CRC-32 / Base64 tool, never with this code.
#include "derid/DeridSysexFrame.h"
#include "support/HexBytes.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

namespace
{
namespace frame = nep_tv::Derid::frame;
using frame::Bytes;
using Kind = frame::MonitorEntry::Kind;

Bytes hex(const char* text)
{
    return tonvane_test::hex_bytes(text);
}

Bytes ascii(const std::string& text)
{
    return tonvane_test::ascii_bytes(text);
}

// Takes text that is already Base64 and puts the header and F7 around it. It does not compute a
// checksum, which lets the tests below build damaged frames as easily as valid ones.
Bytes frame_of(const std::string& text)
{
    return tonvane_test::derid_frame(text);
}

// What the SysEx layer hands over: the bytes after F0, and the count between F0 and F7.
struct Body
{
    explicit Body(const Bytes& f) : bytes(f) {}
    const uint8_t* data() const { return bytes.data() + 1; }
    // Leaves out F0 and F7, so a frame of 15 bytes gives 13. The frame must hold at least those
    // two bytes, or the count turns negative.
    int length() const { return (int) bytes.size() - 2; }
    // An own copy, so the pointer from data() stays valid as long as the Body lives, even when it
    // was built from a temporary.
    Bytes bytes;
};

Bytes unpack(const Bytes& f)
{
    Body body(f);
    return frame::unpack_msg(body.data(), body.length());
}

// Unlike Body::length(), this keeps the closing F7, because the monitor shows raw frames with it.
Bytes after_f0(const Bytes& f)
{
    return Bytes(f.begin() + 1, f.end());
}

// Inverting the finished CRC-32 undoes its final inversion. Empty data has the CRC 0 and therefore
// the checksum FFFFFFFF, which is why a frame around an empty command still carries four checksum
// bytes.
TEST(DeridSysexFrame, ChecksumIsTheComplementOfCrc32)
{
    struct Case
    {
        Bytes data;
        uint32_t expected;
    };
    // Each byte value from 00 to FF once, so that no input byte value goes untested.
    Bytes all_bytes;
    for (int i = 0; i < 256; ++i)
        all_bytes.push_back((uint8_t) i);
    const Case cases[] = {
        { {}, 0xFFFFFFFFu },
        { ascii("123456789"), 0x340BC6D9u }, // CRC-32 check value CBF43926,
                                             // inverted
        { hex("18 00"), 0x3C3D7559u },
        { hex("04 00 07 7F"), 0xDE224DDEu },
        { hex("00"), 0x2DFD1072u },
        { all_bytes, 0xD6FA738Cu },
    };
    for (const auto& c : cases)
        EXPECT_EQ(frame::checksum(c.data), c.expected) << c.data.size() << " bytes";
}

TEST(DeridSysexFrame, Base64EncodesWithPadding)
{
    struct Case
    {
        Bytes data;
        std::string text;
    };
    // The last three cases pin the alphabet. 00 10 83 splits into the six-bit values 0, 1, 2, 3
    // and gives ABCD; FB EF BE splits into four times 62 and gives "++++"; the value 63 gives "/".
    const Case cases[] = {
        { {}, "" },
        { ascii("f"), "Zg==" },
        { ascii("fo"), "Zm8=" },
        { ascii("foo"), "Zm9v" },
        { ascii("foob"), "Zm9vYg==" },
        { ascii("fooba"), "Zm9vYmE=" },
        { ascii("foobar"), "Zm9vYmFy" },
        { hex("00 10 83"), "ABCD" },
        { hex("FF FE FD"), "//79" },
        { hex("FB EF BE"), "++++" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(frame::base64_encode(c.data), ascii(c.text)) << c.text;
}

// Decoding reports no error: it stops and keeps the bytes finished so far. "Zm=9vYmFy" ends after
// two characters, whose 12 bits hold one whole byte, "f". Callers therefore need the checksum to
// notice a text that was cut short.
TEST(DeridSysexFrame, Base64DecodingStopsAtPaddingOrAForeignCharacter)
{
    struct Case
    {
        std::string text;
        Bytes expected;
    };
    // The escape \x80 ends where it should because Y is not a hex digit. A letter from A to F
    // behind it would be taken into the escape.
    const Case cases[] = {
        { "Zm9vYmFy", ascii("foobar") },
        { "Zm9vYg==", ascii("foob") },
        { "Zm9vYmE=", ascii("fooba") },
        { "Zm9vYg", ascii("foob") },       // a final group of two characters gives one byte
        { "Zm9vYmE", ascii("fooba") },     // of three, two bytes
        { "Zm9vY", ascii("foo") },         // a single leftover character gives nothing
        { "Zm9v\nYmFy", ascii("foo") },    // a line break ends the text
        { "Zm9v YmFy", ascii("foo") },     // so does a blank
        { "Zm9vYg==Zm9v", ascii("foob") }, // and the first "="
        { "Zm=9vYmFy", ascii("f") },
        { "Zm9v\x80YmFy", ascii("foo") }, // and any byte outside the alphabet
        { "", {} },
        { "=", {} },
        { "//79++++", hex("FF FE FD FB EF BE") },
    };
    for (const auto& c : cases)
    {
        const Bytes text = ascii(c.text);
        EXPECT_EQ(frame::base64_decode(text.data(), text.size()), c.expected) << c.text;
    }
}

// The form with F0 opens outgoing frames. The five-byte form fits incoming data, which arrives
// here without F0.
TEST(DeridSysexFrame, HeaderWithAndWithoutF0)
{
    EXPECT_EQ(frame::get_sysex_header(true), hex("F0 00 20 2B 00 6F"));
    EXPECT_EQ(frame::get_sysex_header(false), hex("00 20 2B 00 6F"));
}

// The checksum goes in front of the command, low byte first, and both are encoded together. For 18
// 00 the checksum 3C3D7559 gives the bytes 59 75 3D 3C 18 00, whose Base64 text is "WXU9PBgA", the
// 57 58 55 39 50 42 67 41 of the first case. The text keeps the data bytes below 80, as SysEx
// requires.
TEST(DeridSysexFrame, PacksCommandsIntoFrames)
{
    struct Case
    {
        Bytes command;
        Bytes frame;
    };
    const Case cases[] = {
        { hex("18 00"), hex("F0 00 20 2B 00 6F 57 58 55 39 50 42 67 41 F7") },
        { hex("04 00 07 7F"), frame_of("3k0i3gQAB38=") },
        { {}, hex("F0 00 20 2B 00 6F 2F 2F 2F 2F 2F 77 3D 3D F7") },
        { hex("1A 00"), frame_of("2xcLDhoA") },
        { hex("14 00"), frame_of("VTqIkBQA") },
        { hex("04 00 01 48"), frame_of("V0/FMAQAAUg=") },
        { hex("17 00 03 16"), frame_of("V6mMzBcAAxY=") },
        { hex("16 00 15 16 01 02 03"), frame_of("y8ASERYAFRYBAgM=") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(frame::pack_msg(c.command), c.frame) << c.command.size() << " command bytes";
}

// Unpacking decodes the text after the header, takes the first four bytes as the checksum and
// returns the rest if it matches. "GEQmJRkA" decodes to 18 44 26 25 19 00, that is checksum
// 25264418 and command 19 00.
TEST(DeridSysexFrame, UnpacksTheCommandOfAValidFrame)
{
    struct Case
    {
        std::string text;
        Bytes command;
    };
    const Case cases[] = {
        { "GEQmJRkA", hex("19 00") },
        { "miYQFxsA", hex("1B 00") },
        { "FAuTiRUA", hex("15 00") },
        { "3k0i3gQAB38=", hex("04 00 07 7F") },
        { "3k0i3gQAB38", hex("04 00 07 7F") },      // padding is not required
        { "3k0i3gQAB38=AAAA", hex("04 00 07 7F") }, // what follows "=" is ignored
        { "GEQmJRkA\r\nGEQm", hex("19 00") },       // and what follows a line break
        { "ntmYpxs=", hex("1B") },                  // one command byte is enough
        { "x3tn8QcA", hex("07 00") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(unpack(frame_of(c.text)), c.command) << c.text;
}

// An empty result is the sign of failure, so a frame with an empty command cannot be told from a
// broken one, even if its checksum is right. In the first case the text decodes to 19 44 26 25 19
// 00, where the checksum of 19 00 begins with 18.
TEST(DeridSysexFrame, AFrameThatDoesNotCheckOutGivesAnEmptyCommand)
{
    const std::string cases[] = {
        "GUQmJRkA",   // 19 00 with the checksum's low byte off by one
        "GEQmJRkB",   // 19 00 with the command changed
        "GEQmJRk",    // cut short: five bytes, the last command byte missing
        "GEQm",       // three bytes, no room for a checksum
        "/////w==",   // the checksum of an empty command and nothing else
        "GEQm JRkA",  // a blank inside stops decoding after three bytes
        "GEQmJR\nkA", // a line break inside leaves a wrong checksum
        "",
    };
    for (const auto& text : cases)
        EXPECT_TRUE(unpack(frame_of(text)).empty()) << text;

    // A header with no text behind it, and a null pointer with length 0, must be refused through
    // the length before any text is read.
    const Bytes header_only = hex("00 20 2B 00 6F");
    EXPECT_TRUE(frame::unpack_msg(header_only.data(), (int) header_only.size()).empty());
    EXPECT_TRUE(frame::unpack_msg(nullptr, 0).empty());
}

TEST(DeridSysexFrame, HeaderIsComparedByteForByte)
{
    const Bytes good = hex("00 20 2B 00 6F 47 45");
    EXPECT_TRUE(frame::has_header(good.data(), (int) good.size()));
    for (int i = 0; i < 5; ++i)
    {
        // A fresh copy in each round keeps the earlier flips out, so exactly one header byte
        // differs at a time.
        Bytes bad = good;
        bad[(size_t) i] ^= 0x01;
        EXPECT_FALSE(frame::has_header(bad.data(), (int) bad.size())) << "byte " << i;
    }
    // The four bytes offered do match, but a length below five can never hold the header.
    EXPECT_FALSE(frame::has_header(good.data(), 4));
}

// A slot number is split into two seven-bit halves, high half first: 200 = 1 * 128 + 72 gives 01
// 48, and 1023 = 7 * 128 + 127 gives 07 7F. A negative slot is sent as 0. Packet index and count
// are written as passed, so 22 appears as 16 in hex.
TEST(DeridSysexFrame, CommandsTheProgramSends)
{
    EXPECT_EQ(frame::start_transfer_request(), hex("18 00"));
    EXPECT_EQ(frame::burn_request(), hex("14 00"));
    EXPECT_EQ(frame::transfer_end(), hex("1A 00"));
    EXPECT_EQ(frame::next_packet(3, 22), hex("17 00 03 16"));
    EXPECT_EQ(frame::fetch_patch(200), hex("04 00 01 48"));
    EXPECT_EQ(frame::fetch_patch(1023), hex("04 00 07 7F"));
    EXPECT_EQ(frame::fetch_patch(0), hex("04 00 00 00"));
    EXPECT_EQ(frame::fetch_patch(-1), hex("04 00 00 00"));
    const Bytes data = hex("01 02 03");
    EXPECT_EQ(frame::transfer_packet(21, 22, data.data(), data.size()), hex("16 00 15 16 01 02 03"));
}

// The step of 7 is odd, so any 256 bytes in a row are all different and a shifted or swapped part
// of the image shows up in a comparison. The image starts with 01 08 0F 16 1D 24.
Bytes test_image()
{
    Bytes image;
    for (int i = 0; i < frame::image_length; ++i)
        image.push_back((uint8_t) (i * 7 + 1));
    return image;
}

// The stream is a four-byte header, 06 00 and the slot, followed by the image, hence 4 + 2786 =
// 2790 bytes. The slot also replaces image bytes 2 and 3, where the halves stand in the opposite
// order: slot 200 is 01 48 in the header but 48 01 in the image.
TEST(DeridSysexFrame, TransferStreamCarriesSlotInHeaderAndImage)
{
    const Bytes image = test_image();
    const Bytes stream = frame::transfer_stream(image.data(), image.size(), 1023);
    ASSERT_EQ(stream.size(), 2790u);
    EXPECT_EQ(Bytes(stream.begin(), stream.begin() + 10), hex("06 00 07 7F 01 08 7F 07 1D 24"));
    // Image byte 4 is the first one after the replaced slot and lies at stream byte 8, behind the
    // four header bytes. From there on the image must be unchanged.
    EXPECT_TRUE(std::equal(image.begin() + 4, image.end(), stream.begin() + 8));

    // Without a slot, both places receive zeros, so the 0F 16 of the source image does not
    // survive.
    const Bytes unplaced = frame::transfer_stream(image.data(), image.size(), -1);
    EXPECT_EQ(Bytes(unplaced.begin(), unplaced.begin() + 8), hex("06 00 00 00 01 08 00 00"));

    const Bytes slot_200 = frame::transfer_stream(image.data(), image.size(), 200);
    EXPECT_EQ(Bytes(slot_200.begin(), slot_200.begin() + 8), hex("06 00 01 48 01 08 48 01"));

    // A stream must fit in 255 packets of 128 bytes.
    const Bytes huge(255 * 128 - 3);
    EXPECT_TRUE(frame::transfer_stream(huge.data(), huge.size(), 0).empty());
    EXPECT_EQ(frame::transfer_stream(huge.data(), huge.size() - 1, 0).size(), 255u * 128u);
}

// 2790 = 21 * 128 + 102, so 21 full packets are followed by a short one. The command in front of
// the data takes four bytes: 16, 00, the index counted from zero, and the count.
TEST(DeridSysexFrame, StreamGoesOutIn22Packets)
{
    const Bytes image = test_image();
    const auto packets = frame::stream_packets(frame::transfer_stream(image.data(), image.size(), 1023));
    ASSERT_EQ(packets.size(), 22u);
    for (size_t i = 0; i < packets.size(); ++i)
    {
        EXPECT_EQ(packets[i][0], 0x16);
        EXPECT_EQ(packets[i][1], 0x00);
        EXPECT_EQ(packets[i][2], i);
        EXPECT_EQ(packets[i][3], 22);
        EXPECT_EQ(packets[i].size(), i < 21 ? 4u + 128u : 4u + 102u);
    }
    EXPECT_EQ(
        frame::pack_msg(packets[0]),
        frame_of("stMAfRYAABYGAAd/AQh/Bx0kKzI5QEdOVVxjanF4f4aNlJuiqbC3vsXM09rh6O/2/QQLEhkgJy41PENKUVhfZm10e4"
                 "KJkJeepayzusHIz9bd5Ovy+QAHDhUcIyoxOD9GTVRbYmlwd36FjJOaoaivtr3Ey9LZ4Ofu9fwDChEYHyYtNDtCSVBX"
                 "Xg=="));
    EXPECT_EQ(
        frame::pack_msg(packets[21]),
        frame_of("hqNA1RYAFRZlbHN6gYiPlp2kq7K5wMfO1dzj6vH4/wYNFBsiKTA3PkVMU1phaG92fYSLkpmgp661vMPK0djf5u30+w"
                 "IJEBceJSwzOkFIT1ZdZGtyeYCHjpWco6qxuL/GzdTb4unw9/4FDBMaISg="));

    EXPECT_TRUE(frame::stream_packets({}).empty());
    // One byte over the limit would need a 256th packet, which a one-byte count cannot express.
    // The whole stream is then refused, not cut short.
    EXPECT_TRUE(frame::stream_packets(Bytes(255 * 128 + 1)).empty());
    EXPECT_EQ(frame::stream_packets(Bytes(255 * 128)).size(), 255u);
}

// A packet needs its four leading bytes, the code 16 and an index below the count. With 22 packets
// the highest valid index is 21, so 16 00 16 16 is refused. Data may be missing, as in 16 00 00
// 01.
TEST(DeridSysexFrame, ReadsOnlyWellFormedPackets)
{
    const auto packet = frame::read_packet(hex("16 00 02 16 AA BB"));
    ASSERT_TRUE(packet.has_value());
    EXPECT_EQ(packet->index, 2);
    EXPECT_EQ(packet->count, 22);
    EXPECT_EQ(packet->data, hex("AA BB"));

    const auto bare = frame::read_packet(hex("16 00 00 01"));
    ASSERT_TRUE(bare.has_value());
    EXPECT_TRUE(bare->data.empty());

    const char* refused[] = {
        "16 00 02",       // no count
        "16 00",          // no index
        "16 00 16 16 AA", // index not below count
        "16 00 00 00 AA", // no packets at all
        "17 00 02 16 AA", // not a packet
    };
    for (auto* command : refused)
        EXPECT_FALSE(frame::read_packet(hex(command)).has_value()) << command;
}

// The fill byte marks which packet a byte of the assembled stream came from.
frame::Packet packet(int index, int count, size_t size, uint8_t fill = 0x11)
{
    return { index, count, Bytes(size, fill) };
}

// take() answers appended until the index reaches count - 1, then last, and from then on
// complete() is true. The final packet has 102 bytes because 2790 - 21 * 128 = 102.
TEST(DeridSysexFrame, ReceiverTakesPacketsInOrderUpToAWholeImage)
{
    using Take = frame::StreamReceiver::Take;
    frame::StreamReceiver rx;
    for (int i = 0; i < 21; ++i)
        ASSERT_EQ(rx.take(packet(i, 22, 128, (uint8_t) i)), Take::appended) << i;
    EXPECT_FALSE(rx.complete());
    EXPECT_EQ(rx.take(packet(21, 22, 102, 21)), Take::last);
    EXPECT_TRUE(rx.complete());
    ASSERT_EQ(rx.bytes().size(), 2790u);
    // Byte 640 is the first one of packet 5, which was filled with 5, so this proves the order of
    // assembly.
    EXPECT_EQ(rx.bytes()[128 * 5], 5);

    const auto image = frame::image_from_stream(rx.bytes());
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->size(), 2786u);
    // Image byte 0 is stream byte 4, still inside packet 0. The four header bytes have been
    // dropped, and the last image byte comes from packet 21.
    EXPECT_EQ((*image)[0], 0);
    EXPECT_EQ(image->back(), 21);
}

// Packet 0 fixes the count and may come at any time; other packets must carry the next index and
// the same count. A rejected packet changes nothing, so the sender can go on with the expected
// one.
TEST(DeridSysexFrame, ReceiverRefusesPacketsOutOfOrder)
{
    using Take = frame::StreamReceiver::Take;
    frame::StreamReceiver rx;
    EXPECT_EQ(rx.take(packet(1, 22, 128)), Take::rejected); // nothing started yet
    EXPECT_TRUE(rx.empty());

    EXPECT_EQ(rx.take(packet(0, 22, 128)), Take::appended);
    EXPECT_EQ(rx.take(packet(0, 22, 128, 0x22)), Take::appended) << "packet 0 starts afresh";
    EXPECT_EQ(rx.bytes().size(), 128u);
    EXPECT_EQ(rx.bytes()[0], 0x22);

    EXPECT_EQ(rx.take(packet(1, 22, 128)), Take::appended);
    EXPECT_EQ(rx.take(packet(1, 22, 128)), Take::rejected) << "duplicate";
    EXPECT_EQ(rx.take(packet(3, 22, 128)), Take::rejected) << "gap";
    EXPECT_EQ(rx.take(packet(2, 23, 128)), Take::rejected) << "other count";
    EXPECT_EQ(rx.take(packet(22, 22, 128)), Take::rejected) << "index beyond count";
    // Two packets of 128 bytes: the four refused ones added nothing, and index 2 is still the one
    // expected.
    EXPECT_EQ(rx.bytes().size(), 256u);
    EXPECT_EQ(rx.take(packet(2, 22, 128)), Take::appended) << "the next one is still welcome";
    EXPECT_FALSE(rx.complete());
}

// The bound of 2790 bytes applies to what has been collected, whatever count the packets announce.
// Packet 1 has the right index here, but its single byte would make 2791.
TEST(DeridSysexFrame, ReceiverIsBoundedByHeaderAndOneImage)
{
    using Take = frame::StreamReceiver::Take;
    frame::StreamReceiver rx;
    EXPECT_EQ(rx.take(packet(0, 2, 2790)), Take::appended);
    EXPECT_EQ(rx.take(packet(1, 2, 1)), Take::rejected);
    EXPECT_EQ(rx.bytes().size(), 2790u);

    // Index 0 clears the earlier bytes before the size is judged, so an oversized first packet
    // leaves the receiver empty instead of keeping the 2790 bytes it held.
    EXPECT_EQ(rx.take(packet(0, 1, 2791)), Take::rejected);
    EXPECT_TRUE(rx.empty());
}

// Just the length decides: 2790 zero bytes are accepted although they do not begin with 06. The
// second argument sets another image length, so a stream of 4 + 2 bytes yields the two bytes
// behind the header.
TEST(DeridSysexFrame, ImageOnlyFromAStreamOfExactlyOneImage)
{
    EXPECT_FALSE(frame::image_from_stream(Bytes(2789)).has_value());
    EXPECT_FALSE(frame::image_from_stream(Bytes(2791)).has_value());
    EXPECT_FALSE(frame::image_from_stream({}).has_value());
    EXPECT_TRUE(frame::image_from_stream(Bytes(2790)).has_value());
    EXPECT_EQ(frame::image_from_stream(hex("06 00 00 00 AA BB"), 2), hex("AA BB"));
}

// The number in the label is the decimal code, so 0x14 appears as 20. A code without a name still
// gets a label that shows its number, and no code makes the lookup fail.
TEST(DeridSysexFrame, CommandNamesForTheLog)
{
    struct Case
    {
        uint8_t code;
        const char* name;
    };
    const Case cases[] = {
        { 0x01, "Banks (1)" },
        { 0x04, "*** Unknown: 4 (4)" },
        { 0x07, "*** Unknown: 7 (7)" },
        { 0x08, "Patch rename (8)" },
        { 0x09, "Patch renamed (9)" },
        { 0x14, "Burn request (20)" },
        { 0x15, "Burn completed (21)" },
        { 0x16, "Transfer packet received (22)" },
        { 0x17, "Send next transfer packet (23)" },
        { 0x18, "Start transfer request (24)" },
        { 0x19, "Start transfer (25)" },
        { 0x1A, "Transfer end (26)" },
        { 0x1B, "Transfer completed (27)" },
        { 0x21, "Multi struct (33)" },
        { 0x23, "Multi struct stored (35)" },
        { 0xFF, "*** Unknown: 255 (255)" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(frame::command_name(c.code), juce::String(c.name));
}

// The count in each label is the size of the bytes shown: two for the command, and 1 + 5 + 8 + 1 =
// 15 for the frame with F0, header, text and F7. Turning logging off leaves the frame itself as it
// is.
TEST(DeridSysexFrame, SendingLogsCommandAndFrame)
{
    const auto out = frame::prepare_send(frame::start_transfer_request(), "Start fetch", true);
    EXPECT_EQ(out.frame, hex("F0 00 20 2B 00 6F 57 58 55 39 50 42 67 41 F7"));
    ASSERT_EQ(out.monitor.size(), 2u);
    EXPECT_EQ(out.monitor[0].kind, Kind::outgoing);
    EXPECT_EQ(out.monitor[0].label, juce::String("Start fetch (2b)"));
    EXPECT_EQ(out.monitor[0].bytes, hex("18 00"));
    EXPECT_EQ(out.monitor[1].kind, Kind::outgoing);
    EXPECT_EQ(out.monitor[1].label, juce::String("Start fetch (packed) (15b)"));
    EXPECT_EQ(out.monitor[1].bytes, out.frame);

    const auto quiet = frame::prepare_send(frame::next_packet(0, 22), "Send next: 1/22", false);
    EXPECT_EQ(quiet.frame, frame_of("lPqh5xcAABY="));
    EXPECT_TRUE(quiet.monitor.empty());
}

// One screened frame and what the monitor shows for it.
struct Screened
{
    frame::Disposition disposition;
    Bytes command;
    std::vector<frame::MonitorEntry> monitor;
};

Screened screen(const Bytes& f, int port, bool active, bool routing = false, bool log_unpacked = false)
{
    Body body(f);
    // screen_incoming takes log_unpacked before active and routing, while this helper takes it
    // last. The three are plain bools, so a mix-up would compile without a word.
    auto in = frame::screen_incoming(port, body.data(), body.length(), log_unpacked, active, routing);
    return { in.disposition, in.command, in.monitor };
}

// Frames are considered on ports 0 and 5, the two left out of the list. A wrong port, a bare
// header or a foreign header ends the screening before anything is logged, and such a frame is not
// passed on.
TEST(DeridSysexFrame, FramesFromOtherPortsShortOrForeignAreIgnoredSilently)
{
    const Bytes good = frame_of("GEQmJRkA");
    for (int port : { 1, 2, 3, 4, 6, -1 })
    {
        const auto s = screen(good, port, true);
        EXPECT_EQ(s.disposition, frame::Disposition::ignored) << port;
        EXPECT_TRUE(s.monitor.empty());
    }
    EXPECT_EQ(screen(hex("F0 00 20 2B 00 6F F7"), 0, true).disposition, frame::Disposition::ignored);

    // Another maker's frame, carrying a perfectly valid text, is not ours.
    Bytes foreign = good;
    // Index 3 counts F0, so this changes the 2B of the header.
    foreign[3] = 0x2C;
    // Logging of unpacked commands is on here, and the monitor still stays empty, because the
    // header is checked before the text is unpacked.
    const auto s = screen(foreign, 0, true, false, true);
    EXPECT_EQ(s.disposition, frame::Disposition::ignored);
    EXPECT_TRUE(s.monitor.empty());
    EXPECT_FALSE(frame::passed_on(frame::Disposition::ignored));
}

TEST(DeridSysexFrame, FrameWithWrongChecksumIsRejectedAndPassedOn)
{
    const auto s = screen(frame_of("GUQmJRkA"), 0, true);
    EXPECT_EQ(s.disposition, frame::Disposition::rejected);
    EXPECT_TRUE(s.command.empty());
    EXPECT_TRUE(s.monitor.empty());
    EXPECT_TRUE(frame::passed_on(s.disposition));

    // With log_unpacked set, the entry is made before the checksum result is judged, so a rejected
    // frame shows up with no bytes. The entry has the kind outgoing although the frame came in.
    const auto parsed = screen(frame_of("GUQmJRkA"), 0, true, false, true);
    ASSERT_EQ(parsed.monitor.size(), 1u);
    EXPECT_EQ(parsed.monitor[0].kind, Kind::outgoing);
    EXPECT_EQ(parsed.monitor[0].label, juce::String("Unpacked"));
    EXPECT_TRUE(parsed.monitor[0].bytes.empty());
}

// The command is unpacked and returned even though no transfer is active, but the disposition
// keeps it from being acted on. The log entry holds the raw frame, F7 included, although the
// length handed over does not count it.
TEST(DeridSysexFrame, FrameWhileNothingIsUnderWayIsLoggedAsFailed)
{
    const Bytes f = frame_of("GEQmJRkA");
    const auto s = screen(f, 0, false);
    EXPECT_EQ(s.disposition, frame::Disposition::unexpected);
    EXPECT_EQ(s.command, hex("19 00"));
    ASSERT_EQ(s.monitor.size(), 1u);
    EXPECT_EQ(s.monitor[0].kind, Kind::incoming);
    EXPECT_EQ(s.monitor[0].label, juce::String("Failed"));
    EXPECT_EQ(s.monitor[0].bytes, after_f0(f));
    EXPECT_TRUE(frame::passed_on(s.disposition));
}

TEST(DeridSysexFrame, FrameDuringATransferIsLoggedRawAndUnpackedThenDispatched)
{
    const Bytes f = frame_of("GEQmJRkA");
    for (int port : { 0, 5 })
    {
        const auto s = screen(f, port, true);
        EXPECT_EQ(s.disposition, frame::Disposition::dispatch);
        EXPECT_EQ(s.command, hex("19 00"));
        ASSERT_EQ(s.monitor.size(), 2u);
        EXPECT_EQ(s.monitor[0].kind, Kind::incoming);
        EXPECT_EQ(s.monitor[0].label, juce::String("Raw: Start transfer (25)"));
        EXPECT_EQ(s.monitor[0].bytes, hex("00 20 2B 00 6F 47 45 51 6D 4A 52 6B 41 F7"));
        EXPECT_EQ(s.monitor[1].kind, Kind::incoming);
        EXPECT_EQ(s.monitor[1].label, juce::String("Unpacked: Start transfer (25)"));
        EXPECT_EQ(s.monitor[1].bytes, hex("19 00"));
    }

    // The optional entry comes first, ahead of the raw and unpacked pair, so it shifts their
    // positions by one.
    const auto unpacked = screen(f, 0, true, false, true);
    ASSERT_EQ(unpacked.monitor.size(), 3u);
    EXPECT_EQ(unpacked.monitor[0].label, juce::String("Unpacked"));
    EXPECT_EQ(unpacked.monitor[0].kind, Kind::outgoing);
    EXPECT_EQ(unpacked.monitor[0].bytes, hex("19 00"));
}

// The texts decode to a 16 command and a 17 command. One patch takes 22 packets, each of which
// would fill the monitor, so these two codes are dispatched without an entry.
TEST(DeridSysexFrame, PacketsAndAcknowledgementsAreNotShownOneByOne)
{
    for (const char* text : { "y8ASERYAFRYBAgM=", "V6mMzBcAAxY=" })
    {
        const auto s = screen(frame_of(text), 0, true);
        EXPECT_EQ(s.disposition, frame::Disposition::dispatch) << text;
        EXPECT_TRUE(s.monitor.empty()) << text;
    }
}

// With routing on, port 0 yields route_only even while a transfer is active, and port 5 is the one
// acted on. A 17 command, silent otherwise, is logged here as a single "Route part" entry; the
// start command gets its usual two entries plus a text line with the code 0x19 in decimal.
TEST(DeridSysexFrame, WithRoutingOnFramesFromTheSynthPortAreOnlyLogged)
{
    const auto ack = screen(frame_of("V6mMzBcAAxY="), 0, true, true);
    EXPECT_EQ(ack.disposition, frame::Disposition::route_only);
    EXPECT_FALSE(frame::passed_on(ack.disposition));
    ASSERT_EQ(ack.monitor.size(), 1u);
    EXPECT_EQ(ack.monitor[0].kind, Kind::incoming);
    EXPECT_EQ(ack.monitor[0].label, juce::String("Route part: 3/22"));
    EXPECT_EQ(ack.monitor[0].bytes, hex("17 00 03 16"));

    const auto start = screen(frame_of("GEQmJRkA"), 0, true, true);
    EXPECT_EQ(start.disposition, frame::Disposition::route_only);
    ASSERT_EQ(start.monitor.size(), 3u);
    EXPECT_EQ(start.monitor[0].label, juce::String("Raw: Start transfer (25)"));
    EXPECT_EQ(start.monitor[1].label, juce::String("Unpacked: Start transfer (25)"));
    EXPECT_EQ(start.monitor[2].kind, Kind::text);
    EXPECT_EQ(start.monitor[2].label, juce::String("Route type: 25"));

    // The same frame on the routing port is acted on.
    EXPECT_EQ(screen(frame_of("GEQmJRkA"), 5, true, true).disposition, frame::Disposition::dispatch);
}

// send_next and send_packet_fail add one to the index, so index 0 of 22 reads "1/22". route_part
// prints the byte as it stands, so 03 16 reads "3/22", and shows dashes when the command is too
// short to hold both numbers.
TEST(DeridSysexFrame, ProtocolTexts)
{
    namespace text = frame::text;
    EXPECT_EQ(text::route_part(hex("17 00 03 16")), juce::String("Route part: 3/22"));
    EXPECT_EQ(text::route_part(hex("17 00")), juce::String("Route part: -/-"));
    EXPECT_EQ(text::route_type(0x1B), juce::String("Route type: 27"));
    EXPECT_EQ(text::start_send(1023), juce::String("Start send: 1023"));
    EXPECT_EQ(text::fetch_patch(1, 72), juce::String("Fetch patch bank: 1, patch: 72"));
    EXPECT_EQ(text::send_next(0, 22), juce::String("Send next: 1/22"));
    EXPECT_EQ(text::end_transfer_received(35), juce::String("End transfer: Received 35"));
    EXPECT_EQ(text::send_packet_fail(21, 22), juce::String("Send patch packet 22/22 fail"));
    EXPECT_EQ(text::upload(2790), juce::String("Upload 2790"));
    EXPECT_EQ(text::send(2790), juce::String("Send 2790"));
    EXPECT_EQ(text::received(2790), juce::String("Received 2790"));
    EXPECT_EQ(text::edit_patch(639), juce::String("Edit patch: 639"));
    // Wrapping both sides in juce::String compares the characters; EXPECT_EQ on two char pointers
    // would compare addresses.
    EXPECT_EQ(juce::String(text::start_fetch), juce::String("Start fetch"));
    EXPECT_EQ(juce::String(text::end_transfer), juce::String("End transfer"));
    EXPECT_EQ(juce::String(text::burn), juce::String("Burn"));
    EXPECT_EQ(juce::String(text::start_send_fail), juce::String("Start send fail"));
    EXPECT_EQ(juce::String(text::send_burn), juce::String("Send burn"));
    EXPECT_EQ(juce::String(text::burn_complete), juce::String("Burn complete"));
    EXPECT_EQ(juce::String(text::burn_fail), juce::String("Burn fail"));
    EXPECT_EQ(juce::String(text::end_transfer_fail), juce::String("End transfer fail"));
}
} // namespace
