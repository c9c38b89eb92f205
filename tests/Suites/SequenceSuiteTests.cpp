/*
 * Tests the suite calls through which a plug-in queues, renders, prefetches and cancels timeline
 * frames, and those through which it drives an accelerated renderer itself. The fixture opens a
 * timeline renderer whose completion callback appends to a locked list; Queue starts a request and
 * Next hands out the answers in order of arrival, while Render takes the synchronous path. Tests
 * that depend on timing swap an executor for a manual one, so that its work stands still until the
 * test runs it, cancels it or shuts the library down. Others fetch the renderer object behind the
 * ID and call its client interface directly, to feed it errors and unusable frames.
 */
#include "SuiteFixture.h"

#include "KorvFoundation/Executors.h"
#include "Support/ScriptedRendererPlugin.h"
#include "Support/UnusableFrame.h"
#include "Vorn/Application.h"

#include <barrier>
#include <thread>

namespace Testing
{
namespace
{

class SequenceSuite : public SuiteFixture
{
protected:
    struct Delivery
    {
        PluginVistrelFrameRecord mRecord;
        VideoFrameRef mFrame;
    };

    SequenceSuite() { Open(); }
    // The release runs before the members are destroyed, so the list and mutex used by the
    // callback still exist. A test may have released the ID already, so this relies on a repeated
    // release being harmless.
    ~SequenceSuite() override { mSequences.ReleaseTimelineRenderer(mRendererID); }

    /// The ID of a renderer of the scripted plug-in for the timeline, in the mode given.
    WqAcceleratedRendererID AcquireRendererOf(const ScriptedRendererPlugin& inPlugin, std::int32_t inMode) const
    {
        WqAcceleratedRendererID handle = 0;
        // An EXPECT is used because GoogleTest's ASSERT macros return without a value and cannot
        // stand in a function that returns one.
        EXPECT_EQ(mInvocation.AcquireAcceleratedRendererID(inPlugin.mScript.mID.AsUTF8().c_str(), GetTimelineID(),
                                                           inMode, &handle),
                  kSuiteResult_Success);
        return handle;
    }

    void Open()
    {
        // The lambda captures nothing, so it converts to a plain function pointer; the fixture
        // comes back through ioSelf, which is the `this` registered below.
        const auto receive = [](std::int32_t, void* ioSelf, WqTime, ZpixHandle inFrame,
                                PluginVistrelFrameRecord* inRecord) {
            auto& self = *static_cast<SequenceSuite*>(ioSelf);
            const std::lock_guard lock(self.mMutex);
            // TakeFrame puts the handle into a reference that lives as long as the entry. The raw
            // handle in the copied record is then only good for comparing.
            self.mDeliveries.push_back({*inRecord, TakeFrame(inFrame)});
            self.mDelivered.notify_all();
        };
        // A test may call Open again, so the previous renderer goes first; on the first call the
        // ID is still 0.
        mSequences.ReleaseTimelineRenderer(mRendererID);
        mSequences.CreateTimelineRenderer(GetTimelineID(), &mRendererID);
        mSequences.SetFrameCompletionProc(mRendererID, receive, this);
    }

    PluginVistrelRef GetRenderer() const { return PluginVistrelRef(GetRefFromCallbackInstanceID(mRendererID)); }

    // Each call overwrites mRequestID, so a test that needs an earlier ID must copy it before
    // queueing again.
    WqResult Queue(int inFrame, bool inOverBlack = true, std::uint64_t inClientData = 0, std::uint32_t inWidth = 16)
    {
        WqSegmentRenderParams params = kSDKParams;
        params.mCompositeOverBlack = inOverBlack;
        params.mWidth = inWidth;
        return mSequences.QueueFrame(mRendererID, Ticks(inFrame), &mRequestID, &params, 0, inClientData);
    }

