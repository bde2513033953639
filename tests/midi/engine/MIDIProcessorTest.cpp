// The engine's construction, its port operations by position and by name, the synth port's
// rescan and the input seam; and the program on this machine's real (absent) devices.
#include "midi/engine/MIDIProcessor.h"
#include "app/AudioApp_Base.h"
#include "support/MIDIEngineRig.h"
#include "support/MessageLoop.h"
#include "support/ScriptedDialogs.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using nep_midi::MIDIPort;
using tonvane_test::MIDIEngineRig;
using tonvane_test::PortEvents;

namespace
{
// Gives an application with a state of its own. Tests that need settings write them into that
// state before the rig starts, because the engine reports its header and intervals during start.
std::unique_ptr<nep_audio_app::AudioApp_Base> make_app()
{
    return std::make_unique<nep_audio_app::AudioApp_Base>(
        nullptr, "2.1.1", std::make_unique<nep_app::AppState>("Tonvane-Derid", "Derid", "Derid"));
}
} // namespace

// Construction ------------------------------------------------------------------------------

TEST(MIDIProcessorInit, SevenClosedPortsWithOnlyTheControlPortUnfiltered)
{
    MIDIEngineRig rig;
    auto& engine = rig.start();
    ASSERT_EQ(engine.get_num_ports(), 7);
    for (int i = 0; i < 7; ++i)
    {
        auto& port = rig.port(i);
        EXPECT_EQ(port.get_index(), i);
        EXPECT_EQ(port.is_use_filter(), i != 2) << i;
        EXPECT_EQ(port.get_status(), MIDIPort::closed) << i;
        EXPECT_EQ(port.get_device_list()[0].name, "[None]") << i;
        EXPECT_EQ(engine.get_port_input(i), nullptr) << i;
    }
    // The control port was scanned when its filter went off.
    EXPECT_TRUE(rig.port(2).is_scanned());
    EXPECT_EQ(engine.get_port(7), nullptr);
    EXPECT_EQ(engine.get_port(-1), nullptr);
}

TEST(MIDIProcessorInit, HeaderAndIntervalLines)
{
    auto app = make_app();
    MIDIEngineRig rig;
    app->get_app_state()->set_setting("show_midi_monitor", 1, false);
    rig.start(app.get());
    const auto texts = rig.monitor_texts();
    ASSERT_GE(texts.size(), 2);
    EXPECT_TRUE(texts[0].startsWith("Version: 2.1.1; ")) << texts[0];
    EXPECT_TRUE(texts[0].contains(" - " + app->get_platform().toUpperCase() + " ")) << texts[0];
    EXPECT_TRUE(texts[0].endsWith(" - Standalone")) << texts[0];
    EXPECT_EQ(texts[1], "Fetch interval: 0, upload interval: 100");
}

TEST(MIDIProcessorInit, IntervalsComeFromTheSettings)
{
    auto app = make_app();
    MIDIEngineRig rig;
    app->get_app_state()->set_setting("show_midi_monitor", 1, false);
    app->get_app_state()->set_setting("bulk_fetch_interval", 20, false);
    app->get_app_state()->set_setting("bulk_upload_interval", 250, false);
    rig.start(app.get());
    EXPECT_TRUE(rig.monitor_texts().contains("Fetch interval: 20, upload interval: 250"));
}

// Opening by position -----------------------------------------------------------------------

