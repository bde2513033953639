/*
 * Walks the list of slots on its own thread, stamps each slot's index and name into the one shared
 * document and writes the resulting text. The stop flag is read between files, and the folder is
 * synced once at the end if anything was written.
 */
#include "midi/files/SlotFileWriter.h"

#include "midi/files/FileIO.h"

namespace nep_midi
{
SlotFileWriter::SlotFileWriter(const juce::XmlElement& initial, std::vector<Slot> s, Failed on_failure)
    : document(initial), slots(std::move(s)), failed(std::move(on_failure)),
      folder(slots.empty() ? juce::File() : slots.front().file.getParentDirectory())
{
}

SlotFileWriter::~SlotFileWriter()
{
    // The order matters: waiting without the stop would last until the whole list is written.
    stop();
    wait();
}

void SlotFileWriter::start()
{
    // A writer runs once; after it has ended, `done` keeps a further start from repeating the
    // list.
    if (!thread.joinable() && !done)
        thread = std::thread([this] { run(); });
}

void SlotFileWriter::wait()
{
    if (thread.joinable())
        thread.join();
}

juce::String SlotFileWriter::text_for(const Slot& slot)
{
    if (auto* patch = document.getFirstChildElement())
    {
        patch->setAttribute("index", slot.index);
        patch->setAttribute("name", slot.name);
    }
    return document.toString();
}

void SlotFileWriter::run()
{
    bool wrote = false;
    for (size_t k = 0; k < slots.size() && !stopping; ++k)
    {
        if (before_each)
            before_each(k);
        // Read again because a stop may arrive while the hook runs.
        if (stopping)
            break;
        const auto& slot = slots[k];
        const auto text = text_for(slot); // holds the bytes `utf8` points into
        const auto utf8 = text.toUTF8();
        // The size counts the terminating zero, which doesn't belong in the file.
        const auto result =
            FileIO::write_file_safely(slot.file, utf8.getAddress(), utf8.sizeInBytes() - 1, false, false);
        if (result == FileIO::WriteResult::written)
            wrote = true;
        else if (!slot.file.existsAsFile())
        {
            // Not a file that was there already: the folder refuses writes.
            if (failed)
                failed(slot.file, result);
            break;
        }
    }
    if (wrote && !stopping)
        FileIO::sync_to_disk(folder);
    // Also set after a stop or a failure: it tells that the run has ended, not that every file
    // exists.
    done = true;
}
} // namespace nep_midi
