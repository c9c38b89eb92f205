/*
 * Drives a RenderFrame object as a caller would and checks what comes back, as a returned frame,
 * an entry in the answer log or a station message. The helper template adds synchronous and queued
 * renders to two fixtures: with the plain one the answers simply arrive, while with the stepped
 * one a test settles the queue and runs its workers itself, which fixes the order of events.
 * Scripts decide what happens when a frame is hashed, prefetched or rendered, and mPrefetch and
 * mGate hold work at a known point. Request IDs start at 2, so an added call shifts the numbers
 * expected after it.
 */
#include "QueueFixture.h"

#include "Prefetch/MediaNodePrefetcher.h"

#include <future>

namespace Testing
{
namespace
{

template <class Fixture>
class WithRenderFrame : public Fixture
{
protected:
    WithRenderFrame() { mRenderer->SetOutputRect(kSmallRect, kPixelAspectRatio_Square); }

    Result Render(int inFrame, bool inSynchronous, VideoFrameRef& outFrame, std::uint32_t* outID = nullptr)
    {
        return mRenderer->RenderVideoSegments(FrameStart(inFrame), kFrameRate_Video25, this->mSequence, kBGRA,
                                              inSynchronous, kRenderPriorityNormal, 42, outFrame, outID);
    }

    std::string RenderNow(int inFrame)
    {
        VideoFrameRef frame;
        const Result result = Render(inFrame, true, frame);
        EXPECT_EQ(result, frame ? kRenderResultSuccess : kRenderResultRenderFailed);
        return ReadNumbers(frame);
    }

    // A future from std::async waits in its destructor, so a test must let the render end, by
    // arrival, cancel or shutdown, before it drops the future.
    std::future<std::string> RenderOnAnotherThread(int inFrame)
    {
        return std::async(std::launch::async, [=, this] { return RenderNow(inFrame); });
    }

    // Works only for a frame that is not in the cache, since a cached one returns success at once
    // with ID 0 instead of pending.
    std::uint32_t RenderLater(int inFrame)
    {
        VideoFrameRef frame;
        std::uint32_t id = 0;
        EXPECT_EQ(Render(inFrame, false, frame, &id), kRenderResultPending);
        return id;
    }

    /// Frames from 100 on wait for the prefetch.
    void StallLateFrames()
    {
        // All late frames share mPrefetch, so setting its mArrived releases them together. The
        // base class depends on the template parameter, hence this-> before its members.
        this->UseScript({.mOnPrefetch = [this](int inFrame, PrefetchList& ioPrefetches) {
            if (inFrame >= 100)
                ioPrefetches.push_back(this->mPrefetch);
        }});
    }

