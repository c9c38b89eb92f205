#pragma once

#include "Graph/MutableCutlist.h"

namespace Korv
{

/// What an edit of the range makes stale: the range widened to whole segments, and every segment that reads another
/// track. In ascending order, with ranges that touch joined.
Tavi::TimeRangeList ComputeRebuildRanges(const CutlistRef& inPrevious, const TimeRange& inEdited);

/// A range of a cutlist and what takes its place.
struct CutlistReplacement
{
    TimeRange mRange;
    CutlistRef mCutlist;
};

/// The replacements are in ascending order and do not overlap.
CutlistRef SpliceCutlist(const CutlistRef& inBase, const std::vector<CutlistReplacement>& inReplacements);

/// The overlay wherever it has a segment, and the base elsewhere. When one is null or empty, the other itself.
CutlistRef OverlayCutlists(const CutlistRef& inOverlay, const CutlistRef& inBase);

} // namespace Korv
