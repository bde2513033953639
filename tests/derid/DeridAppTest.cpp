/*
 * Starts the edition's application against a scratch home folder and fake MIDI devices, then
 * checks the model it builds, the slot files it writes and the MIDI traffic it exchanges. Each
 * test resets the home first, so a start finds only what the test itself put there, and creates
 * the devices before the application that looks for them. Some tests reach the application through
 * the audio processor; the others start it without one, inside a global state object, to vary the
 * firmware switch or load a plug-in state. Results are read from the live objects, the log and the
 * disk.
 */
#include "derid/DeridApp.h"

#include "app/App_Base.h"
#include "app/UserFolders.h"
#include "derid/DeridAppState.h"
#include "derid/DeridAudioProcessor.h"
#include "derid/DeridMIDIProcessor.h"
#include "derid/DeridParameters.h"
#include "midi/db/BrowserDB.h"
#include "midi/db/BrowserDBReader.h"
#include "midi/engine/MIDIPort.h"
#include "midi/patches/Preset.h"
#include "support/DeridAppStart.h"
#include "support/FakeMIDIDevices.h"
#include "support/ManualClock.h"
#include "support/MessageLoop.h"
#include "support/SynthEmulator.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

using tonvane_test::FakeMIDIDevices;

namespace
{
using namespace tonvane_test;

juce::File patches_folder()
{
    return nep_app::UserFolders::documents().getChildFile("Osterlit/Tonvane-Derid/patches");
}

/** The "name" of the one patch in a slot file. */
juce::String slot_file_name(int slot)
{
    // File numbers count from 0 while the default names count from 1, so Patch_7.xml holds "Init
    // P8". parseXML gives null for a missing or malformed file, which becomes a marker string that
    // shows up in the failed comparison.
    auto xml = juce::parseXML(patches_folder().getChildFile("Patch_" + juce::String(slot) + ".xml"));
    if (xml == nullptr || xml->getTagName() != "Tonvane-DeridPatches")
        return "<unreadable>";
    auto* patch = xml->getChildByName("Patch");
    return patch != nullptr ? patch->getStringAttribute("name") : "<no patch>";
}
} // namespace

TEST(DeridApp, HeadlessFirstStartBuildsTheWholeModelAndFindsNoDevice)
{
    tonvane_test::TestHome::current()->reset();
    FakeMIDIDevices devices;
    auto processor = start_standalone();
    auto& app = app_of(*processor);

    const auto log = log_messages();
    int version_lines = 0;
    for (auto& l : log)
        version_lines += l.startsWith("Version: 2.1.1; ") ? 1 : 0;
    EXPECT_EQ(version_lines, 1);
    const int no_saved = log.indexOf("Initialise MIDI: No saved port");
    const int no_ports = log.indexOf("Initialise MIDI: No applicable default MIDI ports");
    // indexOf gives -1 for an absent line, so this check is needed for the next one to mean that
    // both lines are there and in this order.
    EXPECT_GE(no_saved, 0);
    EXPECT_GT(no_ports, no_saved);

    // The full table with firmware 2 and the virtual macros.
    ASSERT_NE(app.get_params(), nullptr);
    EXPECT_EQ(app.get_params()->get_num_params(), 1397);
    EXPECT_NE(dynamic_cast<nep_tv::Derid::Parameters*>(app.get_params()), nullptr);

    auto* store = app.get_presets();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->size(), 1024);
    EXPECT_EQ(store->get_max_size(), 1024);
    EXPECT_EQ(store->get_num_banks(), 8);
    EXPECT_EQ(store->get_num_write_banks(), 8);
    EXPECT_EQ(store->get_set_name(), "DeridPatches");
    EXPECT_EQ(app.get_presets_in_use(), store);
    EXPECT_EQ(store->get_slot_folder(), patches_folder().getFullPathName());
    EXPECT_EQ(store->get_temp_preset(0)->get_name(false, true), "Temp Patch 1");
    EXPECT_EQ(store->get_temp_preset(1)->get_name(false, true), "Temp Patch 2");

    // First start: one file per slot, named after the init patches.
    EXPECT_EQ(slot_file_name(0), "Init P1");
    EXPECT_EQ(slot_file_name(7), "Init P8");
    EXPECT_EQ(slot_file_name(1023), "Init P1024");
    EXPECT_FALSE(patches_folder().getChildFile("Patch_1024.xml").exists());

    for (auto* favourites : { app.get_favourites(), app.get_plugin_favourites() })
    {
        ASSERT_NE(favourites, nullptr);
        EXPECT_EQ(favourites->size(), 16);
        EXPECT_EQ(favourites->get(15, false, false, false)->get_name(false, true), "<Empty>");
    }

    auto* db = app.get_browser_db();
    ASSERT_NE(db, nullptr);
    EXPECT_FALSE(db->has_custom_category());
    EXPECT_TRUE(db->has_custom_genre());

    // The scan decodes into the edition's patches: an entry's id hashes the edition's image.
    auto* patch = app.get_presets()->get(7, false, false, false);
    // Encoding fills the patch's image buffer, from which the id is then hashed; without this call
    // the hash would cover whatever the buffer held before.
    patch->to_sysex(false, false);
    const auto id = nep_audio_app::browser_db::image_id(patch->get_sysex_buf().get_data(), 2786);
    const auto lib = nep_app::UserFolders::documents().getChildFile("lib");
    lib.createDirectory();
    // The copy is called P8.xml while the patch inside is "Init P8", so the name checked below
    // cannot come from the file name.
    ASSERT_TRUE(patches_folder().getChildFile("Patch_7.xml").copyFileTo(lib.getChildFile("P8.xml")));
    db->add_path(lib.getFullPathName());
    bool scanned = false;
    // Completion arrives through the callback, so the message loop has to run until the flag is
    // set before the entry is looked up.
    db->scan([&](bool) { scanned = true; });
    ASSERT_TRUE(run_messages_until([&] { return scanned; }));
    ASSERT_NE(db->get_entry(0, id), nullptr);
    EXPECT_EQ(db->get_entry(0, id)->name, "Init P8");

    // Wiring: the engine's collection, the collection's engine, the engine's NRPN space.
    auto* engine = app.get_derid_midi();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->get_parameters(), app.get_params());
    EXPECT_EQ(app.get_params()->get_midi_processor(), engine);
    EXPECT_EQ(engine->get_port(0)->get_channel(0), 0);
    EXPECT_NE(engine->get_port(0)->get_status(), nep_midi::MIDIPort::connected); // left as it was

    EXPECT_EQ(processor->getProgramName(7), "Init P8");
    processor->changeProgramName(7, "Renamed");
    EXPECT_EQ(processor->getProgramName(7), "Renamed");
    EXPECT_EQ(processor->getProgramName(1024), "N/A");
    EXPECT_EQ(processor->getProgramName(-1), "N/A");
    processor->changeProgramName(5000, "Nowhere"); // outside the store: nothing happens

    // Takes the application down too, as the cleared instance pointer shows, so the references and
    // pointers obtained from it above must not be used after this.
    processor.reset();
    EXPECT_EQ(nep_app::AppState::m_p_instance, nullptr);
}

