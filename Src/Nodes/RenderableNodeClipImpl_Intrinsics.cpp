/*
 * Evaluates a clip's motion and opacity, which the node keeps as parameter lists beside its
 * operators. TakeIntrinsicParameters stores the lists by match name while the node is being built.
 * For a frame, GetIntrinsicParameters maps the node's time to parameter time, evaluates both lists
 * into one LayerMotion and adds the measurements that only the media node knows.
 * HasNeutralIntrinsics uses the same evaluation to tell whether the two effects do anything at
 * all.
 */
#include "Nodes/RenderableNodeClipImpl.h"

#include "Korv/MatchNames.h"
#include "Nodes/RenderableNodeMediaImpl.h"

#include <algorithm>

namespace Korv
{
namespace
{

// The values are positions in the host's parameter list, so their order must match that list. The
// count must stay last, as it is the least size EvaluateIntrinsics accepts.
enum MotionParameter
{
    kMotion_Position,
    kMotion_Scale,
    kMotion_ScaleWidth,
    kMotion_UniformScale,
    kMotion_Rotation,
    kMotion_AnchorPoint,
    kMotion_AntiFlicker,
    kMotionParameterCount
};

enum OpacityParameter
{
    kOpacity_Percent,
    kOpacity_BlendMode,
    kOpacityParameterCount
};

float ReadPercent(const Quor::ParameterRef& inParameter, TickTime inTime)
{
    return inParameter->ValueAt<float>(inTime) / 100.0f;
}

/// The host's y grows upward.
void ReadPoint(const Quor::ParameterRef& inParameter, TickTime inTime, float& outX, float& outY)
{
    const auto point = inParameter->ValueAt<Tavi::KeyframePoint>(inTime);
    outX = static_cast<float>(point.mX);
    outY = static_cast<float>(1.0 - point.mY);
}

void EvaluateClipMotion(TickTime inTime, const Quor::ParameterList& inParameters, LayerMotion& ioLayer)
{
    MotionParams& motion = ioLayer.mMotion;
    ReadPoint(inParameters[kMotion_Position], inTime, motion.mDestinationX, motion.mDestinationY);
    motion.mScaleY = ReadPercent(inParameters[kMotion_Scale], inTime);
    // Under uniform scale the width parameter is ignored. Scale 50 with width 80 gives 0.5 for
    // both axes, and without uniform scale it gives 0.5 in y and 0.8 in x.
    motion.mScaleX = inParameters[kMotion_UniformScale]->ValueAt<bool>(inTime)
                         ? motion.mScaleY
                         : ReadPercent(inParameters[kMotion_ScaleWidth], inTime);
    motion.mMotionValue1 = inParameters[kMotion_Rotation]->ValueAt<float>(inTime);
    ReadPoint(inParameters[kMotion_AnchorPoint], inTime, motion.mSourceX, motion.mSourceY);
    motion.mMotionValue2 = static_cast<float>(inParameters[kMotion_AntiFlicker]->ValueAt<double>(inTime));
}

void EvaluateClipOpacity(TickTime inTime, const Quor::ParameterList& inParameters, LayerMotion& ioLayer)
{
    ioLayer.mBlendMode = static_cast<BlendMode>(inParameters[kOpacity_BlendMode]->ValueAt<std::int32_t>(inTime));
    // The blend mode has to be read first, since it decides where the opacity goes. At 40 percent,
    // a normal blend stores 0.4 in the motion parameters, and any other mode stores it in the
    // layer itself.
    float& opacity = ioLayer.mBlendMode == kBlendMode_Normal ? ioLayer.mMotion.mOpacity : ioLayer.mOpacity;
    opacity = ReadPercent(inParameters[kOpacity_Percent], inTime);
}

bool AreConstant(const Quor::ParameterList& inParameters)
{
    // True for an empty list, so an absent effect does not count as animated.
    return std::ranges::all_of(inParameters, [](const Quor::ParameterRef& inOne) { return inOne->IsConstant(); });
}

} // namespace

bool RenderableNodeClipImpl::TakeIntrinsicParameters(const ImmutableString& inMatchName,
                                                     const Quor::ParameterList& inParameters)
{
    if (inMatchName == kMatchnameMotion)
        mMotionParameters = inParameters;
    else if (inMatchName == kMatchnameOpacity)
        mOpacityParameters = inParameters;
    else
        return false;
    return true;
}

/// An effect with too few parameters counts as absent.
LayerMotion RenderableNodeClipImpl::EvaluateIntrinsics(TickTime inParameterTime) const
{
    LayerMotion layer;
    if (mMotionParameters.size() >= kMotionParameterCount)
        EvaluateClipMotion(inParameterTime, mMotionParameters, layer);
    if (mOpacityParameters.size() >= kOpacityParameterCount)
        EvaluateClipOpacity(inParameterTime, mOpacityParameters, layer);
    return layer;
}

bool RenderableNodeClipImpl::HasNeutralIntrinsics() const
{
    // Constant parameters have the same value at all times, so looking at time zero is enough. An
    // animated parameter makes the result false, even if it is neutral at time zero.
    return AreConstant(mMotionParameters) && AreConstant(mOpacityParameters) &&
           EvaluateIntrinsics(kTime_Zero) == kIdentityLayerMotion;
}

TickTime RenderableNodeClipImpl::GetParameterTime(TickTime inNodeTime) const
{
    // A hold that covers effects freezes the keyframes at the held time. Otherwise the input
    // offset is taken off first: node time 20 with offset -100 enters the transform as 120.
    return mHold.HoldsEffects() ? mHold.mTime : mTimeTransform->TransformTime(inNodeTime - mInputs.front().mOffset);
}

Result RenderableNodeClipImpl::GetIntrinsicParameters(TickTime inTime, const CutlistRenderParams& inParams,
                                                      LayerMotion& outMotion)
{
    outMotion = EvaluateIntrinsics(GetParameterTime(inTime));
    const MediaNodeRef media(mInputs.front().mNode);
    // An input that is not a media node has no conformed size or scanline offset to add, so the
    // evaluated values are returned as they are.
    if (!media)
        return kResultOK;

    MotionParams& motion = outMotion.mMotion;
    // A normal blend below full opacity also counts as a difference here, because its opacity lies
    // in mMotion.
    if (motion != kIdentityLayerMotion.mMotion)
    {
        // The anchor point refers to the picture, also when effects are given it inside a larger frame.
        const Rect conformed = media->GetConformedRect(inParams);
        motion.mNominalWidth = conformed.Width();
        motion.mNominalHeight = conformed.Height();
    }
    // Otherwise the producer has moved the picture before the effects.
    if (!mHasEffectOperators || media->IsTallerThanOutput())
        motion.mScanlineOffset = media->GetScanlineOffset();
    return kResultOK;
}

} // namespace Korv
