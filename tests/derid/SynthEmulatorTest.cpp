// The synth emulator, driven with frames built by hand (see SynthEmulatorFrames.h) and, at the
// end, with the program's own frame code.
#include "SynthEmulatorFrames.h"

#include "derid/DeridSysexFrame.h"
#include "support/HexBytes.h"
#include "support/ManualClock.h"
#include "support/Printers.h"
#include "support/SynthEmulator.h"

#include <gtest/gtest.h>

namespace
{
using tonvane_test::derid_frame;
using tonvane_test::hex_bytes;
using tonvane_test::HostCapture;
using tonvane_test::SynthEmulator;
using Bytes = SynthEmulator::Bytes;

// The texts decode to four checksum bytes, low byte first, and then the command. "WXU9PBgA" gives
// 59 75 3D 3C, then 18 00.
const char* const start_request = "WXU9PBgA"; // 18 00
const char* const start_answer = "GEQmJRkA";  // 19 00
const char* const fetch_200 = "V0/FMAQAAUg="; // 04 00 01 48
const char* const end_request = "2xcLDhoA";   // 1A 00
const char* const end_answer = "miYQFxsA";    // 1B 00
const char* const burn_request = "VTqIkBQA";  // 14 00
const char* const burn_answer = "FAuTiRUA";   // 15 00

// Each test gets a fresh emulator wired to a capture of what it sends. The two running counts,
// sent and read, pair each request with its answer, so a message that bypasses send() or answer()
// has to be accounted for by hand.
class SynthEmulatorTest : public ::testing::Test
{
protected:
    SynthEmulatorTest() { synth.set_output(host.output()); }

    // Sends a message and waits until the synth has taken it (its answers are then queued).
    void send(const Bytes& message)
    {
        synth.receive_from_host(message);
        // The wait is for the total since the emulator was created, not for one more message,
        // hence the running count. A failed ASSERT leaves only this helper, and the calling test
        // goes on.
        ASSERT_TRUE(synth.wait_for_messages(++sent));
    }

    void send_frame(const char* text) { send(derid_frame(text)); }

    // The next message the synth sent.
    Bytes answer()
    {
        // If nothing arrives the result is empty and read stays where it is, so a comparison with
        // an expected frame fails instead of reading past the captured messages.
        if (!host.wait_for(read + 1))
            return {};
        return host.message(read++);
    }

    // Whether nothing more is on its way to the host.
    bool silent() const { return synth.pending_to_host() == 0 && host.size() == read; }

