#include "Queue/FrameAccumulation.h"

#include "Frames/FrameConform.h"
#include "Nilo/VideoFrame.h"
#include "OLT/SystemInfo.h"
#include "qelcore/Contract.h"

#include <algorithm>
#include <array>

namespace Korv
{
namespace
{

using Sources = std::span<const Zeph_WeightedImage>;
using AccumulateFunction = void (*)(Sources, const Zeph_Image&);

constexpr int kChannels = 4;
constexpr int kAlpha = 3;

/// Calls inAdd(sum, source index, source pixel) for each source of a pixel, then inStore(sum, destination pixel).
template <class Channel, class Sum, class Add, class Store>
void ForEachPixel(Sources inSources, const Zeph_Image& inDestination, Add inAdd, Store inStore)
{
    std::array<const Channel*, kMostBlendedFrames> rows{};
    for (std::int32_t y = 0; y < inDestination.mHeight; ++y)
    {
        for (std::size_t i = 0; i < inSources.size(); ++i)
            rows[i] = reinterpret_cast<const Channel*>(inSources[i].mImage.mBase + y * inSources[i].mImage.mRowBytes);
        auto* const destination = reinterpret_cast<Channel*>(inDestination.mBase + y * inDestination.mRowBytes);
        for (std::int32_t x = 0; x < inDestination.mWidth * kChannels; x += kChannels)
        {
            std::array<Sum, kChannels> sum{};
            for (std::size_t i = 0; i < inSources.size(); ++i)
                inAdd(sum, i, rows[i] + x);
            inStore(sum, destination + x);
        }
    }
}

void Accumulate16Bit(Sources inSources, const Zeph_Image& inDestination)
{
    constexpr std::int32_t kFullScale = 65535;
    constexpr double kPerFullScale = 1.0f / kFullScale;
    ForEachPixel<std::uint16_t, std::int32_t>(
        inSources, inDestination,
        [&](auto& ioSum, std::size_t inSource, const std::uint16_t* inPixel) {
            const double weight = inSources[inSource].mWeight;
            for (int c = 0; c < kAlpha; ++c)
                ioSum[c] += static_cast<std::int32_t>(inPixel[c] * weight * inPixel[kAlpha] * kPerFullScale + 0.5);
            ioSum[kAlpha] += static_cast<std::int32_t>(weight * inPixel[kAlpha] + 0.5);
        },
        [&](const auto& inSum, std::uint16_t* outPixel) {
            // Each term is rounded, which can carry the sum past full scale.
            for (int c = 0; c < kChannels; ++c)
                outPixel[c] = static_cast<std::uint16_t>(std::min(inSum[c], kFullScale));
        });
}

void AccumulateFloat(Sources inSources, const Zeph_Image& inDestination)
{
    ForEachPixel<float, float>(
        inSources, inDestination,
        [&](auto& ioSum, std::size_t inSource, const float* inPixel) {
            const auto weight = static_cast<float>(inSources[inSource].mWeight);
            for (int c = 0; c < kAlpha; ++c)
                ioSum[c] += weight * inPixel[c] * inPixel[kAlpha];
            ioSum[kAlpha] += weight * inPixel[kAlpha];
        },
        [](const auto& inSum, float* outPixel) { std::ranges::copy(inSum, outPixel); });
}

AccumulateFunction Choose8BitForm()
{
#ifdef __SSE2__
    if (OLT::SystemInfo::ProcessorSupportsSSE2())
        return Accumulate8BitSSE2;
#endif
    return Accumulate8BitScalar;
}

AccumulateFunction ChoosePath(PixelFormat inFormat)
{
    if (!IsStraight4444PixelFormat(inFormat))
        return nullptr;
    if (inFormat.IsFloat())
        return AccumulateFloat;
    return inFormat.GetDepth() == kPixelProperty_16Bit ? Accumulate16Bit : Choose8BitForm();
}

/// Every other row in memory, from the given one. An odd height loses its last row.
template <class Image>
Image AlternateRows(Image inImage, std::int32_t inFirstRow)
{
    inImage.mBase += inFirstRow * inImage.mRowBytes;
    inImage.mRowBytes *= 2;
    inImage.mHeight /= 2;
    return inImage;
}

} // namespace

void Accumulate8BitScalar(Sources inSources, const Zeph_Image& inDestination)
{
    // Each source's table holds every 8-bit value times the source's weight, in fixed point.
    constexpr int kValueBits = 8;
    constexpr int kValues = 1 << kValueBits;
    constexpr int kWeightBits = 16;
    constexpr int kFullWeight = (1 << kWeightBits) - 1;
    std::array<std::array<std::uint32_t, kValues>, kMostBlendedFrames> tables;
    for (std::size_t i = 0; i < inSources.size(); ++i)
        for (int value = 0; value < kValues; ++value)
            tables[i][value] = static_cast<std::int32_t>(value * kFullWeight * inSources[i].mWeight);

    // Rounds, and divides by 2^inBits - 1 with a shift and an add.
    const auto scaleDown = [](std::uint32_t inSum, int inBits) {
        const std::uint32_t rounded = inSum + (1u << (inBits - 1));
        return static_cast<std::uint8_t>(((rounded >> inBits) + rounded) >> inBits);
    };
    ForEachPixel<std::uint8_t, std::uint32_t>(
        inSources, inDestination,
        [&](auto& ioSum, std::size_t inSource, const std::uint8_t* inPixel) {
            const auto& table = tables[inSource];
            ioSum[0] += table[inPixel[0]] * inPixel[kAlpha];
            ioSum[1] += table[inPixel[1]] * inPixel[kAlpha];
            ioSum[2] += table[inPixel[2]] * inPixel[kAlpha];
            ioSum[kAlpha] += table[inPixel[kAlpha]];
        },
        [&](const auto& inSum, std::uint8_t* outPixel) {
            // A colour has been multiplied by its alpha as well.
            outPixel[0] = scaleDown(inSum[0], kWeightBits + kValueBits);
            outPixel[1] = scaleDown(inSum[1], kWeightBits + kValueBits);
            outPixel[2] = scaleDown(inSum[2], kWeightBits + kValueBits);
            outPixel[kAlpha] = scaleDown(inSum[kAlpha], kWeightBits);
        });
}

void AccumulateWeightedFrames(std::span<const WeightedFrame> inFrames, const VideoFrameRef& inDestination,
                              std::optional<std::uint32_t> inFieldIndex)
{
    QEL_REQUIRE(inFrames.size() <= kMostBlendedFrames);
    const AccumulateFunction accumulate = ChoosePath(inDestination->GetPixelFormat());
    if (!accumulate)
        return;

    const auto rowsOf = [&](auto inImage) {
        const auto rowBytes = OLT::Require<Tavi::IVideoFrameRowBytes>(inDestination);
        return inFieldIndex ? AlternateRows(inImage, rowBytes->GetFieldFirstRow(*inFieldIndex)) : inImage;
    };
    Zeph_Image destination = rowsOf(Nilo::WritePixels(inDestination));
    std::array<Zeph_WeightedImage, kMostBlendedFrames> sources;
    for (std::size_t i = 0; i < inFrames.size(); ++i)
    {
        QEL_REQUIRE(inFrames[i].mFrame->GetPixelFormat() == inDestination->GetPixelFormat());
        sources[i] = {rowsOf(Nilo::ReadPixels(inFrames[i].mFrame)), inFrames[i].mWeight};
        destination.mWidth = std::min(destination.mWidth, sources[i].mImage.mWidth);
        destination.mHeight = std::min(destination.mHeight, sources[i].mImage.mHeight);
    }
    accumulate(std::span(sources).first(inFrames.size()), destination);
}

} // namespace Korv
