// The engine's MIDI and behaviour settings in the properties file and the control port's
// controller map text.
#include "app/AudioApp_Base.h"
#include "midi/engine/MIDIProcessor.h"
#include "support/MIDIEngineRig.h"
#include "support/TestHome.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using nep_midi::MIDIPort;
using tonvane_test::MIDIEngineRig;

namespace
{
// Builds an empty settings file in the current test home, so a TestHome has to exist before the
// call. Each call names the same path. A leftover file is removed first, because PropertiesFile
// loads an existing file when it is built.
std::unique_ptr<juce::PropertiesFile> make_file()
{
    juce::PropertiesFile::Options o;
    o.applicationName = "settings-test";
    o.filenameSuffix = ".properties";
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    // A negative delay stops JUCE from saving on a timer. Values stay in memory until the object
    // saves itself on destruction, so the tests read back what store set without a trip through
    // XML.
    o.millisecondsBeforeSaving = -1;
    const auto file = tonvane_test::TestHome::current()->folder().getChildFile("settings-test.properties");
    file.deleteFile();
    return std::make_unique<juce::PropertiesFile>(file, o);
}

// Counts state notifications, so a test can tell one notice for a whole restore from one per
// setting. It has to be removed from the engine before it goes out of scope.
struct StateListener : nep_midi::MIDIProcessor::Listener
{
    void midi_processor_state_changed(nep_midi::MIDIProcessor*) override { ++changes; }
    int changes = 0;
};
} // namespace

// Compares the key list as a whole, order included. The file starts empty and new keys are
// appended as they are set, so the order of the keys is the order in which store writes them.
TEST(MIDISettings, StoreWritesEveryKeyInItsOrder)
{
    MIDIEngineRig rig;
    auto& engine = rig.start();
    auto file = make_file();
    engine.store(*file);

    const auto keys = file->getAllProperties().getAllKeys();
    // Of the numbered ports only 0 and 2 leave keys: port 0 its name, channel, filter and channel
    // list, port 2 its name and controller map. A key added to store or moved within it has to be
    // changed here as well.
    const juce::StringArray expected { "midi_ch",
                                       "midi_thru",
                                       "midi_in",
                                       "midi_sets_dirty",
                                       "midi_port_0",
                                       "midi_ch_0",
                                       "midi_filter_0",
                                       "midi_chs_0",
                                       "midi_port_2",
                                       "midi_map_2",
                                       "send_pc_on_load",
                                       "send_state_on_pc",
                                       "local_off",
                                       "remote_mode",
                                       "pattern_play",
                                       "vst_note_out",
                                       "vst_cc_out",
                                       "dc_mode",
                                       "show_vals",
                                       "show_vals_above",
                                       "show_val",
                                       "session_preset",
                                       "ignore_session_patch",
                                       "bootloader_agreed",
                                       "skin",
                                       "track_pc" };
    EXPECT_EQ(keys, expected);
}

TEST(MIDISettings, StoredValues)
{
    MIDIEngineRig rig;
    rig.devices.add_device("VURARAZEVI KB");
    rig.devices.add_device("Surface");
    auto& engine = rig.start();
    auto& s = engine.get_settings();
    s.midi_ch = 3;
    s.midi_thru = true;
    s.midi_in = true;
    s.remote_mode = 2;
    s.show_vals_above = true;
    s.dc_mode = 2;
    s.load_session_at_startup = 0;
    s.skin = 6;
    auto& synth = rig.port(0);
    // Slots 0 and 1 get channels 1 and 2, which become the first two fields of midi_chs_0. Slots
    // that were not set stay empty between their semicolons.
    synth.set_channel(0, 1, false);
    synth.set_channel(1, 2, false);
    synth.set_default_channel(5);
    // Port 0 is not opened in this test: the name it stores is the user's choice. Port 2 stores
    // the device that is open, so it does get opened.
    synth.set_user_port("VURARAZEVI KB");
    ASSERT_TRUE(engine.open_in(2, "Surface", true));

    auto file = make_file();
    engine.store(*file);
    EXPECT_EQ(file->getValue("midi_ch"), "3");
    EXPECT_EQ(file->getValue("midi_thru"), "1");
    EXPECT_EQ(file->getValue("midi_sets_dirty"), "0");
    EXPECT_EQ(file->getValue("midi_port_0"), "VURARAZEVI KB");
    EXPECT_EQ(file->getValue("midi_ch_0"), "5");
    EXPECT_EQ(file->getValue("midi_filter_0"), "1");
    EXPECT_EQ(file->getValue("midi_chs_0"), "1;2;;;;;;;;;;;;;;;");
    EXPECT_EQ(file->getValue("midi_port_2"), "Surface");
    EXPECT_EQ(file->getValue("midi_map_2"), "");
    EXPECT_EQ(file->getValue("remote_mode"), "2");
    EXPECT_EQ(file->getValue("show_vals_above"), "1");
    EXPECT_EQ(file->getValue("dc_mode"), "2");
    EXPECT_EQ(file->getValue("session_preset"), "0");
    EXPECT_EQ(file->getValue("skin"), "6");

    // Storing into the same file again shows that a closed control port overwrites its earlier
    // name with [None] instead of leaving Surface behind.
    engine.close_in(2, true);
    engine.store(*file);
    EXPECT_EQ(file->getValue("midi_port_2"), "[None]");
}