    tonvane_test::ManualClock clock; // installed before the emulator and kept after it
    // Declared before synth and so destroyed after it: the emulator delivers into this capture
    // through the output set in the constructor.
    HostCapture host;
    SynthEmulator synth;
    int sent = 0;
    // How many captured messages answer() has handed out, which is also the index of the next one.
    // silent() compares it with the capture's size, so an unread answer counts as noise.
    size_t read = 0;
};

TEST_F(SynthEmulatorTest, AnswersAStartRequest)
{
    send_frame(start_request);
    EXPECT_EQ(answer(), derid_frame(start_answer));
    EXPECT_TRUE(silent());

    // The same request cut into two slices of the byte stream, with a clock byte in between.
    Bytes f = derid_frame(start_request);
    // The cut falls after the six header bytes and the first Base64 character. This goes in
    // without send(), because half a frame is not yet a message to wait for.
    synth.receive_from_host(Bytes(f.begin(), f.begin() + 7));
    Bytes rest{ 0xF8 };
    rest.insert(rest.end(), f.begin() + 7, f.end());
    send(rest);
    EXPECT_EQ(answer(), derid_frame(start_answer));
    EXPECT_TRUE(synth.violations().empty());
}

TEST_F(SynthEmulatorTest, SendsAFetchedSlotPacketByPacket)
{
    // The pattern gives bytes 2 and 3 the values 0D 12, but the packets carry 48 01 there: slot
    // 200 = 1 * 128 + 72, low seven bits first. The slot's own image keeps the pattern, as the
    // last check of this test shows.
    synth.set_image(200, SynthEmulator::pattern_image(5, 3));
    send_frame(start_request);
    EXPECT_EQ(answer(), derid_frame(start_answer));

    send_frame(fetch_200);
    EXPECT_EQ(answer(), derid_frame(emulator_frames::fetch_slot_200[0]));
    EXPECT_TRUE(silent()) << "one packet at a time";
    // Acknowledgement i releases packet i + 1, so 21 of them bring packets 1 to 21. The last
    // packet is not acknowledged; the end request follows it directly.
    for (int i = 0; i < 21; ++i)
    {
        send_frame(emulator_frames::acks_of_22[i]);
        EXPECT_EQ(answer(), derid_frame(emulator_frames::fetch_slot_200[i + 1])) << "packet " << i + 1;
    }
    EXPECT_TRUE(silent());

    send_frame(end_request);
    EXPECT_EQ(answer(), derid_frame(end_answer));
    EXPECT_TRUE(silent());
    EXPECT_EQ(synth.stats().fetches, 1);
    EXPECT_TRUE(synth.violations().empty());
    EXPECT_EQ(synth.image(200), SynthEmulator::pattern_image(5, 3)) << "a fetch changes nothing";
}

TEST_F(SynthEmulatorTest, StoresAnUploadAndBurnsItOnRequest)
{
    const Bytes before = synth.image(1023);
    Bytes expected = SynthEmulator::pattern_image(3, 11);
    // The slot number travels inside the image and is stored with it: 1023 = 7 * 128 + 127, so
    // byte 2 is 7F and byte 3 is 07.
    expected[2] = 0x7F;
    expected[3] = 0x07;

    send_frame(start_request);
    EXPECT_EQ(answer(), derid_frame(start_answer));
    for (int i = 0; i < 22; ++i)
    {
        send_frame(emulator_frames::upload_slot_1023[i]);
        EXPECT_EQ(answer(), derid_frame(emulator_frames::acks_of_22[i])) << "packet " << i;
    }
    // A complete upload shows up in image() at once, while stored_image() keeps the old bytes
    // until the burn request.
    EXPECT_EQ(synth.image(1023), expected);
    EXPECT_EQ(synth.stored_image(1023), before) << "not burned yet";

    send_frame(burn_request);
    EXPECT_EQ(answer(), derid_frame(burn_answer));
    EXPECT_EQ(synth.stored_image(1023), expected);

    send_frame(end_request);
    EXPECT_EQ(answer(), derid_frame(end_answer));
    EXPECT_TRUE(silent());
    const auto stats = synth.stats();
    EXPECT_EQ(stats.uploads, 1);
    EXPECT_EQ(stats.burns, 1);
    EXPECT_TRUE(synth.violations().empty());
}

TEST_F(SynthEmulatorTest, AnUploadEndedEarlyChangesNothing)
{
    const Bytes before = synth.image(1023);
    send_frame(start_request);
    answer();
    // Ten of the 22 packets arrive and are acknowledged, which must not be enough to alter the
    // slot.
    for (int i = 0; i < 10; ++i)
    {
        send_frame(emulator_frames::upload_slot_1023[i]);
        answer();
    }
    send_frame(end_request);
    EXPECT_EQ(answer(), derid_frame(end_answer));

    // The end request was answered normally even though the upload was cut off. The burn request
    // gets no answer, only an entry in the violations.
    send_frame(burn_request);
    EXPECT_TRUE(silent()) << "nothing to burn";
    EXPECT_EQ(synth.image(1023), before);
    EXPECT_EQ(synth.stored_image(1023), before);
    EXPECT_EQ(synth.stats().uploads, 0);
    EXPECT_EQ(synth.violations(), std::vector<std::string>{ "burn request without a received patch" });
}

TEST_F(SynthEmulatorTest, TakesUploadPacketsOnlyInOrder)
{
    send_frame(start_request);
    answer();
    send_frame(emulator_frames::upload_slot_1023[1]);
    EXPECT_TRUE(silent()) << "packet 1 before packet 0";
    // The refused packet 1 must not spoil the upload: packet 0 is still the one expected and is
    // acknowledged as usual.
    send_frame(emulator_frames::upload_slot_1023[0]);
    EXPECT_EQ(answer(), derid_frame(emulator_frames::acks_of_22[0]));
    send_frame(emulator_frames::upload_slot_1023[2]);
    EXPECT_TRUE(silent()) << "packet 2 after packet 0";
    // One violation for each of the two packets out of order.
    EXPECT_EQ(synth.violations().size(), 2u);
}

TEST_F(SynthEmulatorTest, RefusesStepsOutsideATransferWithoutAnswering)
{
    send_frame(fetch_200);                      // no 18 00 first
    send_frame(emulator_frames::acks_of_22[0]); // nothing was sent
    // The command has to arrive in a readable frame, or it would be counted as a bad frame and not
    // reported as an unknown command.
    send_frame("x3tn8QcA");                     // 07 00: no such command
    EXPECT_TRUE(silent());
    EXPECT_EQ(synth.violations(),
              (std::vector<std::string>{ "fetch request outside a started transfer",
                                         "packet acknowledged outside a fetch", "unknown command 07" }));

    send_frame(start_request);
    answer();
    send_frame("tLfZUQQAAAA="); // 04 00 00 00: slot 0 is fine
    // Six header bytes, the Base64 text and F7. A full packet is 4 checksum bytes, 4 bytes of
    // packet header and 128 of data; these 136 bytes make 46 groups of four characters, or 184.
    EXPECT_EQ(answer().size(), 6u + 184u + 1u);
    send_frame(emulator_frames::acks_of_22[5]); // packet 5 was not sent yet
    EXPECT_TRUE(silent());
}

TEST_F(SynthEmulatorTest, IgnoresFramesItCannotRead)
{
    send_frame("WHU9PBgA");                                          // 18 00 with a wrong checksum
    send_frame("WXU9PBg");                                           // Base64 cut short
    // The text between header and F7 is that of the valid start request, so 2C in place of 2B is
    // the only reason to refuse it.
    send(hex_bytes("F0 00 20 2C 00 6F 57 58 55 39 50 42 67 41 F7")); // another maker's header
    // The explicit length of 13 keeps the zero byte and the four characters after it; without it
    // the string would end at the zero and be a plain start request.
    send(derid_frame(std::string("WXU9PBgA\0AAAA", 13)));            // a valid start, then a zero byte
    EXPECT_TRUE(silent());
    const auto stats = synth.stats();
    EXPECT_EQ(stats.frames_from_host, 4);
    EXPECT_EQ(stats.bad_frames_from_host, 4);
    // Frames that cannot be read are counted in the statistics but do not reach the list of
    // commands.
    EXPECT_TRUE(synth.commands_from_host().empty());
}

TEST_F(SynthEmulatorTest, FollowsBankSelectAndProgramChangeOnItsChannel)
{
    // Controller 20 hex selects the bank, and a slot is bank * 128 + program: 3 * 128 + 5 = 389.
    send(hex_bytes("B0 20 03"));
    send(hex_bytes("C0 05"));
    EXPECT_EQ(synth.current_slot(), 389);

    synth.receive_from_host(hex_bytes("C0 05"));
    ++sent;                // counted once "07" is waited for
    send(hex_bytes("07")); // running status: a second program change
    // The bank stays selected for later program changes: 3 * 128 + 7 = 391.
    EXPECT_EQ(synth.current_slot(), 391);

    send(hex_bytes("C1 01")); // another channel
    EXPECT_EQ(synth.current_slot(), 391);

    send(hex_bytes("B0 20 08"));
    send(hex_bytes("C0 00")); // slot 1024 does not exist
    EXPECT_EQ(synth.current_slot(), 391);

    // Channels count from 1 here but from 0 in the status byte, so channel 2 listens to B1 and C1.
    synth.set_channel(2);
    synth.receive_from_host(hex_bytes("B1 F8 20 00")); // a clock byte inside a message
    ++sent;
    send(hex_bytes("C1 01"));
    EXPECT_EQ(synth.current_slot(), 1);
    EXPECT_TRUE(silent());
}

TEST_F(SynthEmulatorTest, PlaysWhatWasUploadedToTheSlotItSwitchesTo)
{
    send_frame(start_request);
    answer();
    for (int i = 0; i < 22; ++i)
    {
        send_frame(emulator_frames::upload_slot_1023[i]);
        answer();
    }
    send_frame(end_request);
    answer();
    // Moves to slot 1 first, so that the switch to 7 * 128 + 127 = 1023 is a real change of slot.
    send(hex_bytes("B0 20 00"));
    send(hex_bytes("C0 01"));
    send(hex_bytes("B0 20 07"));
    send(hex_bytes("C0 7F"));
    EXPECT_EQ(synth.current_slot(), 1023);
    Bytes expected = SynthEmulator::pattern_image(3, 11);
    expected[2] = 0x7F;
    expected[3] = 0x07;
    EXPECT_EQ(synth.image(synth.current_slot()), expected);
}

TEST_F(SynthEmulatorTest, TellsTheHostOfAProgramPickedOnItsPanel)
{
    synth.select_program_on_panel(389);
    // Bank and program reach the host as two separate messages, the bank first, since the program
    // change takes effect within the selected bank.
    EXPECT_EQ(answer(), hex_bytes("B0 20 03"));
    EXPECT_EQ(answer(), hex_bytes("C0 05"));
    EXPECT_EQ(synth.current_slot(), 389);

    synth.set_channel(16);
    synth.select_program_on_panel(1023);
    EXPECT_EQ(answer(), hex_bytes("BF 20 07"));
    EXPECT_EQ(answer(), hex_bytes("CF 7F"));
}

TEST_F(SynthEmulatorTest, SendsStrayMessages)
{
    // send_stray_command() takes the bare command and frames it, while send_stray() passes its
    // bytes on as they are. Neither needs a request from the host or an open transfer.
    synth.send_stray_command(hex_bytes("1B 00"));
    EXPECT_EQ(answer(), derid_frame(end_answer));
    synth.send_stray(hex_bytes("F0 7E 7F 06 01 F7"));
    EXPECT_EQ(answer(), hex_bytes("F0 7E 7F 06 01 F7"));
}

TEST(SynthEmulatorFaults, EachFaultChangesTheAnswerOnce)
{
    using Fault = SynthEmulator::Fault;
    struct Case
    {
        // Which fault to apply and the command code of the answer it applies to; -1 matches any
        // answer.
        SynthEmulator::FaultRule rule;
        std::vector<std::string> answers; // what arrives for the first 18 00
    };
    const Case cases[] = {
        { { Fault::drop, 0x19 }, {} },
        { { Fault::duplicate, 0x19 }, { start_answer, start_answer } },
        { { Fault::bad_checksum, 0x19 }, { "GUQmJRkA" } }, // checksum low byte 18 -> 19
        { { Fault::short_packet, 0x19 }, { "sriWSRk=" } }, // 19 alone
        { { Fault::truncated, 0x19 }, { "GEQm" } },
        { { Fault::duplicate, -1 }, { start_answer, start_answer } },
        { { Fault::drop, 0x1B }, { start_answer } },        // matches another answer only
        { { Fault::wrong_index, 0x19 }, { start_answer } }, // applies to packets only
    };
    tonvane_test::ManualClock clock;
    for (const auto& c : cases)
    {
        // A new capture and emulator for each case, so that a rule that never matched cannot carry
        // over into the next one.
        HostCapture host;
        SynthEmulator synth;
        synth.set_output(host.output());
        synth.add_fault(c.rule);
        synth.receive_from_host(derid_frame(start_request));
        ASSERT_TRUE(synth.wait_for_messages(1));
        ASSERT_TRUE(host.wait_for(c.answers.size()));
        // With a dropped answer there is nothing to wait for above, so the empty queue is what
        // shows that none is still on its way.
        EXPECT_EQ(synth.pending_to_host(), 0u);
        std::vector<Bytes> expected;
        for (auto& text : c.answers)
            expected.push_back(derid_frame(text));
        EXPECT_EQ(host.messages(), expected) << (int) c.rule.fault << " on " << c.rule.code;

        // Once only: the next request is answered properly.
        host.clear();
        synth.receive_from_host(derid_frame(start_request));
        ASSERT_TRUE(synth.wait_for_messages(2));
        ASSERT_TRUE(host.wait_for(1));
        EXPECT_EQ(host.messages().back(), derid_frame(start_answer));
    }
}

TEST_F(SynthEmulatorTest, CorruptsPacketsAsTold)
{
    using Fault = SynthEmulator::Fault;
    synth.set_image(200, SynthEmulator::pattern_image(5, 3));
    // The values after the code are the packet index, the delay in milliseconds and the number of
    // uses, where -1 means without limit. Both rules for packet 0 work once, and one packet uses
    // up only one of them, so they take effect in successive fetches.
    synth.add_fault({ Fault::wrong_index, 0x16, 0 });
    synth.add_fault({ Fault::short_packet, 0x16, 0 });
    synth.add_fault({ Fault::drop, 0x16, 3, 0, -1 });

    // First fetch: packet 0 with index 1.
    send_frame(start_request);
    answer();
    send_frame(fetch_200);
    // The checksum changes along with the index: 07 31 C0 ED here against 5B 61 7C D4 in the
    // regular packet 0.
    EXPECT_EQ(answer(),
              derid_frame("BzHA7RYAARYGAAFIAwhIARccISYrMDU6P0RJTlNYXWJnbHF2e4CFio+UmZ6jqK2yt7zBxsvQ1drf"
                          "5Onu8/j9AgcMERYbICUqLzQ5PkNITVJXXGFma3B1en+EiY6TmJ2ip6yxtrvAxcrP1Nne4+jt8vf8"
                          "AQYLEBUaHyQpLjM4PUJHTFFWW2Blag=="));

    // Second fetch: packet 0 with only half its data.
    send_frame(start_request);
    answer();
    send_frame(fetch_200);
    // 64 of the 128 data bytes are left, while the packet header still says index 0 of 22.
    EXPECT_EQ(answer(),
              derid_frame("0+pR5BYAABYGAAFIAwhIARccISYrMDU6P0RJTlNYXWJnbHF2e4CFio+UmZ6jqK2yt7zBxsvQ1drf"
                          "5Onu8/j9AgcMERYbICUq"));

    // Third fetch: packet 3 never comes, every time it is asked for.
    send_frame(start_request);
    answer();
    send_frame(fetch_200);
    EXPECT_EQ(answer(), derid_frame(emulator_frames::fetch_slot_200[0]));
    // Both acknowledgements go out before any answer is read; the packets wait in the capture in
    // the order they were sent.
    send_frame(emulator_frames::acks_of_22[0]);
    send_frame(emulator_frames::acks_of_22[1]);
    EXPECT_EQ(answer(), derid_frame(emulator_frames::fetch_slot_200[1]));
    EXPECT_EQ(answer(), derid_frame(emulator_frames::fetch_slot_200[2]));
    send_frame(emulator_frames::acks_of_22[2]);
    // Repeating an acknowledgement asks for packet 3 again, and the unlimited rule drops that one
    // too.
    send_frame(emulator_frames::acks_of_22[2]);
    EXPECT_TRUE(silent());
}

TEST_F(SynthEmulatorTest, DelayedAnswerWaitsForTheClock)
{
    // Index -1 leaves the packet index open, and 1500 is the delay in milliseconds. Only the
    // manual clock can release the answer.
    synth.add_fault({ SynthEmulator::Fault::delay, 0x19, -1, 1500 });
    send_frame(start_request);
    EXPECT_EQ(synth.pending_to_host(), 1u);
    clock.advance(1499);
    EXPECT_EQ(synth.pending_to_host(), 1u);
    EXPECT_EQ(host.size(), 0u);

    // A stray message queues behind the delayed answer.
    synth.send_stray(hex_bytes("C0 01"));
    clock.advance(1);
    EXPECT_EQ(answer(), derid_frame(start_answer));
    EXPECT_EQ(answer(), hex_bytes("C0 01"));
}

TEST_F(SynthEmulatorTest, LinkTakesWireTimeAndLatency)
{
    synth.set_link(SynthEmulator::Link::din_cable());
    // Not through send(), whose wait would come before the clock has moved and the bytes have
    // arrived. A byte takes 320 microseconds, ten bits at 31250 baud, so 15 bytes need 4.8 ms.
    synth.receive_from_host(derid_frame(start_request)); // 15 bytes: 4.8 ms on the cable
    clock.advance(4);
    EXPECT_EQ(synth.pending_from_host(), 1u);
    clock.advance(1);
    ASSERT_TRUE(synth.wait_for_messages(1));
    EXPECT_EQ(synth.pending_to_host(), 1u); // 15 bytes back: due at 9.6 ms
    clock.advance(4);
    EXPECT_EQ(host.size(), 0u);
    clock.advance(1);
    EXPECT_EQ(answer(), derid_frame(start_answer));

    // Back to back, the second message waits for the line.
    synth.send_stray(Bytes(3125, 0xF8)); // one second of bytes
    synth.send_stray(hex_bytes("C0 01"));
    clock.advance(1000);
    EXPECT_EQ(answer().size(), 3125u);
    EXPECT_EQ(synth.pending_to_host(), 1u);
    clock.advance(1);
    EXPECT_EQ(answer(), hex_bytes("C0 01"));

    // Both values are in microseconds. The request arrives after 2 ms and its answer 2 ms later,
    // so nothing may reach the host at 3 ms.
    synth.set_link({ 0, 2000 }); // no byte time, 2 ms each way
    synth.receive_from_host(derid_frame(start_request));
    clock.advance(2);
    ASSERT_TRUE(synth.wait_for_messages(2));
    clock.advance(1);
    EXPECT_EQ(host.size(), read);
    clock.advance(1);
    EXPECT_EQ(answer(), derid_frame(start_answer));

    const auto stats = synth.stats();
    // Two start requests of 15 bytes each; the other direction adds the two stray messages to the
    // two answers.
    EXPECT_EQ(stats.bytes_from_host, 30);
    EXPECT_EQ(stats.bytes_to_host, 15 + 3125 + 2 + 15);
}

// The program's own frame code against the emulator: a fetch and an upload with burn.
TEST_F(SynthEmulatorTest, SpeaksWithTheProgramsFrameCode)
{
    namespace frame = nep_tv::Derid::frame;
    // Strips F0 and F7 and leaves the rest, header included, to the program's own decoder.
    auto command_of = [](const Bytes& f) { return frame::unpack_msg(f.data() + 1, (int) f.size() - 2); };

    send(frame::pack_msg(frame::start_transfer_request()));
    EXPECT_EQ(command_of(answer()), hex_bytes("19 00"));
    send(frame::pack_msg(frame::fetch_patch(5)));
    frame::StreamReceiver rx;
    for (;;)
    {
        const auto packet = frame::read_packet(command_of(answer()));
        ASSERT_TRUE(packet.has_value());
        const auto taken = rx.take(*packet);
        ASSERT_NE(taken, frame::StreamReceiver::Take::rejected);
        // Leaves before acknowledging, as the last packet is followed by the end of the transfer
        // and not by an acknowledgement.
        if (taken == frame::StreamReceiver::Take::last)
            break;
        send(frame::pack_msg(frame::next_packet(packet->index, packet->count)));
    }
    send(frame::pack_msg(frame::transfer_end()));
    EXPECT_EQ(command_of(answer()), hex_bytes("1B 00"));
    const auto image = frame::image_from_stream(rx.bytes());
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(*image, synth.image(5));

    const Bytes upload = SynthEmulator::pattern_image(11, 2);
    send(frame::pack_msg(frame::start_transfer_request()));
    EXPECT_EQ(command_of(answer()), hex_bytes("19 00"));
    for (const auto& packet : frame::stream_packets(frame::transfer_stream(upload.data(), upload.size(), 7)))
    {
        send(frame::pack_msg(packet));
        // Bytes 2 and 3 of a packet are its index and the packet count, which the acknowledgement
        // must echo.
        EXPECT_EQ(command_of(answer()), (Bytes{ 0x17, 0x00, packet[2], packet[3] }));
    }
    send(frame::pack_msg(frame::burn_request()));
    EXPECT_EQ(command_of(answer()), hex_bytes("15 00"));
    send(frame::pack_msg(frame::transfer_end()));
    EXPECT_EQ(command_of(answer()), hex_bytes("1B 00"));

    Bytes stored = upload;
    // Slot 7 fits into the low seven bits, so byte 2 is 7 and byte 3 is 0, whatever the uploaded
    // pattern had there.
    stored[2] = 7;
    stored[3] = 0;
    EXPECT_EQ(synth.image(7), stored);
    EXPECT_EQ(synth.stored_image(7), stored);
    EXPECT_TRUE(synth.violations().empty());
}
} // namespace
