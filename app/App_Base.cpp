/*
 * Provides the log, the platform texts, the bundled-resource lookup and the start-up properties. A
 * logged line is either formatted into a bounded list in memory, while the log is held, or
 * appended to the file by opening and closing it for that call. release_log writes the list in one
 * go and switches to direct writing. The list and its new-log flag are shared between threads
 * under held_lock; the static append functions take no lock.
 */
#include "app/App_Base.h"

#include "app/Clock.h"
#include "app/DebugLines.h"
#include "app/TextValues.h"
#include "app/UserFolders.h"

#include <sys/utsname.h>

namespace nep_app
{
juce::String App_Base::get_startup_property(const juce::String& key, const juce::String& def)
{
    if (auto* file = startup_properties.getUserSettings())
        return file->getValue(key, def);
    return def;
}

void App_Base::set_startup_property(const juce::String& key, const juce::String& value, bool save)
{
    // Without a user settings file the value is dropped silently, and get_startup_property then
    // answers with its default.
    if (auto* file = startup_properties.getUserSettings())
    {
        file->setValue(key, value);
        if (save)
            file->save_if_needed();
    }
}

juce::String App_Base::get_platform() const
{
    return "linux";
}

juce::String App_Base::format_platform_version(const juce::String& kernel_release,
                                               const juce::String& processor)
{
    // The kernel release reads like "6.1.0-18-amd64": keep its three leading numbers.
    juce::String version = "?";
    auto numbers = juce::StringArray::fromTokens(kernel_release.upToFirstOccurrenceOf("-", false, false),
                                                 ".", {});
    // Anything short of three numbers keeps the "?": "6.1-rc2" is cut to "6.1", which has only two
    // fields.
    if (numbers.size() >= 3 && parse_leading_int(numbers[0]) && parse_leading_int(numbers[1])
        && parse_leading_int(numbers[2]))
        version = juce::String(read_int(numbers[0])) + "." + juce::String(read_int(numbers[1])) + "."
                  + juce::String(read_int(numbers[2]));
    return version + " (" + processor + ")";
}

juce::String App_Base::get_platform_version() const
{
    // A static local is initialised once, even with several threads calling, so the system is
    // asked only at the first call. If uname fails, the empty release gives "?" as the version.
    static const juce::String text = [] {
        juce::String release;
        utsname names {};
        if (uname(&names) == 0)
            release = names.release;

        juce::String processor;
        juce::StringArray lines;
        juce::File("/proc/cpuinfo").readLines(lines);
        // The file repeats this line for each logical processor, so the first match is enough.
        // Without a match the brackets stay empty.
        for (auto& line : lines)
            if (line.startsWith("model name"))
            {
                processor = line.fromFirstOccurrenceOf(":", false, false).trim();
                break;
            }
        return format_platform_version(release, processor);
    }();
    return text;
}

juce::File App_Base::get_log_file()
{
    return UserFolders::maker_folder().getChildFile(log_file_name);
}

juce::String App_Base::format_log_line(const juce::Time& t, const juce::String& message)
{
    // Hours are not padded, the other fields are: five past nine, 3 seconds and 7 milliseconds
    // reads "9:05:03.007".
    return juce::String(t.getHours()) + ":" + juce::String(t.getMinutes()).paddedLeft('0', 2) + ":"
           + juce::String(t.getSeconds()).paddedLeft('0', 2) + "."
           + juce::String(t.getMilliseconds()).paddedLeft('0', 3) + " " + escape_for_line(message);
}

void App_Base::log_msg(const juce::String& message, bool, bool new_log)
{
    if (log_held.load())
    {
        const std::lock_guard<std::mutex> hold(held_lock);
        // Tested again under the lock, because release_log may have emptied the list since the
        // first test; a line added then would stay in memory unwritten. The first test spares
        // ordinary logging the lock.
        if (log_held.load())
        {
            if (new_log)
            {
                // Lines from before a new log would have gone with the deleted file, so they go
                // here too. The flag makes release_log delete the file itself.
                held_lines.clear();
                held_new_log = true;
            }
            if (held_lines.size() >= held_log_limit)
                held_lines.erase(held_lines.begin());
            held_lines.push_back(format_log_line(Clock::get().now_time(), message));
            return;
        }
    }
    if (new_log)
        get_log_file().deleteFile();
    append_log(message);
}

void App_Base::hold_log()
{
    log_held = true;
}

void App_Base::release_log()
{
    // Held during the file write as well: a thread that still sees the log as held waits here,
    // then finds it released and writes its line after the held ones.
    const std::lock_guard<std::mutex> hold(held_lock);
    if (!log_held.load())
        return;
    if (held_new_log)
        get_log_file().deleteFile();
    juce::StringArray lines;
    for (auto& line : held_lines)
        lines.add(line);
    append_log_lines(lines);
    held_lines.clear();
    held_new_log = false;
    // Cleared last, so that no other thread writes directly ahead of the held lines.
    log_held = false;
}

void App_Base::append_log(const juce::String& message)
{
    append_log_lines({ format_log_line(Clock::get().now_time(), message) });
}

void App_Base::append_log_lines(const juce::StringArray& lines)
{
    if (lines.isEmpty())
        return;
    auto file = get_log_file();
    // The first line of a new install would be lost without its folder. A log that cannot be
    // written (a read-only home) is lost, but for a debug build's terminal.
    auto fallback = [&lines] {
        for (auto& line : lines)
            debug_line(line);
    };
    if (!file.getParentDirectory().isDirectory() && !file.getParentDirectory().createDirectory())
        return fallback();

    // JUCE opens an existing file with the position at its end, so the lines are added after the
    // old ones.
    juce::FileOutputStream out(file, 16384);
    if (!out.openedOk())
        return fallback();
    for (auto& line : lines)
        out.writeText(line + "\n", false, false, nullptr);
    out.flush();
}

juce::File App_Base::get_mac_ios_asset_path(const juce::String& name)
{
    // Resources lie in a "Resources" folder beside the executable.
    auto path = name.startsWithChar('/') ? name.substring(1) : name;
    // An empty name, or one with ".." anywhere, even "a..b.png", gives the same empty File as a
    // missing resource, so callers need one test.
    if (path.isEmpty() || path.contains(".."))
        return {};
    auto file = juce::File::getSpecialLocation(juce::File::currentExecutableFile)
                    .getParentDirectory()
                    .getChildFile("Resources")
                    .getChildFile(path);
    return file.existsAsFile() ? file : juce::File();
}
} // namespace nep_app
