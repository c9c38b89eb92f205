/*
 * Checks, with real threads, that a store drained while others push loses, repeats and reorders
 * nothing, and that a lock admits readers together but a writer only alone.
 */
#include "Queue/PendingRequestStore.h"

#include <gtest/gtest.h>

#include <shared_mutex>
#include <thread>

namespace Korv
{
namespace
{

TEST(PendingRequestStore, HandsOverEveryRequestOnceAndInEachThreadsOrder)
{
    constexpr int kThreads = 4;
    constexpr std::uint32_t kEach = 2000;
    PendingRequestStore store;
    std::vector<std::jthread> producers;
    for (int thread = 0; thread < kThreads; ++thread)
        producers.emplace_back([&, thread] {
            // The time carries the producer's number and the ID its count, so the drained list
            // shows who pushed what, and when.
            for (std::uint32_t id = 0; id < kEach; ++id)
                store.Push(std::make_unique<QueuedRequest>(
                    RenderFrameRequest(TickTime::TicksToTime(thread), PrefetchList(), id)));
        });

    RequestList drained;
    // Stops at 4000 of 8000, so that draining overlaps with pushing.
    while (drained.size() < kThreads * kEach / 2)
        store.DrainInto(drained);
    // Joins the producers; without this the last drain could miss late pushes.
    producers.clear();
    store.DrainInto(drained);

    ASSERT_EQ(drained.size(), kThreads * kEach);
    std::uint32_t next[kThreads] = {};
    for (const QueuedRequestPtr& request : drained)
        ASSERT_EQ(request->GetSettings().mRequestID, next[request->GetSettings().mTime.GetTicks()]++);
}

TEST(ReaderWriterLock, LetsReadersInTogetherAndAWriterAlone)
{
    ReaderWriterLock lock;
    lock.LockShared();
    // Joined at once, so a lock that kept the second reader out would hang here.
    std::jthread([&] { const std::shared_lock second(lock); }).join();
    EXPECT_FALSE(lock.TryLockExclusive());
    lock.UnlockShared();
    ASSERT_TRUE(lock.TryLockExclusive());
    lock.UnlockExclusive();

    constexpr int kRounds = 5000;
    int first = 0, second = 0;
    const auto work = [&] {
        for (int i = 0; i < kRounds; ++i)
        {
            {
                const std::lock_guard writing(lock);
                ++first;
                ++second;
            }
            // The writer's scope has ended, since taking the shared lock under it would deadlock.
            const std::shared_lock reading(lock);
            ASSERT_EQ(first, second);
        }
    };
    {
        const std::jthread a(work), b(work), c(work);
    }
    EXPECT_EQ(first, 3 * kRounds);
}

} // namespace
} // namespace Korv
