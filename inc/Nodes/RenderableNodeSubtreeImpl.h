#pragma once

#include "Graph/NodeInterfaces.h"
#include "OLT/Component.h"

namespace Korv
{

/// Renders one input of a node, with its motion, at times on the parent's time line.
class RenderableNodeSubtreeImpl final : public OLT::Component<RenderableNodeSubtreeImpl, SubTreeRender>
{
public:
    static SubTreeRenderRef Create(const CutlistRenderParams& inParams, const ProducerProviderRef& inProvider,
                                   const FrameTime& inRequestTime, TickTime inOffset);

    RenderableNodeSubtreeImpl(const CutlistRenderParams& inParams, const ProducerProviderRef& inProvider,
                              const FrameTime& inRequestTime, TickTime inOffset);

    Result Render(TickTime inTime, VideoFrameRef& outFrame) override;

private:
    const CutlistRenderParams mRenderParams;
    const ProducerProviderRef mProvider;
    const FrameTime mRequestTime;
    const TickTime mOffset;
};

} // namespace Korv
