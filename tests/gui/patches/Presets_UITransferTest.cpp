// The patch panel's fetch, upload and initialise chains against the synth emulator behind a
// fake MIDI device, on the stepped clock, with the dialogs scripted.
#include "gui/patches/BulkPresetTask.h"
#include "gui/patches/Presets_UI.h"

#include "app/AppState.h"
#include "app/UserFolders.h"
#include "derid/DeridApp.h"
#include "derid/DeridMIDIProcessor.h"
#include "gui/main/MainGUI_Base.h"
#include "midi/engine/MIDIPort.h"
#include "midi/patches/Preset.h"
#include "midi/patches/Presets.h"
#include "support/DeridAppStart.h"
#include "support/FakeMIDIDevices.h"
#include "support/ManualClock.h"
#include "support/MenuItems.h"
#include "support/MessageLoop.h"
#include "support/PresetsTransferRig.h"
#include "support/ScriptedDialogs.h"
#include "support/SynthEmulator.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>

using nep_gui::BulkPresetTask;
using nep_gui::Presets_UI;
using tonvane_test::ScriptedDialogs;
using tonvane_test::SynthEmulator;
namespace code = nep_tv::Derid::frame::code;

namespace
{
/** The application with the emulator behind its default port, a window and a bound panel. */
struct Transfer_Rig : tonvane_test::Presets_Transfer_Rig
{
    // The steps run in this order for a reason. The fetches that start-up begins must drain before
    // settings change, and the bound panel must settle before a test starts, so that counters and
    // sent messages read later belong to the test itself.
    Transfer_Rig()
    {
        auto& sysex = engine().get_sysex();
        tonvane_test::require(tonvane_test::run_messages_until([&sysex] { return sysex.pending.load() == 0; }),
                              "the start-up's fetches");

        // With no pause between patches, runs of 128 or 1024 slots do not have to step the clock
        // between one patch and the next.
        state().set_setting(BulkPresetTask::fetch_interval_setting, 0, false);
        state().set_setting(BulkPresetTask::upload_interval_setting, 0, false);
        state().set_setting("show_sub_panel", false, false);
        // True means the one-time upload notice has already been shown. Left false, the notice
        // would open first and take the scripted answer that a test queued for the upload
        // question.
        state().set_setting(Presets_UI::upload_notice_setting, true, false);

        open_window();
        bind({});
        tonvane_test::require(settle(), "the start-up's fetches");
    }

    // The options arrive by value, so forcing the burn offer here leaves the caller's copy alone.
    // It also fixes the button indexes of the upload question: 0 uploads, 1 uploads and burns, 2
    // cancels.
    void bind(Presets_UI::Options o)
    {
        o.offer_burn = true;
        panel->set_presets(nullptr, true, store(), 0, o);
    }

    nep_midi::Presets* store() { return app->get_presets(); }

    // Reads the name from the store and not from the panel, so it shows what a task has really
    // written to the slot.
    juce::String slot_name(int slot) { return store()->get(slot, false, true, false)->get_name(false, true); }

    /** Marks every slot of the store with a name of its own. */
    void name_slots(int first, int count, const juce::String& prefix)
    {
        // The number in the name is the absolute slot, not the position in the range:
        // name_slots(120, 144, "Mine ") gives "Mine 120" to "Mine 263", which covers bank 1 (128
        // to 255) and eight slots on either side.
        for (int i = first; i < first + count; ++i)
            store()->get(i, false, true, false)->set_name(prefix + juce::String(i), false);
    }
};

using tonvane_test::image_holds;

/** Whether a file the application saved under the home holds the patch name `name`. */
bool saved_somewhere(const juce::String& name)
{
    const auto root = tonvane_test::TestHome::current()->folder();
    // The search goes through subfolders and includes the surrounding quotes, so that "Slot 12" in
    // a file does not count as a hit for "Slot 1".
    for (const auto& f : root.findChildFiles(juce::File::findFiles, true, "*.xml"))
        if (f.loadFileAsString().contains("\"" + name + "\""))
            return true;
    return false;
}
} // namespace

//==============================================================================================
// The bulk task on its own

