// Patch transfers of the Vurarazevi SysEx processor, end to end against the synth emulator.
#include "SynthEmulatorFrames.h"

#include "app/UserFolders.h"
#include "derid/DeridPreset.h"
#include "midi/patches/Presets.h"
#include "support/DeridSynthRig.h"
#include "support/DeridTable.h"
#include "support/HexBytes.h"
#include "support/MessageLoop.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <future>

namespace
{
using tonvane_test::derid_frame;
using tonvane_test::DeridSynthRig;
using tonvane_test::hex_bytes;
using tonvane_test::SynthEmulator;
using Bytes = SynthEmulator::Bytes;
using Fault = SynthEmulator::Fault;
using Fault_Rule = SynthEmulator::FaultRule;

// The image as a fetch or an upload carries it for a slot: bytes 2 and 3 are patch and bank.
Bytes in_slot(Bytes image, int slot)
{
    // The image is taken by value, so the caller keeps its own bytes and can build expectations
    // for several slots from one pattern. Slot 200 gives byte 2 = 72 and byte 3 = 1; slot 1023
    // gives 127 and 7.
    image[2] = (uint8_t) (slot % 128);
    image[3] = (uint8_t) (slot / 128);
    return image;
}

// One call of on_fetch_completed, copied so that a test can look at it after the transfer has
// ended. A plain fetch reports slot -1 because its image goes to the temporary patch; a bulk fetch
// reports the slot it asked for.
struct Completion
{
    int slot;
    Bytes image;
    bool bulk;
};

// Base of the processor tests. The rig joins the program's side to the emulator, and the
// completion callback fills a list which the tests read through taken(). What the device sent
// accumulates over a whole test, so a second step in the same test has to compare with counts
// taken earlier.
class DeridSysexProcessorTest : public ::testing::Test
{
protected:
    DeridSysexProcessorTest()
    {
        // This counts on the rig's clock, not in real time, so a test ends a step by advancing the
        // clock.
        rig.sysex().step_time_out_ms = 1000;
        // The callback may run on another thread than the test body, hence the lock both here and
        // in taken().
        rig.sysex().on_fetch_completed = [this](int slot, const Bytes& image, bool bulk) {
            std::lock_guard<std::mutex> guard(mutex);
            completions.push_back({ slot, image, bulk });
        };
    }

    // Returns a copy made under the lock, so a test can poll it while a transfer is still running.
    // Two calls may see different lists.
    std::vector<Completion> taken()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return completions;
    }

    // Copies the bytes out, so an image read before a transfer can be compared with one read after
    // it.
    Bytes temporary_image()
    {
        auto* info = rig.sysex().get_sysex_info(1, 0);
        return Bytes(info->get_data(), info->get_data() + info->size);
    }

    // The SysEx messages the program sent to the synth, in order.
    std::vector<Bytes> sysex_sent() const
    {
        // Splits on the first byte: 0xF0 opens a SysEx message, and short_sent() takes the other
        // non-empty messages, such as control and program changes. Nothing is removed from the
        // device's record, so the result grows over the test.
        std::vector<Bytes> out;
        for (auto& m : rig.device->sent_bytes())
            if (!m.empty() && m[0] == 0xF0)
                out.push_back(m);
        return out;
    }

    std::vector<Bytes> short_sent() const
    {
        std::vector<Bytes> out;
        for (auto& m : rig.device->sent_bytes())
            if (!m.empty() && m[0] != 0xF0)
                out.push_back(m);
        return out;
    }

