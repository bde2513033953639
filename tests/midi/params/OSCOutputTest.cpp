// The OSC output, created explicitly (nothing in this edition creates it): values and patch
// names received by a real OSC receiver on the loopback address, and the text rules.
#include "midi/params/OSCOutput.h"
#include "midi/params/Parameters.h"
#include "support/MessageLoop.h"
#include "support/PatchFixtures.h"
#include "support/TestMIDIProcessor.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using nep_midi::OSCProcessor;
using nep_midi::Parameter;
using tonvane_test::Memory_Patch_Set;
using tonvane_test::Model_Fixture;

namespace
{
/** Receives on the loopback address and records every message, bundles unpacked. */
class Loopback_Receiver : private juce::OSCReceiver::Listener<juce::OSCReceiver::MessageLoopCallback>
{
public:
    Loopback_Receiver()
    {
        // Port 0 lets the system choose a free port, which port() reads back for the sending side.
        socket.bindToPort(0, "127.0.0.1");
        receiver.connectToSocket(socket);
        receiver.addListener(this);
    }
    ~Loopback_Receiver() override
    {
        // The listener goes before the receiver disconnects, so no callback reaches an object that
        // is being destroyed.
        receiver.removeListener(this);
        receiver.disconnect();
    }

    int port() const { return socket.getBoundPort(); }

    // Passes as soon as at least n messages are there, so it cannot show that too many came. Tests
    // follow it with received() and compare the exact count. The listener is called from the
    // message loop, so nothing arrives unless the loop runs, as it does in here.
    bool wait_for(size_t n)
    {
        return tonvane_test::run_messages_until([this, n] { return messages.size() >= n; });
    }

    /** What arrived, once everything sent before has: the posted sends run, then a marker of
        our own goes to the socket behind what is queued there and is awaited. A wait that runs
        out stops the test. */
    std::vector<juce::OSCMessage> received()
    {
        tonvane_test::require(tonvane_test::run_posted_messages(), "the posted sends have run");
        // A fresh, higher number for this call keeps a marker left from an earlier call from
        // ending the wait too soon.
        const int marker = ++markers_sent;
        juce::OSCSender sender;
        tonvane_test::require(sender.connect("127.0.0.1", port()) &&
                                  sender.send(juce::OSCMessage(marker_address, (juce::int32) marker)),
                              "the marker goes out");
        tonvane_test::require(
            tonvane_test::run_messages_until([this, marker] { return markers_seen >= marker; }),
            "what was sent has arrived");
        // A copy, so a result held by the test does not change when more messages arrive.
        return messages;
    }

private:
    static constexpr const char* marker_address = "/test-marker";

    void oscMessageReceived(const juce::OSCMessage& m) override
    {
        // Markers are counted apart from the rest, so that the sizes the tests compare hold only
        // what the output sent. They go out as plain messages, which is why the bundle callback
        // has no such check.
        if (m.getAddressPattern().toString() == marker_address)
            markers_seen = m[0].getInt32();
        else
            messages.push_back(m);
    }
    void oscBundleReceived(const juce::OSCBundle& b) override
    {
        // The messages are appended in bundle order, which the tests rely on when they index the
        // result. A bundle inside a bundle is skipped.
        for (const auto& element : b)
            if (element.isMessage())
                messages.push_back(element.getMessage());
    }

