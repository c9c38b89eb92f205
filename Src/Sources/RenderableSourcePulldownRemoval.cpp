/*
 * Rebuilds film frames from video in which some of them are spread over two video frames.
 * FindVideoFrames works out which video frame a film time needs and whether the one before it is
 * needed too. Prefetch and Render both go through it, so they ask for the same frames. A whole
 * film frame is passed on as the input rendered it; a split one is merged by one of two helpers,
 * chosen by pixel format.
 */
#include "Frames/FrameFields.h"
#include "Nilo/VideoFrameManipulators.h"
#include "Sources/WrappingSource.h"
#include "qelmediatypes/Pulldown.h"

#include <optional>

namespace Korv
{
namespace
{

constexpr Guid kRenderableSourcePulldownRemovalClassID{"C3723E4D-E7AB-4AFD-87F5-32EC0C510BB8"};

VideoFrameRef MergeIntoWorkingFrame(const VideoFrameRef& inCurrent, const VideoFrameRef& inPrevious,
                                    const CutlistRenderParams& inParams)
{
    return MergeSplitFilmFrame(inPrevious, inCurrent, ParamsForFrameSize(inParams, inCurrent));
}

// Returns null when the previous frame is absent or the merge fails, and does not throw.
VideoFrameRef MergeInPlace(const VideoFrameRef& inCurrent, const VideoFrameRef& inPrevious, RenderQuality inQuality)
{
    if (!inPrevious)
        return nullptr;
    // The merge writes into the current frame, so a writeable one is needed first.
    const VideoFrameRef film = Nilo::MakeWriteableVideoFrame(inCurrent, inQuality);
    return Failed(Nilo::VideoFrameManipulators::MergePulldownFrames(film, inPrevious)) ? nullptr : film;
}

/// Recovers the progressive film frames of video with 3:2 pulldown.
class RenderableSourcePulldownRemoval final : public OLT::Component<RenderableSourcePulldownRemoval, WrappingSource>
{
public:
    static constexpr Guid kClassID = kRenderableSourcePulldownRemovalClassID;

    RenderableSourcePulldownRemoval(const RenderableSourceRef& inInput, PulldownCadence inCadence)
        : Component(inInput), mCadence(inCadence)
    {
    }

    // Four film frames fill five video frames, so 29.97 video gives about 23.98 film frames a
    // second.
    void GetFrameRate(FrameRate& outRate) override { outRate = GetPulldownFilmRate(FrameRateOf(*mInput)); }
    void GetSampleRate(FrameRate& outRate) override { GetFrameRate(outRate); }

    void MapFrameTime(const FrameTime& inTime, const CutlistRenderParams&, FrameTime& outTime) override
    {
        // Film frames are progressive, so the sample grid is simply the film frame grid.
        outTime = FrameTime::Progressive(inTime.Earlier().AlignToFrame(FrameRateOf(*this)));
    }

    void Prefetch(const FrameTime& inTime, const CutlistRenderParams& inParams, PrefetchList& ioPrefetches) override
    {
        const VideoFrames frames = FindVideoFrames(inTime, inParams);
        mInput->Prefetch(frames.mCurrent, inParams, ioPrefetches);
        if (frames.mPrevious)
            mInput->Prefetch(*frames.mPrevious, inParams, ioPrefetches);
    }

private:
    struct VideoFrames
    {
        FrameTime mCurrent;
        std::optional<FrameTime> mPrevious; ///< Only for a film frame that is split.
    };

    VideoFrameRef Render(const FrameTime& inTime, const CutlistRenderParams& inParams) override
    {
        const VideoFrames frames = FindVideoFrames(inTime, inParams);
        const VideoFrameRef current = RenderInput(frames.mCurrent, inParams);
        if (!frames.mPrevious)
            return current;
        const VideoFrameRef previous = RenderInput(*frames.mPrevious, inParams);
        // Some pixel formats cannot be merged field by field in place and take the route through a
        // working frame.
        if (FormatNeedsFieldCopy(current->GetPixelFormat()))
            return MergeIntoWorkingFrame(current, previous, inParams);
        return MergeInPlace(current, previous, inParams.mRenderQuality);
    }

    VideoFrames FindVideoFrames(const FrameTime& inTime, const CutlistRenderParams& inParams) const
    {
        const FrameRate videoRate = FrameRateOf(*mInput);
        bool isSplit = false;
        // Takes the film time to the video frame that completes the film frame. In video frames
        // AA, BB, BC, CD, DD, film frame C is split: CD is the current frame and BC the previous
        // one.
        const TickTime time = MapPulldownFrameTo2997Frame(inTime.mLower, videoRate, mCadence, isSplit);
        VideoFrames frames{MapThroughInput(time, inParams), std::nullopt};
        // The step back is one frame at the video rate, since the film rate would skip too far.
        if (isSplit)
            frames.mPrevious = MapThroughInput(time.AddFrames(-1, videoRate), inParams);
        return frames;
    }

    const PulldownCadence mCadence;
};

} // namespace

RenderableSourceRef RemovePulldownFromSource(const RenderableSourceRef& inSource, PulldownCadence inCadence)
{
    return OLT::Create<RenderableSourcePulldownRemoval>(inSource, inCadence);
}

} // namespace Korv
