/*
 * Checks executors by what their tasks can observe: how many run at once, in which order, on whose
 * thread, and what happens on stopping or destruction. The parameterised tests run twice, on a
 * pool of one thread and on a sub-executor limited to one task, and expect the same of both. That
 * limit is why their tasks change plain variables without a lock. The tasks capture locals by
 * reference, so a test waits for them before it returns.
 */
#include "KorvFoundation/Executors.h"
#include "Support/Reports.h"
#include "qelcore/Executor.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <latch>
#include <mutex>

namespace qelcore::threads
{
namespace
{

class Executors : public testing::TestWithParam<bool>
{
protected:
    /// One task at a time: a pool of one thread, or a sub-executor of a larger pool.
    ExecutorPtr mExecutor =
        GetParam() ? CreateSubExecutor(CreateThreadPoolExecutor(4), 1) : CreateThreadPoolExecutor(1);
};

TEST(ThreadPool, RunsAsManyTasksAtOnceAsItHasThreads)
{
    // Each task waits until all four have arrived, so a pool that ran fewer at once would not get
    // past this.
    std::latch together(4);
    std::atomic<int> met = 0;
    const ExecutorPtr pool = CreateThreadPoolExecutor(4);
    for (int i = 0; i < 4; ++i)
        pool->Post([&] { together.arrive_and_wait(), ++met; });
    pool->WaitForRunningTasks();
    EXPECT_EQ(met, 4);
}

/// How many of a batch of tasks, all held back together, the executor runs at once. A guard against waiting for ever
/// ends the count when no further task has started for a long while.
unsigned CountTasksRunAtOnce(const ExecutorPtr& inExecutor, unsigned inExpected)
{
    constexpr auto kGuard = std::chrono::seconds(30);
    std::mutex mutex;
    std::condition_variable changed;
    unsigned started = 0;
    bool released = false;
    // One task more than expected is posted, so that an executor which runs too many can be seen
    // to do so.
    for (unsigned i = 0; i <= inExpected; ++i)
        inExecutor->Post([&] {
            std::unique_lock lock(mutex);
            ++started;
            changed.notify_all();
            // Waiting gives the mutex up, which lets the next task in to count itself.
            changed.wait(lock, [&] { return released; });
        });
    unsigned atOnce = 0;
    {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, kGuard, [&] { return started >= inExpected; });
        atOnce = started;
        released = true;
        changed.notify_all();
    }
    // The tasks still use the mutex and the flag of this call, so it must not return before they
    // have ended.
    inExecutor->WaitForRunningTasks();
    return atOnce;
}

TEST(SharedExecutors, HaveAThreadPerCoreForRenderingAndReadingVideoAndFewerForTheRest)
{
    // With 8 cores the expected counts are 8, 4, 8 and 2; with a single core the lower bound of 1
    // applies to the halves and quarters.
    const unsigned cores = GetCoreCount();
    const std::tuple<const char*, const ExecutorPtr&, unsigned> executors[] = {
        {"normal priority", Korv::sNormalPriorityRenderQueue, cores},
        {"low priority", Korv::sLowPriorityRenderQueue, std::max(cores / 2, 1u)},
        {"video prefetch", Korv::sVideoSourcePrefetcherQueue, cores},
        {"still-image prefetch", Korv::sImageSourcePrefetcherQueue, std::max(cores / 4, 1u)},
    };
    for (const auto& [name, executor, expected] : executors)
        EXPECT_EQ(CountTasksRunAtOnce(executor, expected), expected) << name;
}

TEST_P(Executors, RunTasksOneAfterAnotherAndGoOnAfterAnException)
{
    const Testing::ReportLog log;
    std::vector<int> order;
    for (int i = 0; i < 200; ++i)
        mExecutor->Post([&, i] {
            // A task on a foreign thread records -1, which spoils either the first entry or the
            // sorting. Task 7 records itself before it throws, so all 200 entries are still due.
            order.push_back(mExecutor->IsCallingThreadOwn() ? i : -1);
            if (i == 7)
                throw std::runtime_error("seven");
        });
    mExecutor->WaitForRunningTasks();
    EXPECT_FALSE(mExecutor->IsCallingThreadOwn());
    EXPECT_TRUE(order.size() == 200 && order.front() == 0 && std::ranges::is_sorted(order));
    EXPECT_EQ(log.GetReports().at(0).mMessage, "seven");
}

TEST_P(Executors, HoldAPollingTaskBack)
{
    // Taken before posting, so the measured delay cannot come out shorter than the real one. If
    // the task did not run, ran would stay at the clock's epoch and fail the check.
    const auto posted = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point ran;
    mExecutor->Post([&] { ran = std::chrono::steady_clock::now(); }, kPostOption_Poll);
    mExecutor->WaitForRunningTasks();
    EXPECT_GE(ran - posted, std::chrono::milliseconds(kPostOption_Poll));
}

TEST_P(Executors, StopByDroppingRefusingAndWaiting)
{
    std::latch started(1), released(1);
    int finished = 0;
    mExecutor->Post([&] { started.count_down(), released.wait(), ++finished; });
    mExecutor->Post([&] { finished += 10; });
    // The first task must be running before the queue is dropped, or it would be dropped too. Only
    // its 1 may count: the dropped task would add 10 and the refused one 100.
    started.wait();
    mExecutor->DropQueuedTasks();
    mExecutor->StopAcceptingTasks();
    EXPECT_FALSE(mExecutor->Post([&] { finished += 100; }));
    released.count_down();
    mExecutor->WaitForRunningTasks();
    EXPECT_EQ(finished, 1);
}

TEST_P(Executors, CanBeWaitedForAndDestroyedByTheirOwnTask)
{
    std::promise<void> posted;
    const auto destroyed = std::make_shared<std::promise<bool>>();
    // The task holds back until Post has returned, because it destroys the executor that Post is
    // called on. It then waits for running tasks while being one itself, which must not block for
    // ever. The promise is shared, so it lives as long as the task needs it.
    mExecutor->Post([this, destroyed, mayGoOn = posted.get_future().share()] {
        mayGoOn.wait();
        mExecutor->WaitForRunningTasks();
        mExecutor.reset();
        destroyed->set_value(true);
    });
    posted.set_value();
    EXPECT_TRUE(destroyed->get_future().get());
}

INSTANTIATE_TEST_SUITE_P(Serial, Executors, testing::Bool());

} // namespace
} // namespace qelcore::threads
