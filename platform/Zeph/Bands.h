#pragma once

#include "Zeph/Placement.h"

#include <functional>
#include <span>

/// How the rows of a picture are shared out in bands, among the calling thread and the helpers that it is lent.
namespace Zeph
{

/// Runs inWork once for each band of the destination's rows, each band on one thread. The bands are those of one pass
/// over the picture; without helpers the whole picture is one band.
void ForEachBand(const Zeph_Image& inDestination, const Zeph_Helpers& inHelpers,
                 const std::function<void(const RowBand&)>& inWork);

/// Draws every band of the destination with each of the drawings in turn, so that a band's rows stay in the
/// processor's cache from the first drawing to the last. A helper draws with copies of the drawings of its own.
void DrawInBands(std::span<const PartDrawingPtr> inDrawings, const Zeph_Image& inDestination,
                 const Zeph_Helpers& inHelpers);

} // namespace Zeph