    /** Runs a blocking transfer on a thread of its own and steps the clock past a step's
        time-out only while nothing moves: the transfer waits on the clock, no message is on its
        way either side and every one was delivered. So a transfer that can still be answered is
        never cut short, however slow the machine, and one that cannot ends at its time-out. */
    bool run_on_the_clock(std::function<bool()> transfer)
    {
        // With automatic advance off, time passes only through the loop below. It is not switched
        // on again here, so later transfers of the same test that may have to time out go through
        // this method as well.
        rig.clock->set_auto_advance(false);
        auto result = std::async(std::launch::async, std::move(transfer));
        // The one millisecond is real time and only paces the polling; it does not count towards a
        // step's time-out.
        while (result.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
            if (nothing_moves())
                rig.clock->advance(juce::jmax(rig.sysex().step_time_out_ms, rig.sysex().burn_time_out_ms));
        return result.get();
    }

    // Tells whether only the clock can bring the transfer further. One look is not enough, because
    // a message may be between the emulator and the program at that moment, so the idle check is
    // made before and after a flush of the deliveries.
    bool nothing_moves()
    {
        // A thread waiting on the clock means that the transfer is blocked and not still computing
        // its next message; the emulator must also have nothing left to send or handle.
        const auto idle = [this] {
            return rig.clock->waiting_threads() > 0 && !rig.synth->moving();
        };
        if (!idle())
            return false;
        // The count is read before the flush. If the flush delivers something, the count rises and
        // the answer is no, since the transfer may now have a reply to act on and must not be
        // timed out.
        const int delivered = rig.devices.delivered_count();
        rig.devices.flush();
        return rig.devices.delivered_count() == delivered && idle();
    }

    DeridSynthRig rig;
    std::mutex mutex;
    std::vector<Completion> completions;
};

TEST_F(DeridSysexProcessorTest, FetchesOneSlotIntoTheTemporaryPatch)
{
    // Slot 200 is patch 72 of bank 1, so both the patch and the bank byte are non-zero and a
    // mix-up of the two would show.
    rig.synth->set_image(200, SynthEmulator::pattern_image(5, 3));

    ASSERT_TRUE(rig.sysex().fetch_and_wait(200, false));

    // The pattern was stored without regard to its slot, while the fetched image carries the slot
    // in bytes 2 and 3, so the expectation has to be rewritten with in_slot().
    const Bytes expected = in_slot(SynthEmulator::pattern_image(5, 3), 200);
    EXPECT_EQ(temporary_image(), expected);
    ASSERT_EQ(taken().size(), 1u);
    EXPECT_EQ(taken()[0].slot, -1);
    EXPECT_FALSE(taken()[0].bulk);
    EXPECT_EQ(taken()[0].image, expected);
    // A count left above zero would make the processor go on treating incoming frames as part of a
    // transfer.
    EXPECT_EQ(rig.sysex().pending.load(), 0);
    EXPECT_TRUE(rig.synth->violations().empty());

    // The request, the fetch and 21 acknowledgements, then the end, as worked out by hand.
    const auto sent = sysex_sent();
    // 1 start + 1 fetch + 21 acknowledgements + 1 end = 24. The synth's 22 packets get 21
    // acknowledgements, and the next message from the program is the end.
    ASSERT_EQ(sent.size(), 24u);
    EXPECT_EQ(sent[0], hex_bytes("F0 00 20 2B 00 6F 57 58 55 39 50 42 67 41 F7"));
    EXPECT_EQ(sent[1], derid_frame("V0/FMAQAAUg="));
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(sent[(size_t) i + 2], derid_frame(emulator_frames::acks_of_22[i])) << "ack " << i;
    EXPECT_EQ(sent[23], derid_frame("2xcLDhoA"));

    // The numbers in the log are decimal: 25 is command 0x19, the start answer, and 27 is 0x1B,
    // the completion. Bank 1 and patch 72 are slot 200 taken apart.
    const auto texts = rig.monitor_texts();
    for (auto* t : { "Start fetch (2b)", "Start fetch (packed) (15b)", "Raw: Start transfer (25)",
                     "Unpacked: Start transfer (25)", "Fetch patch bank: 1, patch: 72 (4b)", "Received 2790",
                     "End transfer (2b)", "Unpacked: Transfer completed (27)" })
        EXPECT_TRUE(texts.contains(t)) << t;
    for (auto& t : texts)
        EXPECT_FALSE(t.startsWith("Raw: Transfer packet")) << "packets are not shown one by one";
}

TEST_F(DeridSysexProcessorTest, FetchesABankIntoItsSlots)
{
    // Fetches are counted as a difference, so those the emulator has already seen do not matter.
    const int fetches = rig.synth->stats().fetches;
    // Slots 128 to 255 are the whole of bank 1. Each fetch is waited for before the next starts,
    // which is why the completions below can be checked by position.
    for (int slot = 128; slot < 256; ++slot)
        ASSERT_TRUE(rig.sysex().fetch_and_wait(slot, true)) << slot;

    const auto got = taken();
    ASSERT_EQ(got.size(), 128u);
    for (int i = 0; i < 128; ++i)
    {
        EXPECT_EQ(got[(size_t) i].slot, 128 + i);
        EXPECT_TRUE(got[(size_t) i].bulk);
        EXPECT_EQ(got[(size_t) i].image, rig.synth->image(128 + i)) << 128 + i;
    }
    EXPECT_EQ(rig.synth->stats().fetches - fetches, 128);
    EXPECT_TRUE(rig.synth->violations().empty());
}

TEST_F(DeridSysexProcessorTest, UploadsAndBurnsExactlyTheHandWorkedPackets)
{
    // Slot 1023 is patch 127 of bank 7, the last one of 1024, so both slot bytes carry their
    // highest value.
    const Bytes image = SynthEmulator::pattern_image(3, 11);
    EXPECT_TRUE(rig.engine().upload_synth(1023, image.data(), false, true));

    const auto sent = sysex_sent();
    ASSERT_EQ(sent.size(), 25u); // 18, 22 packets, 14, 1A
    EXPECT_EQ(sent[0], derid_frame("WXU9PBgA"));
    for (int i = 0; i < 22; ++i)
        EXPECT_EQ(sent[(size_t) i + 1], derid_frame(emulator_frames::upload_slot_1023[i])) << "packet " << i;
    EXPECT_EQ(sent[23], derid_frame("VTqIkBQA"));
    EXPECT_EQ(sent[24], derid_frame("2xcLDhoA"));

    // The emulator keeps what it was sent and what was burned apart. After a burn both hold the
    // image; the edit slot test shows the first changing alone.
    EXPECT_EQ(rig.synth->image(1023), in_slot(image, 1023));
    EXPECT_EQ(rig.synth->stored_image(1023), in_slot(image, 1023));
    EXPECT_EQ(rig.synth->stats().burns, 1);
    EXPECT_FALSE(rig.sysex().is_uploading()) << "knob moves are applied again after an upload";
    EXPECT_TRUE(rig.sysex().last_upload_ok());
    EXPECT_TRUE(rig.monitor_has("Upload 2790"));
    EXPECT_TRUE(rig.monitor_has("Send burn"));
    EXPECT_TRUE(rig.monitor_has("Burn complete"));
    EXPECT_TRUE(rig.synth->violations().empty());

    // The call succeeds although there is nothing to send. The total of 25 still includes the
    // upload above, so one more message would make it 26.
    EXPECT_TRUE(rig.engine().upload_synth(-1, image.data(), false, false));
    EXPECT_EQ(sysex_sent().size(), 25u) << "slot -1 sends nothing";
}

// Playing an image takes two steps: the image goes into the edit slot without a burn, then bank
// and program changes make the synth select that slot.
TEST_F(DeridSysexProcessorTest, PlaysAnImageThroughTheEditSlot)
{
    const Bytes image = SynthEmulator::pattern_image(7, 1);
    EXPECT_TRUE(rig.engine().send_synth(image.data()));

    // Without os_2.0 and an edit_patch setting the edit slot is 639: bank 4, program 127.
    EXPECT_EQ(rig.synth->image(639), in_slot(image, 639));
    // The stored copy still equals the emulator's own image for slot 639, so the patch that was
    // burned there has not been overwritten.
    EXPECT_EQ(rig.synth->stored_image(639), rig.synth->make_image(639)) << "not burned";
    const auto pcs = short_sent();
    // Two pairs of bank select (CC 32) and program change. The first selects bank 0, program 1,
    // which is slot 1; the second bank 4, program 127, which is 4 * 128 + 127 = 639.
    ASSERT_EQ(pcs.size(), 4u) << ::testing::PrintToString(pcs);
    EXPECT_EQ(pcs[0], hex_bytes("B0 20 00"));
    EXPECT_EQ(pcs[1], hex_bytes("C0 01"));
    EXPECT_EQ(pcs[2], hex_bytes("B0 20 04"));
    EXPECT_EQ(pcs[3], hex_bytes("C0 7F"));
    EXPECT_TRUE(rig.monitor_has("Send 2790"));
    EXPECT_TRUE(rig.monitor_has("Start send: 639 (2b)"));
    EXPECT_FALSE(rig.sysex().is_uploading());

    // An edit_patch setting takes the place of the default 639 and is seen at the next call, with
    // no restart of the engine.
    rig.state->set_setting("edit_patch", 1000, false);
    EXPECT_EQ(rig.sysex().get_edit_slot(), 1000);
}

//==============================================================================
// Faults of the synth's answers

/** A case's name with every character but letters and digits turned into '_'. */
template <typename Case> std::string case_name(const ::testing::TestParamInfo<Case>& info)
{
    // The test framework builds test names from this and does not accept spaces. Two cases of one
    // suite must still differ after the replacement, or their names would clash.
    std::string n = info.param.name;
    // The cast is needed because isalnum is undefined for negative values, which a plain char can
    // hold.
    for (auto& c : n)
        if (!std::isalnum((unsigned char) c))
            c = '_';
    return n;
}

// One way of spoiling the synth's side of a fetch: what happens to the message, which command it
// hits and, for packets, which of them.
struct FetchFault
{
    const char* name;
    Fault fault;
    int code;
    // -1 singles out no packet; it is used for the start and completion answers, which are not
    // numbered.
    int packet;
};

class FetchFaultTest : public DeridSysexProcessorTest, public ::testing::WithParamInterface<FetchFault>
{
};

TEST_P(FetchFaultTest, FailedFetchChangesNothingAndTheNextOneWorks)
{
    const auto f = GetParam();
    const Bytes before = temporary_image();
    // The last two values are the delay and how many times the rule applies. It is 2 because both
    // fetches below have to fail, each on its own.
    rig.synth->add_fault({ f.fault, f.code, f.packet, 0, 2 });
    auto& sysex = rig.sysex();

    // One bulk and one plain fetch, as their images go to different places: neither may report a
    // completion or touch the temporary patch.
    EXPECT_FALSE(run_on_the_clock([&sysex] { return sysex.fetch_and_wait(300, true); })) << f.name;
    EXPECT_FALSE(run_on_the_clock([&sysex] { return sysex.fetch_and_wait(301, false); })) << f.name;
    EXPECT_TRUE(taken().empty());
    EXPECT_EQ(temporary_image(), before);
    EXPECT_EQ(rig.sysex().pending.load(), 0);

    // A fresh transfer after the failed one completes with the right patch.
    rig.synth->clear_faults();
    // This also runs on the stepped clock, since the automatic advance was switched off by the
    // calls above.
    ASSERT_TRUE(run_on_the_clock([&sysex] { return sysex.fetch_and_wait(302, true); }));
    // Exactly one completion: nothing left over from slots 300 and 301 may arrive under the new
    // transfer.
    ASSERT_EQ(taken().size(), 1u);
    EXPECT_EQ(taken()[0].slot, 302);
    EXPECT_EQ(taken()[0].image, rig.synth->image(302));
}

// The codes follow a fetch from the synth's side: 0x19 answers the start, 0x16 carries a packet
// and 0x1B completes. Damaged packets of different kinds are listed apart because each has to be
// caught by another property: checksum, length, frame end or index.
INSTANTIATE_TEST_SUITE_P(Faults, FetchFaultTest,
                         ::testing::Values(FetchFault{ "dropped start", Fault::drop, 0x19, -1 },
                                           FetchFault{ "dropped packet", Fault::drop, 0x16, 3 },
                                           FetchFault{ "bad checksum", Fault::bad_checksum, 0x16, 5 },
                                           FetchFault{ "short packet", Fault::short_packet, 0x16, 21 },
                                           FetchFault{ "short middle packet", Fault::short_packet, 0x16, 7 },
                                           FetchFault{ "truncated frame", Fault::truncated, 0x16, 2 },
                                           FetchFault{ "wrong index", Fault::wrong_index, 0x16, 4 },
                                           FetchFault{ "dropped completion", Fault::drop, 0x1B, -1 }),
                         case_name<FetchFault>);

// One fault in the synth's answers to an upload, with the log text that must name the failed step.
struct UploadFault
{
    const char* name;
    Fault fault;
    int code;
    int times;
    const char* text;
    // Whether the last frame sent is the end of the transfer. It is false only when the start was
    // never answered, as no transfer was opened then; after a later failure the program still
    // closes the one it opened.
    bool sends_end;
};

class UploadFaultTest : public DeridSysexProcessorTest, public ::testing::WithParamInterface<UploadFault>
{
};

TEST_P(UploadFaultTest, FailedUploadIsReportedWithItsText)
{
    const auto f = GetParam();
    // Packet -1 lets the rule hit the first matching answer, so a lost acknowledgement is reported
    // as packet 1/22.
    rig.synth->add_fault({ f.fault, f.code, -1, 0, f.times });

    // The lambda below holds the event and the image by reference. That works because
    // run_on_the_clock() returns only after the transfer's thread has finished.
    juce::WaitableEvent done;
    const Bytes image = SynthEmulator::pattern_image(2, 9);
    auto& sysex = rig.sysex();
    EXPECT_FALSE(run_on_the_clock(
        [&sysex, &image, &done] { return sysex.upload_sysex_buf(1, 0, false, 5, -1, image, false, &done, true, true); }));
    // A wait of 0 does not block, so the event must already be set when the upload returns. A
    // caller waiting on it would otherwise hang after a failure.
    EXPECT_TRUE(done.wait(0)) << "the caller's event is signalled in every case";
    EXPECT_FALSE(rig.sysex().last_upload_ok());
    EXPECT_TRUE(rig.monitor_has(f.text)) << rig.monitor_texts().joinIntoString(" | ").toStdString();
    EXPECT_FALSE(rig.sysex().is_uploading());

    const auto sent = sysex_sent();
    // Only the last frame is compared, which covers both outcomes: the end frame is there when a
    // transfer was opened, and some other frame is last when it was not.
    EXPECT_EQ(sent.back() == derid_frame("2xcLDhoA"), f.sends_end);

    // The next upload is not confused by a late answer to the failed one.
    rig.synth->clear_faults();
    auto& engine = rig.engine();
    EXPECT_TRUE(run_on_the_clock([&engine, &image] { return engine.upload_synth(6, image.data(), false, false); }));
    EXPECT_EQ(rig.synth->image(6), in_slot(image, 6));
}

// 0x19 answers the start, 0x17 acknowledges a packet, 0x15 answers the burn and 0x1B the end. The
// five cases thus fail at successive steps, with the acknowledgement failing both by loss and by a
// bad checksum.
INSTANTIATE_TEST_SUITE_P(
    Faults, UploadFaultTest,
    ::testing::Values(UploadFault{ "no start", Fault::drop, 0x19, 1, "Start send fail", false },
                      UploadFault{ "lost ack", Fault::drop, 0x17, 1, "Send patch packet 1/22 fail", true },
                      UploadFault{ "corrupt ack", Fault::bad_checksum, 0x17, 1, "Send patch packet 1/22 fail",
                                   true },
                      UploadFault{ "no burn answer", Fault::drop, 0x15, 1, "Burn fail", true },
                      UploadFault{ "no end answer", Fault::drop, 0x1B, 1, "End transfer fail", true }),
    case_name<UploadFault>);

TEST_F(DeridSysexProcessorTest, LateAnswerToAnEarlierStepIsNotKeptForTheNextOne)
{
    // Answers that come while an upload is under way but no step waits for them.
    rig.sysex().uploading = true;
    for (auto* text : { "miYQFxsA", "GEQmJRkA", "FAuTiRUA" }) // 1B 00, 19 00, 15 00
    {
        const Bytes frame = derid_frame(text);
        // handle_frame() takes the bytes between F0 and F7: the pointer skips the first byte and
        // the length leaves out both.
        rig.sysex().handle_frame(0, frame.data() + 1, (int) frame.size() - 2, false);
        // If the event stayed set, the next upload's first wait would end at once on this old
        // answer, and the program would run ahead of the synth.
        EXPECT_FALSE(rig.sysex().reply_event.wait(0)) << text;
    }
    rig.sysex().uploading = false;

    const Bytes image = SynthEmulator::pattern_image(4, 1);
    EXPECT_TRUE(rig.engine().upload_synth(8, image.data(), false, false));
    EXPECT_EQ(rig.synth->image(8), in_slot(image, 8));
    EXPECT_TRUE(rig.synth->violations().empty());
}

TEST_F(DeridSysexProcessorTest, StrayFramesAreLoggedOrIgnoredAndChangeNothing)
{
    const Bytes before = temporary_image();
    // Taken before the first stray frame, so the wait below is for exactly these three deliveries,
    // whether the processor accepts them or not.
    const int before_messages = rig.devices.delivered_count();
    rig.synth->send_stray_command(hex_bytes("1B 00"));
    // Differs from a valid frame in the maker's last byte, 2C in place of 2B.
    rig.synth->send_stray(hex_bytes("F0 00 20 2C 00 6F 57 58 55 39 50 42 67 41 F7")); // another header
    rig.synth->send_stray(hex_bytes("F0 00 20 2B 00 6F 57 58 55 39 50 42 67 42 F7")); // bad checksum
    ASSERT_TRUE(tonvane_test::run_messages_until(
        [&] { return rig.devices.delivered_count() >= before_messages + 3; }));
    // Checking that nothing happened means something only once every delivery has been worked off.
    rig.devices.flush();

    const auto texts = rig.monitor_texts();
    int failed = 0;
    // Counts exact matches. The valid 1B 00 gives one "Failed"; a second would mean that a frame
    // with a wrong header or checksum got through.
    for (auto& t : texts)
        failed += t == "Failed" ? 1 : 0;
    EXPECT_EQ(failed, 1) << "only the valid frame is logged";
    EXPECT_TRUE(taken().empty());
    EXPECT_EQ(temporary_image(), before);
    EXPECT_TRUE(sysex_sent().empty()) << ::testing::PrintToString(sysex_sent());
}

//==============================================================================
// Program changes from the synth

struct FakePatchList : nep_tv::Derid::Patch_Store_Link
{
    // 1024 slots are 8 banks of 128, the limit that the test with bank 9 goes past.
    int get_patch_count() const override { return 1024; }
    int get_current_patch() const override { return current; }
    void program_selected(int slot) override
    {
        selected.push_back(slot);
        // Once false it stays false, so a single call from another thread is still seen at the end
        // of the test.
        thread_ok = thread_ok && juce::MessageManager::getInstance()->isThisTheMessageThread();
    }
    void load_into_editor(int slot) override { loaded.push_back(slot); }

