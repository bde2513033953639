// One logical port on fake devices: scanning and pairing, filters, opening and closing with
// their status and notifications, input delivery, channels and the controller tables.
#include "midi/engine/MIDIPort.h"
#include "support/MIDIEngineRig.h"
#include "support/MessageLoop.h"

#include "support/Printers.h"

#include <gtest/gtest.h>
#include <thread>

using nep_midi::MIDIPort;
using nep_midi::MIDIPorts;
using tonvane_test::MIDIEngineRig;
using tonvane_test::PortEvents;

namespace
{
// Keeps the rows in list order, so a comparison with `names` checks position and count as well as
// content.
juce::StringArray row_names(const MIDIPort& port)
{
    juce::StringArray names;
    for (auto& d : port.get_device_list())
        names.add(d.name);
    return names;
}

// Builds the expected side of the list checks. Both sides are then StringArrays, so a missing,
// extra or reordered entry fails the comparison.
juce::StringArray names(std::initializer_list<const char*> list)
{
    juce::StringArray out;
    for (auto* s : list)
        out.add(s);
    return out;
}
} // namespace

// Scanning ----------------------------------------------------------------------------------

TEST(MIDIPortScan, WithoutDevicesOnlyNoneIsListed)
{
    MIDIEngineRig rig;
    rig.start();
    auto& port = rig.port(0);
    // The answer is 0 although "[None]" is listed afterwards: the placeholder does not count as a
    // device.
    EXPECT_EQ(port.scan_devices(true, true), 0);
    EXPECT_EQ(port.get_input_names(), names({ "[None]" }));
    EXPECT_EQ(port.get_output_names(), names({ "[None]" }));
    // ASSERT rather than EXPECT, because the next line takes a reference to row 0, which must
    // exist.
    ASSERT_EQ(port.get_device_list().size(), (size_t) 1);
    const auto& none = port.get_device_list()[0];
    EXPECT_EQ(none.name, "[None]");
    EXPECT_EQ(none.in_name, "[None]");
    EXPECT_EQ(none.out_name, "[None]");
    EXPECT_EQ(none.in_id, "In_ID_Unknown");
    EXPECT_EQ(none.out_id, "Out_ID_Unknown");
    EXPECT_FALSE(none.in_open || none.out_open);
    // An unforced scan answers from the last lists.
    EXPECT_EQ(port.scan_devices(false, true), 0);
}

TEST(MIDIPortScan, DiagnosticLinesFollowTheSettings)
{
    // Each test runs in its own process, so the scan in `init` is the process's first.
    MIDIEngineRig rig;
    rig.devices.add_device("Keys");
    // Both settings go in before `rig.start()`, since the lines checked below come from the scan
    // that runs during start-up.
    rig.state().set_setting("log_midi_ports", 1, false);
    rig.state().set_setting("log_port_scan", 1, false);
    rig.start();
    auto texts = rig.monitor_texts();
    EXPECT_TRUE(texts.contains("Logging portscan: 1 devices"));
    EXPECT_TRUE(texts.contains("Scanned input: 1: Keys"));
    EXPECT_TRUE(texts.contains("Scanned output: 1: Keys"));
    EXPECT_TRUE(texts.contains("Portscan complete"));
    // The control port's rows are not listed, and its scan at start-up lists no raw devices.
    EXPECT_FALSE(texts.joinIntoString("|").contains("Device: port: 2"));
    EXPECT_FALSE(texts.contains("MIDI in: Keys"));

    // "Keys" is already in place, so "Pads" becomes row 2 behind "[None]" and "Keys". That is the
    // 2 in the "Device: port: 0, 2: Pads" line expected below.
    auto& pads = rig.devices.add_device("Pads");
    rig.port(0).scan_devices(true, true);
    texts = rig.monitor_texts();
    EXPECT_TRUE(texts.contains("MIDI in: Keys"));
    EXPECT_TRUE(texts.contains("MIDI Out: Pads"));
    EXPECT_TRUE(texts.contains("Device: port: 0, 2: Pads, in: Pads " + pads.input_id + ", out: Pads "
                               + pads.output_id));
    // Only the first scan of the process lists what it scans.
    EXPECT_FALSE(texts.contains("Scanned input: 2: Pads"));
}

