/*
 * Renders or fetches frames of a scripted medium and checks what comes back: the picture, its
 * pixel format, field order and alpha, and the result code on failure. Most tests set up mNode and
 * mRequest, swap in a medium with UseMedium and call one of the fixture's render helpers, whereas
 * the failure test calls FetchSourceFrame itself. The source also records what it was asked for,
 * which shows the path taken where the picture alone would not. Settings stay in force until a
 * test changes them, so the order of statements within a test matters.
 */
#include "Imported/ImportedFixture.h"
#include "Support/Telecine.h"

namespace Korv
{
namespace
{

using SourceFrameFetch = ImportedFixture;

TEST_F(SourceFrameFetch, RemovesPulldownOfEveryCadenceAtAnySize)
{
    mNode.mRemovePulldown = true;
    mRequest.mFrameRate = kFrameRate_Video23976;
    for (const FieldType order : {kFieldType_UpperFirst, kFieldType_LowerFirst})
        for (std::uint32_t phase = kPulldownCadence_WWSSW; phase <= kPulldownCadence_WWWSS; ++phase)
            for (std::int64_t film = 0; film < 9; ++film)
            {
                UseMedium(MakeTelecineScript(PulldownCadence{phase}, order));
                mRequest.mOutputRect = film % 3 ? Rect::OfSize(16, 12) : Rect::OfSize(8, 6);
                // The time is counted at the film rate, so each step asks for the next film frame,
                // not the next video frame.
                const VideoFrameRef frame = RenderAt({film, kFrameRate_Video23976});
                EXPECT_EQ(ReadNumbers(frame), std::to_string(kFirstFilmNumber + film)) << "cadence " << phase;
                EXPECT_EQ(frame->GetFieldType(), kFieldType_Progressive);
            }
}

TEST_F(SourceFrameFetch, FallsBackToTheCopyingReadInAFormatThatTheSourceFills)
{
    mNode.mClipOut = At(50);
    mFormat = kPixelFormat_VUYA_4444_16u;
    // The source must be asked to fill its own format even though the render wants mFormat. The
    // painter also attaches a value, which has to survive the conversion that follows.
    const auto paint = [](const VideoFrameRef& ioFrame, std::int64_t inFrame) {
        EXPECT_EQ(ioFrame->GetPixelFormat(), kPixelFormat_UYVY_422_8u_601);
        PaintNumber(ioFrame, kField_Both, static_cast<int>(inFrame));
        ioFrame->SetAttachedValue({42});
    };
    for (const bool isContinuous : {false, true})
    {
        // A source that is not continuous answers the handing over with the code that asks for the
        // copying read. For the continuous one it is set to fail outright, and as the render must
        // still succeed, that failure must not reach the caller.
        UseMedium({.mFieldType = kFieldType_LowerFirst,
                   .mPixelFormat = kPixelFormat_UYVY_422_8u_601,
                   .mIsContinuous = isContinuous,
                   .mHandingOverFailure = isContinuous ? kResultFail : Quor::kSourceResult_UseCopyingRead,
                   .mPaint = paint});
        const VideoFrameRef frame = Render(3.25);
        EXPECT_EQ(ReadNumbers(frame), "3");
        EXPECT_EQ(frame->GetPixelFormat(), mFormat);
        EXPECT_EQ(frame->GetFieldType(), kFieldType_LowerFirst);
        Tavi::IVideoFrame::AttachedValue value{};
        EXPECT_TRUE(frame->GetAttachedValue(value) && value[0] == 42);
        // The fill request carries the exact time of 3.25 frames, although the picture is that of
        // frame 3.
        EXPECT_EQ(mMedium->mSource->GetLastFillRequest().mTime, At(3.25));
        EXPECT_EQ(mMedium->mSource->GetLastFillRequest().mClipOut, At(50));
    }
}

TEST_F(SourceFrameFetch, AFailureIsReturnedAndLeavesTheCallersFrame)
{
    const auto fetch = [&](const SourceScript& inScript, PixelFormat inFormat) {
        const VideoFrameRef before = MakeFrame(2, 2, kRed);
        VideoFrameRef frame = before;
        const Result result =
            MakeRequest().FetchSourceFrame({CreateScriptedSource(inScript), Rect::OfSize(16, 12), inFormat}, frame);
        // The caller's reference must still point to the frame it held before. When the fetch
        // throws, as in the last case below, this line is not reached.
        EXPECT_EQ(frame, before);
        return result;
    };
    EXPECT_EQ(fetch({.mHandingOverFailure = Quor::kSourceResult_MediaPending}, mFormat),
              Quor::kSourceResult_MediaPending);
    // A code raised while reading comes back as it is, not folded into a general failure.
    EXPECT_EQ(fetch({.mIsContinuous = true, .mOnRead = [](auto) { return kResultOutOfMemory; }}, mFormat),
              kResultOutOfMemory);
    EXPECT_EQ(fetch({.mIsContinuous = true}, kPixelFormat_V210_422_10u_601), kResultFail) << "no frame in it";
    EXPECT_EQ(fetch({.mGivesUnusableFrames = true}, mFormat), kResultFail) << "no conversion of what is handed over";
    EXPECT_THROW(fetch({.mGivesFrames = false}, mFormat), OLT::NullInterfaceException);
}

TEST_F(SourceFrameFetch, InterpretsAlphaOnACopy)
{
    constexpr Color kStored{100, 50, 25, 128};
    UseMedium({.mAlphaChannel = kAlphaChannel_Premultiplied, .mPaint = [](const VideoFrameRef& ioFrame, auto) {
                   Zeph_FillWithColor(Nilo::WritePixels(ioFrame), 0x80643219);
               }});
    // Dividing by alpha gives the straight colour: 100 x 255 / 128 = 199.2, 50 gives 99.6 and 25
    // gives 49.8.
    EXPECT_TRUE(Shows(Render(0), {199, 100, 50, 128}));
    mNode.mInvertAlpha = true;
    // Inversion comes before the division: alpha becomes 255 - 128 = 127, and 100 x 255 / 127 =
    // 200.8 rounds to 201.
    EXPECT_TRUE(Shows(Render(0), {201, 100, 50, 127}, 0));
    // Inversion is still on here, so this also shows that ignoring alpha wins: the stored colours
    // come back undivided and opaque.
    mNode.mIgnoreAlpha = true;
    EXPECT_TRUE(Shows(Render(0), kStored.WithAlpha(255), 0));
}

TEST_F(SourceFrameFetch, KeepsLumaAndChromaPremultipliedAndSaysSo)
{
    // Half of white, once multiplied by its alpha.
    const auto paint = [](const VideoFrameRef& ioFrame, auto) {
        Zeph_FillWithColor(Nilo::WritePixels(ioFrame).WithAlpha(kZeph_PremultipliedAlpha), 0x80FFFFFF);
    };
    for (const bool isContinuous : {false, true})
        for (const PixelFormat format : {kPixelFormat_BGRA_4444_8u, kPixelFormat_VUYA_4444_8u})
        {
            SCOPED_TRACE(testing::Message() << testing::PrintToString(format) << (isContinuous ? ", copied" : ""));
            UseMedium({.mPixelFormat = kPixelFormat_VUYA_4444_8u_709,
                       .mAlphaChannel = kAlphaChannel_Premultiplied,
                       .mIsContinuous = isContinuous,
                       .mPaint = paint});
            mFormat = format;
            // White is expected whichever format is asked for. Were the premultiplied label lost
            // on the way, the stored levels would read as a mid grey.
            EXPECT_TRUE(Shows(Render(0), kWhite.WithAlpha(128)));
        }
}

TEST_F(SourceFrameFetch, ConformsNoMoreThanItMust)
{
    UseMedium({.mFieldType = kFieldType_LowerFirst, .mPixelFormat = kPixelFormat_UYVY_422_8u_601});
    EXPECT_TRUE(Render(3)->IsShared()) << "the reader's own frame, in its own format";

    // At an unchanged size only the pixel format is converted. The frame stays lower field first,
    // so field 6, the earlier one, is on the lower rows and the upper/lower reading is 7/6.
    mRequest.mFieldType = kFieldType_UpperFirst;
    EXPECT_EQ(Render(3)->GetPixelFormat(), mFormat);
    EXPECT_EQ(Render(3)->GetFieldType(), kFieldType_LowerFirst);
    EXPECT_EQ(Numbers(3), "7/6");

    // Scaling has to rebuild the rows anyway, and now the frame does take the requested order,
    // with field 6 on the upper rows.
    mRequest.mOutputRect = Rect::OfSize(8, 6);
    EXPECT_EQ(Render(3)->GetFieldType(), kFieldType_UpperFirst);
    EXPECT_EQ(Numbers(3), "6/7");
}

TEST_F(SourceFrameFetch, AsksForFieldsAtTheMediumsOwnSizeSinceAReducedFrameWouldMixThem)
{
    mRequest.mOutputRect = Rect::OfSize(8, 6);
    for (const FieldType fieldType : {kFieldType_UpperFirst, kFieldType_LowerFirst, kFieldType_Progressive})
    {
        UseMedium({.mFieldType = fieldType});
        Render(3);
        const std::vector<Rect> asked = mMedium->mSource->GetAskedSizes();
        ASSERT_FALSE(asked.empty());
        // The last size asked for is the one that counts. Only the progressive medium may be asked
        // for the reduced 8 x 6.
        EXPECT_EQ(asked.back(), IsInterlaced(fieldType) ? mMedium->GetBounds() : mRequest.mOutputRect)
            << "field type " << fieldType;
    }
}

TEST_F(SourceFrameFetch, DeinterlacesForASourceThatCannot)
{
    mRequest.mRenderField = true;
    UseMedium({.mFieldType = kFieldType_LowerFirst});
    EXPECT_EQ(Numbers(3), "7/6");
    // Field 6 sits on the lower rows and comes first in time, so it is the one kept when the
    // source requires deinterlacing.
    UseMedium({.mFieldType = kFieldType_LowerFirst, .mRequiresDeinterlace = true});
    EXPECT_EQ(Numbers(3), "6");
}

} // namespace
} // namespace Korv
