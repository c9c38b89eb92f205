/*
 * Reads frames by creating an empty one and having the video source fill it. MapFrameTime first
 * brings a request onto the stream's own times, so that requests for the same picture get equal
 * times. Render then describes the read in a fill request, creates a frame of the requested size
 * in a format the reader supports, and passes the filled frame through InterpretAlpha. Failure to
 * create or fill the frame throws.
 */
#include "Korv/RenderResult.h"
#include "Nilo/VideoFrame.h"
#include "Sources/ReadingSource.h"

namespace Korv
{
namespace
{

constexpr Guid kRenderableGetVideoSourceClassID{"BBE071BB-1453-44F5-9961-A7215069217D"};

/// Reads a stream with the copying read, for a reader that cannot hand over frames. It has nothing to prefetch.
class RenderableGetVideoSource final : public OLT::Component<RenderableGetVideoSource, ReadingSource>
{
public:
    static constexpr Guid kClassID = kRenderableGetVideoSourceClassID;

    RenderableGetVideoSource(const Quor::VideoSourceRef& inVideoSource, const Tavi::BinaryData& inOpaqueData,
                             const AlphaInterpretation& inAlpha, FrameRate inFrameRate, const TimeRange& inClip,
                             bool inRemovePulldown, double inClipSpeed)
        : Component(inVideoSource, inOpaqueData, inAlpha, inFrameRate), mClipIn(inClip.mStart), mClipOut(inClip.mEnd),
          mRemovePulldown(inRemovePulldown), mClipSpeed(inClipSpeed)
    {
    }

    void GetFrameRate(FrameRate& outRate) override
    {
        // A rate of zero marks a still, and MapFrameTime relies on it to recognise one.
        if (IsStill())
            outRate = kFrameRate_Zero;
        else
            ReadingSource::GetFrameRate(outRate);
    }

    void GetSampleRate(FrameRate& outRate) override
    {
        GetFrameRate(outRate);
        // A stream that may have fields gets a sample for each of them. A still stays at zero even
        // when doubled, and continuous time has no frames to divide.
        if (MayBeInterlaced(mVideoSource->GetFieldType()) && !mVideoSource->IsContinuousTime())
            outRate = outRate * 2;
    }

    void MapFrameTime(const FrameTime& inTime, const CutlistRenderParams&, FrameTime& outTime) override
    {
        // A still has one picture, so every request maps to time zero and shares it. Continuous
        // time needs no grid and keeps the exact time.
        const FrameRate rate = FrameRateOf(*this);
        if (rate == kFrameRate_Zero)
            outTime = FrameTime::Progressive(kTime_Zero);
        else if (mVideoSource->IsContinuousTime())
            outTime = FrameTime::Progressive(inTime.Earlier());
        else
            outTime = MakeFieldTimes((inTime.Earlier() - mClipIn).AlignToFrame(rate) + mClipIn, SampleRateOf(*this),
                                     FrameTimeToFieldType(inTime));
    }

    void Prefetch(const FrameTime&, const CutlistRenderParams&, PrefetchList&) override {}

private:
    VideoFrameRef Render(const FrameTime& inTime, const CutlistRenderParams& inParams) override
    {
        // A progressive time asks the reader to deinterlace; otherwise the field type tells it
        // which field comes first.
        const Quor::SourceFillRequest request{.mTime = GetReadTime(inTime.Earlier()),
                                              .mStreamData = mOpaqueData,
                                              .mClipIn = mClipIn,
                                              .mClipOut = mClipOut,
                                              .mRenderQuality = inParams.mRenderQuality,
                                              .mFieldType = FrameTimeToFieldType(inTime),
                                              .mDeinterlace = inTime.IsProgressive(),
                                              .mIgnoreAlpha = mAlpha.mIgnoreAlpha,
                                              .mInvertAlpha = mAlpha.mInvertAlpha,
                                              .mRemovePulldown = mRemovePulldown,
                                              .mSpeed = mClipSpeed};
        VideoFrameRef frame;
        ThrowIfFailed(Nilo::CreateVideoFrame(frame, ChoosePixelFormat(inParams), inParams.mWidth, inParams.mHeight,
                                             inParams.mPixelAspectRatio));
        // The frame gets its field type before the read, so that the reader is handed a frame that
        // already agrees with the request.
        frame->SetFieldType(request.mFieldType);
        ThrowIfFailed(mVideoSource->FillVideoFrame(request, frame));
        return InterpretAlpha(std::move(frame), mAlpha, inParams.mRenderQuality);
    }

    PixelFormat ChoosePixelFormat(const CutlistRenderParams& inParams) const
    {
        PixelFormatList supported;
        mVideoSource->GetPixelFormats(supported);
        // The requested format serves both as the only candidate and as the one to stay near, and
        // the result comes from what the reader supports.
        return SelectNearestPixelFormat({inParams.mPixelFormat}, inParams.mPixelFormat, supported,
                                        inParams.mRenderQuality, false);
    }

    TickTime GetReadTime(TickTime inTime)
    {
        const FrameRate rate = FrameRateOf(*this);
        // Times are converted between the two frame grids only if both the stream's rate and the
        // reader's are below 1000. At or above that on either side, the time is passed on as it
        // is.
        const bool hasGrids = rate < kFrameRate_Video1000 && mVideoSource->GetFrameRate() < kFrameRate_Video1000;
        return hasGrids ? ToReaderTime(inTime, rate) : inTime;
    }

    // Both the origin of the frame grid in MapFrameTime and a bound given to the reader.
    const TickTime mClipIn;
    const TickTime mClipOut;
    const bool mRemovePulldown;
    const double mClipSpeed;
};

} // namespace

RenderableSourceRef CreateRenderableGetVideoSource(const Quor::VideoSourceRef& inVideoSource,
                                                   const Tavi::BinaryData& inOpaqueData, const TickTime& inClipIn,
                                                   const TickTime& inClipOut, const OLT::MatteColor& inMatteColor,
                                                   AlphaChannel inAlphaChannel, bool inIgnoreAlpha, bool inInvertAlpha,
                                                   bool inRemovePulldown, const double& inClipSpeed,
                                                   const FrameRate& inFrameRate)
{
    // The two flags are both bool, so exchanging them here would still compile; ignore comes
    // before invert.
    const AlphaInterpretation alpha{inAlphaChannel, inMatteColor, inIgnoreAlpha, inInvertAlpha};
    return OLT::Create<RenderableGetVideoSource>(inVideoSource, inOpaqueData, alpha, inFrameRate,
                                                 TimeRange{inClipIn, inClipOut}, inRemovePulldown, inClipSpeed);
}

} // namespace Korv
