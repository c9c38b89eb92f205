/*
 * Searches, clips and shifts lists of time ranges and finds the last frame of a medium. The
 * searches go by halves, so the ranges must be in time order without overlap.
 */
#include "Graph/TimeRanges.h"

#include <algorithm>

namespace Korv
{
namespace
{

auto FirstEndingAfter(const Tavi::TimeRangeList& inRanges, TickTime inTime)
{
    return std::ranges::upper_bound(inRanges, inTime, {}, &TimeRange::mEnd);
}

} // namespace

std::optional<TimeRange> FindRangeAtTime(const Tavi::TimeRangeList& inRanges, TickTime inTime)
{
    const auto range = FirstEndingAfter(inRanges, inTime);
    return range != inRanges.end() && range->Contains(inTime) ? std::optional(*range) : std::nullopt;
}

void AppendRangesWithin(const Tavi::TimeRangeList& inRanges, const TimeRange& inWindow, Tavi::TimeRangeList& ioRanges)
{
    auto range = FirstEndingAfter(inRanges, inWindow.mStart);
    // For the window 5 to 25, ranges 0 to 10 and 20 to 30 add 5 to 10 and 20 to 25.
    for (; range != inRanges.end() && range->mStart < inWindow.mEnd; ++range)
        if (const TimeRange common = range->Intersect(inWindow); !common.IsEmpty())
            ioRanges.push_back(common);
}

TickTime GetLastFrameStart(TickTime inDuration, FrameRate inRate)
{
    // One tick back keeps a duration that ends on a frame boundary from naming the frame after the
    // last; a duration of zero gives zero.
    const TickTime last = std::max(inDuration - kTime_OneTick, kTime_Zero);
    return inRate.HasFrames() ? last.AlignToFrame(inRate) : last;
}

TickTime ClampToMediumFrames(TickTime inTime, TickTime inDuration, FrameRate inRate)
{
    return std::clamp(inTime, kTime_Zero, GetLastFrameStart(inDuration, inRate));
}

void OffsetRanges(Tavi::TimeRangeList& ioRanges, TickTime inOffset)
{
    for (TimeRange& range : ioRanges)
        range = range + inOffset;
}

void OffsetSegmentMap(Tavi::SmartRenderSegmentMap& ioSegments, TickTime inOffset)
{
    if (inOffset == kTime_Zero)
        return;
    // The start is also the key, so shifted segments need a new map.
    Tavi::SmartRenderSegmentMap moved;
    for (auto [key, segment] : ioSegments)
    {
        segment.mStart += inOffset;
        segment.mEnd += inOffset;
        moved.try_emplace(segment.mStart, segment);
    }
    ioSegments.swap(moved);
}

} // namespace Korv
