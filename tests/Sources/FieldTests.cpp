/*
 * Checks which source field ends up on which lines as the time pair passes through reading, field
 * reversal, deinterlacing, scaling and time mixing. Sources paint the sample number into their
 * fields, so a rendered frame can be read back as "upper/lower", or as one number when both fields
 * agree. An interlaced frame n holds samples 2n and 2n + 1. The tests also hold the stages to
 * leaving shared frames untouched, passing unchanged frames through as the same object, and
 * prefetching what they read.
 */
#include "Nilo/VideoFrameManipulators.h"
#include "Sources/Chains.h"

namespace Korv
{
namespace
{

/// A medium as a clip plays it, with everything that decides its chain and the times that it is asked for.
struct Playback
{
    FieldType mStored;
    PixelFormat mFormat;
    bool mReversesDominance;
    bool mReversesFields;

    // The reversals sit directly on the reader, where the stored fields are still whole; scaling
    // follows, and the time mix comes last to put together fields asked for at different times.
    RenderableSourceRef BuildChain(const ScriptedSourceRef& inSource) const
    {
        RenderableSourceRef chain = Read(inSource);
        if (mReversesDominance)
            chain = ReverseFieldDominanceOfSource(chain);
        if (mReversesFields)
            chain = FieldReverseSource(chain);
        return TimeMixSource(ScaleAndPARCorrectSource(chain));
    }

