#include "app/App_Base.h"

#include "app/Clock.h"
#include "app/TextValues.h"
#include "app/UserFolders.h"

#include <cstdio>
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
    if (numbers.size() >= 3 && parse_leading_int(numbers[0]) && parse_leading_int(numbers[1])
        && parse_leading_int(numbers[2]))
        version = juce::String(read_int(numbers[0])) + "." + juce::String(read_int(numbers[1])) + "."
                  + juce::String(read_int(numbers[2]));
    return version + " (" + processor + ")";
}

juce::String App_Base::get_platform_version() const
{
    static const juce::String text = [] {
        juce::String release;
        utsname names {};
        if (uname(&names) == 0)
            release = names.release;

        juce::String processor;
        juce::StringArray lines;
        juce::File("/proc/cpuinfo").readLines(lines);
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
    return juce::String(t.getHours()) + ":" + juce::String(t.getMinutes()).paddedLeft('0', 2) + ":"
           + juce::String(t.getSeconds()).paddedLeft('0', 2) + "."
           + juce::String(t.getMilliseconds()).paddedLeft('0', 3) + " " + escape_for_line(message);
}

void App_Base::log_msg(const juce::String& message, bool, bool new_log)
{
    if (new_log)
        get_log_file().deleteFile();
    append_log(message);
}

void App_Base::append_log(const juce::String& message)
{
    auto file = get_log_file();
    // The first line of a new install would be lost without its folder. A log that cannot be
    // written (a read-only home) goes to the standard error instead.
    const auto line = format_log_line(Clock::get().now_time(), message);
    if (!file.getParentDirectory().isDirectory() && !file.getParentDirectory().createDirectory())
    {
        std::fprintf(stderr, "%s\n", line.toRawUTF8());
        return;
    }

    juce::FileOutputStream out(file, 16384);
    if (!out.openedOk())
    {
        std::fprintf(stderr, "%s\n", line.toRawUTF8());
        return;
    }
    out.writeText(line + "\n", false, false, nullptr);
    out.flush();
}

juce::File App_Base::get_mac_ios_asset_path(const juce::String& name)
{
    // Resources lie in a "Resources" folder beside the executable.
    auto path = name.startsWithChar('/') ? name.substring(1) : name;
    if (path.isEmpty() || path.contains(".."))
        return {};
    auto file = juce::File::getSpecialLocation(juce::File::currentExecutableFile)
                    .getParentDirectory()
                    .getChildFile("Resources")
                    .getChildFile(path);
    return file.existsAsFile() ? file : juce::File();
}
} // namespace nep_app