    int current = 0;
    std::vector<int> selected;
    std::vector<int> loaded;
    bool thread_ok = true;
};

TEST_F(DeridSysexProcessorTest, FollowsAProgramChangeOnTheMessageThreadAndFetchesIt)
{
    FakePatchList list;
    rig.engine().set_patch_link(&list);
    // Two switches are involved: track_pc makes the engine follow the synth's program changes, and
    // track_pc_refresh makes it fetch the selected patch afterwards.
    rig.engine().get_settings().track_pc = true;
    rig.state->set_setting("track_pc_refresh", 1, false);

    rig.synth->select_program_on_panel(389); // CC 32 = 3, program change 5
    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return !list.selected.empty(); }));
    EXPECT_EQ(list.selected, std::vector<int>{ 389 });
    EXPECT_TRUE(list.thread_ok);
    EXPECT_EQ(rig.engine().get_pc_index(), 389);
    // The selection is reported first and the fetch comes later on the clock, so nothing has been
    // sent at this point.
    EXPECT_TRUE(sysex_sent().empty()) << ::testing::PrintToString(sysex_sent());

    // Moves the clock past the delay between a program change and its fetch. The image then lands
    // in the temporary patch, which is why the completion has slot -1.
    rig.clock->advance(200);
    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return !taken().empty(); }));
    EXPECT_EQ(taken()[0].slot, -1);
    EXPECT_EQ(taken()[0].image, rig.synth->image(389));
    EXPECT_EQ(temporary_image(), rig.synth->image(389));
}

