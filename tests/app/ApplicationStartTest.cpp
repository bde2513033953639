/*
 * Builds the Derid processor as a standalone, without a window, and checks what a start leaves on
 * disk and what the application then answers. make_processor brings up the whole application and
 * destroying the processor closes it; two tests start again afterwards to see what is read back
 * from the first run's files. The tests share process-wide state and one test home on disk, so
 * those that depend on which files exist reset the home before they build a processor.
 */
#include "app/AudioAppState.h"
#include "app/AudioApp_Base.h"
#include "app/Notices.h"
#include "app/UserFolders.h"
#include "midi/db/BrowserDB.h"
#include "midi/patches/Preset.h"
#include "midi/patches/Presets.h"
#include "derid/DeridAudioProcessor.h"
#include "support/MessageLoop.h"
#include "support/ProcessorAs.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHome.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

namespace
{
std::unique_ptr<nep_tv::Derid::AudioProcessor> make_processor()
{
    return tonvane_test::make_processor_as<nep_tv::Derid::AudioProcessor>(
        juce::AudioProcessor::wrapperType_Standalone);
}

// Counts the log lines that hold the version text, so this literal and the get_app_version() check
// below have to change together. The file is read anew on each call, and a missing log counts as
// 0.
int count_version_lines()
{
    juce::StringArray lines;
    nep_app::App_Base::get_log_file().readLines(lines);
    int n = 0;
    for (auto& l : lines)
        n += l.contains(" Version: 2.1.1; ") ? 1 : 0;
    return n;
}
} // namespace

TEST(ApplicationStart, HeadlessStartWritesOneVersionLineAndTheSettingsFile)
{
    tonvane_test::TestHome::current()->reset();
    {
        // The inner scope closes the first application before the second one starts. Without it
        // two applications would share the log and the process-wide instance, and the nullptr
        // check after the scope could not hold.
        auto processor = make_processor();
        auto* app = processor->get_app();
        ASSERT_NE(app, nullptr);
        EXPECT_TRUE(nep_app::AppState::m_standalone);
        EXPECT_EQ(app->get_app_version(), "2.1.1");
        EXPECT_EQ(count_version_lines(), 1);
        EXPECT_EQ(app->get_storage_root(),
                  nep_app::UserFolders::documents().getChildFile("Osterlit/Tonvane-Derid").getFullPathName());
        ASSERT_NE(app->get_main_properties(), nullptr);

        // A setting written through the application lands in its ".properties" file.
        app->get_app_state()->set_setting("zoom_", 1.5, true);
        EXPECT_TRUE(nep_app::UserFolders::settings().getChildFile("Tonvane-Derid.properties").existsAsFile());
        // The process-wide state has no file: its settings stay in memory.
        EXPECT_EQ(nep_app::AppState::m_p_instance->get_setting("zoom_").toString(), "");
        EXPECT_NE(nep_app::AppState::m_p_instance, app->get_app_state());
    }
    EXPECT_EQ(nep_app::AppState::m_p_instance, nullptr);

    // A second start begins a new log with again exactly one version line, and reads back.
    auto processor = make_processor();
    // The home is not reset between the two starts, so a log that was merely appended to would
    // count 2 here.
    EXPECT_EQ(count_version_lines(), 1);
    EXPECT_EQ(processor->get_app()->get_setting("zoom_", juce::String(), false), "1.5");
    // Nothing in this test writes show_env, so its "1" comes from the application itself. The
    // "1.5" above is the text form of the double that the first start stored.
    EXPECT_EQ(processor->get_app()->get_setting("show_env", juce::String(), false), "1");
}

TEST(ApplicationStart, InterfaceAnswers)
{
    auto processor = make_processor();
    auto* app = processor->get_app();
    // An unknown id gives a stand-by skin rather than a failure: id -1 marks it, and it still has
    // a usable corner size of 7. Skin 40, added further down, is then found with its own size of
    // 2.
    EXPECT_EQ(app->get_skin(12345).id, -1);
    EXPECT_EQ(app->get_skin(12345).button_corner_size, 7);
    EXPECT_EQ(app->get_cmd_or_ctrl(), "CMD");
    EXPECT_FALSE(app->has_plugin_loaded_state(true));
    EXPECT_FALSE(app->show_midi_monitor(false));
    // Compared with the counter and not with a fixed number, because the counter is static and
    // other tests in the same process create instances too.
    EXPECT_EQ(app->get_plugin_instance(), nep_audio_app::AudioApp_Base::m_plugin_instance_count);

    app->add_skin({ 40, 2, {} });
    EXPECT_EQ(app->get_skin(40).button_corner_size, 2);

    // A program number beyond the patches is answered with a text, so a host may ask for any
    // index.
    EXPECT_EQ(processor->getProgramName(5000), "N/A");
    EXPECT_EQ(processor->getName(), "Tonvane-Derid");

    app->set_startup_property("startup", "mode-x", false);
    EXPECT_EQ(app->get_startup_property("startup", {}), "mode-x");
    EXPECT_TRUE(nep_app::UserFolders::settings().getChildFile("Tonvane-Derid.startup").existsAsFile());

    auto mono = juce::AudioProcessor::BusesLayout();
    mono.outputBuses.add(juce::AudioChannelSet::mono());
    EXPECT_TRUE(processor->isBusesLayoutSupported(mono));
    auto five = juce::AudioProcessor::BusesLayout();
    five.outputBuses.add(juce::AudioChannelSet::create5point0());
    EXPECT_FALSE(processor->isBusesLayoutSupported(five));
}

