/*
 * Holds the vector routines to the plain ones in General: both work on copies of one destination,
 * and the largest difference between their samples must stay within a tolerance. ExpectAgreement
 * makes that comparison once for each set of kernels, which ForEachKernelSet selects in turn
 * through shared state and resets at the end. Most tests draw on random pictures from Noise. The
 * later ones use Speckled, whose levels depend only on place and seed, so that a picture can be
 * repeated at any width. RowCases lists routines that the closing tests run with each set and each
 * width, and then pixel by pixel.
 */
#include "ImageFixtures.h"

#include "Zeph/General.h"
#include "Zeph/Kernels/RowKernels.h"
#include "Zeph/Vector.h"

#include <random>

namespace Testing
{
namespace
{

using namespace Zeph;

constexpr PixelFormat kBGRA = kPixelFormat_BGRA_4444_8u;
constexpr PixelFormat kVUYA = kPixelFormat_VUYA_4444_8u_709;
constexpr PixelFormat kUYVY = kPixelFormat_UYVY_422_8u_709;
// Both matrices, both places for alpha and both packed orders are here, so some pairs change
// matrix, order and subsampling at once.
constexpr PixelFormat k8BitFormats[] = {
    kBGRA, kVUYA, kUYVY, kPixelFormat_ARGB_4444_8u, kPixelFormat_VUYA_4444_8u, kPixelFormat_YUYV_422_8u_601};

/// Below, at and above the widths of the vectors, and beyond a stretch of the sampler.
constexpr int kWidths[] = {1, 2, 15, 16, 34, 67, 300};
// Noise makes two thirds of the rows opaque: with 6, rows 0 to 3 are opaque and rows 4 and 5 are
// translucent.
constexpr int kHeight = 6;

/// Opaque rows and translucent ones. The colours stay clear of the gamut's edge, where the order of clipping matters.
TightImage Noise(int inWidth, int inHeight, PixelFormat inFormat)
{
    // One generator with a fixed seed serves all calls, so each picture differs from the one
    // before, while the same tests run in the same order see the same pictures.
    static std::minstd_rand sRandom;
    const auto between = [](int inLow, int inHigh) { return inLow + int(sRandom() % (inHigh - inLow + 1)); };
    // Two pixels of a subsampled format share their chroma, which puts the colour of one on the
    // luma of the other. Levels from 80 to 175 leave room for that; the other formats use 3 to
    // 252.
    const int low = inFormat.IsSubsampled() ? 80 : 3;
    return TightImage(MakeFrame(
        inWidth, inHeight,
        [&](int, int inY) {
            // Calls inside braces are evaluated from left to right, so the random numbers reach
            // the same channels with every compiler.
            return Color{between(low, 255 - low), between(low, 255 - low), between(low, 255 - low),
                         inY < inHeight * 2 / 3 ? 255 : between(100, 255)};
        },
        inFormat));
}

/// Colours count by their alpha, as they do for a viewer.
int LargestSampleDifference(const TightImage& inA, const TightImage& inB)
{
    // The samples of a linear format are floats, whose single bytes say nothing about distance.
    // Both pictures go through the general conversion to 8-bit BGRA, and that format is not
    // linear, so the call repeats only once.
    if (inA.mFormat & kZeph_Linear)
    {
        const auto inLevels = [](TightImage inImage) {
            TightImage levels(inImage.mWidth, inImage.mHeight, kBGRA);
            General::Convert(inImage.Get(), levels.Get());
            return levels;
        };
        return LargestSampleDifference(inLevels(inA), inLevels(inB));
    }
    // The loop indexes both pictures by the bytes of the first, so they must have the same size
    // and format.
    int largest = 0;
    for (std::size_t i = 0; i < inA.mBytes.size(); ++i)
    {
        // Alpha is the first of a pixel's four bytes in a reversed format and the last in the
        // others. Byte 6 belongs to bytes 4 to 7, so its alpha is at 4 or at 7.
        const std::size_t alphaAt = inA.mFormat & kZeph_Reversed ? i & ~3 : i | 3;
        // Packed formats have no alpha, and alpha itself counts in full. Other samples weigh by
        // the alpha of the first picture: a difference of 2 under alpha 100 gives (200 + 127) /
        // 255, which is 1, and a difference of 1 gives 0.
        const int weight = inA.mFormat & kZeph_Packed || i == alphaAt ? 255 : inA.mBytes[alphaAt];
        largest = std::max(largest, (std::abs(inA.mBytes[i] - inB.mBytes[i]) * weight + 127) / 255);
    }
    return largest;
}

/// Calls the body with the kernels of each instruction set of the processor in use, once for each set of kernels.
void ForEachKernelSet(const std::function<void(const RowKernelSet&)>& inBody)
{
    // Holds the kernels that have already run, so a set that ends up with the same kernels as an
    // earlier one is not run again.
    std::set<const RowKernels*> used;
    for (const RowKernelSet& set : GetSupportedRowKernelSets())
    {
        UseRowKernelsForTest(set.mSelect());
        if (GetRowKernels() && used.insert(GetRowKernels()).second)
            inBody(set);
    }
    // Ends the forced choice; without this, whatever runs next would stay on the kernels of the
    // last set.
    UseRowKernelsForTest(nullptr);
    // With no kernels at all the body would never run, and each comparison built on this function
    // would pass without comparing anything.
    EXPECT_FALSE(used.empty());
}

/// Runs a vector routine with each instruction set of the processor, and its general twin, on equal destinations.
void ExpectAgreement(const TightImage& inDestination, int inTolerance,
                     const std::function<bool(const Zeph_Image&)>& inVector,
                     const std::function<void(const Zeph_Image&)>& inGeneral)
{
    // The destination's contents matter, since routines that blend read what they draw over.
    // Therefore the general routine and each set of kernels start from a fresh copy.
    TightImage expected = inDestination;
    inGeneral(expected.Get());
    ForEachKernelSet([&](const RowKernelSet& inSet) {
        TightImage actual = inDestination;
        // A vector routine returns false when it does not handle the formats or sizes. That counts
        // as a failure here, because the callers choose only cases that it has to handle.
        EXPECT_TRUE(inVector(actual.Get())) << "the vector routine declined";
        EXPECT_LE(LargestSampleDifference(actual, expected), inTolerance)
            << inSet.mName << ", width " << actual.mWidth << ", format " << actual.mFormat;
    });
}

// The call is pasted twice, once after Vector:: and once after General::, so it is written without
// a namespace and names its destination out, the parameter of both lambdas. Its arguments are
// evaluated anew on each run.
#define EXPECT_AGREEMENT(destination, tolerance, call)                                                                 \
    ExpectAgreement(                                                                                                   \
        destination, tolerance, [&](const Zeph_Image& out) { return Vector::call; },                                   \
        [&](const Zeph_Image& out) { General::call; })

/// Draws a prepared part of a layer over all of the destination. False when the routines declined to prepare it.
bool DrawWhole(const PartDrawingPtr& inDrawing, const Zeph_Image& inDestination)
{
    if (inDrawing)
        inDrawing->Draw(WholeBand(inDestination));
    return inDrawing != nullptr;
}

/// Calls the check with noise in each width and pair of formats that the vector routines write.
void ForEachSourceAndDestination(const std::function<void(const Zeph_ConstImage&, const TightImage&)>& inCheck)
{
    // A subsampled destination takes only the even widths, 2, 16, 34 and 300, while a source may
    // have any width. That makes 6 * (4 * 7 + 2 * 4), or 216 checks.
    for (const PixelFormat from : k8BitFormats)
        for (const PixelFormat to : k8BitFormats)
            for (const int width : kWidths)
                if (!to.IsSubsampled() || width % 2 == 0)
                {
                    SCOPED_TRACE(testing::PrintToString(from));
                    // Both pictures are temporaries that last until the check returns, so a check
                    // must not keep the image it is given.
                    inCheck(Noise(width, kHeight, from).Get(), Noise(width, kHeight, to));
                }
}

TEST(VectorRoutines, ConvertWithinOneLevel)
{
    ForEachSourceAndDestination([](const Zeph_ConstImage& inSource, const TightImage& inDestination) {
        EXPECT_AGREEMENT(inDestination, 1, Convert(inSource, out));
    });
}

TEST(VectorRoutines, ConvertPlanesOfAnyLevelsAtTheirOwnSizeOrReducedWithinOneLevel)
{
    std::minstd_rand random;
    // The bytes take all values from 0 to 255, including samples outside video range and colours
    // outside the gamut, which the conversion has to clip alike on both paths.
    const auto plane = [&](int inSize) {
        std::vector<std::uint8_t> bytes(inSize);
        std::ranges::generate(bytes, [&] { return random() >> 8; });
        return bytes;
    };
    for (const int width : kWidths)
        for (const int height : {kHeight, kHeight + 3})
            for (const auto& [shiftX, shiftY] : {std::pair(0, 0), {1, 0}, {1, 1}})
            {
                // Chroma rounds up, so that a last odd column or row still has a sample: width 15
                // with shift 1 gives (15 + 1) >> 1, which is 8, and height 9 gives 5.
                const int chromaSize = ((width + shiftX) >> shiftX) * ((height + shiftY) >> shiftY);
                const auto y = plane(width * height), cb = plane(chromaSize), cr = plane(chromaSize);
                const Zeph_PlanarImage planes{y.data(), cb.data(), cr.data(), width,      height,
                                              shiftX,   shiftY,    false,     shiftY == 1};
                for (const int reduction : {1, 2, 4})
                {
                    SCOPED_TRACE(testing::Message() << width << " x " << height << ", chroma shifts " << shiftX
                                                    << shiftY << ", reduced by " << reduction);
                    // ConvertPlanar is not told the reduction and has only the size of the
                    // destination to go by. The size rounds up: 15 reduced by 4 gives 18 / 4,
                    // which is 4, and a width of 1 stays 1.
                    const int reducedWidth = (width + reduction - 1) / reduction;
                    const int reducedHeight = (height + reduction - 1) / reduction;
                    for (const PixelFormat format : {kBGRA, kVUYA, kPixelFormat_ARGB_4444_8u})
                        EXPECT_AGREEMENT(TightImage(reducedWidth, reducedHeight, format), 1,
                                         ConvertPlanar(planes, out));
                }
            }
}

/// The red, green and blue of video-range samples on the scale of the levels, worked out from the matrix's definition.
std::array<double, 3> WorkOutLevels(int inY, int inCb, int inCr, bool inBT709)
{
    // Video range puts black at 16 and white at 16 + 219, and lets chroma swing 112 either way
    // around 128. With neutral chroma, luma 126 gives 110 / 219 * 255, about 128.08, in all three
    // colours.
    constexpr double kBlack = 16, kLumaRange = 219, kNeutral = 128, kChromaRange = 224, kMostLevel = 255;
    // The weights of the three colours in luma add up to 1, so green gets what red and blue leave.
    const double red = inBT709 ? 0.2126 : 0.299, blue = inBT709 ? 0.0722 : 0.114, green = 1 - red - blue;
    const double luma = (inY - kBlack) / kLumaRange;
    const double cb = (inCb - kNeutral) / kChromaRange, cr = (inCr - kNeutral) / kChromaRange;
    // Chroma is the distance of a colour from luma, scaled to run from -0.5 to 0.5. Undoing that
    // scale takes 2 * (1 - weight), which is 1.402 for red in 601.
    const double r = luma + 2 * (1 - red) * cr, b = luma + 2 * (1 - blue) * cb;
    // Solves the definition of luma for green. Red and blue go in unclipped, since clipping them
    // first would shift green for colours out of gamut; only the finished values are clamped.
    const double g = (luma - red * r - blue * b) / green;
    const auto level = [&](double inValue) { return std::clamp(inValue, 0.0, 1.0) * kMostLevel; };
    return {level(r), level(g), level(b)};
}

/// How far past half a level from the worked-out colour a path may round: the plain path not at all, the vector paths
/// by the error of their factors and sums in fixed point, with 4 bits below the level (0.1 where it was measured).
constexpr double kPlainSlack = 1e-4, kFixedPointSlack = 1.0 / 8;

TEST(VectorRoutines, ConvertEveryLevelOfFourTwoZeroPlanesToTheNearestLevelAsWorkedOutByHand)
{
    // Each luma level from black to white lies under one chroma sample twice along a row and in two rows, and each
    // pair of rows has chroma of its own: neutral, mild, strong and out of gamut.
    constexpr int kFirstLevel = 16, kLevels = 220;
    // Each pair is Cb, then Cr.
    constexpr std::pair<int, int> kChromas[] = {{128, 128}, {100, 150}, {170, 90}, {60, 200}, {240, 16}, {16, 240}};
    // These hide the file's own kHeight of 6 inside this test: the picture is 440 wide and 12
    // high, two columns for each luma level and two rows for each pair of chromas.
    constexpr int kWidth = 2 * kLevels, kHeight = 2 * std::size(kChromas);
    // The size of cr is read from cb, so cb has to stay declared before it.
    std::vector<std::uint8_t> y(kWidth * kHeight), cb(kLevels * std::size(kChromas)), cr(cb.size());
    // Columns 0 and 1 hold luma 16, and columns 438 and 439 hold 235, the same in all rows.
    for (int row = 0; row < kHeight; ++row)
        for (int x = 0; x < kWidth; ++x)
            y[row * kWidth + x] = static_cast<std::uint8_t>(kFirstLevel + x / 2);
    for (std::size_t pair = 0; pair < std::size(kChromas); ++pair)
    {
        // Each row of chroma holds a single pair of values, so any interpolation between
        // neighbours along the row leaves the colour as it is.
        std::fill_n(cb.begin() + pair * kLevels, kLevels, kChromas[pair].first);
        std::fill_n(cr.begin() + pair * kLevels, kLevels, kChromas[pair].second);
    }
    for (const bool isBT709 : {false, true})
    {
        const Zeph_PlanarImage planes{.mY = y.data(),
                                      .mCb = cb.data(),
                                      .mCr = cr.data(),
                                      .mWidth = kWidth,
                                      .mHeight = kHeight,
                                      .mChromaShiftX = 1,
                                      .mChromaShiftY = 1,
                                      .mBT709 = isBT709};
        // Stops at the first pixel that is further from its worked-out colour than the slack allows.
        const auto expectNearest = [&](TightImage& inImage, double inSlack, const std::string& inPath) {
            for (int row = 0; row < kHeight; ++row)
                for (int x = 0; x < kWidth; ++x)
                {
                    // Rows 2n and 2n + 1 lie under row n of the chroma.
                    const auto [cbLevel, crLevel] = kChromas[row / 2];
                    const std::array<double, 3> levels = WorkOutLevels(kFirstLevel + x / 2, cbLevel, crLevel, isBT709);
                    const std::uint8_t* const pixel = inImage.Get().Row(row) + 4 * x;
                    // BGRA keeps blue in byte 0 and red in byte 2, while WorkOutLevels gives red
                    // first.
                    const std::array<int, 3> got{pixel[2], pixel[1], pixel[0]};
                    // The worked-out level is not rounded, so the nearest whole level is at most
                    // 0.5 away: for 128.08, 128 passes and 129, off by 0.92, does not. A failure
                    // returns from this lambda only, and the remaining paths are still checked.
                    ASSERT_LE(std::abs(got[0] - levels[0]), 0.5 + inSlack)
                        << inPath << (isBT709 ? ", 709" : ", 601") << ": luma " << kFirstLevel + x / 2 << ", chroma "
                        << cbLevel << " " << crLevel << " gives red " << got[0] << " for " << levels[0];
                    ASSERT_LE(std::abs(got[1] - levels[1]), 0.5 + inSlack) << inPath << " green, luma " << x / 2;
                    ASSERT_LE(std::abs(got[2] - levels[2]), 0.5 + inSlack) << inPath << " blue, luma " << x / 2;
                    // Planes carry no alpha, so each pixel has to come out opaque.
                    ASSERT_EQ(pixel[3], 255);
                }
        };
        TightImage plain(kWidth, kHeight, kBGRA);
        General::ConvertPlanar(planes, plain.Get());
        expectNearest(plain, kPlainSlack, "the plain path");
        // The vector paths are held to the worked-out colours and not to the plain picture, so an
        // error shared by both paths would show as well.
        ForEachKernelSet([&](const RowKernelSet& inSet) {
            TightImage vector(kWidth, kHeight, kBGRA);
            EXPECT_TRUE(Vector::ConvertPlanar(planes, vector.Get()));
            expectNearest(vector, kFixedPointSlack, inSet.mName);
        });
    }
}

// Two levels, since a row is rounded once more where it changes format or passes from one kernel to the next.
TEST(VectorRoutines, MixAndFlattenWithinTwoLevels)
{
    ForEachSourceAndDestination([](const Zeph_ConstImage& inSource, const TightImage& inDestination) {
        // One pixel wider than the destination, so the routines also have to step through a source
        // whose rows are longer than those they write.
        TightImage other = Noise(inSource.mWidth + 1, kHeight, kBGRA);
        const Zeph_WeightedImage two[] = {{inSource, 0.3}, {other.Get(), 0.7}};
        // These weights add up to 0.9, so a mix that does not reach full weight is compared too,
        // and one source appears twice in it.
        const Zeph_WeightedImage three[] = {{inSource, 0.3}, {other.Get(), 0.4}, {inSource, 0.2}};
        EXPECT_AGREEMENT(inDestination, 2, Accumulate(two, out));
        EXPECT_AGREEMENT(inDestination, 2, Accumulate(three, out));
        EXPECT_AGREEMENT(inDestination, 2, Flatten(inSource, out, 0.9f));
    });
}

/// Weights that add up to 1, on sources of which some are larger than the destination.
std::vector<Zeph_WeightedImage> WeighSources(const Zeph_ConstImage& inSource, const Zeph_ConstImage& inLarger)
{
    // The list only refers to the pictures, which have to outlive it. Each of the two appears
    // twice, so the weights 0.3, 0.4, 0.2 and 0.1 have to be added up per entry and not per
    // picture.
    return {{inSource, 0.3}, {inLarger, 0.4}, {inSource, 0.2}, {inLarger, 0.1}};
}

// The sums wait in floats between sources, so a sum made one source at a time rounds no more than a mix of all.
TEST(VectorRoutines, SumSourcesOneAtATimeWithinTwoLevels)
{
    ForEachSourceAndDestination([](const Zeph_ConstImage& inSource, const TightImage& inDestination) {
        TightImage larger = Noise(inSource.mWidth + 1, kHeight + 1, kBGRA);
        const std::vector<Zeph_WeightedImage> sources = WeighSources(inSource, larger.Get());
        ExpectAgreement(
            inDestination, 2,
            [&](const Zeph_Image& out) {
                Sums sums(out.mWidth, out.mHeight, out.mFormat, true);
                // One source goes in first and the other three follow, so the sums must carry over
                // from one call to the next before WriteSums makes pixels of them.
                Vector::AddToSums(std::span(sources).first(1), sums);
                Vector::AddToSums(std::span(sources).subspan(1), sums);
                Vector::WriteSums(sums, out);
                // Passes on whether the routines take this width and format; false makes
                // ExpectAgreement report that they declined.
                return Vector::CanSum(out.mWidth, out.mFormat);
            },
            [&](const Zeph_Image& out) { General::Accumulate(sources, out); });
    });
}

TEST(VectorRoutines, ASumOfFormatsWithoutVectorsIsTheGeneralMix)
{
    for (const PixelFormat format : {kPixelFormat_BGRA_4444_16u, kPixelFormat_VUYA_4444_32f_709})
        for (const int width : kWidths)
        {
            TightImage source = Noise(width, kHeight, format);
            TightImage larger = Noise(width + 1, kHeight + 1, kPixelFormat_BGRA_4444_8u);
            const std::vector<Zeph_WeightedImage> sources = WeighSources(source.Get(), larger.Get());
            TightImage expected = Noise(width, kHeight, format);
            // Copied before the general mix writes, so both start from the same bytes.
            TightImage actual = expected;
            General::Accumulate(sources, expected.Get());

            Zeph_Accumulation accumulation(width, kHeight, actual.mFormat);
            // Without any source there is nothing to write, and the call fails instead of giving
            // black.
            EXPECT_EQ(accumulation.Write(actual.Get()), kResultFail) << "nothing was added";
            // The first three weights make 0.9 and the last brings the sum to 1, which is still
            // allowed.
            ASSERT_EQ(accumulation.Add(std::span(sources).first(3)), kResultOK);
            ASSERT_EQ(accumulation.Add(std::span(sources).subspan(3)), kResultOK);
            const Zeph_WeightedImage tooMuch[] = {{source.Get(), 0.01}};
            EXPECT_EQ(accumulation.Add(tooMuch), kResultFail) << "the weights would add up to more than 1";
            TightImage small = Noise(width, kHeight - 1, format);
            // The weight is 0, so the sum of the weights cannot be what refuses this source; it is
            // one row shorter than the destination.
            const Zeph_WeightedImage tooSmall[] = {{small.Get(), 0}};
            EXPECT_EQ(accumulation.Add(tooSmall), kResultFail);
            // The two refused sources must have left the sums untouched, or the bytes would differ
            // below.
            ASSERT_EQ(accumulation.Write(actual.Get()), kResultOK);
            // No tolerance here: adding in two portions has to give the very bytes of the general
            // mix.
            EXPECT_EQ(actual.mBytes, expected.mBytes) << "width " << width;
        }
}

TEST(VectorRoutines, ScaleWithinOneLevelOrTwoWhenConverting)
{
    for (const PixelFormat format : {kBGRA, kUYVY})
        for (const int width : kWidths)
            for (const double step : {0.3, 1.0, 1.5, 2.0, 2.1, 4.7})
            {
                // The step is in source pixels for each destination pixel, so 0.3 enlarges and 4.7
                // reduces. Width 1 at step 0.3 would come to 0 pixels and is raised to 1; the
                // height goes from int(1.8), which is 1, to int(28.2), which is 28.
                TightImage source = Noise(std::max(int(width * step), 1), int(kHeight * step), format);
                // The third number is the step but never less than 1: 4.7 when reducing by that
                // much, and 1 when enlarging at 0.3.
                const Filter across(source.mWidth, width, {0, step, std::max(step, 1.0)});
                const Filter down(source.mHeight, kHeight, {0, step, std::max(step, 1.0)});
                // A packed source is converted as well as scaled and so is rounded once more,
                // hence the second level.
                EXPECT_AGREEMENT(TightImage(width, kHeight, kBGRA), format == kBGRA ? 1 : 2,
                                 Resample(source.Get(), across, down, out));
            }
}

TEST(VectorRoutines, DrawWithinTwoLevels)
{
    // Fields that are not named keep their defaults. The layers cover a shift by a quarter of a
    // pixel, single fields, turning both ways, reducing, stretching along one side, low quality
    // and the anti-flicker filter.
    const Zeph_Layer layers[] = {{.mDestinationX = 0, .mDestinationY = 0, .mSourceX = 0.25f, .mSourceY = 0},
                                 {.mDestinationX = 0, .mSourceX = 0, .mField = kField_Lower},
                                 {.mRotation = 10},
                                 {.mScaleX = 0.4f, .mScaleY = 0.4f, .mRotation = -3},
                                 {.mScaleX = 0.3f, .mScaleY = 0.3f, .mRotation = 4, .mQuality = kRenderQuality_Low},
                                 {.mScaleX = 9, .mScaleY = 0.2f, .mField = kField_Upper},
                                 {.mScaleY = 0.3f, .mRotation = 2, .mAntiFlicker = 0.6}};
    // Source format, destination format and blend mode. Each row after the first changes one of
    // the three.
    const std::tuple<PixelFormat, PixelFormat, BlendMode> kinds[] = {{kBGRA, kBGRA, kBlendMode_Normal},
                                                                     {kBGRA, kBGRA, kBlendMode_Screen},
                                                                     {kUYVY, kBGRA, kBlendMode_Normal},
                                                                     {kBGRA, kVUYA, kBlendMode_Normal}};
    for (const auto& kind : kinds)
        for (const int width : kWidths)
            for (const Zeph_Layer& layer : layers)
            {
                TightImage source = Noise(44, 18, std::get<0>(kind));
                const auto draw = [&](const Zeph_Image& inDestination, auto inRoutine) {
                    // The layer in the table is constant and has no pictures, so a copy of it
                    // receives the source and this run's destination.
                    Zeph_Layer placed = layer;
                    placed.mSource = source.Get();
                    placed.mDestination = inDestination;
                    // A layer that needs only moving comes back as a shift; otherwise the first of
                    // its warps is drawn. If there were neither, at() would throw and the test
                    // would fail.
                    const auto [shift, warps] = PlaceLayer(placed);
                    return DrawWhole(shift ? inRoutine(*shift, 0.8f, std::get<2>(kind))
                                           : inRoutine(warps.at(0), 0.8f, std::get<2>(kind)),
                                     inDestination);
                };
                ExpectAgreement(
                    Noise(width, 12, std::get<1>(kind)), 2,
                    [&](const Zeph_Image& out) {
                        // Prepare is overloaded for shifts and warps, and an overloaded name
                        // cannot be passed as an argument. The generic lambda leaves the choice to
                        // the place where it is called.
                        return draw(out, [](auto... inAll) { return Vector::Prepare(inAll...); });
                    },
                    [&](const Zeph_Image& out) {
                        draw(out, [](auto... inAll) { return General::Prepare(inAll...); });
                    });
            }
}

TEST(VectorRoutines, WorkInLinearLightWithinOneLevel)
{
    constexpr PixelFormat kLinear = kPixelFormat_BGRP_4444_32f_Linear;
    for (const int width : kWidths)
    {
        TightImage light = Noise(width, kHeight, kLinear);
        TightImage levels = Noise(width, kHeight, kBGRA);
        // The conversion is checked out of linear light here and into it on the next line. In the
        // second case ExpectAgreement compares the pictures after bringing both to 8-bit levels.
        EXPECT_AGREEMENT(levels, 1, Convert(light.Get(), out));
        EXPECT_AGREEMENT(light, 1, Convert(levels.Get(), out));
        // The layer is drawn over ordinary levels and over linear light, so the blend is checked
        // with and without a conversion of what lies below.
        for (const TightImage& below : {levels, Noise(width, kHeight, kLinear)})
        {
            const auto shift = [&](const Zeph_Image& inDestination) {
                // Moved one pixel left and one down, the layer covers columns 0 to width - 1 and
                // rows 1 to kHeight, ends excluded. At width 1 that area is empty, and the routine
                // must still prepare it and change nothing.
                return Shift{light.Get(), inDestination, {-1, 1}, {0, 1, width - 1, kHeight}};
            };
            ExpectAgreement(
                below, 1,
                [&](const Zeph_Image& out) {
                    return DrawWhole(Vector::Prepare(shift(out), 0.7f, kBlendMode_Normal), out);
                },
                [&](const Zeph_Image& out) { DrawWhole(General::Prepare(shift(out), 0.7f, kBlendMode_Normal), out); });
        }
    }
}

TEST(VectorRoutines, FindAndChangeAlphaExactly)
{
    for (const PixelFormat format : {kBGRA, kPixelFormat_ARGB_4444_8u})
        for (const int width : kWidths)
        {
            // The tolerance is 0, since setting or inverting alpha involves no rounding and must
            // leave the colours alone.
            for (const AlphaChange change : {AlphaChange::MakeOpaque, AlphaChange::Invert})
                EXPECT_AGREEMENT(Noise(width, kHeight, format), 0, ChangeAlpha(out, change));
            // The first column, the last one, and one past the end, which leaves the picture
            // wholly opaque. The last column catches a search that skips the pixels left over
            // after whole vectors.
            for (const int place : {0, width - 1, width})
            {
                // 254 is the smallest step away from opaque, and only one pixel of the first row
                // has it, so the search may neither round nor sample.
                TightImage image(MakeFrame(
                    width, 2, [&](int inX, int inY) { return kBlack.WithAlpha(inX == place && inY == 0 ? 254 : 255); },
                    format));
                EXPECT_EQ(Vector::IsAlphaInUse(image.Get()), place < width);
                EXPECT_EQ(General::IsAlphaInUse(image.Get()), place < width);
            }
        }
}

// The tests of the kernels run each set through its slot, and would not see one slot run another's kernels.
TEST(VectorRoutines, EachInstructionSetsSlotRunsTheKernelsCompiledForIt)
{
    const std::vector<RowKernelSet> sets = GetSupportedRowKernelSets();
    EXPECT_FALSE(sets.empty());
    for (const RowKernelSet& set : sets)
        EXPECT_EQ(set.mSelect()->mTarget, set.mTarget) << set.mName;
}

/// Every count of pixels from one to past four vectors of the widest instruction set, so that each count of last pixels
/// comes up with each set.
constexpr int kMostWidth = 70;
// An odd number of rows, so that halved chroma ends on a row that serves only one row of luma: (3
// + 1) >> 1 is 2.
constexpr int kRows = 3;

/// A level from 0 to 255 that depends on nothing but its place and the seed, whatever the width of the picture.
int LevelAt(int inX, int inY, unsigned inSeed)
{
    // Large odd factors, so that neighbouring places and seeds share no bits.
    constexpr std::uint32_t kAcross = 73856093, kDown = 19349663, kOfSeed = 83492791, kStir = 0x5bd1e995;
    // The factors are unsigned, so the products wrap round in a defined way instead of
    // overflowing.
    std::uint32_t hash = (inX * kAcross) ^ (inY * kDown) ^ (inSeed * kOfSeed);
    // Shifts bind tighter than the exclusive or: the high bits are folded onto the low ones before
    // the multiplication, and once more after it, because only the lowest eight bits are returned.
    hash = (hash ^ hash >> 13) * kStir;
    return static_cast<int>((hash ^ hash >> 15) & 0xFF);
}

/// Opaque and translucent pixels side by side, some wholly transparent, so that the lanes of one vector differ.
TightImage Speckled(int inWidth, int inHeight, PixelFormat inFormat, unsigned inSeed)
{
    return TightImage(MakeFrame(
        inWidth, inHeight,
        [&](int inX, int inY) {
            // Levels below 128 make an opaque pixel, and the rest give an alpha from 0 to 127: 128
            // becomes 0, wholly transparent, and 255 becomes 127.
            const int alpha = LevelAt(inX, inY, inSeed + 3);
            // A picture uses four seeds, from inSeed to inSeed + 3, so pictures that are to differ
            // need seeds at least four apart. RowCases spaces them by ten.
            return Color{LevelAt(inX, inY, inSeed), LevelAt(inX, inY, inSeed + 1), LevelAt(inX, inY, inSeed + 2),
                         alpha < 128 ? 255 : alpha - 128};
        },
        inFormat));
}

/// Planes of a picture inWidth wide and kRows high, chroma shifted by the shift along both sides.
struct Planes
{
    Planes(int inWidth, int inShift, unsigned inSeed) : mWidth(inWidth), mShift(inShift)
    {
        const int chromaWidth = (inWidth + inShift) >> inShift, chromaRows = (kRows + inShift) >> inShift;
        // Appends row after row without gaps. Each plane has a seed of its own, so luma and chroma
        // do not repeat each other.
        const auto fill = [&](std::vector<std::uint8_t>& outPlane, int inPlaneWidth, int inPlaneRows, unsigned inOf) {
            for (int y = 0; y < inPlaneRows; ++y)
                for (int x = 0; x < inPlaneWidth; ++x)
                    outPlane.push_back(static_cast<std::uint8_t>(LevelAt(x, y, inSeed + inOf)));
        };
        fill(mY, inWidth, kRows, 0);
        fill(mCb, chromaWidth, chromaRows, 1);
        fill(mCr, chromaWidth, chromaRows, 2);
    }