TEST(MIDISettings, RestoreReadsTheSettings)
{
    auto app = std::make_unique<nep_audio_app::AudioApp_Base>(
        nullptr, "2.1.1", std::make_unique<nep_app::AppState>("Tonvane-Derid", "Derid", "Derid"));
    MIDIEngineRig rig;
    // Two skins with different corner sizes: restoring skin 2 has to bring the 1 from the first
    // entry, while the fallback skin 4 would bring 3.
    app->add_skin({ 2, 1, {} });
    app->add_skin({ 4, 3, {} });
    auto& engine = rig.start(app.get());
    StateListener listener;
    engine.add_listener(&listener);

    auto file = make_file();
    file->setValue("midi_ch", 4);
    file->setValue("midi_thru", "1");
    file->setValue("midi_in", "2"); // only 1 is on
    file->setValue("midi_sets_dirty", "1");
    file->setValue("midi_port_0", "VURARAZEVI DR");
    file->setValue("midi_ch_0", 3);
    file->setValue("midi_filter_0", "0");
    file->setValue("remote_mode", 2);
    file->setValue("show_val", "1");
    file->setValue("dc_mode", 3);
    file->setValue("default_skin_set", "1");
    file->setValue("skin", 2);
    file->setValue("track_pc", "1");
    file->setValue("session_preset", 0);
    engine.restore(*file);

    const auto& s = engine.get_settings();
    EXPECT_EQ(s.midi_ch, 4);
    EXPECT_TRUE(s.midi_thru.load());
    EXPECT_FALSE(s.midi_in.load());
    EXPECT_TRUE(s.midi_sets_dirty.load());
    EXPECT_EQ(s.remote_mode, 2);
    EXPECT_EQ(engine.update_host_calls, 1);
    EXPECT_TRUE(engine.is_show_val());
    EXPECT_FALSE(engine.is_show_vals());
    EXPECT_EQ(s.dc_mode, 3);
    EXPECT_EQ(engine.doubleclick_calls, 1);
    EXPECT_EQ(s.skin, 2);
    EXPECT_EQ(nep_app::AppState::m_current_skin.button_corner_size, 1);
    EXPECT_TRUE(s.track_pc.load());
    EXPECT_EQ(s.load_session_at_startup, 0);

    auto& synth = rig.port(0);
    EXPECT_EQ(synth.get_saved_port_name(), "VURARAZEVI DR");
    EXPECT_EQ(synth.get_default_channel(), 3);
    EXPECT_FALSE(synth.is_use_filter());
    EXPECT_EQ(listener.changes, 1);
    engine.remove_listener(&listener);
}

// Absent keys are not all treated alike. The port keeps channel 7, set before the restore, but its
// filter, on since construction, goes off.
TEST(MIDISettings, MissingKeysTakeTheirDefaults)
{
    MIDIEngineRig rig;
    auto& engine = rig.start();
    auto& synth = rig.port(0);
    synth.set_default_channel(7);
    auto file = make_file();
    file->setValue("skin", 2); // without "default_skin_set" the skin is 4
    engine.restore(*file);

    EXPECT_EQ(synth.get_default_channel(), 7);
    EXPECT_EQ(engine.get_settings().skin, 4);
    EXPECT_EQ(engine.get_settings().midi_ch, 0);
    EXPECT_EQ(engine.get_settings().load_session_at_startup, 0);
    EXPECT_EQ(synth.get_saved_port_name(), "");
    // "midi_filter_0" absent reads off.
    EXPECT_FALSE(synth.is_use_filter());
    EXPECT_EQ(engine.update_host_calls, 0);
}

// Two engines in turn share one settings object, so anything the second one knows about the first
// has passed through the stored keys.
TEST(MIDISettings, ValuesSurviveARoundTrip)
{
    auto file = make_file();
    {
        MIDIEngineRig rig;
        auto& engine = rig.start();
        engine.get_settings().load_session_at_startup = 0;
        engine.get_settings().send_state_on_pc = true;
        engine.get_settings().show_vals = true;
        engine.get_settings().skin = 5;
        rig.port(0).set_default_channel(9);
        rig.port(0).set_user_port("VURARAZEVI KB");
        engine.store(*file);
        // store does not write this key, so it is added by hand. Otherwise the second engine would
        // fall back to skin 4 and the 5 would be lost.
        file->setValue("default_skin_set", "1");
    }
    MIDIEngineRig rig;
    auto& engine = rig.start();
    engine.get_settings().load_session_at_startup = -1;
    engine.restore(*file);
    EXPECT_EQ(engine.get_settings().load_session_at_startup, 0);
    EXPECT_TRUE(engine.get_settings().send_state_on_pc);
    EXPECT_TRUE(engine.is_show_vals());
    EXPECT_EQ(engine.get_settings().skin, 5);
    EXPECT_EQ(rig.port(0).get_default_channel(), 9);
    EXPECT_EQ(rig.port(0).get_saved_port_name(), "VURARAZEVI KB");
    EXPECT_TRUE(rig.port(0).is_use_filter());
}

