#pragma once

#include "Graph/NodeInterfaces.h"

/// The bridge between the node graph and the shared frame cache.
namespace Korv
{

/// Hooks of the library's start-up and shutdown.
namespace CutlistRenderer
{
void Initialize();
void Shutdown();
} // namespace CutlistRenderer

/// The producer's frame from the cache, or else rendered, in the nearest requested format. Without a producer, the
/// black frame. Null when the render fails.
VideoFrameRef RenderProducerFrame(const ProducerRef& inProducer, const CutlistRenderParams& inParams,
                                  const FrameTime& inTime, const PixelFormatList& inRequestedFormats,
                                  bool inInsertIntoCache);

/// These three look up the parameters' frame time. A time in no segment is a success with a null producer.
Result GetCutlistProducerAtTime(const CutlistRef& inCutlist, const CutlistRenderParams& inParams,
                                ProducerRef& outProducer, FrameTime& outNodeTime);
void PrefetchCutlistFrame(const CutlistRef& inCutlist, const CutlistRenderParams& inParams, PrefetchList& ioPrefetches);
Guid ComputeCutlistFrameHash(const CutlistRef& inCutlist, const CutlistRenderParams& inParams);

Guid ComputeBlackFrameHash(const CutlistRenderParams& inParams);

/// Transparent black, shared through the cache. Null when it cannot be made.
VideoFrameRef GetBlackVideoFrame(const CutlistRenderParams& inParams);

} // namespace Korv
