#pragma once

#include "OLT/CriticalSection.h"
#include "Queue/MemoryBudget.h"
#include "Queue/PendingRequestStore.h"
#include "Queue/SharedRenderFrameQueue.h"
#include "qelcore/Executor.h"

#include <boost/intrusive/list.hpp>

#include <deque>
#include <map>

namespace Korv
{

/// A request's way: staged, prepared, waiting for its prefetches, ready, then in flight or parked behind a render of
/// the same frame, and answered. An accelerated request waits for its renderer instead.
///
/// The main lock comes before the staging buffer's and before the duplicates' lock; the accelerated lock is held with
/// no other. No foreign code runs under any of them. Every posted task holds the queue, which may therefore be
/// destroyed on one of its own threads.
///
/// Running out of memory loses no request: what a stage takes is in hand, where a cancel finds it, before anything that
/// can fail; a request that cannot be filed ends as failed; and requests that a task was posted for fail when the post
/// does.
class RenderFrameQueueImpl final : public OLT::WeakComponent<RenderFrameQueueImpl, RenderFrameQueue>
{
public:
    RenderFrameQueueImpl();

    /// The weak reference is only for finding the one queue again.
    bool Withholds(const Guid& inID) const { return inID == OLT::GetInterfaceID<OLT::IWeakReferenceCapable>(); }

    void AddRenderRequest(const RenderFrameRequest& inRequest) override;
    void CancelOne(std::uint32_t inRequestID) override;
    void CancelCallersRequests(const void* inCaller) override;
    Result Render(RenderFrameRequest& ioRequest) override;

    void OnRenderComplete(std::uint64_t, std::uint32_t inRequestID, TickTime, VideoFrameRef inFrame,
                          std::int32_t inRenderMilliseconds) override;
    void OnRenderCancelled(std::uint64_t, std::uint32_t inRequestID, TickTime) override;
    void OnRenderError(std::uint64_t, std::uint32_t inRequestID, TickTime, Result inResult) override;

    void Stop();
    int GetFreeMemoryUnits() const { return mFreeMemory; }

    /// Returns once the queue's own thread has nothing queued or running, which it may never have while prefetches
    /// are awaited.
    void WaitForOwnThread() const { mExecutor->WaitForRunningTasks(); }

private:
    /// Set from a task's post until it starts, so that at most one of its kind is outstanding.
    using PostedFlag = std::atomic<bool>;

    /// The ready requests of one render executor, the highest priority first and equal ones in order of arrival.
    struct RenderLane
    {
        const qelcore::threads::ExecutorPtr& mExecutor;
        std::deque<QueuedRequestPtr> mRequests{};
        PostedFlag mWorkerPosted = false;
        bool mIsUnserved = false; ///< A worker could not be posted for the requests.
    };

    /// What a stage works on outside the lock. Listing it takes no memory.
    struct Batch : boost::intrusive::list_base_hook<>
    {
        RequestList mRequests;
    };

    class RequestSelection;

    static void OnSharedFrameCacheNotification(const Guid& inKey);
    bool IsCallingThreadAWorker() const;
    void Stage(QueuedRequestPtr inRequest);
    bool TakeStagedRequests(RequestList& outRequests) noexcept;
    void DropWaitingRequests();
    bool PostOnce(PostedFlag& ioPosted, const qelcore::threads::ExecutorPtr& inExecutor, std::int32_t inOption,
                  std::function<void()> inWork) noexcept;

    // RenderFrameQueue_Stages.cpp
    bool SchedulePendingRequestProcessing() noexcept;
    void SchedulePrefetchProcessing() noexcept;
    bool SchedulePrefetchPolling() noexcept;
    void ProcessPendingRequests() noexcept;
    void ProcessPrefetchRequests() noexcept;
    void FileBatch(Batch& ioBatch) noexcept;
    void AnswerUnfiledRequests(RequestList inBatch) noexcept;
    void AnswerEndedRequest(QueuedRequestPtr inRequest) noexcept;
    void FailUnservedRequests() noexcept;
    QueuedRequestPtr TakeUnservedRequest() noexcept;

    // RenderFrameQueue_Render.cpp
    void AddReadyRequest(QueuedRequestPtr&& inRequest);
    bool CanStartNextRequest(const RenderLane& inLane) const;
    void ScheduleRenderWorkers() noexcept;
    void RenderWorker(RenderLane& ioLane);
    QueuedRequestPtr GetNextRequestAndAccountForMemory(RenderLane& ioLane);
    bool ParkIfRedundant(QueuedRequestPtr& ioRequest);
    RequestList TakeParkedRequests(const Guid& inKey);
    void RenderAndAnswerDuplicates(RenderFrameRequest& ioRequest);
    static RenderOutcome ProduceFrame(RenderFrameRequest& ioRequest, bool inSkippedStages) noexcept;

    // RenderFrameQueue_Cancel.cpp
    void Cancel(RequestSelection& ioSelection);
    void TakeSelected(RequestSelection& ioSelection);

    // RenderFrameQueue_Accelerated.cpp
    QueuedRequestPtr OfferToAcceleratedRenderer(QueuedRequestPtr inRequest);
    bool KeepAcceleratedRequest(QueuedRequestPtr& ioRequest);
    QueuedRequestPtr TakeAcceleratedRequest(std::uint32_t inRequestID, const char* inLockLabel);
    void OnAcceleratedRenderCompletion(std::uint32_t inRequestID, const RenderOutcome& inOutcome);

    /// Never cleared: the shared executors cannot be started again.
    static inline std::atomic<bool> sShuttingDown = false;

    const qelcore::threads::ExecutorPtr mExecutor; ///< Runs one stage at a time. Render workers run stages too.
    PostedFlag mPendingProcessingPosted = false;
    PostedFlag mPrefetchProcessingPosted = false;
    PostedFlag mPrefetchPollingPosted = false;
    std::atomic<std::uint64_t> mCacheChanges = 0;
    std::atomic<int> mFreeMemory = kRenderMemoryBudgetUnits; ///< Taken under the main lock, given back without it.

    OLT::CriticalSection mLock;
    PendingRequestStore mPendingRequests; ///< Pushed to without the lock.
    RequestList mDrainedRequests;         ///< Staged ones that a cancel has looked through.
    RequestList mPrefetchRequests;
    boost::intrusive::list<Batch> mBatchesInHand;
    bool mArePrefetchRequestsUnserved = false; ///< No stage could be posted to look at them again.
    RenderLane mNormalPriority;
    RenderLane mLowPriority;

    OLT::CriticalSection mRedundantRequestLock;
    std::map<Guid, RequestList> mRedundantRequests; ///< For each key that a worker renders, those parked behind it.

    OLT::CriticalSection mAcceleratedLock;
    std::map<std::uint32_t, QueuedRequestPtr> mAcceleratedRequests;
};

} // namespace Korv
