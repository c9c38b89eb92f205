#pragma once

#include "Frames/FrameConform.h"

namespace Korv
{

using FrameFilter = Result (*)(const VideoFrameRef& inSource, const VideoFrameRef& inDestination);

/// A new frame of the given one's layout, filled by the filter. Null when that fails.
inline VideoFrameRef FilterIntoNewFrame(const VideoFrameRef& inFrame, FrameFilter inFilter,
                                        const CutlistRenderParams& inParams)
{
    const VideoFrameRef source = MakeAddressableFrameForRenderParams(inFrame, inParams);
    VideoFrameRef filtered;
    if (Failed(source->CreateSimilarFrame(filtered)) || Failed(inFilter(source, filtered)))
        return nullptr;
    return filtered;
}

} // namespace Korv
