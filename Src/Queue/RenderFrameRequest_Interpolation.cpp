/*
 * Makes one frame of an imported video segment, fitting the source's rate, speed and field order
 * to the request. InterpolateImportedFrame builds an ImportedFrameRenderer for a single call, and
 * its Render picks the path: a plain fetch, a single field, the mode that ChooseInterpolationMode
 * returns, or interpolation between samples. Direct reads are described by DescribeFetch and
 * loaded by Fetch. The field helpers exchange modes in pairs, so that two reversals, such as
 * mismatched field order and backward play, cancel out.
 */
#include "Frames/FrameConform.h"
#include "Korv/RenderResult.h"
#include "Nilo/VideoFrameManipulators.h"
#include "Queue/FrameInterpolation.h"
#include "qelcore/Contract.h"

#include <algorithm>
#include <cmath>

namespace Korv
{
namespace
{

/// Stands in for a speed of 0, which has no direction and no period.
constexpr double kSlowestSpeed = 0.0001;

/// Both in frames per second.
constexpr double kSmallestRateChange = 0.001;
// Lies between 24 and 25, so 23.976 and 24 count as film while 25 and 29.97 count as video.
constexpr double kFastestFilmRate = 24.1;

// Any mode other than the two given passes through unchanged, and a second call with the same pair
// restores the first mode.
InterpolationMode SwapModes(InterpolationMode inMode, InterpolationMode inA, InterpolationMode inB)
{
    return inMode == inA ? inB : inMode == inB ? inA : inMode;
}

InterpolationMode SwapKeptField(InterpolationMode inMode)
{
    return SwapModes(inMode, kInterpolationMode_KeepField0, kInterpolationMode_KeepField1);
}

// The two swaps work on separate pairs, so the outer one cannot undo the inner one. AsItIs,
// Convert and the flicker modes come back unchanged.
InterpolationMode SwapFieldRoles(InterpolationMode inMode)
{
    return SwapModes(SwapKeptField(inMode), kInterpolationMode_InterlaceEarlierFirst,
                     kInterpolationMode_InterlaceEarlierSecond);
}

// The order of the tests decides when several settings are on: deinterlacing wins over flicker
// removal, which wins over interlacing consecutive frames.
InterpolationMode GetBasicMode(const ImportedVideoSegmentNode& inNode, bool inIsInterlacedOutput)
{
    const Quor::FieldProcessing processing = inNode.GetFieldProcessing();
    const bool isReversed = inNode.GetReverseFieldDominance();
    if (inNode.GetLowSpeedDeinterlace() || processing == Quor::kFieldProcessing_AlwaysDeinterlace)
        return kInterpolationMode_KeepField0;
    if (processing == Quor::kFieldProcessing_RemoveFlicker)
        return isReversed && inIsInterlacedOutput ? kInterpolationMode_RemoveFlickerReversed
                                                  : kInterpolationMode_RemoveFlicker;
    // Reversed dominance swaps the roles here only for progressive output. For interlaced output
    // ChooseInterpolationMode reverses the stream's field type and swaps the roles on a mismatch,
    // so a swap here too would cancel that one.
    if (processing & Quor::kFieldProcessing_InterlaceConsecutive)
        return isReversed && !inIsInterlacedOutput ? kInterpolationMode_InterlaceEarlierSecond
                                                   : kInterpolationMode_InterlaceEarlierFirst;
    return kInterpolationMode_AsItIs;
}

bool KeepsOneField(InterpolationMode inMode)
{
    // The swap changes nothing but the two KeepField modes, so a mode that comes back different is
    // one of them.
    return SwapKeptField(inMode) != inMode;
}

bool InterlacesFrames(InterpolationMode inMode)
{
    return inMode == kInterpolationMode_InterlaceEarlierFirst || inMode == kInterpolationMode_InterlaceEarlierSecond;
}

/// Sizes whose video is interlaced more often than its file says.
bool IsBroadcastSize(const Rect& inBounds)
{
    const std::int32_t width = inBounds.Width();
    const std::int32_t height = inBounds.Height();
    return (width == 720 && (height == 480 || height == 486 || height == 576)) ||
           ((width == 1920 || width == 1440) && height == 1080);
}

/// Of two equally near, the earlier.
TickTime SnapToNearestSample(TickTime inTime, FrameRate inSampleRate)
{
    // Half a sample less one tick is added before aligning down. With samples 10 ticks apart, time
    // 5 becomes 9 and goes to sample 0, while time 6 becomes 10 and goes to sample 10.
    return (inTime.AddFrames(1, inSampleRate * 2) - kTime_OneTick).AlignToFrame(inSampleRate);
}

/// The ways of making one frame of an imported segment. Each throws RenderRequestException when it fails.
class ImportedFrameRenderer
{
public:
    ImportedFrameRenderer(const RenderFrameRequest& inRequest, const ImportedFrameJob& inJob)
        : mRequest(inRequest), mSettings(inRequest.GetSettings()), mJob(inJob), mNode(inJob.mNode),
          mVideoStream(mNode.GetVideoStream()), mStream(OLT::Require<Quor::IStream>(mVideoStream)),
          mSource(Quor::GetVideoSource(mVideoStream)), mFrameRate(mVideoStream->GetFrameRate()),
          mIsStill(OLT::Require<Tavi::ISource>(mSource)->GetSourceKind() == Tavi::kSourceKind_Still),
          mSpeed(inJob.mSpeed == 0 ? kSlowestSpeed : inJob.mSpeed)
    {
    }

