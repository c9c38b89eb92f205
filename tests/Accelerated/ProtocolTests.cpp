#include "Accelerated/AcceleratedRendererModuleFactory.h"
#include "Support/Plugins.h"
#include "Support/QueueDoubles.h"
#include "Support/ScriptedRendererPlugin.h"
#include "System/CrashGuard.h"
#include "Ulvane/CallbackInstanceIDs.h"

#include <thread>

namespace Testing
{
namespace
{

using testing::ElementsAre;
using testing::IsEmpty;

/// The scripted plug-in's name fills all of the room that the protocol gives it.
constexpr std::size_t kNameLength = 256;

class Accelerated : public testing::Test
{
protected:
    void TearDown() override
    {
        ReleaseAcceleratedRendererCache();
        UnregisterPluginModuleFactories();
    }

    AcceleratedRendererRef Create(const StubSequenceRef& inSequence = nullptr, bool inMode1 = false)
    {
        return CreateAcceleratedRenderer(mPlugin->mScript.mID, inSequence ? inSequence : mSequence, inMode1,
                                         ImmutableString::CreateDynamic("left eye"));
    }

    /// The only reference to a renderer of a new plug-in.
    AcceleratedRendererRef Load(RendererScript inScript = {})
    {
        mPlugin = LoadScriptedRenderer(std::move(inScript));
        const AcceleratedRendererRef renderer = Create();
        ReleaseAcceleratedRendererCache();
        return renderer;
    }

    /// The ID is the frame's number.
    Result Start(const AcceleratedRendererRef& inRenderer, int inFrame, const PixelFormatList& inFormats = kBGRA)
    {
        return inRenderer->InitiateRender({.mTime = FrameStart(inFrame), .mRequestedFormats = inFormats}, mAnswers, 0,
                                          inFrame);
    }