    /// Columns inLeft to inLeft + inCount of one row, of planes that are not shifted.
    Zeph_PlanarImage RowOf(int inY, int inLeft, int inCount) const
    {
        // One start serves all three planes, which holds only while chroma has the size of luma,
        // that is, with a shift of 0.
        const int start = inY * mWidth + inLeft;
        // Just one row, because the planes are given without a stride: a second row would be
        // looked for inCount bytes further on, not mWidth.
        return {mY.data() + start, mCb.data() + start, mCr.data() + start, inCount, 1};
    }

    // Points into the vectors below and is valid only as long as this object is.
    Zeph_PlanarImage Get() const { return {mY.data(), mCb.data(), mCr.data(), mWidth, kRows, mShift, mShift}; }

    int mWidth;
    int mShift;
    std::vector<std::uint8_t> mY, mCb, mCr;
};

/// A vector routine over columns inLeft to inLeft + inCount of pictures kMostWidth wide, giving the bytes that it made
/// of those columns. One that makes each pixel from pixels at other places as well takes no columns but the first.
using ColumnRoutine = std::function<std::vector<std::uint8_t>(int inLeft, int inCount)>;

// One kind of work under a name for the failure messages, together with what the tests may ask of
// it.
struct RowCase
{
    std::string mName;
    // True if each pixel depends only on the pixels at its own place, so that mRun can make any
    // stretch of columns by itself. If false, the routine ignores inLeft and must only be compared
    // at the same width.
    bool mIsPixelByPixel;
    // An empty result stands for a width that the format cannot have, such as an odd one in a
    // packed format.
    ColumnRoutine mRun;
};

/// Those columns of a picture, as one of their own with the same rows.
Zeph_Image Columns(TightImage& inPicture, int inLeft, int inCount)
{
    // Shares the picture's memory: whoever writes to the result changes the picture. The right
    // edge, inLeft + inCount, is excluded.
    return inPicture.Get().Area({inLeft, 0, inLeft + inCount, inPicture.mHeight});
}

/// The bytes that the routine makes of a tight copy of columns of the picture.
std::vector<std::uint8_t> MadeInto(TightImage& inPicture, PixelFormat inFormat, int inLeft, int inCount,
                                   const std::function<bool(const Zeph_Image&)>& inRoutine)
{
    TightImage made(inCount, inPicture.mHeight, inFormat);
    // The columns keep the row spacing of the whole picture while the copy is tight, so the rows
    // are copied one by one.
    const Zeph_Image columns = Columns(inPicture, inLeft, inCount);
    // The bytes are taken as they are, without conversion, so inFormat needs as many bytes for
    // each pixel as the picture's own format. The flattened case relies on this: it lays BGRA
    // bytes into a VUYA picture as something to write over.
    for (int y = 0; y < made.mHeight; ++y)
        std::memcpy(made.Get().Row(y), columns.Row(y), Zeph_BytesOfPixels(made.mFormat, inCount));
    EXPECT_TRUE(inRoutine(made.Get())) << "the vector routine declined";
    return made.mBytes;
}

/// The kinds of work that the kernels do, on pictures of opaque and translucent pixels side by side.
std::vector<RowCase> RowCases()
{
    constexpr PixelFormat kLinear = kPixelFormat_BGRP_4444_32f_Linear;
    // Static, because the routines returned from here refer to these pictures long after this
    // function has ended. MadeInto works on copies, so no run changes what the next one sees.
    static TightImage below = Speckled(kMostWidth, kRows, kBGRA, 10), above = Speckled(kMostWidth, kRows, kBGRA, 20),
                      higher = Speckled(kMostWidth, kRows, kBGRA, 30), video = Speckled(kMostWidth, kRows, kVUYA, 40),
                      light = Speckled(kMostWidth, kRows, kLinear, 50),
                      lightBelow = Speckled(kMostWidth, kRows, kLinear, 60);
    // Shift 0, as RowOf requires.
    static const Planes planes(kMostWidth, 0, 70);
    // Turns a routine that draws on a given picture into a ColumnRoutine. The picture is held by
    // reference and has to be one of the static ones; the routine is copied.
    const auto into = [](TightImage& inPicture, PixelFormat inFormat, auto inRoutine) {
        return [&inPicture, inFormat, inRoutine](int inLeft, int inCount) {
            return MadeInto(inPicture, inFormat, inLeft, inCount,
                            [&](const Zeph_Image& inMade) { return inRoutine(inMade, inLeft, inCount); });
        };
    };
    const auto source = [](TightImage& inPicture, int inLeft, int inCount) -> Zeph_ConstImage {
        return Columns(inPicture, inLeft, inCount);
    };
    // Converts row by row, since RowOf gives one row at a time, and joins the rows to the same
    // layout of bytes that a picture of kRows rows would have.
    const auto planesInto = [](PixelFormat inFormat) {
        return [inFormat](int inLeft, int inCount) {
            std::vector<std::uint8_t> bytes;
            for (int y = 0; y < kRows; ++y)
            {
                TightImage row(inCount, 1, inFormat);
                EXPECT_TRUE(Vector::ConvertPlanar(planes.RowOf(y, inLeft, inCount), row.Get()));
                bytes.insert(bytes.end(), row.mBytes.begin(), row.mBytes.end());
            }
            return bytes;
        };
    };
    const auto shiftOver = [=](float inOpacity, BlendMode inMode) {
        return into(below, kBGRA, [=](const Zeph_Image& inMade, int inLeft, int inCount) {
            // Source and destination are cut to the same columns, so the layer lies at offset 0
            // and covers the whole copy.
            const Shift shift{source(above, inLeft, inCount), inMade, {0, 0}, {0, 0, inCount, kRows}};
            return DrawWhole(Vector::Prepare(shift, inOpacity, inMode), inMade);
        });
    };
    const auto stack = [=](bool inBelowApart) {
        return into(below, kBGRA, [=](const Zeph_Image& inMade, int inLeft, int inCount) {
            const auto layer = [&](TightImage& inPicture, float inOpacity) {
                return Vector::ShiftLayer{{source(inPicture, inLeft, inCount), inMade, {0, 0}, {0, 0, inCount, kRows}},
                                          inOpacity};
            };
            // The middle layer has full opacity between two weaker ones, so the layer under it
            // shows only where that layer's own pixels are translucent.
            const Vector::ShiftLayer layers[] = {layer(above, 0.6f), layer(higher, 1), layer(above, 0.3f)};
            // With a picture apart, the stack lies over that picture instead of over what the
            // destination already holds.
            const std::optional<Zeph_ConstImage> apart =
                inBelowApart ? std::optional(source(higher, inLeft, inCount)) : std::nullopt;
            return DrawWhole(Vector::Prepare(layers, apart, nullptr, true), inMade);
        });
    };
    const auto mix = [=](std::vector<double> inWeights) {
        return into(below, kBGRA, [=](const Zeph_Image& inMade, int inLeft, int inCount) {
            // The weights are matched with these in order: two weights mix above and higher, three
            // take below as well. More than three would read past the end.
            TightImage* const pictures[] = {&above, &higher, &below};
            std::vector<Zeph_WeightedImage> sources;
            for (std::size_t i = 0; i < inWeights.size(); ++i)
                sources.push_back({source(*pictures[i], inLeft, inCount), inWeights[i]});
            return Vector::Accumulate(sources, inMade);
        });
    };
    const auto convert = [=](TightImage& inFrom, TightImage& inTo, PixelFormat inFormat) {
        return into(inTo, inFormat, [&inFrom](const Zeph_Image& inMade, int inLeft, int inCount) {
            return Vector::Convert(Columns(inFrom, inLeft, inCount), inMade);
        });
    };
    // The rest take their pictures at the size that they are asked for.
    const auto subsampled = [](PixelFormat inFormat) {
        // Makes a new picture of the width asked for and ignores the column, because with halved
        // chroma a pixel's colour depends on whether its column is odd or even.
        return [inFormat](int, int inCount) {
            TightImage made(inCount, kRows, inFormat);
            // Pairs of pixels share their chroma in a packed format.
            if (made.mFormat & kZeph_Packed && inCount % 2 != 0)
                return std::vector<std::uint8_t>{};
            // The planes are a temporary that lasts until the conversion has returned.
            EXPECT_TRUE(Vector::ConvertPlanar(Planes(inCount, 1, 80).Get(), made.Get()));
            return made.mBytes;
        };
    };
    const auto scaled = [](double inStep) {
        return [inStep](int, int inCount) {
            // At least one pixel wide: a width of 1 at step 0.4 would otherwise give none. With
            // three rows, step 1.5 reads 4 and step 0.4 reads 1.
            TightImage from = Speckled(std::max(int(inCount * inStep), 1), int(kRows * inStep), kBGRA, 90);
            TightImage made(inCount, kRows, kBGRA);
            const Filter::Box box{0, inStep, std::max(inStep, 1.0)};
            EXPECT_TRUE(Vector::Resample(from.Get(), Filter(from.mWidth, inCount, box),
                                         Filter(from.mHeight, kRows, box), made.Get()));
            return made.mBytes;
        };
    };
    const auto turned = [](int, int inCount) {
        TightImage from = Speckled(44, 18, kBGRA, 100);
        // The destination starts with pixels of its own, since a turned layer is blended over them
        // and leaves its corners uncovered.
        TightImage made = Speckled(inCount, 12, kBGRA, 110);
        Zeph_Layer layer{.mSource = from.Get(), .mDestination = made.Get(), .mRotation = 10};
        // A turn cannot be expressed as a shift, so the layer comes back as warps and the first
        // one is drawn.
        const auto [shift, warps] = PlaceLayer(layer);
        EXPECT_TRUE(DrawWhole(Vector::Prepare(warps.at(0), 0.8f, kBlendMode_Normal), made.Get()));
        return made.mBytes;
    };
    return {
        {"planes into BGRA", true, planesInto(kBGRA)},
        {"planes into VUYA", true, planesInto(kPixelFormat_VUYA_4444_8u)},
        {"planes into ARGB", true, planesInto(kPixelFormat_ARGB_4444_8u)},
        {"VUYA into BGRA", true, convert(video, below, kBGRA)},
        {"BGRA into VUYA", true, convert(below, video, kVUYA)},
        {"over", true, shiftOver(0.7f, kBlendMode_Normal)},
        {"wholly over", true, shiftOver(1, kBlendMode_Normal)},
        {"screen", true, shiftOver(0.8f, kBlendMode_Screen)},
        {"a stack", true, stack(false)},
        {"a stack over a picture apart", true, stack(true)},
        {"a dissolve", true, mix({0.35, 0.65})},
        {"a mix of three", true, mix({0.2, 0.5, 0.3})},
        {"flattened", true,
         into(below, kVUYA,
              [](const Zeph_Image& inMade, int inLeft, int inCount) {
                  return Vector::Flatten(Columns(above, inLeft, inCount), inMade, 0.9f);
              })},
        {"into linear light", true, convert(below, light, kLinear)},
        {"out of linear light", true, convert(light, below, kBGRA)},
        {"over in linear light", true,
         into(lightBelow, kLinear,
              [](const Zeph_Image& inMade, int inLeft, int inCount) {
                  const Shift shift{Columns(light, inLeft, inCount), inMade, {0, 0}, {0, 0, inCount, kRows}};
                  return DrawWhole(Vector::Prepare(shift, 0.7f, kBlendMode_Normal), inMade);
              })},
        {"4:2:0 planes into BGRA", false, subsampled(kBGRA)},
        {"4:2:0 planes into UYVY", false, subsampled(kUYVY)},
        {"halved", false, scaled(2)},
        {"reduced", false, scaled(1.5)},
        {"enlarged", false, scaled(0.4)},
        {"turned", false, turned},
    };
}

TEST(VectorRoutines, EveryInstructionSetMakesTheSameBytesAtEveryWidth)
{
    for (const RowCase& rowCase : RowCases())
        for (int width = 1; width <= kMostWidth; ++width)
        {
            // Starts empty for each case and width. The first set of kernels fills it and the
            // others are compared with it, which is enough to show that all sets agree with each
            // other.
            std::optional<std::pair<std::string, std::vector<std::uint8_t>>> first;
            ForEachKernelSet([&](const RowKernelSet& inSet) {
                // The bytes are compared without a tolerance, so even floats of linear light must
                // match to the last bit. A routine that gives no bytes at this width does so with
                // each set, and the empty results are equal.
                std::vector<std::uint8_t> made = rowCase.mRun(0, width);
                if (!first)
                    first.emplace(inSet.mName, std::move(made));
                else
                    EXPECT_EQ(made, first->second)
                        << rowCase.mName << ", width " << width << ": " << inSet.mName << " and " << first->first;
            });
        }
}

// A pixel does not round otherwise for lying at the end of a row, in one lane or another, or beside another kind.
TEST(VectorRoutines, EachPixelIsMadeAsItIsAlone)
{
    for (const RowCase& rowCase : RowCases())
        if (rowCase.mIsPixelByPixel)
            ForEachKernelSet([&](const RowKernelSet& inSet) {
                // The full row is the reference. In it, most pixels go through whole vectors and
                // the last ones through the handling of the remainder.
                const std::vector<std::uint8_t> whole = rowCase.mRun(0, kMostWidth);
                // Returns from this lambda only, so the other sets and cases still run.
                ASSERT_FALSE(whole.empty()) << rowCase.mName << " declined";
                // For BGRA, 840 bytes / 3 rows / 70 pixels is 4; linear light with its four floats
                // gives 16.
                const std::size_t pixelBytes = whole.size() / kRows / kMostWidth;
                for (int x = 0; x < kMostWidth; ++x)
                {
                    // A single column takes the path for leftover pixels, so its result must equal
                    // that of the same pixel inside a vector.
                    const std::vector<std::uint8_t> alone = rowCase.mRun(x, 1);
                    // Checked before the rows are compared, because std::equal takes the length
                    // from the first range and would read past the end of a shorter second one.
                    ASSERT_EQ(alone.size(), kRows * pixelBytes);
                    for (int row = 0; row < kRows; ++row)
                    {
                        // In the full picture a row is kMostWidth pixels long, in the single
                        // column just one. Pixel 2 of row 1 in BGRA starts at (70 + 2) * 4, byte
                        // 288, and alone at byte 4.
                        const auto inWhole = whole.begin() + (row * kMostWidth + x) * pixelBytes;
                        EXPECT_TRUE(std::equal(inWhole, inWhole + pixelBytes, alone.begin() + row * pixelBytes))
                            << rowCase.mName << ", " << inSet.mName << ": pixel " << x << " of row " << row;
                    }
                }
            });
}

} // namespace
} // namespace Testing
