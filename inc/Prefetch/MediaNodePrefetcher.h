#pragma once

#include "Korv/RenderableNodePrefetch.h"
#include "Quor/VideoSource.h"

namespace Korv
{

/// The prefetch of one frame, or null when the source cannot prefetch. However many of them ask for a frame at once,
/// it is read once.
PrefetchRef CreateMediaNodePrefetcher(const Quor::VideoSourceRef& inSource, const Quor::SourceFrameRequest& inRequest);

} // namespace Korv