TEST(BulkPresetTask, TuningRequestIsBuiltPerCallAndLeavesTheTemplateAlone)
{
    // The sixth byte is the slot plus one, cut to seven bits because a SysEx data byte must stay
    // below 0x80. Slot 126 gives 0x7F, while slot 255 gives 256, whose low seven bits are 0x00.
    struct
    {
        int slot;
        BulkPresetTask::Bytes request;
    } cases[] = {
        { 0, { 0xF0, 0x7E, 0x00, 0x08, 0x00, 0x01, 0xF7 } },
        { 126, { 0xF0, 0x7E, 0x00, 0x08, 0x00, 0x7F, 0xF7 } },
        { 255, { 0xF0, 0x7E, 0x00, 0x08, 0x00, 0x00, 0xF7 } },
    };
    for (auto& c : cases)
        EXPECT_EQ(BulkPresetTask::tuning_request(c.slot), c.request) << c.slot;
    // Had the calls above written into the shared template, this byte would now hold the 0x00 of
    // the last case.
    EXPECT_EQ(nep_midi::Sysex_Processor::FETCH_TUNING[5], 0xFF);
}

TEST(BulkPresetTask, SysexDumpsSplitIntoWholeMessagesOrAreRefused)
{
    using Bytes = BulkPresetTask::Bytes;
    // A dump is accepted as a whole or not at all: it must start with F0, close each message with
    // F7, carry no status byte in between and leave nothing over.
    struct
    {
        const char* what;
        Bytes dump;
        bool ok;
        std::vector<Bytes> messages;
    } cases[] = {
        { "two messages",
          { 0xF0, 0x01, 0x02, 0xF7, 0xF0, 0x7F, 0xF7 },
          true,
          { { 0xF0, 0x01, 0x02, 0xF7 }, { 0xF0, 0x7F, 0xF7 } } },
        { "empty message", { 0xF0, 0xF7 }, true, { { 0xF0, 0xF7 } } },
        { "nothing", {}, false, {} },
        { "bytes after the last F7", { 0xF0, 0x01, 0xF7, 0x05 }, false, {} },
        { "unfinished", { 0xF0, 0x01, 0x02 }, false, {} },
        { "status byte inside", { 0xF0, 0x01, 0x90, 0xF7 }, false, {} },
        { "not starting with F0", { 0x01, 0xF0, 0xF7 }, false, {} },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<Bytes> messages;
        juce::String error;
        EXPECT_EQ(BulkPresetTask::split_sysex_dump(c.dump.data(), c.dump.size(), messages, error), c.ok);
        // A refusal hands back no messages, even when some were complete: F0 01 F7 05 starts with
        // a whole message, yet the list must stay empty.
        EXPECT_EQ(messages, c.messages);
        // The error text is the second signal of the outcome, set on each refusal and left empty
        // on success.
        EXPECT_EQ(error.isEmpty(), c.ok);
    }

    // Two bytes over the limit, but correctly framed by F0 and F7 with valid data bytes between,
    // so size is the one possible ground for refusal.
    Bytes huge((size_t) nep_midi::Sysex_Processor::max_file_bytes + 2, 0x00);
    huge.front() = 0xF0;
    huge.back() = 0xF7;
    juce::String error;
    EXPECT_EQ(BulkPresetTask::make_sysex_dump(nullptr, "Restore", huge, error), nullptr);
    EXPECT_TRUE(error.contains("larger"));
}

TEST(BulkPresetTask, PausesFromTheSettingsAreClamped)
{
    // The allowed range is 0 to 5000: values outside it move to the nearer end and values inside
    // pass through unchanged.
    EXPECT_EQ(BulkPresetTask::clamp_pause(-20), 0);
    EXPECT_EQ(BulkPresetTask::clamp_pause(250), 250);
    EXPECT_EQ(BulkPresetTask::clamp_pause(1000000), 5000);
}

