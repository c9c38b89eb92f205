/*
 * Assembles new cutlists from stretches of existing ones. ComputeRebuildRanges turns an edit into
 * sorted, disjoint ranges, and SpliceCutlist takes those ranges from a replacement and the rest
 * from the base. OverlayCutlists and LayOver instead let the overlay's own segments decide which
 * parts of the base remain. Both ways copy through SegmentSource, which trims segments to the
 * range asked for.
 */
#include "Builders/CutlistSplicing.h"

#include "Builders/TrackRecords.h"

#include <algorithm>

namespace Korv
{
namespace
{

/// The empty range at that time when no segment holds it.
TimeRange GetSegmentRangeAtTime(const CutlistRef& inCutlist, TickTime inTime)
{
    TimeRange range{inTime, inTime};
    std::uint32_t index = 0;
    TickTime offset;
    Guid hash;
    inCutlist->GetSegmentAtTime(inTime, index, range.mStart, range.mEnd, offset, hash);
    return range;
}

Tavi::TimeRangeList JoinTouchingRanges(Tavi::TimeRangeList inRanges)
{
    std::ranges::sort(inRanges, {}, &TimeRange::mStart);
    Tavi::TimeRangeList joined;
    for (const TimeRange& range : inRanges)
    {
        // Ranges that merely touch are joined too: 0-10 and 10-20 become 0-20.
        if (!joined.empty() && range.mStart <= joined.back().mEnd)
            joined.back().mEnd = std::max(joined.back().mEnd, range.mEnd);
        else
            joined.push_back(range);
    }
    return joined;
}

/// A cutlist's segments, to copy ranges of.
class SegmentSource
{
public:
    explicit SegmentSource(const CutlistRef& inCutlist) : mCutlist(inCutlist), mSegments(GetSegments(inCutlist)) {}

    void CopySegmentsInRange(const TimeRange& inRange, const MutableCutlistRef& ioTarget) const
    {
        // Needs segments in time order without overlaps. The first one that ends after the range
        // starts may have begun earlier, so its front is trimmed.
        auto next = std::ranges::upper_bound(mSegments, inRange.mStart, {}, &CutlistSegment::mEnd);
        for (; next != mSegments.end() && next->mStart < inRange.mEnd; ++next)
        {
            CutlistSegment segment = *next;
            segment.TrimStart(inRange.mStart);
            if (NodeRef node; Succeeded(mCutlist->GetNode(segment.mNodeHash, node)))
                ioTarget->AddSegment(segment.mStart, std::min(segment.mEnd, inRange.mEnd), segment.mOffset, node);
        }
    }

private:
    const CutlistRef mCutlist;
    const std::vector<CutlistSegment> mSegments;
};

} // namespace

Tavi::TimeRangeList ComputeRebuildRanges(const CutlistRef& inPrevious, const TimeRange& inEdited)
{
    if (!inPrevious || inEdited.IsEmpty())
        return {};
    // Widens the edit to whole segments. The end is exclusive, so the last tick inside is looked
    // up: with segments 0-10 and 10-20, an edit of 4-10 gives 0-10, where a lookup at 10 would
    // pull in 10-20.
    Tavi::TimeRangeList ranges{
        {GetSegmentRangeAtTime(inPrevious, inEdited.mStart).mStart,
         std::max(inEdited.mEnd, GetSegmentRangeAtTime(inPrevious, inEdited.mEnd - kTime_OneTick).mEnd)}};
    // Segments whose node is not self-contained are rebuilt wherever they lie, even far from the
    // edit.
    for (const CutlistSegment& segment : GetSegments(inPrevious))
    {
        NodeRef node;
        if (Succeeded(inPrevious->GetNode(segment.mNodeHash, node)) &&
            !node->GetNodeFlags().Has(kNodeFlag_SelfContained))
            ranges.push_back({segment.mStart, segment.mEnd});
    }
    return JoinTouchingRanges(std::move(ranges));
}

std::size_t CountSegmentsInRanges(const CutlistRef& inCutlist, const Tavi::TimeRangeList& inRanges)
{
    return std::ranges::count_if(GetSegments(inCutlist), [&](const CutlistSegment& inSegment) {
        // Touching does not count: a segment 10-20 is outside the ranges 0-10 and 20-30.
        const auto range = std::ranges::upper_bound(inRanges, inSegment.mStart, {}, &TimeRange::mEnd);
        return range != inRanges.end() && range->mStart < inSegment.mEnd;
    });
}

// The ranges must be sorted and disjoint. With 10-20 and 30-40, the base supplies what lies before
// 10, between 20 and 30, and from 40 on.
CutlistRef SpliceCutlist(const CutlistRef& inBase, const Tavi::TimeRangeList& inRanges, const CutlistRef& inReplacement)
{
    const MutableCutlistRef target = CreateMutableCutlist(inBase->GetName());
    const SegmentSource base(inBase);
    const SegmentSource replacement(inReplacement);
    TickTime copiedUpTo = kTime_Min;
    for (const TimeRange& range : inRanges)
    {
        base.CopySegmentsInRange({copiedUpTo, range.mStart}, target);
        replacement.CopySegmentsInRange(range, target);
        copiedUpTo = range.mEnd;
    }
    base.CopySegmentsInRange({copiedUpTo, kTime_Max}, target);
    target->MakeImmutable();
    return target;
}

CutlistRef OverlayCutlists(const CutlistRef& inOverlay, const CutlistRef& inBase)
{
    // When one side is null or has no segments, the other is returned as the same object, not a
    // copy.
    if (!inOverlay || inOverlay->GetSegmentCount() == 0)
        return inBase;
    if (!inBase || inBase->GetSegmentCount() == 0)
        return inOverlay;

    const MutableCutlistRef target = CreateMutableCutlist(inBase->GetName());
    LayOver(inOverlay, inBase, target);
    target->MakeImmutable();
    return target;
}

// Fills the gaps between overlay segments first and adds the overlay last, so segments do not
// reach the target in time order. The caller must make the target immutable.
void LayOver(const CutlistRef& inOverlay, const CutlistRef& inBase, const MutableCutlistRef& ioTarget)
{
    const SegmentSource base(inBase);
    TickTime copiedUpTo = kTime_Min;
    for (const CutlistSegment& segment : GetSegments(inOverlay))
    {
        base.CopySegmentsInRange({copiedUpTo, segment.mStart}, ioTarget);
        copiedUpTo = segment.mEnd;
    }
    base.CopySegmentsInRange({copiedUpTo, kTime_Max}, ioTarget);
    SegmentSource(inOverlay).CopySegmentsInRange(kAllTime, ioTarget);
}

} // namespace Korv
