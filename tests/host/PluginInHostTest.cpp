// The plug-in the build made, in a host of our own: found by a scan of its bundle, made,
// automated, its state saved and handed to a new instance, its editor opened and closed, run on
// an audio thread. The synth emulator stands behind a fake MIDI device that the plug-in's own
// engine opens through its device seam (support/MIDIBridge.h).
//
// The plug-in is a separate binary with its own copy of the program: the test sees it only as a
// host and a user do, through the VST3 interfaces, the MIDI that reaches the synth and the
// pixels of its editor on the screen, and reaches it with the X server's mouse.
#include "app/UserFolders.h"
#include "gui/main/PatchInfoDisplay.h"
#include "gui/setup/Setup.h"
#include "midi/params/Parameter.h"
#include "support/AudioThreadWatch.h"
#include "support/DeridTable.h"
#include "support/FakeMIDIDevices.h"
#include "support/MIDIBridge.h"
#include "support/MessageLoop.h"
#include "support/PluginHost.h"
#include "support/ProgramRig.h"
#include "support/ProgramViews.h"
#include "support/SynthEmulator.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>
#include <thread>

namespace
{
using namespace tonvane_test;
using Event = PluginHost::Event;

constexpr const char* synth_port = "VURARAZEVI DR";
// A knob of the synth page: values 0..1024, sent as NRPN 64/40 with 14 bits (value x 8).
constexpr const char* cutoff = "/filter1/cutoff";
constexpr int cutoff_max = 1024;
constexpr size_t cutoff_image_offset = 306;
// Another knob of the page, values 0..1024, NRPN 64/41 with 14 bits.
constexpr const char* resonance = "/filter1/res";
constexpr float resonance_max = 1024.0f;
constexpr const char* drive = "/filter1/drive";

/** The four controllers of the cutoff's NRPN on channel 1 for a value. */
std::vector<std::vector<juce::uint8>> cutoff_nrpn(int value)
{
    const int midi = value * 8;
    return { { 0xB0, 0x63, 64 },
             { 0xB0, 0x62, 40 },
             { 0xB0, 0x06, (juce::uint8)(midi >> 7) },
             { 0xB0, 0x26, (juce::uint8)(midi & 0x7f) } };
}

std::vector<std::vector<juce::uint8>> resonance_nrpn(int value)
{
    const int midi = value * 8;
    return { { 0xB0, 0x63, 64 },
             { 0xB0, 0x62, 41 },
             { 0xB0, 0x06, (juce::uint8)(midi >> 7) },
             { 0xB0, 0x26, (juce::uint8)(midi & 0x7f) } };
}

bool contains_run(const std::vector<std::vector<juce::uint8>>& sent,
                  const std::vector<std::vector<juce::uint8>>& run)
{
    return std::search(sent.begin(), sent.end(), run.begin(), run.end()) != sent.end();
}

/** The names the host should list, in order: the parameters with a fixed host index, then the
    placeholders "Reserved1", ... up to index 32, then every other exposed parameter in the
    table's order, except list controls without value texts. */
std::vector<juce::String> expected_host_names()
{
    Derid_Table table;
    std::map<int, juce::String> fixed;
    std::vector<juce::String> rest;
    for (int i = 0; i < table.params.get_num_params(); ++i)
    {
        const auto* p = table.params.get_param(i);
        if (p == nullptr || !p->host_exposed)
            continue;
        using namespace nep_midi::Control_Type;
        const bool list = p->control_type == combo || p->control_type == knob_with_combo ||
                          p->control_type == horizontal_slider_with_combo || p->control_type == radio;
        if (p->host_index >= 0)
            fixed[p->host_index] = p->display_name;
        else if (!list || !p->value_texts.isEmpty())
            rest.push_back(p->display_name);
    }
    std::vector<juce::String> names;
    for (auto& [index, name] : fixed)
        names.push_back(index == (int) names.size() ? name : "(gap)");
    for (int k = 1; names.size() < 32; ++k)
        names.push_back("Reserved" + juce::String(k));
    names.insert(names.end(), rest.begin(), rest.end());
    return names;
}

juce::String display_name_of(const juce::String& path)
{
    Derid_Table table;
    auto* p = table.get(path);
    return p != nullptr ? p->display_name : juce::String();
}

/** A user who has started the program before, with the synth's controllers let in. */
Program::Options user_settings(std::vector<std::pair<juce::String, juce::var>> more = {})
{
    Program::Options options;
    options.settings = { { "midi_in", true }, { "midi_sets_dirty", false } };
    options.settings.insert(options.settings.end(), more.begin(), more.end());
    return options;
}

/** Where the editor puts a parameter's control: the same program, built in this process as a
    host's editor builds it and on the same settings (with a synth emulator of its own), lays
    its window out the same way. */
juce::Rectangle<int> control_area(const juce::String& path, const Program::Options& options)
{
    auto o = options;
    o.plugin = true;
    Program reference(o);
    auto* control = reference.control_of(path);
    auto* editor = reference.processor().getActiveEditor();
    if (control == nullptr || editor == nullptr || !control->isShowing())
        return {};
    return editor->getLocalArea(control, control->getLocalBounds());
}

/** Where the editor puts the button that shows a page, found as `control_area` finds a control. */
juce::Rectangle<int> page_button_area(const juce::String& text, const Program::Options& options)
{
    auto o = options;
    o.plugin = true;
    Program reference(o);
    auto* button = reference.find_text(text);
    auto* editor = reference.processor().getActiveEditor();
    if (button == nullptr || editor == nullptr)
        return {};
    return editor->getLocalArea(button, button->getLocalBounds());
}

/** An earlier session stored patch 0 with virtual macro 1's first destination on the cutoff,
    over its whole range: its position p gives the cutoff 1024 x p / 127. */
void store_patch_zero_with_macro_on_cutoff(const Program::Options& options)
{
    Program earlier(options);
    auto* patch = earlier.app().get_presets_in_use()->get(0, false, true, false);
    ASSERT_NE(patch, nullptr);
    auto* target = earlier.parameter(cutoff);
    ASSERT_NE(target, nullptr);
    patch->set_val("/vm1/desta/dest", target->index + 1, false);
    patch->set_val("/vm1/desta/start", 0, false);
    patch->set_val("/vm1/desta/end", cutoff_max, false);
    patch->set_val("/vm1/desta/depth", 127, false);
    juce::String failed;
    ASSERT_TRUE(earlier.app().save_slot(0, false, failed)) << failed;
}

/** Pixels that differ by more than the anti-aliasing of a knob's pointer drawn at the same
    value twice (a unit or two in a channel). */
int differing_pixels(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return std::numeric_limits<int>::max();
    auto apart = [](juce::uint8 x, juce::uint8 y) { return std::abs((int) x - (int) y) > 8; };
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt(x, y), q = b.getPixelAt(x, y);
            if (apart(p.getRed(), q.getRed()) || apart(p.getGreen(), q.getGreen()) ||
                apart(p.getBlue(), q.getBlue()))
                ++n;
        }
    return n;
}

