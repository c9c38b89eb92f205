#include "Frames/LayerCompositing.h"

#include "Nilo/VideoFrameManipulators.h"
#include "qelcore/Contract.h"

namespace Korv
{
namespace
{

/// At the best quality layers mix in linear light. Null on failure.
VideoFrameRef PrepareForDrawing(const VideoFrameRef& inFrame, const CutlistRenderParams& inParams)
{
    if (inParams.mRenderQuality != kRenderQuality_Max)
        return MakeAddressableFrameForRenderParams(inFrame, inParams);

    CutlistRenderParams linear = inParams;
    linear.mPixelFormat = kPixelFormat_BGRP_4444_32f_Linear;
    const VideoFrameRef converted = ConvertFrameToRenderFormat(linear, inFrame, linear.mPixelFormat);
    // Drawn in other light, the picture would not be the one that its hash stands for.
    if (converted->GetPixelFormat() != linear.mPixelFormat)
        return nullptr;
    return MakeAddressableFrameForRenderParams(converted, linear);
}

/// A single field is picked from the result later only if it is marked interlaced. That must not depend on whether the
/// lower frame came from the cache.
FieldType GetResultFieldType(const VideoFrameRef& inUpper, const VideoFrameRef& inLower,
                             const CutlistRenderParams& inParams)
{
    if (inParams.mFieldNumber == kFieldNumber_WholeFrame)
        return inParams.mFieldType;
    if (inLower && IsInterlaced(inLower->GetFieldType()))
        return inLower->GetFieldType();
    const bool isQuick = !IsInterlaced(inUpper->GetFieldType()) && inParams.mRenderQuality < kRenderQuality_Medium;
    return isQuick ? kFieldType_Progressive : inParams.mFieldType;
}

/// A new frame to draw into: a copy of the lower frame, or clear without one. The copy keeps the lower frame's
/// working format and alpha kind, so that the result is the one that drawing into the lower frame itself would give; in
/// another light a later step, such as keeping one field, would give another picture for a cached lower frame.
VideoFrameRef CreateDestination(const VideoFrameRef& inLower, CutlistRenderParams inParams)
{
    if (inLower)
        inParams.mPixelFormat = inLower->GetPixelFormat();
    const VideoFrameRef destination =
        CreateVideoFrameForRenderParams(inParams, inLower ? FrameFill::None : FrameFill::TransparentBlack);
    if (!destination || !inLower)
        return destination;
    destination->SetAlphaChannel(inLower->GetAlphaChannel());
    if (Failed(Nilo::VideoFrameManipulators::CopyFrame(inLower, destination, inParams.mRenderQuality)))
        return nullptr;
    return destination;
}

/// The motion with its points measured against the frame as it really is.
MotionParams FitMotionToFrame(MotionParams inMotion, const VideoFrameRef& inSource, const CutlistRenderParams& inParams)
{
    const auto width = static_cast<float>(inSource->GetBounds().Width());
    const auto height = static_cast<float>(inSource->GetBounds().Height());
    if (inMotion.mNominalWidth != 0 || inMotion.mNominalHeight != 0)
    {
        inMotion.mSourceX += (width - inMotion.mNominalWidth) * (0.5f - inMotion.mSourceX) / width;
        inMotion.mSourceY += (height - inMotion.mNominalHeight) * (0.5f - inMotion.mSourceY) / height;
    }
    if (const Point origin = inSource->GetOriginOffset(); origin != Tavi::kNoOriginOffset)
    {
        inMotion.mSourceX += (inParams.mWidth * 0.5f + origin.mX) / width - 0.5f;
        inMotion.mSourceY -= (inParams.mHeight * 0.5f + origin.mY) / height - 0.5f;
    }
    inMotion.mDestinationY += static_cast<float>(inMotion.mScanlineOffset) / inParams.mHeight;
    return inMotion;
}

bool CompositeLayerField(const VideoFrameRef& inSource, const VideoFrameRef& inDestination, const LayerMotion& inLayer,
                         const CutlistRenderParams& inParams, bool inLowerPresent, Field inField)
{
    // A progressive render of one field carries the source's fields along, to be picked from later.
    const bool keepsSourceFields = inParams.mFieldType == kFieldType_Progressive &&
                                   inParams.mFieldNumber != kFieldNumber_WholeFrame &&
                                   IsInterlaced(inSource->GetFieldType());
    const FieldType fieldType = keepsSourceFields ? inSource->GetFieldType() : inParams.mFieldType;
    if (keepsSourceFields)
        inDestination->SetFieldType(fieldType);

    const Rect visibleArea = inSource->GetVisibleArea();
    if (visibleArea == Rect{})
        return true;

    const bool blends = inLowerPresent && inLayer.mBlendMode != kBlendMode_Normal;
    const bool staysOpaque = inDestination->IsKnownOpaque();
    const MotionParams motion = FitMotionToFrame(inLayer.mMotion, inSource, inParams);
    const Zeph_Layer layer{.mSource = Nilo::ReadPixels(inSource),
                           .mSourceFieldType = inSource->GetFieldType(),
                           .mVisibleArea =
                               visibleArea == inSource->GetBounds() ? std::nullopt : std::optional(visibleArea),
                           .mDestination = Nilo::WritePixels(inDestination),
                           .mDestinationFieldType = fieldType,
                           .mPixelAspectRatio = inParams.mPixelAspectRatio,
                           .mDestinationX = motion.mDestinationX,
                           .mDestinationY = motion.mDestinationY,
                           .mSourceX = motion.mSourceX,
                           .mSourceY = motion.mSourceY,
                           .mScaleX = motion.mScaleX,
                           .mScaleY = motion.mScaleY,
                           .mRotation = motion.mMotionValue1,
                           .mOpacity = blends ? inLayer.mOpacity : motion.mOpacity,
                           .mAntiFlicker = motion.mMotionValue2,
                           .mField = inField,
                           .mQuality = inParams.mRenderQuality};
    const Result result = blends ? Zeph_MotionWithBlendMode(layer, inLayer.mBlendMode) : Zeph_Motion(layer);
    if (staysOpaque)
        inDestination->NotifyOpaque();
    else
        inDestination->NotifyAlphaChanged();
    return Succeeded(result);
}

bool CompositeLayerFields(const VideoFrameRef& inSource, const VideoFrameRef& inDestination,
                          const LayerMotion& inMotion1, const LayerMotion& inMotion2,
                          const CutlistRenderParams& inParams, bool inLowerPresent)
{
    const auto draw = [&](const LayerMotion& inMotion, Field inField) {
        return CompositeLayerField(inSource, inDestination, inMotion, inParams, inLowerPresent, inField);
    };
    if (inLowerPresent ? inMotion1 == inMotion2 : inMotion1.mMotion == inMotion2.mMotion)
        return draw(inMotion1, kField_Both);
    return draw(inMotion1, kField_Upper) && draw(inMotion2, kField_Lower);
}

} // namespace

VideoFrameRef CompositeLayer(const VideoFrameRef& inFrame, const LayerMotion& inMotion1, const LayerMotion& inMotion2,
                             const VideoFrameRef& inLowerFrame, const CutlistRenderParams& inRenderParams)
{
    QEL_REQUIRE(inFrame);
    QEL_REQUIRE(!inLowerFrame || FrameAlreadyConformsToOutput(inLowerFrame, inRenderParams));
    if (inLowerFrame && inFrame->GetVisibleArea() == Rect{})
        return inLowerFrame;

    const VideoFrameRef upper = PrepareForDrawing(inFrame, inRenderParams);
    const VideoFrameRef lower = inLowerFrame ? PrepareForDrawing(inLowerFrame, inRenderParams) : nullptr;
    if (!upper || (inLowerFrame && !lower))
        return nullptr;

    const bool drawsInPlace = lower && !lower->IsShared() && lower != upper;
    const VideoFrameRef destination = drawsInPlace ? lower : CreateDestination(lower, inRenderParams);
    if (!destination)
        return nullptr;
    destination->SetFieldType(GetResultFieldType(upper, lower, inRenderParams));
    return CompositeLayerFields(upper, destination, inMotion1, inMotion2, inRenderParams, bool(lower)) ? destination
                                                                                                       : nullptr;
}

VideoFrameRef RenderLayerWithMotion(const VideoFrameRef& inFrame, const MotionParams& inMotion1,
                                    const MotionParams& inMotion2, const CutlistRenderParams& inParams)
{
    if (inMotion1 == inMotion2 && inMotion1 == kIdentityLayerMotion.mMotion &&
        FrameAlreadyConformsToOutput(inFrame, inParams))
        return inFrame;
    return CompositeLayer(inFrame, {inMotion1}, {inMotion2}, nullptr, inParams);
}

} // namespace Korv
