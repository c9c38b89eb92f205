// Every accepted request is answered exactly once, and nobody waits for ever. For a long run:
//   VISTREL_STRESS_SECONDS=300 VISTREL_STRESS_SEED=7 build/tsan/bin/QueueTests --gtest_filter=Stress.WithAllThreads
// A shutdown drops what is queued, so that pass answers each request at most once, and shuts down once a process:
//   for seed in $(seq 100); do VISTREL_STRESS_SEED=$seed build/tsan/bin/QueueTests --gtest_filter=Stress.Shut*; done

#include "QueueFixture.h"
#include "StressSubjects.h"

#include "ClientMedia/PushPullSignal.h"
#include "Korv/Vistrel.h"
#include "Nilo/VideoFrame.h"
#include "Queue/MemoryBudget.h"
#include "System/Clock.h"

#include <thread>

namespace Testing
{
namespace
{

using Clock = std::chrono::steady_clock;

std::uint32_t ReadSetting(const char* inName, std::uint32_t inDefault)
{
    const char* const text = std::getenv(inName);
    return text ? std::stoul(text) : inDefault;
}

/// The requests that are still owed an answer.
class Ledger
{
public:
    struct Entry
    {
        const StressSubject* mSubject;
        int mFrame;
    };

    std::uint64_t Open(const Entry& inEntry)
    {
        const std::lock_guard lock(mMutex);
        mOpen.emplace(++mLastTicket, inEntry);
        return mLastTicket;
    }

    std::optional<Entry> Close(std::uint64_t inTicket)
    {
        const std::lock_guard lock(mMutex);
        const auto entry = mOpen.extract(inTicket);
        mChanged.notify_all();
        return entry ? std::optional(entry.mapped()) : std::nullopt;
    }

    /// Or until the ledger is abandoned.
    void WaitForAtMost(std::size_t inCount)
    {
        std::unique_lock lock(mMutex);
        mChanged.wait(lock, [&] { return mOpen.size() <= inCount || mIsAbandoned; });
    }

    /// The requests that a shutdown drops are never answered, so nobody may wait for them.
    void Abandon()
    {
        const std::lock_guard lock(mMutex);
        mIsAbandoned = true;
        mChanged.notify_all();
    }

    bool IsAbandoned()
    {
        const std::lock_guard lock(mMutex);
        return mIsAbandoned;
    }

    /// The number of requests made, and of those still open.
    std::pair<std::uint64_t, std::size_t> Count()
    {
        const std::lock_guard lock(mMutex);
        return {mLastTicket, mOpen.size()};
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::map<std::uint64_t, Entry> mOpen;
    std::uint64_t mLastTicket = 0;
    bool mIsAbandoned = false;
};

/// The client of every request, and the many hands that make them.
class Crowd final : public OLT::WeakComponent<Crowd, IRenderFrameClient>
{
public:
    Crowd(std::vector<StressSubject> inSubjects, RenderableSourceRef inSource, std::uint32_t inSeed)
        : mSeed(inSeed), mSubjects(std::move(inSubjects)), mSource(std::move(inSource))
    {
    }

    void Work(std::uint32_t inSeed, Clock::time_point inUntil)
    {
        constexpr std::size_t kMostOpenRequests = 48;
        Random random(inSeed);
        while (Clock::now() < inUntil && !mLedger.IsAbandoned())
        {
            mLedger.WaitForAtMost(kMostOpenRequests);
            DoSomething(random);
        }
    }

    void WaitForAllAnswers()
    {
        mLedger.WaitForAtMost(0);
        WaitUntilIdle();
    }

    /// Ends the work, whatever is still open.
    void StopWorking() { mLedger.Abandon(); }

    void WaitUntilIdle()
    {
        for (const StressSubject& subject : mSubjects)
            if (subject.mWaitUntilIdle)
                subject.mWaitUntilIdle();
    }

    std::string Tally()
    {
        const auto [requests, open] = mLedger.Count();
        return std::to_string(requests) + " requests, " + std::to_string(mFrames + mCancels + mFailures) +
               " answers: " + std::to_string(mFrames) + " frames, " + std::to_string(mCancels) + " cancelled, " +
               std::to_string(mFailures) + " failed, " + std::to_string(open) + " dropped";
    }

    std::atomic<int> mFrames = 0;
    std::atomic<int> mCancels = 0;
    std::atomic<int> mFailures = 0;

    /// Every request that has a completion function holds a copy.
    const std::shared_ptr<int> mRequestToken = std::make_shared<int>();

private:
    struct View
    {
        RenderFrameRef mRenderer;
        const StressSubject* mSubject = nullptr;
    };

