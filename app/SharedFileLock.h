#pragma once

#include <juce_core/juce_core.h>

namespace nep_app
{
/** Keeps every other writer of a file that several instances of the program share (another
    standalone window, another plug-in instance in this process) out while this one reads the
    file as it is on disk and writes it back with its own changes applied.

    The lock is an exclusive lock on the folder that holds the file (so it leaves no file of its
    own, and writers of two files of one folder take turns): each holder opens the folder anew,
    so instances in one process exclude each other as processes do, and the system drops the
    lock with the process however it ends. Waiting for another holder is bounded: a file system
    that cannot lock, or a holder that hangs, leaves the write to go ahead unguarded rather than
    stall the program. Any thread; never nest two locks of one folder in one thread. */
class Shared_File_Lock
{
public:
    /** How long a write waits for another instance's. */
    static constexpr int max_wait_ms = 5000;

    explicit Shared_File_Lock(const juce::File& target);
    ~Shared_File_Lock();

    /** Whether the lock was taken (false: the write goes ahead unguarded). */
    bool held() const { return locked; }

private:
    int fd = -1;
    bool locked = false;
    JUCE_DECLARE_NON_COPYABLE(Shared_File_Lock)
};
} // namespace nep_app
