/*
 * Builds the chain of sources through which the node plays its frames. Each stage wraps
 * mSetup->mSource as the one before left it, so the order of the calls is the order of processing:
 * reading, field work, scaling and finally time. A nested sequence joins at the scaling step.
 */
#include "Nodes/RenderableNodeMediaImpl.h"

namespace Korv
{

void RenderableNodeMediaImpl::AddFileStages(const Quor::VideoStreamRef& inStream, const MediaOutputFormat& inOutput)
{
    const bool takesFieldStages = AddReadingStage(inStream, mTiming);
    if (takesFieldStages && IsInterlaced(inStream->GetFieldType()) && !mSetup->mIsStill)
        AddFieldStages(inStream, inOutput);

    if (mFieldProcessing == Quor::kFieldProcessing_RemoveFlicker)
        AddStage(RemoveFlickerFromSource(mSetup->mSource), "RemoveFlicker");
    // Weaving needs successive frames that differ, which a still lacks; flicker removal above
    // applies to stills too.
    if (mFieldProcessing == Quor::kFieldProcessing_InterlaceConsecutive && !mSetup->mIsStill)
        AddStage(InterlaceConsecutiveFramesFromSource(mSetup->mSource), "InterlaceConsecutive");
    AddScaleAndTimeStages();
}

void RenderableNodeMediaImpl::AddFieldStages(const Quor::VideoStreamRef& inStream, const MediaOutputFormat& inOutput)
{
    if (mReverseFieldDominance)
        AddStage(ReverseFieldDominanceOfSource(mSetup->mSource), "ReverseFieldDominance");

    const FieldType stored = inStream->GetFieldType();
    // Reversed dominance and backward play each swap the order, so together they cancel out: an
    // upper-first stream with both set still plays upper first.
    const FieldType played = mReverseFieldDominance != mClipBackwards ? ReverseFieldOrder(stored) : stored;
    // The scaler puts the fields in order itself when it reduces the height.
    const bool isReduced = mSetup->mScaleToFramePolicy != Quor::kScaleToFrame_KeepSize &&
                           inOutput.mBounds.Height() < inStream->GetBounds().Height();
    if (IsInterlaced(inOutput.mFieldType) && played != inOutput.mFieldType && !isReduced)
        AddStage(FieldReverseSource(mSetup->mSource), "FieldReverse");

    if (mFieldProcessing == Quor::kFieldProcessing_AlwaysDeinterlace || mSetup->mDeinterlacesHeldFrame)
        AddStage(DeinterlaceSource(mSetup->mSource), "Deinterlace");
}

void RenderableNodeMediaImpl::AddScaleAndTimeStages()
{
    AddStage(ScaleAndPARCorrectSource(mSetup->mSource), "Scale");
    // A still is the same at every time, so its chain ends with the scaler.
    if (mSetup->mIsStill)
        return;
    if (mFrameBlend)
    {
        // Negative backwards, so that the blend knows which way the medium passes.
        const double speed = mClipBackwards ? -mTiming.mSpeed : mTiming.mSpeed;
        // Without a reader to give a duration, the blend gets kTime_Max as its limit.
        const auto reader = OLT::Query<Tavi::ISource>(mSetup->mVideoSource);
        AddStage(TimeBlendSource(mSetup->mSource, mTimeTransform, speed, reader ? reader->GetDuration() : kTime_Max),
                 "TimeBlend", speed);
    }
    else
        AddStage(TimeMixSource(mSetup->mSource), "TimeMix");
}

} // namespace Korv
