#pragma once

#include "Korv/Types.h"
#include "Tavi/RenderableCutlist.h"

#include <optional>

namespace Korv
{

std::optional<TimeRange> FindRangeAtTime(const Tavi::TimeRangeList& inRanges, TickTime inTime);

/// Appends what the ranges and the window have in common.
void AppendRangesWithin(const Tavi::TimeRangeList& inRanges, const TimeRange& inWindow, Tavi::TimeRangeList& ioRanges);

/// Where the last frame of a medium of that length starts; without a rate of frames, its last tick. Nothing past it is
/// shown: the medium's end is the start of a frame that it does not have.
TickTime GetLastFrameStart(TickTime inDuration, FrameRate inRate);

/// The time held within the frames of a medium of that length, as a hold past either end is.
TickTime ClampToMediumFrames(TickTime inTime, TickTime inDuration, FrameRate inRate);

void OffsetRanges(Tavi::TimeRangeList& ioRanges, TickTime inOffset);

/// Moves every segment's key, start and end. Its times in the media stay.
void OffsetSegmentMap(Tavi::SmartRenderSegmentMap& ioSegments, TickTime inOffset);

} // namespace Korv
