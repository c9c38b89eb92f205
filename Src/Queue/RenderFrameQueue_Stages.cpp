#include "Queue/RenderFrameQueueImpl.h"

#include "qelcore/Debug.h"

// Each stage takes a batch under the main lock, works on it without the lock, and files it under the lock again. A
// cancel that comes in between can only mark a request; the stage then answers it.

namespace Korv
{
namespace
{

using namespace qelcore::threads;

constexpr double kPrefetchTimeoutSeconds = 15.0;

/// What the step throws fails this request and no other.
void RunStep(void (*inStep)(QueuedRequest&), QueuedRequest& ioRequest) noexcept
{
    try
    {
        inStep(ioRequest);
    }
    catch (...)
    {
        ioRequest.mOutcome = RenderOutcome{CurrentExceptionToResult()};
    }
}

void Prepare(QueuedRequest& ioQueued)
{
    if (ioQueued.mRequest.GetKey().IsNull())
        ioQueued.mRequest.ComputeKey(true);
    ioQueued.mRequest.Prepare();
    ioQueued.mWaited.Start();
}

enum class PrefetchState
{
    Waiting,
    Complete,
    TimedOut
};

PrefetchState PollPrefetches(const RenderFrameRequest& inRequest, double inSecondsWaited)
{
    if (inRequest.ArePrefetchesComplete())
        return PrefetchState::Complete;
    if (inSecondsWaited <= kPrefetchTimeoutSeconds || inRequest.ContinueWaitingForPrefetch(inSecondsWaited))
        return PrefetchState::Waiting;

    // A prefetch also stops asking for more time when it has just finished.
    if (inRequest.ArePrefetchesComplete())
        return PrefetchState::Complete;

    static std::atomic<bool> sSilenced = false;
    qelcore::debug::BreakAfterAssertDialog(sSilenced, "prefetchCompleted || !prefetchTimeout",
                                           "We should pretty much never timeout on a prefetch request.\r\n");
    return PrefetchState::TimedOut;
}

void CheckPrefetches(QueuedRequest& ioQueued)
{
    const RenderFrameRequest& request = ioQueued.mRequest;
    const PrefetchState state = PollPrefetches(request, ioQueued.mWaited.GetElapsedSecondsSoFar());
    if (state == PrefetchState::Waiting)
        return;

    if (!request.IsPrefetchOnly())
        ioQueued.mReadyToRender = true;
    else if (state == PrefetchState::TimedOut)
        ioQueued.mOutcome = RenderOutcome{kRenderResultFail};
    else
    {
        RenderOutcome& outcome = ioQueued.mOutcome.emplace();
        outcome.mResult = request.GetPrefetchedFrame(outcome.mFrame);
    }
}

} // namespace

/// Of what filing left in a batch, a request that has neither ended nor been cancelled is dropped by the shutdown.
void RenderFrameQueueImpl::AnswerUnfiledRequests(RequestList inBatch) noexcept
{
    for (QueuedRequestPtr& request : inBatch)
        if (request->mOutcome)
            AnswerEndedRequest(std::move(request));
    std::erase(inBatch, nullptr);
    SortByPriority(inBatch);
    for (const QueuedRequestPtr& request : inBatch)
        if (request->mCancelled)
            NotifyCancelled(request->mRequest);
}

/// The answer to a prefetch may render the final frame, so it runs as a task of its own on a render executor, where
/// answers run side by side: a stage only schedules. A waiting caller is only woken, and a failed render request only
/// told, which takes no time.
void RenderFrameQueueImpl::AnswerEndedRequest(QueuedRequestPtr inRequest) noexcept
{
    const ExecutorPtr& executor = mNormalPriority.mExecutor ? mNormalPriority.mExecutor : mLowPriority.mExecutor;
    std::shared_ptr<QueuedRequest> request;
    if (executor && inRequest->mRequest.IsPrefetchOnly() && !inRequest->mRequest.HasWaitable())
    {
        try
        {
            request = std::move(inRequest);
            if (executor->Post([request] { FinishRequest(request->mRequest, *request->mOutcome); }, kPostOption_Now))
                return;
        }
        catch (...)
        {
            qelcore::debug::ReportCurrentException("RenderFrameQueue could not post an answer");
        }
    }
    QueuedRequest& answered = request ? *request : *inRequest;
    FinishRequest(answered.mRequest, *answered.mOutcome);
}

bool RenderFrameQueueImpl::SchedulePendingRequestProcessing() noexcept
{
    return PostOnce(mPendingProcessingPosted, mExecutor, kPostOption_Now, [this] { ProcessPendingRequests(); });
}

/// The polling that waiting requests keep posted looks at them also when this post fails.
void RenderFrameQueueImpl::SchedulePrefetchProcessing() noexcept
{
    PostOnce(mPrefetchProcessingPosted, mExecutor, kPostOption_Now, [this] { ProcessPrefetchRequests(); });
}

bool RenderFrameQueueImpl::SchedulePrefetchPolling() noexcept
{
    return PostOnce(mPrefetchPollingPosted, mExecutor, kPostOption_Poll, [this] { ProcessPrefetchRequests(); });
}

void RenderFrameQueueImpl::ProcessPendingRequests() noexcept
{
    Batch batch;
    bool isAllTaken;
    {
        const OLT::CriticalSectionLock lock(mLock, "RenderFrameQueue::ProcessPendingRequests1");
        mBatchesInHand.push_back(batch);
        isAllTaken = TakeStagedRequests(batch.mRequests);
    }

    // What is left staged waits for the next pass.
    if (!isAllTaken)
        SchedulePendingRequestProcessing();
    for (const QueuedRequestPtr& request : batch.mRequests)
        if (!sShuttingDown)
            RunStep(Prepare, *request);
    {
        const OLT::CriticalSectionLock lock(mLock, "RenderFrameQueue::ProcessPendingRequests2");
        FileBatch(batch);
    }
    AnswerUnfiledRequests(std::move(batch.mRequests));
    ProcessPrefetchRequests();
}

void RenderFrameQueueImpl::ProcessPrefetchRequests() noexcept
{
    const std::uint64_t cacheChanges = mCacheChanges;
    Batch batch;
    {
        const OLT::CriticalSectionLock lock(mLock, "RenderFrameQueue::ProcessPrefetchRequests1");
        mBatchesInHand.push_back(batch);
        batch.mRequests.swap(mPrefetchRequests);
    }
    for (const QueuedRequestPtr& request : batch.mRequests)
        RunStep(CheckPrefetches, *request);
    {
        const OLT::CriticalSectionLock lock(mLock, "RenderFrameQueue::ProcessPrefetchRequests2");
        FileBatch(batch);
        if (!mPrefetchRequests.empty())
        {
            // The pass that a frame's arrival set off did not see this batch, which would else wait for the next poll.
            if (mCacheChanges != cacheChanges)
                SchedulePrefetchProcessing();
            if (!SchedulePrefetchPolling())
                mArePrefetchRequestsUnserved = true;
        }
        ScheduleRenderWorkers();
    }
    AnswerUnfiledRequests(std::move(batch.mRequests));
    FailUnservedRequests();
}

/// Leaves in the batch what goes no further, and ends what it cannot file. The main lock is held.
void RenderFrameQueueImpl::FileBatch(Batch& ioBatch) noexcept
{
    mBatchesInHand.erase(mBatchesInHand.iterator_to(ioBatch));
    for (QueuedRequestPtr& request : ioBatch.mRequests)
    {
        if (request->mOutcome || request->mCancelled || sShuttingDown)
            continue;
        try
        {
            if (request->mReadyToRender)
                AddReadyRequest(std::move(request));
            else
                mPrefetchRequests.push_back(std::move(request));
        }
        catch (...)
        {
            // Both keep the request when they throw.
            request->mOutcome = RenderOutcome{CurrentExceptionToResult()};
        }
    }
    std::erase(ioBatch.mRequests, nullptr);
}

/// Requests that no task could be posted for would wait for ever, so they fail; one at a time, which takes no memory.
void RenderFrameQueueImpl::FailUnservedRequests() noexcept
{
    for (bool isAnyFailed = true; isAnyFailed;)
    {
        isAnyFailed = false;
        while (const QueuedRequestPtr request = TakeUnservedRequest())
        {
            FinishRequest(request->mRequest, {kRenderResultOutOfMemory});
            isAnyFailed = true;
        }

        // The failed requests may have held up others.
        if (isAnyFailed)
        {
            const OLT::CriticalSectionLock lock(mLock, "RenderFrameQueue::FailUnservedRequests");
            ScheduleRenderWorkers();
        }
    }
}

QueuedRequestPtr RenderFrameQueueImpl::TakeUnservedRequest() noexcept
{
    const OLT::CriticalSectionLock lock(mLock, "RenderFrameQueue::TakeUnservedRequest");
    QueuedRequestPtr taken;
    for (RenderLane* const lane : {&mNormalPriority, &mLowPriority})
        if (lane->mIsUnserved && !taken)
        {
            lane->mIsUnserved = !lane->mRequests.empty();
            if (lane->mIsUnserved)
            {
                taken = std::move(lane->mRequests.front());
                lane->mRequests.pop_front();
            }
        }
    if (mArePrefetchRequestsUnserved && !taken)
    {
        mArePrefetchRequestsUnserved = !mPrefetchRequests.empty();
        if (mArePrefetchRequestsUnserved)
        {
            taken = std::move(mPrefetchRequests.back());
            mPrefetchRequests.pop_back();
        }
    }
    return taken;
}

} // namespace Korv
