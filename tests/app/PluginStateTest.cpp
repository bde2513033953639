/*
 * Saves and restores plugin state through the host entry points getStateInformation and
 * setStateInformation, then reads the effects back from settings, the MIDI port, the parameters,
 * the preset slot and the monitor lines. The first tests use a Bare_Processor, and those after
 * them use the edition's processor with patches and favourites. Where a ManualClock is declared it
 * comes before the processor, and delayed work runs when the test advances it. Two further tests
 * send the settings through a whole file with FileIO, and the last one calls load_plugin_state
 * directly on a small app.
 */
#include "app/AudioApp_Base.h"
#include "app/AudioProcessor_Base.h"
#include "derid/DeridApp.h"
#include "midi/files/FileIO.h"
#include "midi/engine/MIDIPort.h"
#include "midi/engine/MIDIProcessor.h"
#include "support/HostileXml.h"
#include "support/ManualClock.h"
#include "support/PlugStateFixtures.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHome.h"
#include "support/TestSysexProcessor.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace tonvane_test;

namespace
{
constexpr auto vst3 = juce::AudioProcessor::wrapperType_VST3;

// The size comes from the block, so the state needs no terminating null to be read back as text.
juce::String text_of(const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8(static_cast<const char*>(block.getData()), (int) block.getSize());
}

void set_state(juce::AudioProcessor& p, const juce::String& text)
{
    // The byte count leaves out the terminating null, so the processor receives just the
    // characters of the text.
    p.setStateInformation(text.toRawUTF8(), (int) text.getNumBytesAsUTF8());
}

// Compares whole lines, so a line that merely contains the text does not count. Without a
// Monitor_On alive a false result says little, because the line may not have been kept at all.
bool monitor_has(nep_midi::MIDIProcessor& engine, const juce::String& line)
{
    for (auto& m : engine.get_monitor_messages().snapshot())
        if (m.text == line)
            return true;
    return false;
}

// Collects each callback in order, so a test can tell no report (empty) from a report of failure
// (one false). It is declared after the processor and dies before it, which is why the tests
// remove it from the processor before their scope ends.
struct Restored : nep_audio_app::AudioProcessor_Base::Listener
{
    void plugin_state_restored(bool ok) override { results.push_back(ok); }
    std::vector<bool> results;
};

/** Monitor text lines are kept (as in a beta build) while the object lives. */
struct Monitor_On
{
    // The flag is static and shared by the whole program. The destructor writes 0 instead of the
    // earlier value, so with two nested objects the end of the inner one would switch the lines
    // off for the outer one.
    Monitor_On() { nep_app::AppState::m_beta_version = 1; }
    ~Monitor_On() { nep_app::AppState::m_beta_version = 0; }
};
} // namespace

TEST(PluginState, HostStateIsXmlTextInTheDefaultFormatAppendedToTheBlock)
{
    ManualClock clock;
    // The count must be set before the processor is made: the application created next takes the
    // following number, so 6 here gives the plugin_instance of 7 in the expected text.
    nep_audio_app::AudioApp_Base::m_plugin_instance_count = 6;
    auto processor = make_processor_as<Bare_Processor>(vst3, "Desktop Synth Interface Port", 3);

    // Two bytes already in the block show that saving appends: they must still stand in front of
    // the XML declaration.
    juce::MemoryBlock block("AB", 2);
    processor->getStateInformation(block);

    // No temporary patch: no "current_state". After 63 characters of attributes (past the wrap
    // at 60) the third one goes on its own line, lined up under the first.
    const juce::String expected =
        "AB<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "\r\n"
        "<Tonvane-Derid>\r\n"
        "  <per_instance plugin_instance=\"7\" midi_port_0=\"Desktop Synth Interface Port\"\r\n"
        "                midi_ch_0=\"3\"/>\r\n"
        "  <favourites/>\r\n"
        "</Tonvane-Derid>\r\n";
    EXPECT_EQ(text_of(block), expected);
}