TEST_F(DeridSysexProcessorTest, TwoQuickProgramChangesFetchOnlyTheLast)
{
    FakePatchList list;
    rig.engine().set_patch_link(&list);
    rig.engine().get_settings().track_pc = true;
    rig.state->set_setting("track_pc_refresh", 1, false);

    const int fetches = rig.synth->stats().fetches;
    rig.synth->select_program_on_panel(10);
    // The first change must have reached the list before the clock moves; otherwise the 100 ms
    // would pass before its delay had begun.
    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return list.selected.size() == 1; }));
    // 100 ms is too short for the first fetch to go out. The second change then takes its place,
    // so the 200 ms below bring slot 20 and not slot 10.
    rig.clock->advance(100);
    rig.synth->select_program_on_panel(20);
    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return list.selected.size() == 2; }));
    rig.clock->advance(200);
    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return !taken().empty(); }));
    // Gives a second completion the chance to arrive, so that the count of one below is a real
    // check.
    tonvane_test::drain_messages();
    ASSERT_EQ(taken().size(), 1u);
    EXPECT_EQ(taken()[0].image, rig.synth->image(20));
    EXPECT_EQ(rig.synth->stats().fetches - fetches, 1);
}

// Messages go straight into handle_pc(), without the synth. There are two reasons to ignore a
// change here: the slot is out of range, 9 * 128 + 0 = 1152 against 1024, or act is false, as for
// slot 1 * 128 + 3 = 131.
TEST_F(DeridSysexProcessorTest, ProgramChangePastThePatchSetIsIgnored)
{
    FakePatchList list;
    rig.engine().set_patch_link(&list);
    rig.engine().handle_pc(juce::MidiMessage::controllerEvent(1, 32, 9), false);
    EXPECT_EQ(rig.engine().get_pc_bank(), 9) << "CC 32 is taken whatever act says";
    rig.engine().handle_pc(juce::MidiMessage::programChange(1, 0), true); // slot 1152
    rig.engine().handle_pc(juce::MidiMessage::controllerEvent(1, 32, 1), true);
    rig.engine().handle_pc(juce::MidiMessage::programChange(1, 3), false);
    tonvane_test::drain_messages();
    EXPECT_TRUE(list.selected.empty());
    // The index is unchanged by either message, so a refused program change leaves no trace beyond
    // the bank.
    EXPECT_EQ(rig.engine().get_pc_index(), 0);
}
} // namespace

