/*
 * Checks what the library and its render queue do around start-up and shutdown: nested
 * initialisation, shutdown from a callback, sharing of one queue between threads, and requests
 * that meet a closed queue. Most tests tell an open library from a closed one by whether a render
 * gives a frame. Frames already in the cache are still served after shutdown, so the tests pick
 * new frame numbers where they need the queue itself to answer.
 */
#include "QueueFixture.h"

#include "Korv/Vistrel.h"
#include "OLT/ClassFactory.h"

#include <barrier>
#include <thread>

namespace Testing
{
namespace
{

// Uses a new renderer for each call and ignores the result code; a failed render leaves the frame
// null, which reads as "no frame".
std::string RenderFrameOf(const StubSequenceRef& inSequence, int inFrame)
{
    const auto renderer = OLT::CreateClassInstanceRef<IRenderFrame>(kRenderFrameClassID);
    renderer->SetOutputRect(kSmallRect, kPixelAspectRatio_Square);
    VideoFrameRef frame;
    renderer->RenderVideoSegments(FrameStart(inFrame), kFrameRate_Video25, inSequence, kBGRA, true,
                                  kRenderPriorityNormal, 0, frame, nullptr);
    return ReadNumbers(frame);
}

TEST(StartUp, NestsIgnoresAnUnbalancedShutdownAndStaysShut)
{
    const auto sequence = OLT::Create<StubSequence>();
    // This call comes before any Initialize and must not be counted. If it were, the count would
    // go -1, 0, 1, 0 and the render of frame 1 would fail; ignored, it goes 0, 1, 2, 1.
    Vistrel::Shutdown();
    Vistrel::Initialize();
    Vistrel::Initialize();
    Vistrel::Shutdown();
    EXPECT_EQ(RenderFrameOf(sequence, 1), "1");

    Vistrel::Shutdown();
    EXPECT_EQ(RenderFrameOf(sequence, 2), "no frame");
    // Once the count has gone back to zero the library stays closed, and a new Initialize does not
    // reopen it.
    Vistrel::Initialize();
    EXPECT_EQ(RenderFrameOf(sequence, 3), "no frame");
    Vistrel::Shutdown();
}

TEST(StartUp, AClientMayShutTheLibraryDownFromItsCallback)
{
    Vistrel::Initialize();
    const auto answers = OLT::Create<AnswerLog>();
    RenderFrameRequest request(OLT::Create<StubSequence>()->SettingsFor(1));
    request.SetCompletionFunction([=](VideoFrameRef inFrame, bool, Result) {
        // Shutdown runs on the thread that delivers the answer, so it must not wait for that
        // thread. The log entry comes after it, and so Take returns only if Shutdown did.
        Vistrel::Shutdown();
        answers->Add(1, inFrame, false, kResultOK);
    });
    GetSharedRenderFrameQueue()->AddRenderRequest(request);
    EXPECT_THAT(answers->Take(1), ElementsAre("1 frame 1"));
}

TEST(QueueLifetime, ThereIsOneQueueAtATimeEvenWhenOnlyItsOwnWorkHoldsIt)
{
    constexpr int kThreads = 4;
    const auto sequence = OLT::Create<StubSequence>();
    std::barrier together(kThreads);
    RenderFrameQueue* found[kThreads];
    const auto work = [&](int inThread) {
        const auto answers = OLT::Create<AnswerLog>();
        for (int round = 0; round < 100; ++round)
        {
            RenderFrameQueueRef queue = RenderFrameQueue::Create();
            found[inThread] = queue.Get();
            // The first wait makes sure that all four pointers are written and all four references
            // held before they are compared. The second keeps a thread from starting the next
            // round, and overwriting its pointer, while another still compares.
            together.arrive_and_wait();
            EXPECT_EQ(found[inThread], found[0]);
            together.arrive_and_wait();

            RenderRequestSettings settings = sequence->SettingsFor(round);
            settings.mClient = answers->GetWeakReference();
            settings.mCacheFlags = kCacheFlags_Default;
            queue->AddRenderRequest(RenderFrameRequest(settings));
            // The thread gives up its reference before the answer is in, so pending work has to
            // keep the queue alive by itself.
            queue.Reset();
            EXPECT_EQ(answers->Take(1).size(), 1u);
        }
    };
    std::vector<std::jthread> threads;
    for (int thread = 0; thread < kThreads; ++thread)
        threads.emplace_back(work, thread);
    // Joins the workers, so that the final Shutdown cannot cut off a request they still wait for.
    threads.clear();
    RenderFrameQueue::Create()->Shutdown();
}

TEST(StartUp, AfterShutdownOnlyWhatTheCacheHoldsIsAnsweredWithAFrame)
{
    Vistrel::Initialize();
    const auto sequence = OLT::Create<StubSequence>();
    const auto answers = OLT::Create<AnswerLog>();
    const auto renderer = OLT::CreateClassInstanceRef<IRenderFrame>(kRenderFrameClassID);
    renderer->SetOutputRect(kSmallRect, kPixelAspectRatio_Square);
    renderer->SetClient(answers);
    const auto render = [&](int inFrame, bool inSynchronous, VideoFrameRef& outFrame) {
        return renderer->RenderVideoSegments(FrameStart(inFrame), kFrameRate_Video25, sequence, kBGRA, inSynchronous,
                                             kRenderPriorityNormal, 0, outFrame, nullptr);
    };
    VideoFrameRef frame;
    // Puts frame 1 into the cache, on which the checks after the shutdown depend.
    ASSERT_EQ(render(1, true, frame), kRenderResultSuccess);
    Vistrel::Shutdown();

    // From the cache, which a renderer looks in before it goes to the queue.
    for (const bool synchronous : {true, false})
    {
        // A cached frame is handed over by the call itself, so even the asynchronous form returns
        // success and not pending.
        EXPECT_EQ(render(1, synchronous, frame), kRenderResultSuccess);
        EXPECT_EQ(ReadNumbers(frame), "1");
    }
    EXPECT_TRUE(renderer->FindCachedFrame(FrameStart(1), kFrameRate_Video25, sequence, kBGRA, frame));

    // The queue fails everything else at once, and a client hears of it inside the call.
    EXPECT_EQ(render(2, true, frame), kRenderResultRenderFailed);
    EXPECT_FALSE(frame);
    // An asynchronous call still returns pending; its failure goes to the client, whose log is
    // read below without waiting.
    EXPECT_EQ(render(2, false, frame), kRenderResultPending);
    // Without the cache even frame 1, rendered earlier, has to go to the queue and fails.
    renderer->SetCacheFlags(kCacheFlags_None);
    EXPECT_EQ(render(1, false, frame), kRenderResultPending);
    EXPECT_THAT(answers->Take(),
                ElementsAre(testing::EndsWith(" error A00D0000"), testing::EndsWith(" error A00D0000")));
    const CutlistRenderParams params = RenderFrameRequest(sequence->SettingsFor(1)).GetCutlistRenderParams();
    InitiateRender(CreateRenderableSource(CreateScriptedSource(), {}, kAlphaChannel_None, {}, false, false,
                                          kFrameRate_Video25, kFieldType_Progressive, kPixelAspectRatio_Square, {}),
                   params.mFrameTime, params, 99, answers->AsCallback());
    EXPECT_THAT(answers->Take(), ElementsAre("99 error A00D0000"));
}

using ShuttingDown = QueueFixture;

using ShuttingDown = QueueFixture;

TEST_F(ShuttingDown, LeavesNoSynchronousCallerWaitingHoweverItRaces)
{
    Vistrel::Initialize();
    std::atomic<int> rendered = 0;
    std::vector<std::jthread> callers;
    for (int thread = 0; thread < 8; ++thread)
        callers.emplace_back([&] {
            // Each caller goes on until the shutdown makes its render come back without a frame.
            while (RenderFrameOf(OLT::Create<StubSequence>(), 1) == "1")
            {
                ++rendered;
                rendered.notify_all();
            }
        });
    // wait blocks only while the value still equals count, and count is then read again. At least
    // 200 renders are therefore done, with eight callers busy, when the shutdown comes.
    for (int count = 0; count < 200; count = rendered)
        rendered.wait(count);
    Vistrel::Shutdown();
    // Joins the callers, and would hang here if one were left waiting in a synchronous render.
    callers.clear();
    EXPECT_EQ(GetFreeMemoryUnits(), 50);
}

TEST_F(ShuttingDown, DestroysWhatItDropsOutsideItsLocks)
{
    // Another thread can use the queue only if the one that destroys the request holds no lock.
    bool destroyed = false;
    {
        // A null shared_ptr with a deleter reports when its last copy goes. The block ends before
        // the shutdown, which leaves the queue's copy of the request as the last holder.
        const std::shared_ptr<void> onDestruction(nullptr, [&](void*) {
            // Joining a thread that calls into the queue would never return if the destroying
            // thread held a lock which that call needs.
            std::jthread([] { CancelRender(1234); }).join();
            destroyed = true;
        });
        RenderFrameRequest request(kTime_Zero, PrefetchList{mPrefetch}, 1);
        request.SetCompletionFunction(
            [onDestruction](auto&&...) { ADD_FAILURE() << "a dropped request was answered"; });
        mQueue->AddRenderRequest(request);
        SettleQueue();
    }
    mQueue->Shutdown();
    EXPECT_TRUE(destroyed);
}

} // namespace
} // namespace Testing
