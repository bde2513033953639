#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>

#if JUCE_MAC || JUCE_IOS
#include <dispatch/dispatch.h>
#elif JUCE_LINUX || JUCE_BSD || JUCE_ANDROID
#include <cerrno>
#include <semaphore.h>
#endif

namespace nep_midi
{
/** What the audio thread uses to hand work to other threads and to take it from them: fixed
    storage made before the first block, atomics only. Nothing here waits, allocates or takes a
    lock on the audio thread's side. */

/** A queue of fixed capacity (a power of two) of plain records: any number of writers on any
    threads, one reader. A write to a full queue fails at once. */
template <typename T, size_t capacity> class Bounded_Queue
{
    static_assert((capacity & (capacity - 1)) == 0, "capacity must be a power of two");

public:
    Bounded_Queue()
    {
        for (size_t i = 0; i < capacity; ++i)
            cells[i].sequence.store(i, std::memory_order_relaxed);
    }

    /** Any thread; false when the queue is full. */
    bool push(const T& value)
    {
        auto position = tail.load(std::memory_order_relaxed);
        for (;;)
        {
            auto& cell = cells[position & (capacity - 1)];
            const auto sequence = cell.sequence.load(std::memory_order_acquire);
            const auto lag = (std::intptr_t) sequence - (std::intptr_t) position;
            if (lag == 0)
            {
                if (tail.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
                {
                    cell.value = value;
                    cell.sequence.store(position + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (lag < 0)
                return false;
            else
                position = tail.load(std::memory_order_relaxed);
        }
    }

    /** The reader; false when nothing is waiting. */
    bool pop(T& out)
    {
        auto& cell = cells[head & (capacity - 1)];
        const auto sequence = cell.sequence.load(std::memory_order_acquire);
        if ((std::intptr_t) sequence - (std::intptr_t)(head + 1) < 0)
            return false;
        out = cell.value;
        cell.sequence.store(head + capacity, std::memory_order_release);
        ++head;
        return true;
    }

private:
    struct Cell
    {
        std::atomic<size_t> sequence{ 0 };
        T value{};
    };
    std::array<Cell, capacity> cells;
    std::atomic<size_t> tail{ 0 };
    size_t head = 0; // the reader's
};

/** MIDI messages of any length in a ring of `capacity` bytes, each behind a two-byte length:
    one writer at a time (writers on several threads take turns under a lock of their own, which
    the reader never takes), one reader. A message that does not fit fails at once. */
template <int capacity> class Message_Fifo
{
public:
    static constexpr int header = 2;
    /** The longest message a write accepts. */
    static constexpr int max_message = 16384;
    static_assert(max_message + header <= capacity, "a longest message must fit");

    /** The writer; false when the message is empty, too long or does not fit now. */
    bool push(const juce::uint8* data, int size)
    {
        if (data == nullptr || size <= 0 || size > max_message || fifo.getFreeSpace() < size + header)
            return false;
        const juce::uint8 length[header] = { (juce::uint8)(size & 0xff), (juce::uint8)(size >> 8) };
        int start1, size1, start2, size2;
        fifo.prepareToWrite(size + header, start1, size1, start2, size2);
        for (int k = 0; k < size + header; ++k)
            bytes[(size_t) place(k, start1, size1, start2)] = k < header ? length[k] : data[k - header];
        fifo.finishedWrite(size + header);
        return true;
    }

    /** The reader: hands the oldest messages to `take(data, size)` while it returns true; a
        message `take` refuses stays first for the next call. */
    template <typename Take> void pop_each(Take&& take)
    {
        while (fifo.getNumReady() >= header)
        {
            int start1, size1, start2, size2;
            fifo.prepareToRead(header, start1, size1, start2, size2);
            const int size = bytes[(size_t) place(0, start1, size1, start2)] |
                             (bytes[(size_t) place(1, start1, size1, start2)] << 8);
            fifo.prepareToRead(size + header, start1, size1, start2, size2);
            if (size1 + size2 < size + header)
                return;
            for (int k = header; k < size + header; ++k)
                message[(size_t) (k - header)] = bytes[(size_t) place(k, start1, size1, start2)];
            if (!take(message.data(), size))
                return;
            fifo.finishedRead(size + header);
        }
    }

    bool is_empty() const { return fifo.getNumReady() == 0; }

private:
    /** Where byte k of a record lies in the ring, given its two halves. */
    static int place(int k, int start1, int size1, int start2)
    {
        return k < size1 ? start1 + k : start2 + k - size1;
    }

    // The ring holds one byte less than its size: a full ring is told from an empty one.
    juce::AbstractFifo fifo{ capacity + 1 };
    std::array<juce::uint8, (size_t) capacity + 1> bytes{};
    std::array<juce::uint8, (size_t) max_message> message{}; // the reader's
};

/** Wakes one waiting thread: `post` from any thread (the audio thread's included) never waits
    nor allocates; each post lets one `wait` return. A semaphore: a post is an atomic count and,
    with the thread asleep on it, one wake-up call to the system; no lock on the poster's side. */
class Wake_Signal
{
public:
#if JUCE_MAC || JUCE_IOS
    Wake_Signal() : semaphore(dispatch_semaphore_create(0))
    {
    }
    ~Wake_Signal()
    {
        dispatch_release(semaphore);
    }
    void post()
    {
        dispatch_semaphore_signal(semaphore);
    }
    void wait()
    {
        dispatch_semaphore_wait(semaphore, DISPATCH_TIME_FOREVER);
    }

private:
    dispatch_semaphore_t semaphore;
#elif JUCE_LINUX || JUCE_BSD || JUCE_ANDROID
    Wake_Signal()
    {
        sem_init(&semaphore, 0, 0);
    }
    ~Wake_Signal()
    {
        sem_destroy(&semaphore);
    }
    void post()
    {
        sem_post(&semaphore);
    }
    void wait()
    {
        while (sem_wait(&semaphore) != 0 && errno == EINTR)
        {
        }
    }

private:
    sem_t semaphore;
#else
    // Elsewhere the toolkit's event, whose signal holds a lock for a few instructions.
    void post()
    {
        event.signal();
    }
    void wait()
    {
        event.wait(-1);
    }

private:
    juce::WaitableEvent event;
#endif
    JUCE_DECLARE_NON_COPYABLE(Wake_Signal)
};
} // namespace nep_midi
