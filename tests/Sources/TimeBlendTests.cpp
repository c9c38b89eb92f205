/*
 * Checks how samples are mixed when a clip plays slower or faster than its medium. Blend puts a
 * reader behind the scaling stage and the blending stage at a given speed; numbered frames make
 * the mix readable, because the average of the numbers shows which samples went in and with what
 * weight. Other tests count reads and prefetches, call the mixing routines directly, or use two
 * wrapping sources that misplace or spoil samples to see that no frame comes out.
 */
#include "Sources/Chains.h"
#include "Sources/SampleFrames.h"
#include "Support/UnusableFrame.h"

#include <numeric>

namespace Korv
{
namespace
{

RenderableSourceRef Blend(const RenderableSourceRef& inReader, double inSpeed)
{
    return TimeBlendSource(ScaleAndPARCorrectSource(inReader), nullptr, inSpeed);
}

/// What each field of a blended frame shows, at a time and speed, of a medium stored with the fields given.
struct Case
{
    FieldType mStored;
    double mSpeed;
    // The upper field's time, then the lower's, in frames. Equal times stand for a whole frame;
    // when they differ, each field covers half of the step.
    FrameTime mTime;
    double mUpper;
    double mLower;
};

TEST(TimeBlend, EachFieldMixesTheSamplesThatItCoversOrLiesBetween)
{
    // Speed 3 at 3 covers frames 3, 4 and 5, mean 4. Speed 1.5 at 1.5 covers half of frame 1 and
    // all of frame 2: (0.5 + 2) / 1.5 = 5 / 3. In slow motion a time lies between two samples, so
    // 2.5 mixes frames 2 and 3 evenly. Interlaced media count in fields: speed 2 from 2 to 3
    // averages fields 4 and 5. At speed -3, time 3.5 runs down through fields 6, 5 and 4, mean 5.
    const Case cases[] = {
        {kProgressive, 0.5, At(2.5, 2.5), 2.5, 2.5},
        {kProgressive, 0.5, At(2, 2.25), 2, 2.25},
        {kProgressive, 1, At(2.25, 2.25), 2.25, 2.25},
        {kProgressive, 3, At(3, 3), 4, 4},
        {kProgressive, 1.5, At(1.5, 1.5), 5 / 3.0, 5 / 3.0},
        {kProgressive, 4, At(6, 4), 6.5, 4.5},
        {kUpperFirst, 0.5, At(2, 2.25), 4, 4.5},
        {kUpperFirst, 0.5, At(2.5, 2.75), 5, 5.5},
        {kLowerFirst, 0.5, At(2.5, 2.75), 5, 5.5},
        {kUpperFirst, -0.5, At(2.75, 2.5), 4.5, 4}, // backwards, each field's time is its last tick
        {kUpperFirst, 0.25, At(2.75, 2.75), 5.5, 5.5},
        {kUpperFirst, 1, At(2.5, 3), 5, 6},
        {kLowerFirst, 1, At(3, 2.5), 6, 5},
        {kUpperFirst, 1, At(2, 2), 4.5, 4.5},
        {kUpperFirst, 2, At(2, 3), 4.5, 6.5},
        {kLowerFirst, 2, At(2, 3), 4.5, 6.5},
        {kLowerFirst, -3, At(3.5, 2), 5, 2}, // backwards, the fields that pass down to the time's next one
    };
    const CutlistRenderParams renders[] = {MakeParams(), MakeParams(16, 12, kRenderQuality_Max), MakeParams(10, 8),
                                           MakeParams(20, 15)};
    for (const PixelFormat format : kFourAndPackedFormats)
        for (const CutlistRenderParams& params : renders)
            for (const Case& test : cases)
            {
                SCOPED_TRACE(testing::Message() << "case " << &test - cases << " at " << params.mHeight << " lines as "
                                                << testing::PrintToString(format));
                const auto source = CreateScriptedSource({.mFieldType = test.mStored, .mPixelFormat = format});
                const RenderableSourceRef chain = Blend(Read(source), test.mSpeed);
                const VideoFrameRef frame = Render(chain, test.mTime, params);
                ASSERT_EQ(frame->GetBounds(), params.GetOutputRect());
                EXPECT_NEAR(ReadNumber(frame, kField_Upper), test.mUpper, 0.26);
                EXPECT_NEAR(ReadNumber(frame, kField_Lower), test.mLower, 0.26);
                EXPECT_TRUE(PrefetchesWhatItRead(Prefetch(chain, test.mTime, params), source));
            }
}

TEST(TimeBlend, WeighsByCoverageAndReadsEachFrameOnce)
{
    const auto source = CreateScriptedSource({.mFieldType = kUpperFirst, .mHasFrameIDs = false});
    // The upper field covers 1.375 to 2.375, which is 2.75 to 4.75 in fields: a quarter of field
    // 2, all of 3 and three quarters of 4, so (0.5 + 3 + 3) / 2 = 3.25.
    EXPECT_EQ(ReadNumbers(Render(Blend(Read(source), 2), At(1.375, 2.375))), "3.25/5.25");
    // Frame 2 holds fields 4 and 5 and serves both output fields, yet it is read once.
    EXPECT_EQ(source->GetReads(), (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(ReadNumbers(Render(Blend(Read(source), 0.25), At(1.125, 1.375))), "2.25/2.75");
}

TEST(TimeBlend, AFastBlendReadsEachFrameOnceAndPrefetchesOnlyTheFirstTwo)
{
    struct FastCase
    {
        Case mShown;
        std::int64_t mFirstRead;
        std::int64_t mReadCount;
    };
    // At speed 20 the fields start at 12 and 2 and cover ten frames each: frames 2 to 11 average
    // 6.5 and 12 to 21 average 16.5, which makes twenty reads from frame 2 on.
    const FastCase cases[] = {
        {{kProgressive, 12, At(1, 1), 6.5, 6.5}, 1, 12},
        {{kProgressive, 20, At(12, 2), 16.5, 6.5}, 2, 20},
        {{kUpperFirst, 10, At(2, 7), 8.5, 18.5}, 2, 10},
    };
    for (const PixelFormat format : kFourAndPackedFormats)
        for (const CutlistRenderParams& params : {MakeParams(), MakeParams(16, 12, kRenderQuality_Max)})
            for (const auto& [test, firstRead, readCount] : cases)
            {
                SCOPED_TRACE(testing::Message() << "speed " << test.mSpeed << " as " << testing::PrintToString(format));
                const SourceScript script{.mFieldType = test.mStored, .mPixelFormat = format};
                auto uncached = script;
                // Without frame IDs a repeated read shows up in the source's list instead of being
                // answered from a cache.
                uncached.mHasFrameIDs = false;
                const auto source = CreateScriptedSource(uncached);
                const VideoFrameRef frame = Render(Blend(Read(source), test.mSpeed), test.mTime, params);
                ASSERT_NE(frame, nullptr);
                EXPECT_NEAR(ReadNumber(frame, kField_Upper), test.mUpper, 0.26);
                EXPECT_NEAR(ReadNumber(frame, kField_Lower), test.mLower, 0.26);
                std::vector<std::int64_t> each(readCount);
                std::iota(each.begin(), each.end(), firstRead);
                std::vector<std::int64_t> reads = source->GetReads();
                // The order of the reads is left open; the sorted list still shows a frame that is
                // missing or read twice.
                std::ranges::sort(reads);
                EXPECT_EQ(reads, each);

                const auto cached = CreateScriptedSource(script);
                const PrefetchList prefetches = Prefetch(Blend(Read(cached), test.mSpeed), test.mTime, params);
                EXPECT_EQ(prefetches.size(), 2u);
            }
}

TEST(TimeBlend, ADraftIsNotBlended)
{
    const RenderableSourceRef chain = Blend(Read(SourceScript{}), 0.5);
    const CutlistRenderParams draft = MakeParams(16, 12, kRenderQuality_Low);
    EXPECT_EQ(MapFrameTimeOf(*chain, At(2.5, 2.5), draft), At(2, 2));
    EXPECT_EQ(ReadNumbers(Render(chain, At(2.5, 2.5), draft)), "2");
}

TEST(TimeBlend, FillsTheLastRowOfAnOddHeight)
{
    for (const PixelFormat format : kFourAndPackedFormats)
    {
        const auto chain = Blend(Read({.mHeight = 5, .mPixelFormat = format}), 6);
        // Five rows give one field a row more than the other, so the last row has no partner. The
        // upper field averages frames 4 to 6 and the lower one 7 to 9.
        EXPECT_EQ(ReadNumbers(Render(chain, At(4, 7), MakeParams(16, 5))), "5/8");
    }
}

TEST(TimeBlend, AReaderThatGivesOneFrameForBothItsFieldsLeavesNoSampleOut)
{
    const auto reader = ReadCopying(CreateScriptedSource({.mFieldType = kUpperFirst}));
    EXPECT_EQ(ReadNumbers(Render(Blend(reader, 0.5), At(2.5, 2.75))), "4/5");
    // With Read, fields 4 and 5 average to 4.5 for the upper field; from a shared frame it shows 4
    // alone.
    EXPECT_EQ(ReadNumbers(Render(Blend(reader, 2), At(2, 3))), "4/6");
}

TEST(TimeBlend, ASampleOfAnotherSizeIsScaledFirst)
{
    const auto unscaled = Read({.mFieldType = kUpperFirst, .mWidth = 4, .mHeight = 4});
    EXPECT_EQ(ReadNumbers(Render(TimeBlendSource(unscaled, nullptr, 2), At(2, 3), MakeParams(64, 48))), "4.5/6.5");

    const SampleFrame field{MakeFrame(16, 6, Grey(100)), true};
    const SampleFrame whole{MakeFrame(16, 12, Grey(200))};
    const VideoFrameRef output = MakeFrame(16, 12, kRed);
    // A quarter of the way from 100 to 200 is 125, even though the field has 6 rows and the whole
    // frame 12.
    ASSERT_EQ(DissolveSamples(field, whole, 0.25f, output, kField_Both, kRenderQuality_High), kResultOK);
    EXPECT_TRUE(Shows(output, Grey(125)));
    const SampleKey key{kTime_Zero, kField_Lower};
    ASSERT_EQ(AccumulateSamples({{key, 1.0}}, {{key, field}}, output, kField_Both, kRenderQuality_High), kResultOK);
    EXPECT_TRUE(Shows(output, Grey(100)));
}

/// Answers every time with one interlaced frame that lies elsewhere.
class Elsewhere final : public OLT::Component<Elsewhere, WrappingSource>
{
public:
    using Component::Component;
    void MapFrameTime(const FrameTime&, const CutlistRenderParams&, FrameTime& outTime) override
    {
        outTime = At(9, 9.5);
    }
};

/// Its frames from the fourth on cannot be read.
class Unreadable final : public OLT::Component<Unreadable, WrappingSource>
{
public:
    using Component::Component;

    VideoFrameRef Render(const FrameTime& inTime, const CutlistRenderParams& inParams) override
    {
        return inTime.Earlier() < At(3) ? RenderInput(inTime, inParams) : VideoFrameRef(OLT::Create<UnusableFrame>());
    }
};

TEST(TimeBlend, GivesNoFrameWhenThereIsNothingToMixOrAMixFails)
{
    const auto elsewhere = OLT::Create<Elsewhere>(Read({.mFieldType = kUpperFirst}));
    EXPECT_EQ(Render(TimeBlendSource(elsewhere, nullptr, 2), At(2, 3)), nullptr);
    EXPECT_EQ(Render(TimeBlendSource(elsewhere, nullptr, 0.5), At(2, 2.25)), nullptr);
    // The upper field covers 9 to 10 and finds the sample at 9; the lower one covers 10 to 11 and
    // finds none. One empty field is enough to give no frame.
    EXPECT_EQ(Render(TimeBlendSource(elsewhere, nullptr, 2), At(9, 10)), nullptr) << "only the upper field has samples";

    const auto unreadable = OLT::Create<Unreadable>(Read(SourceScript{}));
    // Speed 2 at 2 needs frames 2 and 3, and speed 0.5 at 2.5 needs the same two; frame 3 is the
    // first that cannot be read.
    EXPECT_EQ(Render(TimeBlendSource(unreadable, nullptr, 2), At(2, 2)), nullptr);
    EXPECT_EQ(Render(TimeBlendSource(unreadable, nullptr, 0.5), At(2.5, 2.5)), nullptr);

    // A single field is converted into the render format, which the image routines do not know.
    CutlistRenderParams params = MakeParams();
    params.mPixelFormat = kPixelFormat_V210_422_10u_601;
    const auto packed = Read({.mPixelFormat = kPixelFormat_UYVY_422_8u_601});
    EXPECT_EQ(Render(TimeBlendSource(packed, nullptr, 4), At(4, 6), params), nullptr);
}

} // namespace
} // namespace Korv
