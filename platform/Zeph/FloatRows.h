#pragma once

#include "Zeph/Color.h"

/// The general way into and out of every format.
namespace Zeph
{

/// What the floats of a row of RGB pixels mean.
struct WorkingSpace
{
    bool mIsLinear = false;
    bool mIsPremultiplied = true;

    /// The image's own, in which its pixels come back unchanged. Without alpha, premultiplying is flattening.
    static WorkingSpace Of(Zeph_PixelFormat inFormat);

    /// The image's own light, with colours weighed by alpha.
    static WorkingSpace ForMixing(Zeph_PixelFormat inFormat) { return {(inFormat & kZeph_Linear) != 0, true}; }

    /// The format that stores such rows as they are.
    Zeph_PixelFormat GetFormat() const;
};

/// The pixels from (inX, inY) on.
void ReadRow(const Zeph_ConstImage& inImage, std::int32_t inX, std::int32_t inY, WorkingSpace inSpace,
             std::span<Pixel> outPixels);

/// Spoils the pixels. In a packed format inX is even.
void WriteRow(const Zeph_Image& inImage, std::int32_t inX, std::int32_t inY, WorkingSpace inSpace,
              std::span<Pixel> ioPixels);

} // namespace Zeph