/** The files under the test's home, by path from it (a host's own files, such as the bundle a
    test copies there, excepted by the caller). */
juce::StringArray files_in_home()
{
    juce::StringArray found;
    const auto home = TestHome::current()->folder();
    for (const auto& entry : juce::RangedDirectoryIterator(home, true, "*", juce::File::findFiles))
        found.add(entry.getFile().getRelativePathFrom(home));
    found.sort(false);
    return found;
}

/** Everything the process writes to its standard output and standard error while it lives,
    the plug-in's own copy of the C library's streams included (they share the descriptors). */
class Captured_Output
{
public:
    Captured_Output()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        file = juce::File::createTempFile(".out");
        fd = ::open(file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        saved_out = ::dup(1);
        saved_err = ::dup(2);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
    }
    ~Captured_Output()
    {
        restore();
        file.deleteFile();
    }
    /** Ends the capture; the lines written meanwhile. */
    juce::StringArray lines()
    {
        restore();
        juce::StringArray all;
        all.addLines(file.loadFileAsString());
        all.removeEmptyStrings();
        return all;
    }

private:
    void restore()
    {
        if (fd < 0)
            return;
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(saved_out, 1);
        ::dup2(saved_err, 2);
        ::close(saved_out);
        ::close(saved_err);
        ::close(fd);
        fd = -1;
    }

    juce::File file;
    int fd = -1, saved_out = -1, saved_err = -1;
};

class Plugin_In_Host : public testing::Test, protected Fresh_Home
{
protected:
    Plugin_In_Host()
    {
        emulator.set_output([this](const SynthEmulator::Bytes& m) {
            synth.inject(juce::MidiMessage(m.data(), (int) m.size()));
        });
        synth.set_responder([this](const juce::MidiMessage& m) {
            emulator.receive_from_host(m.getRawData(), (size_t) m.getRawDataSize());
        });
    }

    ~Plugin_In_Host() override
    {
        host.unload();
        synth.set_responder({});
    }

    /** Scans the bundle the build made and keeps its one plug-in's description. */
    void scan()
    {
        // A scan makes an instance too: the synth's port is handed over first.
        ASSERT_TRUE(bridge.connect(PluginHost::module_of(PluginHost::built_bundle())));
        found = host.scan(PluginHost::built_bundle());
        ASSERT_EQ(found.size(), 1);
    }

    /** Makes and prepares an instance (scanning first when no scan was made). */
    void load()
    {
        if (found.isEmpty())
            ASSERT_NO_FATAL_FAILURE(scan());
        ASSERT_TRUE(host.load(*found[0])) << host.last_error;
    }

    /** Opens the editor and waits until the plug-in has drawn into it; the first time also
        until its start-up has fetched the synth's patch. */
    void open_editor()
    {
        const int fetches = emulator.stats().fetches;
        ASSERT_TRUE(host.open_editor());
        if (!started)
        {
            // The start-up fetches the synth's patch; its values are in once the synth's last
            // answer has been taken.
            ASSERT_TRUE(run_messages_until([&] { return emulator.stats().fetches > fetches; }, 30000));
            ASSERT_TRUE(wait_for_quiet_link());
        }
        started = true;
        ASSERT_TRUE(run_messages_until(
            [&] {
                const auto b = host.editor_screen_bounds();
                return b.getWidth() > 100 && !screen::uniform(screen::capture(b.withHeight(40)));
            },
            20000));
    }

    /** Runs the loop until the plug-in and the synth have stopped talking: whatever one sent
        the other has taken, and taking it made no one send more. */
    [[nodiscard]] bool wait_for_quiet_link()
    {
        for (int pass = 0; pass < 100; ++pass)
        {
            const auto before = emulator.stats();
            if (!run_messages_until(
                    [&] { return emulator.pending_to_host() == 0 && emulator.pending_from_host() == 0; }))
                return false;
            devices.flush();
            drain_messages();
            const auto after = emulator.stats();
            if (after.messages_from_host == before.messages_from_host &&
                after.bytes_to_host == before.bytes_to_host)
                return true;
        }
        return false;
    }

    juce::AudioProcessorParameter* host_parameter(const juce::String& path)
    {
        const auto name = display_name_of(path);
        for (auto* p : host.instance()->getParameters())
            if (p->getName(1024) == name)
                return p;
        return nullptr;
    }

    /** Runs blocks and the message loop until `done` holds: the plug-in's changes reach the host
        with the blocks the host runs. */
    [[nodiscard]] bool run_until(const std::function<bool()>& done, int limit_ms = 10000)
    {
        return run_messages_until(
            [&] {
                host.process_block();
                return done();
            },
            limit_ms);
    }

