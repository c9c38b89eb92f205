#pragma once

#include "Graph/MutableCutlist.h"

namespace Korv
{

/// What an edit of the range makes stale: the range widened to whole segments, and every segment that reads another
/// track. In ascending order, with ranges that touch joined.
Tavi::TimeRangeList ComputeRebuildRanges(const CutlistRef& inPrevious, const TimeRange& inEdited);

/// How many of the cutlist's segments reach into the ranges, which are in ascending order and do not overlap.
std::size_t CountSegmentsInRanges(const CutlistRef& inCutlist, const Tavi::TimeRangeList& inRanges);

/// The replacement within the ranges, and the base elsewhere. The ranges are in ascending order and do not overlap.
CutlistRef SpliceCutlist(const CutlistRef& inBase, const Tavi::TimeRangeList& inRanges,
                         const CutlistRef& inReplacement);

/// The overlay wherever it has a segment, and the base elsewhere. When one is null or empty, the other itself.
CutlistRef OverlayCutlists(const CutlistRef& inOverlay, const CutlistRef& inBase);

/// Adds the segments of that overlay to a cutlist under construction.
void LayOver(const CutlistRef& inOverlay, const CutlistRef& inBase, const MutableCutlistRef& ioTarget);

} // namespace Korv
