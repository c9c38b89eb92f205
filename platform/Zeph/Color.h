/*
 * Holds the colour arithmetic for pixels of different formats. Levels turns stored samples into
 * plain values and back, and ColorMatrix converts those values between luma and chroma and RGB. A
 * YUV pixel therefore goes through Decode and then ToRGB, and returns through ToYUV and then
 * Encode. LevelsOf and MatrixOf choose the constants, and nothing here clamps, so results may
 * leave the nominal range.
 */
#pragma once

#include "Zeph/Zeph.h"

#include <limits>

namespace Zeph
{

using namespace qelmediatypes;

/// The four channels in the order of memory, from 0 to 1. Luma and chroma pixels keep V, U and Y in the same places.
struct Pixel
{
    float mBlue = 0;
    float mGreen = 0;
    float mRed = 0;
    float mAlpha = 0;

    // The highest byte is alpha: 0x80FF0000 gives red 1, green and blue 0, and alpha 128 / 255,
    // about 0.502.
    static constexpr Pixel FromARGB(std::uint32_t inColor)
    {
        const auto channel = [&](int inShift) { return static_cast<float>(inColor >> inShift & 0xFF) / 255; };
        return {channel(0), channel(8), channel(16), channel(24)};
    }

    constexpr Pixel operator+(const Pixel& inOther) const
    {
        return {mBlue + inOther.mBlue, mGreen + inOther.mGreen, mRed + inOther.mRed, mAlpha + inOther.mAlpha};
    }

    constexpr Pixel operator*(float inFactor) const
    {
        return {mBlue * inFactor, mGreen * inFactor, mRed * inFactor, mAlpha * inFactor};
    }

    constexpr Pixel WithAlpha(float inAlpha) const { return {mBlue, mGreen, mRed, inAlpha}; }
};

/// Luma runs from 0 to 1 and chroma from -0.5 to 0.5.
struct ColorMatrix
{
    float mRedShare;
    float mBlueShare;

    // The three shares add up to 1, so white has a luma of exactly 1 and, up to rounding, no
    // chroma.
    constexpr float GreenShare() const { return 1 - mRedShare - mBlueShare; }
    // Pure red has the largest red minus luma, 1 - mRedShare. Dividing by twice that holds V
    // within 0.5 either way; for a red share of 0.2126 the factor is 1.5748.
    constexpr float RedPerV() const { return 2 * (1 - mRedShare); }
    constexpr float BluePerU() const { return 2 * (1 - mBlueShare); }
    // Follows from solving the luma sum for green, so it has to change together with the shares.
    constexpr float GreenPerU() const { return -BluePerU() * mBlueShare / GreenShare(); }
    constexpr float GreenPerV() const { return -RedPerV() * mRedShare / GreenShare(); }

    constexpr Pixel ToRGB(const Pixel& inPixel) const
    {
        // The names bind in the order of the fields, so V comes from mBlue, U from mGreen and Y
        // from mRed. Reordering Pixel would silently swap channels here.
        const auto [v, u, y, alpha] = inPixel;
        return {y + BluePerU() * u, y + GreenPerU() * u + GreenPerV() * v, y + RedPerV() * v, alpha};
    }

    constexpr Pixel ToYUV(const Pixel& inPixel) const
    {
        const auto [blue, green, red, alpha] = inPixel;
        const float y = mRedShare * red + GreenShare() * green + mBlueShare * blue;
        return {(red - y) / RedPerV(), (blue - y) / BluePerU(), y, alpha};
    }
};

constexpr ColorMatrix MatrixOf(Zeph_PixelFormat inFormat)
{
    // Any format without the BT.709 flag gets the BT.601 shares, RGB formats included.
    return inFormat & kZeph_BT709 ? ColorMatrix{0.2126f, 0.0722f} : ColorMatrix{0.299f, 0.114f};
}

/// Video range in 8 bits.
inline constexpr int kLumaBlack = 16;
// Luma runs from 16 to 235, and chroma reaches 112 to either side of 128, from 16 to 240.
inline constexpr int kLumaRange = 219;
inline constexpr int kChromaZero = 128;
inline constexpr int kChromaRange = 224;

/// A stored sample is mOffset + mScale × its value.
struct Levels
{
    Pixel mOffset;
    Pixel mScale;

    // Divides by each scale, so no channel's scale may be 0, not even that of an unused alpha.
    constexpr Pixel Decode(const Pixel& inSamples) const
    {
        return {(inSamples.mBlue - mOffset.mBlue) / mScale.mBlue, (inSamples.mGreen - mOffset.mGreen) / mScale.mGreen,
                (inSamples.mRed - mOffset.mRed) / mScale.mRed, (inSamples.mAlpha - mOffset.mAlpha) / mScale.mAlpha};
    }

    constexpr Pixel Encode(const Pixel& inValues) const
    {
        return mOffset + Pixel{mScale.mBlue * inValues.mBlue, mScale.mGreen * inValues.mGreen,
                               mScale.mRed * inValues.mRed, mScale.mAlpha * inValues.mAlpha};
    }
};

template <class Sample>
constexpr Levels LevelsOf(bool inIsYUV)
{
    if constexpr (std::is_floating_point_v<Sample>)
        return {{}, {1, 1, 1, 1}};
    else
    {
        constexpr float kFull = std::numeric_limits<Sample>::max();
        // Stretches the 8-bit levels to the sample's width. For 8 bits the step is 1; for 16 bits
        // it is 256, which puts black at 4096 and white at 4096 + 56064 = 60160.
        constexpr float kStep = (kFull + 1) / 256;
        if (!inIsYUV)
            return {{}, {kFull, kFull, kFull, kFull}};
        // Alpha uses the full range even beside video-range luma, so WithAlpha replaces the 0 that
        // the multiplication leaves in its scale.
        return {Pixel{kChromaZero, kChromaZero, kLumaBlack, 0} * kStep,
                (Pixel{kChromaRange, kChromaRange, kLumaRange, 0} * kStep).WithAlpha(kFull)};
    }
}

inline constexpr float kDisplayGamma = 2.4f;

enum class AlphaChange
{
    MakeOpaque,
    Invert
};

/// Where the samples of a pair of packed pixels lie. The second luma and V come two bytes after the first and U.
struct Packing
{
    int mLuma;
    int mChroma;
};

constexpr Packing PackingOf(Zeph_PixelFormat inFormat)
{
    // With the UYVY flag the bytes are U, Y, V, Y, so luma lies at 1 and 3 and chroma at 0 and 2.
    // Otherwise the two trade places.
    return inFormat & kZeph_UYVY ? Packing{1, 0} : Packing{0, 1};
}

} // namespace Zeph
