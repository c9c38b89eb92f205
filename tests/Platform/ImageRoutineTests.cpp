/*
 * Compares the image routines with values worked out by hand, with formulas, or with a plainer way
 * of drawing the same picture. The usual course is to paint frames, describe their pixels as Zeph
 * images, run a routine and look at the result through Shows. ImageRoutine repeats its tests at 8
 * and 16 bits. The stack and mixing tests ask for equal bytes: work split into bands, spread over
 * threads or fed with rows made on demand must match the simple call. Descriptions hold bare
 * pointers, so the pixels behind them must outlive the calls.
 */
#include "ImageFixtures.h"

#include "Zeph/General.h"
#include "Zeph/Kernels/RowKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gmock/gmock.h>
#include <mutex>
#include <random>
#include <thread>

namespace Testing
{
namespace
{

using testing::ElementsAre;
using testing::FloatNear;
using testing::Pointwise;

constexpr PixelFormat kBGRA = kPixelFormat_BGRA_4444_8u;

/// The samples of a frame of one row, as they lie in memory.
template <class Sample>
std::vector<float> SamplesOf(const VideoFrameRef& inFrame)
{
    // The tight copy leaves out any padding at the end of the row, which would otherwise be taken
    // for samples.
    const TightImage image(inFrame);
    std::vector<Sample> samples(image.mBytes.size() / sizeof(Sample));
    std::memcpy(samples.data(), image.mBytes.data(), image.mBytes.size());
    return {samples.begin(), samples.end()};
}

// The list must be at least as long as the picture is wide, since at() throws for a column beyond
// it.
Painter Columns(std::vector<Color> inColors)
{
    return [=](int inX, int) { return inColors.at(inX); };
}

Painter Rows(std::vector<int> inLevels)
{
    return [=](int, int inY) { return Grey(inLevels.at(inY)); };
}

TEST(ImageConversion, LumaAndChromaAreThoseOfTheStandards)
{
    struct Case
    {
        Color mColor;
        std::vector<float> m601; ///< V, U, Y, A.
        std::vector<float> m709;
    };
    // White and black have the neutral chroma 128 and the lumas 235 and 16. The luma of red is 16
    // + 219 * 0.299 = 81 in the first list and 16 + 219 * 0.2126 = 63 in the second.
    const Case cases[] = {{kWhite, {128, 128, 235, 255}, {128, 128, 235, 255}},
                          {kBlack, {128, 128, 16, 255}, {128, 128, 16, 255}},
                          {kRed, {240, 90, 81, 255}, {240, 102, 63, 255}},
                          {kGreen, {34, 54, 145, 255}, {26, 42, 173, 255}},
                          {kBlue, {110, 240, 41, 255}, {118, 240, 32, 255}}};
    for (const auto& [color, in601, in709] : cases)
        for (const auto& [format, samples] :
             {std::pair(kPixelFormat_VUYA_4444_8u, in601), {kPixelFormat_VUYA_4444_8u_709, in709}})
        {
            const VideoFrameRef frame = MakeFrame(1, 1, color, format);
            // The stored samples are checked as well as the colour read back, because two opposite
            // errors would cancel out in the round trip.
            EXPECT_EQ(SamplesOf<std::uint8_t>(frame), samples);
            EXPECT_TRUE(Shows(frame, color));
        }
}

TEST(ImageConversion, EveryFormatStoresItsSamplesAsDocumented)
{
    // As fractions this is red 1, green 0.4, blue 0 and alpha 0.2, from which the numbers below
    // follow.
    const Color orange{255, 102, 0, 51};
    const auto near = [](std::vector<float> inSamples, float inError) {
        return Pointwise(FloatNear(inError), inSamples);
    };
    EXPECT_THAT(SamplesOf<std::uint8_t>(MakeFrame(1, 1, orange, kPixelFormat_ARGB_4444_8u)),
                ElementsAre(51, 255, 102, 0));
    // Full-range samples widen by 257, so that 255 becomes 65535: 102 * 257 = 26214 and 51 * 257 =
    // 13107.
    EXPECT_THAT(SamplesOf<std::uint16_t>(MakeFrame(1, 1, orange, kPixelFormat_BGRA_4444_16u)),
                ElementsAre(0, 26214, 65535, 13107));
    // Video levels widen by 256 instead: 128 becomes 32768 and 235 becomes 60160. Alpha still uses
    // the whole range.
    EXPECT_THAT(SamplesOf<std::uint16_t>(MakeFrame(1, 1, kWhite, kPixelFormat_VUYA_4444_16u)),
                ElementsAre(32768, 32768, 60160, 65535));
    EXPECT_THAT(SamplesOf<float>(MakeFrame(1, 1, orange, kPixelFormat_BGRA_4444_32f)), near({0, 0.4f, 1, 0.2f}, 1e-6f));
    // In floating point, chroma lies around zero. Red has the luma 0.2126, and its U is -0.2126 /
    // 1.8556 = -0.11457.
    EXPECT_THAT(SamplesOf<float>(MakeFrame(1, 1, kRed, kPixelFormat_VUYA_4444_32f_709)),
                near({0.5f, -0.11457f, 0.2126f, 1}, 1e-4f));
    // The colour is made linear first and multiplied by alpha afterwards, so green is 0.4 to the
    // power 2.4, times 0.2. The other order would give a much smaller number.
    EXPECT_THAT(SamplesOf<float>(MakeFrame(1, 1, orange, kPixelFormat_BGRP_4444_32f_Linear)),
                near({0, 0.2f * std::pow(0.4f, 2.4f), 0.2f, 0.2f}, 1e-5f));

    // A pair shares its mean chroma, and what is transparent becomes black.
    const Painter pair = Columns({kRed, kWhite.WithAlpha(0)});
    // Red is U 90, V 240 and black is 128 for both, so the pair shares U = (90 + 128) / 2 = 109
    // and V = (240 + 128) / 2 = 184, next to the lumas 81 and 16.
    EXPECT_THAT(SamplesOf<std::uint8_t>(MakeFrame(2, 1, pair, kPixelFormat_UYVY_422_8u_601)),
                ElementsAre(109, 81, 184, 16));
    // The same pair with the other luma weights and another byte order: U is (102 + 128) / 2 =
    // 115, and V is again 184.
    EXPECT_THAT(SamplesOf<std::uint8_t>(MakeFrame(2, 1, pair, kPixelFormat_YUYV_422_8u_709)),
                ElementsAre(63, 115, 16, 184));

    // The upper row is white and the lower one black, so a first byte of 0 means that memory
    // starts with the lower row.
    EXPECT_EQ(*ReadPixels(MakeFrame(2, 2, Fields(kWhite, kBlack))).mBase, 0) << "the bottom row comes first";
    // Here the first byte is the luma of white, so this format starts with the upper row.
    EXPECT_EQ(*ReadPixels(MakeFrame(2, 2, Fields(kWhite, kBlack), kPixelFormat_YUYV_422_8u_601)).mBase, 235);
    for (const PixelFormat format : DrawableFormats())
    {
        const VideoFrameRef frame = MakeFrame(2, 2, Fields(kWhite, kBlack), format);
        // The first row in memory is described below as an image of its own. With a height of 1 it
        // no longer matters at which end the origin lies, so its colour tells which row is stored
        // first.
        const Zeph_ConstImage pixels = ReadPixels(frame);
        const VideoFrameRef firstInMemory = MakeFrame(2, 1, kRed);
        ASSERT_EQ(
            Zeph_Convert({pixels.mBase, pixels.mRowBytes, 2, 1, pixels.mFormat}, WritePixels(firstInMemory), kHigh),
            kResultOK);
        EXPECT_TRUE(Shows(firstInMemory, format.IsSubsampled() ? kWhite : kBlack)) << testing::PrintToString(format);
    }
}

TEST(ImageConversion, APictureSurvivesEveryPairOfFormats)
{
    // Halving the column gives both pixels of a pair one colour, so formats that share chroma lose
    // nothing by it. The reds are 40, 40, 110, 110, 180 from the left and the greens 200, 140, 80
    // from the top.
    const Painter picture = [](int inX, int inY) { return Color{40 + inX / 2 * 70, 200 - inY * 60, 90}; };
    for (const PixelFormat from : DrawableFormats())
        for (const PixelFormat to : DrawableFormats())
        {
            // The odd width leaves the last pixel without a partner in formats that store pairs.
            const VideoFrameRef converted = MakeFrame(5, 3, kClear, to);
            ASSERT_EQ(Zeph_Convert(TightImage(MakeFrame(5, 3, picture, from)).Get(), WritePixels(converted), kHigh),
                      kResultOK);
            EXPECT_TRUE(Shows(converted, picture, 3)) << testing::PrintToString(std::pair(from, to));
        }
}

TEST(ImageConversion, PlanesTakeTheirChromaFromTheRightRowAndField)
{
    // Chroma is halved both ways and rounded up, so 3 x 6 pixels have 2 x 3 chroma samples. In
    // each value the tens tell the row and the ones the column.
    const std::vector<std::uint8_t> luma(3 * 6, 100);
    const std::vector<std::uint8_t> cb{10, 11, 20, 21, 30, 31};
    const auto blueDifferences = [&](bool inInterlaced, int inX) {
        TightImage image(3, 6, kPixelFormat_VUYA_4444_8u);
        EXPECT_EQ(Zeph_ConvertPlanar({luma.data(), cb.data(), cb.data(), 3, 6, 1, 1, inInterlaced, false}, image.Get()),
                  kResultOK);
        std::vector<int> column;
        // A pixel is stored as V, U, Y, A, so the blue difference is its byte 1.
        for (int y = 0; y < 6; ++y)
            column.push_back(image.Get().Row(y)[4 * inX + 1]);
        return column;
    };
    // Without fields, two neighbouring rows share one row of chroma. Column 1 still belongs to the
    // first chroma column.
    EXPECT_THAT(blueDifferences(false, 1), ElementsAre(10, 10, 20, 20, 30, 30));
    // With fields, rows 0, 2, 4 use the chroma rows 0, 0, 2, and rows 1, 3, 5 use row 1. Row 5
    // would want chroma row 3, which does not exist, so it stays with the last row of its own
    // field, 21.
    EXPECT_THAT(blueDifferences(true, 2), ElementsAre(11, 21, 11, 21, 31, 21));
}

/// Planes of a picture whose colours stay inside the gamut, where it does not matter whether samples are averaged
/// before or after they are converted.
struct PictureInPlanes
{
    PictureInPlanes(int inWidth, int inHeight, int inShiftX, int inShiftY)
        : mPlanes{.mWidth = inWidth, .mHeight = inHeight, .mChromaShiftX = inShiftX, .mChromaShiftY = inShiftY}
    {
        // The default seed makes the same picture in every run, so a failure can be repeated.
        std::minstd_rand random;
        // Values run from inLow up to, but not including, inHigh.
        const auto fill = [&](std::vector<std::uint8_t>& outPlane, int inSize, int inLow, int inHigh) {
            outPlane.resize(inSize);
            std::ranges::generate(outPlane,
                                  [&] { return static_cast<std::uint8_t>(inLow + random() % (inHigh - inLow)); });
        };
        // Rounded up, so that the last odd column or row still has chroma: 41 x 25 pixels with
        // both shifts at 1 need 21 * 13 samples.
        const int chromaSize = ((inWidth + inShiftX) >> inShiftX) * ((inHeight + inShiftY) >> inShiftY);
        fill(mY, inWidth * inHeight, 70, 180);
        fill(mCb, chromaSize, 108, 148);
        fill(mCr, chromaSize, 108, 148);
        // These point into the vectors of this object, so a copy of the struct would go on reading
        // the planes of the original.
        mPlanes.mY = mY.data();
        mPlanes.mCb = mCb.data();
        mPlanes.mCr = mCr.data();
    }

