#include "Queue/RenderFrameQueueImpl.h"

#include "KorvFoundation/Executors.h"
#include "Nilo/SharedVideoFrameCache.h"
#include "qelcore/Debug.h"
#include "qelcore/ProcessWide.h"

namespace Korv
{
namespace
{

using namespace qelcore::threads;

/// A queue is never destroyed under this lock: its destructor waits for threads that may be asking for the queue.
struct SharedQueue
{
    OLT::CriticalSection mLock;
    OLT::WeakReference mQueue;
};

RenderFrameQueueRef FindSharedQueue()
{
    auto& shared = qelcore::ProcessWide<SharedQueue>();
    const OLT::CriticalSectionLock lock(shared.mLock, "RenderFrameQueue::Find");
    return shared.mQueue.Lock<RenderFrameQueue>();
}

void StopExecutor(const ExecutorPtr& inExecutor)
{
    if (!inExecutor)
        return;
    inExecutor->DropQueuedTasks();
    inExecutor->StopAcceptingTasks();
    inExecutor->WaitForRunningTasks();
}

} // namespace

RenderFrameQueueRef GetSharedRenderFrameQueue()
{
    auto& shared = qelcore::ProcessWide<SharedQueue>();
    const OLT::CriticalSectionLock lock(shared.mLock, "RenderFrameQueue::Create");
    if (auto queue = shared.mQueue.Lock<RenderFrameQueue>())
        return queue;
    const auto queue = OLT::Create<RenderFrameQueueImpl>();
    shared.mQueue = queue->GetWeakReference();
    return queue;
}

RenderFrameQueueRef RenderFrameQueue::Create()
{
    return GetSharedRenderFrameQueue();
}

void RenderFrameQueue::Shutdown()
{
    try
    {
        static_cast<RenderFrameQueueImpl*>(this)->Stop();
    }
    catch (const std::exception&)
    {
        qelcore::debug::ReportCurrentException("RenderFrameQueue::Shutdown");
    }
}

RenderFrameQueue::~RenderFrameQueue() = default;

RenderFrameQueueImpl::RenderFrameQueueImpl()
    : mExecutor(CreateSubExecutor(CreateCPUBoundExecutor(), 1)), mNormalPriority{sNormalPriorityRenderQueue},
      mLowPriority{sLowPriorityRenderQueue}
{
    Nilo::SharedVideoFrameCache::SetNotificationFunction(&OnSharedFrameCacheNotification);
}

void RenderFrameQueueImpl::OnSharedFrameCacheNotification(const Guid&)
{
    // A waiting request keeps its queue alive, so without a queue there is nothing to look at.
    const RenderFrameQueueRef found = sShuttingDown ? nullptr : FindSharedQueue();
    if (auto* const queue = static_cast<RenderFrameQueueImpl*>(found.Get()))
    {
        ++queue->mCacheChanges;
        queue->SchedulePrefetchProcessing();
    }
}

void RenderFrameQueueImpl::AddRenderRequest(const RenderFrameRequest& inRequest)
{
    auto request = std::make_unique<QueuedRequest>(inRequest);
    if (request->GetSettings().mAcceleratedRenderer)
        request = OfferToAcceleratedRenderer(std::move(request));
    if (!request)
        return;

    if (sShuttingDown)
        FinishRequest(request->mRequest, {kRenderResultRenderFailed});
    else if (IsCallingThreadAWorker() && !inRequest.IsPrefetchOnly())
        Render(request->mRequest);
    else
        Stage(std::move(request));
}

bool RenderFrameQueueImpl::IsCallingThreadAWorker() const
{
    return std::ranges::any_of(
        std::initializer_list<const ExecutorPtr*>{&sNormalPriorityRenderQueue, &sLowPriorityRenderQueue, &mExecutor,
                                                  &sVideoSourcePrefetcherQueue, &sImageSourcePrefetcherQueue},
        [](const ExecutorPtr* inExecutor) { return *inExecutor && (*inExecutor)->IsCallingThreadOwn(); });
}

void RenderFrameQueueImpl::Stage(QueuedRequestPtr inRequest)
{
    mPendingRequests.Push(std::move(inRequest));
    const bool isPosted = SchedulePendingRequestProcessing();

    // Shutdown sets its flag and then drains. Either that drain came after the push, or the flag shows here. Without
    // a pending stage on its way, nothing would take what is staged.
    if (isPosted && !sShuttingDown)
        return;
    RequestList late;
    TakeStagedRequests(late);
    for (const QueuedRequestPtr& request : late)
        FinishRequest(request->mRequest, {sShuttingDown ? kRenderResultRenderFailed : kRenderResultOutOfMemory});
}

/// False when it ran out of memory, which leaves staged what it could not take.
bool RenderFrameQueueImpl::TakeStagedRequests(RequestList& outRequests) noexcept
{
    const OLT::CriticalSectionLock lock(mLock, "RenderFrameQueue::TakeStagedRequests");
    bool isAll = true;
    try
    {
        mPendingRequests.DrainInto(mDrainedRequests);
    }
    catch (const std::bad_alloc&)
    {
        isAll = false;
    }
    SortByPriority(mDrainedRequests);
    outRequests = std::exchange(mDrainedRequests, {});
    return isAll;
}

void RenderFrameQueueImpl::Stop()
{
    sShuttingDown = true;
    DropWaitingRequests();
    StopExecutor(sNormalPriorityRenderQueue);
    StopExecutor(sLowPriorityRenderQueue);
    StopExecutor(mExecutor);
}

void RenderFrameQueueImpl::DropWaitingRequests()
{
    // Declared before the locks, so that the requests are destroyed after them.
    RequestList staged, prefetching;
    TakeStagedRequests(staged);
    decltype(RenderLane::mRequests) normal, low;
    decltype(mAcceleratedRequests) accelerated;
    {
        const OLT::CriticalSectionLock lock(mLock, "RenderFrameQueue::Shutdown");
        prefetching.swap(mPrefetchRequests);
        normal.swap(mNormalPriority.mRequests);
        low.swap(mLowPriority.mRequests);
    }
    const OLT::CriticalSectionLock lock(mAcceleratedLock, "RenderFrameQueue::Shutdown2");
    accelerated.swap(mAcceleratedRequests);
}

/// False when the post threw, which only running out of memory makes it do: the caller then answers what the task
/// was for.
bool RenderFrameQueueImpl::PostOnce(PostedFlag& ioPosted, const ExecutorPtr& inExecutor, std::int32_t inOption,
                                    std::function<void()> inWork) noexcept
{
    if (!inExecutor || ioPosted.exchange(true))
        return true;
    try
    {
        // The flag is cleared before the work begins, so that whatever the work may miss posts another task.
        const auto task = [self = GetSelf(), &ioPosted, work = std::move(inWork)] {
            ioPosted.exchange(false);
            work();
        };
        if (!inExecutor->Post(task, inOption))
            ioPosted = false; // The executor has stopped: shutdown drops what waits.
        return true;
    }
    catch (...)
    {
        qelcore::debug::ReportCurrentException("RenderFrameQueue could not post a task");
    }
    ioPosted = false;
    return false;
}

} // namespace Korv