// No device is added, so the port stays closed between restore and store. The saved name is still
// written back, unlike that of the control port, which stores [None] once closed. A run without
// the synth therefore does not erase the choice.
TEST(MIDISettings, ARememberedSynthThatWasAbsentStaysRemembered)
{
    auto file = make_file();
    file->setValue("midi_port_0", "VURARAZEVI KB");
    MIDIEngineRig rig;
    auto& engine = rig.start();
    engine.restore(*file);
    engine.store(*file);
    EXPECT_EQ(file->getValue("midi_port_0"), "VURARAZEVI KB");

    // A choice made this run wins.
    rig.port(0).set_user_port("VURARAZEVI DR");
    engine.store(*file);
    EXPECT_EQ(file->getValue("midi_port_0"), "VURARAZEVI DR");
}

TEST(MIDISettings, WithTvcontrolOnlyTrackPcOfTheDisplaySettingsIsRead)
{
    MIDIEngineRig rig;
    rig.state().set_switch("tvcontrol", true);
    auto& engine = rig.start();
    auto file = make_file();
    file->setValue("track_pc", "1");
    file->setValue("show_vals", "1");
    // With this key present an ordinary restore would take skin 1, so the 4 below shows that the
    // skin key itself is skipped.
    file->setValue("default_skin_set", "1");
    file->setValue("skin", 1);
    engine.restore(*file);
    EXPECT_TRUE(engine.get_settings().track_pc.load());
    EXPECT_FALSE(engine.is_show_vals());
    EXPECT_EQ(engine.get_settings().skin, 4); // not stored
    EXPECT_EQ(engine.doubleclick_calls, 0);
}

// Controller map ----------------------------------------------------------------------------

TEST(MIDISettings, TheControllerMapTextRoundTrips)
{
    // The components are declared outside both rigs and outlive them. The parameters are created
    // anew by each engine, and the file links them only by name.
    juce::Component cutoff_knob, resonance_knob;
    auto file = make_file();
    {
        MIDIEngineRig rig;
        auto& engine = rig.start();
        auto* cutoff = engine.add_parameter("cutoff", &cutoff_knob);
        auto* resonance = engine.add_parameter("/filter1/resonance", &resonance_knob);
        auto& control = rig.port(2);
        // CC 74 on channel 1, and an NRPN on channel 2.
        const int nrpn = engine.get_callback_id(2, 45, 3, -1);
        // Bound before CC 74, yet the expected text lists 74 first: the map is written by
        // ascending id and not in the order of binding. A controller on channel 1 has its own
        // number as id, so CC 74 is 74.
        control.set_ch_cc(nrpn, resonance);
        control.set_ch_cc(engine.get_callback_id(1, 74, -1, -1), cutoff);
        EXPECT_EQ(engine.get_controller_midi_map(),
                  "74:cutoff," + juce::String(nrpn) + ":/filter1/resonance");
        engine.store(*file);
    }

    MIDIEngineRig rig;
    auto& engine = rig.start();
    // Parameters are registered before the restore, because the map finds them by name and an
    // unknown name binds nothing.
    auto* cutoff = engine.add_parameter("cutoff", &cutoff_knob);
    auto* resonance = engine.add_parameter("/filter1/resonance", &resonance_knob);
    engine.restore(*file);
    auto& control = rig.port(2);
    EXPECT_EQ(control.get_ch_cc(74), cutoff);
    EXPECT_EQ(control.get_ch_callback(74), &cutoff_knob);
    const int nrpn = engine.get_callback_id(2, 45, 3, -1);
    EXPECT_EQ(control.get_ch_cc(nrpn), resonance);
    EXPECT_EQ(control.get_ch_callback(nrpn), &resonance_knob);
}

TEST(MIDISettings, ControllerMapEntries)
{
    juce::Component knob;
    MIDIEngineRig rig;
    auto& engine = rig.start();
    auto* cutoff = engine.add_parameter("cutoff", &knob);
    // A parameter that exists but has no component. Entry 20 below finds its name and still binds
    // nothing.
    engine.add_parameter("unbound", nullptr);
    auto& control = rig.port(2);

    engine.restore_controller_midi_map({});
    EXPECT_EQ(engine.get_controller_midi_map(), "");

    engine.restore_controller_midi_map(
        { "abc:cutoff", "20:unbound", "21:nobody", "-5:cutoff", "999999999:cutoff", "", "22" });
    // Text that is no number is id 0; the rest binds nothing.
    EXPECT_EQ(control.get_ch_cc(0), cutoff);
    EXPECT_EQ(control.get_ch_callback(0), &knob);
    EXPECT_EQ(control.get_ch_cc(20), nullptr);
    EXPECT_EQ(control.get_ch_cc(21), nullptr);
    EXPECT_EQ(control.get_ch_cc(22), nullptr);
    // Also covers -5 and 999999999, which have no lookup of their own: had either been bound, the
    // text would hold a second entry.
    EXPECT_EQ(engine.get_controller_midi_map(), "0:cutoff");
}