// Port 0 drops the " in" and " out" endings before it matches names, so the two halves of a pair
// share one row. The row is named without the ending but keeps the full device names and ids,
// which are needed to open the right device.
TEST(MIDIPortScan, TheSynthPortPairsInAndOutNames)
{
    MIDIEngineRig rig;
    // This reference is still read after another device has been added, so the fake device list
    // must not move its entries when it grows.
    auto& kb = rig.devices.add_pair("VURARAZEVI KB");
    auto& dr = rig.devices.add_device("VURARAZEVI DR");
    rig.start();
    auto& port = rig.port(0);
    // Inputs and outputs are counted separately: the pair gives one of each and so does the plain
    // device, 2 + 2 = 4, although they make only two rows besides "[None]".
    EXPECT_EQ(port.scan_devices(true, true), 4);

    EXPECT_EQ(row_names(port), names({ "[None]", "VURARAZEVI KB", "VURARAZEVI DR" }));
    const auto& row = port.get_device_list()[1];
    EXPECT_EQ(row.in_name, "VURARAZEVI KB in");
    EXPECT_EQ(row.in_id, kb.input_id);
    EXPECT_EQ(row.out_name, "VURARAZEVI KB out");
    EXPECT_EQ(row.out_id, kb.output_id);
    EXPECT_EQ(port.get_device_list()[2].out_id, dr.output_id);

    // The plain name lists keep the device's own spelling, and the name maps are keyed by it. Only
    // the display names lose the ending.
    EXPECT_EQ(port.get_input_names(), names({ "[None]", "VURARAZEVI KB in", "VURARAZEVI DR" }));
    EXPECT_EQ(port.get_input_display_names(), names({ "[None]", "VURARAZEVI KB", "VURARAZEVI DR" }));
    EXPECT_EQ(port.get_output_display_names(), names({ "[None]", "VURARAZEVI KB", "VURARAZEVI DR" }));
    EXPECT_EQ(port.get_input_name_map().at("VURARAZEVI KB in"), kb.input_id);
    EXPECT_EQ(port.get_output_name_map().at("[None]"), "");

    // Other ports do not strip the ending: the output finds no row of its own name.
    auto& other = rig.port(1);
    other.scan_devices(true, false);
    EXPECT_EQ(row_names(other), names({ "[None]", "VURARAZEVI KB in", "VURARAZEVI DR" }));
    // The row came from the input, and no output is called "VURARAZEVI KB in", so its output side
    // stays on the placeholder. The output still shows up in the output name list; it just gets no
    // row.
    EXPECT_EQ(other.get_device_list()[1].out_name, "Out_Unknown");
    EXPECT_EQ(other.get_output_names(), names({ "[None]", "VURARAZEVI KB out", "VURARAZEVI DR" }));
}

// Rows start from inputs, so an output without a partner can at most appear in the name list.
// Whether it does depends on the filter switch, and both settings are tried on the same devices.
TEST(MIDIPortScan, AnUnpairedOutputIsSkippedOnTheSynthPortWithTheFilterOff)
{
    MIDIEngineRig rig;
    rig.devices.add_output("Lonely out");
    rig.devices.add_pair("VURARAZEVI KB");
    rig.start();
    auto& port = rig.port(0);

    // No `scan_devices` call follows, because changing the filter rescans by itself. "Lonely out"
    // is cut to "Lonely", no input has that name, and the output is dropped with a line in the
    // monitor.
    port.set_use_filter(false, {}, {});
    EXPECT_EQ(port.get_output_names(), names({ "[None]", "VURARAZEVI KB out" }));
    EXPECT_TRUE(
        rig.monitor_texts().contains("Skipping output Lonely out as no corresponding in port (Lonely)"));

    // With the filter on (and no filter names) the output is listed but makes no row.
    port.set_use_filter(true, {}, {});
    EXPECT_EQ(port.get_output_names(), names({ "[None]", "Lonely out", "VURARAZEVI KB out" }));
    EXPECT_EQ(row_names(port), names({ "[None]", "VURARAZEVI KB" }));
}

