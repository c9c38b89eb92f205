#pragma once

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>

namespace qelcore::threads
{

/// A post option is the number of milliseconds that the task is held back.
inline constexpr std::int32_t kPostOption_Now = 0;

/// For a task that posts itself again until something is ready: without the wait it would spin a core.
inline constexpr std::int32_t kPostOption_Poll = 5;

/// Runs tasks on worker threads, in the order in which they fall due. An exception that leaves a task is reported
/// and the thread goes on. Every operation, destruction included, is safe on the executor's own threads, and no task
/// is run or destroyed under the executor's lock.
class AsyncThreadedExecutor
{
public:
    using Task = boost::function<void()>;

    /// Runs the three stop operations.
    virtual ~AsyncThreadedExecutor() = default;

    /// Never runs the task inside the call. False when the executor has stopped accepting tasks.
    virtual bool Post(Task inTask, std::int32_t inOption = kPostOption_Now) = 0;
    virtual bool IsCallingThreadOwn() const = 0;

    virtual void DropQueuedTasks() = 0;
    virtual void StopAcceptingTasks() = 0;

    /// Waits until nothing is queued or running; on one of the executor's own threads, only for the other running
    /// tasks.
    virtual void WaitForRunningTasks() = 0;
};

using ExecutorPtr = boost::shared_ptr<AsyncThreadedExecutor>;

/// The cores that the process may run on.
unsigned GetCoreCount();

/// A pool that starts its threads as they are needed.
ExecutorPtr CreateThreadPoolExecutor(unsigned inMostThreads);

/// A pool of up to one thread per core.
ExecutorPtr CreateCPUBoundExecutor();

/// Borrows the parent's threads and runs at most the given number of its tasks at a time.
ExecutorPtr CreateSubExecutor(ExecutorPtr inParent, unsigned inMostTasks);

} // namespace qelcore::threads
