/*
 * Renders frames of a nested sequence through the cutlist renderer. MapFrameTime puts a requested
 * time on the sequence's frame grid, and Prefetch and Render turn that time and the caller's
 * parameters into parameters for the nested cutlist. Both use the same two helpers to choose the
 * cutlist and build the parameters, so what is prefetched matches what is rendered.
 */
#include "Frames/CutlistRenderer.h"
#include "Korv/RenderResult.h"
#include "Sources/WrappingSource.h"

namespace Korv
{
namespace
{

constexpr Guid kRenderableCutlistSourceClassID{"F0A62C4A-15FE-481A-9955-885B066E38D8"};

/// The first stage of a nested sequence: it renders where the others read.
class RenderableCutlistSource final : public OLT::Component<RenderableCutlistSource, SourceStage>
{
public:
    static constexpr Guid kClassID = kRenderableCutlistSourceClassID;

    RenderableCutlistSource(const Tavi::CutlistProviderRef& inProvider, FrameRate inFrameRate,
                            const ImmutableString& inName)
        : mProvider(inProvider), mCutlist(inProvider->GetCutlist(inName, true)),
          mSecondCutlist(inProvider->GetCutlistWithFinalPreviews(inName, true)), mFrameRate(inFrameRate),
          mFieldType(OLT::Require<Quor::ISequenceVideoFormat>(inProvider)->GetFieldType())
    {
    }

    void GetFrameRate(FrameRate& outRate) override { outRate = mFrameRate; }
    void GetSampleRate(FrameRate& outRate) override
    {
        // Each field is a sample of its own: 25 interlaced frames a second give 50 samples.
        outRate = IsInterlaced(mFieldType) ? mFrameRate * 2 : mFrameRate;
    }

    void MapFrameTime(const FrameTime& inTime, const CutlistRenderParams&, FrameTime& outTime) override
    {
        // A sequence that accepts any field type takes the order from the request. At 25 frames a
        // second, upper field first, a request for 0.05 s falls in the frame at 0.04 s, with its
        // fields at 0.04 and 0.06.
        const FieldType order = mFieldType == kFieldType_Any ? FrameTimeToFieldType(inTime) : mFieldType;
        outTime = MakeFieldTimes(inTime.Earlier().AlignToFrame(mFrameRate), SampleRateOf(*this), order);
    }

    void Prefetch(const FrameTime& inTime, const CutlistRenderParams& inParams, PrefetchList& ioPrefetches) override
    {
        PrefetchCutlistFrame(ChooseCutlist(inParams), MakeCutlistSourceRenderParams(inTime, inParams), ioPrefetches);
    }

private:
    VideoFrameRef Render(const FrameTime& inTime, const CutlistRenderParams& inParams) override
    {
        const CutlistRenderParams params = MakeCutlistSourceRenderParams(inTime, inParams);
        ProducerRef producer;
        FrameTime nodeTime;
        // The lookup also returns the time to use within the producer, which is what the producer
        // is rendered at, not the sequence time.
        ThrowIfFailed(GetCutlistProducerAtTime(ChooseCutlist(params), params, producer, nodeTime));
        return RenderProducerFrame(producer, params, nodeTime, {kPixelFormat_Any},
                                   params.mCacheFlags.Has(kCacheFlag_RenderedFrames));
    }

    const CutlistRef& ChooseCutlist(const CutlistRenderParams& inParams) const
    {
        return inParams.mSegmentMode ? mSecondCutlist : mCutlist;
    }

    // Replaces the caller's timing, field type and provider with those of the nested sequence,
    // then settles the size to render at.
    CutlistRenderParams MakeCutlistSourceRenderParams(const FrameTime& inTime,
                                                      const CutlistRenderParams& inParams) const
    {
        CutlistRenderParams params = inParams;
        params.mFrameTime = inTime;
        params.mFrameRate = mFrameRate;
        params.mFieldType = mFieldType;
        params.mCutlistProvider = mProvider;
        params.mFieldNumber = kFieldNumber_WholeFrame;
        // Only progressive frames below the highest quality keep the requested size. An interlaced
        // draft with an odd height gets one more line: 135 lines of 1080 become 136, and the
        // vertical scale follows as 136 / 1080.
        if (!IsInterlaced(mFieldType) && params.mRenderQuality < kRenderQuality_Max)
            return params;

        // At full size the fields stay intact for the stages that follow. A draft only needs them equally high.
        if (params.mRenderQuality >= kRenderQuality_Medium)
        {
            params.mWidth = params.mSourceWidth;
            params.mHeight = params.mSourceHeight;
            params.mScaleX = params.mScaleY = 1.0;
            params.mPixelAspectRatio = params.mSourcePixelAspectRatio;
        }
        else if (params.mHeight % 2 != 0)
            params.mScaleY = static_cast<double>(++params.mHeight) / params.mSourceHeight;
        return params;
    }

    const Tavi::CutlistProviderRef mProvider;
    const CutlistRef mCutlist;
    // Used in place of mCutlist when the parameters ask for segment mode.
    const CutlistRef mSecondCutlist;
    const FrameRate mFrameRate;
    const FieldType mFieldType;
};

} // namespace

RenderableSourceRef CreateRenderableCutlistSource(const Tavi::CutlistProviderRef& inProvider,
                                                  const FrameRate& inFrameRate, const ImmutableString& inName)
{
    return OLT::Create<RenderableCutlistSource>(inProvider, inFrameRate, inName);
}

} // namespace Korv
