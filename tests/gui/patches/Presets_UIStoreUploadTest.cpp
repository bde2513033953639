// A store with "auto_upload" on sends the stored patch into the same slot of the synth
// emulator behind a fake MIDI device, on the stepped clock.
#include "gui/patches/BulkPresetTask.h"
#include "gui/patches/Presets_UI.h"

#include "app/AppState.h"
#include "derid/DeridApp.h"
#include "derid/DeridMIDIProcessor.h"
#include "gui/main/MainGUI_Base.h"
#include "midi/patches/Presets.h"
#include "support/DeridAppStart.h"
#include "support/FakeMIDIDevices.h"
#include "support/ManualClock.h"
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

namespace
{
struct Upload_Rig : tonvane_test::Presets_Transfer_Rig
{
    Upload_Rig()
    {
        tonvane_test::require(settle(), "the start-up's fetches");
        state().set_setting(BulkPresetTask::upload_interval_setting, 0, false);
        state().set_setting("show_sub_panel", false, false);
        open_window();
        panel->set_presets(nullptr, true, app->get_presets(), 0, Presets_UI::Options());
        tonvane_test::require(settle(), "the start-up's fetches");
    }

    /** Stores through the prompt into `slot`, answering Ok with `name`. */
    void store_through_prompt(int slot, const juce::String& name)
    {
        dialogs.push_texts(0, { name });
        panel->store_preset(slot, false);
    }
};

using tonvane_test::image_holds;
} // namespace

TEST(PresetsUIStoreUpload, StoredPatchGoesIntoTheSameSynthSlot)
{
    Upload_Rig r;
    r.state().set_setting("auto_upload", true, false);
    r.panel->load_preset(5, true, false, true);
    const auto slot5_before = r.synth.image(5);

    // Stored into another slot than the current one: that slot's patch goes, into that slot.
    r.store_through_prompt(9, "Stored Nine");
    ASSERT_TRUE(r.finish_tasks());
    EXPECT_TRUE(image_holds(r.synth.image(9), "Stored Nine"));
    EXPECT_EQ(r.synth.image(5), slot5_before);
    EXPECT_TRUE(r.synth.violations().empty());
    EXPECT_EQ(r.panel->current_index, 9);
}

TEST(PresetsUIStoreUpload, NothingGoesWithoutTheSetting)
{
    Upload_Rig r;
    r.panel->load_preset(5, true, false, true);
    const auto before = r.synth.image(5);
    r.store_through_prompt(5, "Kept Local");
    ASSERT_TRUE(r.finish_tasks());
    EXPECT_EQ(r.app->get_presets()->get(5, false, true, false)->get_name(false, true), "Kept Local");
    EXPECT_EQ(r.synth.image(5), before);
    EXPECT_EQ(r.dialogs.count(ScriptedDialogs::Kind::progress), 0);
}