TEST(PluginState, RoutingIsRestoredAndOnlyAMidiChannelReachesThePort)
{
    ManualClock clock;
    Monitor_On monitor;
    auto processor = make_processor_as<Bare_Processor>(vst3, "Old Port", 2);
    auto* app = processor->get_app();
    auto& engine = *app->get_midi_processor();
    auto* port = engine.get_port(0);

    // The port starts on channel 2, so the 9 read back from it below can come only from this
    // state. The instance number 4 is reported in the monitor line but is not taken over.
    set_state(*processor, "<Tonvane-Derid><per_instance plugin_instance=\"4\" midi_port_0=\"Desk Synth\" "
                          "midi_ch_0=\"9\"/></Tonvane-Derid>");
    EXPECT_EQ(app->get_setting("midi_port_0", juce::String(), false), "Desk Synth");
    EXPECT_EQ(app->get_setting("midi_ch_0", juce::String(), false), "9");
    EXPECT_EQ(port->get_default_channel(), 9);
    EXPECT_TRUE(monitor_has(engine, "Restore DAW state: 0"));
    EXPECT_TRUE(
        monitor_has(engine, "restore_plugin_state: per_instance: 4, midi_port_0: Desk Synth, midi_ch_0: 9"));
    // The application keeps its own instance number.
    EXPECT_NE(app->get_plugin_instance(), 4);

    // A channel of -1 is kept as a setting, yet the port has no such channel to switch to. The
    // setting and the port therefore part here: -1 in the one, still 9 in the other.
    set_state(*processor,
              "<Tonvane-Derid><per_instance midi_port_0=\"Desk Synth\" midi_ch_0=\"-1\"/></Tonvane-Derid>");
    EXPECT_EQ(app->get_setting("midi_ch_0", juce::String(), false), "-1");
    EXPECT_EQ(port->get_default_channel(), 9);

    // No MIDI channel, or none given: nothing changes.
    for (auto* attribute : { " midi_ch_0=\"17\"", " midi_ch_0=\"0\"", "" })
    {
        // The values 17 and 0 lie just outside the MIDI channels 1 to 16, and the empty string
        // leaves the attribute out. The -1 from the step before must survive as the setting, so a
        // refused value neither overwrites nor resets it. The first literal is wrapped in a
        // juce::String because two plain character pointers cannot be added.
        set_state(*processor,
                  juce::String("<Tonvane-Derid><per_instance") + attribute + "/></Tonvane-Derid>");
        EXPECT_EQ(app->get_setting("midi_ch_0", juce::String(), false), "-1") << attribute;
        EXPECT_EQ(port->get_default_channel(), 9) << attribute;
    }
}

TEST(PluginState, OnlyAStateOfThisApplicationIsApplied)
{
    struct Case
    {
        const char* text;
        bool applied;
    };
    // The root tag is matched without regard to case. A single space before the root, a root that
    // is never closed and the tag of another application each cause the whole state to be refused,
    // although the channel inside is valid in all of them.
    const Case cases[] = {
        { "<Tonvane-Derid><per_instance midi_ch_0=\"5\"/></Tonvane-Derid>", true },
        { "<tonvane-DERID><per_instance midi_ch_0=\"5\"/></tonvane-DERID>", true },
        { " <Tonvane-Derid><per_instance midi_ch_0=\"5\"/></Tonvane-Derid>", false },
        { "<Tonvane-Derid><per_instance midi_ch_0=\"5\"/>", false },
        { "<Other-App><per_instance midi_ch_0=\"5\"/></Other-App>", false },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Clock, processor and listener are new for each case, so the pending calls and reports
        // counted below belong to that case alone.
        ManualClock clock;
        auto processor = make_processor_as<Bare_Processor>(vst3, "Port", 2);
        Restored restored;
        processor->add_state_listener(&restored);

        set_state(*processor, c.text);
        // The processor is made with channel 2 and each state carries 5, so the port's channel
        // shows whether the state was applied.
        EXPECT_EQ(processor->get_app()->get_midi_processor()->get_port(0)->get_default_channel(),
                  c.applied ? 5 : 2);
        // An applied state reports false without the clock having moved, as nothing has been
        // loaded. A refused state makes no report at all.
        EXPECT_EQ(restored.results, c.applied ? std::vector<bool>{ false } : std::vector<bool>{});
        // The one call left waiting after an applied state is the delayed check of the MIDI ports;
        // a refused state must not queue it.
        EXPECT_EQ(clock.pending_calls(), c.applied ? 1u : 0u);
        processor->remove_state_listener(&restored);
    }
}

