#pragma once

#include "Korv/RenderableNodePrefetch.h"

#include <algorithm>

namespace Korv
{

/// Asks no further than the first that has not. A read that failed counts as having arrived.
inline bool HaveAllArrived(const PrefetchList& inPrefetches)
{
    return std::ranges::all_of(inPrefetches, [](const PrefetchRef& inPrefetch) {
        VideoFrameRef frame;
        return Succeeded(inPrefetch->GetPrefetchedFrame(frame));
    });
}

} // namespace Korv
