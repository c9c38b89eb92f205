#pragma once

#include "Zeph/Zeph.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

namespace Zeph
{

struct PlanarRow
{
    const std::uint8_t* mY;
    const std::uint8_t* mCb;
    const std::uint8_t* mCr;
};

inline PlanarRow GetPlanarRow(const Zeph_PlanarImage& inImage, std::ptrdiff_t inY)
{
    const std::ptrdiff_t chromaWidth = (inImage.mWidth + inImage.mChromaShiftX) >> inImage.mChromaShiftX;
    const std::ptrdiff_t chromaHeight = (inImage.mHeight + inImage.mChromaShiftY) >> inImage.mChromaShiftY;
    std::ptrdiff_t chromaRow = inY >> inImage.mChromaShiftY;
    if (inImage.mInterlaced && inImage.mChromaShiftY != 0)
    {
        // At some heights the last rows of the lower field have no chroma row of their own.
        chromaRow = inY / 4 * 2 + inY % 2;
        if (chromaRow >= chromaHeight)
            chromaRow = std::max<std::ptrdiff_t>(chromaRow - 2, 0);
    }
    return {inImage.mY + inY * inImage.mWidth, inImage.mCb + chromaRow * chromaWidth,
            inImage.mCr + chromaRow * chromaWidth};
}

/// How many pixels of the picture along each side make one of a destination of that size: 1, 2 or 4, or 0 for a size
/// that it cannot have. The fields of an interlaced picture would mix in a smaller one.
constexpr std::int32_t ReductionOf(const Zeph_PlanarImage& inImage, std::int32_t inWidth, std::int32_t inHeight)
{
    for (const std::int32_t reduction : {1, 2, 4})
    {
        const auto reduce = [&](std::int32_t inSide) { return (inSide + reduction - 1) / reduction; };
        if (inWidth == reduce(inImage.mWidth) && inHeight == reduce(inImage.mHeight))
            return reduction == 1 || !inImage.mInterlaced ? reduction : 0;
    }
    return 0;
}

/// Gives each output the rounded mean of inFactor neighbouring samples in each of the rows: output i takes samples
/// i × inFactor to i × inFactor + inFactor - 1. The rows times the factor are 1, 2, 4, 8 or 16 samples.
using BoxMeans = void (*)(std::span<const std::uint8_t* const> inRows, std::int32_t inFactor, std::uint8_t* outRow,
                          std::ptrdiff_t inCount);

/// The rows of the planes for a destination of the picture's size or of a reduced one. A sample of a reduced row is
/// the mean of those under its pixel's box, as a pixel of the picture scaled down is the mean of those under it; past
/// the right and lower edges the last column and row count again. A reduced row has a chroma sample for each pixel.
class PlanarRows
{
public:
    PlanarRows(const Zeph_PlanarImage& inImage, std::int32_t inReduction, BoxMeans inMeans)
        : mImage(inImage), mReduction(inReduction), mMeans(inMeans),
          mBuffers(inReduction == 1 ? 0 : (inImage.mWidth + inReduction - 1) / inReduction * 3)
    {
    }

    /// Whether two neighbours along a row share a chroma sample.
    bool IsSubsampled() const { return mReduction == 1 && mImage.mChromaShiftX != 0; }

    /// Valid until the next call.
    PlanarRow Read(std::int32_t inY)
    {
        if (mReduction == 1)
            return GetPlanarRow(mImage, inY);
        const std::ptrdiff_t width = std::ssize(mBuffers) / 3;
        std::uint8_t* const luma = mBuffers.data();
        std::uint8_t* const blue = luma + width;
        std::uint8_t* const red = blue + width;
        Reduce(mImage.mY, 0, 0, inY, luma);
        const int shiftX = mImage.mChromaShiftX, shiftY = mImage.mChromaShiftY;
        // Where each chroma sample lies under one pixel, the row is used as it is.
        if (mReduction >> shiftX == 1 && mReduction >> shiftY == 1)
        {
            const std::ptrdiff_t start = inY * ((mImage.mWidth + shiftX) >> shiftX);
            return {luma, mImage.mCb + start, mImage.mCr + start};
        }
        Reduce(mImage.mCb, shiftX, shiftY, inY, blue);
        Reduce(mImage.mCr, shiftX, shiftY, inY, red);
        return {luma, blue, red};
    }

private:
    static constexpr std::int32_t kMostReduction = 4;

    /// Row inY of a plane whose samples are spaced by the shifts, at the reduced size.
    void Reduce(const std::uint8_t* inPlane, int inShiftX, int inShiftY, std::int32_t inY, std::uint8_t* outRow) const
    {
        const std::ptrdiff_t width = (mImage.mWidth + inShiftX) >> inShiftX;
        const std::ptrdiff_t height = (mImage.mHeight + inShiftY) >> inShiftY;
        const std::int32_t across = mReduction >> inShiftX, down = mReduction >> inShiftY;
        std::array<const std::uint8_t*, kMostReduction> rows{};
        for (std::int32_t i = 0; i < down; ++i)
            rows[i] = inPlane + std::min<std::ptrdiff_t>(inY * down + i, height - 1) * width;
        const std::span<const std::uint8_t* const> band(rows.data(), down);

        const std::int32_t whole = mImage.mWidth / mReduction;
        mMeans(band, across, outRow, whole);
        if (whole * mReduction == mImage.mWidth)
            return;
        // The last pixel reaches past the edge, so it counts the samples under each of its columns.
        std::int32_t sum = 0;
        for (const std::uint8_t* samples : band)
            for (std::int32_t x = whole * mReduction; x < (whole + 1) * mReduction; ++x)
                sum += samples[std::min(x, mImage.mWidth - 1) >> inShiftX];
        const std::int32_t count = down * mReduction;
        outRow[whole] = static_cast<std::uint8_t>((sum + count / 2) / count);
    }

    Zeph_PlanarImage mImage;
    std::int32_t mReduction;
    BoxMeans mMeans;
    std::vector<std::uint8_t> mBuffers; ///< The three planes' rows of a reduced destination.
};

/// The 4:4:4:4 format that holds the planes' samples as they are.
constexpr Zeph_PixelFormat InterleavedFormatOf(const Zeph_PlanarImage& inImage)
{
    return kZeph_BGRA_8u | kZeph_YUV | (inImage.mBT709 ? kZeph_BT709 : 0);
}

} // namespace Zeph
