#pragma once

#include "Korv/Types.h"
#include "Tavi/RenderableCutlist.h"

#include <optional>

namespace Korv
{

std::optional<TimeRange> FindRangeAtTime(const Tavi::TimeRangeList& inRanges, TickTime inTime);

/// Appends what the ranges and the window have in common.
void AppendRangesWithin(const Tavi::TimeRangeList& inRanges, const TimeRange& inWindow, Tavi::TimeRangeList& ioRanges);

void OffsetRanges(Tavi::TimeRangeList& ioRanges, TickTime inOffset);

/// Moves every segment's key, start and end. Its times in the media stay.
void OffsetSegmentMap(Tavi::SmartRenderSegmentMap& ioSegments, TickTime inOffset);

} // namespace Korv