// Runs one set of four inputs through different filter settings and compares both the accepted
// input names and the rows made from them. The two can differ: in the second case two accepted
// names fall into a single row. "Bluetooth Keys" matches none of the filters yet is accepted in
// each case.
TEST(MIDIPortScan, FiltersAndExcludedNames)
{
    // The table entries below are filled in by position, so the order of these members must match
    // the order of the values there.
    struct Case
    {
        const char* what;
        bool exact;
        juce::StringArray filter, excluded;
        juce::String suffix;
        // `accepted` is the expected input name list and `rows` the expected device rows. With a
        // "contains" filter of "VURARAZEVI", both "VURARAZEVI KB" and "VURARAZEVI KB MIDI 1" are
        // accepted but share the row "VURARAZEVI".
        juce::StringArray accepted, rows;
    };
    const Case cases[] = {
        { "exact",
          true,
          names({ "VURARAZEVI KB" }),
          {},
          {},
          names({ "[None]", "VURARAZEVI KB", "Bluetooth Keys" }),
          names({ "[None]", "VURARAZEVI KB", "Bluetooth Keys" }) },
        { "contains names rows by the filter",
          false,
          names({ "", "VURARAZEVI" }),
          {},
          {},
          names({ "[None]", "VURARAZEVI KB", "VURARAZEVI KB MIDI 1", "Bluetooth Keys" }),
          names({ "[None]", "VURARAZEVI", "Bluetooth Keys" }) },
        { "contains with suffix",
          false,
          names({ "VURARAZEVI KB" }),
          {},
          "MIDI 1",
          names({ "[None]", "VURARAZEVI KB MIDI 1", "Bluetooth Keys" }),
          names({ "[None]", "VURARAZEVI KB MIDI 1", "Bluetooth Keys" }) },
        { "excluded",
          true,
          {},
          names({ "Other", "" }),
          {},
          names({ "[None]", "VURARAZEVI KB", "VURARAZEVI KB MIDI 1", "Bluetooth Keys" }),
          names({ "[None]", "VURARAZEVI KB", "VURARAZEVI KB MIDI 1", "Bluetooth Keys" }) },
    };

    for (auto& c : cases)
    {
        // A new rig for each case, so that filters and excluded names set for one case cannot
        // affect the next.
        MIDIEngineRig rig;
        for (auto* n : { "VURARAZEVI KB", "VURARAZEVI KB MIDI 1", "Other", "Bluetooth Keys" })
            rig.devices.add_input(n);
        rig.start();
        // Port 1 and not port 0, which keeps the synth port's handling of name endings out of the
        // result.
        auto& port = rig.port(1);
        port.set_exact_filter(c.exact);
        port.set_suffixes(c.suffix, {});
        port.set_filter_names(c.filter);
        port.set_excluded_names(c.excluded);
        // The forced scan comes after the four setters, so the lists checked below reflect the
        // whole combination and not a half-set filter.
        port.scan_devices(true, false);
        EXPECT_EQ(port.get_input_names(), c.accepted) << c.what;
        EXPECT_EQ(row_names(port), c.rows) << c.what;
    }
}

// The number is added only in the name lists, to tell equal names apart. Rows go by the plain
// name, so the second device finds its row already taken and adds none.
TEST(MIDIPortScan, RepeatedNamesGetANumberAndOneRow)
{
    MIDIEngineRig rig;
    auto& first = rig.devices.add_device("VURARAZEVI KB");
    rig.devices.add_device("VURARAZEVI KB");
    rig.start();
    auto& port = rig.port(1);
    port.scan_devices(true, false);
    EXPECT_EQ(port.get_input_names(), names({ "[None]", "VURARAZEVI KB", "VURARAZEVI KB (2)" }));
    EXPECT_EQ(port.get_output_display_names(), names({ "[None]", "VURARAZEVI KB", "VURARAZEVI KB (2)" }));
    // ASSERT guards the index in the next check, which would read past the end if the row were
    // missing.
    ASSERT_EQ(row_names(port), names({ "[None]", "VURARAZEVI KB" }));
    // The first input with the name wins the row.
    EXPECT_EQ(port.get_device_list()[1].in_id, first.input_id);
}

// The current device is tracked across a rescan by what it is, not by its position. Removing a row
// in front of it moves the index, and neither the open flag nor the open device may be lost on the
// way.
TEST(MIDIPortScan, ARescanKeepsTheOpenRowCurrent)
{
    MIDIEngineRig rig;
    auto& a = rig.devices.add_device("Alpha");
    auto& b = rig.devices.add_device("Beta");
    rig.start();
    auto& port = rig.port(1);
    port.scan_devices(true, false);
    ASSERT_TRUE(port.open_in_with_id("Beta"));
    // Index 2 because the rows are "[None]", "Alpha", "Beta". Without "Alpha" the same device is
    // expected at index 1.
    ASSERT_EQ(port.get_current_device_index(), 2);

    rig.devices.remove(a);
    port.scan_devices(true, false);
    // A null current device would crash the checks that follow, so this one stops the test.
    ASSERT_NE(port.get_current_device(), nullptr);
    EXPECT_EQ(port.get_current_device()->name, "Beta");
    EXPECT_EQ(port.get_current_device_index(), 1);
    EXPECT_TRUE(port.get_current_device()->in_open);
    EXPECT_TRUE(b.is_input_open());
}

