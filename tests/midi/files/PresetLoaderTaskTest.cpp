// The patch loader thread.
#include "midi/files/PresetLoaderTask.h"

#include "midi/patches/Presets.h"
#include "support/FileTestSupport.h"
#include "support/PresetFixtures.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

using nep_midi::PresetLoaderTask;
using tonvane_test::Preset_Fixture;

namespace
{
// A set that asks the loader to stop when slot `stop_at` is taken.
struct Stopping_Set : nep_midi::Presets
{
    using Presets::Presets;
    // Signals first and then still loads the slot, so the slot at `stop_at` counts as loaded and
    // the loader sees the request only when it comes to the next one. This runs on the loader's
    // thread.
    nep_midi::Preset* get(int index, bool make_current, bool load, bool alert) override
    {
        if (index == stop_at && loader != nullptr)
            loader->signalThreadShouldExit();
        return Presets::get(index, make_current, load, alert);
    }
    using Presets::get;
    int stop_at = -1;
    // Not owned. While it is null, `get` behaves like the base class, so the tests that do not
    // stop can use the same set.
    juce::Thread* loader = nullptr;
};

// Builds banks * per_bank slots plus the working patch, which has index -1. Each `release` hands a
// patch over to the set.
std::unique_ptr<Stopping_Set> make_set(Preset_Fixture& f, int banks, int per_bank)
{
    auto set =
        std::make_unique<Stopping_Set>("DeridPatches", "Patch", "Patches", banks * per_bank, 1, banks, -1);
    set->set_temp_preset(0, f.make(-1, "Temp").release());
    for (int i = 0; i < banks * per_bank; ++i)
        set->add(f.make(i, "Init").release(), true);
    set->set_slot_folder(tonvane_test::test_folder().getChildFile("patches"));
    return set;
}

// Counts the slots already loaded; call it once the loader thread has ended, as it reads the slots
// without a lock.
int loaded(const nep_midi::Presets& set)
{
    int n = 0;
    for (const auto& slot : set.get_slots())
        n += slot->is_loaded() ? 1 : 0;
    return n;
}
} // namespace

TEST(PresetLoaderTask, FillsEverySlotThenSignals)
{
    tonvane_test::ScriptedDialogs dialogs;
    Preset_Fixture f;
    auto set = make_set(f, 8, 128);
    juce::WaitableEvent finished;
    std::atomic<int> calls{ 0 };
    PresetLoaderTask loader(set.get());
    EXPECT_EQ(loader.getThreadName(), "Load Presets");
    loader.set_completion([&] {
        // Counted before the signal, so the waiting test cannot wake up to a count of 0.
        ++calls;
        finished.signal();
    });
    ASSERT_TRUE(loader.startThread());
    ASSERT_TRUE(finished.wait(60000));
    // The completion runs while the thread is still alive; waiting for its end here makes the
    // counts below final.
    loader.stopThread(1000);
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(loaded(*set), 1024);
    // The last of the 8 * 128 = 1024 slots is 1023. Loading the set also leaves a file for it in
    // the slot folder.
    EXPECT_TRUE(set->get_slot_file(1023).existsAsFile());
}

TEST(PresetLoaderTask, StopLeavesLaterSlotsAndSkipsCompletion)
{
    Preset_Fixture f;
    auto set = make_set(f, 1, 8);
    std::atomic<int> calls{ 0 };
    PresetLoaderTask loader(set.get(), [&] { ++calls; });
    // Both fields are read on the loader's thread, so they are set before it starts.
    set->loader = &loader;
    set->stop_at = 3;
    ASSERT_TRUE(loader.startThread());
    loader.waitForThreadToExit(60000);
    EXPECT_EQ(calls.load(), 0);
    EXPECT_EQ(loaded(*set), 4); // slots 0 to 3; the stop is seen before slot 4
}

// With no slots or no set there is nothing to load, yet the completion must run once, because a
// caller waiting for it would otherwise wait for good.
TEST(PresetLoaderTask, EmptyOrMissingSetCompletesAtOnce)
{
    Preset_Fixture f;
    auto set = make_set(f, 1, 0);
    for (nep_app::Presets_Interface* target :
         { (nep_app::Presets_Interface*) set.get(), (nep_app::Presets_Interface*) nullptr })
    {
        std::atomic<int> calls{ 0 };
        PresetLoaderTask loader(target, [&] { ++calls; });
        ASSERT_TRUE(loader.startThread());
        loader.waitForThreadToExit(60000);
        EXPECT_EQ(calls.load(), 1);
    }
}