    // Blocks until an answer arrives that was not yet taken, with no time limit, so a lost
    // delivery hangs the test. Entries are never erased, only passed by mTaken: after two
    // deliveries and one Next the list still has size 2 and mTaken is 1.
    Delivery Next()
    {
        std::unique_lock lock(mMutex);
        mDelivered.wait(lock, [&] { return mDeliveries.size() > mTaken; });
        return mDeliveries[mTaken++];
    }

    VideoFrameRef Render(int inFrame)
    {
        // The record starts zeroed, so a call that writes no frame leaves a null handle for
        // TakeFrame.
        PluginVistrelFrameRecord record{};
        mSequences.RenderFrame(mRendererID, Ticks(inFrame), &kSDKParams, 0, &record);
        return TakeFrame(record.mFrame);
    }

    WqRendererID mRendererID = 0;
    std::uint32_t mRequestID = 0;
    // Guards mDeliveries and mTaken, since the callback may run on another thread than the test.
    std::mutex mMutex;
    std::condition_variable mDelivered;
    std::vector<Delivery> mDeliveries;
    std::size_t mTaken = 0;
};

TEST_F(SequenceSuite, ARendererIsReleasedOnceHoweverOftenAndWhereverThatIsAsked)
{
    for (int round = 0; round < 200; ++round)
    {
        Open();
        PluginVistrelRef held = GetRenderer();
        // The test keeps one strong and one weak reference: the strong one shows a release too
        // many, the weak one a release too few.
        const OLT::WeakReference weak = OLT::IWeakReferenceCapableRef(held)->GetWeakReference();
        // Both threads wait here for each other, so that the two releases overlap as closely as
        // possible; the 200 rounds give a race many chances to appear.
        std::barrier together(2);
        const auto release = [&] {
            together.arrive_and_wait();
            EXPECT_EQ(mSequences.ReleaseTimelineRenderer(mRendererID), kSuiteResult_Success);
        };
        {
            // The jthread joins at the end of this block, so both releases have finished before
            // the references are checked.
            const std::jthread other(release);
            release();
        }
        // Had both calls dropped the suite's reference, the count would have reached zero in spite
        // of `held`, and this lock would fail.
        ASSERT_TRUE(weak.Lock());
        held.Reset();
        ASSERT_FALSE(weak.Lock());
    }
}

TEST_F(SequenceSuite, ARendererFromTheHostStaysTheHosts)
{
    // The second call of `create` first passes the host's earlier renderer to
    // ReleaseTimelineRenderer, which is the wrong release for it. The first call only releases the
    // one opened by the constructor.
    const auto create = [&] {
        mSequences.ReleaseTimelineRenderer(mRendererID);
        mSequences.CreateRenderer(mInstance->GetID(), &mRendererID, Ticks(1));
        return OLT::IWeakReferenceCapableRef(GetRenderer())->GetWeakReference();
    };
    const OLT::WeakReference releasedWrongly = create();
    const OLT::WeakReference handedBack = create();
    std::uint32_t count;
    EXPECT_EQ(mSequences.GetStillFrameCount(mRendererID, 0, &count), kSuiteResult_Success);

    mSequences.ReleaseRenderer(mInstance->GetID(), mRendererID);
    EXPECT_FALSE(handedBack.Lock());
    // The wrong release had no effect: this renderer lives until the plug-in instance goes, while
    // the one handed back through ReleaseRenderer is gone at once.
    EXPECT_TRUE(releasedWrongly.Lock());
    mInstance.Reset();
    EXPECT_FALSE(releasedWrongly.Lock());
}

TEST_F(SequenceSuite, AStillSaysHowLongItLastsAndComesFromTheCacheInsideTheCall)
{
    Queue(kStillFrame + 1, true, 11);
    const Delivery rendered = Next();
    EXPECT_NE(mRequestID, 0u);
    // The count runs from the asked frame to the end of the still: 3 at offset 1 and 1 at offset
    // 3, so the still covers offsets 0 to 3. The unary plus makes a temporary, so the tuple binds
    // no reference to a field of the record.
    EXPECT_EQ(std::tuple(+rendered.mRecord.mClientData, +rendered.mRecord.mStillFrameCount), std::tuple(11u, 3u));

    Queue(kStillFrame + 3, true, 12);
    // A request ID of 0 means that nothing is left pending. The size is checked before Next, which
    // would wait and so hide a late delivery.
    EXPECT_EQ(mRequestID, 0u);
    ASSERT_EQ(mDeliveries.size(), 2u);
    EXPECT_EQ(+Next().mRecord.mStillFrameCount, 1u);

    std::uint32_t count = 0;
    mSequences.GetStillFrameCount(mRendererID, Ticks(kPlainFrame), &count);
    EXPECT_EQ(count, 1u);
}

TEST_F(SequenceSuite, AFrameThatEndedBadlyLeavesNothingForTheNextAtItsTime)
{
    ManualExecutor& worker = MakeManual(sNormalPriorityRenderQueue);
    // The order matters: the queue must have passed its work to the manual worker before RunAll,
    // and Next would block for ever if the worker had not run.
    const auto finish = [&] {
        // The frame's media are in the cache, so the queue has nothing to wait for.
        SettleQueue();
        worker.RunAll();
        return Next();
    };
    RenderAt(mSequence, kStillFrame);
    const ReportLog quiet;
    GetRenderer()->SetTestSourceAlpha();

    Queue(kStillFrame);
    // The worker has not run yet, so the request is still pending and the cancel itself brings the
    // answer.
    mSequences.CancelAllRequests(mRendererID);
    EXPECT_EQ(+Next().mRecord.mStatus, kWqFrameStatus_Cancelled);
    Queue(kStillFrame, true, 0, 40'000);
    EXPECT_EQ(+finish().mRecord.mStatus, kWqFrameStatus_RenderError);
    // A width of 0 is refused by the call itself, so there is no delivery to take for it.
    EXPECT_EQ(Queue(kStillFrame, true, 0, 0), kSuiteResult_Exception);

    // The only request here without compositing over black. Anything left at this time by the
    // three before it would alter the picture.
    Queue(kStillFrame, false);
    EXPECT_TRUE(Shows(finish().mFrame, kHalfRed));
}

TEST_F(SequenceSuite, TheAlphaTestSeesWhatCompositingHides)
{
    const PluginVistrelRef renderer = GetRenderer();
    renderer->SetTestSourceAlpha();
    EXPECT_FALSE(renderer->HasRenderedFrame());
    EXPECT_EQ(ReadNumbers(Render(kPlainFrame)), "7");
    EXPECT_TRUE(renderer->HasRenderedFrame());
    EXPECT_FALSE(renderer->GetSourceHasAlpha());

    Queue(kStillFrame);
    EXPECT_TRUE(Shows(Next().mFrame, Color{128, 0, 0}));
    // The delivered picture is composited over black, yet the test still reports alpha, so it must
    // look at the source before compositing.
    EXPECT_TRUE(renderer->GetSourceHasAlpha());
    EXPECT_TRUE(Shows(Render(kStillFrame), Color{128, 0, 0}));
    // The same frame was composited twice above; getting the plain half red now shows that this
    // was done on a copy.
    Queue(kStillFrame, false);
    EXPECT_TRUE(Shows(Next().mFrame, kHalfRed)) << "the cached frame was drawn on";
}

TEST_F(SequenceSuite, OneErrorHasAStatusOfItsOwnInTheEditor)
{
    const ReportLog log;
    const ScopedDebugValue trace("Korv.PluginVistrel.OnRenderError ", "true");
    // A shared_ptr runs its deleter even for a null pointer, so the application type read here is
    // put back however the test ends.
    const std::shared_ptr<void> putBack(
        nullptr, [application = Vorn::GetApplicationType()](void*) { Vorn::SetApplicationType(application); });
    const RenderFrameClientRef client(GetRenderer());
    // The error goes straight to the client interface, so no render has to fail. The cast to
    // unsigned lets the status compare with the hexadecimal literals.
    const auto statusFor = [&](std::uint32_t inCode, Vorn::ApplicationType inApplication) {
        Vorn::SetApplicationType(inApplication);
        client->OnRenderError(0, 0, kTime_OneTick, OLT::MakeResult(inCode));
        return static_cast<std::uint32_t>(Next().mRecord.mStatus);
    };
    EXPECT_EQ(statusFor(0xA007021A, Vorn::kApplicationType_Editor), 0x80030010);
    // Both conditions are needed for the special status: the same code in the player, or another
    // code in the editor, gives the general one.
    EXPECT_EQ(statusFor(0xA007021A, Vorn::kApplicationType_Player), 0x80030004);
    EXPECT_EQ(statusFor(0xA00D0000, Vorn::kApplicationType_Editor), 0x80030004);
    EXPECT_THAT(log.GetReports().at(0).mMessage, testing::EndsWith("> <0> Error rendering frame at time 1\r\n"));
}

/// A sequence that cannot say where its stills are.
class SequenceWithoutCutlist final
    : public OLT::Component<SequenceWithoutCutlist, Quor::ISequenceVideoFormat, Tavi::IRenderableCutlistProvider>
{
public:
    Rect GetBounds() const override { return kSmallRect; }
    PixelAspectRatio GetPixelAspectRatio() const override { return kPixelAspectRatio_Square; }
    FieldType GetFieldType() const override { return kFieldType_Progressive; }
    FrameRate GetFrameRate() const override { return kFrameRate_Video25; }
    // Only the cutlist calls throw. The format calls answer normally, so what fails is the search
    // for stills.
    Tavi::CutlistRef GetCutlist(const ImmutableString&, bool) override { throw std::runtime_error("cutlist"); }
    Tavi::CutlistRef GetCutlistWithPreviews(const ImmutableString&, bool) override
    {
        throw std::runtime_error("cutlist");
    }
    Tavi::CutlistRef GetCutlistWithFinalPreviews(const ImmutableString&, bool) override
    {
        throw std::runtime_error("cutlist");
    }
};

TEST_F(SequenceSuite, APluginHearsOfEveryQueuedFrameEvenWhenItsDeliveryFails)
{
    const ReportLog quiet;
    // This worker is never run, so the queued frame stays pending while the test answers for it.
    MakeManual(sNormalPriorityRenderQueue);
    const PluginVistrelRef renderer = GetRenderer();
    const RenderFrameClientRef client(renderer);
    // Runs an answer on this thread and returns the record it delivered, or nothing. Unlike Next
    // it does not wait, so a missing delivery fails the test instead of hanging it. The mutex is
    // taken only afterwards, because the callback locks it too.
    const auto delivered = [&](const std::function<void()>& inAnswer) {
        try
        {
            inAnswer();
        }
        catch (...)
        {
        }
        const std::lock_guard lock(mMutex);
        return mDeliveries.size() > mTaken ? std::optional(mDeliveries[mTaken++].mRecord) : std::nullopt;
    };

    // Composited when it is delivered, on a copy that cannot be made.
    renderer->SetTestSourceAlpha();
    ASSERT_EQ(Queue(kPlainFrame, true, 21), kSuiteResult_Success);
    const auto frame = OLT::Create<UnusableFrame>();
    frame->mIsShared = frame->mIsAlphaInUse = true;
    const auto uncopied = delivered([&] { client->OnRenderComplete(21, mRequestID, Frames(kPlainFrame), frame, 0); });
    ASSERT_TRUE(uncopied) << "a failed compositing copy";
    EXPECT_EQ(std::tuple(+uncopied->mClientData, +uncopied->mStatus, ZpixHandle(uncopied->mFrame)),
              std::tuple(21u, kWqFrameStatus_RenderError, nullptr));
    // The queue's own request for the frame was still waiting.
    mSequences.CancelAllRequests(mRendererID);
    EXPECT_EQ(+Next().mRecord.mStatus, kWqFrameStatus_Cancelled);

    renderer->Initialize(OLT::Create<SequenceWithoutCutlist>(), kFrameRate_Video25, {}, {});
    // The frame itself is good, but without a still count it is delivered as an error with no
    // frame.
    const auto uncounted = delivered([&] { client->OnRenderComplete(22, 0, Frames(1), MakeFrame(16, 12, kRed), 0); });
    ASSERT_TRUE(uncounted) << "a still-frame count that fails";
    EXPECT_EQ(std::tuple(+uncounted->mClientData, +uncounted->mStatus, ZpixHandle(uncounted->mFrame)),
              std::tuple(22u, kWqFrameStatus_RenderError, nullptr));
    // A cancel keeps its own status although the count fails here as well.
    const auto cancelled = delivered([&] { client->OnRenderCancelled(23, 0, Frames(1)); });
    ASSERT_TRUE(cancelled) << "a cancel whose still-frame count fails";
    EXPECT_EQ(std::tuple(+cancelled->mClientData, +cancelled->mStatus), std::tuple(23u, kWqFrameStatus_Cancelled));
}

TEST_F(SequenceSuite, AFrameIsConvertedToTheWantedFormat)
{
    // The client data of 77 is set by the caller and must survive the call, which fills in the
    // rest.
    PluginVistrelFrameRecord record{77, -1, 0, 1, nullptr};
    mSequences.RenderFrameToPixelFormat(mRendererID, Ticks(1), &kSDKParams, 0, kWqPixelFormat_UYVY_422_8u_709, &record);
    const VideoFrameRef frame = TakeFrame(record.mFrame);
    EXPECT_EQ(ReadNumbers(frame), "6");
    EXPECT_EQ(frame->GetPixelFormat(), kPixelFormat_UYVY_422_8u_709);
    EXPECT_EQ(std::tuple(+record.mClientData, +record.mStatus, +record.mStillFrameCount), std::tuple(77u, 0, 1u));
}

TEST_F(SequenceSuite, APrefetchReadsTheMediaAndRendersNothing)
{
    ManualExecutor& reader = MakeManual(sVideoSourcePrefetcherQueue);
    const auto isComplete = [&](int inFrame) {
        // Starting from 9 tells a call that wrote nothing from an answer of 0 or 1.
        std::uint32_t answer = 9;
        mSequences.IsPrefetchComplete(mRendererID, Ticks(inFrame), &answer);
        return answer;
    };
    mSequences.PrefetchFrameWithParameters(mRendererID, Ticks(1), &kSDKParams);
    mSequences.PrefetchFrame(mRendererID, Ticks(2));
    SettleQueue();
    EXPECT_EQ(isComplete(1), 0u);
    reader.RunAll();
    // Frame 3 was never requested, so it stays incomplete although the reader has run everything.
    EXPECT_THAT((std::array{isComplete(1), isComplete(2), isComplete(3)}), ElementsAre(1, 1, 0));
    EXPECT_THAT(mDeliveries, IsEmpty());
}

TEST_F(SequenceSuite, FramesGoThroughTheCurrentAcceleratedRendererInTheRenderersMode)
{
    const auto plugin = LoadScriptedRenderer({.mSegments = {{3}}, .mOnRender = ScriptedRendererPlugin::CompleteAtOnce});
    EXPECT_EQ(ReadNumbers(Render(2)), "7");
    SetCurrentAcceleratedSequenceRendererID(plugin->mScript.mID);
    // The plug-in paints the timeline frame, 2, where the host shows media frame 2 + 5 = 7. Frame
    // 3 lies outside the plug-in's segment and falls back to the host: 3 + 5 = 8.
    EXPECT_EQ(ReadNumbers(Render(2)), "2");
    EXPECT_EQ(ReadNumbers(Render(3)), "8");

    mSequence->AddPreview(mSequence->GetCutlist({}, true)->GetHash(), {Frames(4), Frames(6)}, ColorMedia(kBlue),
                          Host::PreviewGrade::Draft);
    // The draft preview is ignored until the render mode is set, so frame 4 still reads 4 + 5 = 9;
    // afterwards it shows the blue preview.
    EXPECT_EQ(ReadNumbers(Render(4)), "9");
    GetRenderer()->SetRenderMode(true);
    EXPECT_TRUE(Shows(Render(4), kBlue));
    EXPECT_EQ(+plugin->GetLastSequence().mMode, 1u);
}

TEST_F(SequenceSuite, NoAcceleratedRendererIsMadeOrKeptOnceTheLibraryShutsDown)
{
    const auto plugin = LoadScriptedRenderer();
    AcquireRendererOf(*plugin, 0);
    EXPECT_EQ(plugin->TakeCalls(), "begin");
    ShutDownForGood();
    // The handle was never released by the test, so this end comes from the shutdown alone.
    EXPECT_EQ(plugin->TakeCalls(), "end") << "neither the suite nor the cache holds the renderer";
    EXPECT_FALSE(CreateAcceleratedRenderer(plugin->mScript.mID, Tavi::CutlistProviderRef(mSequence), false, {}));
    EXPECT_EQ(plugin->TakeCalls(), "");
}

TEST_F(SequenceSuite, AFrameStillQueuedAtShutdownIsAnsweredAsCancelled)
{
    MakeManual(sNormalPriorityRenderQueue);
    ASSERT_EQ(Queue(kPlainFrame, true, 31), kSuiteResult_Success);
    ShutDownForGood();
    // The worker never runs, so only the shutdown can answer. If it dropped the frame silently,
    // this would wait for ever.
    const Delivery dropped = Next();
    EXPECT_EQ(std::tuple(+dropped.mRecord.mClientData, +dropped.mRecord.mStatus, dropped.mFrame),
              std::tuple(31u, kWqFrameStatus_Cancelled, nullptr));
}

TEST_F(SequenceSuite, APluginDrivesAnAcceleratedRendererItself)
{
    const auto plugin = LoadScriptedRenderer();
    const WqAcceleratedRendererID handle = AcquireRendererOf(*plugin, 2);
    // The renderer was acquired with mode 2, but the plug-in is told 0.
    EXPECT_EQ(+plugin->GetLastSequence().mMode, 0u);

    std::vector<std::string> heard;
    const auto hear = [](void* ioHeard, std::uint32_t, ZpixHandle inFrame, std::int32_t inStatus) {
        static_cast<decltype(heard)*>(ioHeard)->push_back(std::to_string(inStatus) + ": " +
                                                          ReadNumbers(TakeFrame(inFrame)));
    };
    AcceleratedRenderParams params{Ticks(4), 16, 12, 1, 1, kSDKBGRA, kWqRenderQuality_Max, 0, 1, hear, &heard, 0, 1};
    // Statuses 0 and -1 reach the caller unchanged, while 5 arrives as -2; only 0 brings a frame.
    for (const std::int32_t status : {0, -1, 5})
    {
        mInvocation.InitiateAcceleratedRender(handle, &params);
        plugin->Complete(status);
    }
    const AcceleratedRenderParams passed = plugin->GetLastRender();
    EXPECT_EQ(std::tuple(+passed.mRequestID, +passed.mQuality, +passed.mCompositeOverBlack, +passed.mPrefetchOnly),
              std::tuple(+params.mRequestID, 4, 1, 0));

    mInvocation.InitiateAcceleratedRender(handle, &params);
    EXPECT_EQ(mInvocation.CancelAcceleratedRender(handle, params.mRequestID), kSuiteResult_Success);
    // The plug-in completes with success after the cancel, yet the caller hears -2 without a
    // frame, and hears it once: four requests give four entries.
    plugin->Complete(0);
    EXPECT_THAT(heard, ElementsAre("0: 4", "-1: no frame", "-2: no frame", "-2: no frame"));
}

} // namespace
} // namespace Testing