TEST(PluginState, StandaloneHasNoHostState)
{
    ManualClock clock;
    auto processor =
        make_processor_as<Bare_Processor>(juce::AudioProcessor::wrapperType_Standalone, "Port", 2);

    // In the standalone wrapper, saving leaves the block as it was, so the two bytes come back
    // with nothing appended.
    juce::MemoryBlock block("AB", 2);
    processor->getStateInformation(block);
    EXPECT_EQ(text_of(block), "AB");

    // The same text sets channel 5 in a VST3 host. Here the port must stay on 2, and no delayed
    // port check may be queued.
    set_state(*processor, "<Tonvane-Derid><per_instance midi_ch_0=\"5\"/></Tonvane-Derid>");
    EXPECT_EQ(processor->get_app()->get_midi_processor()->get_port(0)->get_default_channel(), 2);
    EXPECT_EQ(clock.pending_calls(), 0u);
}

TEST(PluginState, ReopenCheckRunsOnceAfterTheDelayAndStopsWhenNoPortOpens)
{
    ManualClock clock;
    Monitor_On monitor;
    auto processor = make_processor_as<Bare_Processor>(vst3, "Port", 2);
    Restored restored;
    processor->add_state_listener(&restored);
    auto& engine = *processor->get_app()->get_midi_processor();

    // A root element without children is enough to queue the check. Applying it already reports
    // one false, so the single false expected at the end means that the failed reopen adds no
    // second report.
    set_state(*processor, "<Tonvane-Derid/>");
    // Stopping at 99 and then moving by 1 pins the delay to exactly 100: a shorter one would show
    // the line too early, a longer one would miss it afterwards.
    clock.advance(99);
    EXPECT_FALSE(monitor_has(engine, "Attempting to reopen MIDI ports"));
    clock.advance(1);
    EXPECT_TRUE(monitor_has(engine, "Attempting to reopen MIDI ports"));
    // No device answers: the reopen fails and nothing is loaded.
    EXPECT_EQ(restored.results, std::vector<bool>{ false });
    processor->remove_state_listener(&restored);
}

TEST(PluginState, ReopenCheckDueAfterTheProcessorWentDoesNothing)
{
    ManualClock clock;
    {
        // The inner scope destroys the processor while its check is still queued. The clock lives
        // outside that scope, so the call can come due with its processor gone.
        auto processor = make_processor_as<Bare_Processor>(vst3, "Port", 2);
        set_state(*processor, "<Tonvane-Derid/>");
    }
    // Advancing by the full delay makes the orphaned call due. It has to return without touching
    // the processor, and the count of 0 shows that it was used up.
    clock.advance(100);
    EXPECT_EQ(clock.pending_calls(), 0u);
}

//==============================================================================
// The edition's processor in a VST3 host.

