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
#include "Zeph/Zeph.h"

#include <sstream>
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

/// How an answer reached the crowd, which tells apart the paths that could hand out a wrong frame.
enum class Route
{
    Returned,   ///< by the render call itself: from the cache, or a synchronous render
    Client,     ///< through the client interface of a `RenderFrame`
    Completion, ///< through a request's completion function
    Export      ///< from a plug-in that renders and waits
};

const char* NameOf(Route inRoute)
{
    switch (inRoute)
    {
    case Route::Returned:
        return "back from the render call (the cache or a synchronous render)";
    case Route::Client:
        return "through the client";
    case Route::Completion:
        return "through a completion function";
    case Route::Export:
        return "from a plug-in's export";
    }
    return "by no known route";
}

/// The first pixel as BGRA 8u, with the frame's format and size: enough to tell a stale frame from a foreign one.
std::string DescribeFirstPixel(const VideoFrameRef& inPicture)
{
    Zeph_ConstImage corner = Nilo::ReadPixels(inPicture);
    const std::int32_t width = corner.mWidth, height = corner.mHeight;
    corner.mBase = corner.Row(0);
    corner.mWidth = corner.mHeight = 1;
    VideoFrameRef copy;
    Nilo::CreateVideoFrame(copy, kPixelFormat_BGRA_4444_8u, 1, 1, kPixelAspectRatio_Square);
    const Zeph_Image bgra = Nilo::WritePixels(copy);
    Zeph_Convert(corner, bgra, kRenderQuality_High);
    const std::uint8_t* const pixel = bgra.Row(0);
    const std::uint32_t code = inPicture->GetPixelFormat().mCode;
    std::ostringstream text;
    text << "first pixel BGRA " << +pixel[0] << ' ' << +pixel[1] << ' ' << +pixel[2] << ' ' << +pixel[3] << " of a "
         << width << " x " << height << " frame in format '";
    for (int byte = 0; byte < 4; ++byte)
        text << static_cast<char>(code >> 8 * byte);
    text << "'";
    return text.str();
}

/// The requests that are still owed an answer.
class Ledger
{
public:
    struct Entry
    {
        const StressSubject* mSubject;
        int mFrame;
        std::uint64_t mFirstState = 0; ///< The edits of the subject done before the request was made.
    };

    /// Before the request is made.
    std::uint64_t Open(Entry inEntry)
    {
        inEntry.mFirstState = inEntry.mSubject->mCountEdits().mFirst;
        const std::lock_guard lock(mMutex);
        mOpen.emplace(++mLastTicket, inEntry);
        return mLastTicket;
    }

    std::optional<Entry> Close(std::uint64_t inTicket, bool inHasPicture)
    {
        const std::lock_guard lock(mMutex);
        const auto entry = mOpen.extract(inTicket);
        mPictures += inHasPicture;
        mChanged.notify_all();
        return entry ? std::optional(entry.mapped()) : std::nullopt;
    }

    /// Or until the ledger is abandoned.
    void WaitForAtMost(std::size_t inCount)
    {
        std::unique_lock lock(mMutex);
        mChanged.wait(lock, [&] { return mOpen.size() <= inCount || mIsAbandoned; });
    }

    /// Until so many answers carried a picture, the ledger is abandoned, or the deadline passes. The number of them.
    std::uint64_t WaitForPictures(std::uint64_t inCount, Clock::time_point inDeadline)
    {
        std::unique_lock lock(mMutex);
        mChanged.wait_until(lock, inDeadline, [&] { return mPictures >= inCount || mIsAbandoned; });
        return mPictures;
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
    std::uint64_t mPictures = 0;
    bool mIsAbandoned = false;
};

/// The client of every request, and the many hands that make them.
class Crowd final : public OLT::WeakComponent<Crowd, IRenderFrameClient>
{
public:
    /// The last inHeldBack subjects are left alone until they are let in.
    Crowd(std::vector<StressSubject> inSubjects, RenderableSourceRef inSource, std::uint32_t inSeed,
          std::size_t inHeldBack = 0)
        : mSeed(inSeed), mSubjects(std::move(inSubjects)), mSource(std::move(inSource)),
          mSubjectsInPlay(mSubjects.size() - inHeldBack)
    {
    }

    void LetAllSubjectsIn() { mSubjectsInPlay = mSubjects.size(); }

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

    std::uint64_t WaitForPictures(std::uint64_t inCount, Clock::time_point inDeadline)
    {
        return mLedger.WaitForPictures(inCount, inDeadline);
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
        {
            const std::uint64_t ticket = mLedger.Open({view.mSubject, frame});
            Record(ticket, view.mSubject->mExport(frame, ioRandom), false, Route::Export);
        }
    }

