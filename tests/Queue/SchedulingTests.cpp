/*
 * Steps the render queue by hand and checks the order in which requests are started, merged,
 * answered, cancelled, cached or handed to an accelerated renderer. Add puts a request in,
 * SettleQueue lets the queue take it up, and its render waits in mNormal or mLow until a test runs
 * it. A script that runs mNormal from inside a render starts further renders while the first is
 * unfinished, so overlapping work can be tested in a fixed order. Answers are logged as the
 * request ID followed by the outcome, and the ID equals the frame number unless a test sets
 * another.
 */
#include "QueueFixture.h"

#include "Accelerated/AcceleratedRendererModuleFactory.h"
#include "Queue/MemoryBudget.h"
#include "Support/Reports.h"
#include "Support/ScriptedRendererPlugin.h"

namespace Testing
{
namespace
{

using namespace std::chrono_literals;
using Nilo::SharedVideoFrameCache;

using Scheduling = SteppedQueueFixture;

TEST_F(Scheduling, RendersByPriorityThenArrivalAndPrefetchesOnlyFromNormalUp)
{
    std::vector<int> prefetched;
    UseScript({.mOnPrefetch = [&](int inFrame, PrefetchList&) { prefetched.push_back(inFrame); }});
    Add(1, 0);
    Add(2, 899);
    SettleQueue();
    Add(3, 900);
    // The top bit is set, so this priority sorts highest only if it is compared as unsigned.
    Add(4, 0x80000000);
    Add(5, 900);
    SettleQueue();

    // The low requests came first but hold back while normal ones wait; later they run 2 before 1,
    // by priority.
    mLow.RunAll();
    EXPECT_THAT(mAnswers->Take(), IsEmpty());
    mNormal.RunAll();
    EXPECT_THAT(mAnswers->Take(), ElementsAre("4 frame 4", "3 frame 3", "5 frame 5"));
    mLow.RunAll();
    EXPECT_THAT(mAnswers->Take(), ElementsAre("2 frame 2", "1 frame 1"));
    EXPECT_THAT(prefetched, UnorderedElementsAre(3, 4, 5));
}

TEST_F(Scheduling, StartsWhatFitsTheBudgetAndLetsNothingOvertake)
{
    std::vector<int> freeAtStart;
    UseScript({.mOnRender = [&](int, const auto&) {
        // A render's own units are already taken when it is called: of 50, the first leaves 44 and
        // the eighth 2.
        freeAtStart.push_back(GetFreeMemoryUnits());
        // Starts the next renders inside this one, up to what still fits. When the eighth ends,
        // its 6 units let the ninth start, 2 + 6 - 6 = 2, and the small one then leaves 1.
        mNormal.RunAll();
        return kResultOK;
    }});
    for (int frame = 1; frame <= 9; ++frame)
    {
        RenderRequestSettings settings = mSequence->SettingsFor(frame);
        settings.mOutputRect = Rect::OfSize(1920, 1080);
        Add(settings);
    }
    Add(10);
    RunWorkers();

    // The small one would fit beside the first eight, but starts only after the ninth.
    EXPECT_THAT(freeAtStart, ElementsAre(44, 38, 32, 26, 20, 14, 8, 2, 2, 1));
    EXPECT_EQ(mAnswers->Take().size(), 10u);
    EXPECT_EQ(GetFreeMemoryUnits(), kRenderMemoryBudgetUnits);
}

TEST_F(Scheduling, RequestsWhoseCostsFillTheBudgetExactlyAllRunAtOnce)
{
    // Output sizes that cost one unit, six, and the most that one request can cost.
    const Rect small = Rect::OfSize(720, 576);
    const Rect full = Rect::OfSize(1920, 1080);
    const Rect huge = Rect::OfSize(7680, 4320);
    // Half of 50 is 25, so the fills are 25 + 25, 8 x 6 + 2 x 1 and 25 + 4 x 6 + 1, and each comes
    // to 50.
    constexpr int kHalfBudget = kRenderMemoryBudgetUnits / 2;
    const std::vector<std::vector<std::pair<Rect, int>>> fills{
        {{huge, kHalfBudget}, {huge, kHalfBudget}},
        {{full, 6},
         {full, 6},
         {full, 6},
         {full, 6},
         {full, 6},
         {full, 6},
         {full, 6},
         {full, 6},
         {small, 1},
         {small, 1}},
        {{huge, kHalfBudget}, {full, 6}, {full, 6}, {full, 6}, {full, 6}, {small, 1}},
    };
    for (const auto& fill : fills)
    {
        SCOPED_TRACE(fill.size());
        std::vector<int> freeAtStart;
        int running = 0;
        int mostRunning = 0;
        UseScript({.mOnRender = [&](int, const auto&) {
            freeAtStart.push_back(GetFreeMemoryUnits());
            mostRunning = std::max(mostRunning, ++running);
            mNormal.RunAll();
            --running;
            return kResultOK;
        }});
        std::vector<int> expected;
        int free = kRenderMemoryBudgetUnits;
        for (int frame = 0; frame < static_cast<int>(fill.size()); ++frame)
        {
            RenderRequestSettings settings = mSequence->SettingsFor(frame + 1);
            settings.mOutputRect = fill[frame].first;
            Add(settings);
            expected.push_back(free -= fill[frame].second);
        }
        // Checks the table itself: a fill that missed the budget would prove nothing.
        ASSERT_EQ(free, 0);
        RunWorkers();

        EXPECT_EQ(freeAtStart, expected);
        EXPECT_EQ(mostRunning, static_cast<int>(fill.size()));
        EXPECT_EQ(mAnswers->Take().size(), fill.size());
        EXPECT_EQ(GetFreeMemoryUnits(), kRenderMemoryBudgetUnits);
    }
}

TEST_F(Scheduling, RendersDuplicatesOnceAndAnswersEachEvenWithTheSameID)
{
    int renders = 0;
    UseScript({.mOnRender = [&](int inFrame, const auto&) {
        ++renders;
        mNormal.RunAll();
        // All three requests for frame 7 hold a single unit, since only one of them renders.
        EXPECT_EQ(GetFreeMemoryUnits(), kRenderMemoryBudgetUnits - 1);
        // Too late to matter: a request already waiting on a running render still gets its frame.
        mQueue->CancelOne(3);
        return inFrame == 7 ? kResultOK : throw RenderRequestException(kRenderResultFail);
    }});
    mAnswers->mOnAnswer = [](std::uint32_t, const VideoFrameRef& inFrame) {
        EXPECT_TRUE(!inFrame || inFrame->IsShared());
    };
    for (const std::uint32_t id : {1, 1, 3})
        Add(7, kRenderPriorityNormal, id);
    RunWorkers();
    EXPECT_THAT(mAnswers->Take(), ElementsAre("1 frame 7", "1 frame 7", "3 frame 7"));

    Add(8, kRenderPriorityNormal, 4);
    Add(8, kRenderPriorityNormal, 5);
    RunWorkers();
    EXPECT_THAT(mAnswers->Take(), ElementsAre("4 error A00F0001", "5 error A00F0001"));
    EXPECT_EQ(renders, 2);
}

TEST_F(Scheduling, AnswersDuplicatesHighestPriorityFirstWhateverTheOrderTheyCameIn)
{
    bool isFirst = true;
    // std::exchange makes the script act on its first call only. The requests are parked as 905,
    // 940, 920 but answered as 940, 920, 905, after the one that rendered.
    UseScript({.mOnRender = [&](int, const auto&) {
        // Each is parked behind the frame in flight before the next arrives.
        if (std::exchange(isFirst, false))
            for (const auto& [id, priority] : {std::pair(2u, 905u), {3u, 940u}, {4u, 920u}})
            {
                Add(7, priority, id);
                RunWorkers();
            }
        return kResultOK;
    }});
    Add(7, 950, 1);
    RunWorkers();
    EXPECT_THAT(mAnswers->Take(), ElementsAre("1 frame 7", "3 frame 7", "4 frame 7", "2 frame 7"));
}

TEST_F(Scheduling, ADirectRenderLeavesTheSameFrameInFlightAlone)
{
    bool isOuter = true;
    UseScript({.mOnRender = [&](int, const auto&) {
        if (std::exchange(isOuter, false))
        {
            mNormal.RunAll();
            RenderFrameRequest direct(mSequence->SettingsFor(7));
            // The direct render comes from inside the render of the same frame, so waiting for
            // that one to end would never return. It renders the frame itself, and request 2,
            // parked above, stays unanswered.
            EXPECT_EQ(mQueue->Render(direct), kRenderResultSuccess);
            EXPECT_EQ(ReadNumbers(direct.GetResultFrame()), "7");
            EXPECT_THAT(mAnswers->Take(), IsEmpty());
        }
        return kResultOK;
    }});
    Add(7, kRenderPriorityNormal, 1);
    Add(7, kRenderPriorityNormal, 2);
    RunWorkers();
    EXPECT_THAT(mAnswers->Take(), ElementsAre("1 frame 7", "2 frame 7"));
}

TEST_F(Scheduling, AClientThatThrowsCostsNobodyAnAnswer)
{
    const ReportLog reports;
    UseScript({.mOnRender = [&](int, const auto&) { return mNormal.RunAll(), kResultOK; }});
    mAnswers->mOnAnswer = [](auto&&...) { throw std::runtime_error("client"); };

    RenderRequestSettings settings = mSequence->SettingsFor(7);
    settings.mClient = mAnswers->GetWeakReference();
    RenderFrameRequest first(settings);
    // This request is answered twice, through its client as 7 and through this function as 70, and
    // an exception from the first must not cost the second its turn.
    first.SetCompletionFunction([&](VideoFrameRef inFrame, bool, Result) { mAnswers->Add(70, inFrame, false, 0); });
    mQueue->AddRenderRequest(first);
    Add(7, kRenderPriorityNormal, 2);
    Add(8, kRenderPriorityNormal, 3, this);
    Add(9, kRenderPriorityNormal, 4, this);
    SettleQueue();
    mQueue->CancelCallersRequests(this);
    RunWorkers();

    EXPECT_THAT(mAnswers->Take(), ElementsAre("3 cancelled", "4 cancelled", "7 frame 7", "70 frame 7", "2 frame 7"));
    EXPECT_EQ(GetFreeMemoryUnits(), kRenderMemoryBudgetUnits);
    EXPECT_EQ(reports.GetReports().size(), 5u);
}

TEST_F(Scheduling, WhatOneRequestThrowsAtAnyStepFailsOnlyThatOne)
{
    mPrefetch->mOnPoll = [] { throw std::bad_alloc(); };
    UseScript({.mOnHash =
                   [&](int inFrame) {
                       if (inFrame == 0)
                           mGate.Pass();
                       if (inFrame == 1)
                           throw RenderRequestException(kRenderResultFail);
                   },
               .mOnPrefetch =
                   [&](int inFrame, PrefetchList& ioPrefetches) {
                       if (inFrame == 2 || inFrame == 3)
                           ioPrefetches.push_back(inFrame == 2 ? nullptr : mPrefetch);
                   },
               .mOnRender = [](int inFrame, const auto&) -> Result {
                   if (inFrame == 4)
                       throw std::bad_alloc();
                   if (inFrame == 5)
                       throw inFrame;
                   return inFrame == 6 ? kResultFail : kResultOK;
               }});

    // While the first is held up, the others gather into one batch.
    Add(mSequence->SettingsFor(0), RenderFrameRequest::Keying::Later);
    // Keying::Later leaves hashing to the queue, so frame 0 stops the queue's thread at the gate
    // and not this one.
    mGate.WaitForArrivals();
    for (int frame = 1; frame <= 7; ++frame)
        Add(mSequence->SettingsFor(frame), RenderFrameRequest::Keying::Later);
    mGate.Open();
    RunWorkers();
    // RenderRequestException brings its own code, bad_alloc becomes A00F0006, and the other
    // failures, a null prefetch, a thrown int and a plain kResultFail, become A00D0000. Requests 1
    // to 3 fail before they reach a render and so are answered ahead of frame 0.
    EXPECT_THAT(mAnswers->Take(), ElementsAre("1 error A00F0001", "2 error A00D0000", "3 error A00F0006", "0 frame 0",
                                              "4 error A00F0006", "5 error A00D0000", "6 error A00D0000", "7 frame 7"));
}

TEST_F(Scheduling, CachesAsTheFlagsSayAndServesFromTheCache)
{
    int renders = 0;
    UseScript({.mOnRender = [&](int, const auto&) { return ++renders, kResultOK; }, .mStillFrom = 10});
    // Each case renders one request twice, so 1 means that the second came from the cache. Frames
    // from 10 on are stills: with the flag for stills, frame 3 is rendered twice and frame 11
    // once. Skipping the insert wins even over all flags.
    const struct
    {
        int mFrame;
        CacheFlags mFlags;
        bool mSkip;
        int mRenders;
    } kCases[] = {
        {1, kCacheFlag_RenderedFrames, false, 1}, {2, kCacheFlags_All, true, 2},
        {3, kCacheFlag_RenderedStills, false, 2}, {11, kCacheFlag_RenderedStills, false, 1},
        {12, kCacheFlags_None, false, 2},
    };
    for (const auto& test : kCases)
    {
        RenderRequestSettings settings = mSequence->SettingsFor(test.mFrame);
        settings.mCacheFlags = test.mFlags;
        settings.mSkipCacheInsert = test.mSkip;
        RenderFrameRequest request(settings);
        renders = 0;
        EXPECT_EQ(mQueue->Render(request), kRenderResultSuccess);
        EXPECT_EQ(mQueue->Render(request), kRenderResultSuccess);
        EXPECT_EQ(renders, test.mRenders) << "frame " << test.mFrame;
    }
}

TEST_F(Scheduling, FramesOfLowPriorityLeaveTheCacheFirst)
{
    const auto render = [&](int inFrame, RenderPriority inPriority) {
        RenderRequestSettings settings = mSequence->SettingsFor(inFrame);
        settings.mCacheFlags = kCacheFlag_RenderedFrames;
        settings.mPriority = inPriority;
        RenderFrameRequest request(settings);
        mQueue->Render(request);
        return request.GetKey();
    };
    SharedVideoFrameCache::SetBudget(20'000);
    // The kept frame is the oldest, so eviction by age alone would drop it first; its priority,
    // one above the others', saves it.
    const Guid kept = render(0, 811);
    const Guid dropped = render(1, 810);
    for (int frame = 2; frame < 100; ++frame)
        render(frame, 810);
    EXPECT_TRUE(SharedVideoFrameCache::RetrieveFromCache(kept));
    EXPECT_FALSE(SharedVideoFrameCache::RetrieveFromCache(dropped));
    // The budget is static and would otherwise stay this small for later tests.
    SharedVideoFrameCache::SetBudget(Nilo::kDefaultCacheBudget);
}

TEST_F(Scheduling, GivesUpOnAPrefetchAfterFifteenSecondsUnlessItAsksForMore)
{
    const ReportLog reports;
    SetClockTo(0s);
    UseScript({.mOnPrefetch = [&](int, PrefetchList& ioPrefetches) { ioPrefetches.push_back(mPrefetch); }});
    Add(1);
    AddPrefetchOnly(2, {mPrefetch});
    SettleQueue();

    // At exactly 15 seconds the limit is not yet passed, so the prefetch is not even asked whether
    // it wants longer.
    SetClockTo(15s);
    RunWorkers();
    EXPECT_EQ(mPrefetch->mSecondsWaited, 0);

    mPrefetch->mAsksToWait = true;
    SetClockTo(16s);
    RunWorkers();
    EXPECT_EQ(mPrefetch->mSecondsWaited, 16);
    EXPECT_THAT(mAnswers->Take(), IsEmpty());
    EXPECT_THAT(reports.GetReports(), IsEmpty());

    // Nothing but the queue's own polling notices this. The answer runs on a render thread, beside the render.
    mPrefetch->mAsksToWait = false;
    // Both tasks have to be there before RunAll: the failure of the prefetch-only request, and the
    // render, which goes ahead without its prefetch.
    mNormal.WaitForTasks(2);
    mNormal.RunAll();
    EXPECT_THAT(mAnswers->Take(2), UnorderedElementsAre("2 error A00F0001", "1 frame 1"));
    ASSERT_EQ(reports.GetReports().size(), 1u);
    EXPECT_EQ(reports.GetReports()[0].mSubject, "prefetchCompleted || !prefetchTimeout");
}

using Cancelling = SteppedQueueFixture;

TEST_F(Cancelling, FindsARequestWhereverItWaits)
{
    const int mine = 0, others = 0;
    const auto held = OLT::Create<StubPrefetch>();
    UseScript({.mOnPrefetch = [&](int inFrame, PrefetchList& ioPrefetches) {
        if (inFrame == 3)
            ioPrefetches.push_back(mPrefetch);
        if (inFrame == 4)
        {
            ioPrefetches.push_back(held);
            mGate.Pass();
        }
    }});
    Add(1, 0, {}, &mine);
    Add(2, 950, {}, &mine);
    Add(3, 900, {}, &mine);
    Add(6, 900, {}, &others);
    SettleQueue();
    Add(4, 900, {}, &mine);
    mGate.WaitForArrivals();
    // The queue's thread is held while it prepares frame 4, so the requests added from here on
    // have not been taken up yet.
    Add(5, 1000, {}, &mine);
    Add(7, 900, {}, &others);
    Add(8, 900, {}, &others);
    Add(9, 900, 8, &others);

    // Two requests carry ID 8. The first, for frame 8, is cancelled, and the one for frame 9 is
    // still rendered. ID 1234 matches nothing and changes nothing.
    mQueue->CancelOne(8);
    mQueue->CancelOne(1234);
    // Finds 5 among the new arrivals, 2 and 1 ready to render and 3 waiting for its prefetch.
    // Request 4 is in the hands of the queue's thread, so its answer comes only after the gate
    // opens.
    mQueue->CancelCallersRequests(&mine);
    EXPECT_THAT(mAnswers->Take(),
                ElementsAre("8 cancelled", "5 cancelled", "2 cancelled", "3 cancelled", "1 cancelled"));

    mGate.Open();
    RunWorkers();
    EXPECT_THAT(mAnswers->Take(), ElementsAre("4 cancelled", "6 frame 6", "7 frame 7", "8 frame 9"));
    EXPECT_EQ(mPrefetch->mCancels, 1);
    EXPECT_EQ(held->mCancels, 1);
}

TEST_F(Cancelling, DuringAPollEndsARenderButNotAPrefetchThatHasArrived)
{
    const auto neverArrives = OLT::Create<StubPrefetch>();
    UseScript({.mOnPrefetch = [&](int, PrefetchList& ioPrefetches) { ioPrefetches.push_back(neverArrives); }});
    mPrefetch->mArrived = true;
    mPrefetch->mOnPoll = [&] { mGate.Pass(); };
    Add(1);
    AddPrefetchOnly(2, {mPrefetch});
    mGate.WaitForArrivals();
    // The queue's thread is inside a poll and holds both requests, so the cancels take effect only
    // when it goes on. Request 2 has its prefetch by then and is answered with a frame all the
    // same.
    mQueue->CancelOne(1);
    mQueue->CancelOne(2);
    EXPECT_THAT(mAnswers->Take(), IsEmpty());
    mGate.Open();
    RunWorkers();
    EXPECT_THAT(mAnswers->Take(), UnorderedElementsAre("2 frame 99", "1 cancelled"));
}

/// Accepts the requests for the first ten frames, and leaves answering them to the test.
struct StubRenderer final : OLT::Component<StubRenderer, IAcceleratedSequenceRenderer>
{
    const AcceleratedSegmentMap& GetSegments() const override { return mSegments; }

    Result InitiateRender(const AcceleratedFrameRequest& inRequest, const RenderFrameClientRef& inClient, std::uint64_t,
                          std::uint32_t inID) override
    {
        // Must be stored before the cancel below, which comes back through CancelRender and uses
        // it.
        mClient = inClient;
        if (inID == mCancelDuringStart)
            Korv::CancelRender(inID);
        // A failure here is a refusal, after which the queue renders the frame in the ordinary
        // way.
        return inRequest.mTime < FrameStart(10) ? kResultOK : kRenderResultFail;
    }

    Result CancelRender(std::uint32_t inID) override
    {
        mCancelled.push_back(inID);
        mClient->OnRenderCancelled(0, inID, {});
        return kResultOK;
    }

    AcceleratedSegmentMap mSegments;
    RenderFrameClientRef mClient;
    std::uint32_t mCancelDuringStart = 12;
    std::vector<std::uint32_t> mCancelled;
};

using Accelerating = SteppedQueueFixture;

TEST_F(Accelerating, EveryRequestIsAnsweredOnceByTheRendererOrInTheOrdinaryWay)
{
    const auto renderer = OLT::Create<StubRenderer>();
    const auto add = [&](int inFrame, std::uint32_t inID) {
        RenderRequestSettings settings = mSequence->SettingsFor(inFrame);
        settings.mRequestID = inID;
        settings.mAcceleratedRenderer = renderer;
        Add(settings);
    };
    // Frame 12 is cancelled while it starts and then refused too, but must not be rendered after
    // that.
    for (const int frame : {1, 2, 3, 4, 11, 12})
        add(frame, frame);
    // ID 1 is already in use with the renderer, so this request is rendered in the ordinary way,
    // although the renderer would accept frame 5.
    add(5, 1);
    RunWorkers();
    EXPECT_THAT(mAnswers->Take(), ElementsAre("12 cancelled", "11 frame 11", "1 frame 5"));

    mQueue->CancelOne(3);
    renderer->mClient->OnRenderCancelled(0, 4, {});
    renderer->mClient->OnRenderError(0, 2, {}, kRenderResultFail);
    // An answer counts once: 2, 3 and 4 are settled and the second completion of 1 comes too late,
    // so only one frame arrives.
    for (const std::uint32_t id : {1, 1, 2, 3, 4})
        renderer->mClient->OnRenderComplete(0, id, {}, MakeNumberedFrame(50), 1);
    EXPECT_THAT(mAnswers->Take(), ElementsAre("3 cancelled", "4 cancelled", "2 error A00F0001", "1 frame 50"));
    EXPECT_THAT(renderer->mCancelled, ElementsAre(12, 3));
}

TEST_F(Accelerating, AnAnswerUnderAnotherIDFailsTheRequestThatWasAskedAndNoOther)
{
    const ScriptedPluginRef plugin = LoadScriptedRenderer();
    const AcceleratedRendererRef renderer =
        CreateAcceleratedRenderer(plugin->mScript.mID, mSequence, false, ImmutableString::CreateDynamic("left eye"));
    ASSERT_TRUE(renderer);
    std::vector<AcceleratedRenderParams> renders;
    for (const int frame : {1, 2})
    {
        RenderRequestSettings settings = mSequence->SettingsFor(frame);
        settings.mRequestID = frame;
        settings.mAcceleratedRenderer = renderer;
        Add(settings);
        RunWorkers();
        renders.push_back(plugin->GetLastRender());
    }
    AcceleratedRenderParams misaddressed = renders[0];
    misaddressed.mRequestID = renders[1].mRequestID;
    {
        const ReportLog reports;
        ScriptedRendererPlugin::Complete(misaddressed, kAcceleratedRenderStatus_Ready);
        EXPECT_EQ(reports.GetReports().size(), 1u);
    }
    // The failure goes to request 1, whose render this was, while request 2 stays open and gets
    // its frame later.
    EXPECT_THAT(mAnswers->Take(), ElementsAre("1 error A00F0001"));
    ScriptedRendererPlugin::Complete(renders[1], kAcceleratedRenderStatus_Ready);
    EXPECT_THAT(mAnswers->Take(), ElementsAre("2 frame 2"));
    ReleaseAcceleratedRendererCache();
    UnregisterPluginModuleFactories();
}

} // namespace
} // namespace Testing