TEST(ApplicationStart, QueuedHostOutputIsDeliveredOnceInOrder)
{
    auto processor = make_processor();
    auto* app = processor->get_app();
    // Two messages of different kinds are queued before the block is processed, so that their
    // types alone show the order in which they come out.
    app->add_msg_to_host_output(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100));
    app->add_msg_to_host_output(juce::MidiMessage::controllerEvent(2, 7, 90));

    juce::AudioBuffer<float> audio(2, 64);
    juce::MidiBuffer midi;
    processor->processBlock(audio, midi);
    std::vector<juce::MidiMessage> got;
    for (auto m : midi)
        got.push_back(m.getMessage());
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[0].isNoteOn());
    EXPECT_TRUE(got[1].isController());

    // A fresh buffer is needed: the first one still holds its two events, and only an empty one
    // shows that the first block emptied the queue.
    juce::MidiBuffer again;
    processor->processBlock(audio, again);
    EXPECT_TRUE(again.isEmpty());
}

TEST(ApplicationStart, UnreadableFilesAreKeptAsideLoggedAndReplacedByDefaults)
{
    tonvane_test::TestHome::current()->reset();
    const auto storage = nep_app::UserFolders::documents().getChildFile("Osterlit/Tonvane-Derid");
    const juce::File files[] = {
        nep_app::UserFolders::settings().getChildFile("Tonvane-Derid.properties"),
        nep_app::UserFolders::settings().getChildFile("Tonvane-Derid.startup"),
        storage.getChildFile("favourites.xml"),
        storage.getChildFile("browserdb.xml"),
    };
    // 2,048 bytes of noise, the same in every run.
    juce::Random noise(24);
    juce::MemoryBlock bytes(2048);
    for (size_t i = 0; i < bytes.getSize(); ++i)
        bytes[i] = (char) noise.nextInt(256);
    for (const auto& f : files)
    {
        // After the reset these folders may not exist yet, and without them the noise could not be
        // written before the start.
        f.getParentDirectory().createDirectory();
        ASSERT_TRUE(f.replaceWithData(bytes.getData(), bytes.getSize()));
    }

    {
        // The setting written in this scope creates the new properties file that is parsed further
        // down. The scope also closes the application before its log is read.
        auto processor = make_processor();
        auto* app = processor->get_app();
        app->get_app_state()->set_setting("zoom_", 1.5, true);
        EXPECT_EQ(app->get_favourites()->get(0, false, false, false)->get_name(false, true), "<Empty>");
        EXPECT_EQ(app->get_browser_db()->size(), 0);
    }

    juce::StringArray log;
    nep_app::App_Base::get_log_file().readLines(log);
    for (const auto& f : files)
    {
        SCOPED_TRACE(f.getFileName());
        juce::MemoryBlock kept;
        ASSERT_TRUE(f.getSiblingFile(f.getFileName() + ".bad").loadFileAsData(kept));
        EXPECT_EQ(kept, bytes);
        int lines = 0;
        // A line counts only if it names both the full path and the ".bad" copy. One line per file
        // is required, so a file reported twice fails as well as one never reported.
        for (const auto& l : log)
            lines += l.contains("Cannot read " + f.getFullPathName()) && l.endsWith("kept as " + f.getFileName() + ".bad");
        EXPECT_EQ(lines, 1);
    }
    // The settings written in this run are in a new file beside the kept copy.
    EXPECT_NE(juce::parseXML(files[0]), nullptr);
    auto processor = make_processor();
    EXPECT_EQ(processor->get_app()->get_setting("zoom_", juce::String(), false), "1.5");
}

TEST(ApplicationStart, StorageThatCannotBeWrittenIsSaidOnceAtStart)
{
    tonvane_test::TestHome::current()->reset();
    // Must exist before the processor, so that a message raised during the start is caught here
    // and not shown on screen.
    tonvane_test::ScriptedDialogs dialogs;
    // A plain file where the storage folder belongs: nothing can be created inside it.
    const auto storage = nep_app::UserFolders::documents().getChildFile("Osterlit/Tonvane-Derid");
    storage.getParentDirectory().createDirectory();
    ASSERT_TRUE(storage.replaceWithText("in the way"));

    auto processor = make_processor();
    auto* app = processor->get_app();
    tonvane_test::drain_messages();
    // It waits for a main window on screen, so that it does not open behind it.
    EXPECT_EQ(dialogs.count(tonvane_test::ScriptedDialogs::Kind::message), 0);
    // Notices is told by hand that a window is up, as this test opens none. The messages are then
    // drained again because the dialog is not expected to appear within the call itself.
    nep_app::Notices::window_shown();
    tonvane_test::drain_messages();
    ASSERT_EQ(dialogs.count(tonvane_test::ScriptedDialogs::Kind::message), 1);
    EXPECT_EQ(dialogs.last()->title, "Cannot open for writing");
    EXPECT_EQ(
        dialogs.last()->message,
        storage.getFullPathName() +
            "\n\nPatches, favourites and ratings cannot be saved in this session. Settings are saved as "
            "usual.");

    // Later failures are logged, not shown again.
    dialogs.answer_pending({});
    // The first dialog has been answered by now, so a count that stays at 1 means no second
    // message was raised, not that one is waiting behind the first.
    app->save_presets(app->get_presets());
    tonvane_test::drain_messages();
    EXPECT_EQ(dialogs.count(tonvane_test::ScriptedDialogs::Kind::message), 1);
    EXPECT_EQ(storage.loadFileAsString(), "in the way");
    // The window state set above is static and would outlast this test; taking it back lets later
    // tests begin without a window.
    nep_app::Notices::window_gone();
}
