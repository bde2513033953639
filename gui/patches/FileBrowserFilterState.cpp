/*
 * Decides which files the browser lists, by comparing XML roots or a dump's size and leading bytes
 * with rules drawn from the bound set. is_suitable answers from a cache where it can and otherwise
 * reads the file with a copy of the rules. One lock guards the rules, the cache, the enabled flag
 * and the generation counter, because files are tested on the scanning thread while set_up and
 * disable run on the message thread.
 */
#include "gui/patches/FileBrowserFilterState.h"

#include "midi/files/FileIO.h"
#include "midi/files/XmlInput.h"
#include "midi/patches/Preset.h"
#include "midi/patches/Presets.h"

namespace nep_gui
{
FileBrowserFilterState::FileBrowserFilterState() : juce::FileFilter("Patch files")
{
}

FileBrowserFilterState::Rules FileBrowserFilterState::rules_for(const nep_midi::Presets& set,
                                                                const nep_midi::Preset& sample)
{
    const auto layout = nep_midi::FileIO::get_image_layout(sample);
    Rules r;
    r.roots = nep_midi::FileIO::single_patch_roots(set.get_set_name(), set.get_patch_name());
    r.dump_size = layout.file_size();
    r.header = layout.pattern;
    return r;
}

juce::StringArray FileBrowserFilterState::roots_of_type(const juce::String& type)
{
    // The type is split at its last hyphen, so a set name may contain hyphens itself: "A-B-C"
    // gives set "A-B" and patch "C".
    if (type.isEmpty())
        return {};
    return nep_midi::FileIO::single_patch_roots(type.upToLastOccurrenceOf("-", false, false),
                                                type.fromLastOccurrenceOf("-", false, false));
}

void FileBrowserFilterState::set_up(const Rules& r)
{
    const juce::ScopedLock hold(lock);
    rules = r;
    // Cached answers hold only for the rules they were made with. Raising the generation also
    // keeps out answers from reads still under way.
    cache.clear();
    enabled = true;
    ++generation;
}

void FileBrowserFilterState::disable()
{
    const juce::ScopedLock hold(lock);
    enabled = false;
    cache.clear();
    ++generation;
}

int FileBrowserFilterState::cached_files() const
{
    const juce::ScopedLock hold(lock);
    return (int) cache.size();
}

// The lock is held for the lookup and for the store, but not for the disk read between them, so a
// slow file does not hold up set_up or disable.
bool FileBrowserFilterState::is_suitable(const juce::File& file) const
{
    const auto extension = file.getFileExtension();
    const bool xml = extension == xml_extension;
    if (!xml && extension != syx_extension)
        return false;

    // A file that cannot be examined reads as time 0 and size 0.
    const auto modified = file.getLastModificationTime().toMilliseconds();
    const auto size = file.getSize();
    const auto path = file.getFullPathName();
    Rules copied;
    juce::uint64 started = 0;
    {
        const juce::ScopedLock hold(lock);
        if (!enabled)
            return false;
        // An entry counts only while time and size both match, so a file edited in place is read
        // again and its entry replaced.
        if (const auto it = cache.find(path);
            it != cache.end() && it->second.modified == modified && it->second.size == size)
            return it->second.result;
        copied = rules;
        started = generation;
    }

    const bool result = read_suitable(file, xml, copied, size);
    if (after_read)
        after_read();

    const juce::ScopedLock hold(lock);
    // If a read starts in generation 4 and set_up raises it to 5, the answer still goes back to
    // the caller but is not cached, since it was made under the old rules.
    if (generation == started)
        cache[path] = { modified, size, result };
    return result;
}

bool FileBrowserFilterState::read_suitable(const juce::File& file, bool xml, const Rules& r, juce::int64 size)
{
    if (xml)
    {
        // The size is checked before parsing, so an oversized XML file is turned down without
        // being opened.
        if (r.roots.isEmpty() || size > max_xml_bytes)
            return false;
        const auto root = nep_midi::xml_input::parse_root(file, { (size_t) max_xml_bytes });
        return root != nullptr && nep_midi::FileIO::single_patch_element(*root, r.roots) != nullptr;
    }
    // A dump the loader would refuse is not offered: its size and its leading bytes must fit.
    if (r.dump_size <= 0 || size != r.dump_size)
        return false;
    // With no header pattern the exact size alone decides.
    if (r.header.empty())
        return true;
    juce::FileInputStream in(file);
    if (!in.openedOk())
        return false;
    juce::MemoryBlock head;
    // Only as many bytes as the pattern has are read. A shorter read shows in the block's size,
    // which is passed on with the data.
    in.readIntoMemoryBlock(head, (ssize_t) r.header.size());
    return nep_midi::FileIO::matches_pattern(static_cast<const juce::uint8*>(head.getData()), head.getSize(),
                                             r.header);
}
} // namespace nep_gui