TEST(MIDIPortScan, AFilterChangeOffTheMessageThreadRescansThroughTheMessageLoop)
{
    MIDIEngineRig rig;
    rig.devices.add_input("Keys");
    rig.devices.add_input("Pads");
    rig.start();
    auto& port = rig.port(1);
    port.set_filter_names(names({ "Keys" }));
    port.scan_devices(true, false);
    ASSERT_EQ(port.get_input_names(), names({ "[None]", "Keys" }));

    // Joining at once means the call has returned before the next check. The list still has two
    // entries there, because the rescan waits for the message loop and this thread has not run it
    // yet.
    std::thread([&] { port.set_use_filter(false, {}, {}); }).join();
    EXPECT_EQ(port.get_input_names().size(), 2); // not yet
    // Running the loop lets the pending rescan happen. Three entries are "[None]", "Keys" and
    // "Pads", now that the filter is off.
    ASSERT_TRUE(tonvane_test::run_messages_until([&] { return port.get_input_names().size() == 3; }));
}

// Opening and closing -----------------------------------------------------------------------

TEST(MIDIPortOpen, OpenAndCloseWithNotificationsAndStatus)
{
    MIDIEngineRig rig;
    auto& keys = rig.devices.add_device("Keys");
    rig.start();
    auto& port = rig.port(1);
    // The listener lives on the stack and is destroyed before the rig, which was declared earlier.
    // It is therefore taken off the port at the end of the test.
    PortEvents events;
    port.add_listener(&events);
    port.scan_devices(true, false);

    ASSERT_TRUE(port.open_in_with_id("Keys"));
    ASSERT_TRUE(port.open_out_with_id("Keys"));
    EXPECT_TRUE(keys.is_input_open());
    EXPECT_TRUE(keys.is_output_open());
    // The order matters here: opening the input reports only the opening, while opening the output
    // reports a status first and the opening after it.
    EXPECT_EQ(events.events, names({ "opened in Keys Keys", "status 7", "opened out Keys Keys" }));
    EXPECT_TRUE(port.get_current_device()->in_open);
    EXPECT_TRUE(port.get_current_device()->out_open);
    // The opened names are static and so shared between ports. They are what lets a port tell that
    // a device is already in use.
    EXPECT_TRUE(MIDIPorts::m_opened_ins.contains("Keys"));
    EXPECT_TRUE(MIDIPorts::m_opened_outs.contains("Keys"));
    // With `true` the list leaves out inputs that are already open; with `false` it shows them
    // too.
    EXPECT_EQ(port.get_in_devices(true), names({ "[None]" }));
    EXPECT_EQ(port.get_in_devices(false), names({ "[None]", "Keys" }));
    // The engine holds the port's input handle for as long as the input is open. After closing it
    // must be null again, or the engine would keep a handle to a closed device.
    EXPECT_EQ(rig.engine().get_port_input(1), port.get_input_handle());

    // Opening what is open already keeps it.
    EXPECT_TRUE(port.open_out_with_id("Keys"));
    EXPECT_TRUE(port.open_in_with_id("Keys"));
    // The attempt counters stay at 1, which shows that the second call answers true without
    // touching the device again.
    EXPECT_EQ(keys.output_open_attempts(), 1);
    EXPECT_EQ(keys.input_open_attempts(), 1);

    events.events.clear();
    // Closing answers true when there was something to close. Compare the repeated `close_out`
    // further down.
    EXPECT_TRUE(port.close_out(true));
    EXPECT_TRUE(port.close_in(true));
    EXPECT_FALSE(keys.is_input_open());
    EXPECT_FALSE(keys.is_output_open());
    EXPECT_EQ(events.events,
              names({ "status 7", "closed out Keys Keys", "status 7", "closed in Keys Keys" }));
    EXPECT_EQ(port.get_status(), MIDIPort::closed);
    EXPECT_FALSE(MIDIPorts::m_opened_ins.contains("Keys"));
    EXPECT_FALSE(MIDIPorts::m_opened_outs.contains("Keys"));
    EXPECT_EQ(rig.engine().get_port_input(1), nullptr);
    // Nothing open any more: closing answers false, listeners still hear of it.
    events.events.clear();
    EXPECT_FALSE(port.close_out(false));
    EXPECT_EQ(events.events, names({ "closed out Keys Keys" }));

    const auto texts = rig.monitor_texts();
    EXPECT_TRUE(texts.contains("Open in(1): Keys succeeded"));
    EXPECT_TRUE(texts.contains("Open out(1): Keys succeeded"));
    port.remove_listener(&events);
}

