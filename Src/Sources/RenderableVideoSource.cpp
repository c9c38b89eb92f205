/*
 * Turns a media stream into a renderable source that delivers frames with their alpha interpreted
 * and their pixel aspect ratio corrected. MapFrameTime reduces a requested time to the field times
 * of a stream frame, while Prefetch and Render both build their read through MakeRequest. Whether
 * the stream counts as having fields decides the sample rate, the time mapping and the size that
 * is asked for.
 */
#include "Korv/RenderResult.h"
#include "Nilo/VideoFrame.h"
#include "Prefetch/MediaNodePrefetcher.h"
#include "Sources/ReadingSource.h"

namespace Korv
{
namespace
{

constexpr Guid kRenderableVideoSourceClassID{"FBF4018D-C935-474F-B122-F79664AC1EC4"};

/// An interlaced frame must split into two fields of whole ticks.
FrameRate WithWholeFields(FrameRate inRate, FieldType inFieldType)
{
    // An odd tick count is raised by one: 1001 ticks become 1002, which gives two fields of 501,
    // while 1000 stays as it is. Progressive rates and rates without frames pass through
    // unchanged.
    const std::int64_t ticks = inRate.GetTicksPerFrame();
    return IsInterlaced(inFieldType) && inRate.HasFrames() ? FrameRate::Create(ticks + ticks % 2) : inRate;
}

/// Reads a stream with the handing-over read, which a prefetch has usually answered already.
class RenderableVideoSource final : public OLT::Component<RenderableVideoSource, ReadingSource>
{
public:
    static constexpr Guid kClassID = kRenderableVideoSourceClassID;

    // The base class receives the rate already rounded, so every later use of mFrameRate can be
    // halved without a remainder when inFieldType is interlaced. Without a video source, the
    // stream's field type falls back to the one passed in.
    RenderableVideoSource(const Quor::VideoSourceRef& inVideoSource, const Tavi::BinaryData& inOpaqueData,
                          const AlphaInterpretation& inAlpha, FrameRate inFrameRate, FieldType inFieldType,
                          PixelAspectRatio inPixelAspectRatio, const ColorProfile& inColorProfile)
        : Component(inVideoSource, inOpaqueData, inAlpha, WithWholeFields(inFrameRate, inFieldType)),
          mFieldType(inFieldType), mStreamFieldType(inVideoSource ? inVideoSource->GetStreamFieldType() : inFieldType),
          mPixelAspectRatio(inPixelAspectRatio), mColorProfile(inColorProfile)
    {
    }

    void GetSampleRate(FrameRate& outRate) override
    {
        // Each frame of a stream with fields holds two samples in time, hence the doubled rate. A
        // continuous-time source has no such grid and keeps its frame rate.
        GetFrameRate(outRate);
        if (HasFields() && !mVideoSource->IsContinuousTime())
            outRate = outRate * 2;
    }

    void MapFrameTime(const FrameTime& inTime, const CutlistRenderParams&, FrameTime& outTime) override
    {
        // A still, or a source with a rate of zero, looks the same at any time, so every request
        // maps to the one progressive time zero.
        if (IsStill() || FrameRateOf(*this) == kFrameRate_Zero)
        {
            outTime = FrameTime::Progressive(kTime_Zero);
            return;
        }
        // When the field type is left open and the stream may be interlaced, the field order comes
        // from the requested time instead of from a fixed setting.
        const bool followsRequest = mFieldType == kFieldType_Any && HasFields();
        const FieldType order = followsRequest ? FrameTimeToFieldType(inTime) : mFieldType;
        TickTime start = inTime.Earlier();
        // A progressive request that sets its own order may start on either field, so it aligns to
        // half frames: with 1000 ticks per frame, the grid is 500 ticks. Other requests align to
        // whole frames. A continuous-time source skips this and is read at the exact time.
        if (!mVideoSource->IsContinuousTime())
            start = start.AlignToFrame(followsRequest && inTime.IsProgressive() ? mFrameRate * 2 : mFrameRate);
        outTime = MakeFieldTimes(start, SampleRateOf(*this), order);
    }

