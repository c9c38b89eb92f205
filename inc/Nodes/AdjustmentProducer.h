#pragma once

#include "Nodes/RenderableNodeCompositorImpl.h"

namespace Korv
{

/// Its layers are always three, in the order of the adjustment node's inputs; any of them may be without a producer.
class AdjustmentProducer final : public CompositorProducer
{
public:
    AdjustmentProducer(const Guid& inNodeHash, std::vector<CompositorLayer> inLayers, bool inMediaIsOpaque);

    Result RenderFrame(const FrameTime& inTime, const CutlistRenderParams& inParams, VideoFrameRef& outFrame) override;

private:
    Result RenderMatte(const FrameTime& inTime, const CutlistRenderParams& inParams, VideoFrameRef& outMatte) const;
    VideoFrameRef ApplyBlendMode(const VideoFrameRef& inAdjusted, const VideoFrameRef& inBelow,
                                 const CutlistRenderParams& inParams) const;

    const bool mMediaIsOpaque;
};

/// Mixes ioFrame with the picture below by the matte's alpha, which is 1 without a matte. A frame whose size is not
/// that of the adjusted one fails.
Result RowBlend(const VideoFrameRef& ioFrame, const VideoFrameRef& inBelow, const VideoFrameRef& inAdjusted,
                const VideoFrameRef& inMatte, RenderQuality inQuality);

} // namespace Korv