    /// The views are shared by all threads, and now and then one is replaced with its requests still open.
    View GetView(Random& ioRandom)
    {
        View fresh{RenderFrameRef(new RenderFrame), &mSubjects[ioRandom() % mSubjectsInPlay]};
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
            Record(ticket, frame, false, Route::Returned);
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
                [this, token = mRequestToken,
                 ticket = mLedger.Open({inView.mSubject, inFrame})](VideoFrameRef inPicture, bool inCancelled, Result) {
                    Answer(ticket, inPicture, inCancelled, Route::Completion);
                });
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
                           Answer(ticket, inPicture, inCancelled, Route::Completion);
                       });
    }

    /// The sequel opens its tickets before this one is closed, so that an empty ledger means the end.
    void Answer(std::uint64_t inTicket, const VideoFrameRef& inPicture, bool inCancelled, Route inRoute)
    {
        Random random(Scramble(mSeed, inTicket));
        if (!tIsInCallback && random() % 4 == 0)
        {
            tIsInCallback = true;
            DoSomething(random);
            tIsInCallback = false;
        }
        Record(inTicket, inPicture, inCancelled, inRoute);
        if (random() % 20 == 0)
            throw std::runtime_error("client");
    }

    void Record(std::uint64_t inTicket, const VideoFrameRef& inPicture, bool inCancelled, Route inRoute)
    {
        ++(inPicture ? mFrames : inCancelled ? mCancels : mFailures);
        const std::optional<Ledger::Entry> entry = mLedger.Close(inTicket, bool(inPicture));
        ASSERT_TRUE(entry) << "request " << inTicket << " was answered twice";
        const EditSpan states{entry->mFirstState, entry->mSubject->mCountEdits().mLast};
        EXPECT_TRUE(!inPicture || entry->mSubject->mIsRight(entry->mFrame, inPicture, states))
            << "frame " << entry->mFrame << " of " << entry->mSubject->mName << " shows " << ReadNumbers(inPicture)
            << " after edits " << states.mFirst << " to " << states.mLast << ", " << DescribeFirstPixel(inPicture)
            << ", and it came " << NameOf(inRoute);
    }

    void OnRenderComplete(std::uint64_t inTicket, std::uint32_t, TickTime, VideoFrameRef inFrame, std::int32_t) override
    {
        Answer(inTicket, inFrame, false, Route::Client);
    }

    void OnRenderCancelled(std::uint64_t inTicket, std::uint32_t, TickTime) override
    {
        if (inTicket != kNoTicket)
            Answer(inTicket, nullptr, true, Route::Client);
    }

    void OnRenderError(std::uint64_t inTicket, std::uint32_t, TickTime, Result) override
    {
        Answer(inTicket, nullptr, false, Route::Client);
    }

    /// Of a synchronous render: its caller records the end, although the client hears of a cancel too.
    static constexpr std::uint64_t kNoTicket = 0;
    static inline thread_local bool tIsInCallback = false;

    const std::uint32_t mSeed;
    const std::vector<StressSubject> mSubjects;
    const RenderableSourceRef mSource;
    std::atomic<std::size_t> mSubjectsInPlay;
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

/// A shutdown pass checks pictures too: it shuts down only once so many have been answered, and checked.
constexpr std::uint64_t kPicturesBeforeShutdown = 5;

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
    // Renders of the silent feed hold render threads until the shutdown, so they may come only once the pictures
    // that the pass checks are in; the crowd then works on until the shutdown, so that the feed is sure to be waited
    // on.
    const bool shutsDownInFlight = inEnding == Ending::ShutdownInFlight;
    if (shutsDownInFlight)
        subjects.push_back(MakeSilentFeed());
    auto crowd = OLT::Create<Crowd>(std::move(subjects), MakeSourceOf(reader), seed, shutsDownInFlight ? 1 : 0);
    const Clock::time_point workUntil = shutsDownInFlight ? Clock::time_point::max() : until;
    {
        std::vector<std::jthread> threads;
        for (std::uint32_t thread = 0; thread < 4; ++thread)
            threads.emplace_back([&, thread] { crowd->Work(Scramble(~seed, thread), workUntil); });
        if (shutsDownInFlight)
        {
            // The crowd goes on while the library shuts down, and every synchronous caller must come back.
            EXPECT_GE(crowd->WaitForPictures(kPicturesBeforeShutdown, until), kPicturesBeforeShutdown)
                << "pictures answered before the shutdown began";
            crowd->LetAllSubjectsIn();
            WaitForPushPullWaiters(kWaitingReadsAtShutdown);
            Vistrel::Shutdown();
            crowd->StopWorking();
        }
    }
    if (shutsDownInFlight)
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
