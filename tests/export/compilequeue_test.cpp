/*
 * Runs a queue that does numbered items on helper threads while the caller takes them in order.
 * The work function counts runs in atomics, which the caller reads after Take to see that the item
 * was done exactly once. The atomics are declared outside the queue's block, so they outlive its
 * threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "export/compilequeue.h"

namespace {

constexpr std::size_t kMostAhead = (CCompileQueue::kMaxHelpers + 1) * CCompileQueue::kAheadPerThread;

TEST(CompileQueue, EveryItemIsDoneOnceAndTakenInOrderNeverFarAhead)
{
    for (const std::size_t count : {0u, 1u, 2u, 7u, 1000u}) {
        std::vector<std::atomic<int>> runs(count);
        std::atomic<std::size_t> taken{0};
        std::atomic<long> mostAhead{0};
        {
            CCompileQueue queue(count, [&](std::size_t i) {
                ++runs[i];
                // Done and not taken once this one is done (taken counts the one being taken).
                const long ahead = static_cast<long>(i + 1) - static_cast<long>(taken.load());
                // Keeps the maximum over all threads: a failed exchange reloads seen, and the loop
                // ends once the stored value is at least ahead.
                for (long seen = mostAhead.load(); ahead > seen && !mostAhead.compare_exchange_weak(seen, ahead);) {
                }
            });
            for (std::size_t i = 0; i < count; ++i) {
                // Set before Take; set afterwards, a thread could read an old count and seem one
                // item too far ahead.
                taken = i + 1;
                queue.Take(i);
                EXPECT_EQ(runs[i].load(), 1) << i << " of " << count;
                if (i % 97 == 0)   // a slow caller: the threads must wait for it
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        for (std::size_t i = 0; i < count; ++i)
            EXPECT_EQ(runs[i].load(), 1) << i << " of " << count;
        EXPECT_LE(mostAhead.load(), static_cast<long>(kMostAhead)) << count;
    }
}

TEST(CompileQueue, StopsEarlyAndPassesOnAFailure)
{
    std::atomic<int> done{0};
    {
        CCompileQueue queue(10000, [&](std::size_t i) {
            ++done;
            if (i == 2)
                throw std::runtime_error("item 2");
        });
        queue.Take(0);
        queue.Take(1);
        EXPECT_THROW(queue.Take(2), std::runtime_error);
    }   // the caller stops here: the threads end without doing the rest
    EXPECT_LE(done.load(), static_cast<int>(3 + kMostAhead));
}

} // namespace
