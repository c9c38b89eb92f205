#pragma once

#include "Korv/Types.h"

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

#include <atomic>

namespace Korv
{

inline constexpr Result kPushPullWaitTimedOut = OLT::MakeResult(0x200F0002);

/// A flag that threads sleep on. Setting it wakes all of them, even when it is reset before they run, so each must
/// look for itself whether there is still something to take.
class PushPullSignal
{
public:
    static constexpr std::int32_t kWaitForever = -1;

    void Set();
    void Reset() { mFlag = false; }

    /// kResultOK, or kPushPullWaitTimedOut.
    Result Wait(std::int32_t inMilliseconds = kWaitForever);

private:
    std::atomic<bool> mFlag = false;
    boost::mutex mMutex;
    boost::condition_variable mCondition;
    std::uint32_t mGeneration = 0;
};

} // namespace Korv
