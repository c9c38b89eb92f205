#include "Frames/LayerCompositing.h"

#include "Frames/RenderHelpers.h"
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

/// A new frame to draw into, which keeps the lower frame's working format and alpha kind, so that the result is the
/// one that drawing into the lower frame itself would give; in another light a later step, such as keeping one field,
/// would give another picture for a cached lower frame. Without a lower frame it is clear.
VideoFrameRef CreateDestination(const VideoFrameRef& inLower, CutlistRenderParams inParams)
{
    if (inLower)
        inParams.mPixelFormat = inLower->GetPixelFormat();
    const VideoFrameRef destination =
        CreateVideoFrameForRenderParams(inParams, inLower ? FrameFill::None : FrameFill::TransparentBlack);
    if (destination && inLower)
        destination->SetAlphaChannel(inLower->GetAlphaChannel());
    return destination;
}

/// Whether the lower frame's pixels can be copied into the destination a band at a time, as the layers are drawn.
bool CopiesAlongTheLayers(const VideoFrameRef& inLower, const VideoFrameRef& inDestination)
{
    return inLower->GetPixelFormat() == inDestination->GetPixelFormat() &&
           inLower->GetBounds() == inDestination->GetBounds();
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

/// Adds to the stack what is drawn of one field of a layer, or of both.
void AddLayerField(const VideoFrameRef& inSource, const VideoFrameRef& inDestination, const LayerMotion& inLayer,
                   const CutlistRenderParams& inParams, bool inLowerPresent, Field inField,
                   std::vector<Zeph_StackedLayer>& ioStack)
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
        return;

    const bool blends = inLowerPresent && inLayer.mBlendMode != kBlendMode_Normal;
    const bool staysOpaque = inDestination->IsKnownOpaque();
    const MotionParams motion = FitMotionToFrame(inLayer.mMotion, inSource, inParams);
    // A source whose pixels are not made yet has them made as they are drawn, or whole where the drawing needs that.
    const Nilo::PixelsToDraw source = Nilo::ReadPixelsToDraw(inSource);
    const Zeph_Layer layer{.mSource = source.mImage,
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
                           .mQuality = inParams.mRenderQuality,
                           .mSourceRows = source.mRows};
    ioStack.push_back({layer, blends ? inLayer.mBlendMode : kBlendMode_Normal});
    // What is known of the alpha is only a mark on the frame, so it can be kept before the pixels are drawn.
    if (staysOpaque)
        inDestination->NotifyOpaque();
    else
        inDestination->NotifyAlphaChanged();
}

void AddLayerFields(const VideoFrameRef& inSource, const VideoFrameRef& inDestination, const LayerToDraw& inLayer,
                    const CutlistRenderParams& inParams, bool inLowerPresent, std::vector<Zeph_StackedLayer>& ioStack)
{
    const auto add = [&](const LayerMotion& inMotion, Field inField) {
        AddLayerField(inSource, inDestination, inMotion, inParams, inLowerPresent, inField, ioStack);
    };
    const auto& [frame, motion1, motion2] = inLayer;
    if (inLowerPresent ? motion1 == motion2 : motion1.mMotion == motion2.mMotion)
        return add(motion1, kField_Both);
    add(motion1, kField_Upper);
    add(motion2, kField_Lower);
}

/// The layers that show something over what lies below them. Over nothing, the first is drawn whatever it shows.
std::vector<LayerToDraw> GetShownLayers(std::span<const LayerToDraw> inLayers, bool inLowerPresent)
{
    std::vector<LayerToDraw> shown;
    for (const LayerToDraw& layer : inLayers)
    {
        QEL_REQUIRE(layer.mFrame);
        if ((!inLowerPresent && shown.empty()) || layer.mFrame->GetVisibleArea() != Rect{})
            shown.push_back(layer);
    }
    return shown;
}

/// The frame that layers are drawn into, and the picture below them where it is copied or made into it as they are
/// drawn.
struct Destination
{
    VideoFrameRef mFrame;
    std::optional<Zeph_ConstImage> mBelow{};
    const Zeph_RowSource* mBelowRows = nullptr;
};

/// The lower frame itself unless others may read it, or a layer is drawn from it.
Destination StartDestination(std::span<const LayerToDraw> inLayers, const VideoFrameRef& inLower,
                             const CutlistRenderParams& inParams)
{
    const bool isALayer = std::ranges::find(inLayers, inLower, &LayerToDraw::mFrame) != inLayers.end();
    if (inLower && !inLower->IsShared() && !isALayer)
        return {inLower};
    const VideoFrameRef destination = CreateDestination(inLower, inParams);
    if (!destination || !inLower)
        return {destination};
    if (!CopiesAlongTheLayers(inLower, destination))
    {
        const Result copied = Nilo::VideoFrameManipulators::CopyFrame(inLower, destination, inParams.mRenderQuality);
        return {Succeeded(copied) ? destination : nullptr};
    }
    Nilo::WritePixels(destination);
    if (inLower->IsKnownOpaque())
        destination->NotifyOpaque();
    const auto [below, rows] = Nilo::ReadPixelsToDraw(inLower);
    return {destination, below, rows};
}

} // namespace

VideoFrameRef CompositeLayers(std::span<const LayerToDraw> inLayers, const VideoFrameRef& inLowerFrame,
                              const CutlistRenderParams& inRenderParams)
{
    QEL_REQUIRE(!inLowerFrame || FrameAlreadyConformsToOutput(inLowerFrame, inRenderParams));
    std::vector<LayerToDraw> layers = GetShownLayers(inLayers, bool(inLowerFrame));
    if (layers.empty())
        return inLowerFrame;

    for (LayerToDraw& layer : layers)
        if (!(layer.mFrame = PrepareForDrawing(layer.mFrame, inRenderParams)))
            return nullptr;
    const VideoFrameRef lower = inLowerFrame ? PrepareForDrawing(inLowerFrame, inRenderParams) : nullptr;
    if (inLowerFrame && !lower)
        return nullptr;

    const auto [destination, below, belowRows] = StartDestination(layers, lower, inRenderParams);
    if (!destination)
        return nullptr;

    std::vector<Zeph_StackedLayer> stack;
    for (const LayerToDraw& layer : layers)
    {
        const bool isFirst = &layer == &layers.front();
        destination->SetFieldType(GetResultFieldType(layer.mFrame, isFirst ? lower : destination, inRenderParams));
        AddLayerFields(layer.mFrame, destination, layer, inRenderParams, lower || !isFirst, stack);
    }
    return Succeeded(Zeph_MotionStack(stack, below, GetRenderHelpers(), belowRows)) ? destination : nullptr;
}

VideoFrameRef CompositeLayer(const VideoFrameRef& inFrame, const LayerMotion& inMotion1, const LayerMotion& inMotion2,
                             const VideoFrameRef& inLowerFrame, const CutlistRenderParams& inRenderParams)
{
    QEL_REQUIRE(inFrame);
    const LayerToDraw layer[] = {{inFrame, inMotion1, inMotion2}};
    return CompositeLayers(layer, inLowerFrame, inRenderParams);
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
