/*
 * Renders one input at whatever time the caller asks for, using the parameters, request time and
 * offset captured at creation. Each call shifts those times, gets a new producer from the provider
 * and applies the input's motion if it has any.
 */
#include "Nodes/RenderableNodeSubtreeImpl.h"

#include "Frames/CutlistRenderer.h"
#include "Frames/LayerCompositing.h"
#include "Nodes/Layer.h"

namespace Korv
{

SubTreeRenderRef RenderableNodeSubtreeImpl::Create(const CutlistRenderParams& inParams,
                                                   const ProducerProviderRef& inProvider,
                                                   const FrameTime& inRequestTime, TickTime inOffset)
{
    return OLT::Create<RenderableNodeSubtreeImpl>(inParams, inProvider, inRequestTime, inOffset);
}

RenderableNodeSubtreeImpl::RenderableNodeSubtreeImpl(const CutlistRenderParams& inParams,
                                                     const ProducerProviderRef& inProvider,
                                                     const FrameTime& inRequestTime, TickTime inOffset)
    : mRenderParams(inParams), mProvider(inProvider), mRequestTime(inRequestTime), mOffset(inOffset)
{
}

Result RenderableNodeSubtreeImpl::Render(TickTime inTime, VideoFrameRef& outFrame)
{
    // An input without a node ends up here.
    if (!mProvider)
        return kRenderResultNoFrame;

    // The input keeps the request's field spacing and order.
    const FrameTime& requested = mRenderParams.mFrameTime;
    // The subtraction leaves just the gap between the fields. With fields at 1000 and 1020, an
    // asked time of 500 and an offset of 100, the input is rendered at 400 and 420.
    const FrameTime time = requested - requested.Earlier() + (inTime - mOffset);
    CutlistRenderParams params = mRenderParams;
    // Moves by the distance from the original request, without the input's offset: a request at
    // 1000 asked for 1040 moves by 40.
    params.mFrameTime = requested + (inTime - mRequestTime.mUpper);

    outFrame = RenderProducerFrame(mProvider->GetProducer(time, params), params, time, {}, true);
    // Each field gets the motion of its own time, so moving layers stay correct when interlaced.
    if (outFrame && OLT::Query<IRenderableNodeIntrinsicParameterProvider>(mProvider))
        outFrame = RenderLayerWithMotion(outFrame, GetLayerMotion(mProvider, time.mUpper, params).mMotion,
                                         GetLayerMotion(mProvider, time.mLower, params).mMotion, params);
    return outFrame ? kRenderResultSuccess : kRenderResultNoFrame;
}

} // namespace Korv
