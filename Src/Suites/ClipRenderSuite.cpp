/*
 * Answers a plug-in's questions about a clip's formats, sizes and fields, and fetches its frames
 * from the clip's video source. Each entry checks its arguments, wraps the clip ID in a SuiteClip
 * and works on the source behind it. Starting, cancelling and rendering each build a fresh
 * ClipFrame, which maps the clip time to source times; nothing is kept here between the calls, so
 * a cancel rebuilds its requests from the arguments. A render first asks the source for frames and
 * draws only those still missing. The table near the end wraps the entries for registration.
 */
#include "Nilo/VideoFrameManipulators.h"
#include "Prefetch/VideoSourcePrefetcher.h"
#include "Suites/SuiteClip.h"
#include "Suites/SuiteSupport.h"
#include "WqClipRenderSuite.h"

#include <span>

namespace Korv
{
namespace
{

using Quor::Deprecated::IVideoSource;

// The member function to call is a template argument, so one body serves both the ordinary and the
// pass-through format lists.
template <auto kList>
PixelFormatList ListFormats(const IVideoSource& inSource)
{
    PixelFormatList formats;
    std::invoke(kList, inSource, formats);
    return formats;
}

/// A source that lists no sizes has its bounds.
Rect GetListedSize(const IVideoSource& inSource, PixelFormat inFormat, std::uint32_t inIndex)
{
    // The index is not checked here: callers keep it below CountListedSizes. It is ignored when
    // the source lists nothing.
    return inSource.GetFrameSizeCount(inFormat) > 0 ? inSource.GetFrameSize(inFormat, inIndex) : inSource.GetBounds();
}

// Must agree with GetListedSize: a source that lists 0 sizes counts as 1, and index 0 then yields
// its bounds.
std::int32_t CountListedSizes(const IVideoSource& inSource, PixelFormat inFormat)
{
    return ToSDKCount(std::max(inSource.GetFrameSizeCount(inFormat), 1u));
}

/// One frame of a clip that a plug-in asks for, and the one or two source frames that it takes.
class ClipFrame
{
public:
    ClipFrame(WqClipID inClipID, WqTime inTime) : mClip(inClipID), mSource(mClip.GetVideoSource())
    {
        CheckResult(ConvertAndValidateWqTimeToQuorTime(inTime, mClipTime));
        const PulldownSourceTimes times = mClip.MapPulldownSourceTimes(mClipTime);
        // The earlier frame goes in first, so that back() is the frame for the mapped time and
        // front() the one to merge into it. Without a previous time the list holds one entry.
        if (times.mPreviousTime)
            mSourceFrames.push_back({*times.mPreviousTime});
        mSourceFrames.push_back({times.mTime});
    }

    // A source with an available asynchronous reader gets one read for each source frame, and the
    // first refusal ends the loop. Without a reader the requests go to the prefetch queue, and the
    // call succeeds once they are queued.
    WqResult StartReading(const WqClipFrameRequest& inForm) const
    {
        const auto reader = mClip.GetAvailableAsyncReader();
        for (const Quor::SourceFrameRequest& request : MakeRequests(inForm))
        {
            if (!reader)
                QueueVideoSourcePrefetch(mSource, request, {}, {});
            else if (const Result result = reader->StartAsyncRead(request); Failed(result))
                return ExplainRefusedRead(result);
        }
        return kSuiteResult_Success;
    }

    // The requests are negotiated again from the same time and form, because no handle to the
    // started reads is kept. The plug-in therefore has to pass the arguments that it passed to
    // StartReading.
    void CancelReading(const WqClipFrameRequest& inForm) const
    {
        const auto requests = MakeRequests(inForm);
        if (const auto reader = mClip.GetAvailableAsyncReader())
            for (const Quor::SourceFrameRequest& request : requests)
                reader->CancelAsyncRead(request);
    }

