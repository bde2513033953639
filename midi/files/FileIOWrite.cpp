#include "midi/files/FileIO.h"

namespace nep_midi
{
FileIO::WriteResult FileIO::write_file_safely(const juce::File& target, const void* data, size_t size,
                                              size_t buffer_bytes)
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
        out.flush();
        if (!wrote || out.getStatus().failed())
            return WriteResult::failed;
    }

    if (temp.getFile().getSize() != (juce::int64) size)
        return WriteResult::failed;
    // One rename: the temporary file's own retry loop would stall the message thread.
    return temp.getFile().replaceFileIn(target) ? WriteResult::written : WriteResult::failed;
}
} // namespace nep_midi