    /** The synth's own cutoff knob turns: its current patch takes the value (an unsigned
        little-endian word at image offset 306), and it sends the knob's NRPN. */
    void synth_turns_cutoff(int value)
    {
        const int slot = emulator.current_slot();
        auto image = emulator.image(slot);
        image[cutoff_image_offset] = (juce::uint8)(value & 0xff);
        image[cutoff_image_offset + 1] = (juce::uint8)(value >> 8);
        emulator.set_image(slot, image);
        send_cutoff_nrpn(value);
    }

    void send_cutoff_nrpn(int value)
    {
        for (auto& message : cutoff_nrpn(value))
            emulator.send_stray(message);
    }

    bool host_shows_cutoff(juce::AudioProcessorParameter& p, int value)
    {
        return std::lround(p.getValue() * cutoff_max) == value;
    }

    juce::Image capture(juce::Rectangle<int> area)
    {
        return screen::capture(area + host.editor_screen_bounds().getPosition());
    }

    /** Runs the loop until the pixels of an area of the editor pass `test`; returns them then
        (or as they are when they never do). */
    juce::Image wait_for_pixels(juce::Rectangle<int> area,
                                const std::function<bool(const juce::Image&)>& test, int limit_ms = 5000)
    {
        juce::Image now;
        // The caller checks the pixels it gets.
        (void) run_messages_until(
            [&] {
                now = capture(area);
                return test(now);
            },
            limit_ms);
        return now;
    }

    /** The pixels of an area of the editor once they have stayed the same for a few turns of
        the loop (longer than the window's refresh timer takes to show a new value). */
    juce::Image settled(juce::Rectangle<int> area, juce::Image now = {})
    {
        if (now.isNull())
            now = capture(area);
        for (int same = 0; same < 4;)
        {
            drain_messages(100);
            auto next = capture(area);
            same = differing_pixels(next, now) == 0 ? same + 1 : 0;
            now = next;
        }
        return now;
    }

    /** The pixels of an area of the editor once they differ from `before` and then settle. */
    juce::Image changed_from(juce::Rectangle<int> area, const juce::Image& before)
    {
        return settled(
            area, wait_for_pixels(
                      area, [&](const juce::Image& i) { return differing_pixels(i, before) > 0; }, 15000));
    }

    /** Whether the area comes to show the knob as in `expected` rather than as in `other`: a
        redraw of the same value may differ in a few pixels (a hover, the value's caption), a
        different value moves the whole pointer. */
    testing::AssertionResult shows(juce::Rectangle<int> area, const juce::Image& expected,
                                   const juce::Image& other)
    {
        auto nearer = [&](const juce::Image& i) {
            const int off = differing_pixels(i, expected);
            return off == 0 || off * 10 <= differing_pixels(i, other);
        };
        const auto now = wait_for_pixels(area, nearer, 15000);
        if (nearer(now))
            return testing::AssertionSuccess();
        return testing::AssertionFailure()
               << differing_pixels(now, expected) << " pixels off the expected picture, "
               << differing_pixels(now, other) << " off the other";
    }

    FakeMIDIDevices devices;
    FakeMIDIDevices::Device& synth = devices.add_device(synth_port);
    SynthEmulator emulator{ SynthEmulator::Timebase::real_time };
    MIDIBridge bridge{ devices };
    PluginHost host;
    juce::OwnedArray<juce::PluginDescription> found;
    bool started = false;
};
} // namespace

TEST_F(Plugin_In_Host, TheScanFindsOnePluginWithTheEditionsHostParameters)
{
    Program::write_start_settings(user_settings());
    ASSERT_NO_FATAL_FAILURE(scan());
    EXPECT_EQ(found[0]->name, "Tonvane-Derid");
    EXPECT_EQ(found[0]->pluginFormatName, "VST3");
    EXPECT_TRUE(found[0]->isInstrument);

    ASSERT_NO_FATAL_FAILURE(load());
    // Besides the edition's parameters the host lists the VST3 wrapper's own: its bypass and
    // the hidden ones that carry MIDI controllers.
    std::vector<juce::String> names;
    for (auto* p : host.instance()->getParameters())
        if (p->isAutomatable() && p != host.instance()->getBypassParameter())
            names.push_back(p->getName(1024));
    const auto expected = expected_host_names();
    EXPECT_GT(expected.size(), 1000u);
    EXPECT_EQ(names.size(), expected.size());
    EXPECT_EQ(names, expected);
}

TEST_F(Plugin_In_Host, HostAutomationReachesTheSynthAsTheParametersNRPN)
{
    Program::write_start_settings(user_settings());
    ASSERT_NO_FATAL_FAILURE(load());
    auto* p = host_parameter(cutoff);
    ASSERT_NE(p, nullptr);

    synth.clear_sent();
    p->setValueNotifyingHost(0.25f);
    ASSERT_TRUE(run_until([&] { return contains_run(synth.sent_bytes(), cutoff_nrpn(256)); }));
}

