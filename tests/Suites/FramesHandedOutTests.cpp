/*
 * Proves that the pixels of a frame are made before the frame is handed out, and that a failure to
 * make them reaches the caller as a failed request and a report naming the frame. The fixture's
 * source runs a hook when pixels are made; the hook notes its thread and throws once mIsCut is
 * set. A table of functions sends the same request through the different interfaces and reduces
 * each outcome to an Answer, so that one loop can compare them. Whether the file is cut before or
 * after the request decides which of the two rules a loop checks.
 */
#include "SuiteFixture.h"

#include "Korv/InitiateRender.h"
#include "Korv/RenderableSource.h"
#include "KorvFoundation/Executors.h"
#include "Nilo/VideoFrame.h"
#include "Support/Reports.h"

namespace Testing
{
namespace
{

/// What one way out of the library answered: its code as text, and the frame when it gave one.
struct Answer
{
    // The tests compare the whole text with "ok", so anything added to it, such as a status,
    // counts as a failure.
    std::string mCode;
    VideoFrameRef mFrame;
};

/// Receives the end of one render as a client of the queue does.
class AnswerPromise final : public OLT::WeakComponent<AnswerPromise, IRenderFrameClient>
{
public:
    // The three endings set the same promise, and a promise takes one value, so an object of this
    // class serves a single render.
    void OnRenderComplete(std::uint64_t, std::uint32_t, TickTime, VideoFrameRef inFrame, std::int32_t) override
    {
        mAnswer.set_value({"ok", inFrame});
    }
    void OnRenderCancelled(std::uint64_t, std::uint32_t, TickTime) override
    {
        mAnswer.set_value({"cancelled", nullptr});
    }
    void OnRenderError(std::uint64_t, std::uint32_t, TickTime, Result inResult) override
    {
        mAnswer.set_value({"error " + std::to_string(inResult), nullptr});
    }

    // Blocks until one of the callbacks has run. It can be called once, because get() leaves the
    // future without a state.
    Answer Get() { return mFuture.get(); }

private:
    std::promise<Answer> mAnswer;
    // Has to stay below mAnswer: members are initialised in the order of their declaration, and
    // this one takes its future from the promise.
    std::future<Answer> mFuture = mAnswer.get_future();
};

// Gives success the same word that the other ways use, and keeps the number of any other result
// for the failure message.
std::string SuiteCode(WqResult inResult)
{
    return inResult == kSuiteResult_Success ? "ok" : "code " + std::to_string(inResult);
}

/// Every way by which a frame leaves the library for a host or a plug-in, over a sequence of one clip whose frames make
/// their pixels when first read, as a .y4m file's frames do that a stack has drawn into the cache from rows.
class FramesHandedOut : public SuiteFixture
{
protected:
    // Has to lie below 8, the length in frames of the clip that UseMediaThatCanBeCut builds.
    static constexpr std::int64_t kFrame = 3;

    using Exit = std::function<Answer(FramesHandedOut&)>;

    struct Way
    {
        const char* mName;
        Exit mExit;
        bool mIsOnCallersThread; ///< Else it answers from a render thread, which makes the frame.
    };

    static Host::Clip DrawnAtHalfOpacity(Host::Clip inClip)
    {
        inClip.mOpacity = Host::Opacity{50};
        return inClip;
    }

    /// A file cut after it was opened: the frames it no longer holds fail to make their pixels, as a reader says. Over
    /// inBelow, when it is given, at half opacity, so that a stack draws it.
    void UseMediaThatCanBeCut(const Host::MediaRef& inBelow = nullptr)
    {
        // Runs when pixels are made, not when the frame is asked for, and reads mIsCut at that
        // moment. That is what lets a test cut the file between the two.
        const auto failIfCut = [this](std::int64_t inFrame) {
            mWasMadeOnRenderThread = sNormalPriorityRenderQueue->IsCallingThreadOwn();
            if (mIsCut)
                throw std::runtime_error("cut.y4m: frame " + std::to_string(inFrame) +
                                         " is no longer in the file whole");
        };
        const ScriptedSourceRef source =
            CreateScriptedSource({.mPassesThrough = true, .mLeavesPixelsUnmade = true, .mOnMake = failIfCut});
        mMedia = Host::CreateMedia(source, {});
        const Host::Clip clip{.mMedia = mMedia, .mDuration = Frames(8)};
        if (inBelow)
            UseSequence(Stack({{.mMedia = inBelow, .mDuration = clip.mDuration}, DrawnAtHalfOpacity(clip)}));
        else
            UseSequence(Stack({clip}));

        // Reads the frame once so that later requests can meet it with its pixels still unmade.
        // The read succeeds even while mIsCut is still true from an earlier pass, because it does
        // not run the hook. A failing ASSERT leaves this function alone, not the test that called
        // it.
        VideoFrameRef inCache;
        ASSERT_EQ(source->GetVideoFrame(source->RequestFor(kFrame), Quor::ReadMode::Read, inCache), kResultOK);
    }

