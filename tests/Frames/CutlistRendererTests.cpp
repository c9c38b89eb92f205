#include "FrameFixtures.h"

#include "Frames/CutlistRenderer.h"
#include "Graph/MutableCutlist.h"

namespace Testing
{
namespace
{

const CutlistRenderParams kParams = ParamsOfSize(4, 2);
constexpr Color kVeil = kWhite.WithAlpha(51);

class CountingProducer final : public OLT::Component<CountingProducer, IRenderableNodeProducer>
{
public:
    Result RenderFrame(const FrameTime&, const CutlistRenderParams&, VideoFrameRef& outFrame) override
    {
        ++mRenderCount;
        outFrame = MakeFrame(4, 2, kVeil, mFormat);
        return mResult;
    }

    Guid GetFrameHash(const FrameTime&, const CutlistRenderParams&) override { return mHash; }

    VideoFrameRef Render(const PixelFormatList& inRequested, bool inInsert = true)
    {
        return RenderProducerFrame(GetSelf(), kParams, {}, inRequested, inInsert);
    }

    Guid mHash = Guid::CreateUnique();
    PixelFormat mFormat = kBGRA;
    Result mResult = kResultOK;
    int mRenderCount = 0;
};

TEST(ProducerFrame, IsCachedOnlyWhenAskedAndOnlyOnSuccess)
{
    const auto producer = OLT::Create<CountingProducer>();
    producer->mResult = kResultFail;
    EXPECT_FALSE(producer->Render({}));
    producer->mResult = kResultOK;
    EXPECT_FALSE(producer->Render({}, false)->IsShared());

    const VideoFrameRef frame = producer->Render({kPixelFormat_ARGB_4444_8u});
    EXPECT_EQ(frame->GetPixelFormat(), kPixelFormat_ARGB_4444_8u);
    EXPECT_TRUE(frame->IsShared());
    EXPECT_EQ(producer->Render({kPixelFormat_Any}), frame);
    EXPECT_EQ(producer->Render({})->GetPixelFormat(), kBGRA);
    EXPECT_EQ(producer->mRenderCount, 3);
}

TEST(ProducerFrame, KeepsItsAlphaAndDepthForTheCallerAfterOneWhoWantedLess)
{
    for (const PixelFormat less : {kUYVY, kBGRA})
    {
        const auto producer = OLT::Create<CountingProducer>();
        producer->mFormat = kPixelFormat_BGRA_4444_16u;
        EXPECT_EQ(producer->Render({less})->GetPixelFormat(), less);

        const VideoFrameRef whole = producer->Render({kPixelFormat_Any});
        EXPECT_EQ(whole->GetPixelFormat(), kPixelFormat_BGRA_4444_16u);
        EXPECT_TRUE(Shows(whole, kVeil));
        EXPECT_EQ(producer->mRenderCount, 1);
    }
}

TEST(ProducerFrame, WithoutAProducerIsOneBlackFramePerSizeShapeAndFormat)
{
    const VideoFrameRef black = RenderProducerFrame(nullptr, kParams, {}, {}, false);
    EXPECT_TRUE(Shows(black, kClear));

    CutlistRenderParams other = kParams;
    other.mRenderQuality = kRenderQuality_Draft;
    EXPECT_EQ(GetBlackVideoFrame(other), black);
    other.mPixelAspectRatio = {2, 1};
    EXPECT_NE(GetBlackVideoFrame(other), black);
    other.mWidth = 0;
    EXPECT_FALSE(GetBlackVideoFrame(other));
}

TEST(CutlistFrame, InNoSegmentIsTheBlackFrame)
{
    const auto cutlist = CreateMutableCutlist({});
    cutlist->MakeImmutable();
    const auto empty = OLT::Require<Tavi::IRenderableCutlist>(cutlist);
    ProducerRef producer = OLT::Create<CountingProducer>();
    FrameTime nodeTime;
    EXPECT_EQ(GetCutlistProducerAtTime(empty, kParams, producer, nodeTime), kResultOK);
    EXPECT_FALSE(producer);
    EXPECT_EQ(ComputeCutlistFrameHash(empty, kParams), ComputeBlackFrameHash(kParams));
}

} // namespace
} // namespace Testing
