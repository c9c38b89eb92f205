#pragma once

#include "OLT/CriticalSection.h"
#include "Queue/MemoryBudget.h"
#include "Queue/PendingRequestStore.h"
#include "Queue/SharedRenderFrameQueue.h"
#include "qelcore/Executor.h"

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

private:
    /// Set from a task's post until it starts, so that at most one of its kind is outstanding.
    using PostedFlag = std::atomic<bool>;

    /// The ready requests of one render executor, the highest priority first and equal ones in order of arrival.
    struct RenderLane
    {
        const qelcore::threads::ExecutorPtr& mExecutor;
        std::deque<QueuedRequestPtr> mRequests{};
        PostedFlag mWorkerPosted = false;
    };

    class RequestSelection;

    static void OnSharedFrameCacheNotification(const Guid& inKey);
    bool IsCallingThreadAWorker() const;
    void Stage(QueuedRequestPtr inRequest);
    RequestList TakeStagedRequests();
    void DropWaitingRequests();
    void PostOnce(PostedFlag& ioPosted, const qelcore::threads::ExecutorPtr& inExecutor, std::int32_t inOption,
                  std::function<void()> inWork) noexcept;

    // RenderFrameQueue_Stages.cpp
    void SchedulePendingRequestProcessing();
    void SchedulePrefetchProcessing();
    void SchedulePrefetchPolling();
    void ProcessPendingRequests();
    void ProcessPrefetchRequests();
    void FileBatch(RequestList& ioBatch);
    void AnswerUnfiledRequests(RequestList inBatch);
    void AnswerEndedRequest(QueuedRequestPtr inRequest) noexcept;

    // RenderFrameQueue_Render.cpp
    void AddReadyRequest(QueuedRequestPtr&& inRequest);
    bool CanStartNextRequest(const RenderLane& inLane) const;
    void ScheduleRenderWorkers();
    void RenderWorker(RenderLane& ioLane);
    QueuedRequestPtr GetNextRequestAndAccountForMemory(RenderLane& ioLane);
    bool ParkIfRedundant(QueuedRequestPtr& ioRequest);
    RequestList TakeParkedRequests(const Guid& inKey);
    void RenderAndAnswerDuplicates(RenderFrameRequest& ioRequest);
    static RenderOutcome ProduceFrame(RenderFrameRequest& ioRequest, bool inSkippedStages) noexcept;

    // RenderFrameQueue_Cancel.cpp
    void Cancel(RequestSelection& ioSelection);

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
    std::vector<const RequestList*> mBatchesInHand; ///< What the stages work on outside the lock.
    RenderLane mNormalPriority;
    RenderLane mLowPriority;

    OLT::CriticalSection mRedundantRequestLock;
    std::map<Guid, RequestList> mRedundantRequests; ///< For each key that a worker renders, those parked behind it.

    OLT::CriticalSection mAcceleratedLock;
    std::map<std::uint32_t, QueuedRequestPtr> mAcceleratedRequests;
};

} // namespace Korv
