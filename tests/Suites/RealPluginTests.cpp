/*
 * Runs example plug-ins, a pass-through renderer, a crashing renderer and an exporter, against the
 * library. Renderers claim stretches of a sequence, and what they do not claim or refuse falls
 * back to the ordinary render queue; the tests check both the split and the equality of the
 * pictures. The comparisons clear the shared frame cache between two renders, since the second
 * could otherwise be answered with the frame of the first. Other tests cover the threads that
 * answers come from, shutdown with a render still running, and crashes.
 */
#include "SuiteFixture.h"

#include "KorvFoundation/Executors.h"
#include "Nilo/SharedVideoFrameCache.h"

#include <thread>

namespace Testing
{
namespace
{

using testing::Contains;
using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

using RealPlugins = SuiteFixture;

// Gives each claimed stretch as a pair of start and end frame at 25 frames per second; the end is
// the first frame no longer claimed.
std::vector<std::pair<std::int64_t, std::int64_t>> ListClaimedFrames(const AcceleratedRendererRef& inRenderer)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> claimed;
    for (const auto& [start, segment] : inRenderer->GetSegments())
        claimed.emplace_back(start.ToFrame64(kFrameRate_Video25), segment.mEnd.ToFrame64(kFrameRate_Video25));
    return claimed;
}

TEST_F(RealPlugins, TheExampleClaimsOnlyFinishedPicturesAndNobodySeesADifference)
{
    const Host::TrackID track = mSequence->AddTrack();
    const Host::MediaRef media = NumberedMedia({.mPassesThrough = true});
    // Ends up as the length of the whole sequence, which the loop over the frames below relies on.
    int start = kEditLength;
    for (Host::Clip clip :
         std::vector<Host::Clip>{{.mMedia = NumberedMedia({.mWidth = 32, .mHeight = 24, .mPassesThrough = true})},
                                 {.mMedia = media, .mOpacity = Host::Opacity{50}},
                                 {.mMedia = media, .mMotion = Host::Motion{.mScale = 50}},
                                 {.mMedia = media, .mBackwards = true},
                                 {.mMedia = media, .mInPoint = Frames(40)}})
    {
        // exchange returns the old start and moves it on by two, so the clips follow one another
        // without a gap.
        clip.mStart = Frames(std::exchange(start, start + 2));
        clip.mDuration = Frames(2);
        mSequence->AddClip(track, clip);
    }

    const auto renderer = CreateAcceleratedRenderer(LoadRendererPlugin("PassThroughRenderer"), mSequence, false, {});
    // Of the five added clips, the first four differ from a finished picture by size, opacity,
    // scale or direction. The fifth merely starts at another source frame, so it alone is claimed:
    // it begins four clips of two frames after kEditLength, at 34.
    EXPECT_THAT(ListClaimedFrames(renderer), ElementsAre(std::pair(0, 8), std::pair(34, 36)));
    for (int frame = 0; frame < start; ++frame)
    {
        const VideoFrameRef accelerated = RenderDirectly(frame, renderer);
        // Without this the plain render could return the very frame that the plug-in had made, and
        // the difference would be 0 whatever the plug-in did.
        Nilo::SharedVideoFrameCache::Clear();
        EXPECT_EQ(LargestDifference(accelerated, RenderDirectly(frame)), 0) << frame;
    }
}

TEST_F(RealPlugins, ClaimedFramesArriveFromThePluginsThreadAndTheOthersFromTheQueue)
{
    const auto answers = OLT::Create<AnswerLog>();
    std::promise<bool> cameFromQueue;
    answers->mOnAnswer = [&, test = std::this_thread::get_id()](std::uint32_t, const VideoFrameRef&) {
        EXPECT_NE(std::this_thread::get_id(), test);
        // The used promise is swapped for a new one before its value is set. Setting it wakes the
        // test, which may ask the member for its next future at once.
        std::exchange(cameFromQueue, {}).set_value(sNormalPriorityRenderQueue->IsCallingThreadOwn());
    };
    const RenderFrameRef view(new RenderFrame);
    view->SetClient(answers);
    view->SetAcceleratedRenderer(
        CreateAcceleratedRenderer(LoadRendererPlugin("PassThroughRenderer"), mSequence, false, {}));
    const auto isRenderedByQueue = [&](int inFrame, const Rect& inSize) {
        // Taken before the render starts, because the callback replaces the promise as soon as an
        // answer comes.
        std::future<bool> answer = cameFromQueue.get_future();
        VideoFrameRef none;
        view->SetOutputRect(inSize, kPixelAspectRatio_Square);
        view->RenderVideoSegments(Frames(inFrame), kFrameRate_Video25, mSequence, kBGRA, false, kRenderPriorityNormal,
                                  0, none, nullptr);
        return answer.get();
    };

    EXPECT_FALSE(isRenderedByQueue(2, kSmallRect));
    EXPECT_TRUE(isRenderedByQueue(3, Rect::OfSize(8, 6))) << "the plug-in refuses to scale";
    EXPECT_TRUE(isRenderedByQueue(kEffectFrame, kSmallRect));
    // Frames 2 and 3 show the numbers 7 and 8, as the clip starts at source frame 5; for the frame
    // with the effect it is enough that one arrived.
    EXPECT_THAT(answers->Take(), ElementsAre(EndsWith("frame 7"), EndsWith("frame 8"), HasSubstr("frame")));
}

TEST_F(RealPlugins, TheExampleSurvivesBeingShutDownFromItsOwnLastCompletion)
{
    // Holds a render inside the read of its medium, so that the shutdown below surely happens
    // while it is unfinished.
    Gate reading;
    UseSequence(Stack({{.mMedia = NumberedMedia({.mPassesThrough = true,
                                                 .mOnRead = [&](std::int64_t) { return reading.Pass(), kResultOK; }}),
                        .mDuration = Frames(4)}}));
    const auto answers = OLT::Create<AnswerLog>();
    const Guid id = LoadRendererPlugin("PassThroughRenderer");
    const auto module =
        OLT::Require<OLT::IWeakReferenceCapable>(IAcceleratedRendererModule::GetModules().front())->GetWeakReference();
    {
        const auto renderer = IAcceleratedRendererModule::GetModules().front()->CreateSequenceRenderer(mSequence, {});
        for (const int frame : {1, 2})
            renderer->InitiateRender({Frames(frame), 16, 12, kPixelAspectRatio_Square, kBGRA}, answers, 0, frame);
        // Only when a read has reached the gate is it certain that the cancelling of request 2 and
        // the end of the renderer meet a render in progress.
        reading.WaitForArrivals();
        renderer->CancelRender(2);
    }
    UnregisterPluginModuleFactories();
    // The renderer and the registration are gone, so what keeps the module alive now is the render
    // that still waits at the gate.
    EXPECT_EQ(module.Lock<IAcceleratedRendererModule>()->GetID(), id);

    reading.Open();
    EXPECT_THAT(answers->Take(2), ElementsAre("2 cancelled", "1 frame 1"));
    // The last completion has to let go of the module. This loop waits for that, so a reference
    // that is kept shows as a test that does not end.
    while (module.Lock())
        std::this_thread::yield();
}

TEST_F(RealPlugins, ACrashIsReportedAndTheFrameIsRenderedTheOrdinaryWay)
{
    const ReportLog log;
    const auto renderer = CreateAcceleratedRenderer(LoadRendererPlugin("CrashingRenderer"), mSequence, false, {});
    EXPECT_EQ(ReadNumbers(RenderDirectly(1, renderer)), "6");
    EXPECT_EQ(ReadNumbers(RenderDirectly(2, renderer)), "7");

    const auto reports = log.GetReports();
    // Both frames must come out right although the plug-in crashes. Of the two reports the first
    // must be the crash and name the plug-in; the second is only counted.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].mKind, qelcore::debug::ReportKind::Crash);
    EXPECT_EQ(reports[0].mSubject, "AcceleratedRenderer");
    EXPECT_THAT(reports[0].mMessage, HasSubstr("Crashing renderer"));
}

TEST_F(RealPlugins, TheExporterWalksTheWholeGraph)
{
    // Begins with a line break because the raw string it is compared with does.
    std::string outline = "\n";
    const std::vector<std::string> lines = ExporterPlugin().Describe(GetTimelineID());
    for (const std::string& line : lines)
        if (line.find(" = ") == std::string::npos)
            outline += line + '\n';
    EXPECT_THAT(outline, StartsWith(R"(
segment 0 to 8
RenderableNodeCompositorImpl
  RenderableNodeClipImpl
    RenderableNodeMediaImpl
segment 8 to 12
RenderableNodeCompositorImpl
  RenderableNodeTransitionImpl
    RenderableNodeClipImpl
      RenderableNodeMediaImpl
    RenderableNodeClipImpl
      RenderableNodeEffectImpl
        parameter 0 is 0 at 2
        parameter 0 is 50 at 12
      RenderableNodeMediaImpl
segment 12 to 20
)"));
    EXPECT_THAT(outline, HasSubstr("\npass through 0 to 8 from 5\npass through 22 to 26"));
    EXPECT_THAT(lines, Contains(EndsWith("ClipNode::ClipSpeed = 1")));
}

TEST_F(RealPlugins, TheExportersFramesEqualTheHostsByEveryRoute)
{
    const ExporterPlugin exporter;
    for (const ExportRoute route :
         {kExportRoute_Sequence, kExportRoute_SequenceQueued, kExportRoute_Segment, kExportRoute_Clip})
        for (int frame = 0; frame < (route == kExportRoute_Clip ? 8 : kEditLength); ++frame)
        {
            SCOPED_TRACE(testing::Message() << "route " << route << ", frame " << frame);
            Nilo::SharedVideoFrameCache::Clear();
            const VideoFrameRef exported = exporter.Render(GetTimelineID(), route, frame);
            Nilo::SharedVideoFrameCache::Clear();
            // In a gap the segment route has no node to render and gives no frame, while the other
            // routes must still match the host's picture.
            if (route == kExportRoute_Segment && !NodeAt(mSequence, frame))
                EXPECT_FALSE(exported);
            else
                EXPECT_EQ(LargestDifference(exported, RenderDirectly(frame)), 0);
        }
}

} // namespace
} // namespace Testing
