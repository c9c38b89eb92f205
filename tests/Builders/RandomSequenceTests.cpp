#include "Frames/CutlistRenderer.h"
#include "Nilo/SharedVideoFrameCache.h"
#include "Support/RandomSequence.h"
#include "host/EffectComponent.h"

#include <algorithm>
#include <set>

namespace Testing
{
namespace
{

using namespace Korv;

constexpr std::int64_t kFrameCount = RandomSequence::kFrameCount;

/// VISTREL_RANDOM_SEEDS asks for more of them.
auto Seeds()
{
    const char* count = std::getenv("VISTREL_RANDOM_SEEDS");
    return testing::Range(0u, count ? static_cast<unsigned>(std::stoul(count)) : 12u);
}

class RandomSequences : public LibraryTest, public testing::WithParamInterface<std::uint32_t>
{
protected:
    testing::ScopedTrace mTrace{__FILE__, __LINE__, "seed " + std::to_string(GetParam())};
    RandomSequence mRandom{GetParam()};
    const Host::SequenceRef mSequence = mRandom.Get();

    Quor::VideoFormatRef BuildFromNothing() const
    {
        CutlistRef cutlist;
        Tavi::GetCutlistFactory()->CreateTrackGroupCutlist(mSequence, {}, cutlist);
        return Host::PlayCutlist(mSequence->GetFormat(), cutlist);
    }

