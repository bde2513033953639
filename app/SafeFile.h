#pragma once

#include <juce_core/juce_core.h>

namespace nep_app
{
/** How a safe write went. */
enum class Write_Result
{
    written,
    cannot_open, // no temporary file could be created next to the target
    disk_full,   // the file system (or the user's quota) had no room; the target is untouched
    failed       // writing, flushing or moving into place failed; the target is untouched
};

/** Writing a file so that no one ever sees it half written, and clearing up after a write that
    was cut short. Any thread. */
struct Safe_File
{
    /** Writes `size` bytes to `target` without ever leaving a half-written file: the bytes go to
        a hidden temporary file in the target's folder, which is checked and then moved into
        place. With `durable` false the bytes are not forced to the disk before the move (the
        caller makes one barrier for many files: `sync_to_disk`). With `replace` false a file
        already at `target` stays as it is and the result is `failed`: the check and the move
        are one step, so a file put there meanwhile by another writer is never replaced. The
        temporary file is locked while it is written, so that another instance's clean-up leaves
        it alone. */
    static Write_Result write(const juce::File& target, const void* data, size_t size, bool durable = true,
                              bool replace = true);
    /** Forces everything written to the file system holding `folder` to the disk; false when it
        cannot. Blocks until done. */
    static bool sync_to_disk(const juce::File& folder);
    /** Whether a file name is one of the temporary names `write` gives: "." + the target's name
        + "_temp" + a hex number + the target's extension, for the kinds of file the program
        writes (and, for the settings files, the same without the leading "."). */
    static bool is_temporary_name(const juce::String& name);
    /** Deletes the temporary files that interrupted writes left in `folder` (not in its
        sub-folders); a write still under way, in this process or another, keeps its file.
        Returns how many went. */
    static int remove_stale_temporary_files(const juce::File& folder);
};
} // namespace nep_app
