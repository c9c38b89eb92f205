/*
 * Answers what a render asks of a media node once it is set up: flags, producers, prefetches,
 * still ranges and the stored segments that can be used as they are. Requests count time from the
 * start of the content; adding mContentStart gives the medium's own time, and subtracting it leads
 * back. The factories at the end pick the medium, initialize the node and only then make it
 * immutable.
 */
#include "Nodes/RenderableNodeMediaImpl.h"

#include "Graph/TimeRanges.h"
#include "Nodes/Layer.h"

#include <algorithm>
#include <cmath>

namespace Korv
{
namespace
{

/// A cutlist answers for all its length, whatever range it is asked about.
void AddSegmentsWithin(const Tavi::SmartRenderSegmentMap& inSegments, const TimeRange& inRange,
                       Tavi::SmartRenderSegmentMap& ioSegments)
{
    // Each segment is bound by value, so trimming it leaves the input map as it was.
    for (auto [start, segment] : inSegments)
    {
        const TimeRange kept = inRange.Intersect({segment.mStart, segment.mEnd});
        if (kept.IsEmpty())
            continue;
        // The shifts are measured from the old bounds, so mStart and mEnd must change last. A
        // segment from 0 to 100 with media start 500 and clip times 0 to 100, cut to 20 to 60,
        // gets media start 520 and clip times 20 to 60.
        segment.mMediaStart += kept.mStart - segment.mStart;
        segment.mClipStart += kept.mStart - segment.mStart;
        segment.mClipEnd -= segment.mEnd - kept.mEnd;
        segment.mStart = kept.mStart;
        segment.mEnd = kept.mEnd;
        // A segment already in the map at the same start is kept, and the new one is dropped.
        ioSegments.try_emplace(segment.mStart, segment);
    }
}

bool PassesThrough(const Quor::VideoSourceRef& inSource, PixelFormat inFormat)
{
    PixelFormatList formats;
    inSource->GetPassThroughPixelFormats(formats);
    return std::ranges::find(formats, inFormat) != formats.end();
}

} // namespace

ImmutableString RenderableNodeMediaImpl::GetNodeType() const
{
    static const auto sType = ImmutableString::CreateStatic("RenderableNodeMediaImpl");
    return sType;
}

void RenderableNodeMediaImpl::MixNodeType(IdentityHash& ioHash) const
{
    RenderableNodeCommonImpl::MixNodeType(ioHash);
    // The hash of a multicam source's own cutlist leaves out the cameras that its top one hides.
    if (mSetup->mCutlist)
        ioHash.Mix(mSetup->mCutlist->GetHash());
}

NodeFlags RenderableNodeMediaImpl::ComputeNodeFlags() const
{
    // A nested sequence that shows black has mIsStill set too, so it also counts as
    // time-invariant.
    return (kNodeFlag_PositionInvariant | kNodeFlag_SourceExtent | kNodeFlag_SelfContained)
        .With(kNodeFlag_TimeInvariant, mSetup->mIsStill)
        .With(kNodeFlag_Opaque, mIsOpaque);
}

ProducerRef RenderableNodeMediaImpl::GetProducer(const FrameTime& inTime, const CutlistRenderParams& inParams)
{
    return OLT::Create<MediaNodeProducer>(mSetup, GetHash(), FindHoldTime(inTime, inParams.mFrameRate));
}

/// Well inside a still range every frame is rendered as the range's first, so that all share one cache entry.
TickTime RenderableNodeMediaImpl::FindHoldTime(const FrameTime& inTime, FrameRate inRate) const
{
    constexpr int kFramesOfMargin = 2;
    const auto range = FindRangeAtTime(mStillRanges, inTime.Earlier());
    if (mSetup->mIsStill || !range)
        return kTime_Invalid;
    // Measures two requested frames in media time: at 25 frames per second and speed 2 the rate
    // becomes 12.5 and the margin 0.16 seconds, at speed 0.5 it is 0.04 seconds.
    const TickTime margin(mTiming.mSpeed > 0 ? kFramesOfMargin : -kFramesOfMargin, inRate / std::abs(mTiming.mSpeed));
    // FindStillRanges() moved the ranges to content time, so mContentStart is added to get back to
    // the medium's time. kTime_Invalid says that there is no hold.
    return range->Contains(inTime.Earlier() + margin) ? range->mStart + mSetup->mContentStart : kTime_Invalid;
}

void RenderableNodeMediaImpl::PrefetchSelf(const FrameTime& inTime, const CutlistRenderParams& inParams,
                                           PrefetchList& ioPrefetches)
{
    if (!mSetup->mIsOffline && !mSetup->mIsPending)
        OLT::Require<IRenderableNodePrefetchProvider>(GetProducer(inTime, inParams))
            ->Prefetch(inTime, inParams, ioPrefetches);
}

void RenderableNodeMediaImpl::GetExtendedStillRanges(const TimeRange& inRange, Tavi::TimeRangeList& ioRanges)
{
    AppendRangesWithin(mStillRanges, inRange, ioRanges);
}

/// Stages that make fields, and a scaler that picks one field of two when it reduces, would give another picture; a
/// nested sequence would draw its own layers at the other size.
bool RenderableNodeMediaImpl::RendersReduced(const CutlistRenderParams& inParams, std::uint32_t inFactor) const
{
    if (!mSetup->mSource || !IsReadable() || mSetup->mRenderBlack || mFieldProcessing != Quor::kFieldProcessing_None ||
        mSetup->mVideoFormat->GetFieldType() != kFieldType_Progressive)
        return false;
    // Both sides must divide exactly: 1920 by 1080 passes factor 2 if the reduced picture is 960
    // by 540. With 1080 rows factor 16 cannot pass, since no whole number times 16 makes 1080.
    const Rect whole = GetConformedRect(inParams);
    const Rect reduced = GetConformedRect(ReduceRenderParams(inParams, inFactor));
    return reduced.Width() * static_cast<std::int32_t>(inFactor) == whole.Width() &&
           reduced.Height() * static_cast<std::int32_t>(inFactor) == whole.Height();
}

// The speed is compared exactly, so even 1.001 rules the clip out.
bool RenderableNodeMediaImpl::PlaysUntouched() const
{
    return !mSetup->mIsPending && !mSetup->mIsOffline && mCoversOutput && !mReverseFieldDominance && !mClipBackwards &&
           mFieldProcessing == Quor::kFieldProcessing_None && mTiming.mSpeed == 1.0 && mHoldSetting == Quor::kHold_None;
}

void RenderableNodeMediaImpl::GetSmartRenderSegments(const TimeRange& inRange, PixelFormat inFormat, bool inUsePreviews,
                                                     Tavi::SmartRenderSegmentMap& ioSegments)
{
    if (!PlaysUntouched())
        return;

    // With a content start of 1000, a request for 20 to 60 asks about 1020 to 1060. The answer is
    // shifted back by 1000 before it is trimmed, because inRange is in content time.
    const TimeRange content = inRange + mSetup->mContentStart;
    // If the chosen cutlist is null, the video source is asked instead.
    const CutlistRef& cutlist = inUsePreviews ? mSetup->mSecondCutlist : mSetup->mCutlist;
    const auto info = cutlist ? OLT::Query<Tavi::ISmartRenderSegmentInfo>(cutlist)
                              : OLT::Query<Tavi::ISmartRenderSegmentInfo>(mSetup->mVideoSource);
    if (info)
    {
        Tavi::SmartRenderSegmentMap segments;
        info->GetSmartRenderSegments(content.mStart, content.mEnd, inFormat, inUsePreviews, segments);
        OffsetSegmentMap(segments, -mSetup->mContentStart);
        AddSegmentsWithin(segments, inRange, ioSegments);
    }
    else if (mSetup->mVideoSource && mMatchesOutput && PassesThrough(mSetup->mVideoSource, inFormat))
    {
        const auto clipID = static_cast<std::uint32_t>(mSuiteObjectID.Get());
        ioSegments.try_emplace(inRange.mStart, Tavi::SmartRenderSegment{clipID, inRange.mStart, inRange.mEnd,
                                                                        content.mStart, inRange.mStart, inRange.mEnd});
    }
}

NodeRef CreateRenderableNodeMedia(const Quor::MediaItemRef& inItem, const ImmutableString& inLabel, bool inIsMuted,
                                  const MediaOutputFormat& inOutput)
{
    const auto node = OLT::Create<RenderableNodeMediaImpl>();
    node->Initialize(inItem, inLabel, inIsMuted, inOutput);
    node->MakeImmutable();
    return node;
}

NodeRef CreateRenderableNodeMediaForClip(const Quor::ClipItemRef& inItem, const ImmutableString& inLabel)
{
    // These defaults stand if the item offers no video format.
    MediaOutputFormat output;
    if (const Quor::VideoFormatRef format{inItem})
        output = {format->GetFieldType(), format->GetBounds(), format->GetPixelAspectRatio(), format->GetFrameRate()};

    const Quor::ClipRef clip = inItem->GetClip();
    // If the clip has no stream for the label, its own source is used and an empty label is passed
    // on. With no medium at all the result is null, which callers must expect.
    const Quor::MediaItemRef labelled = inLabel.empty() ? nullptr : clip->GetMediaItemOfStream(inLabel);
    const Quor::MediaItemRef media = labelled ? labelled : Quor::MediaItemRef(clip->GetSource());
    if (!media)
        return nullptr;
    OLT::Require<Quor::ITimeSpan>(inItem);
    return CreateRenderableNodeMedia(media, labelled ? inLabel : ImmutableString(), inItem->IsMuted(), output);
}

} // namespace Korv
