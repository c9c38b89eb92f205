#include "qelcore/Executor.h"

#include "System/Processors.h"
#include "qelcore/Debug.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace qelcore::threads
{
namespace
{

using Clock = std::chrono::steady_clock;
using Lock = std::unique_lock<std::mutex>;
using Task = AsyncThreadedExecutor::Task;

/// The tasks of one executor. The threads that serve it share it, so it outlives an executor that one of its own
/// tasks destroys.
class TaskQueue
{
public:
    std::mutex mMutex;
    std::condition_variable mWorkChanged;
    std::condition_variable mTaskEnded;
    std::multimap<Clock::time_point, Task> mTasks;
    unsigned mRunning = 0;
    unsigned mWaitingInside = 0; ///< Running tasks that wait for the others to end.
    unsigned mVisits = 0;        ///< Of a sub-executor: the threads that it has asked of its parent or holds.
    bool mAccepting = true;

    bool IsServedByCallingThread() const
    {
        for (const Scope* scope = tInnermost; scope; scope = scope->mOuter)
            if (scope->mQueue == this)
                return true;
        return false;
    }

    void Add(Task& ioTask, std::int32_t inDelay)
    {
        mTasks.emplace(Clock::now() + std::chrono::milliseconds(inDelay), Task())->second.swap(ioTask);
    }

    bool HasDueTask() const { return !mTasks.empty() && mTasks.begin()->first <= Clock::now(); }

    /// Returns early when the tasks change.
    void WaitUntilFirstTaskIsDue(Lock& ioLock)
    {
        mWorkChanged.wait_until(ioLock, Clock::time_point(mTasks.begin()->first));
    }

    /// Gives up the lock while the task runs and while what it holds is released.
    void RunFirstTask(Lock& ioLock)
    {
        auto entry = mTasks.extract(mTasks.begin());
        ++mRunning;
        ioLock.unlock();
        const Scope scope{this, tInnermost};
        tInnermost = &scope;
        try
        {
            entry.mapped()();
        }
        catch (...)
        {
            debug::ReportCurrentException("An exception left a task");
        }
        entry = {};
        tInnermost = scope.mOuter;
        ioLock.lock();
        --mRunning;
        mTaskEnded.notify_all();
    }

private:
    /// The tasks that a thread is inside of: a sub-executor's task runs within one of its parent's.
    struct Scope
    {
        const TaskQueue* mQueue;
        const Scope* mOuter;
    };

    static inline thread_local const Scope* tInnermost = nullptr;
};

class QueueingExecutor : public AsyncThreadedExecutor
{
public:
    bool IsCallingThreadOwn() const final { return mQueue->IsServedByCallingThread(); }

    void DropQueuedTasks() final
    {
        decltype(TaskQueue::mTasks) dropped;
        const Lock lock(mQueue->mMutex);
        dropped.swap(mQueue->mTasks);
        mQueue->mWorkChanged.notify_all();
        mQueue->mTaskEnded.notify_all();
    }

    void StopAcceptingTasks() final
    {
        const Lock lock(mQueue->mMutex);
        mQueue->mAccepting = false;
        mQueue->mWorkChanged.notify_all();
    }

    void WaitForRunningTasks() final
    {
        TaskQueue& queue = *mQueue;
        Lock lock(queue.mMutex);
        if (!IsCallingThreadOwn())
        {
            queue.mTaskEnded.wait(lock, [&] { return queue.mRunning == 0 && queue.mTasks.empty(); });
            return;
        }
        ++queue.mWaitingInside;
        queue.mTaskEnded.wait(lock, [&] { return queue.mRunning == queue.mWaitingInside; });
        --queue.mWaitingInside;
    }

protected:
    void Stop()
    {
        StopAcceptingTasks();
        DropQueuedTasks();
        WaitForRunningTasks();
    }

    const std::shared_ptr<TaskQueue> mQueue = std::make_shared<TaskQueue>();
};

class ThreadPoolExecutor final : public QueueingExecutor
{
public:
    explicit ThreadPoolExecutor(unsigned inMostThreads) : mMostThreads(std::max(inMostThreads, 1u)) {}

    ~ThreadPoolExecutor() override
    {
        Stop();
        for (std::thread& thread : mThreads)
        {
            if (thread.get_id() == std::this_thread::get_id())
                thread.detach();
            else
                thread.join();
        }
    }

    bool Post(Task inTask, std::int32_t inOption) override
    {
        const Lock lock(mQueue->mMutex);
        if (!mQueue->mAccepting)
            return false;
        if (mThreads.size() < mMostThreads && mThreads.size() <= mQueue->mRunning + mQueue->mTasks.size())
            mThreads.emplace_back([queue = mQueue] { Serve(*queue); });
        mQueue->Add(inTask, inOption);
        mQueue->mWorkChanged.notify_one();
        return true;
    }

private:
    static void Serve(TaskQueue& ioQueue)
    {
        Lock lock(ioQueue.mMutex);
        while (ioQueue.mAccepting || !ioQueue.mTasks.empty())
        {
            if (ioQueue.HasDueTask())
            {
                // This thread may have been the one that watched the clock for a later task.
                if (ioQueue.mTasks.size() > 1)
                    ioQueue.mWorkChanged.notify_one();
                ioQueue.RunFirstTask(lock);
            }
            else if (ioQueue.mTasks.empty())
                ioQueue.mWorkChanged.wait(lock);
            else
                ioQueue.WaitUntilFirstTaskIsDue(lock);
        }
    }

    const unsigned mMostThreads;
    std::vector<std::thread> mThreads; ///< Guarded by the queue's mutex.
};

/// Keeps a thread of its parent for as long as it has tasks, even ones that are not yet due: a task that posts itself
/// again to poll then wakes one thread once each time.
class SubExecutor final : public QueueingExecutor
{
public:
    SubExecutor(ExecutorPtr inParent, unsigned inMostTasks) : mParent(std::move(inParent)), mMostTasks(inMostTasks) {}
    ~SubExecutor() override { Stop(); }

    bool Post(Task inTask, std::int32_t inOption) override
    {
        // Once the task is queued it may run, and release the last reference to this executor.
        const auto queue = mQueue;
        Lock lock(queue->mMutex);
        if (!queue->mAccepting)
            return false;
        if (queue->mVisits < mMostTasks)
        {
            if (!mParent->Post([queue] { Visit(*queue); }))
                return false;
            ++queue->mVisits;
        }
        queue->Add(inTask, inOption);
        queue->mWorkChanged.notify_one();
        return true;
    }

private:
    static void Visit(TaskQueue& ioQueue)
    {
        Lock lock(ioQueue.mMutex);
        while (!ioQueue.mTasks.empty())
        {
            if (ioQueue.HasDueTask())
                ioQueue.RunFirstTask(lock);
            else
                ioQueue.WaitUntilFirstTaskIsDue(lock);
        }
        --ioQueue.mVisits;
    }

    const ExecutorPtr mParent;
    const unsigned mMostTasks;
};

} // namespace

unsigned GetCoreCount()
{
    return System::GetUsableCoreCount();
}

ExecutorPtr CreateThreadPoolExecutor(unsigned inMostThreads)
{
    return boost::make_shared<ThreadPoolExecutor>(inMostThreads);
}

ExecutorPtr CreateCPUBoundExecutor()
{
    return CreateThreadPoolExecutor(GetCoreCount());
}

ExecutorPtr CreateSubExecutor(ExecutorPtr inParent, unsigned inMostTasks)
{
    return boost::make_shared<SubExecutor>(std::move(inParent), inMostTasks);
}

} // namespace qelcore::threads
