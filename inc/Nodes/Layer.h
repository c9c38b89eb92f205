#pragma once

#include "Graph/RenderableNodeCommonImpl.h"

namespace Korv
{

/// How a node wants to be drawn at that time: the identity unless it says otherwise.
LayerMotion GetLayerMotion(const OLT::UnknownRef& inNode, TickTime inTime, const CutlistRenderParams& inParams);

/// Whether an input drawn so small that the drawing would reduce its frame by a power of two has that frame rendered
/// at the reduced size instead, and drawn as much larger. That saves making a large picture only to shrink it, and is
/// done only where the picture on screen stays the one drawn from the whole frame.
enum class LayerSize
{
    Whole,
    ReducedWhenDrawnSmall
};

/// The parameters of a render at that fraction of the size, as a preview at a fraction of the size has them.
CutlistRenderParams ReduceRenderParams(CutlistRenderParams inParams, std::uint32_t inFactor);

/// Those with which the input of a layer is rendered and prefetched, at the parent's time and parameters.
CutlistRenderParams GetLayerInputParams(const NodeInput& inInput, const FrameTime& inTime,
                                        const CutlistRenderParams& inParams, LayerSize inSize);

/// How the frames of layers are used: drawn over one another a band of rows at a time, or handed on whole.
enum class LayerFrames
{
    HandedOnWhole,
    Stacked
};

/// Prefetches the inputs of layers, each at its own time and with the parameters with which its layer renders it.
/// Where stacked layers fall on the frame pixel for pixel, the pixels of the frames read ahead are left to be made as
/// they are drawn.
void PrefetchLayerInputs(std::span<const NodeInput> inInputs, const FrameTime& inTime,
                         const CutlistRenderParams& inParams, LayerSize inSize, PrefetchList& ioPrefetches,
                         LayerFrames inFrames = LayerFrames::HandedOnWhole);

/// An input made ready for one frame. The operations take the parent's time and parameters.
struct CompositorLayer
{
    CompositorLayer() = default;
    CompositorLayer(const NodeInput& inInput, const FrameTime& inTime, const CutlistRenderParams& inParams,
                    LayerSize inSize = LayerSize::Whole);

    /// A success without a frame becomes a failure.
    Result Render(const FrameTime& inTime, const CutlistRenderParams& inParams, VideoFrameRef& outFrame) const;
    Guid GetFrameHash(const FrameTime& inTime, const CutlistRenderParams& inParams) const;

    /// Draws the frame over nothing with this layer's motion.
    VideoFrameRef Place(const VideoFrameRef& inFrame, const CutlistRenderParams& inParams) const;

    TickTime mOffset;
    LayerMotion mUpperMotion; ///< With mLowerMotion, at the times of the two fields, for the frame as it is rendered.
    LayerMotion mLowerMotion;
    ProducerRef mProducer;        ///< Null when the input has nothing to show.
    std::uint32_t mReduction = 1; ///< The power of two by which the input's frame is smaller than the parent's.
};

} // namespace Korv