namespace
{
// A frame as handle_frame receives it: the bytes after F0, and their count before F7.
struct Frame_Body
{
    // Drops F0 but keeps F7 in the buffer; length() then leaves it out. A frame of 15 bytes is
    // held as 14 and reported as 13. The frame must not be empty.
    explicit Frame_Body(const Bytes& frame) : bytes(frame.begin() + 1, frame.end()) {}
    const uint8_t* data() const { return bytes.data(); }
    int length() const { return (int) bytes.size() - 1; }
    Bytes bytes;
};

TEST_F(DeridSysexProcessorTest, WithRoutingOnlyTheRoutingPortIsActedOn)
{
    rig.state->set_setting("enable_midi_routing", 1, false);
    // Pretends that one transfer is open, so the start answer would be acted on if it came from
    // the right port.
    rig.sysex().pending = 1;
    const Frame_Body start(derid_frame("GEQmJRkA")); // 19 00

    // With routing on, a frame from port 0 is unpacked and logged but answered with nothing; the
    // same frame from port 5 further down brings the fetch request.
    const auto routed = rig.sysex().handle_frame(0, start.data(), start.length(), false);
    EXPECT_FALSE(routed.handled);
    EXPECT_FALSE(routed.passed_on);
    EXPECT_TRUE(sysex_sent().empty());
    auto texts = rig.monitor_texts();
    EXPECT_TRUE(texts.contains("Raw: Start transfer (25)"));
    EXPECT_TRUE(texts.contains("Unpacked: Start transfer (25)"));
    EXPECT_TRUE(texts.contains("Route type: 25"));

    // The last two bytes are the part and the total: 02 and 0x16, which is 22, are logged as 2/22.
    const Frame_Body ack(SynthEmulator::make_frame(hex_bytes("17 00 02 16")));
    rig.sysex().handle_frame(0, ack.data(), ack.length(), false);
    EXPECT_TRUE(rig.monitor_has("Route part: 2/22"));

    const auto acted = rig.sysex().handle_frame(5, start.data(), start.length(), false);
    EXPECT_TRUE(acted.handled);
    ASSERT_EQ(sysex_sent().size(), 1u);
    EXPECT_EQ(sysex_sent()[0], derid_frame("tLfZUQQAAAA=")); // 04 00 00 00
    // No completion arrives to bring the count down, so the test puts it back itself.
    rig.sysex().pending = 0;
}

TEST_F(DeridSysexProcessorTest, FramesFromOtherPortsOrOfAnotherMakerAreIgnored)
{
    rig.sysex().pending = 1;
    const Frame_Body start(derid_frame("GEQmJRkA"));
    // Routing is off here. Even with a transfer pending, a valid start answer from these ports is
    // dropped.
    for (int port : { 1, 2, 6 })
    {
        const auto r = rig.sysex().handle_frame(port, start.data(), start.length(), false);
        EXPECT_FALSE(r.handled || r.passed_on) << port;
    }
    Frame_Body other(derid_frame("GEQmJRkA"));
    // Index 2 is the maker's third byte, since F0 has already been taken off. The log stays empty,
    // so the header is checked before anything is written to it.
    other.bytes[2] = 0x2C;
    const auto r = rig.sysex().handle_frame(0, other.data(), other.length(), false);
    EXPECT_FALSE(r.handled || r.passed_on);
    EXPECT_TRUE(rig.monitor_texts().isEmpty());
    EXPECT_TRUE(sysex_sent().empty());
    rig.sysex().pending = 0;
}
} // namespace