    static Answer ThroughInitiateRender(FramesHandedOut& inSelf)
    {
        const Tavi::CutlistProviderRef provider(inSelf.mSequence);
        const RenderableSourceRef source = CreateRenderableCutlistSource(provider, kFrameRate_Video25, {});
        CutlistRenderParams params = ParamsFor(inSelf.mSequence, kFrame);
        std::promise<Answer> answer;
        // The callback writes to a local that it captured by reference. Waiting for the future
        // before returning keeps that local and the source alive until the answer is there.
        InitiateRender(source, params.mFrameTime, params, GetNextRequestID(),
                       [&](VideoFrameRef inFrame, std::uint32_t, RenderableSourceRef, bool, Result inResult) {
                           // A success without a frame is an error too, so "ok" implies a frame.
                           answer.set_value({Succeeded(inResult) && inFrame ? "ok" : "error", inFrame});
                       });
        return answer.get_future().get();
    }

    // Passes true for waiting and no client, so the frame or the failure is known when the call
    // returns.
    static Answer ThroughRenderFrame(FramesHandedOut& inSelf)
    {
        const RenderFrameRef renderer(new RenderFrame);
        renderer->SetOutputRect(kSmallRect, kPixelAspectRatio_Square);
        VideoFrameRef frame;
        const Result result = renderer->RenderVideoSegments(Frames(kFrame), kFrameRate_Video25, inSelf.mSequence, kBGRA,
                                                            true, kRenderPriorityNormal, 0, frame, nullptr);
        return {Succeeded(result) && frame ? "ok" : "error", frame};
    }

    static Answer ThroughRenderFrameClient(FramesHandedOut& inSelf)
    {
        const RenderFrameRef renderer(new RenderFrame);
        renderer->SetOutputRect(kSmallRect, kPixelAspectRatio_Square);
        const auto client = OLT::Create<AnswerPromise>();
        // The client is set before the render is asked for, since the answer may come from another
        // thread at any moment after that.
        renderer->SetClient(client);
        VideoFrameRef frame;
        renderer->RenderVideoSegments(Frames(kFrame), kFrameRate_Video25, inSelf.mSequence, kBGRA, false,
                                      kRenderPriorityNormal, 0, frame, nullptr);
        // A frame that came back from the call itself is the answer. The client is awaited only
        // without one, because Get() would block for good if no callback followed.
        return frame ? Answer{"ok", frame} : client->Get();
    }

    static Answer ThroughClipRenderSuite(FramesHandedOut& inSelf)
    {
        const WqTime time = Ticks(kFrame);
        // Starts at null, so that a request that fails without writing it still gives TakeFrame a
        // defined handle.
        ZpixHandle frame = nullptr;
        const WqResult result =
            inSelf.mClips.RenderFrame(inSelf.RegisterClip(inSelf.mMedia), &time, &kClipForm, 1, true, &frame);
        return {SuiteCode(result), TakeFrame(frame)};
    }

    static Answer ThroughVideoSegmentRenderSuite(FramesHandedOut& inSelf)
    {
        NodeAnswer answer;
        std::uint32_t request = 0;
        const WqResult result = inSelf.mNodes.QueueMediaFrame(inSelf.RegisterClip(inSelf.mMedia), &kMediaForm,
                                                              Ticks(kFrame), NodeAnswer::Receive, &answer, &request);
        // A refused request answers with its own code, an accepted one with the status that its
        // callback received, so a failure at either stage shows in the text.
        return {SuiteCode(result == kSuiteResult_Success ? answer.GetStatus() : result), answer.GetFrame()};
    }

