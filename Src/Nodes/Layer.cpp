#include "Nodes/Layer.h"

#include "Frames/LayerCompositing.h"

namespace Korv
{

LayerMotion GetLayerMotion(const OLT::UnknownRef& inNode, TickTime inTime, const CutlistRenderParams& inParams)
{
    const auto provider = OLT::Query<IRenderableNodeIntrinsicParameterProvider>(inNode);
    LayerMotion motion;
    return provider && Succeeded(provider->GetIntrinsicParameters(inTime, inParams, motion)) ? motion : LayerMotion();
}

CompositorLayer::CompositorLayer(const NodeInput& inInput, const FrameTime& inTime, const CutlistRenderParams& inParams)
    : mOffset(inInput.mOffset)
{
    const FrameTime time = inTime - mOffset;
    mProducer = GetNodeProducer(inInput.mNode, time, inParams);
    mUpperMotion = GetLayerMotion(inInput.mNode, time.mUpper, inParams);
    mLowerMotion = time.IsProgressive() ? mUpperMotion : GetLayerMotion(inInput.mNode, time.mLower, inParams);
}

Result CompositorLayer::Render(const FrameTime& inTime, const CutlistRenderParams& inParams,
                               VideoFrameRef& outFrame) const
{
    const Result result = mProducer ? mProducer->RenderFrame(inTime - mOffset, inParams, outFrame) : kRenderResultFail;
    return Succeeded(result) && !outFrame ? kRenderResultFail : result;
}

Guid CompositorLayer::GetFrameHash(const FrameTime& inTime, const CutlistRenderParams& inParams) const
{
    return mProducer ? mProducer->GetFrameHash(inTime - mOffset, inParams) : Guid();
}

VideoFrameRef CompositorLayer::Place(const VideoFrameRef& inFrame, const CutlistRenderParams& inParams) const
{
    return RenderLayerWithMotion(inFrame, mUpperMotion.mMotion, mLowerMotion.mMotion, inParams);
}

} // namespace Korv
