#pragma once

#include "app/App_Interface.h"
#include "app/SettingsFile.h"

#include <mutex>
#include <vector>

namespace nep_app
{
/** Services that do not depend on the audio or MIDI side: the log, the platform texts, the
    lookup of bundled resources and the start-up properties. */
class App_Base : public App_Interface
{
public:
    static constexpr const char* log_file_name = "tonvane.txt";

    juce::String get_startup_property(const juce::String& key, const juce::String& def) override;
    void set_startup_property(const juce::String& key, const juce::String& value,
                              bool save) override;
    juce::String get_platform() const override;
    juce::String get_platform_version() const override;

    /** Any thread; no lock: each call opens, appends one line and closes the file. While the
        log is held its lines wait in memory, with the time they were logged. */
    void log_msg(const juce::String& message, bool unused = false, bool new_log = false) override;

    /** Keeps the lines in memory (the newest `held_log_limit`) instead of writing them. */
    void hold_log();
    /** Writes the lines held (after deleting the file when one of them began a new log) and
        writes every later line at once. */
    void release_log();
    bool is_log_held() const { return log_held.load(); }
    static constexpr size_t held_log_limit = 1000;

    juce::File get_mac_ios_asset_path(const juce::String& name) override;

    /** Appends one line to the log (lost when the log cannot be written). Any thread. */
    static void append_log(const juce::String& message);
    /** Appends lines already formatted. */
    static void append_log_lines(const juce::StringArray& lines);

    /** The log file: "tonvane.txt" in the maker's folder under the documents. */
    static juce::File get_log_file();

    /** One log line (without its line feed): "H:MM:SS.mmm message". */
    static juce::String format_log_line(const juce::Time& time, const juce::String& message);

    /** "major.minor.patch (processor)" from a kernel release and a processor text. */
    static juce::String format_platform_version(const juce::String& kernel_release,
                                                const juce::String& processor);

protected:
    Settings_Files startup_properties;

private:
    std::atomic<bool> log_held{ false };
    std::mutex held_lock; // guards the two below
    std::vector<juce::String> held_lines;
    bool held_new_log = false;
};
} // namespace nep_app