    static Answer ThroughSequenceRenderSuite(FramesHandedOut& inSelf)
    {
        WqRendererID renderer = 0;
        inSelf.mSequences.CreateTimelineRenderer(inSelf.GetTimelineID(), &renderer);
        PluginVistrelFrameRecord record{};
        const WqResult result = inSelf.mSequences.RenderFrame(renderer, Ticks(kFrame), &kSDKParams, 0, &record);
        inSelf.mSequences.ReleaseTimelineRenderer(renderer);
        // The call can succeed while the record is not ready. With a status of 2, say, the text
        // becomes "ok, status 2", which differs from "ok" and so fails the comparison.
        const bool isReady = result == kSuiteResult_Success && record.mStatus == kWqFrameStatus_Ready;
        return {isReady ? "ok" : SuiteCode(result) + ", status " + std::to_string(record.mStatus),
                TakeFrame(record.mFrame)};
    }

    static Answer ThroughLegacyClipFrame(FramesHandedOut& inSelf)
    {
        ZpixHandle frame = nullptr;
        // The frame number is passed unscaled: at 25 frames per second one legacy unit is one
        // frame, so 3 means frame 3.
        const WqResult result =
            inSelf.mLegacy.LegacyGetClipVideoFrame(static_cast<std::int32_t>(kFrame), &frame, &kSDKRect, &kSDKBGRA, 1,
                                                   1, 1, inSelf.RegisterClip(inSelf.mMedia));
        return {SuiteCode(result), TakeFrame(frame)};
    }

    static Answer ThroughLegacyTimelineFrame(FramesHandedOut& inSelf)
    {
        ZpixHandle frame = nullptr;
        const WqResult result = inSelf.mLegacy.LegacyGetTimelineFrame(
            inSelf.GetTimelineID(), static_cast<std::int32_t>(kFrame), &frame, &kSDKRect, &kSDKBGRA, 1, 1, 1, false);
        return {SuiteCode(result), TakeFrame(frame)};
    }

    /// The renderer reads its input through the Clip Render Suite, on the caller's thread, and its output is what the
    /// client gets.
    static Answer ThroughAcceleratedRenderer(FramesHandedOut& inSelf)
    {
        LoadRendererPlugin("PassThroughRenderer");
        // Takes the first module of the list, so the plug-in just loaded must not stand behind
        // another renderer plug-in.
        const auto renderer =
            IAcceleratedRendererModule::GetModules().front()->CreateSequenceRenderer(inSelf.mSequence, {});
        const auto client = OLT::Create<AnswerPromise>();
        renderer->InitiateRender({Frames(kFrame), 16, 12, kPixelAspectRatio_Square, kBGRA}, client, 0, 1);
        return client->Get();
    }

    // Stands below the functions it names, because the initialiser of a static member sees only
    // what the class has declared so far. The accelerated renderer is marked true like the Clip
    // Render Suite, through which it reads its input.
    inline static const Way kWays[] = {
        {"Korv::InitiateRender", ThroughInitiateRender, false},
        {"Korv::RenderFrame, waiting", ThroughRenderFrame, false},
        {"Korv::RenderFrame, to its client", ThroughRenderFrameClient, false},
        {"Clip Render Suite", ThroughClipRenderSuite, true},
        {"Video Segment Render Suite", ThroughVideoSegmentRenderSuite, false},
        {"Sequence Render Suite", ThroughSequenceRenderSuite, false},
        {"legacy clip frame", ThroughLegacyClipFrame, false},
        {"legacy timeline frame", ThroughLegacyTimelineFrame, false},
        {"accelerated renderer", ThroughAcceleratedRenderer, true},
    };