TEST_F(Plugin_In_Host, HostAutomationOfAVirtualMacroMovesItsDestinationWithTheEditorClosedOrOpen)
{
    const auto options = user_settings();
    ASSERT_NO_FATAL_FAILURE(store_patch_zero_with_macro_on_cutoff(options));
    const auto page_button = page_button_area("V-Macro", options);
    ASSERT_FALSE(page_button.isEmpty());
    Program::write_start_settings(options);
    ASSERT_NO_FATAL_FAILURE(load());
    auto* position = host_parameter("/vm1/pos");
    ASSERT_NE(position, nullptr);

    // The editor never opened: no page exists to drive the macro.
    synth.clear_sent();
    position->setValueNotifyingHost(64.0f / 127.0f);
    // 1024 x 64 / 127 = 516.03.
    ASSERT_TRUE(run_until([&] { return contains_run(synth.sent_bytes(), cutoff_nrpn(516)); }));

    // The same with the V-Macro page open, reached from its button.
    ASSERT_NO_FATAL_FAILURE(open_editor());
    const auto before = settled(page_button);
    const auto centre = page_button.getCentre() + host.editor_screen_bounds().getPosition();
    screen::move_to(centre);
    drain_messages(50);
    screen::press();
    drain_messages(30);
    screen::release();
    screen::move_to({ 0, 0 });
    // The button shows its page as the one chosen.
    EXPECT_GT(differing_pixels(changed_from(page_button, before), before), 0);
    synth.clear_sent();
    position->setValueNotifyingHost(32.0f / 127.0f);
    // 1024 x 32 / 127 = 258.02.
    ASSERT_TRUE(run_until([&] { return contains_run(synth.sent_bytes(), cutoff_nrpn(258)); }));
}

TEST_F(Plugin_In_Host, AKnobTurnedInTheEditorReachesTheHostAsOneGesture)
{
    const auto area = control_area(cutoff, user_settings());
    ASSERT_FALSE(area.isEmpty());
    ASSERT_NO_FATAL_FAILURE(load());
    ASSERT_NO_FATAL_FAILURE(open_editor());
    auto* p = host_parameter(cutoff);
    ASSERT_NE(p, nullptr);
    const int index = p->getParameterIndex();
    const float before = p->getValue();
    host.clear_events();
    synth.clear_sent();

    // A drag down the knob, as the user's mouse makes it.
    const auto centre = area.getCentre() + host.editor_screen_bounds().getPosition();
    screen::move_to(centre);
    drain_messages(50);
    screen::press();
    for (int step = 1; step <= 8; ++step)
    {
        drain_messages(30);
        screen::move_to(centre + juce::Point<int>(0, 5 * step));
    }
    drain_messages(30);
    screen::release();
    screen::move_to({ 0, 0 });

    auto of_knob = [&] {
        std::vector<Event> mine;
        for (auto& e : host.events())
            if (e.index == index)
                mine.push_back(e);
        return mine;
    };
    // The gesture ends once the knob has been still for a while.
    ASSERT_TRUE(run_until([&] {
        auto e = of_knob();
        return !e.empty() && e.back().kind == Event::Kind::end;
    }));
    // One begin, the values, one end.
    const auto events = of_knob();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front().kind, Event::Kind::begin);
    EXPECT_TRUE(std::all_of(events.begin() + 1, events.end() - 1,
                            [](const Event& e) { return e.kind == Event::Kind::change; }));
    EXPECT_LT(p->getValue(), before);

    // The value reaches the synth through the host's change.
    const int value = (int) std::lround(p->getValue() * cutoff_max);
    ASSERT_TRUE(run_until([&] { return contains_run(synth.sent_bytes(), cutoff_nrpn(value)); }));
}

TEST_F(Plugin_In_Host, AStateGivenToANewInstanceRestoresTheEditedPatchAndTheWindow)
{
    // The user's choice that a host's state loads the patch it holds.
    Program::write_start_settings(user_settings({ { "plugin_load_at_startup", true } }));
    ASSERT_NO_FATAL_FAILURE(load());
    ASSERT_NO_FATAL_FAILURE(open_editor());

    // An edit of the patch, and the host's window made larger, which zooms the editor.
    auto* p = host_parameter(cutoff);
    ASSERT_NE(p, nullptr);
    p->setValueNotifyingHost(0.25f);
    ASSERT_TRUE(run_until([&] { return contains_run(synth.sent_bytes(), cutoff_nrpn(256)); }));
    const auto base = host.editor()->getBounds().withZeroOrigin();
    const double zoom = 1.1; // the larger window still fits on the screen
    const juce::Rectangle<int> zoomed(juce::roundToInt(base.getWidth() * zoom),
                                      juce::roundToInt(base.getHeight() * zoom));
    host.resize_editor(zoomed.getWidth(), zoomed.getHeight());
    ASSERT_TRUE(run_until([&] { return host.editor()->getBounds().withZeroOrigin() == zoomed; }));
    // The window's settings are saved a moment after the last change.
    const auto settings = nep_app::UserFolders::settings().getChildFile("Tonvane-Derid.properties");
    // (An earlier save may have written the zoom before the resize.)
    auto saved_zoom = [&] {
        juce::PropertiesFile::Options o;
        o.storageFormat = juce::PropertiesFile::storeAsXML;
        return juce::PropertiesFile(settings, o).getDoubleValue("zoom_vst3", 0.0);
    };
    ASSERT_TRUE(run_messages_until([&] { return std::abs(saved_zoom() - zoom) < 0.01; }));

    const auto state = host.get_state();
    host.unload();
    // Counted once nothing is on its way, so an earlier upload is not taken for the new one's.
    ASSERT_TRUE(wait_for_quiet_link());
    const int uploads = emulator.stats().uploads;

    ASSERT_NO_FATAL_FAILURE(load());
    host.set_state(state);
    p = host_parameter(cutoff);
    ASSERT_NE(p, nullptr);
    // The patch goes to the synth and its values to the host.
    ASSERT_TRUE(run_until([&] { return emulator.stats().uploads > uploads && host_shows_cutoff(*p, 256); }));

    ASSERT_NO_FATAL_FAILURE(open_editor());
    EXPECT_EQ(host.editor()->getBounds().withZeroOrigin(), zoomed);
    // The content fills the larger window (the shell around it paints black).
    const auto corner = zoomed.withTop(zoomed.getBottom() - 30).withLeft(zoomed.getWidth() * 2 / 3);
    EXPECT_FALSE(
        screen::uniform(wait_for_pixels(corner, [](const juce::Image& i) { return !screen::uniform(i); })));
}

