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

juce::File Shared_File_Lock::lock_file_of(const juce::File& target)
{
    return target.getSiblingFile("." + target.getFileName() + ".lock");
}

Shared_File_Lock::Shared_File_Lock(const juce::File& target)
{
    const auto path = lock_file_of(target).getFullPathName();
    do
        fd = ::open(path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return;

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + max_wait_ms;
    for (;;)
    {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        {
            locked = true;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            return;
        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(retry_ms));
    }
}

Shared_File_Lock::~Shared_File_Lock()
{
    // Closing the file releases the lock.
    if (fd >= 0)
        ::close(fd);
}
} // namespace nep_app