    // Atomic, because the test thread sets it while the hook may read it on a render thread.
    std::atomic<bool> mIsCut = false;
    // Keeps the answer of the latest making, so it must be read before another frame is made.
    std::atomic<bool> mWasMadeOnRenderThread = false;
    // For the ways that ask for a clip; the others ask for mSequence, which shows the same media.
    Host::MediaRef mMedia;
};

// The first loop cuts the file after the frame was handed out, the second before it is asked for.
// Both build a new source for each way, so no way profits from pixels that an earlier one had
// made.
TEST_F(FramesHandedOut, AFrameIsMadeBeforeItLeavesAndAMakingThatFailsIsTheCallersFailureByName)
{
    for (const auto& [name, exit, isOnCallersThread] : kWays)
    {
        SCOPED_TRACE(name);
        // The pass before ended with the file cut, which would make this request fail.
        mIsCut = false;
        UseMediaThatCanBeCut();
        const Answer answer = exit(*this);
        ASSERT_EQ(answer.mCode, "ok");
        ASSERT_TRUE(answer.mFrame);
        EXPECT_EQ(mWasMadeOnRenderThread, !isOnCallersThread) << "where the render's helpers can share the making";
        // From here on the hook throws, so reading the number 3 works only if the pixels were made
        // before the exit returned.
        mIsCut = true;
        EXPECT_NO_THROW(EXPECT_EQ(ReadNumbers(answer.mFrame), std::to_string(kFrame)))
            << "the file was cut after the frame was handed out";
    }
    for (const auto& [name, exit, isOnCallersThread] : kWays)
    {
        SCOPED_TRACE(name);
        UseMediaThatCanBeCut();
        mIsCut = true;
        const ReportLog log;
        const Answer answer = exit(*this);
        EXPECT_NE(answer.mCode, "ok");
        EXPECT_FALSE(answer.mFrame);
        // The text thrown by the hook, "cut.y4m: frame 3 is no longer in the file whole", has to
        // arrive in a report, not just a bare error code.
        EXPECT_THAT(log.GetReports(), testing::Contains(testing::Field(
                                          &qelcore::debug::Report::mMessage,
                                          testing::HasSubstr("frame " + std::to_string(kFrame) + " is no longer"))));
    }
}

// Here the stack needs the pixels itself, to blend them over blue, so the making fails in the
// middle of a render and not on the frame's way out.
TEST_F(FramesHandedOut, AStackThatDrawsAFrameThatTheFileNoLongerHoldsFailsByNameOnEveryRoute)
{
    // The same failure takes two forms: the queue turns it into a failed result, while the
    // producers let an exception reach the caller. Both must leave the report.
    const std::pair<const char*, std::function<void()>> routes[] = {
        {"through the queue", [this] { EXPECT_NE(ThroughRenderFrame(*this).mCode, "ok"); }},
        {"through the producers", [this] { EXPECT_THROW(RenderAt(mSequence, kFrame), RenderRequestException); }},
    };
    for (const auto& [name, route] : routes)
    {
        SCOPED_TRACE(name);
        UseMediaThatCanBeCut(ColorMedia(kBlue));
        mIsCut = true;
        const ReportLog log;
        route();
        EXPECT_THAT(log.GetReports(), testing::Contains(testing::Field(
                                          &qelcore::debug::Report::mMessage,
                                          testing::HasSubstr("frame " + std::to_string(kFrame) + " is no longer"))));
    }
}

/// The picture is as wide as it was asked, and as high as the sequence's shape makes it.
TEST_F(FramesHandedOut, AFrameTooLargeToMakeFailsNamingItsSize)
{
    constexpr std::int32_t kSide = 100'000;
    const RenderFrameRef renderer(new RenderFrame);
    renderer->SetOutputRect(Rect::OfSize(kSide, kSide), kPixelAspectRatio_Square);
    const ReportLog log;
    VideoFrameRef frame;
    EXPECT_TRUE(Failed(renderer->RenderVideoSegments(Frames(kPlainFrame), kFrameRate_Video25, mSequence, kBGRA, true,
                                                     kRenderPriorityNormal, 0, frame, nullptr)));
    // The match ends behind the multiplication sign, so it fixes the width and leaves the height
    // open.
    EXPECT_THAT(log.GetReports(), testing::Contains(testing::Field(&qelcore::debug::Report::mMessage,
                                                                   testing::HasSubstr("a frame of 100000 × "))));
}

} // namespace
} // namespace Testing