    // Tries the forms in the caller's order, and each one fills only the frames that are still
    // null, so an earlier form wins over a later one. What no form could supply is drawn if
    // inRender is set.
    VideoFrameRef Read(std::span<const WqClipFrameRequest> inForms, bool inRender)
    {
        // Checked before any read, so that the plug-in can tell media that is still pending from a
        // frame that is missing.
        Expect(!mClip.IsMediaPending(), kSuiteResult_MediaPending);
        for (const WqClipFrameRequest& form : inForms)
            ReadMissingFrames(form, inRender ? Quor::ReadMode::Read : Quor::ReadMode::OnlyIfAtHand);

        for (SourceFrame& frame : mSourceFrames)
        {
            // Without inRender a missing frame ends the call here, so RenderSourceFrame runs only
            // for callers that accept the cost of a render. Only the first form counts for the
            // drawing; a call without forms passes a default request.
            Expect(frame.mFrame || inRender, kSuiteResult_FrameNotAvailable);
            if (!frame.mFrame)
                frame.mFrame = RenderSourceFrame(frame.mTime, inForms.empty() ? WqClipFrameRequest{} : inForms.front());
        }
        if (mSourceFrames.size() == 1)
            return mSourceFrames.front().mFrame;

        // The later frame is the target of the merge and is returned, so it goes through
        // MakeWriteableVideoFrame before anything is written to it.
        const VideoFrameRef merged = Nilo::MakeWriteableVideoFrame(mSourceFrames.back().mFrame, kRenderQuality_High);
        Expect(Succeeded(Nilo::VideoFrameManipulators::MergePulldownFrames(merged, mSourceFrames.front().mFrame)),
               kSuiteResult_OutOfMemory);
        return merged;
    }

private:
    struct SourceFrame
    {
        TickTime mTime{};
        VideoFrameRef mFrame{};
    };

    /// The source has the last word on the form.
    Quor::SourceFrameFormat NegotiateFormat(const WqClipFrameRequest& inForm) const
    {
        Expect(Nilo::IsValidSDKPixelFormat(inForm.mPixelFormat), kSuiteResult_UnsupportedFormat);
        const Rect bounds = Rect::OfSize(inForm.mWidth, inForm.mHeight);
        // High quality is asked for only when the requested rectangle equals the source's bounds.
        // With bounds of 1920 by 1080, a request for 960 by 540 gets low quality.
        Quor::SourceFrameFormat format{.mPixelFormat = Nilo::SDKToQuorPixelFormat(inForm.mPixelFormat),
                                       .mBounds = bounds,
                                       .mPixelAspectRatio = mSource->GetPixelAspectRatio(),
                                       .mFieldType = mClip.GetSequenceFieldType(),
                                       .mRenderQuality =
                                           bounds == mSource->GetBounds() ? kRenderQuality_High : kRenderQuality_Low};
        // The description is asked for at the clip time and not at each source time, so both
        // frames of a pulldown pair share one format.
        mSource->GetFormatDescription(mClipTime, format, mClip.GetVideoStream()->GetOpaqueData());
        return format;
    }

    // The requests differ only in their time and follow the order of mSourceFrames.
    std::vector<Quor::SourceFrameRequest> MakeRequests(const WqClipFrameRequest& inForm) const
    {
        const Quor::SourceFrameFormat format = NegotiateFormat(inForm);
        std::vector<Quor::SourceFrameRequest> requests;
        for (const SourceFrame& frame : mSourceFrames)
            requests.push_back(mClip.MakeRequest(frame.mTime, format));
        return requests;
    }

    // Pending media is tested first, whatever code the reader gave, as it tells the plug-in more
    // than a plain failure does.
    WqResult ExplainRefusedRead(Result inResult) const
    {
        if (mClip.IsMediaPending())
            return kSuiteResult_MediaPending;
        return inResult == kResultOutOfMemory ? kSuiteResult_OutOfMemory : kSuiteResult_Failed;
    }

    // The result of GetVideoFrame is not looked at: a frame that is still null is the sign of
    // failure, and the next form or RenderSourceFrame then takes over.
    void ReadMissingFrames(const WqClipFrameRequest& inForm, Quor::ReadMode inMode)
    {
        const Quor::SourceFrameFormat format = NegotiateFormat(inForm);
        for (SourceFrame& frame : mSourceFrames)
            if (!frame.mFrame)
                mSource->GetVideoFrame(mClip.MakeRequest(frame.mTime, format), inMode, frame.mFrame);
    }

