/*
 * Shows an input at another speed by picking, for each of the two fields of a frame, the input
 * sample that falls at that field's time. MapFrameTime reduces a requested time to the input
 * samples it would show, and PlanWeave names the input frames that WeavingSource then prefetches,
 * renders and merges. Both first test whether the input maps the time to itself, in which case
 * nothing has to be woven.
 */
#include "Sources/WeavingSource.h"

namespace Korv
{
namespace
{

constexpr Guid kRenderableSourceTimeMixClassID{"39C4824C-E1EC-4AEC-88CA-DF65EFE9C88D"};

/// Changes speed without blending: each field shows the input sample at its time.
class RenderableSourceTimeMix final : public OLT::Component<RenderableSourceTimeMix, WeavingSource>
{
public:
    static constexpr Guid kClassID = kRenderableSourceTimeMixClassID;
    using Component::Component;

    /// A frame can start on any sample of the input.
    void GetFrameRate(FrameRate& outRate) override { mInput->GetSampleRate(outRate); }

    void MapFrameTime(const FrameTime& inTime, const CutlistRenderParams& inParams, FrameTime& outTime) override
    {
        // Below medium quality, a request for one field of an interlaced time maps through that
        // field's time alone, so the other field has no influence on the result.
        const bool showsOneField = inParams.mFieldNumber != kFieldNumber_WholeFrame && !inTime.IsProgressive();
        if (showsOneField && inParams.mRenderQuality < kRenderQuality_Medium)
        {
            const bool isSecond = inParams.mFieldNumber == kFieldNumber_Second;
            outTime = MapThroughInput(isSecond ? inTime.Later() : inTime.Earlier(), inParams);
        }
        else if (MapThroughInput(inTime, inParams) == inTime || FrameRateOf(*mInput) >= kFrameRate_Video1000)
            outTime = inTime;
        else
        {
            const FrameRate rate = SampleRateOf(*mInput);
            outTime = {inTime.mUpper.AlignToFrame(rate), inTime.mLower.AlignToFrame(rate)};
        }
    }

private:
    Weave PlanWeave(const FrameTime& inTime, const CutlistRenderParams& inParams) const override
    {
        // With all three times equal, WeavingSource::Render hands back the single input frame
        // untouched.
        if (MapThroughInput(inTime, inParams) == inTime)
            return {inTime, inTime, inTime};
        return MapEachField(inTime, inParams);
    }
};

} // namespace

RenderableSourceRef TimeMixSource(const RenderableSourceRef& inSource)
{
    return OLT::Create<RenderableSourceTimeMix>(inSource);
}

} // namespace Korv
