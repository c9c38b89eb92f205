/*
 * Turns render settings into what a render needs: one scale, a cutlist, a frame's producer, the
 * parameters handed to it and a cache key. The constructors that take settings check them and
 * compute the scale before any key, because the key's hash is taken over parameters that contain
 * that scale. ComputeKey goes through FindRenderHash, which remembers the cutlist and the producer
 * in the request, so keying also settles what will be rendered. Prefetch-only requests are built
 * without rectangles, formats or scale.
 */
#include "Korv/RenderFrameRequest.h"

#include "Frames/CutlistRenderer.h"
#include "Graph/IdentityHash.h"
#include "Quor/VideoFormat.h"
#include "qelcore/Contract.h"

#include <cmath>

namespace Korv
{
namespace
{

/// Shapes this close count as one, and the picture then fills the output rather than leave a sliver of border.
constexpr float kSameShapeTolerance = 0.025f;

/// The widescreen preview of full HD is within the tolerance, but must not be cropped.
bool IsFullHDToWidescreenPreview(const Rect& inSource, const Rect& inOutput)
{
    // 1920/1080 is 1.778 and 864/480 is 1.8, which differ by only 0.022. Taken as one shape, the
    // scale would be 0.45 and the picture 486 lines high in an output of 480.
    return inSource.Width() == 1920 && inSource.Height() == 1080 && inOutput.Width() == 864 && inOutput.Height() == 480;
}

// Converts before dividing, since 864 / 1920 in integers would be 0 instead of 0.45.
float Divide(std::int32_t inA, std::int32_t inB)
{
    return static_cast<float>(inA) / static_cast<float>(inB);
}

// Has to pass before the scale is computed and before GetCutlistRenderParams casts widths and
// heights to unsigned, where a negative size would become a huge one.
void RequireRenderable(const RenderRequestSettings& inSettings)
{
    QEL_REQUIRE_AS(inSettings.mSourceRect.Height() > 0, "inSourceRect.Height() > 0");
    QEL_REQUIRE_AS(inSettings.mSourceRect.Width() > 0, "inSourceRect.Width() > 0");
    QEL_REQUIRE_AS(inSettings.mOutputRect.Height() > 0, "inOutputRect.Height() > 0");
    QEL_REQUIRE_AS(inSettings.mOutputRect.Width() > 0, "inOutputRect.Width() > 0");
    QEL_REQUIRE_AS(!inSettings.mRequestedFormats.empty(), "mRequestedFormats.size() > 0");
}

// The provider is used unchecked, so the caller makes sure that there is one. A mode that equals
// neither preview mode gets the plain cutlist.
CutlistRef AskForCutlist(const RenderRequestSettings& inSettings, bool inWait)
{
    switch (inSettings.mSegmentMode)
    {
    case kSegmentMode_AllPreviews:
        return inSettings.mCutlistProvider->GetCutlistWithPreviews(inSettings.mRenderName, inWait);
    case kSegmentMode_FinalPreviews:
        return inSettings.mCutlistProvider->GetCutlistWithFinalPreviews(inSettings.mRenderName, inWait);
    default:
        return inSettings.mCutlistProvider->GetCutlist(inSettings.mRenderName, inWait);
    }
}

// What the sequence prescribes wins over the request; the request's own type counts only when
// there is no sequence format or it says Any.
FieldType GetEffectiveFieldType(const RenderRequestSettings& inSettings)
{
    const auto format = OLT::Query<Quor::ISequenceVideoFormat>(inSettings.mCutlistProvider);
    const FieldType prescribed = format ? format->GetFieldType() : kFieldType_Any;
    return prescribed == kFieldType_Any ? inSettings.mFieldType : prescribed;
}

FieldNumber GetFieldNumber(const RenderRequestSettings& inSettings)
{
    if (!inSettings.mRenderField)
        return kFieldNumber_WholeFrame;
    // Counts time in fields, at twice the frame rate: at 25 frames per second, 0.04 s is field 2,
    // a first field, and 0.06 s is field 3, a second one.
    return inSettings.mTime.ToFrame64(inSettings.mFrameRate * 2) % 2 != 0 ? kFieldNumber_Second : kFieldNumber_First;
}

} // namespace

RenderFrameRequest::RenderFrameRequest(RenderRequestSettings inSettings, Keying inKeying)
    : RenderFrameRequest(std::move(inSettings), NodeTarget(), inKeying)
{
}

// Members are initialised in the order of their declaration, so mSettings must stay declared ahead
// of mNodeFrameTime, which reads it. The parameter has been moved from by then; the body uses the
// member.
RenderFrameRequest::RenderFrameRequest(RenderRequestSettings inSettings, const NodeTarget& inTarget, Keying inKeying)
    : mSettings(std::move(inSettings)), mResult(std::make_shared<VideoFrameRef>()), mProducer(inTarget.mProducer),
      mNodeFrameTime(MakeFrameTime(inTarget.mNodeTime, mSettings.mFrameRate, mSettings.mFieldType)),
      mPrefetchRoot(inTarget.mPrefetchRoot)
{
    RequireRenderable(mSettings);
    mScale = ComputeScale(mSettings.mSourceRect, mSettings.mSourcePixelAspectRatio, mSettings.mOutputRect,
                          mSettings.mOutputPixelAspectRatio);
    // With Later the key is left alone, and the queue's Prepare step computes it if it is still
    // null. Now waits for the cutlist; the remaining choice computes the key without waiting.
    if (inKeying != Keying::Later)
        ComputeKey(inKeying == Keying::Now);
}

// mPrefetchOnly makes the queue end the request with its prefetched frame rather than pass it on
// to be rendered, which is why no settings are checked here.
RenderFrameRequest::RenderFrameRequest(TickTime inTime, std::uint32_t inRequestID)
    : mSettings{.mTime = inTime, .mRequestID = inRequestID}, mResult(std::make_shared<VideoFrameRef>()),
      mNodeFrameTime(FrameTime::Progressive(inTime)), mPrefetchOnly(true)
{
}

RenderFrameRequest::RenderFrameRequest(TickTime inTime, const OLT::UnknownRef& inPrefetchRoot,
                                       std::uint32_t inRequestID)
    : RenderFrameRequest(inTime, inRequestID)
{
    mPrefetchRoot = inPrefetchRoot;
}

RenderFrameRequest::RenderFrameRequest(TickTime inTime, PrefetchList inPrefetches, std::uint32_t inRequestID)
    : RenderFrameRequest(inTime, inRequestID)
{
    mSuppliedPrefetches = std::move(inPrefetches);
}

void RenderFrameRequest::SetResultFrame(const VideoFrameRef& inFrame)
{
    // Written through the shared pointer, so whoever shares it sees the frame too. Without that
    // storage the frame is dropped.
    if (mResult)
        *mResult = inFrame;
}

VideoFrameRef RenderFrameRequest::GetResultFrame() const
{
    return mResult ? *mResult : nullptr;
}

// Gives one scale for both axes, so the picture is never distorted. 1440x1080 into 1920x1080, both
// with square pixels, has the scales 1.33 and 1.0 and clearly different shapes; the smaller one is
// used and borders remain. Without a height on either side the result is 0.
float RenderFrameRequest::ComputeScale(const Rect& inSourceRect, PixelAspectRatio inSourceRatio,
                                       const Rect& inOutputRect, PixelAspectRatio inOutputRatio)
{
    Rect source = Tavi::AdjustPixelAspectRectToSquarePixelRect(inSourceRect, inSourceRatio);
    const Rect output = Tavi::AdjustPixelAspectRectToSquarePixelRect(inOutputRect, inOutputRatio);
    if (source.Height() <= 0 || output.Height() <= 0)
        return 0;

    // Undoes a rounding loss: a source narrowed to 853 square pixels counts as 854 when the output
    // is wider and even.
    const bool narrowedToOddWidth = source.Width() % 2 != 0 && source.Width() < inSourceRect.Width();
    if (narrowedToOddWidth && output.Width() % 2 == 0 && source.Width() < output.Width())
        ++source.mRight;

    const float scaleX = Divide(output.Width(), source.Width());
    const float scaleY = Divide(output.Height(), source.Height());
    const float shapeDifference = Divide(source.Width(), source.Height()) - Divide(output.Width(), output.Height());
    const bool fills = std::abs(shapeDifference) < kSameShapeTolerance && !IsFullHDToWidescreenPreview(source, output);
    return fills ? std::max(scaleX, scaleY) : std::min(scaleX, scaleY);
}

PixelFormat RenderFrameRequest::GetOutputPixelFormat() const
{
    // The first suitable format in the list wins; if none is 4444, the render still gets a 4444
    // format.
    const auto found = std::ranges::find_if(mSettings.mRequestedFormats, &PixelFormat::Is4444);
    return found != mSettings.mRequestedFormats.end() ? *found : kPixelFormat_BGRA_4444_8u;
}

CutlistRef RenderFrameRequest::GetCutlist(bool inWait)
{
    // Only a cutlist that was found is kept. After a null answer, the next call asks the provider
    // again, perhaps this time with waiting.
    if (mSettings.mCutlistProvider && !mCutlist)
        mCutlist = AskForCutlist(mSettings, inWait);
    return mCutlist;
}

CutlistRenderParams RenderFrameRequest::GetCutlistRenderParams() const
{
    const FieldNumber field = GetFieldNumber(mSettings);
    // A second field belongs to the frame that began one field earlier: at 25 frames per second, a
    // request for 0.06 s renders the frame that starts at 0.04 s.
    const TickTime frameStart =
        field == kFieldNumber_Second ? mSettings.mTime.AddFrames(-1, mSettings.mFrameRate * 2) : mSettings.mTime;
    const FieldType fieldType = GetEffectiveFieldType(mSettings);
    const bool hasAlternateQuality = mSettings.mAlternateRenderQuality != kRenderQuality_None;
    return {
        .mFrameTime = MakeFrameTime(frameStart, mSettings.mFrameRate, fieldType),
        .mWidth = static_cast<std::uint32_t>(mSettings.mOutputRect.Width()),
        .mHeight = static_cast<std::uint32_t>(mSettings.mOutputRect.Height()),
        .mPixelAspectRatio = mSettings.mOutputPixelAspectRatio,
        .mPixelFormat = GetOutputPixelFormat(),
        .mFieldNumber = field,
        .mAlternateRenderQuality = hasAlternateQuality ? mSettings.mAlternateRenderQuality : mSettings.mRenderQuality,
        .mScaleX = mScale,
        .mScaleY = mScale,
        .mRenderQuality = mSettings.mRenderQuality,
        .mRenderTag = mSettings.mRenderTag,
        .mSourceWidth = static_cast<std::uint32_t>(mSettings.mSourceRect.Width()),
        .mSourceHeight = static_cast<std::uint32_t>(mSettings.mSourceRect.Height()),
        .mSourcePixelAspectRatio = mSettings.mSourcePixelAspectRatio,
        .mFrameRate = mSettings.mFrameRate,
        .mFieldType = fieldType,
        .mCutlistProvider = mSettings.mCutlistProvider,
        .mSegmentMode = (mSettings.mSegmentMode & kSegmentMode_FinalPreviews) != 0,
        .mCacheFlags = mSettings.mCacheFlags,
    };
}

/// Keeps the producer that it finds, so that the frame which is rendered is the one that the key stands for.
Guid RenderFrameRequest::FindRenderHash(bool inWaitForCutlist)
{
    const CutlistRef cutlist = GetCutlist(inWaitForCutlist);
    const CutlistRenderParams params = GetCutlistRenderParams();

    ProducerRef producer;
    // A producer given by the target, or kept from an earlier call, comes before the cutlist. If
    // the lookup fails, mProducer stays null.
    if (mProducer)
        producer = OLT::Require<IRenderableNodeProducer>(mProducer);
    else if (cutlist && Succeeded(GetCutlistProducerAtTime(cutlist, params, producer, mNodeFrameTime)))
        mProducer = producer;

    const Guid hash = mProducer ? producer->GetFrameHash(mNodeFrameTime, params) : Guid();
    // A cutlist without a hash for this time still gets a key, that of a black frame. Without a
    // cutlist the hash stays null, and ComputeKey then leaves the key as it was.
    return cutlist && hash.IsNull() ? ComputeBlackFrameHash(params) : hash;
}

void RenderFrameRequest::ComputeKey(bool inWaitForCutlist)
{
    const Guid renderHash = FindRenderHash(inWaitForCutlist);
    if (renderHash.IsNull())
        return;
    IdentityHash key("Hash Including Render Params");
    key.Mix(renderHash);
    // The render hash covers only the one format chosen for output. The full list goes in as well,
    // so that requests which accept different formats do not share a key.
    for (const PixelFormat format : mSettings.mRequestedFormats)
        key.Mix(format);
    mKey = key.Mix(mSettings.mCompositeOverBlack, mSettings.mRenderQuality, mSettings.mAlternateRenderQuality).ToGuid();
}

} // namespace Korv
