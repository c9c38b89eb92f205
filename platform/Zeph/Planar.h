#pragma once

#include "Zeph/Zeph.h"

#include <algorithm>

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

/// The 4:4:4:4 format that holds the planes' samples as they are.
constexpr Zeph_PixelFormat InterleavedFormatOf(const Zeph_PlanarImage& inImage)
{
    return kZeph_BGRA_8u | kZeph_YUV | (inImage.mBT709 ? kZeph_BT709 : 0);
}

} // namespace Zeph
