/*
 * Renders the request's node through its producer and, if the settings ask for it, composites the
 * result over black.
 */
#include "Korv/RenderFrameRequest.h"

#include "Frames/CutlistRenderer.h"
#include "Frames/FrameConform.h"
#include "qelcore/Contract.h"

namespace Korv
{

VideoFrameRef RenderFrameRequest::RenderSegment(PixelFormat inPixelFormat) const
{
    QEL_REQUIRE(inPixelFormat != Tavi::kPixelFormat_Invalid);
    QEL_REQUIRE(mKey != OLT::Guid());

    const CutlistRenderParams params = GetCutlistRenderParams();
    const VideoFrameRef frame = RenderProducerFrame(OLT::Query<IRenderableNodeProducer>(mProducer), params,
                                                    mNodeFrameTime, mSettings.mRequestedFormats, false);
    // A missing frame is returned as it is, so CompositeFrameOverBlack is only given a real one.
    return frame && mSettings.mCompositeOverBlack ? CompositeFrameOverBlack(frame, params.mRenderQuality) : frame;
}

} // namespace Korv