TEST_F(Plugin_In_Host, AStateSavedWithTheEditorNeverOpenedBringsTheSoundBackInANewInstance)
{
    // A host's project saved and reopened while nobody opened the editor: the sound the host set
    // (a synth parameter, and a performance control that no patch holds) comes back into the new
    // instance's parameters; the patch goes to the synth when the user chose so.
    for (const bool load_at_startup : { false, true })
    {
        SCOPED_TRACE(load_at_startup ? "patch loaded at start" : "patch kept off the synth");
        TestHome::current()->reset();
        Program::write_start_settings(user_settings({ { "plugin_load_at_startup", load_at_startup } }));
        ASSERT_NO_FATAL_FAILURE(load());
        auto* p = host_parameter(cutoff);
        auto* custom = host_parameter("/custom/1");
        ASSERT_TRUE(p != nullptr && custom != nullptr);
        const float custom_value = 90.0f / 127.0f;

        synth.clear_sent();
        p->setValueNotifyingHost(0.25f);
        custom->setValueNotifyingHost(custom_value);
        ASSERT_TRUE(run_until([&] { return contains_run(synth.sent_bytes(), cutoff_nrpn(256)); }));
        // The synth's own knob moves on after the project was saved.
        const auto state = host.get_state();
        EXPECT_EQ(host.editor(), nullptr);
        host.unload();
        synth_turns_cutoff(700);
        ASSERT_TRUE(wait_for_quiet_link());
        const int uploads = emulator.stats().uploads;

        ASSERT_NO_FATAL_FAILURE(load());
        host.set_state(state);
        p = host_parameter(cutoff);
        custom = host_parameter("/custom/1");
        ASSERT_TRUE(p != nullptr && custom != nullptr);
        ASSERT_TRUE(run_until([&] {
            return host_shows_cutoff(*p, 256) && std::abs(custom->getValue() - custom_value) < 1.0e-4f &&
                   (!load_at_startup || emulator.stats().uploads > uploads);
        }));
        ASSERT_TRUE(wait_for_quiet_link());
        const auto image = emulator.image(emulator.current_slot());
        const int synth_cutoff = image[cutoff_image_offset] | (image[cutoff_image_offset + 1] << 8);
        if (load_at_startup)
            EXPECT_EQ(synth_cutoff, 256);
        else
            EXPECT_EQ(emulator.stats().uploads, uploads);
        EXPECT_EQ(host.editor(), nullptr);
        host.unload();
        found.clear();
    }
}

TEST_F(Plugin_In_Host, AScanAndAnInstanceNobodyOpensLeaveAFreshHomeEmpty)
{
    // A host scans the plug-in at its start, then a project uses it without its editor: host
    // automation, blocks, its state saved, the instance removed.
    ASSERT_NO_FATAL_FAILURE(load());
    auto* p = host_parameter(cutoff);
    ASSERT_NE(p, nullptr);
    p->setValueNotifyingHost(0.25f);
    ASSERT_TRUE(run_until([&] { return contains_run(synth.sent_bytes(), cutoff_nrpn(256)); }));
    for (int block = 0; block < 100; ++block)
        host.process_block();
    EXPECT_GT(host.get_state().getSize(), 0u);
    drain_messages(100);
    host.unload();
    drain_messages(100);
    const auto files = files_in_home();
    EXPECT_TRUE(files.isEmpty()) << files.joinIntoString("\n");
}

TEST_F(Plugin_In_Host, OpeningTheEditorWritesTheLogTheSettingsAndTheFirstStartLibrary)
{
    ASSERT_NO_FATAL_FAILURE(load());
    ASSERT_TRUE(files_in_home().isEmpty()) << files_in_home().joinIntoString("\n");
    ASSERT_NO_FATAL_FAILURE(open_editor());

    // The log begins with the lines of the start (a new log, then the version line), made
    // before anyone used the instance.
    juce::StringArray log;
    nep_app::UserFolders::maker_folder().getChildFile("tonvane.txt").readLines(log);
    ASSERT_GE(log.size(), 2);
    EXPECT_TRUE(log[1].fromFirstOccurrenceOf(" ", false, false).startsWith("Version: ")) << log[1];
    EXPECT_TRUE(nep_app::UserFolders::settings().getChildFile("Tonvane-Derid.properties").existsAsFile());
    // The library is written behind the window, every slot once.
    const auto patches = nep_app::UserFolders::maker_folder().getChildFile("Tonvane-Derid/patches");
    ASSERT_TRUE(
        run_messages_until([&] { return patches.getChildFile("Patch_1023.xml").existsAsFile(); }, 60000));
    ASSERT_TRUE(run_messages_until(
        [&] { return patches.getNumberOfChildFiles(juce::File::findFiles, "Patch_*.xml") == 1024; }, 60000));
}

TEST_F(Plugin_In_Host, TheReleaseBuildPrintsNothingFromScanToRemoval)
{
    Program::write_start_settings(user_settings());
    Captured_Output output;
    ASSERT_NO_FATAL_FAILURE(load());
    ASSERT_NO_FATAL_FAILURE(open_editor());
    for (int block = 0; block < 100; ++block)
        host.process_block();
    host.close_editor();
    host.unload();
    drain_messages(100);

    // The system's sound library reports a machine without a sequencer device on its own.
    juce::StringArray ours;
    for (const auto& line : output.lines())
        if (!line.startsWith("ALSA lib "))
            ours.add(line);
    EXPECT_TRUE(ours.isEmpty()) << ours.joinIntoString("\n");
}