    VideoFrameRef Render() const
    {
        // Formats other than 4444 skip the field and blending steps below. The fetch gets the
        // job's own speed, so a freeze arrives as 0 and not as kSlowestSpeed.
        if (!mJob.mPixelFormat.Is4444())
            return Fetch(DescribeFetch(mJob.mTime, mSettings.mRenderField, mJob.mSpeed, true));

        // A frame rate of zero gives no frame grid to align to, so the time is taken as it is.
        const TickTime frameStart = mFrameRate == kFrameRate_Zero ? mJob.mTime : mJob.mTime.AlignToFrame(mFrameRate);
        if ((mSettings.mRenderField && mSettings.mAlternateRenderQuality != kRenderQuality_None) ||
            (mJob.mSpeed == 0 && frameStart == mJob.mTime))
            return RenderSingleField(frameStart);

        // Takes the replaced speed, which is never 0, so a freeze is handled as very slow forward
        // play.
        const InterpolationMode mode = mRequest.ChooseInterpolationMode(mNode, mJob.mTime, mSpeed, mSource);
        // The interlacing modes already build their two fields from two separate frames, so they
        // bypass interpolation even when the rate changes.
        if (!ShouldInterpolate() || InterlacesFrames(mode))
            return RunMode(mode);

        // A mode that keeps one field gives a whole frame with a single time, so the interpolation
        // is asked for a progressive result whatever the request's field type is.
        const FieldType fieldType = KeepsOneField(mode) ? kFieldType_Progressive : mSettings.mFieldType;
        const InterpolationSource source{mRequest,
                                         mJob,
                                         OLT::Query<Quor::ISequenceVideoFormat>(mVideoStream),
                                         mFrameRate,
                                         mStream->GetDuration(),
                                         ShouldUseFields(fieldType)};
        return mNode.GetFrameBlend() ? RenderBlendedFieldFrame(source, mSpeed, fieldType)
                                     : InterpolateFields(source, fieldType);
    }

private:
    bool ShouldInterpolate() const
    {
        const double mediaRate = mStream->GetNativeFrameRate().GetFramesPerSecond();
        const double playedRate = mediaRate * mSpeed;
        // Compares the rate at which media frames go by with the output rate. Media at 50 frames
        // per second played at speed 0.5 into a 25 frame sequence gives 25, so nothing is
        // interpolated. Backward play counts as a change at any rate.
        const bool changesRate =
            playedRate < 0 || std::abs(playedRate - mSettings.mFrameRate.GetFramesPerSecond()) > kSmallestRateChange;
        const bool standsStill = mStream->IsRateScaled() && mediaRate == 0;
        return changesRate && !standsStill && mSettings.mRenderQuality >= kRenderQuality_Medium && !mIsStill &&
               !mSource->IsContinuousTime() && !mSettings.mIsSubRequest;
    }