TEST(PluginState, HostStateRoundTripsPatchSlotAndFavourites)
{
    TestHome::current()->reset();
    ScriptedDialogs dialogs;
    ManualClock clock;
    Monitor_On monitor;
    auto processor = make_derid_processor_as(vst3);
    auto& app = *processor->get_app();
    auto* temp = app.get_presets()->get_temp_preset(0);
    auto* favourite = app.get_plugin_favourites()->get(2, false, false, false);
    auto* name = app.get_params()->get_param_("/patch/name");
    auto* attack = app.get_params()->get_param_("/env1/attack");
    auto* custom = app.get_params()->get_param_("/custom/1");
    ASSERT_NE(temp, nullptr);
    ASSERT_NE(favourite, nullptr);
    ASSERT_TRUE(name != nullptr && attack != nullptr && custom != nullptr);

    // The sound is what the parameters hold (no editor is open): the patch's own values, and a
    // performance control that no patch carries.
    name->set_val(juce::String("Round Trip"), false);
    attack->set_val(77, false);
    custom->set_val(90, false);
    favourite->set_name("Fav Three", false);
    app.set_current_preset(5);
    juce::MemoryBlock block;
    // The state is taken from the values set just above: 77 for the attack, 90 for the custom
    // control, slot 5 and the name of favourite 2. Each gets a different value before the restore,
    // so none can pass by having stayed the same.
    processor->getStateInformation(block);

    // The block was empty before saving, so its whole text is one XML document.
    const auto xml = juce::parseXML(text_of(block));
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "Tonvane-Derid");
    juce::StringArray tags;
    for (auto* child : xml->getChildIterator())
        tags.add(child->getTagName());
    // The comparison covers the order of the children as well as their names. The bare processor
    // writes only per_instance and favourites; the patch and the host controls come in addition
    // here.
    EXPECT_EQ(tags, juce::StringArray({ "current_state", "per_instance", "favourites", "host_controls" }));
    auto* current = xml->getChildByName("current_state");
    EXPECT_EQ(current->getStringAttribute("name"), "Round Trip");
    EXPECT_EQ(current->getStringAttribute("current_preset"), "5");
    EXPECT_EQ(current->getStringAttribute("version"), "1");
    auto* first_control = xml->getChildByName("host_controls")->getFirstChildElement();
    ASSERT_NE(first_control, nullptr);
    // A host control is stored under its display name, not under its path "/custom/1", so a
    // changed display name changes what is written.
    EXPECT_EQ(first_control->getStringAttribute("name"), custom->display_name);
    EXPECT_EQ(first_control->getStringAttribute("val"), "90");

    // Everything changes, then the host hands the state back.
    name->set_val(juce::String("Other"), false);
    attack->set_val(3, false);
    custom->set_val(5, false);
    temp->set_name("Other", false);
    favourite->set_name("Other Fav", false);
    app.set_current_preset(9);
    // This setting chooses the restore that also tries to send the patch to the synth. With the
    // port closed that attempt leaves the "Not sending MIDI" line checked below; without the
    // setting the line does not appear.
    app.get_app_state()->set_setting("plugin_load_at_startup", true, true);
    Restored restored;
    processor->add_state_listener(&restored);
    processor->setStateInformation(block.getData(), (int) block.getSize());

    EXPECT_EQ(temp->get_name(false, true), "Round Trip");
    // The restored attack must arrive in two places, the temporary patch and the live parameter.
    EXPECT_EQ(temp->get_val("/env1/attack", -1, {}), 77);
    EXPECT_EQ(attack->get_current_val(), 77);
    // The patch does not carry this control, so its 90 has to come back through the host_controls
    // element.
    EXPECT_EQ(custom->get_current_val(), 90);
    EXPECT_EQ(app.get_current_preset(), 5);
    // The favourite is fetched again instead of read through the earlier pointer, so the check
    // holds even if the restore puts another object in its place.
    EXPECT_EQ(app.get_plugin_favourites()->get(2, false, false, false)->get_name(false, true), "Fav Three");
    // No synth is connected: the patch is in the editor but not sent, and nothing counts as loaded.
    EXPECT_TRUE(monitor_has(*app.get_midi_processor(),
                            "load_plugin_state: Not sending MIDI as output port not open"));
    EXPECT_EQ(restored.results, std::vector<bool>{ false });
    EXPECT_FALSE(app.has_plugin_loaded_state(false));
    processor->remove_state_listener(&restored);
}