    const StubSequenceRef mSequence = OLT::Create<StubSequence>();
    const OLT::InterfaceRef<AnswerLog> mAnswers = OLT::Create<AnswerLog>();
    ScriptedPluginRef mPlugin;
};

TEST_F(Accelerated, OnlyPluginsThatStartUpAreListedAndShutDown)
{
    const auto low = LoadScriptedRenderer({.mPriority = 5});
    const auto refusing = LoadScriptedRenderer({.mPriority = 20, .mStartupAnswer = 2});
    const auto high = LoadScriptedRenderer({.mPriority = 10, .mStartupAnswer = 1});
    EXPECT_FALSE(LoadPluginModule(OpenPlugin("Exporter")));

    const auto& modules = IAcceleratedRendererModule::GetModules();
    ASSERT_EQ(modules.size(), 2u);
    EXPECT_EQ(modules[0]->GetID(), high->mScript.mID);
    EXPECT_EQ(modules[1]->GetID(), low->mScript.mID);
    EXPECT_EQ(modules[0]->GetName(), std::u16string(256, u'n'));

    UnregisterPluginModuleFactories();
    EXPECT_THAT(modules, IsEmpty());
    EXPECT_EQ(low->TakeCalls() + "/" + refusing->TakeCalls() + "/" + high->TakeCalls(), "shutdown//shutdown");
}

TEST_F(Accelerated, TheFactoryTellsTheAnswersApartAndIgnoresAForeignModule)
{
    struct ForeignModule final : OLT::Component<ForeignModule, IPluginModule>
    {
    };

    const PluginModuleFactoryRef factory = CreateAcceleratedRendererModuleFactory();
    for (const auto& [answer, expected] : {std::pair(0, 2u), {1, 1u}, {-1, 0u}})
    {
        PluginModuleStatus status{};
        const auto plugin = OLT::Create<ScriptedRendererPlugin>(RendererScript{.mStartupAnswer = answer});
        EXPECT_EQ(factory->CreateModule(plugin, 0, status) != nullptr, expected != 0);
        EXPECT_EQ(status, expected);
    }
    factory->RegisterModule(OLT::Create<ForeignModule>());
    EXPECT_THAT(IAcceleratedRendererModule::GetModules(), IsEmpty());
}

TEST_F(Accelerated, TheLastRendererIsKeptForTheSameSequenceAndFormat)
{
    const Guid id = LoadScriptedRenderer({.mPriority = 1})->mScript.mID;
    mPlugin = LoadScriptedRenderer({.mID = id, .mPriority = 2});
    EXPECT_FALSE(CreateAcceleratedRenderer({}, mSequence, false, {}));
    EXPECT_FALSE(CreateAcceleratedRenderer(Guid::CreateUnique(), mSequence, false, {}));

    EXPECT_EQ(Create(), Create());
    EXPECT_EQ(mPlugin->TakeCalls(), "begin");
    const AcceleratedSequenceInfo first = mPlugin->GetLastSequence();
    EXPECT_STREQ(+first.mRenderName, "left eye");
    EXPECT_EQ(std::tuple(+first.mMode, +first.mWidth, +first.mHeight), std::tuple(0u, 16u, 12u));
    EXPECT_TRUE(GetRefFromCallbackInstanceID(first.mTimelineID));

    const auto interlaced = OLT::Create<StubSequence>(SequenceScript{.mFieldType = kFieldType_LowerFirst});
    Create(interlaced, true);
    EXPECT_STREQ(interlaced->mLastQuery, "all");
    EXPECT_EQ(mPlugin->TakeCalls(), "begin, end");
    EXPECT_EQ(+mPlugin->GetLastSequence().mMode, 1u);
    EXPECT_FALSE(GetRefFromCallbackInstanceID(first.mTimelineID));
}

TEST_F(Accelerated, TheCacheMayBeReleasedWhileItIsUsed)
{
    mPlugin = LoadScriptedRenderer();
    const std::jthread releaser([](std::stop_token inStop) {
        while (!inStop.stop_requested())
            ReleaseAcceleratedRendererCache();
    });
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(Create()->GetSegments().size(), 1u);
}

TEST_F(Accelerated, ASequenceWithNothingClaimedGivesNoRenderer)
{
    const std::pair<RendererScript, std::string> cases[] = {
        {{.mBeginAnswer = 1}, "begin"},
        {{.mSegments = {{10, kAcceleratedSegmentStatus_None}}}, "begin, end"},
        {{.mSegments = {{10, 1, {kWqPixelFormat_Invalid}}}}, "begin, end"},
        {{.mSegments = {{0}, {10}}}, "begin, end"}};
    for (const auto& [script, calls] : cases)
    {
        EXPECT_FALSE(Load(script));
        EXPECT_EQ(mPlugin->TakeCalls(), calls);
    }
}

TEST_F(Accelerated, ASegmentScanEndsAfterTheMostSegmentsAndKeepsThem)
{
    const auto renderer = Load({.mCreepingSegments = 2 * kAcceleratedRendererMostSegments});
    ASSERT_TRUE(renderer);
    EXPECT_EQ(mPlugin->mSegmentQueries, +kAcceleratedRendererMostSegments);
    EXPECT_EQ(renderer->GetSegments().size(), 1u);
    EXPECT_EQ(Start(renderer, 3), kResultOK);
}

TEST_F(Accelerated, SegmentsHoldTheirStartAndNotTheirEnd)
{
    const auto renderer = Load(
        {.mSegments = {
             {2, 0}, {4, 7}, {6, 8, {kWqPixelFormat_VUYA_4444_8u, kWqPixelFormat_ARGB_4444_8u}}, {8, 9, {}}, {10, 1}}});
    const auto describe = [&](TickTime inTime) {
        std::tuple<TickTime, AcceleratedRendererSegmentStatus, PixelFormatList> answer;
        auto& [end, status, formats] = answer;
        QueryAcceleratedSequenceRendererSegmentProperties(renderer, inTime, end, status, formats);
        return answer;
    };
    const PixelFormatList none, two{kPixelFormat_VUYA_4444_8u, kPixelFormat_ARGB_4444_8u};
    EXPECT_EQ(describe(FrameStart(-1)), std::tuple(FrameStart(2), 0u, none));
    EXPECT_EQ(describe(FrameStart(4) - kTime_OneTick), std::tuple(FrameStart(4), 7u, kBGRA));
    EXPECT_EQ(describe(FrameStart(4)), std::tuple(FrameStart(6), 8u, two));
    EXPECT_EQ(describe(FrameStart(6)), std::tuple(FrameStart(8), 0u, none));
    EXPECT_EQ(describe(FrameStart(10)), std::tuple(kTime_Max, 0u, none));
}

TEST_F(Accelerated, OnlyAClaimedTimeInARequestedFormatReachesThePlugin)
{
    const auto renderer = Load({.mSegments = {{10, 1, {kWqPixelFormat_VUYA_4444_8u, kWqPixelFormat_ARGB_4444_8u}}}});
    EXPECT_EQ(Start(renderer, 10, {kPixelFormat_VUYA_4444_8u}), kRenderResultFail);
    EXPECT_EQ(Start(renderer, 1, kBGRA), kRenderResultFail);
    EXPECT_EQ(mPlugin->TakeCalls(), "begin");

    EXPECT_EQ(Start(renderer, 2, {kPixelFormat_BGRA_4444_8u, kPixelFormat_ARGB_4444_8u}), kResultOK);
    EXPECT_EQ(+mPlugin->GetLastRender().mPixelFormat, kWqPixelFormat_ARGB_4444_8u);
    mPlugin->Complete(kAcceleratedRenderStatus_Ready);
    EXPECT_EQ(Start(renderer, 3, {kPixelFormat_Any}), kResultOK);
    mPlugin->Complete(kAcceleratedRenderStatus_Ready);
    EXPECT_THAT(mAnswers->Take(), ElementsAre("2 frame 2", "3 frame 3"));
}

TEST_F(Accelerated, EveryStatusAnswersTheClientOnce)
{
    const auto renderer = Load();
    int id = 0;
    for (const std::int32_t status : {0, -1, -2, 77})
    {
        Start(renderer, ++id);
        mPlugin->Complete(status);
        mPlugin->Complete(status);
    }
    EXPECT_THAT(mAnswers->Take(), ElementsAre("1 frame 1", "2 error A00F0001", "3 error A00F0007", "4 error A00F0007"));
}

TEST_F(Accelerated, AnIDThatIsPendingIsRefusedSoThatEachClientHearsOfItsOwnFrame)
{
    const auto renderer = Load();
    const auto other = OLT::Create<AnswerLog>();
    const auto startOther = [&](int inFrame) {
        return renderer->InitiateRender({.mTime = FrameStart(inFrame), .mRequestedFormats = kBGRA}, other, 0, 5);
    };
    ASSERT_EQ(Start(renderer, 5), kResultOK);
    EXPECT_EQ(startOther(6), kRenderResultFail);
    mPlugin->Complete(kAcceleratedRenderStatus_Ready);
    EXPECT_THAT(mAnswers->Take(), ElementsAre("5 frame 5"));

    ASSERT_EQ(startOther(6), kResultOK);
    mPlugin->Complete(kAcceleratedRenderStatus_Ready);
    EXPECT_THAT(other->Take(), ElementsAre("5 frame 6"));
    EXPECT_EQ(mPlugin->TakeCalls(), "begin, render 5, render 5");
}

TEST_F(Accelerated, AnAnswerUnderAnotherIDFailsTheRenderThatWasAskedAndReachesNobodyElse)
{
    constexpr int kAsked = 5;
    constexpr int kOtherPending = 6;
    constexpr int kNeverAsked = 9;
    for (const int givenID : {kOtherPending, kNeverAsked})
    {
        SCOPED_TRACE(givenID);
        const ReportLog reports;
        const auto renderer = Load();
        ASSERT_EQ(Start(renderer, kAsked), kResultOK);
        AcceleratedRenderParams misaddressed = mPlugin->GetLastRender();
        ASSERT_EQ(Start(renderer, kOtherPending), kResultOK);

        misaddressed.mRequestID = givenID;
        ScriptedRendererPlugin::Complete(misaddressed, kAcceleratedRenderStatus_Ready);
        EXPECT_THAT(mAnswers->Take(), ElementsAre("5 error A00F0001"));
        ASSERT_EQ(reports.GetReports().size(), 1u);
        EXPECT_THAT(reports.GetReports()[0].mMessage, testing::HasSubstr(std::string(kNameLength, 'n')));

        mPlugin->Complete(kAcceleratedRenderStatus_Ready);
        EXPECT_THAT(mAnswers->Take(), ElementsAre("6 frame 6"));
    }
}

TEST_F(Accelerated, TheCrashGuardCoversThePluginAloneAndNotTheAnswerThatItGivesInsideItsCall)
{
    const auto renderer = Load({.mOnRender = [](const AcceleratedRenderParams& inRender) {
        EXPECT_TRUE(System::IsInCrashGuard());
        return ScriptedRendererPlugin::CompleteAtOnce(inRender);
    }});
    std::optional<bool> isGuarded;
    mAnswers->mOnAnswer = [&](std::uint32_t, const VideoFrameRef&) { isGuarded = System::IsInCrashGuard(); };
    ASSERT_EQ(Start(renderer, 4), kResultOK);
    EXPECT_THAT(mAnswers->Take(1), ElementsAre("4 frame 4"));
    EXPECT_EQ(isGuarded, false);
}

TEST_F(Accelerated, ACancelledRenderKeepsTheSequenceOpenUntilThePluginLetsGo)
{
    AcceleratedRendererRef renderer = Load();
    Start(renderer, 7);
    EXPECT_EQ(renderer->CancelRender(7), kResultOK);
    EXPECT_EQ(renderer->CancelRender(7), kRenderResultFail);
    renderer.Reset();
    EXPECT_EQ(mPlugin->TakeCalls(), "begin, render 7, cancel 7");

    mPlugin->Complete(kAcceleratedRenderStatus_Cancelled);
    EXPECT_EQ(mPlugin->TakeCalls(), "end");
    EXPECT_THAT(mAnswers->Take(), ElementsAre("7 cancelled"));
}

TEST_F(Accelerated, APluginThatFailsHalfWayGivesARefusalOrAnAnswerButNotBoth)
{
    const ReportLog reports;
    AcceleratedRendererRef renderer = Load({.mOnRender = [](const AcceleratedRenderParams& inRender) -> std::int32_t {
        if (inRender.mRequestID == 1)
            ScriptedRendererPlugin::Complete(inRender, kAcceleratedRenderStatus_Ready);
        throw std::runtime_error("plug-in");
    }});
    EXPECT_EQ(Start(renderer, 1), kResultOK);
    EXPECT_EQ(Start(renderer, 2), kRenderResultFail);
    renderer.Reset();
    EXPECT_EQ(mPlugin->TakeCalls(), "begin, render 1, render 2, end");

    mPlugin->Complete(kAcceleratedRenderStatus_Ready);
    EXPECT_THAT(mAnswers->Take(), ElementsAre("1 frame 1"));
    EXPECT_EQ(reports.GetReports().size(), 2u);
}

} // namespace
} // namespace Testing