TEST(BulkPresetTask, DumpReplaySendsEveryMessageInOrder)
{
    Transfer_Rig r;
    juce::String error;
    auto* task = BulkPresetTask::make_sysex_dump(
        r.panel.get(), "Restore", BulkPresetTask::Bytes{ 0xF0, 0x43, 0x01, 0xF7, 0xF0, 0x43, 0x02, 0xF7 },
        error);
    ASSERT_NE(task, nullptr);
    bool result = false;
    // The callback writes to a local by reference, so the task has to finish before this test
    // returns.
    task->completion_fn = [&result](bool ok, BulkPresetTask::Cmd) { result = ok; };
    // Forgets what start-up sent, so the list below starts with the replay.
    r.device.clear_sent();
    ASSERT_TRUE(BulkPresetTask::launch(task));
    ASSERT_TRUE(r.finish_tasks());
    EXPECT_TRUE(result);
    std::vector<std::vector<juce::uint8>> sent;
    // Other SysEx may pass through the same device, so messages are picked by their second byte.
    // The isSysEx test comes first and keeps shorter messages from being read at that index.
    for (auto& m : r.device.sent())
        if (m.isSysEx() && m.getRawData()[1] == 0x43)
            sent.push_back({ m.getRawData(), m.getRawData() + m.getRawDataSize() });
    const std::vector<std::vector<juce::uint8>> expected{ { 0xF0, 0x43, 0x01, 0xF7 },
                                                          { 0xF0, 0x43, 0x02, 0xF7 } };
    EXPECT_EQ(sent, expected);
}

TEST(BulkPresetTask, OneTaskAtATimeAndAnEmptyRunStillReports)
{
    Transfer_Rig r;
    int completions = 0;
    bool result = false;
    auto* first = new BulkPresetTask(r.panel.get(), BulkPresetTask::FETCH_BANK, "Fetching", 1, {});
    // No slots to work on: the run must still call its completion, and with success, or a caller
    // waiting for it would hang.
    first->count = 0;
    first->completion_fn = [&](bool ok, BulkPresetTask::Cmd) {
        ++completions;
        result = ok;
    };
    auto* second = new BulkPresetTask(r.panel.get(), BulkPresetTask::INIT_PATCHES, "Initialising", 1, {});
    // Both callbacks raise the same counter, so a refused task that still reported would make it
    // 2.
    second->completion_fn = [&](bool, BulkPresetTask::Cmd) { ++completions; };
    ASSERT_TRUE(BulkPresetTask::launch(first));
    // The first task holds the single place although it has no work, because its end has not been
    // processed yet. After a refusal the pointer is dead and must not be touched.
    EXPECT_FALSE(BulkPresetTask::launch(second)); // refused and deleted
    ASSERT_TRUE(r.finish_tasks());
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(result);
}

TEST(BulkPresetTask, TuningFetchAsksForTheSlotsProgramAndStopsAtTheFirstSilence)
{
    Transfer_Rig r;
    r.device.clear_sent();
    auto* task =
        new BulkPresetTask(r.panel.get(), BulkPresetTask::FETCH_TUNING_TABLES, "Fetching", 1, { 0, 5 });
    // Starts as true, so that the false expected below also proves that the callback ran.
    bool result = true;
    task->completion_fn = [&result](bool ok, BulkPresetTask::Cmd) { result = ok; };
    ASSERT_TRUE(BulkPresetTask::launch(task));
    ASSERT_TRUE(r.finish_tasks());
    EXPECT_FALSE(result); // this synth answers no tuning request
    std::vector<std::vector<juce::uint8>> sent;
    for (auto& m : r.device.sent())
        if (m.isSysEx() && m.getRawData()[1] == 0x7E)
            sent.push_back({ m.getRawData(), m.getRawData() + m.getRawDataSize() });
    // Slot 0 asks for program 0x01. The request for slot 5 would carry 0x06 and must be absent,
    // since the run ends at the first unanswered one.
    const std::vector<std::vector<juce::uint8>> expected{ { 0xF0, 0x7E, 0x00, 0x08, 0x00, 0x01, 0xF7 } };
    EXPECT_EQ(sent, expected);
    // The wait has to unregister its event when it gives up, so that a late tuning reply finds
    // nothing to signal.
    EXPECT_EQ(r.engine().get_sysex().tuning_event, nullptr);
}

//==============================================================================================
// Fetching

