#pragma once

#include "Zeph/PixelMemory.h"

#include <cstring>

namespace Zeph
{

/// The running sums of a weighted sum of images, in rows of pixel memory: four numbers for each pixel of the
/// destination, words for the vector routines and floats for the general ones. What they mean is up to the kind of
/// routine that keeps them, which adds them and writes them.
struct Sums
{
    Sums(std::int32_t inWidth, std::int32_t inHeight, Zeph_PixelFormat inFormat, bool inIsVector)
        : mRows(inWidth, inHeight, inIsVector ? kZeph_16u | kZeph_StraightAlpha : kZeph_BGRA_32f), mFormat(inFormat),
          mIsVector(inIsVector)
    {
        // The vector routines start the sums with the first sources, which saves a pass over them.
        for (std::int32_t y = 0; y < inHeight && !inIsVector; ++y)
            std::memset(mRows.Get().Row(y), 0, Zeph_BytesOfPixels(mRows.Get().mFormat, inWidth));
    }

    template <class Number>
    Number* Row(std::int32_t inY) const
    {
        return reinterpret_cast<Number*>(mRows.Get().Row(inY));
    }
    std::int32_t GetWidth() const { return mRows.Get().mWidth; }
    std::int32_t GetHeight() const { return mRows.Get().mHeight; }

    OwnedImage mRows;
    Zeph_PixelFormat mFormat; ///< The destination's.
    bool mIsVector;
    bool mIsStarted = false; ///< Some source was added.
};

} // namespace Zeph
