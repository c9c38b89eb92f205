/*
 * Checks how single frames and cutlist frames are rendered, cached and hashed. CountingProducer
 * counts its renders, which shows whether a frame came from the cache or was made again.
 * ParameterNode does the same for hash calls, and NestingProducer asks for cutlist hashes from
 * inside a render, so that they can be compared with those worked out on their own. Null producers
 * and empty cutlists must lead to the black frame.
 */
#include "FrameFixtures.h"

#include "Frames/CutlistRenderer.h"
#include "Graph/MutableCutlist.h"
#include "Graph/RenderableNodeCommonImpl.h"

namespace Testing
{
namespace
{

const CutlistRenderParams kParams = ParamsOfSize(4, 2);
// Partly transparent, 51 of 255 or one fifth, so a conversion that drops alpha changes the colour
// seen.
constexpr Color kVeil = kWhite.WithAlpha(51);
constexpr PixelAspectRatio kWide{2, 1};

class CountingProducer final : public OLT::Component<CountingProducer, IRenderableNodeProducer>
{
public:
    Result RenderFrame(const FrameTime&, const CutlistRenderParams&, VideoFrameRef& outFrame) override
    {
        ++mRenderCount;
        // The frame is set even when mResult is a failure, so the caller has to go by the result
        // and not by the frame.
        outFrame = MakeFrame(4, 2, kVeil, mFormat);
        return mResult;
    }

    Guid GetFrameHash(const FrameTime&, const CutlistRenderParams&) override { return mHash; }

    VideoFrameRef Render(const PixelFormatList& inRequested, bool inInsert = true)
    {
        return RenderProducerFrame(GetSelf(), kParams, {}, inRequested, inInsert);
    }

