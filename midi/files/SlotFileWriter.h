#pragma once

#include "app/SafeFile.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace nep_midi
{
/** Writes the files of slots that still hold their initial patch on a thread of its own, so
    that a first start need not wait for a thousand files. Each file is the single-patch
    document of one initial patch with the slot's index and name; it goes through a hidden
    temporary file and is moved into place only where no file is: a slot file written
    meanwhile (the user's patch) is never replaced. The files are not forced to the disk one by
    one; once all are written one barrier for the folder follows (a crash may lose these
    placeholders, which the next start writes again).

    The slots' patches must stay readable from memory until their files are there: the writer
    never touches a patch. Threads: made, started, stopped and destroyed on one thread (the
    message thread); the hook and the failure function run on the writer's thread. */
class SlotFileWriter
{
public:
    struct Slot
    {
        juce::File file;
        int index = 0;
        juce::String name;
    };

    /** `initial`: the document of one initial patch (its root and one "Patch" element whose
        "index" and "name" are set per slot). `failed` (optional) receives the file that could not
        be written and why; the writer stops there. */
    using Failed = std::function<void(const juce::File&, nep_app::Write_Result)>;
    SlotFileWriter(const juce::XmlElement& initial, std::vector<Slot> slots, Failed failed = {});
    /** Stops the writer and waits for it: the file under way is finished or removed. */
    ~SlotFileWriter();

    /** Test seam, set before `start`: called on the writer's thread before each file with its
        position in the list. */
    std::function<void(size_t)> before_each;

    void start();
    /** Asks the writer to end after the file under way; returns at once. */
    void stop() { stopping = true; }
    /** Waits until the writer has ended. */
    void wait();
    bool is_done() const { return done; }
    /** Where the files go (the folder of the first). */
    juce::File get_folder() const { return folder; }

private:
    void run();
    juce::String text_for(const Slot& slot);

    juce::XmlElement document;
    std::vector<Slot> slots;
    Failed failed;
    juce::File folder;
    std::atomic<bool> stopping{ false };
    std::atomic<bool> done{ false };
    std::thread thread;
};
} // namespace nep_midi
