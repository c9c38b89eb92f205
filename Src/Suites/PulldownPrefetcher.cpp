/*
 * Picks how a clip's frame at a given time is read ahead. A time that maps to one source frame
 * gets a plain media prefetcher, while a film frame split over two video frames gets a component
 * that drives two of them and merges what they bring. The merge runs inside the poll that first
 * finds both halves there, and its result is kept for later polls until a cancel clears it.
 */
#include "Frames/FrameFields.h"
#include "Graph/IdentityHash.h"
#include "OLT/Component.h"
#include "Prefetch/MediaNodePrefetcher.h"
#include "Suites/SuiteClip.h"

namespace Korv
{
namespace
{

/// The film frame that starts in the second field of one video frame and ends in the first field of the next.
VideoFrameRef MergeFields(const VideoFrameRef& inEarlier, const VideoFrameRef& inLater)
{
    // The later frame alone sets size and pixel aspect ratio. Source and output sizes are equal,
    // so nothing is scaled.
    const auto width = static_cast<std::uint32_t>(inLater->GetBounds().Width());
    const auto height = static_cast<std::uint32_t>(inLater->GetBounds().Height());
    const CutlistRenderParams params{.mWidth = width,
                                     .mHeight = height,
                                     .mPixelAspectRatio = inLater->GetPixelAspectRatio(),
                                     .mPixelFormat = kPixelFormat_Any,
                                     .mScaleX = 1,
                                     .mScaleY = 1,
                                     .mRenderQuality = kRenderQuality_High,
                                     .mSourceWidth = width,
                                     .mSourceHeight = height,
                                     .mSourcePixelAspectRatio = inLater->GetPixelAspectRatio()};

    const VideoFrameRef merged = MergeSplitFilmFrame(inEarlier, inLater, params);
    if (merged)
        merged->MarkShared();
    return merged;
}

/// Reads two source frames side by side and delivers one. The queue calls it from one stage at a time.
class PulldownPrefetcher final : public OLT::Component<PulldownPrefetcher, IRenderableNodePrefetch>
{
public:
    PulldownPrefetcher(PrefetchRef inEarlier, PrefetchRef inLater)
        : mEarlier(std::move(inEarlier)), mLater(std::move(inLater))
    {
    }

    Result InitiatePrefetch() override
    {
        mEarlier->InitiatePrefetch();
        mLater->InitiatePrefetch();
        return kResultOK;
    }

    /// Like each half: under way until both have arrived, and then without a frame when either has none.
    Result GetPrefetchedFrame(VideoFrameRef& outFrame) override
    {
        VideoFrameRef earlier, later;
        // If the earlier half is still under way, the later one is not asked in this poll. Once
        // both have succeeded, mArrived ends the polling, so the merge is tried only once even if
        // it yields nothing.
        if (!mArrived && Succeeded(mEarlier->GetPrefetchedFrame(earlier)) &&
            Succeeded(mLater->GetPrefetchedFrame(later)))
        {
            mArrived = true;
            if (earlier && later)
                mMerged = MergeFields(earlier, later);
        }
        outFrame = mMerged;
        // Failure here means "not yet". Success with a null frame means that the wait is over and
        // there is no picture.
        return mArrived ? kResultOK : kResultFail;
    }

    Result CancelPrefetch() override
    {
        mEarlier->CancelPrefetch();
        mLater->CancelPrefetch();
        // Without this reset, a prefetch started after a cancel would hand out the old frame at
        // once.
        mMerged.Reset();
        mArrived = false;
        return kResultOK;
    }

    Guid GetFrameID() const override
    {
        return IdentityHash("PulldownPrefetcher").Mix(mEarlier->GetFrameID(), mLater->GetFrameID()).ToGuid();
    }

    bool ContinueWaitingForPrefetch(double inSecondsWaited) override
    {
        return mEarlier->ContinueWaitingForPrefetch(inSecondsWaited) ||
               mLater->ContinueWaitingForPrefetch(inSecondsWaited);
    }

private:
    const PrefetchRef mEarlier;
    const PrefetchRef mLater;
    // Kept apart from mMerged, because a null frame is also a valid final result.
    bool mArrived = false;
    VideoFrameRef mMerged;
};

} // namespace

PrefetchRef MakeClipFramePrefetcher(const SuiteClip& inClip, const Quor::SourceFrameFormat& inFormat, TickTime inTime)
{
    const auto prefetcherAt = [&](TickTime inSourceTime) {
        return CreateMediaNodePrefetcher(inClip.GetVideoSource(), inClip.MakeRequest(inSourceTime, inFormat));
    };
    const PulldownSourceTimes times = inClip.MapPulldownSourceTimes(inTime);
    const PrefetchRef later = prefetcherAt(times.mTime);
    if (!times.mPreviousTime)
        return later;
    return OLT::Create<PulldownPrefetcher>(prefetcherAt(*times.mPreviousTime), later);
}

} // namespace Korv
