#pragma once

#include "Queue/Delivery.h"
#include "Queue/StopWatch.h"

namespace Korv
{

/// The queue's copy of a request. It has one owner at a time, and only the owner may answer it: that is why no request
/// is answered twice. Destroying it releases foreign objects, so it is never destroyed under a lock.
struct QueuedRequest
{
    explicit QueuedRequest(const RenderFrameRequest& inRequest) : mRequest(inRequest) {}
    QueuedRequest(const QueuedRequest&) = delete;

    /// Even a request that is dropped unanswered leaves nobody waiting.
    ~QueuedRequest() { WakeWaitingCaller(mRequest); }

    const RenderRequestSettings& GetSettings() const { return mRequest.GetSettings(); }

    RenderFrameRequest mRequest;
    StopWatch mWaited;
    bool mReadyToRender = false;
    std::optional<RenderOutcome> mOutcome; ///< Set for a request that ends without a render.
    bool mCancelled = false;               ///< Guarded by the queue's main lock while a stage has the request in hand.
    int mReservedCost = 0;                 ///< What a worker took of the budget for it, and gives back.
};

using QueuedRequestPtr = std::unique_ptr<QueuedRequest>;
using RequestList = std::vector<QueuedRequestPtr>;

inline bool HasHigherPriority(const QueuedRequestPtr& inA, const QueuedRequestPtr& inB)
{
    return inA->GetSettings().mPriority > inB->GetSettings().mPriority;
}

/// Equal priorities keep their order.
inline void SortByPriority(RequestList& ioRequests)
{
    std::ranges::stable_sort(ioRequests, HasHigherPriority);
}

} // namespace Korv