namespace
{
TEST_F(DeridSysexProcessorTest, LogsTheEditSlotAndWritesDebugFilesWhenAsked)
{
    EXPECT_TRUE(rig.engine().init_synth());
    EXPECT_TRUE(rig.monitor_has("Edit patch: 639"));

    // With this flag one send_synth() call writes both files, one for the upload and one for the
    // send.
    rig.sysex().save_transfers = true;
    const Bytes image = SynthEmulator::pattern_image(6, 2);
    EXPECT_TRUE(rig.engine().send_synth(image.data()));
    const auto docs = nep_app::UserFolders::documents();
    for (auto* name : { "patch_upload.syx", "patch_send.syx" })
    {
        juce::MemoryBlock block;
        ASSERT_TRUE(docs.getChildFile(name).loadFileAsData(block)) << name;
        // Compared with the plain image and not with in_slot(image, 639): the files hold the image
        // as it was handed over, before the slot is written into bytes 2 and 3.
        EXPECT_EQ(Bytes((const uint8_t*) block.getData(), (const uint8_t*) block.getData() + block.getSize()),
                  image)
            << name;
    }
}
} // namespace

namespace
{
// A frame with command 21 needs no packets after it: the whole body, command included, is kept in
// last_received, and the program answers with the end of the transfer at once. It does not count
// as a patch image.
TEST_F(DeridSysexProcessorTest, MultiStructureIsKeptWholeAndClosed)
{
    rig.sysex().pending = 1;
    const Bytes frame = SynthEmulator::make_frame(hex_bytes("21 00 05 06"));
    const auto r = rig.sysex().handle_frame(0, frame.data() + 1, (int) frame.size() - 2, false);
    EXPECT_TRUE(r.handled);
    EXPECT_FALSE(r.image_received);
    EXPECT_EQ(rig.sysex().last_received, hex_bytes("21 00 05 06"));
    ASSERT_EQ(sysex_sent().size(), 1u);
    EXPECT_EQ(sysex_sent()[0], derid_frame("2xcLDhoA"));
    EXPECT_TRUE(rig.monitor_has("End transfer: Received 4 (2b)"));
    rig.sysex().pending = 0;
}
} // namespace