    std::vector<std::uint8_t> mY, mCb, mCr;
    Zeph_PlanarImage mPlanes;
};

// Expects inB to be at least as large as inA, since at() throws beyond its end. The bytes become
// int before they are subtracted, so a negative difference does not wrap.
int LargestSampleDifference(const TightImage& inA, const TightImage& inB)
{
    int largest = 0;
    for (std::size_t i = 0; i < inA.mBytes.size(); ++i)
        largest = std::max(largest, std::abs(inA.mBytes[i] - inB.mBytes.at(i)));
    return largest;
}

// Two levels: the whole picture is rounded once when it is converted and once more when it is reduced.
TEST(ImageConversion, PlanesConvertedIntoAHalfOrAQuarterAreThePictureReducedWithinTwoLevels)
{
    // The odd size leaves partly filled blocks at two edges. The shifts stand for chroma halved
    // both ways, halved across only, and kept whole.
    for (const auto& [width, height] : {std::pair(40, 24), {41, 25}})
        for (const auto& [shiftX, shiftY] : {std::pair(1, 1), {1, 0}, {0, 0}})
        {
            const PictureInPlanes picture(width, height, shiftX, shiftY);
            TightImage whole(width, height, kBGRA);
            ASSERT_EQ(Zeph_ConvertPlanar(picture.mPlanes, whole.Get()), kResultOK);
            for (const int reduction : {2, 4})
            {
                SCOPED_TRACE(testing::Message() << width << " x " << height << ", chroma shifts " << shiftX << shiftY
                                                << ", reduced by " << reduction);
                const Zeph::Filter across = Zeph::Filter::Reduction(width, reduction);
                const Zeph::Filter down = Zeph::Filter::Reduction(height, reduction);
                // Rounded up, as the conversion wants it: 41 x 25 becomes 21 x 13 or 11 x 7.
                TightImage scaled((width + reduction - 1) / reduction, (height + reduction - 1) / reduction, kBGRA);
                // Copied for its size and format. It has a buffer of its own, so the two results
                // stay apart.
                TightImage reduced = scaled;
                // The reference goes the long way: the picture converted at full size is reduced
                // afterwards.
                Zeph::General::Resample(whole.Get(), across, down, scaled.Get());
                // The same planes go straight into the small image, whose size alone tells the
                // routine to reduce.
                ASSERT_EQ(Zeph_ConvertPlanar(picture.mPlanes, reduced.Get()), kResultOK);
                EXPECT_LE(LargestSampleDifference(reduced, scaled), 2);
            }
        }
}

TEST(ImageConversion, PlanesGoIntoTheirOwnSizeOrAHalfOrAQuarterRoundedUpAndAreNotMixedAcrossFields)
{
    // Not const, because the last two checks declare the same planes interlaced. A size of 41 x 25
    // gives 21 x 13 as a half and 11 x 7 as a quarter.
    PictureInPlanes picture(41, 25, 1, 1);
    const auto converts = [&](int inWidth, int inHeight) {
        TightImage destination(inWidth, inHeight, kBGRA);
        return Zeph_ConvertPlanar(picture.mPlanes, destination.Get()) == kResultOK;
    };
    EXPECT_TRUE(converts(41, 25));
    EXPECT_TRUE(converts(21, 13));
    EXPECT_TRUE(converts(11, 7));
    // A half that is rounded down would lose the last column and row, so it is refused.
    EXPECT_FALSE(converts(20, 12));
    // Halved across but not down.
    EXPECT_FALSE(converts(21, 25));
    // A third, which is not among the reductions.
    EXPECT_FALSE(converts(14, 9));
    picture.mPlanes.mInterlaced = true;
    EXPECT_TRUE(converts(41, 25));
    // Neighbouring rows belong to different moments in an interlaced picture, so the half that was
    // accepted above is now refused, while the full size still works.
    EXPECT_FALSE(converts(21, 13));
}

/// Everything below holds in the vector routines (8 bits) and in the general ones (16 bits) alike.
class ImageRoutine : public testing::TestWithParam<PixelFormat>
{
protected:
    template <class Picture>
    VideoFrameRef Make(int inWidth, int inHeight, const Picture& inPicture) const
    {
        return MakeFrame(inWidth, inHeight, inPicture, GetParam());
    }

