/*
 * Offers two ways to exchange the fields of a source: one moves the lines and lets the times
 * follow, the other changes the times alone. In both, MapFrameTime reports swapped times to the
 * caller, and GetInputTime swaps them back before the input is asked. The two must stay in step,
 * or the input would be asked for times it does not have.
 */
#include "Nilo/VideoFrameManipulators.h"
#include "Sources/FrameFiltering.h"
#include "Sources/WrappingSource.h"

namespace Korv
{
namespace
{

constexpr Guid kRenderableSourceFieldReverseClassID{"FD9DF118-6871-4ADA-82FD-931753D94A5D"};
constexpr Guid kRenderableSourceReverseFieldsClassID{"D15F0595-5C2E-4AAF-AA1F-0389A036E53F"};

/// Moves each field onto the other's lines. The fields keep their times, so the other one comes first.
class RenderableSourceFieldReverse final : public OLT::Component<RenderableSourceFieldReverse, WrappingSource>
{
public:
    static constexpr Guid kClassID = kRenderableSourceFieldReverseClassID;
    using Component::Component;

    void MapFrameTime(const FrameTime& inTime, const CutlistRenderParams& inParams, FrameTime& outTime) override
    {
        // Input fields at 0 for the upper and 1 for the lower are reported as 1 and 0, because the
        // picture from time 0 ends up on the lower lines.
        outTime = MapThroughInput(inTime, inParams).Swapped();
    }

private:
    FrameTime GetInputTime(const FrameTime& inTime, const CutlistRenderParams&) const override
    {
        return inTime.Swapped();
    }

    VideoFrameRef Render(const FrameTime& inTime, const CutlistRenderParams& inParams) override
    {
        const VideoFrameRef frame = WrappingSource::Render(inTime, inParams);
        if (inTime.IsProgressive())
            return frame;
        const VideoFrameRef swapped = FilterIntoNewFrame(frame, Nilo::VideoFrameManipulators::SwapFields, inParams);
        // The new frame has the opposite field order to the input's, so its type is taken from the
        // requested time. A failed filter gives null, which is returned.
        if (swapped)
            swapped->SetFieldType(FrameTimeToFieldType(inTime));
        return swapped;
    }
};

/// Leaves the pixels alone and gives each field the other's time.
class RenderableSourceReverseFields final : public OLT::Component<RenderableSourceReverseFields, WrappingSource>
{
public:
    static constexpr Guid kClassID = kRenderableSourceReverseFieldsClassID;
    using Component::Component;

    void MapFrameTime(const FrameTime& inTime, const CutlistRenderParams& inParams, FrameTime& outTime) override
    {
        // The request is in this source's field order, so it is swapped into the input's order for
        // the mapping and the answer is swapped back.
        outTime = MapThroughInput(inTime.Swapped(), inParams).Swapped();
    }

private:
    FrameTime GetInputTime(const FrameTime& inTime, const CutlistRenderParams&) const override
    {
        return inTime.Swapped();
    }
};

} // namespace

RenderableSourceRef FieldReverseSource(const RenderableSourceRef& inSource)
{
    return OLT::Create<RenderableSourceFieldReverse>(inSource);
}

RenderableSourceRef ReverseFieldDominanceOfSource(const RenderableSourceRef& inSource)
{
    return OLT::Create<RenderableSourceReverseFields>(inSource);
}

} // namespace Korv