namespace
{
/** The synth rig with the edition's table and a store of edition patches attached. */
struct Store_Rig
{
    Store_Rig()
    {
        rig.sysex().step_time_out_ms = 1000;
        // The parameters are attached and registered before the first Preset is made, and the
        // store is handed to the engine last, when its patches are complete.
        rig.engine().set_parameters(&table.params, &table.params);
        rig.sysex().copy_registration(table.params);
        rig.sysex().set_fixed_data();
        store = std::make_unique<nep_midi::Presets>("DeridPatches", "Patch", "Patches", 1024, 1, 8, -1);
        // The temporary patches have index -1, the same value a plain fetch reports as its slot.
        store->set_temp_preset(0, new nep_tv::Derid::Preset(&rig.engine(), -1, "Temp Patch 1"));
        store->set_temp_preset(1, new nep_tv::Derid::Preset(&rig.engine(), -1, "Temp Patch 2"));
        // Only slots 0 to 7 exist in the store. The tests below use higher numbers such as 200 and
        // 300 for the synth's slots alone.
        for (int i = 0; i < 8; ++i)
            store->add(new nep_tv::Derid::Preset(&rig.engine(), i, "Init"), true);
        rig.engine().set_presets(store.get());
    }
    ~Store_Rig()
    {
        // This body runs before the members are destroyed. The store and the table go before the
        // rig, so the engine would otherwise be left with pointers to both while it shuts down.
        rig.engine().set_presets(nullptr);
        rig.engine().set_parameters(nullptr, nullptr);
    }

    /** The image of a patch named `name` with the category `category`. */
    Bytes image_of(const juce::String& name, int category)
    {
        nep_tv::Derid::Preset patch(&rig.engine(), 0, name);
        patch.set_defaults(name, false, false, false, -1, -1);
        patch.set_val("/patch/category", category, true);
        // Fills the buffer from the values set above, so it has to come after set_val() and before
        // the buffer is read.
        patch.to_sysex(false, false);
        const auto* d = patch.get_sysex_buf().get_data();
        // Copied because the buffer belongs to the local patch. Bytes 2 and 3 do not name the slot
        // a test will use, so tests that compare whole images take those two over first.
        return { d, d + 2786 };
    }

    // Declared first and so destroyed last: the patches in the store were made with a pointer to
    // its engine.
    DeridSynthRig rig;
    tonvane_test::Derid_Table table;
    std::unique_ptr<nep_midi::Presets> store;
};
} // namespace

TEST(DeridSysexProcessorStore, FetchedImagesBecomeThePatchesValues)
{
    Store_Rig s;
    s.rig.synth->set_image(200, s.image_of("Fetched", 7));
    s.rig.synth->set_image(3, s.image_of("Bulk Three", 9));

    // A single fetch lands in the temporary patch, and the editor takes it.
    ASSERT_TRUE(s.rig.sysex().fetch_and_wait(200, false));
    auto* temp = s.store->get_temp_preset(0);
    EXPECT_EQ(temp->get_name(), "Fetched");
    EXPECT_EQ(temp->get_val("/patch/category", -1, {}), 7);
    EXPECT_EQ(temp->get_sysex_buf().get_data()[2], 72); // patch 72 of bank 1
    // The value is read from the table as well as from the patch, which shows that the fetch also
    // reached the editor's live parameters.
    EXPECT_EQ(s.table.get("/patch/category")->val.load(), 7);

    // A bulk fetch lands in the fetched slot.
    ASSERT_TRUE(s.rig.sysex().fetch_and_wait(3, true));
    auto* slot = s.store->get(3, false, false, false);
    EXPECT_EQ(slot->get_name(), "Bulk Three");
    EXPECT_EQ(slot->get_val("/patch/category", -1, {}), 9);
    // The neighbour keeps its name, so the image went to the asked slot only.
    EXPECT_EQ(s.store->get(2, false, false, false)->get_name(), "Init");
}

TEST(DeridSysexProcessorStore, FetchedNameFieldIsReadByteByByte)
{
    // Overlong UTF-8 in the name field: decoded as UTF-8 it would size the name wrongly.
    const Bytes hostile { 0xF0, 0x80, 0x80, 0xBB, 0xF0, 0x80, 0x80, 0xBB, 0xF0, 0x80, 0x80, 0xBB,
                          0xF0, 0x80, 0x80, 0xBB, 0x5A };
    Store_Rig s;
    // One slot for each path: 200 is fetched into the temporary patch and 4 in bulk into the
    // store.
    for (int slot : { 200, 4 })
    {
        auto image = s.image_of("Plain", 3);
        // The name field starts at byte 5 of the image. The 17 bytes replace "Plain" and what
        // follows it in the field.
        std::copy(hostile.begin(), hostile.end(), image.begin() + 5);
        s.rig.synth->set_image(slot, image);
    }

    ASSERT_TRUE(s.rig.sysex().fetch_and_wait(200, false));
    // Each of the 16 bytes above 7F becomes one question mark and 5A stays Z, so 17 bytes give 17
    // characters. The category read further down shows that the values after the name are still
    // found in their place.
    EXPECT_EQ(s.store->get_temp_preset(0)->get_name(), "????????????????Z");
    ASSERT_TRUE(s.rig.sysex().fetch_and_wait(4, true));
    EXPECT_EQ(s.store->get(4, false, false, false)->get_name(), "????????????????Z");
    EXPECT_EQ(s.store->get(4, false, false, false)->get_val("/patch/category", -1, {}), 3);
}

