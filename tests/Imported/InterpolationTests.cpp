/*
 * Checks which fields or frames of a medium a render shows at a given time, speed and field order,
 * and with what weights frames are blended. The pictures carry numbers: frame n of a progressive
 * medium shows n, while an interlaced one shows 2n in its earlier field and 2n + 1 in its later
 * one. ReadNumbers gives the upper field before the slash and the lower after it, or one number if
 * they agree. Reads and sub-renders recorded by the medium tell apart paths that give the same
 * picture. The last test calls ComputeFrameBlendWeights directly, without the fixture.
 */
#include "Imported/ImportedFixture.h"
#include "Queue/FrameInterpolation.h"

#include <gmock/gmock.h>

namespace Korv
{
namespace
{

using testing::ElementsAre;
using Interpolation = ImportedFixture;

constexpr FieldType kP = kFieldType_Progressive, kU = kFieldType_UpperFirst, kL = kFieldType_LowerFirst;

TEST_F(Interpolation, TheModeFollowsTheFieldProcessingTheOrdersAndTheDirection)
{
    // One row of settings, with the mode expected for each value of the field processing.
    struct Case
    {
        FieldType mOutput;
        FieldType mStream;
        bool mReversesDominance;
        double mSpeed;
        // Indexed by the field processing, 0 to 3. Entry 2 also serves whenever
        // mLowSpeedDeinterlace is on.
        std::array<int, 4> mModeByProcessing;
        bool mIsContinuous = false;
    };
    // Playing backwards swaps the fields in time, so a stream in the output's own order played at
    // -1 has the same row as one in the opposite order played at 1: {2, 4, 1, 6}. The last two
    // rows repeat earlier reverse cases with a continuous source, and only their first entry
    // changes, between -1 and 2.
    const Case cases[] = {
        {kP, kU, false, 1, {-1, 3, 0, 6}},
        {kP, kU, true, 1, {-1, 4, 0, 6}},
        {kP, kU, false, -1, {-1, 3, 1, 6}},
        {kU, kU, false, 1, {-1, 3, 0, 6}},
        {kU, kL, false, 1, {2, 4, 1, 6}},
        {kU, kL, true, 1, {-1, 3, 0, 7}},
        {kU, kFieldType_Any, true, 1, {2, 4, 1, 7}},
        {kL, kP, true, 1, {-1, 3, 0, 7}},
        {kU, kU, false, -1, {2, 4, 1, 6}},
        {kU, kL, false, -1, {-1, 3, 0, 6}},
        {kU, kL, false, -1, {2, 3, 0, 6}, true},
        {kU, kU, false, -1, {-1, 4, 1, 6}, true},
    };
    for (const Case& test : cases)
    {
        UseMedium({.mFieldType = test.mStream, .mIsContinuous = test.mIsContinuous});
        mRequest.mFieldType = test.mOutput;
        mNode.mReverseFieldDominance = test.mReversesDominance;
        for (const std::uint32_t processing : {0, 1, 2, 3})
            for (const bool deinterlacesWhenSlow : {false, true})
            {
                mNode.mFieldProcessing = Quor::FieldProcessing{processing};
                mNode.mLowSpeedDeinterlace = deinterlacesWhenSlow;
                // The choice is asked for directly and nothing is rendered, so modes that would
                // show the same picture are still told apart.
                EXPECT_EQ(MakeRequest().ChooseInterpolationMode(ImportedVideoSegmentNode(mNode), kTime_Zero,
                                                                test.mSpeed, mMedium->mSource),
                          test.mModeByProcessing[deinterlacesWhenSlow ? 2 : processing])
                    << "case " << &test - cases << ", processing " << processing;
            }
    }
}

TEST_F(Interpolation, EachModeShowsItsFields)
{
    using namespace Quor;
    // Each row holds the output order, stream order, processing, speed, the numbers shown and the
    // field type of the result. With InterlaceConsecutive, output frame 3 pairs frames 6 and 7 of
    // a progressive medium. Backwards, frame 7 takes the field shown first, so an upper-first
    // output reads 7/6. If neither side is interlaced, frame 3 is shown as it is.
    const std::tuple<FieldType, FieldType, FieldProcessing, double, const char*, FieldType> cases[] = {
        {kU, kU, kFieldProcessing_None, 1, "6/7", kU},
        {kU, kU, kFieldProcessing_AlwaysDeinterlace, 1, "6", kP},
        {kP, kL, kFieldProcessing_AlwaysDeinterlace, 1, "6", kP},
        {kP, kL, kFieldProcessing_AlwaysDeinterlace, -1, "7", kP},
        {kU, kP, kFieldProcessing_InterlaceConsecutive, 1, "6/7", kU},
        {kL, kP, kFieldProcessing_InterlaceConsecutive, 1, "7/6", kL},
        {kU, kP, kFieldProcessing_InterlaceConsecutive, -1, "7/6", kU},
        {kP, kP, kFieldProcessing_InterlaceConsecutive, 1, "3", kP},
    };
    mRequest.mRenderQuality = kRenderQuality_Low;
    for (const auto& [output, stream, processing, speed, shown, fieldType] : cases)
    {
        UseMedium({.mFieldType = stream});
        mRequest.mFieldType = output;
        mNode.mFieldProcessing = processing;
        EXPECT_EQ(Numbers(3, speed), shown) << "processing " << processing;
        EXPECT_EQ(Render(3, speed)->GetFieldType(), fieldType);
        // At normal speed, forwards or backwards, these modes work on frames taken from the source
        // and must not render the medium's sequence.
        EXPECT_THAT(mMedium->mSubRenders, testing::IsEmpty());
    }

    UseMedium({.mFieldType = kU});
    mNode.mFieldProcessing = kFieldProcessing_RemoveFlicker;
    // Flicker removal mixes the two fields into one progressive picture: fields 6 and 7 average
    // 6.5, and each number is worth 8 levels, which makes 52.
    EXPECT_EQ(ColorAt(Render(3), 0, 4).mRed, 6.5 * 8);
    EXPECT_EQ(Render(3)->GetFieldType(), kP);

    // A still has no motion between its fields, so it comes back progressive although its stream
    // is marked upper field first.
    UseMedium({.mFieldType = kU, .mIsStill = true});
    mNode.mFieldProcessing = kFieldProcessing_None;
    EXPECT_EQ(Render(3)->GetFieldType(), kP);
}

TEST_F(Interpolation, AHeldFrameOrAFieldRenderShowsTheFieldAtItsTime)
{
    for (const FieldType order : {kU, kL})
    {
        UseMedium({.mFieldType = order});
        mRequest.mRenderField = false;
        // At speed 0 both fields would fall at the same time, so only field 6 is shown, whichever
        // order the stream has.
        EXPECT_EQ(Numbers(3, 0), "6");
        mRequest.mRenderField = true;
        for (const RenderQuality quality : {kRenderQuality_Medium, kRenderQuality_High})
        {
            // This setting is needed as well as mRenderField: without it a field render can still
            // give both fields.
            mRequest.mAlternateRenderQuality = quality;
            EXPECT_EQ(Numbers(3), "6");
            // Half a frame later the time falls on the second field, 2 x 3.5 = 7.
            EXPECT_EQ(Numbers(3.5), "7");
        }
    }
}

TEST_F(Interpolation, AtAnotherSpeedEachFieldShowsTheNearestSample)
{
    // The numbers are in the order of time: the output's first field, then its second.
    const std::tuple<FieldType, double, double, int, int> cases[] = {
        {kU, 3, 0.5, 6, 6},       {kU, 3.25, 0.5, 6, 7}, {kU, 3.5, 0.5, 7, 7}, {kU, 3.75, 0.5, 7, 8},
        {kL, 3.75, 0.5, 7, 8},    {kU, 4, 2, 8, 10},     {kL, 3.5, 2, 7, 9},   {kU, 3.5, -1, 7, 6},
        {kL, 3.5, -1, 7, 6},      {kU, 4, -1, 8, 7},     {kU, 0.5, -1, 1, 0},  {kU, 0, -1, 0, 0},
        {kU, 99.5, -2, 199, 197}, {kP, 3, 2, 3, 5},      {kP, 3.75, -1, 4, 3},
    };
    for (const FieldType output : {kU, kL})
        for (const Rect& size : {Rect::OfSize(16, 12), Rect::OfSize(8, 6)})
            for (const auto& [stream, time, speed, first, second] : cases)
            {
                SCOPED_TRACE(testing::Message()
                             << stream << " into " << output << " at " << time << ", speed " << speed);
                UseMedium({.mFieldType = stream});
                mRequest.mFieldType = output;
                mRequest.mOutputRect = size;
                const VideoFrameRef frame = Render(time, speed);
                // The frame may come back in either order, so the fields are looked up by time,
                // not by position. For a progressive frame the choice does not matter, as both
                // numbers must then be equal.
                const bool isUpperFirst = frame->GetFieldType() == kU;
                EXPECT_TRUE(first == second || IsInterlaced(frame->GetFieldType()));
                EXPECT_EQ(ReadNumber(frame, isUpperFirst ? kField_Upper : kField_Lower), first);
                EXPECT_EQ(ReadNumber(frame, isUpperFirst ? kField_Lower : kField_Upper), second);
            }
}

TEST_F(Interpolation, EachFieldShowsASampleOfTheUsableRangeAtAnySpeedOnBothPaths)
{
    // Fast play takes the second field's time far from the first, past the range's ends and the medium's; a range
    // may end where the medium does or run on past it, and then the medium's end bounds it.
    constexpr double kFirstUsable = 5, kEndOfMedium = 100;
    // At 98 and speed 10 the second field would lie at 103, past the end. At 6 and speed -10 it
    // would lie at 1, before the first usable frame.
    const std::pair<double, double> timesAndSpeeds[] = {{98, 4}, {98, 10}, {99.5, 2}, {99.5, 0.5},
                                                        {5, -2}, {6, -10}, {5.5, -4}};
    for (const double endOfRange : {kEndOfMedium, kEndOfMedium + 20})
        for (const bool blends : {false, true})
            for (const FieldType stream : {kU, kL})
                for (const FieldType output : {kU, kL})
                    for (const auto& [time, speed] : timesAndSpeeds)
                    {
                        SCOPED_TRACE(testing::Message()
                                     << (blends ? "blended, " : "") << stream << " into " << output << " at " << time
                                     << ", speed " << speed << ", range to " << endOfRange);
                        mNode.mFrameBlend = blends;
                        UseMedium({.mFieldType = stream, .mDuration = At(kEndOfMedium)});
                        mRequest.mFieldType = output;
                        mState.rangeStart = At(kFirstUsable);
                        mState.rangeEnd = At(endOfRange);
                        const VideoFrameRef frame = Render(time, speed);
                        // Reads are counted in whole frames and have to stay from 5 up to but not
                        // including 100, even when the range runs on to 120.
                        EXPECT_THAT(
                            mMedium->mSource->GetReads(),
                            testing::Each(testing::AllOf(testing::Ge(kFirstUsable), testing::Lt(kEndOfMedium))));
                        // Checks the picture as well as the reads: field numbers run from 2 x 5 =
                        // 10 to 2 x 100 - 1 = 199. A blend may lie between two numbers but not
                        // beyond these.
                        for (const Field field : {kField_Upper, kField_Lower})
                            EXPECT_THAT(ReadNumber(frame, field), testing::AllOf(testing::Ge(2 * kFirstUsable),
                                                                                 testing::Le(2 * kEndOfMedium - 1)));
                    }
    // The loop leaves the range end at 120 and blending on, so both are set back. The start at
    // frame 5 is kept, as the last expectation depends on it.
    mState.rangeEnd = At(kEndOfMedium);
    mNode.mFrameBlend = false;
    UseMedium({.mFieldType = kU});
    mRequest.mFieldType = kU;
    // The first field is 2 x 98 = 196. The second is held at the last field, 199.
    EXPECT_EQ(Numbers(98, 10), "196/199");
    // The second field is held at the first usable one, 10.
    EXPECT_EQ(Numbers(6, -10), "12/10");
}

TEST_F(Interpolation, AsksForSingleFieldsOnlyInsideTheRangeAndRendersEachOnce)
{
    UseMedium({.mFieldType = kU});
    mRequest.mFieldType = kU;
    // The fields lie at 3.25 and 3.5, which are numbers 6 and 7, both part of frame 3.
    EXPECT_EQ(Numbers(3.25, 0.5), "6/7");
    EXPECT_THAT(mMedium->mSubRenders, testing::IsEmpty()) << "both fields lie in one frame";
    // The fields are now number 3, in frame 1, and number 5, in frame 2, so one frame cannot
    // supply both.
    Render(1.5, 2);
    // The repeat must add no sub-render, although each call to Render makes a request of its own.
    Render(1.5, 2);
    EXPECT_THAT(mMedium->mSubRenders, ElementsAre(kFieldNumber_WholeFrame, kFieldNumber_Second));
}

TEST_F(Interpolation, TakesFieldsUnlessTheStreamSuppressesThemAndAlwaysAtABroadcastSize)
{
    UseMedium({.mFieldType = kU});
    // At 3.5 and speed 0.5 the fields lie at 3.5 and 3.75, and both round down to number 7.
    EXPECT_EQ(Numbers(3.5, 0.5), "7");
    // With single fields suppressed, frame 3 is shown whole, with both of its own fields.
    mMedium->mSuppressesFields = true;
    EXPECT_EQ(Numbers(3.5, 0.5), "6/7");

    mRequest.mFieldType = kU;
    UseMedium({.mFieldType = kU, .mWidth = 720, .mHeight = 576});
    // Set after UseMedium, since the new medium starts with it off. At 720 x 576 the suppression
    // has no effect and field 7 is still shown on all rows.
    mMedium->mSuppressesFields = true;
    EXPECT_EQ(Numbers(3.5, 0.5), "7");
}

TEST_F(Interpolation, BlendingWeighsTheNeighboursInEveryDepth)
{
    mNode.mFrameBlend = true;
    for (const PixelFormat format : {kPixelFormat_BGRA_4444_8u, kPixelFormat_VUYA_4444_8u_709,
                                     kPixelFormat_BGRA_4444_16u, kPixelFormat_VUYA_4444_32f, kPixelFormat_BGRA_4444_32f,
                                     kPixelFormat_ARGB_4444_8u, kPixelFormat_ARGB_4444_16u})
    {
        UseMedium({});
        mFormat = format;
        // Time 5.5 lies midway between frames 5 and 6 and between 4 and 7, so equal weights on
        // either side give a mean of 5.5.
        EXPECT_NEAR(ReadNumber(Render(5.5, 0.5)), 5.5, 0.26) << testing::PrintToString(format);
        EXPECT_THAT(mMedium->mSource->GetReads(), ElementsAre(4, 5, 6, 7));
    }
}

TEST_F(Interpolation, BlendingTranslucentFramesThatAreAlikeGivesThemBackInEveryDepth)
{
    constexpr Color kTranslucent{100, 50, 25, 128};
    mNode.mFrameBlend = true;
    for (const PixelFormat format :
         {kPixelFormat_BGRA_4444_8u, kPixelFormat_VUYA_4444_8u, kPixelFormat_BGRA_4444_16u, kPixelFormat_VUYA_4444_16u,
          kPixelFormat_BGRA_4444_32f, kPixelFormat_VUYA_4444_32f_709, kPixelFormat_ARGB_4444_8u,
          kPixelFormat_ARGB_4444_16u})
        for (const AlphaChannel alpha : {kAlphaChannel_Straight, kAlphaChannel_Premultiplied})
        {
            SCOPED_TRACE(testing::Message() << testing::PrintToString(format) << ", alpha " << alpha);
            UseMedium({.mPixelFormat = format,
                       .mAlphaChannel = alpha,
                       .mPaint = [](const VideoFrameRef& ioFrame, std::int64_t) {
                           Zeph_FillWithColor(Nilo::WritePixels(ioFrame), 0x80643219);
                       }});
            mFormat = format;
            const VideoFrameRef blended = Render(5.5, 0.5);
            // Without this the test could pass on a single frame handed through, since all the
            // frames look alike. Four reads show that a blend was made.
            EXPECT_THAT(mMedium->mSource->GetReads(), ElementsAre(4, 5, 6, 7));
            EXPECT_TRUE(Shows(blended, kTranslucent));
            // The blend comes out with straight alpha whatever the label on the frames that went
            // in.
            EXPECT_EQ(blended->GetAlphaChannel(), kAlphaChannel_Straight);
        }
}

TEST_F(Interpolation, ABlendStaysInTheUsableRangeUnlessItIsVerySlow)
{
    // Each call uses a new medium, so the reads returned are those of this one render.
    const auto reads = [&](double inTime, double inSpeed, double inMediaFrames = 100) {
        UseMedium({.mDuration = At(inMediaFrames)});
        Render(inTime, inSpeed);
        return mMedium->mSource->GetReads();
    };
    mNode.mFrameBlend = true;
    mState.rangeStart = At(5);
    mState.rangeEnd = At(7);
    // The range holds only frames 5 and 6, because its end at 7 is exclusive.
    EXPECT_THAT(reads(5.5, 0.5), ElementsAre(5, 6));
    // At a tenth of the speed the blend may reach one frame beyond the range on either side, to 4
    // and 7.
    EXPECT_THAT(reads(5.5, 0.1), ElementsAre(4, 5, 6, 7));
    // Past the medium itself it can never go: around 6.5 the neighbours would be 5 to 8, but a
    // medium of 8 frames ends with frame 7.
    EXPECT_THAT(reads(6.5, 0.1, 8), ElementsAre(5, 6, 7));
}

TEST_F(Interpolation, EachFieldIsBlendedAtItsOwnTime)
{
    mNode.mFrameBlend = true;
    for (const FieldType stream : {kU, kL})
    {
        UseMedium({.mFieldType = stream});
        mRequest.mFieldType = kU;
        // The first field is blended at time 5, which gives 10, and the second at 5 + 0.5 / 2 =
        // 5.25, which gives 10.5. At speed -0.5 the second lies at 4.75 and gives 9.5.
        EXPECT_EQ(Numbers(5, 0.5), "10/10.5");
        EXPECT_EQ(Numbers(5, 2), "10/12");
        EXPECT_EQ(Numbers(5, -0.5), "10/9.5");
        EXPECT_EQ(Numbers(5.5, -1), "11/10");
        // With the lower field first the earlier time moves to the lower rows, so the numbers swap
        // sides of the slash: 10/12 becomes 12/10.
        mRequest.mFieldType = kL;
        EXPECT_EQ(Numbers(5, 2), "12/10");
        EXPECT_EQ(Numbers(5.5, -1), "10/11");
    }
}

TEST_F(Interpolation, EveryRowOfAnOddHeightIsBlendedByTheFieldThatOwnsIt)
{
    // Of 13 rows the upper field owns 7 and the lower 6, so the fields differ in height and the
    // last row belongs to the upper one.
    constexpr std::uint32_t kOddHeight = 13;
    mNode.mFrameBlend = true;
    // Both rectangles take the medium's height; otherwise scaling would mix the rows of the two
    // fields.
    mRequest.mSourceRect = mRequest.mOutputRect = Rect::OfSize(16, kOddHeight);
    for (const FieldType order : {kU, kL})
    {
        UseMedium({.mFieldType = order, .mHeight = kOddHeight});
        mRequest.mFieldType = order;
        const VideoFrameRef blended = Render(5, 0.5);
        EXPECT_EQ(ReadNumbers(blended), order == kU ? "10/10.5" : "10.5/10");
        // Opaque frames must stay opaque, which a last row left unwritten or clear would spoil.
        EXPECT_FALSE(blended->IsAlphaInUse());
    }
}

TEST_F(Interpolation, EveryRowOfAnOddHeightShowsTheFieldThatOwnsItOnEveryPath)
{
    // Each field shows one number on all its rows, the last row of an odd height too, and the numbers are those of the
    // even height one row shorter: wherever the fields change places, are kept alone, are taken apart or are blended.
    const struct
    {
        const char* mName;
        bool mReversesDominance = false;
        double mSpeed = 1;
        bool mBlends = false;
        bool mRendersField = false;
    } paths[] = {
        {"as it is"},
        {"reverse field dominance", true},
        {"reversed", false, -1},
        {"interpolated", false, 0.5},
        {"interpolated backwards", false, -0.5},
        {"blended", false, 0.5, true},
        {"one field", false, 1, false, true},
    };
    for (const FieldType stream : {kP, kU, kL})
        for (const FieldType output : {kP, kU, kL})
            for (const Quor::FieldProcessing processing :
                 {Quor::kFieldProcessing_None, Quor::kFieldProcessing_InterlaceConsecutive,
                  Quor::kFieldProcessing_AlwaysDeinterlace})
                for (const auto& path : paths)
                {
                    mRequest.mFieldType = output;
                    mRequest.mRenderField = path.mRendersField;
                    // Set on every pass in both directions, because settings in mRequest carry
                    // over from one path to the next.
                    mRequest.mAlternateRenderQuality = path.mRendersField ? kRenderQuality_High : kRenderQuality_None;
                    mNode.mFieldProcessing = processing;
                    mNode.mReverseFieldDominance = path.mReversesDominance;
                    mNode.mFrameBlend = path.mBlends;
                    // Renders at a frame's start and half a frame later, so that paths which pick
                    // a single field are seen with each of the two.
                    const auto play = [&](std::uint32_t inHeight) {
                        UseMedium({.mFieldType = stream, .mHeight = inHeight});
                        mRequest.mSourceRect = mRequest.mOutputRect = Rect::OfSize(16, inHeight);
                        return Numbers(5, path.mSpeed) + " " + Numbers(5.5, path.mSpeed);
                    };
                    // No numbers are written out here: the even height one row shorter supplies
                    // the expected text, for instance 1080 rows for 1081. A fault common to both
                    // heights would therefore go unnoticed here, and the tests above pin the
                    // numbers themselves. With 189 combinations, three pairs of heights and two
                    // times, this makes 2268 renders, so another path or height adds noticeably to
                    // the running time.
                    for (const std::uint32_t height : {13u, 719u, 1081u})
                        EXPECT_EQ(play(height), play(height - 1))
                            << path.mName << ", " << stream << " into " << output << ", processing " << processing
                            << ", " << height << " rows";
                }
}

TEST(BlendWeights, FallOffAsAGaussianThatWidensWithTheSpeed)
{
    const FrameRate rate = kFrameRate_Video25;
    const auto relativeWeights = [&](double inSpeed) {
        // The blend is centred on frame 10 and the range is wide open, so no sample is cut off at
        // either end.
        const auto samples = ComputeFrameBlendWeights(inSpeed, rate, {10, rate}, {kTime_Zero, kTime_Max}, rate);
        EXPECT_EQ(samples.size(), 10u);
        // Ten samples starting at frame 6 end at frame 15, which puts the centre, frame 10, at
        // index 4.
        EXPECT_EQ(samples.front().mTime, TickTime(6, rate));
        double sum = 0;
        for (const BlendSample& sample : samples)
            sum += sample.mWeight;
        EXPECT_DOUBLE_EQ(sum, 1);
        // Dividing by the centre's weight cancels the scaling that makes the weights add up to 1.
        // Index 3 lies one frame from the centre and index 6 two frames, so for a Gaussian the
        // second logarithm is four times the first.
        return std::array{std::log2(samples[3].mWeight / samples[4].mWeight),
                          std::log2(samples[6].mWeight / samples[4].mWeight)};
    };
    const auto near = [](double inValue) { return testing::DoubleNear(inValue, 1e-9); };
    // At a quarter of the speed a neighbour one frame away weighs 1/16 of the centre, and one two
    // frames away 1/65536.
    EXPECT_THAT(relativeWeights(0.25), ElementsAre(near(-4), near(-16)));
    // At double speed the curve is wider: the same neighbours weigh 1/2 and 1/16.
    EXPECT_THAT(relativeWeights(2), ElementsAre(near(-1), near(-4)));
}

} // namespace
} // namespace Korv
