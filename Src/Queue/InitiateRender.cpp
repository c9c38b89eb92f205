/*
 * Renders one frame of a source through the shared queue: InitiateRender gathers the source's
 * prefetches into a request, and that request's completion renders the frame and calls back.
 * CancelRender finds the request by its ID alone.
 */
#include "Korv/InitiateRender.h"

#include "Frames/FrameExit.h"
#include "Queue/Delivery.h"
#include "Queue/SharedRenderFrameQueue.h"

#include <atomic>

namespace Korv
{
namespace
{

constinit std::atomic<std::uint32_t> sLastRequestID = 1;

/// The queue only runs the source's prefetches. This asks the source for the finished frame once they are there.
struct FinishSourceRender
{
    RenderableSourceRef mSource;
    CutlistRenderParams mParams;
    std::uint32_t mRequestID;
    InitiateRenderCallback mCallback;

    void operator()(const VideoFrameRef& inPrefetched, bool inCancelled, Result inResult) const
    {
        VideoFrameRef frame;
        const Result rendered = CatchRenderFailure([&] {
            // Without a prefetched frame the source is not asked, and the queue's own inResult
            // reaches the callback unless MakeReadyToLeave fails.
            if (inPrefetched)
                mSource->RenderFrame(mParams.mFrameTime, mParams, frame);
            return MakeReadyToLeave(frame);
        });
        if (Failed(rendered))
        {
            // A failure never reaches the callback together with a partly made frame.
            frame.Reset();
            inResult = rendered;
        }
        mCallback(frame, mRequestID, mSource, inCancelled, inResult);
    }
};

} // namespace

std::uint32_t GetNextRequestID()
{
    // The first ID handed out is 2, and the atomic increment keeps concurrent callers from getting
    // the same one.
    return ++sLastRequestID;
}

void InitiateRender(RenderableSourceRef inSource, const FrameTime& inTime, const CutlistRenderParams& inParams,
                    std::uint32_t inRequestID, const InitiateRenderCallback& inCallback)
{
    // A null source ends here without a callback.
    if (!inSource)
        return;
    PrefetchList prefetches;
    inSource->Prefetch(inTime, inParams, prefetches);

    RenderFrameRequest request(inTime.Earlier(), std::move(prefetches), inRequestID);
    request.SetCompletionFunction(FinishSourceRender{std::move(inSource), inParams, inRequestID, inCallback});
    GetSharedRenderFrameQueue()->AddRenderRequest(request);
}

void CancelRender(std::uint32_t inRequestID)
{
    GetSharedRenderFrameQueue()->CancelOne(inRequestID);
}

} // namespace Korv