    // Fixed for one producer and different for each, so repeated renders can meet in the cache
    // while tests keep apart.
    Guid mHash = Guid::CreateUnique();
    PixelFormat mFormat = kBGRA;
    Result mResult = kResultOK;
    int mRenderCount = 0;
};

TEST(ProducerFrame, IsCachedOnlyWhenAskedAndOnlyOnSuccess)
{
    const auto producer = OLT::Create<CountingProducer>();
    producer->mResult = kResultFail;
    // A failed render must not be remembered, or the next call would not get a frame.
    EXPECT_FALSE(producer->Render({}));
    producer->mResult = kResultOK;
    // Rendered without inserting, the frame is not shared, and the call after it has to render
    // again.
    EXPECT_FALSE(producer->Render({}, false)->IsShared());

    const VideoFrameRef frame = producer->Render({kPixelFormat_ARGB_4444_8u});
    EXPECT_EQ(frame->GetPixelFormat(), kPixelFormat_ARGB_4444_8u);
    EXPECT_TRUE(frame->IsShared());
    EXPECT_EQ(producer->Render({kPixelFormat_Any}), frame);
    EXPECT_EQ(producer->Render({})->GetPixelFormat(), kBGRA);
    // The failure, the uncached render and the first cached one make 3; the last two requests are
    // met without a render.
    EXPECT_EQ(producer->mRenderCount, 3);
}

TEST(ProducerFrame, KeepsItsAlphaAndDepthForTheCallerAfterOneWhoWantedLess)
{
    // UYVY loses the alpha and 8 bit BGRA the depth of the 16 bit frame, so each format covers one
    // kind of loss.
    for (const PixelFormat less : {kUYVY, kBGRA})
    {
        // A new producer has a new hash, so the second pass cannot find frames of the first.
        const auto producer = OLT::Create<CountingProducer>();
        producer->mFormat = kPixelFormat_BGRA_4444_16u;
        EXPECT_EQ(producer->Render({less})->GetPixelFormat(), less);

        // The first caller got a reduced frame, but the full one must have been kept too: it comes
        // back here without a second render.
        const VideoFrameRef whole = producer->Render({kPixelFormat_Any});
        EXPECT_EQ(whole->GetPixelFormat(), kPixelFormat_BGRA_4444_16u);
        EXPECT_TRUE(Shows(whole, kVeil));
        EXPECT_EQ(producer->mRenderCount, 1);
    }
}

TEST(ProducerFrame, WithoutAProducerIsOneBlackFramePerSizeShapeAndFormat)
{
    const VideoFrameRef black = RenderProducerFrame(nullptr, kParams, {}, {}, false);
    // The frame made for a missing producer is clear, not opaque black.
    EXPECT_TRUE(Shows(black, kClear));

    CutlistRenderParams other = kParams;
    // Quality does not count for the black frame, so the same object is returned; another pixel
    // aspect ratio needs another frame.
    other.mRenderQuality = kRenderQuality_Draft;
    EXPECT_EQ(GetBlackVideoFrame(other), black);
    other.mPixelAspectRatio = {2, 1};
    EXPECT_NE(GetBlackVideoFrame(other), black);
    // A size without area gives a null frame.
    other.mWidth = 0;
    EXPECT_FALSE(GetBlackVideoFrame(other));
}

TEST(CutlistFrame, InNoSegmentIsTheBlackFrame)
{
    const auto cutlist = CreateMutableCutlist({});
    cutlist->MakeImmutable();
    const auto empty = OLT::Require<Tavi::IRenderableCutlist>(cutlist);
    // Starts out set, to show that the lookup clears it when no segment covers the time.
    ProducerRef producer = OLT::Create<CountingProducer>();
    FrameTime nodeTime;
    EXPECT_EQ(GetCutlistProducerAtTime(empty, kParams, producer, nodeTime), kResultOK);
    EXPECT_FALSE(producer);
    EXPECT_EQ(ComputeCutlistFrameHash(empty, kParams), ComputeBlackFrameHash(kParams));
}

/// A node whose frame hash reads every render parameter but the provider, as no hash reads that, and counts its calls.
class ParameterNode final : public OLT::Component<ParameterNode, RenderableNodeCommonImpl,
                                                  IRenderableNodeProducerProvider, IRenderableNodeProducer>
{
public:
    ImmutableString GetNodeType() const override { return ImmutableString::CreateStatic("ParameterNode"); }
    ProducerRef GetProducer(const FrameTime&, const CutlistRenderParams&) override { return GetSelf(); }
    // Just the hashes of this node are wanted, so rendering it is not supported.
    Result RenderFrame(const FrameTime&, const CutlistRenderParams&, VideoFrameRef&) override { return kResultFail; }

    Guid GetFrameHash(const FrameTime& inTime, const CutlistRenderParams& inParams) override
    {
        ++mHashCount;
        // Any parameter left out here would let two of the variants below share a hash.
        return IdentityHash("ParameterNode")
            .Mix(inTime, inParams.mFrameTime, inParams.mWidth, inParams.mHeight, inParams.mPixelAspectRatio,
                 inParams.mPixelFormat, inParams.mFieldNumber, inParams.mAlternateRenderQuality, inParams.mScaleX,
                 inParams.mScaleY, inParams.mRenderQuality, inParams.mRenderTag, inParams.mSourceWidth,
                 inParams.mSourceHeight, inParams.mSourcePixelAspectRatio, inParams.mFrameRate, inParams.mFieldType,
                 inParams.mSegmentMode, inParams.mCacheFlags)
            .ToGuid();
    }

    std::atomic<int> mHashCount = 0;
};

/// Works out the frame hashes of a cutlist for each of the parameters while its own frame renders.
class NestingProducer final : public OLT::Component<NestingProducer, IRenderableNodeProducer>
{
public:
    NestingProducer(CutlistRef inCutlist, std::vector<CutlistRenderParams> inParams)
        : mCutlist(std::move(inCutlist)), mParams(std::move(inParams))
    {
    }

    Result RenderFrame(const FrameTime&, const CutlistRenderParams&, VideoFrameRef& outFrame) override
    {
        // The second pass asks for the same hashes again within one render, which should be
        // answered without calling the node.
        for (int pass = 0; pass < 2; ++pass)
            for (const CutlistRenderParams& params : mParams)
                mHashes.push_back(ComputeCutlistFrameHash(mCutlist, params));
        outFrame = MakeFrame(4, 2, kVeil);
        return kResultOK;
    }