    RenderFrameRef mRenderer{new RenderFrame};
};

using RenderingFrames = WithRenderFrame<QueueFixture>;
using RenderingFramesInSteps = WithRenderFrame<SteppedQueueFixture>;

TEST_F(RenderingFrames, ACachedFrameComesBackAtOnceUnlessCachingIsOff)
{
    mRenderer->SetClient(mAnswers);
    VideoFrameRef frame;
    EXPECT_FALSE(mRenderer->FindCachedFrame(FrameStart(5), kFrameRate_Video25, mSequence, kBGRA, frame));
    EXPECT_EQ(RenderNow(5), "5");
    EXPECT_TRUE(mRenderer->FindCachedFrame(FrameStart(5), kFrameRate_Video25, mSequence, kBGRA, frame));

    std::uint32_t id = 0;
    EXPECT_EQ(Render(5, false, frame, &id), kRenderResultSuccess);
    EXPECT_EQ(ReadNumbers(frame), "5");
    EXPECT_EQ(id, 0u);

    mRenderer->SetCacheFlags(kCacheFlags_None);
    // IDs start at 2. The two renders above used 2 and 3, the second even though it reported 0, so
    // this one gets 4.
    EXPECT_EQ(RenderLater(5), 4u);
    EXPECT_THAT(mAnswers->Take(1), ElementsAre("4 frame 5"));
}

TEST_F(RenderingFrames, ItsSettingsReachTheProducer)
{
    CutlistRenderParams params;
    // The comma expression copies the parameters, then returns kResultOK. Each render below asks
    // for a new frame, because a cached one would not get here.
    UseScript({.mOnRender = [&](int, const auto& inParams) { return params = inParams, kResultOK; }});
    mRenderer->SetRenderQuality(kRenderQuality_Low);
    mRenderer->SetFieldType(kFieldType_Unknown);
    RenderNow(1);
    EXPECT_EQ(params.GetSourceRect(), kSmallRect);
    EXPECT_EQ(params.mAlternateRenderQuality, kRenderQuality_Low);
    EXPECT_EQ(params.mFieldType, kFieldType_Progressive);
    EXPECT_STREQ(mSequence->mLastQuery, "all");

    mRenderer->SetSourceRect(Rect::OfSize(32, 48), {2, 1});
    mRenderer->SetRenderTag(3);
    mRenderer->SetLimitSegmentMode(true);
    RenderNow(2);
    // Pixels twice as wide as they are high make the 32 x 48 source show as 64 x 48, and a quarter
    // of that is 16 x 12.
    EXPECT_EQ(params.mScaleX, 0.25);
    EXPECT_EQ(params.mRenderTag, 3u);
    EXPECT_TRUE(params.mSegmentMode);
    EXPECT_STREQ(mSequence->mLastQuery, "final");

    // Limit mode has not been switched off, so this also shows that clear mode wins over it.
    mRenderer->SetClearSegmentMode(true);
    RenderNow(3);
    EXPECT_FALSE(params.mSegmentMode);
    EXPECT_STREQ(mSequence->mLastQuery, "edited");
    params = {};
}

TEST_F(RenderingFrames, RefusesBadArguments)
{
    VideoFrameRef frame;
    // The calls mend one argument after another, so the texts also pin the order of the checks:
    // sequence, formats, frame rate, then the output rect, height before width.
    const auto render = [&](const Quor::VideoFormatRef& inSequence, const PixelFormatList& inFormats,
                            FrameRate inRate) {
        return ViolatedContract(
            [&] { mRenderer->RenderVideoSegments({}, inRate, inSequence, inFormats, true, 0, 0, frame, nullptr); });
    };
    EXPECT_EQ(render(nullptr, {}, {}), "inVideoSegments");
    EXPECT_EQ(render(mSequence, {}, {}), "!inRequestedFormats.empty()");
    EXPECT_EQ(render(mSequence, kBGRA, {}), "inFrameRate >= qelmediatypes::kFrameRate_Zero");
    EXPECT_EQ(GetNextRequestID(), 2u);
    mRenderer->SetOutputRect({}, kPixelAspectRatio_Square);
    EXPECT_EQ(render(mSequence, kBGRA, kFrameRate_Video25), "inOutputRect.Height() > 0");
    mRenderer->SetOutputRect(Rect::OfSize(16, 0), kPixelAspectRatio_Square);
    EXPECT_EQ(render(mSequence, kBGRA, kFrameRate_Video25), "inOutputRect.Height() > 0");
    mRenderer->SetOutputRect(Rect::OfSize(0, 12), kPixelAspectRatio_Square);
    EXPECT_EQ(render(mSequence, kBGRA, kFrameRate_Video25), "inOutputRect.Width() > 0");
    mRenderer->SetOutputRect(kSmallRect, kPixelAspectRatio_Square);
    const RenderFrameRef unset(new RenderFrame);
    EXPECT_EQ(ViolatedContract([&] {
                  unset->RenderVideoSegments({}, kFrameRate_Video25, mSequence, kBGRA, false, 0, 0, frame, nullptr);
              }),
              "inOutputRect.Height() > 0");

    EXPECT_EQ(ViolatedContract([&] { mRenderer->SetFieldType(kFieldType_Invalid); }),
              "inFieldType != qelmediatypes::kFieldType_Invalid");
    EXPECT_EQ(ViolatedContract([&] { mRenderer->SetClient(mQueue); }),
              "OLT::IWeakReferenceCapableRef(inClient) != NULL");
    EXPECT_EQ(ViolatedContract(
                  [&] { mRenderer->PrefetchVideoSegments(-kTime_OneTick, kFrameRate_Video25, mSequence, kBGRA); }),
              "inTime >= qelmediatypes::kTime_Zero");

    // Running out of memory while the frame is hashed must come back as a result, not escape as an
    // exception.
    UseScript({.mOnHash = [](int) { throw std::bad_alloc(); }});
    EXPECT_EQ(Render(1, true, frame), kRenderResultOutOfMemory);
}

TEST_F(RenderingFrames, ACutlistThatIsBeingBuiltIsWaitedForByTheQueue)
{
    mRenderer->SetClient(mAnswers);
    mSequence->mIsBuilding = true;
    RenderLater(6);
    EXPECT_THAT(mAnswers->Take(1), ElementsAre("2 frame 6"));
}

// If the synchronous renders shared one signal, the end of any of the twenty short ones could wake
// the stalled one before its frame was there.
TEST_F(RenderingFrames, OverlappingSynchronousRendersEachWaitForTheirOwnEnd)
{
    StallLateFrames();
    auto stalled = RenderOnAnotherThread(100);
    mPrefetch->WaitForPolls(1);
    for (int frame = 0; frame < 20; ++frame)
        EXPECT_EQ(RenderNow(frame), std::to_string(frame));
    mPrefetch->mArrived = true;
    EXPECT_EQ(stalled.get(), "100");
}

TEST_F(RenderingFrames, ASynchronousRenderReturnsWhenItIsCancelled)
{
    StallLateFrames();
    auto stalled = RenderOnAnotherThread(100);
    mPrefetch->WaitForPolls(1);
    // Cancelling before the poll above could miss a request not yet queued, and the other thread
    // would then wait for good.
    mRenderer->CancelAllRequests();
    EXPECT_EQ(stalled.get(), "no frame");
}

TEST_F(RenderingFrames, ShutdownFinishesWhatRunsDropsWhatWaitsAndFailsWhatFollows)
{
    UseScript({.mOnPrefetch =
                   [&](int inFrame, PrefetchList& ioPrefetches) {
                       if (inFrame >= 100)
                           ioPrefetches.push_back(mPrefetch);
                   },
               .mOnRender = [&](int, const auto&) { return mGate.Pass(), kResultOK; }});
    mRenderer->SetClient(mAnswers);
    RenderLater(1);
    mGate.WaitForArrivals();
    auto waiting = RenderOnAnotherThread(100);
    mPrefetch->WaitForPolls(1);
    RenderLater(101);

    // Shutdown waits for frame 1, which stands at the gate, so it needs a thread of its own. The
    // synchronous render of frame 100 must be let go before the gate opens, or waiting.get() would
    // never return.
    auto shutdown = std::async(std::launch::async, [&] { mQueue->Shutdown(); });
    EXPECT_EQ(waiting.get(), "no frame");
    mGate.Open();
    shutdown.get();
    // Request 4, for frame 101, was dropped without an answer.
    EXPECT_THAT(mAnswers->Take(), ElementsAre("2 frame 1"));

    // After shutdown the call still returns pending, and the failure comes through the client.
    RenderLater(2);
    EXPECT_THAT(mAnswers->Take(), ElementsAre("5 error A00D0000"));
    EXPECT_EQ(RenderNow(3), "no frame");
}

TEST_F(RenderingFrames, ARenderMayAskForAnotherFrameOnItsOnlyThread)
{
    // With one thread, a nested render that was queued and waited for would never start, so it
    // must run on the thread that asks for it.
    sNormalPriorityRenderQueue = qelcore::threads::CreateThreadPoolExecutor(1);
    UseScript({.mOnRender = [&](int inFrame, const auto&) {
        // RenderNow(3) nests renders of frames 2, 1 and 0, and frame 0 ends the chain.
        return inFrame == 0 || RenderNow(inFrame - 1) == std::to_string(inFrame - 1) ? kResultOK : kResultFail;
    }});
    EXPECT_EQ(RenderNow(3), "3");
}

TEST_F(RenderingFramesInSteps, WithoutALivingClientTheStationHears)
{
    SetClockTo({});
    UseScript({.mOnRender = [](int inFrame, const auto&) {
        // The clock goes from 0 to 12.9 ms during frame 1, and the message must give whole
        // milliseconds, rounded down to 12.
        SetClockTo(std::chrono::microseconds(12'900));
        return inFrame == 2 ? kResultFail : kResultOK;
    }});
    const OLT::StationListener listener(mRenderer->GetStationID(), [&](const OLT::Message& inMessage) {
        if (const auto* const done = inMessage.As<RenderFrameCompletionMessage>())
        {
            EXPECT_EQ(std::tuple(done->mClientData, done->mTime, done->mRenderMilliseconds),
                      std::tuple(42, FrameStart(1), 12));
            mAnswers->Add(done->mRequestID, done->mFrame, false, kResultOK);
        }
        else if (const auto* const error = inMessage.As<RenderFrameErrorMessage>())
            mAnswers->Add(error->mRequestID, nullptr, false, error->mResult);
        else
            mAnswers->Add(inMessage.As<RenderFrameCancelledMessage>()->mRequestID, nullptr, true, kResultOK);
    });
    // The log dies at the end of this statement, as the renderer does not keep its client alive,
    // and so the answers to the next three requests go to the station.
    mRenderer->SetClient(OLT::Create<AnswerLog>());
    RenderLater(1);
    RenderLater(2);
    const std::uint32_t third = RenderLater(3);
    SettleQueue();
    mRenderer->CancelRequest(third);

    const auto living = OLT::Create<AnswerLog>();
    // A request keeps the client that was set when it was made, so this one hears only of frame 4.
    mRenderer->SetClient(living);
    RenderLater(4);
    RunWorkers();
    OLT::StationUtils::PumpMessages();
    EXPECT_THAT(mAnswers->Take(), ElementsAre("4 cancelled", "2 frame 1", "3 error A00D0000"));
    EXPECT_THAT(living->Take(), ElementsAre("5 frame 4"));
}

TEST_F(RenderingFramesInSteps, ReleasingTheObjectCancelsItsRequestsOnly)
{
    mRenderer->SetClient(mAnswers);
    RenderLater(1);
    Add(9);
    SettleQueue();
    mRenderer.Reset();
    RunWorkers();
    EXPECT_THAT(mAnswers->Take(), ElementsAre("2 cancelled", "9 frame 9"));
}

TEST_F(RenderingFramesInSteps, PrefetchesWithoutRenderingOrAnswering)
{
    StallLateFrames();
    mRenderer->SetClient(mAnswers);
    // The short form has no frame rate or formats until a full call has supplied them, so nothing
    // starts. After the full call below, the same form works.
    mRenderer->PrefetchVideoSegments(FrameStart(100), mSequence);
    SettleQueue();
    EXPECT_EQ(mPrefetch->mStarts, 0);
    EXPECT_FALSE(mRenderer->IsPrefetchComplete(FrameStart(1), mSequence));

    mRenderer->PrefetchVideoSegments(FrameStart(100), kFrameRate_Video25, mSequence, kBGRA);
    mRenderer->PrefetchVideoSegments(FrameStart(101), mSequence);
    SettleQueue();
    EXPECT_EQ(mPrefetch->mStarts, 2);
    EXPECT_FALSE(mRenderer->IsPrefetchComplete(FrameStart(100), mSequence));
    mRenderer->CancelPrefetchVideoSegments(FrameStart(101), kFrameRate_Video25, mSequence, kBGRA);
    // Both frames share mPrefetch, so a count of 1 means that frame 100 was left alone.
    EXPECT_EQ(mPrefetch->mCancels, 1);

    mPrefetch->mArrived = true;
    EXPECT_TRUE(mRenderer->IsPrefetchComplete(FrameStart(100), mSequence));
    RunWorkers();
    VideoFrameRef frame;
    EXPECT_FALSE(mRenderer->FindCachedFrame(FrameStart(100), kFrameRate_Video25, mSequence, kBGRA, frame));
    EXPECT_THAT(mAnswers->Take(), IsEmpty());
}

TEST_F(RenderingFramesInSteps, AReadAheadThatCannotStartKeepsNoRequestWaiting)
{
    // The clock stands still, so that a request that waits for a prefetch waits for good.
    const ReportLog reports;
    const StoppedClock clock(std::chrono::seconds(0));
    // A prefetcher for a source without frame IDs cannot start its read, which is the case under
    // test.
    const ScriptedSourceRef nameless = CreateScriptedSource({.mHasFrameIDs = false});
    const auto prefetchOf = [&](int inFrame) {
        return CreateMediaNodePrefetcher(nameless, nameless->RequestFor(inFrame));
    };
    UseScript(
        {.mOnPrefetch = [&](int inFrame, PrefetchList& ioPrefetches) { ioPrefetches.push_back(prefetchOf(inFrame)); }});
    mRenderer->SetClient(mAnswers);
    const std::uint32_t rendered = RenderLater(5);
    mRenderer->PrefetchVideoSegments(FrameStart(6), kFrameRate_Video25, mSequence, kBGRA);
    AddPrefetchOnly(1, {prefetchOf(7)});
    RunWorkers();

    // The render reads the frame itself; a request that only prefetches fails, as it did when it timed out.
    EXPECT_THAT(mAnswers->Take(), UnorderedElementsAre(std::to_string(rendered) + " frame 5", "1 error A00F0001"));
    // A prefetch that never started is not tracked, so nothing is left to wait for.
    EXPECT_TRUE(mRenderer->IsPrefetchComplete(FrameStart(6), mSequence));
    EXPECT_THAT(nameless->GetReads(), IsEmpty());
    EXPECT_THAT(reports.GetReports(), IsEmpty());
}

} // namespace
} // namespace Testing
