/*
 * Softens each frame vertically and presents the result as progressive. The filter mixes
 * neighbouring lines, which belong to different fields, so the output no longer has two separate
 * moments. The sample rate and the mapped times therefore describe whole frames.
 */
#include "Nilo/VideoFrameManipulators.h"
#include "Sources/FrameFiltering.h"
#include "Sources/WrappingSource.h"

namespace Korv
{
namespace
{

constexpr Guid kRenderableSourceRemoveFlickerClassID{"922DC5B0-793B-45B6-A64D-E2F53B291C9D"};

/// Filters every frame vertically, so that thin lines do not flicker on an interlaced display.
class RenderableSourceRemoveFlicker final : public OLT::Component<RenderableSourceRemoveFlicker, WrappingSource>
{
public:
    static constexpr Guid kClassID = kRenderableSourceRemoveFlickerClassID;
    using Component::Component;

    void GetSampleRate(FrameRate& outRate) override { GetFrameRate(outRate); }

    void MapFrameTime(const FrameTime& inTime, const CutlistRenderParams& inParams, FrameTime& outTime) override
    {
        // Input fields at 0 and 1 become a single progressive time of 0.
        outTime = FrameTime::Progressive(MapThroughInput(inTime, inParams).Earlier());
    }

private:
    VideoFrameRef Render(const FrameTime& inTime, const CutlistRenderParams& inParams) override
    {
        // The filter writes to a new frame and leaves the input's frame as it was, so others can
        // go on using that one.
        return FilterIntoNewFrame(WrappingSource::Render(inTime, inParams),
                                  Nilo::VideoFrameManipulators::VerticalConvolve, inParams);
    }
};

} // namespace

RenderableSourceRef RemoveFlickerFromSource(const RenderableSourceRef& inSource)
{
    return OLT::Create<RenderableSourceRemoveFlicker>(inSource);
}

} // namespace Korv
