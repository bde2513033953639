// The settings file keeps an XML value as the text it was given, and still reads the files that
// hold such a value as an element.
#include "app/SettingsFile.h"
#include "midi/files/FileIO.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

namespace
{
juce::PropertiesFile::Options xml_options()
{
    juce::PropertiesFile::Options o;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    // A negative delay keeps JUCE's timer from saving, so a write in these tests comes from an
    // explicit save or from the destructor.
    o.millisecondsBeforeSaving = -1;
    return o;
}

// A file left under that name is deleted, so the caller starts with nothing on disk.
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
    // The declaration, the CR LF ends and the blank line would be lost if the value were parsed
    // and written out again, so only a value kept as text compares equal below.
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
    // JUCE's properties file stores a value that parses as XML in this form: a child element
    // inside VALUE, where other values have a val attribute.
    ASSERT_TRUE(path.replaceWithText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                     "<PROPERTIES>\n"
                                     "  <VALUE name=\"xy_global\">\n"
                                     "    <xy_global>\n"
                                     "      <GlobalXY id_5=\"12\" max_5=\"90\"/>\n"
                                     "    </xy_global>\n"
                                     "  </VALUE>\n"
                                     "  <VALUE name=\"zoom_\" val=\"1.25\"/>\n"
                                     "</PROPERTIES>\n"));
    // The element reads as one line without declaration or indentation, so the white space between
    // the tags above is not part of the value.
    const juce::String one_line = "<xy_global><GlobalXY id_5=\"12\" max_5=\"90\"/></xy_global>";
    {
        nep_app::Settings_File file(path, xml_options());
        EXPECT_EQ(file.getValue("xy_global"), one_line);
        EXPECT_EQ(file.getValue("zoom_"), "1.25");
        // Changing zoom_ gives the save something to write. The xy_global value is not set here,
        // and still has to turn from element into attribute in the file.
        file.setValue("zoom_", "1.5");
        ASSERT_TRUE(file.save_if_needed());
    }
    // Parsed as plain XML, because a properties file reads the element and the attribute form
    // alike and would hide which one was written.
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

namespace
{
// Builds the string from code points, since a literal cannot hold lone surrogates such as 0xd800
// or numbers above 0x10ffff.
juce::String chars(std::initializer_list<juce::juce_wchar> list)
{
    juce::String s;
    for (auto c : list)
        s += juce::String::charToString(c);
    return s;
}

/** The bytes a string holds: the comparison of strings decodes, and two byte forms can decode
    alike. */
std::string bytes_of(const juce::String& s)
{
    return s.toStdString();
}
} // namespace

TEST(SettingsFile, TheWriterAndTheStartsCheckAgreeOnEveryValueAStringCanHold)
{
    // 0 is missing from the control characters because it ends a juce::String; 9, 10 and 13 (tab,
    // line feed, carriage return) are in the blanks case instead. 0x1fffff is the largest number
    // that fits the four-byte form of UTF-8.
    const struct
    {
        // Serves both as the key and as the label of a failure, so two cases must not share a
        // text: the later value would replace the earlier one.
        const char* what;
        juce::String value;
    } cases[] = {
        { "a name that is an element", "<Lead>" },
        { "a name that begins one", "<Lead" },
        { "a name with markup", "<b>soft</b>" },
        { "XML's own characters", "& &amp; \"quoted\" 'single' a<b>c ]]>" },
        { "blanks and line ends", "  two\tcols\r\nnext\nline  " },
        { "every control character", chars({ 1,  2,  3,  4,  5,  6,  7,  8,  11, 12, 14, 15, 16, 17,  18,
                                             19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 0x7f }) },
        { "Latin-1 and the rest of the first plane", chars({ 0xe9, 0xa0, 0x20ac, 0x2028, 0xfeff, 0xfffd }) },
        { "non-characters", chars({ 0xfffe, 0xffff, 0x1fffe }) },
        { "beyond the first plane", chars({ 0x1f3b9, 0x10ffff }) },
        { "surrogates, as a file name in another encoding decodes",
          chars({ 0xd800, 'x', 0xdbff, 0xdc00, 0xdfff }) },
        { "past U+10FFFF", chars({ 0x110000, 'y', 0x1fffff }) },
        { "empty", {} },
        { "long", juce::String::repeatedString("<Lead> ", 5000) },
    };
    const auto path = settings_path("every.properties");
    {
        nep_app::Settings_File file(path, xml_options());
        for (const auto& c : cases)
            file.setValue(c.what, c.value);
        ASSERT_TRUE(file.save_if_needed());
    }
    // The start keeps the file, and each value reads back byte for byte.
    EXPECT_FALSE(nep_midi::FileIO::keep_aside_if_unreadable(
        path, [](const juce::String& line) { ADD_FAILURE() << line.toStdString(); }));
    ASSERT_TRUE(path.existsAsFile());
    nep_app::Settings_File again(path, xml_options());
    for (const auto& c : cases)
    {
        // Presence is checked on its own, as getValue gives an empty string for an absent key and
        // the "empty" case would then pass without having been stored.
        ASSERT_TRUE(again.containsKey(c.what)) << c.what;
        EXPECT_EQ(bytes_of(again.getValue(c.what)), bytes_of(c.value)) << c.what;
    }
}

