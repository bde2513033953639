/*
 * Checks the settings, switches, option buttons and edition values of the application state
 * through the Derid edition's class. States are built without a settings file, and the tests about
 * loading attach one through SettingsFile, which works on a real file in the test home. The form
 * and plugin flags and the current skin are static and outlive a state, so tests that change the
 * flags clear them again through FormFlags.
 */
#include "app/AppState.h"
#include "derid/DeridAppState.h"
#include "support/TestHome.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

namespace
{
using State = nep_tv::Derid::AppState;

// A properties file with a fixed name, so two of these must not live at once in the same test
// home. With create, the file is on disk with one key before properties opens it; without,
// properties refers to a missing file.
struct SettingsFile
{
    explicit SettingsFile(bool create)
    {
        file = tonvane_test::TestHome::current()->folder().getChildFile("settings-test.properties");
        file.deleteFile();
        if (create)
        {
            // This object is gone before properties is opened, so properties reads the seeded
            // contents from disk.
            juce::PropertiesFile seed(file, options());
            seed.setValue("existing", "kept");
            seed.save();
        }
        properties = std::make_unique<juce::PropertiesFile>(file, options());
    }

    ~SettingsFile() { file.deleteFile(); }

    static juce::PropertiesFile::Options options()
    {
        juce::PropertiesFile::Options o;
        o.storageFormat = juce::PropertiesFile::storeAsXML;
        // A negative delay turns off the timed save, so a change reaches the disk only by an
        // explicit save or when the properties object is destroyed.
        o.millisecondsBeforeSaving = -1;
        return o;
    }

    juce::File file;
    std::unique_ptr<juce::PropertiesFile> properties;
};

// Clears the static flags when a test ends, also when it returns early. The tests declare it
// first, so it is destroyed last, after the state.
struct FormFlags
{
    ~FormFlags()
    {
        nep_app::AppState::m_phone = nep_app::AppState::m_tablet = false;
        nep_app::AppState::m_tablet_as_phone = false;
        nep_app::AppState::m_vst = nep_app::AppState::m_vst3 = nep_app::AppState::m_au = false;
    }
};
} // namespace

TEST(AppState, SwitchesOfTheEditionAndTheBase)
{
    FormFlags reset;
    State state(nullptr);
    EXPECT_FALSE(state.get_switch("no_such_switch"));
    EXPECT_TRUE(state.get_switch("os_2.0"));
    EXPECT_TRUE(state.get_switch("has_midi_learn"));
    EXPECT_TRUE(state.get_switch("has_xy"));
    EXPECT_TRUE(state.get_switch("has_keyboard"));
    EXPECT_FALSE(state.get_switch("has_vmod"));
    EXPECT_FALSE(state.get_switch("has_seq"));
    EXPECT_FALSE(state.get_switch("ipad_sim"));
    // The base turns it on, the edition off.
    EXPECT_FALSE(state.get_switch("tablet_display_midi_presets_ui"));
}

TEST(AppState, KeyboardSwitchesFollowTheForm)
{
    FormFlags reset;
    struct Case
    {
        bool phone, tablet, tablet_as_phone, keyboard;
    } cases[] = {
        { false, false, false, true },
        { true, false, false, false },
        { true, false, true, true },
        { false, true, false, true },
    };
    for (auto& c : cases)
    {
        nep_app::AppState::m_phone = c.phone;
        nep_app::AppState::m_tablet = c.tablet;
        nep_app::AppState::m_tablet_as_phone = c.tablet_as_phone;
        State state(nullptr);
        EXPECT_EQ(state.get_switch("has_keyboard"), c.keyboard) << c.phone << c.tablet << c.tablet_as_phone;
        EXPECT_EQ(state.get_switch("has_drumpad"), c.keyboard);
        EXPECT_TRUE(state.get_switch("os_2.0"));
    }
}

TEST(AppState, SettingReadsWithAndWithoutDefaults)
{
    State state(nullptr);
    state.set_setting("empty", "", false);
    // With false as its third argument this read treats a stored empty text as missing and gives
    // the default, while get_setting_with_default returns the empty text and falls back for the
    // absent key.
    EXPECT_EQ(state.get_setting("empty", juce::String("dflt"), false), "dflt");
    EXPECT_EQ(state.get_setting_with_default("empty", "dflt").toString(), "");
    EXPECT_EQ(state.get_setting_with_default("absent", 12).toString(), "12");
    EXPECT_EQ(state.get_setting("absent").toString(), "");

    state.set_setting("flag", true, false);
    state.set_setting("count", 42, false);
    EXPECT_EQ(state.get_setting("flag").toString(), "1");
    EXPECT_EQ(state.get_setting("count").toString(), "42");

    // A leading space and trailing letters are accepted; a text without a number, or with one too
    // large for an int, gives the default 5. The lowest int is written as -2147483647 - 1 because
    // 2147483648 does not fit an int.
    struct
    {
        const char* text;
        int expected;
    } numbers[] = { { "17", 17 }, { " -3", -3 }, { "12abc", 12 }, { "abc", 5 },
                    { "99999999999", 5 }, { "-2147483648", -2147483647 - 1 }, { "", 5 } };
    for (auto& n : numbers)
    {
        state.set_setting("n", n.text, false);
        EXPECT_EQ(state.get_setting_int("n", 5), n.expected) << n.text;
    }
}