TEST(MIDIProcessorOpen, ByPosition)
{
    MIDIEngineRig rig;
    auto& keys = rig.devices.add_device("Keys");
    auto& engine = rig.start();
    // By position the list has to be filled first. With one device it holds [None] at 0 and Keys
    // at 1, so position 2 is already past the end.
    rig.port(1).scan_devices(true, false);

    EXPECT_TRUE(engine.open_in(1, 0)); // "[None]": nothing opened
    EXPECT_FALSE(keys.is_input_open());
    EXPECT_FALSE(engine.open_in(1, 2));  // past the end
    EXPECT_FALSE(engine.open_out(9, 1)); // no such port
    // Position 0 asks for nothing to be opened, so it succeeds even for a port that does not
    // exist, while position 1 on the same port fails.
    EXPECT_TRUE(engine.open_out(9, 0));

    EXPECT_TRUE(engine.open_in(1, 1));
    EXPECT_TRUE(engine.open_out(1, 1));
    EXPECT_TRUE(keys.is_input_open());
    EXPECT_TRUE(keys.is_output_open());
    // By position never touches the status.
    EXPECT_EQ(rig.port(1).get_status(), MIDIPort::closed);

    engine.close_in(1, true);
    engine.close_out(1, true);
    engine.close_out(12, true);
    EXPECT_FALSE(keys.is_input_open());
    EXPECT_FALSE(keys.is_output_open());
}

// Opening by name ---------------------------------------------------------------------------

TEST(MIDIProcessorOpen, ByNameFindsTheRowAndMayMarkTheConnection)
{
    MIDIEngineRig rig;
    auto& keys = rig.devices.add_device("Keys");
    auto& engine = rig.start();

    // The port scans by itself when it never has.
    EXPECT_TRUE(engine.open_in(1, "Keys", false));
    EXPECT_EQ(rig.port(1).get_status(), MIDIPort::closed);
    // The last argument decides whether a success is recorded in the status: the input opened with
    // false leaves it closed, the output opened with true makes it connected.
    EXPECT_TRUE(engine.open_out(1, "Keys", true));
    EXPECT_EQ(rig.port(1).get_status(), MIDIPort::connected);
    EXPECT_TRUE(keys.is_input_open());
    EXPECT_EQ(engine.get_input(1), "Keys");
}

TEST(MIDIProcessorOpen, ANameThatFindsNothingIsReportedThreeWays)
{
    struct Case
    {
        juce::String name;
        MIDIPort::MIDIStatus status;
    };
    // Each name gets its own rig, so a status or wanted name can't carry over. Ghost counts as a
    // failed request for a device and gives in_failed; [None] and an empty name fail as well but
    // leave the port closed.
    for (auto& c : { Case { "Ghost", MIDIPort::in_failed }, Case { "[None]", MIDIPort::closed },
                     Case { "", MIDIPort::closed } })
    {
        MIDIEngineRig rig;
        rig.devices.add_device("Keys");
        auto& engine = rig.start();
        PortEvents events;
        rig.port(3).add_listener(&events);

        EXPECT_FALSE(engine.open_in(3, c.name, true)) << c.name;
        EXPECT_EQ(rig.port(3).get_status(), c.status) << c.name;
        EXPECT_EQ(rig.port(3).get_wanted_input(), c.name);
        // The event carries the asked name and then the shown name. No row holds this device, so
        // the asked name appears twice.
        EXPECT_TRUE(events.events.contains("failed in " + c.name + " " + c.name)) << c.name;
        EXPECT_TRUE(rig.monitor_texts().contains("Open in(3): " + c.name + " : failed")) << c.name;

        // The output fails after the input has, and the status checked below is still the one from
        // the input: for Ghost it stays in_failed.
        EXPECT_FALSE(engine.open_out(3, c.name, true));
        EXPECT_EQ(rig.port(3).get_wanted_output(), c.name);
        EXPECT_TRUE(rig.monitor_texts().contains("Open out(3): " + c.name + " : failed")) << c.name;
        EXPECT_EQ(rig.port(3).get_status(), c.status) << c.name;

        // A later success empties the wanted name.
        EXPECT_TRUE(engine.open_in(3, "Keys", false));
        EXPECT_EQ(rig.port(3).get_wanted_input(), "");
        rig.port(3).remove_listener(&events);
    }
}