    bool ShouldUseFields(FieldType inFieldType) const
    {
        // At these sizes and above film rate, fields are used whatever the stream reports:
        // 1920x1080 at 25 passes, the same size at 24 goes on to the test below.
        if (inFieldType != kFieldType_Progressive && IsBroadcastSize(mSource->GetBounds()) &&
            mStream->GetNativeFrameRate().GetFramesPerSecond() > kFastestFilmRate)
            return true;
        // A stream's preference for field interpolation outweighs its wish to suppress it. With
        // neither set, an interlaced stream uses fields.
        return IsInterlaced(GetStreamFieldType(mSettings.mFieldType)) &&
               (mVideoStream->PrefersFieldInterpolation() || !mVideoStream->SuppressesFieldInterpolation());
    }

    VideoFrameRef RenderSingleField(TickTime inFrameStart) const
    {
        // Fetched without deinterlacing, because DeinterlaceInterpolationFrame does that
        // afterwards, for the exact job time rather than the frame start.
        VideoFrameRef frame = Fetch(DescribeFetch(inFrameStart, false, mJob.mSpeed, false));
        // Tests the job's speed because mSpeed is above 0 for a freeze too.
        if (mNode.GetReverseFieldDominance() && mJob.mSpeed > 0)
            frame = WithFieldType(frame, ReverseFieldOrder(frame->GetFieldType()));
        return DeinterlaceInterpolationFrame(frame, mJob.mTime, mFrameRate, mSettings.mAlternateRenderQuality);
    }

    /// Each field shows the sample that is nearest to its time.
    VideoFrameRef InterpolateFields(const InterpolationSource& inSource, FieldType inFieldType) const
    {
        const FrameRate sampleRate = inSource.GetSampleRate();
        // A progressive frame has one time, so a step of zero makes both samples equal and the
        // early return below gives one frame. Otherwise speed 2 puts the second field two sample
        // periods later, and speed -1 one period earlier.
        const TickTime step = inFieldType == kFieldType_Progressive ? kTime_Zero : TickTime(1, sampleRate) * mSpeed;
        // Clamping can bring both times onto the same sample at the end of the usable range, which
        // also leads to the single frame below.
        const TickTime first = inSource.ClampToUsableSamples(SnapToNearestSample(mJob.mTime, sampleRate));
        const TickTime second = inSource.ClampToUsableSamples(SnapToNearestSample(mJob.mTime + step, sampleRate));

        // When the first sample starts a stream frame and the second is the very next sample, both
        // fields already sit in that frame in playing order. It is read whole at speed 1.0 instead
        // of being split and joined again.
        if (inSource.mUseFields && first == first.AlignToFrame(mFrameRate) && second == first.AddFrames(1, sampleRate))
            return Fetch(DescribeFetch(first, false, 1.0, true));
        const VideoFrameRef forFirst = FetchInterpolationFrame(inSource, first, mJob.mUsableRange);
        if (second == first)
            return forFirst;
        return JoinFields(forFirst, FetchInterpolationFrame(inSource, second, mJob.mUsableRange), inFieldType);
    }

