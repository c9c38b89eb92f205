#pragma once

#include "Zeph/PixelMemory.h"

#include <cstring>

namespace Zeph
{

/// The running sums of a weighted sum of images: four floats for each pixel of the destination, in rows of pixel
/// memory. What the floats mean is up to the routines that keep them, the vector ones or the general ones; the same
/// kind adds them and writes them.
struct Sums
{
    Sums(std::int32_t inWidth, std::int32_t inHeight, Zeph_PixelFormat inFormat, bool inIsVector)
        : mRows(inWidth, inHeight, kZeph_BGRA_32f), mFormat(inFormat), mIsVector(inIsVector)
    {
        for (std::int32_t y = 0; y < inHeight; ++y)
            std::memset(mRows.Get().Row(y), 0, Zeph_BytesOfPixels(kZeph_BGRA_32f, inWidth));
    }

    float* Row(std::int32_t inY) const { return reinterpret_cast<float*>(mRows.Get().Row(inY)); }
    std::int32_t GetWidth() const { return mRows.Get().mWidth; }
    std::int32_t GetHeight() const { return mRows.Get().mHeight; }

    OwnedImage mRows;
    Zeph_PixelFormat mFormat; ///< The destination's.
    bool mIsVector;
};

} // namespace Zeph