TEST(MIDIProcessorOpen, TheShownNameOfAFailureIsTheRowHoldingThatDevice)
{
    MIDIEngineRig rig;
    // The pair shows up as one row, VURARAZEVI KB, whose input is called VURARAZEVI KB in. Asking
    // for the input's own name opens nothing under exact matching, but the event can still show
    // the row's name.
    rig.devices.add_pair("VURARAZEVI KB");
    auto& engine = rig.start();
    PortEvents events;
    rig.port(0).add_listener(&events);
    // Exact match on: the raw input name is no row name, but it belongs to one.
    EXPECT_FALSE(engine.open_in(0, "VURARAZEVI KB in", false));
    EXPECT_TRUE(events.events.contains("failed in VURARAZEVI KB in VURARAZEVI KB"));
    rig.port(0).remove_listener(&events);
}

TEST(MIDIProcessorOpen, SearchNamesFollowTheNamingOptions)
{
    struct Case
    {
        const char* what;
        std::function<void(MIDIPort&)> setup;
        bool input;
        juce::String asked;
        bool found;
    };
    // The devices below hold only one side of the Max and Dev pairs. Output from Max 1 can only be
    // found as to Max 1, and input Dev MIDI Out only as Dev MIDI In, so a hit proves that the name
    // was turned round. The refusing name test makes that same Dev MIDI Out request fail.
    const Case cases[] = {
        { "paired: input asked with Out", [](MIDIPort& p) { p.set_external_host(true, false); }, true,
          "Synth Out", true },
        { "paired: output asked with from", [](MIDIPort& p) { p.set_external_host(true, false); }, false,
          "from Max 1", true },
        { "paired: output asked with in", [](MIDIPort& p) { p.set_external_host(true, false); }, false,
          "Synth in", true },
        { "suffix: output name searched as input", [](MIDIPort& p) { p.set_suffixes("MIDI In", "MIDI Out"); },
          true, "Dev MIDI Out", true },
        { "suffix: input name kept", [](MIDIPort& p) { p.set_suffixes("MIDI In", "MIDI Out"); }, true,
          "Dev MIDI In", true },
        { "suffix: bare name", [](MIDIPort& p) { p.set_suffixes("MIDI In", "MIDI Out"); }, true, "Dev",
          true },
        { "suffix: name test refuses",
          [](MIDIPort& p) {
              p.set_suffixes("MIDI In", "MIDI Out");
              p.set_name_test([](const juce::String&) { return false; });
          },
          true, "Dev MIDI Out", false },
        { "contains: first row in list order", [](MIDIPort& p) { p.set_exact_filter(false); }, true, "Alpha",
          true },
        { "exact: part of a name is not enough", [](MIDIPort&) {}, true, "Alpha", false },
    };

    for (auto& c : cases)
    {
        MIDIEngineRig rig;
        rig.devices.add_device("Synth In");
        rig.devices.add_device("Synth out");
        rig.devices.add_device("to Max 1");
        rig.devices.add_device("Dev MIDI In");
        rig.devices.add_device("Alpha One");
        rig.devices.add_device("Alpha Two");
        auto& engine = rig.start();
        auto& port = rig.port(4);
        // The options go on before the name is searched, and a fresh rig for each case keeps them
        // from adding up.
        c.setup(port);
        const bool ok = c.input ? engine.open_in(4, c.asked, false) : engine.open_out(4, c.asked, false);
        EXPECT_EQ(ok, c.found) << c.what;
        if (c.found && juce::String(c.what).startsWith("contains"))
            EXPECT_EQ(port.get_current_device()->name, "Alpha One");
    }
}

TEST(MIDIProcessorOpen, GetInputNamesTheCurrentRow)
{
    MIDIEngineRig rig;
    rig.devices.add_pair("VURARAZEVI KB");
    auto& engine = rig.start();
    EXPECT_EQ(engine.get_input(0), "[None]");
    // For a port that does not exist the text holds the number asked for, 9, and the number of
    // ports, 7.
    EXPECT_EQ(engine.get_input(9), "Unknown input:9:7");
    ASSERT_TRUE(engine.open_in(0, "VURARAZEVI KB", false));
    EXPECT_EQ(engine.get_input(0), "VURARAZEVI KB in");
}

// Rescanning the synth port -----------------------------------------------------------------