    /// For a source that hands over no frame but can draw into one.
    VideoFrameRef RenderSourceFrame(TickTime inTime, const WqClipFrameRequest& inForm) const
    {
        PixelFormat format = Nilo::SDKToQuorPixelFormat(inForm.mPixelFormat);
        // A request for any format takes the first one that the source lists; a source that lists
        // none has nothing to draw in.
        if (format == kPixelFormat_Any)
        {
            const PixelFormatList formats = ListFormats<&IVideoSource::GetPixelFormats>(*mSource);
            Expect(!formats.empty(), kSuiteResult_FrameNotAvailable);
            format = formats.front();
        }
        Rect bounds = Rect::OfSize(inForm.mWidth, inForm.mHeight);
        // An empty size means that the source chooses: its first listed size for this format, or
        // its bounds.
        if (bounds == Rect())
            bounds = GetListedSize(*mSource, format, 0);

        VideoFrameRef frame;
        Result result =
            Nilo::CreateVideoFrame(frame, format, bounds.Width(), bounds.Height(), mSource->GetPixelAspectRatio());
        // The source draws only if the frame could be made. Either failure ends up in the same
        // result, which is sorted below.
        if (Succeeded(result))
            result = mSource->FillVideoFrame({.mTime = inTime,
                                              .mStreamData = mClip.GetVideoStream()->GetOpaqueData(),
                                              .mClipOut = OLT::Require<Tavi::ISource>(mSource)->GetDuration(),
                                              .mFieldType = mClip.GetSequenceFieldType()},
                                             frame);
        // Two source codes have a suite code of their own; every other failure, a frame that could
        // not be created included, becomes the general one.
        Expect(result != Quor::kSourceResult_MediaPending, kSuiteResult_MediaPending);
        Expect(result != Quor::kSourceResult_FrameNotAvailable, kSuiteResult_FrameNotAvailable);
        Expect(Succeeded(result), kSuiteResult_Failed);
        return frame;
    }

