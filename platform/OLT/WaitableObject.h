#pragma once

#include <condition_variable>
#include <mutex>

namespace OLT
{

/// A signal that ends one wait, whether it comes before the wait or during it. The waiter may destroy the object as
/// soon as its wait returns.
class WaitableObject
{
public:
    void Signal()
    {
        const std::lock_guard lock(mMutex);
        mSignalled = true;
        mCondition.notify_one();
    }

    void Wait()
    {
        std::unique_lock lock(mMutex);
        mCondition.wait(lock, [this] { return mSignalled; });
        mSignalled = false;
    }

private:
    std::mutex mMutex;
    std::condition_variable mCondition;
    bool mSignalled = false;
};

} // namespace OLT