TEST(DeridSysexProcessorStore, UploadWithoutAnImageSendsTheSlotsPatch)
{
    Store_Rig s;
    auto* patch = s.store->get(5, false, false, false);
    patch->set_name("Stored Five", false);
    patch->set_val("/patch/category", 4, true);
    // Built from a separate patch with the same name and category, so the expectation does not
    // depend on the state of the stored one.
    const auto expected = s.image_of("Stored Five", 4);

    // With an empty image the processor builds one from patch 5 of the store and sends it to slot
    // 300 of the synth. Source and target differ, so a mix-up would leave the wrong image in 300.
    EXPECT_TRUE(s.rig.sysex().upload_sysex_buf(1, 0, true, 5, 300, {}, false, nullptr, false, false));
    auto got = s.rig.synth->image(300);
    got[2] = expected[2]; // the transfer writes the target slot into bytes 2 and 3
    got[3] = expected[3];
    EXPECT_EQ(got, expected);
}

TEST(DeridSysexProcessorStore, LoadingAPatchWithSendPlaysItsImage)
{
    Store_Rig s;
    auto* patch = s.store->get(1, false, false, false);
    patch->set_name("Played", false);
    const auto expected = s.image_of("Played", 0);

    // The last argument asks for the patch to be sent. The result is false without it and true
    // when a send was started, not when it has finished.
    EXPECT_FALSE(s.table.params.load(*patch, 1, 0, false));
    EXPECT_TRUE(s.table.params.load(*patch, 1, 0, true));
    // On the engine's send thread.
    EXPECT_TRUE(tonvane_test::run_messages_until([&s] { return !s.rig.engine().is_sending(); }));
    auto got = s.rig.synth->image(639); // the edit slot without firmware 2 in the engine's state
    got[2] = expected[2];
    got[3] = expected[3];
    EXPECT_EQ(got, expected);
}

TEST_F(DeridSysexProcessorTest, TwoFetchesAtOnceBringOnePatchAndEnd)
{
    // Two plain fetches at once (the start-up asks twice): one patch, no step out of turn, and
    // nothing left waiting that would keep the processor screening frames as a transfer. The
    // synth holds one answer until the second is asked. Once the synth has answered, the second
    // waits for the first; before that the first may have gone nowhere, so it is asked again,
    // and the second start answer asks for no second stream.
    struct
    {
        const char* what;
        // The rule holds one matching answer back for 50 ms of the rig's clock, and the advance of
        // 50 below releases it.
        Fault_Rule held;
        uint8_t answered_before; // the command from the program that shows the synth answered
        int starts;
    } cases[] = {
        { "before the start answer", { Fault::delay, 0x19, -1, 50, 1 }, 0x18, 2 },
        { "in the middle of the packets", { Fault::delay, 0x16, 3, 50, 1 }, 0x17, 1 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The cases share one rig, so the fetches of the one before must be closed before counting
        // starts.
        ASSERT_TRUE(tonvane_test::run_messages_until([&] { return rig.sysex().pending.load() == 0; }));
        const size_t before = rig.synth->commands_from_host().size();
        const size_t taken_before = taken().size();
        rig.synth->add_fault(c.held);
        rig.sysex().fetch_sysex_buf(1, 0, false, -1, nullptr);
        ASSERT_TRUE(tonvane_test::run_messages_until([&] {
            const auto commands = rig.synth->commands_from_host();
            // The size is checked first, so that back() is a command of this case and not the last
            // one of the case before, and is not read from an empty list.
            return commands.size() > before && commands.back()[0] == c.answered_before;
        }));
        rig.sysex().fetch_sysex_buf(1, 0, false, -1, nullptr);
        // Comes after the second fetch has been asked for, so the two overlap for certain.
        rig.clock->advance(50);
        ASSERT_TRUE(tonvane_test::run_messages_until([&] { return taken().size() > taken_before; }));
        EXPECT_TRUE(tonvane_test::run_messages_until([&] { return rig.sysex().pending.load() == 0; }, 2000));
        EXPECT_EQ(taken().size(), taken_before + 1);
        EXPECT_TRUE(rig.synth->violations().empty());
        int starts = 0, requests = 0;
        const auto commands = rig.synth->commands_from_host();
        for (size_t i = before; i < commands.size(); ++i)
        {
            // In the first case both fetches send a start, 0x18, but only one of the answers leads
            // to a request, 0x04. In the second case the later fetch sends neither.
            starts += commands[i][0] == 0x18 ? 1 : 0;
            requests += commands[i][0] == 0x04 ? 1 : 0;
        }
        EXPECT_EQ(starts, c.starts);
        EXPECT_EQ(requests, 1);
    }
}

TEST_F(DeridSysexProcessorTest, AFetchWhoseSynthFellSilentIsReplacedByTheNextOne)
{
    // The synth loses the first start request's answer; a step later a new fetch asks again and
    // gets the patch.
    rig.synth->add_fault({ Fault::drop, 0x19, -1, 0, 1 });
    rig.synth->set_image(0, SynthEmulator::pattern_image(3, 1));
    rig.sysex().fetch_sysex_buf(1, 0, false, -1, nullptr);
    // The first start must have reached the synth and used up the fault before the clock moves;
    // otherwise the second fetch could be the one that loses its answer.
    ASSERT_TRUE(rig.synth->wait_for_messages(1));
    // A whole step passes without an answer. From then on the new fetch takes over instead of
    // waiting for the silent one.
    rig.clock->advance(rig.sysex().step_time_out_ms);
    rig.sysex().fetch_sysex_buf(1, 0, false, -1, nullptr);
    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return !taken().empty(); }));
    EXPECT_EQ(taken()[0].image, in_slot(SynthEmulator::pattern_image(3, 1), 0));
    // Both fetches must be off the count, including the one that was never answered.
    EXPECT_TRUE(tonvane_test::run_messages_until([&] { return rig.sysex().pending.load() == 0; }, 2000));
}