    // Has to stay declared before mSource, which the constructor initialises from it.
    const SuiteClip mClip;
    const Quor::VideoSourceRef mSource;
    TickTime mClipTime;
    std::vector<SourceFrame> mSourceFrames; ///< In the order of time.
};

WqResult QueryAsyncReadSupport(WqClipID inClipID, std::int32_t* outSupported, std::int32_t* outAvailable)
{
    // The second output is optional and so is not checked. Both are zeroed before the clip is
    // looked up, so they hold 0 if that fails.
    CheckArguments(inClipID, outSupported);
    *outSupported = 0;
    if (outAvailable)
        *outAvailable = 0;

    const SuiteClip clip(inClipID);
    *outSupported = OLT::Query<Quor::IAsyncVideoReader>(clip.GetStream()->GetStreamSource()) != nullptr;
    // Support means that the stream source has the reader interface; availability means that the
    // clip hands out a reader at this moment.
    if (outAvailable)
        *outAvailable = clip.GetAvailableAsyncReader() != nullptr;
    return kSuiteResult_Success;
}

template <auto kList>
WqResult GetFormatCount(WqClipID inClipID, std::int32_t* outCount)
{
    CheckArguments(inClipID, outCount);
    *outCount = ToSDKCount(ListFormats<kList>(*SuiteClip(inClipID).GetVideoSource()).size());
    return kSuiteResult_Success;
}

template <auto kList>
WqResult GetFormat(WqClipID inClipID, std::int32_t inIndex, WqPixelFormat* outFormat)
{
    CheckArguments(inClipID, outFormat);
    const PixelFormatList formats = ListFormats<kList>(*SuiteClip(inClipID).GetVideoSource());
    // The upper bound is known only once the list has been fetched. std::ssize is signed, so the
    // comparison with the signed index is exact.
    CheckArguments(inIndex >= 0, inIndex < std::ssize(formats));
    *outFormat = Nilo::QuorToSDKPixelFormat(formats[inIndex]);
    return kSuiteResult_Success;
}

WqResult GetFrameSizeCount(WqClipID inClipID, WqPixelFormat inFormat, std::int32_t* outCount)
{
    CheckArguments(inClipID, outCount);
    *outCount = CountListedSizes(*SuiteClip(inClipID).GetVideoSource(), Nilo::SDKToQuorPixelFormat(inFormat));
    return kSuiteResult_Success;
}

WqResult GetFrameSize(WqClipID inClipID, WqPixelFormat inFormat, std::int32_t inIndex, std::uint32_t* outWidth,
                      std::uint32_t* outHeight)
{
    CheckArguments(inClipID, outWidth, outHeight);
    const Quor::VideoSourceRef source = SuiteClip(inClipID).GetVideoSource();
    const PixelFormat format = Nilo::SDKToQuorPixelFormat(inFormat);
    // Rejecting negative indices here also makes the conversion to the unsigned index of
    // GetListedSize harmless.
    CheckArguments(inIndex >= 0, inIndex < CountListedSizes(*source, format));
    const Rect size = GetListedSize(*source, format, inIndex);
    *outWidth = size.Width();
    *outHeight = size.Height();
    return kSuiteResult_Success;
}

WqResult InitiateAsyncRender(WqClipID inClipID, const WqTime* inTime, const WqClipFrameRequest* inRequest)
{
    // The time is tested for null and then for its sign in one expression, so a null pointer is
    // not read.
    CheckArguments(inClipID, inTime && *inTime >= 0, inRequest);
    return ClipFrame(inClipID, *inTime).StartReading(*inRequest);
}

WqResult CancelAsyncRender(WqClipID inClipID, const WqTime* inTime, const WqClipFrameRequest* inRequest)
{
    CheckArguments(inClipID, inTime && *inTime >= 0, inRequest);
    ClipFrame(inClipID, *inTime).CancelReading(*inRequest);
    return kSuiteResult_Success;
}

WqResult RenderClipFrame(WqClipID inClipID, const WqTime* inTime, const WqClipFrameRequest* inRequests,
                         std::int32_t inRequestCount, bool inRender, ZpixHandle* outFrame)
{
    // The request array may be null only when the count is zero or negative.
    CheckArguments(inClipID, inTime && *inTime >= 0, inRequests || inRequestCount <= 0, outFrame);
    Expect(inRequestCount <= kWqMostFormats, kSuiteResult_UnsupportedFormat);
    // A count of -1 becomes an empty span; Read then asks for no form and goes straight to its
    // handling of missing frames.
    const std::span forms(inRequests, std::max(inRequestCount, 0));
    *outFrame = ToZpix(ClipFrame(inClipID, *inTime).Read(forms, inRender));
    return kSuiteResult_Success;
}

WqResult GetClipFieldType(WqClipID inClipID, WqFieldType* outFieldType)
{
    CheckArguments(inClipID, outFieldType);
    const SuiteClip clip(inClipID);
    const Quor::VideoStreamRef& stream = clip.GetVideoStream();
    // Pulldown overrides the stream's own field type. Otherwise Any defers to the sequence, and if
    // that gives no usable answer either, the clip counts as progressive.
    FieldType type = stream->HasPulldown() ? kFieldType_Progressive : stream->GetFieldType();
    if (type == kFieldType_Any)
        type = clip.GetSequenceFieldType();
    if (type == kFieldType_Any || type == kFieldType_Invalid)
        type = kFieldType_Progressive;
    if (type <= kFieldType_Unknown)
        *outFieldType = QuorToSDKFieldType(type);
    return kSuiteResult_Success;
}

/// The oldest version that the table still serves.
constexpr std::int32_t kOldestClipRenderSuiteVersion = 1;

// Has static storage, so the address given at registration stays valid. Each entry goes through
// kSuiteEntry and is not exposed bare.
constexpr ClipRenderSuite kSuite{
    .QueryAsyncReadSupport = kSuiteEntry<QueryAsyncReadSupport>,
    .GetSupportedPixelFormatCount = kSuiteEntry<GetFormatCount<&IVideoSource::GetPixelFormats>>,
    .GetSupportedPixelFormat = kSuiteEntry<GetFormat<&IVideoSource::GetPixelFormats>>,
    .GetFrameSizeCount = kSuiteEntry<GetFrameSizeCount>,
    .GetFrameSize = kSuiteEntry<GetFrameSize>,
    .InitiateAsyncRender = kSuiteEntry<InitiateAsyncRender>,
    .CancelAsyncRender = kSuiteEntry<CancelAsyncRender>,
    .RenderFrame = kSuiteEntry<RenderClipFrame>,
    .GetClipFieldType = kSuiteEntry<GetClipFieldType>,
    .GetAlternatePixelFormatCount = kSuiteEntry<GetFormatCount<&IVideoSource::GetPassThroughPixelFormats>>,
    .GetAlternatePixelFormat = kSuiteEntry<GetFormat<&IVideoSource::GetPassThroughPixelFormats>>};

} // namespace

// One table serves the whole range of versions, so a change to an entry reaches plug-ins that ask
// for any of them.
VxError RegisterClipRenderSuite()
{
    return RegisterSuiteVersions(kClipRenderSuiteName, kOldestClipRenderSuiteVersion, kClipRenderSuiteVersion, &kSuite);
}

} // namespace Korv
