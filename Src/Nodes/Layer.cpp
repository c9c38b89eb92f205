#include "Nodes/Layer.h"

#include "Frames/LayerCompositing.h"
#include "Nodes/RenderableNodeClipImpl.h"
#include "Prefetch/VideoSourcePrefetcher.h"

#include <cmath>
#include <numbers>

namespace Korv
{
namespace
{

/// No frame is wider or taller.
constexpr std::uint32_t kLargestReduction = 1u << 15;

/// The power of two by which the drawing reduces the frame in the axis that it reduces less, worked out as the drawing
/// does for the steps in the source of one destination pixel.
std::uint32_t GetDrawingReduction(const MotionParams& inMotion, const CutlistRenderParams& inParams)
{
    const double radians = std::remainder(inMotion.mMotionValue1, 360.0) * std::numbers::pi / 180;
    const double cosine = std::cos(radians);
    const double sine = std::sin(radians);
    const double aspect = inParams.mPixelAspectRatio.AsDouble();
    const auto step = [](double inPerX, double inPerY, double inScale) {
        return std::hypot(inPerX * (1 / inScale), inPerY * (1 / inScale));
    };
    const double narrower =
        std::min(step(cosine, sine / aspect, inMotion.mScaleX), step(-sine * aspect, cosine, inMotion.mScaleY));
    if (!std::isfinite(narrower))
        return 1;
    std::uint32_t reduction = 1;
    while (reduction < kLargestReduction && narrower / reduction > kZeph_WidestSampledStep)
        reduction *= 2;
    return reduction;
}

/// A nominal size of 0 stands for the frame's own, and stays so.
bool ReducesEvenly(std::uint32_t inWidth, std::uint32_t inHeight, std::uint32_t inFactor)
{
    return inWidth % inFactor == 0 && inHeight % inFactor == 0;
}

/// Below medium quality the drawing samples without filtering, and reduces nothing. Fields are drawn each by itself at
/// offsets of their own, which a frame reduced beforehand does not keep.
std::uint32_t ChooseReduction(const NodeRef& inNode, const FrameTime& inTime, const MotionParams& inUpper,
                              const MotionParams& inLower, const CutlistRenderParams& inParams)
{
    const bool filters =
        inParams.mRenderQuality != kRenderQuality_Draft && inParams.mRenderQuality != kRenderQuality_Low;
    const ClipNodeRef clip(inNode);
    if (!clip || !filters || !inTime.IsProgressive() || IsInterlaced(inParams.mFieldType) ||
        inParams.mFieldNumber != kFieldNumber_WholeFrame)
        return 1;
    std::uint32_t reduction = std::min(GetDrawingReduction(inUpper, inParams), GetDrawingReduction(inLower, inParams));
    for (; reduction > 1; reduction /= 2)
        if (ReducesEvenly(inParams.mWidth, inParams.mHeight, reduction) &&
            ReducesEvenly(inUpper.mNominalWidth, inUpper.mNominalHeight, reduction) &&
            ReducesEvenly(inLower.mNominalWidth, inLower.mNominalHeight, reduction) &&
            clip->RendersReduced(inParams, reduction))
            return reduction;
    return 1;
}

/// Drawn this much larger, the reduced frame covers what the whole one would, and its source point stays on the
/// same place in the picture.
void Enlarge(MotionParams& ioMotion, std::uint32_t inFactor)
{
    ioMotion.mScaleX *= static_cast<float>(inFactor);
    ioMotion.mScaleY *= static_cast<float>(inFactor);
    ioMotion.mNominalWidth /= inFactor;
    ioMotion.mNominalHeight /= inFactor;
}

struct LayerMotions
{
    LayerMotion mUpper;
    LayerMotion mLower;
    std::uint32_t mReduction = 1;
};

LayerMotions GetLayerMotions(const NodeRef& inNode, const FrameTime& inTime, const CutlistRenderParams& inParams,
                             LayerSize inSize)
{
    LayerMotions motions;
    motions.mUpper = GetLayerMotion(inNode, inTime.mUpper, inParams);
    motions.mLower = inTime.IsProgressive() ? motions.mUpper : GetLayerMotion(inNode, inTime.mLower, inParams);
    if (inSize == LayerSize::ReducedWhenDrawnSmall)
        motions.mReduction = ChooseReduction(inNode, inTime, motions.mUpper.mMotion, motions.mLower.mMotion, inParams);
    return motions;
}

/// Whatever its opacity, a layer that falls on the frame pixel for pixel in the plain mode is drawn over others a band
/// of rows at a time, and has of its frame only those rows made as it goes: nothing need be made ahead. A nominal size
/// that is the render size is the frame's own.
bool IsDrawnPixelForPixel(const LayerMotions& inMotions, const CutlistRenderParams& inParams)
{
    const auto plain = [&](LayerMotion inMotion) {
        MotionParams& motion = inMotion.mMotion;
        motion.mOpacity = kIdentityLayerMotion.mMotion.mOpacity;
        inMotion.mOpacity = kIdentityLayerMotion.mOpacity;
        if (motion.mNominalWidth == inParams.mWidth && motion.mNominalHeight == inParams.mHeight)
            motion.mNominalWidth = motion.mNominalHeight = 0;
        return inMotion;
    };
    return inMotions.mReduction == 1 && plain(inMotions.mUpper) == kIdentityLayerMotion &&
           plain(inMotions.mLower) == kIdentityLayerMotion;
}

} // namespace

CutlistRenderParams ReduceRenderParams(CutlistRenderParams inParams, std::uint32_t inFactor)
{
    inParams.mWidth /= inFactor;
    inParams.mHeight /= inFactor;
    inParams.mScaleX /= inFactor;
    inParams.mScaleY /= inFactor;
    return inParams;
}

CutlistRenderParams GetLayerInputParams(const NodeInput& inInput, const FrameTime& inTime,
                                        const CutlistRenderParams& inParams, LayerSize inSize)
{
    if (inSize == LayerSize::Whole)
        return inParams;
    return ReduceRenderParams(inParams,
                              GetLayerMotions(inInput.mNode, inTime - inInput.mOffset, inParams, inSize).mReduction);
}

void PrefetchLayerInputs(std::span<const NodeInput> inInputs, const FrameTime& inTime,
                         const CutlistRenderParams& inParams, LayerSize inSize, PrefetchList& ioPrefetches,
                         LayerFrames inFrames)
{
    for (const NodeInput& input : inInputs)
    {
        const FrameTime time = inTime - input.mOffset;
        const LayerMotions motions = GetLayerMotions(input.mNode, time, inParams, inSize);
        const bool isStacked =
            inFrames == LayerFrames::Stacked && inInputs.size() > 1 && IsDrawnPixelForPixel(motions, inParams);
        const PixelsAheadScope pixels(isStacked ? PixelsAhead::LeftToDrawing : PixelsAhead::Made);
        PrefetchNode(input.mNode, time, ReduceRenderParams(inParams, motions.mReduction), ioPrefetches);
    }
}

LayerMotion GetLayerMotion(const OLT::UnknownRef& inNode, TickTime inTime, const CutlistRenderParams& inParams)
{
    const auto provider = OLT::Query<IRenderableNodeIntrinsicParameterProvider>(inNode);
    LayerMotion motion;
    return provider && Succeeded(provider->GetIntrinsicParameters(inTime, inParams, motion)) ? motion : LayerMotion();
}

CompositorLayer::CompositorLayer(const NodeInput& inInput, const FrameTime& inTime, const CutlistRenderParams& inParams,
                                 LayerSize inSize)
    : mOffset(inInput.mOffset)
{
    const FrameTime time = inTime - mOffset;
    const LayerMotions motions = GetLayerMotions(inInput.mNode, time, inParams, inSize);
    mUpperMotion = motions.mUpper;
    mLowerMotion = motions.mLower;
    mReduction = motions.mReduction;
    if (mReduction > 1)
    {
        Enlarge(mUpperMotion.mMotion, mReduction);
        Enlarge(mLowerMotion.mMotion, mReduction);
    }
    mProducer = GetNodeProducer(inInput.mNode, time, ReduceRenderParams(inParams, mReduction));
}

Result CompositorLayer::Render(const FrameTime& inTime, const CutlistRenderParams& inParams,
                               VideoFrameRef& outFrame) const
{
    const Result result =
        mProducer ? mProducer->RenderFrame(inTime - mOffset, ReduceRenderParams(inParams, mReduction), outFrame)
                  : kRenderResultFail;
    return Succeeded(result) && !outFrame ? kRenderResultFail : result;
}

/// The input's hash is that of the reduced frame: its size is in its parameters.
Guid CompositorLayer::GetFrameHash(const FrameTime& inTime, const CutlistRenderParams& inParams) const
{
    return mProducer ? mProducer->GetFrameHash(inTime - mOffset, ReduceRenderParams(inParams, mReduction)) : Guid();
}

VideoFrameRef CompositorLayer::Place(const VideoFrameRef& inFrame, const CutlistRenderParams& inParams) const
{
    return RenderLayerWithMotion(inFrame, mUpperMotion.mMotion, mLowerMotion.mMotion, inParams);
}

} // namespace Korv
