#include "app/SafeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nep_app
{
namespace
{
constexpr const char* temporary_mark = "_temp";
constexpr int max_temporary_digits = 8;
// Temporary files a write makes before one is its own (another instance's clean-up may take one).
constexpr int max_attempts = 3;
// Earlier versions wrote the settings files through a temporary file that was not hidden.
const char* const settings_extensions[] = { ".properties", ".startup", ".settings" };
// The kinds of file the program writes through the safe writer.
const char* const written_extensions[] = { ".xml", ".syx", ".derid", ".scl", ".kbm" };

/** Whether the system's error says that the file system had no room left (or the user's quota
    none). */
bool no_room(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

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

/** Writes every byte, going on after an interrupted or partial write; false with `errno` set. */
bool write_all(int fd, const void* data, size_t size)
{
    const auto* p = static_cast<const char*>(data);
    while (size > 0)
    {
        const auto n = ::write(fd, p, size);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        size -= (size_t) n;
    }
    return true;
}

bool is_hex_digit(juce::juce_wchar c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
} // namespace

Write_Result Safe_File::write(const juce::File& target, const void* data, size_t size, bool durable,
                              bool replace)
{
    target.getParentDirectory().createDirectory();

    // Hidden, so that folder scans never index a half-written file; deleted by its destructor
    // when it is not moved into place.
    std::unique_ptr<juce::TemporaryFile> temp;
    int fd = -1;
    for (int attempt = 0; attempt < max_attempts && fd < 0; ++attempt)
    {
        temp = std::make_unique<juce::TemporaryFile>(target, juce::TemporaryFile::useHiddenFile);
        do
            fd = ::open(temp->getFile().getFullPathName().toRawUTF8(),
                        O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        while (fd < 0 && errno == EINTR);
        if (fd < 0)
            return no_room(errno) ? Write_Result::disk_full : Write_Result::cannot_open;
        // Held until the file is in place: another instance's start-up clean-up leaves a write
        // under way alone. One that took the file before the lock was held has removed it: a
        // new one is made.
        struct stat made
        {
        };
        if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &made) != 0 || made.st_nlink == 0)
        {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0)
        return Write_Result::cannot_open;
    const auto& file = temp->getFile();

    auto result = Write_Result::written;
    struct stat written
    {
    };
    if (size > 0 && (data == nullptr || !write_all(fd, data, size)))
        result = data != nullptr && no_room(errno) ? Write_Result::disk_full : Write_Result::failed;
    // Forcing the bytes to the disk can be where a full disk shows first.
    else if (durable && ::fsync(fd) != 0)
        result = no_room(errno) ? Write_Result::disk_full : Write_Result::failed;
    else if (::fstat(fd, &written) != 0 || written.st_size != (off_t) size)
        result = Write_Result::failed;
    else if (!replace)
        result = move_unless_there(file, target) ? Write_Result::written : Write_Result::failed;
    // One rename: the temporary file's own retry loop would stall the message thread.
    else if (!file.replaceFileIn(target))
        result = Write_Result::failed;

    if (::close(fd) != 0 && result == Write_Result::written && no_room(errno))
        result = Write_Result::disk_full; // too late for this file: it is in place, but short
    return result;
}

bool Safe_File::sync_to_disk(const juce::File& folder)
{
    const int fd = ::open(folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::syncfs(fd) == 0;
    ::close(fd);
    return synced;
}

bool Safe_File::is_temporary_name(const juce::String& name)
{
    // "." + the target's name + "_temp" + a hex number, with the target's extension.
    const int mark = name.lastIndexOf(temporary_mark);
    if (mark < 1)
        return false;
    int end = mark + (int) std::strlen(temporary_mark);
    const int digits_start = end;
    while (end < name.length() && is_hex_digit(name[end]))
        ++end;
    const int digits = end - digits_start;
    if (digits < 1 || digits > max_temporary_digits)
        return false;
    const auto ext = name.substring(end);
    bool settings = false;
    for (auto* e : settings_extensions)
        settings = settings || ext.equalsIgnoreCase(e);
    if (!name.startsWithChar('.'))
        return settings;
    if (mark < 2 || settings)
        return mark >= 2;
    for (auto* e : written_extensions)
        if (ext.equalsIgnoreCase(e))
            return true;
    return false;
}

int Safe_File::remove_stale_temporary_files(const juce::File& folder)
{
    int removed = 0;
    if (!folder.isDirectory())
        return removed;
    for (const auto& entry : juce::RangedDirectoryIterator(folder, false, "*", juce::File::findFiles))
    {
        const auto& f = entry.getFile();
        if (!is_temporary_name(f.getFileName()))
            continue;
        const auto path = f.getFullPathName();
        const int fd = ::open(path.toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        struct stat info
        {
        };
        // Only a file whose writer is gone: a write under way holds its file's lock.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::unlink(path.toRawUTF8()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}
} // namespace nep_app
