#pragma once

#include "qelcore/Executor.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace Testing
{

/// Runs its tasks only when told to, on the test's thread. A task may tell it to, and so stands for a render that is
/// still in flight while others start.
class ManualExecutor final : public qelcore::threads::AsyncThreadedExecutor
{
public:
    bool Post(Task inTask, std::int32_t) override;
    bool IsCallingThreadOwn() const override { return false; }
    void DropQueuedTasks() override;
    void StopAcceptingTasks() override {}
    void WaitForRunningTasks() override {}

    /// Also what the tasks post meanwhile. Returns how many ran.
    std::size_t RunAll();

    /// Returns once at least so many tasks wait to be run.
    void WaitForTasks(std::size_t inCount);

private:
    std::mutex mMutex;
    std::condition_variable mPosted;
    std::deque<Task> mTasks;
};

/// Puts a new one in the place of one of the shared executors, until the test ends.
ManualExecutor& MakeManual(qelcore::threads::ExecutorPtr& ioExecutor);

/// Puts another executor, or none, in the place of one of the shared executors. When the test has ended, after its
/// fixture, each place gets back what it held before the test's first replacement of it.
void ReplaceUntilTheTestEnds(qelcore::threads::ExecutorPtr& ioExecutor, qelcore::threads::ExecutorPtr inReplacement);

} // namespace Testing
