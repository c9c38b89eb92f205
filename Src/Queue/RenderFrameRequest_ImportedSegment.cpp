/*
 * Produces the picture of an imported clip for the rectangle that it takes up in the output.
 * RenderImportedVideoSegment works out that rectangle first and then picks one of three ways: a
 * static image when the media cannot be shown, a nested request that goes through the shared frame
 * cache, or a frame interpolated from the source. At low quality the last of these may be copied
 * straight into the caller's destination. The flags tell the caller whether the clip is a still
 * and whether the destination was drawn into.
 */
#include "Korv/RenderResult.h"
#include "KorvFoundation/StaticImageFactory.h"
#include "Nilo/SharedVideoFrameCache.h"
#include "Nilo/VideoFrameManipulators.h"
#include "Nodes/MediaNodeProducer.h"
#include "Queue/ImportedSegment.h"
#include "Queue/SharedRenderFrameQueue.h"
#include "qelcore/Contract.h"

namespace Korv
{
namespace
{

bool IsInside(const Rect& inRect, const Rect& inBounds)
{
    // Edges may touch, so a picture exactly as large as the destination counts as inside.
    return inRect.mLeft >= inBounds.mLeft && inRect.mTop >= inBounds.mTop && inRect.mRight <= inBounds.mRight &&
           inRect.mBottom <= inBounds.mBottom;
}

/// Only an opaque picture may simply replace what the destination shows.
bool CanRenderInto(const VideoFrameRef& inDestination, const Quor::VideoSourceRef& inSource, const Rect& inRect)
{
    // Writing into a shared frame would change it for its other holders. The field types must
    // agree because the picture is copied into the destination under the field type the
    // destination already has.
    return inDestination && !inDestination->IsShared() && inSource->GetAlphaChannel() == kAlphaChannel_None &&
           inDestination->GetFieldType() == inSource->GetFieldType() && IsInside(inRect, inDestination->GetBounds());
}

/// A sequence cannot be rendered as a sub-request of itself.
bool ShouldRenderThroughCache(const RenderRequestSettings& inSettings, const Quor::VideoFormatRef& inFormatView,
                              bool inIsStill)
{
    // One flag sends every kind of clip through the cache, the other only stills. The first
    // comparison comes before both and keeps a request from rendering its own sequence again.
    return OLT::Query<Tavi::IRenderableCutlistProvider>(inFormatView) != inSettings.mCutlistProvider &&
           (inSettings.mCacheFlags.Has(kCacheFlag_ClipInputs) ||
            (inIsStill && inSettings.mCacheFlags.Has(kCacheFlag_StillClipInputs)));
}

} // namespace

Quor::MediaRef RenderFrameRequest::GetFirstMediaFromVideoSegment(const Quor::VideoSegmentNode& inNode)
{
    const ImportedVideoSegmentNode* const imported = Quor::AsImportedSegment(&inNode);
    // Null means that the segment is not an imported one.
    return imported ? imported->GetMedia() : nullptr;
}

Rect RenderFrameRequest::GetMediaRect(const ImportedVideoSegmentNode& inNode) const
{
    // Checked before the stream is asked for its bounds: media that is not online takes up the
    // whole output, widened to the right where that is narrower than the conform allows.
    if (inNode.GetMedia()->GetOnlineState() != Quor::kOnlineState_Online)
    {
        Rect rect = mSettings.mOutputRect;
        rect.mRight = std::max(rect.mRight, rect.mLeft + MediaConform::kNarrowest);
        return rect;
    }
    const Quor::VideoStreamRef stream = inNode.GetVideoStream();
    const auto policy = inNode.GetScaleToFrameSize() ? Quor::kScaleToFrame_Fit : Quor::kScaleToFrame_KeepSize;

    // Taken as progressive, so that an odd height stays as it is.
    const MediaConform conform{stream->GetBounds(), stream->GetPixelAspectRatio(), kFieldType_Progressive, policy};
    // The render parameters supply the output's size, aspect ratio and scale, so the rectangle
    // follows the same scale as the rest of the render.
    return conform.GetConformedRect(GetCutlistRenderParams());
}

// Renders through the shared queue on behalf of this request and returns the finished frame. Null
// comes back when the render succeeds without producing a picture; a failed render throws.
VideoFrameRef RenderFrameRequest::RenderSubRequest(const SubRequest& inSubRequest) const
{
    QEL_REQUIRE_AS(inSubRequest.mTime >= kTime_Zero, "inTime >= qelmediatypes::kTime_Zero");
    QEL_REQUIRE_AS(inSubRequest.mPixelFormat != kPixelFormat_Invalid, "inPixelFormat != Tavi::kPixelFormat_Invalid");

    const Quor::VideoFormatRef& sequence = inSubRequest.mSequence;
    // Outside field rendering this is None, which GetCutlistRenderParams replaces by the main
    // quality. A forced field overrides it with high quality.
    const RenderQuality fieldQuality = mSettings.mRenderField ? mSettings.mAlternateRenderQuality : kRenderQuality_None;
    // Settings not named here, mSegmentMode and mCompositeOverBlack among them, start from their
    // defaults in the nested request. A new setting that affects the picture has to be added to
    // this list to reach nested renders. With a sequence, the source shape is that of the
    // sequence; without one, it is this request's.
    RenderFrameRequest nested(
        {.mTime = inSubRequest.mTime,
         .mFrameRate = inSubRequest.mFrameRate,
         .mSourceRect = sequence ? sequence->GetBounds() : mSettings.mSourceRect,
         .mSourcePixelAspectRatio = sequence ? sequence->GetPixelAspectRatio() : mSettings.mSourcePixelAspectRatio,
         .mCutlistProvider = OLT::Query<Tavi::IRenderableCutlistProvider>(sequence),
         .mRenderName = mSettings.mRenderName,
         .mRenderQuality = mSettings.mRenderQuality,
         .mAlternateRenderQuality = inSubRequest.mForceField ? kRenderQuality_High : fieldQuality,
         .mOutputRect = inSubRequest.mOutputRect,
         .mOutputPixelAspectRatio = mSettings.mOutputPixelAspectRatio,
         .mRequestedFormats = {inSubRequest.mPixelFormat},
         .mFieldType = mSettings.mFieldType,
         .mRenderField = inSubRequest.mForceField || mSettings.mRenderField,
         .mCacheFlags = mSettings.mCacheFlags,
         .mPriority = mSettings.mPriority,
         .mClientData = mSettings.mClientData,
         .mCaller = mSettings.mCaller,
         .mRequestID = kRequestID_SubRequest,
         .mSkipCacheInsert = true,
         .mIsSubRequest = inSubRequest.mIsSubRequest});

    // Looked up before anything is queued, so a frame rendered earlier under the same key costs no
    // render.
    if (const VideoFrameRef cached = Nilo::SharedVideoFrameCache::RetrieveFromCache(nested.GetKey()))
        return cached;
    ThrowIfFailed(GetSharedRenderFrameQueue()->Render(nested));
    const VideoFrameRef frame = nested.GetResultFrame();
    // The nested request is told to skip its cache insert, and the frame is stored here under the
    // same key that the lookup uses. An empty result is not stored.
    if (frame)
        Nilo::SharedVideoFrameCache::InsertIntoCache(frame, nested.GetKey(), Nilo::kCachePriority_Normal);
    return frame;
}

VideoFrameRef RenderFrameRequest::RenderImportedVideoSegment(const Quor::VideoSegmentNodePtr& inNode,
                                                             const ImportedSegmentRenderState& inRenderState,
                                                             PixelFormat inPixelFormat,
                                                             ImportedSegmentFlags& ioFlags) const
{
    QEL_REQUIRE(inRenderState.time >= qelmediatypes::kTime_Zero);
    QEL_REQUIRE(inPixelFormat != Tavi::kPixelFormat_Invalid);
    const ImportedVideoSegmentNode* const node = Quor::AsImportedSegment(inNode.get());
    // A node of another kind ends the call here, since everything below reads the imported
    // segment.
    if (!node)
        OLT::ThrowNullInterface();

    const Rect rect = GetMediaRect(*node);
    // Without media info the offline image is shown; with info that is still a placeholder, the
    // pending one. Both return before the stream is touched and leave the flags as they were.
    if (const Quor::MediaInfoRef& info = node->GetMediaInfo(); !info || info->IsPlaceholder())
        return StaticImageFactory::LoadImageW(info ? kStaticImage_MediaPending : kStaticImage_MediaOffline,
                                              rect.Width(), rect.Height(), inPixelFormat,
                                              mSettings.mOutputPixelAspectRatio, mSettings.mRenderQuality);

    const Quor::VideoStreamRef stream = node->GetVideoStream();
    const Quor::VideoSourceRef source = Quor::GetVideoSource(stream);
    const bool isStill = OLT::Require<Tavi::ISource>(source)->GetSourceKind() == Tavi::kSourceKind_Still;
    // Set before the cached path can return, so the caller learns of a still either way. Or-ing
    // keeps what an earlier segment has set.
    ioFlags.mIsStill |= isStill;
    if (const auto formatView = OLT::Query<Quor::ISequenceVideoFormat>(stream);
        ShouldRenderThroughCache(mSettings, formatView, isStill))
        return RenderSubRequest({formatView, inRenderState.time, rect, inPixelFormat, mSettings.mFrameRate});

    const VideoFrameRef& destination = inRenderState.destination;
    // Stays null unless the picture may go straight into the destination, and so also serves as
    // the switch between the two endings below.
    VideoFrameRef view;
    if (mSettings.mRenderQuality < kRenderQuality_Medium && CanRenderInto(destination, source, rect))
        ThrowIfFailed(Nilo::CreateVideoSubFrame(view, destination, destination->GetBounds()));

    // A sub-request's times are the medium's already.
    const double factor = mSettings.mIsSubRequest ? 1.0 : node->GetSpeedFactor();
    // Time, range and speed are all scaled by the same factor. With a factor of 2, second 3 of a
    // range from 1 to 5 becomes second 6 of a range from 2 to 10; scaling only some of them would
    // put the time outside its range.
    const VideoFrameRef frame =
        InterpolateImportedFrame({.mNode = *node,
                                  .mRect = rect,
                                  .mPixelFormat = inPixelFormat,
                                  .mTime = inRenderState.time * factor,
                                  .mUsableRange = {inRenderState.rangeStart * factor, inRenderState.rangeEnd * factor},
                                  .mSpeed = inRenderState.speed * factor,
                                  .mQuality = mSettings.mRenderQuality});
    // The caller still has to place this frame, and mRenderedIntoDestination is left unset to say
    // so.
    if (!view)
        return frame;
    // The view covers the whole destination, so rect keeps its meaning and what is copied shows up
    // in the destination itself. The flag is set only after the copy, so a copy that throws does
    // not claim a finished picture.
    ThrowIfFailed(Nilo::VideoFrameManipulators::CopyRect(frame, frame->GetBounds(), view, rect, kRenderQuality_High));
    ioFlags.mRenderedIntoDestination = true;
    return destination;
}

} // namespace Korv