TEST(DeridApp, SecondStartReadsTheSlotFilesBack)
{
    tonvane_test::TestHome::current()->reset();
    FakeMIDIDevices devices;
    {
        // The inner scope ends the first run completely, so what the second start knows about slot
        // 5 has to come from its file.
        auto processor = start_standalone();
        auto* store = app_of(*processor).get_presets();
        auto* patch = store->get(5, false, false, false);
        patch->set_name("Bass Five", false);
        ASSERT_TRUE(store->write_slot_file(store->get_slot_file(5), *patch));
    }
    // Taken between the two runs: an equal time afterwards shows that the second start read the
    // file without writing it again.
    const auto untouched = patches_folder().getChildFile("Patch_6.xml").getLastModificationTime();

    auto processor = start_standalone();
    auto* store = app_of(*processor).get_presets();
    EXPECT_EQ(store->get(5, false, true, true)->get_name(false, true), "Bass Five");
    EXPECT_EQ(store->get(6, false, true, true)->get_name(false, true), "Init P7");
    EXPECT_EQ(patches_folder().getChildFile("Patch_6.xml").getLastModificationTime(), untouched);
    EXPECT_EQ(slot_file_name(5), "Bass Five");
}

TEST(DeridApp, EmulatorBehindADefaultPortIsOpenedConnectedAndFetched)
{
    tonvane_test::TestHome::current()->reset();
    tonvane_test::ManualClock clock(1000000, true);
    clock.set_auto_advance(true, 250);
    FakeMIDIDevices devices;
    // Not one of the edition's port names, so the start has to pass over it and pick the second
    // device.
    devices.add_device("Some Keyboard");
    auto& device = devices.add_device("VURARAZEVI DR");
    tonvane_test::SynthEmulator synth;
    // The emulator and the fake devices must both be idle, since a message may still be on its way
    // in either.
    clock.set_quiet_check([&] { return !synth.busy() && devices.idle(); });
    // The two callbacks close the loop: what the emulator sends is injected as device input, and
    // what the application sends to the device reaches the emulator. They capture locals by
    // reference and must not be called once those are gone.
    synth.set_output([&device](const tonvane_test::SynthEmulator::Bytes& m) {
        device.inject(juce::MidiMessage(m.data(), (int) m.size()));
    });
    device.set_responder([&synth](const juce::MidiMessage& m) {
        synth.receive_from_host(m.getRawData(), (size_t) m.getRawDataSize());
    });

    auto processor = start_standalone();
    auto& app = app_of(*processor);
    auto* engine = app.get_derid_midi();
    auto* port = engine->get_port(0);
    EXPECT_TRUE(device.is_output_open());
    EXPECT_TRUE(device.is_input_open());
    EXPECT_EQ(port->get_status(), nep_midi::MIDIPort::connected);
    EXPECT_TRUE(engine->is_active());
    EXPECT_TRUE(log_messages().contains("Initialise MIDI: No saved port"));

    // The first full fetch runs from the message loop and fills the temporary patch.
    auto* temp = app.get_presets()->get_temp_preset(0);
    // The name alone does not show that the fetch is over, so the count of pending requests has to
    // reach zero too.
    ASSERT_TRUE(tonvane_test::run_messages_until(
        [&] { return temp->get_name(false, true) == "Slot 0" && engine->get_sysex().pending.load() == 0; }));
    EXPECT_FALSE(synth.commands_from_host().empty());
    EXPECT_TRUE(synth.violations().empty());

    // Shut-down sends all notes off before the engine goes and closes the device.
    device.clear_sent();
    device.set_responder({});
    processor.reset();
    // Controller 123 is All Notes Off in the MIDI standard.
    bool notes_off = false;
    for (auto& m : device.sent())
        notes_off = notes_off || (m.isController() && m.getControllerNumber() == 123);
    EXPECT_TRUE(notes_off);
    EXPECT_FALSE(device.is_output_open());
}