    std::vector<juce::OSCMessage> messages;
    int markers_sent = 0, markers_seen = 0;
    // Declared before the receiver, so it is destroyed after it: the receiver works on this socket
    // and does not own it.
    juce::DatagramSocket socket{ false };
    juce::OSCReceiver receiver;
};

// Counts what the output announces, not packets on the wire. A send is announced even when the
// output is not connected, so tests can count sends without opening a socket.
struct Counting_Listener : OSCProcessor::Activity_Listener
{
    void osc_send_follows() override { ++sends; }
    void osc_connected(bool) override { ++connects; }
    int sends = 0, connects = 0;
};

// The probe socket closes on return, which leaves the port number free for the caller to bind.
int free_udp_port()
{
    juce::DatagramSocket probe(false);
    probe.bindToPort(0, "127.0.0.1");
    return probe.getBoundPort();
}

struct OSC_Rig
{
    OSC_Rig()
    {
        // Parameters and engine are linked both ways before the output is created with a pointer
        // to the engine. The listener is attached last, so its counts start at zero with the test.
        engine.set_parameters(&f.params, &f.params);
        f.params.set_midi_processor(&engine);
        engine.set_osc_output(
            std::unique_ptr<OSCProcessor, nep_midi::MIDIProcessor::OSC_Deleter>(new OSCProcessor(&engine)));
        osc().activity_listener = &listener;
    }
    // The listener is declared last and would be destroyed before the engine. Taking the output
    // away first means that no output is left holding a pointer to a listener that is gone.
    ~OSC_Rig() { engine.set_osc_output({}); }

    OSCProcessor& osc() { return *engine.get_osc_output(); }

    Parameter* add(const juce::String& path, const juce::String& osc_path, int value, bool osc_out = true)
    {
        auto* p = f.add(path, [&](Parameter& q) {
            q.osc_out = osc_out;
            q.osc_path = osc_path;
        });
        // The value is written straight to the field after the parameter is registered, so a test
        // decides itself when something is sent.
        p->val = value;
        return p;
    }

    Model_Fixture f;
    tonvane_test::TestMIDIProcessor engine;
    Counting_Listener listener;
};
} // namespace

TEST(OSCOutput, ValuesAndPatchNamesReachAReceiverOnTheLoopbackAddress)
{
    Loopback_Receiver rx;
    OSC_Rig rig;
    auto* level = rig.add("/osc1/level", "/osc1/level", 127);
    rig.add("/filter/cutoff", "/filter/cutoff", 0);
    rig.add("/filter/hidden", "/filter/hidden", 50, false);

    auto& osc = rig.osc();
    osc.prefix = "/tv";
    osc.host = "127.0.0.1";
    osc.out_port = rx.port();
    osc.in_port = free_udp_port();
    osc.values_on = true;
    osc.setup_osc(true);
    ASSERT_TRUE(osc.is_connected());
    EXPECT_EQ(osc.ping_address, "/tv/ping");
    EXPECT_EQ(rig.listener.connects, 1);

    // Connecting sends every OSC-enabled value in one bundle.
    ASSERT_TRUE(rx.wait_for(2));
    // Two messages for three parameters: the one added with osc_out false must not appear, and the
    // marker wait would have shown a third.
    auto got = rx.received();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].getAddressPattern().toString(), "/tv/osc1/level");
    ASSERT_EQ(got[0].size(), 1);
    EXPECT_FLOAT_EQ(got[0][0].getFloat32(), 1.0f);
    EXPECT_EQ(got[1].getAddressPattern().toString(), "/tv/filter/cutoff");
    EXPECT_FLOAT_EQ(got[1][0].getFloat32(), 0.0f);

    level->val = 64;
    osc.output_osc(*level);
    ASSERT_TRUE(rx.wait_for(3));
    got = rx.received();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2].getAddressPattern().toString(), "/tv/osc1/level");
    // The value goes out scaled to its range, here 64 / 127.
    EXPECT_FLOAT_EQ(got[2][0].getFloat32(), 64.0f / 127.0f);

    Memory_Patch_Set set(2);
    set.patches[0].name = "Warm Pad";
    set.patches[1].name = "Bassline1234";
    osc.send_patch_names(set);
    // That nothing was sent can be checked without a fixed delay: the marker goes out behind any
    // names, so they would have arrived by the time it is seen.
    EXPECT_EQ(rx.received().size(), 3u) << "nothing before the start-up completed";
    // The start-up's completion sends every value once more.
    rig.engine.set_startup_complete();
    ASSERT_TRUE(rx.wait_for(5));
    got = rx.received();
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[3].getAddressPattern().toString(), "/tv/osc1/level");
    EXPECT_EQ(got[4].getAddressPattern().toString(), "/tv/filter/cutoff");
    osc.send_patch_names(set);
    ASSERT_TRUE(rx.wait_for(7));
    got = rx.received();
    ASSERT_EQ(got.size(), 7u);
    const auto& first = got[5];
    // The address of the patch names does not take the prefix "/tv". The arguments are the index,
    // the word "name", the full name and its two display lines.
    EXPECT_EQ(first.getAddressPattern().toString(), "/ferrule/preset");
    ASSERT_EQ(first.size(), 5);
    EXPECT_EQ(first[0].getInt32(), 0);
    EXPECT_EQ(first[1].getString(), "name");
    EXPECT_EQ(first[2].getString(), "Warm Pad");
    EXPECT_EQ(first[3].getString(), "Warm");
    EXPECT_EQ(first[4].getString(), "Pad");
    const auto& second = got[6];
    EXPECT_EQ(second[0].getInt32(), 1);
    // A name of one word is split by length: the first 8 characters, then the remaining "1234".
    EXPECT_EQ(second[3].getString(), "Bassline");
    EXPECT_EQ(second[4].getString(), "1234");

    // A packet from the configured host is accepted by the output's own receiver.
    juce::DatagramSocket peer(false);
    peer.bindToPort(0, "127.0.0.1");
    // OSC strings end with a zero and are padded to a multiple of four. The 8 characters of the
    // address thus take 12 bytes and the empty type list "," takes 4. The size less one leaves out
    // the literal's own terminator, so 16 bytes go out.
    const char ping[] = "/tv/ping\0\0\0\0,\0\0\0";
    peer.write("127.0.0.1", osc.in_port, ping, sizeof(ping) - 1);
    ASSERT_TRUE(tonvane_test::run_messages_until([&osc] { return osc.get_accepted_packets() == 1; }));

    osc.setup_osc(false);
    EXPECT_FALSE(osc.is_connected());
    EXPECT_EQ(osc.ping_address, "/tv/ping");
}