// No expected identity reply is set on this port, so there is nothing to wait for: the handshake
// counts as done as soon as the output is open, and the engine turns active in the same call.
TEST(MIDIPortOpen, TheSynthPortCountsAsConnectedWhenItsOutputOpens)
{
    MIDIEngineRig rig;
    rig.devices.add_pair("VURARAZEVI KB");
    rig.start();
    auto& port = rig.port(0);
    port.scan_devices(true, true);
    ASSERT_TRUE(port.open_in_with_id("VURARAZEVI KB"));
    ASSERT_TRUE(port.open_out_with_id("VURARAZEVI KB"));

    EXPECT_EQ(port.get_status(), MIDIPort::connected);
    EXPECT_TRUE(rig.engine().is_active());
    EXPECT_EQ(rig.engine().set_default_calls, 1);
    EXPECT_EQ(rig.engine().init_synth_calls, 1);
    // On the synth port the row name and the device's own output name differ, and both are
    // entered. Whoever looks for either spelling then finds the device in use.
    EXPECT_TRUE(MIDIPorts::m_opened_outs.contains("VURARAZEVI KB"));
    EXPECT_TRUE(MIDIPorts::m_opened_outs.contains("VURARAZEVI KB out"));
    const auto texts = rig.monitor_texts();
    EXPECT_TRUE(texts.contains("Open out(0): VURARAZEVI KB out succeeded"));
    EXPECT_TRUE(texts.contains("Handshake succeeded"));

    // Closing removes both names it added.
    port.close_out(true);
    EXPECT_FALSE(MIDIPorts::m_opened_outs.contains("VURARAZEVI KB"));
    EXPECT_FALSE(MIDIPorts::m_opened_outs.contains("VURARAZEVI KB out"));
}

// With an expected reply set, opening the output stops halfway: the port stays in `handshaking`
// and the engine inactive, because no answer arrives in this test.
TEST(MIDIPortOpen, AnExpectedIdentityReplySendsTheEnquiryInstead)
{
    MIDIEngineRig rig;
    auto& synth = rig.devices.add_device("VURARAZEVI KB");
    rig.start();
    auto& port = rig.port(0);
    // Has to be set before the output opens, since opening is the moment that chooses between
    // connecting at once and asking first.
    port.set_expected_identity_reply({ 0x7e, 0xff, 0x06, 0x02, 0xfe });
    port.scan_devices(true, true);
    ASSERT_TRUE(port.open_out_with_id("VURARAZEVI KB"));

    EXPECT_EQ(port.get_status(), MIDIPort::handshaking);
    EXPECT_TRUE(rig.engine().is_awaiting_identity_reply());
    EXPECT_FALSE(rig.engine().is_active());
    // Exactly one message goes out, the standard MIDI identity request: 06 01 inside the SysEx
    // frame f0 ... f7, with 7f addressing any device.
    EXPECT_EQ(synth.sent_bytes(),
              (std::vector<std::vector<juce::uint8>> { { 0xf0, 0x7e, 0x7f, 0x06, 0x01, 0xf7 } }));
    const auto texts = rig.monitor_texts();
    EXPECT_TRUE(texts.contains("Sending handshake"));
    EXPECT_TRUE(texts.contains("Enquiry"));
}

TEST(MIDIPortOpen, ANameThatNoRowHasFailsWithStatusThree)
{
    MIDIEngineRig rig;
    rig.devices.add_device("Keys");
    rig.start();
    auto& port = rig.port(0);
    PortEvents events;
    port.add_listener(&events);
    port.scan_devices(true, false);

    EXPECT_FALSE(port.open_in_with_id("Nope"));
    EXPECT_EQ(port.get_status(), MIDIPort::in_failed);
    // An unknown output name also ends in `in_failed`. `out_failed` is what a port reports when
    // the row exists but its device does not open, as the next test shows.
    EXPECT_FALSE(port.open_out_with_id("Nope"));
    EXPECT_EQ(port.get_status(), MIDIPort::in_failed);
    EXPECT_FALSE(rig.engine().is_active());
    EXPECT_TRUE(events.events.contains("failed in Nope Nope"));
    EXPECT_TRUE(events.events.contains("failed out Nope Nope"));
    EXPECT_FALSE(events.events.contains("status 0"));
    const auto texts = rig.monitor_texts();
    EXPECT_TRUE(texts.contains("Open in(0): Nope: failed"));
    EXPECT_TRUE(texts.contains("Open out(0): Nope: failed"));

    // The "[None]" row opens nothing and leaves the port closed.
    EXPECT_FALSE(port.open_in_with_id("[None]"));
    EXPECT_FALSE(port.open_out_with_id("[None]"));
    // The earlier failure does not stick: picking "[None]" replaces `in_failed` with `closed`,
    // even though both calls answer false.
    EXPECT_EQ(port.get_status(), MIDIPort::closed);
    port.remove_listener(&events);
}

