#pragma once

#include "Graph/RenderableNodeCommonImpl.h"

namespace Korv
{

/// How a node wants to be drawn at that time: the identity unless it says otherwise.
LayerMotion GetLayerMotion(const OLT::UnknownRef& inNode, TickTime inTime, const CutlistRenderParams& inParams);

/// An input made ready for one frame. The operations take the parent's time.
struct CompositorLayer
{
    CompositorLayer() = default;
    CompositorLayer(const NodeInput& inInput, const FrameTime& inTime, const CutlistRenderParams& inParams);

    /// A success without a frame becomes a failure.
    Result Render(const FrameTime& inTime, const CutlistRenderParams& inParams, VideoFrameRef& outFrame) const;
    Guid GetFrameHash(const FrameTime& inTime, const CutlistRenderParams& inParams) const;

    /// Draws the frame over nothing with this layer's motion.
    VideoFrameRef Place(const VideoFrameRef& inFrame, const CutlistRenderParams& inParams) const;

    TickTime mOffset;
    LayerMotion mUpperMotion; ///< With mLowerMotion, at the times of the two fields.
    LayerMotion mLowerMotion;
    ProducerRef mProducer; ///< Null when the input has nothing to show.
};

} // namespace Korv
