/*
 * Builds one frame from the two input frames that hold its upper and lower fields. Plan maps each
 * field time through the input by itself, and Prefetch and Render then work from those stored
 * times, so they ask for the same frames. Render merges fields only when one input frame cannot
 * serve as it is.
 */
#include "Sources/FieldWeaving.h"

#include "Frames/FrameFields.h"
#include "Sources/WrappingSource.h"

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

VideoFrameRef KeepOneField(const VideoFrameRef& inFrame, Field inField, const CutlistRenderParams& inParams)
{
    // The parameters are fitted to the frame's own size, so that dropping a field does not also
    // scale the frame.
    return DeinterlaceFrame(inFrame, inParams.mAlternateRenderQuality, inField, ParamsForFrameSize(inParams, inFrame),
                            FrameReuse::Copy);
}

FieldWeave FieldWeave::Plan(IRenderableSource& inInput, const FrameTime& inTime, const CutlistRenderParams& inParams)
{
    return {inTime, MapFrameTimeOf(inInput, FrameTime::Progressive(inTime.mUpper), inParams),
            MapFrameTimeOf(inInput, FrameTime::Progressive(inTime.mLower), inParams)};
}

void FieldWeave::Prefetch(IRenderableSource& inInput, const CutlistRenderParams& inParams,
                          PrefetchList& ioPrefetches) const
{
    inInput.Prefetch(mForUpper, inParams, ioPrefetches);
    if (mForLower != mForUpper)
        inInput.Prefetch(mForLower, inParams, ioPrefetches);
}

VideoFrameRef FieldWeave::Render(IRenderableSource& inInput, const CutlistRenderParams& inParams) const
{
    const VideoFrameRef forUpper = RenderFrameOf(inInput, mForUpper, inParams);
    const bool isOneFrame = mForLower == mForUpper;
    // A single frame can go out untouched if its fields have exactly the wanted times, or if it is
    // progressive and so has lines for both.
    if (isOneFrame && (mForUpper == mTime || mForUpper.IsProgressive()))
        return forUpper;
    // One moment is wanted from an interlaced frame. With the upper field at 0 and the lower at 1,
    // a request for 1 keeps the lower field and a request for 0 the upper.
    if (mTime.IsProgressive())
        return KeepOneField(forUpper, mForUpper.mLower == mTime.mLower ? kField_Lower : kField_Upper, inParams);
    const VideoFrameRef forLower = isOneFrame ? forUpper : RenderFrameOf(inInput, mForLower, inParams);
    // The lower field's frame and time are passed before the upper's; exchanging the pairs would
    // put each field on the other's lines.
    return MergeFieldsIntoFrame(mTime, inParams, forLower, TimeToMergeAs(mForLower, mTime.mLower), forUpper,
                                TimeToMergeAs(mForUpper, mTime.mUpper));
}

} // namespace Korv
