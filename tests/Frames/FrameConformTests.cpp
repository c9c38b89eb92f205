/*
 * Checks when a frame can pass as render output unchanged, and what the steps around that question
 * produce: a resize, a working frame, a frame flattened over black, one field kept or two fields
 * merged. The tests paint small frames, run a step and compare pixels, format and field type.
 * Several also compare the frame pointer, since getting the same frame back shows that no new one
 * was made. A frame marked as shared must keep its pixels, so the source is often looked at again
 * after the step.
 */
#include "FrameFixtures.h"

#include "Frames/FrameFields.h"
#include "Frames/LayerCompositing.h"

namespace Testing
{
namespace
{

TEST(FrameConform, AFrameConformsBySizeShapeOriginAndFromMediumQualityByFields)
{
    CutlistRenderParams params = ParamsOfSize(8, 4);
    // The render asks for BGRA, so this UYVY frame shows that pixel format plays no part in
    // conforming. The same frame and params are changed step by step below, so the order of the
    // checks matters.
    const VideoFrameRef frame = MakeFrame(8, 4, kRed, kUYVY);
    EXPECT_TRUE(FrameAlreadyConformsToOutput(frame, params));
    EXPECT_FALSE(FrameAlreadyConformsToOutput(MakeFrame(8, 5, kRed), params));

    frame->SetFieldType(kFieldType_UpperFirst);
    params.mRenderQuality = kRenderQuality_Low;
    EXPECT_TRUE(FrameAlreadyConformsToOutput(frame, params));
    params.mRenderQuality = kRenderQuality_Medium;
    EXPECT_FALSE(FrameAlreadyConformsToOutput(frame, params));
    // A render of one field takes the interlaced frame again, even at medium quality.
    params.mFieldNumber = kFieldNumber_Second;
    EXPECT_TRUE(FrameAlreadyConformsToOutput(frame, params));

    // Even an offset of zero counts as an offset and stops the frame from conforming. The last
    // check therefore needs a fresh frame, as this one would fail whatever the pixel aspect ratio.
    frame->SetOriginOffset({0, 0});
    EXPECT_FALSE(FrameAlreadyConformsToOutput(frame, params));
    params.mPixelAspectRatio = {4, 3};
    EXPECT_FALSE(FrameAlreadyConformsToOutput(MakeFrame(8, 4, kRed), params));
}

TEST(FrameConform, AFrameThatStandsForTheRenderSizeIsReducedWhenItsPixelsAreNeeded)
{
    CutlistRenderParams params = ParamsOfSize(16, 8);
    const VideoFrameRef full = OfAnySize(MakeFrame(16, 8, kRed));
    EXPECT_FALSE(FrameNeedsResizeToRenderSize(full, params));

    params.mWidth = 4;
    params.mHeight = 2;
    // The 16 by 8 frame claims every size, so it conforms to a 4 by 2 render although its pixels
    // do not have that size. The resize question is the separate check that looks at the pixels.
    EXPECT_TRUE(FrameAlreadyConformsToOutput(full, params));
    EXPECT_TRUE(FrameNeedsResizeToRenderSize(OfAnySize(MakeFrame(8, 8, kRed, kUYVY)), params));
    // This differs from the check before it in pixel format alone: an 8 by 8 frame already in the
    // render's format is not reported. The next check shows that a frame which makes no claim
    // about its size is not reported either.
    EXPECT_FALSE(FrameNeedsResizeToRenderSize(OfAnySize(MakeFrame(8, 8, kRed)), params));
    EXPECT_FALSE(FrameNeedsResizeToRenderSize(MakeFrame(16, 8, kRed), params));
    for (const auto& reduced :
         {MakeAddressableFrameForRenderParams(full, params), ConvertFrameToRenderFormat(params, full, kUYVY)})
    {
        EXPECT_TRUE(Shows(reduced, kRed));
        EXPECT_EQ(reduced->GetBounds(), params.GetOutputRect());
    }
}

TEST(FrameConform, WorkingFramesAreNoDeeperThanTheRenderBelowTheBestQuality)
{
    // Each row gives the model frame's format, the render's format, the quality and the format
    // expected. Rows two and three differ only in quality: an 8-bit BGRA render brings the float
    // model down to 8 bits at high quality but leaves it in float at the maximum. The last row
    // shows that a linear model stays linear.
    const std::tuple<PixelFormat, PixelFormat, RenderQuality, PixelFormat> cases[] = {
        {kUYVY, kBGRA, kRenderQuality_High, kPixelFormat_VUYA_4444_8u_709},
        {kPixelFormat_VUYA_4444_32f, kBGRA, kRenderQuality_High, kPixelFormat_VUYA_4444_8u},
        {kPixelFormat_VUYA_4444_32f, kBGRA, kRenderQuality_Max, kPixelFormat_VUYA_4444_32f},
        {kPixelFormat_VUYA_4444_32f, kUYVY, kRenderQuality_High, kPixelFormat_VUYA_4444_32f},
        {kPixelFormat_BGRP_4444_32f_Linear, kBGRA, kRenderQuality_High, kPixelFormat_BGRP_4444_32f_Linear}};
    for (const auto& [model, render, quality, expected] : cases)
    {
        CutlistRenderParams params = ParamsOfSize(4, 4);
        params.mPixelFormat = render;
        params.mRenderQuality = quality;
        EXPECT_EQ(CreateWorkingVideoFrame(params, MakeFrame(2, 2, kRed, model))->GetPixelFormat(), expected);
    }
}

TEST(FrameConform, FlatteningSparesOpaqueFramesAndSharedOnes)
{
    const VideoFrameRef opaque = Shared(MakeFrame(3, 3, kRed));
    // Comparing pointers proves that an opaque frame comes back itself, not as an equal copy.
    EXPECT_EQ(CompositeFrameOverBlack(opaque, kRenderQuality_High), opaque);

    const VideoFrameRef shared = Shared(MakeFrame(3, 3, kWhite.WithAlpha(51)));
    const VideoFrameRef flat = CompositeFrameOverBlack(shared, kRenderQuality_High);
    // White at alpha 51 covers 51 / 255 = 0.2 of the black, which leaves 255 * 0.2 = 51.
    EXPECT_TRUE(Shows(flat, Grey(51)));
    EXPECT_TRUE(flat->IsKnownOpaque());
    EXPECT_TRUE(Shows(shared, kWhite.WithAlpha(51), 0));
}

TEST(FrameConform, PremultipliedFramesFlattenAlikeInEveryFormat)
{
    for (const PixelFormat format :
         {kPixelFormat_BGRA_4444_8u, kPixelFormat_BGRA_4444_16u, kPixelFormat_BGRA_4444_32f, kPixelFormat_ARGB_4444_8u,
          kPixelFormat_VUYA_4444_8u, kPixelFormat_VUYA_4444_16u, kPixelFormat_VUYA_4444_32f_709})
    {
        SCOPED_TRACE(testing::PrintToString(format));
        // Half of white, once multiplied by its alpha.
        const VideoFrameRef premultiplied = MakeFrame(3, 3, Grey(128).WithAlpha(128), format);
        // The colour already holds its alpha, so flattening must leave it at 128. Multiplying once
        // more would give 128 * 128 / 255, about 64.
        premultiplied->SetAlphaChannel(kAlphaChannel_Premultiplied);
        const VideoFrameRef flat = CompositeFrameOverBlack(Shared(premultiplied), kRenderQuality_High);
        EXPECT_TRUE(Shows(flat, Grey(128)));
        EXPECT_EQ(flat->GetAlphaChannel(), kAlphaChannel_Straight);
        EXPECT_TRUE(Shows(premultiplied, kWhite.WithAlpha(128)));
    }
}

TEST(FrameConform, AFailedCopyIsNeverHandedOnAsAPicture)
{
    const CutlistRenderParams params = ParamsOfSize(4, 4);
    CutlistRenderParams smaller = params;
    // The narrower render keeps the unreadable frame from being passed through as it is, so that
    // its pixels are really asked for.
    smaller.mWidth = 2;
    const VideoFrameRef good = MakeFrame(4, 4, kRed);
    const VideoFrameRef bad = Unreadable(good);
    const FrameTime time = FrameTime::Progressive({});

    // Conversion reports failure by giving back the frame it was given, while the calls below
    // return null. A caller of it has to compare the frames or formats to notice.
    EXPECT_EQ(ConvertFrameToRenderFormat(params, bad, kUYVY), bad);
    EXPECT_FALSE(MakeAddressableFrameForRenderParams(bad, smaller));
    EXPECT_FALSE(CompositeFrameOverBlack(bad, kRenderQuality_High));
    EXPECT_FALSE(DeinterlaceFrame(bad, kRenderQuality_High, kField_Upper, params, FrameReuse::Copy));
    EXPECT_FALSE(MergeFieldsIntoFrame(time, params, good, time, bad, time));
    EXPECT_FALSE(CompositeLayer(good, {}, {}, bad, params));
    EXPECT_FALSE(CompositeLayer(bad, {}, {}, good, params));
}

TEST(FrameFields, DeinterlacingKeepsOneFieldAndWritesOnlyWhereItMay)
{
    // Only the first row may write into its source: the frame is unshared, reuse is allowed, the
    // format is BGRA and the height stays at 8. A shared frame or a UYVY one gets a new frame even
    // when reuse is allowed.
    const struct
    {
        PixelFormat mFormat;
        bool mIsShared;
        FrameReuse mReuse;
        int mRenderHeight;
        bool mIsInPlace;
    } cases[] = {{kBGRA, false, FrameReuse::InPlace, 8, true},  {kBGRA, true, FrameReuse::InPlace, 8, false},
                 {kBGRA, false, FrameReuse::Copy, 5, false},    {kBGRA, true, FrameReuse::Copy, 1, false},
                 {kUYVY, false, FrameReuse::InPlace, 8, false}, {kUYVY, false, FrameReuse::InPlace, 4, false}};
    for (const auto& [format, isShared, reuse, height, isInPlace] : cases)
        for (const Field field : {kField_Upper, kField_Lower})
        {
            // Painted anew for each field, because a run in place destroys the other field's
            // lines.
            const VideoFrameRef frame = MakeFrame(4, 8, Fields(kRed, kBlue), format);
            frame->SetFieldType(kFieldType_UpperFirst);
            const VideoFrameRef result = DeinterlaceFrame(isShared ? Shared(frame) : frame, kRenderQuality_High, field,
                                                          ParamsOfSize(4, height), reuse);
            EXPECT_TRUE(Shows(result, field == kField_Upper ? kRed : kBlue));
            EXPECT_EQ(result->GetFieldType(), kFieldType_Progressive);
            EXPECT_EQ(result->GetBounds().Height(), height);
            // In place, the result is the source itself and its old pixels are gone. Otherwise the
            // source must still show both fields.
            EXPECT_TRUE(isInPlace ? result == frame : bool(Shows(frame, Fields(kRed, kBlue))));
        }
}

TEST(FrameFields, MergingTakesEachFieldFromWhereItsTimeIs)
{
    const auto times = [](int inUpper, int inLower) {
        return FrameTime{TickTime::TicksToTime(inUpper), TickTime::TicksToTime(inLower)};
    };
    // Seven lines split unevenly, four in the upper field and three in the lower, and the second
    // frame of 2 by 4 has to be scaled to fit.
    const CutlistRenderParams params = ParamsOfSize(4, 7);
    for (const PixelFormat format : {kBGRA, kUYVY})
    {
        const VideoFrameRef a = Shared(MakeFrame(4, 7, Fields(kRed, kBlue), format));
        const VideoFrameRef b = Shared(MakeFrame(2, 4, Fields(kGreen, kWhite), format));
        const auto merge = [&](const FrameTime& inTime) {
            return MergeFieldsIntoFrame(inTime, params, a, times(2, 3), b, times(0, 1));
        };
        EXPECT_TRUE(Shows(merge(times(0, 3)), Fields(kGreen, kBlue)));
        // A field is found by its time, not by its place: time 1 is the lower field of b, so white
        // fills the upper lines, and time 2 is the upper field of a, so red fills the lower ones.
        EXPECT_TRUE(Shows(merge(times(1, 2)), Fields(kWhite, kRed)));
        EXPECT_TRUE(Shows(MergeFieldsIntoFrame(times(3, 3), params, a, times(2, 3), a, times(2, 3)), kBlue));
    }
}

} // namespace
} // namespace Testing