TEST(PresetsUIFetch, MenuModelsWithAndWithoutBanks)
{
    Transfer_Rig r;
    const auto lines = tonvane_test::menu_lines(r.panel->fetch_menu());
    // Three lines for the current patch, a separator and "All", then one more separator and eight
    // banks.
    ASSERT_EQ(lines.size(), 3u + 1u + 8u);
    EXPECT_TRUE(lines[0].endsWith("=1"));
    EXPECT_EQ(lines[1], "-");
    EXPECT_EQ(lines[2], "All=2");
    EXPECT_EQ(lines[3], "-");
    // A bank's menu id is its index plus 3, because 1 and 2 are taken: bank 0 is 3 and bank 7 is
    // 10. The fetch tests build their ids by the same rule.
    EXPECT_EQ(lines[4], "Bank " + r.store()->get_bank_name(0) + "=3");
    EXPECT_EQ(lines[11], "Bank " + r.store()->get_bank_name(7) + "=10");

    // Without banks the second separator goes along with the bank entries, which leaves the first
    // three lines.
    r.panel->set_use_banks(false);
    EXPECT_EQ(tonvane_test::menu_lines(r.panel->fetch_menu()).size(), 3u);
}

TEST(PresetsUIFetch, BankBFillsItsSlotsFromTheSynthAndSavesThem)
{
    Transfer_Rig r;
    r.name_slots(120, 144, "Mine ");
    // Start-up fetches are in this counter too, so the test compares the difference and not the
    // total.
    const int fetches_before = r.synth.stats().fetches;
    // The answer is queued before the call that asks, as the dialog takes it from the script.
    r.dialogs.push_button(0); // Continue
    r.panel->fetch_menu_result(3 + 1);
    ASSERT_TRUE(r.finish_tasks());

    const auto& requests = r.dialogs.requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0].title, "Fetch Bank " + r.store()->get_bank_name(1));
    EXPECT_EQ(requests[0].message, "Continuing will fetch and overwrite Bank " + r.store()->get_bank_name(1) +
                                       " from Derid\nDo you wish to continue?");
    EXPECT_EQ(requests[1].kind, ScriptedDialogs::Kind::progress);
    EXPECT_EQ(requests[1].title, "Fetching Bank " + r.store()->get_bank_name(1) + " (128)");

    // The emulator's patches are called "Slot n". Both ends of the bank are checked here, and the
    // nearest neighbours, 127 and 256, below, which would expose a range that is off by one.
    for (int slot : { 128, 129, 200, 255 })
        EXPECT_EQ(r.slot_name(slot), "Slot " + juce::String(slot)) << slot;
    for (int slot : { 127, 256 })
        EXPECT_EQ(r.slot_name(slot), "Mine " + juce::String(slot)) << slot;
    // One fetch for each slot of the bank, so neither a retry nor a skipped slot goes unnoticed.
    EXPECT_EQ(r.synth.stats().fetches - fetches_before, 128);
    for (auto& v : r.synth.violations())
        ADD_FAILURE() << v;
    EXPECT_EQ(r.dialogs.count(ScriptedDialogs::Kind::message), 0);
    // Saved on a second task.
    EXPECT_EQ(requests.back().title, "Saving Patches");
    for (int slot : { 128, 255 })
        EXPECT_TRUE(saved_somewhere("Slot " + juce::String(slot))) << slot;
}