TEST_F(Plugin_In_Host, AControllerReachesTheLiveEditorAndAReopenedOneShowsWhatCameWhileClosed)
{
    const auto area = control_area(cutoff, user_settings());
    ASSERT_FALSE(area.isEmpty());
    ASSERT_NO_FATAL_FAILURE(load());
    auto* p = host_parameter(cutoff);
    ASSERT_NE(p, nullptr);
    const int open_value = 100, closed_value = 900;

    ASSERT_NO_FATAL_FAILURE(open_editor());
    // The engine's first asynchronous update after the start-up fetches the synth's whole state
    // once; the first controller from the synth brings it about. It passes first.
    const int fetches = emulator.stats().fetches;
    synth_turns_cutoff(closed_value);
    ASSERT_TRUE(run_until([&] { return emulator.stats().fetches > fetches; }));
    ASSERT_TRUE(wait_for_quiet_link());

    // The knob's pixels at each of the two values, once seen.
    juce::Image at_open_value, at_closed_value;
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE("opened " + juce::String(round + 1) + " times");
        if (round > 0)
        {
            ASSERT_NO_FATAL_FAILURE(open_editor());
            // What arrived while no editor was open shows.
            if (round == 1)
                at_closed_value = changed_from(area, at_open_value);
            else
                EXPECT_TRUE(shows(area, at_closed_value, at_open_value));
        }

        // A controller while the editor is open reaches it (the knob first drawn at the value
        // it had).
        const auto before = round == 0 ? settled(area) : juce::Image();
        synth_turns_cutoff(open_value);
        ASSERT_TRUE(run_until([&] { return host_shows_cutoff(*p, open_value); }));
        if (round == 0)
            at_open_value = changed_from(area, before);
        else
            EXPECT_TRUE(shows(area, at_open_value, at_closed_value));

        host.close_editor();
        synth_turns_cutoff(closed_value);
        ASSERT_TRUE(run_until([&] { return host_shows_cutoff(*p, closed_value); }));
    }
    ASSERT_NO_FATAL_FAILURE(open_editor());
    EXPECT_TRUE(shows(area, at_closed_value, at_open_value));
    EXPECT_GT(differing_pixels(at_open_value, at_closed_value), 0);
}

TEST_F(Plugin_In_Host, TheAudioThreadNeitherAllocatesNorWaitsWhileTheSynthStreamsAndTheWindowWorks)
{
    if (!audio_thread_watch::available())
        GTEST_SKIP() << "a sanitizer brings an allocator of its own";
    // The host's notes and controllers go on to the synth.
    const auto options = user_settings({ { "midi_thru", true } });
    const auto knob = control_area(drive, options);
    ASSERT_FALSE(knob.isEmpty());
    Program::write_start_settings(options);
    ASSERT_NO_FATAL_FAILURE(load());
    ASSERT_NO_FATAL_FAILURE(open_editor());
    // The plug-in's code is watched, not this host's own on the same thread. Two locks are the
    // toolkit's own: its wrapper tells a parameter's listeners under that parameter's lock, on
    // whichever thread changes it (the window's too, for a value from the synth), and it answers
    // which thread is its message thread under a lock held for that one comparison.
    ASSERT_TRUE(audio_thread_watch::count_only_code_of(
        PluginHost::module_of(PluginHost::built_bundle()).getFileName().toRawUTF8(),
        { "_ZN4juce23AudioProcessorParameter34sendValueChangedMessageToListenersEf",
          "_ZN4juce23AudioProcessorParameter18beginChangeGestureEv",
          "_ZN4juce23AudioProcessorParameter16endChangeGestureEv",
          "_ZNK4juce14MessageManager22isThisTheMessageThreadEv",
          "_ZN4juce14MessageManager24existsAndIsCurrentThreadEv" }));
    auto* streamed = host_parameter(cutoff);
    auto* automated = host_parameter(resonance);
    ASSERT_NE(streamed, nullptr);
    ASSERT_NE(automated, nullptr);
    // The synth's first controller brings the one full fetch after the start-up; it passes first.
    const int fetches = emulator.stats().fetches;
    synth_turns_cutoff(1);
    ASSERT_TRUE(run_until([&] { return emulator.stats().fetches > fetches; }));
    ASSERT_TRUE(wait_for_quiet_link());

    // What the host plays into the blocks, one pattern of 16 blocks: a note, a controller, the
    // note's end. Made here: building a buffer allocates.
    constexpr int pattern_length = 16;
    std::array<juce::MidiBuffer, pattern_length> pattern;
    pattern[0].addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 0);
    pattern[4].addEvent(juce::MidiMessage::controllerEvent(1, 1, 64), 10);
    pattern[8].addEvent(juce::MidiMessage::noteOff(1, 60), 20);
    // Every 128th block the host moves the resonance.
    constexpr int automation_every = 128;
    auto automation_value = [](int block) { return (block / automation_every) % 1025; };

    constexpr int warm_up_blocks = 512;
    constexpr int blocks = 5000;
    constexpr int streamed_values = 400;
    std::atomic<int> blocks_run{ 0 };
    std::atomic<bool> warm{ false }, stream_done{ false }, audio_done{ false };
    int notes_played = 0, last_automated = -1;
    audio_thread_watch::Figures figures;

    // The audio thread. The host's own buffers reach their size in the first blocks.
    std::thread audio([&] {
        auto run_block = [&](int block, bool watch) {
            const bool automates = block % automation_every == automation_every / 2;
            if (automates)
            {
                last_automated = automation_value(block);
                automated->setValue((float) last_automated / resonance_max);
            }
            // A block that carries a parameter change takes the toolkit's lock of that
            // parameter, which the window's thread takes too: its locks are not recorded.
            std::optional<audio_thread_watch::Watched> watched;
            if (watch)
                watched.emplace(!automates);
            host.process_block(pattern[(size_t) (block % pattern_length)]);
        };
        int block = 0;
        for (; block < warm_up_blocks; ++block)
            run_block(block, false);
        audio_thread_watch::start();
        warm = true;
        for (int run = 0; run < blocks || !stream_done; ++run, ++block)
        {
            run_block(block, true);
            notes_played += block % pattern_length == 0 ? 1 : 0;
            blocks_run = run + 1;
            std::this_thread::yield();
        }
        figures = audio_thread_watch::stop();
        audio_done = true;
    });

    // The synth streams its cutoff knob meanwhile, one value every few blocks.
    std::thread stream([&] {
        while (!warm)
            std::this_thread::yield();
        for (int k = 1; k <= streamed_values; ++k)
        {
            while (blocks_run < k * (blocks / streamed_values) / 2)
                std::this_thread::yield();
            send_cutoff_nrpn(k);
        }
        stream_done = true;
    });

    // The window's thread works: the user turns another knob up and down all the while, and the
    // editor shows the streamed values.
    const auto centre = knob.getCentre() + host.editor_screen_bounds().getPosition();
    screen::move_to(centre);
    drain_messages(50);
    screen::press();
    int step = 0;
    const bool finished = run_messages_until(
        [&] {
            screen::move_to(centre + juce::Point<int>(0, 5 * (++step % 8)));
            return audio_done.load();
        },
        120000);
    screen::release();
    screen::move_to({ 0, 0 });
    stream.join();
    audio.join();
    ASSERT_TRUE(finished);

    std::printf("%d blocks watched, %d notes played, %d cutoff values streamed, %d knob moves: %ld "
                "allocations, %ld waits, %ld locks shared with other threads\n",
                blocks_run.load(), notes_played, streamed_values, step, figures.allocations, figures.waits,
                figures.shared_locks);
    EXPECT_EQ(figures.allocations, 0);
    EXPECT_EQ(figures.waits, 0);
    EXPECT_EQ(figures.shared_locks, 0);

    // What the blocks brought arrived: the host's notes at the synth, the resonance's last value
    // at the synth, the synth's last cutoff at the host.
    ASSERT_TRUE(run_until([&] { return host_shows_cutoff(*streamed, streamed_values); }));
    // The blocks ran faster than a device plays them: what they handed to the "Host MIDI"
    // thread may still be on its way to the synth on a loaded machine.
    std::vector<std::vector<juce::uint8>> sent;
    long note_ons = 0;
    const bool arrived = run_until([&] {
        sent = synth.sent_bytes();
        note_ons = (long) std::count_if(sent.begin(), sent.end(), [](const std::vector<juce::uint8>& m) {
            return m.size() == 3 && (m[0] & 0xf0) == 0x90 && m[1] == 60 && m[2] > 0;
        });
        return note_ons >= notes_played && contains_run(sent, resonance_nrpn(last_automated));
    });
    EXPECT_GE(note_ons, notes_played);
    EXPECT_TRUE(contains_run(sent, resonance_nrpn(last_automated)));
    ASSERT_TRUE(arrived);
    ASSERT_TRUE(wait_for_quiet_link());
}