    // Gives the number that a field should show at its time. Reversing the fields is left out on
    // purpose: that stage swaps the times along with the lines, so a field still shows the sample
    // of its own time.
    double NumberAt(TickTime inTime) const
    {
        if (mStored == kProgressive)
            return inTime.ToFrame32(kFrameRate_Video25);
        // Reversed dominance exchanges the two samples within a frame: at 2.5 frames the sample is
        // 5, and 5 ^ 1 gives 4, while at 2 frames 4 becomes 5.
        return inTime.ToFrame32(kFrameRate_Video25 * 2) ^ int { mReversesDominance };
    }
};

std::vector<Playback> GetPlaybacks()
{
    std::vector<Playback> playbacks;
    for (const PixelFormat format : kFourAndPackedFormats)
    {
        // Progressive media have no field order to reverse, so they appear once a format.
        // Interlaced ones take the four combinations of the two bits in the stage number, 3 being
        // both reversals.
        playbacks.push_back({kProgressive, format, false, false});
        for (const FieldType stored : {kUpperFirst, kLowerFirst})
            for (const int stages : {0, 1, 2, 3})
                playbacks.push_back({stored, format, (stages & 1) != 0, (stages & 2) != 0});
    }
    return playbacks;
}

TEST(MediaChain, EachOutputFieldShowsTheSourceFieldAtItsTime)
{
    // Held, at speed 1 on and off the frame grid, slow, fast and backwards; each in both orders.
    const FrameTime times[] = {At(2, 2),      At(2.5, 2.5), At(2.7, 2.7), At(2, 2.5),   At(2.5, 3),
                               At(2.25, 2.5), At(2, 2.25),  At(2, 3),     At(2.75, 3.5)};
    // The stored size, two reductions and one enlargement. The heights are even, because an
    // interlaced result with an odd height is rounded up and would not match the output rectangle.
    const std::pair<int, int> sizes[] = {{16, 12}, {8, 6}, {10, 8}, {22, 18}};
    for (const Playback& playback : GetPlaybacks())
        for (const auto& [width, height] : sizes)
            for (const FrameTime& forwards : times)
                for (const FrameTime& time : {forwards, forwards.Swapped()})
                {
                    SCOPED_TRACE(testing::Message()
                                 << "stored " << playback.mStored << " as " << testing::PrintToString(playback.mFormat)
                                 << ", dominance " << playback.mReversesDominance << ", reverse "
                                 << playback.mReversesFields << ", " << height << " lines at "
                                 << testing::PrintToString(time));
                    // Made anew for every case, so that the prefetch check is not mixed up with
                    // frames read in an earlier one.
                    const auto source =
                        CreateScriptedSource({.mFieldType = playback.mStored, .mPixelFormat = playback.mFormat});
                    const RenderableSourceRef chain = playback.BuildChain(source);
                    const CutlistRenderParams params = MakeParams(width, height);
                    const VideoFrameRef frame = Render(chain, time, params);
                    ASSERT_EQ(frame->GetBounds(), params.GetOutputRect());
                    ASSERT_EQ(frame->GetPixelAspectRatio(), kPixelAspectRatio_Square);
                    ASSERT_EQ(ReadNumber(frame, kField_Upper), playback.NumberAt(time.mUpper));
                    ASSERT_EQ(ReadNumber(frame, kField_Lower), playback.NumberAt(time.mLower));
                    // Has to come before the plain read below, which asks the same source for a
                    // frame of its own.
                    ASSERT_TRUE(PrefetchesWhatItRead(Prefetch(chain, time, params), source));

                    // What the reader shares is as it made it.
                    const VideoFrameRef stored = Render(Read(source), At(2, 2));
                    // Frame 2 holds samples 4 and 5. A stage that swapped rows or changed the
                    // field type in place, instead of in a copy, would show here as the wrong
                    // order or type.
                    ASSERT_EQ(stored->GetFieldType(), playback.mStored);
                    ASSERT_EQ(ReadNumbers(stored), playback.mStored == kProgressive  ? "2"
                                                   : playback.mStored == kUpperFirst ? "4/5"
                                                                                     : "5/4");
                }
}

// Comparing references, not pixels, shows that no copy was made. This works because one reader
// returns the same object for repeated requests.
TEST(MediaChain, AFrameThatNeedsNoChangePassesThroughAsTheSameObject)
{
    for (const PixelFormat format : kFourAndPackedFormats)
    {
        const auto interlaced = Read({.mFieldType = kUpperFirst, .mPixelFormat = format});
        const VideoFrameRef stored = Render(interlaced, At(3, 3.5));
        EXPECT_EQ(Render(TimeMixSource(ScaleAndPARCorrectSource(interlaced)), At(3, 3.5)), stored);
        EXPECT_EQ(Render(TimeBlendSource(ScaleAndPARCorrectSource(interlaced), nullptr, 1), At(3, 3.5)), stored);
        // With dominance reversed, the upper field at 3.5 wants 7 ^ 1 = 6 and the lower at 3 wants
        // 6 ^ 1 = 7. That is the stored frame as it stands.
        EXPECT_EQ(Render(TimeMixSource(ReverseFieldDominanceOfSource(interlaced)), At(3.5, 3)), stored);

        const auto progressive = Read({.mPixelFormat = format});
        // None of these stages has work to do on progressive frames, and 3 and 3.5 both fall
        // within frame 3.
        const auto chain = TimeMixSource(ScaleAndPARCorrectSource(DeinterlaceSource(FieldReverseSource(progressive))));
        EXPECT_EQ(Render(chain, At(3, 3.5)), Render(progressive, At(3, 3)));
    }
}

TEST(MediaChain, AProgressiveFrameKeepsAllItsLinesWhenItsTimeIsNotTheRequestedOne)
{
    const Painter stripes = Fields(kRed, kBlue);
    SourceScript script;
    // The frame number is ignored, so every frame carries the same stripes and a result made from
    // two frames must show them too. Had one field been spread over all lines, the picture would
    // be a single colour.
    script.mPaint = [](const VideoFrameRef& ioFrame, std::int64_t) {
        Zeph_FillWithColor(Nilo::WritePixels(ioFrame).FieldRows(kField_Upper), 0xFFFF0000);
        Zeph_FillWithColor(Nilo::WritePixels(ioFrame).FieldRows(kField_Lower), 0xFF0000FF);
    };
    // Asked for 2, the reader looks at 2.5 in the source, so the frame it finds does not begin at
    // the time wanted. That difference must not be taken for a wish for one field.
    const auto offGrid = TimeMixSource(ReadCopying(CreateScriptedSource(script), At(0.5)));
    EXPECT_TRUE(Shows(Render(offGrid, At(2, 2)), stripes));
    EXPECT_TRUE(Shows(Render(offGrid, At(2, 3)), stripes));
    // A still has one picture for whatever time is asked, another way for the frame's time and the
    // request to differ.
    script.mIsStill = true;
    EXPECT_TRUE(Shows(Render(TimeMixSource(Read(script)), At(2, 2)), stripes));
}

TEST(MediaChain, ThePictureDoesNotDependOnWhetherTheReaderSharesItsFrames)
{
    for (const auto stage : {DeinterlaceSource, TimeMixSource, InterlaceConsecutiveFramesFromSource})
    {
        SourceScript script{.mFieldType = kUpperFirst, .mPixelFormat = kPixelFormat_BGRA_4444_32f};
        const VideoFrameRef fromShared = Render(stage(Read(script)), At(1.5, 1.5));
        // Without frame IDs the reader hands out frames of its own instead of shared ones. A stage
        // may treat the two differently, but format and pixels have to come out identical.
        script.mHasFrameIDs = false;
        const VideoFrameRef fromOwn = Render(stage(Read(script)), At(1.5, 1.5));
        EXPECT_EQ(fromShared->GetPixelFormat(), fromOwn->GetPixelFormat());
        EXPECT_EQ(LargestDifference(fromShared, fromOwn), 0);
    }
}

// Tests a stage twice over: first the time it passes on, then the picture it gives when that
// mapped time is itself the request to a full chain.
TEST(FieldStages, EachPutsTheExpectedFieldsOnTheExpectedLines)
{
    struct Case
    {
        const char* mName;
        RenderableSourceRef (*mStage)(const RenderableSourceRef&);
        FieldType mStored;
        FrameTime mAsked;
        // What the stage makes of the time asked for. Reversal exchanges the pair, deinterlacing
        // and flicker removal bring both fields to the start of the frame, and consecutive
        // interlacing drops each field back to a half-frame step.
        FrameTime mMapped;
        // Read as "upper/lower". Consecutive interlacing uses two source frames for one output
        // frame, so frame 3 draws on source frames 6 and 7; if those are interlaced, their first
        // fields are samples 12 and 14.
        const char* mShown;
        // Multiplied by 25 for the expected sample rate: 2 gives 50 a second, though the stage's
        // frame rate stays at 25.
        double mSamplesPerFrame;
    };
    const Case cases[] = {
        {"reverse", FieldReverseSource, kUpperFirst, At(3, 3.5), At(3.5, 3), "7/6", 2},
        {"reverse", FieldReverseSource, kLowerFirst, At(3, 3), At(3, 3.5), "6/7", 2},
        {"dominance", ReverseFieldDominanceOfSource, kUpperFirst, At(3, 3.5), At(3.5, 3), "6/7", 2},
        {"deinterlace", DeinterlaceSource, kUpperFirst, At(3.5, 4), At(3, 3), "6", 1},
        {"deinterlace", DeinterlaceSource, kLowerFirst, At(3, 3.5), At(3, 3), "6", 1},
        {"flicker", RemoveFlickerFromSource, kProgressive, At(3, 3.5), At(3, 3), "3", 1},
        {"consecutive", InterlaceConsecutiveFramesFromSource, kProgressive, At(3.2, 3.7), At(3, 3.5), "6/7", 2},
        {"consecutive", InterlaceConsecutiveFramesFromSource, kProgressive, At(3.5, 3), At(3.5, 3), "7/6", 2},
        {"consecutive", InterlaceConsecutiveFramesFromSource, kProgressive, At(3.7, 3.7), At(3.5, 3.5), "7", 2},
        {"consecutive", InterlaceConsecutiveFramesFromSource, kUpperFirst, At(3, 3.5), At(3, 3.5), "12/14", 2},
        {"consecutive", InterlaceConsecutiveFramesFromSource, kLowerFirst, At(3, 3.5), At(3, 3.5), "12/14", 2},
    };
    for (const PixelFormat format : kFourAndPackedFormats)
        for (const Case& test : cases)
            for (const CutlistRenderParams& params : {MakeParams(), MakeParams(10, 8)})
            {
                SCOPED_TRACE(testing::Message() << test.mName << " to " << test.mShown << " at " << params.mHeight);
                const auto source = CreateScriptedSource({.mFieldType = test.mStored, .mPixelFormat = format});
                const RenderableSourceRef stage = test.mStage(Read(source));
                EXPECT_EQ(MapFrameTimeOf(*stage, test.mAsked, params), test.mMapped);
                EXPECT_EQ(FrameRateOf(*stage), kFrameRate_Video25);
                EXPECT_EQ(SampleRateOf(*stage), kFrameRate_Video25 * test.mSamplesPerFrame);

                const auto chain = TimeMixSource(ScaleAndPARCorrectSource(stage));
                EXPECT_EQ(ReadNumbers(Render(chain, test.mMapped, params)), test.mShown);
                EXPECT_TRUE(PrefetchesWhatItRead(Prefetch(chain, test.mMapped, params), source));
            }
}

TEST(FieldStages, ReversingPutsEachRowOnTheLineOfItsPartnerInTheOtherField)
{
    // Every row differs, so that a row taken from a neighbour of its partner shows.
    const Painter rows = [](int, int inY) { return Grey(10 + 25 * inY); };
    // A line's partner is the one beside it in the other field; the upper field's extra line of an odd height has
    // none below it and takes the lower field's last; a single line has no other field and stays.
    const auto partner = [](int inY, int inHeight) {
        if (inHeight == 1)
            return inY;
        return (inY ^ 1) < inHeight ? inY ^ 1 : inHeight - 2;
    };
    for (const PixelFormat format : kFourAndPackedFormats)
        for (const FieldType stored : {kUpperFirst, kLowerFirst})
            for (const int height : {1, 2, 7, 8})
            {
                SCOPED_TRACE(testing::Message()
                             << testing::PrintToString(format) << ", stored " << stored << ", " << height << " lines");
                SourceScript script{
                    .mFieldType = stored, .mHeight = static_cast<std::uint32_t>(height), .mPixelFormat = format};
                // The lambda returns nothing, as ASSERT_EQ requires. It captures by reference,
                // which holds because the rendering that calls it takes place within the same pass
                // of the loop.
                script.mPaint = [&](const VideoFrameRef& ioFrame, std::int64_t) {
                    ASSERT_EQ(Nilo::VideoFrameManipulators::CopyFrame(MakeFrame(16, height, rows, format), ioFrame,
                                                                      kRenderQuality_High),
                              kResultOK);
                };
                CutlistRenderParams params = MakeParams(16, height);
                // MakeParams describes a source of 12 lines and sets no field type, so both are
                // given here to match the script.
                params.mSourceHeight = height;
                params.mFieldType = stored;
                const VideoFrameRef reversed = Render(FieldReverseSource(Read(script)), At(3, 3.5), params);
                ASSERT_TRUE(reversed);
                EXPECT_TRUE(Shows(reversed, [&](int inX, int inY) { return rows(inX, partner(inY, height)); }));
            }
}

TEST(FieldStages, DeinterlaceKeepsTheSecondFieldWhenThatIsAskedFor)
{
    const auto stage = DeinterlaceSource(Read({.mFieldType = kUpperFirst}));
    // Renders directly, without the mapping that Render does first: in the table above that
    // mapping turns At(3.5, 4) into At(3, 3), and the request for the second field would be lost.
    EXPECT_EQ(ReadNumbers(RenderFrameOf(*stage, At(3.5, 3.5), MakeParams())), "7");
}

TEST(FieldStages, FlickerRemovalBlendsNeighbouringLinesIntoANewFrame)
{
    const auto reader = Read({.mFieldType = kUpperFirst});
    const VideoFrameRef frame = Render(RemoveFlickerFromSource(reader), At(3, 3.5));
    // Read after the flicker removal on purpose: "6/7" then also shows that the blend did not
    // write into the reader's shared frame.
    const VideoFrameRef stored = Render(reader, At(3, 3.5));
    EXPECT_EQ(ReadNumbers(stored), "6/7");
    for (const int y : {4, 5})
        EXPECT_EQ(ColorAt(frame, 3, y).mRed, (ColorAt(stored, 3, 0).mRed + ColorAt(stored, 3, 1).mRed) / 2);
}

TEST(Scaler, AnInterlacedFrameGetsAnEvenHeightAndAReductionPicksItsFields)
{
    const auto scaler = ScaleAndPARCorrectSource(Read({.mFieldType = kUpperFirst}));
    const CutlistRenderParams odd = MakeParams(10, 7);
    // The lower field has the earlier time, so the result is lower field first: sample 5 on the
    // upper lines and 4 on the lower. Seven lines become 8 to give both fields the same number.
    const VideoFrameRef interlaced = Render(scaler, At(2.5, 2), odd);
    EXPECT_EQ(interlaced->GetBounds().Height(), 8);
    EXPECT_EQ(interlaced->GetFieldType(), kLowerFirst);
    EXPECT_EQ(ReadNumbers(interlaced), "5/4");
    // Equal times need no separate fields, so the odd height stays.
    EXPECT_EQ(Render(scaler, At(2, 2), odd)->GetBounds().Height(), 7);

    // A reduction goes to the nearest half frame, and a tie goes to the earlier one: 2.25 becomes
    // 2, while 2.3 becomes 2.5. At full size the stored frame is kept whole, so both its field
    // times come back, 2 and 2.5.
    EXPECT_EQ(MapFrameTimeOf(*scaler, At(2.25, 2.25), odd), At(2, 2));
    EXPECT_EQ(MapFrameTimeOf(*scaler, At(2.3, 2.3), odd), At(2.5, 2.5));
    EXPECT_EQ(MapFrameTimeOf(*scaler, At(2.3, 2.3), MakeParams()), At(2, 2.5));
    // A width of 40000 yields null instead of a frame.
    EXPECT_EQ(Render(scaler, At(2, 2), MakeParams(40000, 12)), nullptr);
}

TEST(TimeMix, ADraftOfOneFieldReadsOnlyThatFieldsFrame)
{
    const auto mix = TimeMixSource(Read(SourceScript{}));
    CutlistRenderParams params = MakeParams(16, 12, kRenderQuality_Low);
    EXPECT_EQ(ReadNumbers(Render(mix, At(4, 3), params)), "4/3");
    params.mFieldNumber = kFieldNumber_First;
    // First and second go by time, not by line: the lower field at 3 is the earlier, so 3 fills
    // the whole frame, and the second field gives 4.
    EXPECT_EQ(ReadNumbers(Render(mix, At(4, 3), params)), "3");
    params.mFieldNumber = kFieldNumber_Second;
    EXPECT_EQ(ReadNumbers(Render(mix, At(4, 3), params)), "4");
}

} // namespace
} // namespace Korv
