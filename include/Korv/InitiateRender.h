#pragma once

#include "Korv/RenderResult.h"
#include "Korv/RenderableSource.h"

#include <boost/function.hpp>

/// Rendering one frame of a renderable source without waiting for it. All three may be called on any thread.
namespace Korv
{

/// The frame is null when the request was cancelled or failed, and also, with the result 0, when the source had
/// nothing to prefetch or its first prefetch gave no frame.
using InitiateRenderCallback = boost::function<void(VideoFrameRef inFrame, std::uint32_t inRequestID,
                                                    RenderableSourceRef inSource, bool inCancelled, Result inResult)>;

/// From one counter that every kind of request draws on. The first ID is 2.
KORV_API std::uint32_t GetNextRequestID();

/// Prefetches for the given time, then renders at the parameters' own frame time, and calls back at most once: on one
/// of the queue's threads, on the thread that cancels, or after shutdown inside this call. A request that is still
/// queued when the library shuts down is dropped and never called back. A null source is ignored. What the source's
/// Prefetch throws passes to the caller, and nothing is queued.
KORV_API void InitiateRender(RenderableSourceRef inSource, const FrameTime& inTime, const CutlistRenderParams& inParams,
                             std::uint32_t inRequestID, const InitiateRenderCallback& inCallback);

/// Does nothing for an unknown ID, or for a request whose render has begun.
KORV_API void CancelRender(std::uint32_t inRequestID);

} // namespace Korv
