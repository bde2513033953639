/*
 * Passes file writes and folder syncs on to `Safe_File` and turns a failed write's result into the
 * title and text of an alert. Callers with their own dialog use the text alone.
 */
#include "midi/files/FileIO.h"

namespace nep_midi
{
FileIO::WriteResult FileIO::write_file_safely(const juce::File& target, const void* data, size_t size,
                                              bool durable, bool replace)
{
    return nep_app::Safe_File::write(target, data, size, durable, replace);
}

bool FileIO::sync_to_disk(const juce::File& folder)
{
    return nep_app::Safe_File::sync_to_disk(folder);
}

juce::String FileIO::write_failure_title(WriteResult why)
{
    return why == WriteResult::disk_full ? disk_full_title : cannot_write_title;
}

juce::String FileIO::write_failure_text(WriteResult why, const juce::File& file, const juce::String& what)
{
    // Only a full disk uses `what`; for other results the text is the bare path and the title says
    // what went wrong.
    if (why != WriteResult::disk_full)
        return file.getFullPathName();
    return "The disk is full: " + what + " could not be saved.\n\n" + file.getFullPathName();
}

void FileIO::show_write_failure(WriteResult why, const juce::File& file, const juce::String& what)
{
    show_alert(write_failure_title(why), write_failure_text(why, file, what));
}
} // namespace nep_midi