TEST(OSCOutput, DisplayLinesOfPatchNames)
{
    struct Case
    {
        const char* name;
        const char* line1;
        const char* line2;
    };
    const Case cases[] = {
        { "Warm Pad", "Warm", "Pad" },
        { "Strings1234 Ensemble99", "Strings1", "Ensemble" },
        { "Metallica1", "Metallic", "a1" },
        { "One Two Three", "One", "" },
        { "One  Two", "One", "" }, // two separators make an empty middle token
        { "", "", "" },
        { "\"Big Lead\" X", "\"Big Lea", "X" },
        { " Lead", "", "Lead" },
    };
    for (const auto& c : cases)
    {
        const auto lines = OSCProcessor::display_lines(c.name);
        EXPECT_EQ(lines.first, c.line1) << c.name;
        EXPECT_EQ(lines.second, c.line2) << c.name;
    }
}

TEST(OSCOutput, NormalisedValuesGoOutAsZeroOutsideTheRange)
{
    Model_Fixture f;
    auto* p = f.add("/a/b");
    struct Case
    {
        int min, max, val;
        double expected;
    };
    // A value above the range gives 0, not 1: 200 in 0..127 is treated like an unset value. A
    // range of no width gives 0 as well, so there is no division by max - min = 0.
    const Case cases[] = {
        { 0, 127, 0, 0.0 },   { 0, 127, 127, 1.0 },  { 0, 100, 25, 0.25 },
        { 5, 5, 5, 0.0 },     { 5, 5, 6, 0.0 },      { 0, 127, nep_midi::unset_value, 0.0 },
        { 0, 127, 200, 0.0 }, { -64, 63, -64, 0.0 },
    };
    for (const auto& c : cases)
    {
        p->min = c.min;
        p->max = c.max;
        p->val = c.val;
        EXPECT_DOUBLE_EQ(OSCProcessor::normalised_value(*p), c.expected)
            << c.min << ".." << c.max << " " << c.val;
    }
}

