#pragma once

#include "app/Dialogs.h"

#include <functional>
#include <juce_core/juce_core.h>
#include <memory>

namespace nep_app {
/** Downloads an installer into a file behind a progress window (`Dialogs::run_with_progress`).
    The transfer is bounded: it needs an announced length above `min_installer_bytes` and not
    above `max_installer_bytes`, reads no byte past it, and fails when the stream ends early.
    The bytes go to a temporary file beside the destination, moved into place only when all
    have arrived.

    Owns itself from `launch` until its completion has run. The transfer runs on the window's
    thread and alone writes the fields below `status`; the message thread reads them after the
    thread has ended. */
class DownloaderTask
{
public:
    static constexpr int chunk_size = 1000;
    static constexpr juce::int64 min_installer_bytes = 1048576; // this or less is no installer
    static constexpr juce::int64 max_installer_bytes = 512LL * 1024 * 1024;
    static constexpr int transfer_timeout_ms = 30000;
    static constexpr int write_buffer_bytes = 16384;

    DownloaderTask(const juce::String& title, const juce::URL& installer, const juce::File& destination,
                   const juce::String& product_code, const juce::String& platform);
    ~DownloaderTask();

    /** Message thread, once the transfer has ended: whether the file is in place, whether the
        user cancelled, and the HTTP status of the transfer (0 without an answer). */
    std::function<void(bool ok, bool cancelled, int status)> completion;

    /** Opens the progress window and starts the transfer. Message thread. */
    void launch();

private:
    void run(Dialogs::Progress& progress);
    void thread_complete(bool cancelled);

    const juce::String title;
    const juce::URL installer;
    const juce::File destination;
    const juce::String product_code;
    const juce::String platform;

    // Written by the transfer thread only.
    int status = 0;
    bool finished = false; // every announced byte is in the temporary file
    bool stopped = false;  // the thread saw Cancel
    bool write_failed = false;
    std::unique_ptr<juce::TemporaryFile> temporary;

    JUCE_DECLARE_NON_COPYABLE(DownloaderTask)
};
} // namespace nep_app