TEST(PresetsUIFetch, ADroppedReplyEndsFetchAllWithItsCountAndTouchesNothingAfter)
{
    Transfer_Rig r;
    r.name_slots(0, 20, "Mine ");
    auto& synth = r.synth;
    // The fault is armed from inside the run, once slot 11 is complete, so it hits the transfer
    // for slot 12. Slots 0 to 11 have then arrived, which gives the 12 of 12/1024 in the warning.
    r.engine().get_sysex().on_fetch_completed = [&synth](int slot, const SynthEmulator::Bytes&, bool) {
        if (slot == 11)
            synth.add_fault({ SynthEmulator::Fault::drop, code::start_transfer, -1, 0, 1 });
    };
    r.dialogs.push_button(0);
    r.panel->fetch_patch(true, -1);
    ASSERT_TRUE(r.finish_tasks());

    const auto& requests = r.dialogs.requests();
    // Question, progress and warning. A fourth request would mean that the save task had started
    // in spite of the failure.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].title, "Fetch All Patches");
    EXPECT_EQ(requests[0].message,
              "Continuing will fetch and overwrite all patches from Derid\nDo you wish to continue?");
    EXPECT_EQ(requests[0].icon, nep_app::Dialogs::Icon::question);
    EXPECT_EQ(requests[1].title, "Fetching All Patches (1024)");
    EXPECT_EQ(requests[2].kind, ScriptedDialogs::Kind::message);
    EXPECT_EQ(requests[2].icon, nep_app::Dialogs::Icon::warning);
    EXPECT_EQ(requests[2].title, "Fetch Patches");
    EXPECT_EQ(requests[2].message, "Failed to fetch all Patches from Derid (12/1024)");

    // Patches that arrived before the failure stay in the store; it is the saving that is skipped.
    // Slot 0 below is therefore fetched in memory but absent from the files.
    EXPECT_EQ(r.slot_name(11), "Slot 11");
    for (int slot : { 12, 13, 19 })
        EXPECT_EQ(r.slot_name(slot), "Mine " + juce::String(slot)) << slot;
    EXPECT_FALSE(saved_somewhere("Slot 0")); // nothing saved
}

TEST(PresetsUIFetch, CancelWakesTheWaitAndALateReplyChangesNothing)
{
    Transfer_Rig r;
    r.name_slots(0, 10, "Mine ");
    r.clock.set_auto_advance(false); // the step's wait would otherwise time out
    auto& synth = r.synth;
    // The answer to the fourth request comes much later than the step's time-out.
    r.engine().get_sysex().on_fetch_completed = [&synth](int slot, const SynthEmulator::Bytes&, bool) {
        if (slot == 2)
            synth.add_fault({ SynthEmulator::Fault::delay, code::start_transfer, -1, 60000, 1 });
    };
    r.dialogs.push_button(0);
    r.panel->fetch_patch(true, -1);
    // Cancel must come while the run is waiting for slot 3 and its answer is being held back. Two
    // threads waiting on the stepped clock mark that moment; an earlier Cancel could end with a
    // different count.
    ASSERT_TRUE(tonvane_test::run_messages_until([&r] { return r.clock.waiting_threads() >= 2; }, 20000));
    ASSERT_TRUE(r.dialogs.cancel_progress());
    // No time passes: only Cancel can end the wait.
    ASSERT_TRUE(r.finish_tasks());
    // Slots 0, 1 and 2 were complete when the fourth request stalled.
    EXPECT_EQ(r.dialogs.last()->message, "Failed to fetch all Patches from Derid (3/1024)");

    // Now the late answer arrives: it is ignored.
    r.clock.set_auto_advance(true, 50);
    // Moves past the 60000 delay, so the held answer falls due after its waiter has gone.
    r.clock.advance(61000);
    ASSERT_TRUE(tonvane_test::run_messages_until([&synth] { return synth.stats().fetches >= 4; }));
    // Whatever the late answer posted must run before the name is read, or the check could pass
    // too early.
    tonvane_test::drain_messages();
    EXPECT_EQ(r.slot_name(3), "Mine 3");
    EXPECT_EQ(r.engine().get_sysex().caller_event, nullptr);
}

//==============================================================================================
// Uploading

TEST(PresetsUIUpload, BankUploadBurnsOnlyWithItsLastPatch)
{
    Transfer_Rig r;
    r.dialogs.push_button(1); // Upload & Burn
    // The arguments are: all patches or not, patch within its bank, source bank, destination bank.
    // A -1 leaves one out, so this call uploads bank 0 to its own place.
    r.panel->upload_patch(false, -1, 0, -1, {});
    ASSERT_TRUE(r.finish_tasks());
    const auto& requests = r.dialogs.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].title, "Upload Bank " + r.store()->get_bank_name(0));
    EXPECT_EQ(requests[0].buttons, juce::StringArray({ "Upload", "Upload & Burn", "Cancel" }));
    EXPECT_EQ(requests[1].title, "Uploading patches (128)");
    EXPECT_EQ(r.synth.stats().uploads, 128);
    EXPECT_EQ(r.synth.stats().burns, 1);
    // Walks the commands in the order the synth received them. A data packet after the burn
    // request would mean that the burn came before the bank was complete.
    int burn_requests = 0, packets_after_burn = 0;
    for (auto& c : r.synth.commands_from_host())
    {
        if (c[0] == code::burn_request)
            ++burn_requests;
        else if (burn_requests > 0 && c[0] == code::transfer_packet)
            ++packets_after_burn;
    }
    EXPECT_EQ(burn_requests, 1);
    EXPECT_EQ(packets_after_burn, 0);
    EXPECT_EQ(r.dialogs.count(ScriptedDialogs::Kind::message), 0);
}