// A failed open must leave the port able to try again. After each failure the output, the row's
// open flag and the status are checked, so that nothing half-open carries over into the next
// attempt.
TEST(MIDIPortOpen, AnOutputThatFailsToOpenTwiceOpensTheThirdTime)
{
    MIDIEngineRig rig;
    auto& keys = rig.devices.add_device("Keys");
    keys.fail_output_opens(2);
    rig.start();
    auto& port = rig.port(1);
    PortEvents events;
    port.add_listener(&events);
    port.scan_devices(true, false);

    for (int attempt = 0; attempt < 2; ++attempt)
    {
        EXPECT_FALSE(port.open_out_with_id("Keys"));
        EXPECT_EQ(port.get_status(), MIDIPort::out_failed);
        EXPECT_FALSE(port.is_output_open());
        EXPECT_FALSE(port.get_current_device()->out_open);
    }
    EXPECT_TRUE(port.open_out_with_id("Keys"));
    EXPECT_TRUE(keys.is_output_open());
    // Three calls and three attempts: the port tries once per call and does not repeat a failed
    // open on its own.
    EXPECT_EQ(keys.output_open_attempts(), 3);
    // Each failure sends a status, the failure and then status 2. The successful third attempt
    // ends with the opening itself, with no further status after it.
    EXPECT_EQ(events.events.joinIntoString("|"), "status 7|failed out Keys Keys|status 2|status 7|failed out "
                                                 "Keys Keys|status 2|status 7|opened out Keys Keys");
    // Searches the joined text instead of whole lines, so it also passes when the failure line
    // goes on after these words.
    EXPECT_EQ(rig.monitor_texts().joinIntoString("|").indexOf("Open out(1): Keys: failed") >= 0, true);
    port.remove_listener(&events);
}

TEST(MIDIPortOpen, AnInputThatFailsToOpenIsNotInTheOpenedNames)
{
    MIDIEngineRig rig;
    rig.devices.add_device("Keys").fail_input_opens(1);
    rig.start();
    auto& port = rig.port(1);
    port.scan_devices(true, false);
    EXPECT_FALSE(port.open_in_with_id("Keys"));
    EXPECT_EQ(port.get_status(), MIDIPort::in_failed);
    EXPECT_FALSE(MIDIPorts::m_opened_ins.contains("Keys"));
    // As the failed input was never entered in the opened names, the list of free inputs goes on
    // offering it for another try.
    EXPECT_EQ(port.get_in_devices(true), names({ "[None]", "Keys" }));
    EXPECT_TRUE(rig.monitor_texts().contains("Open in(1): Keys: failed"));
}

// Sends one message before opening, one while open and one after closing. Only the middle one may
// reach the device, and the answer of `send` tells the caller which case it was.
TEST(MIDIPortOpen, SendsGoOutOnlyWhileTheOutputIsOpen)
{
    MIDIEngineRig rig;
    auto& keys = rig.devices.add_device("Keys");
    rig.start();
    auto& port = rig.port(1);
    port.scan_devices(true, false);
    EXPECT_FALSE(port.send(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100)));
    port.open_out_with_id("Keys");
    EXPECT_TRUE(port.send(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100)));
    port.close_out(false);
    EXPECT_FALSE(port.send(juce::MidiMessage::noteOff(1, 60)));
    // The status byte is 0x90 because channel 1 is carried as 0 in its lower four bits.
    EXPECT_EQ(keys.sent_bytes(), (std::vector<std::vector<juce::uint8>> { { 0x90, 60, 100 } }));
}

// Four threads send through one port at once. The fake device records how many sends overlapped,
// and a peak of 1 means the port let them through one at a time.
TEST(MIDIPortOpen, EachPortSerialisesItsSends)
{
    MIDIEngineRig rig;
    auto& keys = rig.devices.add_device("Keys");
    rig.start();
    auto& port = rig.port(1);
    port.scan_devices(true, false);
    ASSERT_TRUE(port.open_out_with_id("Keys"));

    std::vector<std::thread> senders;
    // `t` is captured by value because the loop moves on while the threads run. The values 0 to 99
    // stay within the 7-bit controller range, and the channels are 1 to 4.
    for (int t = 0; t < 4; ++t)
        senders.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i)
                port.send(juce::MidiMessage::controllerEvent(t + 1, 7, i));
        });
    for (auto& s : senders)
        s.join();
    // 4 threads times 100 messages. Sends that were lost while waiting for each other would show
    // up here.
    EXPECT_EQ(keys.sent().size(), (size_t) 400);
    EXPECT_EQ(keys.max_concurrent_sends(), 1);
}

// Input ---------------------------------------------------------------------------------------