    VideoFrameRef Scale(const VideoFrameRef& inSource, int inWidth, int inHeight, Field inField = kField_Both,
                        RenderQuality inQuality = kHigh) const
    {
        // Filled with green beforehand, so that pixels the routine leaves out can be seen.
        const VideoFrameRef scaled = Make(inWidth, inHeight, kGreen);
        EXPECT_EQ(Zeph_ScaleConvert(ReadPixels(inSource), inField, WritePixels(scaled), inQuality), kResultOK);
        return scaled;
    }

    // Replaces the source and destination in inLayer, so callers fill in only the motion. It draws
    // into inDestination itself and returns that frame, which lets a call stand inside Shows or
    // ColorAt.
    VideoFrameRef Draw(const VideoFrameRef& inSource, const VideoFrameRef& inDestination, Zeph_Layer inLayer = {},
                       BlendMode inMode = kBlendMode_Normal) const
    {
        inLayer.mSource = ReadPixels(inSource);
        inLayer.mDestination = WritePixels(inDestination);
        EXPECT_EQ(Zeph_MotionWithBlendMode(inLayer, inMode), kResultOK);
        return inDestination;
    }
};

INSTANTIATE_TEST_SUITE_P(Depths, ImageRoutine, testing::Values(kBGRA, kPixelFormat_BGRA_4444_16u));

// In the first check each result row covers three source rows: (90 + 0 + 0) / 3 = 30 and (30 + 60
// + 210) / 3 = 100. Values outside the known qualities must filter in the same way.
TEST_P(ImageRoutine, ScalingAveragesTheFootprintAndInterpolatesEnlargements)
{
    // From medium quality on, and at any quality out of range.
    for (const RenderQuality quality :
         {kRenderQuality_Medium, kHigh, kRenderQuality_Max, kRenderQuality_None, RenderQuality{0}, RenderQuality{9}})
        EXPECT_TRUE(
            Shows(Scale(Make(2, 6, Rows({90, 0, 0, 30, 60, 210})), 1, 2, kField_Both, quality), Rows({30, 100})))
            << quality;
    // Each result pixel covers one and a half source pixels: (0 + 90 / 2) / 1.5 = 30 and (90 / 2 +
    // 240) / 1.5 = 190.
    EXPECT_TRUE(
        Shows(Scale(Make(3, 1, Columns({Grey(0), Grey(90), Grey(240)})), 2, 1), Columns({Grey(30), Grey(190)})));
    // Enlarged twofold, the row centres fall at -0.25, 0.25, 0.75 and 1.25 between the source
    // rows. The outer two are held at the edge rows, and the inner two give 50 and 150.
    EXPECT_TRUE(Shows(Scale(Make(1, 2, Rows({0, 200})), 3, 4), Rows({0, 50, 150, 200})));
    // Only the lower field is read, so no red may get in even though the height changes by an
    // uneven factor.
    EXPECT_TRUE(Shows(Scale(Make(4, 5, Fields(kRed, kBlue)), 3, 7, kField_Lower), kBlue));
}

TEST_P(ImageRoutine, TransparentPixelsLeaveNoFringe)
{
    const Color halfRed = kRed.WithAlpha(128);
    // The second column is green but transparent. Weighed by alpha it halves the alpha of the mean
    // and adds no green to it.
    const VideoFrameRef striped = Make(2, 2, Columns({kRed, kGreen.WithAlpha(0)}));
    EXPECT_TRUE(Shows(Scale(striped, 1, 1), halfRed));
    // Two columns centred in three lie half a pixel off the grid, so column 1 takes one half from
    // the red and the other from the transparent column.
    EXPECT_TRUE(IsNear(ColorAt(Draw(striped, Make(3, 2, kClear)), 1, 0), halfRed));

    const VideoFrameRef mixed = Make(2, 2, kClear);
    // Alpha becomes 0.5 * 1 + 0.5 * 0.2 = 0.6, which is 153. Red has a part of 0.5 / 0.6 in the
    // colour and blue 0.1 / 0.6, or about 212 and 43.
    ASSERT_EQ(Zeph_CrossDissolve(ReadPixels(Make(2, 2, kRed)), ReadPixels(Make(2, 2, kBlue.WithAlpha(51))), 0.5f,
                                 WritePixels(mixed), kHigh),
              kResultOK);
    EXPECT_TRUE(Shows(mixed, Color{212, 0, 43, 153}));
}

TEST_P(ImageRoutine, DissolvingAndAccumulatingWeighTheirSources)
{
    // Green is one pixel larger than the destination each way, which Zeph_Accumulate accepts.
    const VideoFrameRef red = Make(3, 2, kRed), green = Make(4, 3, kGreen), blue = Make(3, 2, kBlue),
                        out = Make(3, 2, kClear);
    // The fraction is the share of the second picture: red keeps 0.8 * 255 = 204 and blue gets 51.
    ASSERT_EQ(Zeph_CrossDissolve(ReadPixels(red), ReadPixels(blue), 0.2f, WritePixels(out), kHigh), kResultOK);
    EXPECT_TRUE(Shows(out, Color{204, 0, 51}, 0));

    // The weights add up to 1, so the opaque sources give 51, 51 and 153 at full alpha.
    const Zeph_WeightedImage sources[] = {{ReadPixels(red), 0.2}, {ReadPixels(green), 0.2}, {ReadPixels(blue), 0.6}};
    ASSERT_EQ(Zeph_Accumulate(sources, WritePixels(out), kHigh), kResultOK);
    EXPECT_TRUE(Shows(out, Color{51, 51, 153}, 0));

    // A sum of no pictures is an error, not a black frame.
    EXPECT_EQ(Zeph_Accumulate({}, WritePixels(out), kHigh), kResultFail);
    // The destination is four pixels wide, but red and blue have only three columns to give.
    EXPECT_EQ(Zeph_Accumulate(sources, WritePixels(Make(4, 2, kClear)), kHigh), kResultFail);
    // A fraction that is no number is refused.
    EXPECT_EQ(Zeph_CrossDissolve(ReadPixels(red), ReadPixels(blue), NAN, WritePixels(out), kHigh), kResultFail);
}

TEST_P(ImageRoutine, DeinterlacingReadsOneFieldAndWritesTheOther)
{
    // The upper field holds 0, 100, 200, so rows 1 and 3 become 50 and 150. The lower one holds
    // 250 and 210: row 2 becomes their mean 230, and rows 0 and 4, which have a neighbour on one
    // side only, repeat it.
    const Painter woven = Rows({0, 250, 100, 210, 200});
    for (const auto& [field, rows] :
         {std::pair(kField_Upper, Rows({0, 50, 100, 150, 200})), {kField_Lower, Rows({250, 250, 230, 210, 210})}})
    {
        const VideoFrameRef frame = Make(3, 5, woven);
        ASSERT_EQ(Zeph_Deinterlace(WritePixels(frame), field, kHigh), kResultOK);
        EXPECT_TRUE(Shows(frame, rows));
    }
    const VideoFrameRef copy = Make(3, 5, Grey(7));
    // Only the rows between those of the named field are written, so the sevens in rows 0, 2 and 4
    // stay.
    ASSERT_EQ(Zeph_DeinterlaceCopy(ReadPixels(Make(3, 5, woven)), kField_Upper, WritePixels(copy), kHigh), kResultOK);
    EXPECT_TRUE(Shows(copy, Rows({7, 50, 7, 150, 7})));

    // The weights are a quarter, a half and a quarter, with the edge rows repeated outwards: row 0
    // is 200 / 4 + 200 / 2 + 0 = 150, and row 2 gets 100 / 4 = 25 from below.
    ASSERT_EQ(Zeph_VerticalConvolve(ReadPixels(Make(3, 5, Rows({200, 0, 0, 100, 0}))), WritePixels(copy)), kResultOK);
    EXPECT_TRUE(Shows(copy, Rows({150, 50, 25, 50, 25})));
}

/// A field whose rows are {0, 100, 200}, rebuilt into the other field: each row there lies between two of them.
Painter Rebuilt(Field inField, int inFieldRows, const Painter& inKeptRows)
{
    // The first row of the field that is kept.
    const int top = inField == kField_Lower ? 1 : 0;
    return [=](int inX, int inY) {
        if (inY % 2 == top)
            return inKeptRows(inX, inY);
        // A position counted in rows of the kept field. With the lower field kept, row 2 lies at
        // 0.5 and becomes 50, while row 0 would lie at -0.5 and is held at 0. The upper limit does
        // the same for a last row with nothing below it.
        const double place = std::clamp((inY - top) / 2.0, 0.0, inFieldRows - 1.0);
        return Grey(int(std::lround(100 * place)));
    };
}

TEST(ImageDeinterlace, ReadsOnlyTheFieldThatItKeepsOrIsNamed)
{
    constexpr int kWidth = 3;
    const Painter levels = Rows({0, 100, 200});
    // Both fields carry the same levels, row y showing that of y / 2, so either of them can be the
    // one that is kept.
    const Painter woven = [&](int inX, int inY) { return levels(inX, inY / 2); };
    for (const PixelFormat format : {kBGRA, kPixelFormat_BGRA_4444_32f, kPixelFormat_UYVY_422_8u_601})
        for (const int height : {5, 6})
            for (const Field field : {kField_Upper, kField_Lower})
            {
                const int top = field == kField_Lower ? 1 : 0;
                // Of five rows the upper field has three and the lower two; of six rows each has
                // three.
                const int fieldRows = (height + 1 - top) / 2;
                const std::string name = testing::PrintToString(std::tuple(format, height, field));

                // In place, over another field of bytes that are no number at all in floating point.
                const VideoFrameRef frame = MakeFrame(kWidth, height, woven, format);
                const Zeph_Image pixels = WritePixels(frame);
                // Starts at the first row of the field that is to be rebuilt. Whatever the routine
                // read from there would spoil the levels.
                for (int y = 1 - top; y < height; y += 2)
                    std::memset(pixels.Row(y), 0xFF, Zeph_BytesOfPixels(pixels.mFormat, kWidth));
                ASSERT_EQ(Zeph_Deinterlace(pixels, field, kHigh), kResultOK) << name;
                EXPECT_TRUE(Shows(frame, Rebuilt(field, fieldRows, woven))) << name;

                // From a frame of the field alone, seen as a whole picture through half its row bytes, into a
                // destination whose named field is filled already. The half row in front is not read either.
                TightImage alone(MakeFrame(kWidth, fieldRows, levels, format));
                // At half the row bytes, every second row of the description begins at a real row
                // of the field. The rows between them begin in the middle of one and may reach
                // past the end of the bytes, so they must not be read.
                const std::ptrdiff_t halfRow = alone.Get().mRowBytes / 2;
                std::vector<std::uint8_t> bytes(halfRow, 0xFF);
                bytes.insert(bytes.end(), alone.mBytes.begin(), alone.mBytes.end());
                // Tells whether the field lies in the even or the odd rows of memory. With the
                // origin at the bottom, row y is row height - 1 - y in memory: of six rows, the
                // upper field takes the odd ones.
                const int firstRowInMemory = Zeph_IsOriginBottomLeft(alone.mFormat) ? (height - 1 - top) % 2 : top;
                // If the field lies in the odd rows, the base is the half row in front, so that
                // row 1 meets the first real row. If it lies in the even ones, the base skips that
                // half row.
                const Zeph_ConstImage halved{bytes.data() + halfRow * (1 - firstRowInMemory), halfRow, kWidth, height,
                                             alone.mFormat};
                const Painter filled = [](int, int) { return Grey(7); };
                // The named field is already grey 7 and must stay so. The other one is red, which
                // shows if a row is not rebuilt.
                const VideoFrameRef copy =
                    MakeFrame(kWidth, height, top == 0 ? Fields(Grey(7), kRed) : Fields(kRed, Grey(7)), format);
                ASSERT_EQ(Zeph_DeinterlaceCopy(halved, field, WritePixels(copy), kHigh), kResultOK) << name;
                EXPECT_TRUE(Shows(copy, Rebuilt(field, fieldRows, filled))) << name;
            }
}

TEST_P(ImageRoutine, AlphaIsFlattenedRemovedAndInverted)
{
    const auto after = [&](Color inColor, const std::function<Result(const Zeph_Image&)>& inRoutine) {
        const VideoFrameRef frame = Make(3, 1, inColor);
        EXPECT_EQ(inRoutine(WritePixels(frame)), kResultOK);
        return frame;
    };
    // Written by each flattening call, so each check of it has to come right after its own call.
    bool hadAlpha = false;
    const auto flatten = [&](const Zeph_Image& io) {
        return Zeph_CompositeToBlackAndTestSourceAlpha(io, io, hadAlpha, kHigh);
    };
    // An alpha of 51 is a fifth, so over black 200, 100, 0 turns into 40, 20, 0 and becomes
    // opaque.
    EXPECT_TRUE(Shows(after({200, 100, 0, 51}, flatten), Color{40, 20, 0}));
    EXPECT_TRUE(hadAlpha);
    EXPECT_TRUE(Shows(after(kRed, flatten), kRed, 0));
    EXPECT_FALSE(hadAlpha);

    // The matte is pure red, so the stored red contains 255 * 0.8 = 204 of it: (214 - 204) / 0.2 =
    // 50. Green and blue are merely divided by 0.2.
    const auto unmatte = [](const Zeph_Image& io) {
        return Zeph_UnPremultiplyAgainstMatteColor(io, io, 0xFF0000, kHigh);
    };
    const auto unpremultiply = [](const Zeph_Image& io) {
        Zeph_Image premultiplied = io;
        // Swaps the two alpha flags, so the same bytes are read as premultiplied while io still
        // describes them as straight. Converting in place then divides by alpha: 10 / 0.2 = 50.
        premultiplied.mFormat ^= kZeph_StraightAlpha | kZeph_PremultipliedAlpha;
        return Zeph_Convert(premultiplied, io, kHigh);
    };
    EXPECT_TRUE(Shows(after({214, 20, 40, 51}, unmatte), Color{50, 100, 200, 51}));
    EXPECT_TRUE(Shows(after({10, 20, 40, 51}, unpremultiply), Color{50, 100, 200, 51}));
    // The colour of a transparent pixel must not be lost, or the red could not come back here.
    EXPECT_TRUE(Shows(after(kRed.WithAlpha(0), Zeph_MakeAlphaOpaque), kRed, 0));
    // 255 - 55 = 200, with the colour untouched.
    EXPECT_TRUE(Shows(after(kRed.WithAlpha(55), Zeph_InvertAlpha), kRed.WithAlpha(200), 0));
}

TEST_P(ImageRoutine, LayersFollowTheCompositingFormulas)
{
    using Blend = double (*)(double, double);
    // Each function takes the backdrop first and the source second, both from 0 to 1.
    const std::pair<BlendMode, Blend> modes[] = {
        {kBlendMode_Normal, [](double, double s) { return s; }},
        {kBlendMode_Multiply, [](double b, double s) { return b * s; }},
        {kBlendMode_Screen, [](double b, double s) { return 1 - (1 - b) * (1 - s); }},
        {kBlendMode_Overlay,
         [](double b, double s) { return b <= 0.5 ? s * 2 * b : s + (2 * b - 1) - s * (2 * b - 1); }},
        {kBlendMode_Darken, [](double b, double s) { return std::min(b, s); }},
        {kBlendMode_Lighten, [](double b, double s) { return std::max(b, s); }},
        {kBlendMode_Difference, [](double b, double s) { return std::abs(b - s); }},
        {kBlendMode_Add, [](double b, double s) { return std::min(1.0, b + s); }}};
    // Over 18 columns the source's alpha falls from 255 to 0, and over the 6 rows below the
    // backdrop's rises from 0 to 255. Together they meet the extremes and many values between.
    const Painter above = [](int inX, int) { return Color{230, 40, inX * 15, 255 - inX * 15}; };
    const Painter below = [](int, int inY) { return Color{60, 180, 255 - inY * 51, inY * 51}; };

    for (const auto& mode : modes)
    {
        const Painter expected = [&](int inX, int inY) {
            const Color source = above(inX, inY), backdrop = below(inX, inY);
            // The opacity of 0.8 scales the source's alpha before anything else, so even the first
            // column lets a fifth of the backdrop through.
            const double as = source.mAlpha / 255.0 * 0.8, ab = backdrop.mAlpha / 255.0, ao = as + ab * (1 - as);
            const auto level = [&](int Color::*inChannel) {
                const double cs = source.*inChannel / 255.0, cb = backdrop.*inChannel / 255.0;
                // The blend function counts only as far as the backdrop covers the pixel. In row
                // 0, where ab is 0, the source's own colour remains in every mode.
                const double co = as * ((1 - ab) * cs + ab * mode.second(cb, cs)) + (1 - as) * ab * cb;
                // co is premultiplied and the frames hold straight colours, hence the division.
                // The last column of row 0 has no alpha at all, and the test avoids dividing by
                // zero there.
                return ao > 0 ? int(std::lround(255 * co / ao)) : 0;
            };
            return Color{level(&Color::mRed), level(&Color::mGreen), level(&Color::mBlue), int(std::lround(255 * ao))};
        };
        EXPECT_TRUE(Shows(Draw(Make(18, 6, above), Make(18, 6, below), {.mOpacity = 0.8f}, mode.first), expected))
            << mode.first;
    }
    const VideoFrameRef frame = Make(1, 1, kRed);
    // A mode that the routine does not know must be reported as a failure.
    EXPECT_EQ(
        Zeph_MotionWithBlendMode({.mSource = ReadPixels(frame), .mDestination = WritePixels(frame)}, BlendMode{7}),
        kResultFail);
}

TEST_P(ImageRoutine, LayersLandWhereTheirMotionPutsThem)
{
    // In the pictures below a letter is a colour, a dot the black ground, and + half white.
    const auto picture = [](std::vector<std::string> inRows) {
        // Looks up the row first and then the column. A picture that is too small or an unknown
        // letter throws instead of passing unnoticed.
        return [=](int inX, int inY) {
            const std::map<char, Color> colors{{'r', kRed},   {'g', kGreen},    {'b', kBlue},
                                               {'w', kWhite}, {'+', Grey(128)}, {'.', kBlack}};
            return colors.at(inRows.at(inY).at(inX));
        };
    };
    // Four different colours, so that a turn, a mirroring and a shift can be told from each other.
    const VideoFrameRef quadrants = Make(2, 2, picture({"rg", "bw"}));
    const VideoFrameRef white = Make(2, 2, kWhite);
    // Places are fractions of the picture's size, and the source's anchor is put on the
    // destination's. An X of 1 and Y of 0 puts the centre into the top right corner, where only
    // the lower left pixel, blue, remains visible. An X of 0.625 is 2.5 pixels, half a pixel right
    // of the centre, which gives the half-white edges.
    const struct
    {
        const char* mName;
        VideoFrameRef mSource;
        // Positive rotation turns clockwise, and a negative scale mirrors. In pixels twice as wide
        // as high, a 2 x 4 source is as wide as it is high, so after a quarter turn it again
        // covers 2 x 4 pixels.
        Zeph_Layer mLayer;
        // A field limits which destination rows are written: the centred square lies in rows 1 and
        // 2, so the upper field shows its second row only, and the lower field its first.
        std::vector<std::string> mExpected;
    } cases[] = {
        {"centred", quadrants, {}, {"....", ".rg.", ".bw.", "...."}},
        {"partly off", quadrants, {.mDestinationX = 1, .mDestinationY = 0}, {"...b", "....", "....", "...."}},
        {"by its corner", quadrants, {.mSourceX = 0, .mSourceY = 1}, {"..rg", "..bw", "....", "...."}},
        {"clockwise", quadrants, {.mRotation = 90}, {"....", ".br.", ".wg.", "...."}},
        {"mirrored", quadrants, {.mScaleX = -1}, {"....", ".gr.", ".wb.", "...."}},
        {"one field", quadrants, {.mField = kField_Upper}, {"....", "....", ".bw.", "...."}},
        {"one field, turned", quadrants, {.mRotation = 180, .mField = kField_Lower}, {"....", ".wb.", "....", "...."}},
        {"visible part", quadrants, {.mVisibleArea = Rect{0, 0, 1, 2}}, {"....", ".r..", ".b..", "...."}},
        {"half a pixel", white, {.mDestinationX = 0.625f}, {"....", ".+w+", ".+w+", "...."}},
        {"stretched", white, {.mScaleX = 2}, {"....", "wwww", "wwww", "...."}},
        {"in wide pixels",
         Make(2, 4, kWhite),
         {.mPixelAspectRatio = {2, 1}, .mRotation = 90},
         {".ww.", ".ww.", ".ww.", ".ww."}},
        {"fine lines, reduced",
         Make(16, 16, Fields(kWhite, kBlack)),
         {.mScaleX = 0.125f, .mScaleY = 0.125f},
         {"....", ".++.", ".++.", "...."}},
        {"no size", white, {.mScaleY = 0}, {"....", "....", "....", "...."}},
        {"no number", white, {.mRotation = NAN}, {"....", "....", "....", "...."}}};
    // Draw expects success every time, so a layer of no height or with a rotation that is no
    // number counts as drawn and leaves the black ground as it was.
    for (const auto& [name, source, layer, expected] : cases)
        EXPECT_TRUE(Shows(Draw(source, Make(4, 4, kBlack), layer), picture(expected))) << name;

    // At full strength the single line of 200 is spread over three rows as 50, 100 and 50.
    EXPECT_TRUE(Shows(Draw(Make(2, 1, Grey(200)), Make(2, 5, kBlack), {.mAntiFlicker = 1}), Rows({0, 50, 100, 50, 0})));
}

TEST_P(ImageRoutine, ALayerDrawnSmallerIsFilteredFromMediumQualityAndSampledBelowIt)
{
    // Lines a pixel apart, three times smaller: filtered, a mean grey; sampled, every third line of the source.
    const VideoFrameRef lines = Make(12, 12, Fields(kWhite, kBlack));
    // The ground is red, so a pixel that is left undrawn differs from every expected grey, black
    // or white.
    const auto reduced = [&](RenderQuality inQuality) {
        return Draw(lines, Make(4, 4, kRed), {.mScaleX = 1 / 3.0f, .mScaleY = 1 / 3.0f, .mQuality = inQuality});
    };
    for (const RenderQuality filtered :
         {kRenderQuality_Medium, kRenderQuality_High, kRenderQuality_Max, kRenderQuality_None, RenderQuality{9}})
        EXPECT_TRUE(Shows(reduced(filtered), Grey(128))) << "quality " << filtered;
    // The centres of the four rows fall at 1.5, 4.5, 7.5 and 10.5 in the source, that is in rows
    // 1, 4, 7 and 10, which are black, white, black and white.
    for (const RenderQuality sampled : {kRenderQuality_Draft, kRenderQuality_Low})
        EXPECT_TRUE(Shows(reduced(sampled), Fields(kBlack, kWhite))) << "quality " << sampled;

    // On a smooth picture the two ways agree within two levels, turned or not.
    const VideoFrameRef ramp = Make(48, 36, [](int inX, int inY) { return Color{inX * 5, inY * 7, 200}; });
    for (const double rotation : {0.0, 20.0})
    {
        const Zeph_Layer layer{.mScaleX = 0.3f, .mScaleY = 0.3f, .mRotation = rotation};
        // Differs from the other layer in its quality alone, so any difference between the
        // pictures comes from the way of sampling.
        Zeph_Layer draft = layer;
        draft.mQuality = kRenderQuality_Low;
        const VideoFrameRef best = Draw(ramp, Make(16, 12, kBlack), layer);
        EXPECT_TRUE(Shows(
            Draw(ramp, Make(16, 12, kBlack), draft), [&](int inX, int inY) { return ColorAt(best, inX, inY); }, 2));
    }
}

TEST_P(ImageRoutine, InterlacedLayersKeepTheirFieldsApartAndInOrder)
{
    // The source is much larger than the 8 x 8 destination, so under each of these motions it
    // still covers every pixel. A place of 0.625 moves it down by one row, which would exchange
    // the fields if the picture were moved as a whole.
    for (const FieldType sourceType : {kFieldType_UpperFirst, kFieldType_LowerFirst})
        for (Zeph_Layer layer :
             {Zeph_Layer{}, {.mDestinationY = 0.625f}, {.mScaleY = 0.4f}, {.mScaleY = 1.7f, .mRotation = 20}})
        {
            layer.mSourceFieldType = sourceType;
            layer.mDestinationFieldType = kFieldType_UpperFirst;
            // The field that comes first in time goes into the destination's first field, here the
            // upper one. If the source starts with its lower field, blue therefore lands in the
            // upper rows. Each field has one colour, so any mixing would show.
            const Painter expected = sourceType == kFieldType_UpperFirst ? Fields(kRed, kBlue) : Fields(kBlue, kRed);
            EXPECT_TRUE(Shows(Draw(Make(32, 32, Fields(kRed, kBlue)), Make(8, 8, kBlack), layer), expected));
        }
}

/// Different in every pixel, with alpha that varies in every third row.
Painter Noise(int inSeed)
{
    return [=](int inX, int inY) {
        // Unsigned products wrap by definition, so a seed and a position give the same pixel in
        // every run and on every thread.
        const unsigned mixed = (inX * 7919u + inY * 104729u + inSeed * 1299709u) * 2654435761u;
        return Color{int(mixed >> 24), int(mixed >> 16 & 255), int(mixed >> 8 & 255),
                     inY % 3 == 0 ? int(mixed & 255) : 255};
    };
}

/// Helpers on threads of their own, all of which start at once.
void HelpOnThreads(unsigned inMostHelpers, const std::function<void()>& inWork)
{
    // The threads are joined when this goes out of scope, so no helper is still drawing when the
    // function returns.
    std::vector<std::jthread> helpers;
    for (unsigned i = 0; i < std::min(inMostHelpers, 3u); ++i)
        helpers.emplace_back(inWork);
    // The calling thread works too, so the work gets done even when no helper is wanted.
    inWork();
}

// A layer without its images, which ExpectTheLayersOneByOne supplies: the same layer is drawn once
// by itself and once as part of a stack.
struct StackedSource
{
    Zeph_Layer mLayer;
    BlendMode mMode = kBlendMode_Normal;
    int mWidth = 0; ///< Of the destination when zero, and so with the height.
    int mHeight = 0;
};

/// Wide enough that a band holds a few dozen rows at most, so that every layer crosses several bands.
constexpr int kStackWidth = 1000;

/// Draws the layers as one stack in each way that a caller may ask for, and compares every picture byte for byte with
/// the layers drawn one after the other.
void ExpectTheLayersOneByOne(const std::vector<StackedSource>& inStacked, PixelFormat inFormat, int inHeight,
                             bool inAlsoIntoAFrame)
{
    // The checks below leave only this function when they fail, so a caller's loop goes on with
    // its next format; this text tells which one it was.
    const std::string what = testing::PrintToString(inFormat) + ", height " + std::to_string(inHeight);
    // Filled completely before any image is described, because the layers keep pointers into these
    // buffers.
    std::vector<TightImage> sources;
    for (int i = 0; i < std::ssize(inStacked); ++i)
        sources.emplace_back(MakeFrame(inStacked[i].mWidth ? inStacked[i].mWidth : kStackWidth,
                                       inStacked[i].mHeight ? inStacked[i].mHeight : inHeight, Noise(i), inFormat));
    TightImage below(MakeFrame(kStackWidth, inHeight, Noise(99), inFormat));
    TightImage oneByOne = below;
    // Holds zeros at first, so the first stack must take every pixel that its layers leave open
    // from below.
    TightImage banded(kStackWidth, inHeight, inFormat);

    std::vector<Zeph_StackedLayer> stack;
    for (int i = 0; i < std::ssize(inStacked); ++i)
    {
        Zeph_Layer layer = inStacked[i].mLayer;
        layer.mSource = sources[i].Get();
        // Each layer is drawn over the result of those before it, which makes oneByOne the
        // reference for everything that follows.
        layer.mDestination = oneByOne.Get();
        ASSERT_EQ(Zeph_MotionWithBlendMode(layer, inStacked[i].mMode), kResultOK) << what;
        // The stack gets the very same layer with only the destination exchanged.
        layer.mDestination = banded.Get();
        stack.push_back({layer, inStacked[i].mMode});
    }
    ASSERT_EQ(Zeph_MotionStack(stack, below.Get()), kResultOK);
    EXPECT_EQ(banded.mBytes, oneByOne.mBytes) << what;

    // Without an image below, the destination's own pixels are drawn over.
    banded = below;
    ASSERT_EQ(Zeph_MotionStack(stack), kResultOK);
    EXPECT_EQ(banded.mBytes, oneByOne.mBytes) << what;

    // Threads that draw bands at once each draw with rows of their own.
    std::ranges::fill(banded.mBytes, 0);
    // The picture was cleared again, so bytes left from the run before cannot make this one pass.
    ASSERT_EQ(Zeph_MotionStack(stack, below.Get(), HelpOnThreads), kResultOK);
    EXPECT_EQ(banded.mBytes, oneByOne.mBytes) << what << ", with helpers";

    // Rows that start on a vector's boundary, as a frame's do, may be stored past the caches.
    if (!inAlsoIntoAFrame)
        return;
    const VideoFrameRef frame = MakeFrame(kStackWidth, inHeight, kBlack, inFormat);
    // All layers of a stack must name the same destination, so every one of them is turned to the
    // frame.
    for (Zeph_StackedLayer& layer : stack)
        layer.mLayer.mDestination = WritePixels(frame);
    ASSERT_EQ(Zeph_MotionStack(stack, below.Get(), HelpOnThreads), kResultOK);
    // The tight copy drops the frame's padding, which leaves only pixels to compare.
    EXPECT_EQ(TightImage(frame).mBytes, oneByOne.mBytes) << what << ", in a frame";
}

TEST(ImageLayers, AStackDrawnBandByBandIsTheLayersDrawnOneAfterTheOther)
{
    // Layers of different sizes, fields, modes and motions. Fractional places, turns and
    // anti-flicker read source rows beyond the band being drawn, which is where an error at a
    // band's edge would show.
    const std::vector<StackedSource> mixed = {
        {{.mDestinationY = 0.45f}, kBlendMode_Normal, 700, 60},
        {{.mDestinationX = 0.3f, .mField = kField_Lower}, kBlendMode_Multiply, 660, 64},
        {{.mScaleX = 0.4f, .mScaleY = 0.4f, .mRotation = 10, .mOpacity = 0.8f}, kBlendMode_Normal, 620, 68},
        {{.mScaleX = 1.3f, .mScaleY = 0.7f, .mRotation = -4, .mAntiFlicker = 0.5}, kBlendMode_Screen, 580, 72},
        {{.mVisibleArea = Rect{20, 10, 400, 50}, .mOpacity = 0.5f, .mField = kField_Upper}, kBlendMode_Normal, 540, 76},
        {{.mSourceFieldType = kFieldType_UpperFirst, .mDestinationFieldType = kFieldType_LowerFirst, .mScaleY = 0.6f},
         kBlendMode_Difference,
         500,
         80}};
    // An even and an odd height, so that the last row falls into either field.
    for (const PixelFormat format : DrawableFormats())
        for (const int height : {90, 91})
            ExpectTheLayersOneByOne(mixed, format, height, false);
}

TEST(ImageLayers, LayersThatShiftOverOneAreaAreDrawnTogetherAsOneAfterTheOther)
{
    // Runs over all of the picture, from the image below, and from sources that lie differently under it; over
    // insets, ended by a layer of another mode or another place; and a single run, which is also the stack's last.
    const Zeph_Layer inset{.mDestinationX = 0.3f, .mDestinationY = 0.6f};
    const Zeph_Layer seeThroughInset{.mDestinationX = 0.3f, .mDestinationY = 0.6f, .mOpacity = 0.6f};
    // The second source is larger than the picture and the insets smaller, but sources are
    // centred, so their rows and columns do not start where the destination's do. The multiplied
    // layer separates the two groups of insets.
    const std::vector<StackedSource> runs = {{{}},
                                             {{.mOpacity = 0.5f}, kBlendMode_Normal, kStackWidth + 20, 96},
                                             {{.mOpacity = 0.8f}},
                                             {inset, kBlendMode_Normal, 300, 40},
                                             {{.mOpacity = 0.3f}, kBlendMode_Multiply},
                                             {inset, kBlendMode_Normal, 300, 40},
                                             {seeThroughInset, kBlendMode_Normal, 300, 40},
                                             {{.mDestinationX = 0.7f}, kBlendMode_Normal, 300, 40},
                                             {{.mDestinationX = 0.7f, .mOpacity = 0.4f}, kBlendMode_Normal, 300, 40}};
    // Nothing interrupts these three, so one run makes up the whole stack.
    const std::vector<StackedSource> oneRun = {{{}}, {{.mOpacity = 0.5f}}, {{.mOpacity = 0.8f}}};
    // Eleven layers in one run. The opaque one in the middle hides what was drawn before it, and
    // the result must still agree byte for byte.
    std::vector<StackedSource> longRun;
    for (const float opacity : {1.0f, 0.5f, 0.8f, 0.3f, 1.0f, 0.6f, 0.9f, 0.2f, 0.7f, 0.4f, 0.55f})
        longRun.push_back({{.mOpacity = opacity}});
    // The vector routines draw runs together in the formats that they mix in, with each instruction set that the
    // processor has; in another format, the layers go one by one.
    for (const Zeph::RowKernelSet& set : Zeph::GetSupportedRowKernelSets())
    {
        SCOPED_TRACE(set.mName);
        // Chosen anew in each turn, so the reference and the stack are both drawn with this
        // instruction set.
        Zeph::UseRowKernelsForTest(set.mSelect());
        for (const PixelFormat format :
             {kPixelFormat_BGRA_4444_8u, kPixelFormat_VUYA_4444_8u, kPixelFormat_BGRA_4444_16u})
            for (const int height : {90, 91})
                for (const auto& [name, stacked] :
                     {std::pair{"runs", runs}, {"one run", oneRun}, {"a long run", longRun}})
                {
                    SCOPED_TRACE(name);
                    ExpectTheLayersOneByOne(stacked, format, height, true);
                }
    }
    // Ends the override, so later tests do not go on with the last set of the loop. A failed check
    // inside the helper returns only from there, so this line is still reached.
    Zeph::UseRowKernelsForTest(nullptr);
}

/// A picture whose pixels are not there until they are made: it is described without a base, as a frame whose pixels
/// are not taken yet, and its own memory holds other pixels until it is made whole.
class MadeOnDemand final : public Zeph_RowSource
{
public:
    explicit MadeOnDemand(const TightImage& inPicture) : mPicture(inPicture), mOwn(inPicture)
    {
        // A recognisable wrong filling: if these bytes were drawn before MakeWhole had run, the
        // comparison would fail.
        std::ranges::fill(mOwn.mBytes, 0x5A);
    }

