/*
 * Counts the allocations, waits and shared locks of marked threads by putting its own malloc,
 * mutex, condition, semaphore and sleep functions in front of the C library's. A caller may first
 * name one module with count_only_code_of, then calls start, holds a Watched object on a thread
 * while the code of interest runs, and reads the totals from stop. A replaced function checks the
 * thread's mark, lets a stack walk decide whether the module asked for the call, and passes the
 * call on to the library. Mutexes locked on a recording thread go into a table, which is how a
 * lock by an unmarked thread is recognised as shared.
 */
#include "support/AudioThreadWatch.h"

#include <array>
#include <atomic>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Both sanitizers put their own versions of malloc and the lock functions in place, so the watch
// stands aside: nothing is replaced and the figures stay zero.
#define TONVANE_WATCH_AVAILABLE 0
#else
#define TONVANE_WATCH_AVAILABLE 1
#endif

#if TONVANE_WATCH_AVAILABLE
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <execinfo.h>
#include <fstream>
#include <iterator>
#include <link.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <time.h>
#include <unistd.h>
#endif

// The watch's own functions lie in a section of their own, so that a stack walk can step over
// them.
#if TONVANE_WATCH_AVAILABLE
#define TONVANE_WATCH_CODE __attribute__((section("tonvane_watch_code"), noinline))
// The linker supplies these two symbols for a section whose name is a valid C identifier, so
// renaming the section means renaming them too.
extern "C" char __start_tonvane_watch_code[];
extern "C" char __stop_tonvane_watch_code[];
#else
#define TONVANE_WATCH_CODE
#endif