namespace
{
/** Where the user clicks in the editor to store a favourite, a rating and a setting, worked out
    in the same program built in this process as the host's editor builds it (it lays its window
    out the same way): each point in the editor's coordinates. */
struct Click_Points
{
    juce::Point<int> favourites_button, settings_button, rating, patch_selector;
    std::map<int, juce::Point<int>> favourite_store; // by favourite
    std::map<int, juce::Point<int>> rating_cell;     // by rating
    std::map<int, juce::Point<int>> patch_cell;      // by slot
    std::map<juce::String, juce::Point<int>> toggle; // by text
    int editor_width = 0;

    explicit Click_Points(Program::Options o, const std::vector<int>& favourites,
                          const std::vector<int>& slots, const std::vector<int>& ratings,
                          const juce::StringArray& toggles)
    {
        o.plugin = true;
        Program p(o);
        auto* editor = p.processor().getActiveEditor();
        editor_width = editor->getWidth();
        auto at = [editor](juce::Component& c) {
            return editor->getLocalPoint(&c, c.getLocalBounds().getCentre());
        };
        auto& window = p.window();

        favourites_button = at(window.sub_panel.favourites_button);
        auto& strip = tonvane_test::show_favourites(p);
        for (int k : favourites)
            favourite_store[k] = at(strip.slot(k, false)->store_button);

        auto& selector = tonvane_test::patch_panel(p).preset_selector;
        patch_selector = at(selector);
        p.click(selector);
        tonvane_test::require(p.wait_until([&] { return selector.grid_component().isShowing(); }),
                              "the patches show");
        for (int slot : slots)
            patch_cell[slot] = at(*selector.grid_component().get_cell(slot));
        p.key(juce::KeyPress(juce::KeyPress::escapeKey));

        auto& stars = tonvane_test::status_bar(p).rating;
        rating = at(stars);
        p.click(stars);
        tonvane_test::require(p.wait_until([&] { return stars.grid_component().isShowing(); }),
                              "the ratings show");
        for (int r : ratings)
            rating_cell[r] = at(*stars.grid_component().get_cell(nep_gui::index_from_rating(r)));
        p.key(juce::KeyPress(juce::KeyPress::escapeKey));

        settings_button = at(window.sub_panel.settings_button);
        p.click(window.sub_panel.settings_button);
        for (const auto& text : toggles)
        {
            juce::ToggleButton* t = nullptr;
            tonvane_test::require(p.wait_until([&] {
                t = p.find<juce::ToggleButton>(
                    [&](juce::ToggleButton& b) { return b.getButtonText() == text; });
                return t != nullptr;
            }),
                                  "the settings page shows the switch");
            toggle[text] = at(*t);
        }
    }
};

/** A click of the user's mouse at a point of the host's editor (`at` in the editor's coordinates
    at its full size, `scale` its size now). */
void click_editor(PluginHost& host, juce::Point<int> at, double scale)
{
    screen::move_to(host.editor_screen_bounds().getPosition() + (at.toDouble() * scale).roundToInt());
    drain_messages(20);
    screen::press();
    drain_messages(20);
    screen::release();
    // What the click opens (a grid, a page) is there before the next one.
    drain_messages(100);
}

juce::String shared_text(const juce::File& f)
{
    return f.loadFileAsString();
}
} // namespace

