/*
 * Queues reads on scripted video sources and checks how each one ends: served, cancelled, failed,
 * refused or dropped. Manual executors take the place of the prefetch executors, so a queued read
 * happens only when a test calls RunAll. Results are gathered in mResults in the order of
 * completion, while GetReads tells which frames the source was really asked for. Comparing the two
 * lists shows both the order of service and that no request completes twice.
 */
#include "Korv/RenderResult.h"
#include "KorvFoundation/Executors.h"
#include "Nilo/SharedVideoFrameCache.h"
#include "Prefetch/VideoSourcePrefetcher.h"
#include "Support/ManualExecutor.h"
#include "Support/Reports.h"
#include "Support/ScriptedVideoSource.h"

#include <gmock/gmock.h>

namespace Korv
{
namespace
{

using namespace Testing;
using Nilo::SharedVideoFrameCache;
using testing::ElementsAre;
using testing::IsEmpty;

class QueuedReads : public testing::Test
{
protected:
    // The callback writes to this fixture, so a queued read has to complete or be dropped before
    // the test object goes away.
    void Queue(const ScriptedSourceRef& inSource, std::int64_t inFrame, const Guid& inKey = {})
    {
        QueueVideoSourcePrefetch(inSource, inSource->RequestFor(inFrame), inKey,
                                 [this](Result inResult) { mResults.push_back(inResult); });
    }

    std::vector<Result> mResults;
    const Guid mKey = Guid::CreateUnique();
};

TEST_F(QueuedReads, AreServedEarliestFirstIntoTheCacheAndStillsOnTheirOwnExecutor)
{
    ManualExecutor& videos = MakeManual(sVideoSourcePrefetcherQueue);
    ManualExecutor& stills = MakeManual(sImageSourcePrefetcherQueue);
    const auto video = CreateScriptedSource({.mHasFrameIDs = false});
    const auto still = CreateScriptedSource({.mIsStill = true});
    Queue(video, 5, mKey);
    Queue(still, 0);
    Queue(video, 1);
    Queue(video, 3);
    videos.RunAll();
    // Queued as 5, 1, 3 but read as 1, 3, 5, so the order comes from the frame time and not from
    // arrival.
    EXPECT_THAT(video->GetReads(), ElementsAre(1, 3, 5));
    EXPECT_THAT(mResults, ElementsAre(kResultOK, kResultOK, kResultOK));
    // Only frame 5 was queued with a key. The reads of 1 and 3 had the default Guid, and nothing
    // may be stored under that.
    EXPECT_EQ(ReadNumbers(SharedVideoFrameCache::RetrieveFromCache(mKey)), "5");
    EXPECT_EQ(SharedVideoFrameCache::RetrieveFromCache(Guid()), nullptr);

    EXPECT_THAT(still->GetReads(), IsEmpty());
    stills.RunAll();
    EXPECT_THAT(still->GetReads(), ElementsAre(0));
}

TEST_F(QueuedReads, ACancelCompletesOnlyTheReadWithItsKey)
{
    ManualExecutor& executor = MakeManual(sVideoSourcePrefetcherQueue);
    const auto source = CreateScriptedSource();
    Queue(source, 1);
    Queue(source, 2, mKey);
    // Frame 1 has the default key, yet cancelling with Guid() must not match it. The unknown key
    // matches nothing, the first mKey completes frame 2, and the second finds it gone, so four
    // calls give one result.
    for (const Guid& key : {Guid(), Guid::CreateUnique(), mKey, mKey})
        CancelVideoSourcePrefetch(source, key);
    CancelVideoSourcePrefetch(nullptr, mKey);
    EXPECT_THAT(mResults, ElementsAre(kRenderResultCancelled));
    executor.RunAll();
    EXPECT_THAT(source->GetReads(), ElementsAre(1));
    EXPECT_THAT(mResults, ElementsAre(kRenderResultCancelled, kResultOK));
}

TEST_F(QueuedReads, AReadThatFailsThrowsOrGivesNoFrameCompletesOnceWithAFailure)
{
    ManualExecutor& executor = MakeManual(sVideoSourcePrefetcherQueue);
    // A returned code passes through unchanged, std::bad_alloc and other exceptions each map to a
    // code of their own, and a read that succeeds without a frame still counts as a failure.
    const std::pair<SourceScript, Result> cases[] = {
        {{.mOnRead = [](auto) { return Quor::kSourceResult_MediaPending; }}, Quor::kSourceResult_MediaPending},
        {{.mOnRead = [](auto) -> Result { throw std::bad_alloc(); }}, kRenderResultOutOfMemory},
        {{.mOnRead = [](auto) -> Result { throw 1; }}, kRenderResultRenderFailed},
        {{.mGivesFrames = false}, kRenderResultFail}};
    for (const auto& [script, result] : cases)
    {
        Queue(CreateScriptedSource(script), 1, mKey);
        executor.RunAll();
        // Emptying mResults here lets each case prove that it completed exactly once.
        EXPECT_THAT(std::exchange(mResults, {}), ElementsAre(result));
        EXPECT_EQ(SharedVideoFrameCache::RetrieveFromCache(mKey), nullptr);
    }
}

TEST_F(QueuedReads, ANullSourceOrAMissingExecutorIsRefusedBeforeAnythingIsKept)
{
    const auto witness = std::make_shared<int>();
    EXPECT_THROW(QueueVideoSourcePrefetch(nullptr, {}, mKey, [witness](Result) {}), OLT::NullInterfaceException);
    // A count of one means that the refused call kept no copy of the callback.
    EXPECT_EQ(witness.use_count(), 1);

    // The source is not a still, yet the missing still executor is enough to break the contract:
    // both are checked together.
    ReplaceUntilTheTestEnds(sImageSourcePrefetcherQueue, nullptr);
    EXPECT_EQ(ViolatedContract([&] { Queue(CreateScriptedSource(), 1); }),
              "sVideoSourcePrefetcherQueue != NULL && sImageSourcePrefetcherQueue != NULL");
}

TEST_F(QueuedReads, ShutdownDropsWhatIsQueuedAndLaterReadsAreCancelled)
{
    ManualExecutor& executor = MakeManual(sVideoSourcePrefetcherQueue);
    const auto source = CreateScriptedSource();
    Queue(source, 1);
    ShutdownVideoSourcePrefetcher();
    executor.RunAll();
    // A read dropped by the shutdown gets no completion at all, not even a cancellation.
    EXPECT_THAT(mResults, IsEmpty());
    EXPECT_THAT(source->GetReads(), IsEmpty());

    Queue(CreateScriptedSource({.mIsStill = true}), 0);
    EXPECT_THAT(mResults, ElementsAre(kRenderResultCancelled));
}

} // namespace
} // namespace Korv