namespace tonvane_test::audio_thread_watch
{
namespace
{
std::atomic<bool> counting{ false };
// 0: not watched, 1: watched, 2: watched, its locks recorded. Thread-locals of the executable
// itself: reading them calls nothing (no allocation inside the allocator).
thread_local int watched = 0;
// backtrace may allocate or lock, which leads back into the functions below; this flag keeps such
// calls from being counted or starting another walk.
thread_local bool walking = false; // a stack walk of the watch's own is under way
std::atomic<long> allocations{ 0 };
std::atomic<long> waits{ 0 };
std::atomic<long> shared_locks{ 0 };

// The locks watched threads took while recording; written by them, read by everyone.
constexpr int max_recorded = 64;
// Only the first recorded_count entries are valid; start resets the count and leaves old pointers
// behind it.
std::array<std::atomic<const void*>, max_recorded> recorded{};
std::atomic<int> recorded_count{ 0 };
std::atomic_flag recording = ATOMIC_FLAG_INIT;

// The executable code of the watched module and of the program itself, set before counting.
struct Code_Range
{
    std::uintptr_t begin = 0, end = 0;
};
constexpr int max_ranges = 8;
// Plain, unsynchronised data that watched threads read during a walk, so it must not change while
// counting is on.
std::array<Code_Range, max_ranges> module_code{}, program_code{};
int module_ranges = 0, program_ranges = 0;
// While false, every looked-at call on a watched thread counts, whoever made it.
bool attribute = false;
constexpr int max_exempt = 16;
std::array<Code_Range, max_exempt> exempt_code{};
int exempt_ranges = 0;

bool is_counting()
{
    return counting.load(std::memory_order_relaxed);
}

// Ranges are half-open: for 0x1000 to 0x2000, address 0x1fff is inside and 0x2000 is not.
template <size_t n> bool inside(const std::array<Code_Range, n>& ranges, int count, std::uintptr_t address)
{
    for (int i = 0; i < count; ++i)
        if (address >= ranges[(size_t) i].begin && address < ranges[(size_t) i].end)
            return true;
    return false;
}

/** Whether the watched module's code asked for what is happening now: walking out from here,
    past the watch's own frames and the libraries', the first frame of either the module or the
    program decides. With `exempting`, a frame in an exempt function is not the module's. */
TONVANE_WATCH_CODE bool asked_by_watched_code(bool exempting = false)
{
#if TONVANE_WATCH_AVAILABLE
    if (!attribute)
        return true;
    // Only the innermost 64 frames are seen; if neither the module nor the program is among them,
    // the call is not counted.
    void* frames[64];
    walking = true;
    const int n = backtrace(frames, 64);
    walking = false;
    for (int i = 0; i < n; ++i)
    {
        const auto address = (std::uintptr_t) frames[i];
        // The watch is itself part of the program's code, so without this skip its own frames
        // would match program_code and end each walk with false.
        if (address >= (std::uintptr_t) __start_tonvane_watch_code &&
            address < (std::uintptr_t) __stop_tonvane_watch_code)
            continue;
        // Frames run from the innermost outwards. If the module calls a library that calls malloc,
        // the library frame matches neither set and the module's frame gives true; if the module
        // calls back into the program and that allocates, the program's frame comes first and
        // gives false.
        if (inside(module_code, module_ranges, address))
            return !(exempting && inside(exempt_code, exempt_ranges, address));
        if (inside(program_code, program_ranges, address))
            return false;
    }
    return false;
#else
    return true;
#endif
}

/** Whether a call on this thread is to be looked at: watched, counting, not the watch's own. */
bool looked_at()
{
    return watched != 0 && !walking && is_counting();
}

[[maybe_unused]] TONVANE_WATCH_CODE void note_allocation()
{
    if (looked_at() && asked_by_watched_code())
        allocations.fetch_add(1, std::memory_order_relaxed);
}

[[maybe_unused]] TONVANE_WATCH_CODE void note_wait()
{
    if (looked_at() && asked_by_watched_code())
        waits.fetch_add(1, std::memory_order_relaxed);
}

[[maybe_unused]] TONVANE_WATCH_CODE void record_lock(const void* lock)
{
    // A lock already in the table is found here without taking the flag, so the spin below is
    // reached only for a lock this scan did not see.
    const int n = recorded_count.load(std::memory_order_acquire);
    for (int i = 0; i < n; ++i)
        if (recorded[(size_t) i].load(std::memory_order_relaxed) == lock)
            return;
    // Watched threads take turns here without a lock of the library's.
    while (recording.test_and_set(std::memory_order_acquire))
    {
    }
    const int now = recorded_count.load(std::memory_order_relaxed);
    // Once 64 entries are used, further locks are dropped, and sharing of those goes unnoticed.
    if (now < max_recorded)
    {
        recorded[(size_t) now].store(lock, std::memory_order_relaxed);
        // The entry is stored before the count is released, so a reader that acquires the new
        // count also sees the pointer it covers.
        recorded_count.store(now + 1, std::memory_order_release);
    }
    recording.clear(std::memory_order_release);
}

[[maybe_unused]] TONVANE_WATCH_CODE void check_shared(const void* lock)
{
    // Only unmarked threads count here: a recorded lock taken by another watched thread does not
    // raise the figure.
    if (watched != 0 || !is_counting())
        return;
    const int n = recorded_count.load(std::memory_order_acquire);
    for (int i = 0; i < n; ++i)
        if (recorded[(size_t) i].load(std::memory_order_relaxed) == lock)
        {
            shared_locks.fetch_add(1, std::memory_order_relaxed);
            // Stopping at the first match counts one acquisition once, even if two threads entered
            // the same lock at the same moment.
            return;
        }
}

#if TONVANE_WATCH_AVAILABLE
struct Module_Search
{
    const char* path_part;
    bool found = false;
    std::uintptr_t base = 0;
    std::string path;
};

/** The code ranges of the named functions in the module's symbol table. */
void find_exempt(const Module_Search& module, const std::vector<std::string>& names)
{
    // Each call replaces the earlier exempt list; a file that can't be read leaves it empty.
    exempt_ranges = 0;
    std::ifstream in(module.path, std::ios::binary);
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < sizeof(Elf64_Ehdr))
        return;
    const auto& header = *reinterpret_cast<const Elf64_Ehdr*>(file.data());
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(file.data() + header.e_shoff);
    for (int i = 0; i < header.e_shnum; ++i)
    {
        // Only the full symbol table is read, not the dynamic one, so a stripped module yields no
        // exempt functions.
        if (sections[i].sh_type != SHT_SYMTAB)
            continue;
        const auto* symbols = reinterpret_cast<const Elf64_Sym*>(file.data() + sections[i].sh_offset);
        // For a symbol table, sh_link is the index of the section that holds its names.
        const char* strings = file.data() + sections[sections[i].sh_link].sh_offset;
        const auto count = sections[i].sh_size / sizeof(Elf64_Sym);
        for (size_t k = 0; k < count && exempt_ranges < max_exempt; ++k)
        {
            // Names are compared as the symbol table spells them, so C++ functions must be given
            // in mangled form. The compiler may split off a function's unlikely part as a separate
            // ".cold" symbol, which needs a range of its own.
            const std::string name = strings + symbols[k].st_name;
            // Symbol values are relative to the load base: base 0x7000, value 0x100 and size 0x20
            // give the range 0x7100 to 0x7120.
            for (const auto& wanted : names)
                if (name == wanted || name == wanted + ".cold")
                    exempt_code[(size_t) exempt_ranges++] = { module.base + symbols[k].st_value,
                                                              module.base + symbols[k].st_value +
                                                                  symbols[k].st_size };
        }
    }
}

// Called by dl_iterate_phdr once for each loaded object. The main program is the one reported with
// an empty name; the module is matched by a part of its path.
int find_code(dl_phdr_info* info, size_t, void* data)
{
    auto& search = *static_cast<Module_Search*>(data);
    const bool program = info->dlpi_name == nullptr || info->dlpi_name[0] == 0;
    const bool module = !program && std::strstr(info->dlpi_name, search.path_part) != nullptr;
    if (!program && !module)
        return 0;
    auto& ranges = module ? module_code : program_code;
    auto& count = module ? module_ranges : program_ranges;
    for (int i = 0; i < info->dlpi_phnum && count < max_ranges; ++i)
    {
        const auto& header = info->dlpi_phdr[i];
        // Only executable load segments matter, since the walk compares code addresses.
        if (header.p_type == PT_LOAD && (header.p_flags & PF_X) != 0)
            ranges[(size_t) count++] = { info->dlpi_addr + header.p_vaddr,
                                         info->dlpi_addr + header.p_vaddr + header.p_memsz };
    }
    // If several loaded objects match the path part, the code ranges of all are collected but
    // exempt functions are looked up in the first alone.
    if (module && !search.found)
    {
        search.found = true;
        search.base = info->dlpi_addr;
        search.path = info->dlpi_name;
    }
    // A non-zero result would end the iteration before the remaining objects were seen.
    return 0;
}
#endif
} // namespace

