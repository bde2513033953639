#pragma once

// What a thread does that an audio thread must not: allocate or free memory, wait (for a lock
// another thread holds, a condition, a semaphore, a sleep, a yield), or take a lock that other
// threads take too. The executable that links this replaces the allocator's entry points and
// the lock and wait calls of the C library with counting ones that pass on to the library's
// own; a plug-in loaded into the process reaches them through the dynamic linker
// (AudioThreadWatch.symbols lists what the executable exports).
//
// Counting happens only between `start` and `stop` and only on a thread inside a `Watched`
// scope; every other thread pays one atomic load per call.

#include <string>
#include <vector>

namespace tonvane_test::audio_thread_watch
{
/** False under a sanitizer, which brings an allocator of its own: nothing is counted. */
bool available();

struct Figures
{
    long allocations = 0;  // allocations, reallocations and frees on a watched thread
    long waits = 0;        // waits of a watched thread
    long shared_locks = 0; // a recorded lock taken by another thread
};

/** From now on only what the code of a loaded module (a plug-in's shared object, found by a
    part of its path) does counts: an allocation, lock or wait it asks for, directly or through
    the C and C++ libraries; not what the host's own code does on the same thread. A lock taken
    right inside one of the module's `exempt` functions (by their symbol names) does not count
    either. False when no such module is loaded. Without it everything on a watched thread
    counts. */
bool count_only_code_of(const char* module_path_part, const std::vector<std::string>& exempt = {});

/** Zeroes the figures and the recorded locks, and counts from now on. */
void start();
/** Stops counting and returns what was counted. */
Figures stop();

/** The current thread is watched while this lives. With `record_locks` the locks it takes are
    recorded, and each time another thread takes one of them counts as a shared lock. */
class Watched
{
public:
    explicit Watched(bool record_locks);
    ~Watched();
    Watched(const Watched&) = delete;
    Watched& operator=(const Watched&) = delete;

private:
    int previous;
};
} // namespace tonvane_test::audio_thread_watch