    void Prefetch(const FrameTime& inTime, const CutlistRenderParams& inParams, PrefetchList& ioPrefetches) override
    {
        // No prefetcher may come back for a request, and then the list is left as it was.
        if (PrefetchRef prefetch = CreateMediaNodePrefetcher(mVideoSource, MakeRequest(inTime, inParams)))
            ioPrefetches.push_back(std::move(prefetch));
    }

private:
    VideoFrameRef Render(const FrameTime& inTime, const CutlistRenderParams& inParams) override
    {
        VideoFrameRef frame;
        // A failed read leaves through ThrowIfFailed, so the steps below can use the frame without
        // testing it.
        ThrowIfFailed(mVideoSource->GetVideoFrame(MakeRequest(inTime, inParams), Quor::ReadMode::Read, frame));
        frame = InterpretAlpha(std::move(frame), mAlpha, inParams.mRenderQuality);

        // The reader may deliver a frame whose size differs from the output, so the ratio is
        // worked out from the bounds it really has and not from those requested.
        const PixelAspectRatio ratio = Tavi::AdjustPixelAspectRatioForNonUniformDownsample(
            mPixelAspectRatio, inParams.GetOutputRect(), frame->GetBounds());
        // The frame is made writeable only when its ratio has to change, which spares that step
        // for frames that already match.
        if (frame->GetPixelAspectRatio() != ratio)
        {
            frame = Nilo::MakeWriteableVideoFrame(frame, inParams.mRenderQuality);
            frame->SetPixelAspectRatio(ratio);
        }
        return frame;
    }

    // The stream's own field type matters only while mFieldType is open; an explicit type
    // overrides it.
    bool HasFields() const { return MayBeInterlaced(mFieldType == kFieldType_Any ? mStreamFieldType : mFieldType); }

    /// The same for the prefetch and the render, so that both name one frame. A reader may deliver the size asked for
    /// where it can make it without scaling, but fields can be taken apart only at the stream's own size.
    Quor::SourceFrameRequest MakeRequest(const FrameTime& inTime, const CutlistRenderParams& inParams) const
    {
        const Rect bounds = HasFields() ? mVideoSource->GetBounds() : inParams.GetOutputRect();
        Quor::SourceFrameFormat format{inParams.mPixelFormat, bounds, inParams.mPixelAspectRatio,
                                       FrameTimeToFieldType(inTime), inParams.mRenderQuality};
        // The format is passed to the source before it goes into the request, so whatever the
        // source fills in there is part of what is read. This call takes the plain time, whereas
        // the request below takes the time converted for the reader.
        mVideoSource->GetFormatDescription(inTime.Earlier(), format, mOpaqueData);
        return {ToReaderTime(inTime.Earlier(), mFrameRate), format, mOpaqueData, mColorProfile};
    }

    const FieldType mFieldType;
    const FieldType mStreamFieldType;
    const PixelAspectRatio mPixelAspectRatio;
    const ColorProfile mColorProfile;
};

} // namespace

RenderableSourceRef CreateRenderableSource(const Quor::VideoSourceRef& inVideoSource,
                                           const Tavi::BinaryData& inOpaqueData, AlphaChannel inAlphaChannel,
                                           const OLT::MatteColor& inMatteColor, bool inIgnoreAlpha, bool inInvertAlpha,
                                           const FrameRate& inFrameRate, FieldType inFieldType,
                                           const PixelAspectRatio& inPixelAspectRatio,
                                           const ColorProfile& inColorProfile)
{
    // The four alpha settings travel as one value to the base class and are applied in Render,
    // after each read.
    const AlphaInterpretation alpha{inAlphaChannel, inMatteColor, inIgnoreAlpha, inInvertAlpha};
    return OLT::Create<RenderableVideoSource>(inVideoSource, inOpaqueData, alpha, inFrameRate, inFieldType,
                                              inPixelAspectRatio, inColorProfile);
}

} // namespace Korv