bool available()
{
    return TONVANE_WATCH_AVAILABLE != 0;
}

// Call it after the module is loaded and before start, as it looks only at objects present now. If
// none matches, it returns false and calls are counted whatever code made them.
bool count_only_code_of(const char* module_path_part, const std::vector<std::string>& exempt)
{
#if TONVANE_WATCH_AVAILABLE
    module_ranges = program_ranges = 0;
    Module_Search search{ module_path_part };
    dl_iterate_phdr(find_code, &search);
    if (search.found)
        find_exempt(search, exempt);
    // The first walk loads the unwinder; it happens here, not on a watched thread.
    void* frames[4];
    backtrace(frames, 4);
    attribute = search.found;
    return search.found;
#else
    (void) module_path_part;
    (void) exempt;
    return false;
#endif
}

// Counting is off while the figures and the lock table are reset, and goes on last. The module
// chosen by count_only_code_of stays in force.
void start()
{
    counting = false;
    allocations = 0;
    waits = 0;
    shared_locks = 0;
    recorded_count = 0;
    counting = true;
}

Figures stop()
{
    counting = false;
    return { allocations.load(), waits.load(), shared_locks.load() };
}

// The earlier mark is kept and put back, so these objects can nest. The mark is thread-local, so
// the object must be destroyed on the thread that made it.
Watched::Watched(bool record_locks) : previous(watched)
{
    watched = record_locks ? 2 : 1;
}

Watched::~Watched()
{
    watched = previous;
}
} // namespace tonvane_test::audio_thread_watch

#if TONVANE_WATCH_AVAILABLE
namespace watch = tonvane_test::audio_thread_watch;

// The C library's own entry points.
extern "C" {
// Calling these directly needs no dlsym, which may itself allocate and so re-enter malloc before
// the real function was known.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);
int tonvane_libc_mutex_lock(pthread_mutex_t* mutex);
int tonvane_libc_mutex_trylock(pthread_mutex_t* mutex);
}
// Binds the two names at link time to the library's own mutex functions, past the replacements
// below. The version tag is the base one of glibc on x86-64, so another architecture needs a
// different tag.
__asm__(".symver tonvane_libc_mutex_lock,__pthread_mutex_lock@GLIBC_2.2.5");
__asm__(".symver tonvane_libc_mutex_trylock,__pthread_mutex_trylock@GLIBC_2.2.5");

