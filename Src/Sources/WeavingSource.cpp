/*
 * Builds a frame out of the input frames that a derived class plans for its upper and lower field.
 * Prefetch and Render both start from PlanWeave, so they ask the input for the same frames. Render
 * returns an input frame as it is where it can, and otherwise keeps one field or merges two.
 */
#include "Sources/WeavingSource.h"

#include "Sources/FrameFiltering.h"

namespace Korv
{
namespace
{

/// A progressive frame has lines for either field, even when its time is not exactly the field's.
FrameTime TimeToMergeAs(const FrameTime& inFrameTime, TickTime inFieldTime)
{
    return inFrameTime.IsProgressive() ? FrameTime::Progressive(inFieldTime) : inFrameTime;
}

} // namespace

void WeavingSource::Prefetch(const FrameTime& inTime, const CutlistRenderParams& inParams, PrefetchList& ioPrefetches)
{
    const Weave weave = PlanWeave(inTime, inParams);
    mInput->Prefetch(weave.mForUpper, inParams, ioPrefetches);
    // When one input frame serves both fields, it is requested once.
    if (weave.mForLower != weave.mForUpper)
        mInput->Prefetch(weave.mForLower, inParams, ioPrefetches);
}

VideoFrameRef WeavingSource::Render(const FrameTime& inTime, const CutlistRenderParams& inParams)
{
    const auto [time, forUpper, forLower] = PlanWeave(inTime, inParams);
    const VideoFrameRef upper = RenderInput(forUpper, inParams);
    const bool isOneFrame = forLower == forUpper;
    if (isOneFrame && (forUpper == time || forUpper.IsProgressive()))
        return upper;
    // A progressive result needs lines from one moment only, so the lower field is kept if its
    // time matches, and the upper one otherwise.
    if (time.IsProgressive())
        return KeepOneField(upper, forUpper.mLower == time.mLower ? kField_Lower : kField_Upper, inParams);
    const VideoFrameRef lower = isOneFrame ? upper : RenderInput(forLower, inParams);
    return MergeFieldsIntoFrame(time, inParams, lower, TimeToMergeAs(forLower, time.mLower), upper,
                                TimeToMergeAs(forUpper, time.mUpper));
}

} // namespace Korv
