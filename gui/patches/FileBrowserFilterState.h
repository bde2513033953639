#pragma once

// Which files the patch file browsers offer: the single-patch XML files of the set, exactly those
// the single-patch reader takes (the program's own patch and slot files and the older form, see
// `FileIO::single_patch_element`), and SysEx dumps of exactly the size of the synth's patch dump
// that start with its header bytes. Extensions are compared exactly (".xml", ".syx").
//
// Threads: a browser's directory list calls `is_suitable` on its scanning thread while the
// owner sets the filter up on the message thread. `lock` guards every field; it is never held
// while a file is read. A result is cached (by path, modification time and size) only when no
// set-up happened while the file was read, so a new set-up never meets a stale entry.
#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <vector>

namespace nep_midi
{
class Preset;
class Presets;
} // namespace nep_midi

namespace nep_gui
{
class FileBrowserFilterState : public juce::FileFilter
{
public:
    /** XML files larger than this are not read. */
    static constexpr juce::int64 max_xml_bytes = 4 * 1024 * 1024;
    static constexpr const char* xml_extension = ".xml";
    static constexpr const char* syx_extension = ".syx";

    /** What a set-up takes. */
    struct Rules
    {
        juce::StringArray roots; // outer elements of the set's single-patch files; none: no XML file fits
        int dump_size = -1;    // bytes of a patch dump; -1: no SysEx file fits
        std::vector<juce::uint8> header;
    };

    FileBrowserFilterState();

    /** The rules of `set`'s single-patch files and of the patch dump whose image `sample` (a
        patch of the set) holds. */
    static Rules rules_for(const nep_midi::Presets& set, const nep_midi::Preset& sample);
    /** The outer elements of the single-patch files of the set that `type` (set name + "-" +
        patch word) names; none for an empty type. */
    static juce::StringArray roots_of_type(const juce::String& type);

    /** Takes new rules, empties the cache and enables the filter. Any thread. */
    void set_up(const Rules& rules);
    /** No file is suitable until the next set-up. */
    void disable();

    /** Whether a browser offers `file`. Any thread. */
    bool is_suitable(const juce::File& file) const;

    bool isFileSuitable(const juce::File& file) const override { return is_suitable(file); }
    bool isDirectorySuitable(const juce::File&) const override { return true; }

    /** Entries of the cache (tests). */
    int cached_files() const;
    /** Test seam: runs on the testing thread after a file was read, outside the lock. */
    std::function<void()> after_read;

private:
    struct Cached
    {
        juce::int64 modified = 0;
        juce::int64 size = 0;
        bool result = false;
    };

    static bool read_suitable(const juce::File& file, bool xml, const Rules& rules, juce::int64 size);

    juce::CriticalSection lock;
    Rules rules;
    bool enabled = false;
    /** Counts set-ups: a test that began under an older one is not cached. */
    juce::uint64 generation = 0;
    mutable std::map<juce::String, Cached> cache;
};
} // namespace nep_gui
