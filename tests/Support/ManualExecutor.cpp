#include "Support/ManualExecutor.h"

#include <boost/make_shared.hpp>

namespace Testing
{

bool ManualExecutor::Post(Task inTask, std::int32_t)
{
    const std::lock_guard lock(mMutex);
    mTasks.push_back(std::move(inTask));
    return true;
}

void ManualExecutor::DropQueuedTasks()
{
    std::deque<Task> dropped;
    const std::lock_guard lock(mMutex);
    dropped.swap(mTasks);
}

void ManualExecutor::RunAll()
{
    for (;;)
    {
        Task task;
        {
            const std::lock_guard lock(mMutex);
            if (mTasks.empty())
                return;
            task.swap(mTasks.front());
            mTasks.pop_front();
        }
        task();
    }
}

ManualExecutor& MakeManual(qelcore::threads::ExecutorPtr& ioExecutor)
{
    const auto manual = boost::make_shared<ManualExecutor>();
    ioExecutor = manual;
    return *manual;
}

} // namespace Testing