TEST(SettingsFile, TwoInstancesWritingAlternatelyKeepEachOthersValues)
{
    const auto path = settings_path("shared.properties");
    // Both are opened before the file exists, so each starts empty and takes in the other's values
    // when it saves.
    nep_app::Settings_File first(path, xml_options());
    nep_app::Settings_File second(path, xml_options());
    for (int k = 0; k < 5; ++k)
    {
        first.setValue("first_" + juce::String(k), k);
        // Each save has to merge what the other instance wrote since. In the pass k = 4 this one
        // takes in second_3; second_4 is written after it, so first has not seen that value yet.
        ASSERT_TRUE(first.save_if_needed());
        second.setValue("second_" + juce::String(k), k);
        ASSERT_TRUE(second.save_if_needed());
    }
    nep_app::Settings_File reader(path, xml_options());
    for (int k = 0; k < 5; ++k)
    {
        EXPECT_EQ(reader.getValue("first_" + juce::String(k)), juce::String(k));
        EXPECT_EQ(reader.getValue("second_" + juce::String(k)), juce::String(k));
    }
    // Each took the other's values when it wrote.
    EXPECT_EQ(first.getValue("second_3"), "3");

    // A value changed here wins; one removed here goes from the file; one this instance did not
    // change since keeps the file's, though it holds an older one.
    second.setValue("first_1", "second's");
    ASSERT_TRUE(second.save_if_needed());
    first.removeValue("second_0");
    first.setValue("first_4", "again");
    ASSERT_TRUE(first.save_if_needed());
    nep_app::Settings_File after(path, xml_options());
    EXPECT_EQ(after.getValue("first_1"), "second's");
    EXPECT_FALSE(after.containsKey("second_0"));
    EXPECT_EQ(after.getValue("first_4"), "again");
    // first held "1" for this key and did not change it after its last save, so its save took the
    // newer text from the file instead of writing "1" back.
    EXPECT_EQ(first.getValue("first_1"), "second's");

    // The file gone meanwhile: the instance writes all it holds.
    ASSERT_TRUE(path.deleteFile());
    second.setValue("late", "1");
    ASSERT_TRUE(second.save_if_needed());
    nep_app::Settings_File rebuilt(path, xml_options());
    // second_4 was saved long before the deletion, so its return shows that the whole set is
    // written and not just the change to "late".
    EXPECT_EQ(rebuilt.getValue("second_4"), "4");
    EXPECT_EQ(rebuilt.getValue("late"), "1");
    EXPECT_EQ(path.getParentDirectory().findChildFiles(juce::File::findFiles, false, "*_temp*").size(), 0);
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
                // Releasing writes at once: the change is no longer pending afterwards, although
                // no save is called in between.
                file.hold_writes(false);
                EXPECT_FALSE(file.needsToBeSaved());
            }
        }
        // The file's presence equals the flag of the pass: with true it was written at the
        // release, with false the destructor ran while writes were held and created nothing.
        EXPECT_EQ(path.existsAsFile(), released);
        if (released)
            EXPECT_EQ(nep_app::Settings_File(path, xml_options()).getValue("zoom"), "1.5");
    }
}
