#include "Korv/RenderResult.h"
#include "KorvFoundation/Executors.h"
#include "Nilo/SharedVideoFrameCache.h"
#include "Nilo/VideoFrame.h"
#include "Prefetch/MediaNodePrefetcher.h"
#include "Prefetch/VideoSourcePrefetcher.h"
#include "Support/ManualExecutor.h"
#include "Support/Reports.h"
#include "Support/ScriptedVideoSource.h"

#include <gmock/gmock.h>

#include <barrier>
#include <thread>

namespace Korv
{
namespace
{

using namespace Testing;
using Nilo::SharedVideoFrameCache;
using testing::ElementsAre;
using testing::IsEmpty;

PrefetchRef Start(const ScriptedSourceRef& inSource, std::int64_t inFrame = 7)
{
    const PrefetchRef prefetch = CreateMediaNodePrefetcher(inSource, inSource->RequestFor(inFrame));
    EXPECT_EQ(prefetch->InitiatePrefetch(), kResultOK);
    return prefetch;
}

std::string Poll(const PrefetchRef& inPrefetch)
{
    VideoFrameRef frame;
    return Failed(inPrefetch->GetPrefetchedFrame(frame)) ? "waiting" : ReadNumbers(frame);
}

class Prefetcher : public testing::Test
{
protected:
    ManualExecutor& mExecutor = MakeManual(sVideoSourcePrefetcherQueue);
    const ScriptedSourceRef mSource = CreateScriptedSource();
};

TEST_F(Prefetcher, SeveralOfOneFrameShareOneReadAndKeepItsFrameInTheCache)
{
    PrefetchList prefetches{Start(mSource), Start(mSource)};
    EXPECT_EQ(Poll(prefetches[1]), "waiting");
    EXPECT_TRUE(prefetches[1]->ContinueWaitingForPrefetch(100));
    EXPECT_EQ(mSource->GetOpenTokenCount(), 2);

    mExecutor.RunAll();
    SharedVideoFrameCache::Clear();
    prefetches.push_back(Start(mSource));
    for (const PrefetchRef& prefetch : prefetches)
    {
        EXPECT_FALSE(prefetch->ContinueWaitingForPrefetch(100));
        EXPECT_EQ(Poll(prefetch), "7");
    }
    EXPECT_THAT(mSource->GetReads(), ElementsAre(7));
    EXPECT_EQ(mSource->GetOpenTokenCount(), 0);

    const Guid key = prefetches[0]->GetFrameID();
    prefetches.clear();
    SharedVideoFrameCache::Clear();
    EXPECT_EQ(SharedVideoFrameCache::RetrieveFromCache(key), nullptr);
}

TEST_F(Prefetcher, AFrameReadAheadHasItsPixelsMadeUnlessTheyAreLeftToItsDrawing)
{
    const ScriptedSourceRef source = CreateScriptedSource({.mLeavesPixelsUnmade = true});
    const PrefetchRef made = Start(source, 1);
    PrefetchRef left;
    {
        const PixelsAheadScope scope(PixelsAhead::LeftToDrawing);
        left = Start(source, 2);
    }
    const PrefetchRef madeAfterwards = Start(source, 3);
    mExecutor.RunAll();

    const auto isUnmade = [](const PrefetchRef& inPrefetch) {
        VideoFrameRef frame;
        EXPECT_EQ(inPrefetch->GetPrefetchedFrame(frame), kResultOK);
        return Nilo::ReadPixelsToDraw(frame).mRows != nullptr;
    };
    EXPECT_FALSE(isUnmade(made));
    EXPECT_TRUE(isUnmade(left));
    EXPECT_FALSE(isUnmade(madeAfterwards)) << "the choice ends with its scope";
    EXPECT_EQ(Poll(left), "2");
}

TEST_F(Prefetcher, OnlyTheLastToCancelStopsTheRead)
{
    const PrefetchRef staying = Start(mSource, 1);
    Start(mSource, 1)->CancelPrefetch();

    // The first one's last reference is then its read's, which goes under the registry's lock.
    PrefetchRef first = Start(mSource, 2);
    const PrefetchRef second = Start(mSource, 2);
    EXPECT_EQ(second->InitiatePrefetch(), kResultOK);
    std::exchange(first, nullptr)->CancelPrefetch();
    second->CancelPrefetch();

    Start(mSource, 3);
    mExecutor.RunAll();
    EXPECT_THAT(mSource->GetReads(), ElementsAre(1, 3)) << "a read that is started and let go of goes on";
    EXPECT_EQ(Poll(staying), "1");
    EXPECT_EQ(mSource->GetOpenTokenCount(), 0);
}

TEST_F(Prefetcher, AFailedOrCancelledReadEndsEveryWaitAndTheNextOneTriesAgain)
{
    for (const bool cancels : {false, true})
    {
        bool fails = true;
        const auto source = CreateScriptedSource({.mOnRead = [&](auto) { return fails ? kResultFail : kResultOK; }});
        const PrefetchRef first = Start(source), second = Start(source), third = Start(source);
        first->CancelPrefetch();
        if (cancels)
            CancelVideoSourcePrefetch(source, second->GetFrameID());
        mExecutor.RunAll();
        EXPECT_FALSE(second->ContinueWaitingForPrefetch(0));
        EXPECT_EQ(Poll(second), "no frame");

        fails = false;
        const PrefetchRef later = Start(source);
        EXPECT_EQ(Poll(third), "no frame");
        third->CancelPrefetch();
        EXPECT_EQ(Poll(later), "waiting");
        mExecutor.RunAll();
        EXPECT_EQ(Poll(later), "7");
    }
}

TEST_F(Prefetcher, AFrameWithoutAnIDCannotBeReadAheadAndLeavesNothingToWaitFor)
{
    for (const bool isAsyncReader : {false, true})
    {
        const auto nameless = CreateScriptedSource({.mHasFrameIDs = false, .mIsAsyncReader = isAsyncReader});
        const PrefetchRef prefetch = CreateMediaNodePrefetcher(nameless, nameless->RequestFor(7));
        EXPECT_EQ(Poll(prefetch), "no frame") << "asked before it is started, as a completion test asks";
        EXPECT_EQ(prefetch->InitiatePrefetch(), kRenderResultFail);
        mExecutor.RunAll();
        EXPECT_EQ(Poll(prefetch), "no frame");
        EXPECT_FALSE(prefetch->ContinueWaitingForPrefetch(100));
        prefetch->CancelPrefetch();
        EXPECT_THAT(nameless->GetReads(), IsEmpty());
        EXPECT_EQ(nameless->mAsyncStarts + nameless->mAsyncCancels, 0) << "nothing is started, nor cancelled";
    }

    EXPECT_EQ(CreateMediaNodePrefetcher(CreateScriptedSource({.mAcceptsStreamData = false}), {}), nullptr);
    EXPECT_FALSE(CreateMediaNodePrefetcher(mSource, {})->ContinueWaitingForPrefetch(0));
}

TEST_F(Prefetcher, AnAsyncReaderIsStartedAndCancelledOnceForAll)
{
    const auto source = CreateScriptedSource({.mAcceptsStreamData = false, .mIsAsyncReader = true});
    const PrefetchRef first = Start(source), second = Start(source);
    EXPECT_TRUE(second->ContinueWaitingForPrefetch(0.5));
    first->CancelPrefetch();
    EXPECT_EQ(source->mAsyncCancels, 0);
    second->CancelPrefetch();
    mExecutor.RunAll();
    EXPECT_EQ(source->mAsyncStarts, 1);
    EXPECT_EQ(source->mAsyncCancels, 1);
    EXPECT_THAT(source->GetReads(), IsEmpty());
}

TEST_F(Prefetcher, AnAsyncReaderThatTimesOutIsReplacedAndReportedOnce)
{
    const ReportLog log;
    const auto source = CreateScriptedSource({.mIsAsyncReader = true});
    const PrefetchList prefetches{Start(source), Start(source), Start(source, 8)};
    for (const PrefetchRef& prefetch : prefetches)
        EXPECT_TRUE(prefetch->ContinueWaitingForPrefetch(2));
    mExecutor.RunAll();
    EXPECT_EQ(Poll(prefetches[1]), "7");
    EXPECT_THAT(source->GetReads(), ElementsAre(7, 8));

    // The report is made once in a process, however often the test runs in it.
    static bool sReportedBefore = false;
    EXPECT_EQ(log.GetReports().size(), sReportedBefore ? 0u : 1u);
    sReportedBefore = true;
}

TEST_F(Prefetcher, AStartThatFailsOrThrowsLeavesNothingForOthersToWaitOn)
{
    const auto source = CreateScriptedSource({.mIsAsyncReader = true, .mAsyncStartResult = kResultOutOfMemory});
    for (int attempt = 1; attempt <= 2; ++attempt)
    {
        const PrefetchRef prefetch = CreateMediaNodePrefetcher(source, {});
        EXPECT_EQ(prefetch->InitiatePrefetch(), kResultOutOfMemory);
        EXPECT_EQ(source->mAsyncStarts, attempt);
        EXPECT_TRUE(prefetch->GetFrameID().IsNull());
        EXPECT_EQ(Poll(prefetch), "no frame");
    }

    const auto stills = sImageSourcePrefetcherQueue;
    ReplaceUntilTheTestEnds(sImageSourcePrefetcherQueue, nullptr);
    const PrefetchRef refused = CreateMediaNodePrefetcher(mSource, mSource->RequestFor(7));
    EXPECT_NE(ViolatedContract([&] { refused->InitiatePrefetch(); }), "");
    sImageSourcePrefetcherQueue = stills;
    const PrefetchRef next = Start(mSource);
    mExecutor.RunAll();
    EXPECT_EQ(Poll(next), "7");
}

TEST(Prefetchers, RacingForTheSameFramesReadEachOnceAndAllEnd)
{
    constexpr int kThreads = 4, kFrames = 300;
    // Shutdown stops the executors for good, so the test brings its own.
    ReplaceUntilTheTestEnds(sVideoSourcePrefetcherQueue, qelcore::threads::CreateThreadPoolExecutor(kThreads));
    ReplaceUntilTheTestEnds(sImageSourcePrefetcherQueue, qelcore::threads::CreateThreadPoolExecutor(1));
    const auto fails = [](std::int64_t inFrame) { return inFrame % 3 == 0; };
    const auto source = CreateScriptedSource(
        {.mOnRead = [&](std::int64_t inFrame) { return fails(inFrame) ? kResultFail : kResultOK; }});
    std::barrier together(kThreads);
    const auto run = [&] {
        for (int frame = 0; frame < kFrames; ++frame)
        {
            together.arrive_and_wait();
            const PrefetchRef prefetch = Start(source, frame);
            while (prefetch->ContinueWaitingForPrefetch(0))
                std::this_thread::yield();
            EXPECT_EQ(Poll(prefetch), fails(frame) ? "no frame" : std::to_string(frame));
        }
    };
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back(run);
    }
    ShutdownVideoSourcePrefetcher();

    const std::vector<std::int64_t> reads = source->GetReads();
    for (int frame = 0; frame < kFrames; ++frame)
        EXPECT_TRUE(fails(frame) || std::ranges::count(reads, frame) == 1) << frame;
}

} // namespace
} // namespace Korv
