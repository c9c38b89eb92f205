#include "Queue/RenderFrameQueueImpl.h"

#include "qelcore/Debug.h"

namespace Korv
{
namespace
{

Result Start(RenderFrameRequest& ioRequest, const RenderFrameClientRef& inClient) noexcept
{
    try
    {
        return ioRequest.StartAcceleratedRender(inClient);
    }
    catch (...)
    {
        qelcore::debug::ReportCurrentException("An exception left an accelerated renderer");
        return kRenderResultFail;
    }
}

} // namespace

/// Gives the request back when it has to go the ordinary way.
QueuedRequestPtr RenderFrameQueueImpl::OfferToAcceleratedRenderer(QueuedRequestPtr inRequest)
{
    // Once the request is in the map, an answer or a cancel may destroy it at any moment.
    RenderFrameRequest starter = inRequest->mRequest;
    if (KeepAcceleratedRequest(inRequest))
    {
        if (Succeeded(Start(starter, GetSelf())))
            return nullptr;
        inRequest = TakeAcceleratedRequest(starter.GetSettings().mRequestID, "RenderFrameQueue::AddRenderRequest2");
    }
    if (inRequest)
        inRequest->mRequest.DropAcceleratedRenderer();
    return inRequest;
}

/// A renderer answers by ID alone, so it cannot be given a second request with the same one.
bool RenderFrameQueueImpl::KeepAcceleratedRequest(QueuedRequestPtr& ioRequest)
{
    const std::uint32_t id = ioRequest->GetSettings().mRequestID;
    const OLT::CriticalSectionLock lock(mAcceleratedLock, "RenderFrameQueue::AddRenderRequest1");
    return !sShuttingDown && mAcceleratedRequests.try_emplace(id, std::move(ioRequest)).second;
}

QueuedRequestPtr RenderFrameQueueImpl::TakeAcceleratedRequest(std::uint32_t inRequestID, const char* inLockLabel)
{
    const OLT::CriticalSectionLock lock(mAcceleratedLock, inLockLabel);
    const auto entry = mAcceleratedRequests.extract(inRequestID);
    return entry ? std::move(entry.mapped()) : nullptr;
}

void RenderFrameQueueImpl::OnAcceleratedRenderCompletion(std::uint32_t inRequestID, const RenderOutcome& inOutcome)
{
    if (const QueuedRequestPtr request =
            TakeAcceleratedRequest(inRequestID, "RenderFrameQueue::OnAcceleratedRenderCompletion"))
        FinishRequest(request->mRequest, inOutcome);
}

void RenderFrameQueueImpl::OnRenderComplete(std::uint64_t, std::uint32_t inRequestID, TickTime, VideoFrameRef inFrame,
                                            std::int32_t inRenderMilliseconds)
{
    OnAcceleratedRenderCompletion(inRequestID, {kResultOK, std::move(inFrame), inRenderMilliseconds});
}

void RenderFrameQueueImpl::OnRenderError(std::uint64_t, std::uint32_t inRequestID, TickTime, Result inResult)
{
    OnAcceleratedRenderCompletion(inRequestID, {inResult});
}

/// The echo of the queue's own cancel finds nothing. A cancel made at the renderer by someone else ends the request.
void RenderFrameQueueImpl::OnRenderCancelled(std::uint64_t, std::uint32_t inRequestID, TickTime)
{
    if (const QueuedRequestPtr request = TakeAcceleratedRequest(inRequestID, "RenderFrameQueue::OnRenderCancelled"))
    {
        request->mRequest.DropAcceleratedRenderer();
        NotifyCancelled(request->mRequest);
    }
}

} // namespace Korv
