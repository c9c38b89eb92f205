#pragma once

#include <condition_variable>
#include <mutex>

namespace Testing
{

/// Holds threads until the test opens it, and lets the test wait until they have come.
class Gate
{
public:
    void Pass()
    {
        std::unique_lock lock(mMutex);
        ++mArrivals;
        mChanged.notify_all();
        mChanged.wait(lock, [this] { return mIsOpen; });
    }

    void WaitForArrivals(int inCount = 1)
    {
        std::unique_lock lock(mMutex);
        mChanged.wait(lock, [&] { return mArrivals >= inCount; });
    }

    void Open()
    {
        const std::lock_guard lock(mMutex);
        mIsOpen = true;
        mChanged.notify_all();
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    int mArrivals = 0;
    bool mIsOpen = false;
};

} // namespace Testing