TEST(PluginState, HostileHostStateIsRefusedAndChangesNothing)
{
    TestHome::current()->reset();
    ScriptedDialogs dialogs;
    ManualClock clock;
    auto processor = make_derid_processor_as(vst3);
    auto& app = *processor->get_app();
    auto* temp = app.get_presets()->get_temp_preset(0);
    temp->set_name("Kept", false);
    // With loading at startup on, a state that got past the checks would go as far as loading its
    // patch, and the name "Kept" would be lost.
    app.get_app_state()->set_setting("plugin_load_at_startup", true, true);
    Restored restored;
    processor->add_state_listener(&restored);

    // One processor takes all the inputs in turn, so a change made by any of them remains visible.
    // The trace names the first input after which a check fails.
    for (const auto& h : hostile_xml("Tonvane-Derid"))
    {
        SCOPED_TRACE(h.what);
        // The input goes in as raw bytes with their length, not through set_state, so it need not
        // be valid text.
        processor->setStateInformation(h.bytes.data(), (int) h.bytes.size());
        EXPECT_EQ(temp->get_name(false, true), "Kept");
        EXPECT_TRUE(restored.results.empty());
    }
    processor->remove_state_listener(&restored);
}

TEST(PluginState, WithoutLoadAtStartupThePatchComesBackUnsentWithRoutingAndFavourites)
{
    Edition_Start start(vst3);
    auto& processor = start.processor;
    auto& app = start.app;
    Monitor_On monitor;
    auto* temp = app.get_presets()->get_temp_preset(0);
    auto* attack = app.get_params()->get_param_("/env1/attack");
    ASSERT_NE(attack, nullptr);
    attack->set_val(77, false);
    app.set_current_preset(7);
    juce::MemoryBlock block;
    processor->getStateInformation(block);
    // Read before the patch is renamed to "Kept", so it is the name that the restore has to bring
    // back.
    const auto saved_name = temp->get_name(false, true);

    temp->set_name("Kept", false);
    attack->set_val(3, false);
    app.set_current_preset(2);
    // The host's project restores the sound from its state alone: the parameters take it, the
    // synth is left as it is.
    processor->setStateInformation(block.getData(), (int) block.getSize());
    EXPECT_EQ(attack->get_current_val(), 77);
    EXPECT_EQ(temp->get_name(false, true), saved_name);
    EXPECT_EQ(app.get_current_preset(), 7);
    // The round trip with loading at startup leaves this line because it tries to send. Its
    // absence shows that the parameters were filled without any such attempt, and Monitor_On is
    // what gives the absence its meaning.
    EXPECT_FALSE(monitor_has(*app.get_midi_processor(),
                             "load_plugin_state: Not sending MIDI as output port not open"));
    EXPECT_FALSE(app.has_plugin_loaded_state(false));

    // This state has routing and one favourite but no current_state. The channel and favourite 1
    // must change, while the attack stays at the 77 restored before.
    set_state(*processor, "<Tonvane-Derid><per_instance midi_port_0=\"Desk\" midi_ch_0=\"6\"/>"
                          "<favourites><Patch index=\"1\" name=\"Host Fav\"/></favourites></Tonvane-Derid>");
    EXPECT_EQ(app.get_midi_processor()->get_port(0)->get_default_channel(), 6);
    EXPECT_EQ(app.get_plugin_favourites()->get(1, false, false, false)->get_name(false, true), "Host Fav");
    // A state without a patch leaves the sound alone.
    EXPECT_EQ(attack->get_current_val(), 77);
}

TEST(PluginState, AStateWithoutSlotNumberLoadsThePatchAndKeepsTheSlot)
{
    Edition_Start start(vst3);
    auto& processor = start.processor;
    auto& app = start.app;
    // Slot 3 is set beforehand because the state below has no current_preset. Reading the missing
    // attribute as 0 and applying it would move the slot, which the last check would catch.
    app.set_current_preset(3);
    app.get_app_state()->set_setting("plugin_load_at_startup", true, true);

    set_state(*processor, "<Tonvane-Derid><current_state name=\"No Slot\"/></Tonvane-Derid>");
    EXPECT_EQ(app.get_presets()->get_temp_preset(0)->get_name(false, true), "No Slot");
    EXPECT_EQ(app.get_loaded_preset_name(), "No Slot");
    EXPECT_EQ(app.get_current_preset(), 3);
}

//==============================================================================
// The application element of the whole-application file.

