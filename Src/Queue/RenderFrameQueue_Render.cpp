#include "Queue/RenderFrameQueueImpl.h"

#include "Frames/FrameExit.h"
#include "Nilo/SharedVideoFrameCache.h"

namespace Korv
{
namespace
{

using Nilo::SharedVideoFrameCache;

bool IsInStillRange(RenderFrameRequest& ioRequest)
{
    const auto stills = OLT::Query<Tavi::IRenderableExtendedStillInfo>(ioRequest.GetCutlist(true));
    TimeRange range;
    return stills && Succeeded(stills->GetStillRangeAtTime(ioRequest.GetSettings().mTime, range)) &&
           range.mStart != range.mEnd;
}

bool ShouldCacheFrameOf(RenderFrameRequest& ioRequest)
{
    const RenderRequestSettings& settings = ioRequest.GetSettings();
    if (settings.mSkipCacheInsert)
        return false;
    return settings.mCacheFlags.Has(kCacheFlag_RenderedFrames) ||
           (settings.mCacheFlags.Has(kCacheFlag_RenderedStills) && IsInStillRange(ioRequest));
}

std::uint32_t GetCachePriority(RenderPriority inPriority)
{
    return inPriority >= kRenderPriorityCacheThreshold ? Nilo::kCachePriority_Normal : Nilo::kCachePriority_Low;
}

RenderOutcome RenderAndCache(RenderFrameRequest& ioRequest)
{
    StopWatch watch;
    watch.Start();
    const VideoFrameRef frame = ioRequest.RenderSegment(ioRequest.GetOutputPixelFormat());
    if (!frame)
        return {kRenderResultRenderFailed};
    // Made here, where the render's helpers share the making, and before a frame that cannot be made is cached.
    if (const Result made = MakeReadyToLeave(frame); Failed(made))
        return {made};
    watch.Stop();

    const auto milliseconds = static_cast<std::int32_t>(watch.GetElapsedMilliseconds());
    frame->SetRenderMilliseconds(milliseconds);
    if (ShouldCacheFrameOf(ioRequest))
        SharedVideoFrameCache::InsertIntoCache(frame, ioRequest.GetKey(),
                                               GetCachePriority(ioRequest.GetSettings().mPriority));
    return {kRenderResultSuccess, frame, milliseconds};
}

} // namespace

RenderOutcome RenderFrameQueueImpl::ProduceFrame(RenderFrameRequest& ioRequest, bool inSkippedStages) noexcept
{
    if (sShuttingDown)
        return {kRenderResultRenderFailed};
    try
    {
        if (inSkippedStages && ioRequest.GetKey().IsNull())
            ioRequest.ComputeKey(true);
        if (const VideoFrameRef cached = SharedVideoFrameCache::RetrieveFromCache(ioRequest.GetKey()))
            return {kRenderResultSuccess, cached};
        return RenderAndCache(ioRequest);
    }
    catch (...)
    {
        return {CurrentExceptionToResult()};
    }
}

/// Requests in flight or parked under the same key are left to the worker that took them.
Result RenderFrameQueueImpl::Render(RenderFrameRequest& ioRequest)
{
    const RenderOutcome outcome = ProduceFrame(ioRequest, true);
    FinishRequest(ioRequest, outcome);
    return outcome.mResult;
}

/// The main lock is held, here and in the next two.
void RenderFrameQueueImpl::AddReadyRequest(QueuedRequestPtr&& inRequest)
{
    const bool isNormal = inRequest->GetSettings().mPriority >= kRenderPriorityNormal;
    auto& requests = (isNormal ? mNormalPriority : mLowPriority).mRequests;
    const auto place = std::ranges::upper_bound(requests, inRequest, HasHigherPriority);
    requests.insert(place, std::move(inRequest));
}

/// Nothing overtakes a request that does not fit, or small ones could starve it.
bool RenderFrameQueueImpl::CanStartNextRequest(const RenderLane& inLane) const
{
    const bool mustYield = &inLane == &mLowPriority && !mNormalPriority.mRequests.empty();
    return !mustYield && !inLane.mRequests.empty() && GetRequestCost(inLane.mRequests.front()->mRequest) <= mFreeMemory;
}

/// One worker at a time is posted, and posts the next as it takes its request.
void RenderFrameQueueImpl::ScheduleRenderWorkers() noexcept
{
    for (RenderLane* const lane : {&mNormalPriority, &mLowPriority})
        if (CanStartNextRequest(*lane) &&
            !PostOnce(lane->mWorkerPosted, lane->mExecutor, qelcore::threads::kPostOption_Now,
                      [this, lane] { RenderWorker(*lane); }))
            lane->mIsUnserved = true;
}

void RenderFrameQueueImpl::RenderWorker(RenderLane& ioLane)
{
    // Something more urgent may have been staged since this worker was posted.
    ProcessPendingRequests();
    if (const QueuedRequestPtr request = GetNextRequestAndAccountForMemory(ioLane))
    {
        if (request->mOutcome)
            FinishRequest(request->mRequest, *request->mOutcome);
        else
            RenderAndAnswerDuplicates(request->mRequest);
        mFreeMemory += request->mReservedCost;
    }

    // This ends in scheduling the workers that the units given back have made room for.
    ProcessPendingRequests();
}

QueuedRequestPtr RenderFrameQueueImpl::GetNextRequestAndAccountForMemory(RenderLane& ioLane)
{
    QueuedRequestPtr taken;
    const OLT::CriticalSectionLock lock(mLock, "RenderFrameQueue::GetNextRequestAndAccountForMemory");
    while (!taken && CanStartNextRequest(ioLane))
    {
        QueuedRequestPtr& first = ioLane.mRequests.front();
        bool isParked = false;
        try
        {
            isParked = ParkIfRedundant(first);
        }
        catch (...)
        {
            // Neither noted as in flight nor parked, it ends without a render.
            first->mOutcome = RenderOutcome{CurrentExceptionToResult()};
        }
        if (!isParked)
        {
            first->mReservedCost = GetRequestCost(first->mRequest);
            mFreeMemory -= first->mReservedCost;
            taken = std::move(first);
        }
        ioLane.mRequests.pop_front();
    }
    ScheduleRenderWorkers();
    return taken;
}

/// Takes the request when its frame is being rendered already, and otherwise notes that it now is.
bool RenderFrameQueueImpl::ParkIfRedundant(QueuedRequestPtr& ioRequest)
{
    const OLT::CriticalSectionLock lock(mRedundantRequestLock,
                                        "RenderFrameQueue::GetNextRequestAndAccountForMemory RedundantRequestLock");
    const auto [entry, isFirst] = mRedundantRequests.try_emplace(ioRequest->mRequest.GetKey());
    if (!isFirst)
        entry->second.push_back(std::move(ioRequest));
    return !isFirst;
}

RequestList RenderFrameQueueImpl::TakeParkedRequests(const Guid& inKey)
{
    const OLT::CriticalSectionLock lock(mRedundantRequestLock, "RenderFrameQueue::Render RedundantRequestLock");
    return std::move(mRedundantRequests.extract(inKey).mapped());
}

void RenderFrameQueueImpl::RenderAndAnswerDuplicates(RenderFrameRequest& ioRequest)
{
    const RenderOutcome outcome = ProduceFrame(ioRequest, false);
    RequestList duplicates = TakeParkedRequests(ioRequest.GetKey());
    if (outcome.mFrame && !duplicates.empty())
        outcome.mFrame->MarkShared();

    FinishRequest(ioRequest, outcome);
    SortByPriority(duplicates);
    for (const QueuedRequestPtr& duplicate : duplicates)
        FinishRequest(duplicate->mRequest, outcome);
}

} // namespace Korv
