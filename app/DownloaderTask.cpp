/*
 * Fetches an installer over HTTP and puts it in place in two stages. The progress window's thread
 * runs the transfer and leaves its outcome in a few flags and a temporary file. Once that thread
 * has ended, the completion step reads them, moves the file or reports a write error, calls the
 * completion and deletes the task, which must therefore be created with new.
 */
#include "app/DownloaderTask.h"

namespace nep_app
{
namespace
{
const char* const cannot_write_title = "Download Failed";
const char* const cannot_write_text = "Cannot write:\n";
} // namespace

DownloaderTask::DownloaderTask(const juce::String& t, const juce::URL& url, const juce::File& file,
                               const juce::String& code, const juce::String& platform_name)
    : title(t), installer(url), destination(file), product_code(code), platform(platform_name)
{
}

DownloaderTask::~DownloaderTask() = default;

void DownloaderTask::launch()
{
    Dialogs::get().run_with_progress(
        title, [this](Dialogs::Progress& progress) { run(progress); },
        [this](bool cancelled) { thread_complete(cancelled); });
}

void DownloaderTask::run(Dialogs::Progress& progress)
{
    auto url = installer.withParameter("app", product_code).withParameter(platform, "1");
    juce::WebInputStream stream(url, false);
    stream.withConnectionTimeout(transfer_timeout_ms).withNumRedirectsToFollow(0);

    // Cancel wakes a read that waits for the server; the hook goes before the stream does.
    progress.set_abort([&stream] { stream.cancel(); });
    // Declared after the stream, so it is destroyed first on every return path and the hook's
    // reference cannot dangle.
    struct ClearAbort
    {
        Dialogs::Progress& p;
        ~ClearAbort() { p.set_abort({}); }
    } clear_abort{ progress };

    // A Cancel pressed before the hook was set found nothing to abort, so it is caught here.
    if (progress.should_exit())
    {
        stopped = true;
        return;
    }

    stream.connect(nullptr);
    // Redirects are not followed, so a 302 fails the check below just as a missing answer (0)
    // does.
    status = juce::jmax(0, stream.getStatusCode());
    if (status != 200)
        return;

    const auto total = stream.getTotalLength(); // -1 when the server announced none
    if (total <= min_installer_bytes || total > max_installer_bytes)
        return;

    if (!destination.getParentDirectory().createDirectory())
    {
        write_failed = true;
        return;
    }
    temporary = std::make_unique<juce::TemporaryFile>(destination, juce::TemporaryFile::useHiddenFile);
    juce::FileOutputStream out(temporary->getFile(), write_buffer_bytes);
    if (!out.openedOk())
    {
        write_failed = true;
        return;
    }

    juce::HeapBlock<char> buffer(chunk_size);
    juce::int64 received = 0;
    while (received < total)
    {
        if (progress.should_exit())
        {
            stopped = true;
            return;
        }
        // The last read is trimmed: with a total of 1048577, 1048 full chunks give 1048000 bytes
        // and the final request is for 577.
        const auto wanted = (int) juce::jmin<juce::int64>(chunk_size, total - received);
        const int got = stream.read(buffer, wanted);
        if (got <= 0)
            return; // the stream ended before the announced length
        if (!out.write(buffer, (size_t) got))
        {
            write_failed = true;
            return;
        }
        received += got;
        progress.set_progress((double) received / (double) total);
    }

    // Buffered bytes may reach the disk only now, so a full disk can first show here; finished has
    // to wait for it.
    out.flush();
    if (out.getStatus().failed())
    {
        write_failed = true;
        return;
    }
    finished = true;
}

void DownloaderTask::thread_complete(bool cancelled)
{
    cancelled = cancelled || stopped;
    bool ok = false;
    // A refused status, an unacceptable length or a stream that ended early sets neither flag: no
    // message appears here, and the completion gets ok as false with the status.
    if (!cancelled && (finished || write_failed))
    {
        ok = finished && temporary != nullptr && temporary->getFile().replaceFileIn(destination);
        if (!ok)
            Dialogs::get().show_message(Dialogs::Icon::warning, cannot_write_title,
                                        cannot_write_text + destination.getFullPathName());
    }
    temporary.reset(); // removes what is left of a failed or cancelled transfer

    if (completion)
        completion(ok, cancelled, status);
    delete this;
}
} // namespace nep_app