    void DoSomething(Random& ioRandom)
    {
        const View view = GetView(ioRandom);
        const int frame = ioRandom() % kStressFrames;
        const unsigned choice = ioRandom() % 100;
        if (choice < 35)
            RenderThroughView(ioRandom, view, frame, choice < 5 && !tIsInCallback);
        else if (choice < 55)
            AddRequestsThatShareAnID(ioRandom, view, frame);
        else if (choice < 65)
            RenderSource(frame);
        else if (choice < 70)
            view.mRenderer->PrefetchVideoSegments(FrameStart(frame), kFrameRate_Video25, view.mSubject->mSequence,
                                                  kBGRA);
        else if (choice < 88)
            CancelRender(GetNextRequestID() - ioRandom() % 24);
        else if (choice < 92)
            view.mRenderer->CancelAllRequests();
        else if (choice < 95)
            Nilo::SharedVideoFrameCache::Clear();
        else if (view.mSubject->mEdit)
            view.mSubject->mEdit(ioRandom);
        else if (view.mSubject->mExport && !tIsInCallback)
            Record(mLedger.Open({view.mSubject, frame}), view.mSubject->mExport(frame, ioRandom), false);
    }

    /// The views are shared by all threads, and now and then one is replaced with its requests still open.
    View GetView(Random& ioRandom)
    {
        View fresh{RenderFrameRef(new RenderFrame), &mSubjects[ioRandom() % mSubjects.size()]};
        fresh.mRenderer->SetOutputRect(kSmallRect, kPixelAspectRatio_Square);
        fresh.mRenderer->SetCacheFlags(ioRandom() % 3 ? kCacheFlags_None : kCacheFlags_All);
        fresh.mRenderer->SetAcceleratedRenderer(fresh.mSubject->mAcceleratedRenderer);
        fresh.mRenderer->SetClient(GetSelf());

        const std::lock_guard lock(mViewsMutex);
        View& view = mViews[ioRandom() % mViews.size()];
        if (!view.mRenderer || ioRandom() % 20 == 0)
            std::swap(view, fresh);
        return view;
    }

    static RenderPriority AnyPriority(Random& ioRandom) { return 880 + ioRandom() % 80; }

    void RenderThroughView(Random& ioRandom, const View& inView, int inFrame, bool inSynchronous)
    {
        const std::uint64_t ticket = mLedger.Open({inView.mSubject, inFrame});
        VideoFrameRef frame;
        const Result result = inView.mRenderer->RenderVideoSegments(
            FrameStart(inFrame), kFrameRate_Video25, inView.mSubject->mSequence, kBGRA, inSynchronous,
            AnyPriority(ioRandom), inSynchronous ? kNoTicket : ticket, frame, nullptr);
        if (result != kRenderResultPending)
            Record(ticket, frame, false);
    }

    /// For one frame, some of them dear, and each with a client that goes away.
    void AddRequestsThatShareAnID(Random& ioRandom, const View& inView, int inFrame)
    {
        RenderRequestSettings settings = OLT::Create<StubSequence>()->SettingsFor(inFrame);
        settings.mCutlistProvider = OLT::Query<Tavi::IRenderableCutlistProvider>(inView.mSubject->mSequence);
        settings.mAcceleratedRenderer = inView.mSubject->mAcceleratedRenderer;
        settings.mRequestID = GetNextRequestID();
        settings.mCaller = inView.mRenderer.Get();
        if (inView.mSubject->mIgnoresOutputSize && ioRandom() % 2)
            settings.mOutputRect = Rect::OfSize(4096, 2160);

        for (unsigned count = 1 + ioRandom() % 3; count > 0; --count)
        {
            const auto fleeting = OLT::Create<AnswerLog>();
            settings.mClient = fleeting->GetWeakReference();
            settings.mPriority = AnyPriority(ioRandom);
            RenderFrameRequest request(settings, RenderFrameRequest::Keying::Later);
            request.SetCompletionFunction(
                [this, token = mRequestToken, ticket = mLedger.Open({inView.mSubject, inFrame})](
                    VideoFrameRef inPicture, bool inCancelled, Result) { Answer(ticket, inPicture, inCancelled); });
            GetSharedRenderFrameQueue()->AddRenderRequest(request);
        }
    }

    void RenderSource(int inFrame)
    {
        const CutlistRenderParams params =
            RenderFrameRequest(OLT::Create<StubSequence>()->SettingsFor(inFrame)).GetCutlistRenderParams();
        InitiateRender(mSource, params.mFrameTime, params, GetNextRequestID(),
                       [this, token = mRequestToken, ticket = mLedger.Open({&mSubjects.front(), inFrame})](
                           VideoFrameRef inPicture, std::uint32_t, RenderableSourceRef, bool inCancelled, Result) {
                           Answer(ticket, inPicture, inCancelled);
                       });
    }

    /// The sequel opens its tickets before this one is closed, so that an empty ledger means the end.
    void Answer(std::uint64_t inTicket, const VideoFrameRef& inPicture, bool inCancelled)
    {
        Random random(Scramble(mSeed, inTicket));
        if (!tIsInCallback && random() % 4 == 0)
        {
            tIsInCallback = true;
            DoSomething(random);
            tIsInCallback = false;
        }
        Record(inTicket, inPicture, inCancelled);
        if (random() % 20 == 0)
            throw std::runtime_error("client");
    }

