#pragma once

#include "Sources/WrappingSource.h"

namespace Korv
{

/// A stage that takes each field of its frame from the input frame that holds the field's time. It asks for an input
/// frame once, also when that gives both fields.
class WeavingSource : public WrappingSource
{
public:
    using WrappingSource::WrappingSource;

    void Prefetch(const FrameTime& inTime, const CutlistRenderParams& inParams, PrefetchList& ioPrefetches) final;

protected:
    /// All in the input's time.
    struct Weave
    {
        FrameTime mTime;
        FrameTime mForUpper;
        FrameTime mForLower;
    };

    virtual Weave PlanWeave(const FrameTime& inTime, const CutlistRenderParams& inParams) const = 0;

    Weave MapEachField(const FrameTime& inTime, const CutlistRenderParams& inParams) const
    {
        return {inTime, MapThroughInput(inTime.mUpper, inParams), MapThroughInput(inTime.mLower, inParams)};
    }

private:
    VideoFrameRef Render(const FrameTime& inTime, const CutlistRenderParams& inParams) final;
};

} // namespace Korv