TEST(OSCOutput, AddressesAreCutAndTheFxPathsCarryNoArgument)
{
    OSC_Rig rig;
    auto& osc = rig.osc();
    osc.values_on = true;
    osc.prefix = "/" + juce::String::repeatedString("p", 39);
    auto* p = rig.add("/a/long", "/" + juce::String::repeatedString("q", 29), 10); // 70 characters
    osc.output_osc(*p);
    // The prefix has 40 characters and the path 30. Of these 70 the address keeps the first 63.
    EXPECT_EQ(juce::String(osc.get_last_address()), (osc.prefix + p->osc_path).substring(0, 63));
    EXPECT_EQ(rig.listener.sends, 1);

    auto* fx = rig.add("/fx/one", "fx1_param", 10);
    // The fx path has no leading slash, so here the prefix has to end in one.
    osc.prefix = "/tv/";
    osc.output_osc(*fx);
    EXPECT_EQ(juce::String(osc.get_last_address()), "/tv/fx1_param");
    EXPECT_EQ(rig.listener.sends, 1) << "the listener is not told of an fx path";

    osc.values_on = false;
    osc.output_osc(*p);
    // Still the address of the fx parameter, which shows that nothing was built for p once values
    // were off.
    EXPECT_EQ(juce::String(osc.get_last_address()), "/tv/fx1_param");
}

TEST(OSCOutput, PatchNamesGoInBundlesOfOneThenSixteen)
{
    OSC_Rig rig;
    auto& osc = rig.osc();
    osc.values_on = true;
    // Patch names are held back until the start-up is complete, so without this call the count
    // would stay at 0.
    rig.engine.set_startup_complete();
    Memory_Patch_Set set(40);
    osc.send_patch_names(set);
    EXPECT_EQ(rig.listener.sends, 4); // 1, 16, 16 during the loop and 7 at the end
}

TEST(OSCOutput, AFullSendWithValuesOffSendsNothingAndNoEngineMeansNoSend)
{
    OSC_Rig rig;
    rig.add("/a/b", "/a/b", 3);
    rig.f.params.send_osc_update(false, true, false, false);
    EXPECT_EQ(rig.listener.sends, 0);

    rig.osc().values_on = true;
    rig.f.params.send_osc_update(false, true, false, false);
    EXPECT_EQ(rig.listener.sends, 1) << "told even while not connected";

    Model_Fixture lone;
    // There is nothing to compare here. The test passes if the call returns without an engine to
    // send through.
    lone.params.send_osc_update(false, true, false, false); // no engine: nothing happens
}

TEST(OSCOutput, AReceivePortInUseLeavesTheOutputNotConnected)
{
    // Held by a socket without address reuse, as another program would hold it.
    const int taken = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(taken, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still 0 from the initialisation, so the system chooses one. getsockname then
    // writes it back into the same structure for use below.
    ASSERT_EQ(::bind(taken, (const sockaddr*) &address, sizeof(address)), 0);
    socklen_t length = sizeof(address);
    ASSERT_EQ(::getsockname(taken, (sockaddr*) &address, &length), 0);

    OSC_Rig rig;
    auto& osc = rig.osc();
    osc.host = "127.0.0.1";
    osc.out_port = 9; // unreachable: the sender still binds a local port
    // The structure holds the port in network byte order, while in_port is a plain number.
    osc.in_port = ntohs(address.sin_port);
    osc.setup_osc(true);
    EXPECT_FALSE(osc.is_connected());
    EXPECT_EQ(rig.listener.connects, 0);
    ::close(taken);
}