TEST(PluginState, WholeFileCarriesTheSettingsOnlyWhenAskedAndNeverTheServiceKeys)
{
    Edition_Start start(vst3);
    auto& processor = start.processor;
    auto& app = start.app;
    auto* state = app.get_app_state();
    // An ordinary setting serves as the control: it must appear in the file, which shows that the
    // list was written and that the two keys below were left out of it.
    state->set_setting("midi_thru", true, false);
    state->set_setting("update_download_key", "secret-key", false);
    state->set_setting("update_version_key", "secret-key-2", false);
    const auto with = TestHome::current()->folder().getChildFile("with.xml");
    const auto without = TestHome::current()->folder().getChildFile("without.xml");

    // The third argument decides whether the settings are included, so the two files differ in
    // that choice alone.
    nep_midi::FileIO::save_all(with.getFullPathName(), &app, true, false);
    nep_midi::FileIO::save_all(without.getFullPathName(), &app, false, false);

    // Gives null when the file is missing or does not parse, and the assertions after the two
    // reads stop the test in that case.
    auto read = [](const juce::File& f) {
        auto xml = juce::parseXML(f);
        return xml != nullptr ? std::make_unique<juce::XmlElement>(*xml) : nullptr;
    };
    const auto a = read(with), b = read(without);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->getTagName(), "Tonvane-Derid");
    EXPECT_EQ(a->getChildElement(0)->getTagName(), "General");
    const auto* list = a->getChildElement(0)->getChildByName("Properties");
    ASSERT_NE(list, nullptr);
    juce::StringArray names;
    for (auto* p : list->getChildIterator())
        names.add(p->getStringAttribute("name"));
    EXPECT_TRUE(names.contains("midi_thru"));
    EXPECT_FALSE(names.contains("update_download_key"));
    EXPECT_FALSE(names.contains("update_version_key"));
    // Searches the raw text for the value instead of the name, so a key stored under another name
    // or element is found too. The second key starts with the same characters, so one search
    // covers both.
    EXPECT_FALSE(with.loadFileAsString().contains("secret-key"));

    EXPECT_EQ(b->getChildElement(0)->getTagName(), "General");
    // Without the settings the General element is still written, only empty, so it keeps its place
    // as the first child ahead of the patches: 1 + 1024 children in all.
    EXPECT_EQ(b->getChildElement(0)->getNumChildElements(), 0);
    // The main set follows (1024 patches in this edition).
    EXPECT_EQ(b->getNumChildElements(), 1 + 1024);
}

TEST(PluginState, LoadingAWholeFileSetsOnlyTheApplicationsOwnSettingKeys)
{
    Edition_Start start(vst3);
    auto& processor = start.processor;
    auto& app = start.app;
    const auto file = TestHome::current()->folder().getChildFile("hostile.xml");
    // The first five entries are to be taken: plain names, numbered names, a section slot, and one
    // whose tag is in capitals. Those after them fail for different reasons, such as an unknown
    // name, a port number of 9, or letters where "tuning_" and "_section:" need numbers.
    file.replaceWithText("<Tonvane-Derid><General><Properties>"
                         "<Property name=\"midi_thru\" val=\"1\"/>"
                         "<Property name=\"tuning_3\" val=\"t3\"/>"
                         "<Property name=\"midi_port_2\" val=\"Pads\"/>"
                         "<Property name=\"_section:1:2\" val=\"Mine\"/>"
                         "<PROPERTY name=\"show_env\" val=\"0\"/>"
                         "<Property name=\"update_service_address\" val=\"http://elsewhere.example\"/>"
                         "<Property name=\"update_download_key\" val=\"k\"/>"
                         "<Property name=\"db_paths\" val=\"/\"/>"
                         "<Property name=\"any_new_key\" val=\"1\"/>"
                         "<Property name=\"midi_port_9\" val=\"x\"/>"
                         "<Property name=\"tuning_x\" val=\"x\"/>"
                         "<Property name=\"_section:a:b\" val=\"x\"/>"
                         "<Property val=\"nameless\"/>"
                         "</Properties></General></Tonvane-Derid>");

    nep_midi::FileIO::load_all(file.getFullPathName(), &app, true, false);

    auto* props = app.get_main_properties();
    EXPECT_EQ(props->getValue("midi_thru"), "1");
    EXPECT_EQ(props->getValue("tuning_3"), "t3");
    EXPECT_EQ(props->getValue("midi_port_2"), "Pads");
    EXPECT_EQ(props->getValue("_section:1:2"), "Mine");
    EXPECT_EQ(props->getValue("show_env"), "0");
    for (auto* key : { "update_service_address", "update_download_key", "db_paths", "any_new_key",
                       "midi_port_9", "tuning_x", "_section:a:b", "" })
        EXPECT_FALSE(props->containsKey(key)) << key;
    // Saved at once.
    EXPECT_FALSE(props->needsToBeSaved());

    // Without the settings option the block is ignored.
    app.get_app_state()->set_setting("midi_thru", false, true);
    // The setting was just turned off while the file says "1", so a value that is still "0" proves
    // the block was skipped.
    nep_midi::FileIO::load_all(file.getFullPathName(), &app, false, false);
    EXPECT_EQ(props->getValue("midi_thru"), "0");
}

