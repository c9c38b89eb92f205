#include "ClientMedia/PushPullSignal.h"

namespace Korv
{

void PushPullSignal::Set()
{
    if (mFlag.exchange(true))
        return;
    const boost::lock_guard<boost::mutex> lock(mMutex);
    ++mGeneration;
    mCondition.notify_all();
}

Result PushPullSignal::Wait(std::int32_t inMilliseconds)
{
    if (mFlag)
        return kResultOK;
    boost::unique_lock<boost::mutex> lock(mMutex);
    const auto wasSet = [this, generation = mGeneration] { return mFlag || mGeneration != generation; };
    if (inMilliseconds == kWaitForever)
        mCondition.wait(lock, wasSet);
    else if (!mCondition.timed_wait(lock, boost::posix_time::milliseconds(inMilliseconds), wasSet))
        return kPushPullWaitTimedOut;
    return kResultOK;
}

} // namespace Korv