TEST(MIDIProcessorRescan, AnOpenDeviceThatIsStillThereStaysOpen)
{
    MIDIEngineRig rig;
    auto& synth = rig.devices.add_pair("VURARAZEVI KB");
    auto& engine = rig.start();
    ASSERT_TRUE(engine.open_in(0, "VURARAZEVI KB", false));
    ASSERT_TRUE(engine.open_out(0, "VURARAZEVI KB", false));
    // Added after the synth was found and opened, so the rescan has to bring it in. The list then
    // holds three rows: [None], the synth and Newcomer.
    rig.devices.add_device("Newcomer");

    engine.rescan_devices(0, false, false, false, {});
    EXPECT_TRUE(synth.is_input_open());
    EXPECT_TRUE(synth.is_output_open());
    // Both opens passed false, so they did not ask for a status change; after the rescan the port
    // counts as connected.
    EXPECT_EQ(rig.port(0).get_status(), MIDIPort::connected);
    EXPECT_EQ(rig.port(0).get_device_list().size(), (size_t) 3);
    EXPECT_EQ(rig.port(0).get_current_device()->name, "VURARAZEVI KB");
}

TEST(MIDIProcessorRescan, ADeviceThatHasGoneIsClosed)
{
    MIDIEngineRig rig;
    auto& synth = rig.devices.add_pair("VURARAZEVI KB");
    auto& engine = rig.start();
    ASSERT_TRUE(engine.open_in(0, "VURARAZEVI KB", false));
    ASSERT_TRUE(engine.open_out(0, "VURARAZEVI KB", false));
    PortEvents events;
    rig.port(0).add_listener(&events);

    // Unplugs the fake device while it is open. The object is still read below, so remove has to
    // keep it alive.
    rig.devices.remove(synth);
    engine.rescan_devices(0, false, false, false, {});
    EXPECT_FALSE(synth.is_input_open());
    EXPECT_FALSE(synth.is_output_open());
    EXPECT_EQ(rig.port(0).get_status(), MIDIPort::closed);
    EXPECT_FALSE(rig.port(0).send(juce::MidiMessage::noteOn(1, 1, (juce::uint8) 1)));
    EXPECT_EQ(engine.get_port_input(0), nullptr);
    EXPECT_TRUE(events.events.contains("closed in VURARAZEVI KB in VURARAZEVI KB in"));
    rig.port(0).remove_listener(&events);
}

TEST(MIDIProcessorRescan, ANamedDeviceIsOpenedWhenThePortIsNotFullyOpen)
{
    MIDIEngineRig rig;
    auto& engine = rig.start();
    // Appears only after start, so the rescan has to find it before it can open it. A single call
    // then opens both directions and marks the port connected.
    auto& synth = rig.devices.add_pair("VURARAZEVI DR");
    engine.rescan_devices(0, false, false, false, "VURARAZEVI DR");
    EXPECT_TRUE(synth.is_input_open());
    EXPECT_TRUE(synth.is_output_open());
    EXPECT_EQ(rig.port(0).get_status(), MIDIPort::connected);

    // "[None]" opens nothing.
    MIDIEngineRig other;
    auto& second = other.start();
    auto& kb = other.devices.add_device("VURARAZEVI KB");
    second.rescan_devices(0, false, false, false, "[None]");
    EXPECT_FALSE(kb.is_input_open());
}

// Input seam --------------------------------------------------------------------------------

TEST(MIDIProcessorInput, TheHostPathIsPortZeroAndUnknownSourcesAreIgnored)
{
    MIDIEngineRig rig;
    auto& engine = rig.start();
    // A null source stands for the host. Its message is recorded as coming in on port 0 although
    // no device is open there.
    engine.handleIncomingMidiMessage(nullptr, juce::MidiMessage::controllerEvent(1, 7, 100));
    ASSERT_EQ(engine.received().size(), (size_t) 1);
    EXPECT_EQ(engine.received()[0].port, 0);

    // An input that no port has opened. The engine can't tie it to a port, so the record stays at
    // one message.
    struct Stranger : nep_midi::MIDIDevices::Input
    {
        void start() override {}
        void stop() override {}
        juce::MidiDeviceInfo get_info() const override { return {}; }
    } stranger;
    engine.handleIncomingMidiMessage(&stranger, juce::MidiMessage::controllerEvent(1, 7, 100));
    EXPECT_EQ(engine.received().size(), (size_t) 1);
}

