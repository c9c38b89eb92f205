/*
 * Surrounds the render queue with a sequence, a prefetch and a client that a test controls.
 * StubSequence puts one StubNode into an immutable cutlist, and the node calls the script's hooks
 * with plain frame numbers when it is asked for hashes, prefetches or frames. Its frames carry
 * their number as a picture, which AnswerLog reads back into a line of text, so that a test can
 * compare strings. The log is guarded by a mutex and the prefetch's counters are atomic, since the
 * queue and the test use them from different threads.
 */
#include "Support/QueueDoubles.h"

#include "Graph/IdentityHash.h"
#include "Graph/MutableCutlist.h"
#include "Graph/RenderableNodeCommonImpl.h"
#include "Nilo/VideoFrame.h"
#include "OLT/WaitableObject.h"
#include "Queue/RenderFrameQueueImpl.h"

#include <sstream>

namespace Testing
{
namespace
{

// 40 seconds at 25 frames a second. The default mStillFrom is the same number, so a default script
// reports no still range within the segment.
constexpr int kFrameCount = 1000;

int FrameNumber(const FrameTime& inTime)
{
    // The earlier of the two field times decides, counted at 25 frames a second whatever rate a
    // request has: 0.4 s is frame 10.
    return inTime.Earlier().ToFrame32(kFrameRate_Video25);
}

class StubNode final : public OLT::Component<StubNode, RenderableNodeCommonImpl, IRenderableNodeProducerProvider,
                                             IRenderableNodeProducer>
{
public:
    explicit StubNode(SequenceScript inScript) : mScript(std::move(inScript)) {}

    ImmutableString GetNodeType() const override { return ImmutableString::CreateStatic("StubNode"); }
    ProducerRef GetProducer(const FrameTime&, const CutlistRenderParams&) override { return GetSelf(); }

    void GetExtendedStillRanges(const TimeRange& inRange, Tavi::TimeRangeList& ioRanges) override
    {
        // With mStillFrom at 10, a range that ends at frame 20 adds 0.4 s to 0.8 s, and one that
        // ends at frame 10 or before adds nothing.
        if (FrameStart(mScript.mStillFrom) < inRange.mEnd)
            ioRanges.push_back({FrameStart(mScript.mStillFrom), inRange.mEnd});
    }

    Guid GetFrameHash(const FrameTime& inTime, const CutlistRenderParams& inParams) override
    {
        if (mScript.mOnHash)
            mScript.mOnHash(FrameNumber(inTime));
        // mID differs for each node, so two sequences do not share hashes even at the same time
        // and size. Of the parameters only width and height count.
        return IdentityHash("StubNode").Mix(mID, inTime, inParams.mWidth, inParams.mHeight).ToGuid();
    }

    Result RenderFrame(const FrameTime& inTime, const CutlistRenderParams& inParams, VideoFrameRef& outFrame) override
    {
        // The hook runs before the frame is made, so it can hold the render up or fail it. On
        // failure outFrame stays as it was.
        const Result result = mScript.mOnRender ? mScript.mOnRender(FrameNumber(inTime), inParams) : kResultOK;
        if (Succeeded(result))
            outFrame = MakeNumberedFrame(FrameNumber(inTime));
        return result;
    }

private:
    void PrefetchSelf(const FrameTime& inTime, const CutlistRenderParams&, PrefetchList& ioPrefetches) override
    {
        if (mScript.mOnPrefetch)
            mScript.mOnPrefetch(FrameNumber(inTime), ioPrefetches);
    }

    const SequenceScript mScript;
    const Guid mID = Guid::CreateUnique();
};

} // namespace

VideoFrameRef MakeNumberedFrame(int inNumber)
{
    VideoFrameRef frame;
    ThrowIfFailed(
        Nilo::CreateVideoFrame(frame, kBGRA[0], kSmallRect.mRight, kSmallRect.mBottom, kPixelAspectRatio_Square));
    PaintNumber(frame, kField_Both, inNumber);
    return frame;
}

Result StubPrefetch::InitiatePrefetch()
{
    ++mStarts;
    return mStartResult;
}

Result StubPrefetch::GetPrefetchedFrame(VideoFrameRef& outFrame)
{
    // Counted before the hook runs and before mArrived is read. A waiting test thus wakes as soon
    // as a poll has begun, and mOnPoll can set mArrived to let this very poll succeed.
    ++mPolls;
    mPolls.notify_all();
    if (mOnPoll)
        mOnPoll();
    if (!mArrived)
        return kResultFail;
    outFrame = MakeNumberedFrame(kNumber);
    return kResultOK;
}

Result StubPrefetch::CancelPrefetch()
{
    ++mCancels;
    return kResultOK;
}

bool StubPrefetch::ContinueWaitingForPrefetch(double inSecondsWaited)
{
    mSecondsWaited = inSecondsWaited;
    return mAsksToWait;
}

void StubPrefetch::WaitForPolls(int inCount)
{
    // The target is relative to the polls so far: at 3 polls, a count of 2 waits for 5. Each wait
    // ends once the value differs from the one last read, so a poll that comes between the read
    // and the wait is not missed.
    const int target = mPolls + inCount;
    for (int polls = mPolls; polls < target; polls = mPolls)
        mPolls.wait(polls);
}

StubSequence::StubSequence(SequenceScript inScript) : mFieldType(inScript.mFieldType)
{
    // The script is moved from only here, after the initialiser list has read its field type.
    const auto node = OLT::Create<StubNode>(std::move(inScript));
    node->MakeImmutable();
    const MutableCutlistRef cutlist = CreateMutableCutlist({});
    cutlist->AddSegment(kTime_Zero, FrameStart(kFrameCount), kTime_Zero, node);
    cutlist->MakeImmutable();
    mCutlist = cutlist;
}

Tavi::CutlistRef StubSequence::Give(const char* inQuery, bool inWait)
{
    // Only the pointer is stored, so inQuery must be a string literal or live as long. The answer
    // is null in one case alone: the cutlist is being built and the caller does not wait.
    mLastQuery = inQuery;
    return inWait || !mIsBuilding ? mCutlist : nullptr;
}

RenderRequestSettings StubSequence::SettingsFor(int inFrame)
{
    // Source and output have the same rectangle and pixel shape, so the request asks for no
    // scaling.
    return {.mTime = FrameStart(inFrame),
            .mFrameRate = kFrameRate_Video25,
            .mSourceRect = kSmallRect,
            .mSourcePixelAspectRatio = kPixelAspectRatio_Square,
            .mCutlistProvider = GetSelf(),
            .mRenderQuality = kRenderQuality_High,
            .mOutputRect = kSmallRect,
            .mOutputPixelAspectRatio = kPixelAspectRatio_Square,
            .mRequestedFormats = kBGRA,
            .mPriority = kRenderPriorityNormal,
            .mRequestID = static_cast<std::uint32_t>(inFrame)};
}

void AnswerLog::OnRenderComplete(std::uint64_t, std::uint32_t inID, TickTime, VideoFrameRef inFrame, std::int32_t)
{
    Add(inID, inFrame, false, kResultOK);
}

void AnswerLog::OnRenderCancelled(std::uint64_t, std::uint32_t inID, TickTime)
{
    Add(inID, nullptr, true, kResultOK);
}

void AnswerLog::OnRenderError(std::uint64_t, std::uint32_t inID, TickTime, Result inResult)
{
    Add(inID, nullptr, false, inResult);
}

void AnswerLog::Add(std::uint32_t inID, const VideoFrameRef& inFrame, bool inCancelled, Result inResult)
{
    // A line never holds the ID alone: without a frame and without cancellation it reads as an
    // error, even for kResultOK. A cancelled answer with a failing result shows both.
    std::ostringstream line;
    line << inID;
    if (inFrame)
        line << " frame " << ReadNumbers(inFrame);
    if (inCancelled)
        line << " cancelled";
    if (inResult != kResultOK || (!inFrame && !inCancelled))
        line << " error " << std::hex << std::uppercase << inResult;
    {
        // The lock ends before the hook is called, so mOnAnswer may itself call Take, and finds
        // this line already there.
        const std::lock_guard lock(mMutex);
        mLines.push_back(line.str());
        mChanged.notify_all();
    }
    if (mOnAnswer)
        mOnAnswer(inID, inFrame);
}

InitiateRenderCallback AnswerLog::AsCallback()
{
    // Ends in Add just as the client methods do, so both ways of answering give the same lines.
    return [self = GetSelf()](VideoFrameRef inFrame, std::uint32_t inID, RenderableSourceRef, bool inCancelled,
                              Result inResult) { self->Add(inID, inFrame, inCancelled, inResult); };
}

AnswerLog::Lines AnswerLog::Take(std::size_t inAtLeast)
{
    std::unique_lock lock(mMutex);
    // There is no time limit, so asking for more lines than will come blocks for good. Zero
    // returns at once with whatever is there.
    mChanged.wait(lock, [&] { return mLines.size() >= inAtLeast; });
    return std::exchange(mLines, {});
}

void SetClockTo(std::chrono::nanoseconds inTime)
{
    static std::atomic<std::chrono::nanoseconds> sTime;
    // Set before the clock is installed, so that its first reading is already the given time. The
    // time is static because the lambda captures nothing, and atomic because other threads may
    // read the clock meanwhile.
    sTime = inTime;
    System::SetClock([] { return sTime.load(); });
}

StoppedClock::~StoppedClock()
{
    System::SetClock(nullptr);
}

void SettleQueue()
{
    // The second marker is not looked at before everything in the first one's pass has been answered.
    for (int marker = 0; marker < 2; ++marker)
    {
        // Lives for one pass of the loop, so the request must be answered before the pass ends.
        // Waiting here also keeps the second marker out of the queue until the first is done.
        OLT::WaitableObject answered;
        RenderFrameRequest request(kTime_Zero, PrefetchList(), kRequestID_None);
        request.SetWaitable(&answered);
        GetSharedRenderFrameQueue()->AddRenderRequest(request);
        answered.Wait();
    }
}

void RunOn(const qelcore::threads::ExecutorPtr& inExecutor, const std::function<void()>& inCall)
{
    // The lambda refers to this local and to inCall, which is valid only because Wait keeps this
    // call from returning first. Calling this from the executor's only thread would leave it
    // waiting for itself.
    OLT::WaitableObject done;
    inExecutor->Post([&] {
        inCall();
        done.Signal();
    });
    done.Wait();
}

int GetFreeMemoryUnits()
{
    // The cast is not checked at run time and relies on the shared queue being a
    // RenderFrameQueueImpl.
    return static_cast<RenderFrameQueueImpl&>(*GetSharedRenderFrameQueue()).GetFreeMemoryUnits();
}

} // namespace Testing
