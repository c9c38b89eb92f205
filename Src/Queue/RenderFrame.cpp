/*
 * Turns a caller's render settings into requests for the shared queue. The setters only change
 * mSettings and two mode flags; each render or cache lookup copies these into a request of its
 * own, so a later setter does not touch what is already queued. A render tries the frame cache
 * first, then either queues the request and returns pending, or waits for the frame. Requests
 * carry this object's address, by which they are cancelled together.
 */
#include "Korv/RenderFrame.h"

#include "Frames/FrameExit.h"
#include "Korv/InitiateRender.h"
#include "Nilo/SharedVideoFrameCache.h"
#include "OLT/WaitableObject.h"
#include "Queue/SharedRenderFrameQueue.h"
#include "qelcore/Contract.h"

namespace Korv
{
namespace
{

using Keying = RenderFrameRequest::Keying;

/// A frame found here leaves the library as a rendered one does; one that cannot be made counts as not found.
VideoFrameRef FindInCache(const RenderFrameRequest& inRequest)
{
    // A request whose key is still null is not looked up here. The queue computes a missing key
    // and asks the cache again before it renders.
    const VideoFrameRef cached =
        inRequest.GetKey().IsNull() ? nullptr : Nilo::SharedVideoFrameCache::RetrieveFromCache(inRequest.GetKey());
    return Succeeded(MakeReadyToLeave(cached)) ? cached : nullptr;
}

/// Each render has a signal of its own, so that renders which overlap cannot wake each other.
VideoFrameRef RenderAndWait(RenderFrameRequest& ioRequest)
{
    // The queue's copy of the request points at this local, so the function must not return before
    // the wait ends.
    OLT::WaitableObject ended;
    ioRequest.SetWaitable(&ended);
    // On one of the queue's own worker threads this call renders at once instead of staging,
    // unless the request is prefetch-only or an accelerated renderer takes it. A synchronous
    // render there does not wait for the thread it occupies.
    GetSharedRenderFrameQueue()->AddRenderRequest(ioRequest);
    // The queue has its copy by now. Clearing the pointer here keeps the caller's request, which
    // outlives the signal, from holding a dangling one.
    ioRequest.SetWaitable(nullptr);
    ended.Wait();
    return ioRequest.GetResultFrame();
}

} // namespace

RenderFrame::RenderFrame()
    : mSettings{.mRenderQuality = kRenderQuality_High,
                .mOutputPixelAspectRatio = kPixelAspectRatio_Square,
                .mCacheFlags = kCacheFlags_Default,
                .mCompositeOverBlack = true,
                .mStationID = OLT::StationRegistry::RegisterUniqueStation(),
                .mCaller = this}
{
}

RenderFrame::~RenderFrame()
{
    // This must come while the address is still ours: the queue compares only mCaller, and a later
    // object at the same address would match requests left behind.
    RenderFrame::CancelAllRequests();
    OLT::StationRegistry::DisposeStation(mSettings.mStationID);
}

RenderRequestSettings RenderFrame::GetSettingsFor(TickTime inTime, FrameRate inFrameRate,
                                                  const Quor::VideoFormatRef& inVideoSegments,
                                                  const PixelFormatList& inRequestedFormats) const
{
    RenderRequestSettings settings = mSettings;
    settings.mTime = inTime;
    settings.mFrameRate = inFrameRate;
    settings.mCutlistProvider = OLT::Query<Tavi::IRenderableCutlistProvider>(inVideoSegments);
    settings.mRequestedFormats = inRequestedFormats;
    // A default Rect means that no source rectangle was set. The ratio is then replaced too, even
    // if SetSourceRect was given one along with an empty rectangle.
    if (settings.mSourceRect == Rect())
    {
        settings.mSourceRect = inVideoSegments->GetBounds();
        settings.mSourcePixelAspectRatio = inVideoSegments->GetPixelAspectRatio();
    }
    // The clear flag wins over the limit flag: when it is set, the segment mode stays as mSettings
    // has it and mLimitSegmentMode is not looked at.
    if (!mClearSegmentMode)
        settings.mSegmentMode = mLimitSegmentMode ? kSegmentMode_FinalPreviews : kSegmentMode_AllPreviews;
    return settings;
}

Result RenderFrame::RenderVideoSegments(TickTime inTime, FrameRate inFrameRate, Quor::VideoFormatRef inVideoSegments,
                                        const PixelFormatList& inRequestedFormats, bool inSynchronous,
                                        RenderPriority inPriority, std::uint64_t inClientData, VideoFrameRef& outFrame,
                                        std::uint32_t* outRequestID)
{
    QEL_REQUIRE(inVideoSegments);
    QEL_REQUIRE(!inRequestedFormats.empty());
    QEL_REQUIRE(inFrameRate >= qelmediatypes::kFrameRate_Zero);
    outFrame.Reset();
    try
    {
        RenderRequestSettings settings = GetSettingsFor(inTime, inFrameRate, inVideoSegments, inRequestedFormats);
        settings.mPriority = inPriority;
        settings.mClientData = inClientData;
        // The settings are moved into the request next, so the ID is read back from the request
        // further down.
        settings.mRequestID = GetNextRequestID();
        RenderFrameRequest request(std::move(settings), inSynchronous ? Keying::Now : Keying::IfCutlistAtHand);

        // kCacheFlags_None skips only this early lookup. The queue still asks the cache by key
        // just before it renders.
        if (mSettings.mCacheFlags != kCacheFlags_None)
            outFrame = FindInCache(request);
        // On a hit nothing is queued and outRequestID stays unwritten, so there is no ID to
        // cancel.
        if (outFrame)
            return kRenderResultSuccess;

        // Written first, since the answer may arrive before the queue returns.
        if (outRequestID)
            *outRequestID = request.GetSettings().mRequestID;
        if (!inSynchronous)
        {
            GetSharedRenderFrameQueue()->AddRenderRequest(request);
            return kRenderResultPending;
        }
        // Only a frame comes back from the wait, so whatever left it null is reported as the same
        // kRenderResultRenderFailed.
        outFrame = RenderAndWait(request);
        return outFrame ? kRenderResultSuccess : kRenderResultRenderFailed;
    }
    catch (const std::bad_alloc&)
    {
        // Other exceptions pass through to the caller. outRequestID may already have been written
        // by now.
        return kRenderResultOutOfMemory;
    }
}

bool RenderFrame::FindCachedFrame(TickTime inTime, FrameRate inFrameRate, Quor::VideoFormatRef inVideoSegments,
                                  const PixelFormatList& inRequestedFormats, VideoFrameRef& outFrame)
{
    QEL_REQUIRE(inFrameRate >= qelmediatypes::kFrameRate_Zero);
    // This request serves only to build the key. It gets no ID or priority and never reaches the
    // queue, and a miss sets outFrame to null.
    outFrame = FindInCache(RenderFrameRequest(GetSettingsFor(inTime, inFrameRate, inVideoSegments, inRequestedFormats),
                                              Keying::IfCutlistAtHand));
    return outFrame != nullptr;
}

void RenderFrame::CancelAllRequests()
{
    GetSharedRenderFrameQueue()->CancelCallersRequests(this);
}

void RenderFrame::CancelRequest(std::uint32_t inRequestID)
{
    // The queue matches the ID alone, not the caller, so an ID obtained from another RenderFrame
    // cancels that one's request.
    CancelRender(inRequestID);
}

void RenderFrame::SetRenderQuality(RenderQuality inQuality)
{
    mSettings.mRenderQuality = inQuality;
}

void RenderFrame::SetAlternateRenderQuality(RenderQuality inQuality)
{
    mSettings.mAlternateRenderQuality = inQuality;
}

void RenderFrame::SetOutputRect(const Rect& inRect, PixelAspectRatio inRatio)
{
    // The size of this rectangle also sets the request's memory cost, and with it how many renders
    // can run side by side.
    mSettings.mOutputRect = inRect;
    mSettings.mOutputPixelAspectRatio = inRatio;
}

void RenderFrame::SetSourceRect(const Rect& inRect, PixelAspectRatio inRatio)
{
    mSettings.mSourceRect = inRect;
    mSettings.mSourcePixelAspectRatio = inRatio;
}

void RenderFrame::SetFieldType(FieldType inFieldType)
{
    QEL_REQUIRE(inFieldType != qelmediatypes::kFieldType_Invalid);
    // Unknown is stored as progressive, so requests never carry kFieldType_Unknown from this
    // setter.
    mSettings.mFieldType = inFieldType == kFieldType_Unknown ? kFieldType_Progressive : inFieldType;
}

void RenderFrame::SetRenderField(bool inRenderField)
{
    mSettings.mRenderField = inRenderField;
}

Result RenderFrame::GetStatus() const
{
    return kRenderResultSuccess;
}

void RenderFrame::SetCacheFlags(CacheFlags inFlags)
{
    mSettings.mCacheFlags = inFlags;
}

void RenderFrame::SetUnreadOption(bool) {}

bool RenderFrame::SetCompositeOverBlack(bool inComposite)
{
    // The previous value is returned, so that a caller can put it back afterwards.
    return std::exchange(mSettings.mCompositeOverBlack, inComposite);
}

ImmutableString RenderFrame::GetStationID() const
{
    return mSettings.mStationID;
}

void RenderFrame::SetClient(RenderFrameClientRef inClient)
{
    QEL_REQUIRE_AS(inClient, "inClient != NULL");
    const OLT::IWeakReferenceCapableRef capable(inClient);
    QEL_REQUIRE_AS(capable, "OLT::IWeakReferenceCapableRef(inClient) != NULL");
    // Only a weak reference is kept: the client has to support them, and setting it here does not
    // keep it alive.
    mSettings.mClient = capable->GetWeakReference();
}

void RenderFrame::SetClearSegmentMode(bool inClear)
{
    mClearSegmentMode = inClear;
}

void RenderFrame::SetLimitSegmentMode(bool inLimit)
{
    mLimitSegmentMode = inLimit;
}

void RenderFrame::SetRenderTag(std::uint64_t inTag)
{
    mSettings.mRenderTag = inTag;
}

AcceleratedRendererRef RenderFrame::SetAcceleratedRenderer(AcceleratedRendererRef inRenderer)
{
    // While a renderer is set, the queue offers it each new request first and falls back to its
    // own workers if the renderer does not start it. The caller gets the previous renderer back.
    return std::exchange(mSettings.mAcceleratedRenderer, std::move(inRenderer));
}

void RenderFrame::SetRenderName(const ImmutableString& inName)
{
    mSettings.mRenderName = inName;
}

} // namespace Korv