    CutlistRenderParams PickParams(const Quor::VideoFormatRef& inSequence)
    {
        CutlistRenderParams params = ParamsFor(inSequence, mRandom.Pick(0, kFrameCount - 1));
        const int divisor = mRandom.PickOf({1, 1, 2});
        params.mWidth /= divisor;
        params.mHeight /= divisor;
        params.mScaleX = params.mScaleY = 1.0 / divisor;
        params.mRenderQuality = params.mAlternateRenderQuality =
            mRandom.PickOf({kRenderQuality_Low, kRenderQuality_High, kRenderQuality_Max});
        params.mFieldNumber =
            mRandom.PickOf({kFieldNumber_WholeFrame, kFieldNumber_WholeFrame, kFieldNumber_First, kFieldNumber_Second});
        params.mPixelFormat =
            mRandom.PickOf({kPixelFormat_BGRA_4444_8u, kPixelFormat_BGRA_4444_8u, kPixelFormat_BGRA_4444_32f});
        params.mSegmentMode = mRandom.OneIn(2);
        return params;
    }
};

/// Over black, since a colour that is all but transparent may round to any other.
testing::AssertionResult LookAlike(const VideoFrameRef& inFrame, const VideoFrameRef& inExpected, int inTolerance)
{
    if (!inFrame || !inExpected || inFrame->GetBounds() != inExpected->GetBounds())
        return testing::AssertionFailure() << "a frame is missing or of another size";
    const auto weighted = [](const VideoFrameRef& inPicture) {
        return [inPicture](int inX, int inY) {
            const auto [red, green, blue, alpha] = ColorAt(inPicture, inX, inY);
            return Color{red * alpha / 255, green * alpha / 255, blue * alpha / 255, alpha};
        };
    };
    const Rect bounds = inFrame->GetBounds();
    return Shows(MakeFrame(bounds.Width(), bounds.Height(), weighted(inFrame)), weighted(inExpected), inTolerance);
}

TEST_P(RandomSequences, ARebuildShowsWhatABuildFromNothingDoes)
{
    for (int round = 0; round < 6; ++round)
    {
        std::map<std::int64_t, Guid> before;
        for (std::int64_t frame = 0; frame < kFrameCount; ++frame)
            if (const NodeRef node = NodeAt(mSequence, frame);
                !node || node->GetNodeFlags().Has(kNodeFlag_SelfContained))
                before[frame] = HashAt(mSequence, frame);

        const RandomSequence::Edit edit = mRandom.EditAtRandom();
        const Quor::VideoFormatRef fresh = BuildFromNothing();
        for (std::int64_t frame = 0; frame < kFrameCount; ++frame)
        {
            SCOPED_TRACE("edit " + std::to_string(round) + ", frame " + std::to_string(frame));
            ASSERT_TRUE(LookAlike(RenderAt(mSequence, frame), RenderAt(fresh, frame), 0));
            ASSERT_EQ(HashAt(mSequence, frame), HashAt(fresh, frame));
            if (!edit.mIsWide && !edit.mRange.Contains(Frames(frame)) && before.contains(frame))
            {
                ASSERT_EQ(HashAt(mSequence, frame), before[frame]);
            }
        }
    }
}

TEST_P(RandomSequences, ASharedCacheShowsWhatAnEmptyOneDoes)
{
    // The cutlists are kept, so that every frame can be rendered again once the cache has been emptied.
    std::vector<std::pair<CutlistRenderParams, VideoFrameRef>> renders;
    for (int round = 0; round < 6; ++round)
    {
        const Quor::VideoFormatRef views[] = {
            Host::PlayCutlist(mSequence->GetFormat(), mSequence->GetCutlist({}, true)),
            Host::PlayCutlist(mSequence->GetFormat(), mSequence->GetCutlistWithPreviews({}, true)),
            mSequence->CreateMulticamMonitor(mRandom.Pick(1, 4), {{Frames(5), 1}}, mRandom.OneIn(2))};
        for (int i = 0; i < 60; ++i)
        {
            CutlistRenderParams params = PickParams(views[mRandom.PickOf({0, 0, 1, 2})]);
            params.mCacheFlags = kCacheFlags_All;
            renders.emplace_back(params, RenderWith(params));
        }
        mRandom.EditAtRandom();
    }

    for (auto& [params, frame] : renders)
    {
        Nilo::SharedVideoFrameCache::Clear();
        params.mCacheFlags = kCacheFlags_None;
        ASSERT_TRUE(LookAlike(frame, RenderWith(params), 2))
            << "at " << params.mFrameTime.Earlier().GetSeconds() << " s, width " << params.mWidth << ", quality "
            << params.mRenderQuality << ", field " << params.mFieldNumber;
    }
}

/// As a render in segment mode, with the final previews of the nested sequences, but none of the sequence's own: a
/// preview stands for the render of the whole stack only.
VideoFrameRef RenderUnderOwnPreviews(const CutlistRenderParams& inParams)
{
    ProducerRef producer;
    FrameTime time;
    ThrowIfFailed(GetCutlistProducerAtTime(inParams.mCutlistProvider->GetCutlist({}, true), inParams, producer, time));
    return RenderProducerFrame(producer, inParams, time, {}, false);
}

/// The tracks up to the highest that a clip above it, on a track that shows, mattes with at that time.
std::set<Host::TrackID> FindMattesUsedFromAbove(const Host::SequenceRef& inSequence, Host::TrackID inHighest,
                                                TickTime inTime)
{
    std::set<Host::TrackID> mattes;
    const auto trackCount = static_cast<Host::TrackID>(inSequence->GetTracks().size());
    for (Host::TrackID track = inHighest + 1; track <= trackCount; ++track)
        for (const Host::ClipItemRef& clip : inSequence->GetTrack(track)->GetClips())
            if (!inSequence->GetTrack(track)->IsHidden() && !clip->IsDisabled() &&
                clip->GetEffectiveRange().Contains(inTime))
                for (const Host::Effect& effect : clip->GetSettings().mEffects)
                    if (const auto matte = Host::FindLayerTrack(effect); matte && *matte <= inHighest)
                        mattes.insert(*matte);
    return mattes;
}

/// Keeps tracks out of sight for as long as it lives: hidden, or shown with their clips at that time drawn fully
/// transparent, as layers that show nothing.
class OutOfSight
{
public:
    enum class Way
    {
        Hidden,
        AsClearLayers
    };

    OutOfSight(const Host::SequenceRef& inSequence, const std::set<Host::TrackID>& inTracks, TickTime inTime, Way inWay)
        : mSequence(inSequence)
    {
        for (const Host::TrackID track : inTracks)
        {
            mWasHidden.emplace_back(track, mSequence->GetTrack(track)->IsHidden());
            mSequence->SetTrackHidden(track, inWay == Way::Hidden);
            if (inWay == Way::AsClearLayers)
                for (const Host::ClipItemRef& clip : mSequence->GetTrack(track)->GetClips())
                    if (clip->GetEffectiveRange().Contains(inTime))
                        MakeClear(clip);
        }
    }