TEST(MIDIPortInput, MessagesArriveFromTheDeviceThreadWithTheirPort)
{
    MIDIEngineRig rig;
    auto& synth = rig.devices.add_device("VURARAZEVI KB");
    auto& surface = rig.devices.add_device("Surface");
    rig.start();
    rig.port(0).scan_devices(true, false);
    rig.port(2).scan_devices(true, false);
    ASSERT_TRUE(rig.port(0).open_in_with_id("VURARAZEVI KB"));
    ASSERT_TRUE(rig.port(2).open_in_with_id("Surface"));

    synth.inject({ 0xb0, 74, 64 });
    surface.inject({ 0x90, 60, 100 });
    synth.inject({ 0xf0, 0x7e, 0x00, 0x06, 0x02, 0xf7 });
    // Delivery happens on another thread, so the queue has to be flushed before `received()` is
    // read. Otherwise the count could still be short.
    rig.devices.flush();

    const auto got = rig.engine().received();
    ASSERT_EQ(got.size(), (size_t) 3);
    EXPECT_EQ(got[0].port, 0);
    EXPECT_EQ(got[0].bytes, (std::vector<juce::uint8> { 0xb0, 74, 64 }));
    EXPECT_EQ(got[1].port, 2);
    EXPECT_EQ(got[2].port, 0);
    // A SysEx message arrives in one piece, with its f0 and f7 bytes included.
    EXPECT_EQ(got[2].bytes.size(), (size_t) 6);
    EXPECT_NE(got[0].thread, std::this_thread::get_id());

    // A closed input hears nothing more.
    rig.port(2).close_in(true);
    surface.inject({ 0x90, 61, 100 });
    rig.devices.flush();
    EXPECT_EQ(rig.engine().received().size(), (size_t) 3);
}

TEST(MIDIPortInput, ClosingWhileInputStreamsIsSafe)
{
    MIDIEngineRig rig;
    auto& synth = rig.devices.add_device("VURARAZEVI KB");
    rig.start();
    auto& port = rig.port(1);
    port.scan_devices(true, false);
    // The close can fall before, between or after the injected messages, depending on timing.
    // Twenty rounds give the different overlaps a chance to occur.
    for (int round = 0; round < 20; ++round)
    {
        ASSERT_TRUE(port.open_in_with_id("VURARAZEVI KB"));
        std::thread feeder([&] {
            for (int i = 0; i < 200; ++i)
                synth.inject({ 0xb0, 1, (juce::uint8)(i & 0x7f) });
        });
        port.close_in(false);
        // The feeder is joined first and the devices flushed second, so that leftovers of this
        // round are dealt with before the next one opens the input again.
        feeder.join();
        rig.devices.flush();
    }
    // How many messages get through varies from run to run, so only their port number is checked,
    // not the count.
    for (auto& r : rig.engine().received())
        EXPECT_EQ(r.port, 1);
}

// Channels ----------------------------------------------------------------------------------

TEST(MIDIPortChannels, ChannelTablesAndTheirText)
{
    MIDIEngineRig rig;
    rig.start();
    auto& port = rig.port(0);
    PortEvents events;
    port.add_listener(&events);

    port.set_channel(0, 1, true);
    port.set_channel(1, 2, true);
    EXPECT_EQ(port.get_channel(0), 0);
    EXPECT_EQ(port.get_channel(1), 1);
    EXPECT_EQ(port.get_part_for_channel(2), 1);
    EXPECT_EQ(port.get_highest_part(), 1);
    // The text counts channels from 1 again, and a part without a channel leaves its place empty
    // between the semicolons.
    EXPECT_EQ(port.get_channels_text(), "1;2;;;;;;;;;;;;;;;");
    EXPECT_EQ(events.events, names({ "channel 0 1", "channel 1 2" }));
    EXPECT_TRUE(rig.monitor_texts().contains("Set MIDI Channel: 1: 2"));

    // -1 stores "no channel" and leaves the parts-by-channel table alone.
    port.set_channel(1, -1, false);
    // The stored value is the argument minus one, so -1 becomes -2. That keeps it distinct from
    // the -1 that `get_channel` answers below for part 16, which is out of range.
    EXPECT_EQ(port.get_channel(1), -2);
    EXPECT_EQ(port.get_part_for_channel(2), 1);
    EXPECT_EQ(port.get_channels_text(), "1;;;;;;;;;;;;;;;;");

    // Bad parts and channels change nothing.
    port.set_channel(16, 3, false);
    port.set_channel(0, 17, false);
    port.set_channel(0, 0, false);
    EXPECT_EQ(port.get_channel(0), 0);
    EXPECT_EQ(port.get_channel(16), -1);
    port.remove_listener(&events);
}

