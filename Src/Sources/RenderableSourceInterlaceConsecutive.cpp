/*
 * Weaves pairs of successive input frames into interlaced frames, which plays the input at double
 * speed. MapFrameTime settles the field times on this source's grid, and PlanWeave doubles each
 * one to find the input frame that supplies it.
 */
#include "Sources/WeavingSource.h"

namespace Korv
{
namespace
{

constexpr Guid kRenderableSourceInterlaceConsecutiveClassID{"D9F060C9-92C9-4A31-B485-33AB700F48E1"};

/// Makes the input's frames its fields, so that its time t is the input's time 2t.
class RenderableSourceInterlaceConsecutive final
    : public OLT::Component<RenderableSourceInterlaceConsecutive, WeavingSource>
{
public:
    static constexpr Guid kClassID = kRenderableSourceInterlaceConsecutiveClassID;
    using Component::Component;

    void GetSampleRate(FrameRate& outRate) override { outRate = FrameRateOf(*mInput) * 2; }

    void MapFrameTime(const FrameTime& inTime, const CutlistRenderParams&, FrameTime& outTime) override
    {
        const FrameRate sampleRate = SampleRateOf(*this);
        // A progressive request may land on either field, so it uses the finer grid. With a 25
        // frame input, samples are 0.02 s apart: a progressive 0.025 s aligns to 0.02 and reads
        // the input at 0.04, its second frame.
        const FrameRate grid = inTime.IsProgressive() ? sampleRate : FrameRateOf(*this);
        outTime = MakeFieldTimes(inTime.Earlier().AlignToFrame(grid), sampleRate, FrameTimeToFieldType(inTime));
    }

private:
    Weave PlanWeave(const FrameTime& inTime, const CutlistRenderParams& inParams) const override
    {
        return MapEachField({inTime.mUpper * 2, inTime.mLower * 2}, inParams);
    }
};

} // namespace

RenderableSourceRef InterlaceConsecutiveFramesFromSource(const RenderableSourceRef& inSource)
{
    return OLT::Create<RenderableSourceInterlaceConsecutive>(inSource);
}

} // namespace Korv
