#pragma once

#include "Korv/InitiateRender.h"
#include "Korv/RenderFrame.h"
#include "Queue/SharedRenderFrameQueue.h"
#include "Support/Gate.h"
#include "Support/ManualExecutor.h"
#include "Support/Reports.h"
#include "Support/ScriptedVideoSource.h"

namespace Testing
{

using namespace Korv;

inline const PixelFormatList kBGRA{kPixelFormat_BGRA_4444_8u};
inline constexpr Rect kSmallRect = Rect::OfSize(16, 12);

constexpr TickTime FrameStart(std::int64_t inFrame)
{
    return {inFrame, kFrameRate_Video25};
}

VideoFrameRef MakeNumberedFrame(int inNumber);

/// A prefetch whose frame arrives when the test says so.
class StubPrefetch final : public OLT::Component<StubPrefetch, IRenderableNodePrefetch>
{
public:
    explicit StubPrefetch(bool inArrived = false) : mArrived(inArrived) {}

    Result InitiatePrefetch() override;
    Result GetPrefetchedFrame(VideoFrameRef& outFrame) override;
    Result CancelPrefetch() override;
    Guid GetFrameID() const override { return {}; }
    bool ContinueWaitingForPrefetch(double inSecondsWaited) override;

    /// Returns once the queue has begun that many more polls.
    void WaitForPolls(int inCount);

    static constexpr int kNumber = 99;

    Result mStartResult = kResultOK;
    std::function<void()> mOnPoll;
    std::atomic<bool> mArrived;
    std::atomic<bool> mAsksToWait = false;
    std::atomic<double> mSecondsWaited = 0;
    std::atomic<int> mStarts = 0;
    std::atomic<int> mPolls = 0;
    std::atomic<int> mCancels = 0;
};

/// What a StubSequence does for a frame. The hooks may throw or wait.
struct SequenceScript
{
    std::function<void(int inFrame)> mOnHash{};
    std::function<void(int inFrame, PrefetchList& ioPrefetches)> mOnPrefetch{};
    std::function<Result(int inFrame, const CutlistRenderParams& inParams)> mOnRender{};
    int mStillFrom = 1000; ///< From this frame on the picture counts as still.
    FieldType mFieldType = kFieldType_Any;
};

/// One node over a thousand frames, each of which shows its number, at one small size whatever is asked.
class StubSequence final
    : public OLT::Component<StubSequence, Quor::ISequenceVideoFormat, Tavi::IRenderableCutlistProvider>
{
public:
    explicit StubSequence(SequenceScript inScript = {});

    Rect GetBounds() const override { return kSmallRect; }
    PixelAspectRatio GetPixelAspectRatio() const override { return kPixelAspectRatio_Square; }
    FieldType GetFieldType() const override { return mFieldType; }
    FrameRate GetFrameRate() const override { return kFrameRate_Video25; }

    Tavi::CutlistRef GetCutlist(const ImmutableString&, bool inWait) override { return Give("edited", inWait); }
    Tavi::CutlistRef GetCutlistWithPreviews(const ImmutableString&, bool inWait) override
    {
        return Give("all", inWait);
    }
    Tavi::CutlistRef GetCutlistWithFinalPreviews(const ImmutableString&, bool inWait) override
    {
        return Give("final", inWait);
    }

    /// For a request of normal priority whose ID is the frame's number, and which caches nothing.
    RenderRequestSettings SettingsFor(int inFrame);

    std::atomic<bool> mIsBuilding = false; ///< It then has a cutlist only for those who wait.
    std::atomic<const char*> mLastQuery = "";

private:
    Tavi::CutlistRef Give(const char* inQuery, bool inWait);

    const FieldType mFieldType;
    Tavi::CutlistRef mCutlist;
};

using StubSequenceRef = OLT::InterfaceRef<StubSequence>;

/// Writes down every answer as "ID frame N", "ID cancelled" or "ID error CODE".
class AnswerLog final : public OLT::WeakComponent<AnswerLog, IRenderFrameClient>
{
public:
    using Lines = std::vector<std::string>;

    void OnRenderComplete(std::uint64_t, std::uint32_t inID, TickTime, VideoFrameRef inFrame, std::int32_t) override;
    void OnRenderCancelled(std::uint64_t, std::uint32_t inID, TickTime) override;
    void OnRenderError(std::uint64_t, std::uint32_t inID, TickTime, Result inResult) override;

    void Add(std::uint32_t inID, const VideoFrameRef& inFrame, bool inCancelled, Result inResult);
    InitiateRenderCallback AsCallback();

    /// Waits for at least so many new lines, and takes all that there are.
    Lines Take(std::size_t inAtLeast = 0);

    /// Runs after each answer has been written down.
    std::function<void(std::uint32_t inID, const VideoFrameRef& inFrame)> mOnAnswer;

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    Lines mLines;
};

/// Stops the clock, at the given time.
void SetClockTo(std::chrono::nanoseconds inTime);

/// Stops the clock for as long as it lives, and then brings the system's back.
class StoppedClock
{
public:
    explicit StoppedClock(std::chrono::nanoseconds inTime) { SetClockTo(inTime); }
    ~StoppedClock();
    StoppedClock(const StoppedClock&) = delete;
    StoppedClock& operator=(const StoppedClock&) = delete;
};

/// Returns once the queue's own thread has taken everything added before as far as it goes without a render worker.
void SettleQueue();

/// Runs the call on one of the executor's threads, and waits for it.
void RunOn(const qelcore::threads::ExecutorPtr& inExecutor, const std::function<void()>& inCall);

int GetFreeMemoryUnits();

} // namespace Testing