    void Record(std::uint64_t inTicket, const VideoFrameRef& inPicture, bool inCancelled)
    {
        ++(inPicture ? mFrames : inCancelled ? mCancels : mFailures);
        const std::optional<Ledger::Entry> entry = mLedger.Close(inTicket);
        ASSERT_TRUE(entry) << "request " << inTicket << " was answered twice";
        EXPECT_TRUE(!inPicture || entry->mSubject->mIsRight(entry->mFrame, inPicture))
            << "frame " << entry->mFrame << " of " << entry->mSubject->mName << " shows " << ReadNumbers(inPicture);
    }

    void OnRenderComplete(std::uint64_t inTicket, std::uint32_t, TickTime, VideoFrameRef inFrame, std::int32_t) override
    {
        Answer(inTicket, inFrame, false);
    }

    void OnRenderCancelled(std::uint64_t inTicket, std::uint32_t, TickTime) override
    {
        if (inTicket != kNoTicket)
            Answer(inTicket, nullptr, true);
    }

    void OnRenderError(std::uint64_t inTicket, std::uint32_t, TickTime, Result) override
    {
        Answer(inTicket, nullptr, false);
    }

    /// Of a synchronous render: its caller records the end, although the client hears of a cancel too.
    static constexpr std::uint64_t kNoTicket = 0;
    static inline thread_local bool tIsInCallback = false;

    const std::uint32_t mSeed;
    const std::vector<StressSubject> mSubjects;
    const RenderableSourceRef mSource;
    Ledger mLedger;
    std::mutex mViewsMutex;
    std::array<View, 6> mViews;
};

/// Whether the library shuts down while the crowd is at work, with readers that wait for a camera that sends nothing.
enum class Ending
{
    AllAnswered,
    ShutdownInFlight
};

/// The back end reads one medium on one thread at a time, so one read waits for the silent camera while others wait
/// for that one.
constexpr std::size_t kWaitingReadsAtShutdown = 1;

void Stress(Ending inEnding)
{
    const std::uint32_t seed = ReadSetting("VISTREL_STRESS_SEED", 1);
    const auto until = Clock::now() + std::chrono::seconds(ReadSetting("VISTREL_STRESS_SECONDS", 2));
    qelcore::debug::SetReportHandler([](const qelcore::debug::Report&) {});

    // So that a prefetch that never arrives times out in 30 ms.
    System::SetClock([] {
        static const Clock::time_point sStart = Clock::now();
        return (Clock::now() - sStart) * 500;
    });

    Vistrel::Initialize();
    const RenderFrameQueueRef queue = RenderFrameQueue::Create();
    const ScriptedSourceRef reader = MakeUnreliableReader(seed);
    std::vector<StressSubject> subjects = MakeStressSubjects(reader, seed);
    if (inEnding == Ending::ShutdownInFlight)
        subjects.push_back(MakeSilentFeed());
    auto crowd = OLT::Create<Crowd>(std::move(subjects), MakeSourceOf(reader), seed);
    {
        std::vector<std::jthread> threads;
        for (std::uint32_t thread = 0; thread < 4; ++thread)
            threads.emplace_back([&, thread] { crowd->Work(Scramble(~seed, thread), until); });
        if (inEnding == Ending::ShutdownInFlight)
        {
            // The crowd goes on while the library shuts down, and every synchronous caller must come back.
            WaitForPushPullWaiters(kWaitingReadsAtShutdown);
            Vistrel::Shutdown();
            crowd->StopWorking();
        }
    }
    if (inEnding == Ending::ShutdownInFlight)
        crowd->WaitUntilIdle();
    else
    {
        crowd->WaitForAllAnswers();
        Vistrel::Shutdown();
    }

    std::cout << "seed " << seed << ": " << crowd->Tally() << "\n";
    if (inEnding == Ending::AllAnswered)
    {
        EXPECT_GT(crowd->mFrames, 0);
    }
    EXPECT_EQ(GetFreeMemoryUnits(), kRenderMemoryBudgetUnits);
    EXPECT_EQ(crowd->mRequestToken.use_count(), 1);
    EXPECT_EQ(reader->GetOpenTokenCount(), 0);
    crowd.Reset();
    Nilo::SharedVideoFrameCache::Clear();
    EXPECT_EQ(Nilo::GetLiveFrameCount(), 0u);
}

TEST(Stress, WithOneRenderThread)
{
    sNormalPriorityRenderQueue = sLowPriorityRenderQueue = qelcore::threads::CreateThreadPoolExecutor(1);
    Stress(Ending::AllAnswered);
}

TEST(Stress, WithAllThreads)
{
    Stress(Ending::AllAnswered);
}

TEST(Stress, ShuttingDownInFlight)
{
    Stress(Ending::ShutdownInFlight);
}

} // namespace
} // namespace Testing
