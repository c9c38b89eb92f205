#pragma once

#include "Korv/RenderableSource.h"

namespace Korv
{

/// A new progressive frame of the same size. Never made in place: that keeps a depth that a copy may not, and the
/// picture must not depend on whether the frame came from the cache.
VideoFrameRef KeepOneField(const VideoFrameRef& inFrame, Field inField, const CutlistRenderParams& inParams);

/// A frame that takes each of its fields from the input frame that holds the field's time.
struct FieldWeave
{
    FrameTime mTime; ///< Like the other two, in the input's time.
    FrameTime mForUpper;
    FrameTime mForLower;

    static FieldWeave Plan(IRenderableSource& inInput, const FrameTime& inTime, const CutlistRenderParams& inParams);

    /// Both ask for a frame once, also when it gives both fields.
    void Prefetch(IRenderableSource& inInput, const CutlistRenderParams& inParams, PrefetchList& ioPrefetches) const;
    VideoFrameRef Render(IRenderableSource& inInput, const CutlistRenderParams& inParams) const;
};

} // namespace Korv