TEST(PresetsUIUpload, FailedUploadIsReported)
{
    Transfer_Rig r;
    // With the transfer's start unanswered the upload cannot get going. Unlike the fetch warning,
    // the message for a failed upload carries no count.
    r.synth.add_fault({ SynthEmulator::Fault::drop, code::start_transfer, -1, 0, -1 });
    r.dialogs.push_button(0);
    r.panel->upload_patch(false, -1, 2, -1, {});
    ASSERT_TRUE(r.finish_tasks());
    // last() is a pointer, so the test stops here if no dialog was opened and does not read
    // through null.
    ASSERT_NE(r.dialogs.last(), nullptr);
    EXPECT_EQ(r.dialogs.last()->title, "Upload Patches");
    EXPECT_EQ(r.dialogs.last()->message, "Failed to upload all Patches to Derid");
}

TEST(PresetsUIUpload, CancelEndsAnUploadThatWaitsForTheSynth)
{
    Transfer_Rig r;
    r.clock.set_auto_advance(false); // no time passes: only Cancel can end the wait
    r.synth.add_fault({ SynthEmulator::Fault::drop, code::next_packet, -1, 0, -1 });
    r.dialogs.push_button(0);
    r.panel->upload_patch(false, -1, 0, -1, {});
    // Cancel needs an open progress dialog to act on and an upload that is already waiting;
    // cancelling sooner would not test the waking of that wait.
    ASSERT_TRUE(tonvane_test::run_messages_until(
        [&r] { return r.dialogs.running_progress() == 1 && r.clock.waiting_threads() >= 1; }, 20000));
    ASSERT_TRUE(r.dialogs.cancel_progress());
    ASSERT_TRUE(r.finish_tasks());
    EXPECT_EQ(r.dialogs.last()->message, "Failed to upload all Patches to Derid");
    // The first patch stalled partway, so not even one upload may count as complete.
    EXPECT_EQ(r.synth.stats().uploads, 0);
    EXPECT_FALSE(r.engine().get_sysex().transfer_aborted()); // the next transfer is not cut short
}

TEST(PresetsUIUpload, OneTimeNoticeComesFirstAndIsRecordedAndTheQuestionFollowsItsClosing)
{
    Transfer_Rig r;
    // Undoes the rig's setting, so this call is treated as the first upload.
    r.state().set_setting(Presets_UI::upload_notice_setting, false, false);
    r.panel->upload_patch(true, -1, -1, -1, {});
    ASSERT_EQ(r.dialogs.requests().size(), 1u);
    EXPECT_EQ(r.dialogs.requests()[0].title, "Patch Upload");
    EXPECT_EQ(r.dialogs.requests()[0].buttons, juce::StringArray({ "Ok", "Don't show this again" }));
    // The flag is stored as soon as the notice is up, before any button is pressed, so either
    // answer keeps it from coming back.
    EXPECT_TRUE(r.state().get_setting_bool(Presets_UI::upload_notice_setting, false));
    ASSERT_TRUE(r.dialogs.answer_pending({ 0 }));
    // No messages are run in between: closing the notice opens the upload question directly.
    ASSERT_EQ(r.dialogs.requests().size(), 2u);
    EXPECT_EQ(r.dialogs.requests()[1].title, "Upload All Patches");
    ASSERT_TRUE(r.dialogs.answer_pending({ 2 }));

    // Empties the record, so that the size below counts the second call alone. This time the
    // question comes without the notice.
    r.dialogs.clear();
    r.panel->upload_patch(true, -1, -1, -1, {});
    ASSERT_EQ(r.dialogs.requests().size(), 1u);
    EXPECT_EQ(r.dialogs.requests()[0].title, "Upload All Patches");
    EXPECT_EQ(r.dialogs.requests()[0].message,
              "Continuing will upload and overwrite all patches on Derid\nDo you wish to proceed?");
    // Answers Cancel until no dialog is pending. The messages are drained afterwards, to give a
    // wrongly started upload the chance to show its progress dialog before the count is read.
    while (r.dialogs.answer_pending({ 2 }))
        ;
    tonvane_test::drain_messages();
    EXPECT_EQ(r.dialogs.count(ScriptedDialogs::Kind::progress), 0); // cancelled
}