TEST(AppState, FallbackSettingsUntilAFileIsAttached)
{
    State state(nullptr);
    EXPECT_EQ(state.get_setting("plugin_load_at_startup").toString(), "0");
    EXPECT_EQ(state.get_setting("plugin_writes_auto_save").toString(), "1");

    SettingsFile settings(true);
    EXPECT_TRUE(state.load_settings(settings.properties.get()));
    // The key that read 0 before the load is now empty: its fallback value no longer applies once
    // a file is attached.
    EXPECT_EQ(state.get_setting("plugin_load_at_startup").toString(), "");
    EXPECT_EQ(state.get_setting("existing").toString(), "kept");
}

TEST(AppState, LoadingAMissingFileAddsNoDefaults)
{
    State state(nullptr);
    SettingsFile settings(false);
    EXPECT_FALSE(state.load_settings(settings.properties.get()));
    EXPECT_FALSE(state.has_setting("show_env"));
    EXPECT_FALSE(settings.file.existsAsFile());
}

TEST(AppState, LoadingAnExistingFileAddsTheFourDefaultsAndSaves)
{
    State state(nullptr);
    SettingsFile settings(true);
    settings.properties->setValue("animate_lfo", "1");
    EXPECT_TRUE(state.load_settings(settings.properties.get()));

    // A second PropertiesFile reads from disk, so these values show that load_settings saved its
    // defaults and did not only change them in memory.
    juce::PropertiesFile reread(settings.file, SettingsFile::options());
    EXPECT_EQ(reread.getValue("show_env"), "1");
    EXPECT_EQ(reread.getValue("show_env_controls"), "1");
    EXPECT_EQ(reread.getValue("show_macro_mod_map"), "1");
    // Present before, so left alone.
    EXPECT_EQ(state.get_setting("animate_lfo").toString(), "1");
}

TEST(AppState, DefaultSettingLeavesAnExistingKeyAndDoesNotSave)
{
    State state(nullptr);
    SettingsFile settings(true);
    state.load_settings(settings.properties.get());
    // Saving here clears any pending change, so needsToBeSaved below reports only what
    // set_default_setting does.
    settings.properties->save();
    const auto before = settings.file.loadFileAsString();

    state.set_default_setting("existing", "other");
    EXPECT_EQ(state.get_setting("existing").toString(), "kept");
    EXPECT_FALSE(settings.properties->needsToBeSaved());
    EXPECT_EQ(settings.file.loadFileAsString(), before);
}

TEST(AppState, AppTypeSuffix)
{
    FormFlags reset;
    EXPECT_EQ(nep_app::AppState::get_apptype_suffix(), "");
    nep_app::AppState::m_vst = true;
    EXPECT_EQ(nep_app::AppState::get_apptype_suffix(), "vst");
    // Both flags are on at this point, which shows that vst3 wins over vst.
    nep_app::AppState::m_vst3 = true;
    EXPECT_EQ(nep_app::AppState::get_apptype_suffix(), "vst3");
    nep_app::AppState::m_vst = nep_app::AppState::m_vst3 = false;
    nep_app::AppState::m_au = true;
    EXPECT_EQ(nep_app::AppState::get_apptype_suffix(), "au");
}

TEST(AppState, OptionButtonsAreNeverAddedBySetting)
{
    State state(nullptr);
    EXPECT_EQ(state.get_option_button_val("select_map"), -1);
    state.set_option_button_val("select_map", 1);
    EXPECT_EQ(state.get_option_button_val("select_map"), -1);
    state.add_option_button("select_map", 0);
    state.set_option_button_val("select_map", 1);
    EXPECT_EQ(state.get_option_button_val("select_map"), 1);
}

TEST(AppState, DestroyingAStateResetsTheCurrentSkin)
{
    {
        State state(nullptr);
        // A skin is put in place while the state lives, so the values checked after the block must
        // come from the state's destruction.
        nep_app::AppState::m_current_skin = { 3, 1, {} };
    }
    EXPECT_EQ(nep_app::AppState::m_current_skin.id, -1);
    EXPECT_EQ(nep_app::AppState::m_current_skin.button_corner_size, 7);
    EXPECT_EQ(nep_app::AppState::m_current_skin.renderer, nullptr);
}

TEST(DeridAppState, EditionValues)
{
    State state(nullptr);
    // ASSERT ends the test on a wrong size, before the fixed indexes below are used.
    ASSERT_EQ(state.get_patch_categories().size(), 19);
    EXPECT_EQ(state.get_patch_categories()[0], "Ambient");
    EXPECT_EQ(state.get_patch_categories()[18], "Vocal");
    ASSERT_EQ(state.get_device_port_names().size(), 4);
    EXPECT_EQ(state.get_device_port_names()[0], "VURARAZEVI KB");
    EXPECT_EQ(state.get_device_port_names()[3], "VURARAZEVI DELUXE");
    EXPECT_EQ(state.get_int_version(), 2110);
    EXPECT_EQ(state.get_version_suffix(), "");
    EXPECT_EQ(state.get_colours().accent, juce::Colour(0xffcf4a20));
    EXPECT_EQ(state.get_colours().button, juce::Colour(0xffcf4a20));
    EXPECT_EQ(state.get_colours().third, juce::Colour(0xffff8c00));
    EXPECT_EQ(state.get_colours().option_button, juce::Colours::white);
    // Neighbouring arguments are paired, 70 with 71 and 1024 with 1025, so a rule that matches too
    // widely fails.
    EXPECT_EQ(state.get_num_slots(70), 10);
    EXPECT_EQ(state.get_num_slots(71), 0);
    EXPECT_EQ(state.get_num_slots(1024), 10);
    EXPECT_EQ(state.get_num_slots(1025), 0);
    EXPECT_TRUE(state.get_registered_settings().contains("_auto_midi_thru"));
    EXPECT_EQ(state.get_registered_settings().size(), 10);
}