    // Copies inRows.mHeight rows, starting with row inTop of the picture. It may run on several
    // threads at once, since it reads a picture that does not change and counts in an atomic.
    void MakeRows(std::int32_t inTop, const Zeph_Image& inRows) const override
    {
        ++mRowCalls;
        // Get is not a const function, hence the cast; the pixels are only read here.
        const Zeph_ConstImage picture = const_cast<TightImage&>(mPicture).Get();
        for (std::int32_t y = 0; y < inRows.mHeight; ++y)
            std::memcpy(inRows.Row(y), picture.Row(inTop + y), Zeph_BytesOfPixels(inRows.mFormat, inRows.mWidth));
    }

    const std::uint8_t* MakeWhole() const override
    {
        // Makes callers on several threads take turns. The vector keeps its size, so assigning
        // again stores the same bytes at the same address, and a pointer returned earlier stays
        // good.
        const std::lock_guard lock(mMutex);
        mOwn.mBytes = mPicture.mBytes;
        mIsWhole = true;
        return mOwn.mBytes.data();
    }

    Zeph_ConstImage Get() const
    {
        Zeph_ConstImage described = mOwn.Get();
        // Size, format and row bytes remain in place; only the missing base says that the pixels
        // have yet to be asked for.
        described.mBase = nullptr;
        return described;
    }
    bool IsWhole() const { return mIsWhole; }
    int GetRowCalls() const { return mRowCalls; }

private:
    const TightImage mPicture;
    // Mutable, as are the members below, because the functions that make the pixels are const.
    mutable TightImage mOwn;
    mutable std::mutex mMutex;
    mutable std::atomic<bool> mIsWhole = false;
    mutable std::atomic<int> mRowCalls = 0;
};

TEST(ImageLayers, SourcesWhosePixelsAreMadeAsTheyAreDrawnGiveTheSamePicture)
{
    // A run that covers the picture takes the picture below, even a run of one; below a run that is shifted, or an
    // inset, the picture below is made into the destination. A layer that turns, an inset that is no run, or one that
    // shows only a part of its source is made whole, since only runs of whole sources make their rows as they go.
    const Zeph_Layer turned{.mScaleX = 0.5f, .mScaleY = 0.5f, .mRotation = 10};
    const struct
    {
        const char* mName;
        std::vector<Zeph_Layer> mLayers;
        // One entry for each layer: 1 where MakeWhole must have been called, 0 where the rows must
        // have been made one band at a time.
        std::vector<bool> mMadeWhole;
    } cases[] = {{"a run over all", {{.mOpacity = 0.5f}, {.mOpacity = 0.4f}, {.mDestinationY = 0.5f}}, {0, 0, 0}},
                 {"a run that is shifted", {{.mDestinationX = 0.52f}, {.mDestinationX = 0.52f}}, {0, 0}},
                 {"a turned layer", {{.mOpacity = 0.5f}, turned}, {0, 1}},
                 {"an inset alone", {{.mDestinationX = 0.6f}}, {1}},
                 {"a visible area", {{.mVisibleArea = Rect{20, 10, 400, 50}, .mOpacity = 0.5f}}, {1}}};
    for (const PixelFormat format : {kPixelFormat_BGRA_4444_8u, kPixelFormat_VUYA_4444_8u})
        for (const int height : {90, 91})
            for (const auto& [name, layers, madeWhole] : cases)
            {
                SCOPED_TRACE(testing::Message()
                             << name << ", " << testing::PrintToString(format) << ", height " << height);
                // Held by pointer, because the layers keep the address of each object and its
                // mutex and atomics cannot be moved when the vector grows.
                std::vector<std::unique_ptr<MadeOnDemand>> made;
                std::vector<TightImage> sources;
                for (int i = 0; i < std::ssize(layers); ++i)
                {
                    sources.emplace_back(MakeFrame(kStackWidth, height, Noise(i), format));
                    made.push_back(std::make_unique<MadeOnDemand>(sources.back()));
                }
                TightImage below(MakeFrame(kStackWidth, height, Noise(99), format));
                const MadeOnDemand madeBelow(below);
                TightImage expected(kStackWidth, height, format), drawn(kStackWidth, height, format);

                std::vector<Zeph_StackedLayer> present, onDemand;
                for (int i = 0; i < std::ssize(layers); ++i)
                {
                    Zeph_Layer layer = layers[i];
                    layer.mSource = sources[i].Get();
                    layer.mDestination = expected.Get();
                    // The same layer goes into both stacks: first with its pixels present, then
                    // without a base but with an object to ask for them.
                    present.push_back({layer});
                    layer.mSource = made[i]->Get();
                    layer.mSourceRows = made[i].get();
                    layer.mDestination = drawn.Get();
                    onDemand.push_back({layer});
                }
                ASSERT_EQ(Zeph_MotionStack(present, below.Get()), kResultOK);
                // The picture below is made on demand as well, and helpers draw at the same time,
                // so rows are requested from several threads.
                ASSERT_EQ(Zeph_MotionStack(onDemand, madeBelow.Get(), HelpOnThreads, &madeBelow), kResultOK);
                EXPECT_EQ(drawn.mBytes, expected.mBytes);
                for (int i = 0; i < std::ssize(layers); ++i)
                {
                    EXPECT_EQ(made[i]->IsWhole(), madeWhole[i]) << "layer " << i;
                    // Each layer must use exactly one of the two ways: a source that was made
                    // whole has had no rows asked for, and the other way round.
                    EXPECT_EQ(made[i]->GetRowCalls() > 0, !madeWhole[i]) << "layer " << i;
                }
                // In all of these cases the picture below comes by rows, even where a layer had to
                // be made whole.
                EXPECT_FALSE(madeBelow.IsWhole());
                EXPECT_GT(madeBelow.GetRowCalls(), 0) << "the picture below";
            }
}

TEST(ImageMixing, ASumMixedBandByBandOnSeveralThreadsIsTheSumMixedWhole)
{
    // Wide enough that a band holds a few dozen rows at most; the sources are larger than the destination.
    constexpr int kWidth = 1000;
    for (const PixelFormat format : DrawableFormats())
        for (const int height : {90, 91})
        {
            // Every image is 7 pixels wider and 5 rows higher than the one before, so the three
            // have different row lengths.
            std::vector<TightImage> images;
            for (int i = 0; i < 3; ++i)
                images.emplace_back(MakeFrame(kWidth + 7 * i, height + 5 * i, Noise(i), format));
            const Zeph_WeightedImage sources[] = {
                {images[0].Get(), 0.2}, {images[1].Get(), 0.3}, {images[2].Get(), 0.5}};
            TightImage whole(kWidth, height, format), banded(kWidth, height, format);
            ASSERT_EQ(Zeph_Accumulate(sources, whole.Get(), kRenderQuality_High), kResultOK);
            // Differs from the call above only in having helpers, so any difference in the bytes
            // comes from the division into bands.
            ASSERT_EQ(Zeph_Accumulate(sources, banded.Get(), kRenderQuality_High, HelpOnThreads), kResultOK);
            EXPECT_EQ(banded.mBytes, whole.mBytes) << testing::PrintToString(format) << ", height " << height;

            // Overwrites both results of the sum, which have been compared by now. The two sources
            // again differ in size.
            ASSERT_EQ(Zeph_CrossDissolve(sources[0].mImage, sources[2].mImage, 0.3f, whole.Get(), kRenderQuality_High),
                      kResultOK);
            ASSERT_EQ(Zeph_CrossDissolve(sources[0].mImage, sources[2].mImage, 0.3f, banded.Get(), kRenderQuality_High,
                                         HelpOnThreads),
                      kResultOK);
            EXPECT_EQ(banded.mBytes, whole.mBytes)
                << testing::PrintToString(format) << ", height " << height << ", dissolved";
        }
}

TEST(ImageLayers, AStackWithALayerThatCannotBeDrawnDrawsNothing)
{
    TightImage source(MakeFrame(8, 8, kWhite, kBGRA));
    TightImage destination(MakeFrame(8, 8, kBlack, kBGRA));
    TightImage other(MakeFrame(8, 8, kBlack, kBGRA));
    // Kept to show that a failing stack has not touched the destination.
    const std::vector<std::uint8_t> before = destination.mBytes;
    const Zeph_Layer layer{.mSource = source.Get(), .mDestination = destination.Get()};
    Zeph_Layer elsewhere = layer;
    elsewhere.mDestination = other.Get();
    // In each case the first layer could be drawn and would turn the black picture white. The
    // unchanged bytes therefore prove that all layers are checked before the first one is drawn.
    const struct
    {
        const char* mName;
        std::vector<Zeph_StackedLayer> mStack;
    } cases[] = {{"an unknown blend mode", {{layer}, {layer, BlendMode{7}}}},
                 {"another destination", {{layer}, {elsewhere}}},
                 {"no source", {{layer}, {Zeph_Layer{.mDestination = destination.Get()}}}}};
    for (const auto& [name, stack] : cases)
    {
        EXPECT_EQ(Zeph_MotionStack(stack), kResultFail) << name;
        EXPECT_EQ(destination.mBytes, before) << name;
    }
    TightImage small(MakeFrame(4, 8, kRed, kBGRA));
    // This stack is good in itself, so the failure can come only from the image below, which is
    // half as wide.
    const Zeph_StackedLayer alone[] = {{layer}};
    EXPECT_EQ(Zeph_MotionStack(alone, small.Get()), kResultFail) << "an image below of another size";
}

TEST(ImageBounds, NoRoutineLeavesItsBuffersAtAnySizeOrMotion)
{
    const std::pair<int, int> sizes[] = {{1, 1}, {1, 4}, {3, 1}, {2, 2}, {17, 5}};
    // Positions and scales near the limits of float overflow or vanish as soon as they are
    // multiplied, and the visible area reaches outside every source. Such motions must still
    // succeed, while the tight buffers let the address sanitizer catch a step outside.
    const Zeph_Layer layers[] = {
        {},
        {.mDestinationX = 0.9f, .mDestinationY = -0.1f, .mRotation = 33},
        {.mDestinationX = 3e38f},
        {.mScaleX = 3e38f, .mScaleY = 3e38f, .mRotation = 1},
        {.mScaleX = 1e-38f},
        {.mScaleX = 1e-4f, .mScaleY = 1e4f, .mRotation = 1e300},
        {.mSourceX = -1e30f, .mScaleX = -0.3f, .mAntiFlicker = 9},
        {.mVisibleArea = Rect{-5, 1, 99, 2}, .mField = kField_Lower},
        {.mSourceFieldType = kFieldType_UpperFirst, .mDestinationFieldType = kFieldType_LowerFirst, .mScaleY = 0.2f}};
    for (const PixelFormat format : DrawableFormats())
        for (const auto& [sourceWidth, sourceHeight] : sizes)
            for (const auto& [width, height] : sizes)
            {
                TightImage source(MakeFrame(sourceWidth, sourceHeight, Grey(90), format));
                TightImage destination(width, height, format);
                // The first turn, with both fields, fills the whole destination with grey, so
                // everything drawn afterwards lies on the colour of the source.
                for (const Field field : {kField_Both, kField_Upper, kField_Lower})
                {
                    EXPECT_EQ(Zeph_ScaleConvert(source.Get(), field, destination.Get(), kRenderQuality_Draft),
                              kResultOK);
                    EXPECT_EQ(Zeph_ScaleField(source.Get(), field, destination.Get(), Zeph_OtherField(field), kHigh),
                              kResultOK);
                }
                for (Zeph_Layer layer : layers)
                {
                    layer.mSource = source.Get();
                    layer.mDestination = destination.Get();
                    EXPECT_EQ(Zeph_Motion(layer), kResultOK);
                }
                const VideoFrameRef result = MakeFrame(width, height, kClear);
                ASSERT_EQ(Zeph_Convert(destination.Get(), WritePixels(result), kHigh), kResultOK);
                // Grey on grey gives the same grey wherever a layer lands, so one expectation
                // serves all motions. Another colour would have to come from outside the source or
                // from faulty weights.
                EXPECT_TRUE(Shows(result, Grey(90))) << testing::PrintToString(format);
            }
}

} // namespace
} // namespace Testing
