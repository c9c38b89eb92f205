#include "Nodes/MediaNodeProducer.h"

#include "Frames/CutlistRenderer.h"
#include "Frames/FrameConform.h"
#include "KorvFoundation/StaticImageFactory.h"
#include "Nodes/RenderLayout.h"

#include <algorithm>

namespace Korv
{
namespace
{

struct Size
{
    std::int32_t mWidth;
    std::int32_t mHeight;
};

/// A length that no frame can have stays one, so that the frame's creation refuses it.
std::int32_t RoundLength(double inLength)
{
    // The cap keeps the conversion to 32 bits defined and leaves room to add one to the result
    // later. Halves round up, so 2.5 gives 3 and 0.4 gives 0; a NaN fails the comparison and gives
    // 0.
    constexpr double kLongest = 1 << 30;
    return inLength > 0 ? static_cast<std::int32_t>(std::min(inLength + 0.5, kLongest)) : 0;
}

// Compares medium and frame in square pixels, then converts the width back to the pixels of the
// render. A square medium of 1000 by 1000 in a frame of 1920 by 1080 has the factors 1.08 for
// height and 1.92 for width. Fit takes the smaller and gives 1080 by 1080, all of it visible; Fill
// takes the larger and gives 1920 by 1920, which overflows the frame's height. A render scale of
// 0.5 halves either result.
Size ScaleToFrame(const MediaConform& inMedia, const CutlistRenderParams& inParams)
{
    const double squareWidth = inMedia.mPixelAspectRatio.AsDouble() * inMedia.mBounds.Width();
    const double height = inMedia.mBounds.Height();
    const double toFrameHeight = inParams.mSourceHeight / height;
    const double toFrameWidth = inParams.mSourcePixelAspectRatio.AsDouble() * inParams.mSourceWidth / squareWidth;
    const double scale = inMedia.mPolicy == Quor::kScaleToFrame_Fit ? std::min(toFrameHeight, toFrameWidth)
                                                                    : std::max(toFrameHeight, toFrameWidth);
    return {RoundLength(squareWidth * scale * inParams.mScaleX / inParams.mPixelAspectRatio.AsDouble()),
            RoundLength(height * scale * inParams.mScaleY)};
}

Size KeepSize(const MediaConform& inMedia, const CutlistRenderParams& inParams)
{
    const auto ratio = static_cast<float>(inMedia.mPixelAspectRatio.AsDouble() / inParams.mPixelAspectRatio.AsDouble());
    // With a medium 1002 wide, equal pixel ratios and a scale of 0.5 this gives 501. In a render
    // 960 wide the step below makes it 502. A medium at its own full width or wider is left odd.
    std::int32_t width = RoundLength(static_cast<double>(ratio) * inMedia.mBounds.Width() * inParams.mScaleX);
    const std::int32_t renderWidth = inParams.GetOutputRect().Width();
    // An odd width cannot be centred on whole pixels of an even one.
    if (width % 2 == 1 && renderWidth % 2 == 0 && width < std::min(inMedia.mBounds.Width(), renderWidth))
        ++width;
    return {width, RoundLength(inMedia.mBounds.Height() * inParams.mScaleY)};
}

Size ApplyPolicy(const MediaConform& inMedia, const CutlistRenderParams& inParams)
{
    switch (inMedia.mPolicy)
    {
    case Quor::kScaleToFrame_Stretch:
        return {RoundLength(inParams.mWidth), RoundLength(inParams.mHeight)};
    case Quor::kScaleToFrame_Fit:
    case Quor::kScaleToFrame_Fill:
        return ScaleToFrame(inMedia, inParams);
    default:
        return KeepSize(inMedia, inParams);
    }
}

} // namespace

Rect MediaConform::GetConformedRect(const CutlistRenderParams& inParams) const
{
    const Size size = ApplyPolicy(*this, inParams);
    // Tiny scales can round a length to 0, so the height is raised to 1 first and only then made
    // even for interlaced requests, where both fields need the same number of rows: 0 becomes 2,
    // and 405 becomes 406.
    std::int32_t height = std::max(size.mHeight, 1);
    if (IsInterlacedRequest(inParams.mFieldType))
        height += height % 2;
    return Rect::OfSize(std::max(size.mWidth, kNarrowest), height);
}

Rect GetConformedRect(const MediaSetup& inSetup, const CutlistRenderParams& inParams)
{
    const Quor::ISequenceVideoFormat& format = *inSetup.mVideoFormat;
    return MediaConform{format.GetBounds(), format.GetPixelAspectRatio(), format.GetFieldType(),
                        inSetup.mScaleToFramePolicy}
        .GetConformedRect(inParams);
}

MediaNodeProducer::MediaNodeProducer(std::shared_ptr<const MediaSetup> inSetup, const Guid& inNodeHash,
                                     TickTime inHoldTime)
    : mSetup(std::move(inSetup)), mNodeHash(inNodeHash), mHoldTime(inHoldTime)
{
}

FrameTime MediaNodeProducer::GetMediaTime(const FrameTime& inTime) const
{
    // A hold time of kTime_Invalid means that nothing is held. A hold shifts both fields by the
    // same amount, so that the earlier one lands on the hold time and their distance stays: fields
    // at 100 and 104 held at 30 become 30 and 34.
    return inTime + (mHoldTime == kTime_Invalid ? mSetup->mContentStart : mHoldTime - inTime.Earlier());
}

CutlistRenderParams MediaNodeProducer::GetConformedParams(const FrameTime& inTime,
                                                          const CutlistRenderParams& inParams) const
{
    const Rect bounds = mSetup->mVideoFormat->GetBounds();
    const PixelAspectRatio ratio = mSetup->mVideoFormat->GetPixelAspectRatio();
    const Rect rect = GetConformedRect(*mSetup, inParams);

    CutlistRenderParams conformed = inParams;
    conformed.mFrameTime = GetMediaTime(inTime);
    conformed.mWidth = rect.Width();
    conformed.mHeight = rect.Height();
    conformed.mSourceWidth = bounds.Width();
    conformed.mSourceHeight = bounds.Height();
    conformed.mSourcePixelAspectRatio = ratio;
    // The scales are worked out again from the rounded rectangle, so they agree with the size
    // actually asked of the chain and can differ slightly from those of the request.
    conformed.mScaleX =
        static_cast<float>(rect.Width() * inParams.mPixelAspectRatio.AsDouble() / (bounds.Width() * ratio.AsDouble()));
    conformed.mScaleY = static_cast<float>(rect.Height()) / static_cast<float>(bounds.Height());
    conformed.mRenderTag = kRenderTag_None;
    return conformed;
}

// Needs a source; both callers make sure that there is one.
FrameTime MediaNodeProducer::GetChainTime(const CutlistRenderParams& inConformed) const
{
    FrameTime time;
    mSetup->mSource->MapFrameTime(inConformed.mFrameTime, inConformed, time);
    return time;
}

Result MediaNodeProducer::RenderFrame(const FrameTime& inTime, const CutlistRenderParams& inParams,
                                      VideoFrameRef& outFrame)
{
    const CutlistRenderParams conformed = GetConformedParams(inTime, inParams);
    VideoFrameRef frame = mSetup->mSource ? RenderThroughChain(conformed, inParams) : nullptr;
    if (!frame)
        frame = GetStandIn(conformed, inParams);
    if (!frame)
        return kRenderResultFail;
    outFrame = std::move(frame);
    return kResultOK;
}

VideoFrameRef MediaNodeProducer::RenderThroughChain(const CutlistRenderParams& inConformed,
                                                    const CutlistRenderParams& inParams) const
{
    const FrameTime time = GetChainTime(inConformed);
    VideoFrameRef frame;
    mSetup->mSource->RenderFrame(time, inConformed, frame);
    if (!frame)
        return nullptr;

    // A still or held picture has no motion between its fields, so it is marked progressive
    // whatever the time says.
    const bool standsStill = mSetup->mIsStill || mHoldTime != kTime_Invalid;
    const FieldType fieldType = standsStill ? kFieldType_Progressive : FrameTimeToFieldType(time);
    frame = WithFieldType(frame, fieldType, inParams.mRenderQuality);

    // The caller knows only its own sizes, and would not see that this frame still has to be reduced.
    if (FrameNeedsResizeToRenderSize(frame, inConformed) && !FrameNeedsResizeToRenderSize(frame, inParams))
        return MakeAddressableFrameForRenderParams(frame, inConformed);
    return frame;
}

VideoFrameRef MediaNodeProducer::GetStandIn(const CutlistRenderParams& inConformed,
                                            const CutlistRenderParams& inParams) const
{
    if (mSetup->mRenderBlack)
        return GetBlackVideoFrame(inParams);
    if (!mSetup->mIsOffline && !mSetup->mIsPending)
        return nullptr;
    // Pending is tested first because a pending medium can be offline at the same time.
    return StaticImageFactory::LoadImageW(mSetup->mIsPending ? kStaticImage_MediaPending : kStaticImage_MediaOffline,
                                          inConformed.mWidth, inConformed.mHeight, kPixelFormat_BGRA_4444_8u,
                                          inParams.mPixelAspectRatio, inParams.mRenderQuality);
}

void MediaNodeProducer::Prefetch(const FrameTime& inTime, const CutlistRenderParams& inParams,
                                 PrefetchList& ioPrefetches)
{
    const CutlistRenderParams conformed = GetConformedParams(inTime, inParams);
    // Uses the same time and parameters as RenderThroughChain, so that the frames fetched ahead
    // are the ones rendering asks for.
    if (mSetup->mSource)
        mSetup->mSource->Prefetch(GetChainTime(conformed), conformed, ioPrefetches);
}

Guid MediaNodeProducer::GetFrameHash(const FrameTime& inTime, const CutlistRenderParams& inParams)
{
    // Asking for the hash of a pending medium also marks that medium as urgent.
    if (mSetup->mIsPending && mSetup->mMedia)
        mSetup->mMedia->SetUrgent(true);

    const CutlistRenderParams conformed = GetConformedParams(inTime, inParams);
    IdentityHash hash("MediaNode frame hash");
    hash.Mix(mNodeHash);
    // A still shares one hash across all times. A held frame is mixed in at its shifted time, so
    // progressive requests at 100 and 200 held at 30 both mix 30.
    if (!mSetup->mIsStill)
        hash.Mix(conformed.mFrameTime.mLower, conformed.mFrameTime.mUpper);
    hash.Mix(inParams.mWidth, inParams.mHeight, inParams.mPixelAspectRatio, inParams.mScaleX, inParams.mScaleY,
             inParams.mRenderQuality, inParams.mAlternateRenderQuality, inParams.mPixelFormat);
    hash.Mix(mSetup->mDeinterlacesHeldFrame, static_cast<bool>(mSetup->mSource));
    MixVolatileFrames(hash, inTime, inParams);
    MixNestedFrame(hash, conformed, inParams);
    // Whether the frame is held matters even at an equal media time, since holding changes the
    // field type it is given.
    hash.Mix(mSetup->mChainHash, conformed.mWidth, conformed.mHeight, mHoldTime != kTime_Invalid,
             RenderLayout{inParams});
    return hash.ToGuid();
}

void MediaNodeProducer::MixVolatileFrames(IdentityHash& ioHash, const FrameTime& inTime,
                                          const CutlistRenderParams& inParams)
{
    if (!mSetup->mVideoSource || !mSetup->mVideoSource->HasVolatileFrames())
        return;
    // The prefetches are collected only for the IDs of the frames that the chain would read, and
    // are dropped afterwards.
    PrefetchList prefetches;
    Prefetch(inTime, inParams, prefetches);
    for (const PrefetchRef& prefetch : prefetches)
        if (prefetch)
            ioHash.Mix(prefetch->GetFrameID());
}

void MediaNodeProducer::MixNestedFrame(IdentityHash& ioHash, const CutlistRenderParams& inConformed,
                                       const CutlistRenderParams& inParams) const
{
    if (!mSetup->mCutlist || !mSetup->mSecondCutlist)
        return;
    const bool isAtFullSize = inConformed.GetOutputRect() == mSetup->mVideoFormat->GetBounds();
    const bool isCamera = !OLT::Query<Quor::ITrackGroup>(mSetup->mVideoFormat);
    // The second cutlist gives the frame's hash only in segment mode, at the medium's full size
    // and for a format that is a track group. A nested 1920 by 1080 sequence conformed to 960 by
    // 540 uses mCutlist here.
    const bool hashesPreviews = inParams.mSegmentMode && isAtFullSize && !isCamera;

    CutlistRenderParams params = inParams;
    // Only the time is taken from the conformed parameters; size and quality stay those of the
    // request.
    params.mFrameTime = inConformed.mFrameTime;
    ioHash.Mix(ComputeCutlistFrameHash(hashesPreviews ? mSetup->mSecondCutlist : mSetup->mCutlist, params));

    // The chain plays the previews at any size, and may blend frames other than that one.
    ioHash.Mix((inParams.mSegmentMode ? mSetup->mSecondCutlist : mSetup->mCutlist)->GetHash());
}

} // namespace Korv
