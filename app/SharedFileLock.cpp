/*
 * Polls for an exclusive lock on the target's parent folder until it is taken or a deadline
 * passes, and gives it up on destruction.
 */
#include "app/SharedFileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace nep_app
{
namespace
{
constexpr int retry_ms = 2;
} // namespace

Shared_File_Lock::Shared_File_Lock(const juce::File& target)
{
    const auto path = target.getParentDirectory().getFullPathName();
    do
        fd = ::open(path.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return;

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + max_wait_ms;
    for (;;)
    {
        // `flock` has no timeout of its own, so it is tried without blocking, every `retry_ms`,
        // until the deadline.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        {
            locked = true;
            return;
        }
        // Other errors would not pass by waiting: `locked` stays false and the destructor still
        // closes the folder.
        if (errno != EWOULDBLOCK && errno != EINTR)
            return;
        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(retry_ms));
    }
}

Shared_File_Lock::~Shared_File_Lock()
{
    // Closing the folder releases the lock.
    if (fd >= 0)
        ::close(fd);
}
} // namespace nep_app
