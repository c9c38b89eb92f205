#pragma once

#include "Nodes/RenderableNodeClipImpl.h"
#include "Quor/MultiTimeTransform.h"

/// A clip has three time lines: the sequence's, its node's, and its media's. Media time is node time minus the input
/// offset, mapped through the time transform.
namespace Korv
{

OLT::InterfaceRef<Quor::MultiTimeTransform> CreateMultiTimeTransform();

/// Speed and reverse, then time remapping.
Tavi::TimeTransformRef BuildClipTimeTransform(const Quor::ClipSourceRef& inSource);

ClipFrameHold ReadClipFrameHold(const Quor::MediaItemRef& inItem);

struct ClipNodeRange
{
    TimeRange mItem;
    TimeRange mEffective; ///< The item with its transitions.
    TickTime mInputOffset;
    TickTime mEffectDuration;
};

ClipNodeRange ComputeClipNodeRange(const Quor::TrackItemRef& inItem, const Quor::ClipSourceRef& inSource,
                                   bool inForTransition, bool inRestrictToItemRange);

} // namespace Korv
