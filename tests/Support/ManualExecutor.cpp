/*
 * Lets a test decide when posted work runs, by queueing tasks until RunAll is called. One mutex
 * guards the queue, and tasks run outside it. The other half swaps such an executor into a shared
 * place and remembers what was there, and a test listener puts it back when the test ends.
 */
#include "Support/ManualExecutor.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <map>

namespace Testing
{
namespace
{

/// What the test's replacements took the place of.
class ExecutorRestorer final : public testing::EmptyTestEventListener
{
public:
    static ExecutorRestorer& Get()
    {
        static ExecutorRestorer* const sRestorer = [] {
            auto* const restorer = new ExecutorRestorer;
            testing::UnitTest::GetInstance()->listeners().Append(restorer); // which owns it from now on
            return restorer;
        }();
        return *sRestorer;
    }

    void Replace(qelcore::threads::ExecutorPtr& ioExecutor, qelcore::threads::ExecutorPtr inReplacement)
    {
        // try_emplace keeps the first entry for a place: if A is replaced by B and then B by C, A
        // is still what comes back.
        mOriginals.try_emplace(&ioExecutor, ioExecutor);
        ioExecutor = std::move(inReplacement);
    }

    void OnTestEnd(const testing::TestInfo&) override
    {
        for (auto& [place, original] : mOriginals)
            *place = std::move(original);
        mOriginals.clear();
    }

private:
    std::map<qelcore::threads::ExecutorPtr*, qelcore::threads::ExecutorPtr> mOriginals;
};

} // namespace

bool ManualExecutor::Post(Task inTask, std::int32_t)
{
    const std::lock_guard lock(mMutex);
    mTasks.push_back(std::move(inTask));
    mPosted.notify_all();
    return true;
}

void ManualExecutor::WaitForTasks(std::size_t inCount)
{
    std::unique_lock lock(mMutex);
    mPosted.wait(lock, [&] { return mTasks.size() >= inCount; });
}

void ManualExecutor::DropQueuedTasks()
{
    // Declared before the lock, so the dropped tasks are destroyed after the mutex is released,
    // and a destructor that posts cannot deadlock.
    std::deque<Task> dropped;
    const std::lock_guard lock(mMutex);
    dropped.swap(mTasks);
}

std::size_t ManualExecutor::RunAll()
{
    for (std::size_t ran = 0;; ++ran)
    {
        Task task;
        {
            const std::lock_guard lock(mMutex);
            if (mTasks.empty())
                return ran;
            // The task leaves the queue before it runs, so it may post or call RunAll itself. With
            // two tasks queued, if the first calls RunAll, that inner call runs the second and
            // returns 1, and the outer call returns 1 as well.
            task.swap(mTasks.front());
            mTasks.pop_front();
        }
        task();
    }
}

// The reference stays good while something holds the executor; the shared place does so until it
// is replaced again or the test ends.
ManualExecutor& MakeManual(qelcore::threads::ExecutorPtr& ioExecutor)
{
    const auto manual = boost::make_shared<ManualExecutor>();
    ReplaceUntilTheTestEnds(ioExecutor, manual);
    return *manual;
}

void ReplaceUntilTheTestEnds(qelcore::threads::ExecutorPtr& ioExecutor, qelcore::threads::ExecutorPtr inReplacement)
{
    ExecutorRestorer::Get().Replace(ioExecutor, std::move(inReplacement));
}

} // namespace Testing