    // A new value each time, so this producer's own frame is not found in the cache and its
    // RenderFrame really runs.
    Guid GetFrameHash(const FrameTime&, const CutlistRenderParams&) override { return Guid::CreateUnique(); }

    const CutlistRef mCutlist;
    const std::vector<CutlistRenderParams> mParams;
    std::vector<Guid> mHashes;
};

TEST(CutlistFrame, HasTheHashInARenderThatItHasAloneAndIsHashedOnceForEachParameter)
{
    const auto node = OLT::Create<ParameterNode>();
    node->MakeImmutable();
    const auto mutableCutlist = CreateMutableCutlist({});
    // One segment of a second from time zero, so the variant at half a second still falls inside
    // it.
    mutableCutlist->AddSegment(kTime_Zero, TickTime::TicksToTime(kTicksPerSecond), kTime_Zero, node);
    mutableCutlist->MakeImmutable();
    const auto cutlist = OLT::Require<Tavi::IRenderableCutlist>(mutableCutlist);

    const auto changed = [](auto&& inChange) {
        CutlistRenderParams params = kParams;
        inChange(params);
        return params;
    };
    // One unchanged set and 18 that each differ from it in a single parameter, 19 in all. A hash
    // remembered without regard to one of them would be handed out for the wrong variant.
    const std::vector<CutlistRenderParams> variants{
        kParams,
        changed([](auto& ioParams) {
            ioParams.mFrameTime = FrameTime::Progressive(TickTime::TicksToTime(kTicksPerSecond / 2));
        }),
        changed([](auto& ioParams) { ioParams.mWidth = 6; }),
        changed([](auto& ioParams) { ioParams.mHeight = 6; }),
        changed([](auto& ioParams) { ioParams.mPixelAspectRatio = kWide; }),
        changed([](auto& ioParams) { ioParams.mPixelFormat = kUYVY; }),
        changed([](auto& ioParams) { ioParams.mFieldNumber = kFieldNumber_Second; }),
        changed([](auto& ioParams) { ioParams.mAlternateRenderQuality = kRenderQuality_Low; }),
        changed([](auto& ioParams) { ioParams.mScaleX = 0.5; }),
        changed([](auto& ioParams) { ioParams.mScaleY = 0.5; }),
        changed([](auto& ioParams) { ioParams.mRenderQuality = kRenderQuality_Low; }),
        changed([](auto& ioParams) { ioParams.mRenderTag = 7; }),
        changed([](auto& ioParams) { ioParams.mSourceWidth = 6; }),
        changed([](auto& ioParams) { ioParams.mSourceHeight = 6; }),
        changed([](auto& ioParams) { ioParams.mSourcePixelAspectRatio = kWide; }),
        changed([](auto& ioParams) { ioParams.mFrameRate = kFrameRate_Video25; }),
        changed([](auto& ioParams) { ioParams.mFieldType = kFieldType_UpperFirst; }),
        changed([](auto& ioParams) { ioParams.mSegmentMode = true; }),
        changed([](auto& ioParams) { ioParams.mCacheFlags = kCacheFlag_ClipInputs; }),
    };
    const auto nesting = OLT::Create<NestingProducer>(cutlist, variants);
    ASSERT_TRUE(RenderProducerFrame(nesting, kParams, {}, {}, false));
    // Two passes ask for 38 hashes, but the node may be called just 19 times. This is checked
    // before the loop below, which hashes the cutlist again outside a render.
    EXPECT_EQ(node->mHashCount, static_cast<int>(variants.size()));

    std::vector<Guid> alone;
    // Two passes again, so that the list lines up entry by entry with the one collected during the
    // render.
    for (int pass = 0; pass < 2; ++pass)
        for (const CutlistRenderParams& params : variants)
            alone.push_back(ComputeCutlistFrameHash(cutlist, params));
    EXPECT_EQ(nesting->mHashes, alone);
    // If two variants shared a hash, the comparison above could pass even with the two mixed up.
    EXPECT_EQ(std::set(alone.begin(), alone.end()).size(), variants.size());
}

} // namespace
} // namespace Testing
