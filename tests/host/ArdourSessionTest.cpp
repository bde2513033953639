// The plug-in the build made, in a real host: Ardour's headless Lua session tool (Debian's
// "ardour" package) on its "None (Dummy)" audio backend. Ardour's own scanner finds the bundle;
// a session gets two instances (one a track's instrument, one inserted before another track's
// synth), the host sets values and reads them back from the plug-in, rolls, saves, and removes
// both instances while rolling; a new process opens the session and compares the values. The
// scripts are in ardour/ beside this file. Without the session tool installed the test is
// skipped.
#include "support/PluginHost.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{
using tonvane_test::PluginHost;
using tonvane_test::TestHome;

constexpr const char* plugin_name = "Tonvane-Derid";
// Each step of the host ends well within this; a host that hangs fails the test.
constexpr int step_limit_s = 180;
// The values the host sets, one per instance and kind: a performance control that no patch
// holds and a synth parameter on each (the plug-in's values are whole steps, 0..127 at most).
constexpr const char* host_values = "A|Custom 1|0.75;A|Voice Detune|1;B|Custom 2|1;B|Arp Mode|0";
constexpr double half_step = 0.5 / 127.0;
constexpr const char* ignored_automation = "Ignored automation data for non-automatable parameter";

juce::File scripts()
{
    return juce::File(__FILE__).getSiblingFile("ardour");
}

/** The first of the files, or none. */
juce::File first_existing(std::initializer_list<const char*> paths)
{
    for (auto* p : paths)
        if (juce::File(p).existsAsFile())
            return juce::File(p);
    return {};
}

struct Run
{
    bool finished = false;
    int exit_code = -1;
    juce::StringArray lines;

    /** The lines that are `word`, or begin with it and a blank, split at blanks. */
    std::vector<juce::StringArray> marked(const juce::String& word) const
    {
        std::vector<juce::StringArray> found;
        for (const auto& line : lines)
            if (line == word || line.startsWith(word + " "))
                found.push_back(juce::StringArray::fromTokens(line, " ", {}));
        return found;
    }
    int count(const juce::String& text) const
    {
        int n = 0;
        for (const auto& line : lines)
            n += line.contains(text) ? 1 : 0;
        return n;
    }
    /** The output for a failure's message, without the host's many lines about automation. */
    juce::String text() const
    {
        juce::StringArray kept;
        for (const auto& line : lines)
            if (!line.contains(ignored_automation))
                kept.add(line);
        return kept.joinIntoString("\n");
    }
};

/** Runs a command of the host with the test's environment, its output into a file of the test's
    home (the host writes a great deal); ends it when it runs past the limit. */
Run run(const juce::StringArray& command, const juce::String& log_name)
{
    const auto log = TestHome::current()->folder().getChildFile(log_name);
    juce::StringArray args{ "timeout",
                            "-s",
                            "KILL",
                            juce::String(step_limit_s),
                            "/bin/sh",
                            "-c",
                            "log=$1; shift; exec \"$@\" > \"$log\" 2>&1",
                            "sh",
                            log.getFullPathName() };
    args.addArray(command);
    Run r;
    juce::ChildProcess child;
    if (!child.start(args, 0))
        return r;
    r.finished = child.waitForProcessToFinish((step_limit_s + 10) * 1000);
    r.exit_code = (int) child.getExitCode();
    log.readLines(r.lines);
    return r;
}

/** The plug-in's own files in the home: its settings, its log and its library. */
juce::StringArray plugin_files()
{
    juce::StringArray found;
    const auto home = TestHome::current()->folder();
    for (auto* folder : { "Documents", ".config/Tonvane-Derid" })
        for (const auto& entry :
             juce::RangedDirectoryIterator(home.getChildFile(folder), true, "*", juce::File::findFiles))
            found.add(entry.getFile().getRelativePathFrom(home));
    return found;
}
} // namespace