    VideoFrameRef RunMode(InterpolationMode inMode) const
    {
        switch (inMode)
        {
        case kInterpolationMode_KeepField0:
        case kInterpolationMode_KeepField1:
            return KeepField(inMode == kInterpolationMode_KeepField0 ? 0 : 1);
        case kInterpolationMode_Convert:
            return FetchConverted(mJob.mTime);
        case kInterpolationMode_InterlaceEarlierFirst:
        case kInterpolationMode_InterlaceEarlierSecond:
            return InterlaceConsecutiveFrames(inMode == kInterpolationMode_InterlaceEarlierFirst);
        case kInterpolationMode_RemoveFlicker:
        case kInterpolationMode_RemoveFlickerReversed:
            return RemoveFlicker();
        default:
            const VideoFrameRef frame = Fetch(DescribeFetch(mJob.mTime, mSettings.mRenderField, mSpeed, true));
            // A still has no motion between its fields, so its frame is marked progressive
            // whatever the fetch reported.
            return mIsStill ? WithFieldType(frame, kFieldType_Progressive) : frame;
        }
    }

    VideoFrameRef KeepField(std::uint32_t inFieldIndex) const
    {
        VideoFrameRef frame = Fetch(DescribeFetch(mJob.mTime, false, mSpeed, false));
        if (frame->GetFieldType() == kFieldType_Progressive)
            return frame;
        // DeinterlaceVideoFrame changes the frame in place, so it needs a writeable one. The type
        // is set afterwards because the result no longer holds two separate fields.
        frame = Nilo::MakeWriteableVideoFrame(frame, kRenderQuality_High);
        ThrowIfFailed(Nilo::VideoFrameManipulators::DeinterlaceVideoFrame(frame, inFieldIndex));
        frame->SetFieldType(kFieldType_Progressive);
        return frame;
    }

    VideoFrameRef InterlaceConsecutiveFrames(bool inEarlierIsFirst) const
    {
        // Without distinct frames, a frame period or two output fields there is nothing to
        // interlace, so one converted frame is given.
        if (mIsStill || mFrameRate == kFrameRate_Zero || mSettings.mFieldType == kFieldType_Progressive)
            return FetchConverted(mJob.mTime);
        // Output frame N is made from source frames 2N and 2N+1. Aligning has to come before
        // doubling: a time 3.6 frames in gives frames 6 and 7, but doubled first it would be 7.2
        // and give 7 and 8.
        const TickTime doubled = mJob.mTime.AlignToFrame(mFrameRate) * 2;
        const VideoFrameRef earlier = FetchConverted(doubled);
        const VideoFrameRef later = FetchConverted(doubled.AddFrames(1, mFrameRate));
        return JoinFields(inEarlierIsFirst ? earlier : later, inEarlierIsFirst ? later : earlier, mSettings.mFieldType);
    }

    VideoFrameRef RemoveFlicker() const
    {
        const VideoFrameRef frame = FetchConverted(mJob.mTime);
        VideoFrameRef filtered;
        ThrowIfFailed(frame->CreateSimilarFrame(filtered));
        ThrowIfFailed(Nilo::VideoFrameManipulators::VerticalConvolve(frame, filtered));
        filtered->SetFieldType(kFieldType_Progressive);
        return filtered;
    }

    FieldType GetStreamFieldType(FieldType inRequestType) const
    {
        return mVideoStream->GetFieldType() == kFieldType_Any ? inRequestType : mVideoStream->GetFieldType();
    }

    // The caller chooses between mJob.mSpeed and mSpeed, and accepts the source's own format only
    // where the frame is returned without further pixel work in this class.
    SourceFetch DescribeFetch(TickTime inTime, bool inDeinterlace, double inSpeed, bool inAcceptSourceFormat) const
    {
        const Quor::SourceFillRequest read{
            .mTime = inTime,
            .mStreamData = mNode.GetStreamData(),
            .mClipIn = mNode.GetClipIn(),
            .mClipOut = mNode.GetClipOut(),
            .mRenderQuality = mJob.mQuality,
            .mFieldType = ResolveSourceFieldType(mNode, mVideoStream->GetFieldType(), mSettings.mFieldType),
            .mDeinterlace = inDeinterlace,
            .mIgnoreAlpha = mNode.GetIgnoreAlpha(),
            .mInvertAlpha = mNode.GetInvertAlpha(),
            .mRemovePulldown = mNode.GetRemovePulldown(),
            .mSpeed = inSpeed};
        return {.mSource = mSource,
                .mRect = mJob.mRect,
                .mPixelFormat = mJob.mPixelFormat,
                .mRead = read,
                .mAlphaChannel = mVideoStream->GetAlphaChannel(),
                .mMatteColor = mVideoStream->GetMatteColor(),
                .mAcceptSourceFormat = inAcceptSourceFormat};
    }

