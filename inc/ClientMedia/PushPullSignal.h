#pragma once

#include "Korv/Types.h"

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

#include <atomic>

namespace Korv
{

inline constexpr Result kPushPullWaitTimedOut = OLT::MakeResult(0x200F0002);

/// A flag that threads sleep on. Setting it wakes all of them, even when it is reset before they run, so each must
/// look for itself whether there is still something to take. Every signal that exists can be closed at once, so that
/// the library's shutdown leaves no reader waiting for a client that will push nothing more.
class PushPullSignal
{
public:
    static constexpr std::int32_t kWaitForever = -1;

    PushPullSignal();
    ~PushPullSignal();
    PushPullSignal(const PushPullSignal&) = delete;
    PushPullSignal& operator=(const PushPullSignal&) = delete;

    void Set();
    void Reset() { mFlag = false; }

    /// For good: every wait, under way or to come, ends at once with kResultFail.
    void Close();
    bool IsClosed() const { return mClosed; }

    /// kResultOK, kPushPullWaitTimedOut, or kResultFail once the signal is closed.
    Result Wait(std::int32_t inMilliseconds = kWaitForever);

private:
    std::atomic<bool> mFlag = false;
    std::atomic<bool> mClosed = false;
    boost::mutex mMutex;
    boost::condition_variable mCondition;
    std::uint32_t mGeneration = 0;
};

/// Closes every push/pull signal that exists now. The library's shutdown calls it.
void CloseAllPushPullSignals();

/// Returns once at least so many threads wait on push/pull signals, for whoever must know that readers have stopped.
void WaitForPushPullWaiters(std::size_t inCount);

} // namespace Korv
