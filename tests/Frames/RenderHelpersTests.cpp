#include "Frames/RenderHelpers.h"
#include "KorvFoundation/Executors.h"
#include "Support/ManualExecutor.h"

#include <boost/make_shared.hpp>
#include <future>
#include <gmock/gmock.h>
#include <thread>

namespace Testing
{
namespace
{

using Korv::GetRenderHelpers;
using Korv::RunWithHelpers;
using qelcore::threads::ExecutorPtr;

constexpr int kPieces = 200;
constexpr auto kPatience = std::chrono::seconds(30);

/// Pieces of work taken one at a time, each of which counts how often it was done.
struct Pieces
{
    void TakeUntilNoneIsLeft()
    {
        ++mCalls;
        for (int i; (i = mNext++) < kPieces;)
            ++mDone[i];
    }

    std::atomic<int> mNext = 0;
    std::atomic<int> mCalls = 0;
    std::array<std::atomic<int>, kPieces> mDone{};
};

TEST(RenderHelpers, EveryPieceIsDoneOnceWhetherOrNotHelpersCome)
{
    const auto manual = boost::make_shared<ManualExecutor>();
    const struct
    {
        const char* mName;
        ExecutorPtr mExecutor;
    } cases[] = {{"no executor", nullptr},
                 {"helpers that are still queued", manual},
                 {"helpers on threads", qelcore::threads::CreateThreadPoolExecutor(4)}};
    for (const auto& [name, executor] : cases)
    {
        Pieces pieces;
        RunWithHelpers(executor, 8, [&] { pieces.TakeUntilNoneIsLeft(); });
        const int calls = pieces.mCalls;
        for (const std::atomic<int>& done : pieces.mDone)
            ASSERT_EQ(done, 1) << name;

        // A helper that starts only now finds the work over, and must not touch it.
        manual->RunAll();
        EXPECT_EQ(pieces.mCalls, calls) << name;
    }
}

/// The caller's own call waits for the helper's, so that the helper has work to take part in.
class CallerWaitsForAHelper
{
public:
    /// True on the caller's thread once the helper has come; false when it did not come in time.
    bool Arrive()
    {
        if (std::this_thread::get_id() != mCaller)
        {
            mHelperCame.set_value();
            return true;
        }
        mDidHelperCome = mHelperCame.get_future().wait_for(kPatience) == std::future_status::ready;
        return false;
    }

    bool DidHelperCome() const { return mDidHelperCome; }

private:
    const std::thread::id mCaller = std::this_thread::get_id();
    std::promise<void> mHelperCame;
    bool mDidHelperCome = false;
};

TEST(RenderHelpers, AHelperWorksBesideTheCaller)
{
    CallerWaitsForAHelper calls;
    RunWithHelpers(qelcore::threads::CreateThreadPoolExecutor(2), 1, [&] { calls.Arrive(); });
    EXPECT_TRUE(calls.DidHelperCome());
}

TEST(RenderHelpers, WhatAHelperThrowsReachesTheCaller)
{
    CallerWaitsForAHelper calls;
    const auto work = [&] {
        if (calls.Arrive())
            throw std::runtime_error("from a helper");
    };
    EXPECT_THROW(RunWithHelpers(qelcore::threads::CreateThreadPoolExecutor(2), 1, work), std::runtime_error);
    EXPECT_TRUE(calls.DidHelperCome());
}

TEST(RenderHelpers, OnlyARenderThreadGetsHelpers)
{
    EXPECT_FALSE(GetRenderHelpers());

    Zeph_Helpers onRenderThread;
    std::promise<void> asked;
    Korv::sNormalPriorityRenderQueue->Post([&] {
        onRenderThread = GetRenderHelpers();
        asked.set_value();
    });
    asked.get_future().wait();
    EXPECT_TRUE(onRenderThread);
}

} // namespace
} // namespace Testing
