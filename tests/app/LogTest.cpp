/*
 * Checks the log file and the platform texts of App_Base through a minimal subclass. A line gets
 * its time when log_msg is called and goes straight to the file, or is kept back between hold_log
 * and release_log. The third argument of log_msg asks for a new log, which replaces the file's
 * earlier lines; while the log is held, that replacement waits for the release. The clock is set
 * by hand, so whole lines can be compared.
 */
#include "app/App_Base.h"
#include "support/ManualClock.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

namespace
{
// App_Base is abstract; the log needs nothing of the rest.
struct LogOnly : nep_app::App_Base
{
    void restore(const juce::XmlElement&) override {}
    void store(juce::XmlElement&) override {}
    void add_skin(const nep_app::Skin&) override {}
    nep_app::Skin get_skin(int) const override { return {}; }
    nep_app::AppState* get_app_state() override { return nullptr; }
    const nep_app::AppState* get_app_state() const override { return nullptr; }
    juce::var get_setting(const juce::String&, bool) const override { return {}; }
    juce::var get_setting_with_default(const juce::String&, const juce::var& d, bool) const override
    {
        return d;
    }
    juce::var get_setting(const juce::String&, const juce::var& d) const override { return d; }
    juce::String get_setting(const juce::String&, const juce::String& d, bool) const override
    {
        return d;
    }
    bool get_switch(const juce::String&) const override { return false; }
    bool has_plugin_loaded_state(bool) override { return false; }
    const juce::String& get_loaded_preset_name() const override { return name; }
    // get_loaded_preset_name returns a reference, so the string has to live as long as the object.
    juce::String name;
};
} // namespace

TEST(Log, LineFormat)
{
    // Hours are not padded, minutes and seconds take two digits and milliseconds three. Control
    // characters are written as escapes, so a message with line breaks still fills one line of the
    // file.
    struct Case
    {
        int h, m, s, ms;
        const char* message;
        const char* line;
    } cases[] = {
        { 9, 5, 7, 42, "abc", "9:05:07.042 abc" },
        { 0, 0, 0, 0, "", "0:00:00.000 " },
        { 23, 59, 59, 999, "x y", "23:59:59.999 x y" },
        { 12, 30, 1, 7, "two\nlines\r", "12:30:01.007 two\\nlines\\r" },
        { 1, 2, 3, 4, "tab\tbell\x07", "1:02:03.004 tab\\tbell\\x07" },
    };
    for (auto& c : cases)
    {
        // Months count from 0, so 11 is December. The final true makes it local time.
        juce::Time t(2026, 11, 16, c.h, c.m, c.s, c.ms, true);
        EXPECT_EQ(nep_app::App_Base::format_log_line(t, c.message), c.line);
    }
}

TEST(Log, NewLogReplacesEarlierLinesAndCreatesTheFolder)
{
    tonvane_test::ManualClock clock;
    clock.set_time(juce::Time(2026, 11, 16, 9, 5, 7, 42, true));
    auto file = nep_app::App_Base::get_log_file();
    // With the folder gone, the first log_msg has to create it before it can write.
    file.getParentDirectory().deleteRecursively();

    LogOnly app;
    app.log_msg("first", false, true);
    clock.advance(1000);
    app.log_msg("second");
    EXPECT_EQ(file.loadFileAsString(), "9:05:07.042 first\n9:05:08.042 second\n");
    EXPECT_EQ(file.getFullPathName(),
              juce::File("~/Documents/Osterlit/tonvane.txt").getFullPathName());

    // The clock has not moved since the second line, hence the same time, 9:05:08.042.
    app.log_msg("fresh", false, true);
    EXPECT_EQ(file.loadFileAsString(), "9:05:08.042 fresh\n");
}

TEST(Log, HeldLinesWaitWithTheirTimesAndANewLogReplacesTheFileOnlyWhenTheyAreWritten)
{
    tonvane_test::ManualClock clock;
    clock.set_time(juce::Time(2026, 11, 16, 9, 5, 7, 42, true));
    auto file = nep_app::App_Base::get_log_file();
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    ASSERT_TRUE(file.replaceWithText("8:00:00.000 an earlier run\n", false, false, "\n"));

    LogOnly app;
    app.hold_log();
    app.log_msg("first", false, true);
    clock.advance(1000);
    app.log_msg("second");
    EXPECT_EQ(file.loadFileAsString(), "8:00:00.000 an earlier run\n");

    // The release comes at 9:05:09, yet the lines keep 07 and 08, the seconds at which they were
    // logged.
    clock.advance(1000);
    app.release_log();
    EXPECT_EQ(file.loadFileAsString(), "9:05:07.042 first\n9:05:08.042 second\n");
    app.log_msg("third");
    EXPECT_EQ(file.loadFileAsString(), "9:05:07.042 first\n9:05:08.042 second\n9:05:09.042 third\n");

    // A held log without a new one appends; beyond its limit the oldest lines go.
    LogOnly other;
    other.hold_log();
    for (size_t i = 0; i <= nep_app::App_Base::held_log_limit; ++i)
        other.log_msg("line " + juce::String((int) i));
    other.release_log();
    juce::StringArray lines;
    file.readLines(lines);
    lines.removeEmptyStrings();
    ASSERT_EQ(lines.size(), 3 + (int) nep_app::App_Base::held_log_limit);
    EXPECT_TRUE(lines[3].endsWith(" line 1"));
    EXPECT_TRUE(
        lines.strings.getLast().endsWith(" line " + juce::String((int) nep_app::App_Base::held_log_limit)));
}

TEST(Platform, Texts)
{
    LogOnly app;
    // The expected name is fixed, so this passes on Linux only.
    EXPECT_EQ(app.get_platform(), "linux");
    // The version is cut after three number parts; with fewer, as in 5.10, it becomes a question
    // mark. The CPU text is put in brackets even when it is empty.
    EXPECT_EQ(nep_app::App_Base::format_platform_version("6.1.0-18-amd64", "Some CPU"),
              "6.1.0 (Some CPU)");
    EXPECT_EQ(nep_app::App_Base::format_platform_version("5.10", ""), "? ()");
    EXPECT_EQ(nep_app::App_Base::format_platform_version("", "X"), "? (X)");
    // The real version depends on the machine, so only the closing bracket can be checked.
    EXPECT_TRUE(app.get_platform_version().endsWith(")"));
}

TEST(Platform, MissingResourceIsAnEmptyFile)
{
    LogOnly app;
    EXPECT_EQ(app.get_mac_ios_asset_path("skins/none.png"), juce::File());
    // A path that climbs out with .. gets the same answer as a name that is not there.
    EXPECT_EQ(app.get_mac_ios_asset_path("../../etc/passwd"), juce::File());
}