    ~OutOfSight()
    {
        for (const auto& [clip, settings] : mWas)
            mSequence->EditClip(clip, [&](Host::Clip& ioClip) { ioClip = settings; });
        for (const auto& [track, hidden] : mWasHidden)
            mSequence->SetTrackHidden(track, hidden);
    }

    OutOfSight(const OutOfSight&) = delete;
    OutOfSight& operator=(const OutOfSight&) = delete;

private:
    void MakeClear(const Host::ClipItemRef& inClip)
    {
        mWas.emplace_back(inClip->GetID(), inClip->GetSettings());
        mSequence->EditClip(inClip->GetID(), [](Host::Clip& ioClip) {
            ioClip.mIsAdjustmentLayer = false;
            ioClip.mOpacity = Host::Opacity{0};
        });
    }

    const Host::SequenceRef mSequence;
    std::vector<std::pair<Host::TrackID, bool>> mWasHidden;
    std::vector<std::pair<Host::ClipID, Host::Clip>> mWas;
};

/// In segment mode the sequence's previews are laid over it, which a render that a render tag restricts must not show.
/// A matte track below the tag, of a clip above it, stays in the stack unseen. Once that clip's track is hidden, the
/// matte track shows instead, unless the tag took the tracks below a covering layer in that layer's place, where it
/// shows under the tag as well. Unseen, it draws nothing, but a layer that acts on what is below it, such as an
/// adjustment layer, may then find something to act on, and the layers above are drawn over that.
TEST_P(RandomSequences, ARenderTagShowsWhatHidingTheTracksAboveItDoes)
{
    const auto trackCount = static_cast<Host::TrackID>(mSequence->GetTracks().size());
    for (const bool segmentMode : {false, true})
        for (Host::TrackID highest = 1; highest <= trackCount; ++highest)
        {
            CutlistRenderParams params = PickParams(mSequence);
            params.mSegmentMode = segmentMode;
            SCOPED_TRACE(segmentMode ? "in segment mode, with previews" : "without previews");
            const auto renderAt = [&](std::int64_t inFrame, std::uint64_t inRenderTag) {
                params.mFrameTime = MakeFrameTime({inFrame, params.mFrameRate}, params.mFrameRate, params.mFieldType);
                params.mRenderTag = inRenderTag;
                return inRenderTag == kRenderTag_None ? RenderUnderOwnPreviews(params) : RenderWith(params);
            };
            std::vector<VideoFrameRef> tagged;
            std::vector<std::set<Host::TrackID>> unseenMattes;
            for (std::int64_t frame = 0; frame < kFrameCount; ++frame)
            {
                tagged.push_back(renderAt(frame, highest - 1));
                unseenMattes.push_back(FindMattesUsedFromAbove(mSequence, highest, Frames(frame)));
            }

            std::map<Host::TrackID, bool> wasHidden;
            for (Host::TrackID track = highest + 1; track <= trackCount; ++track)
            {
                wasHidden[track] = mSequence->GetTrack(track)->IsHidden();
                mSequence->SetTrackHidden(track, true);
            }
            for (std::int64_t frame = 0; frame < kFrameCount; ++frame)
            {
                SCOPED_TRACE("tracks up to " + std::to_string(highest) + ", frame " + std::to_string(frame));
                testing::AssertionResult alike = LookAlike(tagged[frame], renderAt(frame, kRenderTag_None), 0);
                for (const auto way : {OutOfSight::Way::Hidden, OutOfSight::Way::AsClearLayers})
                    if (!alike && !unseenMattes[frame].empty())
                    {
                        const OutOfSight mattes(mSequence, unseenMattes[frame], Frames(frame), way);
                        alike = LookAlike(tagged[frame], renderAt(frame, kRenderTag_None), 0)
                                << " with the mattes that clips above use shown, hidden or drawn clear";
                    }
                ASSERT_TRUE(alike);
            }
            for (const auto& [track, hidden] : wasHidden)
                mSequence->SetTrackHidden(track, hidden);
        }
}

INSTANTIATE_TEST_SUITE_P(Seed, RandomSequences, Seeds());

} // namespace
} // namespace Testing