TEST(DeridApp, StoreSizesAndNrpnLimitFollowTheFirmwareSwitch)
{
    tonvane_test::TestHome::current()->reset();
    FakeMIDIDevices devices;
    Global_Derid_State global;

    // Both rows work out at 128 patches per bank: 1024 / 8 and 640 / 5.
    struct
    {
        bool os2;
        int patches, banks;
        int msb;          // the highest NRPN MSB that reaches a parameter
        const char* name; // a parameter on that MSB
        int lsb;
    } cases[] = {
        { true, 1024, 8, 113, "/voice/mod1", 1 },
        { false, 640, 5, 76, "/lfo5/step9", 0 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.os2);
        auto app = start_without_processor(c.os2);
        auto* store = app->get_presets();
        EXPECT_EQ(store->size(), c.patches);
        EXPECT_EQ(store->get_max_size(), c.patches);
        EXPECT_EQ(store->get_num_banks(), c.banks);
        EXPECT_EQ(store->get_num_write_banks(), c.banks);

        auto* engine = app->get_derid_midi();
        auto* p = app->get_params()->get_param_(c.name);
        ASSERT_NE(p, nullptr);
        juce::Component control;
        ASSERT_TRUE(engine->register_update(0, p->index, &control, -1, false));
        engine->set_active(true);
        engine->set_midi_in(true);

        // Sending 0 first means that 2047 has to move the value. The later 0 goes one MSB higher:
        // had it reached this parameter, the value would have changed again.
        send_nrpn(*engine, c.msb, c.lsb, 0);
        const int before = p->val.load();
        send_nrpn(*engine, c.msb, c.lsb, 2047);
        EXPECT_NE(p->val.load(), before);

        const int reached = p->val.load();
        send_nrpn(*engine, c.msb + 1, c.lsb, 0);
        EXPECT_EQ(p->val.load(), reached);
        EXPECT_EQ(engine->get_callback_id(1, c.lsb, c.msb + 1, -1), -1);
        EXPECT_NE(engine->get_callback_id(1, c.lsb, c.msb, -1), -1);
        // The component is local to this pass and is destroyed before the application, which must
        // not be left with a pointer to it.
        p->control = nullptr;
    }
}

TEST(DeridApp, PluginStateWithoutCurrentPresetLogsMinusOneAndKeepsTheCurrentPatch)
{
    tonvane_test::TestHome::current()->reset();
    FakeMIDIDevices devices;
    Global_Derid_State global;
    write_settings({ { "show_midi_monitor", 1 } });
    auto app = start_without_processor(true);
    auto* engine = app->get_derid_midi();

    // The state carries a name but no number of a current preset. That absence is what the log
    // shows as -1, while get_current_preset still gives 0.
    auto state = std::make_unique<juce::XmlElement>("current_state");
    state->setAttribute("name", "Host Patch");
    app->set_plugin_state(std::move(state));

    // No processor: the current patch reads 0 and stays so.
    EXPECT_FALSE(app->load_plugin_state());
    EXPECT_EQ(app->get_current_preset(), 0);
    EXPECT_EQ(app->get_loaded_preset_name(), "Host Patch");
    EXPECT_FALSE(app->has_plugin_loaded_state(false));

    juce::StringArray texts;
    for (auto& m : engine->get_monitor_messages().snapshot())
        texts.add(m.text);
    EXPECT_TRUE(texts.contains("load_plugin_state: -1, Host Patch"));
    EXPECT_TRUE(texts.contains("load_plugin_state: Not sending MIDI as output port not open"));

    // The edition's fixed answers.
    nep_midi::Parameter any("/any");
    EXPECT_FALSE(app->host_update(any, 0.5));
}