TEST(Ardour, ScanTwoInstancesValuesRollSaveReopenAndRemovalWhileRolling)
{
    const auto session_tool = first_existing({ "/usr/bin/ardour7-lua", "/usr/local/bin/ardour7-lua" });
    const auto scanner = first_existing(
        { "/usr/lib/ardour7/ardour-vst3-scanner", "/usr/lib/x86_64-linux-gnu/ardour7/ardour-vst3-scanner" });
    if (session_tool == juce::File() || scanner == juce::File())
        GTEST_SKIP() << "Ardour's session tool is not installed (Debian's package \"ardour\")";

    TestHome::current()->reset();
    const auto home = TestHome::current()->folder();
    const auto bundle = home.getChildFile(".vst3").getChildFile(PluginHost::built_bundle().getFileName());
    ASSERT_TRUE(bundle.getParentDirectory().createDirectory());
    ASSERT_TRUE(PluginHost::built_bundle().copyDirectoryTo(bundle));
    // Ardour's cache of a scan counts as out of date unless the plug-in is older than it.
    const auto earlier = juce::Time::getCurrentTime() - juce::RelativeTime::minutes(1);
    for (const auto& entry :
         juce::RangedDirectoryIterator(bundle, true, "*", juce::File::findFilesAndDirectories))
        entry.getFile().setLastModificationTime(earlier);
    bundle.setLastModificationTime(earlier);

    // The host's scan makes an instance and drops it: nothing of the plug-in's is written.
    const auto scan =
        run({ "/usr/bin/env", "LD_LIBRARY_PATH=" + scanner.getParentDirectory().getFullPathName(),
              scanner.getFullPathName(), "-f", bundle.getFullPathName() },
            "scan.log");
    ASSERT_TRUE(scan.finished);
    EXPECT_EQ(scan.exit_code, 0) << scan.text();
    EXPECT_TRUE(plugin_files().isEmpty()) << plugin_files().joinIntoString("\n");

    const auto session = home.getChildFile("session");
    const auto expected = home.getChildFile("expected.txt");
    setenv("SCRIPTS", scripts().getFullPathName().toRawUTF8(), 1);
    setenv("PLUGIN", plugin_name, 1);
    setenv("SESSION", session.getFullPathName().toRawUTF8(), 1);
    setenv("EXPECT", expected.getFullPathName().toRawUTF8(), 1);
    setenv("VALUES", host_values, 1);
    setenv("ROLL_S", "2", 1);

    const auto first =
        run({ session_tool.getFullPathName(), scripts().getChildFile("session.lua").getFullPathName() },
            "session.log");
    ASSERT_TRUE(first.finished);
    ASSERT_EQ(first.exit_code, 0) << first.text();
    const auto set = first.marked("SET");
    ASSERT_EQ(set.size(), 4u) << first.text();
    for (const auto& s : set)
    {
        // SET track n label... value ok=true read back=v
        EXPECT_EQ(s[s.size() - 3], "ok=true") << s.joinIntoString(" ");
        const double want = s[s.size() - 4].getDoubleValue();
        const double got = s[s.size() - 1].fromFirstOccurrenceOf("=", false, false).getDoubleValue();
        EXPECT_NEAR(got, want, 1.0e-6) << s.joinIntoString(" ");
    }
    ASSERT_EQ(first.marked("SAVED").size(), 1u);
    EXPECT_EQ(first.marked("SAVED")[0][1], "0");
    const auto removed = first.marked("REMOVED");
    ASSERT_EQ(removed.size(), 2u);
    for (const auto& r : removed)
    {
        // REMOVED track result rolling=...
        EXPECT_EQ(r[2], "0") << r.joinIntoString(" ");
        EXPECT_EQ(r[3], "rolling=true") << r.joinIntoString(" ");
    }
    EXPECT_EQ(first.marked("DONE").size(), 1u);

    // A new process: the values come back from the plug-in's state.
    const auto second =
        run({ session_tool.getFullPathName(), scripts().getChildFile("reopen.lua").getFullPathName() },
            "reopen.log");
    ASSERT_TRUE(second.finished);
    ASSERT_EQ(second.exit_code, 0) << second.text();
    const auto reopened = second.marked("REOPENED");
    ASSERT_EQ(reopened.size(), 4u) << second.text();
    for (const auto& r : reopened)
    {
        // REOPENED track n set value label
        const double want = r[3].getDoubleValue();
        ASSERT_NE(r[4], "nil") << r.joinIntoString(" ");
        EXPECT_NEAR(r[4].getDoubleValue(), want, half_step) << r.joinIntoString(" ");
    }
    ASSERT_EQ(second.marked("REMOVED").size(), 1u);
    EXPECT_EQ(second.marked("REMOVED")[0][2], "0");
    EXPECT_EQ(second.marked("REMOVED")[0][3], "rolling=true");
    EXPECT_EQ(second.marked("DONE").size(), 1u);
    // Ardour automates at most 512 parameters of a plug-in unless its user lifts that limit; it
    // writes the automation lists of the others into the session all the same, and ignores them
    // with a warning each when the session opens.
    std::printf("Ardour's warnings of automation data it ignores on reopening: %d\n",
                second.count(ignored_automation));
}
