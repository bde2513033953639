// The queues between the audio thread and the others: full and empty, wrapping, several writers.
#include "midi/engine/AudioThreadQueues.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
using nep_midi::Bounded_Queue;
using nep_midi::Message_Fifo;

// Checks the limits on a single thread: four pushes fill the four cells, a fifth is refused, and
// after four pops the queue is empty again.
TEST(BoundedQueue, AFullQueueRefusesAndWrapsOnceRead)
{
    Bounded_Queue<int, 4> queue;
    int out = -1;
    EXPECT_FALSE(queue.pop(out));
    // Three rounds: the positions wrap around the four cells twice.
    for (int round = 0; round < 3; ++round)
    {
        // Each round has its own values, 0 to 3, 10 to 13 and 20 to 23, so a cell still holding an
        // earlier round's value fails the comparison.
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(queue.push(10 * round + k));
        // The refused value must not overwrite a cell: the pops below still expect the four values
        // pushed before it.
        EXPECT_FALSE(queue.push(99));
        for (int k = 0; k < 4; ++k)
        {
            ASSERT_TRUE(queue.pop(out));
            EXPECT_EQ(out, 10 * round + k);
        }
        EXPECT_FALSE(queue.pop(out));
    }
}

TEST(BoundedQueue, WritersOnSeveralThreadsLoseNothingAndKeepTheirOwnOrder)
{
    constexpr int writers = 4;
    constexpr int per_writer = 50000;
    // 200000 items pass through 64 cells, so the cells are reused about 3125 times.
    Bounded_Queue<std::pair<int, int>, 64> queue;
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back([&queue, w] {
            // A refused push leaves the item with its writer, which tries the same one again;
            // nothing is skipped when the queue is full.
            for (int k = 0; k < per_writer; ++k)
                while (!queue.push({ w, k }))
                    std::this_thread::yield();
        });
    std::vector<int> next(writers, 0);
    int taken = 0;
    bool in_order = true;
    std::pair<int, int> item;
    // Reading comes before the joins: with 64 cells the writers can only finish while this loop
    // frees them.
    while (taken < writers * per_writer)
    {
        if (!queue.pop(item))
        {
            std::this_thread::yield();
            continue;
        }
        // Each writer's counters must arrive as 0, 1, 2 and so on; how the writers interleave is
        // left open.
        in_order = in_order && item.second == next[(size_t) item.first];
        next[(size_t) item.first] = item.second + 1;
        ++taken;
    }
    for (auto& t : threads)
        t.join();
    EXPECT_TRUE(in_order);
    EXPECT_EQ(next, std::vector<int>(writers, per_writer));
    EXPECT_FALSE(queue.pop(item));
}

// The seed shifts the first byte, 31 for seed 1 and 62 for seed 2, so messages of one size still
// differ.
std::vector<juce::uint8> message_of(int size, int seed)
{
    std::vector<juce::uint8> m((size_t) size);
    for (int i = 0; i < size; ++i)
        m[(size_t) i] = (juce::uint8)((seed * 31 + i) & 0x7f);
    return m;
}

TEST(MessageFifo, MessagesOfEverySizeComeBackWholeAcrossTheRingsEnd)
{
    // A small ring: every few messages one lies across its end, its length or its bytes split.
    Message_Fifo<20000> fifo;
    std::vector<std::vector<juce::uint8>> out;
    auto take_all = [&] {
        fifo.pop_each([&](const juce::uint8* data, int size) {
            out.emplace_back(data, data + size);
            return true;
        });
    };
    std::vector<std::vector<juce::uint8>> in;
    // 255, 256 and 257 lie on both sides of where a length needs its second byte.
    for (int size : { 1, 2, 3, 7, 255, 256, 257, 1000, 16384, 3, 1, 9999, 2 })
        for (int seed = 0; seed < 3; ++seed)
        {
            in.push_back(message_of(size, seed));
            ASSERT_TRUE(fifo.push(in.back().data(), size)) << size;
            take_all();
        }
    EXPECT_EQ(out, in);
    EXPECT_TRUE(fifo.is_empty());
}

TEST(MessageFifo, WhatDoesNotFitIsRefusedAndARefusedTakeKeepsItsMessageFirst)
{
    Message_Fifo<20000> fifo;
    const auto big = message_of(Message_Fifo<20000>::max_message + 1, 1);
    EXPECT_FALSE(fifo.push(big.data(), (int) big.size()));
    EXPECT_FALSE(fifo.push(big.data(), 0));

    // 9998 + 2 bytes each: two fill the ring exactly, a third does not fit.
    const auto a = message_of(9998, 2), b = message_of(9998, 3);
    ASSERT_TRUE(fifo.push(a.data(), (int) a.size()));
    ASSERT_TRUE(fifo.push(b.data(), (int) b.size()));
    // Even one byte needs three with its length, and none are free.
    EXPECT_FALSE(fifo.push(a.data(), 1));

    std::vector<std::vector<juce::uint8>> out;
    // Returning false stops after the first message and leaves it in front, so a is seen twice.
    fifo.pop_each([&](const juce::uint8* data, int size) {
        out.emplace_back(data, data + size);
        return false;
    });
    fifo.pop_each([&](const juce::uint8* data, int size) {
        out.emplace_back(data, data + size);
        return true;
    });
    EXPECT_EQ(out, (std::vector<std::vector<juce::uint8>>{ a, a, b }));
    EXPECT_TRUE(fifo.push(a.data(), 1));
}
} // namespace
