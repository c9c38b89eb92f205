/*
 * Checks how weighted frames are blended into one picture, first through AccumulateWeightedFrames
 * on whole frames, then through the 8-bit forms called directly. The deep-format test goes through
 * AccumulatePixels, which wraps each pixel in a frame of its own and reads the one blended pixel
 * back. The 8-bit tests run over kForms on raw byte buffers, so that alignment, row length and the
 * bytes around the image are under the test's control. GetMeanLevel supplies the unrounded mean
 * for the random pixels there. Colours count by weight times alpha, while alpha itself counts by
 * weight alone.
 */
#include "OLT/SystemInfo.h"
#include "Queue/FrameAccumulation.h"
#include "Support/Pictures.h"

#include <gmock/gmock.h>

#include <cstring>
#include <random>

namespace Korv
{
namespace
{

using namespace Testing;
using testing::ElementsAre;

template <class Channel>
struct Source
{
    // Channels stand in the memory order of the pixel format, with alpha last in both the BGRA and
    // the VUYA layouts used here.
    std::array<Channel, 4> mPixel;
    double mWeight = 0;
    AlphaChannel mAlphaChannel = kAlphaChannel_Straight;
};

// Channel must match the depth of inFormat, because pixels go in and out as raw bytes: four 16-bit
// values make 8 bytes, four floats make 16. Too wide a type would write past the end of the single
// pixel.
template <class Channel>
std::array<Channel, 4> AccumulatePixels(PixelFormat inFormat, const std::vector<Source<Channel>>& inSources)
{
    std::vector<WeightedFrame> frames;
    for (const auto& [pixel, weight, alphaChannel] : inSources)
    {
        frames.push_back({MakeFrame(1, 1, kClear, inFormat), weight});
        std::memcpy(Nilo::WritePixels(frames.back().mFrame).mBase, &pixel, sizeof pixel);
        frames.back().mFrame->SetAlphaChannel(alphaChannel);
    }
    const VideoFrameRef destination = MakeFrame(1, 1, kClear, inFormat);
    // No field index is given, so the blend is not limited to the rows of one field.
    AccumulateWeightedFrames(frames, destination, std::nullopt);
    std::array<Channel, 4> sum;
    std::memcpy(&sum, Nilo::ReadPixels(destination).mBase, sizeof sum);
    return sum;
}

TEST(Accumulation, TheDeepPathsGiveTheMeanOfTheColoursWeighedByAlpha)
{
    // Each colour is the sum of weight x alpha x colour over the sum of weight x alpha, worked out by hand.
    EXPECT_THAT(AccumulatePixels<std::uint16_t>(kPixelFormat_BGRA_4444_16u,
                                                {{{65535, 1001, 0, 65535}, 0.5}, {{65535, 1001, 0, 65535}, 0.5}}),
                ElementsAre(65535, 1001, 0, 65535));
    // The shares are 0.75 x 13107 = 9830.25 and 0.25 x 65535 = 16383.75, together the alpha of
    // 26214. They stand as 0.375 to 0.625, so the first channel is 15000 + 5.625, rounded to
    // 15006, and the third is 37.5 + 5.625, rounded to 43.
    EXPECT_THAT(AccumulatePixels<std::uint16_t>(kPixelFormat_VUYA_4444_16u,
                                                {{{40000, 0, 100, 13107}, 0.75}, {{9, 8000, 9, 65535}, 0.25}}),
                ElementsAre(15006, 5000, 43, 26214));
    // With no alpha there is no sum to divide by, and the colour must come out as zero rather than
    // as the stored 500.
    EXPECT_THAT(AccumulatePixels<std::uint16_t>(kPixelFormat_BGRA_4444_16u, {{{500, 500, 500, 0}, 1.0}}),
                ElementsAre(0, 0, 0, 0));

    const auto near = [](float inValue) { return testing::FloatNear(inValue, 1e-6f); };
    // Float channels may lie outside 0 to 1 and must not be clamped: the shares are 0.375 and
    // 0.25, so the first channel is (0.75 + 0.25) / 0.625 = 1.6 and the second (-0.375 + 0.25) /
    // 0.625 = -0.2.
    EXPECT_THAT(AccumulatePixels<float>(kPixelFormat_BGRA_4444_32f, {{{2, -1, 0.5, 0.5}, 0.75}, {{1, 1, 0, 1}, 0.25}}),
                ElementsAre(near(1.6f), near(-0.2f), near(0.3f), near(0.625f)));
    EXPECT_THAT(AccumulatePixels<float>(
                    kPixelFormat_VUYA_4444_32f,
                    {{{0.5, 0.25, 0.125, 0.5}, 0.5, kAlphaChannel_Premultiplied}, {{1, 0.5, 0.25, 0.5}, 0.5}}),
                ElementsAre(near(1), near(0.5f), near(0.25f), near(0.5f)))
        << "a premultiplied frame counts by its straight colours";
}

TEST(Accumulation, FillsOnlyTheAskedFieldAndWhatAllFramesCover)
{
    for (const std::uint32_t index : {0, 1})
    {
        const VideoFrameRef destination = MakeFrame(8, 4, kClear);
        destination->SetFieldType(kFieldType_LowerFirst);
        // The second frame is only 5 columns wide, so columns 5 to 7 are not covered by every
        // frame and must keep the destination's clear colour.
        const WeightedFrame frames[] = {{MakeFrame(8, 4, Fields(Grey(100), Grey(200))), 0.5},
                                        {MakeFrame(5, 4, Fields(Grey(20), Grey(40))), 0.5}};
        AccumulateWeightedFrames(frames, destination, index);
        // The destination is lower field first, so index 0 means the lower rows: 0.5 x 200 + 0.5 x
        // 40 = 120. Index 1 means the upper rows: 0.5 x 100 + 0.5 x 20 = 60. The other field stays
        // clear.
        const Painter blended = index == 0 ? Fields(kClear, Grey(120)) : Fields(Grey(60), kClear);
        EXPECT_TRUE(Shows(destination, [&](int inX, int inY) { return inX < 5 ? blended(inX, inY) : kClear; }));
    }
}

using Bytes = std::vector<std::uint8_t>;
using Form = AccumulateForm;

constexpr Form kForms[] = {
    Accumulate8BitScalar,
#ifdef __SSE2__
    Accumulate8BitSSE2,
#endif
};

/// A channel of the weighted mean as the rule has it, exactly.
double GetMeanLevel(const std::vector<Bytes>& inSources, const std::vector<double>& inWeights, std::size_t inIndex)
{
    double weighedAlpha = 0, weighedLevel = 0;
    for (std::size_t i = 0; i < inSources.size(); ++i)
    {
        // Pixels are four bytes with alpha last, so setting the two low bits of an index finds the
        // alpha of its pixel: 5 | 3 = 7.
        const double share = inWeights[i] * inSources[i][inIndex | 3];
        weighedAlpha += share;
        weighedLevel += share * inSources[i][inIndex];
    }
    // Alpha is not divided by the sum of the weights, so this is a mean only for weights that add
    // up to 1, as those of the caller do.
    if (inIndex % 4 == 3)
        return weighedAlpha;
    return weighedAlpha > 0 ? weighedLevel / weighedAlpha : 0;
}

TEST(Accumulation, BothEightBitFormsRoundTheMeanAtAnyAlignmentAndLength)
{
    constexpr std::uint8_t kUntouched = 0x5A;
    // Rounding to the nearest byte is off by at most 0.5. The small addition lets a form land on
    // the other side of a near tie.
    constexpr double kMostRoundingError = 0.5 + 0.02;
    std::minstd_rand random;
    // The parentheses in the last vector matter: they make ten weights of 0.1.
    for (const std::vector<double>& weights : {std::vector{1.0}, std::vector{0.3, 0.7}, std::vector(10, 0.1)})
        for (std::int32_t width = 1; width <= 13; ++width)
            for (const std::size_t offset : {0, 4, 8, 12, 1})
            {
                // Rows without padding, so that the second starts at another alignment.
                const std::size_t size = 2 * 4 * width;
                std::vector<Bytes> pixels(weights.size(), Bytes(size));
                std::vector<Zeph_WeightedImage> sources;
                for (std::size_t i = 0; i < weights.size(); ++i)
                {
                    // About one byte in three is forced to 255, so that full alpha and full colour
                    // turn up often among the random levels.
                    std::ranges::generate(pixels[i], [&] { return random() % 3 ? random() >> 8 : 255; });
                    sources.push_back({{pixels[i].data(), 4 * width, width, 2}, weights[i]});
                }
                for (const Form form : kForms)
                {
                    // The bytes before the offset and the 16 after the image hold a known value.
                    // They are compared with no tolerance below, so a form that writes outside its
                    // rows fails.
                    Bytes sum(offset + size + 16, kUntouched);
                    form(sources, {sum.data() + offset, 4 * width, width, 2});
                    for (std::size_t i = 0; i < sum.size(); ++i)
                    {
                        const bool isWritten = i >= offset && i < offset + size;
                        const double wanted = isWritten ? GetMeanLevel(pixels, weights, i - offset) : kUntouched;
                        ASSERT_NEAR(sum[i], wanted, isWritten ? kMostRoundingError : 0)
                            << "byte " << i << " of " << width << " pixels at offset " << offset << ", form "
                            << (&form - kForms);
                    }
                }
            }
}

TEST(Accumulation, BothEightBitFormsGiveBackFramesThatAreAlike)
{
    constexpr std::int32_t kWidth = 37;
    std::minstd_rand random;
    Bytes pixels(4 * kWidth);
    // Alpha runs from 1 to 255 and is never 0, since a transparent pixel would lose its colour and
    // could not come back equal.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 1 + random() % 255 : random());
    for (const std::size_t count : {1, 2, 3, 10})
    {
        // The same image is listed count times. A weight such as 1/3 has no exact binary value,
        // yet the result must equal the input byte for byte.
        const std::vector<Zeph_WeightedImage> sources(count, {{pixels.data(), 4 * kWidth, kWidth, 1}, 1.0 / count});
        for (const Form form : kForms)
        {
            Bytes sum(pixels.size());
            form(sources, {sum.data(), 4 * kWidth, kWidth, 1});
            EXPECT_EQ(sum, pixels) << count << " frames, form " << (&form - kForms);
        }
    }
}

#ifdef __SSE2__
TEST(Accumulation, TheVectorFormIsTheOneInUse)
{
    // Asserted first, so that a processor without SSE2 stops the test here instead of showing up
    // as a wrong choice of form.
    ASSERT_TRUE(OLT::SystemInfo::ProcessorSupportsSSE2());
    EXPECT_EQ(Choose8BitForm(), &Accumulate8BitSSE2);
}
#endif

} // namespace
} // namespace Korv