// The cached values describe what the old channel was sent, so they say nothing about a new one.
// Setting the same channel again must keep them; a real change clears the entry, and -1 then means
// that no value is known.
TEST(MIDIPortChannels, AChangedChannelForgetsTheValuesSent)
{
    MIDIEngineRig rig;
    rig.start();
    auto& port = rig.port(0);
    port.set_channel(0, 1, false);
    port.get_current_values().set(74, 64);
    port.set_channel(0, 1, false);
    EXPECT_EQ(port.get_current_values().get(74), 64);
    port.set_channel(0, 5, false);
    EXPECT_EQ(port.get_current_values().get(74), -1);
}

// Controller tables -------------------------------------------------------------------------

TEST(MIDIPortTables, BindingsAndTheirValueCachePages)
{
    MIDIEngineRig rig;
    auto& engine = rig.start();
    auto& port = rig.port(0);
    // 16 channel blocks of 1882496 entries each. One block is 128 plain controllers plus 114
    // groups of 16512: 114 * 16512 + 128 = 1882496.
    ASSERT_EQ(port.get_table_size(), 30119936);
    const int block = engine.get_channel_block();
    ASSERT_EQ(block, 1882496);

    auto& cache = port.get_current_values();
    // The first page of every channel block is there from the start.
    EXPECT_EQ(cache.get_allocated_pages(), 16);

    // Only the address of `token` is used, as a recognisable non-null pointer. There is no
    // Parameter behind it, so the table calls here may store and compare it but not look inside.
    int token = 0;
    auto* p = reinterpret_cast<nep_midi::Parameter*>(&token);
    const int nrpn = engine.get_callback_id(-1, 45, 3, -1);
    ASSERT_EQ(nrpn, 3 * 16512 + 128 + 45);
    port.set_cc(nrpn, p);
    EXPECT_EQ(port.get_cc(nrpn), p);
    // One cache page for this controller on each of the 16 channels.
    EXPECT_EQ(cache.get_allocated_pages(), 32);
    // `set_cc` takes an id without a channel, yet its values are cached per channel. The same
    // offset must therefore have a page in each of the 16 blocks, which explains the step from 16
    // to 32 pages.
    for (int c = 0; c < 16; ++c)
        EXPECT_NE(cache.find(c * block + nrpn), nullptr) << c;

    const int channel_id = engine.get_callback_id(2, 74, -1, -1);
    EXPECT_EQ(channel_id, block + 74);
    port.set_ch_cc(channel_id, p);
    EXPECT_EQ(port.get_ch_cc(channel_id), p);
    EXPECT_EQ(cache.get_allocated_pages(), 32); // page of block 2 exists already

    // Removing a binding where no page exists allocates nothing.
    const auto bytes = port.get_table_bytes();
    // The per-channel tables span all 16 blocks, so 20000000 is a valid key below 30119936. It is
    // thus the null pointer, not the range check, that is tried here.
    port.set_ch_cc(20000000, nullptr);
    port.set_ch_callback(20000000, nullptr);
    EXPECT_EQ(port.get_table_bytes(), bytes);
    // Keys outside a table are ignored.
    port.set_cc(block, p);
    EXPECT_EQ(port.get_cc(block), nullptr);

    // Opening the output forgets every value sent.
    cache.set(nrpn, 12);
    rig.devices.add_device("VURARAZEVI KB");
    port.scan_devices(true, false);
    port.open_out_with_id("VURARAZEVI KB");
    EXPECT_EQ(cache.get(nrpn), -1);
}

// An id is the channel's block, then the controller's place within it. Places 0 to 127 are plain
// controllers; after them comes one group of 16512 per value of the third argument. In a group the
// first 128 places are for a fourth argument of -1, followed by 128 for each of its values.
TEST(MIDIPortTables, CallbackIds)
{
    MIDIEngineRig rig;
    auto& engine = rig.start();
    const int s = engine.get_channel_block();
    EXPECT_EQ(engine.get_callback_id(1, 74, -1, -1), 74);
    EXPECT_EQ(engine.get_callback_id(2, 74, -1, -1), s + 74);
    // A channel of -1 adds no block offset, as channel 1 does: 3 * 16512 + 128 + 45 = 49709.
    EXPECT_EQ(engine.get_callback_id(-1, 45, 3, -1), 3 * 16512 + 128 + 45);
    // The fourth argument skips the group's first 128 places and then 5 * 128 more, giving 50477.
    EXPECT_EQ(engine.get_callback_id(1, 45, 3, 5), 3 * 16512 + 128 + 5 * 128 + 128 + 45);
    // Groups run from 0 to 113, so 114 would land in the next channel's block. It is answered with
    // -1 instead, as is a controller number that leads to a negative id.
    EXPECT_EQ(engine.get_callback_id(1, 0, 114, -1), -1);
    EXPECT_EQ(engine.get_callback_id(-1, -200, -1, -1), -1);
}