TEST(PresetsUIUpload, WritableBankGuard)
{
    Transfer_Rig r;
    // 1024 slots in 8 banks, of which 2 can be written. The panel is made again and bound after
    // this change, so that it works with the new limit.
    r.store()->set_num(1024, 8, 2);
    r.panel = std::make_unique<Presets_UI>(r.store());
    r.window->addAndMakeVisible(*r.panel);
    r.bind({});
    ASSERT_EQ(r.panel->num_write_banks, 2);
    const int frames_before = r.synth.stats().frames_from_host;
    // Bank 0 to bank 3: the source is within the writable banks 0 and 1 but the destination is
    // not, so the guard has to look at the destination.
    r.panel->upload_patch(false, -1, 0, 3, {});
    ASSERT_EQ(r.dialogs.requests().size(), 1u);
    EXPECT_EQ(r.dialogs.requests()[0].kind, ScriptedDialogs::Kind::message);
    EXPECT_EQ(r.dialogs.requests()[0].title, "Upload");
    EXPECT_EQ(r.dialogs.requests()[0].message, "Only banks " + r.store()->get_bank_name(0) + " to " +
                                                   r.store()->get_bank_name(1) + " are writable on Derid");
    // An upload started by mistake would get to send its frames here, before the counter is
    // compared.
    tonvane_test::drain_messages();
    EXPECT_EQ(r.synth.stats().frames_from_host, frames_before);
}

TEST(PresetsUIUpload, BankToOtherBankWithSyncCopiesInsideTheStore)
{
    Transfer_Rig r;
    r.state().set_setting(BulkPresetTask::sync_setting, "1", false);
    r.name_slots(128, 128, "Second ");
    r.name_slots(384, 128, "Fourth ");
    r.dialogs.push_button(0);
    // The menu id packs both banks as 100 * (source + 1) + destination, here 203. Adding one to
    // the source keeps these ids at 100 or more.
    r.panel->upload_menu_result(100 * (1 + 1) + 3); // bank 1 to bank 3
    ASSERT_TRUE(r.finish_tasks());
    EXPECT_EQ(r.dialogs.requests()[0].message,
              "Continuing will upload and overwrite Bank " + r.store()->get_bank_name(3) + " with Bank " +
                  r.store()->get_bank_name(1) + " on Derid\nDo you wish to proceed?");
    EXPECT_EQ(r.synth.stats().uploads, 128);
    // Device slot 3 x 128 + k holds the store's slot 128 + k.
    EXPECT_TRUE(image_holds(r.synth.image(384 + 5), "Second 133"));
    EXPECT_TRUE(image_holds(r.synth.image(384 + 127), "Second 255"));
    // The device's own bank 1 was not part of the transfer, so the store's name for slot 133 must
    // not turn up there.
    EXPECT_FALSE(image_holds(r.synth.image(128 + 5), "Second 133")); // the source bank stays
    // With the sync setting on, the store follows the device: slot 389 was "Fourth 389" before the
    // run and now has the name of its source, slot 133.
    EXPECT_EQ(r.slot_name(384 + 5), "Second 133");
    EXPECT_EQ(r.slot_name(384 + 127), "Second 255");
    EXPECT_EQ(r.slot_name(128 + 5), "Second 133");
}

