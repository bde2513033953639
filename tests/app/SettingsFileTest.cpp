// The settings file keeps an XML value as the text it was given, and still reads the files that
// hold such a value as an element.
#include "app/SettingsFile.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

namespace
{
juce::PropertiesFile::Options xml_options()
{
    juce::PropertiesFile::Options o;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    o.millisecondsBeforeSaving = -1;
    return o;
}

juce::File settings_path(const char* name)
{
    auto f = tonvane_test::TestHome::current()->folder().getChildFile(name);
    f.deleteFile();
    return f;
}
} // namespace

TEST(SettingsFile, EachValueReadsBackAsTheTextItWasGiven)
{
    const auto path = settings_path("round-trip.settings");
    const juce::String document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                                  "<xy_global>\r\n  <GlobalXY id_0=\"4\" min_0=\"0\"/>\r\n</xy_global>\r\n";
    struct Case
    {
        const char* key;
        juce::String value;
    } cases[] = {
        { "xy_global", document },
        { "bare", "<a b=\"1\"/>" },
        { "plain", "0.8" },
        { "marks", "<not xml & \"quoted\"" },
    };
    {
        juce::PropertiesFile::Options o = xml_options();
        nep_app::Settings_File file(path, o);
        for (const auto& c : cases)
            file.setValue(c.key, c.value);
        ASSERT_TRUE(file.save_if_needed());
        EXPECT_FALSE(file.needsToBeSaved());
    }
    // Read by the settings file and by JUCE's own properties file alike.
    nep_app::Settings_File ours(path, xml_options());
    juce::PropertiesFile theirs(path, xml_options());
    for (const auto& c : cases)
    {
        EXPECT_EQ(ours.getValue(c.key), c.value) << c.key;
        EXPECT_EQ(theirs.getValue(c.key), c.value) << c.key;
    }
}

TEST(SettingsFile, AValueStoredAsAnElementReadsAsItsTextAndIsWrittenBackAsText)
{
    const auto path = settings_path("element.settings");
    ASSERT_TRUE(path.replaceWithText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                     "<PROPERTIES>\n"
                                     "  <VALUE name=\"xy_global\">\n"
                                     "    <xy_global>\n"
                                     "      <GlobalXY id_5=\"12\" max_5=\"90\"/>\n"
                                     "    </xy_global>\n"
                                     "  </VALUE>\n"
                                     "  <VALUE name=\"zoom_\" val=\"1.25\"/>\n"
                                     "</PROPERTIES>\n"));
    const juce::String one_line = "<xy_global><GlobalXY id_5=\"12\" max_5=\"90\"/></xy_global>";
    {
        nep_app::Settings_File file(path, xml_options());
        EXPECT_EQ(file.getValue("xy_global"), one_line);
        EXPECT_EQ(file.getValue("zoom_"), "1.25");
        file.setValue("zoom_", "1.5");
        ASSERT_TRUE(file.save_if_needed());
    }
    const auto written = juce::parseXML(path);
    ASSERT_NE(written, nullptr);
    const auto* value = written->getChildByAttribute("name", "xy_global");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->getNumChildElements(), 0);
    EXPECT_EQ(value->getStringAttribute("val"), one_line);
    EXPECT_EQ(juce::PropertiesFile(path, xml_options()).getValue("zoom_"), "1.5");
}

TEST(SettingsFile, AChangeIsWrittenWhenTheFileGoesAndNotBefore)
{
    const auto path = settings_path("pending.settings");
    {
        nep_app::Settings_File file(path, xml_options());
        file.setValue("k", "v");
        EXPECT_TRUE(file.needsToBeSaved());
        EXPECT_FALSE(path.exists());
    }
    EXPECT_EQ(juce::PropertiesFile(path, xml_options()).getValue("k"), "v");
}

TEST(SettingsFile, WhileHeldNothingIsWrittenAndAFileThatGoesHeldDropsItsChanges)
{
    // Released: what waited is written. Gone while held: nothing, not even by JUCE's own
    // destructor.
    for (const bool released : { true, false })
    {
        SCOPED_TRACE(released ? "released" : "gone while held");
        const auto path = settings_path("held.settings");
        {
            nep_app::Settings_File file(path, xml_options());
            file.hold_writes(true);
            file.setValue("zoom", "1.5");
            EXPECT_TRUE(file.save_if_needed()) << "a held write is no failure";
            EXPECT_TRUE(file.save_now());
            EXPECT_FALSE(path.exists());
            EXPECT_TRUE(file.needsToBeSaved());
            if (released)
            {
                file.hold_writes(false);
                EXPECT_FALSE(file.needsToBeSaved());
            }
        }
        EXPECT_EQ(path.existsAsFile(), released);
        if (released)
            EXPECT_EQ(nep_app::Settings_File(path, xml_options()).getValue("zoom"), "1.5");
    }
}
