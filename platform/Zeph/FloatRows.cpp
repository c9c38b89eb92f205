/*
 * Turns stored rows into float pixels in a chosen working space, and back. ReadRow unpacks the
 * samples, undoes a reversed order, goes from YUV to RGB, and then changes light and
 * premultiplication. WriteRow takes these steps backwards, so a step added to one needs its
 * inverse in the other. Nothing is kept between calls; the work is done in the caller's span.
 */
#include "Zeph/FloatRows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace Zeph
{
namespace
{

/// Weights that add up to 1 miss it by a rounding error, which must not leave a float picture translucent.
constexpr float kNearlyOpaque = 1 - 1e-5f;

template <class Sample>
using Samples = std::array<Sample, 4>;

template <class Sample>
Pixel Decode(const Samples<Sample>& inSamples, const Levels& inLevels)
{
    const auto sample = [&](int inIndex) { return static_cast<float>(inSamples[inIndex]); };
    return inLevels.Decode({sample(0), sample(1), sample(2), sample(3)});
}

// Rounds to the nearest level and clamps: in 8 bits, 254.6 and 300 both become 255, and -3 becomes
// 0. Floats pass through unclamped, so values beyond black and white survive.
template <class Sample>
Sample Quantize(float inLevel)
{
    if constexpr (std::is_floating_point_v<Sample>)
        return inLevel;
    else // In this order a NaN becomes 0.
        return static_cast<Sample>(std::min<float>(std::max(0.0f, inLevel + 0.5f), std::numeric_limits<Sample>::max()));
}

template <class Sample>
Samples<Sample> Encode(const Pixel& inPixel, const Levels& inLevels)
{
    const auto [first, second, third, fourth] = inLevels.Encode(inPixel);
    return {Quantize<Sample>(first), Quantize<Sample>(second), Quantize<Sample>(third), Quantize<Sample>(fourth)};
}

template <class Sample>
void Unpack(const std::uint8_t* inBytes, bool inIsYUV, std::span<Pixel> outPixels)
{
    const Levels levels = LevelsOf<Sample>(inIsYUV);
    for (Pixel& pixel : outPixels)
    {
        Samples<Sample> samples;
        // Copied instead of cast, since a row of bytes need not be aligned for its samples.
        std::memcpy(&samples, inBytes, sizeof samples);
        pixel = Decode(samples, levels);
        inBytes += sizeof samples;
    }
}

template <class Sample>
void Pack(std::span<const Pixel> inPixels, bool inIsYUV, std::uint8_t* outBytes)
{
    const Levels levels = LevelsOf<Sample>(inIsYUV);
    for (const Pixel& pixel : inPixels)
    {
        const Samples<Sample> samples = Encode<Sample>(pixel, levels);
        std::memcpy(outBytes, &samples, sizeof samples);
        outBytes += sizeof samples;
    }
}

constexpr Levels kPackedLevels = LevelsOf<std::uint8_t>(true);

/// Both pixels of a pair take its chroma, so that packing them again changes nothing.
void UnpackPairs(const std::uint8_t* inRow, std::size_t inX, Packing inPacking, std::span<Pixel> outPixels)
{
    for (Pixel& pixel : outPixels)
    {
        // The row is passed from its start, as inX may be the second of a pair: pixel 5 takes its
        // chroma from the pair at byte 8 and its luma from byte 10, each plus its offset.
        const std::uint8_t* const chroma = inRow + inX / 2 * 4 + inPacking.mChroma;
        pixel = Decode<std::uint8_t>({chroma[2], chroma[0], inRow[inX * 2 + inPacking.mLuma], 255}, kPackedLevels);
        ++inX;
    }
}

void PackPairs(std::span<const Pixel> inPixels, Packing inPacking, std::uint8_t* outBytes)
{
    for (std::size_t x = 0; x < inPixels.size(); x += 2, outBytes += 4)
    {
        const Pixel& first = inPixels[x];
        // An odd last pixel is its own partner, so a whole pair of four bytes is still written.
        const Pixel& second = inPixels[std::min(x + 1, inPixels.size() - 1)];
        const auto mean = Encode<std::uint8_t>((first + second) * 0.5f, kPackedLevels);
        outBytes[inPacking.mChroma] = mean[1];
        outBytes[inPacking.mChroma + 2] = mean[0];
        outBytes[inPacking.mLuma] = Encode<std::uint8_t>(first, kPackedLevels)[2];
        outBytes[inPacking.mLuma + 2] = Encode<std::uint8_t>(second, kPackedLevels)[2];
    }
}

// This is its own inverse, so reading and writing share it.
void Reverse(std::span<Pixel> ioPixels)
{
    for (Pixel& pixel : ioPixels)
        pixel = {pixel.mAlpha, pixel.mRed, pixel.mGreen, pixel.mBlue};
}

void Premultiply(std::span<Pixel> ioPixels)
{
    for (Pixel& pixel : ioPixels)
        pixel = (pixel * pixel.mAlpha).WithAlpha(pixel.mAlpha);
}

void Unpremultiply(std::span<Pixel> ioPixels)
{
    // Opaque pixels stay as they are. Alpha 0 has no colour to recover, and gives an empty pixel
    // instead of a division by zero.
    for (Pixel& pixel : ioPixels)
        if (pixel.mAlpha < 1)
            pixel = pixel.mAlpha > 0 ? (pixel * (1 / pixel.mAlpha)).WithAlpha(pixel.mAlpha) : Pixel{};
}

/// Values below black keep their sign.
void RaiseColors(std::span<Pixel> ioPixels, float inPower)
{
    // A negative number raised to a fractional power is a NaN, so the power is taken of the
    // magnitude.
    const auto raise = [=](float inValue) { return std::copysign(std::pow(std::abs(inValue), inPower), inValue); };
    for (Pixel& pixel : ioPixels)
        pixel = {raise(pixel.mBlue), raise(pixel.mGreen), raise(pixel.mRed), pixel.mAlpha};
}

// The gamma applies to straight colour, so a change of light divides by alpha first and multiplies
// by it last, even between two premultiplied spaces. Going from straight to straight leaves alpha
// out of it, which keeps the colour under alpha 0.
void ChangeSpace(std::span<Pixel> ioPixels, WorkingSpace inFrom, WorkingSpace inTo)
{
    const bool changesLight = inFrom.mIsLinear != inTo.mIsLinear;
    if (inFrom.mIsPremultiplied && (changesLight || !inTo.mIsPremultiplied))
        Unpremultiply(ioPixels);
    if (changesLight)
        RaiseColors(ioPixels, inTo.mIsLinear ? kDisplayGamma : 1 / kDisplayGamma);
    if (inTo.mIsPremultiplied && (changesLight || !inFrom.mIsPremultiplied))
        Premultiply(ioPixels);
}

} // namespace

// Packed pixels are read with alpha 255, so counting them as premultiplied changes nothing on
// reading. On writing, it weighs the colours by an alpha that is then dropped.
WorkingSpace WorkingSpace::Of(Zeph_PixelFormat inFormat)
{
    return {(inFormat & kZeph_Linear) != 0, (inFormat & (kZeph_PremultipliedAlpha | kZeph_Packed)) != 0};
}

Zeph_PixelFormat WorkingSpace::GetFormat() const
{
    return kZeph_32f | (mIsLinear ? kZeph_Linear : 0) |
           (mIsPremultiplied ? kZeph_PremultipliedAlpha : kZeph_StraightAlpha);
}

void ReadRow(const Zeph_ConstImage& inImage, std::int32_t inX, std::int32_t inY, WorkingSpace inSpace,
             std::span<Pixel> outPixels)
{
    const Zeph_PixelFormat format = inImage.mFormat;
    const bool isYUV = format & kZeph_YUV;
    if (format & kZeph_Packed)
        UnpackPairs(inImage.Row(inY), inX, PackingOf(format), outPixels);
    else
    {
        const auto unpack = format & kZeph_32f   ? Unpack<float>
                            : format & kZeph_16u ? Unpack<std::uint16_t>
                                                 : Unpack<std::uint8_t>;
        unpack(inImage.Row(inY) + Zeph_BytesOfPixels(format, inX), isYUV, outPixels);
    }
    // This must come before the matrix, which takes the channels by their place in the pixel.
    if (format & kZeph_Reversed)
        Reverse(outPixels);
    if (isYUV)
        for (Pixel& pixel : outPixels)
            pixel = MatrixOf(format).ToRGB(pixel);
    ChangeSpace(outPixels, WorkingSpace::Of(format), inSpace);
}

void WriteRow(const Zeph_Image& inImage, std::int32_t inX, std::int32_t inY, WorkingSpace inSpace,
              std::span<Pixel> ioPixels)
{
    const Zeph_PixelFormat format = inImage.mFormat;
    const bool isYUV = format & kZeph_YUV;
    // Done before the change of space, so that an alpha of 0.999995 neither divides the colours
    // nor gets stored. The same test brings an alpha above 1 down to 1.
    for (Pixel& pixel : ioPixels)
        pixel.mAlpha = pixel.mAlpha >= kNearlyOpaque ? 1 : pixel.mAlpha;
    ChangeSpace(ioPixels, inSpace, WorkingSpace::Of(format));
    if (isYUV)
        for (Pixel& pixel : ioPixels)
            pixel = MatrixOf(format).ToYUV(pixel);
    if (format & kZeph_Reversed)
        Reverse(ioPixels);

    std::uint8_t* const bytes = inImage.Row(inY) + Zeph_BytesOfPixels(format, inX);
    if (format & kZeph_Packed)
        PackPairs(ioPixels, PackingOf(format), bytes);
    else
    {
        const auto pack = format & kZeph_32f   ? Pack<float>
                          : format & kZeph_16u ? Pack<std::uint16_t>
                                               : Pack<std::uint8_t>;
        pack(ioPixels, isYUV, bytes);
    }
}

} // namespace Zeph