TEST(MIDIProcessorInput, NothingIsHandledWithoutTheApplicationState)
{
    MIDIEngineRig rig;
    auto& engine = rig.start();
    auto* state = nep_app::AppState::m_p_instance;
    // Takes the state away for one message only. It is put back before the check, so the rig's
    // teardown runs with the state in place again.
    nep_app::AppState::m_p_instance = nullptr;
    engine.handleIncomingMidiMessage(nullptr, juce::MidiMessage::controllerEvent(1, 7, 100));
    nep_app::AppState::m_p_instance = state;
    EXPECT_TRUE(engine.received().empty());
}

TEST(MIDIProcessorInput, DestroyingTheEngineWhileInputArrivesIsSafe)
{
    MIDIEngineRig rig;
    auto& synth = rig.devices.add_device("VURARAZEVI KB");
    auto& engine = rig.start();
    ASSERT_TRUE(engine.open_in(0, "VURARAZEVI KB", false));
    synth.inject({ 0xb0, 1, 0 });
    // flush makes sure the injected message has been delivered before it is counted. This one
    // proves that input reaches the engine before the race begins.
    rig.devices.flush();
    ASSERT_EQ(engine.received().size(), (size_t) 1);

    // Sends 500 controller messages from another thread while stop takes the engine down. The mask
    // keeps the last byte between 0 and 127, the range of a MIDI data byte: message 130 carries 2.
    std::thread feeder([&] {
        for (int i = 0; i < 500; ++i)
            synth.inject({ 0xb0, 1, (juce::uint8)(i & 0x7f) });
    });
    rig.stop();
    // The thread is joined before the last flush, so no message is added after it, and anything
    // left over is dealt with when the engine is already gone.
    feeder.join();
    rig.devices.flush();
    EXPECT_FALSE(synth.is_input_open());
}

// This machine ------------------------------------------------------------------------------

TEST(MIDIProcessorOnThisMachine, WithoutDevicesTheSynthPortIsNotConnectedAndNoDialogOpens)
{
    // The program's own device seam (JUCE's), not the fake one.
    tonvane_test::ScriptedDialogs dialogs;
    nep_app::AppState state("Tonvane-Derid", "Derid", "Derid");
    auto* previous = nep_app::AppState::m_p_instance;
    // The state is swapped in for the engine's whole life: the inner block ends, destroying engine
    // and then app, before the previous pointer comes back.
    nep_app::AppState::m_p_instance = &state;
    {
        auto app = make_app();
        tonvane_test::TestMIDIProcessor engine(app.get());
        engine.init();
        auto& port = *engine.get_port(0);
        EXPECT_EQ(port.scan_devices(true, true), 0);
        EXPECT_EQ(port.get_device_list().size(), (size_t) 1);

        for (auto* name : { "VURARAZEVI KB", "VURARAZEVI DR", "VURARAZEVI EXPLORER", "VURARAZEVI DELUXE" })
        {
            EXPECT_FALSE(engine.open_in(0, name, false));
            EXPECT_FALSE(engine.open_out(0, name, false));
        }
        // Row 1 is past the end of a list holding only [None], so the open has to fail; the second
        // half lets the check pass when there is a row 1.
        EXPECT_TRUE(engine.open_in(0, 1) == false || port.get_device_list().size() > 1);
        EXPECT_NE(port.get_status(), MIDIPort::connected);
        EXPECT_FALSE(engine.is_active());
        EXPECT_EQ(engine.get_input(0), "[None]");
        // Runs messages still queued by the failed opens, so that a dialog started from one would
        // be among the requests checked at the end.
        tonvane_test::drain_messages();
    }
    nep_app::AppState::m_p_instance = previous;
    EXPECT_TRUE(dialogs.requests().empty());
}
