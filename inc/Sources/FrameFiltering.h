#pragma once

#include "Frames/FrameFields.h"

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

/// A new progressive frame of the same size. Never made in place: that keeps a depth that a copy may not, and the
/// picture must not depend on whether the frame came from the cache.
inline VideoFrameRef KeepOneField(const VideoFrameRef& inFrame, Field inField, const CutlistRenderParams& inParams)
{
    return DeinterlaceFrame(inFrame, inParams.mAlternateRenderQuality, inField, ParamsForFrameSize(inParams, inFrame),
                            FrameReuse::Copy);
}

} // namespace Korv
