/*
 * Checks how an imported medium becomes a frame and which pixel format is read from its source.
 * The fixture holds the node, request, state, format and medium; a test changes these, and each
 * render uses whatever they hold at that moment. Settings therefore carry over from one step to
 * the next within a test, so the order of its statements matters. The last test needs no fixture
 * and checks the choice of formats directly.
 */
#include "ClientMedia/ClientMediaBase.h"
#include "Imported/ImportedFixture.h"
#include "KorvFoundation/StaticImageFactory.h"
#include "Queue/SourceFormats.h"
#include "Support/Reports.h"
#include "Support/UnusableFrame.h"

#include <gmock/gmock.h>

namespace Korv
{
namespace
{

using ImportedSegment = ImportedFixture;

// Declares itself a placeholder and yields neither a source nor a clone, so a picture shown for it
// cannot have been read from it.
class Placeholder final : public OLT::Component<Placeholder, ClientMediaBase>
{
public:
    Placeholder() : Component(std::u16string()) {}
    bool IsPlaceholder() const override { return true; }
    Result Clone(Quor::MediaInfoRef&) override { return kResultFail; }
    Tavi::SourceRef MakeSource() override { return nullptr; }
};

TEST_F(ImportedSegment, AMissingOrPendingMediumShowsItsStillOverTheWholeOutput)
{
    mMedium->mOnlineState = Quor::kOnlineState_Offline;
    mRequest.mOutputRect = Rect::OfSize(160, 90);
    mFormat = kPixelFormat_VUYA_4444_8u;
    // Loads the expected still at the size and format of the request, so a difference of 0 also
    // rules out a still that covers just part of the output.
    const auto still = [&](StaticImage inImage) {
        return StaticImageFactory::LoadImageW(inImage, 160, 90, mFormat, kPixelAspectRatio_Square, kRenderQuality_High);
    };
    mNode.mMediaInfo = nullptr;
    EXPECT_EQ(Render(0)->GetPixelFormat(), mFormat);
    EXPECT_EQ(LargestDifference(Render(0), still(kStaticImage_MediaOffline)), 0);
    // The medium is still offline from the first step, so the change to the pending still comes
    // from the placeholder alone.
    mNode.mMediaInfo = OLT::Create<Placeholder>();
    EXPECT_EQ(LargestDifference(Render(0), still(kStaticImage_MediaPending)), 0);
}

TEST_F(ImportedSegment, RefusesWhatCannotBeRendered)
{
    EXPECT_EQ(ViolatedContract([&] { Render(-1); }), "inRenderState.time >= qelmediatypes::kTime_Zero");
    mFormat = kPixelFormat_Invalid;
    EXPECT_EQ(ViolatedContract([&] { Render(0); }), "inPixelFormat != Tavi::kPixelFormat_Invalid");
    // The format must be valid again before the renders below, or they would stop at the contract
    // and not reach the medium.
    mFormat = kPixelFormat_BGRA_4444_8u;

    // The result of the read has to come out unchanged, directly and through a sub-request, rather
    // than as a general failure.
    UseMedium({.mOnRead = [](auto) { return Quor::kSourceResult_MediaPending; }});
    EXPECT_EQ(RenderFailure(1), Quor::kSourceResult_MediaPending);
    EXPECT_EQ(RenderFailure(1, 0.5), Quor::kSourceResult_MediaPending) << "through a sub-request";
    mNode.mMedia = nullptr;
    EXPECT_THROW(Render(0), OLT::NullInterfaceException);
}

TEST_F(ImportedSegment, TheMediumKeepsItsSizeOrFitsTheFrameAtTheRequestsScale)
{
    // With pixels twice as wide as high, 32x10 is 64x10 in square pixels. The request asks for
    // half scale, which gives 32x5. Fitted to the 8 wide output instead, 64x10 shrinks by eight to
    // 8x1.25, and the height becomes 1.
    UseMedium({.mWidth = 32, .mHeight = 10, .mPixelAspectRatio = {2, 1}});
    mRequest.mOutputRect = Rect::OfSize(8, 6);
    EXPECT_EQ(Render(3)->GetBounds(), Rect::OfSize(32, 5));
    mNode.mScaleToFrameSize = true;
    EXPECT_EQ(Render(3)->GetBounds(), Rect::OfSize(8, 1));
    EXPECT_EQ(Render(3)->GetPixelAspectRatio(), kPixelAspectRatio_Square);
}

TEST_F(ImportedSegment, TheSpeedFactorScalesTheTimesOfAllButASubRequest)
{
    mNode.mSpeedFactor = 2;
    EXPECT_EQ(Numbers(3), "6");
    // The time of a sub-request counts as scaled already. Scaling it again would turn time 3 into
    // 12 for a request that passes through one.
    mRequest.mIsSubRequest = true;
    EXPECT_EQ(Numbers(3), "3");
}

TEST_F(ImportedSegment, TheCacheFlagsSendItThroughOneSubRequest)
{
    // Renders the same time twice and returns how many sub-requests reached the medium. A result
    // of 1 means that the second render was served without another one.
    const auto subRenders = [&](SourceScript inScript, CacheFlags inFlags, bool inIsOwnSequence = false) {
        UseMedium(std::move(inScript));
        mRequest.mCacheFlags = inFlags;
        // Comes after UseMedium, because the provider has to be the medium that was just put in
        // place.
        mRequest.mCutlistProvider = inIsOwnSequence ? mMedium : nullptr;
        EXPECT_EQ(Render(3), Render(3));
        return mMedium->mSubRenders.size();
    };
    EXPECT_EQ(subRenders({}, kCacheFlag_ClipInputs), 1u);
    EXPECT_EQ(subRenders({}, kCacheFlag_ClipInputs, true), 0u);
    // The flag for stills has no effect on a moving medium; the same flag yields one sub-request
    // once the script says it is a still.
    EXPECT_EQ(subRenders({}, kCacheFlag_StillClipInputs), 0u);
    EXPECT_FALSE(mFlags.mIsStill);
    EXPECT_EQ(subRenders({.mIsStill = true}, kCacheFlag_StillClipInputs), 1u);
    EXPECT_TRUE(mFlags.mIsStill);
}

TEST_F(ImportedSegment, AnOpaqueDraftGoesStraightIntoADestinationThatNobodyShares)
{
    const VideoFrameRef destination = mState.destination = MakeFrame(20, 14, kRed);
    // The frame would fit, but the quality is not yet low, so the destination is left alone.
    EXPECT_NE(Render(3), destination);
    mRequest.mRenderQuality = kRenderQuality_Low;
    // Each script breaks one condition: the picture has alpha, has fields, or is 22 wide where the
    // destination has 20.
    for (const SourceScript& script : {SourceScript{.mAlphaChannel = kAlphaChannel_Straight},
                                       SourceScript{.mFieldType = kFieldType_UpperFirst}, SourceScript{.mWidth = 22}})
    {
        UseMedium(script);
        EXPECT_NE(Render(3), destination);
    }
    EXPECT_FALSE(mFlags.mRenderedIntoDestination);

    UseMedium({});
    EXPECT_EQ(Render(3), destination);
    EXPECT_TRUE(mFlags.mRenderedIntoDestination);
    destination->MarkShared();
    // Taken from the destination while it still shows frame 3. After it is marked as shared,
    // rendering frame 4 must leave this colour in the 16x12 picture and red in the border around
    // it.
    const Color three = ColorAt(Render(3), 0, 0);
    EXPECT_NE(Render(4), destination);
    EXPECT_TRUE(Shows(destination, [&](int inX, int inY) { return inX < 16 && inY < 12 ? three : kRed; }));
}

TEST_F(ImportedSegment, ADestinationThatCannotBeViewedOrWrittenIsAFailure)
{
    mRequest.mRenderQuality = kRenderQuality_Low;
    mState.destination = OLT::Create<UnusableFrame>(Rect{-2, 0, 16, 12});
    EXPECT_EQ(RenderFailure(3), kResultFail);

    // An odd width would split a pair of pixels of a packed destination.
    UseMedium({.mWidth = 15});
    mState.destination = MakeFrame(16, 12, kRed, kPixelFormat_UYVY_422_8u_601);
    EXPECT_EQ(RenderFailure(3), kResultFail);
    EXPECT_FALSE(mFlags.mRenderedIntoDestination);
}

TEST_F(ImportedSegment, OnlyAnImportedSegmentHasAMedium)
{
    EXPECT_EQ(RenderFrameRequest::GetFirstMediaFromVideoSegment(ImportedVideoSegmentNode(mNode)), mMedium);
    EXPECT_EQ(RenderFrameRequest::GetFirstMediaFromVideoSegment(Quor::VideoSegmentNode()), nullptr);
    EXPECT_TRUE(MakeRequest().NeedsRender(Quor::VideoSegmentNode(), kPixelFormat_BGRA_4444_8u, 1));
}

TEST_F(ImportedSegment, PackedFramesPassThroughOnlyWhenNothingAboutThemChanges)
{
    constexpr PixelFormat kPacked = kPixelFormat_UYVY_422_8u_601;
    // Builds a new request on each call, so it sees the changes made to mNode and mRequest just
    // before.
    const auto needsRender = [&](PixelFormat inWanted, double inSpeed = 1) {
        return MakeRequest().NeedsRender(ImportedVideoSegmentNode(mNode), inWanted, inSpeed);
    };
    // Each entry alters one property that keeps a packed frame from being handed on as it is.
    const std::function<void()> changes[] = {
        [&] { mNode.mReverseFieldDominance = true; },
        [&] { mNode.mInvertAlpha = true; },
        [&] { mNode.mFieldProcessing = Quor::kFieldProcessing_RemoveFlicker; },
        [&] { mRequest.mRenderField = true; },
        [&] { mRequest.mFrameRate = kFrameRate_Video2997; },
        [&] { mRequest.mFieldType = kFieldType_LowerFirst; },
        [&] { mRequest.mOutputRect = Rect::OfSize(16, 20); },
    };
    UseMedium({.mFieldType = kFieldType_UpperFirst, .mPixelFormat = kPacked});
    for (const auto& change : changes)
    {
        // Holds copies, not references, so the assignment at the end of the loop undoes the change
        // and each entry is tested alone.
        const std::pair unchanged{mNode, mRequest};
        EXPECT_FALSE(needsRender(kPacked));
        change();
        EXPECT_TRUE(needsRender(kPacked)) << &change - changes;
        EXPECT_FALSE(needsRender(kPixelFormat_VUYA_4444_8u));
        std::tie(mNode, mRequest) = unchanged;
    }
    EXPECT_TRUE(needsRender(kPacked, 2));
    EXPECT_TRUE(needsRender(kPixelFormat_YUYV_422_8u_601));
    // At low quality the speed no longer forces a render of this interlaced medium.
    mRequest.mRenderQuality = kRenderQuality_Low;
    EXPECT_FALSE(needsRender(kPacked, 2));
    mMedium->mOnlineState = Quor::kOnlineState_Pending;
    EXPECT_TRUE(needsRender(kPacked));
    EXPECT_FALSE(needsRender(kPixelFormat_BGRA_4444_8u));
}

TEST(SourceFormats, TheFirstFormatThatWidensIntoTheRequestedOneIsChosen)
{
    constexpr PixelFormat bgra8 = kPixelFormat_BGRA_4444_8u, bgra16 = kPixelFormat_BGRA_4444_16u;
    constexpr PixelFormat vuya8 = kPixelFormat_VUYA_4444_8u, uyvy = kPixelFormat_UYVY_422_8u_601;
    // Order in the list decides among the formats that qualify, and the requested format itself
    // does not qualify. For 8 bit VUYA, BGRA is passed over and UYVY taken. The float formats
    // cross the colour families: VUYA takes 16 bit BGRA, and BGRA takes 8 bit VUYA.
    const std::tuple<PixelFormatList, PixelFormat, PixelFormat> cases[] = {
        {{bgra8, uyvy}, vuya8, uyvy},
        {{uyvy}, bgra8, kPixelFormat_Invalid},
        {{bgra8}, bgra8, kPixelFormat_Invalid},
        {{vuya8, bgra8}, bgra16, bgra8},
        {{bgra8, vuya8, bgra16}, kPixelFormat_VUYA_4444_32f, bgra16},
        {{vuya8, bgra8, bgra16}, kPixelFormat_BGRA_4444_32f, vuya8},
        {{kPixelFormat_YUYV_422_8u_601}, uyvy, kPixelFormat_Invalid},
        {{uyvy}, kPixelFormat_V210_422_10u_601, uyvy},
    };
    for (const auto& [offered, requested, selected] : cases)
        EXPECT_EQ(SelectSourcePixelFormat(offered, requested), selected) << testing::PrintToString(offered);

    const auto tenBit = CreateScriptedSource({.mPixelFormat = kPixelFormat_V210_422_10u_709});
    EXPECT_EQ(ChooseSourcePixelFormat(tenBit, bgra8), kPixelFormat_V210_422_10u_709);
    EXPECT_TRUE(CanSourceDeliverFormat(tenBit, vuya8));
    EXPECT_FALSE(CanSourceDeliverFormat(tenBit, kPixelFormat_VUYA_4444_16u));
    // Without a listed format the choice falls back to 8 bit BGRA, yet the source does not count
    // as able to deliver.
    const auto listless = CreateScriptedSource({.mPixelFormat = kPixelFormat_Invalid});
    EXPECT_EQ(ChooseSourcePixelFormat(listless, vuya8), bgra8) << "a source that lists no format";
    EXPECT_FALSE(CanSourceDeliverFormat(listless, vuya8));

    // The values 0, 1 and 4 move up by one, while 7 gives the same result as 0.
    EXPECT_THAT(
        (std::array{SDKToRenderQuality(0), SDKToRenderQuality(1), SDKToRenderQuality(4), SDKToRenderQuality(7)}),
        testing::ElementsAre(1, 2, 5, 1));
}

} // namespace
} // namespace Korv
