#include "Nilo/SharedVideoFrameCache.h"
#include "Support/RandomSequence.h"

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

TEST_P(RandomSequences, ARenderTagShowsWhatHidingTheTracksAboveItDoes)
{
    const auto trackCount = static_cast<Host::TrackID>(mSequence->GetTracks().size());
    for (Host::TrackID highest = 1; highest <= trackCount; ++highest)
    {
        CutlistRenderParams params = PickParams(mSequence);
        params.mSegmentMode = false;
        const auto renderFrame = [&](std::int64_t inFrame, std::uint64_t inRenderTag) {
            params.mFrameTime = MakeFrameTime({inFrame, params.mFrameRate}, params.mFrameRate, params.mFieldType);
            params.mRenderTag = inRenderTag;
            return RenderWith(params);
        };
        std::vector<VideoFrameRef> tagged;
        for (std::int64_t frame = 0; frame < kFrameCount; ++frame)
            tagged.push_back(renderFrame(frame, highest - 1));

        std::map<Host::TrackID, bool> wasHidden;
        for (Host::TrackID track = highest + 1; track <= trackCount; ++track)
        {
            wasHidden[track] = mSequence->GetTrack(track)->IsHidden();
            mSequence->SetTrackHidden(track, true);
        }
        for (std::int64_t frame = 0; frame < kFrameCount; ++frame)
        {
            SCOPED_TRACE("tracks up to " + std::to_string(highest) + ", frame " + std::to_string(frame));
            ASSERT_TRUE(LookAlike(tagged[frame], renderFrame(frame, kRenderTag_None), 0));
        }
        for (const auto& [track, hidden] : wasHidden)
            mSequence->SetTrackHidden(track, hidden);
    }
}

INSTANTIATE_TEST_SUITE_P(Seed, RandomSequences, Seeds());

} // namespace
} // namespace Testing
