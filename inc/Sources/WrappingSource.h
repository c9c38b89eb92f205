#pragma once

#include "Korv/RenderableSource.h"
#include "OLT/Component.h"

namespace Korv
{

inline FrameTime MapFrameTimeOf(IRenderableSource& inSource, const FrameTime& inTime,
                                const CutlistRenderParams& inParams)
{
    FrameTime mapped;
    inSource.MapFrameTime(inTime, inParams, mapped);
    return mapped;
}

inline VideoFrameRef RenderFrameOf(IRenderableSource& inSource, const FrameTime& inTime,
                                   const CutlistRenderParams& inParams)
{
    VideoFrameRef frame;
    inSource.RenderFrame(inTime, inParams, frame);
    return frame;
}

inline FrameRate FrameRateOf(IRenderableSource& inSource)
{
    FrameRate rate;
    inSource.GetFrameRate(rate);
    return rate;
}

inline FrameRate SampleRateOf(IRenderableSource& inSource)
{
    FrameRate rate;
    inSource.GetSampleRate(rate);
    return rate;
}

/// The frame that starts at the given time and has its other field one sample later.
inline FrameTime MakeFieldTimes(TickTime inStart, FrameRate inSampleRate, FieldType inOrder)
{
    if (!IsInterlaced(inOrder))
        return FrameTime::Progressive(inStart);
    const FrameTime upperFirst{inStart, inStart.AddFrames(1, inSampleRate)};
    return inOrder == kFieldType_UpperFirst ? upperFirst : upperFirst.Swapped();
}

/// The base of every stage. A stage gives its frame as a result, so that a caller's reference is empty after a throw.
class SourceStage : public IRenderableSource
{
public:
    using Interfaces = OLT::InterfaceList<IRenderableSource>;

    void RenderFrame(const FrameTime& inTime, const CutlistRenderParams& inParams, VideoFrameRef& outFrame) final
    {
        outFrame = nullptr;
        outFrame = Render(inTime, inParams);
    }

protected:
    virtual VideoFrameRef Render(const FrameTime& inTime, const CutlistRenderParams& inParams) = 0;
};

/// A stage that forwards to its input whatever it does not override.
class WrappingSource : public SourceStage
{
public:
    explicit WrappingSource(const RenderableSourceRef& inInput) : mInput(inInput) {}

    void MapFrameTime(const FrameTime& inTime, const CutlistRenderParams& inParams, FrameTime& outTime) override
    {
        outTime = MapThroughInput(inTime, inParams);
    }

    void Prefetch(const FrameTime& inTime, const CutlistRenderParams& inParams, PrefetchList& ioPrefetches) override
    {
        mInput->Prefetch(GetInputTime(inTime, inParams), inParams, ioPrefetches);
    }

    void GetFrameRate(FrameRate& outRate) override { mInput->GetFrameRate(outRate); }
    void GetSampleRate(FrameRate& outRate) override { mInput->GetSampleRate(outRate); }

protected:
    VideoFrameRef Render(const FrameTime& inTime, const CutlistRenderParams& inParams) override
    {
        return RenderInput(GetInputTime(inTime, inParams), inParams);
    }

    /// Which of the input's frames the stage's frame is made of.
    virtual FrameTime GetInputTime(const FrameTime& inTime, const CutlistRenderParams& inParams) const
    {
        return MapThroughInput(inTime, inParams);
    }

    FrameTime MapThroughInput(const FrameTime& inTime, const CutlistRenderParams& inParams) const
    {
        return MapFrameTimeOf(*mInput, inTime, inParams);
    }

    /// The input's frame that holds one moment.
    FrameTime MapThroughInput(TickTime inTime, const CutlistRenderParams& inParams) const
    {
        return MapThroughInput(FrameTime::Progressive(inTime), inParams);
    }

    VideoFrameRef RenderInput(const FrameTime& inInputTime, const CutlistRenderParams& inParams) const
    {
        return RenderFrameOf(*mInput, inInputTime, inParams);
    }

    const RenderableSourceRef mInput;
};

} // namespace Korv