TEST_F(Plugin_In_Host, TwoInstancesStoringInTurnKeepEveryItemOfBoth)
{
    // Each instance: favourites from patches of its own, a rating of a patch of its own, a
    // switch of the settings page of its own.
    const std::vector<int> first_favourites{ 0, 1, 2, 3 }, second_favourites{ 8, 9, 10, 11 };
    const std::vector<int> slots{ 1, 2, 3, 4, 9, 10, 11, 12, 20, 40 };
    const int first_rated = 20, second_rated = 40;
    const juce::String first_switch = "Animate LFO", second_switch = "Show Envelope";
    const auto options = user_settings();
    Program::write_start_settings(options);
    const Click_Points points(options, { 0, 1, 2, 3, 8, 9, 10, 11 }, slots, { 1, 3 },
                              { first_switch, second_switch });
    // The instances start on a home as the point-finding program found it.
    tonvane_test::TestHome::current()->reset();
    Program::write_start_settings(options);

    ASSERT_NO_FATAL_FAILURE(load());
    PluginHost second_host;
    ASSERT_TRUE(second_host.load(*found[0])) << second_host.last_error;
    ASSERT_NO_FATAL_FAILURE(open_editor());
    ASSERT_TRUE(second_host.open_editor());
    // Both editors made smaller, side by side: the mouse reaches each where it shows (a panel
    // opened below a window makes it taller).
    const double zoom = 0.55;
    const auto full = host.editor()->getBounds().withZeroOrigin();
    const juce::Rectangle<int> small(juce::roundToInt(full.getWidth() * zoom),
                                     juce::roundToInt(full.getHeight() * zoom));
    for (auto* h : { &host, &second_host })
    {
        h->resize_editor(small.getWidth(), small.getHeight());
        ASSERT_TRUE(run_until([&] { return h->editor()->getBounds().withZeroOrigin() == small; }));
    }
    second_host.move_editor({ small.getWidth() + 10, 0 });
    ASSERT_TRUE(run_messages_until([&] {
        const auto b = second_host.editor_screen_bounds();
        return b.getX() > small.getWidth() && !screen::uniform(screen::capture(b.withHeight(40)));
    }));
    const double scale = (double) small.getWidth() / points.editor_width;

    const auto storage = nep_app::UserFolders::maker_folder().getChildFile("Tonvane-Derid");
    const auto favourites = storage.getChildFile("favourites.xml");
    const auto ratings = storage.getChildFile("DeridPatches_custom.xml");
    const auto settings = nep_app::UserFolders::settings().getChildFile("Tonvane-Derid.properties");
    struct Instance
    {
        PluginHost& host;
        const std::vector<int>& favourites;
        int rated;
        int rating;
        juce::String toggle;
    } instances[] = { { host, first_favourites, first_rated, 3, first_switch },
                      { second_host, second_favourites, second_rated, 1, second_switch } };

    for (auto& i : instances)
        click_editor(i.host, points.favourites_button, scale);
    // In turn: a favourite each, from a patch picked in the editor.
    for (size_t k = 0; k < first_favourites.size(); ++k)
        for (auto& i : instances)
        {
            const int favourite = i.favourites[k];
            const int slot = favourite + 1;
            click_editor(i.host, points.patch_selector, scale);
            click_editor(i.host, points.patch_cell.at(slot), scale);
            click_editor(i.host, points.favourite_store.at(favourite), scale);
            ASSERT_TRUE(run_messages_until([&] {
                return shared_text(favourites)
                    .contains("index=\"" + juce::String(favourite) + "\" name=\"Init P" +
                              juce::String(slot + 1) + "\"");
            })) << "favourite "
                << favourite;
        }
    for (auto& i : instances)
    {
        click_editor(i.host, points.patch_selector, scale);
        click_editor(i.host, points.patch_cell.at(i.rated), scale);
        click_editor(i.host, points.rating, scale);
        click_editor(i.host, points.rating_cell.at(i.rating), scale);
        ASSERT_TRUE(run_messages_until([&] {
            return shared_text(ratings).contains("name=\"Init P" + juce::String(i.rated + 1) +
                                                 "\" rating=\"" + juce::String(i.rating) + "\"");
        }));
    }
    for (auto& i : instances)
    {
        click_editor(i.host, points.settings_button, scale);
        click_editor(i.host, points.toggle.at(i.toggle), scale);
        ASSERT_TRUE(run_messages_until([&] {
            return shared_text(settings).contains(i.toggle == first_switch ? "name=\"animate_lfo\" val=\"1\""
                                                                           : "name=\"show_env\" val=\"0\"");
        }));
    }
    second_host.unload();
    host.unload();

    // Every item of both is in the files.
    for (auto& i : instances)
        for (int favourite : i.favourites)
            EXPECT_TRUE(shared_text(favourites)
                            .contains("index=\"" + juce::String(favourite) + "\" name=\"Init P" +
                                      juce::String(favourite + 2) + "\""))
                << favourite;
    EXPECT_TRUE(shared_text(ratings).contains("name=\"Init P21\" rating=\"3\""));
    EXPECT_TRUE(shared_text(ratings).contains("name=\"Init P41\" rating=\"1\""));
    EXPECT_TRUE(shared_text(settings).contains("name=\"animate_lfo\" val=\"1\""));
    EXPECT_TRUE(shared_text(settings).contains("name=\"show_env\" val=\"0\""));
}