namespace
{
/** The library's function of that name, found once. */
template <typename F> F next(const char* name)
{
    // RTLD_NEXT searches the objects after this one, so the result is the library's function and
    // not the wrapper that asks, which would call itself for ever.
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
} // namespace

extern "C" {
TONVANE_WATCH_CODE void* malloc(size_t size) noexcept
{
    watch::note_allocation();
    return __libc_malloc(size);
}

TONVANE_WATCH_CODE void* calloc(size_t count, size_t size) noexcept
{
    watch::note_allocation();
    return __libc_calloc(count, size);
}

TONVANE_WATCH_CODE void* realloc(void* p, size_t size) noexcept
{
    watch::note_allocation();
    return __libc_realloc(p, size);
}

TONVANE_WATCH_CODE void free(void* p) noexcept
{
    // Freeing null does no work in the allocator, so it is not counted; any other free counts as
    // an allocation.
    if (p != nullptr)
        watch::note_allocation();
    __libc_free(p);
}

TONVANE_WATCH_CODE void* memalign(size_t alignment, size_t size) noexcept
{
    watch::note_allocation();
    return __libc_memalign(alignment, size);
}

TONVANE_WATCH_CODE void* aligned_alloc(size_t alignment, size_t size) noexcept
{
    watch::note_allocation();
    return __libc_memalign(alignment, size);
}

TONVANE_WATCH_CODE int posix_memalign(void** out, size_t alignment, size_t size) noexcept
{
    watch::note_allocation();
    void* p = __libc_memalign(alignment, size);
    // The error is returned rather than left in errno, and the caller's pointer stays untouched.
    if (p == nullptr)
        return ENOMEM;
    *out = p;
    return 0;
}

TONVANE_WATCH_CODE int pthread_mutex_lock(pthread_mutex_t* mutex) noexcept
{
    if (watch::looked_at())
    {
        // Exempt functions are honoured only here: their mutexes are neither recorded nor counted
        // as waits, while their allocations and other waits still count.
        const bool ours = watch::asked_by_watched_code(true);
        // Recorded even when the lock is free, because sharing is judged by who else takes it
        // later.
        if (ours && watch::watched == 2)
            watch::record_lock(mutex);
        // Trying first tells a free mutex from a held one: success means the thread had no wait,
        // and the mutex is already locked, so the call must return here.
        if (tonvane_libc_mutex_trylock(mutex) == 0)
            return 0;
        if (ours)
            watch::waits.fetch_add(1, std::memory_order_relaxed); // another thread holds it
    }
    else
        watch::check_shared(mutex);
    return tonvane_libc_mutex_lock(mutex);
}

TONVANE_WATCH_CODE int pthread_mutex_trylock(pthread_mutex_t* mutex) noexcept
{
    // A try does not block, so on a watched thread it is neither counted as a wait nor recorded;
    // on another thread it can still reveal a shared lock.
    watch::check_shared(mutex);
    return tonvane_libc_mutex_trylock(mutex);
}

TONVANE_WATCH_CODE int pthread_cond_wait(pthread_cond_t* cond, pthread_mutex_t* mutex)
{
    static const auto real = next<int (*)(pthread_cond_t*, pthread_mutex_t*)>("pthread_cond_wait");
    // Unlike a mutex lock, this counts at the call itself, whether or not the thread ends up
    // sleeping; the same holds for the wrappers below.
    watch::note_wait();
    return real(cond, mutex);
}

TONVANE_WATCH_CODE int pthread_cond_timedwait(pthread_cond_t* cond, pthread_mutex_t* mutex,
                                              const struct timespec* until)
{
    static const auto real =
        next<int (*)(pthread_cond_t*, pthread_mutex_t*, const struct timespec*)>("pthread_cond_timedwait");
    watch::note_wait();
    return real(cond, mutex, until);
}

TONVANE_WATCH_CODE int pthread_cond_clockwait(pthread_cond_t* cond, pthread_mutex_t* mutex, clockid_t clock,
                                              const struct timespec* until)
{
    static const auto real =
        next<int (*)(pthread_cond_t*, pthread_mutex_t*, clockid_t, const struct timespec*)>(
            "pthread_cond_clockwait");
    watch::note_wait();
    return real(cond, mutex, clock, until);
}

TONVANE_WATCH_CODE int sem_wait(sem_t* semaphore)
{
    static const auto real = next<int (*)(sem_t*)>("sem_wait");
    // Counts even when the semaphore could be taken at once.
    watch::note_wait();
    return real(semaphore);
}

TONVANE_WATCH_CODE int sem_timedwait(sem_t* semaphore, const struct timespec* until)
{
    static const auto real = next<int (*)(sem_t*, const struct timespec*)>("sem_timedwait");
    watch::note_wait();
    return real(semaphore, until);
}

TONVANE_WATCH_CODE int nanosleep(const struct timespec* duration, struct timespec* left)
{
    static const auto real = next<int (*)(const struct timespec*, struct timespec*)>("nanosleep");
    watch::note_wait();
    return real(duration, left);
}

TONVANE_WATCH_CODE int clock_nanosleep(clockid_t clock, int flags, const struct timespec* duration,
                                       struct timespec* left)
{
    static const auto real =
        next<int (*)(clockid_t, int, const struct timespec*, struct timespec*)>("clock_nanosleep");
    watch::note_wait();
    return real(clock, flags, duration, left);
}

TONVANE_WATCH_CODE int usleep(useconds_t microseconds)
{
    static const auto real = next<int (*)(useconds_t)>("usleep");
    watch::note_wait();
    return real(microseconds);
}

TONVANE_WATCH_CODE int sched_yield() noexcept
{
    static const auto real = next<int (*)()>("sched_yield");
    // Giving up the processor counts as a wait, so a spin loop that yields adds one for each turn.
    watch::note_wait();
    return real();
}
}
#endif
