// Finding and opening the synth at start-up, on fake devices and a stepped clock.
#include "app/InitialMIDI.h"
#include "midi/engine/MIDIPort.h"
#include "support/MIDIEngineRig.h"
#include "support/ManualClock.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using nep_audio_app::InitialMIDIConfig;
using nep_midi::MIDIPort;
using tonvane_test::MIDIEngineRig;

namespace
{
// Builds the settings the tests share. The order of default_names is a priority, the earliest name
// winning when several devices are present. The tests that look for scanning and restoring lines
// in the monitor turn verbose on.
InitialMIDIConfig edition_config(bool verbose = false)
{
    InitialMIDIConfig config;
    config.default_names = { "VURARAZEVI KB", "VURARAZEVI DR", "VURARAZEVI EXPLORER", "VURARAZEVI DELUXE" };
    config.control_input = true;
    config.verbose = verbose;
    return config;
}

// Counts whole-line matches; StringArray::contains can tell only whether a line occurs at all.
int count_of(const juce::StringArray& texts, const juce::String& text)
{
    int n = 0;
    for (auto& t : texts)
        n += t == text ? 1 : 0;
    return n;
}
} // namespace

TEST(InitialMIDI, WithoutDevicesNothingOpensAndTheMonitorSaysWhy)
{
    MIDIEngineRig rig;
    auto& engine = rig.start();

    // With no saved port and no default name to match there is nothing to try, so the result is
    // false and the monitor holds both reasons.
    EXPECT_FALSE(nep_audio_app::open_initial_midi(engine, edition_config()));
    const auto texts = rig.monitor_texts();
    EXPECT_TRUE(texts.contains("Initialise MIDI: No saved port"));
    EXPECT_TRUE(texts.contains("Initialise MIDI: No applicable default MIDI ports"));
    EXPECT_FALSE(texts.contains("Attempting to open MIDI in: num_ports: 0"));
}

TEST(InitialMIDI, TheEarlierDefaultNameWinsAndThePortConnects)
{
    MIDIEngineRig rig;
    // DR is added before KB, the reverse of the default names, so KB opening shows that the order
    // of names decides and not the order of devices.
    auto& dr = rig.devices.add_device("VURARAZEVI DR");
    auto& kb = rig.devices.add_device("VURARAZEVI KB");
    rig.devices.add_device("Other Keys");
    auto& engine = rig.start();

    EXPECT_TRUE(nep_audio_app::open_initial_midi(engine, edition_config(true)));
    EXPECT_TRUE(kb.is_input_open());
    EXPECT_TRUE(kb.is_output_open());
    EXPECT_FALSE(dr.is_input_open());
    EXPECT_EQ(rig.port(0).get_status(), MIDIPort::connected);

    const auto texts = rig.monitor_texts();
    EXPECT_TRUE(texts.contains("Opening MIDI ports: Filtered: 1"));
    EXPECT_TRUE(texts.contains("Scanning for: VURARAZEVI KB, dynamic: 0"));
    EXPECT_TRUE(texts.contains("Matches: 2, using port: VURARAZEVI KB"));
    // The search ends at the first name that matches, so DR is not even scanned for.
    EXPECT_FALSE(texts.contains("Scanning for: VURARAZEVI DR, dynamic: 0"));
    EXPECT_TRUE(texts.contains("Attempting to open MIDI in: num_ports: 1"));
    EXPECT_TRUE(texts.contains("Opening MIDI ports completed"));

    // The control input offers everything but the synth.
    const auto control = rig.port(2).get_in_devices(false);
    EXPECT_FALSE(control.contains("VURARAZEVI KB"));
    EXPECT_TRUE(control.contains("Other Keys"));
}

TEST(InitialMIDI, ARememberedDeviceIsTriedFirstAndAnAbsentOneOpensNothing)
{
    {
        MIDIEngineRig rig;
        rig.devices.add_device("VURARAZEVI KB");
        auto& mine = rig.devices.add_device("My Synth");
        auto& engine = rig.start();
        rig.port(0).set_use_filter(false, {}, {});
        // The saved name is tried before the default names, although a device with a default name
        // is present too.
        rig.port(0).set_saved_port_name("My Synth");

        EXPECT_TRUE(nep_audio_app::open_initial_midi(engine, edition_config(true)));
        EXPECT_TRUE(mine.is_output_open());
        const auto texts = rig.monitor_texts();
        EXPECT_TRUE(texts.contains("Restored port: My Synth"));
        // contains on a StringArray compares whole lines; joining them lets the prefix be found
        // whatever name follows it.
        EXPECT_FALSE(texts.joinIntoString("\n").contains("Scanning for:"));
    }
    {
        MIDIEngineRig rig;
        auto& kb = rig.devices.add_device("VURARAZEVI KB");
        auto& engine = rig.start();
        rig.port(0).set_saved_port_name("Gone Synth");

        // An absent saved device still gives true, unlike the case with no ports at all, and KB is
        // not opened in its place even though it is a default name.
        EXPECT_TRUE(nep_audio_app::open_initial_midi(engine, edition_config()));
        EXPECT_FALSE(kb.is_input_open());
        EXPECT_TRUE(rig.monitor_texts().contains("Initialise MIDI: Specified port Gone Synth not available"));
    }
}

TEST(InitialMIDI, WithTheFilterOffTheFirstDeviceOpensWhenNoDefaultNameIsPresent)
{
    MIDIEngineRig rig;
    auto& first = rig.devices.add_device("Alpha Keys");
    rig.devices.add_device("Beta Keys");
    auto& engine = rig.start();
    rig.port(0).set_use_filter(false, {}, {});

    // With the filter off, a device that matches none of the default names can be used, and the
    // first one is taken: Alpha Keys, not Beta Keys.
    EXPECT_TRUE(nep_audio_app::open_initial_midi(engine, edition_config()));
    EXPECT_TRUE(first.is_input_open());
    EXPECT_TRUE(first.is_output_open());
}

TEST(InitialMIDI, TheOutputIsRetriedFiveTimesOneSecondApart)
{
    struct Case
    {
        int failures;
        bool opened;
        int retries;
        juce::int64 waited_ms;
    };
    // Two failures take three attempts, the third succeeding, with 2 retries and 2000 ms of
    // waiting. Five failures take five attempts with 5 Retrying lines and 5000 ms, and then the
    // call gives up.
    for (const Case c : { Case{ 2, true, 2, 2000 }, Case{ 5, false, 5, 5000 } })
    {
        SCOPED_TRACE(c.failures);
        // Nothing in the test advances this clock, so the time it gains comes from the waits
        // inside open_initial_midi. It starts at 1000000 ms, which is subtracted below.
        tonvane_test::ManualClock clock(1000000, true);
        MIDIEngineRig rig;
        auto& kb = rig.devices.add_device("VURARAZEVI KB");
        kb.fail_output_opens(c.failures);
        auto& engine = rig.start();

        EXPECT_EQ(nep_audio_app::open_initial_midi(engine, edition_config()), c.opened);
        EXPECT_EQ(count_of(rig.monitor_texts(), "Retrying"), c.retries);
        EXPECT_EQ(clock.now_ms() - 1000000, c.waited_ms);
        EXPECT_EQ(kb.output_open_attempts(), c.opened ? c.failures + 1 : 5);
        if (!c.opened)
            EXPECT_EQ(rig.port(0).get_status(), MIDIPort::out_failed);
    }
}
