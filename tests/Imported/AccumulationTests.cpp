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
std::array<Channel, 4> AccumulatePixels(PixelFormat inFormat,
                                        const std::vector<std::pair<std::array<Channel, 4>, double>>& inPixels)
{
    std::vector<WeightedFrame> frames;
    for (const auto& [pixel, weight] : inPixels)
    {
        frames.push_back({MakeFrame(1, 1, kClear, inFormat), weight});
        std::memcpy(Nilo::WritePixels(frames.back().mFrame).mBase, &pixel, sizeof pixel);
    }
    const VideoFrameRef destination = MakeFrame(1, 1, kClear, inFormat);
    AccumulateWeightedFrames(frames, destination, std::nullopt);
    std::array<Channel, 4> sum;
    std::memcpy(&sum, Nilo::ReadPixels(destination).mBase, sizeof sum);
    return sum;
}

TEST(Accumulation, TheDeepPathsWeighColourByAlphaAndHoldAtFullScale)
{
    EXPECT_THAT(AccumulatePixels<std::uint16_t>(kPixelFormat_BGRA_4444_16u,
                                                {{{65535, 1001, 0, 65535}, 0.5}, {{65535, 1001, 0, 65535}, 0.5}}),
                ElementsAre(65534, 1000, 0, 65535));
    EXPECT_THAT(AccumulatePixels<std::uint16_t>(kPixelFormat_VUYA_4444_16u,
                                                {{{40000, 0, 100, 13107}, 0.75}, {{9, 8000, 9, 65535}, 0.25}}),
                ElementsAre(6002, 2000, 17, 26214));
    EXPECT_THAT(AccumulatePixels<float>(kPixelFormat_BGRA_4444_32f, {{{2, -1, 0.5, 0.5}, 0.75}, {{1, 1, 0, 1}, 0.25}}),
                ElementsAre(1, -0.125, 0.1875, 0.625));
}

TEST(Accumulation, FillsOnlyTheAskedFieldAndWhatAllFramesCover)
{
    for (const std::uint32_t index : {0, 1})
    {
        const VideoFrameRef destination = MakeFrame(8, 4, kClear);
        destination->SetFieldType(kFieldType_LowerFirst);
        const WeightedFrame frames[] = {{MakeFrame(8, 4, Fields(Grey(100), Grey(200))), 0.5},
                                        {MakeFrame(5, 4, Fields(Grey(20), Grey(40))), 0.5}};
        AccumulateWeightedFrames(frames, destination, index);
        const Painter blended = index == 0 ? Fields(kClear, Grey(120)) : Fields(Grey(60), kClear);
        EXPECT_TRUE(Shows(destination, [&](int inX, int inY) { return inX < 5 ? blended(inX, inY) : kClear; }));
    }
}

#ifdef __SSE2__

using Bytes = std::vector<std::uint8_t>;

/// One channel as each form is defined to give it.
std::pair<int, int> GetVectorAndScalarValue(const std::vector<Bytes>& inSources, const std::vector<double>& inWeights,
                                            std::size_t inIndex)
{
    const bool isAlpha = inIndex % 4 == 3;
    float single = 0;
    std::uint32_t fixed = isAlpha ? 0x8000 : 0x800000;
    for (std::size_t i = 0; i < inSources.size(); ++i)
    {
        const int value = inSources[i][inIndex], factor = isAlpha ? 1 : inSources[i][inIndex | 3];
        single += static_cast<float>(value * inWeights[i]) * factor;
        fixed += static_cast<std::uint32_t>(value * 65535 * inWeights[i]) * factor;
    }
    const int bits = isAlpha ? 16 : 24;
    return {std::min(255, static_cast<int>(single * (isAlpha ? 1 : 1.0f / 255) + 0.5f)),
            ((fixed >> bits) + fixed) >> bits};
}

TEST(Accumulation, BothEightBitFormsAreExactAtAnyAlignmentAndLength)
{
    constexpr std::uint8_t kUntouched = 0x5A;
    std::minstd_rand random;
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
                    std::ranges::generate(pixels[i], [&] { return random() % 3 ? random() >> 8 : 255; });
                    sources.push_back({{pixels[i].data(), 4 * width, width, 2}, weights[i]});
                }
                Bytes vector(offset + size + 16, kUntouched), scalar = vector, vectorWanted = vector,
                                                              scalarWanted = vector;
                Accumulate8BitSSE2(sources, {vector.data() + offset, 4 * width, width, 2});
                Accumulate8BitScalar(sources, {scalar.data() + offset, 4 * width, width, 2});
                for (std::size_t i = 0; i < size; ++i)
                    std::tie(vectorWanted[offset + i], scalarWanted[offset + i]) =
                        GetVectorAndScalarValue(pixels, weights, i);
                ASSERT_EQ(vector, vectorWanted) << width << " pixels at offset " << offset;
                ASSERT_EQ(scalar, scalarWanted) << width << " pixels at offset " << offset;
            }
}

TEST(Accumulation, TheVectorFormIsTheOneInUseAndKeepsWhiteWhite)
{
    const Bytes white(4, 255);
    Bytes scalar(4);
    Accumulate8BitScalar({{Zeph_WeightedImage{{white.data(), 4, 1, 1}, 1.0}}}, {scalar.data(), 4, 1, 1});
    EXPECT_THAT(scalar, ElementsAre(254, 254, 254, 255));
    EXPECT_THAT(AccumulatePixels<std::uint8_t>(kPixelFormat_BGRA_4444_8u, {{{255, 255, 255, 255}, 1.0}}),
                ElementsAre(255, 255, 255, 255));
}

#endif

} // namespace
} // namespace Korv
