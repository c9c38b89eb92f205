/*
 * Tests the two stages that read from a source: the plain one, and the one that is given a clip
 * range and a speed. A scripted source supplies numbered or painted frames and keeps the last
 * request it got. The tests ask a stage for mapped times, rates and frames, and check the snapping
 * to a grid, the handling of alpha, the pixel shape and the way a failed read travels up a chain
 * of stages.
 */
#include "Korv/RenderResult.h"
#include "Nilo/VideoFrameManipulators.h"
#include "Sources/Chains.h"

namespace Korv
{
namespace
{

RenderableSourceRef ReadAs(const ScriptedSourceRef& inSource, FrameRate inRate, FieldType inFieldType)
{
    return CreateRenderableSource(inSource, {}, kAlphaChannel_Straight, {}, false, false, inRate, inFieldType,
                                  kPixelAspectRatio_Square, {});
}

TEST(VideoSource, PutsTimesOnItsGridInItsOrder)
{
    struct Case
    {
        SourceScript mScript;
        FieldType mInterpretedAs;
        FrameTime mAsked;
        FrameTime mMapped;
        FrameRate mSampleRate;
    };
    // Interlaced media is sampled twice per frame, so its sample rate is expected to be double.
    const FrameRate frames = kFrameRate_Video25, fields = frames * 2;
    // At(2.7, 2.7) read as lower first gives lower 2 and upper 2.5, the latest field of each sort
    // at or before 2.7. With kFieldType_Any on interlaced media, equal times both go to 2.5, while
    // unequal ones take the two fields of frame 2, the earlier time getting 2 and the later 2.5. A
    // progressive reading floors the earlier time and uses it for both.
    const Case cases[] = {
        {{}, kProgressive, At(2.7, 3.2), At(2, 2), frames},
        {{}, kLowerFirst, At(2.7, 2.7), At(2.5, 2), fields},
        {{.mFieldType = kLowerFirst}, kFieldType_Any, At(2.7, 2.7), At(2.5, 2.5), fields},
        {{.mFieldType = kLowerFirst}, kFieldType_Any, At(2.7, 3.2), At(2, 2.5), fields},
        {{.mFieldType = kFieldType_Any}, kFieldType_Any, At(3.2, 2.7), At(2.5, 2), fields},
        {{}, kFieldType_Any, At(2.7, 3.2), At(2, 2), frames},
        {{.mIsStill = true}, kUpperFirst, At(2.7, 3.2), At(0, 0), fields},
        {{.mIsContinuous = true}, kProgressive, At(2.7, 3.2), At(2.7, 2.7), kFrameRate_Video1000},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(&test - cases);
        const auto stage = ReadAs(CreateScriptedSource(test.mScript), frames, test.mInterpretedAs);
        EXPECT_EQ(MapFrameTimeOf(*stage, test.mAsked, MakeParams()), test.mMapped);
        EXPECT_EQ(SampleRateOf(*stage), test.mSampleRate);
    }
    // 1001 cannot be halved into two equal fields, so the rate comes back as 1002.
    EXPECT_EQ(FrameRateOf(*ReadAs(CreateScriptedSource(), FrameRate::Create(1001), kUpperFirst)),
              FrameRate::Create(1002));
}

TEST(GetVideoSource, ItsGridStartsAtTheClipAndItHandsTheClipToTheReader)
{
    const auto source = CreateScriptedSource({.mFieldType = kUpperFirst, .mPixelFormat = kPixelFormat_VUYA_4444_8u});
    const auto stage = CreateRenderableGetVideoSource(source, {}, At(0.25), At(9), {}, kAlphaChannel_Straight, false,
                                                      true, true, 2.0, kFrameRate_Video25);
    // The earlier time, 3, lies 2.75 frames after the clip start of 0.25, so it falls in the
    // grid's frame 2, which starts at 2.25 and has its second field at 2.75. The upper field was
    // asked for later and gets the second.
    EXPECT_EQ(MapFrameTimeOf(*stage, At(3.5, 3), MakeParams()), At(2.75, 2.25));
    EXPECT_TRUE(Prefetch(stage, At(3, 3)).empty());

    const VideoFrameRef frame = Render(stage, At(3, 3.5), MakeParams(8, 6));
    EXPECT_EQ(ReadNumbers(frame), "4/5");
    EXPECT_EQ(frame->GetBounds(), Rect::OfSize(8, 6));
    EXPECT_EQ(frame->GetPixelFormat(), kPixelFormat_VUYA_4444_8u);
    // The three bools in the call above are, in order, ignore alpha, invert alpha and remove
    // pulldown.
    const Quor::SourceFillRequest request = source->GetLastFillRequest();
    EXPECT_EQ(std::tie(request.mClipIn, request.mClipOut, request.mSpeed), std::tuple(At(0.25), At(9), 2.0));
    EXPECT_TRUE(request.mInvertAlpha && request.mRemovePulldown && !request.mIgnoreAlpha && !request.mDeinterlace);
}

TEST(ReadingStages, AStreamPlayedAtAnotherRateKeepsItsFrameNumbers)
{
    // Converted by time, frame 100 at 23.976 would be frame 125 at 29.97; the stage has to count
    // frames instead.
    const FrameTime time = FrameTime::Progressive({100, kFrameRate_Video23976});
    const auto source = CreateScriptedSource({.mFrameRate = kFrameRate_Video2997});
    const auto stage = ReadAs(source, kFrameRate_Video23976, kProgressive);
    EXPECT_EQ(ReadNumbers(Render(stage, time)), "100");
    EXPECT_TRUE(PrefetchesWhatItRead(Prefetch(stage, time), source));
    EXPECT_EQ(ReadNumbers(Render(CreateRenderableGetVideoSource(source, {}, {}, kTime_Max, {}, kAlphaChannel_Straight,
                                                                false, false, false, 1.0, kFrameRate_Video23976),
                                 time)),
              "100");
}

TEST(ReadingStages, InterpretAlphaWithoutTouchingTheReadersFrame)
{
    struct Case
    {
        AlphaChannel mKind;
        OLT::MatteColor mMatte;
        bool mIgnore;
        bool mInvert;
        Color mShown;
    };
    constexpr Color kStored{100, 50, 25, 128};
    // With the default matte, undoing the premultiplication turns red 100 at alpha 128 into 100 *
    // 255 / 128 = 199; with a matte red of 100 it stays 100. Ignoring alpha wins over inverting it
    // and over the premultiplied kind: the colours stay as stored and alpha is 255.
    const Case cases[] = {
        {kAlphaChannel_Straight, {}, false, false, kStored},
        {kAlphaChannel_Premultiplied, {}, false, false, {199, 100, 50, 128}},
        {kAlphaChannel_Premultiplied, {100, 0, 0}, false, false, {100, 100, 50, 128}},
        {kAlphaChannel_Premultiplied, {}, true, true, kStored.WithAlpha(255)},
        {kAlphaChannel_Straight, {}, false, true, kStored.WithAlpha(127)},
    };
    const auto source = CreateScriptedSource({.mPaint = [](const VideoFrameRef& ioFrame, std::int64_t) {
        Zeph_FillWithColor(Nilo::WritePixels(ioFrame), 0x80643219);
    }});
    for (const Case& test : cases)
        for (const RenderableSourceRef& stage :
             {CreateRenderableSource(source, {}, test.mKind, test.mMatte, test.mIgnore, test.mInvert,
                                     kFrameRate_Video25, kProgressive, kPixelAspectRatio_Square, {}),
              CreateRenderableGetVideoSource(source, {}, {}, kTime_Max, test.mMatte, test.mKind, test.mIgnore,
                                             test.mInvert, false, 1.0, kFrameRate_Video25)})
        {
            SCOPED_TRACE(&test - cases);
            const VideoFrameRef frame = Render(stage, At(0, 0));
            // Inverting is whole-number arithmetic, 255 - 128 = 127, so that case alone gets no
            // tolerance.
            EXPECT_TRUE(Shows(frame, test.mShown, test.mShown.mAlpha == 127 ? 0 : 1));
            EXPECT_EQ(frame->GetAlphaChannel(), kAlphaChannel_Straight);
            EXPECT_EQ(frame->IsAlphaInUse(), !test.mIgnore);
            EXPECT_TRUE(Shows(Render(Read(source), At(0, 0)), kStored, 0));
        }
}

TEST(VideoSource, AFrameDeliveredNarrowerGetsWiderPixelsOnACopy)
{
    const auto stage = Read({.mWidth = 8});
    // 8 pixels fill a width of 16, so each counts as two wide. Asking for 8 below gives the stored
    // frame, whose pixels are still square.
    EXPECT_EQ(Render(stage, At(0, 0))->GetPixelAspectRatio(), PixelAspectRatio(2, 1));
    const VideoFrameRef stored = Render(stage, At(0, 0), MakeParams(8, 12));
    EXPECT_TRUE(stored->IsShared());
    EXPECT_EQ(stored->GetPixelAspectRatio(), kPixelAspectRatio_Square);
}

TEST(ReadingStages, AFailedReadIsThrownWithItsCodeThroughEveryStage)
{
    const auto source = CreateScriptedSource({.mOnRead = [](auto) { return Quor::kSourceResult_MediaPending; }});
    for (const RenderableSourceRef& reader : {Read(source), ReadCopying(source)})
    {
        const auto chain = TimeBlendSource(ScaleAndPARCorrectSource(RemoveFlickerFromSource(reader)), nullptr, 2);
        // Starts out set, so the null check at the end shows that a failed render clears the
        // caller's frame.
        VideoFrameRef frame = MakeFrame(2, 2, kRed);
        try
        {
            chain->RenderFrame(At(0, 0), MakeParams(), frame);
            ADD_FAILURE() << "nothing was thrown";
        }
        catch (const RenderRequestException& exception)
        {
            EXPECT_EQ(exception.GetResult(), Quor::kSourceResult_MediaPending);
        }
        EXPECT_EQ(frame, nullptr);
    }
    EXPECT_THROW(Render(TimeMixSource(nullptr), At(0, 0)), OLT::NullInterfaceException);
    EXPECT_THROW(Render(ReadAs(nullptr, kFrameRate_Video25, kProgressive), At(0, 0)), OLT::NullInterfaceException);
    EXPECT_TRUE(Prefetch(Read({.mAcceptsStreamData = false}), At(0, 0)).empty());
}

} // namespace
} // namespace Korv
