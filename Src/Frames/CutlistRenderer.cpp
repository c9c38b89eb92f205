#include "Frames/CutlistRenderer.h"

#include "Frames/FrameConform.h"
#include "Graph/MutableCutlist.h"
#include "Nilo/SharedVideoFrameCache.h"

namespace Korv
{

using Nilo::SharedVideoFrameCache;

void CutlistRenderer::Initialize() {}

void CutlistRenderer::Shutdown() {}

VideoFrameRef RenderProducerFrame(const ProducerRef& inProducer, const CutlistRenderParams& inParams,
                                  const FrameTime& inTime, const PixelFormatList& inRequestedFormats,
                                  bool inInsertIntoCache)
{
    if (!inProducer)
        return GetBlackVideoFrame(inParams);

    const auto convert = [&](const VideoFrameRef& inFrame) {
        return ConvertFrameToNearestFormat(inParams, inFrame, inParams.mPixelFormat, inRequestedFormats);
    };
    const Guid key = inProducer->GetFrameHash(inTime, inParams);
    if (const VideoFrameRef cached = SharedVideoFrameCache::RetrieveFromCache(key))
        return convert(cached);

    VideoFrameRef rendered;
    if (Failed(inProducer->RenderFrame(inTime, inParams, rendered)) || !rendered)
        return nullptr;
    const VideoFrameRef converted = convert(rendered);
    if (inInsertIntoCache)
    {
        // The key says nothing of the requested formats, and the next caller may ask for more than this one.
        const bool keepsPicture = CanHoldPicture(converted->GetPixelFormat(), rendered->GetPixelFormat());
        SharedVideoFrameCache::InsertIntoCache(keepsPicture ? converted : rendered, key, Nilo::kCachePriority_Normal);
    }
    return converted;
}

Result GetCutlistProducerAtTime(const CutlistRef& inCutlist, const CutlistRenderParams& inParams,
                                ProducerRef& outProducer, FrameTime& outNodeTime)
{
    NodeRef node;
    const CutlistRef cutlist = SelectCutlistForRender(inCutlist, inParams);
    if (const Result result = cutlist->GetNodeAtTime(inParams.mFrameTime, node, outNodeTime); Failed(result))
        return result;
    if (!node)
        outProducer = nullptr;
    else if (const auto provider = OLT::Query<IRenderableNodeProducerProvider>(node))
        outProducer = provider->GetProducer(outNodeTime, inParams);
    return kResultOK;
}

void PrefetchCutlistFrame(const CutlistRef& inCutlist, const CutlistRenderParams& inParams, PrefetchList& ioPrefetches)
{
    NodeRef node;
    FrameTime nodeTime;
    if (!inCutlist ||
        Failed(SelectCutlistForRender(inCutlist, inParams)->GetNodeAtTime(inParams.mFrameTime, node, nodeTime)))
        return;
    if (const auto provider = OLT::Query<IRenderableNodePrefetchProvider>(node))
        provider->Prefetch(nodeTime, inParams, ioPrefetches);
}

Guid ComputeCutlistFrameHash(const CutlistRef& inCutlist, const CutlistRenderParams& inParams)
{
    ProducerRef producer;
    FrameTime nodeTime;
    GetCutlistProducerAtTime(inCutlist, inParams, producer, nodeTime);
    return producer ? producer->GetFrameHash(nodeTime, inParams) : ComputeBlackFrameHash(inParams);
}

Guid ComputeBlackFrameHash(const CutlistRenderParams& inParams)
{
    return IdentityHash("BlackVideoFrame from RenderFrameFromCutlist")
        .Mix(inParams.mWidth, inParams.mHeight, inParams.mPixelAspectRatio, inParams.mPixelFormat)
        .ToGuid();
}

VideoFrameRef GetBlackVideoFrame(const CutlistRenderParams& inParams)
{
    const Guid key = ComputeBlackFrameHash(inParams);
    if (VideoFrameRef cached = SharedVideoFrameCache::RetrieveFromCache(key))
        return cached;
    const VideoFrameRef black = CreateVideoFrameForRenderParams(inParams, FrameFill::TransparentBlack);
    if (black)
        SharedVideoFrameCache::InsertIntoCache(black, key, Nilo::kCachePriority_Normal);
    return black;
}

} // namespace Korv
