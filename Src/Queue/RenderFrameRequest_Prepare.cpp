#include "Korv/RenderFrameRequest.h"

#include "Frames/CutlistRenderer.h"
#include "Queue/Prefetches.h"

namespace Korv
{

/// Only what can be asked for again: the prefetches that were handed in are not among them.
PrefetchList RenderFrameRequest::CollectPrefetches(bool inWaitForCutlist)
{
    PrefetchList prefetches;
    if (const auto provider = OLT::Query<IRenderableNodePrefetchProvider>(mPrefetchRoot))
        provider->Prefetch(mNodeFrameTime, GetCutlistRenderParams(), prefetches);
    else if (!mPrefetchRoot && mSettings.mCutlistProvider)
        PrefetchCutlistFrame(GetCutlist(inWaitForCutlist), GetCutlistRenderParams(), prefetches);
    return prefetches;
}

void RenderFrameRequest::Prepare()
{
    if (!mPrefetchOnly && mSettings.mPriority < kRenderPriorityNormal)
        return;

    PrefetchList prefetches = std::exchange(mSuppliedPrefetches, {});
    if (prefetches.empty())
        prefetches = CollectPrefetches(true);
    if (!OLT::Query<IRenderableNodePrefetchProvider>(mPrefetchRoot))
        if (const auto root = OLT::Query<IRenderableNodePrefetch>(mPrefetchRoot))
            prefetches.push_back(root);

    // One that cannot start is nothing to wait for: the render reads its frame itself. A request that only prefetches
    // gives the first one's frame, and so its failure to start.
    mPrefetchers.reserve(prefetches.size());
    for (const PrefetchRef& prefetch : prefetches)
        if (const Result result = prefetch->InitiatePrefetch(); Succeeded(result))
            mPrefetchers.push_back(prefetch);
        else if (mPrefetchOnly && &prefetch == &prefetches.front())
            mPrefetchStartFailure = result;
}

bool RenderFrameRequest::ArePrefetchesComplete() const
{
    return HaveAllArrived(mPrefetchers);
}

bool RenderFrameRequest::ContinueWaitingForPrefetch(double inSecondsWaited) const
{
    // Every one is asked, since being asked is what makes a prefetch give up on a stalled reader and try another.
    bool anyContinues = false;
    for (const PrefetchRef& prefetch : mPrefetchers)
        anyContinues |= prefetch->ContinueWaitingForPrefetch(inSecondsWaited);
    return anyContinues;
}

Result RenderFrameRequest::GetPrefetchedFrame(VideoFrameRef& outFrame) const
{
    outFrame.Reset();
    if (Failed(mPrefetchStartFailure))
        return mPrefetchStartFailure;
    if (!mPrefetchers.empty())
        mPrefetchers.front()->GetPrefetchedFrame(outFrame);
    return kResultOK;
}

void RenderFrameRequest::CancelPrefetches()
{
    PrefetchList prefetches = std::exchange(mPrefetchers, {});
    if (mPrefetchOnly && prefetches.empty())
        prefetches = CollectPrefetches(false);
    for (const PrefetchRef& prefetch : prefetches)
        prefetch->CancelPrefetch();
}

Result RenderFrameRequest::StartAcceleratedRender(const RenderFrameClientRef& inClient)
{
    const AcceleratedFrameRequest frame{
        .mTime = mSettings.mTime,
        .mWidth = static_cast<std::uint32_t>(mSettings.mOutputRect.Width()),
        .mHeight = static_cast<std::uint32_t>(mSettings.mOutputRect.Height()),
        .mPixelAspectRatio = mSettings.mOutputPixelAspectRatio,
        .mRequestedFormats = mSettings.mRequestedFormats,
        .mRenderQuality = mSettings.mRenderQuality,
        .mPrefetchOnly = mPrefetchOnly,
        .mCompositeOverBlack = mSettings.mCompositeOverBlack,
        .mFullFrame = !mSettings.mRenderField,
    };
    const Result result = mSettings.mAcceleratedRenderer->InitiateRender(frame, inClient, 0, mSettings.mRequestID);
    if (Failed(result))
        DropAcceleratedRenderer();
    return result;
}

void RenderFrameRequest::CancelAcceleratedRender() const
{
    if (mSettings.mAcceleratedRenderer && mSettings.mRequestID != kRequestID_None)
        mSettings.mAcceleratedRenderer->CancelRender(mSettings.mRequestID);
}

} // namespace Korv
