#include "Frames/RenderHelpers.h"

#include "KorvFoundation/Executors.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>

namespace Korv
{
namespace
{

using qelcore::threads::ExecutorPtr;

/// Lets helpers in until the caller is done, and has the caller wait for those that came in.
class HelperDoor
{
public:
    bool Enter()
    {
        const std::lock_guard lock(mMutex);
        mInside += mIsOpen ? 1 : 0;
        return mIsOpen;
    }

    void Leave(std::exception_ptr inError)
    {
        const std::lock_guard lock(mMutex);
        if (inError && !mError)
            mError = inError;
        if (--mInside == 0)
            mAllLeft.notify_all();
    }

    /// The first error of a helper, once every helper inside has left.
    std::exception_ptr CloseAndWait()
    {
        std::unique_lock lock(mMutex);
        mIsOpen = false;
        mAllLeft.wait(lock, [this] { return mInside == 0; });
        return mError;
    }

private:
    std::mutex mMutex;
    std::condition_variable mAllLeft;
    unsigned mInside = 0;
    bool mIsOpen = true;
    std::exception_ptr mError;
};

std::exception_ptr CallCatching(const std::function<void()>& inWork)
{
    try
    {
        inWork();
        return nullptr;
    }
    catch (...)
    {
        return std::current_exception();
    }
}

void Help(HelperDoor& ioDoor, const std::function<void()>& inWork)
{
    if (ioDoor.Enter())
        ioDoor.Leave(CallCatching(inWork));
}

} // namespace

void RunWithHelpers(const ExecutorPtr& inExecutor, unsigned inMostHelpers, const std::function<void()>& inWork)
{
    const unsigned helpers = inExecutor ? std::min(inMostHelpers, qelcore::threads::GetCoreCount() - 1) : 0;
    const auto door = std::make_shared<HelperDoor>();
    // The work is reached only by a helper that entered, and the door stays shut to the rest until they leave.
    for (unsigned i = 0; i < helpers; ++i)
        if (!inExecutor->Post([door, &inWork] { Help(*door, inWork); }))
            break;

    const std::exception_ptr error = CallCatching(inWork);
    const std::exception_ptr helperError = door->CloseAndWait();
    if (error || helperError)
        std::rethrow_exception(error ? error : helperError);
}

Zeph_Helpers GetRenderHelpers()
{
    for (const ExecutorPtr& executor : {sNormalPriorityRenderQueue, sLowPriorityRenderQueue})
        if (executor && executor->IsCallingThreadOwn())
            return [executor](unsigned inMostHelpers, const std::function<void()>& inWork) {
                RunWithHelpers(executor, inMostHelpers, inWork);
            };
    return {};
}

} // namespace Korv