TEST(PresetsUIUpload, SingleUploadRunsOnTheTaskAndLandsInTheChosenSlot)
{
    Transfer_Rig r;
    r.panel->set_current_name("Lead One");
    r.dialogs.push_button(0); // Upload
    // Patch 5 with destination bank 2 goes to device slot 2 * 128 + 5 = 261. The slot after it is
    // checked as well, to catch a write in the wrong place.
    r.panel->upload_patch(false, 5, -1, 2, {});
    // The question is already on record when the call returns; the transfer itself needs the
    // message loop, which runs next.
    EXPECT_EQ(r.dialogs.requests()[0].title, "Upload Patch");
    ASSERT_TRUE(r.finish_tasks());
    ASSERT_EQ(r.dialogs.count(ScriptedDialogs::Kind::progress), 1);
    EXPECT_EQ(r.synth.stats().uploads, 1);
    EXPECT_EQ(r.synth.stats().burns, 0);
    EXPECT_TRUE(image_holds(r.synth.image(2 * 128 + 5), "Lead One"));
    EXPECT_FALSE(image_holds(r.synth.image(2 * 128 + 6), "Lead One"));
}

//==============================================================================================
// Initialising

TEST(PresetsUIInit, SingleInitNamesThePatchAndForgetsTheSentControllerValues)
{
    Transfer_Rig r;
    auto& engine = r.engine();
    // Gives the engine two remembered controller values that belong to the old patch. After the
    // initialise both must read -1, meaning no known value, so nothing stale is taken for the new
    // patch's state.
    engine.set_curr_cc_val(0, 1, 74, 90);
    engine.set_curr_cc_val(0, 1, 7, 100);
    // No bank and no slot list means the current slot, and the work is done before the call
    // returns, which is why nothing is waited for here.
    r.panel->init_patch(false, -1, {}, {});
    EXPECT_EQ(r.dialogs.requests().size(), 0u); // no question for the current slot
    EXPECT_EQ(r.panel->get_current_name(), "Init Patch");
    EXPECT_EQ(r.slot_name(r.panel->current_index.load()), "Init Patch");
    EXPECT_EQ(engine.get_curr_cc_val(0, 1, 74), -1);
    EXPECT_EQ(engine.get_curr_cc_val(0, 1, 7), -1);
}

TEST(PresetsUIInit, BankInitRunsThroughTheTask)
{
    Transfer_Rig r;
    r.name_slots(120, 144, "Mine ");
    bool done_called = false;
    r.dialogs.push_button(0);
    r.panel->init_patch(false, 1, {}, [&done_called] { done_called = true; });
    ASSERT_TRUE(r.finish_tasks());
    const auto& requests = r.dialogs.requests();
    // The question and the progress dialog; this run opens no separate dialog for saving.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].title, "Initialise Bank " + r.store()->get_bank_name(1));
    EXPECT_EQ(requests[0].message, "Continuing will initialise Bank " + r.store()->get_bank_name(1) +
                                       " on Derid\nDo you wish to continue?");
    EXPECT_EQ(requests[1].title, "Initialising Bank " + r.store()->get_bank_name(1) + " (128)");
    for (int slot : { 128, 255 })
        EXPECT_EQ(r.slot_name(slot), "Init Patch");
    // The slots next to the bank keep their names, so the run began at 128 and ended at 255.
    for (int slot : { 127, 256 })
        EXPECT_EQ(r.slot_name(slot), "Mine " + juce::String(slot));
    EXPECT_TRUE(done_called);
}

TEST(PresetsUIInit, SlotsFromTheBrowserNeedNoQuestion)
{
    Transfer_Rig r;
    r.name_slots(0, 20, "Mine ");
    bool done_called = false;
    // The explicit list decides which slots are initialised, and they need not be adjacent.
    // Choosing them in the browser counts as consent, so the one dialog recorded is the progress.
    r.panel->init_patch(false, -1, { 3, 17 }, [&done_called] { done_called = true; });
    ASSERT_TRUE(r.finish_tasks());
    ASSERT_EQ(r.dialogs.requests().size(), 1u);
    EXPECT_EQ(r.dialogs.requests()[0].title, "Initialising 2 Patches (2)");
    EXPECT_EQ(r.slot_name(3), "Init Patch");
    EXPECT_EQ(r.slot_name(17), "Init Patch");
    // Slot 4 lies between the two chosen slots and would change if the list were treated as a
    // range.
    EXPECT_EQ(r.slot_name(4), "Mine 4");
    EXPECT_TRUE(done_called);
}
