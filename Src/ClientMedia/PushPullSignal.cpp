/*
 * Lets threads sleep until a flag is set or the signal is closed. Every signal enters itself in a
 * shared registry, through which CloseAllPushPullSignals wakes the waiters of all of them and
 * WaitForPushPullWaiters follows how many threads are waiting.
 */
#include "ClientMedia/PushPullSignal.h"

#include "qelcore/ProcessWide.h"

#include <condition_variable>
#include <set>

namespace Korv
{
namespace
{

/// Its lock comes before the lock of any signal, and no wait is made under it.
struct SignalRegistry
{
    std::mutex mMutex;
    std::condition_variable mWaitersChanged;
    std::set<PushPullSignal*> mSignals;
    std::size_t mWaiters = 0;
};

SignalRegistry& GetRegistry()
{
    return qelcore::ProcessWide<SignalRegistry>();
}

/// Counts a thread as waiting while it lives.
class CountedWaiter
{
public:
    CountedWaiter() { Count(true); }
    ~CountedWaiter() { Count(false); }
    CountedWaiter(const CountedWaiter&) = delete;
    CountedWaiter& operator=(const CountedWaiter&) = delete;

private:
    static void Count(bool inBegins)
    {
        SignalRegistry& registry = GetRegistry();
        const std::lock_guard lock(registry.mMutex);
        inBegins ? ++registry.mWaiters : --registry.mWaiters;
        registry.mWaitersChanged.notify_all();
    }
};

} // namespace

PushPullSignal::PushPullSignal()
{
    SignalRegistry& registry = GetRegistry();
    const std::lock_guard lock(registry.mMutex);
    registry.mSignals.insert(this);
}

PushPullSignal::~PushPullSignal()
{
    SignalRegistry& registry = GetRegistry();
    const std::lock_guard lock(registry.mMutex);
    registry.mSignals.erase(this);
}

void PushPullSignal::Set()
{
    // With the flag already up no one needs waking: a new waiter returns at once, and the call
    // that raised it notifies those asleep.
    if (mFlag.exchange(true))
        return;
    const boost::lock_guard<boost::mutex> lock(mMutex);
    ++mGeneration;
    mCondition.notify_all();
}

void PushPullSignal::Close()
{
    // Set before the mutex is taken, so that a waiter either sees it or is already asleep when it is woken.
    mClosed = true;
    const boost::lock_guard<boost::mutex> lock(mMutex);
    ++mGeneration;
    mCondition.notify_all();
}

Result PushPullSignal::Wait(std::int32_t inMilliseconds)
{
    // Tested before the flag, so a closed signal fails even while it is set. Callers therefore
    // look once more for leftovers after a failure.
    if (mClosed)
        return kResultFail;
    if (mFlag)
        return kResultOK;
    // Declared before the lock because counting takes the registry's mutex, which must come before
    // mMutex. On return mMutex is released first, which keeps that order.
    const CountedWaiter counted;
    boost::unique_lock<boost::mutex> lock(mMutex);
    // The generation catches a Set that was reset before this thread woke: asleep since generation
    // 4, it finds 5 and returns although the flag is down.
    const auto wasSet = [this, generation = mGeneration] { return mFlag || mClosed || mGeneration != generation; };
    if (inMilliseconds == kWaitForever)
        mCondition.wait(lock, wasSet);
    else if (!mCondition.timed_wait(lock, boost::posix_time::milliseconds(inMilliseconds), wasSet))
        return kPushPullWaitTimedOut;
    return mClosed ? kResultFail : kResultOK;
}

void CloseAllPushPullSignals()
{
    SignalRegistry& registry = GetRegistry();
    // Held over the whole loop, so a signal being destroyed waits in its destructor until the loop
    // is done with it.
    const std::lock_guard lock(registry.mMutex);
    for (PushPullSignal* const signal : registry.mSignals)
        signal->Close();
}

void WaitForPushPullWaiters(std::size_t inCount)
{
    SignalRegistry& registry = GetRegistry();
    std::unique_lock lock(registry.mMutex);
    registry.mWaitersChanged.wait(lock, [&] { return registry.mWaiters >= inCount; });
}

} // namespace Korv
