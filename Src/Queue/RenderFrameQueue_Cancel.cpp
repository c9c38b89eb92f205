#include "Queue/RenderFrameQueueImpl.h"

#include <limits>

namespace Korv
{

/// Gathers the requests that one cancel is for, from wherever they wait.
class RenderFrameQueueImpl::RequestSelection
{
public:
    using Test = std::function<bool(const RenderRequestSettings&)>;

    /// The labels name the cancel in the diagnostics of the two locks that it takes.
    struct LockLabels
    {
        const char* mAccelerated;
        const char* mMain;
    };

    RequestSelection(Test inTest, std::size_t inLimit, LockLabels inLabels)
        : mTest(std::move(inTest)), mLeft(inLimit), mLabels(inLabels)
    {
    }

    const LockLabels& GetLockLabels() const { return mLabels; }

    void TakeIfSelected(QueuedRequestPtr& ioRequest)
    {
        if (Select(*ioRequest))
            mTaken.push_back(std::move(ioRequest));
    }

    /// What it took leaves no gap, also when it runs out of memory.
    template <class Requests>
    void TakeFrom(Requests& ioRequests)
    {
        const auto closeGaps = [&] { std::erase_if(ioRequests, [](const auto& inEntry) { return !Held(inEntry); }); };
        try
        {
            for (auto& entry : ioRequests)
                TakeIfSelected(Held(entry));
        }
        catch (...)
        {
            closeGaps();
            throw;
        }
        closeGaps();
    }

    void MarkIn(const RequestList& inBatch)
    {
        for (const QueuedRequestPtr& request : inBatch)
            if (!request->mCancelled && Select(*request))
                request->mCancelled = true;
    }

    void AnswerTaken()
    {
        SortByPriority(mTaken);
        for (const QueuedRequestPtr& request : mTaken)
            NotifyCancelled(request->mRequest);
    }

private:
    /// The request of a list's entry or of a map's.
    static auto& Held(auto& ioEntry)
    {
        if constexpr (requires { ioEntry.second; })
            return ioEntry.second;
        else
            return ioEntry;
    }

    bool Select(const QueuedRequest& inRequest)
    {
        if (mLeft == 0 || !mTest(inRequest.GetSettings()))
            return false;
        --mLeft;
        return true;
    }

    const Test mTest;
    std::size_t mLeft;
    const LockLabels mLabels;
    RequestList mTaken;
};

void RenderFrameQueueImpl::CancelOne(std::uint32_t inRequestID)
{
    RequestSelection selection([=](const auto& inSettings) { return inSettings.mRequestID == inRequestID; }, 1,
                               {"RenderFrameQueue::CancelOne - Accelerated", "RenderFrameQueue::CancelOne"});
    Cancel(selection);
}

void RenderFrameQueueImpl::CancelCallersRequests(const void* inCaller)
{
    RequestSelection selection(
        [=](const auto& inSettings) { return inSettings.mCaller == inCaller; }, std::numeric_limits<std::size_t>::max(),
        {"RenderFrameQueue::CancelCallersRequests - Accelerated", "RenderFrameQueue::CancelCallersRequests"});
    Cancel(selection);
}

/// A cancel that runs out of memory still answers what it has taken, and then throws.
void RenderFrameQueueImpl::Cancel(RequestSelection& ioSelection)
{
    try
    {
        TakeSelected(ioSelection);
    }
    catch (...)
    {
        ioSelection.AnswerTaken();
        FailUnservedRequests();
        throw;
    }
    ioSelection.AnswerTaken();
    FailUnservedRequests();
}

void RenderFrameQueueImpl::TakeSelected(RequestSelection& ioSelection)
{
    {
        const OLT::CriticalSectionLock lock(mAcceleratedLock, ioSelection.GetLockLabels().mAccelerated);
        ioSelection.TakeFrom(mAcceleratedRequests);
    }
    {
        const OLT::CriticalSectionLock lock(mLock, ioSelection.GetLockLabels().mMain);

        // The rest stay drained: whoever staged them schedules the stage that takes them.
        mPendingRequests.DrainInto(mDrainedRequests);
        SortByPriority(mDrainedRequests);
        ioSelection.TakeFrom(mDrainedRequests);

        for (const Batch& batch : mBatchesInHand)
            ioSelection.MarkIn(batch.mRequests);
        ioSelection.TakeFrom(mNormalPriority.mRequests);
        ioSelection.TakeFrom(mLowPriority.mRequests);
        ioSelection.TakeFrom(mPrefetchRequests);

        // A cancelled request may have held up those behind it.
        ScheduleRenderWorkers();
    }
}

} // namespace Korv
