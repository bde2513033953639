#include "midi/files/FileIO.h"

#include "app/Dialogs.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace nep_midi
{
namespace
{
/** Moves `from` to `to` only where nothing is at `to`, in one step. A file system without the
    no-replace rename gets a hard link instead (which refuses an existing name too); the
    temporary file's own destructor removes the other name. */
bool move_unless_there(const juce::File& from, const juce::File& to)
{
    const auto* source = from.getFullPathName().toRawUTF8();
    const auto* target = to.getFullPathName().toRawUTF8();
    if (::renameat2(AT_FDCWD, source, AT_FDCWD, target, RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    return ::link(source, target) == 0;
}
} // namespace

FileIO::WriteResult FileIO::write_file_safely(const juce::File& target, const void* data, size_t size,
                                              size_t buffer_bytes, bool durable, bool replace)
{
    target.getParentDirectory().createDirectory();

    // Hidden, so that folder scans never index a half-written file; deleted by its destructor
    // when it is not moved into place.
    juce::TemporaryFile temp(target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out(temp.getFile(), buffer_bytes);
        if (!out.openedOk())
            return WriteResult::cannot_open;
        const bool wrote = size == 0 || out.write(data, size);
        // The stream's flush also forces the bytes to the disk; its destructor only hands them on.
        if (durable)
            out.flush();
        if (!wrote || out.getStatus().failed())
            return WriteResult::failed;
    }

    if (temp.getFile().getSize() != (juce::int64) size)
        return WriteResult::failed;
    if (!replace)
        return move_unless_there(temp.getFile(), target) ? WriteResult::written : WriteResult::failed;
    // One rename: the temporary file's own retry loop would stall the message thread.
    return temp.getFile().replaceFileIn(target) ? WriteResult::written : WriteResult::failed;
}

bool FileIO::sync_to_disk(const juce::File& folder)
{
    const int fd = ::open(folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::syncfs(fd) == 0;
    ::close(fd);
    return synced;
}

int FileIO::remove_stale_temporary_files(const juce::File& folder, const juce::String& target_pattern)
{
    // A safe write's temporary file: "." + the target's name + "_temp" + a hex number, with the
    // target's extension.
    const auto stem = target_pattern.upToLastOccurrenceOf(".", false, false);
    const auto ext = target_pattern.fromLastOccurrenceOf(".", true, false);
    int removed = 0;
    for (const auto& f : folder.findChildFiles(juce::File::findFiles, false, "." + stem + "_temp*" + ext))
        if (f.deleteFile())
            ++removed;
    return removed;
}
} // namespace nep_midi
