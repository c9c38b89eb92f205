/*
 * Exercises InitiateRender, which holds a request until the prefetches named by its source have
 * arrived and then has the source render. StubSource hands out a fixed prefetch list and runs a
 * hook inside RenderFrame, through which a test can throw, block or look at the current thread.
 * Answers come back through the fixture's log as text, such as "2 frame 7" for request 2.
 */
#include "QueueFixture.h"

namespace Testing
{
namespace
{

struct StubSource final : OLT::Component<StubSource, IRenderableSource>
{
    explicit StubSource(
        PrefetchList inPrefetches, std::function<void()> inOnRender = [] {})
        : mPrefetches(std::move(inPrefetches)), mOnRender(std::move(inOnRender))
    {
    }

    void MapFrameTime(const FrameTime& inTime, const CutlistRenderParams&, FrameTime& outTime) override
    {
        outTime = inTime;
    }
    void Prefetch(const FrameTime&, const CutlistRenderParams&, PrefetchList& ioPrefetches) override
    {
        ioPrefetches = mPrefetches;
    }
    void GetFrameRate(FrameRate& outRate) override { outRate = kFrameRate_Video25; }
    void GetSampleRate(FrameRate& outRate) override { outRate = kFrameRate_Video25; }

    void RenderFrame(const FrameTime& inTime, const CutlistRenderParams&, VideoFrameRef& outFrame) override
    {
        // The frame is set before the hook runs, so a hook that throws leaves a frame behind, and
        // the answer must be an error all the same.
        outFrame = MakeNumberedFrame(inTime.mUpper.ToFrame32(kFrameRate_Video25));
        mOnRender();
    }

    const PrefetchList mPrefetches;
    const std::function<void()> mOnRender;
};

class InitiatingRenders : public QueueFixture
{
protected:
    void Initiate(std::uint32_t inID, const RenderableSourceRef& inSource)
    {
        // Every request asks for frame 7, so the ID alone tells the answers apart.
        const FrameTime time = FrameTime::Progressive(FrameStart(7));
        InitiateRender(inSource, time, {.mFrameTime = time}, inID, mAnswers->AsCallback());
    }
};

TEST_F(InitiatingRenders, RendersOnceThePrefetchesHaveArrived)
{
    EXPECT_EQ(GetNextRequestID(), 2u);
    // A null source gets no answer: the lists below hold only 3, 2 and 4.
    Initiate(1, nullptr);
    Initiate(2, OLT::Create<StubSource>(PrefetchList{mPrefetch}));
    Initiate(3, OLT::Create<StubSource>(PrefetchList{mPrefetch}));
    // Requests 2 and 3 share one prefetch that has not arrived, so after several polls both are
    // still pending and 3 can be cancelled.
    mPrefetch->WaitForPolls(4);
    CancelRender(3);
    EXPECT_THAT(mAnswers->Take(1), ElementsAre("3 cancelled"));
    mPrefetch->mArrived = true;
    EXPECT_THAT(mAnswers->Take(1), ElementsAre("2 frame 7"));

    Initiate(4, OLT::Create<StubSource>(PrefetchList()));
    EXPECT_THAT(mAnswers->Take(1), ElementsAre("4 error 0"));
}

TEST_F(InitiatingRenders, ReportsWhatTheFinalRenderThrows)
{
    mPrefetch->mArrived = true;
    Initiate(1,
             OLT::Create<StubSource>(PrefetchList{mPrefetch}, [] { throw RenderRequestException(kRenderResultFail); }));
    Initiate(2, OLT::Create<StubSource>(PrefetchList{mPrefetch}, [] { OLT::ThrowNullInterface(); }));
    // The code of a RenderRequestException is passed on, and a null interface has its own. The two
    // renders may finish in either order.
    EXPECT_THAT(mAnswers->Take(2), UnorderedElementsAre("1 error A00F0001", "2 error A00D0000"));
}

TEST_F(InitiatingRenders, AFinalRenderRunsOnARenderThreadAndHoldsUpNoOtherRequest)
{
    mPrefetch->mArrived = true;
    std::atomic<bool> isOnRenderThread = false;
    Initiate(1, OLT::Create<StubSource>(PrefetchList{mPrefetch}, [&] {
                 isOnRenderThread = sNormalPriorityRenderQueue->IsCallingThreadOwn();
                 mGate.Pass();
             }));
    // The hook stores its finding before it enters the gate, so the flag is settled once the
    // arrival is seen.
    mGate.WaitForArrivals();
    // A shared_ptr runs its deleter even for a null pointer, so the gate also opens when the
    // assertion below returns early. Otherwise the render thread would stay blocked.
    const std::shared_ptr<void> opensTheGate(nullptr, [&](void*) { mGate.Open(); });
    ASSERT_TRUE(isOnRenderThread) << "the queue's own thread would be held up";

    Initiate(2, OLT::Create<StubSource>(PrefetchList{mPrefetch}));
    // Request 1 is still inside its render here, so this answer proves that 2 did not wait for it.
    EXPECT_THAT(mAnswers->Take(1), ElementsAre("2 frame 7"));
    mGate.Open();
    EXPECT_THAT(mAnswers->Take(1), ElementsAre("1 frame 7"));
}

TEST_F(InitiatingRenders, OnAWorkerARenderRunsAtOnceAndAPrefetchIsStaged)
{
    mPrefetch->mArrived = true;
    for (const auto& executor : {sNormalPriorityRenderQueue, sLowPriorityRenderQueue, sVideoSourcePrefetcherQueue,
                                 sImageSourcePrefetcherQueue})
    {
        RunOn(executor, [&] {
            Add(mSequence->SettingsFor(1), RenderFrameRequest::Keying::Later);
            // Take without a count does not wait: the frame must be there as soon as Add returns.
            EXPECT_THAT(mAnswers->Take(), ElementsAre("1 frame 1"));
            Initiate(2, OLT::Create<StubSource>(PrefetchList{mPrefetch}));
        });
        // The prefetch has already arrived, yet this answer is awaited only after the worker is
        // free again, since the request goes through the queue's stages.
        EXPECT_THAT(mAnswers->Take(1), ElementsAre("2 frame 7"));
    }
}

} // namespace
} // namespace Testing