//==============================================================================
// The base loading of a stored patch (an edition without its own).

TEST(PluginState, BaseLoadNeedsTheWholePatchImageAndWithThePortClosedOnlyFillsTheEditor)
{
    TestHome::current()->reset();
    Monitor_On monitor;
    Preset_Fixture fixture;
    fixture.params.add_sysex_buffer(1, 0).set_payload(0, 1, 0, 0, 64, 5, 17, -1, {}, {}, {}, {}, {});
    // Declared before the app, so it is destroyed after it, because the engine is handed a bare
    // pointer to it. It can be built only later, once the app's engine exists.
    std::unique_ptr<Test_Sysex_Processor> sysex;
    Small_App app(fixture, 1, 4);
    sysex = std::make_unique<Test_Sysex_Processor>(&app.engine());
    auto* temp = app.get_presets()->get_temp_preset(0);

    // The saved copy is made while the value is 9, and the editor is then set to 3. Reading the
    // value later therefore tells whether the patch was loaded (9) or left alone (3).
    temp->set_val("/osc1/wave", 9, false);
    auto saved = std::make_unique<juce::XmlElement>("current_state");
    temp->store(*saved);
    saved->setAttribute("name", "Host Patch");
    saved->setAttribute("current_preset", 2);
    temp->set_val("/osc1/wave", 3, false);
    // Ownership of the element passes to the app. The state is set once only, so it has to survive
    // the two failed attempts below for the third to apply it.
    app.set_plugin_state(std::move(saved));

    // No SysEx layer, then a layer without the image: nothing happens.
    EXPECT_FALSE(app.load_plugin_state());
    app.engine().set_sysex_processor(sysex.get());
    EXPECT_FALSE(app.load_plugin_state());
    EXPECT_EQ(temp->get_val("/osc1/wave", -1, {}), 3);

    // Copying the registration gives the SysEx layer the patch image it lacked, the last thing the
    // load needs to fill the editor.
    sysex->copy_registration(fixture.params);
    // False again, but for another reason: the patch is now in the editor and only the closed port
    // keeps it from counting as loaded. The value of 9 tells this case from the two before.
    EXPECT_FALSE(app.load_plugin_state());
    EXPECT_EQ(temp->get_val("/osc1/wave", -1, {}), 9);
    EXPECT_EQ(temp->get_name(false, true), "Host Patch");
    EXPECT_EQ(app.get_loaded_preset_name(), "Host Patch");
    EXPECT_TRUE(monitor_has(app.engine(), "load_plugin_state: 2, Host Patch"));
    EXPECT_TRUE(monitor_has(app.engine(), "load_plugin_state: Not sending MIDI as output port not open"));
    EXPECT_FALSE(app.has_plugin_loaded_state(false));
    // The engine holds a bare pointer to the layer, so it is taken back before either object goes.
    app.engine().set_sysex_processor(nullptr);
}
