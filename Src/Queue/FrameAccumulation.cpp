/*
 * Sums weighted frames into one destination frame. AccumulateWeightedFrames crops the images to
 * their common area and, if asked, to one field, converts formats that the sums cannot take, and
 * runs the routine for the depth: float, 16-bit or 8-bit. Colours are weighed by alpha times the
 * frame's weight and divided by the summed alpha, so a transparent pixel adds no colour. The
 * weights are not normalized here: a total other than 1 scales the alpha but not the colours.
 */
#include "Queue/FrameAccumulation.h"

#include "Korv/RenderResult.h"
#include "Nilo/VideoFrame.h"
#include "OLT/SystemInfo.h"
#include "Zeph/PixelMemory.h"
#include "qelcore/Contract.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Korv
{
namespace
{

using Sources = std::span<const Zeph_WeightedImage>;

constexpr int kChannels = 4;
// Alpha is the last channel, so the loops that stop below it visit just the three colours.
constexpr int kAlpha = 3;

/// Calls inAdd(sum, source index, source pixel) for each source of a pixel, then inStore(sum, destination pixel).
template <class Channel, class Sum, class Add, class Store>
void ForEachPixel(Sources inSources, const Zeph_Image& inDestination, Add inAdd, Store inStore)
{
    std::array<const Channel*, kMostBlendedFrames> rows{};
    for (std::int32_t y = 0; y < inDestination.mHeight; ++y)
    {
        // Row strides are in bytes and differ between images, so the offset is added before the
        // cast to Channel.
        for (std::size_t i = 0; i < inSources.size(); ++i)
            rows[i] = reinterpret_cast<const Channel*>(inSources[i].mImage.mBase + y * inSources[i].mImage.mRowBytes);
        auto* const destination = reinterpret_cast<Channel*>(inDestination.mBase + y * inDestination.mRowBytes);
        // x counts channels, not pixels: a width of 3 visits 0, 4 and 8.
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
    constexpr double kFullScale = 65535;
    ForEachPixel<std::uint16_t, double>(
        inSources, inDestination,
        [&](auto& ioSum, std::size_t inSource, const std::uint16_t* inPixel) {
            // Take two sources of weight 0.5, one opaque with colour 60000 and one with alpha 0.
            // The alpha sum is 32767.5 and the colour divides back to 60000, not 30000; the stored
            // alpha is 32768.
            const double weight = inSources[inSource].mWeight * inPixel[kAlpha];
            for (int c = 0; c < kAlpha; ++c)
                ioSum[c] += weight * inPixel[c];
            ioSum[kAlpha] += weight;
        },
        [&](const auto& inSum, std::uint16_t* outPixel) {
            // Without any alpha the colour is 0, which avoids 0 / 0. The limit is applied before
            // the cast, since a double beyond the range of the integer type has no defined
            // conversion.
            const double alpha = inSum[kAlpha];
            for (int c = 0; c < kAlpha; ++c)
                outPixel[c] = static_cast<std::uint16_t>(alpha > 0 ? std::min(inSum[c] / alpha + 0.5, kFullScale) : 0);
            outPixel[kAlpha] = static_cast<std::uint16_t>(std::min(alpha + 0.5, kFullScale));
        });
}

void AccumulateFloat(Sources inSources, const Zeph_Image& inDestination)
{
    ForEachPixel<float, float>(
        inSources, inDestination,
        [&](auto& ioSum, std::size_t inSource, const float* inPixel) {
            const float weight = static_cast<float>(inSources[inSource].mWeight) * inPixel[kAlpha];
            for (int c = 0; c < kAlpha; ++c)
                ioSum[c] += weight * inPixel[c];
            ioSum[kAlpha] += weight;
        },
        [](const auto& inSum, float* outPixel) {
            // Float results are neither rounded nor limited, so values beyond the nominal range
            // survive the blend.
            const float alpha = inSum[kAlpha];
            for (int c = 0; c < kAlpha; ++c)
                outPixel[c] = alpha > 0 ? inSum[c] / alpha : 0;
            outPixel[kAlpha] = alpha;
        });
}

/// The sums take BGRA or VUYA with straight alpha: a frame of another format is summed in the one of its depth and
/// colours, and converted.
Zeph_PixelFormat SummedFormatOf(Zeph_PixelFormat inFormat)
{
    // Flags outside this mask are dropped, so a format that carries one differs from the summed
    // format and InFormat converts it. Packed formats are summed at 8 bits.
    constexpr Zeph_PixelFormat kKept = kZeph_YUV | kZeph_BT709 | kZeph_Linear | kZeph_8u | kZeph_16u | kZeph_32f;
    return (inFormat & kKept) | kZeph_StraightAlpha | (inFormat & kZeph_Packed ? kZeph_8u : 0);
}

AccumulateForm ChoosePath(Zeph_PixelFormat inSummedFormat)
{
    if (inSummedFormat & kZeph_32f)
        return AccumulateFloat;
    return inSummedFormat & kZeph_16u ? Accumulate16Bit : Choose8BitForm();
}

/// The image itself when it has the format, else one that is owned: a source's pixels are converted into it, and a
/// destination's are not, since the sum writes them all.
template <class Image>
Image InFormat(const Image& inImage, Zeph_PixelFormat inFormat, std::optional<Zeph::OwnedImage>& outOwned)
{
    if (inImage.mFormat == inFormat)
        return inImage;
    // outOwned holds the memory that the returned view points into, so it must outlive the view.
    // It stays empty when nothing had to be converted, which tells AccumulateWeightedFrames
    // whether the sum must be converted back.
    const Zeph_Image& owned = outOwned.emplace(inImage.mWidth, inImage.mHeight, inFormat).Get();
    // A pointer to const pixels is what tells a source from a destination.
    if constexpr (std::is_const_v<std::remove_pointer_t<decltype(inImage.mBase)>>)
        ThrowIfFailed(Zeph_Convert(inImage, owned, kRenderQuality_High));
    return owned;
}

/// The area that all the images have, from the top left, in one field or whole.
template <class Image>
Image MixedRows(const Image& inImage, std::int32_t inWidth, std::int32_t inHeight, Field inField)
{
    // The area is given in rows of the whole frame, so the crop comes before the field's rows are
    // picked.
    return inImage.Area({0, 0, inWidth, inHeight}).FieldRows(inField);
}

} // namespace

void Accumulate8BitScalar(Sources inSources, const Zeph_Image& inDestination)
{
    // Each source's table holds every 8-bit alpha times the source's weight, in fixed point.
    constexpr int kValues = 256;
    // At a weight of 1 the largest share is 255 * 65536 = 16711680, which fits 32 bits. Multiplied
    // by a colour and summed over several sources it may not, hence the 64-bit sums. Weights must
    // not be negative, as the shares are unsigned.
    constexpr int kFractionBits = 16;
    constexpr double kMostLevel = kValues - 1;
    std::array<std::array<std::uint32_t, kValues>, kMostBlendedFrames> shares;
    // Just the tables of the given sources are filled; the rest stay uninitialized and are not
    // read.
    for (std::size_t i = 0; i < inSources.size(); ++i)
        for (int alpha = 0; alpha < kValues; ++alpha)
            shares[i][alpha] =
                static_cast<std::uint32_t>(std::ldexp(alpha * inSources[i].mWeight, kFractionBits) + 0.5);

    ForEachPixel<std::uint8_t, std::uint64_t>(
        inSources, inDestination,
        [&](auto& ioSum, std::size_t inSource, const std::uint8_t* inPixel) {
            const std::uint64_t share = shares[inSource][inPixel[kAlpha]];
            ioSum[0] += share * inPixel[0];
            ioSum[1] += share * inPixel[1];
            ioSum[2] += share * inPixel[2];
            ioSum[kAlpha] += share;
        },
        [&](const auto& inSum, std::uint8_t* outPixel) {
            // Each colour is the mean of the sources' colours, weighed by their shares of the alpha.
            const double perShare = inSum[kAlpha] > 0 ? 1.0 / static_cast<double>(inSum[kAlpha]) : 0;
            for (int c = 0; c < kAlpha; ++c)
                outPixel[c] =
                    static_cast<std::uint8_t>(std::min(static_cast<double>(inSum[c]) * perShare + 0.5, kMostLevel));
            outPixel[kAlpha] = static_cast<std::uint8_t>(
                std::min(std::ldexp(static_cast<double>(inSum[kAlpha]), -kFractionBits) + 0.5, kMostLevel));
        });
}

AccumulateForm Choose8BitForm()
{
#ifdef __SSE2__
    // The build flag only means that the SSE2 form is compiled in; the processor is asked at run
    // time.
    if (OLT::SystemInfo::ProcessorSupportsSSE2())
        return Accumulate8BitSSE2;
#endif
    return Accumulate8BitScalar;
}

void AccumulateWeightedFrames(std::span<const WeightedFrame> inFrames, const VideoFrameRef& inDestination,
                              std::optional<std::uint32_t> inFieldIndex)
{
    // The arrays below and in the sum routines have this fixed size, so a longer list would write
    // past their ends.
    QEL_REQUIRE(inFrames.size() <= kMostBlendedFrames);
    // Shrinks to the smallest width and height among the frames. Destination pixels beyond that,
    // or in the other field, are not written by the sum; with no frames at all, the selected
    // pixels become 0.
    Rect area = inDestination->GetBounds();
    for (const WeightedFrame& frame : inFrames)
    {
        // The summed format is derived from the destination alone and then applied to the sources.
        QEL_REQUIRE(frame.mFrame->GetPixelFormat() == inDestination->GetPixelFormat());
        area.mRight = std::min(area.mRight, frame.mFrame->GetBounds().Width());
        area.mBottom = std::min(area.mBottom, frame.mFrame->GetBounds().Height());
    }
    const Field field = inFieldIndex ? Nilo::GetFieldAtIndex(inDestination->GetFieldType(),
                                                             inDestination->GetBounds().Height(), *inFieldIndex)
                                     : kField_Both;
    const auto rowsOf = [&](const auto& inImage) { return MixedRows(inImage, area.mRight, area.mBottom, field); };

    // The sums weigh straight colours by their alpha.
    const Zeph_Image destination = rowsOf(Nilo::WritePixels(inDestination));
    const Zeph_PixelFormat summed = SummedFormatOf(destination.mFormat);
    std::array<Zeph_WeightedImage, kMostBlendedFrames> sources;
    // Keeps the converted pixels alive until the sum has run, since the sources only point at
    // them.
    std::array<std::optional<Zeph::OwnedImage>, kMostBlendedFrames> converted;
    for (std::size_t i = 0; i < inFrames.size(); ++i)
        sources[i] = {InFormat(rowsOf(Nilo::ReadPixels(inFrames[i].mFrame)), summed, converted[i]),
                      inFrames[i].mWeight};
    std::optional<Zeph::OwnedImage> sum;
    const Zeph_Image sumRows = InFormat(destination, summed, sum);
    ChoosePath(summed)(std::span(sources).first(inFrames.size()), sumRows);
    if (sum)
        ThrowIfFailed(Zeph_Convert(sumRows, destination, kRenderQuality_High));
}

} // namespace Korv