    VideoFrameRef Fetch(const SourceFetch& inFetch) const
    {
        VideoFrameRef frame;
        ThrowIfFailed(mRequest.FetchSourceFrame(inFetch, frame));
        return frame;
    }

    VideoFrameRef FetchConverted(TickTime inTime) const
    {
        return Fetch(DescribeFetch(inTime, mSettings.mRenderField, mSpeed, false));
    }

    // The first four members are references, so a renderer must not outlive the request and the
    // job it was built from.
    const RenderFrameRequest& mRequest;
    const RenderRequestSettings& mSettings;
    const ImportedFrameJob& mJob;
    const ImportedVideoSegmentNode& mNode;
    // Members are initialised in the order of declaration. The stream, source, frame rate and
    // still flag are each read from members above them, so this order must be kept.
    const Quor::VideoStreamRef mVideoStream;
    const OLT::InterfaceRef<Quor::IStream> mStream;
    const Quor::VideoSourceRef mSource;
    const FrameRate mFrameRate;
    const bool mIsStill;
    const double mSpeed;
};

} // namespace

FieldType ResolveSourceFieldType(const ImportedVideoSegmentNode& inNode, FieldType inStreamType,
                                 FieldType inRequestType)
{
    // A stream that fits any field order follows the request, and reversed dominance is not
    // applied to it.
    if (inStreamType == kFieldType_Any)
        return inRequestType;
    return inNode.GetReverseFieldDominance() ? ReverseFieldOrder(inStreamType) : inStreamType;
}

InterpolationMode RenderFrameRequest::ChooseInterpolationMode(const ImportedVideoSegmentNode& inNode, TickTime inTime,
                                                              double inSpeed,
                                                              const Quor::VideoSourceRef& inSource) const
{
    QEL_REQUIRE(inTime >= qelmediatypes::kTime_Zero);
    const bool isContinuous = inSource->IsContinuousTime();
    const FieldType requestType = mSettings.mFieldType;
    InterpolationMode mode = GetBasicMode(inNode, IsInterlaced(requestType));
    // Progressive output has no field order to match, so backward play changes only which field is
    // kept.
    if (!IsInterlaced(requestType))
        return inSpeed < 0 ? SwapKeptField(mode) : mode;

    const Quor::VideoStreamRef stream = inNode.GetVideoStream();
    FieldType streamType = stream ? stream->GetFieldType() : kFieldType_Unknown;
    if (streamType == kFieldType_Any)
        streamType = requestType;
    if (inNode.GetReverseFieldDominance())
        streamType = ReverseFieldOrder(streamType);
    // On a mismatch a frame that would pass as it is must be converted, while the other modes
    // exchange their field roles.
    if (IsInterlaced(streamType) && streamType != requestType)
        mode = mode == kInterpolationMode_AsItIs ? kInterpolationMode_Convert : SwapFieldRoles(mode);

    // Written as a negation so that a speed that is not a number counts as forward.
    if (!(inSpeed < 0))
        return mode;
    // Backward play reverses the order once more. For a source in discrete frames, a mismatch had
    // turned AsItIs into Convert and this turns it back, just as KeepField0 became KeepField1 and
    // returns to KeepField0. A continuous source keeps AsItIs and Convert as chosen.
    return SwapFieldRoles(isContinuous ? mode : SwapModes(mode, kInterpolationMode_AsItIs, kInterpolationMode_Convert));
}

VideoFrameRef RenderFrameRequest::InterpolateImportedFrame(const ImportedFrameJob& inJob) const
{
    return ImportedFrameRenderer(*this, inJob).Render();
}

} // namespace Korv
