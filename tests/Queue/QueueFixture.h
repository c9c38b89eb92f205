/*
 * Gives the queue tests a render queue, a scripted sequence, an answer log, a prefetch and a gate,
 * along with helpers that build requests and send their answers to the log. SteppedQueueFixture
 * also puts manual executors in place of the two render pools, so that nothing renders until
 * RunWorkers is called.
 */
#pragma once

#include "KorvFoundation/Executors.h"
#include "Nilo/SharedVideoFrameCache.h"
#include "Support/QueueDoubles.h"

#include <gmock/gmock.h>

namespace Testing
{

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

/// The queue with one sequence and one client.
class QueueFixture : public testing::Test
{
protected:
    /// No thread outlives what the hooks refer to.
    void TearDown() override { mQueue->Shutdown(); }

    void UseScript(SequenceScript inScript) { mSequence = OLT::Create<StubSequence>(std::move(inScript)); }

    void Add(RenderRequestSettings inSettings, RenderFrameRequest::Keying inKeying = RenderFrameRequest::Keying::Now)
    {
        // The request gets only a weak reference to the log, which the fixture itself keeps alive.
        inSettings.mClient = mAnswers->GetWeakReference();
        mQueue->AddRenderRequest(RenderFrameRequest(std::move(inSettings), inKeying));
    }

    /// The ID is the frame's number unless another is given.
    void Add(int inFrame, RenderPriority inPriority = kRenderPriorityNormal, std::optional<std::uint32_t> inID = {},
             const void* inCaller = nullptr)
    {
        RenderRequestSettings settings = mSequence->SettingsFor(inFrame);
        settings.mPriority = inPriority;
        // Add(7) is answered under the ID from the settings, Add(7, priority, 42) under 42. An
        // explicit 0 counts as given.
        settings.mRequestID = inID.value_or(settings.mRequestID);
        settings.mCaller = inCaller;
        Add(std::move(settings));
    }

    void AddPrefetchOnly(std::uint32_t inID, PrefetchList inPrefetches)
    {
        RenderFrameRequest request(kTime_Zero, std::move(inPrefetches), inID);
        // This kind of request reports through a completion function, which holds its own
        // reference to the log.
        request.SetCompletionFunction(
            [answers = mAnswers, inID](VideoFrameRef inFrame, bool inCancelled, Result inResult) {
                answers->Add(inID, inFrame, inCancelled, inResult);
            });
        mQueue->AddRenderRequest(request);
    }

    const RenderFrameQueueRef mQueue = RenderFrameQueue::Create();
    const OLT::InterfaceRef<AnswerLog> mAnswers = OLT::Create<AnswerLog>();
    const OLT::InterfaceRef<StubPrefetch> mPrefetch = OLT::Create<StubPrefetch>();
    StubSequenceRef mSequence = OLT::Create<StubSequence>();
    Gate mGate;
};

/// Renders only when the test runs the workers.
class SteppedQueueFixture : public QueueFixture
{
protected:
    void RunWorkers()
    {
        // The queue has to settle first, so that its work has been posted before the executors
        // run.
        SettleQueue();
        mNormal.RunAll();
        mLow.RunAll();
    }

    // Set up after the base class has made the queue, but before the test body can add a request.
    ManualExecutor& mNormal = MakeManual(sNormalPriorityRenderQueue);
    ManualExecutor& mLow = MakeManual(sLowPriorityRenderQueue);
};

} // namespace Testing
