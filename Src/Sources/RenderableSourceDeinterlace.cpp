/*
 * Turns an interlaced source into a progressive one at the same frame rate. MapFrameTime gives
 * each frame the time of its earlier field, and Render uses that time to tell which field to keep.
 */
#include "Sources/FrameFiltering.h"
#include "Sources/WrappingSource.h"

namespace Korv
{
namespace
{

constexpr Guid kRenderableSourceDeinterlaceClassID{"B721C876-F4A8-407C-AB63-84BE1C9D07E0"};

/// Makes a progressive frame of one field of each interlaced frame.
class RenderableSourceDeinterlace final : public OLT::Component<RenderableSourceDeinterlace, WrappingSource>
{
public:
    static constexpr Guid kClassID = kRenderableSourceDeinterlaceClassID;
    using Component::Component;

    // One field is kept of each frame, so there is one sample for each frame and not two.
    void GetSampleRate(FrameRate& outRate) override { GetFrameRate(outRate); }

    void MapFrameTime(const FrameTime& inTime, const CutlistRenderParams& inParams, FrameTime& outTime) override
    {
        outTime = FrameTime::Progressive(MapThroughInput(inTime.Earlier(), inParams).Earlier());
    }

private:
    VideoFrameRef Render(const FrameTime& inTime, const CutlistRenderParams& inParams) override
    {
        const FrameTime inputTime = GetInputTime(inTime, inParams);
        const VideoFrameRef frame = RenderInput(inputTime, inParams);
        if (inputTime.IsProgressive())
            return frame;
        // Input fields at 1 for the upper and 0 for the lower map to time 0, which matches the
        // lower field, so that one is kept.
        const Field kept = inputTime.mLower == inTime.mLower ? kField_Lower : kField_Upper;
        return KeepOneField(frame, kept, inParams);
    }
};

} // namespace

RenderableSourceRef DeinterlaceSource(const RenderableSourceRef& inSource)
{
    return OLT::Create<RenderableSourceDeinterlace>(inSource);
}

} // namespace Korv
