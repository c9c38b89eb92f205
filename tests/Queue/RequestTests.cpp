/*
 * Checks render requests alone, without a queue: how their settings turn into scale, field times,
 * key, output format and cost, and how they start, watch and cancel prefetches. Most tests take
 * valid settings from a stub sequence, apply a small change and compare the resulting request with
 * a table of cases. Key and cost matter beyond this, because the scheduler merges requests by the
 * one and admits them by the other.
 */
#include "QueueFixture.h"

#include "Queue/MemoryBudget.h"

namespace Testing
{
namespace
{

using Change = std::function<void(RenderRequestSettings&)>;

RenderFrameRequest MakeRequest(const StubSequenceRef& inSequence, const Change& inChange, int inFrame = 3)
{
    RenderRequestSettings settings = inSequence->SettingsFor(inFrame);
    inChange(settings);
    return RenderFrameRequest(std::move(settings));
}

TEST(Request, ScalesToFitUnlessTheShapesNearlyMatch)
{
    constexpr PixelAspectRatio kSquare = kPixelAspectRatio_Square;
    // The usual answer is the smaller of the two ratios: 640 / 1920 = 0.333 beats 480 / 1080 =
    // 0.444. The third and fourth rows have the same shapes, 16:9 into 1.8, yet the third expects
    // the larger ratio, 0.675 and not 0.667, and the fourth the smaller, 0.444 and not 0.45, so
    // the choice does not hang on shape alone. An output without height gives 0.
    const struct
    {
        Rect mSource;
        PixelAspectRatio mSourceRatio;
        Rect mOutput;
        float mScale;
    } kCases[] = {
        {Rect::OfSize(1920, 1080), kSquare, Rect::OfSize(960, 540), 0.5f},
        {Rect::OfSize(1920, 1080), kSquare, Rect::OfSize(640, 480), 640.f / 1920},
        {Rect::OfSize(1280, 720), kSquare, Rect::OfSize(864, 480), 864.f / 1280},
        {Rect::OfSize(1920, 1080), kSquare, Rect::OfSize(864, 480), 480.f / 1080},
        {Rect::OfSize(1440, 1080), {4, 3}, Rect::OfSize(960, 540), 0.5f},
        {Rect::OfSize(1438, 480), {1, 2}, Rect::OfSize(720, 480), 1.f},
        {Rect::OfSize(1920, 1080), kSquare, Rect::OfSize(960, 0), 0.f},
    };
    for (const auto& test : kCases)
        EXPECT_EQ(RenderFrameRequest::ComputeScale(test.mSource, test.mSourceRatio, test.mOutput, kSquare), test.mScale)
            << testing::PrintToString(test.mSource) << " to " << testing::PrintToString(test.mOutput);
}

TEST(Request, RefusesWhatCannotBeRendered)
{
    const auto sequence = OLT::Create<StubSequence>();
    const std::pair<Change, const char*> kCases[] = {
        {[](auto& s) { s.mSourceRect = {}; }, "inSourceRect.Height() > 0"},
        {[](auto& s) { s.mSourceRect.mRight = -4; }, "inSourceRect.Width() > 0"},
        {[](auto& s) { s.mOutputRect.mBottom = 0; }, "inOutputRect.Height() > 0"},
        {[](auto& s) { s.mOutputRect.mRight = 0; }, "inOutputRect.Width() > 0"},
        {[](auto& s) { s.mRequestedFormats.clear(); }, "mRequestedFormats.size() > 0"},
    };
    for (const auto& test : kCases)
        EXPECT_EQ(ViolatedContract([&] { MakeRequest(sequence, test.first); }), test.second);

    // Without a cutlist provider the request can still be built, but it has no key, and rendering
    // it is refused.
    const RenderFrameRequest keyless = MakeRequest(sequence, [](auto& s) { s.mCutlistProvider.Reset(); });
    EXPECT_EQ(ViolatedContract([&] { keyless.RenderSegment(kBGRA[0]); }), "mKey != OLT::Guid()");
}

TEST(Request, TimesTheFieldsOfItsFrame)
{
    constexpr TickTime kField = TickTime(1, FrameRate::PerSecond(50));
    constexpr TickTime kStart = FrameStart(3);
    // At 25 frames a second frame 3 starts at 0.12 s and a field lasts 0.02 s. The first time of a
    // pair belongs to the upper field, so lower field first gives 0.14 and 0.12. The requested
    // lower-first order counts where the sequence accepts any type; the other sequences keep their
    // own. The last row asks at the second field's time and must still get the times of the whole
    // frame.
    const struct
    {
        FieldType mOfSequence;
        bool mRenderField;
        TickTime mTime;
        FieldNumber mField;
        FrameTime mFrameTime;
    } kCases[] = {
        {kFieldType_Any, false, kStart, kFieldNumber_WholeFrame, {kStart + kField, kStart}},
        {kFieldType_Progressive, false, kStart, kFieldNumber_WholeFrame, {kStart, kStart}},
        {kFieldType_UpperFirst, true, kStart, kFieldNumber_First, {kStart, kStart + kField}},
        {kFieldType_UpperFirst, true, kStart + kField, kFieldNumber_Second, {kStart, kStart + kField}},
    };
    for (const auto& test : kCases)
    {
        const auto sequence = OLT::Create<StubSequence>(SequenceScript{.mFieldType = test.mOfSequence});
        const CutlistRenderParams params = MakeRequest(sequence, [&](RenderRequestSettings& s) {
                                               s.mTime = test.mTime;
                                               s.mFieldType = kFieldType_LowerFirst;
                                               s.mRenderField = test.mRenderField;
                                           }).GetCutlistRenderParams();
        EXPECT_EQ(params.mFieldNumber, test.mField);
        EXPECT_EQ(params.mFrameTime, test.mFrameTime);
    }
}

TEST(Request, KeyCoversThePictureButNotWhoAsks)
{
    const auto sequence = OLT::Create<StubSequence>();
    const Guid plain = MakeRequest(sequence, [](auto&) {}).GetKey();
    // Requests with equal keys are merged into one render, so a key that took in the asker would
    // defeat that.
    const Change otherAsker = [&](RenderRequestSettings& s) {
        s.mPriority = 1;
        s.mRequestID = 77;
        s.mCaller = &plain;
        s.mStationID = ImmutableString::CreateDynamic("elsewhere");
    };
    EXPECT_EQ(MakeRequest(sequence, otherAsker).GetKey(), plain);

    const Change kOtherPictures[] = {
        [](auto& s) { s.mTime = FrameStart(4); },
        [](auto& s) { s.mTime = FrameStart(5000); },
        [](auto& s) {
            s.mRequestedFormats = {kPixelFormat_UYVY_422_8u_601, kBGRA[0]};
        },
        [](auto& s) {
            s.mRequestedFormats = {kBGRA[0], kPixelFormat_UYVY_422_8u_601};
        },
        [](auto& s) { s.mCompositeOverBlack = true; },
        [](auto& s) { s.mRenderQuality = kRenderQuality_Low; },
        [](auto& s) { s.mAlternateRenderQuality = kRenderQuality_Low; },
    };
    // Starting with the empty key and the plain one, the set also rejects a change that yields no
    // key or leaves it as it was.
    std::set<Guid> keys{Guid(), plain};
    for (const Change& change : kOtherPictures)
        EXPECT_TRUE(keys.insert(MakeRequest(sequence, change).GetKey()).second)
            << "change " << &change - kOtherPictures;
}

TEST(Request, RendersTheFirstFourFourFourFourFormatAskedForOrElseBGRAOf8Bits)
{
    const auto sequence = OLT::Create<StubSequence>();
    // List order decides, not depth: UYVY is passed over and the 16 bit VUYA taken although a 32
    // bit float format follows.
    const std::pair<PixelFormatList, PixelFormat> kCases[] = {
        {{kPixelFormat_UYVY_422_8u_601}, kPixelFormat_BGRA_4444_8u},
        {{kPixelFormat_YUYV_422_8u_709, kPixelFormat_UYVY_422_8u_709}, kPixelFormat_BGRA_4444_8u},
        {{kPixelFormat_UYVY_422_8u_709, kPixelFormat_VUYA_4444_16u, kPixelFormat_BGRA_4444_32f},
         kPixelFormat_VUYA_4444_16u},
        {{kPixelFormat_ARGB_4444_16u, kPixelFormat_BGRA_4444_8u}, kPixelFormat_ARGB_4444_16u},
    };
    for (const auto& [formats, output] : kCases)
        EXPECT_EQ(MakeRequest(sequence, [&](auto& s) { s.mRequestedFormats = formats; }).GetOutputPixelFormat(), output)
            << testing::PrintToString(formats);
}

TEST(Request, CostsByAreaAndDepthUpToHalfTheBudget)
{
    const auto sequence = OLT::Create<StubSequence>();
    // One column more than 720 x 576 already costs a second unit, and at 1920 x 1080 the cost
    // doubles with the depth, 6, 12 and 24. The cap of 25 is half the budget of 50, so two of the
    // largest requests still fit together. The last size has 2 to the power of 32 pixels, a count
    // that would wrap to 0 in 32 bits.
    const struct
    {
        std::uint32_t mWidth, mHeight;
        PixelFormatList mFormats;
        int mCost;
    } kCases[] = {
        {720, 576, kBGRA, 1},
        {721, 576, kBGRA, 2},
        {1920, 1080, {kPixelFormat_UYVY_422_8u_709}, 6},
        {1920, 1080, {kPixelFormat_UYVY_422_8u_709, kPixelFormat_BGRA_4444_16u}, 12},
        {1920, 1080, {kPixelFormat_BGRA_4444_32f}, 24},
        {4096, 2160, kBGRA, 25},
        {65536, 65536, kBGRA, 25},
    };
    for (const auto& test : kCases)
    {
        const Change change = [&](RenderRequestSettings& s) {
            s.mOutputRect = Rect::OfSize(test.mWidth, test.mHeight);
            s.mRequestedFormats = test.mFormats;
        };
        EXPECT_EQ(GetRequestCost(MakeRequest(sequence, change)), test.mCost) << test.mWidth << " x " << test.mHeight;
    }
}

TEST(Request, TracksOnlyThePrefetchesThatStarted)
{
    const auto refusing = OLT::Create<StubPrefetch>();
    const auto slow = OLT::Create<StubPrefetch>();
    const auto quick = OLT::Create<StubPrefetch>(true);
    refusing->mStartResult = kResultFail;
    slow->mAsksToWait = true;

    RenderFrameRequest request(kTime_Zero, PrefetchList{refusing, slow, quick}, 1);
    request.Prepare();
    EXPECT_FALSE(request.ArePrefetchesComplete());
    // The check stops at slow, the first that has not arrived, and so does not poll quick.
    EXPECT_EQ(quick->mPolls, 0);
    EXPECT_TRUE(request.ContinueWaitingForPrefetch(16));
    // Here there is no such short cut: quick is told the time too, although slow has already asked
    // for more.
    EXPECT_EQ(quick->mSecondsWaited, 16);

    slow->mArrived = true;
    EXPECT_TRUE(request.ArePrefetchesComplete());
    request.CancelPrefetches();
    EXPECT_EQ(refusing->mCancels, 0);
    EXPECT_EQ(slow->mCancels + quick->mCancels, 2);
}

TEST(Request, RendersAndPrefetchesASingleNodeAtItsOwnTime)
{
    std::vector<int> prefetched;
    const auto sequence = OLT::Create<StubSequence>(
        SequenceScript{.mOnPrefetch = [&](int inFrame, PrefetchList&) { prefetched.push_back(inFrame); }});
    Tavi::NodeRef node;
    FrameTime nodeTime;
    sequence->GetCutlist({}, true)->GetNodeAtTime({}, node, nodeTime);

    // The settings name frame 3, but the node comes with its own time, and both the prefetch and
    // the render must follow that.
    RenderFrameRequest request(sequence->SettingsFor(3), {node, node, FrameStart(8)});
    request.Prepare();
    EXPECT_THAT(prefetched, ElementsAre(8));
    EXPECT_EQ(ReadNumbers(request.RenderSegment(kBGRA[0])), "8");

    const auto prefetch = OLT::Create<StubPrefetch>();
    RenderFrameRequest(kTime_Zero, OLT::UnknownRef(prefetch), 1).Prepare();
    EXPECT_EQ(prefetch->mStarts, 1);
}

} // namespace
} // namespace Testing
