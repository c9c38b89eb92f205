#include "FailingAllocation.h"
#include "QueueFixture.h"

#include "Queue/MemoryBudget.h"
#include "Queue/RenderFrameQueueImpl.h"

namespace Testing
{
namespace
{

using Threads = FailingAllocation::Threads;

/// More than a short scenario makes; a sweep that reaches it has found allocations without end.
constexpr std::int64_t kMostAllocations = 20000;

constexpr RenderPriority kLowPriority = 0;

/// A few requests of each kind, one of them a duplicate and one cancelled, on a queue of its own, with the
/// allocation that fails chosen by the test. Every request that the queue takes must be answered exactly once, with a
/// frame, a failure or a cancellation, and none may stay in the queue.
class QueueOutOfHeap : public testing::TestWithParam<Threads>
{
protected:
    enum RequestID : std::uint32_t
    {
        kFirst = 1,
        kSecond,
        kLow,
        kDuplicate,
        kPrefetchOnly,
        kCancelled,
        kRequestCount = kCancelled
    };

    /// Whether the failure came within the scenario.
    bool RunScenario(std::int64_t inNth, Threads inThreads)
    {
        mQueue = RenderFrameQueue::Create();
        {
            const FailingAllocation failing(inNth, inThreads);
            AddRenders();
            RunWorkers();

            // With no render left, nothing else would set off the stage that its post may fail to.
            AddPrefetchOnly();
            RunWorkers();
            if (!failing.HasFailed())
                return false;
        }
        RunWorkers();
        return true;
    }

    /// Until nothing more happens.
    void RunWorkers()
    {
        for (;;)
        {
            Impl().WaitForOwnThread();
            if (mNormal.RunAll() + mLow.RunAll() == 0)
                return;
        }
    }

    void ExpectEachAcceptedRequestAnsweredOnceAndNoneLeft()
    {
        for (std::uint32_t id = kFirst; id <= kRequestCount; ++id)
            EXPECT_EQ(mAnswers[id], mAccepted[id] ? 1 : 0) << "request " << id;
        EXPECT_EQ(mToken.use_count(), 1) << "a request is still held";
        EXPECT_EQ(Impl().GetFreeMemoryUnits(), kRenderMemoryBudgetUnits);

        // The next scenario starts with a queue of its own, which has allocated nothing yet.
        const OLT::WeakReference queue = Impl().GetWeakReference();
        mQueue = nullptr;
        EXPECT_FALSE(queue.Lock<RenderFrameQueue>());
        for (std::uint32_t id = kFirst; id <= kRequestCount; ++id)
            mAnswers[id] = 0, mAccepted[id] = false;
    }

    /// Sweeps the failing allocation over every allocation that the chosen threads make.
    void Sweep(Threads inThreads)
    {
        std::int64_t nth = 1;
        for (; nth < kMostAllocations; ++nth)
        {
            SCOPED_TRACE(testing::Message() << "allocation " << nth << " fails");
            const bool failed = RunScenario(nth, inThreads);
            ExpectEachAcceptedRequestAnsweredOnceAndNoneLeft();
            if (!failed || HasFailure())
                break;
        }
        EXPECT_LT(nth, kMostAllocations);
    }

private:
    RenderFrameQueueImpl& Impl() { return static_cast<RenderFrameQueueImpl&>(*mQueue); }

    template <class Call>
    static bool Try(const Call& inCall)
    {
        try
        {
            inCall();
            return true;
        }
        catch (const std::bad_alloc&)
        {
            return false;
        }
    }

    RenderFrameRequest::CompletionFunction AnswerTo(std::uint32_t inID)
    {
        return [this, inID, token = mToken](VideoFrameRef, bool, Result) { ++mAnswers[inID]; };
    }

    void AddRender(std::uint32_t inID, int inFrame, RenderPriority inPriority)
    {
        mAccepted[inID] = Try([&] {
            RenderRequestSettings settings = mSequence->SettingsFor(inFrame);
            settings.mPriority = inPriority;
            settings.mRequestID = inID;
            RenderFrameRequest request(std::move(settings), RenderFrameRequest::Keying::Now);
            request.SetCompletionFunction(AnswerTo(inID));
            mQueue->AddRenderRequest(request);
        });
    }

    void AddRenders()
    {
        AddRender(kCancelled, 4, kRenderPriorityNormal);
        Try([&] { mQueue->CancelOne(kCancelled); });
        AddRender(kFirst, 1, kRenderPriorityNormal);
        AddRender(kSecond, 2, kRenderPriorityNormal);
        AddRender(kLow, 3, kLowPriority);
        AddRender(kDuplicate, 1, kRenderPriorityNormal);
    }

    void AddPrefetchOnly()
    {
        mAccepted[kPrefetchOnly] = Try([&] {
            RenderFrameRequest request(kTime_Zero, PrefetchList{mPrefetch}, kPrefetchOnly);
            request.SetCompletionFunction(AnswerTo(kPrefetchOnly));
            mQueue->AddRenderRequest(request);
        });
    }

    ManualExecutor& mNormal = MakeManual(sNormalPriorityRenderQueue);
    ManualExecutor& mLow = MakeManual(sLowPriorityRenderQueue);
    const OLT::InterfaceRef<StubPrefetch> mPrefetch = OLT::Create<StubPrefetch>(true);

    /// The first frame is still being rendered while the workers take what comes after it.
    bool mIsRenderingFirst = false;
    const StubSequenceRef mSequence = OLT::Create<StubSequence>(SequenceScript{.mOnRender = [this](int inFrame, auto&) {
        if (inFrame == 1 && !std::exchange(mIsRenderingFirst, true))
        {
            mNormal.RunAll();
            mIsRenderingFirst = false;
        }
        return kResultOK;
    }});

    RenderFrameQueueRef mQueue;
    const std::shared_ptr<int> mToken = std::make_shared<int>(); ///< Every copy of a request holds it.
    std::array<std::atomic<int>, kRequestCount + 1> mAnswers{};
    std::array<bool, kRequestCount + 1> mAccepted{};
};

TEST_P(QueueOutOfHeap, AnswersEveryRequestOnceWhateverAllocationFails)
{
    Sweep(GetParam());
}

// The calling thread adds, cancels and runs the render workers; the others are the queue's own.
INSTANTIATE_TEST_SUITE_P(OnThreads, QueueOutOfHeap, testing::Values(Threads::This, Threads::Others),
                         [](const auto& inInfo) { return inInfo.param == Threads::This ? "Calling" : "QueuesOwn"; });

} // namespace
} // namespace Testing
